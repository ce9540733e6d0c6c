/*
 * Defines the module of the library's own graphs, which holds its ports, nets and instances in
 * lists and borrows the instances that refer to it. Elements point to each other directly, so they
 * must keep their places once added. That sets the order of filling a module: reserve room, then
 * add nets and instances, and connect pins only when the module's nets and the master's ports are
 * there. The own functions lead from the interfaces back to these classes.
 */
#pragma once

#include <vector>

#include <absl/container/flat_hash_map.h>

#include "h2v/h2v_instance.h"
#include "h2v/h2v_net.h"
#include "h2v/h2v_port.h"

class H2V_MODULE final : public H2V_ELEMENT<H2V_IMODULE> {
public:
    H2V_MODULE(NS_SYMBOL::SYM name, uint32_t primitive_type, H2V_ID id, const H2V_FILELINE& fileline = {},
               bool unused_nonprimitive = false);
    // Elements hold the address of their module as parent, so those of a copy would still point to
    // the original. Deleting the copy operations also leaves the class without a move.
    H2V_MODULE(const H2V_MODULE&) = delete;
    H2V_MODULE& operator=(const H2V_MODULE&) = delete;

    void accept_enter(TRN_IVISITOR& visitor) override { visitor.enter_module(this); }
    void accept_leave(TRN_IVISITOR& visitor) override { visitor.leave_module(this); }

    H2V_IGRAPH* get_graph() const override { return m_graph; }
    UTIL::MODULE_INDEX get_index() const override { return m_index; }
    H2V_PORT* lookup_port(NS_SYMBOL::SYM name) const override;
    // A bad index is an internal error here and in the other getters by index, while an unknown
    // name gives null or H2V_NO_INDEX from the lookups.
    H2V_PORT* get_port(int index) const override { return &checked("Port", m_ports, index); }
    H2V_NET* get_net(int index) const override { return &checked("Net", m_nets, index); }
    H2V_INSTANCE* lookup_instance(NS_SYMBOL::SYM name) const override;
    H2V_INSTANCE* get_instance(int index) const override { return &checked("Instance", m_instances, index); }
    H2V_INSTANCE* get_reference(int index) const override { return checked("Reference", m_references, index); }
    uint32_t get_num_ports() const override { return m_ports.size(); }
    uint32_t get_num_nets() const override { return m_nets.size(); }
    uint32_t get_num_instances() const override { return m_instances.size(); }
    uint32_t get_num_references() const override { return static_cast<uint32_t>(m_references.size()); }
    UTIL::PORT_INDEX get_port_index(const H2V_IPORT* port) const override { return m_ports.index_of(port); }
    UTIL::INSTANCE_INDEX lookup_instance_index(NS_SYMBOL::SYM name) const override;
    UTIL::INSTANCE_INDEX get_instance_index(const H2V_IINSTANCE* instance) const override {
        return m_instances.index_of(instance);
    }
    uint32_t get_net_index(const H2V_INET* net) const override { return m_nets.index_of(net); }
    // Ports do not count: a module that has nothing else is empty.
    bool is_empty() const override { return m_instances.empty() && m_nets.empty(); }
    bool is_primitive() const override { return m_primitive_type != H2V_NOT_PRIMITIVE; }
    uint32_t get_primitive_type() const override { return m_primitive_type; }

    /// Each gives the module's own copy, and needs room that was reserved before the first of its kind.
    virtual H2V_PORT* add_port(H2V_PORT p);
    // Nets, like ports, must have a known name, but no map is kept for them, so they are found by
    // index alone.
    virtual H2V_NET* add_net(H2V_NET n);
    virtual H2V_INSTANCE* add_instance(H2V_INSTANCE inst);
    /// The graph goes on finding the module under its old name.
    virtual void set_name(NS_SYMBOL::SYM name) { rename(name); }

    void reserve_ports(size_t count);
    void reserve_nets(size_t count) { m_nets.reserve(count); }
    void reserve_instances(size_t count);
    /// Notes an instance whose master this module is; a null one is ignored.
    void add_reference(H2V_INSTANCE* instance);

    const H2V_LIST<H2V_PORT>& get_ports() const { return m_ports; }
    const H2V_LIST<H2V_NET>& get_nets() const { return m_nets; }
    const H2V_LIST<H2V_INSTANCE>& get_instances() const { return m_instances; }
    bool is_unused_nonprimitive() const { return m_unused_nonprimitive; }

private:
    friend class H2V_GRAPH;
    friend class H2V_NET;

    template <class LIST>
    auto checked(const char* kind, const LIST& list, int index) const -> decltype(list[0]) {
        // The cast turns a negative index into a huge one, -1 into 4294967295, so one comparison
        // covers both ends of the range.
        if (static_cast<uint32_t>(index) >= list.size()) fail_out_of_range(kind, index, list.size());
        return list[index];
    }
    [[noreturn]] void fail_out_of_range(const char* kind, int index, size_t size) const;

    // Null until a friend class sets it, as no method of this class does. The same goes for
    // m_index, which starts as H2V_NO_INDEX.
    H2V_IGRAPH* m_graph = nullptr;
    UTIL::MODULE_INDEX m_index = H2V_NO_INDEX;
    uint32_t m_primitive_type;
    bool m_unused_nonprimitive;
    H2V_LIST<H2V_PORT> m_ports;
    H2V_LIST<H2V_NET> m_nets;
    H2V_LIST<H2V_INSTANCE> m_instances;
    // In the order in which the instances were added to their parents, whose lists hold them.
    std::vector<H2V_INSTANCE*> m_references;
    // The ports of all nets, those of each net in one run.
    std::vector<H2V_PORT*> m_net_ports;
    absl::flat_hash_map<NS_SYMBOL::SYM, UTIL::PORT_INDEX> m_port_indexes;
    absl::flat_hash_map<NS_SYMBOL::SYM, UTIL::INSTANCE_INDEX> m_instance_indexes;
};

/// The class behind an element of one of the library's own graphs. Its calls are not virtual, and it has the fan lists.
inline H2V_MODULE* own(H2V_IMODULE* module) {
    return static_cast<H2V_MODULE*>(module);
}
// Like the other casts here, this one is unchecked: null stays null, but an element of another
// class behind the interface gives undefined behaviour.
inline H2V_INSTANCE* own(H2V_IINSTANCE* instance) {
    return static_cast<H2V_INSTANCE*>(instance);
}
inline H2V_PORT* own(H2V_IPORT* port) {
    return static_cast<H2V_PORT*>(port);
}
inline H2V_PORT_REF* own(H2V_IPORT_REF* portref) {
    return static_cast<H2V_PORT_REF*>(portref);
}
inline H2V_NET* own(H2V_INET* net) {
    return static_cast<H2V_NET*>(net);
}
