/*
 * Builds a netlist in memory by name and serialises it as two strings of length-prefixed protobuf
 * records, one for the graph and one for the annotations. Description calls turn each name into a
 * small index at its first mention and store the indexes, while masters and the ports that pins
 * refer to stay names until output. graph() and annotations() then resolve those names, so modules
 * can be described in any order, but unresolved ones throw this late. Both walk the modules in the
 * same order. Placements are kept as paths and become node numbers when the top module's
 * annotation record is written.
 */
#include "netlist_writer.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <trnvek/pb/ann.pb.h>

namespace {

using PB::H2V::GRAPH_OBJ;
using PB::H2V::MPORT;

/// Appends a message to a file, after its length as a varint.
void append_record(std::string& file, const google::protobuf::Message& message) {
    // The length goes out seven bits at a time, lowest first, with the top bit set on all bytes
    // but the last. The cast to char drops the higher bits. A length of 300 gives 0xAC (44 with
    // the top bit), then 300 >> 7 = 2 as the final byte. An empty message is a single zero byte.
    std::size_t length = message.ByteSizeLong();
    for (; length >= 0x80; length >>= 7) file += static_cast<char>(length | 0x80);
    file += static_cast<char>(length);
    message.AppendToString(&file);
}

GRAPH_OBJ graph_object(GRAPH_OBJ::TYPE type) {
    GRAPH_OBJ object;
    object.set_type(type);
    return object;
}

// The header announces how many records follow it, so the caller must append exactly that many.
GRAPH_OBJ counted_header(GRAPH_OBJ::TYPE type, std::size_t count) {
    GRAPH_OBJ header = graph_object(type);
    header.set_count(static_cast<std::uint32_t>(count));
    return header;
}

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> steps;
    std::istringstream in(path);
    // An empty path gives no steps, which node() takes as the top module itself. A doubled slash
    // gives an empty step, while a trailing slash adds none.
    for (std::string step; std::getline(in, step, '/');) steps.push_back(step);
    return steps;
}

/// The index of `key` in order of first mention, and whether this was the first.
template <class MAP>
std::pair<std::uint32_t, bool> mention(MAP& indexes, const typename MAP::key_type& key) {
    // The size is read before the insertion, so new keys get 0, 1, 2 and so on without gaps.
    // Callers rely on this: they append to a matching vector just when the key is new, which keeps
    // the index valid as a position there.
    const auto [entry, is_new] = indexes.try_emplace(key, static_cast<std::uint32_t>(indexes.size()));
    return {entry->second, is_new};
}

/// One end of a stored edge: a port of an instance, or of the module itself.
struct EDGE_END {
    std::optional<std::uint32_t> instance;
    std::uint32_t port;
};

// Adds the edge to one of four lists, chosen by which ends lie on instances ("pr") and which on
// the module's own ports ("p"). An instance index is written just for the ends that have one.
void add_edge(PB::H2V::MODULE_BODY& body, const EDGE_END& source, const EDGE_END& destination) {
    // Generic because the four lists hold different message types that share the names of their
    // port fields.
    const auto set_ports = [&](auto* edge) {
        edge->set_src_p_index(source.port);
        edge->set_dst_p_index(destination.port);
        return edge;
    };
    if (source.instance && destination.instance) {
        auto* edge = set_ports(body.add_pr2pr_edges());
        edge->set_src_i_index(*source.instance);
        edge->set_dst_i_index(*destination.instance);
    } else if (source.instance) {
        set_ports(body.add_pr2p_edges())->set_src_i_index(*source.instance);
    } else if (destination.instance) {
        set_ports(body.add_p2pr_edges())->set_dst_i_index(*destination.instance);
    } else {
        set_ports(body.add_p2p_edges());
    }
}

}  // namespace

// Keeps m_texts and m_names in step, so that a NAME is both the map's value and the position in
// the written string table. Position 0 is taken by "<UNKNOWN>" on construction, so real names
// start at 1.
NETLIST_WRITER::NAME NETLIST_WRITER::NAMES::add(const std::string& text) {
    const auto [name, is_new] = mention(m_names, text);
    if (is_new) m_texts.push_back(text);
    return name;
}

