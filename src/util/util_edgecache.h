#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <absl/functional/function_ref.h>
#include <absl/types/span.h>

#include <trnvek/util_edgecache.h>
#include <trnvek/util_streams.h>

#include "util/util_huge_pages.h"
#include "util/util_node_table.h"
#include "util/util_protobuf.h"

namespace UTIL {

// The top module's graph holds millions of nodes and edges, which are packed to 14 and 6 bytes rather than padded.
#pragma pack(push, 2)

/// A subnode as a graph keeps it, in 32 bits, which hold every node below MAX_SUPPORTED_NODES. INVALID_NODE becomes
/// EC_NO_SUBNODE.
using EC_SUBNODE = uint32_t;
constexpr EC_SUBNODE EC_NO_SUBNODE = UINT32_MAX;

struct EC_NODE {
    EC_SUBNODE m_subnode = EC_NO_SUBNODE;
    /// Invalid if no edge enters the node.
    uint16_t m_mux_index = EC_FEDGE::INDEX_INVALID;
    /// The edges into the node, as a run of its graph's edges.
    uint32_t m_edge_index = UINT32_MAX;
    uint32_t m_edge_count = 0;
};

struct EC_EDGE {
    uint16_t m_ipath_index = EC_FEDGE::INDEX_INVALID;
    /// Into the graph's nodes.
    uint32_t m_src_index = UINT32_MAX;
};

#pragma pack(pop)

static_assert(sizeof(EC_NODE) == 14 && sizeof(EC_EDGE) == 6);

/// Nodes by ascending subnode, and edges grouped by their destination. The top module's lists are tens of megabytes,
/// which lookups hit all over.
struct EC_GRAPH {
    LARGE_VECTOR<EC_NODE> m_nodes;
    LARGE_VECTOR<EC_EDGE> m_edges;
    /// By edge index, the mux outputs of the edges into a node that several muxes merge into; only of those.
    std::map<uint32_t, NODE> m_mux_outputs;
};

/// Walks the edges of a graph in their stored order.
class EC_FEDGE::const_iterator {
public:
    /// Starts at the first edge into that node or a later one.
    const_iterator(const EC_GRAPH& graph, size_t node_index);

    EC_FEDGE operator*() const;
    const_iterator& operator++();
    bool operator!=(const const_iterator& other) const;

    friend std::ostream& operator<<(std::ostream& out, const const_iterator& cursor);

private:
    void skip_finished_nodes();

    const EC_GRAPH* m_graph;
    size_t m_node_index;
    uint32_t m_position = 0;
};

/// The cached edges of one module.
class EC_FGRAPH {
public:
    explicit EC_FGRAPH(EC_GRAPH graph);

    const EC_GRAPH& get_graph() const { return m_graph; }
    bool find_edge(EC_FEDGE& edge) const;

    EC_FEDGE::const_iterator begin() const { return {m_graph, 0}; }
    EC_FEDGE::const_iterator end() const { return {m_graph, m_graph.m_nodes.size()}; }

private:
    /// The first node with that subnode, or null.
    const EC_NODE* find_node(NODE subnode) const;

    EC_GRAPH m_graph;
    // The indexes of the nodes by ascending subnode, kept only where the nodes are not stored so: a file may hold them
    // in any order.
    std::vector<uint32_t> m_order;
};

/// An edge whose ends are indexes into the subnodes of its module's graph.
struct EC_NUMBERED_FEDGE {
    uint32_t m_src;
    uint32_t m_dst;
    uint16_t m_ipath_index;
    uint16_t m_mux_index;
    /// As in EC_FEDGE.
    NODE m_mux_output;
};

/// Edges that follow each other and share their destination, mux index and mux output, as in EC_NUMBERED_FEDGE.
struct EC_NUMBERED_RUN {
    uint32_t m_dst;
    uint16_t m_mux_index;
    NODE m_mux_output;
    uint32_t m_n_edges;
};

class EDGECACHE_BUILDER final : public IEDGECACHE, public ISERIALIZABLE {
public:
    /// Supplies the edges of one module with their ends numbered already, as a supplier that knows the range of its
    /// subnodes can do without a table.
    class INUMBERED_FEDGES {
    public:
        virtual ~INUMBERED_FEDGES() = default;

        /// Every end once, ascending.
        virtual const std::vector<EC_SUBNODE>& get_subnodes() const = 0;
        /// Visits each edge in order, in batches, so that the call costs little beside the edges that it hands over.
        virtual void for_each(absl::FunctionRef<void(absl::Span<const EC_NUMBERED_FEDGE>)> visit) const = 0;
        /// Visits the same edges in the same order without their sources, as runs, which may stop anywhere: counting
        /// them then costs no lookup of each source.
        virtual void for_each_run(absl::FunctionRef<void(const EC_NUMBERED_RUN&)> visit) const = 0;
    };

    /// Borrows the hierarchy, which the printer needs.
    void set_hierarchy(const IHIERARCHY* hierarchy) { m_hierarchy = hierarchy; }
    const IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }

    /// Asks for each edge once, in order. False if the module has its edges already. Edges into one node that differ in
    /// their mux index are an internal error.
    bool add_module(MODULE_INDEX module, const IFEDGES& fedges);
    bool add_module(MODULE_INDEX module, const INUMBERED_FEDGES& fedges);
    bool find_edge(EC_FEDGE& edge, MODULE_INDEX module) const override;

    /// False if a record does not read, or points outside itself or the hierarchy's modules.
    bool read(RECORD_INPUT* input, int format);
    bool read(std::istream& in, int format) override;
    /// Keeps the low 32 bits of each subnode.
    bool write(std::ostream& out, int format) override;

    void print(std::ostream& out) const;

private:
    void print_statistics(std::ostream& out) const;
    void print_graph(std::ostream& out, MODULE_INDEX module, const EC_FGRAPH& graph) const;
    SYM get_module_name(MODULE_INDEX module) const;

    const IHIERARCHY* m_hierarchy = nullptr;
    std::map<MODULE_INDEX, EC_FGRAPH> m_graphs;
};

std::ostream& operator<<(std::ostream& out, const EC_NODE& node);
std::ostream& operator<<(std::ostream& out, const EC_EDGE& edge);
std::ostream& operator<<(std::ostream& out, const EC_GRAPH& graph);

}  // namespace UTIL

std::unique_ptr<UTIL::EDGECACHE_BUILDER> util_create_edgecache_builder();
