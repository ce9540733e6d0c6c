#include "h2v/h2v_fan_population.h"

#include <vector>

#include "h2v/h2v_fan_trace.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

namespace {

/// Whether each module, by its index, is neither a primitive nor a mux, so that a trace sees into no instance of it.
using PLAIN_MODULES = std::vector<bool>;

/// Stays inside one module: it stops at that module's ports, and at every instance that it cannot see through.
class TRN_RTL_TRACER_FOR_POPULATE_FANIN_FANOUT final : public TRN_RTL_TRACER {
public:
    /// Borrows the list, which must outlive it.
    TRN_RTL_TRACER_FOR_POPULATE_FANIN_FANOUT(H2V_IANNSS* annotations, const PLAIN_MODULES& is_plain)
        : TRN_RTL_TRACER(annotations), m_is_plain(is_plain) {}

    void populate_fanin_fanout(const H2V_MODULE* module) {
        for (const H2V_FLOW flow : {FAN_IN, FAN_OUT}) {
            set_instances({});
            for (H2V_PORT& port : module->get_ports()) {
                if (leads_in(flow, &port)) {
                    reset();
                    trace_down(flow, &port);
                }
                store_hits(port.fan(flow));
            }
            for (H2V_INSTANCE& instance : module->get_instances()) {
                set_instances({&instance});
                for (H2V_PORT_REF& pin : instance.get_portrefs()) {
                    if (leads_out(flow, pin.get_port())) {
                        reset();
                        trace_up(flow, pin.get_port());
                    }
                    store_hits(pin.fan(flow));
                }
            }
        }
    }

    void trace_up_input(H2V_IPORT* port) override { leave_instance(FAN_IN, port); }
    void trace_up_output(H2V_IPORT* port) override { leave_instance(FAN_OUT, port); }

    bool is_hit(H2V_IPORT* port) override {
        if (!m_instances.empty()) {
            const H2V_MODULE* module = own(own(port)->get_parent());
            // Asked at every pin that a trace reaches, so only primitives and muxes take a look at their annotation.
            if (!m_is_plain.at(module->get_index()) &&
                (module->is_primitive() || is_first_stage_mux(m_zord.get(module)))) {
                return false;
            }
        }
        m_hits.push_back({own(port), m_instances.empty() ? nullptr : own(m_instances.back())});
        return true;
    }

private:
    void leave_instance(H2V_FLOW flow, H2V_IPORT* port) {
        H2V_PORT_REF* pin = own(m_instances.back())->find_portref(own(port)->get_index());
        if (pin != nullptr) leave_by_pin(flow, pin);
    }

    void enter_by_pin(H2V_FLOW flow, H2V_PORT_REF* portref) override {
        if (!is_hit(portref->get_port())) trace_down(flow, portref->get_port());
    }

    bool is_first_stage_mux(const PB::ZORD_MODULE& module) const override {
        return module.has_mux_desc() && mux_desc_of(m_zord, m_instances.back(), module).is_first_stage();
    }

    void store_hits(H2V_FAN& fan) {
        // Most ports and pins lead nowhere in one of the two flows, and their list is empty already.
        if (!m_hits.empty() || !fan.ends().empty()) fan.assign(m_hits);
        m_hits.clear();
    }

    const PLAIN_MODULES& m_is_plain;
    std::vector<H2V_FAN_END> m_hits;
};

/// Lets an output that only passes an input through the module's instances name that input directly.
class TRN_RTL_TRACER_FOR_OPTIMIZE_FANIN final : public TRN_RTL_TRACER_SIMPLE {
public:
    using TRN_RTL_TRACER_SIMPLE::TRN_RTL_TRACER_SIMPLE;

    void optimize_fanin(const H2V_MODULE* module) {
        m_module = module;
        for (H2V_PORT& port : module->get_ports()) {
            H2V_FAN& drivers = port.fan(FAN_IN);
            if (drivers.ends().size() != 1 || drivers.portrefs().empty()) continue;

            reset();
            m_forked = m_met_routing = false;
            trace_down_output(&port);
            // A first-stage mux may choose between the input and a mux or block, whose edge must not be lost.
            if (m_res.size() != 1 || (m_forked && m_met_routing)) continue;
            drivers.assign({{own(m_res.front().m_port), nullptr}});
        }
    }

    bool is_hit(H2V_IPORT* port) override {
        if (port->get_parent() == m_module) {
            if (!m_instances.empty()) TRN_FAIL("Module %s contains itself", m_module->get_name().str());
            return record(port);
        }
        const PB::ZORD_APORT& annotation = m_zord.get(port);
        m_met_routing |= annotation.has_re_name() || annotation.is_primary_port();
        const H2V_PORT_REF* pin = own(m_instances.back())->find_portref(port->get_index());
        m_forked |= has_several_drivers(*own(port)) || (pin != nullptr && has_several_drivers(*pin));
        return false;
    }

private:
    static bool has_several_drivers(const H2V_FANS& end) { return end.fan(FAN_IN).ends().size() > 1; }

    const H2V_IMODULE* m_module = nullptr;
    bool m_forked = false;
    bool m_met_routing = false;
};

}  // namespace

void h2v_populate_fans(const H2V_IGRAPH* graph, H2V_IANNSS* annotations) {
    std::vector<const H2V_MODULE*> traced;
    PLAIN_MODULES is_plain(graph->get_num_modules());
    for (H2V_IMODULE* module : modules(graph)) {
        if (module->is_primitive() || annotations->get_zord().get(module).has_mux_desc()) continue;
        traced.push_back(own(module));
        is_plain.at(module->get_index()) = true;
    }

    TRN_RTL_TRACER_FOR_POPULATE_FANIN_FANOUT populator(annotations, is_plain);
    for (const H2V_MODULE* module : traced) populator.populate_fanin_fanout(module);

    TRN_RTL_TRACER_FOR_OPTIMIZE_FANIN optimizer(annotations);
    for (const H2V_MODULE* module : traced) optimizer.optimize_fanin(module);
}
