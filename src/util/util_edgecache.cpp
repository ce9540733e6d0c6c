/*
 * Keeps a compact graph of edges for each module, and builds, searches, reads, writes and prints
 * these graphs. Edges are grouped by destination: a node holds the start and length of its run in
 * one edge array and the mux index that the run shares, while an edge holds its source's index and
 * a path index. Building passes over the edges twice, to count the runs and then to fill them.
 * Reading relies on nodes coming before edges, and checks the indexes before a graph is accepted.
 * Searches go by subnode, through a sorted index where the nodes themselves are not in order.
 */
#include "util/util_edgecache.h"

#include <algorithm>
#include <numeric>
#include <ostream>

#include <trnvek/pb/edgecache.pb.h>

#include "util/util_error.h"
#include "util/util_hierarchy_path.h"
#include "util/util_indent.h"
#include "util/util_row_records.h"

namespace UTIL {
namespace {

using PB_HEADER = ::PB::UTIL::EDGECACHE;
using PB_GRAPH = ::PB::UTIL::EC_GRAPH;
using PB_NODE = ::PB::UTIL::EC_NODE;
using PB_EDGE = ::PB::UTIL::EC_EDGE;

/// Numbers the ends of the edges by a table, and keeps the edges in terms of its indexes.
class TABLE_NUMBERED_FEDGES final : public EDGECACHE_BUILDER::INUMBERED_FEDGES {
public:
    // Numbers the subnodes twice: first as they arrive, so that one pass can rewrite the edges,
    // then in the order in which the table visits them. For edges 9->4 and 9->2 the arrival
    // numbers are 9:0, 4:1, 2:2; if the table visits 2, 4, 9, the edges end up as 2->1 and 2->0.
    explicit TABLE_NUMBERED_FEDGES(const IEDGECACHE::IFEDGES& fedges) : m_edges(fedges.get_n_fedges()) {
        NODE_TABLE<uint32_t> arrivals;
        const auto get_arrival = [&](NODE subnode) {
            // The size is taken before the subnode is added, so new subnodes get 0, 1, 2 and so
            // on, without gaps.
            return arrivals.find_or_add(subnode, static_cast<uint32_t>(arrivals.size()));
        };
        for (size_t i = 0; i < m_edges.size(); ++i) {
            const EC_FEDGE& fedge = fedges.get_fedge(static_cast<int>(i));
            m_edges[i] = {get_arrival(fedge.m_src), get_arrival(fedge.m_dst), fedge.m_ipath_index, fedge.m_mux_index,
                          fedge.m_mux_output};
        }

        std::vector<uint32_t> arrival_to_index(arrivals.size());
        m_subnodes.reserve(arrivals.size());
        arrivals.for_each([&](NODE subnode, uint32_t arrival) {
            arrival_to_index[arrival] = static_cast<uint32_t>(m_subnodes.size());
            m_subnodes.push_back(static_cast<EC_SUBNODE>(subnode));
        });
        for (EC_NUMBERED_FEDGE& edge : m_edges) {
            edge.m_src = arrival_to_index[edge.m_src];
            edge.m_dst = arrival_to_index[edge.m_dst];
        }
    }

