/*
 * Turns a graph file, from a message or a stream, into calls on a consumer, in two phases.
 * SECTION_SINK first collects the objects as a list of sections in file order, and answers false
 * once one breaks the rules. REPLAY then walks that list, fires the events and frees the sections
 * as it goes. Both entry points of H2V_PB_READ run this same pair, and nothing reaches the
 * consumer or the caller's table before the first phase has succeeded. Symbol tables are sections
 * too, so a name resolves against the latest table before it.
 */
#include "h2v/h2v_pb_read.h"

#include <algorithm>
#include <array>
#include <list>
#include <optional>
#include <variant>

#include <absl/algorithm/container.h>
#include <absl/container/flat_hash_set.h>

#include "h2v/h2v_fileline.h"
#include "h2v/h2v_stream_rw.h"
#include "util/util_symbol.h"

namespace {

using NS_SYMBOL::SYM;
using ::PB::H2V::GRAPH_OBJ;
using ::PB::H2V::MODULE_BODY;
using ::PB::H2V::MODULE_DEF;
using PIN = H2V_RTL_ISERIALIZER::PIN;

// No event may go out before the whole file is known to be good, so its records wait. As messages they would take
// more memory than the graph; as the plain arrays below they take about as much as on the stream.

struct LABEL {
    // Works for any record with a name and a fileline: modules, ports, nets and instances alike.
    // An absent name stays distinct from position 0, since the two resolve differently in
    // `name_of`.
    template <class RECORD>
    explicit LABEL(const RECORD& record)
        : name(record.has_name() ? std::optional(record.name().value()) : std::nullopt), fileline(record.fileline()) {}

    /// A position in the file's symbol table. A binary record may lack it.
    std::optional<uint32_t> name;
    uint32_t fileline;
};

struct DEF {
    struct PORT {
        LABEL label;
        uint8_t direction;
    };

    // Copies what replay needs out of the message, so the definition need not outlive this call.
    explicit DEF(const MODULE_DEF& def)
        : label(def),
          primitive_type(static_cast<uint8_t>(def.primitive_type())),
          unused_nonprimitive(def.unused_nonprimitive()) {
        ports.reserve(def.ports_size());
        for (const auto& port : def.ports()) ports.push_back({LABEL(port), static_cast<uint8_t>(port.direction())});
    }

    LABEL label;
    uint8_t primitive_type;
    bool unused_nonprimitive;
    std::vector<PORT> ports;
};

// One module body, flattened. Nets and instances keep only counts, and their ports and pins lie in
// shared arrays in the same order, so the arrays must grow in step with the lists.
struct BODY {
    struct NET {
        LABEL label;
        uint32_t n_ports;
    };

    struct INSTANCE {
        LABEL label;
        uint32_t master;
        uint32_t n_pins;
    };

    void append(const MODULE_BODY& body) {
        // A body may arrive in several parts. A part without an index leaves the one already
        // known, and if no part has one the body belongs to module 0.
        if (body.has_module_index()) module = body.module_index();
        for (const auto& net : body.nets()) {
            nets.push_back({LABEL(net), static_cast<uint32_t>(net.ports_size())});
            net_ports.insert(net_ports.end(), net.ports().begin(), net.ports().end());
        }
        for (const auto& instance : body.instances()) {
            instances.push_back({LABEL(instance), static_cast<uint32_t>(instance.module_index()),
                                 static_cast<uint32_t>(instance.port_to_nets_size())});
            for (const auto& pin : instance.port_to_nets()) pins.push_back({pin.port_index(), pin.net_index()});
        }

        for (const auto& e : body.p2p_edges()) p2p.push_back({e.src_p_index(), e.dst_p_index()});
        for (const auto& e : body.p2pr_edges()) p2pr.push_back({e.src_p_index(), e.dst_i_index(), e.dst_p_index()});
        for (const auto& e : body.pr2p_edges()) pr2p.push_back({e.src_i_index(), e.src_p_index(), e.dst_p_index()});
        for (const auto& e : body.pr2pr_edges()) {
            pr2pr.push_back({e.src_i_index(), e.src_p_index(), e.dst_i_index(), e.dst_p_index()});
        }
    }