std::uint32_t NETLIST_WRITER::NAMES::find(const INDEXES& indexes, NAME name, const char* kind) const {
    const auto entry = indexes.find(name);
    // The inner parentheses matter: they make a std::string first, since "no " + kind would try to
    // add two pointers.
    if (entry == indexes.end()) throw std::invalid_argument("no " + (kind + (" is called " + m_texts[name])));
    return entry->second;
}

// Looks the text up without adding it, so a misspelt name does not enter the string table. The two
// exceptions differ: this one means that the text was never mentioned, the other that it names
// something of another kind or in another place.
std::uint32_t NETLIST_WRITER::NAMES::find(const INDEXES& indexes, const std::string& text, const char* kind) const {
    const auto entry = m_names.find(text);
    if (entry == m_names.end()) throw std::invalid_argument("nothing is called " + text);
    return find(indexes, entry->second, kind);
}

/// The node numbers by which flat instances name their occurrences: each module occurrence takes one, then its
/// instances take theirs, then each of its ports takes one.
class NETLIST_WRITER::NUMBERING {
public:
    // Counting starts at the top module and recurses, so modules that the top does not reach keep
    // no offsets. No path can lead to them either.
    explicit NUMBERING(const NETLIST_WRITER& writer)
        : m_writer(writer), m_sizes(writer.m_modules.size(), UNCOUNTED), m_offsets(writer.m_modules.size()) {
        count(0);
    }

    // Adds up the offset of each step within its parent. If the top holds a and then b, both of a
    // module with two ports and no instances, each takes 1 + 2 = 3 numbers, so a is node 1 and b
    // is node 4. An empty path gives 0, the top itself.
    std::int64_t node(const std::string& path) const {
        std::int64_t node = 0;
        std::uint32_t index = 0;
        for (const std::string& step : split_path(path)) {
            const MODULE& module = *m_writer.m_modules[index];
            const std::uint32_t instance = m_writer.m_graph_names.find(module.m_instance_indexes, step, "instance");
            node += m_offsets[index][instance];
            index = m_writer.module_index(module.m_instances[instance].master);
        }
        return node;
    }

private:
    // A finished size is at least 1, as the module itself takes a number, so 0 and -1 are free to
    // serve as marks.
    static constexpr std::int64_t UNCOUNTED = 0;
    static constexpr std::int64_t BEING_COUNTED = -1;

    // Returns how many numbers one occurrence of the module takes, and fills its instances'
    // offsets on the way. The result is kept, so a module used a thousand times is walked once and
    // its offsets are pushed once.
    std::int64_t count(std::uint32_t index) {
        if (m_sizes[index] == BEING_COUNTED) throw std::invalid_argument("a module contains itself");
        if (m_sizes[index] != UNCOUNTED) return m_sizes[index];

        // Marked before the recursion, so that coming back to this module while it is still open
        // shows a cycle instead of recursing without end.
        m_sizes[index] = BEING_COUNTED;
        const MODULE& module = *m_writer.m_modules[index];
        // Offset 0 is the module's own number, so its first instance starts at 1.
        std::int64_t next = 1;
        for (const MODULE::INSTANCE& instance : module.m_instances) {
            m_offsets[index].push_back(next);
            next += count(m_writer.module_index(instance.master));
        }
        return m_sizes[index] = next + static_cast<std::int64_t>(module.m_ports.size());
    }

    const NETLIST_WRITER& m_writer;
    std::vector<std::int64_t> m_sizes;
    std::vector<std::vector<std::int64_t>> m_offsets;
};

// Modules are held by pointer so that the references handed out stay valid while m_modules grows.
// Callers keep such references across further calls, and each MODULE keeps one to the writer.
NETLIST_WRITER::MODULE& NETLIST_WRITER::module(const std::string& text) {
    const NAME name = m_graph_names.add(text);
    const auto [index, is_new] = mention(m_module_indexes, name);
    if (is_new) m_modules.push_back(std::make_unique<MODULE>(*this, name));
    return *m_modules[index];
}

// The path is not checked here. A step that names no instance throws when annotations() resolves
// it, so placements may come before the modules they pass through.
void NETLIST_WRITER::place(std::string path, PB::ZORD_FLAT_INSTANCE flat_instance) {
    m_placements.emplace_back(std::move(path), std::move(flat_instance));
}

