#pragma once

#include <memory>

#include <trnvek/h2v_graph.h>

/// The modules of `first`, each with the instances of its partner if it has one, and behind them the modules of
/// `second` that are nobody's partner. A partner's name and its instances lead to the first module that it matches.
///
/// The graph has only modules, instances and ports. Asking it for nets, pins, references, its symbol table or any view
/// but an instance tree gives null; asking for identifiers or for the number of nets or references is an internal
/// error. Visitors get the elements of the two graphs, which it borrows.
std::unique_ptr<H2V_IGRAPH> h2v_create_hybrid_graph(const H2V_IGRAPH* first, const H2V_IGRAPH* second,
                                                    const H2V_IMODULE_MATCH* match);