    uint32_t module = 0;
    std::vector<NET> nets;
    std::vector<INSTANCE> instances;
    /// The ports of all nets, and the pins of all instances, one after the other.
    std::vector<uint32_t> net_ports;
    std::vector<PIN> pins;
    std::vector<std::array<uint32_t, 2>> p2p;
    std::vector<std::array<uint32_t, 3>> p2pr;
    std::vector<std::array<uint32_t, 3>> pr2p;
    std::vector<std::array<uint32_t, 4>> pr2pr;
};

/// A symbol table of the file, with the arena that holds it unless it is lent.
struct NAMES {
    explicit NAMES(const ::PB::SYMBOL_TABLE& table) : names(&table) {}
    // The table lives in the arena, so both travel together. Moving the owner does not move the
    // table, and the pointers stay valid.
    NAMES(::PB::SYMBOL_TABLE* table, std::unique_ptr<google::protobuf::Arena> owner)
        : names(table), owned_names(table), arena(std::move(owner)) {}

    const ::PB::SYMBOL_TABLE* names;
    /// Only a table that is not lent may give up its texts.
    ::PB::SYMBOL_TABLE* owned_names = nullptr;
    std::unique_ptr<google::protobuf::Arena> arena;
};

using DEFS = std::list<DEF>;
using BODIES = std::list<BODY>;
using SECTION = std::variant<NAMES, DEFS, BODIES, ::PB::H2V::FILENAME_TABLE>;

/// Collects the sections of a file, and refuses one that could not be replayed.
class SECTION_SINK final : public H2V_IRECORD_SINK {
public:
    bool add_object(H2V_OBJECT_RECORD& record) override {
        GRAPH_OBJ& object = *record.object;
        if (object.type() != GRAPH_OBJ::T_SYMBOL_TABLE) return add_lent_object(object);
        // Takes over the arena with the table in it, so the texts can later be moved out instead
        // of copied. Other kinds of object are copied into plain arrays, and their arena stays
        // with the record.
        m_sections.emplace_back(std::in_place_type<NAMES>, object.mutable_symbol_table(), std::move(record.arena));
        m_has_symbols = true;
        return true;
    }

    /// The same for an object that its owner keeps until the sections are replayed.
    bool add_lent_object(const GRAPH_OBJ& object) {
        switch (object.type()) {
            case GRAPH_OBJ::T_SYMBOL_TABLE:
                // Only a pointer is kept here, so the object has to live until REPLAY has run.
                m_sections.emplace_back(std::in_place_type<NAMES>, object.symbol_table());
                m_has_symbols = true;
                break;
            case GRAPH_OBJ::T_MODULE_DEFS:
                // The section is opened first because `add_def` and `begin_body` write to the last
                // one. An empty list passes even before a symbol table, since it uses no name.
                m_sections.emplace_back(DEFS());
                return absl::c_all_of(object.module_defs().module_defs(),
                                      [&](const MODULE_DEF& def) { return add_def(def); });
            case GRAPH_OBJ::T_MODULE_BODIES:
                m_sections.emplace_back(BODIES());
                return absl::c_all_of(object.module_bodies().module_bodies(), [&](const MODULE_BODY& body) {
                    begin_body();
                    add_to_body(body);
                    return end_body();
                });
            case GRAPH_OBJ::T_FILENAME_TABLE:
                m_sections.emplace_back(object.filename_table());
                // A filename is a symbol, so only an empty table may come before the names.
                return m_has_symbols || object.filename_table().name().empty();
            case GRAPH_OBJ::T_TERMINATOR: break;
        }
        return true;
    }

