/*
 * Fills a module's lists and keeps the name maps in step with them. The maps lead from a name to
 * an index in the list, and an added instance is also noted with its master, which links the two
 * modules both ways.
 */
#include "h2v/h2v_module.h"

#include "util/util_maps.h"

H2V_MODULE::H2V_MODULE(NS_SYMBOL::SYM name, uint32_t primitive_type, H2V_ID id, const H2V_FILELINE& fileline,
                       bool unused_nonprimitive)
    : H2V_ELEMENT(id, name, fileline), m_primitive_type(primitive_type), m_unused_nonprimitive(unused_nonprimitive) {}

void H2V_MODULE::fail_out_of_range(const char* kind, int index, size_t size) const {
    // The size is cast before the subtraction, so an empty list reports 0 ~ -1 and not a huge
    // number.
    TRN_FAIL("%s index %d is out of range (0 ~ %d) for module %s", kind, index, static_cast<int>(size) - 1,
             get_name().str());
}

H2V_PORT* H2V_MODULE::lookup_port(NS_SYMBOL::SYM name) const {
    const UTIL::PORT_INDEX index = UTIL::find_or(m_port_indexes, name, H2V_NO_INDEX);
    return index != H2V_NO_INDEX ? &m_ports[index] : nullptr;
}

UTIL::INSTANCE_INDEX H2V_MODULE::lookup_instance_index(NS_SYMBOL::SYM name) const {
    return UTIL::find_or(m_instance_indexes, name, H2V_NO_INDEX);
}

H2V_INSTANCE* H2V_MODULE::lookup_instance(NS_SYMBOL::SYM name) const {
    const UTIL::INSTANCE_INDEX index = lookup_instance_index(name);
    return index != H2V_NO_INDEX ? &m_instances[index] : nullptr;
}

H2V_PORT* H2V_MODULE::add_port(H2V_PORT p) {
    TRN_CHECK(!p.get_parent());
    TRN_CHECK(p.get_name().is_known());
    p.m_parent = this;
    // The size before the add is the index that the port is about to get: 2 if there are 2
    // already. When the name is taken, both ports stay and lookups find the later.
    p.m_index = m_port_indexes[p.get_name()] = m_ports.size();
    return &m_ports.add(std::move(p));
}

H2V_NET* H2V_MODULE::add_net(H2V_NET n) {
    TRN_CHECK(!n.get_parent());
    TRN_CHECK(n.get_name().is_known());
    n.m_parent = this;
    return &m_nets.add(std::move(n));
}

H2V_INSTANCE* H2V_MODULE::add_instance(H2V_INSTANCE inst) {
    TRN_CHECK(!inst.get_parent());
    inst.m_parent = this;
    inst.m_index = m_instance_indexes[inst.get_name()] = m_instances.size();
    // The master must be given the address of the stored instance, because `inst` is gone after
    // this call.
    H2V_INSTANCE* added = &m_instances.add(std::move(inst));
    own(added->get_module())->add_reference(added);
    return added;
}

void H2V_MODULE::reserve_ports(size_t count) {
    m_ports.reserve(count);
    m_port_indexes.reserve(count);
}

void H2V_MODULE::reserve_instances(size_t count) {
    m_instances.reserve(count);
    m_instance_indexes.reserve(count);
}

void H2V_MODULE::add_reference(H2V_INSTANCE* instance) {
    if (instance != nullptr) m_references.push_back(instance);
}
