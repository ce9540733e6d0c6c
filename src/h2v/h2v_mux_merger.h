#pragma once

#include <trnvek/h2v_graph.h>
#include <trnvek/pb/mux.pb.h>

/// Appends one description for each module of the graph that wraps two stages of the document's muxes.
void h2v_merge_multistage_muxes(H2V_IGRAPH* graph, PB::MUX_DESCRIPTIONS& document);
