/*
 * Follows a signal through nets, primitives and first-stage muxes until the hit test stops it.
 * Operations such as `climb` and `descend` find the next net or mux and push a fork for it; the
 * outermost call starts `run`, which takes branches from the topmost fork, depth first, until no
 * fork is left. The instance stack tells where in the hierarchy the trace stands, so a fork undoes
 * one branch before it takes the next. The derived classes replace the hit test: one stops at
 * sectors, the other asks a visitor.
 */
#include "h2v/h2v_graph_trace.h"

#include <absl/cleanup/cleanup.h>

#include "h2v/h2v_trace_debug.h"
#include "util/util_error.h"

namespace {

// Every load of a net looks for its driver. On a net with more ends than this they share one search.
constexpr size_t LARGE_NET = 32;

// Port indexes within a primitive. FAN_IN leaves through 0; FAN_OUT leaves through 1, or through 2
// for a tri-state driver, whose port 1 is therefore not an exit.
constexpr int PRIMITIVE_INPUT = 0;
constexpr int PRIMITIVE_OUTPUT = 1;
constexpr int TRI_STATE_OUTPUT = 2;

/// The port through which a trace leaves a primitive, or null if the primitive ends it.
H2V_IPORT* exit_of_primitive(H2V_FLOW flow, const H2V_IMODULE* primitive) {
    const uint32_t type = primitive->get_primitive_type();
    if (type != H2V_PRIMITIVE_INV && type != H2V_PRIMITIVE_BUF && type != H2V_PRIMITIVE_TRI) return nullptr;
    if (flow == FAN_IN) return primitive->get_port(PRIMITIVE_INPUT);
    return primitive->get_port(type == H2V_PRIMITIVE_TRI ? TRI_STATE_OUTPUT : PRIMITIVE_OUTPUT);
}

}  // namespace

TRN_RTL_TRACER::TRN_RTL_TRACER(H2V_IANNSS* annotations) : m_zord(annotations->get_zord()) {}

// Defined here because `TRN_TRACE_DEBUG` is incomplete in the header, and destroying the
// `unique_ptr` member needs the complete type.
TRN_RTL_TRACER::~TRN_RTL_TRACER() = default;

bool TRN_RTL_TRACER::is_hit(H2V_IPORT* port) {
    // With no instance on the stack the port belongs to the root module, which has nothing above
    // it: the branch ends without a result.
    if (m_instances.empty()) return true;
    const PB::ZORD_APORT& annotation = m_zord.get(port);
    if (!annotation.has_re_name()) return false;
    if (m_debug) m_debug->print_routing_element(annotation.re_name());
    return record(port);
}

void TRN_RTL_TRACER::reset() {
    m_res.clear();
    m_inverted = false;
    m_first_stage_mux = false;
}

void TRN_RTL_TRACER::set_debug(bool enabled) {
    if (m_debug) m_debug->set_enabled(enabled);
}

void TRN_RTL_TRACER::attach_debug_printer(std::ostream& out) {
    m_debug = std::make_unique<TRN_TRACE_DEBUG>(out, m_instances);
}

void TRN_RTL_TRACER::climb(H2V_FLOW flow, H2V_IPORT* port) {
    if (m_debug) m_debug->print_up(flow, port);
    if (!leads_out(flow, own(port)) || m_instances.empty()) return;
    if (H2V_IPORT_REF* pin = m_instances.back()->lookup_portref(port)) {
        flow == FAN_IN ? trace_net_in(pin) : trace_net_out(pin);
    }
}

void TRN_RTL_TRACER::descend(H2V_FLOW flow, H2V_IPORT* port) {
    if (m_debug) m_debug->print_down(flow, port);
    if (!leads_in(flow, own(port))) return;

    const H2V_IMODULE* module = port->get_parent();
    if (module->is_primitive()) return flow == FAN_IN ? trace_primitive_input(port) : trace_primitive_output(port);

    const PB::ZORD_MODULE& annotation = m_zord.get(module);
    if (is_first_stage_mux(annotation)) {
        flow == FAN_IN ? trace_first_stage_mux_input(port, annotation) : trace_first_stage_mux_output(port, annotation);
    } else if (const H2V_NET* net = own(port->get_net())) {
        follow_net(flow, net, port);
    }
}

