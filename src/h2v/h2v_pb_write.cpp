/*
 * Builds a graph message from serializer events. Each group of events opens an object in the
 * message and keeps a pointer to it, which the following events fill. Records first carry the
 * symbol values of the caller's table, and `end_serialize` converts them together once all objects
 * exist. The target must be set before `begin_serialize`, and definitions, bodies and filenames
 * must come in between, as each needs its object open.
 */
#include "h2v/h2v_pb_write.h"

#include "h2v/h2v_fileline.h"
#include "util/util_error.h"
#include "util/util_symbol.h"

namespace {

using NS_SYMBOL::SYM;
using ::PB::H2V::GRAPH_OBJ;
using ::PB::H2V::MPORT;

template <class RECORD>
RECORD* labelled(RECORD* record, SYM name, const H2V_IFILELINE* fileline) {
    // The value is still one of the caller's table here, and is converted at the end.
    record->mutable_name()->set_value(name.get_value());
    // A zero fileline is left unset, which a reader gets back as the default 0.
    if (const uint32_t value = H2V_FILELINE::of(fileline).get_value()) record->set_fileline(value);
    return record;
}

class H2V_PB_WRITE final : public H2V_IPB_WRITE {
public:
    void set_target(::PB::H2V::GRAPH* graph, const UTIL::SYMBOL_TABLE* table) override {
        m_graph = graph;
        m_table = table;
    }

    // Names are not entered through this class; the events bring symbols of the table given to
    // `set_target`.
    SYM get_symbol(const std::string&) override { return {}; }

    // The symbol table goes in first, though it is filled last, because the reader refuses a name
    // that comes before any table.
    void begin_serialize() override { m_names = add_object(GRAPH_OBJ::T_SYMBOL_TABLE)->mutable_symbol_table(); }

    void end_serialize() override {
        // Touching the field makes the terminator present, though it has no content to set.
        add_object(GRAPH_OBJ::T_TERMINATOR)->mutable_terminator();
        // Has to follow all other events: a symbol added later would keep its value from the
        // caller's table.
        UTIL::SYMBOL_TABLES::create_scratch_table()->convert_message_to_external(m_table, m_names, m_graph);
    }

    void module_defs_begin(int n_modules) override {
        m_defs = add_object(GRAPH_OBJ::T_MODULE_DEFS)->mutable_module_defs();
        // Counts down with each definition and is checked in `module_bodies_end`. If 3 are
        // announced and 2 arrive, 1 is left and the check fails.
        m_n_defs = n_modules;
    }

    void add_module_def(SYM name, uint8_t primitive_type, const H2V_IFILELINE* fileline,
                        bool unused_nonprimitive) override {
        // Stays current until the next definition, so that the port events after it land in this
        // module.
        m_module_def = labelled(m_defs->add_module_defs(), name, fileline);
        m_module_def->set_primitive_type(primitive_type);
        m_module_def->set_unused_nonprimitive(unused_nonprimitive);
        --m_n_defs;
    }

    void module_ports_begin(int) override {}

    void add_module_port(SYM name, uint8_t direction, const H2V_IFILELINE* fileline) override {
        TRN_CHECK_NOT_NULL(m_module_def);
        // The direction arrives as a plain number, so it is checked before the cast and before a
        // port is added.
        TRN_CHECK_TEXT(MPORT::DIRECTION_IsValid(direction), "Unknown Port direction");
        labelled(m_module_def->add_ports(), name, fileline)->set_direction(static_cast<MPORT::DIRECTION>(direction));
    }

    void module_ports_end() override {}
    void module_defs_end() override { m_module_def = nullptr; }

    void module_bodies_begin(int n_bodies) override {
        m_bodies = add_object(GRAPH_OBJ::T_MODULE_BODIES)->mutable_module_bodies();
        // Opened here so that it follows the bodies in the message. `add_filename_table` therefore
        // needs this event first, even for a graph without bodies. Objects added later leave these
        // pointers valid, since a repeated message field does not move its elements.
        m_filenames = add_object(GRAPH_OBJ::T_FILENAME_TABLE)->mutable_filename_table();
        m_n_bodies = n_bodies;
    }

