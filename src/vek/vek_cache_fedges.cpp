#include "vek/vek_cache_fedges.h"

#include <iostream>

const UTIL::EC_FEDGE& VEK_CACHE_FEDGES::get_fedge(int index) const {
    const VEK_CACHED_EDGE& edge = m_edges.at(index);
    // The splitter gives the index back as a signed 16-bit number.
    if (edge.path_index > INT16_MAX) TRN_FAIL("A mux has more than %d paths", INT16_MAX + 1);
    m_fedge = {to_rtl(edge.from), to_rtl(edge.to), static_cast<uint16_t>(edge.path_index), 0};
    if (edge.output != edge.to) m_fedge.m_mux_output = to_rtl(edge.output);
    return m_fedge;
}

UTIL::NODE VEK_CACHE_FEDGES::to_rtl(UTIL::NODE hybrid_subnode) const {
    CONVERSION& recent = m_recent[hybrid_subnode % m_recent.size()];
    if (recent.hybrid_subnode != hybrid_subnode || recent.subnode == UTIL::INVALID_NODE) {
        recent = {hybrid_subnode, convert(hybrid_subnode)};
    }
    return recent.subnode;
}

UTIL::NODE VEK_CACHE_FEDGES::convert(UTIL::NODE hybrid_subnode) const {
    if (m_hybrid.get_path(&m_path, hybrid_subnode, m_module) == UTIL::MODULE_INDEX_INVALID) {
        report("WARNING: Unable to convert hybrid_subnode to legal path: ", hybrid_subnode);
        return UTIL::INVALID_NODE;
    }
    const UTIL::NODE subnode = m_rtl.get_node(m_path);
    if (subnode == UTIL::INVALID_NODE) report("WARNING: Unable to convert hybrid path to rtl path: ", hybrid_subnode);
    return subnode;
}

void VEK_CACHE_FEDGES::report(const char* warning, UTIL::NODE hybrid_subnode) const {
    std::cout << warning << "\nbase_module_index = " << m_module << "\nhybrid_subnode = " << hybrid_subnode
              << "\nhybrid_path = " << m_path << "\nbase_module_index = " << m_path.get_base_module_index() << '\n';
    report_steps();
    std::cout << std::flush;
}

void VEK_CACHE_FEDGES::report_steps() const {
    const UTIL::IHIERARCHY::IMODULES& hybrid_modules = *m_hybrid.get_modules();
    const UTIL::IHIERARCHY::IMODULES& rtl_modules = *m_rtl.get_modules();
    auto module = static_cast<int>(m_module);
    std::cout << "hybrid_base_module = " << hybrid_modules.get_module(module) << '\n';
    for (int step = 0; step < m_path.get_n_instances(); ++step) {
        const auto index = static_cast<int>(m_path.get_instance(step));
        const UTIL::IHIERARCHY::IINSTANCE& instance = hybrid_modules.get_module(module).get_instance(index);
        module = static_cast<int>(m_hybrid.get_module_index(instance.get_module_name()));
        std::cout << "instance_index = " << index << "\nhybrid_instance = " << instance.get_name()
                  << "\nhybrid_module = " << instance.get_module_name() << "\nhybrid_module_index = " << module << '\n';
        if (module < rtl_modules.get_n_modules()) {
            std::cout << "rtl module = " << rtl_modules.get_module(module) << '\n';
        } else {
            std::cout << "ERROR: Unable to find rtl module with mi = " << module << '\n';
        }
    }
    std::cout << "hybrid_port_index = " << m_path.get_port() << '\n';
}
