#pragma once

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include <absl/types/span.h>

#include "h2v/h2v_short_list.h"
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

inline bool h2v_is_set(const H2V_FAN_END& end) {
    return end.port != nullptr;
}

/// The drivers or the loads of one port or pin within one module, seen through buffers, inverters and first-stage
/// muxes. The module's own ports come before the pins, and each kind stays in the order in which it was added.
///
/// Every pin of a device has two of these, and nearly every list is empty or has one entry: that one is kept in place,
/// and only a longer list goes to the heap. The ends that a span shows last until the list changes.
class H2V_FAN {
public:
    /// The end's port must not be null.
    void add(H2V_FAN_END end) {
        TRN_CHECK_NOT_NULL(end.port);
        m_ends.insert(is_port(end) ? count_ports() : ends().size(), end);
    }
    /// As many `add` in a row, after the list is cleared.
    void assign(absl::Span<const H2V_FAN_END> ends) {
        if (ends.size() <= 1) return m_ends.assign(ends);
        std::vector<H2V_FAN_END> ordered;
        ordered.reserve(ends.size());
        std::copy_if(ends.begin(), ends.end(), std::back_inserter(ordered), is_port);
        std::remove_copy_if(ends.begin(), ends.end(), std::back_inserter(ordered), is_port);
        m_ends.assign(ordered);
    }

    absl::Span<const H2V_FAN_END> ends() const { return m_ends.get(); }
    absl::Span<const H2V_FAN_END> ports() const { return ends().first(count_ports()); }
    absl::Span<const H2V_FAN_END> portrefs() const { return ends().subspan(count_ports()); }

private:
    static bool is_port(const H2V_FAN_END& end) { return end.instance == nullptr; }

    size_t count_ports() const {
        const absl::Span<const H2V_FAN_END> all = ends();
        return std::partition_point(all.begin(), all.end(), is_port) - all.begin();
    }

    H2V_SHORT_LIST<H2V_FAN_END, 1> m_ends;
};

/// A port looks into its own module; a pin looks into the module around its instance.
class H2V_FANS {
public:
    H2V_FAN& fan(H2V_FLOW flow) { return m_fans[flow]; }
    const H2V_FAN& fan(H2V_FLOW flow) const { return m_fans[flow]; }

private:
    std::array<H2V_FAN, 2> m_fans;
};
