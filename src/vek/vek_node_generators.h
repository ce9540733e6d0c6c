#pragma once

#include "vek/vek_generation.h"

/// The three passes that make the nodes. They must run in this order: each reads the merge types and the merged mux
/// outputs that the earlier ones leave.

/// A node for every routing element among the ports of the blocks and of everything inside them.
void vek_generate_block_nodes(VEK_GENERATION& generation);

/// A node for every inserted routing element of a top-level block.
void vek_generate_inserted_nodes(VEK_GENERATION& generation);

/// A node for every primary output of a mux, unless it merges into one of the nodes above, and the HIPI nodes.
void vek_generate_mux_nodes(VEK_GENERATION& generation);
