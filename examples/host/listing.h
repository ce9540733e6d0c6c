#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "summary.h"

/// A listing shows all that a build gives, one item to a line: the floorplan, and then the routing graph.
///
///     grid NX NY
///     module LOGICAL_NAME LOGICAL_IMPL WIDTH HEIGHT PHYS_WIDTH PHYS_HEIGHT      then its ports and its instances
///     port NAME DIRECTION IS_ROUTE_TYPE_NORMAL
///     instance NAME LOGICAL_NAME LOGICAL_IMPL X Y INDEX PHYS_X PHYS_Y UID       "-" for an empty uid
///     node ID CATEGORY NAME X Y INDEX RE_INDEX DIRECTION LENGTH CLIPPED_LENGTH MODULE PORT LOGICAL_PORT PORT_DIRECTION
///     edges KIND
///     edge FROM TO IS_TRACED
///
/// Numbers are those of the interfaces: a CATEGORY is a NODE::CATEGORY, a DIRECTION of a node PB::ZORD_NET::DIRECTION,
/// that of a port H2V_IPORT::DIRECTION, and a flag 0 or 1. The NAME of a node is its type's for CORE_RE, its atom's
/// logical name for an atom's port, and its block's logical name otherwise. docs/formats.md gives the whole list.

void list_floorplan(std::ostream& out, const VEK::FLOORPLAN& floorplan);

/// Lists the nodes and edges as it counts them. Borrows the stream, which holds all lines once the graph has ended.
class GRAPH_LISTER final : public GRAPH_COUNTER {
public:
    explicit GRAPH_LISTER(std::ostream& out) : m_out(out) {}

    VEK::NODE_ID add_node(const NODE& node) override;
    void begin_edges(EDGE_KIND kind) override;
    void add_edge(const EDGE& edge) override;
    void end_graph() override { flush(); }

private:
    template <class... WORDS>
    void add_line(std::string_view keyword, const WORDS&... words);
    void flush();

    std::ostream& m_out;
    /// A stream formats numbers several times slower than the library makes edges.
    std::string m_pending;
};
