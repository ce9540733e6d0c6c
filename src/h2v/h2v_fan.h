#pragma once

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include <absl/types/span.h>

#include "util/util_error.h"

class H2V_INSTANCE;
class H2V_PORT;

/// Which way a signal is followed: back to its drivers, or on to its loads.
enum H2V_FLOW { FAN_IN, FAN_OUT };

/// A place inside a module: one of its own ports, or the pin of one of its instances for a port of that one's master.
struct H2V_FAN_END {
    H2V_PORT* port;
    /// Null for a port of the module itself.
    H2V_INSTANCE* instance;
};

/// The drivers or the loads of one port or pin within one module, seen through buffers, inverters and first-stage
/// muxes. The module's own ports come before the pins, and each kind stays in the order in which it was added.
///
/// Every pin of a device has two of these, and nearly every list is empty or has one entry: that one is kept in place,
/// and only a longer list goes to the heap. The ends that a span shows last until the list changes.
class H2V_FAN {
public:
    H2V_FAN() = default;
    H2V_FAN(const H2V_FAN& other) { assign(other.ends()); }
    H2V_FAN(H2V_FAN&& other) noexcept : m_store(std::exchange(other.m_store, STORE{})) {}
    H2V_FAN& operator=(H2V_FAN other) noexcept {
        std::swap(m_store, other.m_store);
        return *this;
    }
    ~H2V_FAN() { clear(); }

    /// The end's port must not be null.
    void add(H2V_FAN_END end) {
        TRN_CHECK_NOT_NULL(end.port);
        if (is_empty()) {
            m_store.one = end;
            return;
        }
        std::vector<H2V_FAN_END>& list = make_list();
        list.insert(is_port(end) ? list.begin() + count_ports() : list.end(), end);
    }
    /// As many `add` in a row, after the list is cleared.
    void assign(absl::Span<const H2V_FAN_END> ends) {
        if (ends.size() == 1) {
            const H2V_FAN_END end = ends.front();
            clear();
            return add(end);
        }
        std::vector<H2V_FAN_END> list;
        list.reserve(ends.size());
        std::copy_if(ends.begin(), ends.end(), std::back_inserter(list), is_port);
        std::remove_copy_if(ends.begin(), ends.end(), std::back_inserter(list), is_port);
        clear();
        if (!list.empty()) m_store.more.list = new std::vector<H2V_FAN_END>(std::move(list));
    }

    absl::Span<const H2V_FAN_END> ends() const {
        if (m_store.one.port != nullptr) return {&m_store.one, 1};
        return has_list() ? absl::Span<const H2V_FAN_END>(*m_store.more.list) : absl::Span<const H2V_FAN_END>();
    }
    absl::Span<const H2V_FAN_END> ports() const { return ends().first(count_ports()); }
    absl::Span<const H2V_FAN_END> portrefs() const { return ends().subspan(count_ports()); }

private:
    /// A list on the heap; its null first word tells it from one end in place, whose port is never null.
    struct MORE {
        H2V_PORT* no_port = nullptr;
        std::vector<H2V_FAN_END>* list = nullptr;
    };
    /// Both begin with a port, which may be read whichever of the two is there.
    union STORE {
        MORE more{};
        H2V_FAN_END one;
    };

    static bool is_port(const H2V_FAN_END& end) { return end.instance == nullptr; }

    bool has_list() const { return m_store.one.port == nullptr && m_store.more.list != nullptr; }
    bool is_empty() const { return m_store.one.port == nullptr && m_store.more.list == nullptr; }

    std::vector<H2V_FAN_END>& make_list() {
        if (!has_list()) {
            const H2V_FAN_END one = m_store.one;
            m_store.more = {nullptr, new std::vector<H2V_FAN_END>{one}};
        }
        return *m_store.more.list;
    }

    // The only owner of the list.
    void clear() {
        if (has_list()) delete m_store.more.list;
        m_store = STORE{};
    }

    size_t count_ports() const {
        const absl::Span<const H2V_FAN_END> all = ends();
        return std::partition_point(all.begin(), all.end(), is_port) - all.begin();
    }

    STORE m_store;
};

/// A port looks into its own module; a pin looks into the module around its instance.
class H2V_FANS {
public:
    H2V_FAN& fan(H2V_FLOW flow) { return m_fans[flow]; }
    const H2V_FAN& fan(H2V_FLOW flow) const { return m_fans[flow]; }

private:
    std::array<H2V_FAN, 2> m_fans;
};
