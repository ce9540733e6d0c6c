#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "h2v/h2v_graph_trace.h"

/// Follows fan lists instead of nets, up to the routing elements. The lists have already seen through primitives and
/// first-stage muxes, so no hit has a flag set, and the operations on nets are internal errors.
class TRN_RTL_TRACER_SIMPLE : public TRN_RTL_TRACER {
public:
    using TRN_RTL_TRACER::TRN_RTL_TRACER;

    void trace_up_input(H2V_IPORT* port) final { walk_up(FAN_IN, port); }
    void trace_up_output(H2V_IPORT* port) final { walk_up(FAN_OUT, port); }
    void trace_down_input(H2V_IPORT* port) final { walk_down(FAN_OUT, port); }
    void trace_down_output(H2V_IPORT* port) final { walk_down(FAN_IN, port); }

    void trace_net_in(H2V_IPORT_REF* portref) final;
    void trace_net_out(H2V_IPORT_REF* portref) final;
    void trace_down_portref(H2V_IPORT_REF* portref) final;

    /// How many of the start instances the last trace never left, dead ends included. It would go the same way in
    /// every other occurrence of the module that they lead to.
    size_t get_enclosing_depth() const { return m_enclosing_depth; }
    /// The outermost start instances of which the last trace tells its exits.
    static constexpr size_t N_WATCHED_LEVELS = 2;
    /// The port by which the last trace left the start instance at that depth, below `N_WATCHED_LEVELS`, if it came
    /// there without a fork; else null. It found just what a trace from that port finds.
    const H2V_PORT* get_only_exit(size_t depth = 0) const { return m_only_exits[depth]; }
    /// An instance at a depth below `N_WATCHED_LEVELS` that the last trace left, and the port by which it did, whether
    /// or not the instance has a pin there.
    struct EXIT {
        size_t depth;
        const H2V_INSTANCE* instance;
        const H2V_PORT* port;
    };
    /// In the order in which the last trace left them.
    const std::vector<EXIT>& get_exits() const { return m_exits; }

protected:
    /// Makes the other flow an internal error.
    void restrict_to(H2V_FLOW flow) { m_only_flow = flow; }
    /// The hit test for a port of the enclosing module, met from inside.
    virtual bool is_hit_from_inside(H2V_PORT* port) { return is_hit(port); }

private:
    /// A fan list that is being worked through.
    struct STEP {
        const H2V_FAN* fan;
        size_t next;
        /// The instance that the step left. Null if it entered one instead.
        H2V_IINSTANCE* left;
    };

    void begin_walk(H2V_FLOW flow);
    void walk_up(H2V_FLOW flow, H2V_IPORT* port);
    void walk_down(H2V_FLOW flow, H2V_IPORT* port);
    void run(H2V_FLOW flow);
    void step_out(H2V_FLOW flow, H2V_PORT* port);
    void add_step(const H2V_FAN& fan, H2V_IINSTANCE* left, const H2V_PORT* port);

    std::optional<H2V_FLOW> m_only_flow;
    size_t m_enclosing_depth = 0;
    std::array<const H2V_PORT*, N_WATCHED_LEVELS> m_only_exits{};
    // A wire may pass through any number of tiles, so the walk keeps a stack of its own.
    std::vector<STEP> m_steps;
    std::vector<EXIT> m_exits;
};

/// Finds the drivers of a mux input: routing elements, and the primary ports of muxes that are not always merged.
class TRN_RTL_TRACER_SIMPLE_MUX final : public TRN_RTL_TRACER_SIMPLE {
public:
    using TRN_RTL_TRACER_SIMPLE::TRN_RTL_TRACER_SIMPLE;

    bool is_hit(H2V_IPORT* port) override;
};

/// Finds the loads of a mux output, and sorts them into routing elements and primary ports; `get_res` stays empty.
class TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR final : public TRN_RTL_TRACER_SIMPLE {
public:
    explicit TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR(H2V_IANNSS* annotations);

    bool is_hit(H2V_IPORT* port) override;
    void reset() override;

    const TRN_HITS& get_blc_res() const { return m_blc_res; }
    const TRN_HITS& get_primary_res() const { return m_primary_res; }

private:
    TRN_HITS m_blc_res;
    TRN_HITS m_primary_res;
};

/// Finds routing elements inside a block; an input of a mux counts as the mux's output, port 0.
class TRN_TRACER_FOR_BLC final : public TRN_RTL_TRACER_SIMPLE {
public:
    using TRN_RTL_TRACER_SIMPLE::TRN_RTL_TRACER_SIMPLE;

    /// Warns of a port of the block itself that is no routing element.
    bool is_hit(H2V_IPORT* port) override;
    size_t get_n_warnings() const { return m_n_warnings; }

private:
    bool is_hit_from_inside(H2V_PORT* port) override;

    size_t m_n_warnings = 0;
};

std::unique_ptr<TRN_TRACER_FOR_BLC> trn_create_tracer_for_blc(H2V_IANNSS* annotations);
std::unique_ptr<TRN_RTL_TRACER_SIMPLE> trn_create_rtl_tracer_simple(H2V_IANNSS* annotations);
std::unique_ptr<TRN_RTL_TRACER_SIMPLE_MUX> trn_create_rtl_tracer_simple_mux(H2V_IANNSS* annotations);
std::unique_ptr<TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR> trn_create_rtl_tracer_for_crf_node_generator(
    H2V_IANNSS* annotations);

/// Finds the primary ports that drive a port with no routing element between them.
std::unique_ptr<TRN_RTL_TRACER_SIMPLE> trn_create_rtl_tracer_for_blc_node_generator(H2V_IANNSS* annotations);
/// Finds the ports of top-level blocks, and those of the root module if `record_at_top`.
std::unique_ptr<TRN_RTL_TRACER_SIMPLE> trn_create_rtl_tracer_for_fcl(H2V_IANNSS* annotations, bool record_at_top);
