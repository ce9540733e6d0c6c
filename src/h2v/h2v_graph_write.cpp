/*
 * Replays a graph to a serializer as one fixed sequence of events: module definitions with their
 * ports, then module bodies with nets, instances and edges, then the file name table. An instance
 * event names its master by module index alone, so the definitions go out before the first body.
 * The h2v_write_ functions need just the graph's interfaces, while the edges and the order of the
 * bodies are read from the concrete H2V_MODULE. Nothing is kept between calls; the graph is read
 * and the consumer receives.
 */
#include "h2v/h2v_graph_write.h"

#include <algorithm>
#include <vector>

#include "h2v/h2v_graph.h"
#include "h2v/h2v_ranges.h"

namespace {

// Null stands for "no location" in the events, so leaving locations out looks the same as an
// element that has none.
const H2V_IFILELINE* fileline_of(const H2V_IGRAPH_NODE& element, H2V_FILELINES filelines) {
    return filelines == H2V_FILELINES::KEPT ? element.get_fileline() : nullptr;
}

// Indexes are local to the module: a port by its own index, a pin by its instance's index and the
// index of the port it stands for in the master. Edges run from driver to load.
void write_edges(const H2V_MODULE& module, H2V_RTL_ISERIALIZER& out) {
    out.module_edges_begin();
    for (const H2V_PORT& port : module.get_ports()) {
        for (const H2V_FAN_END& load : port.fan(FAN_OUT).ports()) {
            out.add_p2p_edge(port.get_index(), load.port->get_index());
        }
        for (const H2V_FAN_END& load : port.fan(FAN_OUT).portrefs()) {
            out.add_p2pr_edge(port.get_index(), load.instance->get_index(), load.port->get_index());
        }
        // A pin that drives a port is taken from the port's side. The pin loop below therefore
        // goes through pin loads alone; if it also went through port loads, these edges would come
        // out twice.
        for (const H2V_FAN_END& driver : port.fan(FAN_IN).portrefs()) {
            out.add_pr2p_edge(driver.instance->get_index(), driver.port->get_index(), port.get_index());
        }
    }
    for (const H2V_INSTANCE& instance : module.get_instances()) {
        for (const H2V_PORT_REF& pin : instance.get_portrefs()) {
            for (const H2V_FAN_END& load : pin.fan(FAN_OUT).portrefs()) {
                out.add_pr2pr_edge(instance.get_index(), pin.get_port()->get_index(), load.instance->get_index(),
                                   load.port->get_index());
            }
        }
    }
}

/// The bodies in an order in which a reader numbers their nets, instances and pins as they are: nets and instances are
/// each numbered across the bodies, in file order. A body that has neither can go anywhere; apart from that, lower
/// module indexes go first, so that a graph read in module order is written in module order.
std::vector<const H2V_MODULE*> bodies_in_numbering_order(const H2V_IGRAPH* graph) {
    // A body with both nets and instances stands in both of the first two lists, so `is_written`
    // has to keep it from being written a second time.
    std::vector<const H2V_MODULE*> by_net, by_instance, others;
    for (H2V_IMODULE* module : modules(graph)) {
        const H2V_MODULE* body = own(module);
        if (!body->get_nets().empty()) by_net.push_back(body);
        if (!body->get_instances().empty()) by_instance.push_back(body);
        if (body->get_nets().empty() && body->get_instances().empty()) others.push_back(body);
    }
    // Reading element 0 relies on the lists: a body gets into `by_net` or `by_instance` only if it
    // has at least one such element.
    const auto first_net = [](const H2V_MODULE* body) { return body->get_nets()[0].get_id().get_index(); };
    const auto first_instance = [](const H2V_MODULE* body) { return body->get_instances()[0].get_id().get_index(); };
    std::sort(by_net.begin(), by_net.end(), [&](auto* a, auto* b) { return first_net(a) < first_net(b); });
    std::sort(by_instance.begin(), by_instance.end(),
              [&](auto* a, auto* b) { return first_instance(a) < first_instance(b); });

    std::vector<const H2V_MODULE*> order;
    std::vector<bool> is_written(graph->get_num_modules());
    size_t next_net = 0, next_instance = 0, next_other = 0;
    // Steps past bodies that were already written by way of the other list. `next` is a reference
    // and just moves forward, so the passes together go through each list once.
    const auto head = [&](const std::vector<const H2V_MODULE*>& bodies, size_t& next) -> const H2V_MODULE* {
        while (next < bodies.size() && is_written[bodies[next]->get_index()]) ++next;
        return next < bodies.size() ? bodies[next] : nullptr;
    };
    while (order.size() < graph->get_num_modules()) {
        const H2V_MODULE* net_head = head(by_net, next_net);
        const H2V_MODULE* instance_head = head(by_instance, next_instance);
        // A body with nets and instances must be first in both lists. If module 0 has nets from 4
        // and module 1 has nets from 0, neither with instances, module 1 is the net head and goes
        // first. A null head, from a list that is used up, is never due.
        const auto is_due = [&](const H2V_MODULE* body) {
            return body != nullptr && (body->get_nets().empty() || body == net_head) &&
                   (body->get_instances().empty() || body == instance_head);
        };
        const H2V_MODULE* next = nullptr;
        // Up to three bodies can be due at once, and the lowest module index wins. Nothing is due
        // if, say, A has nets from 0 and instances from 5 while B has nets from 10 and instances
        // from 0: each waits for the other. The net head is then not null, since an instance head
        // without nets would have been due. A goes out, and B is due on the next pass.
        for (const H2V_MODULE* candidate : {net_head, instance_head, head(others, next_other)}) {
            if (is_due(candidate) && (next == nullptr || candidate->get_index() < next->get_index())) next = candidate;
        }
        // Only numbers that no file gives leave nothing due.
        if (next == nullptr) next = net_head;
        is_written[next->get_index()] = true;
        order.push_back(next);
    }
    return order;
}

class H2V_GRAPH_WRITE final : public H2V_IGRAPH_WRITE {
public:
    bool write(const H2V_IGRAPH* graph, H2V_RTL_ISERIALIZER* consumer) override {
        // The cast is to a reference, so a graph of another kind, such as a hybrid one, ends in
        // std::bad_cast before the consumer has seen an event.
        const auto& filenames = dynamic_cast<const H2V_GRAPH&>(*graph).get_filenames();
        const int n_modules = static_cast<int>(graph->get_num_modules());
        consumer->begin_serialize();

        consumer->module_defs_begin(n_modules);
        // A definition event carries no index, so modules must go out in index order here. A body
        // event names its module, which leaves the bodies free to be reordered.
        for (H2V_IMODULE* module : modules(graph)) {
            h2v_write_def(*module, own(module)->is_unused_nonprimitive(), H2V_FILELINES::KEPT, *consumer);
        }
        consumer->module_defs_end();

        consumer->module_bodies_begin(n_modules);
        for (const H2V_MODULE* module : bodies_in_numbering_order(graph)) {
            consumer->add_module_body(module->get_index());
            h2v_write_nets(*module, H2V_FILELINES::KEPT, *consumer);
            h2v_write_instances(*module, H2V_FILELINES::KEPT, *consumer);
            write_edges(*module, *consumer);
            consumer->module_body_end();
        }
        consumer->module_bodies_end();

        consumer->add_filename_table(filenames);
        consumer->end_serialize();
        return true;
    }
};

}  // namespace

