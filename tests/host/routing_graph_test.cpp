/*
 * Compares the routing graph of a three-tile device with a listing worked out by hand, and checks
 * that a node refuses questions that do not fit its category. three_tiles() writes two netlists,
 * the RTL with its placements and the BLC with the inside of the block, whose port numbers must
 * agree. BUILD turns them into a floorplan and a graph, with or without a database, and the
 * listing must be the same for both.
 */
#include "netlist_writer.h"
#include "support/build.h"
#include "support/expectations.h"

namespace {

using TESTING::BUILD;
using TYPE = PB::MUX_DESCRIPTION;

/// A column of three tiles, of which the middle one is spare. In each, the block's result drives a wire upwards, and a
/// latched mux feeds the block from that wire or from the one below, in a ring. A carry chain joins the blocks.
DEVICE three_tiles() {
    NETLIST_WRITER rtl;
    // The wires form a ring: t1 takes w0 from below, t2 takes w1, and t0 takes w2 from the top. In
    // the listing, edge 15 0 is w2 reaching t0. The wire w1 belongs to the spare tile, so t2 is
    // left with its own wire, edge 15 6.
    rtl.module("chip")
        .logical("CHIP", "-", 1, 3)
        .add("t0", "tile", {{"up", "w0"}, {"cout", "c0"}, {"below", "w2"}})
        .add("t1", "tile", {{"up", "w1"}, {"cout", "c1"}, {"below", "w0"}, {"cin", "c0"}})
        .add("t2", "tile", {{"up", "w2"}, {"below", "w1"}, {"cin", "c1"}});
    rtl.module("tile")
        .input("below")
        .input("cin")
        .output("up")
        .output("cout")
        .add("switch", "box", {{"below", "below"}, {"up", "up"}, {"result", "q"}, {"data", "d"}})
        .add("logic", "cell", {{"d", "d"}, {"q", "q"}, {"cin", "cin"}, {"cout", "cout"}});
    // The mux "feed" chooses between the wire from below and the tile's own, while the block's
    // result goes to its clock and, through "drive", to the wire.
    rtl.module("box")
        .routing()
        .input("below")
        .input("result")
        .output("up")
        .output("data")
        .add("feed", "local", {{"in0", "below"}, {"in1", "up"}, {"clk", "result"}, {"out", "data"}})
        .add("drive", "wire", {{"in", "result"}, {"out", "up"}});
    rtl.module("wire").mux(mux_desc(TYPE::V, 2, PB::ZORD_NET::UP)).input("in").output("out").path("in", "out");
    PB::ZORD_MODULE::MUX_DESC latched = mux_desc(TYPE::LEIM);
    latched.set_hipi_mux_type(TYPE::HIPI_LATCH);
    NETLIST_WRITER::MODULE& local = rtl.module("local").mux(latched).input("in0").input("in1").input("clk");
    // The clock's path is kept apart from those of the data inputs. It gives the latch a node of
    // its own, reached by edge 1 12, with a virtual edge 12 0 on to the block's input.
    local.output("out").path("in0", "out").path("in1", "out").hipi_path("clk", "out");
    for (int row = 0; row < 3; ++row) {
        for (const std::string block : {"switch", "logic"}) {
            // Row 1 is the spare one. Its uid "logic1" is missing from the listing, which goes
            // from logic0 at y 0 to logic2 at y 20.
            PB::ZORD_FLAT_INSTANCE place = placement(0, row, row == 1);
            place.set_uid(block + std::to_string(row));
            place.mutable_physical_position()->set_x(5);
            place.mutable_physical_position()->set_y(10.0f * static_cast<float>(row));
            rtl.place("t" + std::to_string(row) + "/" + block, place);
        }
    }

    NETLIST_WRITER blc;
    PB::ZORD_APORT carry_in = routing_element(TYPE::BLOCK_PORT, 2);
    // The number of cout, the fourth port. It lets the carry from row 0 run past the spare block,
    // which gives the single edge 3 8.
    carry_in.set_spare_row_flyover_out(3);
    // The same ports with the same numbers go into the RTL cell and the BLC module. Changing one
    // side alone would break the match between them.
    for (NETLIST_WRITER::MODULE* cell : {&rtl.module("cell"), &blc.module("CELL")}) {
        cell->block("CELL")
            .input("d", routing_element(TYPE::BLOCK_PORT, 0))
            .output("q", routing_element(TYPE::BLOCK_PORT, 1))
            .input("cin", carry_in)
            .output("cout", routing_element(TYPE::BLOCK_PORT, 3));
    }
    // The offset places the LUT one above its block, so its nodes are listed at 0 0 1 and 0 2 1.
    blc.module("CELL").add("lut", "LUT", {{"a", "d"}, {"f", "q"}}, offset(0, 0, 1));
    blc.module("LUT")
        .logical("LUT")
        .input("a", routing_element(TYPE::ATOM_INPUT, 0))
        .output("f", routing_element(TYPE::ATOM_OUTPUT, 1));
    return write_device(rtl, blc);
}

// The top tile's own edges come first, from the cache. The wire that should reach it from below is a spare one.
constexpr char LISTING[] = R"(grid 1 3
module CHIP - 1 3 0 0
instance logic CELL DEFAULT 0 0 0 5 0 logic0
instance logic CELL DEFAULT 0 2 0 5 20 logic2
module CELL DEFAULT 1 1 0 0
port d 0 1
port q 1 1
port cin 0 1
port cout 1 1
instance lut LUT DEFAULT 0 0 1 -1 -1 -
module LUT DEFAULT 1 1 0 0
port a 0 1
port f 1 1
node 0 1 CELL 0 0 0 0 0 -1 -1 cell d d 0
node 1 1 CELL 0 0 0 1 0 -1 -1 cell q q 1
node 2 1 CELL 0 0 0 2 0 -1 -1 cell cin cin 0
node 3 1 CELL 0 0 0 3 0 -1 -1 cell cout cout 1
node 4 0 LUT 0 0 1 0 0 -1 -1 LUT a a 0
node 5 0 LUT 0 0 1 1 0 -1 -1 LUT f f 1
node 6 1 CELL 0 2 0 0 0 -1 -1 cell d d 0
node 7 1 CELL 0 2 0 1 0 -1 -1 cell q q 1
node 8 1 CELL 0 2 0 2 0 -1 -1 cell cin cin 0
node 9 1 CELL 0 2 0 3 0 -1 -1 cell cout cout 1
node 10 0 LUT 0 2 1 0 0 -1 -1 LUT a a 0
node 11 0 LUT 0 2 1 1 0 -1 -1 LUT f f 1
node 12 3 HIPI_LATCH 0 0 0 0 0 -1 -1 local out <UNKNOWN> 1
node 13 3 V 0 0 0 0 3 2 2 wire out <UNKNOWN> 1
node 14 3 HIPI_LATCH 0 2 0 0 0 -1 -1 local out <UNKNOWN> 1
node 15 3 V 0 2 0 0 3 2 0 wire out <UNKNOWN> 1
edges CRF
edge 15 0 1
edge 13 0 1
edge 1 12 1
edge 1 13 1
edge 15 6 1
edge 7 15 1
edge 7 14 1
edges FCD
edge 3 8 1
edges BLC
edge 5 1 1
edge 0 4 1
edge 11 7 1
edge 6 10 1
edges VIRTUAL
edge 12 0 0
edge 14 6 0
)";

