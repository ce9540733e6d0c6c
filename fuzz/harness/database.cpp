/*
 * Reads a translate database from bytes and then exercises its queries, with the answers going to
 * a silenced standard output. Each group of queries runs in an attempt of its own, often with
 * further attempts nested inside, so that a refusal ends the smallest step around it and the
 * others still run. GIDs found by walking the nodes feed the queries about GIDs and edges.
 */
#include "harness/database.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include <trnvek/trnvek.h>

#include "harness/limited_stream.h"

namespace HARNESS {
namespace {

using UTIL::GID64;
using UTIL::NODE;

// Of each list only so much is asked for, since a few bytes can describe a large device.
constexpr NODE MAX_NODES = 256;
// Applies at each level of nesting separately, so two nested lists can still lead to 16 * 16 = 256
// queries.
constexpr int MAX_ITEMS = 16;

// Drops the outcome on purpose. Only the failures that attempt turns into an outcome end here; any
// other exception passes through.
template <class QUERY>
void ask(QUERY query) {
    attempt([&] {
        query();
        return true;
    });
}

// Each index gets an attempt of its own, so a refusal at index 2 does not keep index 3 from being
// asked. A count of zero or less asks nothing.
template <class QUERY>
void ask_each(int count, QUERY query) {
    for (int index = 0; index < std::min(count, MAX_ITEMS); ++index) ask([&] { query(index); });
}

// Both arguments must come from the same mux, since the settings refer to inner muxes by index.
void print_settings(const UTIL::ISUBATTRIBUTE_SETTINGS& settings, const UTIL::ISUBATTRIBUTES& inner_muxes) {
    for (int index = 0; index < settings.get_n_subattribute_settings(); ++index) {
        const UTIL::ISUBATTRIBUTE_SETTING& setting = settings.get_subattribute_setting(index);
        const int inner_mux = static_cast<int>(setting.get_subattribute_index());
        for (const UTIL::SYM name : inner_muxes.get_subattribute(inner_mux).get_subpath()) std::cout << name;
        std::cout << setting.get_setting();
    }
}

void query_blocks(const UTIL::ITLBLOCKS& blocks) {
    ask_each(blocks.get_hierarchy()->get_modules()->get_n_modules(), [&](int module) {
        std::cout << blocks.get_mux_index(module) << blocks.get_subpaths(module).size()
                  << blocks.get_settings(module).size();
        // Leaves only the query for this module. The block index is asked for top-level modules
        // alone.
        if (!blocks.is_top_level(module)) return;
        const UTIL::ITLBLOCK& block = blocks.get_tlblock(static_cast<int>(blocks.get_tlblock_index(module)));
        ask_each(block.get_n_tlinstances(), [&](int index) {
            std::cout << block.get_tlinstance(index) << blocks.get_uid(block.get_tlinstance(index).get_node());
        });
    });
    ask_each(blocks.get_n_tlattributes(), [&](int index) {
        const UTIL::ITLATTRIBUTE& mux = *blocks.get_tlattribute(index);
        ask_each(mux.get_n_path_settings(),
                 [&](int path) { print_settings(mux.get_path_settings(path), mux.get_subattributes()); });
    });
}

/// Returns the GIDs that the nodes have, each once.
std::vector<GID64> query_nodes(VEK::ITRANSLATE& translate) {
    const UTIL::IHIERARCHY::IPARTITIONS& partitions = *translate.get_rtl_graph_helper()->get_partitions();
    const std::unique_ptr<VEK::ITRANSLATE::IGENERIC_PORT> port(translate.create_generic_port());
    // Declared outside the attempt, so the GIDs found before a refusal are still returned.
    std::vector<GID64> gids;
    // One attempt covers the whole walk: a refusal at one node also gives up the nodes after it.
    ask([&] {
        for (NODE node = 0; node < std::min<NODE>(partitions.get_hierarchy()->get_num_nodes(), MAX_NODES); ++node) {
            UTIL::PARTITION_NODES ends;
            std::cout << partitions.get_edge_partition(&ends, node, node + 1)
                      << translate.get_tlblocks()->get_tlinstance_node(node);
            if (!translate.get_generic_port(*port, node)) continue;
            std::cout << port->get_module_name() << port->get_port_name();
            const GID64 gid = translate.map_specific_mux_port_to_gid(node);
            // Several nodes can map to one GID. A linear search will do, as at most 256 nodes are
            // visited.
            if (gid.is_valid() && std::find(gids.begin(), gids.end(), gid) == gids.end()) gids.push_back(gid);
        }
    });
    return gids;
}

void query_gids(const VEK::ITRANSLATE& translate, const std::vector<GID64>& gids) {
    const std::unique_ptr<VEK::ITRANSLATE::IGID_SPLITTER> splitter(translate.create_gid_splitter());
    const int n_gids = static_cast<int>(gids.size());
    ask_each(n_gids, [&](int to) {
        const GID64 gid = gids[to];
        std::cout << gid << translate.get_node(gid) << translate.get_mux_type(gid) << translate.get_node_class(gid);
        // The drivers of a mux are mostly its neighbours.
        constexpr int REACH = 3;
        // Runs from three before the destination to two after it, clipped to the list, and
        // includes the destination itself. With 20 GIDs, destination 5 is tried with 2 to 7, and
        // destination 0 with 0 to 2.
        for (int from = std::max(to - REACH, 0); from < std::min(to + REACH, n_gids); ++from) {
            // The splitter is shared by all pairs, so what follows has to read its result before
            // the next split.
            if (!splitter->split(gids[from], gid)) continue;
            std::cout << splitter->get_uid() << *splitter->get_tlattribute()->get_path()
                      << splitter->get_input_port().get_name()
                      << splitter->get_mux_description().get_output_number(splitter->get_path_index());
            if (splitter->get_tlattribute()->get_n_path_settings() == 0) continue;
            print_settings(splitter->get_path_settings(), *splitter->get_subattributes());
        }
    });
}

void print(const VEK::ITRANSLATE& translate, int mode) {
    std::ostringstream out;
    // Ties the print mode to this stream, so it must exist while the database is printed. Declared
    // after the stream, it is also destroyed before it.
    const std::unique_ptr<UTIL::IINDENT> indent(util_create_indent(out));
    indent->set_print_mode(mode);
    out << translate;
}

}  // namespace

OUTCOME read_and_query(const std::string& bytes, int format) {
    return attempt_alone([&] {
        // Lives inside the action so that it is destroyed before attempt_alone clears the symbol
        // tables.
        const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
        std::istringstream in(bytes);
        if (!translate->read(in, format)) return false;

        ask([&] { query_blocks(*translate->get_tlblocks()); });
        ask([&] { query_gids(*translate, query_nodes(*translate)); });
        ask([&] { std::cout << *translate->get_rtl_graph_helper()->get_partitions(); });
        for (const int mode : {UTIL::PRINT_FULL, UTIL::PRINT_STATISTICS}) ask([&] { print(*translate, mode); });
        LIMITED_STREAM out;
        // The result of the write is ignored, so a database too large for the stream does not
        // change the outcome.
        ask([&] { translate->write(out, UTIL::ISERIALIZABLE::PB_BIN); });
        return true;
    });
}

}  // namespace HARNESS
