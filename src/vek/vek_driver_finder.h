#pragma once

#include <array>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/types/span.h>

#include "h2v/h2v_fan_trace.h"
#include "vek/vek_replay_cache.h"

struct VEK_DRIVERS {
    /// Apart from the hits, which only a report of an edge that cannot be made reads, so that the drivers lie close
    /// together.
    absl::Span<const VEK_DRIVER> list;
    /// The ports of the drivers, in the order of the list.
    absl::Span<const TRN_TRACE_RES> hits;
    /// How many instances of the mux's path the search never left.
    size_t enclosing_depth = 0;
};

/// Finds the drivers of the mux inputs that the replay cache leaves to be traced.
///
/// Those are mostly routes between the instances of the top module, the sectors, and they are long. But the part of
/// such a route inside the mux's sector is the same in every sector of its kind, and many routes enter a sector by one
/// port. So the finder notes by which port each input is fed, and traces the rest once per port and sector. And most
/// sectors see the same sectors around them, so that the drivers of a port, taken relative to its sector, repeat too.
/// Routes that leave the instance of a sector that holds the mux, its tile, and stay in the sector are found alike.
class VEK_DRIVER_FINDER {
public:
    /// Borrows the cache, which tells where the walk is.
    VEK_DRIVER_FINDER(VEK_GENERATION& generation, const VEK_REPLAY_CACHE& cache);

    /// For the input of that path of the mux that `instances` leads to. The result lasts until the next call.
    VEK_DRIVERS find(H2V_INSTANCE_SPAN instances, int path_index, H2V_PORT* input);

private:
    /// The depth in a mux's path of the instance from whose port a search may start.
    enum LEVEL : size_t { SECTOR, TILE, N_LEVELS };
    static_assert(N_LEVELS == TRN_RTL_TRACER_SIMPLE::N_WATCHED_LEVELS);

    /// Drivers, and their hits in the same order.
    struct FOUND {
        std::vector<VEK_DRIVER> drivers;
        TRN_HITS hits;
    };

    /// Where the drivers of one port lie in the store of its level.
    struct ENTRY {
        /// That of the store when the entry was made; an entry of another is stale.
        uint32_t stamp = 0;
        uint32_t first = 0;
        uint32_t n_drivers = 0;
        uint32_t enclosing_depth = 0;
        /// The port by which the trace left the sector, if it did so without a fork.
        const H2V_PORT* sector_exit = nullptr;
    };

    /// What one level found for the instances that it was last asked about, the only ones whose ports it keeps the
    /// drivers of: the walk is done with an instance when it asks about the next. So the drivers that a walk through an
    /// instance reads lie together, in about the order in which it reads them.
    struct STORE {
        /// The instances down to the one whose ports the entries are for, as many as the level takes.
        std::array<const H2V_IINSTANCE*, N_LEVELS> home{};
        /// Counts the instances that the store was for; the entries of earlier ones are stale.
        uint32_t stamp = 0;
        FOUND found;
        /// By port.
        std::vector<ENTRY> entries;
    };

    /// How far an instance lies from the one whose port was traced, in the list of their parent.
    using DISTANCE = int64_t;
    static constexpr DISTANCE NO_INSTANCE = INT64_MAX;

    /// A pin by which a trace left an instance of that parent, and the ends of its list.
    struct EXIT {
        DISTANCE instance;
        const H2V_IMODULE* module;
        UTIL::PORT_INDEX port;
        bool has_pin;
        uint32_t n_ends;
    };
    /// An end of such a list; NO_INSTANCE for a port of the parent.
    struct RELATIVE_END {
        DISTANCE instance;
        const H2V_PORT* port;
    };

    /// What a trace from one port of one instance found, and what it met between the instances of their parent.
    struct RELATIVE_TRACE {
        const H2V_INSTANCE* home;
        std::vector<EXIT> exits;
        std::vector<RELATIVE_END> ends;
        TRN_HITS hits;
        size_t enclosing_depth;
    };

    /// A mux path in a tile: the tile's module, the mux's node counted from the tile's, and the path's index.
    using TILE_PATH = std::tuple<UTIL::MODULE_INDEX, UTIL::NODE, int>;

    /// For an input that no port of its sector is known to feed alone; `find` has worked out the sector's module and
    /// the path's slot. Out of line, as `fill` is.
    [[gnu::noinline]] VEK_DRIVERS find_unfed(H2V_INSTANCE_SPAN instances, int path_index, H2V_PORT* input,
                                             UTIL::MODULE_INDEX sector_module, VEK_REPLAY_CACHE::SLOT slot);
    std::optional<TILE_PATH> path_in_tile(H2V_INSTANCE_SPAN instances, int path_index);
    const ENTRY& find_from(LEVEL level, H2V_INSTANCE_SPAN instances, UTIL::PORT_INDEX port);
    /// Makes the entry of the port for the instances that `home_path` leads to. Kept out of line, so that the lookups
    /// that find their entry need not save the registers that making one takes.
    [[gnu::noinline]] const ENTRY& fill(LEVEL level, H2V_INSTANCE_SPAN home_path, UTIL::PORT_INDEX port);
    /// Empties the store for the instances that `home_path` leads to.
    [[gnu::noinline]] void move_home(STORE& store, H2V_INSTANCE_SPAN home_path);
    VEK_DRIVERS drivers_of(LEVEL level, const ENTRY& entry) const;
    /// Adds what the trace finds to `found`, and gives the trace's enclosing depth.
    size_t trace(H2V_INSTANCE_SPAN instances, H2V_PORT* input, FOUND& found);
    /// Adds the drivers of the hits that `found` ends with, from the first of them on.
    void add_drivers(size_t first, FOUND& found);
    RELATIVE_TRACE note_relative_trace(LEVEL level, const H2V_INSTANCE* home) const;
    bool holds_in(const RELATIVE_TRACE& relative, const H2V_INSTANCE* home) const;
    void shift(const RELATIVE_TRACE& relative, LEVEL level, H2V_INSTANCE_SPAN home_path, FOUND& found);

    VEK_GENERATION& m_generation;
    const VEK_REPLAY_CACHE& m_cache;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE_MUX> m_tracer;
    // What the last trace of an input found.
    FOUND m_traced;
    // By sector module and slot: the port of the sector that alone feeds that path, if one is known to.
    std::vector<std::vector<UTIL::PORT_INDEX>> m_feeding_ports;
    // The port of the tile that alone feeds the path, for a path whose route stays in its sector.
    absl::flat_hash_map<TILE_PATH, UTIL::PORT_INDEX> m_tile_feeding_ports;
    std::array<STORE, N_LEVELS> m_stores;
    // By level, module and port; a few for each, as a sector at the edge of the device sees other sectors around it.
    std::array<std::vector<std::vector<std::vector<RELATIVE_TRACE>>>, N_LEVELS> m_relative_traces;
};
