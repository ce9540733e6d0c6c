#pragma once

#include <iosfwd>

#include <trnvek/pb/mux.pb.h>

#include "h2v/h2v_fan.h"
#include "h2v/h2v_instance_stack.h"

/// Prints the steps of a net tracer, one to a line, while it is enabled. Borrows the tracer's instances.
class TRN_TRACE_DEBUG {
public:
    TRN_TRACE_DEBUG(std::ostream& out, const H2V_INSTANCES& instances) : m_out(out), m_instances(instances) {}

    void set_enabled(bool enabled) { m_enabled = enabled; }

    void print_up(H2V_FLOW flow, const H2V_IPORT* port) const;
    void print_down(H2V_FLOW flow, const H2V_IPORT* port) const;
    /// `exit` is null for a primitive that ends the trace.
    void print_primitive(H2V_FLOW flow, uint32_t primitive_type, const H2V_IPORT* exit) const;
    void print_first_stage_mux_input(const H2V_IPORT* port) const;
    /// This one goes to standard output.
    void print_routing_element(PB::MUX_DESCRIPTION_MUXTYPE type) const;

private:
    void print_step(const char* operation, const H2V_IPORT* port) const;
    void print_port_step(const char* operation, bool as_input, const H2V_IPORT* port) const;

    std::ostream& m_out;
    const H2V_INSTANCES& m_instances;
    bool m_enabled = false;
};
