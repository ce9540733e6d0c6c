/*
 * Writes the progress of a walk over ports and instances as text, and stays silent until enabled.
 * The up and down calls turn the flow into a label and an expected port side, then share one path
 * that prints the step and flags a port on the other side. The stream and the instances are held
 * by reference, so both must outlive the object.
 */
#include "h2v/h2v_trace_debug.h"

#include <iostream>

void TRN_TRACE_DEBUG::print_step(const char* operation, const H2V_IPORT* port) const {
    if (m_enabled) h2v_print_instances(m_out << operation << ": " << port->get_name() << ' ', m_instances) << '\n';
}

void TRN_TRACE_DEBUG::print_port_step(const char* operation, bool as_input, const H2V_IPORT* port) const {
    if (!m_enabled) return;
    print_step(operation, port);
    if (as_input && port->is_output()) m_out << "<-- hit output\n";
    if (!as_input && port->is_input()) m_out << "<-- hit input\n";
}

void TRN_TRACE_DEBUG::print_up(H2V_FLOW flow, const H2V_IPORT* port) const {
    print_port_step(flow == FAN_IN ? "trace_up_input" : "trace_up_output", flow == FAN_IN, port);
}

void TRN_TRACE_DEBUG::print_down(H2V_FLOW flow, const H2V_IPORT* port) const {
    // Going down swaps the sides: FAN_IN expects an output here, where print_up expects an input.
    print_port_step(flow == FAN_IN ? "trace_down_output" : "trace_down_input", flow == FAN_OUT, port);
}

void TRN_TRACE_DEBUG::print_primitive(H2V_FLOW flow, uint32_t primitive_type, const H2V_IPORT* exit) const {
    if (!m_enabled) return;
    if (exit == nullptr) {
        m_out << "trace stopped at unsupported primitive module\n";
    } else {
        const char* kind = primitive_type == H2V_PRIMITIVE_INV   ? "inv"
                           : primitive_type == H2V_PRIMITIVE_TRI ? "tri"
                                                                 : "buf";
        m_out << "trace " << kind << (flow == FAN_IN ? " input " : " output ") << exit->get_name() << '\n';
    }
    h2v_print_instances(m_out, m_instances) << '\n';
}

void TRN_TRACE_DEBUG::print_first_stage_mux_input(const H2V_IPORT* port) const {
    print_step("trace first stage mux input", port);
}

void TRN_TRACE_DEBUG::print_routing_element(PB::MUX_DESCRIPTION_MUXTYPE type) const {
    // Bypasses m_out, so its place among the other lines is not fixed.
    if (m_enabled) std::cout << "<-- Found RE " << PB::MUX_DESCRIPTION_MUXTYPE_Name(type) << std::endl;
}
