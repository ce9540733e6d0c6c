#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/types/span.h>

#include "util/util_huge_pages.h"
#include "vek/vek_generation.h"
#include "vek/vek_spare_rows.h"

/// An edge into a mux, as hybrid nodes counted from the occurrence that it is cached under.
struct VEK_CACHED_EDGE {
    uint32_t from;
    uint32_t to;
    uint32_t path_index;
    /// The output of the mux: `to` unless the mux merges into the node that its output drives.
    uint32_t output;
};

/// Those of the top module run into millions.
using VEK_CACHED_EDGES = std::deque<VEK_CACHED_EDGE>;
/// The edges that a translate database keeps, by the module that they are cached under.
using VEK_DATABASE_EDGES = std::map<UTIL::MODULE_INDEX, VEK_CACHED_EDGES>;

/// What a trace found to drive a mux input.
struct VEK_DRIVER {
    /// A hybrid node; INVALID_NODE for a driver in a spare row at a place that the hierarchy does not number.
    UTIL::NODE node;
    /// The host's id of the node, NO_NODE_ID if it has none.
    VEK::NODE_ID id;
    /// A driver in a spare row, for which no edge was made.
    bool is_spare;
};

/// What tracing one path of one mux occurrence has found. All nodes are hybrid nodes.
struct VEK_TRACED_PATH {
    uint32_t path_index = 0;
    bool hipi = false;
    /// The path's output port, and the node that stands for it.
    UTIL::NODE output = UTIL::INVALID_NODE;
    UTIL::NODE sink = UTIL::INVALID_NODE;
    /// Valid only for a path that starts at another output of the mux; its one source stands for that port.
    UTIL::NODE starting_output = UTIL::INVALID_NODE;
    /// Those in spare rows too: the same drivers need not be spare in the next occurrence. Borrowed from the trace,
    /// they last until the next.
    absl::Span<const VEK_DRIVER> sources;
    /// How many instances of the mux's path the trace never left.
    size_t enclosing_depth = 0;

    UTIL::NODE get_target() const { return hipi ? output : sink; }
};

/// Lets a mux path be traced once per module instead of once per occurrence.
///
/// A traced path is cached under its key: the deepest occurrence that holds the mux, the sink and everything that the
/// trace visited. Every occurrence of the key's module has the same route at the same node offsets. Only two things
/// depend on what lies around it, and both are checked before each replay: whether an output is merged, and what lies
/// in a spare row. A driver that is in a spare row here is left out; a path with any other end that has no node here is
/// not replayed, but traced again.
///
/// The cache follows a depth-first walk: call `enter` and `leave` for each instance, and at each mux `add` what tracing
/// found for each path that `needs_trace`.
class VEK_REPLAY_CACHE {
public:
    /// Numbers all mux paths inside one occurrence, as nodes number its ports.
    using SLOT = uint64_t;

    explicit VEK_REPLAY_CACHE(VEK_GENERATION& generation);

    /// Hands the builder the edges that are cached under the master of the last instance.
    void enter(H2V_INSTANCE_SPAN instances);
    void leave() { m_levels.pop_back(); }

    /// Whether that path of the current instance, if it is a mux, has not been replayed.
    bool needs_trace(int path_index) const { return state_of(path_index) != STATE::REPLAYED; }
    /// Whether any path of the current instance needs a trace; false if it is no mux.
    bool needs_any_trace() const {
        const LEVEL& level = m_levels.back();
        const STATE* const first = m_states.data() + level.first_slot;
        return std::any_of(first, first + level.module->n_own_paths,
                           [](STATE state) { return state != STATE::REPLAYED; });
    }

    /// The slot of the current instance's first path, counted from the outermost instance of the walk.
    SLOT get_first_slot() const { return m_levels.back().first_slot; }
    SLOT count_slots(UTIL::MODULE_INDEX module) const { return m_modules[module].n_slots; }
    /// Whether what is learnt in one occurrence of the module is worth keeping for another.
    bool repeats(UTIL::MODULE_INDEX module) const { return m_modules[module].repeats; }

    const VEK_NODE_LOCATOR::OCCURRENCE& get_occurrence() const { return m_levels.back().occurrence; }

    /// Caches a traced path of the current instance where later occurrences can replay it, and keeps its edges for the
    /// database.
    void add(const VEK_TRACED_PATH& traced);

    /// Hands over the edges of all paths but the HIPI ones, replayable or not. Kept only for a translate database.
    VEK_DATABASE_EDGES take_database_edges() {
        m_last_database_key = nullptr;
        return std::move(m_database_edges);
    }

private:
    static constexpr uint32_t NO_OFFSET = UINT32_MAX;

