#pragma once

#include <memory>

#include <trnvek/h2v_annotations.h>
#include <trnvek/vek_routing_graph.h>
#include <trnvek/zord_instance_tree.h>

class RTL_TO_BLC_MATCH;
class VEK_IPOSITION;

namespace VEK {
class ITRANSLATE_BUILDER;
}

/// The first and last column and row of a floorplan.
struct VEK_GRID_BOUNDS {
    int32_t x_min = 0;
    int32_t y_min = 0;
    int32_t x_max = 0;
    int32_t y_max = 0;
};

/// What an API object lends to its routing graphs.
struct VEK_BUILD {
    H2V_IGRAPH* rtl_graph = nullptr;
    H2V_IANNSS* rtl_annss = nullptr;
    H2V_IGRAPH* blc_graph = nullptr;
    H2V_IANNSS* blc_annss = nullptr;
    const ZORD::IINSTANCE_TREE* instance_tree = nullptr;
    VEK_IPOSITION* position = nullptr;
    const RTL_TO_BLC_MATCH* match = nullptr;
    VEK_GRID_BOUNDS grid_bounds;
    bool timing = false;
    /// Traces every mux of every occurrence: the same edges in another order, which makes it the cache's yardstick.
    bool no_cache = false;
    /// The database that is still to be filled, or null. The first generation takes it.
    VEK::ITRANSLATE_BUILDER* unfilled_translate = nullptr;
};

/// Borrows `build`, which all routing graphs of one API object share.
std::unique_ptr<VEK::ROUTING_GRAPH> vek_create_routing_graph(VEK_BUILD& build);
