#include "vek/vek_driver_finder.h"

namespace {

// Bounds the traces that one lookup tries, where sectors see many different surroundings.
constexpr size_t MAX_RELATIVE_TRACES = 8;

}  // namespace

VEK_DRIVER_FINDER::VEK_DRIVER_FINDER(VEK_GENERATION& generation, const VEK_REPLAY_CACHE& cache)
    : m_generation(generation),
      m_cache(cache),
      m_tracer(trn_create_rtl_tracer_simple_mux(generation.build.rtl_annss)),
      m_feeding_ports(generation.build.rtl_graph->get_num_modules()),
      m_relative_traces(generation.build.rtl_graph->get_num_modules()) {}

const VEK_DRIVERS& VEK_DRIVER_FINDER::find(H2V_INSTANCE_SPAN instances, int path_index, H2V_PORT* input) {
    const UTIL::MODULE_INDEX sector_module = own(own(instances.front())->get_module())->get_index();
    std::vector<UTIL::PORT_INDEX>& feeding_ports = m_feeding_ports[sector_module];
    const VEK_REPLAY_CACHE::SLOT slot = m_cache.get_first_slot() + path_index;
    if (slot < feeding_ports.size() && feeding_ports[slot] != UTIL::PORT_INDEX_INVALID) {
        return find_outside(instances.first(1), feeding_ports[slot]);
    }

    trace(instances, input, m_traced);
    const H2V_PORT* exit = m_tracer->get_only_exit();
    if (exit != nullptr && m_cache.repeats(sector_module)) {
        feeding_ports.resize(m_cache.count_slots(sector_module), UTIL::PORT_INDEX_INVALID);
        feeding_ports[slot] = exit->get_index();
    }
    return m_traced;
}

// A trace from a port of a sector walks the insides of the modules it enters, which are the same wherever they occur,
// and the top module's lists at the pins by which it leaves a sector. A relative trace keeps those lists with each
// instance given by its distance from the start sector, and the ports, which tell the module of each instance. Where
// another sector finds the same lists at the same distances, pin after pin, the trace from its port takes the same
// route shifted by the distance between the two sectors, and finds the same drivers shifted.
const VEK_DRIVERS& VEK_DRIVER_FINDER::find_outside(H2V_INSTANCE_SPAN sector, UTIL::PORT_INDEX port) {
    if (port >= m_entries.size()) m_entries.resize(port + 1);
    ENTRY& entry = m_entries[port];
    if (entry.sector == sector.front()) return entry.drivers;
    entry.sector = sector.front();

    const H2V_INSTANCE* instance = own(sector.front());
    const H2V_MODULE* module = own(instance->get_module());
    std::vector<std::vector<RELATIVE_TRACE>>& by_port = m_relative_traces[module->get_index()];
    if (port >= by_port.size()) by_port.resize(module->get_ports().size());
    std::vector<RELATIVE_TRACE>& known = by_port[port];
    for (const RELATIVE_TRACE& relative : known) {
        if (holds_in(relative, instance)) {
            shift(relative, instance, entry.drivers);
            return entry.drivers;
        }
    }
    trace(sector, &module->get_ports()[port], entry.drivers);
    if (known.size() < MAX_RELATIVE_TRACES) known.push_back(note_relative_trace(instance));
    return entry.drivers;
}

void VEK_DRIVER_FINDER::trace(H2V_INSTANCE_SPAN instances, H2V_PORT* input, VEK_DRIVERS& drivers) {
    m_tracer->restart(instances);
    m_tracer->trace_up_input(input);
    drivers.enclosing_depth = m_tracer->get_enclosing_depth();
    add_drivers(m_tracer->get_res(), drivers);
}

void VEK_DRIVER_FINDER::add_drivers(const TRN_HITS& hits, VEK_DRIVERS& drivers) {
    drivers.list.clear();
    for (const TRN_TRACE_RES& hit : hits) {
        const UTIL::NODE node = m_generation.hybrid_nodes.node_of(hit.m_instances, hit.m_port);
        // Nothing in a spare row has an id, which saves nearly every driver the slower test.
        const bool is_spare = !m_generation.primary_ids.contains(node) && vek_is_in_spare_row(m_generation.build, hit);
        drivers.list.push_back({hit, node, is_spare});
    }
}

namespace {

/// Where the instance lies from the sector in the top module's list.
int64_t distance(const H2V_INSTANCE* sector, const H2V_INSTANCE* instance) {
    return int64_t{instance->get_index()} - int64_t{sector->get_index()};
}

}  // namespace

VEK_DRIVER_FINDER::RELATIVE_TRACE VEK_DRIVER_FINDER::note_relative_trace(const H2V_INSTANCE* sector) const {
    RELATIVE_TRACE relative{sector, {}, {}, m_tracer->get_res(), m_tracer->get_enclosing_depth()};
    for (const auto& [instance, port] : m_tracer->get_top_exits()) {
        const H2V_PORT_REF* pin = instance->find_portref(port->get_index());
        const absl::Span<const H2V_FAN_END> ends =
            pin != nullptr ? pin->fan(FAN_IN).ends() : absl::Span<const H2V_FAN_END>();
        relative.exits.push_back({distance(sector, instance), instance->get_module(), port->get_index(), pin != nullptr,
                                  static_cast<uint32_t>(ends.size())});
        for (const H2V_FAN_END& end : ends) {
            relative.ends.push_back({end.instance == nullptr ? NO_INSTANCE : distance(sector, end.instance), end.port});
        }
    }
    return relative;
}

bool VEK_DRIVER_FINDER::holds_in(const RELATIVE_TRACE& relative, const H2V_INSTANCE* sector) const {
    const H2V_LIST<H2V_INSTANCE>& top = own(sector->get_parent())->get_instances();
    const RELATIVE_END* next_end = relative.ends.data();
    for (const EXIT& exit : relative.exits) {
        const int64_t index = int64_t{sector->get_index()} + exit.instance;
        if (index < 0 || index >= top.size()) return false;
        const H2V_INSTANCE& instance = top[static_cast<uint32_t>(index)];
        if (instance.get_module() != exit.module) return false;
        const H2V_PORT_REF* pin = instance.find_portref(exit.port);
        if ((pin != nullptr) != exit.has_pin) return false;
        if (pin == nullptr) continue;
        const absl::Span<const H2V_FAN_END> ends = pin->fan(FAN_IN).ends();
        if (ends.size() != exit.n_ends) return false;
        for (const H2V_FAN_END& end : ends) {
            const int64_t at = end.instance == nullptr ? NO_INSTANCE : distance(sector, end.instance);
            if (end.port != next_end->port || at != next_end->instance) return false;
            ++next_end;
        }
    }
    return true;
}

void VEK_DRIVER_FINDER::shift(const RELATIVE_TRACE& relative, const H2V_INSTANCE* sector, VEK_DRIVERS& drivers) {
    const H2V_LIST<H2V_INSTANCE>& top = own(sector->get_parent())->get_instances();
    m_shifted = relative.hits;
    for (TRN_TRACE_RES& hit : m_shifted) {
        const int64_t index = int64_t{sector->get_index()} + distance(relative.sector, own(hit.m_instances.front()));
        hit.m_instances.front() = &top[static_cast<uint32_t>(index)];
    }
    drivers.enclosing_depth = relative.enclosing_depth;
    add_drivers(m_shifted, drivers);
}
