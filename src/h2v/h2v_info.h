#pragma once

#include <iosfwd>
#include <memory>

#include <trnvek/h2v_graph.h>

/// Prints sizes, one figure to a line.
class H2V_IINFO {
public:
    virtual ~H2V_IINFO() = default;

    /// The figures of its symbol table, then how many elements of each kind it has.
    virtual void print_graph(const H2V_IGRAPH* graph) = 0;
    /// Prepares the table for fast lookups.
    virtual void print_symbol_table(UTIL::SYMBOL_TABLE* table) = 0;
};

/// Borrows the stream.
std::unique_ptr<H2V_IINFO> h2v_create_info(std::ostream* out);
