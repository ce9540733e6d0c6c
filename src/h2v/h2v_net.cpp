/*
 * Gives a net its ports and pins. The ports of all nets share one vector in the module, where a
 * net holds a run given by its first index and its count, while pins stand in a list of the net's
 * own.
 */
#include "h2v/h2v_net.h"

#include <vector>

#include "h2v/h2v_module.h"

namespace {

template <class LIST>
auto checked_entry(const LIST& list, int index) {
    // The size becomes signed first, so that a negative index is caught as such. For an empty list
    // the message reads "0 ~ -1".
    const int size = static_cast<int>(list.size());
    if (index < 0 || index >= size) TRN_FAIL("Index is out of range 0 ~ %d", size - 1);
    return list[index];
}

}  // namespace

absl::Span<H2V_PORT* const> H2V_NET::get_ports() const {
    // Returns before the parent is touched, so a net without ports can be asked even outside a
    // module.
    if (m_num_ports == 0) return {};
    return absl::MakeConstSpan(own(m_parent)->m_net_ports).subspan(m_first_port, m_num_ports);
}

H2V_PORT* H2V_NET::get_port(int index) const {
    return checked_entry(get_ports(), index);
}

H2V_PORT_REF* H2V_NET::get_portref(int index) const {
    return checked_entry(get_portrefs(), index);
}

H2V_PORT* H2V_NET::add_port(int port) {
    return add_port(static_cast<H2V_PORT*>(m_parent->get_port(port)));
}

H2V_PORT* H2V_NET::add_port(H2V_PORT* port) {
    if (port == nullptr) return port;
    TRN_CHECK_NOT_NULL(m_parent);
    std::vector<H2V_PORT*>& all = own(m_parent)->m_net_ports;
    // The ports of a net stay together: unless they are the last, they move to the end first.
    if (m_first_port + m_num_ports != all.size()) {
        const auto run = all.begin() + m_first_port;
        // Copied out first, because growing the vector may move its storage. With 7 entries and a
        // run of 2 at index 2, the run is repeated at 7 and 8, the new port lands at 9, and slots
        // 2 and 3 belong to no net any more.
        const std::vector<H2V_PORT*> moved(run, run + m_num_ports);
        m_first_port = static_cast<uint32_t>(all.size());
        all.insert(all.end(), moved.begin(), moved.end());
    }
    all.push_back(port);
    ++m_num_ports;
    port->m_net = this;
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
