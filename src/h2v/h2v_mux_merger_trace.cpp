/*
 * Tracks the first-stage inputs that a search crosses and the module that holds both ends.
 * Crossing a mux settles the wrapper, and from then on a wrapper port met on the way up is
 * recorded as a hit with a copy of the trail so far. start_at begins a new mux, while reset begins
 * another search for the same mux.
 */
#include "h2v/h2v_mux_merger_trace.h"

#include <algorithm>
#include <iostream>

#include "util/util_error.h"

void TRN_RTL_TRACER_FOR_MUX_MERGER::start_at(const H2V_INSTANCES& instances) {
    set_instances(instances);
    m_start_instances = instances;
    m_found_mux_module = nullptr;
    // Needs at least one instance. With four, the limit is 3: a search may climb from depth 4 and
    // 3 but not from 2.
    m_min_depth = instances.size() - 1;
}

void TRN_RTL_TRACER_FOR_MUX_MERGER::reset() {
    TRN_RTL_TRACER::reset();
    m_internal_res.clear();
    m_path_to_res.clear();
    m_hipi_path = false;
}

void TRN_RTL_TRACER_FOR_MUX_MERGER::record_or_climb(H2V_FLOW flow, H2V_IPORT* port) {
    if (!leads_out(flow, own(port))) return;
    if (port->get_parent() == m_found_mux_module) {
        record(port);
        m_path_to_res.push_back(m_internal_res);
    } else if (!m_instances.empty() && m_instances.size() >= m_min_depth) {
        // A port of the top module leads nowhere.
        climb(flow, port);
    }
}

void TRN_RTL_TRACER_FOR_MUX_MERGER::follow_mux_path(H2V_FLOW flow, H2V_IMODULE* mux, const PB::ZORD_MODULE_PATH& path) {
    if (flow == FAN_OUT && path.is_hipi_path()) m_hipi_path = true;
    // Comes before the path is followed, so that wrapper ports beyond this mux already count as
    // hits.
    note_wrapper();
    m_internal_res.emplace_back(m_instances, mux->get_port(path.in()));
    TRN_RTL_TRACER::follow_mux_path(flow, mux, path);
}

void TRN_RTL_TRACER_FOR_MUX_MERGER::leave_mux_path() {
    m_internal_res.pop_back();
}

void TRN_RTL_TRACER_FOR_MUX_MERGER::note_wrapper() {
    // For top, w, a, m and top, w, b, n the common part is top, w, so the wrapper is the module of
    // w. A later crossing that yields another module is only reported; the first one stands.
    const auto fork =
        std::mismatch(m_instances.begin(), m_instances.end(), m_start_instances.begin(), m_start_instances.end()).first;
    const H2V_INSTANCE_SPAN common_path(m_instances.data(), fork - m_instances.begin());
    TRN_CHECK(!common_path.empty());

    H2V_IMODULE* wrapper = common_path.back()->get_module();
    if (m_found_mux_module == nullptr) {
        m_found_mux_module = wrapper;
    } else if (m_found_mux_module != wrapper) {
        std::cout << "previous found mux module is " << m_found_mux_module->get_name() << " newly found mux module is "
                  << wrapper->get_name() << std::endl;
    }
}
