#pragma once

#include <cstdint>
#include <vector>

#include "vek/vek_routing_graph.h"

/// The modules of a graph, each after all that instantiate it. A module that contains itself is an internal error.
std::vector<H2V_IMODULE*> vek_modules_top_down(const H2V_IGRAPH* graph);

/// How often each module occurs, by module index; one that nothing instantiates occurs once.
std::vector<uint32_t> vek_count_occurrences(const H2V_IGRAPH* graph);
uint32_t vek_count_occurrences(const H2V_IMODULE* module);

/// By module index, whether what is learnt in one occurrence of a module is worth keeping for the next: false for all
/// if the build turns the caches off.
std::vector<bool> vek_repeating_modules(const VEK_BUILD& build);

/// How many muxes have HIPI nodes, spare rows included.
uint32_t vek_count_hipi_mux_occurrences(const VEK_BUILD& build);

/// An estimate of the number of nodes in the routing graph: its muxes and all ports in and on its blocks.
uint32_t vek_count_nodes(const VEK_BUILD& build);
