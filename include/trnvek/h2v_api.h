#pragma once

#include <cstdint>
#include <iosfwd>

#include <trnvek/export.h>
#include <trnvek/h2v_annotations.h>
#include <trnvek/h2v_graph.h>

/// Creates, reads and writes graphs and their annotations. A build gets its inputs through it, and a host may hand in
/// an implementation of its own. The library only borrows that, and nobody deletes one through this interface.
class TARNELO_API {
public:
    /// How the records of a stream are stored. FORMAT_BIN, like any code not listed, is an internal error.
    enum FORMAT : uint32_t { FORMAT_BIN = 0, FORMAT_PB = 1, FORMAT_PB_TXT = 2 };

    virtual const char* get_version() const = 0;

    /// An empty graph that the caller owns. It borrows the table, or takes a new one from the registry if that is null.
    virtual H2V_IGRAPH* create_graph(UTIL::SYMBOL_TABLE* symbol_table) = 0;
    virtual UTIL::SYMBOL_TABLE* get_symbol_table(const H2V_IGRAPH* graph) = 0;
    virtual bool read_graph(H2V_IGRAPH* graph, std::istream& in, uint32_t format) = 0;
    virtual bool write_graph(H2V_IGRAPH* graph, std::ostream& out, uint32_t format) = 0;

    /// A set without types, sized for the graph as it is now. The caller owns it, and deletes it before the graph.
    virtual H2V_IANNSS* create_annotations(H2V_IGRAPH* graph) = 0;
    /// These take only sets that this implementation created. A set is read at most once, and before it is written.
    virtual bool write_annotations(H2V_IANNSS* annotations, std::ostream& out, uint32_t format) = 0;
    virtual bool read_annotations(H2V_IANNSS* annotations, std::istream& in, uint32_t format) = 0;

protected:
    ~TARNELO_API() = default;
};

/// The built-in implementation, which the caller releases with `h2v_delete_tarnelo_api`. What it creates may outlive
/// it.
TRNVEK_EXPORT TARNELO_API* h2v_create_tarnelo_api();
/// Takes only a result of `h2v_create_tarnelo_api`, or null.
TRNVEK_EXPORT void h2v_delete_tarnelo_api(TARNELO_API* api);
