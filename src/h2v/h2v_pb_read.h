#pragma once

#include <iosfwd>
#include <memory>

#include <trnvek/pb/graph.pb.h>

#include "h2v/h2v_serializer.h"

/// Turns the records of a graph file into events, and enters their names into `table`.
/// A file that uses a name before its symbol table, or gives a module two bodies, is refused: the result is false,
/// without an event or a new name. A symbol beyond the file's table throws std::out_of_range.
class H2V_IPB_READ {
public:
    virtual ~H2V_IPB_READ() = default;

    /// Stops at the first terminator. Without one it replays all there is, and gives false.
    virtual bool read(const ::PB::H2V::GRAPH& graph, UTIL::SYMBOL_TABLE* table, H2V_RTL_ISERIALIZER* consumer) = 0;
    /// The same from a stream, which never stands in memory as messages. Unless all of it reads, it is refused.
    virtual bool read_stream(std::istream& in, int format, UTIL::SYMBOL_TABLE* table,
                             H2V_RTL_ISERIALIZER* consumer) = 0;
};

std::unique_ptr<H2V_IPB_READ> h2v_create_pb_read();
