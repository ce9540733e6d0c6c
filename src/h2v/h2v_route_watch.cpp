#include "h2v/h2v_route_watch.h"

#include "util/util_error.h"

namespace {

/// "Net n of module m" or "Port p of module m".
std::string describe(const H2V_IGRAPH_NODE* element) {
    if (const auto* net = dynamic_cast<const H2V_INET*>(element)) {
        return absl::StrFormat("Net %s of module %s", net->get_name().str(), net->get_parent()->get_name().str());
    }
    const auto* port = dynamic_cast<const H2V_IPORT*>(element);
    TRN_CHECK_NOT_NULL(port);
    return absl::StrFormat("Port %s of module %s", port->get_name().str(), port->get_parent()->get_name().str());
}

}  // namespace

void H2V_ROUTE_WATCH::begin_trace() {
    if (m_long) {
        m_long = false;
        m_n_routes.clear();
        m_on_route.clear();
        m_long_route.clear();
    }
    m_log.clear();
    m_log_instances.clear();
    m_route.clear();
}

// From here on every step is counted as it comes.
void H2V_ROUTE_WATCH::take_over_log() {
    const auto instances_of = [&](size_t step) {
        const auto end = step + 1 < m_log.size() ? m_log[step + 1].first_instance : m_log_instances.size();
        return H2V_INSTANCES(m_log_instances.begin() + m_log[step].first_instance, m_log_instances.begin() + end);
    };
    size_t next_on_route = 0;
    for (size_t step = 0; step < m_log.size(); ++step) {
        const bool on_route = next_on_route < m_route.size() && m_route[next_on_route] == step;
        if (on_route) {
            ++next_on_route;
            count_route({instances_of(step), m_log[step].place}, m_log[step].element);
        } else {
            ++m_n_routes[{instances_of(step), m_log[step].place}];
        }
    }
    m_route.clear();
    m_long = true;
}

void H2V_ROUTE_WATCH::count_route(PLACE place, const H2V_IGRAPH_NODE* element) {
    const auto entry = m_n_routes.try_emplace(std::move(place), 0).first;
    if (!m_on_route.insert(&entry->first).second) TRN_FAIL("%s is part of a loop", describe(element));
    if (++entry->second > MAX_ROUTES) {
        TRN_FAIL("One signal reaches %s by %u routes, more than the %u that a trace may take", describe(element),
                 entry->second, MAX_ROUTES);
    }
    m_long_route.push_back(&entry->first);
}
