#include "vek/vek_driver_finder.h"

#include <algorithm>

namespace {

// Bounds the traces that one lookup tries, where sectors see many different surroundings.
constexpr size_t MAX_RELATIVE_TRACES = 8;

UTIL::MODULE_INDEX module_of(H2V_IINSTANCE* instance) {
    return own(own(instance)->get_module())->get_index();
}

/// Where the instance lies from `home` in the list of their parent.
int64_t distance(const H2V_INSTANCE* home, const H2V_INSTANCE* instance) {
    return int64_t{instance->get_index()} - int64_t{home->get_index()};
}

}  // namespace

VEK_DRIVER_FINDER::VEK_DRIVER_FINDER(VEK_GENERATION& generation, const VEK_REPLAY_CACHE& cache)
    : m_generation(generation),
      m_cache(cache),
      m_tracer(trn_create_rtl_tracer_simple_mux(generation.build.rtl_annss)),
      m_feeding_ports(generation.build.rtl_graph->get_num_modules()) {
    for (auto& by_module : m_relative_traces) by_module.resize(generation.build.rtl_graph->get_num_modules());
}

VEK_DRIVERS VEK_DRIVER_FINDER::find(H2V_INSTANCE_SPAN instances, int path_index, H2V_PORT* input) {
    const UTIL::MODULE_INDEX sector_module = module_of(instances.front());
    std::vector<UTIL::PORT_INDEX>& feeding_ports = m_feeding_ports[sector_module];
    const VEK_REPLAY_CACHE::SLOT slot = m_cache.get_first_slot() + path_index;
    if (slot < feeding_ports.size() && feeding_ports[slot] != UTIL::PORT_INDEX_INVALID) {
        return drivers_of(SECTOR, find_from(SECTOR, instances, feeding_ports[slot]));
    }
    return find_unfed(instances, path_index, input, sector_module, slot);
}

VEK_DRIVERS VEK_DRIVER_FINDER::find_unfed(H2V_INSTANCE_SPAN instances, int path_index, H2V_PORT* input,
                                          UTIL::MODULE_INDEX sector_module, VEK_REPLAY_CACHE::SLOT slot) {
    std::vector<UTIL::PORT_INDEX>& feeding_ports = m_feeding_ports[sector_module];
    const auto note_sector_exit = [&](const H2V_PORT* exit) {
        if (exit == nullptr || !m_cache.repeats(sector_module)) return;
        feeding_ports.resize(m_cache.count_slots(sector_module), UTIL::PORT_INDEX_INVALID);
        feeding_ports[slot] = exit->get_index();
    };
    const std::optional<TILE_PATH> tile_path = path_in_tile(instances, path_index);
    if (tile_path) {
        const auto known = m_tile_feeding_ports.find(*tile_path);
        if (known != m_tile_feeding_ports.end()) {
            const ENTRY& entry = find_from(TILE, instances, known->second);
            note_sector_exit(entry.sector_exit);
            return drivers_of(TILE, entry);
        }
    }

    m_traced.drivers.clear();
    m_traced.hits.clear();
    const size_t enclosing_depth = trace(instances, input, m_traced);
    note_sector_exit(m_tracer->get_only_exit(SECTOR));
    const H2V_PORT* tile_exit = m_tracer->get_only_exit(TILE);
    if (tile_path && tile_exit != nullptr && enclosing_depth >= TILE) {
        m_tile_feeding_ports.emplace(*tile_path, tile_exit->get_index());
    }
    return {m_traced.drivers, m_traced.hits, enclosing_depth};
}

// Every occurrence of a tile's module numbers its nodes alike, so a mux's node counted from the tile's tells the mux.
std::optional<VEK_DRIVER_FINDER::TILE_PATH> VEK_DRIVER_FINDER::path_in_tile(H2V_INSTANCE_SPAN instances,
                                                                            int path_index) {
    if (instances.size() <= TILE) return std::nullopt;
    const UTIL::MODULE_INDEX tile_module = module_of(instances[TILE]);
    if (!m_cache.repeats(tile_module)) return std::nullopt;
    const UTIL::NODE tile = m_generation.hybrid_nodes.locate(instances.first(TILE + 1)).node;
    const UTIL::NODE mux = m_generation.hybrid_nodes.locate(instances).node;
    if (tile == UTIL::INVALID_NODE || mux == UTIL::INVALID_NODE) return std::nullopt;
    return TILE_PATH{tile_module, mux - tile, path_index};
}

