/*
 * Writes a graph and its elements as nested text blocks for a person to read. The operator for a
 * graph lists its modules, and that for a module lists its ports and nets, each through the
 * operator of the element. Instances are not part of a module's block and print only when streamed
 * themselves.
 */
#include <ostream>

#include <trnvek/h2v_graph_print.h>
#include <trnvek/util_streams.h>

#include "h2v/h2v_ranges.h"

namespace H2V {
namespace {

// Unlike UTIL::BLOCK, this leaves it to the caller whether the stream indents.
template <class PRINT_LINES>
std::ostream& print_block(std::ostream& out, const char* header, const PRINT_LINES& print_lines) {
    // The indent is taken back after print_lines, so the closing brace lines up with the header.
    out << header << " {\n" << util_indent;
    print_lines();
    return out << util_unindent << '}';
}

template <class RANGE>
void print_list(std::ostream& out, const char* header, const RANGE& elements) {
    print_block(out, header, [&] {
        // Elements come as pointers and must be dereferenced, or the stream would not pick their
        // own operators. The newline is added here because the blocks end without one.
        for (const auto* element : elements) out << *element << '\n';
    }) << '\n';
}

void print_name_and_id(std::ostream& out, const H2V_IGRAPH_NODE& element) {
    out << "m_name = " << element.get_name() << "\nm_id = " << element.get_id().get_value() << '\n';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const H2V_IGRAPH& graph) {
    print_block(out, "H2V_GRAPH", [&] {
        out << "m_id = " << graph.get_id().get_value() << '\n';
        out << "m_symbol_table = " << *graph.get_symbol_table() << '\n';
        out << "m_name = " << graph.get_name() << '\n';
        print_list(out, "m_modules =", modules(&graph));
    });
    // Ends the line and flushes, unlike the operators for the elements.
    return out << std::endl;
}

std::ostream& operator<<(std::ostream& out, const H2V_IMODULE& module) {
    return print_block(out, "H2V_MODULE", [&] {
        print_name_and_id(out, module);
        print_list(out, "m_ports =", ports(&module));
        print_list(out, "m_nets =", nets(&module));
    });
}

std::ostream& operator<<(std::ostream& out, const H2V_IINSTANCE& instance) {
    return print_block(out, "H2V_INSTANCE", [&] {
        print_name_and_id(out, instance);
        // Master and parent are given by name only, which keeps an instance from printing whole
        // modules.
        out << "m_module = " << instance.get_module()->get_name() << '\n';
        out << "m_parent = " << instance.get_parent()->get_name() << '\n';
    });
}

std::ostream& operator<<(std::ostream& out, const H2V_INET& net) {
    out << "NET {" << net.get_name() << ':' << net.get_id().get_value() << " m_ports = {";
    for (const H2V_IPORT* port : ports(&net)) out << port << ' ';
    return out << "}}";
}

std::ostream& operator<<(std::ostream& out, const H2V_IPORT& port) {
    return out << "PORT {" << port.get_name() << ':' << port.get_id().get_value() << '}';
}

}  // namespace H2V
