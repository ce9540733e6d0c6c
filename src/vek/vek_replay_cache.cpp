#include "vek/vek_replay_cache.h"

#include <algorithm>
#include <limits>

#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "vek/vek_counts.h"

VEK_REPLAY_CACHE::VEK_REPLAY_CACHE(VEK_GENERATION& generation)
    : m_generation(generation),
      m_spare_nodes(generation.build, generation.hybrid_nodes.get_hierarchy(), VEK_SPARE_NODES::WHICH::ANY),
      m_spare_blocks(generation.build, generation.hybrid_nodes.get_hierarchy(),
                     VEK_SPARE_NODES::WHICH::TOP_LEVEL_BLOCKS),
      m_modules(generation.build.rtl_graph->get_num_modules()) {
    const std::vector<bool> repeats = vek_repeating_modules(generation.build);
    const std::vector<H2V_IMODULE*> top_down = vek_modules_top_down(generation.build.rtl_graph);
    for (auto next = top_down.rbegin(); next != top_down.rend(); ++next) {
        const H2V_IMODULE* definition = *next;
        const PB::ZORD_MODULE& record = generation.rtl_zord.get(definition);
        MODULE& module = m_modules[definition->get_index()];
        module.repeats = repeats[definition->get_index()];
        module.n_slots = module.n_own_paths = is_prim_mux(record) ? record.paths_size() : 0;
        for (const H2V_IINSTANCE* instance : instances(definition)) {
            module.instance_slots.push_back(module.n_slots);
            module.n_slots += m_modules[instance->get_module()->get_index()].n_slots;
        }
    }
    m_levels.push_back({&m_modules[UTIL::TOP_MODULE], generation.hybrid_nodes.locate({}), 0, UTIL::TOP_MODULE});
}

void VEK_REPLAY_CACHE::enter(H2V_INSTANCE_SPAN instances) {
    const H2V_INSTANCE* instance = own(instances.back());
    MODULE& module = m_modules[own(instance->get_module())->get_index()];
    SLOT first_slot = 0;
    if (instances.size() == 1) {
        m_states.assign(module.n_slots, STATE::UNKNOWN);
    } else {
        first_slot = m_levels.back().first_slot + m_levels.back().module->instance_slots[instance->get_index()];
    }

    // Filled in place: read back right after being built elsewhere in parts, a level would wait for the parts.
    LEVEL& level = m_levels.emplace_back();
    const LEVEL& parent = m_levels[m_levels.size() - 2];
    level.module = &module;
    level.first_slot = first_slot;
    level.hybrid_module = UTIL::TOP_MODULE;
    // The walk has just been where the parent is, so one step down finds the instance, where `locate` would compare
    // the whole chain of instances with the last one that it was asked for.
    level.occurrence = m_generation.hybrid_nodes.step_down(parent.occurrence, parent.hybrid_module,
                                                           instance->get_index(), &level.hybrid_module);
    if (level.occurrence.node == UTIL::INVALID_NODE) return;
    if (!module.plain.paths.empty()) replay(module.plain, false, level);
    if (!module.hipi.paths.empty()) replay(module.hipi, true, level);
}

