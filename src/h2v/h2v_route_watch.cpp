#include "h2v/h2v_route_watch.h"

#include "util/util_error.h"

namespace {

// Each sample is a route of its own, so no trace with this many routes to any one place, or fewer, is refused.
constexpr uint32_t MAX_ROUTES = 1024;

}  // namespace

void H2V_ROUTE_WATCH::take_sample(const H2V_INSTANCES& instances, const void* place, const H2V_IGRAPH_NODE* element) {
    m_steps_to_sample = SAMPLE_PERIOD;
    if (++m_samples[{instances, place}] <= MAX_ROUTES) return;
    TRN_FAIL("One signal reaches %s by more than %u routes", element->get_name().str(), MAX_ROUTES);
}
