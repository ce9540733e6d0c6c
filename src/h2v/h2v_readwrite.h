#pragma once

#include <iosfwd>

#include <trnvek/h2v_graph.h>

class H2V_IGRAPH_READ;
class H2V_IGRAPH_WRITE;
class H2V_IPB_READ;
class H2V_IPB_WRITE;
class H2V_ISTREAM_RW;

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

/// Makes the stages between a graph, its events, its records and a stream. The caller owns each, for one read or write.
class H2V_IREADWRITE {
public:
    virtual ~H2V_IREADWRITE() = default;

    virtual H2V_IGRAPH_WRITE* create_graph_write() const = 0;
    virtual H2V_IGRAPH_READ* create_graph_read() const = 0;
    virtual H2V_IPB_WRITE* create_pb_write() const = 0;
    virtual H2V_IPB_READ* create_pb_read() const = 0;
    virtual H2V_ISTREAM_RW* create_stream_rw() const = 0;
};

/// The process has one of each; they hold no state.
H2V_IGRAPH_READWRITE* h2v_get_graph_readwrite();
H2V_IREADWRITE* h2v_get_readwrite();
