#pragma once

#include "vek/vek_generation.h"

/// Tells the translate database, for every primary output of a mux, which routing elements lie on its net: the output
/// is their driver, and they are its aliases.
void vek_remap_nodes(VEK_GENERATION& generation);
