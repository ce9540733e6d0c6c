/*
 * Answers the questions about a node that depend on its type, direction and grid bounds. The
 * category follows from the type and decides what else may be asked: get_type is for core routing
 * alone, and get_block_name for everything else.
 */
#include "vek/vek_node.h"

#include <algorithm>
#include <ostream>

#include "util/util_error.h"

const H2V_IINSTANCE* UNIQUE_PORT_IMPL::get_instance() const {
    TRN_FAIL("Feature not supported!");
}

NODE_IMPL::CATEGORY NODE_IMPL::get_category() const {
    switch (m_type) {
        case PB::MUX_DESCRIPTION::ATOM_INPUT:
        case PB::MUX_DESCRIPTION::ATOM_OUTPUT: return ATOM_PORT;
        case PB::MUX_DESCRIPTION::BLOCK_PORT: return BLOCK_PORT;
        case PB::MUX_DESCRIPTION::BLC_INTERNAL_RE: return BLOCK_INTERNAL_RE;
        // Every type not listed above counts as core routing, so a new block-side type needs a
        // case here, or get_block_name will fail for it.
        default: return CORE_RE;
    }
}

VEK_NODE_TYPE NODE_IMPL::get_type() const {
    TRN_CHECK_TEXT(get_category() == CORE_RE, "Can't query node type on block port REs!");
    return m_type;
}

NS_SYMBOL::SYM NODE_IMPL::get_block_name() const {
    TRN_CHECK_TEXT(get_category() != CORE_RE, "Can't query block name on core routing REs!");
    return m_port.get_block_name();
}

int32_t NODE_IMPL::get_clipped_length() const {
    if (m_length < 1) return m_length;
    const auto room_between = [&](int64_t low, int64_t high) {
        // A RIGHT wire of length 10 from x = 95 with x_max = 99 gets min(10, 4) = 4. The 64-bit
        // difference can't overflow, however far apart the coordinates lie.
        return static_cast<int32_t>(std::min<int64_t>(m_length, high - low));
    };
    switch (m_direction) {
        case PB::ZORD_NET::LEFT: return room_between(m_bounds.x_min, m_origin.x);
        case PB::ZORD_NET::RIGHT: return room_between(m_origin.x, m_bounds.x_max);
        case PB::ZORD_NET::DOWN: return room_between(m_bounds.y_min, m_origin.y);
        case PB::ZORD_NET::UP: return room_between(m_origin.y, m_bounds.y_max);
        default: return m_length;
    }
}

std::ostream& operator<<(std::ostream& out, const NODE_IMPL& node) {
    return h2v_print_instances(out, node.m_instances) << ':' << node.m_port.get_port_name();
}
