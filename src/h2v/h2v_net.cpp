#include "h2v/h2v_net.h"

#include "h2v/h2v_instance.h"

namespace {

template <class LIST>
auto checked_entry(const LIST& list, int index) {
    const int size = static_cast<int>(list.size());
    if (index < 0 || index >= size) TRN_FAIL("Index is out of range 0 ~ %d", size - 1);
    return list[index];
}

}  // namespace

H2V_PORT* H2V_NET::get_port(int index) const {
    return checked_entry(m_ports, index);
}

H2V_PORT_REF* H2V_NET::get_portref(int index) const {
    return checked_entry(m_portrefs, index);
}

H2V_PORT* H2V_NET::add_port(int port) {
    return add_port(static_cast<H2V_PORT*>(m_parent->get_port(port)));
}

H2V_PORT* H2V_NET::add_port(H2V_PORT* port) {
    if (port != nullptr) {
        m_ports.push_back(port);
        port->m_net = this;
    }
    return port;
}

void H2V_NET::add_portref(H2V_PORT_REF* pr) {
    TRN_CHECK(pr);
    m_portrefs.push_back(pr);
}

void H2V_NET::add_portref(int instance, int portref) {
    add_portref(static_cast<H2V_PORT_REF*>(m_parent->get_instance(instance)->get_portref(portref)));
}

void H2V_NET::bind_instance(H2V_INSTANCE* instance, H2V_PORT* port) {
    if (instance != nullptr) instance->bind(port, this, H2V_ID(H2V_NO_INDEX));
}
