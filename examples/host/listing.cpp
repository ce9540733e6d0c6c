/*
 * Writes a floorplan and a routing graph as lines of words. The floorplan goes straight to the
 * stream, while lines of the graph gather in m_pending and leave in large pieces. Each callback of
 * GRAPH_LISTER first lets GRAPH_COUNTER do its part and then adds its line, so one pass over the
 * graph gives both counts and listing. The last piece leaves in end_graph, and until then the
 * stream may lack the final lines.
 */
#include "listing.h"

#include <charconv>
#include <iterator>
#include <ostream>

namespace {

// The size is checked after a whole line has been added, so a piece may run past 65536 bytes, but
// it ends at the end of a line.
constexpr size_t FLUSH_SIZE = 1 << 16;

// The blank goes before each word and not after it, so no line ends in one: "grid", 3 and 4 give
// "grid 3 4".
template <class... WORDS>
void print_line(std::ostream& out, const char* keyword, const WORDS&... words) {
    out << keyword;
    ((out << ' ' << words), ...);
    out << '\n';
}

void list_instance(std::ostream& out, const VEK::FLOORPLAN::INSTANCE& instance) {
    const VEK::FLOORPLAN::MODULE& master = *instance.get_module();
    const VEK::LOCATION cell = instance.get_location();
    const VEK::PHYS_LOCATION position = instance.get_phys_location();
    // Without the "-", an instance with an empty uid would have one word fewer than the others
    // when the line is split at blanks.
    print_line(out, "instance", instance.get_name(), master.get_logical_name(), master.get_logical_impl(), cell.x,
               cell.y, cell.index, position.x, position.y, instance.get_uid().empty() ? "-" : instance.get_uid());
}

void list_module(std::ostream& out, const VEK::FLOORPLAN::MODULE& module) {
    print_line(out, "module", module.get_logical_name(), module.get_logical_impl(), module.get_width(),
               module.get_height(), module.get_phys_width(), module.get_phys_height());
    for (int i = 0; i < module.get_n_ports(); ++i) {
        const VEK::FLOORPLAN::MODULE_PORT& port = module.get_port(i);
        print_line(out, "port", port.get_name(), port.get_direction(), port.is_route_type_normal());
    }
    for (int i = 0; i < module.get_n_instances(); ++i) list_instance(out, module.get_instance(i));
}

void append_word(std::string& line, std::string_view word) {
    line += ' ';
    line += word;
}

// The longest int64_t takes 20 characters, a minus sign and 19 digits, so the array also has room
// for the leading blank.
void append_word(std::string& line, int64_t number) {
    char text[24] = " ";
    // to_chars writes no terminating zero, so the length comes from the end it returns: -42
    // appends 4 characters, the blank included.
    line.append(text, std::to_chars(text + 1, std::end(text), number).ptr - text);
}

}  // namespace

void list_floorplan(std::ostream& out, const VEK::FLOORPLAN& floorplan) {
    print_line(out, "grid", floorplan.get_nx(), floorplan.get_ny());
    for (int i = 0; i < floorplan.get_n_modules(); ++i) list_module(out, floorplan.get_module(i));
}

template <class... WORDS>
void GRAPH_LISTER::add_line(std::string_view keyword, const WORDS&... words) {
    m_pending += keyword;
    (append_word(m_pending, words), ...);
    m_pending += '\n';
    if (m_pending.size() >= FLUSH_SIZE) flush();
}

VEK::NODE_ID GRAPH_LISTER::add_node(const NODE& node) {
    // The base class gives out the id, and the same one is listed and returned, so the listing
    // agrees with what the caller is told.
    const VEK::NODE_ID id = GRAPH_COUNTER::add_node(node);
    const std::string name = node.get_category() == NODE::CORE_RE ? PB::MUX_DESCRIPTION::MUXTYPE_Name(node.get_type())
                                                                  : node.get_block_name().str();
    const VEK::LOCATION cell = node.get_location();
    const VEK::ROUTING_GRAPH::UNIQUE_PORT& port = node.get_port();
    add_line("node", id, node.get_category(), name, cell.x, cell.y, cell.index, node.get_re_index(),
             node.get_direction(), node.get_length(), node.get_clipped_length(), port.get_module_name().str_fast(),
             port.get_port_name().str_fast(), port.get_logical_name().str(), port.get_direction());
    return id;
}

void GRAPH_LISTER::begin_edges(EDGE_KIND kind) {
    GRAPH_COUNTER::begin_edges(kind);
    add_line("edges", edge_kind_name(kind));
}

void GRAPH_LISTER::add_edge(const EDGE& edge) {
    GRAPH_COUNTER::add_edge(edge);
    add_line("edge", edge.get_from(), edge.get_to(), edge.is_traced());
}

// Hands the text to the stream without flushing the stream itself, so a write error may show only
// when the owner of the stream closes it.
void GRAPH_LISTER::flush() {
    m_out << m_pending;
    m_pending.clear();
}
