/*
 * Prints the totals that a GRAPH_COUNTER has gathered, next to the size of the floorplan, so the
 * graph must have been generated into the counter beforehand.
 */
#include "summary.h"

#include <numeric>
#include <ostream>

using EDGE_KIND = VEK::ROUTING_GRAPH::EDGE_KIND;

uint64_t GRAPH_COUNTER::get_n_edges() const {
    // The type of the initial value is the type of the sum; a plain 0 would add up in int.
    return std::accumulate(m_n_edges.begin(), m_n_edges.end(), uint64_t{0});
}

const char* edge_kind_name(EDGE_KIND kind) {
    switch (kind) {
        case EDGE_KIND::CRF: return "CRF";
        case EDGE_KIND::BLC: return "BLC";
        case EDGE_KIND::FCD: return "FCD";
        case EDGE_KIND::VIRTUAL: return "VIRTUAL";
    }
    // Reached only by a value that is none of the four kinds above.
    return "?";
}

void print_summary(std::ostream& out, const VEK::FLOORPLAN& floorplan, const GRAPH_COUNTER& counter) {
    const VEK::FLOORPLAN::MODULE& device = floorplan.get_module(0);
    out << "floorplan: " << device.get_logical_name() << ", " << floorplan.get_nx() << " x " << floorplan.get_ny()
        << " cells, " << floorplan.get_n_modules() << " modules, " << device.get_n_instances() << " top-level blocks\n";

    out << "routing graph: " << counter.get_n_nodes() << " nodes, " << counter.get_n_edges() << " edges";
    // Opens the bracket before the first count and then turns into a comma.
    const char* separator = " (";
    for (const EDGE_KIND kind : {EDGE_KIND::CRF, EDGE_KIND::FCD, EDGE_KIND::BLC, EDGE_KIND::VIRTUAL}) {
        out << separator << counter.get_n_edges(kind) << ' ' << edge_kind_name(kind);
        separator = ", ";
    }
    out << ")\n";
}
