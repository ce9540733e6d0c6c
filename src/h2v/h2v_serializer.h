#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <absl/types/span.h>

#include <trnvek/h2v_graph.h>

/// Takes a whole graph as a run of events, in the order in which they are declared between `begin_serialize` and
/// `end_serialize`. Ports, nets and instances are referred to by their index in the current module, or in the master of
/// an instance. Lists and locations are lent for the call only, and a location may be null.
class H2V_RTL_ISERIALIZER {
public:
    /// A port of the master, and a net of the current module or H2V_NO_INDEX.
    struct PIN {
        uint32_t port;
        uint32_t net;
    };

    virtual ~H2V_RTL_ISERIALIZER() = default;

    virtual NS_SYMBOL::SYM get_symbol(const std::string& name) = 0;

    virtual void begin_serialize() = 0;
    virtual void end_serialize() = 0;

    virtual void module_defs_begin(int n_modules) = 0;
    virtual void add_module_def(NS_SYMBOL::SYM name, uint8_t primitive_type, const H2V_IFILELINE* fileline,
                                bool unused_nonprimitive) = 0;
    virtual void module_ports_begin(int n_ports) = 0;
    virtual void add_module_port(NS_SYMBOL::SYM name, uint8_t direction, const H2V_IFILELINE* fileline) = 0;
    virtual void module_ports_end() = 0;
    virtual void module_defs_end() = 0;

    /// Every module has one body, and they may come in any order.
    virtual void module_bodies_begin(int n_bodies) = 0;
    virtual void add_module_body(uint32_t module) = 0;
    virtual void module_nets_begin(int n_nets) = 0;
    virtual void add_module_net(NS_SYMBOL::SYM name, absl::Span<const uint32_t> ports,
                                const H2V_IFILELINE* fileline) = 0;
    virtual void module_nets_end() = 0;
    virtual void module_instances_begin(int n_instances) = 0;
    virtual void add_module_instance(NS_SYMBOL::SYM name, uint32_t master, absl::Span<const PIN> pins,
                                     const H2V_IFILELINE* fileline) = 0;
    virtual void module_instances_end() = 0;

    /// The source drives the destination; p is a port of the module, pr a pin. The four kinds may be mixed.
    virtual void module_edges_begin() = 0;
    virtual void add_p2p_edge(uint32_t src_port, uint32_t dst_port) = 0;
    virtual void add_p2pr_edge(uint32_t src_port, uint32_t dst_instance, uint32_t dst_port) = 0;
    virtual void add_pr2p_edge(uint32_t src_instance, uint32_t src_port, uint32_t dst_port) = 0;
    virtual void add_pr2pr_edge(uint32_t src_instance, uint32_t src_port, uint32_t dst_instance, uint32_t dst_port) = 0;
    virtual void module_body_end() = 0;
    virtual void module_bodies_end() = 0;

    virtual void add_filename_table(const std::vector<NS_SYMBOL::SYM>& filenames) = 0;
};
