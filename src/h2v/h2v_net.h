#pragma once

#include <absl/types/span.h>

#include "h2v/h2v_port_ref.h"
#include "h2v/h2v_short_list.h"

class H2V_NET final : public H2V_ELEMENT<H2V_INET> {
public:
    H2V_NET(H2V_ID id, NS_SYMBOL::SYM name, const H2V_FILELINE& fileline = {}) : H2V_ELEMENT(id, name, fileline) {}

    void accept_enter(TRN_IVISITOR& visitor) override { visitor.enter_net(this); }
    void accept_leave(TRN_IVISITOR& visitor) override { visitor.leave_net(this); }

    H2V_IMODULE* get_parent() const override { return m_parent; }
    uint32_t get_num_ports() const override { return m_num_ports; }
    uint32_t get_num_portrefs() const override { return static_cast<uint32_t>(m_portrefs.get().size()); }
    H2V_PORT* get_port(int index) const override;
    H2V_PORT_REF* get_portref(int index) const override;

    /// Lasts until the next port is added to a net of the module.
    absl::Span<H2V_PORT* const> get_ports() const;
    /// Lasts until the next pin is added to the net.
    absl::Span<H2V_PORT_REF* const> get_portrefs() const { return m_portrefs.get(); }

    void set_name(NS_SYMBOL::SYM name) { rename(name); }

    /// These need the net to be in its module. A port on several nets answers with the last; a null one is ignored.
    H2V_PORT* add_port(int port);
    H2V_PORT* add_port(H2V_PORT* port);
    void add_portref(H2V_PORT_REF* pr);
    void add_portref(int instance, int portref);
    /// Gives the instance a pin without an identifier on this net; does nothing unless both are given.
    void bind_instance(H2V_INSTANCE* instance, H2V_PORT* port);

private:
    friend class H2V_MODULE;

    H2V_IMODULE* m_parent = nullptr;
    // Where the net's ports stand among those of all nets of the module. Nearly no net of a device has one, so a list
    // of its own would mostly stay empty.
    uint32_t m_first_port = 0;
    uint32_t m_num_ports = 0;
    // Nearly every net of a device has one pin or two.
    H2V_SHORT_LIST<H2V_PORT_REF*, 2> m_portrefs;
};
