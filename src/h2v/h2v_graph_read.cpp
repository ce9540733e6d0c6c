/*
 * Builds a graph from a stream of calls. First come the definitions, each a module followed by its
 * ports, then the bodies with nets, instances and edges. One module is open at a time, held in
 * m_module, and the calls in between apply to it. A list announces its length at its start, which
 * is checked against the room for identifiers and again at its end against what arrived.
 * Identifiers are handed out in order of arrival over the whole graph.
 */
#include "h2v/h2v_graph_read.h"

#include "h2v/h2v_graph.h"
#include "util/util_error.h"

namespace {

using NS_SYMBOL::SYM;

/// Hands out the identifiers of one kind.
class ID_COUNTER {
public:
    ID_COUNTER(H2V_ID::KIND kind, const char* elements, uint32_t limit = H2V_ID::MAX_INDEX + 1)
        : m_kind(kind), m_elements(elements), m_limit(limit) {}

    void check_room(size_t count) const {
        // Subtracting from the limit avoids the overflow that adding the count could cause. With a
        // limit of 10 and 8 handed out, 2 more pass and 3 fail. A negative length becomes a huge
        // size_t and fails as well.
        if (count > m_limit - m_next) TRN_FAIL("A graph cannot have more than %u %s", m_limit, m_elements);
    }

    // Has no check of its own, so check_room must have covered the element first.
    H2V_ID next() { return {m_kind, m_next++}; }

private:
    H2V_ID::KIND m_kind;
    const char* m_elements;
    uint32_t m_limit;
    uint32_t m_next = 0;
};

class H2V_GRAPH_READ final : public H2V_IGRAPH_READ {
public:
    // Must come before the other calls, which use the graph unchecked. The builder does not own
    // it.
    void set_graph(H2V_GRAPH* graph) override { m_graph = graph; }

    SYM get_symbol(const std::string& name) override { return m_graph->get_symbol_table()->add(name); }

    void begin_serialize() override {}
    void end_serialize() override {}

    void module_defs_begin(int n_modules) override {
        // Both are zero only while no other list of definitions or bodies is open.
        TRN_CHECK(m_num_modules == 0);
        TRN_CHECK(m_module_count == 0);
        m_module_ids.check_room(n_modules);
        m_num_modules = n_modules;
    }

    void add_module_def(SYM name, uint8_t primitive_type, const H2V_IFILELINE* fileline,
                        bool unused_nonprimitive) override {
        TRN_CHECK_NULL(m_module);
        // The module stays open after this call, to take its ports.
        m_module = m_graph->add_module(std::make_unique<H2V_MODULE>(name, primitive_type, m_module_ids.next(),
                                                                    H2V_FILELINE::of(fileline), unused_nonprimitive));
        ++m_module_count;
    }

    void module_ports_begin(int n_ports) override {
        TRN_CHECK_NOT_NULL(m_module);
        TRN_CHECK(m_num_ports == 0);
        TRN_CHECK_TEXT(m_module->get_ports().empty(), "m_port_count == 0");
        m_port_ids.check_room(n_ports);
        m_num_ports = n_ports;
        m_module->reserve_ports(n_ports);
    }

    void add_module_port(SYM name, uint8_t direction, const H2V_IFILELINE* fileline) override {
        TRN_CHECK_NOT_NULL(m_module);
        m_module->add_port(H2V_PORT(m_port_ids.next(), name, direction, H2V_FILELINE::of(fileline)));
    }

    void module_ports_end() override {
        TRN_CHECK_TEXT(current().get_num_ports() == m_num_ports, "((int) m_module->get_num_ports()) == m_num_ports");
        // The end of the ports closes the definition. A module without ports needs this call too,
        // as the next definition is refused while one is open.
        m_module = nullptr;
        m_num_ports = 0;
    }