TEST(RoutingGraph, OfThreeTilesIsTheOneWorkedOutByHand) {
    for (const BUILD::DATABASE database : {BUILD::WITHOUT_DATABASE, BUILD::WITH_DATABASE}) {
        const BUILD build(three_tiles(), database);
        EXPECT_EQ(TESTING::listing_of(*build.floorplan) + TESTING::listing_of(*build.create_graph()), LISTING);
    }
}

TEST(RoutingGraph, RefusesQuestionsThatDoNotFitANode) {
    using NODE = VEK::ROUTING_GRAPH::NODE;
    // Puts one question to each node as it arrives, before it is counted. The pointer starts out
    // null, so a question must be set before a graph is generated.
    struct ASKER final : GRAPH_COUNTER {
        VEK::NODE_ID add_node(const NODE& node) override {
            ask(node);
            return GRAPH_COUNTER::add_node(node);
        }
        void (*ask)(const NODE&) = nullptr;
    } asker;
    const BUILD build(three_tiles());

    // Block ports come first in the listing, so this question fails at the first node.
    asker.ask = [](const NODE& node) { node.get_type(); };
    EXPECT_INTERNAL_ERROR(build.create_graph()->generate(asker), "Can't query node type on block port REs!");
    // Block ports and atoms can answer this one. In the order of the listing, it fails at node 12,
    // the first routing element outside a block.
    asker.ask = [](const NODE& node) { node.get_block_name(); };
    EXPECT_INTERNAL_ERROR(build.create_graph()->generate(asker), "Can't query block name on core routing REs!");
    asker.ask = [](const NODE& node) { node.get_port().get_instance(); };
    EXPECT_INTERNAL_ERROR(build.create_graph()->generate(asker), "Feature not supported!");
}

}  // namespace