    void add_module_body(uint32_t module) override {
        m_module_body = m_bodies->add_module_bodies();
        m_module_body->set_module_index(module);
        --m_n_bodies;
    }

    void module_nets_begin(int) override {}

    void add_module_net(SYM name, absl::Span<const uint32_t> ports, const H2V_IFILELINE* fileline) override {
        // The ports are copied, so the span need only last for the call.
        labelled(body().add_nets(), name, fileline)->mutable_ports()->Add(ports.begin(), ports.end());
    }

    void module_nets_end() override {}
    void module_instances_begin(int) override {}

    void add_module_instance(SYM name, uint32_t master, absl::Span<const PIN> pins,
                             const H2V_IFILELINE* fileline) override {
        auto* instance = labelled(body().add_instances(), name, fileline);
        instance->set_module_index(static_cast<int32_t>(master));
        for (const PIN& pin : pins) {
            auto* port_to_net = instance->add_port_to_nets();
            port_to_net->set_port_index(pin.port);
            port_to_net->set_net_index(pin.net);
        }
    }

    void module_instances_end() override {}
    void module_edges_begin() override {}

    void add_p2p_edge(uint32_t src_port, uint32_t dst_port) override {
        // Both ends are ports of the module itself, so there is no instance index to set; the
        // other kinds add one for each end on an instance.
        between(body().add_p2p_edges(), src_port, dst_port);
    }

    void add_p2pr_edge(uint32_t src_port, uint32_t dst_instance, uint32_t dst_port) override {
        between(body().add_p2pr_edges(), src_port, dst_port)->set_dst_i_index(dst_instance);
    }

    void add_pr2p_edge(uint32_t src_instance, uint32_t src_port, uint32_t dst_port) override {
        between(body().add_pr2p_edges(), src_port, dst_port)->set_src_i_index(src_instance);
    }

    void add_pr2pr_edge(uint32_t src_instance, uint32_t src_port, uint32_t dst_instance, uint32_t dst_port) override {
        auto* edge = between(body().add_pr2pr_edges(), src_port, dst_port);
        edge->set_src_i_index(src_instance);
        edge->set_dst_i_index(dst_instance);
    }

    void module_body_end() override {}

    void module_bodies_end() override {
        // From here on, a net, instance or edge without a new `add_module_body` is stopped by
        // `body` instead of joining the last module.
        m_module_body = nullptr;
        TRN_CHECK(m_n_defs == 0);
        TRN_CHECK(m_n_bodies == 0);
    }

    void add_filename_table(const std::vector<SYM>& filenames) override {
        for (const SYM name : filenames) m_filenames->add_name()->set_value(name.get_value());
    }

private:
    GRAPH_OBJ* add_object(GRAPH_OBJ::TYPE type) {
        GRAPH_OBJ* object = m_graph->add_graph_objs();
        object->set_type(type);
        return object;
    }

    ::PB::H2V::MODULE_BODY& body() const {
        // Null before the first body and after the last.
        TRN_CHECK_NOT_NULL(m_module_body);
        return *m_module_body;
    }

    // Sets the two fields that all four kinds of edge share, and returns the edge so that the
    // caller can add instance indices.
    template <class EDGE>
    static EDGE* between(EDGE* edge, uint32_t src_port, uint32_t dst_port) {
        edge->set_src_p_index(src_port);
        edge->set_dst_p_index(dst_port);
        return edge;
    }

    ::PB::H2V::GRAPH* m_graph = nullptr;
    const UTIL::SYMBOL_TABLE* m_table = nullptr;

    // How many are still to come.
    int m_n_defs = 0;
    int m_n_bodies = 0;

    ::PB::SYMBOL_TABLE* m_names = nullptr;
    ::PB::H2V::MODULE_DEFS* m_defs = nullptr;
    ::PB::H2V::MODULE_BODIES* m_bodies = nullptr;
    ::PB::H2V::FILENAME_TABLE* m_filenames = nullptr;
    ::PB::H2V::MODULE_DEF* m_module_def = nullptr;
    ::PB::H2V::MODULE_BODY* m_module_body = nullptr;
};

}  // namespace

std::unique_ptr<H2V_IPB_WRITE> h2v_create_pb_write() {
    return std::make_unique<H2V_PB_WRITE>();
}