    /// Counted from a key's first slot. A module that repeats holds far fewer paths than an occurrence of the top
    /// module, and a half-sized slot halves what the many cached paths take.
    using KEY_SLOT = uint32_t;

    struct CACHED_PATH {
        KEY_SLOT slot;
        uint32_t n_sources;
    };

    /// Paths that follow each other in a cache and end at the same output and sink: the paths of one mux output, as one
    /// occurrence traced them. A path that starts at another output of its mux has a run of its own.
    struct CACHED_RUN {
        uint32_t output;
        uint32_t sink;
        uint32_t starting_output;
        uint32_t n_paths;
        uint32_t n_sources;
    };

    /// Whether a path of `next` may join the run `last`.
    static bool continues(const CACHED_RUN& last, const CACHED_RUN& next) {
        return last.output == next.output && last.sink == next.sink && last.starting_output == NO_OFFSET &&
               next.starting_output == NO_OFFSET;
    }

    /// The paths of each run follow those of the run before it, and the sources of each path those of the path before
    /// it. A source is the place of its offset among `ends`, which hold each offset once, since many paths share a
    /// driver: a replay looks up each end once.
    struct CACHE {
        std::vector<CACHED_RUN> runs;
        UTIL::LARGE_VECTOR<CACHED_PATH> paths;
        UTIL::LARGE_VECTOR<uint32_t> sources;
        std::vector<uint32_t> ends;
        absl::flat_hash_map<uint32_t, uint32_t> places_of_ends;
    };

    struct MODULE {
        size_t n_own_paths = 0;
        SLOT n_slots = 0;
        std::vector<SLOT> instance_slots;
        bool repeats = false;
        CACHE plain;
        CACHE hipi;
    };

    struct LEVEL {
        MODULE* module;
        VEK_NODE_LOCATOR::OCCURRENCE occurrence;
        SLOT first_slot;
        /// The occurrence's module in the hybrid hierarchy, which is not `module` among the RTL insides of a block.
        UTIL::MODULE_INDEX hybrid_module;
    };

    enum class STATE : uint8_t {
        UNKNOWN,     ///< to be traced and added
        INCOMPLETE,  ///< cached, but an end has no node here: to be traced, and not added again
        REPLAYED,
    };

    STATE state_of(int path_index) const { return m_states[m_levels.back().first_slot + path_index]; }
    void replay(const CACHE& cache, bool hipi, const LEVEL& key);
    size_t depth_around(UTIL::NODE node, size_t depth) const;
    /// A key gets its list with its first edge.
    VEK_CACHED_EDGES& database_edges_of(UTIL::MODULE_INDEX key) {
        if (m_last_database_key == nullptr || m_last_database_key->first != key) find_database_edges(key);
        return m_last_database_key->second;
    }
    void find_database_edges(UTIL::MODULE_INDEX key);
    /// What `add` does with a path that is cached under `key` or kept for the database. Kept out of line, so that the
    /// many paths that are neither need not save the registers that it takes.
    [[gnu::noinline]] void keep(const VEK_TRACED_PATH& traced, const LEVEL& key, bool is_cacheable,
                                bool is_for_database);

    VEK_GENERATION& m_generation;
    // The walk leaves out the occurrences of the first; the traces, the drivers in the second.
    VEK_SPARE_NODES m_spare_nodes;
    VEK_SPARE_NODES m_spare_blocks;
    std::vector<MODULE> m_modules;
    // The top module, then the instances of the walk.
    std::vector<LEVEL> m_levels;
    // By slot. The top module is never replayed, so they cover only the current one of its instances.
    std::vector<STATE> m_states;
    // Those of the path that `add` was last given, as offsets in its key.
    std::vector<uint32_t> m_kept_sources;
    // By place among the ends of the cache at hand: the host's id of the end in the occurrence that replays it, and
    // whether a missing id keeps its paths from being replayed, as it does unless the end is in a spare row.
    std::vector<VEK::NODE_ID> m_end_ids;
    std::vector<uint8_t> m_is_end_missing;
    VEK_DATABASE_EDGES m_database_edges;
    // The key whose list was last given an edge, as the next edge nearly always goes to the same; null before the
    // first.
    VEK_DATABASE_EDGES::value_type* m_last_database_key = nullptr;
    // Of the paths that are traced in every occurrence of a key that repeats: the edges given to the database.
    absl::flat_hash_set<std::tuple<UTIL::MODULE_INDEX, uint32_t, uint32_t, uint32_t, uint32_t>> m_database_retraced;
};
