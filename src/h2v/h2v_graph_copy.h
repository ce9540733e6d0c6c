#pragma once

#include <memory>

#include <trnvek/h2v_graph.h>

/// A graph of the library's own class with the modules, ports, nets, instances and pins of `source`, numbered in its
/// order and sharing its symbol table, which must outlive the copy. What the interface does not show stays behind: the
/// stored edges, and where each element stands in the sources.
std::unique_ptr<H2V_IGRAPH> h2v_copy_graph(const H2V_IGRAPH& source);
