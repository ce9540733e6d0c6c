#pragma once

#include "vek/vek_generation.h"
#include "vek/vek_replay_cache.h"

/// All CRF edges, in their order: in the order of a walk over the muxes, the edges from whatever drives an input of a
/// mux to the node that stands for its output, one for each driver and each path, and those that the cache replays on
/// entering an instance; then the edges that the mux nodes found; then those of the inserted elements. With a translate
/// database, gives those through a mux, but for HIPI paths, for `vek_store_database_edges`; else nothing.
VEK_DATABASE_EDGES vek_generate_crf_edges(VEK_GENERATION& generation);

/// Enters the edges in the database's edge cache, numbered in its RTL hierarchy instead of the `hybrid` one.
void vek_store_database_edges(const VEK_DATABASE_EDGES& edges, const UTIL::IHIERARCHY& hybrid,
                              VEK::ITRANSLATE_BUILDER& translate);