// A trace from a port of a sector walks the insides of the modules it enters, which are the same wherever they occur,
// and the top module's lists at the pins by which it leaves a sector. A relative trace keeps those lists with each
// instance given by its distance from the start sector, and the ports, which tell the module of each instance. Where
// another sector finds the same lists at the same distances, pin after pin, the trace from its port takes the same
// route shifted by the distance between the two sectors, and finds the same drivers shifted. The same holds for a
// trace from a port of a tile that never leaves its sector, with the lists of the sector's module at the pins of its
// instances, and its drivers moved to the other tile's sector as well.
const VEK_DRIVER_FINDER::ENTRY& VEK_DRIVER_FINDER::find_from(LEVEL level, H2V_INSTANCE_SPAN instances,
                                                             UTIL::PORT_INDEX port) {
    const H2V_INSTANCE_SPAN home_path = instances.first(level + 1);
    STORE& store = m_stores[level];
    // Compared one by one: there are one or two, too few to be worth a call of memcmp.
    size_t depth = 0;
    while (depth < home_path.size() && store.home[depth] == home_path[depth]) ++depth;
    if (depth != home_path.size()) move_home(store, home_path);
    if (port < store.entries.size() && store.entries[port].stamp == store.stamp) return store.entries[port];
    return fill(level, home_path, port);
}

void VEK_DRIVER_FINDER::move_home(STORE& store, H2V_INSTANCE_SPAN home_path) {
    std::copy(home_path.begin(), home_path.end(), store.home.begin());
    ++store.stamp;
    store.found.drivers.clear();
    store.found.hits.clear();
}

VEK_DRIVERS VEK_DRIVER_FINDER::drivers_of(LEVEL level, const ENTRY& entry) const {
    const FOUND& found = m_stores[level].found;
    return {{found.drivers.data() + entry.first, entry.n_drivers},
            {found.hits.data() + entry.first, entry.n_drivers},
            entry.enclosing_depth};
}

const VEK_DRIVER_FINDER::ENTRY& VEK_DRIVER_FINDER::fill(LEVEL level, H2V_INSTANCE_SPAN home_path,
                                                        UTIL::PORT_INDEX port) {
    STORE& store = m_stores[level];
    if (port >= store.entries.size()) store.entries.resize(port + 1);
    ENTRY& entry = store.entries[port];
    entry.stamp = store.stamp;
    entry.first = static_cast<uint32_t>(store.found.drivers.size());
    entry.sector_exit = nullptr;

    const H2V_INSTANCE* home = own(home_path.back());
    const H2V_MODULE* module = own(home->get_module());
    std::vector<std::vector<RELATIVE_TRACE>>& by_port = m_relative_traces[level][module->get_index()];
    if (port >= by_port.size()) by_port.resize(module->get_ports().size());
    std::vector<RELATIVE_TRACE>& known = by_port[port];
    const auto relative = std::find_if(known.begin(), known.end(),
                                       [&](const RELATIVE_TRACE& relative) { return holds_in(relative, home); });
    if (relative != known.end()) {
        shift(*relative, level, home_path, store.found);
        entry.enclosing_depth = static_cast<uint32_t>(relative->enclosing_depth);
    } else {
        entry.enclosing_depth = static_cast<uint32_t>(trace(home_path, &module->get_ports()[port], store.found));
        entry.sector_exit = m_tracer->get_only_exit(SECTOR);
        if (known.size() < MAX_RELATIVE_TRACES && entry.enclosing_depth >= level) {
            known.push_back(note_relative_trace(level, home));
        }
    }
    entry.n_drivers = static_cast<uint32_t>(store.found.drivers.size() - entry.first);
    return entry;
}

