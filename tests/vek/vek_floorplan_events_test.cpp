/*
 * Checks the events that vek_serialize_floorplan sends for a small fabric, and what a floorplan
 * and a tl blocks builder hold afterwards. The fixture joins an RTL netlist and a block netlist
 * into one VEK_BUILD, together with an instance tree and a position service made from that tree.
 * The BlockPositions tests stand apart and use a FABRIC of their own to check which cells a block
 * may be placed on.
 */
#include "vek/vek_floorplan_events.h"

#include <absl/strings/str_format.h>

#include "support/expectations.h"
#include "support/fabric.h"
#include "support/netlist.h"
#include "vek/vek_floorplan_generator.h"
#include "vek/vek_top_ip_visitors.h"

namespace {

using namespace TESTING;

NETLIST fabric() {
    CIRCUIT rtl;
    // The order of these instances matters: the tl blocks test reads nodes 1 to 4 as box, a, spare
    // and b.
    rtl.top().logical("CHIP", "-").add("box", "switch").add("a", "logic").add("spare", "logic").add("b", "logic");
    rtl.module("switch").routing();
    rtl.module("logic").block("LOGIC");
    // Only `a` is given a uid. `b` lies in the same cell, and its uid is made from module, row and
    // column instead: logic_r0_c0.
    PB::ZORD_FLAT_INSTANCE named = placement(0, 0);
    named.set_uid("first");
    rtl.place("box", placement(2, 1));
    rtl.place("a", named);
    rtl.place("spare", placement(0, 1, true));
    rtl.place("b", placement(0, 0));
    return NETLIST(rtl);
}

NETLIST blocks() {
    CIRCUIT blc("LOGIC");
    blc.top().block("LOGIC").input("in").add("m", blc.mux(2)).add("lut", "LUT");
    blc.module("LUT").logical("LUT");
    return NETLIST(blc);
}

class FloorplanEvents : public ::testing::Test {
protected:
    FloorplanEvents() {
        // The position service was already given a pointer to this tree, so the tree is filled in
        // place, not replaced.
        tree->load(rtl.zord());
        build.rtl_graph = rtl.graph();
        build.rtl_annss = rtl.annotations();
        build.blc_graph = blc.graph();
        build.blc_annss = blc.annotations();
        build.instance_tree = tree.get();
        build.position = &position;
    }

    // Members are initialised in the order of their declaration: the tree needs `rtl`, the
    // position service needs the tree and `blc`, and the generator needs the floorplan.
    const NETLIST rtl = fabric();
    const NETLIST blc = blocks();
    const std::unique_ptr<ZORD::IINSTANCE_TREE> tree{zord_create_instance_tree(rtl.graph())};
    VEK_POSITION position{tree.get(), blc.zord()};
    VEK_BUILD build;
    VEK_FLOORPLAN_IMPL floorplan;
    VEK_FLOORPLAN_GENERATOR generator{floorplan};
};

TEST_F(FloorplanEvents, LeaveOutMuxesRoutingBlocksAndSpareRows) {
    std::ostringstream events;
    VEK_SERIALIZER_DUMP dump(generator, events);
    vek_serialize_floorplan(build, nullptr, dump);
    EXPECT_EQ(events.str(), R"(begin serialize()
module_defs_begin(3)
add_module_def(top, <module annotation>)
add_module_def(LOGIC, <module annotation>)
module_ports_begin(1)
add_module_port(in)
module_ports_end()
add_module_def(LUT, <module annotation>)
module_ports_begin(0)
module_ports_end()
module_defs_end()
module_bodies_begin(3)
add_module_body(0)
module_instances_begin(2)
add_rtl_module_instance(a, )
add_rtl_module_instance(b, )
module_instances_end()
add_module_body(1)
module_instances_begin(1)
add_blc_module_instance(lut, )
module_instances_end()
add_module_body(2)
module_instances_begin(0)
module_instances_end()
module_bodies_end()
end serialize()
)");
    EXPECT_EQ(floorplan.get_module(0).get_instance(0).get_uid(), "first");
    // Only `a` and `b` enter the floorplan, both in column 0, so it is one column wide. The
    // routing block in column 2 does not widen it.
    EXPECT_EQ(floorplan.get_nx(), 1);
}

TEST_F(FloorplanEvents, EnterEveryPlacedBlockOutsideSpareRowsInTheTlBlocks) {
    const auto tlblocks = util_create_tlblocks_builder();
    tlblocks->set_hierarchy(&tree->get_hierarchy());
    vek_serialize_floorplan(build, tlblocks.get(), generator);
    tlblocks->seal();

    TEXTS uids;
    for (UTIL::NODE node = 1; node <= 4; ++node) {
        // A node that was entered is its own tl instance node. Node 3, the spare one, is not,
        // while the routing block is entered here although the floorplan leaves it out.
        uids.push_back(tlblocks->get_tlinstance_node(node) == node ? tlblocks->get_uid(node).str() : "none");
    }
    EXPECT_EQ(uids, (TEXTS{"switch_r1_c2", "first", "none", "logic_r0_c0"}));
}

TEST_F(FloorplanEvents, NeedATraversalToPlaceABlock) {
    TRN_TOP_IP_GENERATOR visitor(position, rtl.annotations(), generator, nullptr, nullptr);
    EXPECT_INTERNAL_ERROR(visitor.leave_instance(rtl.instance("/a")),
                          "Traverse is unset for visitor TRN_TOP_IP_GENERATOR!");
}

}  // namespace

// No row uses -1, because a column or row of -1 means that the block has no cell, which is not
// reported as a position outside the grid.
TEST(BlockPositions, AreRefusedOutsideTheGridWhenTheFloorplanIsMade) {
    struct ROW {
        const char* instance;
        int column;
        int row;
    };
    // The fabric's grid has 40 columns and 10 rows.
    const ROW outside[] = {{"r", 40, 0}, {"r", 0, 10}, {"r", -2, 3}, {"r", 5, -7}, {"l", -3, 0}, {"l", 2, -4}};
    for (const ROW& row : outside) {
        FABRIC fabric;
        fabric.chip.add("r", "box").add("l", "logic");
        fabric.rtl.place("r", placement(39, 9));
        fabric.rtl.place("l", placement(0, 0));
        // This second placement replaces the first, so just one of the two blocks is outside.
        fabric.rtl.place(row.instance, placement(row.column, row.row));
        for (const ROUTED::MODE mode : {ROUTED::CACHED, ROUTED::UNCACHED, ROUTED::WITH_DATABASE}) {
            EXPECT_INTERNAL_ERROR(ROUTED(fabric, mode), absl::StrFormat("Block /%s at column %d, row %d lies outside "
                                                                        "the grid of 40 columns and 10 rows",
                                                                        row.instance, row.column, row.row));
        }
    }
}

TEST(BlockPositions, PassOnTheEdgesOfTheGrid) {
    FABRIC fabric;
    fabric.chip.add("r", "box").add("l", "logic");
    fabric.rtl.place("r", placement(39, 9));
    fabric.rtl.place("l", placement(0, 0));
    for (const ROUTED::MODE mode : {ROUTED::CACHED, ROUTED::UNCACHED, ROUTED::WITH_DATABASE}) {
        // The last column and row still count as inside. The wire has a length of 2 but no column
        // to its right, hence 2/0.
        EXPECT_EQ(ROUTED(fabric, mode).details.at("/r/m:out"), "H 39,9,0 #0 2/0");
    }
}
