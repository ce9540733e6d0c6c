#pragma once

#include <iosfwd>

#include <trnvek/h2v_graph.h>

/// Reads and writes the graph file that graph.proto describes. The graph must be an H2V_GRAPH, and the format is a
/// UTIL::ISERIALIZABLE::FORMAT.
class H2V_IGRAPH_READWRITE {
public:
    virtual ~H2V_IGRAPH_READWRITE() = default;

    /// Fills an empty graph, and prepares its table for fast lookups. May take more bytes from the stream than the file
    /// has. False, with the graph and its table as they were, if a record is missing or does not parse, if names are
    /// used before the symbol table, or if a module has two bodies. An index or a count that does not fit is an
    /// internal error, or throws std::out_of_range for a symbol or a module.
    virtual bool read(H2V_IGRAPH* graph, std::istream& in, int format) = 0;
    /// False if the stream failed.
    virtual bool write(const H2V_IGRAPH* graph, std::ostream& out, int format) = 0;
};

/// The one object of the process; it holds no state.
H2V_IGRAPH_READWRITE* h2v_get_graph_readwrite();
