#pragma once

#include <memory>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "h2v/h2v_fan_trace.h"
#include "vek/vek_replay_cache.h"

struct VEK_DRIVER {
    TRN_TRACE_RES hit;
    /// In the hybrid hierarchy.
    UTIL::NODE node;
    bool is_spare;
};

struct VEK_DRIVERS {
    absl::InlinedVector<VEK_DRIVER, 1> list;
    /// How many instances of the mux's path the search never left.
    size_t enclosing_depth = 0;
};

/// Finds the drivers of the mux inputs that the replay cache leaves to be traced.
///
/// Those are mostly routes between the instances of the top module, the sectors, and they are long. But the part of
/// such a route inside the mux's sector is the same in every sector of its kind, and many routes enter a sector by one
/// port. So the finder notes by which port each input is fed, and traces the rest once per port and sector. And most
/// sectors see the same sectors around them, so that the drivers of a port, taken relative to its sector, repeat too.
class VEK_DRIVER_FINDER {
public:
    /// Borrows the cache, which tells where the walk is.
    VEK_DRIVER_FINDER(VEK_GENERATION& generation, const VEK_REPLAY_CACHE& cache);

    /// For the input of that path of the mux that `instances` leads to. The result lasts until the next call.
    const VEK_DRIVERS& find(H2V_INSTANCE_SPAN instances, int path_index, H2V_PORT* input);

private:
    struct ENTRY {
        /// The sector that the drivers were traced for.
        const H2V_IINSTANCE* sector = nullptr;
        VEK_DRIVERS drivers;
    };

    /// How far an instance of the top module lies from the sector, in the top module's list of instances.
    using DISTANCE = int64_t;
    static constexpr DISTANCE NO_INSTANCE = INT64_MAX;

    /// A pin of the top module by which a trace left a sector, and the ends of its list.
    struct EXIT {
        DISTANCE instance;
        const H2V_IMODULE* module;
        UTIL::PORT_INDEX port;
        bool has_pin;
        uint32_t n_ends;
    };
    /// An end of such a list; NO_INSTANCE for a port of the top module.
    struct RELATIVE_END {
        DISTANCE instance;
        const H2V_PORT* port;
    };

    /// What a trace from one port of one sector found, and what it met between the sectors.
    struct RELATIVE_TRACE {
        const H2V_INSTANCE* sector;
        std::vector<EXIT> exits;
        std::vector<RELATIVE_END> ends;
        TRN_HITS hits;
        size_t enclosing_depth;
    };

    const VEK_DRIVERS& find_outside(H2V_INSTANCE_SPAN sector, UTIL::PORT_INDEX port);
    void trace(H2V_INSTANCE_SPAN instances, H2V_PORT* input, VEK_DRIVERS& drivers);
    void add_drivers(const TRN_HITS& hits, VEK_DRIVERS& drivers);
    RELATIVE_TRACE note_relative_trace(const H2V_INSTANCE* sector) const;
    bool holds_in(const RELATIVE_TRACE& trace, const H2V_INSTANCE* sector) const;
    void shift(const RELATIVE_TRACE& trace, const H2V_INSTANCE* sector, VEK_DRIVERS& drivers);

    VEK_GENERATION& m_generation;
    const VEK_REPLAY_CACHE& m_cache;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE_MUX> m_tracer;
    VEK_DRIVERS m_traced;
    // By sector module and slot: the port of the sector that alone feeds that path, if one is known to.
    std::vector<std::vector<UTIL::PORT_INDEX>> m_feeding_ports;
    // By port of the sector.
    std::vector<ENTRY> m_entries;
    // By sector module and port; a few for each, as a sector at the edge of the device sees other sectors around it.
    std::vector<std::vector<std::vector<RELATIVE_TRACE>>> m_relative_traces;
    TRN_HITS m_shifted;
};
