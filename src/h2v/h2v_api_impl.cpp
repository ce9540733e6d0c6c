/*
 * Implements the built-in service as a thin layer over the graph, its reader and writer, and the
 * annotation store. Reads and writes first turn the public format number into the serializer's
 * own, and those for annotations also unwrap the set to reach its store.
 */
#include "h2v/h2v_api_impl.h"

#include <memory>

#include "h2v/h2v_annss.h"
#include "h2v/h2v_graph.h"
#include "h2v/h2v_readwrite.h"
#include "util/util_error.h"

namespace {

// FORMAT_BIN is a known format without support here, so it is checked first to get a message of
// its own.
int record_format(uint32_t format) {
    TRN_CHECK_TEXT(format != TARNELO_API::FORMAT_BIN, "FORMAT_BIN not supported");
    TRN_CHECK_TEXT(format == TARNELO_API::FORMAT_PB || format == TARNELO_API::FORMAT_PB_TXT, "Unknown format");
    return format == TARNELO_API::FORMAT_PB ? UTIL::ISERIALIZABLE::PB_BIN : UTIL::ISERIALIZABLE::PB_TXT;
}

// A null pointer fails the check too, since dynamic_cast gives null for it.
IANNSS* store_of(H2V_IANNSS* annotations) {
    const auto* own_set = dynamic_cast<H2V_ANNSS*>(annotations);
    TRN_CHECK_TEXT(own_set != nullptr, "The annotation set was not created by the built-in service");
    return own_set->get_annss();
}

}  // namespace

H2V_IGRAPH* H2V_TARNELO::create_graph(UTIL::SYMBOL_TABLE* symbol_table) {
    return new H2V_GRAPH(symbol_table);
}

bool H2V_TARNELO::read_graph(H2V_IGRAPH* graph, std::istream& in, uint32_t format) {
    return h2v_get_graph_readwrite()->read(graph, in, record_format(format));
}

bool H2V_TARNELO::write_graph(H2V_IGRAPH* graph, std::ostream& out, uint32_t format) {
    return h2v_get_graph_readwrite()->write(graph, out, record_format(format));
}

H2V_IANNSS* H2V_TARNELO::create_annotations(H2V_IGRAPH* graph) {
    return new H2V_ANNSS(graph);
}

bool H2V_TARNELO::write_annotations(H2V_IANNSS* annotations, std::ostream& out, uint32_t format) {
    return store_of(annotations)->write(out, record_format(format));
}

bool H2V_TARNELO::read_annotations(H2V_IANNSS* annotations, std::istream& in, uint32_t format) {
    return store_of(annotations)->read(in, record_format(format));
}

TARNELO_API* h2v_create_tarnelo_api() {
    return new H2V_TARNELO;
}

// Accepts only what h2v_create_tarnelo_api returned, because the static_cast does not check the
// type. Null does nothing.
void h2v_delete_tarnelo_api(TARNELO_API* api) {
    const std::unique_ptr<H2V_TARNELO> owner(static_cast<H2V_TARNELO*>(api));
}