    bool add_def(const MODULE_DEF& def) override {
        // Throws std::bad_variant_access unless the latest section holds definitions.
        std::get<DEFS>(m_sections.back()).emplace_back(def);
        // The definition is already stored when this gives false; the caller then drops the whole
        // sink.
        return m_has_symbols;
    }

    // The pointer survives later additions because std::list never moves its elements. Calls must
    // come as `begin_body`, any number of `add_to_body`, then `end_body`.
    void begin_body() override { m_body = &std::get<BODIES>(m_sections.back()).emplace_back(); }
    void add_to_body(const MODULE_BODY& part) override { m_body->append(part); }
    // Checked only at the end, since any part may set the module index. If module 3 already has a
    // body, the insertion fails and the file is refused. The set spans all sections, so the two
    // bodies need not be neighbours.
    bool end_body() override { return m_has_symbols && m_modules_with_body.insert(m_body->module).second; }

    std::list<SECTION>& get_sections() { return m_sections; }

private:
    std::list<SECTION> m_sections;
    BODY* m_body = nullptr;
    bool m_has_symbols = false;
    absl::flat_hash_set<uint32_t> m_modules_with_body;
};

/// Drops each record once it is replayed, so that the growing graph can take over its memory.
class REPLAY {
public:
    REPLAY(UTIL::SYMBOL_TABLE* table, H2V_RTL_ISERIALIZER* consumer) : m_table(table), m_consumer(consumer) {}

    void run(std::list<SECTION>& sections) {
        m_consumer->begin_serialize();
        // A section is popped only after its replay, as the visitor works on it in place.
        for (; !sections.empty(); sections.pop_front()) {
            std::visit([this](auto& section) { replay(section); }, sections.front());
        }
        m_consumer->end_serialize();
    }

private:
    // A record without a name gets symbol 0 of the caller's table, not position 0 of the file's.
    SYM name_of(const LABEL& label) const { return label.name ? m_symbols.at(*label.name) : m_table->get_symbol(0); }

    void replay(NAMES& names) {
        if (names.owned_names != nullptr) {
            // Both branches fill `m_symbols`, which maps a position in the file to a symbol of the
            // caller's table. They differ only in whether the file's table may be altered.
            UTIL::SYMBOL_TABLES::take_names(m_table, *names.owned_names, m_symbols);
        } else {
            m_table->add_names(*names.names, m_symbols);
        }
    }

    void replay(DEFS& defs) {
        // The size is announced before the loop, because the loop empties the list.
        m_consumer->module_defs_begin(static_cast<int>(defs.size()));
        for (; !defs.empty(); defs.pop_front()) replay(defs.front());
        m_consumer->module_defs_end();
    }

    void replay(BODIES& bodies) {
        m_consumer->module_bodies_begin(static_cast<int>(bodies.size()));
        for (; !bodies.empty(); bodies.pop_front()) {
            // The order is fixed: nets, then instances, then edges, so that what refers to an
            // index comes after the element it names.
            m_consumer->add_module_body(bodies.front().module);
            replay_nets(bodies.front());
            replay_instances(bodies.front());
            replay_edges(bodies.front());
            m_consumer->module_body_end();
        }
        m_consumer->module_bodies_end();
    }

    void replay(const ::PB::H2V::FILENAME_TABLE& table) {
        std::vector<SYM> filenames;
        for (const ::PB::SYMBOL& name : table.name()) filenames.push_back(m_symbols.at(name.value()));
        m_consumer->add_filename_table(filenames);
    }

    void replay(const DEF& def) {
        const H2V_FILELINE def_fileline(def.label.fileline);
        m_consumer->add_module_def(name_of(def.label), def.primitive_type, &def_fileline, def.unused_nonprimitive);
        m_consumer->module_ports_begin(static_cast<int>(def.ports.size()));
        for (const auto& [label, direction] : def.ports) {
            // A local that dies with this turn of the loop, so the consumer may use the pointer
            // only during the call.
            const H2V_FILELINE fileline(label.fileline);
            m_consumer->add_module_port(name_of(label), direction, &fileline);
        }
        m_consumer->module_ports_end();
    }

