/*
 * Walks fan lists through the instance hierarchy with an explicit stack of steps, and supplies the
 * tracers that differ in what counts as a hit. A walk starts at a port, goes outwards or inwards,
 * and then run takes one list entry at a time, entering and leaving instances as the entries say.
 * Each hit test decides whether a branch ends and whether its port is recorded, which are separate
 * matters. Recorded hits gather over several walks until reset is called.
 */
#include "h2v/h2v_fan_trace.h"

#include <iostream>

#include "h2v/h2v_zord.h"
#include "util/util_error.h"

void TRN_RTL_TRACER_SIMPLE::trace_net_in(H2V_IPORT_REF* /*portref*/) {
    TRN_FAIL("Should not get here");
}

void TRN_RTL_TRACER_SIMPLE::trace_net_out(H2V_IPORT_REF* /*portref*/) {
    TRN_FAIL("Should not get here");
}

void TRN_RTL_TRACER_SIMPLE::trace_down_portref(H2V_IPORT_REF* /*portref*/) {
    TRN_FAIL("Should not get here");
}

void TRN_RTL_TRACER_SIMPLE::begin_walk(H2V_FLOW flow) {
    // Without a restriction, value_or gives back the flow itself and the check passes. After
    // restrict_to(FAN_OUT), a FAN_IN walk fails here.
    TRN_CHECK_TEXT(m_only_flow.value_or(flow) == flow, "Should not get here");
    m_route_watch.begin_trace();
    m_steps.clear();
    m_enclosing_depth = m_instances.size();
    m_only_exits.fill(nullptr);
    m_exits.clear();
}

// The start port itself is not tested for a hit. If there is no instance to leave, or it has no
// pin for the port, no step is added and run ends at once.
void TRN_RTL_TRACER_SIMPLE::walk_up(H2V_FLOW flow, H2V_IPORT* port) {
    begin_walk(flow);
    step_out(flow, own(port));
    run(flow);
}

void TRN_RTL_TRACER_SIMPLE::walk_down(H2V_FLOW flow, H2V_IPORT* port) {
    begin_walk(flow);
    add_step(own(port)->fan(flow), nullptr, own(port));
    run(flow);
}

// Leaves m_instances as the walk found it. With [A] on the stack, an entry for a pin of B makes it
// [A, B]; leaving B by another port makes it [A] and adds a step that remembers B. When that
// step's list is used up, B is pushed again, and when B's own list is used up, B is popped.
void TRN_RTL_TRACER_SIMPLE::run(H2V_FLOW flow) {
    while (!m_steps.empty()) {
        STEP& step = m_steps.back();
        const absl::Span<const H2V_FAN_END> ends = step.fan->ends();
        if (step.next == ends.size()) {
            if (step.left != nullptr) {
                m_instances.push_back(step.left);
            } else if (m_steps.size() > 1) {
                // The bottom step of a downward walk entered no instance, so it must not pop one
                // of the caller's.
                m_instances.pop_back();
            }
            m_steps.pop_back();
            m_route_watch.leave();
            continue;
        }

        // The entry is copied and the position advanced first, because add_step may reallocate
        // m_steps and leave the reference dangling.
        const H2V_FAN_END end = ends[step.next++];
        if (end.instance == nullptr) {
            if (!is_hit_from_inside(end.port)) step_out(flow, end.port);
            continue;
        }
        h2v_push_instance(m_instances, end.instance);
        if (is_hit(end.port)) {
            m_instances.pop_back();
        } else {
            add_step(end.port->fan(flow), nullptr, end.port);
        }
    }
}

void TRN_RTL_TRACER_SIMPLE::step_out(H2V_FLOW flow, H2V_PORT* port) {
    if (m_instances.empty()) return;
    // True only when a start instance is left for the first time. From three start instances, the
    // first exit lowers the depth from 3 to 2; an instance entered after that makes the size 3
    // again, so leaving it changes nothing. A list with several ends still on the step stack means
    // that other branches exist, so the port is then not the only exit.
    if (m_instances.size() <= m_enclosing_depth) {
        m_enclosing_depth = m_instances.size() - 1;
        const auto is_fork = [](const STEP& step) { return step.fan->ends().size() > 1; };
        if (m_enclosing_depth < N_WATCHED_LEVELS && std::none_of(m_steps.begin(), m_steps.end(), is_fork)) {
            m_only_exits[m_enclosing_depth] = port;
        }
    }
    H2V_INSTANCE* instance = own(m_instances.back());
    if (m_instances.size() <= N_WATCHED_LEVELS) m_exits.push_back({m_instances.size() - 1, instance, port});
    if (const H2V_PORT_REF* pin = instance->find_portref(port->get_index())) {
        m_instances.pop_back();
        add_step(pin->fan(flow), instance, port);
    }
}

// Call it after m_instances has been changed to match the list. Each enter here is paired with the
// leave in run. The step points at the list, so fan lists must not change during a walk.
ABSL_ATTRIBUTE_ALWAYS_INLINE inline void TRN_RTL_TRACER_SIMPLE::add_step(const H2V_FAN& fan, H2V_IINSTANCE* left,
                                                                         const H2V_PORT* port) {
    m_steps.push_back({&fan, 0, left});
    m_route_watch.enter(m_instances, &fan, port);
}

