#pragma once

#include <iosfwd>

#include <trnvek/h2v_graph.h>

/// Compares two H2V_GRAPHs element by element: identifiers, names, locations, primitive types, port directions,
/// instance masters, connections, the fan lists of ports and pins (as sets of ends), and the file names. Names are
/// equal only if the graphs share their symbol table. At the first difference it prints one line and gives false. That
/// line may leave `out` switched to hexadecimal.
bool h2v_compare_graphs(const H2V_IGRAPH* first, const H2V_IGRAPH* second, std::ostream& out);
