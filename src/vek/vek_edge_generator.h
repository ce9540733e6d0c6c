#pragma once

#include "h2v/h2v_graph_trace.h"
#include "vek/vek_generation.h"
#include "vek/vek_visitor_base.h"

/// One end of an edge: a port of an occurrence. Borrows the instances.
struct VEK_EDGE_END {
    /// An end that is known only by its node.
    VEK_EDGE_END() = default;
    VEK_EDGE_END(H2V_INSTANCE_SPAN path, H2V_IPORT* own_port) : instances(path), port(own_port) {}
    VEK_EDGE_END(const TRN_TRACE_RES& hit) : instances(hit.m_instances), port(hit.m_port) {}

    H2V_INSTANCE_SPAN instances;
    H2V_IPORT* port = nullptr;
};

/// The base of the visitors that trace edges. An edge with an end that has no node is reported and left out.
class VEK_EDGE_GENERATOR : public VEK_VISITOR_BASE {
public:
    /// NO_NODE_ID if the port has no node.
    virtual VEK::NODE_ID get_node_id(const VEK_EDGE_END& end);
    /// With `hipi` the edge goes to the HIPI node of `to`. The two ends serve only the report.
    virtual void add_edge(UTIL::NODE from, UTIL::NODE to, const VEK_EDGE_END& source, const VEK_EDGE_END& sink,
                          bool hipi) final;
    virtual void add_edge(const VEK_EDGE_END& source, const VEK_EDGE_END& sink) final;

    /// Adds an edge into the port from every other port on its net that can drive it; those must be routing elements.
    void add_net_fanin_edges(H2V_INSTANCE_SPAN instances, H2V_IPORT* port);

protected:
    VEK_EDGE_GENERATOR(VEK_GENERATION& generation, H2V_IANNSS* annotations)
        : m_generation(generation), m_zord(&annotations->get_zord()) {}

    H2V_INSTANCE_SPAN current_path() const { return traversal("TRN_MCFS_GENERATOR").get_hier_blks(); }

    /// For a caller that has the ids at hand already; the two ends serve only the report.
    void add_edge_by_ids(VEK::NODE_ID from, VEK::NODE_ID to, const VEK_EDGE_END& source, const VEK_EDGE_END& sink) {
        if (from != VEK::NO_NODE_ID && to != VEK::NO_NODE_ID) {
            return m_generation.builder.add_edge(EDGE_IMPL(from, to, true));
        }
        report_invalid_edge(from, to, source, sink);
    }

    VEK_GENERATION& m_generation;
    H2V_ZORD_VIEW* m_zord;

private:
    // Out of the way of the edges that are added, which are nearly all: their path stays short enough to be inlined.
    [[gnu::cold]] static void report_invalid_edge(VEK::NODE_ID from, VEK::NODE_ID to, const VEK_EDGE_END& source,
                                                  const VEK_EDGE_END& sink);
};

/// The edges out of the inserted routing elements, which count as CRF edges.
void vek_generate_inserted_edges(VEK_GENERATION& generation);

/// The edges from the outputs of blocks straight to other routing elements, across spare rows.
void vek_generate_fcd_edges(VEK_GENERATION& generation);

/// The edges inside the blocks.
void vek_generate_blc_edges(VEK_GENERATION& generation);
