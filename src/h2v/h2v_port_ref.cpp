#include "h2v/h2v_port_ref.h"

H2V_PORT_REF::H2V_PORT_REF(H2V_ID id, const H2V_IMODULE* parent, int port, uint32_t net, int instance) : m_id(id) {
    TRN_CHECK_TEXT(parent != nullptr, "parent && m_instance && m_port");
    m_instance = parent->get_instance(instance);
    m_net = net != H2V_NO_INDEX ? parent->get_net(static_cast<int>(net)) : nullptr;
    m_port = static_cast<H2V_PORT*>(m_instance->get_module()->get_port(port));
}

H2V_PORT_REF::H2V_PORT_REF(H2V_ID id, H2V_IPORT* port, H2V_INET* net, H2V_IINSTANCE* instance)
    : m_id(id), m_instance(instance), m_net(net), m_port(static_cast<H2V_PORT*>(port)) {
    TRN_CHECK_TEXT(instance != nullptr && port != nullptr, "inst && p");
}

NS_SYMBOL::SYM H2V_PORT_REF::get_name() const {
    TRN_FAIL("Portref does not have a name!");
}

const H2V_IFILELINE* H2V_PORT_REF::get_fileline() const {
    TRN_FAIL("Portref does fileline!");
}
