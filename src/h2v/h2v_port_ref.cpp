#include "h2v/h2v_port_ref.h"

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
