#pragma once

#include <cstdint>
#include <utility>

#include <absl/container/flat_hash_map.h>

#include <trnvek/h2v_graph.h>

/// A trace follows every route. Where a signal forks and joins again, a few dozen times in a row, it would never end.
/// The watch notes one step in a few hundred, which costs next to nothing, and still sees any such trace come back to
/// one place again and again. However far a trace spreads, it passes as long as its routes do not multiply.
class H2V_ROUTE_WATCH {
public:
    void begin_trace() {
        m_steps_to_sample = SAMPLE_PERIOD;
        if (!m_samples.empty()) m_samples.clear();
    }

    /// A step to a net or a fan list at the end of `instances`. May end in an internal error, which names `element`.
    void note_step(const H2V_INSTANCES& instances, const void* place, const H2V_IGRAPH_NODE* element) {
        if (--m_steps_to_sample == 0) take_sample(instances, place, element);
    }

private:
    static constexpr uint32_t SAMPLE_PERIOD = 251;

    void take_sample(const H2V_INSTANCES& instances, const void* place, const H2V_IGRAPH_NODE* element);

    uint32_t m_steps_to_sample = SAMPLE_PERIOD;
    absl::flat_hash_map<std::pair<H2V_INSTANCES, const void*>, uint32_t> m_samples;
};
