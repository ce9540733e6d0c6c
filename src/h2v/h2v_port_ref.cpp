/*
 * Ties a pin to its instance, port and net, keeping the net as an index that is resolved through
 * the instance's parent module.
 */
#include "h2v/h2v_port_ref.h"

#include "h2v/h2v_module.h"

H2V_PORT_REF::H2V_PORT_REF(H2V_ID id, H2V_IPORT* port, H2V_INET* net, H2V_IINSTANCE* instance)
    : m_id(id), m_net(H2V_NO_INDEX), m_instance(instance), m_port(static_cast<H2V_PORT*>(port)) {
    TRN_CHECK_TEXT(instance != nullptr && port != nullptr, "inst && p");
    if (net != nullptr) {
        H2V_MODULE* module = own(own(instance)->get_parent());
        TRN_CHECK_NOT_NULL(module);
        // The index means something only in the instance's own module, so a net of another module
        // is refused.
        TRN_CHECK(own(net)->get_parent() == module);
        m_net = module->get_nets().index_of(net);
    }
}

H2V_INET* H2V_PORT_REF::get_net() const {
    // Looked up anew on each call.
    return m_net != H2V_NO_INDEX ? &own(own(m_instance)->get_parent())->get_nets()[m_net] : nullptr;
}

NS_SYMBOL::SYM H2V_PORT_REF::get_name() const {
    TRN_FAIL("Portref does not have a name!");
}

const H2V_IFILELINE* H2V_PORT_REF::get_fileline() const {
    TRN_FAIL("Portref does fileline!");
}
