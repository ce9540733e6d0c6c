#pragma once

#include <memory>

#include <trnvek/pb/graph.pb.h>

#include "h2v/h2v_serializer.h"

/// Builds the message of one graph file from events. Its symbols are those of the file only after `end_serialize`.
class H2V_IPB_WRITE : public H2V_RTL_ISERIALIZER {
public:
    /// Borrows the empty message to fill, and the table of the events' symbols.
    virtual void set_target(::PB::H2V::GRAPH* graph, const UTIL::SYMBOL_TABLE* table) = 0;
};

std::unique_ptr<H2V_IPB_WRITE> h2v_create_pb_write();
