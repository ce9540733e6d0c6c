#include "vek/vek_node_index.h"

#include "util/util_error.h"
#include "util/util_hierarchy.h"

VEK_NODE_LOCATOR::VEK_NODE_LOCATOR(const UTIL::IHIERARCHY& hierarchy) : m_hierarchy(hierarchy) {
    const auto n_modules = static_cast<UTIL::MODULE_INDEX>(hierarchy.get_modules()->get_n_modules());
    for (UTIL::MODULE_INDEX module = 0; module < n_modules; ++module) {
        m_shapes.push_back({0, hierarchy.get_port_node(module, 0, 0), UTIL::count_nodes(hierarchy, module)});
    }
    m_levels.push_back({nullptr, UTIL::TOP_MODULE, m_shapes[UTIL::TOP_MODULE]});
}

void VEK_NODE_LOCATOR::descend(H2V_INSTANCE_SPAN instances, size_t depth) {
    if (m_levels.size() <= instances.size()) m_levels.resize(instances.size() + 1);
    for (m_depth = depth; m_depth < instances.size(); ++m_depth) {
        const LEVEL& parent = m_levels[m_depth];
        LEVEL& child = m_levels[m_depth + 1];
        child.instance = instances[m_depth];
        child.occurrence = {};
        if (parent.occurrence.node == UTIL::INVALID_NODE) continue;

        const UTIL::NODE node = m_hierarchy.get_instance_node(&child.module, parent.module, parent.occurrence.node,
                                                              own(instances[m_depth])->get_index());
        if (node == UTIL::INVALID_NODE) continue;
        const OCCURRENCE& shape = m_shapes[child.module];
        child.occurrence = {node, node + shape.first_port, node + shape.end};
    }
}

uint32_t& VEK_NODE_INDEX::add(UTIL::NODE node, uint32_t value) {
    if (contains(node)) return m_values[position_of(node)];
    TRN_CHECK(node < m_n_nodes && m_values.size() < NONE - GROUP_NODES);
    if (m_groups.empty()) m_groups.resize(m_n_nodes / GROUP_NODES + 1);

    // Only the last run can grow, so any other moves to the end and leaves its old place unused.
    GROUP& group = m_groups[node / GROUP_NODES];
    const size_t first = group.first_value;
    const size_t count = count_bits(group.present);
    if (first + count != m_values.size()) {
        group.first_value = static_cast<uint32_t>(m_values.size());
        for (size_t i = first; i < first + count; ++i) m_values.push_back(m_values[i]);
    }
    const bool is_last = bit_of(node) > group.present;
    group.present |= bit_of(node);
    if (is_last) return m_values.emplace_back(value);
    return *m_values.insert(m_values.begin() + static_cast<std::ptrdiff_t>(position_of(node)), value);
}