void TRN_RTL_TRACER::leave_by_pin(H2V_FLOW flow, H2V_IPORT_REF* portref) {
    const H2V_NET* net = own(portref->get_net());
    TRN_CHECK_TEXT(net != nullptr, flow == FAN_IN ? "net_in" : "net_out");
    TRN_CHECK(!m_instances.empty());
    H2V_IINSTANCE* left = m_instances.back();
    // The net lies in the parent module, so the instance comes off the stack before the net is
    // followed. The fork carries it, and `end_fork` puts it back.
    m_instances.pop_back();
    follow_net(flow, net, portref, left);
}

void TRN_RTL_TRACER::follow_net(H2V_FLOW flow, const H2V_NET* net, const H2V_IGRAPH_NODE* origin, H2V_IINSTANCE* left) {
    FORK& fork = new_fork(flow);
    fork.net = net;
    fork.origin = origin;
    fork.left = left;
    fork.ports = net->get_ports();
    fork.pins = net->get_portrefs();
    // Both kinds of ends count: 3 ports and 30 pins make 33, which is over the limit, so the
    // shared lists for this flow are used.
    if (fork.ports.size() + fork.pins.size() > LARGE_NET) {
        const NET_ENDS& ends = ends_of_large_net(flow, net);
        fork.ports = ends.ports;
        fork.pins = ends.portrefs;
    }
    // Paired with `leave` in `end_fork`. It must come before `start_fork`, which may run the whole
    // trace and drop the fork before it returns.
    m_route_watch.enter(m_instances, net, net);
    start_fork();
}

// Keeps the index of the port by which the mux was reached, against which `take_mux_branch`
// compares the paths. A mux is not entered in the route watch.
void TRN_RTL_TRACER::cross_mux(H2V_FLOW flow, H2V_IPORT* port, const PB::ZORD_MODULE& mux) {
    FORK& fork = new_fork(flow);
    fork.mux = port->get_parent();
    fork.paths = &mux;
    fork.entry = static_cast<int>(port->get_index());
    start_fork();
}

// Only the outermost call restarts the watch; a fork pushed from inside a branch belongs to the
// trace under way. The reference holds until the next fork is pushed.
TRN_RTL_TRACER::FORK& TRN_RTL_TRACER::new_fork(H2V_FLOW flow) {
    if (!m_running) m_route_watch.begin_trace();
    return m_forks.emplace_back(flow);
}

// Called from inside a branch, it leaves the fork to the loop that is running.
void TRN_RTL_TRACER::start_fork() {
    if (!m_running) run();
}

void TRN_RTL_TRACER::run() {
    m_running = true;
    // An internal error that the caller turns into an exception leaves the tracer ready for the next trace.
    const absl::Cleanup stop = [this] {
        m_running = false;
        m_forks.clear();
    };
    while (!m_forks.empty()) {
        const size_t top = m_forks.size() - 1;
        // When the loop comes back to a fork, the forks above it are done, so its last branch can
        // be undone. On the first visit both flags are false and nothing happens.
        end_branch(m_forks[top]);
        if (!take_branch(top)) end_fork();
    }
}

void TRN_RTL_TRACER::end_branch(FORK& fork) {
    // Removes the instance that `take_net_branch` pushed. It is on top again because the forks
    // above have already put back the instances they left.
    if (fork.in_pin) m_instances.pop_back();
    if (fork.on_mux_path) leave_mux_path();
    fork.in_pin = fork.on_mux_path = false;
}

// A branch may push a fork of its own, so the fork is found by its index again after every call out.
bool TRN_RTL_TRACER::take_branch(size_t fork) {
    return m_forks[fork].net != nullptr ? take_net_branch(fork) : take_mux_branch(fork);
}

