/*
 * Adds edges to the routing graph for inserted elements, for the outputs of top-level blocks and
 * for the insides of blocks. In each case a walk over the instances supplies the current path, a
 * tracer follows a port from there to what it drives, and each hit becomes an edge. The shared
 * helpers turn an end, which is a path and a port, first into a node and then into the host's id,
 * and pass the ids on. The generator for the insides also notes the edges of a block as offsets
 * from the block's node, so that a later occurrence of the module can be replayed instead of
 * traced.
 */
#include "vek/vek_edge_generator.h"

#include <algorithm>
#include <iostream>

#include "h2v/h2v_fan_trace.h"
#include "h2v/h2v_zord.h"
#include "vek/vek_full_traverse.h"
#include "vek/vek_match.h"
#include "vek/vek_spare_rows.h"

namespace {

void report_invalid_end(const char* text, const VEK_EDGE_END& end) {
    std::cout << text;
    // An end may come without a port, and then the text is all that can be printed.
    if (end.port == nullptr) return;
    std::cout << "port " << end.port->get_name() << ", module " << end.port->get_parent()->get_name() << " at ";
    h2v_print_instances(std::cout, end.instances);
}

}  // namespace

// Both ends are tested, so an edge that lacks both ids reports both, the sink first, before the
// line is ended.
void VEK_EDGE_GENERATOR::report_invalid_edge(VEK::NODE_ID from, VEK::NODE_ID to, const VEK_EDGE_END& source,
                                             const VEK_EDGE_END& sink) {
    if (to == VEK::NO_NODE_ID) report_invalid_end("Invalid dst node found! ", sink);
    if (from == VEK::NO_NODE_ID) report_invalid_end("Invalid src node found! ", source);
    std::cout << std::endl;
}

VEK::NODE_ID VEK_EDGE_GENERATOR::get_node_id(const VEK_EDGE_END& end) {
    const UTIL::NODE node = m_generation.hybrid_nodes.node_of(end.instances, end.port);
    if (node == UTIL::INVALID_NODE) std::cout << "Warning: invalid path!\n";
    return m_generation.primary_ids.get(node);
}

// Only the sink of a HIPI edge is looked up among the secondary ids; its source has a primary id
// like that of any other edge.
void VEK_EDGE_GENERATOR::add_edge(UTIL::NODE from, UTIL::NODE to, const VEK_EDGE_END& source, const VEK_EDGE_END& sink,
                                  bool hipi) {
    const VEK_NODE_INDEX& sink_ids = hipi ? m_generation.secondary_ids : m_generation.primary_ids;
    add_edge_by_ids(m_generation.primary_ids.get(from), sink_ids.get(to), source, sink);
}

void VEK_EDGE_GENERATOR::add_edge(const VEK_EDGE_END& source, const VEK_EDGE_END& sink) {
    // Looked up in a statement of its own because C++ leaves the order of arguments open: the
    // lookup can print a warning, and this way the source's comes before the sink's.
    const VEK::NODE_ID from = get_node_id(source);
    add_edge_by_ids(from, get_node_id(sink), source, sink);
}

// Joins ports of one module over the net they share inside it, so both ends have the same path.
// For a net with input a, inout b and output c, a call for c adds a to c and b to c, and a call
// for b adds only a to b. A port without a net adds nothing.
void VEK_EDGE_GENERATOR::add_net_fanin_edges(H2V_INSTANCE_SPAN instances, H2V_IPORT* port) {
    if (port->get_net() == nullptr) return;
    for (H2V_PORT* driver : own(port->get_net())->get_ports()) {
        if (driver == port || driver->is_output()) continue;
        TRN_CHECK_TEXT(m_zord->get(driver).has_re_name(), "this_ap.has_re_name()");
        add_edge({instances, driver}, {instances, port});
    }
}

