/*
 * Builds the sample device, stores its translate database in memory, reads it into a second
 * database and splits one edge there. The builder carries the GID texts of that edge from the
 * first half to the second, so no node of the old graph is needed any more.
 */
#include "tour.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "sample_device.h"
#include "split.h"
#include "summary.h"

namespace {

/// Keeps the GIDs at the ends of the first edge, which leads into the first mux.
struct FIRST_EDGE final : GRAPH_COUNTER {
    VEK::NODE_ID add_node(const NODE& node) override {
        // The base class numbers nodes from 0 in order of arrival, so a node's id is also its
        // position in this list.
        gids.push_back(gid_text(node));
        return GRAPH_COUNTER::add_node(node);
    }

    void add_edge(const EDGE& edge) override {
        // Has to be tested before the base class counts the edge, or the first one would no longer
        // be seen as such.
        if (get_n_edges() == 0) {
            source = gids[edge.get_from()];
            destination = gids[edge.get_to()];
        }
        GRAPH_COUNTER::add_edge(edge);
    }

    std::vector<std::string> gids;
    std::string source;
    std::string destination;
};

void build_and_store(GRAPH_COUNTER& builder, std::ostream& store) {
    VEK::ITRANSLATE* translate = vek_create_translate();
    const std::unique_ptr<VEK::API> api(vek_create(nullptr, translate, false));
    read_device(*api, make_sample_device());

    const std::unique_ptr<VEK::FLOORPLAN> floorplan(api->create_floorplan());
    const std::unique_ptr<VEK::ROUTING_GRAPH> graph(api->create_routing_graph());
    graph->generate(builder);
    print_summary(std::cout, *floorplan, builder);

    if (!translate->write(store, UTIL::ISERIALIZABLE::PB_BIN)) throw std::runtime_error("cannot store the database");
}

}  // namespace

void tour() {
    FIRST_EDGE edge;
    std::stringstream store;
    // Everything of the first build is finished before the next database is made, since GID texts
    // are read as those of the latest one.
    build_and_store(edge, store);

    const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
    translate->read(store, UTIL::ISERIALIZABLE::PB_BIN);
    std::cout << "translate database: stored in " << store.str().size() << " bytes and read back, with "
              << translate->get_gid_types()->get_n_gid_types() << " GID types\n";

    const std::string split = EDGE_SPLITTER(*translate).split(edge.source, edge.destination);
    std::cout << "the first edge, split into source, destination, block, mux, its kind, path, input and settings:\n    "
              << split << '\n';
}