bool TRN_RTL_TRACER::take_net_branch(size_t fork) {
    const H2V_FLOW flow = m_forks[fork].flow;
    while (m_forks[fork].next < m_forks[fork].ports.size()) {
        H2V_PORT* port = m_forks[fork].ports[m_forks[fork].next++];
        if (port != m_forks[fork].origin && leads_out(flow, port) && !is_hit(port)) {
            trace_up(flow, port);
            return true;
        }
    }
    while (m_forks[fork].next < m_forks[fork].ports.size() + m_forks[fork].pins.size()) {
        // `next` counts on through both lists: with 3 ports, 3 stands for the first pin. The flag
        // is set before `enter_by_pin`, because that call may push a fork, which can move this one
        // and leave the reference dangling.
        FORK& net = m_forks[fork];
        H2V_PORT_REF* pin = net.pins[net.next++ - net.ports.size()];
        if (pin == net.origin || !leads_in(flow, pin->get_port())) continue;
        h2v_push_instance(m_instances, pin->get_instance());
        net.in_pin = true;
        enter_by_pin(flow, pin);
        return true;
    }
    return false;
}

bool TRN_RTL_TRACER::take_mux_branch(size_t fork) {
    FORK& mux = m_forks[fork];
    const auto& paths = mux.paths->paths();
    while (mux.next < static_cast<size_t>(paths.size())) {
        const PB::ZORD_MODULE_PATH& path = paths[static_cast<int>(mux.next++)];
        // With FAN_IN, a trace that came by port 5 takes a path from 2 to 5 and skips one from 2
        // to 6. `next` is already past the path, so the following call resumes after it.
        if ((mux.flow == FAN_IN ? path.out() : path.in()) != mux.entry) continue;
        mux.on_mux_path = true;
        follow_mux_path(mux.flow, mux.mux, path);
        return true;
    }
    return false;
}

void TRN_RTL_TRACER::end_fork() {
    const FORK& fork = m_forks.back();
    if (fork.left != nullptr) m_instances.push_back(fork.left);
    if (fork.net != nullptr) m_route_watch.leave();
    m_forks.pop_back();
}

// Filters the net once per flow. Forks hold spans into these vectors, which the node-based map
// leaves in place when other nets are added. The lists last as long as the tracer, so the ends of
// a net must not change in that time.
const TRN_RTL_TRACER::NET_ENDS& TRN_RTL_TRACER::ends_of_large_net(H2V_FLOW flow, const H2V_NET* net) {
    const auto [entry, is_new] = m_large_nets[flow].try_emplace(net);
    NET_ENDS& ends = entry->second;
    if (!is_new) return ends;
    for (H2V_PORT* port : net->get_ports()) {
        if (leads_out(flow, port)) ends.ports.push_back(port);
    }
    for (H2V_PORT_REF* pin : net->get_portrefs()) {
        if (leads_in(flow, pin->get_port())) ends.portrefs.push_back(pin);
    }
    return ends;
}

void TRN_RTL_TRACER::enter_by_pin(H2V_FLOW flow, H2V_PORT_REF* portref) {
    if (flow == FAN_IN) {
        trace_down_portref(portref);
    } else if (!is_hit(portref->get_port())) {
        trace_down_input(portref->get_port());
    }
}

void TRN_RTL_TRACER::trace_down_portref(H2V_IPORT_REF* portref) {
    H2V_IPORT* port = portref->get_port();
    const PB::ZORD_INSTANCE& annotation = m_zord.get(portref->get_instance());
    // The description read here is that of the instance, whereas `is_first_stage_mux` goes by that
    // of the module. An instance with a mux description gets no hit test.
    if (!annotation.has_mux_desc()) {
        if (!is_hit(port)) trace_down_output(port);
    } else if (annotation.mux_desc().is_first_stage()) {
        trace_first_stage_mux_input(port, m_zord.get(port->get_parent()));
    }
}

bool TRN_RTL_TRACER::is_first_stage_mux(const PB::ZORD_MODULE& module) const {
    return module.mux_desc().is_template() && module.mux_desc().is_first_stage();
}

void TRN_RTL_TRACER::cross_primitive(H2V_FLOW flow, H2V_IPORT* port) {
    const H2V_IMODULE* primitive = port->get_parent();
    H2V_IPORT* exit = exit_of_primitive(flow, primitive);
    if (m_debug) m_debug->print_primitive(flow, primitive->get_primitive_type(), exit);
    if (exit == nullptr) return;
    // Flipped before the trace goes on, so that hits further along carry it; two inverters in a
    // row bring it back to false.
    if (primitive->get_primitive_type() == H2V_PRIMITIVE_INV) m_inverted = !m_inverted;
    trace_up(flow, exit);
}

