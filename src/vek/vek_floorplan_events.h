#pragma once

#include "util/util_tlblocks.h"
#include "vek/vek_routing_graph.h"
#include "vek/vek_serializer.h"

/// Every module of the BLC graph is a block, except its muxes.
int vek_count_block_modules(const H2V_IGRAPH* blc_graph, H2V_IANNSS* blc_annss);
int vek_count_block_instances(const H2V_IMODULE* module, H2V_IANNSS* blc_annss);

/// Tells `serializer` the whole floorplan: the RTL graph's top module with its top-level blocks, then the blocks of the
/// BLC graph. Enters the uids of the top-level blocks in `tlblocks`, unless that is null.
void vek_serialize_floorplan(const VEK_BUILD& build, UTIL::ITLBLOCKS_BUILDER* tlblocks, VEK_ISERIALIZER& serializer);

/// An internal error, naming the block, if a top-level block that makes nodes has a position outside the grid. A block
/// without a position passes.
void vek_check_block_positions(const VEK_BUILD& build);
