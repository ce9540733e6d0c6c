#pragma once

#include <utility>
#include <vector>

#include <absl/types/span.h>

#include "h2v/h2v_port_ref.h"

/// The pins on one net. Nearly every net of a device has one or two: those stay in place, and only a longer list goes
/// to the heap. What a span shows lasts until the next pin is added.
class H2V_NET_PINS {
public:
    H2V_NET_PINS() = default;
    H2V_NET_PINS(const H2V_NET_PINS& other) {
        for (H2V_PORT_REF* pin : other.get()) add(pin);
    }
    H2V_NET_PINS(H2V_NET_PINS&& other) noexcept : m_store(std::exchange(other.m_store, STORE{})) {}
    H2V_NET_PINS& operator=(H2V_NET_PINS other) noexcept {
        std::swap(m_store, other.m_store);
        return *this;
    }
    ~H2V_NET_PINS() {
        if (has_list()) delete m_store.more.list;
    }

    absl::Span<H2V_PORT_REF* const> get() const {
        if (m_store.here[0] != nullptr) return {m_store.here, m_store.here[1] != nullptr ? size_t{2} : size_t{1}};
        return has_list() ? absl::Span<H2V_PORT_REF* const>(*m_store.more.list) : absl::Span<H2V_PORT_REF* const>();
    }

    /// The pin must not be null.
    void add(H2V_PORT_REF* pin) {
        if (m_store.here[0] == nullptr && !has_list()) {
            m_store.here[0] = pin;
        } else if (m_store.here[0] != nullptr && m_store.here[1] == nullptr) {
            m_store.here[1] = pin;
        } else {
            if (!has_list()) m_store.more = {nullptr, new std::vector<H2V_PORT_REF*>{m_store.here[0], m_store.here[1]}};
            m_store.more.list->push_back(pin);
        }
    }

private:
    /// A list on the heap; its null first word tells it from pins in place, which are never null.
    struct MORE {
        H2V_PORT_REF* no_pin = nullptr;
        std::vector<H2V_PORT_REF*>* list = nullptr;
    };
    /// Both begin with a pin, which may be read whichever of the two is there. A second pin in place is null if there
    /// is only one.
    union STORE {
        MORE more{};
        H2V_PORT_REF* here[2];
    };

    bool has_list() const { return m_store.here[0] == nullptr && m_store.more.list != nullptr; }

    STORE m_store;
};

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
    H2V_NET_PINS m_portrefs;
};
