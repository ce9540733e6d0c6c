#pragma once

#include <memory>

#include "h2v/h2v_serializer.h"

class H2V_GRAPH;

/// Builds one graph from events, and numbers the elements of each kind in the order in which they arrive. An event out
/// of order, a count that is not kept, and more elements than identifiers can tell apart are internal errors.
class H2V_IGRAPH_READ : public H2V_RTL_ISERIALIZER {
public:
    /// Borrows the empty graph that the events fill.
    virtual void set_graph(H2V_GRAPH* graph) = 0;
};

std::unique_ptr<H2V_IGRAPH_READ> h2v_create_graph_read();
