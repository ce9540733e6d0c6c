#pragma once

#include <memory>

#include "h2v/h2v_serializer.h"

/// Turns an H2V_GRAPH into events. Each connection of the fan lists makes one edge, though both its ends list it.
class H2V_IGRAPH_WRITE {
public:
    virtual ~H2V_IGRAPH_WRITE() = default;

    virtual bool write(const H2V_IGRAPH* graph, H2V_RTL_ISERIALIZER* consumer) = 0;
};

std::unique_ptr<H2V_IGRAPH_WRITE> h2v_create_graph_write();
