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
        m_occurrences.clear();
        m_inner_occurrences.clear();
        m_n_routes.clear();
        m_on_route.clear();
        m_long_route.clear();
    }
    m_n_logged = 0;
    m_route_length = 0;
}

void H2V_ROUTE_WATCH::enter_long(const H2V_INSTANCES& instances, const void* place, const H2V_IGRAPH_NODE* element) {
    if (!m_long) take_over_log(instances);
    const uint32_t last = m_long_route.empty() ? NO_STEP : m_long_route.back().first;
    count_route({occurrence_of(instances, last), place}, element);
}

// From here on every step is counted as it comes. A place that the log has on its route twice is a loop, which the
// trace will come round again, and which is named then.
void H2V_ROUTE_WATCH::take_over_log(const H2V_INSTANCES& instances) {
    m_long = true;
    m_occurrences.push_back({NO_STEP, 0, nullptr});
    std::vector<uint32_t> route;
    for (uint32_t i = 0; i < m_n_logged; ++i) {
        route.resize(m_log[i].route_length);
        route.push_back(i);
    }
    route.resize(m_route_length);
    const uint32_t first = occurrence_of(first_instances(instances, route));

    std::vector<uint32_t> occurrences(m_n_logged);
    for (uint32_t i = 0; i < m_n_logged; ++i) {
        const STEP& step = m_log[i];
        route.resize(step.route_length);
        occurrences[i] = route.empty() ? first : next_to(occurrences[route.back()], step);
        TRN_CHECK(m_occurrences[occurrences[i]].depth == step.depth);
        route.push_back(i);
        ++m_n_routes[{occurrences[i], step.place}];
    }
    route.resize(m_route_length);
    for (const uint32_t i : route) {
        const PLACE place{occurrences[i], m_log[i].place};
        m_on_route.insert(place);
        m_long_route.push_back(place);
    }
}

// A trace's first steps are all in one occurrence: it begins with one step, or with the paths of a first-stage mux,
// each of which leaves the mux's instance. Going back along the route from the step that is being entered leads there.
H2V_INSTANCES H2V_ROUTE_WATCH::first_instances(const H2V_INSTANCES& instances,
                                               const std::vector<uint32_t>& route) const {
    H2V_INSTANCES first = instances;
    for (auto step = route.rbegin(); step != route.rend(); ++step) {
        const STEP& from = m_log[*step];
        if (from.depth == first.size() + 1) {
            first.push_back(from.innermost);
        } else if (from.depth + 1 == first.size()) {
            first.pop_back();
        }
    }
    return first;
}

uint32_t H2V_ROUTE_WATCH::occurrence_of(const H2V_INSTANCES& instances) {
    uint32_t occurrence = 0;
    for (H2V_IINSTANCE* instance : instances) occurrence = inner(occurrence, instance);
    return occurrence;
}

// Nearly always one step away from the last occurrence on the route; that is checked as far as it is cheap.
uint32_t H2V_ROUTE_WATCH::occurrence_of(const H2V_INSTANCES& instances, uint32_t last) {
    if (last == NO_STEP) return occurrence_of(instances);
    const OCCURRENCE& known = m_occurrences[last];
    const size_t depth = instances.size();
    const auto outer_is = [&](const OCCURRENCE& outer) {
        return depth < 2 ? outer.depth == 0 : outer.innermost == instances[depth - 2];
    };
    if (depth == known.depth + 1 && (depth < 2 || instances[depth - 2] == known.innermost)) {
        return inner(last, instances.back());
    }
    if (depth == known.depth && depth != 0 && instances.back() == known.innermost &&
        outer_is(m_occurrences[known.outer])) {
        return last;
    }
    if (depth + 1 == known.depth && (depth == 0 || m_occurrences[known.outer].innermost == instances.back())) {
        return known.outer;
    }
    return occurrence_of(instances);
}

// A step's instances differ from those of the step that it came from by one instance at most.
uint32_t H2V_ROUTE_WATCH::next_to(uint32_t from, const STEP& step) {
    const OCCURRENCE& known = m_occurrences[from];
    if (step.depth == known.depth + 1) return inner(from, step.innermost);
    if (step.depth + 1 == known.depth) return known.outer;
    TRN_CHECK(step.depth == known.depth && step.innermost == known.innermost);
    return from;
}

uint32_t H2V_ROUTE_WATCH::inner(uint32_t outer, H2V_IINSTANCE* instance) {
    const auto [entry, is_new] =
        m_inner_occurrences.try_emplace({outer, instance}, static_cast<uint32_t>(m_occurrences.size()));
    if (is_new) m_occurrences.push_back({outer, m_occurrences[outer].depth + 1, instance});
    return entry->second;
}

void H2V_ROUTE_WATCH::count_route(PLACE place, const H2V_IGRAPH_NODE* element) {
    if (!m_on_route.insert(place).second) TRN_FAIL("%s is part of a loop", describe(element));
    const uint32_t n_routes = ++m_n_routes[place];
    if (n_routes > MAX_ROUTES) {
        TRN_FAIL("One signal reaches %s by %u routes, more than the %u that a trace may take", describe(element),
                 n_routes, MAX_ROUTES);
    }
    m_long_route.push_back(place);
}
