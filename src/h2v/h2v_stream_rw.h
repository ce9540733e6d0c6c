#pragma once

#include <iosfwd>
#include <memory>

#include <google/protobuf/arena.h>

#include <trnvek/pb/graph.pb.h>

/// In this file any format but PB_BIN means text.

/// An object record, which the reader parses into an arena of its own. Whoever takes the arena may change the object.
struct H2V_OBJECT_RECORD {
    std::unique_ptr<google::protobuf::Arena> arena;
    ::PB::H2V::GRAPH_OBJ* object = nullptr;
};

/// Takes the records of a graph file one by one, each lent for the call. False refuses the file.
class H2V_IRECORD_SINK {
public:
    virtual ~H2V_IRECORD_SINK() = default;

    /// The sink may take the arena, and with it the object, so that a large symbol table is not copied.
    virtual bool add_object(H2V_OBJECT_RECORD& record) = 0;
    /// These follow the object that is their header.
    virtual bool add_def(const ::PB::H2V::MODULE_DEF& def) = 0;
    /// A large body comes in several parts, which give the whole when they are merged.
    virtual void begin_body() = 0;
    virtual void add_to_body(const ::PB::H2V::MODULE_BODY& part) = 0;
    virtual bool end_body() = 0;
};

/// Reads up to the terminator, and holds one record at a time. False at the first that is missing, bad or refused.
bool h2v_read_graph_records(std::istream& in, int format, H2V_IRECORD_SINK& sink);

/// Moves a graph file between a stream and one message, in which the headers hold their definitions and bodies.
class H2V_ISTREAM_RW {
public:
    virtual ~H2V_ISTREAM_RW() = default;

    /// Appends to `graph`; after a failure it holds the records that were read.
    virtual bool read(std::istream& in, ::PB::H2V::GRAPH* graph, int format) = 0;
    /// An internal error unless the last object is a terminator.
    virtual bool write(const ::PB::H2V::GRAPH& graph, std::ostream& out, int format) = 0;
};

std::unique_ptr<H2V_ISTREAM_RW> h2v_create_stream_rw();
