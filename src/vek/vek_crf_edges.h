#pragma once

#include "vek/vek_generation.h"

/// The edges from whatever drives an input of a mux to the node that stands for its output: one for each driver and
/// each path of the mux. With a translate database, all but those of HIPI paths also go into its edge cache.
void vek_generate_crf_edges(VEK_GENERATION& generation);
