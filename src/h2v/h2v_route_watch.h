#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <trnvek/h2v_graph.h>

/// Watches the route of one trace: the places, each a net or a fan list in one occurrence, that lead from its start to
/// where it is. A trace remembers no place it has finished with, so a signal that runs in a circle would never end,
/// and one that forks and joins again a few dozen times in a row would take for ever. The watch ends both in an
/// internal error: a place met again on the route, and a place that one trace reaches by more than `MAX_ROUTES` routes.
/// Nearly every trace is short; it only notes its steps, and the watch looks at them once a trace becomes long.
class H2V_ROUTE_WATCH {
public:
    /// No sound device comes near it: a place takes a route for each choice of branch at each fork on the way.
    static constexpr uint32_t MAX_ROUTES = 1 << 16;

    H2V_ROUTE_WATCH() : m_log(LONG_TRACE) {}

    void begin_trace();
    /// The trace arrives at `place` in the occurrence that `instances` lead to, and stays there until the matching
    /// `leave`. `element` is the net or port that an internal error names. From one place to the next on the route, a
    /// trace enters an instance, leaves one, or stays in the occurrence; and the places with no place before them on
    /// the route are all in one occurrence.
    void enter(const H2V_INSTANCES& instances, const void* place, const H2V_IGRAPH_NODE* element) {
        // A long trace has filled the log.
        if (m_n_logged == LONG_TRACE) return enter_long(instances, place, element);
        const auto depth = static_cast<uint32_t>(instances.size());
        m_log[m_n_logged++] = {place, m_route_length++, depth, depth != 0 ? instances.back() : nullptr};
    }
    void leave() {
        if (!m_long) {
            --m_route_length;
        } else {
            m_on_route.erase(m_long_route.back());
            m_long_route.pop_back();
        }
    }

private:
    /// A trace counts as long once it has taken more steps than this.
    static constexpr size_t LONG_TRACE = 1024;
    static constexpr uint32_t NO_STEP = UINT32_MAX;

    /// An occurrence, which a long trace numbers as it meets them, and a place in it.
    using PLACE = std::pair<uint32_t, const void*>;

    struct OCCURRENCE {
        uint32_t outer;
        uint32_t depth;
        H2V_IINSTANCE* innermost;
    };

    /// A step of a short trace. The step it came from is the last one before it whose route was one shorter, and its
    /// occurrence is one step away from that one's.
    struct STEP {
        const void* place;
        /// How many places were on the route before this one.
        uint32_t route_length;
        uint32_t depth;
        H2V_IINSTANCE* innermost;
    };

    void enter_long(const H2V_INSTANCES& instances, const void* place, const H2V_IGRAPH_NODE* element);
    void take_over_log(const H2V_INSTANCES& instances);
    H2V_INSTANCES first_instances(const H2V_INSTANCES& instances, const std::vector<uint32_t>& route) const;
    uint32_t occurrence_of(const H2V_INSTANCES& instances);
    uint32_t occurrence_of(const H2V_INSTANCES& instances, uint32_t last);
    uint32_t next_to(uint32_t from, const STEP& step);
    uint32_t inner(uint32_t outer, H2V_IINSTANCE* instance);
    void count_route(PLACE place, const H2V_IGRAPH_NODE* element);

    bool m_long = false;
    // The steps of a short trace, in room that is taken once, and the length of its route.
    std::vector<STEP> m_log;
    size_t m_n_logged = 0;
    uint32_t m_route_length = 0;
    // A long trace numbers the occurrences that it meets, the first being the top module's, and counts its routes to
    // each place.
    std::vector<OCCURRENCE> m_occurrences;
    absl::flat_hash_map<std::pair<uint32_t, H2V_IINSTANCE*>, uint32_t> m_inner_occurrences;
    absl::flat_hash_map<PLACE, uint32_t> m_n_routes;
    absl::flat_hash_set<PLACE> m_on_route;
    std::vector<PLACE> m_long_route;
};
