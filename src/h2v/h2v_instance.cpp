#include "h2v/h2v_instance.h"

#include <algorithm>
#include <numeric>

#include "h2v/h2v_module.h"
#include "util/util_maps.h"

namespace {

// Without a limit, many instances of a wide module, each with one pin, would take memory by the square of their file.
constexpr size_t MAPPED_PORTS_PER_PIN = 64;

}  // namespace

H2V_INSTANCE::H2V_INSTANCE(NS_SYMBOL::SYM name, H2V_IMODULE* master, H2V_ID id, const H2V_FILELINE& fileline,
                           size_t portref_capacity)
    : H2V_ELEMENT(id, name, fileline), m_module(master) {
    m_portrefs.reserve(portref_capacity);
}

H2V_PORT_REF* H2V_INSTANCE::lookup_portref(const H2V_IPORT* port) const {
    if (m_portrefs.empty()) return nullptr;
    const UTIL::PORT_INDEX index = port->get_index();
    const uint32_t n_ports = m_module->get_num_ports();
    if (index >= n_ports) {
        TRN_FAIL("port %s index %d is out of range of 0 ~ %d on instance %s of module %s", port->get_name().str(),
                 static_cast<int>(index), static_cast<int>(n_ports) - 1, get_name().str(), m_module->get_name().str());
    }
    return find_portref(index);
}

void H2V_INSTANCE::connect(int port, uint32_t net, H2V_ID id) {
    if (port < 0) throw std::out_of_range("negative port index on an instance");
    const int n_ports = static_cast<int>(m_module->get_num_ports());
    if (port >= n_ports) {
        TRN_FAIL("referencing index %d out of range 0 ~ %lu on instance %s of module %s in module %s", port,
                 static_cast<size_t>(n_ports) - 1, get_name().str(), m_module->get_name().str(),
                 m_parent->get_name().str());
    }
    TRN_CHECK_TEXT(m_parent != nullptr, "parent && m_instance && m_port");
    H2V_NET* connected = net != H2V_NO_INDEX ? own(m_parent)->get_net(static_cast<int>(net)) : nullptr;
    // A port's index is its place in the master's list, and the port itself need not be read, which would take a
    // trip to memory for each pin of a wide master.
    map_pin(static_cast<UTIL::PORT_INDEX>(port));
    H2V_PORT_REF* pin = &m_portrefs.emplace(id, own(m_module)->get_port(port), connected, this);
    if (connected != nullptr) connected->add_portref(pin);
}

void H2V_INSTANCE::bind(H2V_PORT* p, H2V_NET* net, H2V_ID id) {
    if (p == nullptr || net == nullptr) return;
    TRN_CHECK(p->get_parent() == m_module);
    net->add_portref(add_portref(H2V_PORT_REF(id, p, net, this)));
}

H2V_PORT_REF* H2V_INSTANCE::add_portref(const H2V_PORT_REF& portref) {
    const UTIL::PORT_INDEX port = portref.get_port()->get_index();
    if (port >= m_module->get_num_ports()) throw std::out_of_range("the pin's port is not one of the master");

    map_pin(port);
    return &m_portrefs.add(portref);
}

void H2V_INSTANCE::map_pin(UTIL::PORT_INDEX port) {
    if (port != m_portrefs.size() || !m_port_map.empty()) map_port(port, m_portrefs.size());
}

void H2V_INSTANCE::map_port(UTIL::PORT_INDEX port, uint32_t pin) {
    if (m_port_map.empty()) {
        // Pins that leave port order once seldom return to it, and those of a wide master often reach one port further
        // each time. So the map takes at once all the room that it may have.
        m_port_map.resize(std::min<size_t>(m_module->get_num_ports(),
                                           MAPPED_PORTS_PER_PIN * std::max<size_t>(m_portrefs.capacity(), 1)),
                          H2V_NO_INDEX);
        std::iota(m_port_map.begin(), m_port_map.begin() + pin, 0);
    }
    if (port < m_port_map.size()) {
        m_port_map[port] = pin;
        return;
    }
    if (!m_far_ports) m_far_ports = std::make_unique<decltype(m_far_ports)::element_type>();
    (*m_far_ports)[port] = pin;
}

uint32_t H2V_INSTANCE::find_far(UTIL::PORT_INDEX port) const {
    return m_far_ports ? UTIL::find_or(*m_far_ports, port, H2V_NO_INDEX) : H2V_NO_INDEX;
}