// Uses the annotation file's own string table, apart from that of the graph. The value means
// nothing in another writer's records or in graph names.
PB::SYMBOL NETLIST_WRITER::symbol(const std::string& text) {
    PB::SYMBOL symbol;
    symbol.set_value(m_annotation_names.add(text));
    return symbol;
}

// Writes the symbol table, all module definitions, all module bodies, the file names and a
// terminator. Nothing is cached, so repeated calls reflect whatever has been added since.
std::string NETLIST_WRITER::graph(FANOUT fanout) const {
    std::string file;
    GRAPH_OBJ symbols = graph_object(GRAPH_OBJ::T_SYMBOL_TABLE);
    // Texts go out in index order, so the NAME values stored elsewhere serve directly as symbol
    // numbers.
    for (const std::string& text : m_graph_names.texts()) symbols.mutable_symbol_table()->add_names(text);
    append_record(file, symbols);

    append_record(file, counted_header(GRAPH_OBJ::T_MODULE_DEFS, m_modules.size()));
    for (const auto& module : m_modules) append_record(file, module->definition());

    append_record(file, counted_header(GRAPH_OBJ::T_MODULE_BODIES, m_modules.size()));
    for (const auto& module : m_modules) {
        PB::H2V::MODULE_BODY body = module->body();
        // The fan-out comes after body(), which has by then resolved every pin and thrown on an
        // unknown port.
        if (fanout == FANOUT::STORED) module->store_fanout(body);
        append_record(file, body);
    }

    // No element has a source location, so all refer to file 0, whose name is the unknown symbol.
    GRAPH_OBJ filenames = graph_object(GRAPH_OBJ::T_FILENAME_TABLE);
    filenames.mutable_filename_table()->add_name()->set_value(0);
    append_record(file, filenames);

    GRAPH_OBJ terminator = graph_object(GRAPH_OBJ::T_TERMINATOR);
    // The message has no content, but calling the mutable accessor marks the field as present.
    terminator.mutable_terminator();
    append_record(file, terminator);
    return file;
}

std::string NETLIST_WRITER::annotations() const {
    std::string file;
    PB::EXTERNAL_SYMBOLS symbols;
    symbols.set_n_external_symbols(static_cast<std::uint32_t>(m_annotation_names.texts().size()));
    append_record(file, symbols);
    for (const std::string& text : m_annotation_names.texts()) {
        PB::EXTERNAL_SYMBOL symbol;
        symbol.set_name(text);
        append_record(file, symbol);
    }

    // One pass over the modules fills four separate buffers, because the file groups records by
    // kind and the header with the totals must precede them all.
    std::string modules, instances, ports, nets;
    PB::ANNSS header;
    header.add_annotations()->set_type(PB::ANNS::ZORD);
    PB::ANNSS::BOUNDS& bounds = *header.mutable_bounds();
    for (const auto& module : m_modules) {
        // This compares pointers, so it picks out the first module. That one alone carries the
        // flat instances of the whole hierarchy.
        append_record(modules, module == m_modules.front() ? top_record() : module->m_record);
        for (const MODULE::INSTANCE& instance : module->m_instances) append_record(instances, instance.record);
        for (const MODULE::PORT& port : module->m_ports) append_record(ports, port.record);
        // A net's record is empty, which leaves only its length.
        nets.append(module->m_nets.size(), '\0');

        bounds.set_n_modules(bounds.n_modules() + 1);
        bounds.set_n_instances(bounds.n_instances() + static_cast<std::int32_t>(module->m_instances.size()));
        bounds.set_n_ports(bounds.n_ports() + static_cast<std::int32_t>(module->m_ports.size()));
        bounds.set_n_nets(bounds.n_nets() + static_cast<std::int32_t>(module->m_nets.size()));
    }
    append_record(file, header);
    file.append(modules).append(instances).append(ports).append(nets);
    append_record(file, graph_record());
    return file;
}

