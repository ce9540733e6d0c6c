#include "vek/vek_driver_finder.h"

VEK_DRIVER_FINDER::VEK_DRIVER_FINDER(VEK_GENERATION& generation, const VEK_REPLAY_CACHE& cache)
    : m_generation(generation),
      m_cache(cache),
      m_tracer(trn_create_rtl_tracer_simple_mux(generation.build.rtl_annss)),
      m_feeding_ports(generation.build.rtl_graph->get_num_modules()) {}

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

const VEK_DRIVERS& VEK_DRIVER_FINDER::find_outside(H2V_INSTANCE_SPAN sector, UTIL::PORT_INDEX port) {
    if (port >= m_entries.size()) m_entries.resize(port + 1);
    ENTRY& entry = m_entries[port];
    if (entry.sector != sector.front()) {
        entry.sector = sector.front();
        trace(sector, &own(entry.sector->get_module())->get_ports()[port], entry.drivers);
    }
    return entry.drivers;
}

void VEK_DRIVER_FINDER::trace(H2V_INSTANCE_SPAN instances, H2V_PORT* input, VEK_DRIVERS& drivers) {
    m_tracer->restart(instances);
    m_tracer->trace_up_input(input);
    drivers.enclosing_depth = m_tracer->get_enclosing_depth();
    drivers.list.clear();
    for (const TRN_TRACE_RES& hit : m_tracer->get_res()) {
        const UTIL::NODE node = m_generation.hybrid_nodes.node_of(hit.m_instances, hit.m_port);
        // Nothing in a spare row has an id, which saves nearly every driver the slower test.
        const bool is_spare = !m_generation.primary_ids.contains(node) && vek_is_in_spare_row(m_generation.build, hit);
        drivers.list.push_back({hit, node, is_spare});
    }
}
