/*
 * Small adapters that present a port, a node and an edge through the host's routing graph
 * interfaces. A generator builds a node around a port, sets its wire and RE index as needed, and
 * hands it to the builder, which returns the id that edges then use. Ports and nodes refer to
 * graph objects, records and paths held elsewhere, so those must stay in place while the adapters
 * are in use.
 */
#pragma once

#include <iosfwd>

#include <trnvek/vek_routing_graph.h>

#include "h2v/h2v_instance_stack.h"
#include "vek/vek_routing_graph.h"

/// What the generators show to the host's builder. All of it is borrowed from the walk.

using VEK_NODE_TYPE = PB::MUX_DESCRIPTION_MUXTYPE;

class UNIQUE_PORT_IMPL final : public VEK::ROUTING_GRAPH::UNIQUE_PORT {
public:
    // The address of `block` is kept, so a temporary record must not be passed. Ports of muxes and
    // inserted ports leave the logical name at its default.
    UNIQUE_PORT_IMPL(const H2V_IPORT* port, const PB::ZORD_MODULE& block, NS_SYMBOL::SYM logical_name = {})
        : m_port(port), m_block(&block), m_logical_name(logical_name) {}

    const H2V_IINSTANCE* get_instance() const override;
    int32_t get_direction() const override { return static_cast<int32_t>(m_port->get_direction()); }
    NS_SYMBOL::SYM get_logical_name() const override { return m_logical_name; }
    NS_SYMBOL::SYM get_block_name() const override { return NS_SYMBOL::SYM(m_block->logical_name()); }
    NS_SYMBOL::SYM get_port_name() const override { return m_port->get_name(); }
    NS_SYMBOL::SYM get_module_name() const override { return m_port->get_parent()->get_name(); }

private:
    const H2V_IPORT* m_port;
    // A pointer, since a reference member would rule out the assignment that NODE_IMPL::set_port
    // makes.
    const PB::ZORD_MODULE* m_block;
    NS_SYMBOL::SYM m_logical_name;
};

class NODE_IMPL final : public VEK::ROUTING_GRAPH::NODE {
public:
    /// A node that is no wire, in the cell of the block or mux that it belongs to.
    NODE_IMPL(const VEK_GRID_BOUNDS& bounds, H2V_INSTANCE_SPAN instances, UNIQUE_PORT_IMPL port, VEK_NODE_TYPE type,
              VEK::LOCATION origin)
        : m_bounds(bounds), m_instances(instances), m_port(std::move(port)), m_type(type), m_origin(origin) {}

    // Direction and length can move the result of get_location, so this must come before any use
    // of it, such as choosing the RE index by location.
    void set_wire(PB::ZORD_NET_DIRECTION direction, int32_t length) {
        m_direction = direction;
        m_length = length;
    }
    void set_re_index(int32_t re_index) { m_re_index = re_index; }
    /// Makes this the node of another port of the same instance, in the same cell.
    void set_port(const UNIQUE_PORT_IMPL& port, VEK_NODE_TYPE type) {
        // The RE index stays that of the previous port until set_re_index replaces it.
        m_port = port;
        m_type = type;
    }

    CATEGORY get_category() const override;
    VEK_NODE_TYPE get_type() const override;
    PB::ZORD_NET_DIRECTION get_direction() const override { return m_direction; }
    NS_SYMBOL::SYM get_block_name() const override;
    int32_t get_re_index() const override { return m_re_index; }
    int32_t get_length() const override { return m_length; }
    int32_t get_clipped_length() const override;
    // A wire that runs left or down is placed at its far end: LEFT from x = 50 with length 4 gives
    // 46, and from x = 3 with x_min = 0 and length 10 it stops at 0. RIGHT and UP wires stay at
    // their origin, except for LL to the right, which moves one cell over.
    VEK::LOCATION get_location() const override {
        VEK::LOCATION location = m_origin;
        if (m_type == PB::MUX_DESCRIPTION::LL && m_direction == PB::ZORD_NET::RIGHT) {
            // At x_max there is no further cell in the grid, and adding one to INT32_MAX would
            // overflow.
            if (location.x != m_bounds.x_max && location.x != INT32_MAX) ++location.x;
        } else if (m_length >= 1 && m_direction == PB::ZORD_NET::LEFT) {
            location.x -= get_clipped_length();
        } else if (m_length >= 1 && m_direction == PB::ZORD_NET::DOWN) {
            location.y -= get_clipped_length();
        }
        return location;
    }
    const UNIQUE_PORT_IMPL& get_port() const override { return m_port; }

    /// Prints "/a/b:port".
    friend std::ostream& operator<<(std::ostream& out, const NODE_IMPL& node);

private:
    const VEK_GRID_BOUNDS& m_bounds;
    // A view of the caller's path, so changing or resizing that path changes or invalidates what
    // the node prints.
    H2V_INSTANCE_SPAN m_instances;
    UNIQUE_PORT_IMPL m_port;
    VEK_NODE_TYPE m_type;
    VEK::LOCATION m_origin;
    // Until set_wire is called, there is no direction, and get_location gives the plain origin.
    PB::ZORD_NET_DIRECTION m_direction = PB::ZORD_NET::NO_DIR;
    int32_t m_length = NO_LENGTH;
    int32_t m_re_index = 0;
};

// Refers to its ends by id alone, so it doesn't need the node objects, which may be gone by the
// time it is made.
class EDGE_IMPL final : public VEK::ROUTING_GRAPH::EDGE {
public:
    EDGE_IMPL(VEK::NODE_ID from, VEK::NODE_ID to, bool traced) : m_from(from), m_to(to), m_traced(traced) {}

    VEK::NODE_ID get_from() const override { return m_from; }
    VEK::NODE_ID get_to() const override { return m_to; }
    uint32_t get_tag() const override { return 0; }
    bool is_traced() const override { return m_traced; }

private:
    VEK::NODE_ID m_from;
    VEK::NODE_ID m_to;
    bool m_traced;
};
