/*
 * Defines a module's port, which holds its direction and its place in the module and on a net. It
 * has no public setters for index, parent or net: the module and net classes reach them as
 * friends.
 */
#pragma once

#include "h2v/h2v_element.h"
#include "h2v/h2v_fan.h"

class H2V_PORT final : public H2V_ELEMENT<H2V_IPORT>, public H2V_FANS {
public:
    H2V_PORT(H2V_ID id, NS_SYMBOL::SYM name, uint32_t direction, const H2V_FILELINE& fileline = {})
        : H2V_ELEMENT(id, name, fileline), m_direction(direction) {}

    void accept_enter(TRN_IVISITOR& visitor) override { visitor.enter_port(this); }
    void accept_leave(TRN_IVISITOR& visitor) override { visitor.leave_port(this); }

    H2V_IMODULE* get_parent() const override { return m_parent; }
    UTIL::PORT_INDEX get_index() const override { return m_index; }
    H2V_INET* get_net() const override { return m_net; }
    uint32_t get_direction() const override { return m_direction; }
    // A direction that equals none of the three constants makes all three tests false.
    bool is_input() const override { return m_direction == DIRECTION::INPUT; }
    bool is_output() const override { return m_direction == DIRECTION::OUTPUT; }
    bool is_inout() const override { return m_direction == DIRECTION::INOUT; }

    /// The module goes on finding the port under its old name.
    void set_name(NS_SYMBOL::SYM name) { rename(name); }

private:
    friend class H2V_MODULE;
    friend class H2V_NET;

    uint32_t m_direction;
    UTIL::PORT_INDEX m_index = H2V_NO_INDEX;
    H2V_IMODULE* m_parent = nullptr;
    // Null until a net adds the port; each further net that adds it overwrites this.
    H2V_INET* m_net = nullptr;
};
