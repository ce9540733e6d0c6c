#pragma once

#include <memory>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "h2v/h2v_port_ref.h"

/// Add it to its module before it gets its first pin.
class H2V_INSTANCE final : public H2V_ELEMENT<H2V_IINSTANCE> {
public:
    H2V_INSTANCE(NS_SYMBOL::SYM name, H2V_IMODULE* master, H2V_ID id, const H2V_FILELINE& fileline = {},
                 size_t portref_capacity = 0);

    void accept_enter(TRN_IVISITOR& visitor) override { visitor.enter_instance(this); }
    void accept_leave(TRN_IVISITOR& visitor) override { visitor.leave_instance(this); }

    UTIL::INSTANCE_INDEX get_index() const override { return m_index; }
    H2V_IMODULE* get_parent() const override { return m_parent; }
    H2V_IMODULE* get_module() const override { return m_module; }
    H2V_PORT_REF* lookup_portref(const H2V_IPORT* port) const override;
    H2V_PORT_REF* get_portref(int index) const override { return &m_portrefs.at(index); }
    uint32_t get_portref_index(const H2V_IPORT_REF* portref) const override { return m_portrefs.index_of(portref); }
    uint32_t get_num_portrefs() const override { return m_portrefs.size(); }
    bool is_empty() const override { return m_module->is_empty(); }

    /// The module goes on finding the instance under its old name.
    virtual void set_name(NS_SYMBOL::SYM name) { rename(name); }

    const H2V_LIST<H2V_PORT_REF>& get_portrefs() const { return m_portrefs; }

    /// The pin for the master's port of that index, or null.
    H2V_PORT_REF* find_portref(UTIL::PORT_INDEX port) const {
        const uint32_t index = m_port_map.empty() ? port : port < m_port_map.size() ? m_port_map[port] : find_far(port);
        return index < m_portrefs.size() ? &m_portrefs[index] : nullptr;
    }

    /// Each adds a pin. Of two for one port both stay, and lookups find the later.
    void connect(int port, uint32_t net, H2V_ID id);
    /// Does nothing unless both port and net are given.
    void bind(H2V_PORT* p, H2V_NET* net, H2V_ID id);
    /// Leaves the pin's net as it is.
    H2V_PORT_REF* add_portref(const H2V_PORT_REF& portref);

private:
    friend class H2V_MODULE;

    /// Notes that the next pin is for `port`.
    void map_pin(UTIL::PORT_INDEX port);
    void map_port(UTIL::PORT_INDEX port, uint32_t pin);
    uint32_t find_far(UTIL::PORT_INDEX port) const;

    UTIL::INSTANCE_INDEX m_index = H2V_NO_INDEX;
    H2V_IMODULE* m_parent = nullptr;
    H2V_IMODULE* m_module;
    H2V_LIST<H2V_PORT_REF> m_portrefs;
    // The pin of each port. Stays empty as long as pin i belongs to port i, which is how most netlists come.
    std::vector<uint32_t> m_port_map;
    // Takes over from a port beyond the map, which is never far longer than the list of pins. Null for nearly every
    // instance.
    std::unique_ptr<absl::flat_hash_map<UTIL::PORT_INDEX, uint32_t>> m_far_ports;
};
