/*
 * Runs a device through a whole build and cross-checks the results. The recorder keeps the graph
 * as plain text and numbers, which lets a cached generation be compared with an uncached one, and
 * the written database is read and written once more to compare its bytes. The main build runs in
 * attempt_alone, which clears the symbol tables at the end, while the checks inside it use
 * attempt, which leaves them alone.
 */
#include "harness/build.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include <absl/strings/str_cat.h>
#include <absl/strings/str_split.h>

#include "harness/limited_stream.h"
#include "listing.h"
#include "split.h"
#include "vek/vek_api.h"

namespace HARNESS {
namespace {

// Ids that the library cannot come by through counting.
constexpr VEK::NODE_ID FIRST_ID = 1000003;
// The ids run 1000003, 1000010, 1000017 and so on, so a position or a neighbouring number passed
// off as an id is noticed.
constexpr VEK::NODE_ID ID_STEP = 7;

constexpr absl::string_view FILE_SEPARATOR = "\x08~~~~~~~~";

void require_same_graph_without_cache(VEK::API& api, const GRAPH_RECORDER& cached) {
    // Nodes are compared in order of arrival, edges in sorted order. This changes the setting of
    // the API itself, so a later generation from it would run without the cache too.
    GRAPH_RECORDER traced;
    const OUTCOME outcome = attempt([&] {
        dynamic_cast<VEK_IMPL&>(api).set_no_cache(true);
        std::unique_ptr<VEK::ROUTING_GRAPH>(api.create_routing_graph())->generate(traced);
        return true;
    });
    require(outcome.succeeded(), "the cache hides no error, but without it: " + outcome.text);
    require(traced.nodes == cached.nodes, "a second generation has the same nodes");
    require(traced.edges == cached.edges, "the edges are the same without the cache");
}

void require_reads_back(const std::string& database) {
    // Has the same capacity as the stream that took the first copy, so a database of equal size
    // fits.
    LIMITED_STREAM copy;
    const OUTCOME outcome = attempt([&] {
        const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
        std::istringstream in(database);
        return translate->read(in, UTIL::ISERIALIZABLE::PB_BIN) && translate->write(copy, UTIL::ISERIALIZABLE::PB_BIN);
    });
    require(outcome.succeeded(), "a database that was written can be read, but: " + outcome.text);
    require(copy.str() == database, "a database that was read is written as it was");
}

}  // namespace

VEK::NODE_ID GRAPH_RECORDER::add_node(const NODE& node) {
    const VEK::ROUTING_GRAPH::UNIQUE_PORT& port = node.get_port();
    // Printing is a way to call these getters; within a build the output is discarded.
    std::cout << node.get_clipped_length() << port.get_direction() << port.get_module_name().str_fast()
              << port.get_port_name().str_fast() << port.get_logical_name().str();
    nodes.push_back(gid_text(node));
    return FIRST_ID + ID_STEP * GRAPH_COUNTER::add_node(node);
}

void GRAPH_RECORDER::add_edge(const EDGE& edge) {
    const auto position_of = [&](VEK::NODE_ID id) {
        // The division rounds down, so multiplying back exposes ids between two steps: 1000012
        // gives position 1, which belongs to 1000010, and is refused.
        const size_t position = (id - FIRST_ID) / ID_STEP;
        require(position < nodes.size() && id == FIRST_ID + ID_STEP * position, "an edge joins ids of the host");
        return position;
    };
    GRAPH_COUNTER::add_edge(edge);
    edges.at(get_kind()).emplace_back(position_of(edge.get_from()), position_of(edge.get_to()), edge.is_traced());
}

void GRAPH_RECORDER::end_graph() {
    // Makes the comparison independent of the order in which edges arrive. Duplicates stay, so
    // their number still counts.
    for (EDGES& of_one_kind : edges) std::sort(of_one_kind.begin(), of_one_kind.end());
}

OUTCOME build(const DEVICE& device, TRANSLATE translate, BUILD_RESULT* result) {
    BUILD_RESULT own_result;
    BUILD_RESULT& built = result != nullptr ? *result : own_result;
    // The API and the floorplan live inside the action, so they are gone before the symbol tables
    // are cleared. The result outlives both because it holds strings and numbers of its own.
    return attempt_alone([&] {
        VEK::ITRANSLATE* database = translate == TRANSLATE::WITH ? vek_create_translate() : nullptr;
        const std::unique_ptr<VEK::API> api(vek_create(nullptr, database, false));
        read_device(*api, device);
        list_floorplan(std::cout, *std::unique_ptr<VEK::FLOORPLAN>(api->create_floorplan()));
        std::unique_ptr<VEK::ROUTING_GRAPH>(api->create_routing_graph())->generate(built.graph);
        require_same_graph_without_cache(*api, built.graph);
        if (database == nullptr) return true;

        LIMITED_STREAM out;
        // A database above the 131072 bytes of the stream makes the outcome false. The graph is
        // already filled by then, and the database text stays untouched.
        if (!database->write(out, UTIL::ISERIALIZABLE::PB_BIN)) return false;
        built.database = out.str();
        require_reads_back(built.database);
        return true;
    });
}

std::string join_files(const DEVICE& device) {
    return absl::StrCat(device.rtl_graph, FILE_SEPARATOR, device.rtl_annotations, FILE_SEPARATOR, device.blc_graph,
                        FILE_SEPARATOR, device.blc_annotations);
}

DEVICE split_files(const std::string& input) {
    std::vector<std::string> files = absl::StrSplit(input, FILE_SEPARATOR);
    // Missing files become empty and surplus ones are dropped. An input without a separator is
    // thus all RTL graph. The order has to match that of join_files, and a file that contains the
    // separator itself would not survive the round trip.
    files.resize(4);
    return {files[0], files[1], files[2], files[3]};
}

}  // namespace HARNESS