// An empty stack means a port of the root module, as run pushes an instance before it tests a pin.
// Such a port, and a primary port with merge type MERGE, ends the branch without being recorded.
bool TRN_RTL_TRACER_SIMPLE_MUX::is_hit(H2V_IPORT* port) {
    if (m_instances.empty()) return true;
    const PB::ZORD_APORT& annotation = m_zord.get(port);
    if (annotation.has_re_name()) return record(port);
    if (!annotation.is_primary_port()) return false;
    return annotation.merge_type() == PB::ZORD_APORT::MERGE || record(port);
}

TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR::TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR(H2V_IANNSS* annotations)
    : TRN_RTL_TRACER_SIMPLE(annotations) {
    restrict_to(FAN_OUT);
}

// A port with both an RE name and the primary mark goes to m_blc_res only.
bool TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR::is_hit(H2V_IPORT* port) {
    if (m_instances.empty()) return true;
    const PB::ZORD_APORT& annotation = m_zord.get(port);
    if (!annotation.has_re_name() && !annotation.is_primary_port()) return false;
    (annotation.has_re_name() ? m_blc_res : m_primary_res).emplace_back(m_instances, port);
    return true;
}

void TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR::reset() {
    TRN_RTL_TRACER_SIMPLE::reset();
    m_blc_res.clear();
    m_primary_res.clear();
}

bool TRN_TRACER_FOR_BLC::is_hit(H2V_IPORT* port) {
    if (TRN_RTL_TRACER_SIMPLE::is_hit(port)) return true;

    const H2V_IMODULE* this_module = port->get_parent();
    const PB::ZORD_MODULE& annotation = m_zord.get(this_module);
    if (is_top_level_ip(annotation)) {
        std::cout << "Warning: top-level port " << port->get_name() << " on module " << this_module->get_name()
                  << " does not have an RE associated with it!\n";
        h2v_print_instances(std::cout, m_instances) << std::endl;
        // Counts meetings, not ports: a port reached by two branches counts twice.
        ++m_n_warnings;
        return true;
    }
    if (!is_prim_mux(annotation) || !port->is_input()) return false;
    TRN_CHECK(this_module->get_port(0)->is_output());
    return record(this_module->get_port(0));
}

// The instance around a block's BLC module belongs to the RTL graph, where this trace has nothing to find.
bool TRN_TRACER_FOR_BLC::is_hit_from_inside(H2V_PORT* port) {
    // is_hit runs first, so a port of another module is still recorded or warned of before the
    // branch ends. When it says false, the stack must not be empty.
    return is_hit(port) || port->get_parent() != m_instances.back()->get_module();
}

namespace {

// An RE name ends a branch unrecorded, which keeps out primary ports that lie behind it. Ports met
// from inside do not stop the walk; at the root, step_out finds no instance and drops the branch.
class TRN_RTL_TRACER_FOR_BLC_NODE_GENERATOR final : public TRN_RTL_TRACER_SIMPLE {
public:
    explicit TRN_RTL_TRACER_FOR_BLC_NODE_GENERATOR(H2V_IANNSS* annotations) : TRN_RTL_TRACER_SIMPLE(annotations) {
        restrict_to(FAN_IN);
    }

    bool is_hit(H2V_IPORT* port) override {
        const PB::ZORD_APORT& annotation = m_zord.get(port);
        return annotation.has_re_name() || (annotation.is_primary_port() && record(port));
    }

private:
    bool is_hit_from_inside(H2V_PORT* /*port*/) override { return false; }
};

// Ports of the root module end the branch either way; the flag only decides whether they are
// recorded.
class TRN_RTL_TRACER_FOR_FCL final : public TRN_RTL_TRACER_SIMPLE {
public:
    TRN_RTL_TRACER_FOR_FCL(H2V_IANNSS* annotations, bool record_at_top)
        : TRN_RTL_TRACER_SIMPLE(annotations), m_record_at_top(record_at_top) {}

    bool is_hit(H2V_IPORT* port) override {
        if (m_instances.empty()) return !m_record_at_top || record(port);
        return is_top_level_ip(m_zord.get(port->get_parent())) && record(port);
    }

private:
    bool m_record_at_top;
};

}  // namespace

std::unique_ptr<TRN_RTL_TRACER_SIMPLE> trn_create_rtl_tracer_simple(H2V_IANNSS* annotations) {
    return std::make_unique<TRN_RTL_TRACER_SIMPLE>(annotations);
}

std::unique_ptr<TRN_RTL_TRACER_SIMPLE_MUX> trn_create_rtl_tracer_simple_mux(H2V_IANNSS* annotations) {
    return std::make_unique<TRN_RTL_TRACER_SIMPLE_MUX>(annotations);
}

std::unique_ptr<TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR> trn_create_rtl_tracer_for_crf_node_generator(
    H2V_IANNSS* annotations) {
    return std::make_unique<TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR>(annotations);
}

// The class is local to this file, so callers work through the base type.
std::unique_ptr<TRN_RTL_TRACER_SIMPLE> trn_create_rtl_tracer_for_blc_node_generator(H2V_IANNSS* annotations) {
    return std::make_unique<TRN_RTL_TRACER_FOR_BLC_NODE_GENERATOR>(annotations);
}

std::unique_ptr<TRN_TRACER_FOR_BLC> trn_create_tracer_for_blc(H2V_IANNSS* annotations) {
    return std::make_unique<TRN_TRACER_FOR_BLC>(annotations);
}

std::unique_ptr<TRN_RTL_TRACER_SIMPLE> trn_create_rtl_tracer_for_fcl(H2V_IANNSS* annotations, bool record_at_top) {
    return std::make_unique<TRN_RTL_TRACER_FOR_FCL>(annotations, record_at_top);
}