    const std::vector<EC_SUBNODE>& get_subnodes() const override { return m_subnodes; }
    void for_each(absl::FunctionRef<void(absl::Span<const EC_NUMBERED_FEDGE>)> visit) const override { visit(m_edges); }
    void for_each_run(absl::FunctionRef<void(const EC_NUMBERED_RUN&)> visit) const override {
        // Runs of one edge suffice, since count_edges adds up the lengths of the runs into a node.
        for (const EC_NUMBERED_FEDGE& edge : m_edges) visit({edge.m_dst, edge.m_mux_index, edge.m_mux_output, 1});
    }

private:
    std::vector<EC_SUBNODE> m_subnodes;
    std::vector<EC_NUMBERED_FEDGE> m_edges;
};

// An edge that names no mux output counts as having its destination's subnode as output, or
// INVALID_NODE if the destination has no subnode.
NODE mux_output_of(const std::vector<EC_SUBNODE>& subnodes, uint32_t dst, NODE mux_output) {
    if (mux_output != INVALID_NODE) return mux_output;
    return subnodes[dst] != EC_NO_SUBNODE ? subnodes[dst] : INVALID_NODE;
}

/// Counts the edges into each node, and checks that they share its mux. Returns the nodes that several muxes merge
/// into, which alone keep the mux of each edge, or nothing if there are none.
std::vector<bool> count_edges(const EDGECACHE_BUILDER::INUMBERED_FEDGES& fedges, EC_GRAPH& graph) {
    const std::vector<EC_SUBNODE>& subnodes = fedges.get_subnodes();
    std::vector<NODE> mux_outputs(graph.m_nodes.size(), INVALID_NODE);
    std::vector<bool> is_merged(graph.m_nodes.size(), false);
    fedges.for_each_run([&](const EC_NUMBERED_RUN& run) {
        EC_NODE& node = graph.m_nodes[run.m_dst];
        node.m_edge_count += run.m_n_edges;
        // The first valid mux index becomes the node's, and later runs into that node must bring
        // the same one.
        if (node.m_mux_index == EC_FEDGE::INDEX_INVALID) node.m_mux_index = run.m_mux_index;
        TRN_CHECK(node.m_mux_index == run.m_mux_index);
        const NODE run_output = mux_output_of(subnodes, run.m_dst, run.m_mux_output);
        NODE& mux_output = mux_outputs[run.m_dst];
        // The first output seen is the one that later runs are compared with. For a destination
        // with subnode 40, a run without an output and one with 40 agree, while one with 41 marks
        // the node as merged.
        if (mux_output == INVALID_NODE) mux_output = run_output;
        if (mux_output != run_output) is_merged[run.m_dst] = true;
    });
    // An empty result lets build_graph skip the test for each edge, but it must then not be
    // indexed.
    if (std::find(is_merged.begin(), is_merged.end(), true) == is_merged.end()) return {};
    return is_merged;
}

EC_GRAPH build_graph(const EDGECACHE_BUILDER::INUMBERED_FEDGES& fedges) {
    EC_GRAPH graph;
    const std::vector<EC_SUBNODE>& subnodes = fedges.get_subnodes();
    graph.m_nodes.resize(subnodes.size());
    for (size_t i = 0; i < subnodes.size(); ++i) graph.m_nodes[i].m_subnode = subnodes[i];
    const std::vector<bool> is_merged = count_edges(fedges, graph);

    // Each run is filled from its start, with the edges in their order, which leaves the node's index at its end.
    uint32_t run_start = 0;
    // Turns the counts into starts: counts of 2, 0 and 3 give starts of 0, 2 and 2, and 5 edges in
    // all.
    for (EC_NODE& node : graph.m_nodes) {
        node.m_edge_index = run_start;
        run_start += node.m_edge_count;
    }
    // The edges are written by index and not in sequence, so all of them must exist beforehand.
    graph.m_edges.resize(run_start);
    fedges.for_each([&](absl::Span<const EC_NUMBERED_FEDGE> batch) {
        for (const EC_NUMBERED_FEDGE& fedge : batch) {
            // The node's index serves as the write position of its run, and moves on with each
            // edge.
            const uint32_t index = graph.m_nodes[fedge.m_dst].m_edge_index++;
            graph.m_edges[index] = {fedge.m_ipath_index, fedge.m_src};
            if (!is_merged.empty() && is_merged[fedge.m_dst]) {
                // The key is the edge's final place in m_edges, which get_mux_output looks up
                // later.
                graph.m_mux_outputs.emplace(index, mux_output_of(subnodes, fedge.m_dst, fedge.m_mux_output));
            }
        }
    });
    // Moves each index back from the end of its run to the start: a run of 3 that began at 2 has
    // left 5, and 5 - 3 = 2.
    for (EC_NODE& node : graph.m_nodes) node.m_edge_index -= node.m_edge_count;
    return graph;
}

// The iterator and find_edge use these indexes without checking them, so a graph that was read
// must pass here first.
bool points_inside_itself(const EC_GRAPH& graph) {
    const auto has_its_edges = [&](const EC_NODE& node) {
        // The sum is made in 64 bits, since in 32 bits an index of 4294967295 and a count of 2
        // would wrap to 1 and pass.
        return uint64_t{node.m_edge_index} + node.m_edge_count <= graph.m_edges.size();
    };
    const auto has_its_source = [&](const EC_EDGE& edge) { return edge.m_src_index < graph.m_nodes.size(); };
    return std::all_of(graph.m_nodes.begin(), graph.m_nodes.end(), has_its_edges) &&
           std::all_of(graph.m_edges.begin(), graph.m_edges.end(), has_its_source);
}

/// As many as the nodes' runs of edges reach, whether or not they point inside the graph.
size_t count_claimed_edges(absl::Span<const EC_NODE> nodes) {
    uint64_t n_edges = 0;
    for (const EC_NODE& node : nodes) n_edges = std::max(n_edges, uint64_t{node.m_edge_index} + node.m_edge_count);
    return n_edges;
}

/// Holds the nodes of a graph as they are read, while their number is not known yet, in chunks of a huge page or so.
/// Moving them into the graph then makes its array once and at its size, and frees each chunk as soon as it is moved,
/// so that the nodes are never there twice, as they are while a growing array moves into a larger one.
class NODE_CHUNKS {
public:
    void push_back(const EC_NODE& node) {
        // Each chunk gets its full room at once, so its nodes do not move while it fills.
        if (m_chunks.empty() || m_chunks.back().size() == CHUNK_NODES) m_chunks.emplace_back().reserve(CHUNK_NODES);
        m_chunks.back().push_back(node);
    }

