#include "vek/vek_cache_fedges.h"

#include <algorithm>
#include <functional>
#include <iostream>

#include <absl/numeric/bits.h>

VEK_CACHE_FEDGES::VEK_CACHE_FEDGES(const VEK_CACHED_EDGES& edges, UTIL::MODULE_INDEX module,
                                   const UTIL::IHIERARCHY& hybrid_hierarchy, const UTIL::IHIERARCHY& rtl_hierarchy)
    : m_edges(edges), m_module(module), m_hybrid(hybrid_hierarchy), m_rtl(rtl_hierarchy), m_path(&hybrid_hierarchy) {
    number_ends();
    order_subnodes();
    for (const VEK_CACHED_EDGE& edge : m_edges) {
        if (edge.output != edge.to && !m_outputs.contains(edge.output)) {
            m_outputs.emplace(edge.output, convert(edge.output));
        }
    }
}

void VEK_CACHE_FEDGES::number_ends() {
    uint32_t last = 0;
    for (const VEK_CACHED_EDGE& edge : m_edges) last = std::max({last, edge.from, edge.to});
    m_is_end.resize(size_t{last} / WORD_BITS + 1);
    for (const VEK_CACHED_EDGE& edge : m_edges) {
        for (const uint32_t end : {edge.from, edge.to}) m_is_end[end / WORD_BITS] |= uint64_t{1} << end % WORD_BITS;
    }
    m_ends_before.resize(m_is_end.size());
    uint32_t n_ends = 0;
    for (size_t word = 0; word < m_is_end.size(); ++word) {
        m_ends_before[word] = n_ends;
        n_ends += static_cast<uint32_t>(absl::popcount(m_is_end[word]));
    }
    if (m_edges.empty()) return;

    m_subnodes.reserve(n_ends);
    for (size_t word = 0; word < m_is_end.size(); ++word) {
        for (uint64_t bits = m_is_end[word]; bits != 0; bits &= bits - 1) {
            m_subnodes.push_back(convert(word * WORD_BITS + absl::countr_zero(bits)));
        }
    }
}

// Ends that fail to convert all become INVALID_NODE, and so one node.
void VEK_CACHE_FEDGES::order_subnodes() {
    if (std::adjacent_find(m_subnodes.begin(), m_subnodes.end(), std::greater_equal<>()) == m_subnodes.end()) return;
    std::vector<UTIL::NODE> sorted = m_subnodes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    m_index_of_rank.reserve(m_subnodes.size());
    for (const UTIL::NODE subnode : m_subnodes) {
        m_index_of_rank.push_back(
            static_cast<uint32_t>(std::lower_bound(sorted.begin(), sorted.end(), subnode) - sorted.begin()));
    }
    m_subnodes = std::move(sorted);
}

uint32_t VEK_CACHE_FEDGES::index_of(uint32_t hybrid_subnode) const {
    const size_t word = hybrid_subnode / WORD_BITS;
    const uint64_t below = (uint64_t{1} << hybrid_subnode % WORD_BITS) - 1;
    const auto rank = m_ends_before[word] + static_cast<uint32_t>(absl::popcount(m_is_end[word] & below));
    return m_index_of_rank.empty() ? rank : m_index_of_rank[rank];
}

void VEK_CACHE_FEDGES::for_each(absl::FunctionRef<void(const UTIL::EC_NUMBERED_FEDGE&)> visit) const {
    for (const VEK_CACHED_EDGE& edge : m_edges) {
        // The splitter gives the index back as a signed 16-bit number.
        if (edge.path_index > INT16_MAX) TRN_FAIL("A mux has more than %d paths", INT16_MAX + 1);
        const UTIL::NODE output = edge.output != edge.to ? m_outputs.at(edge.output) : UTIL::INVALID_NODE;
        visit({index_of(edge.from), index_of(edge.to), static_cast<uint16_t>(edge.path_index), 0, output});
    }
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
