#pragma once

#include <algorithm>
#include <array>
#include <iterator>

#include <absl/container/inlined_vector.h>
#include <absl/types/span.h>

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
class H2V_FAN {
public:
    void add(H2V_FAN_END end) { m_ends.insert(is_port(end) ? m_ends.begin() + count_ports() : m_ends.end(), end); }
    void assign(absl::Span<const H2V_FAN_END> ends) {
        m_ends.clear();
        // Reserving costs a call even where the room is there already, as it nearly always is.
        if (ends.size() > m_ends.capacity()) m_ends.reserve(ends.size());
        std::copy_if(ends.begin(), ends.end(), std::back_inserter(m_ends), is_port);
        std::remove_copy_if(ends.begin(), ends.end(), std::back_inserter(m_ends), is_port);
    }

    absl::Span<const H2V_FAN_END> ends() const { return m_ends; }
    absl::Span<const H2V_FAN_END> ports() const { return ends().first(count_ports()); }
    absl::Span<const H2V_FAN_END> portrefs() const { return ends().subspan(count_ports()); }

private:
    static bool is_port(const H2V_FAN_END& end) { return end.instance == nullptr; }

    size_t count_ports() const { return std::partition_point(m_ends.begin(), m_ends.end(), is_port) - m_ends.begin(); }

    // Nearly every list is empty or has one entry.
    absl::InlinedVector<H2V_FAN_END, 1> m_ends;
};

/// A port looks into its own module; a pin looks into the module around its instance.
class H2V_FANS {
public:
    H2V_FAN& fan(H2V_FLOW flow) { return m_fans[flow]; }
    const H2V_FAN& fan(H2V_FLOW flow) const { return m_fans[flow]; }

private:
    std::array<H2V_FAN, 2> m_fans;
};