namespace {

/// A generator that follows ports to the routing elements that they drive.
template <class TRACER>
class VEK_LOAD_EDGE_GENERATOR : public VEK_EDGE_GENERATOR {
protected:
    VEK_LOAD_EDGE_GENERATOR(VEK_GENERATION& generation, H2V_IANNSS* annotations, std::unique_ptr<TRACER> tracer)
        : VEK_EDGE_GENERATOR(generation, annotations), m_tracer(std::move(tracer)) {}

    /// The hits last until the next trace.
    const TRN_HITS& loads_outside(const VEK_EDGE_END& start) {
        // A port belongs to all occurrences of its module, so the path must be set before each
        // trace to say which one is meant.
        m_tracer->restart(start.instances);
        m_tracer->trace_up_output(start.port);
        return m_tracer->get_res();
    }
    // Goes down into the instance, where `loads_outside` goes up from it. Both use the one tracer
    // and return its own list, so a call to either ends the hits of the other.
    const TRN_HITS& loads_inside(const VEK_EDGE_END& start) {
        m_tracer->restart(start.instances);
        m_tracer->trace_down_input(start.port);
        return m_tracer->get_res();
    }

    std::unique_ptr<TRACER> m_tracer;
};

/// One that starts from the ports of top-level blocks.
class VEK_TOP_IP_EDGE_GENERATOR : public VEK_LOAD_EDGE_GENERATOR<TRN_RTL_TRACER_SIMPLE> {
public:
    explicit VEK_TOP_IP_EDGE_GENERATOR(VEK_GENERATION& generation)
        : VEK_LOAD_EDGE_GENERATOR(generation, generation.build.rtl_annss,
                                  trn_create_rtl_tracer_simple(generation.build.rtl_annss)),
          m_start_ports(generation.build.rtl_graph) {}

protected:
    bool is_spare(const TRN_TRACE_RES& hit) const { return vek_is_in_spare_row(m_generation.build, hit); }

    // Each derived generator asks this with one condition of its own, which depends on the port
    // and its annotation but not on the occurrence.
    VEK_PORT_SELECTION m_start_ports;
};

// An inout port passes both tests below: with two loads outside and one hit inside, it is the
// source of two edges and the sink of one.
class VEK_INSERTED_EDGE_GENERATOR final : public VEK_TOP_IP_EDGE_GENERATOR {
public:
    using VEK_TOP_IP_EDGE_GENERATOR::VEK_TOP_IP_EDGE_GENERATOR;

    void leave_instance(H2V_IINSTANCE* instance) override {
        if (!m_zord->get(instance->get_module()).has_port_with_re()) return;
        const auto is_inserted = [&](const H2V_PORT& port) { return m_zord->get(&port).is_inserted_re(); };
        for (H2V_PORT* port : m_start_ports.of(instance->get_module(), is_inserted)) {
            const VEK_EDGE_END self(current_path(), port);
            if (!port->is_input()) {
                // The tracer's list can be read without a copy, as nothing in the loop starts
                // another trace.
                for (const TRN_TRACE_RES& hit : loads_outside(self)) {
                    if (!is_spare(hit)) add_edge(self, hit);
                }
            }
            if (!port->is_output()) {
                // An inout element already drives the outside, so on the inside it is the sink.
                for (const TRN_TRACE_RES& hit : loads_inside(self)) {
                    // Hits in spare rows are dropped here, whereas the FCD generator looks for
                    // what lies beyond them.
                    if (!is_spare(hit)) port->is_input() ? add_edge(self, hit) : add_edge(hit, self);
                }
            }
        }
    }
};

// Makes the edges from the named outputs and inouts of blocks that are not routing to what they
// drive outside.
class VEK_FCD_EDGE_GENERATOR final : public VEK_TOP_IP_EDGE_GENERATOR {
public:
    using VEK_TOP_IP_EDGE_GENERATOR::VEK_TOP_IP_EDGE_GENERATOR;