void VEK_REPLAY_CACHE::replay(const CACHE& cache, bool hipi, const LEVEL& key) {
    const UTIL::NODE base = key.occurrence.node;
    const bool has_spare_rows = m_spare_nodes.overlaps(base, key.occurrence.end);
    const bool has_spare_blocks = has_spare_rows && m_spare_blocks.overlaps(base, key.occurrence.end);
    const VEK_NODE_INDEX& ids = m_generation.primary_ids;
    STATE* const states = &m_states[key.first_slot];

    m_end_ids.resize(cache.ends.size());
    m_is_end_missing.resize(cache.ends.size());
    for (size_t place = 0; place < cache.ends.size(); ++place) {
        const UTIL::NODE end = base + cache.ends[place];
        m_end_ids[place] = ids.get(end);
        m_is_end_missing[place] =
            m_end_ids[place] == VEK::NO_NODE_ID && (!has_spare_blocks || !m_spare_blocks.contains(end));
    }
    const bool is_any_end_missing =
        std::find(m_is_end_missing.begin(), m_is_end_missing.end(), 1) != m_is_end_missing.end();

    // Runs of one mux output follow each other, and share all that there is to know about it.
    UTIL::NODE output = UTIL::INVALID_NODE;
    UTIL::NODE sink = UTIL::INVALID_NODE;
    VEK::NODE_ID to = VEK::NO_NODE_ID;

    // Held here, neither the builder nor the ids need be looked up again after each edge that the builder is given.
    VEK::ROUTING_GRAPH::IBUILDER& builder = m_generation.builder;
    const VEK::NODE_ID* const end_ids = m_end_ids.data();
    const auto add_edges = [&](absl::Span<const uint32_t> sources) {
        // A driver in a spare row makes no edge, in a trace as here.
        for (const uint32_t place : sources) {
            if (end_ids[place] != VEK::NO_NODE_ID) builder.add_edge(EDGE_IMPL(end_ids[place], to, true));
        }
    };
    const CACHED_PATH* next_path = cache.paths.data();
    const uint32_t* next_source = cache.sources.data();
    for (const CACHED_RUN& run : cache.runs) {
        const absl::Span<const CACHED_PATH> paths(next_path, run.n_paths);
        const absl::Span<const uint32_t> sources(next_source, run.n_sources);
        next_path += run.n_paths;
        next_source += run.n_sources;
        if (base + run.output != output) {
            output = base + run.output;
            const bool is_spare = has_spare_rows && m_spare_nodes.overlaps(output, output + 1);
            sink = is_spare ? UTIL::INVALID_NODE : m_generation.representative_of(output);
            to = hipi ? m_generation.secondary_ids.get(output) : ids.get(sink);
        }
        if (sink != base + run.sink) continue;
        if (run.starting_output != NO_OFFSET &&
            m_generation.representative_of(base + run.starting_output) != base + cache.ends[sources.front()]) {
            continue;
        }
        if (to == VEK::NO_NODE_ID) {
            for (const CACHED_PATH& path : paths) states[path.slot] = STATE::INCOMPLETE;
            continue;
        }

        // Most replays find every end, and so replay every path of the run whole.
        if (!is_any_end_missing) {
            add_edges(sources);
            for (const CACHED_PATH& path : paths) states[path.slot] = STATE::REPLAYED;
            continue;
        }
        // Otherwise a path is replayed whole or not at all.
        const uint32_t* source = sources.data();
        for (const CACHED_PATH& path : paths) {
            const absl::Span<const uint32_t> path_sources(source, path.n_sources);
            source += path.n_sources;
            if (std::any_of(path_sources.begin(), path_sources.end(),
                            [&](uint32_t place) { return m_is_end_missing[place]; })) {
                states[path.slot] = STATE::INCOMPLETE;
                continue;
            }
            add_edges(path_sources);
            states[path.slot] = STATE::REPLAYED;
        }
    }
}

size_t VEK_REPLAY_CACHE::depth_around(UTIL::NODE node, size_t depth) const {
    while (depth > 0 && !m_levels[depth].occurrence.contains(node)) --depth;
    return depth;
}

void VEK_REPLAY_CACHE::add(const VEK_TRACED_PATH& traced) {
    if (traced.output == UTIL::INVALID_NODE) return;
    const STATE state = state_of(static_cast<int>(traced.path_index));
    // Its edges went to the database when it was cached.
    if (state == STATE::INCOMPLETE) return;

    size_t depth = depth_around(traced.sink, traced.enclosing_depth);
    if (traced.starting_output != UTIL::INVALID_NODE) depth = depth_around(traced.sources.front().node, depth);
    const LEVEL& key = m_levels[depth];

    // A path under a key that never repeats, such as the top module, is kept for a database alone.
    const bool is_for_database = m_generation.translate != nullptr && !traced.hipi;
    const bool is_cacheable = depth != 0 && key.module->repeats;
    if (is_cacheable || is_for_database) keep(traced, key, is_cacheable, is_for_database);
}

