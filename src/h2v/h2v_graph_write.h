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

/// Whether the source locations of the elements go along; they are left out where their file table does not.
enum class H2V_FILELINES { KEPT, LEFT_OUT };

/// The events of one module's definition, its nets and its instances, read through the graph's interfaces.
void h2v_write_def(const H2V_IMODULE& module, bool is_unused_nonprimitive, H2V_FILELINES filelines,
                   H2V_RTL_ISERIALIZER& out);
void h2v_write_nets(const H2V_IMODULE& module, H2V_FILELINES filelines, H2V_RTL_ISERIALIZER& out);
void h2v_write_instances(const H2V_IMODULE& module, H2V_FILELINES filelines, H2V_RTL_ISERIALIZER& out);
