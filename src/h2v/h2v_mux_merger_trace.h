#pragma once

#include <vector>

#include "h2v/h2v_graph_trace.h"

/// Searches from the ports of a second-stage mux for those of its wrapper: the innermost module that holds both this
/// mux and the first of the first-stage muxes that a search crosses. No port is a hit before the wrapper is known, and
/// no search climbs more than two levels above the mux.
class TRN_RTL_TRACER_FOR_MUX_MERGER final : public TRN_RTL_TRACER {
public:
    using TRN_RTL_TRACER::TRN_RTL_TRACER;

    /// Forgets the wrapper, and has the searches start at the last of the instances.
    void start_at(const H2V_INSTANCES& instances);

    void trace_up_input(H2V_IPORT* port) override { record_or_climb(FAN_IN, port); }
    void trace_up_output(H2V_IPORT* port) override { record_or_climb(FAN_OUT, port); }
    /// Takes no port: hits are recorded on the way up, so that a search ignores a wrapper's port that it enters by.
    bool is_hit(H2V_IPORT* /*port*/) override { return false; }
    /// Keeps the wrapper.
    void reset() override;

    /// Null until a first-stage mux has been crossed.
    H2V_IMODULE* get_found_mux_module() const { return m_found_mux_module; }
    /// For each hit, the inputs of the first-stage muxes on the way to it, in the order of the search.
    const std::vector<TRN_HITS>& get_path_to_res() const { return m_path_to_res; }
    /// Whether the search has followed a HIPI path forwards.
    bool is_hipi_path() const { return m_hipi_path; }

private:
    void follow_mux_path(H2V_FLOW flow, H2V_IMODULE* mux, const PB::ZORD_MODULE_PATH& path) override;
    void leave_mux_path() override;

    void record_or_climb(H2V_FLOW flow, H2V_IPORT* port);
    void note_wrapper();

    H2V_IMODULE* m_found_mux_module = nullptr;
    bool m_hipi_path = false;
    size_t m_min_depth = 0;
    TRN_HITS m_internal_res;
    H2V_INSTANCES m_start_instances;
    std::vector<TRN_HITS> m_path_to_res;
};