    // Appends the chunks in order behind the nodes that are there already. Without chunks it
    // changes no node, so it may be called again.
    void move_to(LARGE_VECTOR<EC_NODE>& nodes) {
        size_t n_nodes = nodes.size();
        for (const LARGE_VECTOR<EC_NODE>& chunk : m_chunks) n_nodes += chunk.size();
        nodes.reserve(n_nodes);
        for (LARGE_VECTOR<EC_NODE>& chunk : m_chunks) {
            nodes.insert(nodes.end(), chunk.begin(), chunk.end());
            // The swap gives the chunk's memory to a temporary that frees it at once; clearing the
            // chunk would keep its capacity.
            LARGE_VECTOR<EC_NODE>().swap(chunk);
        }
        m_chunks.clear();
    }

private:
    // Enough to reach a huge page, which a smaller chunk would not be mapped on.
    static constexpr size_t CHUNK_NODES = HUGE_PAGE_SIZE / sizeof(EC_NODE) + 1;

    std::vector<LARGE_VECTOR<EC_NODE>> m_chunks;
};

/// False if the record does not read, or points outside itself.
bool read_graph(RECORD_INPUT* input, int format, EC_GRAPH& graph) {
    // The nodes, which come first, claim how many edges follow; room is made for no more than the record could hold.
    // How many nodes there are is known beforehand only of a record that is at hand whole.
    size_t max_edges = 0;
    // An exact number of nodes reserves their array in the graph, and an inexact one is ignored.
    // For edges the number serves only as an upper limit.
    const auto expect = [&](int list, size_t n_rows, bool is_exact) {
        if (list == PB_GRAPH::kEdgesFieldNumber) {
            max_edges = n_rows;
        } else if (is_exact) {
            graph.m_nodes.reserve(n_rows);
        }
    };
    NODE_CHUNKS chunks;
    const auto add_row = [&](const ROW& row) {
        // Keeps the low 16 bits, which undoes the sign_extend of write_graph.
        const auto get16 = [&](int field) { return static_cast<uint16_t>(row.m_values[field]); };
        const auto get32 = [&](int field) { return static_cast<uint32_t>(row.m_values[field]); };
        if (row.m_list == PB_GRAPH::kNodesFieldNumber) {
            const EC_NODE node{get32(PB_NODE::kSubnodeFieldNumber), get16(PB_NODE::kMuxIndexFieldNumber),
                               get32(PB_NODE::kEdgeIndexFieldNumber), get32(PB_NODE::kEdgeCountFieldNumber)};
            // Spare capacity means that room was reserved, so the node goes straight to its place.
            // Otherwise it waits in the chunks, since adding it here would make the array grow.
            if (graph.m_nodes.size() < graph.m_nodes.capacity()) {
                graph.m_nodes.push_back(node);
            } else {
                chunks.push_back(node);
            }
        } else {
            // The first edge shows that the nodes are complete. They must leave the chunks before
            // their claims are counted, because the count looks only at the graph.
            if (graph.m_edges.empty()) {
                chunks.move_to(graph.m_nodes);
                // The smaller bound wins: nodes that claim 4000000000 edges in a record with room
                // for 100 reserve only 100.
                graph.m_edges.reserve(std::min(count_claimed_edges(graph.m_nodes), max_edges));
            }
            if (row.m_present[PB_EDGE::kMuxOutputFieldNumber]) {
                // The size is the index that this edge is about to get, so this must come before
                // the push.
                graph.m_mux_outputs.emplace(graph.m_edges.size(), get32(PB_EDGE::kMuxOutputFieldNumber));
            }
            graph.m_edges.push_back({get16(PB_EDGE::kIpathIndexFieldNumber), get32(PB_EDGE::kSrcIndexFieldNumber)});
        }
    };
    const bool is_read = read_rows(input, PB_GRAPH::default_instance(), format, add_row, expect);
    // In a graph without edges, nodes may still be waiting in the chunks.
    chunks.move_to(graph.m_nodes);
    return is_read && points_inside_itself(graph);
}

// Also compares a node with a subnode, which may be beyond 32 bits and then belongs to no node.
struct HAS_LOWER_SUBNODE {
    bool operator()(const EC_NODE& a, const EC_NODE& b) const { return a.m_subnode < b.m_subnode; }
    bool operator()(const EC_NODE& node, NODE subnode) const { return node.m_subnode < subnode; }
};
constexpr HAS_LOWER_SUBNODE has_lower_subnode;

uint32_t sign_extend(uint16_t index) {
    // Widens the index as a signed number: 5 stays 5, while 65535 becomes 4294967295, which the
    // reader cuts back to 65535.
    return static_cast<uint32_t>(static_cast<int16_t>(index));
}

// Writes all nodes before the first edge, an order on which read_graph depends.
bool write_graph(ROW_WRITER& writer, const EC_GRAPH& graph) {
    writer.reserve(graph.m_nodes.size() + graph.m_edges.size());
    for (const EC_NODE& node : graph.m_nodes) {
        writer.add(PB_GRAPH::kNodesFieldNumber, {static_cast<uint32_t>(node.m_subnode), sign_extend(node.m_mux_index),
                                                 node.m_edge_index, node.m_edge_count});
    }
    // The mux outputs are few, and follow the edges in their order.
    auto mux_output = graph.m_mux_outputs.begin();
    for (uint32_t i = 0; i < graph.m_edges.size(); ++i) {
        const EC_EDGE& edge = graph.m_edges[i];
        // Walks both sequences in step, so no lookup is needed for each edge. An edge without an
        // output of its own gets a row without that value.
        if (mux_output == graph.m_mux_outputs.end() || mux_output->first != i) {
            writer.add(PB_GRAPH::kEdgesFieldNumber, {sign_extend(edge.m_ipath_index), edge.m_src_index});
        } else {
            writer.add(PB_GRAPH::kEdgesFieldNumber,
                       {sign_extend(edge.m_ipath_index), edge.m_src_index, static_cast<uint32_t>(mux_output->second)});
            ++mux_output;
        }
    }
    return writer.end_record();
}

NODE get_mux_output(const EC_GRAPH& graph, uint32_t edge_index) {
    const auto found = graph.m_mux_outputs.find(edge_index);
    // INVALID_NODE is the usual answer, as build_graph stores outputs only for edges into merged
    // nodes.
    return found == graph.m_mux_outputs.end() ? INVALID_NODE : found->second;
}

template <class ELEMENT>
void print_elements(std::ostream& out, const char* label, const LARGE_VECTOR<ELEMENT>& elements) {
    out << label << " = \n";
    for (size_t i = 0; i < elements.size(); ++i) out << '[' << i << "] = " << elements[i] << '\n';
}

}  // namespace

EC_FEDGE::const_iterator::const_iterator(const EC_GRAPH& graph, size_t node_index)
    : m_graph(&graph), m_node_index(node_index) {
    // The first nodes may have no edges, so the cursor has to move to a real edge before it can be
    // dereferenced.
    skip_finished_nodes();
}

void EC_FEDGE::const_iterator::skip_finished_nodes() {
    // A loop, because several nodes in a row may be without edges: with counts of 0, 0 and 2 the
    // cursor starts at node 2. Past the last node the position is 0, so a finished cursor equals
    // one constructed at the end.
    while (m_node_index < m_graph->m_nodes.size() && m_position == m_graph->m_nodes[m_node_index].m_edge_count) {
        ++m_node_index;
        m_position = 0;
    }
}

// Puts the full edge together from its parts: the subnodes come from two nodes, the mux index from
// the destination, and the mux output from the separate table.
EC_FEDGE EC_FEDGE::const_iterator::operator*() const {
    const EC_NODE& node = m_graph->m_nodes[m_node_index];
    const uint32_t edge_index = node.m_edge_index + m_position;
    const EC_EDGE& edge = m_graph->m_edges[edge_index];
    return {m_graph->m_nodes[edge.m_src_index].m_subnode, node.m_subnode, edge.m_ipath_index, node.m_mux_index,
            get_mux_output(*m_graph, edge_index)};
}

EC_FEDGE::const_iterator& EC_FEDGE::const_iterator::operator++() {
    ++m_position;
    skip_finished_nodes();
    return *this;
}

bool EC_FEDGE::const_iterator::operator!=(const const_iterator& other) const {
    // The graph is not compared, so both cursors must belong to the same one.
    return m_node_index != other.m_node_index || m_position != other.m_position;
}

EC_FGRAPH::EC_FGRAPH(EC_GRAPH graph) : m_graph(std::move(graph)) {
    const LARGE_VECTOR<EC_NODE>& nodes = m_graph.m_nodes;
    // An empty m_order tells find_node that the nodes themselves are sorted.
    if (std::is_sorted(nodes.begin(), nodes.end(), has_lower_subnode)) return;
    m_order.resize(nodes.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    // Sorts indexes and leaves the nodes in place, since edges refer to them by position. Subnodes
    // 30, 10, 20 give the order 1, 2, 0. Being stable, the sort keeps equal subnodes in array
    // order, so the first of them is found.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](uint32_t a, uint32_t b) { return has_lower_subnode(nodes[a], nodes[b]); });
}

const EC_NODE* EC_FGRAPH::find_node(NODE subnode) const {
    const LARGE_VECTOR<EC_NODE>& nodes = m_graph.m_nodes;
    const EC_NODE* found = nullptr;
    if (m_order.empty()) {
        const auto first = std::lower_bound(nodes.begin(), nodes.end(), subnode, has_lower_subnode);
        if (first != nodes.end()) found = &*first;
    } else {
        const auto first = std::lower_bound(m_order.begin(), m_order.end(), subnode, [&](uint32_t index, NODE wanted) {
            return has_lower_subnode(nodes[index], wanted);
        });
        if (first != m_order.end()) found = &nodes[*first];
    }
    // The search yields the first subnode that is not lower, which may be a higher one: looking
    // for 15 among 10 and 20 stops at 20.
    return found != nullptr && found->m_subnode == subnode ? found : nullptr;
}

// Takes m_src and m_dst as the question and fills in the other fields. The edge is left unchanged
// when nothing is found.
bool EC_FGRAPH::find_edge(EC_FEDGE& edge) const {
    const auto& [nodes, edges, mux_outputs] = m_graph;
    const EC_NODE* source = find_node(edge.m_src);
    const EC_NODE* destination = find_node(edge.m_dst);
    if (source == nullptr || destination == nullptr) return false;

    // Edges name their source by its place in the node array, which the pointer difference gives.
    const auto src_index = static_cast<uint32_t>(source - nodes.data());
    const EC_NODE& node = *destination;
    const auto first = edges.begin() + node.m_edge_index;
    const auto last = first + node.m_edge_count;
    // Scans the destination's run in order, so the first of several edges between the same two
    // nodes is returned.
    const auto found = std::find_if(first, last, [&](const EC_EDGE& other) { return other.m_src_index == src_index; });
    if (found == last) return false;
    edge.m_ipath_index = found->m_ipath_index;
    edge.m_mux_index = node.m_mux_index;
    // Mux outputs are keyed by the place in the whole edge array, not within the run.
    edge.m_mux_output = get_mux_output(m_graph, static_cast<uint32_t>(found - edges.begin()));
    return true;
}

bool EDGECACHE_BUILDER::add_module(MODULE_INDEX module, const IFEDGES& fedges) {
    // Repeats the test of the overload below so that a module already present does not cost a
    // numbering of its edges.
    if (m_graphs.count(module) != 0) return false;
    return add_module(module, TABLE_NUMBERED_FEDGES(fedges));
}

bool EDGECACHE_BUILDER::add_module(MODULE_INDEX module, const INUMBERED_FEDGES& fedges) {
    if (m_graphs.count(module) != 0) return false;
    m_graphs.emplace(module, build_graph(fedges));
    return true;
}

bool EDGECACHE_BUILDER::find_edge(EC_FEDGE& edge, MODULE_INDEX module) const {
    const auto found = m_graphs.find(module);
    return found != m_graphs.end() && found->second.find_edge(edge);
}

bool EDGECACHE_BUILDER::read(std::istream& in, int format) {
    return util_read_records(in, [&](RECORD_INPUT* input) { return read(input, format); });
}

bool EDGECACHE_BUILDER::read(RECORD_INPUT* input, int format) {
    const auto exists = [&](MODULE_INDEX module) {
        // Without a hierarchy there is nothing to compare with, and every module number is
        // accepted.
        return m_hierarchy == nullptr || int64_t{module} < m_hierarchy->get_modules()->get_n_modules();
    };
    PB_HEADER header;
    if (!util_read_message(input, &header, format)) return false;
    // Checks all module numbers before the first graph is read, so an unknown one leaves the
    // stored graphs as they were.
    if (!std::all_of(header.modules().begin(), header.modules().end(), exists)) return false;
    for (const MODULE_INDEX module : header.modules()) {
        EC_GRAPH graph;
        // Graphs stored before a failing one remain in the cache.
        if (!read_graph(input, format, graph)) return false;
        // Replaces a graph that the module has already, unlike add_module, which refuses.
        m_graphs.insert_or_assign(module, EC_FGRAPH(std::move(graph)));
    }
    return true;
}

bool EDGECACHE_BUILDER::write(std::ostream& out, int format) {
    PB_HEADER header;
    // The header lists the modules in the order in which the graphs are written below, and read
    // pairs them by that order alone.
    for (const auto& [module, graph] : m_graphs) header.add_modules(module);
    return util_write_records(out, [&](RECORD_OUTPUT* output) {
        ROW_WRITER writer(output, PB_GRAPH::default_instance(), format);
        const auto write_module = [&](const auto& entry) { return write_graph(writer, entry.second.get_graph()); };
        // The header has to come first, and the first failure ends the writing.
        return util_write_message(header, output, format) &&
               std::all_of(m_graphs.begin(), m_graphs.end(), write_module);
    });
}

SYM EDGECACHE_BUILDER::get_module_name(MODULE_INDEX module) const {
    // Printing statistics or single graphs needs names, and so a hierarchy; the short form of
    // print does not.
    TRN_CHECK_NOT_NULL(m_hierarchy);
    return m_hierarchy->get_modules()->get_module(static_cast<int>(module)).get_name();
}

void EDGECACHE_BUILDER::print(std::ostream& out) const {
    const int mode = util_get_print_mode(out);
    if (mode == PRINT_STATISTICS) return print_statistics(out);
    out << "IEDGECACHE (" << m_graphs.size() << ')';
    if (mode < PRINT_DETAILED) return;

    const BLOCK block(out);
    for (const auto& [module, graph] : m_graphs) {
        print_graph(out << '[' << module << "] = ", module, graph);
        out << '\n';
    }
}

void EDGECACHE_BUILDER::print_statistics(std::ostream& out) const {
    // The totals stand in the heading, so they are summed before any module is listed.
    size_t n_nodes = 0;
    size_t n_edges = 0;
    for (const auto& [module, graph] : m_graphs) {
        n_nodes += graph.get_graph().m_nodes.size();
        n_edges += graph.get_graph().m_edges.size();
    }
    const BLOCK block(out, "IEDGECACHE_STATISTICS (n_nodes = ", n_nodes, ", n_edges = ", n_edges, ") ");
    for (const auto& [module, graph] : m_graphs) {
        const auto& [nodes, edges, mux_outputs] = graph.get_graph();
        out << " [" << module << "] = " << get_module_name(module) << " (nodes = " << nodes.size()
            << ", edges = " << edges.size() << ")\n";
    }
}

void EDGECACHE_BUILDER::print_graph(std::ostream& out, MODULE_INDEX module, const EC_FGRAPH& graph) const {
    out << "EC_FGRAPH {  " << get_module_name(module) << ' ';
    // This mode shows just the number of edges; the list of edges is left to the modes above it.
    if (util_get_print_mode(out) == PRINT_DETAILED) {
        out << '(' << graph.get_graph().m_edges.size() << ")}";
        return;
    }
    out << util_indent << '\n';
    for (const EC_FEDGE edge : graph) {
        // The hierarchy may be dereferenced here because get_module_name has already checked it.
        out << '[' << edge.m_src << ':' << path_to(*m_hierarchy, edge.m_src, module) << "->" << edge.m_dst << ':'
            << path_to(*m_hierarchy, edge.m_dst, module) << "]\n";
    }
    out << util_unindent << '}';
}

std::ostream& operator<<(std::ostream& out, const IEDGECACHE& cache) {
    // Throws std::bad_cast for a cache that is not an EDGECACHE_BUILDER.
    dynamic_cast<const EDGECACHE_BUILDER&>(cache).print(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const EC_FEDGE::const_iterator& cursor) {
    const INDENT indent(out);
    out << "EC_FEDGE::const iterator { = \n" << util_indent;
    // The number after m_edge_count is the cursor's position within the node's run, not the length
    // of the run.
    out << "m_node_index = " << cursor.m_node_index << "\nm_edge_count = " << cursor.m_position << '\n';
    return out << util_unindent << '}';
}

std::ostream& operator<<(std::ostream& out, const EC_NODE& node) {
    return out << "EC_NODE { m_subnode = " << node.m_subnode << " m_mux_index = " << node.m_mux_index
               << " m_edge_index = " << node.m_edge_index << " m_edge_count = " << node.m_edge_count << " }";
}

std::ostream& operator<<(std::ostream& out, const EC_EDGE& edge) {
    // The number after "s" is the source's index in the node array, not its subnode.
    return out << "(p" << edge.m_ipath_index << " s" << edge.m_src_index << ')';
}

std::ostream& operator<<(std::ostream& out, const EC_GRAPH& graph) {
    const BLOCK block(out, "EC_GRAPH ");
    print_elements(out, "m_nodes", graph.m_nodes);
    print_elements(out, "m_edges", graph.m_edges);
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::EDGECACHE_BUILDER> util_create_edgecache_builder() {
    return std::make_unique<UTIL::EDGECACHE_BUILDER>();
}
