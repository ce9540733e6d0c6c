#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_module.h"
#include "vek/vek_counts.h"

/// What traces from ports have found, for those traces that stayed inside the module around the last few instances
/// of their start: the module whose occurrence holds those instances, as every other occurrence of it does. A tracer
/// that tests only modules and their annotations goes the same way there, so the result holds, counted from that
/// occurrence. It is kept by those instances and the port, which the module owns, if the module repeats.
template <class RESULT>
class VEK_TRACE_MEMO {
public:
    explicit VEK_TRACE_MEMO(const VEK_BUILD& build) : m_repeats(vek_repeating_modules(build)) {}

    /// The last `chain_length` instances of the start lead from the module's occurrence to the port.
    struct FOUND {
        const RESULT* result;
        size_t chain_length;
    };

    /// The result of an earlier trace from the same port below the same instances, if any.
    std::optional<FOUND> find(H2V_INSTANCE_SPAN start, const H2V_IPORT* port) {
        if (m_results.empty()) return std::nullopt;
        // A port and the instances above it lead to one length only, so the order of the tries does not matter. Most
        // are like the last.
        if (std::optional<FOUND> found = find(start, port, m_last_length)) return found;
        for (size_t length = 0; length <= std::min(MAX_CHAIN, start.size()); ++length) {
            if (length == m_last_length) continue;
            if (std::optional<FOUND> found = find(start, port, length)) {
                m_last_length = length;
                return found;
            }
        }
        return std::nullopt;
    }

    /// `enclosing_depth` is how many of the start instances the trace never left. Gives what the memo now holds for the
    /// port below those instances, if anything: the result, unless one was there before.
    std::optional<FOUND> add(H2V_INSTANCE_SPAN start, const H2V_IPORT* port, size_t enclosing_depth, RESULT result) {
        const size_t length = start.size() - enclosing_depth;
        if (enclosing_depth == 0 || length > MAX_CHAIN) return std::nullopt;
        if (!m_repeats[own(start[enclosing_depth - 1]->get_module())->get_index()]) return std::nullopt;
        const auto kept = m_results.emplace(key(start.last(length), port), std::move(result)).first;
        return FOUND{&kept->second, length};
    }

private:
    // Nearly every trace stays within the tile of its start.
    static constexpr size_t MAX_CHAIN = 3;
    using KEY = std::array<const void*, MAX_CHAIN + 1>;

    std::optional<FOUND> find(H2V_INSTANCE_SPAN start, const H2V_IPORT* port, size_t length) const {
        if (length > start.size()) return std::nullopt;
        const auto found = m_results.find(key(start.last(length), port));
        return found != m_results.end() ? std::optional<FOUND>(FOUND{&found->second, length}) : std::nullopt;
    }

    static KEY key(H2V_INSTANCE_SPAN chain, const H2V_IPORT* port) {
        KEY key{};
        std::copy(chain.begin(), chain.end(), key.begin());
        key.back() = port;
        return key;
    }

    std::vector<bool> m_repeats;
    absl::flat_hash_map<KEY, RESULT> m_results;
    size_t m_last_length = 0;
};
