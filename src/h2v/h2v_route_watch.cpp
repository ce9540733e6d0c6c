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
    count_route({instances, place}, element);
}

// From here on every step is counted as it comes. A place that the log has on its route twice is a loop, which the
// trace will come round again, and which is named then.
void H2V_ROUTE_WATCH::take_over_log() {
    std::vector<H2V_INSTANCES> instances(m_n_logged);
    auto copy = m_copies.begin();
    for (size_t i = 0; i < m_n_logged; ++i) {
        const STEP& step = m_log[i];
        if (copy != m_copies.end() && copy->first == i) {
            const auto first = m_copied_instances.begin() + (copy++)->second;
            instances[i].assign(first, first + step.depth);
        } else {
            instances[i] = instances[step.from];
            if (step.depth > instances[i].size()) instances[i].push_back(step.innermost);
            if (step.depth < instances[i].size()) instances[i].pop_back();
        }
    }
    std::vector<bool> on_route(m_n_logged);
    for (uint32_t step = m_last; step != NO_STEP; step = m_log[step].from) on_route[step] = true;

    m_long = true;
    for (size_t i = 0; i < m_n_logged; ++i) {
        const auto entry = m_n_routes.try_emplace({std::move(instances[i]), m_log[i].place}, 0).first;
        ++entry->second;
        if (on_route[i]) {
            m_on_route.insert(&entry->first);
            m_long_route.push_back(&entry->first);
        }
    }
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