size_t VEK_DRIVER_FINDER::trace(H2V_INSTANCE_SPAN instances, H2V_PORT* input, FOUND& found) {
    m_tracer->restart(instances);
    m_tracer->trace_up_input(input);
    const size_t first = found.hits.size();
    found.hits.insert(found.hits.end(), m_tracer->get_res().begin(), m_tracer->get_res().end());
    add_drivers(first, found);
    return m_tracer->get_enclosing_depth();
}

void VEK_DRIVER_FINDER::add_drivers(size_t first, FOUND& found) {
    for (size_t index = first; index < found.hits.size(); ++index) {
        const TRN_TRACE_RES& hit = found.hits[index];
        const UTIL::NODE node = m_generation.hybrid_nodes.node_of(hit.m_instances, hit.m_port);
        // Nothing in a spare row has an id, which saves nearly every driver the slower test.
        const bool is_spare = !m_generation.primary_ids.contains(node) && vek_is_in_spare_row(m_generation.build, hit);
        found.drivers.push_back({node, m_generation.primary_ids.get(node), is_spare});
    }
}

VEK_DRIVER_FINDER::RELATIVE_TRACE VEK_DRIVER_FINDER::note_relative_trace(LEVEL level, const H2V_INSTANCE* home) const {
    RELATIVE_TRACE relative{home, {}, {}, m_tracer->get_res(), m_tracer->get_enclosing_depth()};
    for (const auto& [depth, instance, port] : m_tracer->get_exits()) {
        if (depth != level) continue;
        const H2V_PORT_REF* pin = instance->find_portref(port->get_index());
        const absl::Span<const H2V_FAN_END> ends =
            pin != nullptr ? pin->fan(FAN_IN).ends() : absl::Span<const H2V_FAN_END>();
        relative.exits.push_back({distance(home, instance), instance->get_module(), port->get_index(), pin != nullptr,
                                  static_cast<uint32_t>(ends.size())});
        for (const H2V_FAN_END& end : ends) {
            relative.ends.push_back({end.instance == nullptr ? NO_INSTANCE : distance(home, end.instance), end.port});
        }
    }
    return relative;
}

bool VEK_DRIVER_FINDER::holds_in(const RELATIVE_TRACE& relative, const H2V_INSTANCE* home) const {
    const H2V_LIST<H2V_INSTANCE>& siblings = own(home->get_parent())->get_instances();
    const RELATIVE_END* next_end = relative.ends.data();
    for (const EXIT& exit : relative.exits) {
        const int64_t index = int64_t{home->get_index()} + exit.instance;
        if (index < 0 || index >= siblings.size()) return false;
        const H2V_INSTANCE& instance = siblings[static_cast<uint32_t>(index)];
        if (instance.get_module() != exit.module) return false;
        const H2V_PORT_REF* pin = instance.find_portref(exit.port);
        if ((pin != nullptr) != exit.has_pin) return false;
        if (pin == nullptr) continue;
        const absl::Span<const H2V_FAN_END> ends = pin->fan(FAN_IN).ends();
        if (ends.size() != exit.n_ends) return false;
        for (const H2V_FAN_END& end : ends) {
            const int64_t at = end.instance == nullptr ? NO_INSTANCE : distance(home, end.instance);
            if (end.port != next_end->port || at != next_end->instance) return false;
            ++next_end;
        }
    }
    return true;
}

void VEK_DRIVER_FINDER::shift(const RELATIVE_TRACE& relative, LEVEL level, H2V_INSTANCE_SPAN home_path, FOUND& found) {
    const H2V_INSTANCE* home = own(home_path.back());
    const H2V_LIST<H2V_INSTANCE>& siblings = own(home->get_parent())->get_instances();
    const size_t first = found.hits.size();
    found.hits.insert(found.hits.end(), relative.hits.begin(), relative.hits.end());
    for (TRN_TRACE_RES& hit : absl::MakeSpan(found.hits).subspan(first)) {
        // A tile's trace never leaves its sector, so every driver lies in it.
        std::copy(home_path.begin(), home_path.end() - 1, hit.m_instances.begin());
        if (hit.m_instances.size() <= level) continue;
        const int64_t index = int64_t{home->get_index()} + distance(relative.home, own(hit.m_instances[level]));
        hit.m_instances[level] = &siblings[static_cast<uint32_t>(index)];
    }
    add_drivers(first, found);
}
