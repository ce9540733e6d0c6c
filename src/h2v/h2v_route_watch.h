#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <absl/container/node_hash_map.h>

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

    void begin_trace();
    /// The trace arrives at `place` in the occurrence that `instances` lead to, and stays there until the matching
    /// `leave`. `element` is the net or port that an internal error names.
    void enter(const H2V_INSTANCES& instances, const void* place, const H2V_IGRAPH_NODE* element) {
        if (m_long) return count_route({instances, place}, element);
        m_route.push_back(static_cast<uint32_t>(m_log.size()));
        m_log.push_back({place, element, static_cast<uint32_t>(m_log_instances.size())});
        m_log_instances.insert(m_log_instances.end(), instances.begin(), instances.end());
        if (m_log.size() == LONG_TRACE) take_over_log();
    }
    void leave() {
        if (!m_long) {
            m_route.pop_back();
        } else {
            m_on_route.erase(m_long_route.back());
            m_long_route.pop_back();
        }
    }

private:
    /// The number of steps after which a trace counts as long.
    static constexpr size_t LONG_TRACE = 1024;

    using PLACE = std::pair<H2V_INSTANCES, const void*>;

    struct STEP {
        const void* place;
        const H2V_IGRAPH_NODE* element;
        /// Where its instances begin in `m_log_instances`; they end where the next step's begin.
        uint32_t first_instance;
    };

    void take_over_log();
    void count_route(PLACE place, const H2V_IGRAPH_NODE* element);

    bool m_long = false;
    // The steps of a short trace, and the indexes of those on its route.
    std::vector<STEP> m_log;
    std::vector<H2V_IINSTANCE*> m_log_instances;
    std::vector<uint32_t> m_route;
    // A long trace counts its routes to each place; the route holds the keys of that map.
    absl::node_hash_map<PLACE, uint32_t> m_n_routes;
    absl::flat_hash_set<const PLACE*> m_on_route;
    std::vector<const PLACE*> m_long_route;
};