// The flag comes in as an argument because `write` reads it from the concrete module, not through
// H2V_IMODULE. Port events carry no index; their order stands for it.
void h2v_write_def(const H2V_IMODULE& module, bool is_unused_nonprimitive, H2V_FILELINES filelines,
                   H2V_RTL_ISERIALIZER& out) {
    out.add_module_def(module.get_name(), static_cast<uint8_t>(module.get_primitive_type()),
                       fileline_of(module, filelines), is_unused_nonprimitive);
    out.module_ports_begin(static_cast<int>(module.get_num_ports()));
    for (const H2V_IPORT* port : ports(&module)) {
        out.add_module_port(port->get_name(), static_cast<uint8_t>(port->get_direction()),
                            fileline_of(*port, filelines));
    }
    out.module_ports_end();
}

void h2v_write_nets(const H2V_IMODULE& module, H2V_FILELINES filelines, H2V_RTL_ISERIALIZER& out) {
    out.module_nets_begin(static_cast<int>(module.get_num_nets()));
    std::vector<uint32_t> net_ports;
    for (const H2V_INET* net : nets(&module)) {
        // One buffer serves all nets of the module, so its contents hold good just until the next
        // net is read.
        net_ports.clear();
        for (const H2V_IPORT* port : ports(net)) net_ports.push_back(port->get_index());
        out.add_module_net(net->get_name(), net_ports, fileline_of(*net, filelines));
    }
    out.module_nets_end();
}

void h2v_write_instances(const H2V_IMODULE& module, H2V_FILELINES filelines, H2V_RTL_ISERIALIZER& out) {
    out.module_instances_begin(static_cast<int>(module.get_num_instances()));
    std::vector<H2V_RTL_ISERIALIZER::PIN> pins;
    for (const H2V_IINSTANCE* instance : instances(&module)) {
        pins.clear();
        for (const H2V_IPORT_REF* pin : portrefs(instance)) {
            // A pin becomes the index of its port in the master and the index of its net in this
            // module. Port 2 on net 7 gives {2, 7}; without a net it gives {2, H2V_NO_INDEX}, so
            // open pins are still listed.
            const H2V_INET* net = pin->get_net();
            pins.push_back({pin->get_port()->get_index(), net != nullptr ? module.get_net_index(net) : H2V_NO_INDEX});
        }
        out.add_module_instance(instance->get_name(), instance->get_module()->get_index(), pins,
                                fileline_of(*instance, filelines));
    }
    out.module_instances_end();
}

std::unique_ptr<H2V_IGRAPH_WRITE> h2v_create_graph_write() {
    return std::make_unique<H2V_GRAPH_WRITE>();
}
