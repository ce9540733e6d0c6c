#pragma once

#include <trnvek/h2v_annotations.h>
#include <trnvek/h2v_graph.h>
#include <trnvek/pb/mux.pb.h>

#include "vek/vek_translate_builder.h"

/// Appends the types of the core routing that every device has, and enters their names into the table.
void vek_build_gid_types(UTIL::SYMBOL_TABLE* rtl_symbols, UTIL::GLOBAL_GID_TYPES& types);

/// The description of each mux index that a module has, taken from the first module that has it, and a line on standard
/// output for each unused index below the highest. Unless `translate` is null, also tells its TL blocks about every mux
/// module. A mux module without a mux index is an internal error.
UTIL::MUX_DESCRIPTION_MAP vek_build_mux_descriptions(const H2V_IGRAPH* rtl_graph, H2V_IANNSS* rtl_annss,
                                                     VEK::ITRANSLATE_BUILDER* translate);

/// Copies the ends of the module's paths into a description that has none, and `is_template` from the last argument.
void vek_fill_mux_description(PB::MUX_DESCRIPTION& mux, const PB::ZORD_MODULE& module);
void vek_fill_mux_description(PB::MUX_DESCRIPTION& mux, const PB::ZORD_MODULE& module,
                              const PB::ZORD_INSTANCE& instance);
