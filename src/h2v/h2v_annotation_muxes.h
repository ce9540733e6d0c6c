#pragma once

#include <trnvek/h2v_annotations.h>
#include <trnvek/pb/mux.pb.h>

/// Applies each description with its place in the document as its mux index, and makes the graph's names printable.
void h2v_apply_mux_descriptions(H2V_IGRAPH* graph, H2V_IANNSS* annotations, const PB::MUX_DESCRIPTIONS& document);
