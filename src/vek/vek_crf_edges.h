#pragma once

#include "vek/vek_generation.h"

/// All CRF edges, in their order: in the order of a walk over the muxes, the edges from whatever drives an input of a
/// mux to the node that stands for its output, one for each driver and each path, and those that the cache replays on
/// entering an instance; then the edges that the mux nodes found; then those of the inserted elements. With a translate
/// database, those through a mux, but for HIPI paths, then go into its edge cache, before the inserted elements' edges.
void vek_generate_crf_edges(VEK_GENERATION& generation);
