/*
 * Turns protobuf text into graph messages, the messages into file strings, and the strings into
 * loaded graphs. The sample text, once edited, is parsed into a message; the message is framed
 * record by record; the resulting string is read into an H2V_GRAPH. Each step takes what the one
 * before gives, so a test can enter the chain at any point. Bad edits, bad text and a graph that
 * does not load throw std::invalid_argument, while read_into hands back the reader's result.
 */
#include "support/graph_file.h"

#include <sstream>
#include <stdexcept>

#include <google/protobuf/text_format.h>

#include "h2v/h2v_readwrite.h"
#include "util/util_protobuf.h"

namespace TESTING {
namespace {

using ::PB::H2V::GRAPH;
using ::PB::H2V::GRAPH_OBJ;

// Names are listed in the order of their first use, as the writer lists them.
const char* const SAMPLE = R"(
    graph_objs { type: T_SYMBOL_TABLE symbol_table {
        names: ["<UNKNOWN>", "top", "y", "z", "a", "inv", "in", "out",
                "n_a", "n_mid", "n_y", "spare", "first", "second", "top.v", "cells.v"] } }
    graph_objs { type: T_MODULE_DEFS module_defs {
        module_defs { name { value: 1 } primitive_type: 0 unused_nonprimitive: true fileline: 10
            ports { name { value: 2 } direction: OUTPUT fileline: 11 }
            ports { name { value: 3 } direction: INOUT }
            ports { name { value: 4 } direction: INPUT } }
        module_defs { name { value: 5 } primitive_type: 5 unused_nonprimitive: false fileline: 0x100011
            ports { name { value: 6 } direction: INPUT fileline: 0x100000 }
            ports { name { value: 7 } direction: OUTPUT } } } }
    graph_objs { type: T_MODULE_BODIES module_bodies {
        module_bodies { module_index: 0
            nets { name { value: 8 } ports: [2, 1] fileline: 0x100012 }
            nets { name { value: 9 } }
            nets { name { value: 10 } ports: [0] }
            instances { name { value: 11 } module_index: 1 port_to_nets { port_index: 0 net_index: 0xFFFFFFFF } }
            instances { name { value: 12 } module_index: 1 fileline: 0x100013
                port_to_nets { port_index: 0 net_index: 0 } port_to_nets { port_index: 1 net_index: 1 } }
            instances { name { value: 13 } module_index: 1
                port_to_nets { port_index: 1 net_index: 2 } port_to_nets { port_index: 0 net_index: 1 } }
            p2p_edges { src_p_index: 2 dst_p_index: 1 }
            p2pr_edges { src_p_index: 2 dst_i_index: 1 dst_p_index: 0 }
            pr2p_edges { src_i_index: 2 src_p_index: 1 dst_p_index: 0 }
            pr2pr_edges { src_i_index: 1 src_p_index: 1 dst_i_index: 2 dst_p_index: 0 } }
        module_bodies { module_index: 1 } } }
    graph_objs { type: T_FILENAME_TABLE filename_table { name { value: 14 } name { value: 15 } } }
    graph_objs { type: T_TERMINATOR terminator {} })";

}  // namespace

// The edits work in order on one copy of the text, so a later edit must match what the earlier
// ones have left.
GRAPH sample_graph(const EDITS& edits) {
    std::string text = SAMPLE;
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        // The first and the last occurrence coincide only if the piece is there once:
        // `primitive_type: 5` passes, while `module_index: 1` occurs several times and throws.
        if (at == std::string::npos || at != text.rfind(from)) throw std::invalid_argument("not there once: " + from);
        text.replace(at, from.size(), to);
    }
    return graph_message(text);
}

GRAPH graph_message(const std::string& text) {
    google::protobuf::TextFormat::Parser parser;
    parser.AllowPartialMessage(true);
    GRAPH graph;
    if (!parser.ParseFromString(text, &graph)) throw std::invalid_argument(text);
    return graph;
}

std::string file_of(const GRAPH& graph, int format) {
    std::ostringstream out;
    util_write_records(out, [&](UTIL::RECORD_OUTPUT* output) {
        // Copied by value, because the swap below empties the object and the caller's graph must
        // stay whole.
        for (GRAPH_OBJ object : graph.graph_objs()) {
            GRAPH_OBJ items;
            // Modules become records of their own after a header that has only a type and a count.
            // An object that brings its own count skips this; `items` then stays empty and the two
            // loops below write nothing.
            if (!object.has_count() && (object.has_module_defs() || object.has_module_bodies())) {
                items.Swap(&object);
                // The swap took the type away too, so the header gets it back.
                object.set_type(items.type());
                // An absent list has size 0, so the sum is the size of the one present. The sample
                // has two definitions and two bodies: both headers get the count 2, and its five
                // objects become nine records.
                object.set_count(items.module_defs().module_defs_size() + items.module_bodies().module_bodies_size());
            }
            util_write_message(object, output, format);
            for (const auto& def : items.module_defs().module_defs()) util_write_message(def, output, format);
            for (const auto& body : items.module_bodies().module_bodies()) util_write_message(body, output, format);
        }
        return true;
    });
    return out.str();
}

// The caller must name the format that file_of was given.
bool read_into(H2V_GRAPH& graph, const std::string& file, int format) {
    std::istringstream in(file);
    return h2v_get_graph_readwrite()->read(&graph, in, format);
}

// Writing and reading both use the default format, so they agree.
std::unique_ptr<H2V_GRAPH> graph_of(const GRAPH& graph, UTIL::SYMBOL_TABLE* table) {
    auto result = std::make_unique<H2V_GRAPH>(table);
    if (!read_into(*result, file_of(graph))) throw std::invalid_argument("the graph file does not read");
    return result;
}

}  // namespace TESTING