    void leave_instance(H2V_IINSTANCE* instance) override {
        const PB::ZORD_MODULE& record = m_zord->get(instance->get_module());
        TRN_CHECK_TEXT(is_top_level_ip(record), "an_module.level() == PB::ZORD::MODULE::TOP_LEVEL_IP");
        if (record.is_routing()) return;

        const auto is_source = [&](const H2V_PORT& port) {
            return !port.is_input() && m_zord->get(&port).has_re_name();
        };
        for (H2V_PORT* port : m_start_ports.of(instance->get_module(), is_source)) {
            const VEK_EDGE_END self(current_path(), port);
            m_hits = loads_outside(self);
            for (const TRN_TRACE_RES& hit : m_hits) is_spare(hit) ? fly_over(self, hit) : add_edge(self, hit);
        }
    }

private:
    void fly_over(const VEK_EDGE_END& source, const TRN_TRACE_RES& spare_input) {
        const PB::ZORD_APORT& annotation = m_zord->get(spare_input.m_port);
        if (!annotation.has_spare_row_flyover_out()) return;
        H2V_IPORT* exit = spare_input.m_port->get_parent()->get_port(annotation.spare_row_flyover_out());
        const TRN_HITS& beyond = loads_outside({spare_input.m_instances, exit});
        TRN_CHECK_TEXT(beyond.size() <= 1, "Unexpected connection in spare row!");
        if (!beyond.empty()) add_edge(source, beyond.front());
    }

    // A copy, because flying over needs the tracer again.
    TRN_HITS m_hits;
};

/// All occurrences of a block have the same edges, so the first that is traced without a warning serves the others.
class VEK_BLC_EDGE_GENERATOR final : public VEK_LOAD_EDGE_GENERATOR<TRN_TRACER_FOR_BLC> {
public:
    explicit VEK_BLC_EDGE_GENERATOR(VEK_GENERATION& generation)
        : VEK_LOAD_EDGE_GENERATOR(generation, generation.build.blc_annss,
                                  trn_create_tracer_for_blc(generation.build.blc_annss)),
          m_walk(this, generation.build.rtl_annss, generation.build.blc_annss, generation.build.instance_tree,
                 generation.build.position) {
        // This generator brings its own walk instead of being passed to `walk_top_level_blocks` as
        // the others are, so the base's pointer is set to it here.
        m_traverse = &m_walk;
    }

    void run() { m_walk.traverse_full(m_generation.build.rtl_graph, m_generation.build.blc_graph); }

    // What `m_zord` answers thus depends on when it is asked. `add_edges_of_block` needs the BLC
    // annotations whatever is set, and so reads them from the build.
    void set_annss(H2V_IANNSS* annotations) override { m_zord = &annotations->get_zord(); }

    // The base's `add_edge` arrives here too, so that a port of a BLC block is exchanged for its
    // RTL port before its node is looked up.
    VEK::NODE_ID get_node_id(const VEK_EDGE_END& end) override {
        H2V_IPORT* port = numbered_port(end);
        return port != nullptr ? VEK_EDGE_GENERATOR::get_node_id({end.instances, port}) : VEK::NO_NODE_ID;
    }

    void enter_instance(H2V_IINSTANCE* instance) override {
        // Instances inside the BLC graph are parts of the block being recorded; resetting
        // `m_block` for them would lose the edges gathered so far.
        if (!m_walk.is_on_rtl()) return;
        // Members not listed take their defaults, which clears the edges and flags of the previous
        // block. This must come before `replay`, which reads the node.
        m_block = {m_generation.hybrid_nodes.locate(current_path()).node, m_tracer->get_n_warnings()};
        const auto known = m_known_blocks.find(instance->get_module());
        // `replay` stands last because it adds edges, which it must not do when the cache is off.
        // If it fails, the block is walked and traced like a first occurrence.
        m_block.is_replayed = known != m_known_blocks.end() && !m_generation.build.no_cache && replay(known->second);
        if (m_block.is_replayed) m_walk.skip_insides();
    }