void TRN_RTL_TRACER::trace_first_stage_mux_output(H2V_IPORT* port, const PB::ZORD_MODULE& mux) {
    cross_mux(FAN_OUT, port, mux);
}

void TRN_RTL_TRACER::trace_first_stage_mux_input(H2V_IPORT* port, const PB::ZORD_MODULE& mux) {
    if (m_debug) m_debug->print_first_stage_mux_input(port);
    cross_mux(FAN_IN, port, mux);
}

void TRN_RTL_TRACER::follow_mux_path(H2V_FLOW flow, H2V_IMODULE* mux, const PB::ZORD_MODULE_PATH& path) {
    m_first_stage_mux = true;
    // For a path from 2 to 5, FAN_IN goes on outside the mux from port 2, and FAN_OUT from port 5.
    trace_up(flow, mux->get_port(flow == FAN_IN ? path.in() : path.out()));
}

namespace {

// Judges a port by the level of the module that owns it. Its results keep the default false for
// both flags, whatever the trace has crossed.
class TRN_RTL_TRACER_FOR_SECTOR_FCL final : public TRN_RTL_TRACER {
public:
    using TRN_RTL_TRACER::TRN_RTL_TRACER;

    bool is_hit(H2V_IPORT* port) override {
        if (m_instances.empty()) return true;
        if (m_zord.get(port->get_parent()).level() != PB::ZORD_MODULE::SECTOR) return false;
        m_res.emplace_back(m_instances, port);
        return true;
    }
};

}  // namespace

namespace RTL {
namespace {

class TRACER2 final : public TRN_RTL_TRACER {
public:
    using TRN_RTL_TRACER::TRN_RTL_TRACER;

    void set_visitor(ITRACE2::IVISITOR* visitor) { m_visitor = visitor; }
    // Unlike the other hit tests, this one asks the visitor in the root module too; if it
    // declines, `climb` finds no instance and stops. Nothing is recorded in the results.
    bool is_hit(H2V_IPORT* port) override {
        TRN_CHECK_NOT_NULL(m_visitor);
        return m_visitor->visit(port);
    }

private:
    ITRACE2::IVISITOR* m_visitor = nullptr;
};

class TRACE2 final : public ITRACE2 {
public:
    explicit TRACE2(H2V_IANNSS* annotations) : m_tracer(annotations) {}

    void set_instances(const H2V_INSTANCES& instances) override { m_tracer.set_instances(instances); }
    const H2V_INSTANCES& get_instances() const override { return m_tracer.get_instances(); }
    void set_visitor(IVISITOR* visitor) override { m_tracer.set_visitor(visitor); }
    void reset() override { m_tracer.reset(); }

    // Going down reverses the flow: UP with INPUT and DOWN with OUTPUT follow FAN_IN, while UP
    // with OUTPUT and DOWN with INPUT follow FAN_OUT.
    void trace(int direction, int end, H2V_IPORT* port) override {
        TRN_CHECK_TEXT((direction == UP || direction == DOWN) && (end == INPUT || end == OUTPUT), "false");
        if (direction == UP) {
            m_tracer.trace_up(end == INPUT ? FAN_IN : FAN_OUT, port);
        } else {
            m_tracer.trace_down(end == INPUT ? FAN_OUT : FAN_IN, port);
        }
    }

private:
    TRACER2 m_tracer;
};

}  // namespace
}  // namespace RTL

std::unique_ptr<TRN_RTL_ITRACE> trn_create_rtl_tracer(H2V_IANNSS* annotations) {
    return std::make_unique<TRN_RTL_TRACER>(annotations);
}

std::unique_ptr<TRN_RTL_ITRACE> trn_create_rtl_tracer_for_sector_fcl(H2V_IANNSS* annotations) {
    return std::make_unique<TRN_RTL_TRACER_FOR_SECTOR_FCL>(annotations);
}

std::unique_ptr<RTL::ITRACE2> rtl_create_trace2(H2V_IANNSS* annotations) {
    return std::make_unique<RTL::TRACE2>(annotations);
}