    void module_defs_end() override {
        // Counts the modules of the graph, not those added here, so the graph must have been empty
        // at the start.
        if (m_graph->get_num_modules() != m_num_modules) {
            TRN_FAIL("expected %d modules but only got %d!", m_num_modules, m_graph->get_num_modules());
        }
        TRN_CHECK(m_module_count == m_num_modules);
        // Back to zero, because the bodies use the same two counters and check that they are
        // clear.
        m_num_modules = m_module_count = 0;
    }

    void module_bodies_begin(int n_bodies) override {
        TRN_CHECK_TEXT(static_cast<int>(m_graph->get_num_modules()) == n_bodies,
                       "((int)m_graph->get_num_modules()) == n_bodies");
        TRN_CHECK(m_module_count == 0);
        TRN_CHECK(m_num_modules == 0);
        m_num_modules = n_bodies;
    }

    void add_module_body(uint32_t module) override {
        TRN_CHECK_NULL(m_module);
        // Bodies may come in any order, as each gives the index of its module. An index out of
        // range throws from the vector's at().
        m_module = m_graph->get_module(static_cast<int>(module));
        ++m_module_count;
    }

    void module_nets_begin(int n_nets) override {
        TRN_CHECK(m_module);
        TRN_CHECK(m_num_nets == 0);
        TRN_CHECK_TEXT(m_module->get_nets().empty(), "m_net_count == 0");
        m_net_ids.check_room(n_nets);
        m_num_nets = n_nets;
        m_module->reserve_nets(n_nets);
    }

    void add_module_net(SYM name, absl::Span<const uint32_t> ports, const H2V_IFILELINE* fileline) override {
        H2V_NET* net = current().add_net(H2V_NET(m_net_ids.next(), name, H2V_FILELINE::of(fileline)));
        // The ports are given by their index in the module and exist already, since they came with
        // its definition.
        for (const uint32_t port : ports) net->add_port(&own_port(port));
    }

    void module_nets_end() override {
        TRN_CHECK_TEXT(current().get_num_nets() == m_num_nets, "((int)m_module->get_num_nets()) == m_num_nets");
        m_num_nets = 0;
    }

    void module_instances_begin(int n_instances) override {
        TRN_CHECK(m_module);
        TRN_CHECK(m_num_instances == 0);
        TRN_CHECK_TEXT(m_module->get_instances().empty(), "m_instance_count == 0");
        m_instance_ids.check_room(n_instances);
        m_num_instances = n_instances;
        m_module->reserve_instances(n_instances);
    }

    void add_module_instance(SYM name, uint32_t master, absl::Span<const PIN> pins,
                             const H2V_IFILELINE* fileline) override {
        // Pins are not announced for the module as a whole, so room is checked instance by
        // instance.
        m_pin_ids.check_room(pins.size());
        H2V_INSTANCE* instance =
            current().add_instance(H2V_INSTANCE(name, m_graph->get_module(static_cast<int>(master)),
                                                m_instance_ids.next(), H2V_FILELINE::of(fileline), pins.size()));
        for (const PIN& pin : pins) instance->connect(static_cast<int>(pin.port), pin.net, m_pin_ids.next());
    }

    void module_instances_end() override {
        TRN_CHECK_TEXT(current().get_num_instances() == m_num_instances,
                       "((int)m_module->get_num_instances()) == m_num_instances");
        m_num_instances = 0;
    }

    // Edges come without a count, so nothing is tallied at the end of the body.
    void module_edges_begin() override { TRN_CHECK(m_module); }

    void add_p2p_edge(uint32_t src_port, uint32_t dst_port) override {
        H2V_PORT& src = own_port(src_port);
        link(src, own_port(dst_port));
    }

    void add_p2pr_edge(uint32_t src_port, uint32_t dst_instance, uint32_t dst_port) override {
        H2V_PORT& src = own_port(src_port);
        // The destination port is an index into the ports of the instance's master, not of the
        // open module.
        H2V_PORT_REF* dst_pr = find_pin(dst_instance, dst_port);
        TRN_CHECK(dst_pr);
        link(src, *dst_pr);
    }

