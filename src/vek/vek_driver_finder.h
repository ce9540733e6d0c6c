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
/// port. So the finder notes by which port each input is fed, and traces the rest once per port and sector.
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

    const VEK_DRIVERS& find_outside(H2V_INSTANCE_SPAN sector, UTIL::PORT_INDEX port);
    void trace(H2V_INSTANCE_SPAN instances, H2V_PORT* input, VEK_DRIVERS& drivers);

    VEK_GENERATION& m_generation;
    const VEK_REPLAY_CACHE& m_cache;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE_MUX> m_tracer;
    VEK_DRIVERS m_traced;
    // By sector module and slot: the port of the sector that alone feeds that path, if one is known to.
    std::vector<std::vector<UTIL::PORT_INDEX>> m_feeding_ports;
    // By port of the sector.
    std::vector<ENTRY> m_entries;
};