    void leave_instance(H2V_IINSTANCE* instance) override {
        // The edges of a replayed block are already in the builder, and tracing would add them
        // again.
        if (m_block.is_replayed) return;
        trace_instance(instance);
        // Parts inside the BLC graph are not kept by themselves, only the whole block. If the
        // tracer had given 3 warnings on entry and has given 4 now, the block is not kept either,
        // so that its next occurrence is traced and warns again.
        if (m_walk.is_on_rtl() && m_block.is_complete && m_block.n_earlier_warnings == m_tracer->get_n_warnings()) {
            m_known_blocks.try_emplace(instance->get_module(), m_block.edges);
        }
    }

private:
    /// The ends of each edge, counted from the node of the block.
    using OFFSET_EDGES = std::vector<std::pair<uint32_t, uint32_t>>;

    /// The edges of a block module, so that a replay looks up each end once: the distinct ends, in ascending order,
    /// and each edge as the positions of its ends among them.
    struct BLOCK_EDGES {
        // The edges (7, 2) and (7, 5) give the ends 2, 5, 7 and the positions (2, 0) and (2, 1),
        // so three lookups serve four ends.
        explicit BLOCK_EDGES(const OFFSET_EDGES& offset_edges) {
            for (const auto& [from, to] : offset_edges) {
                ends.push_back(from);
                ends.push_back(to);
            }
            // Both steps below rely on the order: `unique` drops only neighbouring duplicates, and
            // `lower_bound` searches a sorted range.
            std::sort(ends.begin(), ends.end());
            ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
            const auto position = [&](uint32_t end) {
                return static_cast<uint32_t>(std::lower_bound(ends.begin(), ends.end(), end) - ends.begin());
            };
            for (const auto& [from, to] : offset_edges) edges.emplace_back(position(from), position(to));
        }

        std::vector<uint32_t> ends;
        std::vector<std::pair<uint32_t, uint32_t>> edges;
    };

    // What is gathered between entering and leaving an RTL instance. The warnings are the tracer's
    // total on entry, not those of this block.
    struct BLOCK {
        UTIL::NODE node = UTIL::INVALID_NODE;
        size_t n_earlier_warnings = 0;
        bool is_replayed = false;
        bool is_complete = true;
        OFFSET_EDGES edges{};
    };

    /// The node of a port of the block itself is that of the RTL instance's port. Null if that has no such port.
    H2V_IPORT* numbered_port(const VEK_EDGE_END& end) const {
        // A port of a BLC block comes with the path of the RTL instance, so its parent differs
        // from the master of the last instance, which is how it is recognised.
        const H2V_IMODULE* master = own(end.instances.back())->get_module();
        return master == own(end.port)->get_parent() ? end.port
                                                     : m_generation.build.match->get_rtl_port(master, end.port);
    }

    // Edges are noted by node and not by host id, because a replay shifts the node first and then
    // looks up the id.
    UTIL::NODE node_of(const VEK_EDGE_END& end) const {
        H2V_IPORT* port = numbered_port(end);
        return port != nullptr ? m_generation.hybrid_nodes.node_of(end.instances, port) : UTIL::INVALID_NODE;
    }

    /// Adds nothing if an end has no node here, as in a block without a position. Looks up each end once.
    bool replay(const BLOCK_EDGES& block) {
        const VEK_NODE_INDEX& ids = m_generation.primary_ids;
        const UTIL::NODE base = m_block.node;
        if (base == UTIL::INVALID_NODE) return false;
        m_end_ids.clear();
        // All ends are looked up before the first edge is added, so a failure leaves the builder
        // as it was and the block can be traced without doubling edges. With base 1000, the ends
        // 2, 5, 7 are nodes 1002, 1005, 1007, and the edge (2, 0) runs from 1007 to 1002.
        for (const uint32_t end : block.ends) {
            m_end_ids.push_back(ids.get(base + end));
            if (m_end_ids.back() == VEK::NO_NODE_ID) return false;
        }
        for (const auto& [from, to] : block.edges) {
            m_generation.builder.add_edge(EDGE_IMPL(m_end_ids[from], m_end_ids[to], true));
        }
        return true;
    }

