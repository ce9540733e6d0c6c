#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include <trnvek/trnvek.h>

/// The simplest of builders: it numbers the nodes 0, 1, 2 and so on as they arrive, and counts the edges.
class GRAPH_COUNTER : public VEK::ROUTING_GRAPH::IBUILDER {
public:
    using NODE = VEK::ROUTING_GRAPH::NODE;
    using EDGE = VEK::ROUTING_GRAPH::EDGE;
    using EDGE_KIND = VEK::ROUTING_GRAPH::EDGE_KIND;

    void begin_graph() override {}
    void begin_nodes() override {}
    VEK::NODE_ID add_node(const NODE& /*node*/) override { return m_n_nodes++; }
    void end_nodes() override {}
    void begin_edges(EDGE_KIND kind) override { m_kind = kind; }
    void add_edge(const EDGE& /*edge*/) override { ++m_n_edges[m_kind]; }
    void end_edges() override {}
    void end_graph() override {}

    uint32_t get_n_nodes() const { return m_n_nodes; }
    uint64_t get_n_edges(EDGE_KIND kind) const { return m_n_edges[kind]; }
    uint64_t get_n_edges() const;

protected:
    /// The kind of the edges that are arriving.
    EDGE_KIND get_kind() const { return m_kind; }

private:
    uint32_t m_n_nodes = 0;
    EDGE_KIND m_kind = EDGE_KIND::CRF;
    std::array<uint64_t, 4> m_n_edges{};
};

const char* edge_kind_name(VEK::ROUTING_GRAPH::EDGE_KIND kind);

/// One line about the floorplan, and one about the routing graph.
void print_summary(std::ostream& out, const VEK::FLOORPLAN& floorplan, const GRAPH_COUNTER& counter);
