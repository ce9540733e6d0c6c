/*
 * Builds a floorplan through VEK_IMPL from graphs and annotations that are handed over as objects.
 * Two small netlists, RTL and BLC, are turned into streams, read by a service and moved into the
 * api before create_floorplan() runs.
 */
#include "vek/vek_api.h"

#include <sstream>

#include <gtest/gtest.h>

#include "netlist_writer.h"

namespace {

TEST(ApiImplementation, BuildsFromInputsThatAreInMemoryAlready) {
    NETLIST_WRITER rtl;
    rtl.module("chip").logical("CHIP").add("block", "logic");
    rtl.module("logic").block("LOGIC");
    rtl.place("block", placement(4, 2));
    NETLIST_WRITER blc;
    blc.module("LOGIC").block("LOGIC");

    VEK_IMPL api(nullptr, nullptr, false);
    const auto hand_over = [&](const NETLIST_WRITER& netlist, auto set_graph, auto set_annss) {
        H2V_TARNELO service;
        std::istringstream graph_file(netlist.graph(NETLIST_WRITER::FANOUT::OMITTED));
        std::istringstream annotation_file(netlist.annotations());
        std::unique_ptr<H2V_IGRAPH> graph(service.create_graph(nullptr));
        // A failure here leaves only the lambda, so the rest of the test would still run.
        ASSERT_TRUE(service.read_graph(graph.get(), graph_file, TARNELO_API::FORMAT_PB));
        std::unique_ptr<H2V_IANNSS> annss(service.create_annotations(graph.get()));
        ASSERT_TRUE(service.read_annotations(annss.get(), annotation_file, TARNELO_API::FORMAT_PB));
        (api.*set_graph)(std::move(graph));
        (api.*set_annss)(std::move(annss));
    };
    hand_over(rtl, &VEK_IMPL::set_rtl_graph, &VEK_IMPL::set_rtl_annss);
    hand_over(blc, &VEK_IMPL::set_blc_graph, &VEK_IMPL::set_blc_annss);

    const std::unique_ptr<VEK::FLOORPLAN> floorplan(api.create_floorplan());
    // The block is placed at 4, 2 and positions count from 0, hence 5 by 3.
    EXPECT_EQ(floorplan->get_nx(), 5);
    EXPECT_EQ(floorplan->get_ny(), 3);
}

}  // namespace
