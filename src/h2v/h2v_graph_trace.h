#pragma once

#include <array>
#include <iosfwd>
#include <memory>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <absl/container/node_hash_map.h>

#include <trnvek/h2v_annotations.h>

#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_module.h"
#include "h2v/h2v_route_watch.h"

/// A port at which a trace stopped.
struct TRN_TRACE_RES {
    TRN_TRACE_RES(H2V_INSTANCE_SPAN instances, H2V_IPORT* port, bool inverted = false, bool first_stage_mux = false)
        : m_instances(instances.begin(), instances.end()),
          m_port(port),
          m_inverted(inverted),
          m_first_stage_mux(first_stage_mux) {}

    /// From the root module down to the instance whose master owns the port.
    absl::InlinedVector<H2V_IINSTANCE*, 8> m_instances;
    H2V_IPORT* m_port;
    bool m_inverted;
    bool m_first_stage_mux;
};

using TRN_HITS = std::vector<TRN_TRACE_RES>;

/// Follows a signal through the hierarchy of one of the library's own graphs, up to the ports that its hit test takes.
/// For each trace: `reset`, `set_instances` with the path to the module of the start port, one of the four operations
/// `trace_up_...` (outside that module) and `trace_down_...` (inside it), then `get_res`.
/// A signal that runs in a circle, or whose routes multiply without end, is an internal error.
class TRN_RTL_ITRACE {
public:
    virtual ~TRN_RTL_ITRACE() = default;

    virtual const TRN_HITS& get_res() const = 0;
    /// A trace leaves them as it found them.
    virtual void set_instances(H2V_INSTANCE_SPAN instances) = 0;

    virtual void trace_net_in(H2V_IPORT_REF* portref) = 0;
    virtual void trace_up_input(H2V_IPORT* port) = 0;
    virtual void trace_net_out(H2V_IPORT_REF* portref) = 0;
    virtual void trace_up_output(H2V_IPORT* port) = 0;
    virtual void trace_down_input(H2V_IPORT* port) = 0;
    virtual void trace_down_output(H2V_IPORT* port) = 0;
    virtual void trace_primitive_output(H2V_IPORT* port) = 0;
    virtual void trace_primitive_input(H2V_IPORT* port) = 0;

    /// True ends the branch at this port, whether or not it is recorded.
    virtual bool is_hit(H2V_IPORT* port) = 0;
    virtual void reset() = 0;
    virtual void set_debug(bool enabled) = 0;
};

class TRN_TRACE_DEBUG;

/// Follows nets, through buffers, inverters, tri-state drivers and first-stage muxes, up to the routing elements.
/// The operations below call each other as if each net were followed to its end at once. In fact a net, and the paths
/// of a first-stage mux, go on a stack of the tracer's own, from which the trace takes its next branch, so that a chain
/// of any length costs memory and no call depth.
class TRN_RTL_TRACER : public TRN_RTL_ITRACE {
public:
    explicit TRN_RTL_TRACER(H2V_IANNSS* annotations);
    ~TRN_RTL_TRACER() override;

    const TRN_HITS& get_res() const final { return m_res; }
    void set_instances(H2V_INSTANCE_SPAN instances) final { m_instances.assign(instances.begin(), instances.end()); }

    void trace_net_in(H2V_IPORT_REF* portref) override { leave_by_pin(FAN_IN, portref); }
    void trace_up_input(H2V_IPORT* port) override { climb(FAN_IN, port); }
    void trace_net_out(H2V_IPORT_REF* portref) override { leave_by_pin(FAN_OUT, portref); }
    void trace_up_output(H2V_IPORT* port) override { climb(FAN_OUT, port); }
    void trace_down_input(H2V_IPORT* port) override { descend(FAN_OUT, port); }
    void trace_down_output(H2V_IPORT* port) override { descend(FAN_IN, port); }
    void trace_primitive_output(H2V_IPORT* port) override { cross_primitive(FAN_OUT, port); }
    void trace_primitive_input(H2V_IPORT* port) override { cross_primitive(FAN_IN, port); }

    bool is_hit(H2V_IPORT* port) override;
    void reset() override;
    /// Has no effect without a printer.
    void set_debug(bool enabled) override;

    /// Enters an instance through one of its outputs. An instance that is described as a mux is crossed if it is a
    /// first stage, and ends the branch otherwise.
    virtual void trace_down_portref(H2V_IPORT_REF* portref);
    virtual void trace_first_stage_mux_output(H2V_IPORT* port, const PB::ZORD_MODULE& mux);
    virtual void trace_first_stage_mux_input(H2V_IPORT* port, const PB::ZORD_MODULE& mux);

    void restart(H2V_INSTANCE_SPAN instances) {
        reset();
        set_instances(instances);
    }

    const H2V_INSTANCES& get_instances() const { return m_instances; }
    /// Makes the tracer print its steps there while `set_debug` is on.
    void attach_debug_printer(std::ostream& out);

