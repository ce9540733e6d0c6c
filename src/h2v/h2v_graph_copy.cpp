#include "h2v/h2v_graph_copy.h"

#include <vector>

#include "h2v/h2v_element.h"
#include "h2v/h2v_graph.h"
#include "h2v/h2v_graph_read.h"
#include "h2v/h2v_ranges.h"

namespace {

void copy_def(const H2V_IMODULE* module, H2V_RTL_ISERIALIZER& out) {
    out.add_module_def(module->get_name(), static_cast<uint8_t>(module->get_primitive_type()), nullptr, false);
    out.module_ports_begin(static_cast<int>(module->get_num_ports()));
    for (const H2V_IPORT* port : ports(module)) {
        out.add_module_port(port->get_name(), static_cast<uint8_t>(port->get_direction()), nullptr);
    }
    out.module_ports_end();
}

void copy_body(const H2V_IMODULE* module, H2V_RTL_ISERIALIZER& out) {
    out.add_module_body(module->get_index());
    out.module_nets_begin(static_cast<int>(module->get_num_nets()));
    std::vector<uint32_t> net_ports;
    for (const H2V_INET* net : nets(module)) {
        net_ports.clear();
        for (const H2V_IPORT* port : ports(net)) net_ports.push_back(port->get_index());
        out.add_module_net(net->get_name(), net_ports, nullptr);
    }
    out.module_nets_end();

    out.module_instances_begin(static_cast<int>(module->get_num_instances()));
    std::vector<H2V_RTL_ISERIALIZER::PIN> pins;
    for (const H2V_IINSTANCE* instance : instances(module)) {
        pins.clear();
        for (const H2V_IPORT_REF* pin : portrefs(instance)) {
            const H2V_INET* net = pin->get_net();
            pins.push_back({pin->get_port()->get_index(), net != nullptr ? module->get_net_index(net) : H2V_NO_INDEX});
        }
        out.add_module_instance(instance->get_name(), instance->get_module()->get_index(), pins, nullptr);
    }
    out.module_instances_end();
    out.module_edges_begin();
    out.module_body_end();
}

}  // namespace

std::unique_ptr<H2V_IGRAPH> h2v_copy_graph(const H2V_IGRAPH& source) {
    auto copy = std::make_unique<H2V_GRAPH>(source.get_symbol_table());
    const std::unique_ptr<H2V_IGRAPH_READ> builder = h2v_create_graph_read();
    builder->set_graph(copy.get());
    const int n_modules = static_cast<int>(source.get_num_modules());
    builder->begin_serialize();
    builder->module_defs_begin(n_modules);
    for (const H2V_IMODULE* module : modules(&source)) copy_def(module, *builder);
    builder->module_defs_end();
    builder->module_bodies_begin(n_modules);
    for (const H2V_IMODULE* module : modules(&source)) copy_body(module, *builder);
    builder->module_bodies_end();
    builder->add_filename_table({});
    builder->end_serialize();
    copy->get_symbol_table()->init_name_fast();
    return copy;
}
