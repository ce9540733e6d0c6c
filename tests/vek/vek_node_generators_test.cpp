/*
 * Routes small devices and checks which nodes come out, where they lie and which edges join them.
 * A test describes modules, instances and placements in a FABRIC, hands it to ROUTED, and compares
 * the nodes, details, edges and printed output that ROUTED collects. Tests with several
 * occurrences of one block run both with and without the cache and expect the same result, since
 * work done for the first occurrence may be reused for the later ones.
 */
#include <functional>

#include "support/expectations.h"
#include "support/fabric.h"

namespace {

using namespace TESTING;
using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;
using TYPE = PB::MUX_DESCRIPTION;
using NET = PB::ZORD_NET;

// Deriving from FABRIC lets a test describe its device directly and pass itself to ROUTED. Each
// test gets a new fixture, so no description carries over to the next.
class NodeGenerators : public testing::Test, protected FABRIC {};

TEST_F(NodeGenerators, MakeBlockPortsThenInsertedElementsThenMuxOutputsAndNothingInSpareRows) {
    // The second output has no path leading to it, and no node is expected for it.
    boxed_mux("latch", latched(mux_desc(TYPE::LL)), {"d"}).path("d", "out").output("not_primary");
    rtl.module("tile").add("f", "funnel").add("h", "latch_box").add("tap", "tap").add("l", "logic");
    chip.add("spare", "tile").add("t", "tile");
    for (const std::string block : {"f", "h", "tap", "l"}) {
        rtl.place("spare/" + block, placement(3, 1, true));
        rtl.place("t/" + block, placement(3, 2));
    }

    const ROUTED routed(*this);
    // The order goes by kind and not by instance: `l` was added last, yet its ports come first,
    // and the mux outputs of `f` and `h` come last. A latched mux has a second node, marked hipi.
    EXPECT_THAT(routed.nodes,
                ElementsAre("/t/l:i", "/t/l:o", "/t/tap:i", "/t/f/m:out", "/t/h/m:out", "/t/h/m:out hipi"));
    // Inserted elements and muxes of one type share the numbers of their cell.
    EXPECT_THAT(routed.details,
                UnorderedElementsAre(Pair("/t/l:i", "LOGIC 3,2,0 #0 -1/-1"), Pair("/t/l:o", "LOGIC 3,2,0 #1 -1/-1"),
                                     Pair("/t/tap:i", "LL 3,2,0 #0 -1/-1"), Pair("/t/f/m:out", "H 3,2,0 #0 2/2"),
                                     Pair("/t/h/m:out", "LL 3,2,0 #1 0/0"),
                                     Pair("/t/h/m:out hipi", "HIPI_LATCH 3,2,0 #0 -1/-1")));
    EXPECT_THAT(routed.virtual_edges, ElementsAre("/t/h/m:out hipi => /t/h/m:out"));
}

TEST_F(NodeGenerators, AddUpOffsetsInsideABlockAndSkipPortsThatAreNotRouted) {
    PB::ZORD_APORT special = routing_element(TYPE::BLOCK_PORT);
    // `special` is skipped because it is explicitly marked as not normal, and `power` because it
    // has no routing element at all.
    special.set_is_route_type_normal(false);
    rtl.module("ram").block("RAM").input("special", special).input("power");
    // Offsets add up on the way down. The block is at 10,4, so `bank` is at 11,6,3 and `bit`
    // inside it at 12,6,7. `pick` has no offset of its own and stays at 11,6,3.
    blc.module("RAM").block("RAM").add("bank", "BANK", {}, offset(1, 2, 3)).add("last", "BIT", {}, offset(0, 0, 1));
    blc.module("BANK").logical("BANK").add("bit", "BIT", {}, offset(1, 0, 4)).add("pick", "PICK");
    blc.module("BIT").logical("BIT").input("d", routing_element(TYPE::ATOM_INPUT, 5));
    // A node on a primitive mux is described by the module around it, hence BANK and not PICK in
    // the expected details.
    blc.module("PICK").level(PB::ZORD_MODULE::PRIM_MUX).output("out", routing_element(TYPE::BLC_INTERNAL_RE, 6));
    chip.add("r", "ram");
    rtl.place("r", placement(10, 4));

    EXPECT_THAT(ROUTED(*this).details, UnorderedElementsAre(Pair("/r/bank/bit:d", "BIT 12,6,7 #5 -1/-1"),
                                                            Pair("/r/bank/pick:out", "BANK 11,6,3 #6 -1/-1"),
                                                            Pair("/r/last:d", "BIT 10,4,1 #5 -1/-1")));
}

TEST_F(NodeGenerators, MakeTheInsidesOfEachOccurrenceOfABlockAtItsOwnCell) {
    rtl.module("ram").block("RAM");
    // With an offset of -11, `low` lands in column 1 for the block at 12 and in column 9 for the
    // one at 20, but in column -1 for the one at 10.
    blc.module("RAM").block("RAM").add("bank", "BANK", {}, offset(1, 2, 3)).add("low", "BIT", {}, offset(-11, 0, 0));
    blc.module("BANK").logical("BANK").add("bit", "BIT", {}, offset(1, 0, 4)).add("pick", "PICK");
    blc.module("BIT").logical("BIT").input("d", routing_element(TYPE::ATOM_INPUT, 5));
    blc.module("PICK").level(PB::ZORD_MODULE::PRIM_MUX).output("out", routing_element(TYPE::BLC_INTERNAL_RE, 6));
    // The first block leads the way for the others. In the second, `low` falls off the grid.
    chip.add("r", "ram").add("s", "ram").add("t", "ram");
    rtl.place("r", placement(12, 4));
    rtl.place("s", placement(10, 4));
    rtl.place("t", placement(20, 5));

    for (const ROUTED::MODE mode : {ROUTED::CACHED, ROUTED::UNCACHED}) {
        const ROUTED routed(*this, mode);
        EXPECT_THAT(routed.nodes, ElementsAre("/r/bank/bit:d", "/r/bank/pick:out", "/r/low:d", "/s/bank/bit:d",
                                              "/s/bank/pick:out", "/t/bank/bit:d", "/t/bank/pick:out", "/t/low:d"));
        EXPECT_THAT(routed.details,
                    UnorderedElementsAre(
                        Pair("/r/bank/bit:d", "BIT 14,6,7 #5 -1/-1"), Pair("/r/bank/pick:out", "BANK 13,6,3 #6 -1/-1"),
                        Pair("/r/low:d", "BIT 1,4,0 #5 -1/-1"), Pair("/s/bank/bit:d", "BIT 12,6,7 #5 -1/-1"),
                        Pair("/s/bank/pick:out", "BANK 11,6,3 #6 -1/-1"), Pair("/t/bank/bit:d", "BIT 22,7,7 #5 -1/-1"),
                        Pair("/t/bank/pick:out", "BANK 21,7,3 #6 -1/-1"), Pair("/t/low:d", "BIT 9,5,0 #5 -1/-1")));
        // Only the node of /s/low is dropped. The rest of that block is still made, and the
        // warning appears whether or not the cache is in use.
        EXPECT_EQ(routed.output, "Warning: Invalid offset found! port d module BIT at /s/low\n");
    }
}

// Two ports of different types on one instance show whether each node of the second block takes
// its type from its own port: `d` must be BIT and `q` must be H in both blocks.
TEST_F(NodeGenerators, GiveEachNodeOfAReplayedInstanceTheTypeOfItsOwnPort) {
    rtl.module("ram").block("RAM");
    blc.module("RAM").block("RAM").add("bit", "BIT");
    blc.module("BIT")
        .logical("BIT")
        .input("d", routing_element(TYPE::ATOM_INPUT, 5))
        .output("q", routing_element(TYPE::H, 6));
    chip.add("r", "ram").add("s", "ram");
    rtl.place("r", placement(12, 4));
    rtl.place("s", placement(10, 4));

    EXPECT_THAT(ROUTED(*this).details,
                UnorderedElementsAre(Pair("/r/bit:d", "BIT 12,4,0 #5 -1/-1"), Pair("/r/bit:q", "H 12,4,0 #6 -1/-1"),
                                     Pair("/s/bit:d", "BIT 10,4,0 #5 -1/-1"), Pair("/s/bit:q", "H 10,4,0 #6 -1/-1")));
}

TEST_F(NodeGenerators, MergeAMuxOutputInEachOccurrenceByWhatItDrivesThere) {
    boxed_mux("other", mux_desc(TYPE::H, 1, NET::RIGHT), {"in0"}).path("in0", "out");
    // In a pair the box drives the block. A lone tile's box and block reach beyond it, to different ends in each.
    rtl.module("pair").input("in").add("d", "box", {{"in0", "in"}, {"out", "n"}}).add("l", "logic", {{"i", "n"}});
    // The same module gives two results. In t0 the box drives only /k:i and merges with it, while
    // in t1 its output leads nowhere and it keeps its node.
    rtl.module("lone").input("in").output("out").add("d", "box", {{"out", "out"}}).add("l", "logic", {{"i", "in"}});
    chip.add("src", "box", {{"out", "s"}}).add("u0", "pair", {{"in", "s"}}).add("u1", "pair", {{"in", "s"}});
    chip.add("a", "box", {{"out", "x"}}).add("t0", "lone", {{"in", "x"}, {"out", "y"}}).add("k", "logic", {{"i", "y"}});
    chip.add("b", "other_box", {{"out", "z"}}).add("t1", "lone", {{"in", "z"}});
    place({{"src", "a", "k", "b"}});
    place({{"u0", "u1", "t0", "t1"}, {"d", "l"}});

    for (const ROUTED::MODE mode : {ROUTED::CACHED, ROUTED::UNCACHED}) {
        const ROUTED routed(*this, mode);
        // /src/m:out stays because it drives two boxes. Those of u0 and u1 merge with the ports
        // behind them, so the edges run from /src/m:out straight to /u0/l:i and /u1/l:i. The
        // outputs of `a` and `b` merge with the blocks inside t0 and t1.
        EXPECT_THAT(routed.nodes, ElementsAre("/u0/l:i", "/u0/l:o", "/u1/l:i", "/u1/l:o", "/t0/l:i", "/t0/l:o", "/k:i",
                                              "/k:o", "/t1/l:i", "/t1/l:o", "/src/m:out", "/t1/d/m:out"));
        EXPECT_THAT(routed.crf, UnorderedElementsAre("/src/m:out -> /u0/l:i", "/src/m:out -> /u1/l:i"));
    }
}

TEST_F(NodeGenerators, MakeTheMuxesOfEachOccurrenceOfARoutingBlockAtItsOwnCell) {
    // This wire runs 4 columns to the left and is entered in the lowest column it reaches, so its
    // node does not lie in the cell of its block.
    rtl.module("west").mux(mux_desc(TYPE::H, 4, NET::LEFT)).input("in0").output("out").path("in0", "out");
    rtl.module("latch").mux(latched(mux_desc(TYPE::LEIM))).input("d").output("out").path("d", "out");
    rtl.module("stage").input("in0").output("out").add("m", "west", {{"in0", "in0"}, {"out", "out"}});
    rtl.module("duo").routing().input("in0").output("out").add("s", "stage", {{"in0", "in0"}, {"out", "n"}});
    rtl.module("duo").add("h", "latch", {{"d", "n"}, {"out", "out"}});
    // Next to the edge, the wire of `b` is clipped; `c` is spare.
    chip.add("a", "duo").add("b", "duo").add("c", "duo").add("d", "duo");
    rtl.place("a", placement(9, 1));
    rtl.place("b", placement(1, 1));
    rtl.place("c", placement(5, 2, true));
    rtl.place("d", placement(9, 3));

    for (const ROUTED::MODE mode : {ROUTED::CACHED, ROUTED::UNCACHED}) {
        const ROUTED routed(*this, mode);
        EXPECT_THAT(routed.nodes, ElementsAre("/a/s/m:out", "/a/h:out", "/a/h:out hipi", "/b/s/m:out", "/b/h:out",
                                              "/b/h:out hipi", "/d/s/m:out", "/d/h:out", "/d/h:out hipi"));
        // From column 9 the wire reaches back to column 5 at full length, 4/4. From column 1 it
        // stops at column 0 after a single column, 4/1. The latched muxes stay in the cells of
        // their blocks.
        EXPECT_THAT(routed.details,
                    UnorderedElementsAre(Pair("/a/s/m:out", "H 5,1,0 #0 4/4"), Pair("/a/h:out", "LEIM 9,1,0 #0 0/0"),
                                         Pair("/a/h:out hipi", "HIPI_LATCH 9,1,0 #0 -1/-1"),
                                         Pair("/b/s/m:out", "H 0,1,0 #0 4/1"), Pair("/b/h:out", "LEIM 1,1,0 #0 0/0"),
                                         Pair("/b/h:out hipi", "HIPI_LATCH 1,1,0 #0 -1/-1"),
                                         Pair("/d/s/m:out", "H 5,3,0 #0 4/4"), Pair("/d/h:out", "LEIM 9,3,0 #0 0/0"),
                                         Pair("/d/h:out hipi", "HIPI_LATCH 9,3,0 #0 -1/-1")));
        EXPECT_THAT(routed.crf,
                    UnorderedElementsAre("/a/s/m:out -> /a/h:out", "/b/s/m:out -> /b/h:out", "/d/s/m:out -> /d/h:out"));
        EXPECT_THAT(routed.virtual_edges,
                    ElementsAre("/a/h:out hipi => /a/h:out", "/b/h:out hipi => /b/h:out", "/d/h:out hipi => /d/h:out"));
    }
}

TEST_F(NodeGenerators, MakeTheMuxesOfABlockInsideABlockWhereverItIsNotSpare) {
    rtl.module("shell").routing().add("b", "box");
    chip.add("s0", "shell").add("s1", "shell");
    rtl.place("s0", placement(1, 1));
    rtl.place("s1", placement(2, 1));
    // Whether a mux is made depends on the inner block, not on the shell around it: both shells
    // are in use, but only s1/b yields a node. It lies in the inner block's cell 2,2 and not in
    // the shell's cell 2,1.
    rtl.place("s0/b", placement(1, 2, true));
    rtl.place("s1/b", placement(2, 2));

    for (const ROUTED::MODE mode : {ROUTED::CACHED, ROUTED::UNCACHED}) {
        EXPECT_THAT(ROUTED(*this, mode).details, ElementsAre(Pair("/s1/b/m:out", "H 2,2,0 #0 2/2")));
    }
}

TEST_F(NodeGenerators, DescribeAMuxThatIsNoTemplateByItsInstance) {
    PB::ZORD_MODULE::MUX_DESC generic = latched(mux_desc(TYPE::LEIM));
    // Since the module's description is no template, type, length and direction come from the
    // instance: `m` becomes a V of length 4 although its module says LEIM.
    generic.set_is_template(false);
    rtl.module("generic").mux(generic).input("in").output("out").path("in", "out");
    PB::ZORD_INSTANCE wire, first_stage;
    *wire.mutable_mux_desc() = latched(mux_desc(TYPE::V, 4, NET::UP));
    *first_stage.mutable_mux_desc() = mux_desc(TYPE::UNKNOWN);
    // A first stage gets no node of its own, so `front` is missing from the expected details.
    first_stage.mutable_mux_desc()->set_is_first_stage(true);
    rtl.module("pair").routing().add("front", "generic", {}, first_stage).add("m", "generic", {}, wire);
    chip.add("p", "pair");
    place({{"p"}});
    EXPECT_THAT(ROUTED(*this).details, ElementsAre(Pair("/p/m:out", "V 0,0,0 #0 4/4")));
}

// The pair at the end of a detail is the wire's full length and the length left within the grid.
// Going right from column 36, a wire of 4 has 3 columns before column 39, hence 4/3.
TEST_F(NodeGenerators, ClipWiresAtTheGridAndNumberThemInTheirLowestCell) {
    const struct {
        TYPE::MUXTYPE type;
        NET::DIRECTION direction;
        int length, x, y;
        // Wires that share a lowest cell are numbered in table order: the first two rows both
        // start at 5,5 and get #0 and #1, so moving rows can change the expected text. HBIDIR is
        // not clipped even at the edge. An LL going right is entered one column further, from 38
        // at 39, unless that would leave the grid.
        const char* expected;
    } wires[] = {
        {TYPE::H, NET::LEFT, 4, 9, 5, "H 5,5,0 #0 4/4"},      {TYPE::H, NET::RIGHT, 4, 5, 5, "H 5,5,0 #1 4/4"},
        {TYPE::H, NET::LEFT, 4, 1, 5, "H 0,5,0 #0 4/1"},      {TYPE::H, NET::LEFT, 4, 0, 5, "H 0,5,0 #1 4/0"},
        {TYPE::H, NET::RIGHT, 4, 35, 5, "H 35,5,0 #0 4/4"},   {TYPE::H, NET::RIGHT, 4, 36, 5, "H 36,5,0 #0 4/3"},
        {TYPE::V, NET::DOWN, 3, 5, 8, "V 5,5,0 #0 3/3"},      {TYPE::V, NET::DOWN, 3, 5, 2, "V 5,0,0 #0 3/2"},
        {TYPE::V, NET::UP, 3, 5, 6, "V 5,6,0 #0 3/3"},        {TYPE::V, NET::UP, 3, 5, 8, "V 5,8,0 #0 3/1"},
        {TYPE::H, NET::HBIDIR, 4, 39, 1, "H 39,1,0 #0 4/4"},  {TYPE::H, NET::LEFT, 0, 7, 1, "H 7,1,0 #0 0/0"},
        {TYPE::V, NET::DOWN, -1, 7, 1, "V 7,1,0 #0 -1/-1"},   {TYPE::LL, NET::RIGHT, 0, 38, 2, "LL 39,2,0 #0 0/0"},
        {TYPE::LL, NET::RIGHT, 1, 39, 2, "LL 39,2,0 #1 1/0"}, {TYPE::LL, NET::LEFT, 1, 20, 2, "LL 19,2,0 #0 1/1"},
    };
    std::map<std::string, std::string> expected;
    for (const auto& wire : wires) {
        // The map grows by one entry in each round, so its size gives every wire a name of its
        // own: w0, w1 and so on.
        const std::string name = "w" + std::to_string(expected.size());
        boxed_mux(name, mux_desc(wire.type, wire.length, wire.direction), {"in"}).path("in", "out");
        chip.add(name, name + "_box");
        rtl.place(name, placement(wire.x, wire.y));
        expected["/" + name + "/m:out"] = wire.expected;
    }
    EXPECT_EQ(ROUTED(*this).details, expected);
}

// Each case has the chain /src, then /d, then loads l0, l1 on one net. If the output of /d merges,
// its node vanishes and the edge from /src:o ends at the load. Otherwise /d/m:out keeps its node
// and stands between them.
TEST(MuxOutput, MergesOnlyWithAnElementThatIsAllItDrives) {
    const struct {
        const char* what;
        const char* driver;
        TEXTS loads;
        // A spare load still counts as something driven: with `l1` spare, /d keeps its node even
        // though only one port is left in use.
        std::set<std::string> spare;
        TEXTS edges;
    } cases[] = {
        {"one port", "box", {"logic"}, {}, {"/src:o -> /l0:i"}},
        {"one inserted element", "box", {"tap"}, {}, {"/src:o -> /l0:i"}},
        {"two ports", "box", {"logic", "logic"}, {}, {"/src:o -> /d/m:out", "/d/m:out => /l1:i"}},
        {"two ports, the last spare", "box", {"logic", "logic"}, {"l1"}, {"/src:o -> /d/m:out"}},
        {"a port and a mux",
         "box",
         {"logic", "box"},
         {},
         {"/src:o -> /d/m:out", "/d/m:out -> /l1/m:out", "/d/m:out => /l0:i"}},
        {"told to merge, and passed over as a driver", "merging_box", {"tap", "box"}, {}, {"/src:o -> /l0:i"}},
        {"told to merge, which a port overrules",
         "merging_box",
         {"logic", "tap"},
         {},
         {"/src:o -> /d/m:out", "/d/m:out => /l1:i"}},
        {"an inout port", "box", {"pad"}, {}, {"/src:o -> /l0:i"}},
        {"an inout port and a mux",
         "box",
         {"pad", "box"},
         {},
         {"/src:o -> /d/m:out", "/d/m:out -> /l1/m:out", "/l0:i -> /l1/m:out", "/d/m:out => /l0:i"}},
    };
    for (const auto& [what, driver, loads, spare, edges] : cases) {
        SCOPED_TRACE(what);
        FABRIC fabric;
        // Merging is forced for this mux, so with a tap and a box as loads it still gives up its
        // node to the tap. A block port among the loads overrules that.
        fabric.boxed_mux("merging", mux_desc(TYPE::LEIM), {"in0"}, always_merged()).path("in0", "out");
        // The block is described on both sides, since an RTL block without a counterpart among the
        // block modules is an error.
        for (NETLIST_WRITER::MODULE* pad : {&fabric.rtl.module("pad"), &fabric.blc.module("PAD")}) {
            pad->block("PAD").inout("i", routing_element(TYPE::BLOCK_PORT));
        }
        fabric.chip.add("src", "logic", {{"o", "s"}}).add("d", driver, {{"in0", "s"}, {"out", "n"}});
        fabric.place({{"src", "d"}});
        for (size_t i = 0; i < loads.size(); ++i) {
            const std::string name = "l" + std::to_string(i);
            // The loads differ in the name of their input: a box reads `in0`, the others read `i`.
            fabric.chip.add(name, loads[i], {{loads[i] == "box" ? "in0" : "i", "n"}});
            fabric.place({{name}}, spare);
        }
        const ROUTED routed(fabric);
        EXPECT_EQ(routed.crf, edges);
        // The first edge tells which outcome is expected. If it ends at /d/m:out the node must
        // exist, and if it goes straight to a load the node must be gone.
        EXPECT_EQ(routed.details.count("/d/m:out"), edges.front() == "/src:o -> /d/m:out" ? 1u : 0u);
    }
}

TEST_F(NodeGenerators, LeadTheVirtualEdgeOfAMergedOutputToThePort) {
    boxed_mux("latch", latched(mux_desc(TYPE::LEIM)), {"d"}).path("d", "out");
    chip.add("h", "latch_box", {{"out", "n"}}).add("l", "logic", {{"i", "n"}});
    place({{"h", "l"}});
    // The output of the latched mux has merged with /l:i, so the edge from its hipi node must end
    // at that port, as there is no node /h/m:out left.
    EXPECT_THAT(ROUTED(*this).virtual_edges, ElementsAre("/h/m:out hipi => /l:i"));
}

// A column or row of -1 is enough to leave a block without a cell. Both ports of such a block lack
// a node, but only the first, `i`, is named in a warning.
TEST_F(NodeGenerators, WarnOnceOfABlockWithoutACellAndGoOn) {
    chip.add("lost", "logic").add("rowless", "logic").add("l", "logic");
    rtl.place("lost", placement(-1, 3));
    rtl.place("rowless", placement(3, -1));
    place({{"l"}});
    const ROUTED routed(*this);
    EXPECT_THAT(routed.nodes, ElementsAre("/l:i", "/l:o"));
    EXPECT_EQ(routed.output,
              "Warning: Invalid offset found! port i module logic at /lost\n"
              "Warning: Invalid offset found! port i module logic at /rowless\n");
}

TEST(NodeGeneratorsDeathTest, EndOnADeviceThatMakesNoSense) {
    const auto one = [](const char* master, int x, int y) {
        // The arguments are captured by copy because the returned function runs after `one` has
        // returned.
        return [=](FABRIC& fabric) {
            fabric.chip.add("a", master);
            fabric.rtl.place("a", placement(x, y));
        };
    };
    // Each text is part of the error expected from the device described beside it. A cell of -1
    // ends the run for a box or a tap, whereas a logic block in the same state only causes a
    // warning.
    const std::pair<const char*, std::function<void(FABRIC&)>> cases[] = {
        {"Block /a at column 0, row 10 lies outside the grid of 40 columns and 10 rows", one("box", 0, 10)},
        {"Block /a at column 3, row -2 lies outside the grid of 40 columns and 10 rows", one("box", 3, -2)},
        {"cur_position.col() != -1 && cur_position.row() != -1", one("box", -1, 0)},
        {"cur_position.col() != -1 && cur_position.row() != -1", one("tap", 0, -1)},
        {"m_position", [](FABRIC& fabric) { fabric.chip.add("outside_all_blocks", "wire"); }},
        {"blc_module", [](FABRIC& fabric) { fabric.rtl.module("unheard_of").block("UNHEARD_OF"); }},
        {"blc_node_iter != m_mux_to_blc_node_map->end()",
         [&](FABRIC& fabric) {
             // Nothing is connected to the output of this mux, so there is no element for it to
             // merge with as it is told to.
             fabric.boxed_mux("merging", mux_desc(TYPE::LEIM), {"in"}, always_merged()).path("in", "out");
             one("merging_box", 0, 0)(fabric);
         }},
        {"m_tracer->get_res().size() == 1",
         [](FABRIC& fabric) {
             // Two boxes drive the same net, so tracing back from the port of `l` finds two
             // sources where one is required.
             fabric.chip.add("a", "box", {{"out", "n"}}).add("b", "box", {{"out", "n"}});
             fabric.chip.add("l", "logic", {{"i", "n"}});
             fabric.place({{"a", "b", "l"}});
         }},
        {"m_tracer->m_blc_res.size() == 1",
         [](FABRIC& fabric) {
             // The net feeds a mux and two block ports. One port beside a mux is accepted, and so
             // are two ports without a mux, but not this combination.
             fabric.chip.add("a", "box", {{"out", "n"}}).add("b", "box", {{"in0", "n"}});
             fabric.chip.add("k", "logic", {{"i", "n"}}).add("l", "logic", {{"i", "n"}});
             fabric.place({{"a", "b", "k", "l"}});
         }},
    };
    for (const auto& [text, describe] : cases) {
        FABRIC fabric;
        describe(fabric);
        // The braces matter: as a statement, ROUTED(fabric) would declare a new variable named
        // `fabric` instead of routing the one described above.
        EXPECT_INTERNAL_ERROR(ROUTED{fabric}, text);
    }
}

TEST_F(NodeGenerators, CountAnElementWhoseRecordSaysNothingOfItsRouteTypeAsNormal) {
    const auto unmarked = [](TYPE::MUXTYPE type, int index) {
        PB::ZORD_APORT record = routing_element(type, index);
        // The mark is removed, not set to false. An element explicitly marked false is skipped,
        // while one without the mark must get its node.
        record.clear_is_route_type_normal();
        return record;
    };
    rtl.module("ram").block("RAM").input("d", unmarked(TYPE::BLOCK_PORT, 2));
    // The block's own port stays in the cell 10,4, and the offset moves `bit` to 11,4 with index
    // 3.
    blc.module("RAM").block("RAM").add("bit", "BIT", {}, offset(1, 0, 3));
    blc.module("BIT").logical("BIT").input("d", unmarked(TYPE::ATOM_INPUT, 5));
    chip.add("r", "ram");
    rtl.place("r", placement(10, 4));

    EXPECT_THAT(ROUTED(*this).details,
                UnorderedElementsAre(Pair("/r:d", "RAM 10,4,0 #2 -1/-1"), Pair("/r/bit:d", "BIT 11,4,3 #5 -1/-1")));
}

}  // namespace
