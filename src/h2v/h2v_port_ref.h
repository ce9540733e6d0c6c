#pragma once

#include "h2v/h2v_port.h"

class H2V_PORT_REF final : public H2V_IPORT_REF, public H2V_FANS {
public:
    H2V_PORT_REF(H2V_ID id, H2V_IPORT* port, H2V_INET* net, H2V_IINSTANCE* instance);

    void accept_enter(TRN_IVISITOR& visitor) override { visitor.enter_portref(this); }
    void accept_leave(TRN_IVISITOR& visitor) override { visitor.leave_portref(this); }
    H2V_ID get_id() const override { return m_id; }
    NS_SYMBOL::SYM get_name() const override;
    const H2V_IFILELINE* get_fileline() const override;

    H2V_PORT* get_port() const override { return m_port; }
    H2V_INET* get_net() const override;
    H2V_IINSTANCE* get_instance() const override { return m_instance; }
    bool is_input() const override { return m_port->is_input(); }
    bool is_output() const override { return m_port->is_output(); }
    bool is_inout() const override { return m_port->is_inout(); }

private:
    H2V_ID m_id;
    // The index of the net among those of the instance's module, or H2V_NO_INDEX: it takes half the room of a pointer,
    // and nearly every pin of a device is one of millions.
    uint32_t m_net;
    H2V_IINSTANCE* m_instance;
    H2V_PORT* m_port;
};