    void replay_nets(const BODY& body) {
        m_consumer->module_nets_begin(static_cast<int>(body.nets.size()));
        // Walks the shared array by the counts. With counts 2, 0, 1 over {4, 7, 5}, the nets get
        // {4, 7}, nothing and {5}.
        const uint32_t* ports = body.net_ports.data();
        for (const auto& [label, n_ports] : body.nets) {
            const H2V_FILELINE fileline(label.fileline);
            m_consumer->add_module_net(name_of(label), {ports, n_ports}, &fileline);
            ports += n_ports;
        }
        m_consumer->module_nets_end();
    }

    void replay_instances(const BODY& body) {
        m_consumer->module_instances_begin(static_cast<int>(body.instances.size()));
        const PIN* pins = body.pins.data();
        for (const auto& [label, master, n_pins] : body.instances) {
            const H2V_FILELINE fileline(label.fileline);
            m_consumer->add_module_instance(name_of(label), master, {pins, n_pins}, &fileline);
            // Must advance by exactly this instance's pins, or each later instance would get pins
            // of its neighbours.
            pins += n_pins;
        }
        m_consumer->module_instances_end();
    }

    void replay_edges(const BODY& body) {
        m_consumer->module_edges_begin();
        // Edges go out grouped by the kinds of their ends, p2p first and pr2pr last, and keep the
        // file's order only within a kind.
        for (const auto& [src, dst] : body.p2p) m_consumer->add_p2p_edge(src, dst);
        for (const auto& [src, dst_instance, dst] : body.p2pr) m_consumer->add_p2pr_edge(src, dst_instance, dst);
        for (const auto& [src_instance, src, dst] : body.pr2p) m_consumer->add_pr2p_edge(src_instance, src, dst);
        for (const auto& [src_instance, src, dst_instance, dst] : body.pr2pr) {
            m_consumer->add_pr2pr_edge(src_instance, src, dst_instance, dst);
        }
    }

    UTIL::SYMBOL_TABLE* m_table;
    H2V_RTL_ISERIALIZER* m_consumer;
    // By position in the file's latest symbol table.
    std::vector<SYM> m_symbols;
};

class H2V_PB_READ final : public H2V_IPB_READ {
public:
    bool read(const ::PB::H2V::GRAPH& graph, UTIL::SYMBOL_TABLE* table, H2V_RTL_ISERIALIZER* consumer) override {
        const auto& objects = graph.graph_objs();
        const auto terminator =
            absl::c_find_if(objects, [](const GRAPH_OBJ& object) { return object.type() == GRAPH_OBJ::T_TERMINATOR; });
        SECTION_SINK sink;
        const auto add = [&](const GRAPH_OBJ& object) { return sink.add_lent_object(object); };
        // Objects after the terminator are not even looked at, so they cannot cause a refusal.
        if (!std::all_of(objects.begin(), terminator, add)) return false;
        // The sections may point into `graph`, which the caller keeps alive through this call.
        REPLAY(table, consumer).run(sink.get_sections());
        return terminator != objects.end();
    }

    bool read_stream(std::istream& in, int format, UTIL::SYMBOL_TABLE* table, H2V_RTL_ISERIALIZER* consumer) override {
        SECTION_SINK sink;
        // On failure the sink goes away with all it has collected, and no event has been sent.
        if (!h2v_read_graph_records(in, format, sink)) return false;
        REPLAY(table, consumer).run(sink.get_sections());
        return true;
    }
};

}  // namespace

std::unique_ptr<H2V_IPB_READ> h2v_create_pb_read() {
    return std::make_unique<H2V_PB_READ>();
}
