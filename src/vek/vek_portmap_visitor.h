#pragma once

#include <trnvek/h2v_annotations.h>
#include <trnvek/h2v_graph.h>

#include "util/util_portmaps.h"

/// Gives a store that has its specifications the port map of each, by tracing the listed ports of every mux occurrence
/// up to the listed parent around it: inputs to their drivers, other ports to their loads. Overwrites `path`.
void vek_build_portmaps(H2V_IGRAPH* graph, H2V_IANNSS* annotations, H2V_IGRAPH::IHPATH* path,
                        UTIL::IPORTMAPS_BUILDER* portmaps);
