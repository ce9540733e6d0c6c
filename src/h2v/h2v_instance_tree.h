#pragma once

#include <memory>

#include <trnvek/h2v_instance_tree.h>

/// Throws std::out_of_range if the graph has no module.
std::unique_ptr<H2V_IINSTANCE_PATHS> h2v_create_instance_paths(const H2V_IGRAPH* graph);

/// An internal error if a module contains itself.
std::unique_ptr<H2V_IINSTANCE_TREE> h2v_create_instance_tree(const H2V_IGRAPH* graph, bool port_tree);