PB::ZORD_MODULE NETLIST_WRITER::top_record() const {
    PB::ZORD_MODULE record = m_modules.front()->m_record;
    if (m_placements.empty()) return record;

    // Built once for all placements, as it has to walk the hierarchy. Without placements it is
    // skipped, and then a module that contains itself goes unnoticed here.
    const NUMBERING numbering(*this);
    for (const auto& [path, flat_instance] : m_placements) {
        PB::ZORD_FLAT_INSTANCE_NODE& entry = *record.add_flat_instance_nodes();
        entry.set_node(numbering.node(path));
        *entry.mutable_instance() = flat_instance;
    }
    return record;
}

// These are the highest row and column placed, not counts: rows 0 to 3 give 3.
PB::ZORD_GRAPH NETLIST_WRITER::graph_record() const {
    PB::ZORD_GRAPH record;
    for (const auto& [path, flat_instance] : m_placements) {
        record.set_max_brow(std::max(record.max_brow(), flat_instance.bposition().row()));
        record.set_max_bcol(std::max(record.max_bcol(), flat_instance.bposition().col()));
    }
    return record;
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::input(const std::string& name, PB::ZORD_APORT record) {
    return add_port(name, MPORT::INPUT, std::move(record));
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::output(const std::string& name, PB::ZORD_APORT record) {
    return add_port(name, MPORT::OUTPUT, std::move(record));
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::inout(const std::string& name, PB::ZORD_APORT record) {
    return add_port(name, MPORT::INOUT, std::move(record));
}

// The port must exist already, whereas the net is made if need be. The port's former net keeps its
// index even if nothing lies on it any more, since other ports and pins refer to nets by number.
NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::connect(const std::string& port, const std::string& net) {
    m_ports[port_index(port)].net = net_index(net);
    return *this;
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::add(const std::string& name, const std::string& master,
                                                    const PINS& pins, PB::ZORD_INSTANCE record) {
    NAMES& names = m_writer.m_graph_names;
    INSTANCE instance{names.add(name), names.add(master), {}, std::move(record)};
    // This both rejects duplicates and reserves the index, which equals the position that
    // push_back gives the instance below.
    if (!mention(m_instance_indexes, instance.name).second) throw std::invalid_argument("a second instance " + name);
    // Nets belong to this module and get their index now. The ports belong to the master, which
    // may not be described yet, so they stay names until body().
    for (const auto& [port, net] : pins) instance.pins.push_back({names.add(port), net_index(net)});
    m_instances.push_back(std::move(instance));
    return *this;
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::primitive(std::uint32_t type) {
    m_primitive_type = type;
    return *this;
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::level(PB::ZORD_MODULE::LEVEL level) {
    m_record.set_level(level);
    return *this;
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::logical(const std::string& name, const std::string& implementation,
                                                        int width, int height) {
    *m_record.mutable_logical_name() = m_writer.symbol(name);
    *m_record.mutable_logical_impl() = m_writer.symbol(implementation);
    m_record.set_wpo_width(width);
    m_record.set_wpo_height(height);
    return *this;
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::block(const std::string& logical_name, int width, int height) {
    return level(PB::ZORD_MODULE::TOP_LEVEL_IP).logical(logical_name, "DEFAULT", width, height);
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::routing() {
    m_record.set_is_routing(true);
    return level(PB::ZORD_MODULE::TOP_LEVEL_IP);
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::mux(PB::ZORD_MODULE::MUX_DESC description) {
    *m_record.mutable_mux_desc() = std::move(description);
    // The counter belongs to the writer, so indexes follow the order of mux() calls across all
    // modules, not the order of the modules. A second call on one module would use up another
    // index.
    m_record.set_mux_index(m_writer.m_n_muxes++);
    return level(PB::ZORD_MODULE::PRIM_MUX);
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::path(const std::string& in, const std::string& out,
                                                     const SETTINGS& settings) {
    PB::ZORD_MODULE::SETTINGS& selection = *m_record.add_settings();
    // Read before the path is added below, so it is the index that the path will get: 0 for the
    // first. An entry is added even without settings, which keeps one settings entry for each
    // path.
    selection.set_path_index(static_cast<std::uint32_t>(m_record.paths_size()));
    for (const auto& [subpath, value] : settings) {
        PB::ZORD_MODULE::SETTING& setting = *selection.add_setting();
        setting.set_subpath_index(subpath_index(subpath));
        setting.set_value(value);
    }

    // Throws if the port has not been added, so a mux's ports must come before its paths.
    const auto primary_port = [&](const std::string& name) {
        const std::uint32_t index = port_index(name);
        m_ports[index].record.set_is_primary_port(true);
        return static_cast<std::int32_t>(index);
    };
    PB::ZORD_MODULE::PATH& path = *m_record.add_paths();
    path.set_in(primary_port(in));
    path.set_out(primary_port(out));
    return *this;
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::hipi_path(const std::string& in, const std::string& out) {
    path(in, out);
    // The last path is the one that path() has just added.
    m_record.mutable_paths()->rbegin()->set_is_hipi_path(true);
    return *this;
}

NETLIST_WRITER::MODULE& NETLIST_WRITER::MODULE::add_port(const std::string& text, MPORT::DIRECTION direction,
                                                         PB::ZORD_APORT record) {
    const NAME name = m_writer.m_graph_names.add(text);
    if (!mention(m_port_indexes, name).second) throw std::invalid_argument("a second port " + text);
    // Needs the presence of re_name, which routing_element() sets. A plain port is left without a
    // logical name.
    if (record.has_re_name() && !record.has_logical_name()) *record.mutable_logical_name() = m_writer.symbol(text);
    if (record.is_inserted_re()) m_record.set_has_port_with_re(true);
    // net_index() joins an existing net if a pin has already named it, so ports and instances can
    // be added in either order.
    m_ports.push_back({name, direction, net_index(text), std::move(record)});
    return *this;
}

std::uint32_t NETLIST_WRITER::MODULE::port_index(const std::string& name) const {
    return m_writer.m_graph_names.find(m_port_indexes, name, "port");
}

std::uint32_t NETLIST_WRITER::MODULE::net_index(const std::string& text) {
    const NAME name = m_writer.m_graph_names.add(text);
    const auto [index, is_new] = mention(m_net_indexes, name);
    if (is_new) m_nets.push_back(name);
    return index;
}

// The map and the record's subpaths grow together, so the index is a position among them; adding
// subpaths through record() would upset that. "front/pair0" is stored as the two names "front" and
// "pair0", and later settings of the same mux share the entry.
std::uint32_t NETLIST_WRITER::MODULE::subpath_index(const std::string& subpath) {
    const auto [index, is_new] = mention(m_subpath_indexes, subpath);
    if (is_new) {
        PB::ZORD_MODULE::SUBPATH& record = *m_record.add_subpaths();
        for (const std::string& step : split_path(subpath)) record.add_name(step);
    }
    return index;
}

PB::H2V::MODULE_DEF NETLIST_WRITER::MODULE::definition() const {
    PB::H2V::MODULE_DEF definition;
    definition.mutable_name()->set_value(m_name);
    definition.set_primitive_type(m_primitive_type);
    for (const PORT& port : m_ports) {
        MPORT& record = *definition.add_ports();
        record.mutable_name()->set_value(port.name);
        record.set_direction(port.direction);
    }
    return definition;
}

// Here the names of masters and of their ports become indexes, so every module that is
// instantiated must have been described by now, though it may come later in the file.
PB::H2V::MODULE_BODY NETLIST_WRITER::MODULE::body() const {
    PB::H2V::MODULE_BODY body;
    body.set_module_index(m_writer.module_index(m_name));
    for (const NAME net : m_nets) body.add_nets()->mutable_name()->set_value(net);

    std::int32_t index = 0;
    // Nets must be in the body before this. With ports a and b, after b was connected to a, net 0
    // lists ports 0 and 1 and net 1 lists none.
    for (const PORT& port : m_ports) body.mutable_nets(static_cast<int>(port.net))->add_ports(index++);

    for (const INSTANCE& instance : m_instances) {
        const std::uint32_t master = m_writer.module_index(instance.master);
        PB::H2V::INSTANCE& record = *body.add_instances();
        record.mutable_name()->set_value(instance.name);
        record.set_module_index(static_cast<std::int32_t>(master));
        const INDEXES& ports = m_writer.m_modules[master]->m_port_indexes;
        for (const PIN& pin : instance.pins) {
            PB::H2V::INSTANCE::PORT_TO_NET& connection = *record.add_port_to_nets();
            connection.set_port_index(m_writer.m_graph_names.find(ports, pin.port, "port"));
            connection.set_net_index(pin.net);
        }
    }
    return body;
}

// Sorts the ends on each net into drivers and loads, then adds an edge for each pair. If a module
// passes input a to instance m, and m drives output b, net a gives a port-to-instance edge and net
// b an instance-to-port edge.
void NETLIST_WRITER::MODULE::store_fanout(PB::H2V::MODULE_BODY& body) const {
    struct NET_ENDS {
        std::vector<EDGE_END> drivers;
        std::vector<EDGE_END> loads;
    };
    std::vector<NET_ENDS> nets(m_nets.size());
    const auto attach = [&](std::uint32_t net, const EDGE_END& end, MPORT::DIRECTION direction) {
        // The module's own inputs drive its nets, and so do the outputs of its instances.
        const MPORT::DIRECTION driving = end.instance ? MPORT::OUTPUT : MPORT::INPUT;
        // An inout end enters both lists, so two inouts on one net give an edge each way.
        if (direction == driving || direction == MPORT::INOUT) nets[net].drivers.push_back(end);
        if (direction != driving) nets[net].loads.push_back(end);
    };

    for (std::uint32_t port = 0; port < m_ports.size(); ++port) {
        attach(m_ports[port].net, {std::nullopt, port}, m_ports[port].direction);
    }
    for (std::uint32_t instance = 0; instance < m_instances.size(); ++instance) {
        const MODULE& master = *m_writer.m_modules[m_writer.module_index(m_instances[instance].master)];
        for (const PIN& pin : m_instances[instance].pins) {
            // Assumes that body() has already resolved these pins; it would have thrown for a port
            // that the master lacks.
            const std::uint32_t port = master.m_port_indexes.at(pin.port);
            attach(pin.net, {instance, port}, master.m_ports[port].direction);
        }
    }

    for (const NET_ENDS& net : nets) {
        for (const EDGE_END& driver : net.drivers) {
            for (const EDGE_END& load : net.loads) {
                // Leaves out the pairing of an inout end with itself. Two ports of the same
                // instance still get their edge.
                if (driver.instance != load.instance || driver.port != load.port) add_edge(body, driver, load);
            }
        }
    }
}

// Setting re_name, even to the type's zero value, is what makes add_port() supply a logical name.
PB::ZORD_APORT routing_element(PB::MUX_DESCRIPTION::MUXTYPE type, int index) {
    PB::ZORD_APORT record;
    record.set_re_name(type);
    record.set_re_index(index);
    record.set_is_route_type_normal(true);
    return record;
}

PB::ZORD_MODULE::MUX_DESC mux_desc(PB::MUX_DESCRIPTION::MUXTYPE type, int length, PB::ZORD_NET::DIRECTION direction) {
    PB::ZORD_MODULE::MUX_DESC description;
    description.set_is_template(true);
    description.set_mux_type(type);
    description.set_length(length);
    description.set_dir(direction);
    return description;
}

PB::ZORD_INSTANCE offset(int x, int y, int index) {
    PB::ZORD_INSTANCE record;
    record.set_wpo_x(x);
    record.set_wpo_y(y);
    record.set_wpo_z(index);
    return record;
}

PB::ZORD_FLAT_INSTANCE placement(int column, int row, bool is_spare_row) {
    PB::ZORD_FLAT_INSTANCE flat_instance;
    flat_instance.mutable_bposition()->set_col(column);
    flat_instance.mutable_bposition()->set_row(row);
    // Set just when true, so ordinary placements leave the field out of the record.
    if (is_spare_row) flat_instance.set_is_spare_row(true);
    return flat_instance;
}

// Both netlists must be complete, since names are resolved here and a missing one throws. The RTL
// graph goes out without edges and the BLC graph with them. The four strings fill DEVICE by
// position, so their order must match its members.
DEVICE write_device(const NETLIST_WRITER& rtl, const NETLIST_WRITER& blc) {
    return {rtl.graph(NETLIST_WRITER::FANOUT::OMITTED), rtl.annotations(), blc.graph(NETLIST_WRITER::FANOUT::STORED),
            blc.annotations()};
}
