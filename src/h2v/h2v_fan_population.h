#pragma once

#include <trnvek/h2v_annotations.h>

/// Replaces the fan lists inside every module that is neither a primitive nor a mux by what its nets say.
void h2v_populate_fans(const H2V_IGRAPH* graph, H2V_IANNSS* annotations);