    /// The operation of the interface for that flow.
    void trace_up(H2V_FLOW flow, H2V_IPORT* port) { flow == FAN_IN ? trace_up_input(port) : trace_up_output(port); }
    void trace_down(H2V_FLOW flow, H2V_IPORT* port) {
        flow == FAN_IN ? trace_down_output(port) : trace_down_input(port);
    }

protected:
    /// Goes on from a pin on the net being followed, whose instance has been pushed.
    virtual void enter_by_pin(H2V_FLOW flow, H2V_PORT_REF* portref);
    /// Whether the innermost module is crossed by its mux paths instead of its nets.
    virtual bool is_first_stage_mux(const PB::ZORD_MODULE& module) const;
    /// Goes on from the far end of one path of the innermost module, a first-stage mux.
    virtual void follow_mux_path(H2V_FLOW flow, H2V_IMODULE* mux, const PB::ZORD_MODULE_PATH& path);
    /// The trace has followed the path that `follow_mux_path` began to all its ends.
    virtual void leave_mux_path() {}

    void climb(H2V_FLOW flow, H2V_IPORT* port);
    void descend(H2V_FLOW flow, H2V_IPORT* port);
    void leave_by_pin(H2V_FLOW flow, H2V_IPORT_REF* portref);

    /// Always true, so that a hit test can end with it.
    bool record(H2V_IPORT* port) {
        m_res.emplace_back(m_instances, port, m_inverted, m_first_stage_mux);
        return true;
    }

    H2V_ZORD_VIEW& m_zord;
    TRN_HITS m_res;
    H2V_INSTANCES m_instances;
    H2V_ROUTE_WATCH m_route_watch;
    // Both hold for the whole trace so far, not for the current branch.
    bool m_inverted = false;
    bool m_first_stage_mux = false;

private:
    struct NET_ENDS {
        std::vector<H2V_PORT*> ports;
        std::vector<H2V_PORT_REF*> portrefs;
    };

    /// A net, or the paths of a first-stage mux, whose branches the trace takes one after the other.
    struct FORK {
        explicit FORK(H2V_FLOW flow) : flow(flow) {}

        H2V_FLOW flow;
        // A net: its ends, and the one that the trace came by.
        const H2V_NET* net = nullptr;
        const H2V_IGRAPH_NODE* origin = nullptr;
        absl::Span<H2V_PORT* const> ports;
        absl::Span<H2V_PORT_REF* const> pins;
        // A first-stage mux: its paths, and the index of the port that the trace came by.
        H2V_IMODULE* mux = nullptr;
        const PB::ZORD_MODULE* paths = nullptr;
        int entry = 0;

        size_t next = 0;
        /// The last branch began by entering an instance through a pin, or on a mux path.
        bool in_pin = false;
        bool on_mux_path = false;
        /// The instance that the trace left to reach the net, which it enters again when the net is done.
        H2V_IINSTANCE* left = nullptr;
    };

    void follow_net(H2V_FLOW flow, const H2V_NET* net, const H2V_IGRAPH_NODE* origin, H2V_IINSTANCE* left = nullptr);
    const NET_ENDS& ends_of_large_net(H2V_FLOW flow, const H2V_NET* net);
    void cross_primitive(H2V_FLOW flow, H2V_IPORT* port);
    void cross_mux(H2V_FLOW flow, H2V_IPORT* port, const PB::ZORD_MODULE& mux);
    FORK& new_fork(H2V_FLOW flow);
    void start_fork();
    void run();
    void end_branch(FORK& fork);
    bool take_branch(size_t fork);
    bool take_net_branch(size_t fork);
    bool take_mux_branch(size_t fork);
    void end_fork();

    std::vector<FORK> m_forks;
    bool m_running = false;
    std::array<absl::node_hash_map<const H2V_NET*, NET_ENDS>, 2> m_large_nets;
    std::unique_ptr<TRN_TRACE_DEBUG> m_debug;
};

/// Whether a signal followed that way can pass the port out of its module, or into it.
inline bool leads_out(H2V_FLOW flow, const H2V_PORT* port) {
    return flow == FAN_IN ? !port->is_output() : !port->is_input();
}
inline bool leads_in(H2V_FLOW flow, const H2V_PORT* port) {
    return flow == FAN_IN ? !port->is_input() : !port->is_output();
}

namespace RTL {

/// A net tracer whose hit test is the caller's.
class ITRACE2 {
public:
    enum DIRECTION { UP = 0, DOWN = 1 };
    enum END { INPUT = 0, OUTPUT = 1 };

    class IVISITOR {
    public:
        /// True ends the branch at this port.
        virtual bool visit(H2V_IPORT* port) = 0;

    protected:
        ~IVISITOR() = default;
    };

    virtual ~ITRACE2() = default;

    virtual void set_instances(const H2V_INSTANCES& instances) = 0;
    virtual const H2V_INSTANCES& get_instances() const = 0;
    /// Borrows the visitor, which must be set before the first trace.
    virtual void set_visitor(IVISITOR* visitor) = 0;
    virtual void trace(int direction, int end, H2V_IPORT* port) = 0;
    virtual void reset() = 0;
};

}  // namespace RTL

std::unique_ptr<TRN_RTL_ITRACE> trn_create_rtl_tracer(H2V_IANNSS* annotations);
/// Stops at the ports of sectors.
std::unique_ptr<TRN_RTL_ITRACE> trn_create_rtl_tracer_for_sector_fcl(H2V_IANNSS* annotations);
std::unique_ptr<RTL::ITRACE2> rtl_create_trace2(H2V_IANNSS* annotations);
