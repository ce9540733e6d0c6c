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
    m_last = NO_STEP;
    m_copies.clear();
    m_n_copied = 0;
}

// The first step, a step that a trace takes after it has returned to its start, and any step whose instances the log
// could not tell, keep a copy of them.
void H2V_ROUTE_WATCH::enter_slowly(const H2V_INSTANCES& instances, const void* place, const H2V_IGRAPH_NODE* element) {
    if (!m_long && m_n_logged < LONG_TRACE) {
        if (m_n_copied + instances.size() > m_copied_instances.size()) {
            m_copied_instances.resize(2 * (m_n_copied + instances.size()));
        }
        m_copies.emplace_back(m_n_logged, m_n_copied);
        for (H2V_IINSTANCE* instance : instances) m_copied_instances[m_n_copied++] = instance;
        H2V_IINSTANCE* innermost = instances.empty() ? nullptr : instances.back();
        m_log[m_n_logged] = {place, m_last, static_cast<uint32_t>(instances.size()), innermost};
        m_last = static_cast<uint32_t>(m_n_logged++);
        return;
    }
    if (!m_long) take_over_log();
    const uint32_t last = m_long_route.empty() ? NO_STEP : m_long_route.back().first;
    count_route({occurrence_of(instances, last), place}, element);
}

// From here on every step is counted as it comes. A place that the log has on its route twice is a loop, which the
// trace will come round again, and which is named then.
void H2V_ROUTE_WATCH::take_over_log() {
    m_long = true;
    m_occurrences.push_back({NO_STEP, 0, nullptr});
    std::vector<uint32_t> occurrences(m_n_logged);
    auto copy = m_copies.begin();
    H2V_INSTANCES instances;
    for (size_t i = 0; i < m_n_logged; ++i) {
        const STEP& step = m_log[i];
        if (copy != m_copies.end() && copy->first == i) {
            const auto first = m_copied_instances.begin() + (copy++)->second;
            instances.assign(first, first + step.depth);
            occurrences[i] = occurrence_of(instances);
        } else {
            const uint32_t from = occurrences[step.from];
            occurrences[i] = step.depth > m_occurrences[from].depth   ? inner(from, step.innermost)
                             : step.depth < m_occurrences[from].depth ? m_occurrences[from].outer
                                                                      : from;
        }
    }
    std::vector<bool> on_route(m_n_logged);
    for (uint32_t step = m_last; step != NO_STEP; step = m_log[step].from) on_route[step] = true;
    for (size_t i = 0; i < m_n_logged; ++i) {
        const PLACE place{occurrences[i], m_log[i].place};
        ++m_n_routes[place];
        if (on_route[i]) {
            m_on_route.insert(place);
            m_long_route.push_back(place);
        }
    }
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
