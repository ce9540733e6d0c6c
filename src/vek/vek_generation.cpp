/*
 * Holds the slow path and the failure report of the inline node numbering, and starts the walks
 * over top-level blocks and muxes, each with its own kind of traversal.
 */
#include "vek/vek_generation.h"

#include <iostream>

#include "h2v/h2v_graph_traverse.h"
#include "util/util_error.h"

const std::string& vek_node_type_name(VEK_NODE_TYPE type) {
    if (type == PB::MUX_DESCRIPTION::UNKNOWN) TRN_FAIL("Unsupported node type %d!", static_cast<int>(type));
    return PB::MUX_DESCRIPTION_MUXTYPE_Name(type);
}

void VEK_RE_COUNTERS::fail_outside_grid(VEK::LOCATION location, int64_t cell, VEK_NODE_TYPE type) const {
    std::cout << "node type is " << vek_node_type_name(type);
    TRN_FAIL("requesting at x = %d, y = %d, index = %d where size is %dx%d=%d", location.x, location.y, cell, m_columns,
             m_rows, m_columns * m_rows);
}

// Only a cell that is in neither recent entry costs a map lookup, and a new cell starts with zero
// counts. With cells 7 and 4 recent, asking for 4 just swaps them; asking for 9 instead replaces 4
// and leaves 9 and 7.
VEK_RE_COUNTERS::COUNTS& VEK_RE_COUNTERS::counts_elsewhere(int64_t cell) {
    if (m_recent[1].cell != cell) m_recent[1] = {cell, &m_cells[cell]};
    std::swap(m_recent[0], m_recent[1]);
    return *m_recent[0].counts;
}

void VEK_GENERATION::add_untraced_edges(const EDGES& edges) const {
    for (const auto& [from, to] : edges) builder.add_edge(EDGE_IMPL(from, to, false));
}

void VEK_GENERATION::walk_top_level_blocks(TRN_IVISITOR& visitor) const {
    trn_walk(build.rtl_graph, visitor,
             trn_create_traverse_top_ip(&visitor, build.rtl_annss, build.instance_tree, false));
}

void VEK_GENERATION::walk_muxes(TRN_IVISITOR& visitor, TRN_IBLOCK_HANDLER* blocks) const {
    trn_walk(build.rtl_graph, visitor, trn_create_traverse_mux(&visitor, build.rtl_annss, build.instance_tree, blocks));
}