    void add_pr2p_edge(uint32_t src_instance, uint32_t src_port, uint32_t dst_port) override {
        H2V_PORT& dst = own_port(dst_port);
        H2V_PORT_REF* src_pr = find_pin(src_instance, src_port);
        TRN_CHECK(src_pr);
        link(*src_pr, dst);
    }

    void add_pr2pr_edge(uint32_t src_instance, uint32_t src_port, uint32_t dst_instance, uint32_t dst_port) override {
        H2V_PORT_REF* src_pr = find_pin(src_instance, src_port);
        H2V_PORT_REF* dst_pr = find_pin(dst_instance, dst_port);
        TRN_CHECK(src_pr);
        TRN_CHECK(dst_pr);
        link(*src_pr, *dst_pr);
    }

    void module_body_end() override { m_module = nullptr; }

    void module_bodies_end() override {
        // Only the number of bodies is compared, not which modules they were for.
        TRN_CHECK(m_num_modules == m_module_count);
        m_num_modules = m_module_count = 0;
    }

    void add_filename_table(const std::vector<SYM>& filenames) override { m_graph->set_filenames(filenames); }

private:
    // Nothing is looked up by the index of a pin, and no kind follows that of the pins. So theirs may count on into
    // the kind byte, and need only stay apart from each other and from the value that means no identifier.
    static constexpr uint32_t MAX_PINS = H2V_NO_INDEX - (H2V_ID::PORT_REF << H2V_ID::INDEX_BITS);

    H2V_MODULE& current() const {
        TRN_CHECK(m_module);
        return *m_module;
    }

    H2V_PORT& own_port(uint32_t port) const { return *current().get_port(static_cast<int>(port)); }

    H2V_PORT_REF* find_pin(uint32_t instance_index, uint32_t port) const {
        const H2V_INSTANCE* instance = current().get_instance(static_cast<int>(instance_index));
        // A pin is found through the port of the master that it stands for. Callers check the
        // result before they link it.
        return instance->lookup_portref(instance->get_module()->get_port(static_cast<int>(port)));
    }

    // A null instance marks a port of the module itself; a pin is told by its port and its
    // instance together.
    static H2V_FAN_END end_of(H2V_PORT& port) { return {&port, nullptr}; }
    static H2V_FAN_END end_of(H2V_PORT_REF& pin) { return {pin.get_port(), own(pin.get_instance())}; }

    template <class SOURCE, class DESTINATION>
    static void link(SOURCE& src, DESTINATION& dst) {
        // Each edge is stored at both ends, and the two must stay in step. An edge from port 0 to
        // port 1 of instance 2 adds (instance 2, port 1) to the fan-out of port 0, and port 0 with
        // no instance to the fan-in of the pin.
        src.fan(FAN_OUT).add(end_of(dst));
        dst.fan(FAN_IN).add(end_of(src));
    }

    H2V_GRAPH* m_graph = nullptr;
    // The module whose definition or body is open, or null between them.
    H2V_MODULE* m_module = nullptr;

    // What the open lists announced, and how many definitions or bodies have come.
    uint32_t m_num_modules = 0;
    uint32_t m_module_count = 0;
    uint32_t m_num_ports = 0;
    uint32_t m_num_nets = 0;
    uint32_t m_num_instances = 0;

    // The counters run on from module to module and are not reset. If the first module has 3
    // ports, they get 0 to 2 and the next module's start at 3. Another graph therefore needs a new
    // builder.
    ID_COUNTER m_module_ids{H2V_ID::MODULE, "modules"};
    ID_COUNTER m_port_ids{H2V_ID::PORT, "ports"};
    ID_COUNTER m_net_ids{H2V_ID::NET, "nets"};
    ID_COUNTER m_instance_ids{H2V_ID::INSTANCE, "instances"};
    ID_COUNTER m_pin_ids{H2V_ID::PORT_REF, "port references", MAX_PINS};
};

}  // namespace

std::unique_ptr<H2V_IGRAPH_READ> h2v_create_graph_read() {
    return std::make_unique<H2V_GRAPH_READ>();
}