void VEK_REPLAY_CACHE::keep(const VEK_TRACED_PATH& traced, const LEVEL& key, bool is_cacheable, bool is_for_database) {
    const bool starts_at_output = traced.starting_output != UTIL::INVALID_NODE;
    const auto key_module = static_cast<UTIL::MODULE_INDEX>(key.module - m_modules.data());

    // A path whose drivers are all spare here, or some of them where nothing numbers them, may find others elsewhere.
    const bool has_live_source = std::any_of(traced.sources.begin(), traced.sources.end(),
                                             [](const VEK_DRIVER& source) { return !source.is_spare; });
    const bool is_unnumbered = std::any_of(traced.sources.begin(), traced.sources.end(),
                                           [](const VEK_DRIVER& source) { return source.node == UTIL::INVALID_NODE; });
    const bool is_conclusive = !is_unnumbered && (has_live_source || traced.sources.empty());
    const bool is_cached = is_cacheable && is_conclusive;
    if (!is_cached && !is_for_database) return;

    // A driver in a spare row made no edge here, and is kept only for a later occurrence of the key that it may drive.
    const auto offset = [&](UTIL::NODE node) { return static_cast<uint32_t>(node - key.occurrence.node); };
    m_kept_sources.clear();
    for (const VEK_DRIVER& source : traced.sources) {
        // No offset stands for a driver that nothing numbers; it is spare, and keeps its path out of the cache.
        if (source.node == UTIL::INVALID_NODE) continue;
        if (!source.is_spare ||
            (is_cached && !m_spare_blocks.is_in_every(key_module, key.occurrence.node, source.node))) {
            m_kept_sources.push_back(offset(source.node));
        }
    }

    if (is_for_database) {
        // Traced again in each occurrence of its key, a path would give the database its edges once more in each.
        const bool is_retraced = !is_cached && key.module->repeats;
        for (const uint32_t source : m_kept_sources) {
            const VEK_CACHED_EDGE edge{source, offset(traced.sink), traced.path_index, offset(traced.output)};
            if (is_retraced &&
                !m_database_retraced.emplace(key_module, edge.from, edge.to, edge.path_index, edge.output).second) {
                continue;
            }
            database_edges_of(key_module).push_back(edge);
        }
    }
    if (!is_cached) return;

    CACHE& cache = traced.hipi ? key.module->hipi : key.module->plain;
    for (const uint32_t source : m_kept_sources) {
        const auto [place, is_new] = cache.places_of_ends.try_emplace(source, cache.ends.size());
        if (is_new) cache.ends.push_back(source);
        cache.sources.push_back(place->second);
    }
    const auto n_sources = static_cast<uint32_t>(m_kept_sources.size());
    const SLOT slot = m_levels.back().first_slot - key.first_slot + traced.path_index;
    TRN_CHECK(slot <= std::numeric_limits<KEY_SLOT>::max());
    cache.paths.push_back({static_cast<KEY_SLOT>(slot), n_sources});
    const CACHED_RUN run{offset(traced.output), offset(traced.sink),
                         starts_at_output ? offset(traced.starting_output) : NO_OFFSET, 0, 0};
    if (cache.runs.empty() || !continues(cache.runs.back(), run)) cache.runs.push_back(run);
    ++cache.runs.back().n_paths;
    cache.runs.back().n_sources += n_sources;
}

void VEK_REPLAY_CACHE::find_database_edges(UTIL::MODULE_INDEX key) {
    m_last_database_key = &*m_database_edges.try_emplace(key).first;
}