    void trace_instance(const H2V_IINSTANCE* instance) {
        H2V_IMODULE* master = instance->get_module();
        if (master->is_primitive()) return;
        const PB::ZORD_MODULE& record = m_zord->get(master);
        // The ports of a top-level block are taken from its BLC module, while the current path
        // still leads to the RTL instance; `numbered_port` bridges the two.
        if (is_top_level_ip(record)) {
            H2V_IMODULE* m = m_walk.get_blc_module(master);
            TRN_CHECK(m);
            add_edges_of_block(own(m));
        } else {
            add_edges_of_part(own(master), is_prim_mux(record));
        }
    }

    // Traces inward only, from inputs and inouts. A port of normal route type must have a name
    // even if it is an output that is not traced.
    void add_edges_of_block(const H2V_MODULE* block) {
        for (H2V_PORT& port : block->get_ports()) {
            const PB::ZORD_APORT& annotation = m_generation.build.blc_annss->get_zord().get(&port);
            if (!annotation.is_route_type_normal()) continue;
            if (!annotation.has_re_name()) {
                TRN_FAIL("port %s on module %s doesn't have valid RE name!", port.get_name().str(),
                         block->get_name().str());
            }
            const VEK_EDGE_END self(current_path(), &port);
            if (!port.is_output()) add_edges(self, loads_inside(self));
        }
    }

    // A mux has all its ports traced, any other part only those of normal route type. An inout is
    // traced both ways, and a name is demanded only of ports that drive the outside.
    void add_edges_of_part(const H2V_MODULE* part, bool is_mux) {
        for (H2V_PORT& port : part->get_ports()) {
            const PB::ZORD_APORT& annotation = m_zord->get(&port);
            if (!is_mux && !annotation.is_route_type_normal()) continue;
            const VEK_EDGE_END self(current_path(), &port);
            if (!port.is_input()) {
                if (!annotation.has_re_name()) {
                    TRN_FAIL("port %s on module %s in BLC doesn't have valid RE name!", port.get_name().str(),
                             part->get_name().str());
                }
                add_edges(self, loads_outside(self));
            }
            if (!port.is_output()) add_edges(self, loads_inside(self));
        }
    }

    void add_edges(const VEK_EDGE_END& source, const TRN_HITS& loads) {
        for (const TRN_TRACE_RES& load : loads) {
            add_edge(source, load);
            const UTIL::NODE from = node_of(source);
            const UTIL::NODE to = node_of(load);
            // One end without a node spoils the record for good: offsets are still appended, but
            // `leave_instance` will not keep them.
            m_block.is_complete &= from != UTIL::INVALID_NODE && to != UTIL::INVALID_NODE;
            // In a block whose node is 1000, an edge from 1007 to 1002 is noted as (7, 2).
            m_block.edges.emplace_back(static_cast<uint32_t>(from - m_block.node),
                                       static_cast<uint32_t>(to - m_block.node));
        }
    }

    VEK_FULL_TRAVERSE_BLC m_walk;
    BLOCK m_block;
    // The host's ids of the ends that a replay looks up.
    std::vector<VEK::NODE_ID> m_end_ids;
    // By RTL module. An entry is never replaced, since `try_emplace` leaves an existing one alone.
    absl::flat_hash_map<const H2V_IMODULE*, BLOCK_EDGES> m_known_blocks;
};

}  // namespace

void vek_generate_inserted_edges(VEK_GENERATION& generation) {
    VEK_INSERTED_EDGE_GENERATOR generator(generation);
    generation.walk_top_level_blocks(generator);
}

void vek_generate_fcd_edges(VEK_GENERATION& generation) {
    VEK_FCD_EDGE_GENERATOR generator(generation);
    generation.walk_top_level_blocks(generator);
}

void vek_generate_blc_edges(VEK_GENERATION& generation) {
    // The record of known blocks lives in the generator, so each call starts with none.
    VEK_BLC_EDGE_GENERATOR(generation).run();
}
