#include <map>

#include "netlist_writer.h"
#include "support/build.h"
#include "support/expectations.h"

namespace {

using namespace TESTING;

/// A chip, and a block of two columns and four rows that both graphs know.
class Floorplan : public ::testing::Test {
protected:
    Floorplan() {
        rtl.module("logic").block("LOGIC", 2, 4);
        blc.module("LOGIC").block("LOGIC", 2, 4);
    }

    void place_block(const std::string& name, const PB::ZORD_FLAT_INSTANCE& where) {
        chip.add(name, "logic");
        rtl.place(name, where);
    }

    DEVICE device() const { return write_device(rtl, blc); }

    NETLIST_WRITER rtl;
    NETLIST_WRITER blc;
    NETLIST_WRITER::MODULE& chip = rtl.module("chip").logical("CHIP", "-", 50, 60);
};

TEST_F(Floorplan, HoldsTheBlocksWithTheirPortsAndPlaces) {
    chip.input("pad").add("west", "sector").add("east", "sector").add("loose", "ram");
    rtl.module("sector").add("box", "switch").add("block", "logic").add("spare", "logic");
    rtl.module("switch").routing();
    rtl.module("ram").block("RAM").logical("RAM", "BIG");
    PB::ZORD_FLAT_INSTANCE named = placement(3, 5);
    named.set_uid("u35");
    named.mutable_physical_position()->set_x(1.5F);
    named.mutable_physical_position()->set_y(20);
    rtl.place("west/block", placement(6, 0));
    rtl.place("east/block", named);
    rtl.place("loose", placement(0, 0));
    for (const std::string sector : {"west", "east"}) {
        rtl.place(sector + "/box", placement(7, 8));
        rtl.place(sector + "/spare", placement(30, 30, true));
    }

    NETLIST_WRITER::MODULE& logic = blc.module("LOGIC");
    logic.input("a", routing_element(PB::MUX_DESCRIPTION::BLOCK_PORT)).output("z").inout("io");
    logic.add("lut0", "LUT", {}, offset(1, 2, 3)).add("mux", "MUX").add("lut1", "LUT", {}, offset(1, -1, 3));
    logic.record().set_phys_width(40);
    logic.record().set_phys_height(7);
    blc.module("MUX").level(PB::ZORD_MODULE::PRIM_MUX).output("out");
    blc.module("LUT").logical("LUT");
    blc.module("RAM__BIG").block("RAM").logical("RAM", "BIG");

    for (const auto database : {BUILD::WITHOUT_DATABASE, BUILD::WITH_DATABASE}) {
        EXPECT_EQ(listing_of(*BUILD(device(), database).floorplan), R"(grid 8 9
module CHIP - 50 60 0 0
instance block LOGIC DEFAULT 6 0 0 0 0 -
instance block LOGIC DEFAULT 3 5 0 1.5 20 u35
instance loose RAM BIG 0 0 0 0 0 -
module LOGIC DEFAULT 2 4 40 7
port a 0 1
port z 1 0
port io 2 0
instance lut0 LUT DEFAULT 1 2 3 -1 -1 -
instance lut1 LUT DEFAULT -1 -1 -1 -1 -1 -
module LUT DEFAULT 1 1 0 0
module RAM BIG 1 1 0 0
)");
    }
}

TEST_F(Floorplan, IsOneCellWithoutPlacedBlocks) {
    place_block("no_column", placement(-1, 7));
    place_block("nowhere", placement(-1, -1));
    const BUILD build(device());
    EXPECT_EQ(build.floorplan->get_nx(), 1);
    EXPECT_EQ(build.floorplan->get_ny(), 1);
}

TEST_F(Floorplan, ThrowsForAnIndexOutOfRange) {
    const BUILD build(device());
    EXPECT_THROW(build.floorplan->get_module(2), std::out_of_range);
    EXPECT_THROW(build.floorplan->get_module(-1), std::out_of_range);
    EXPECT_THROW(build.floorplan->get_module(1).get_port(0), std::out_of_range);
    EXPECT_THROW(build.floorplan->get_module(1).get_instance(0), std::out_of_range);
}

TEST_F(Floorplan, RefusesABlockThatTheBlcGraphLacks) {
    chip.add("dsp0", "dsp");
    rtl.module("dsp").block("DSP");
    rtl.place("dsp0", placement(0, 0));
    EXPECT_INTERNAL_ERROR(BUILD{device()},
                          "Instance dsp0 is looked for as DSP, the name that its logical_name and logical_impl make, "
                          "but no BLC module other than a mux has logical names that make it: "
                          "<logical_name>__<logical_impl>, or <logical_name> where the implementation is DEFAULT\nIE "
                          "src/vek/vek_floorplan_generator.cpp:");
    EXPECT_INTERNAL_ERROR(BUILD{device()}, "  module def has not been possessed. name:DSP \n");
}

TEST_F(Floorplan, RefusesAPartOfABlockThatIsNamedAfterOtherLogicalNames) {
    place_block("cell", placement(0, 0));
    blc.module("LOGIC").add("lut", "LUT");
    blc.module("LUT").logical("LUT", "FAST");
    EXPECT_INTERNAL_ERROR(BUILD{device()}, "Instance lut is looked for as LUT, the name of its BLC module, but no BLC");
}

// Without its cell a block would land in column 0, row 0, or the grid would end short of it.
TEST_F(Floorplan, RefusesAnOccurrenceOfATopLevelBlockThatHasNoCell) {
    PB::ZORD_FLAT_INSTANCE uid_only;
    uid_only.set_uid("u1");
    const std::pair<std::map<std::string, PB::ZORD_FLAT_INSTANCE>, std::string> cases[] = {
        {{{"west/box", placement(0, 0)}, {"east/box", placement(2, 0)}, {"middle", placement(4, 4)}},
         "The occurrence /west/block (node 3) of top-level block logic has no bposition"},
        {{{"west/block", placement(0, 0)}, {"east/box", placement(2, 0)}, {"middle", placement(4, 4)}},
         "The occurrence /west/box (node 2) of top-level block switch has no bposition"},
        {{{"west/box", placement(0, 0)}, {"west/block", uid_only}, {"middle", placement(4, 4)}},
         "The occurrence /west/block (node 3) of top-level block logic has no bposition"},
    };
    for (const auto& [placed, error] : cases) {
        NETLIST_WRITER design;
        design.module("chip").logical("CHIP", "-", 50, 60).add("west", "sector").add("east", "sector");
        design.module("chip").add("middle", "switch");
        design.module("sector").add("box", "switch").add("block", "logic");
        design.module("switch").routing();
        design.module("logic").block("LOGIC", 2, 4);
        for (const auto& [path, where] : placed) design.place(path, where);
        for (const auto database : {BUILD::WITHOUT_DATABASE, BUILD::WITH_DATABASE}) {
            EXPECT_INTERNAL_ERROR(BUILD(write_device(design, blc), database), error);
        }
    }
}

// A routing node at a block's port takes its GID from the block, the cell, the class and the re_index.
TEST_F(Floorplan, RefusesTwoPortsOfABlockThatWouldShareAGid) {
    using TYPE = PB::MUX_DESCRIPTION;
    PB::ZORD_APORT no_node = routing_element(TYPE::BLOCK_PORT, 3);
    no_node.set_is_route_type_normal(false);
    for (NETLIST_WRITER::MODULE* block : {&rtl.module("logic"), &blc.module("LOGIC")}) {
        block->input("a", routing_element(TYPE::BLOCK_PORT, 3))
            .input("b", no_node)
            .input("c", routing_element(TYPE::BLOCK_PORT, 4))
            .output("d", routing_element(TYPE::LEIM, 3));
    }
    place_block("cell", placement(0, 0));
    EXPECT_EQ(BUILD(device(), BUILD::WITH_DATABASE).floorplan->get_module(1).get_n_ports(), 4);

    for (NETLIST_WRITER::MODULE* block : {&rtl.module("logic"), &blc.module("LOGIC")}) {
        block->output("e", routing_element(TYPE::BLOCK_PORT, 3));
    }
    EXPECT_EQ(BUILD(device(), BUILD::WITHOUT_DATABASE).floorplan->get_module(1).get_n_ports(), 5);
    EXPECT_INTERNAL_ERROR(BUILD(device(), BUILD::WITH_DATABASE),
                          "Ports a and e of block logic both have re_index 3: their routing nodes would share one GID");
}

TEST_F(Floorplan, RefusesAnExtentBeyond32Bits) {
    place_block("last", placement(0, INT32_MAX - 4));
    EXPECT_EQ(BUILD(device()).floorplan->get_ny(), INT32_MAX);
    place_block("beyond", placement(INT32_MAX - 1, 0));
    EXPECT_INTERNAL_ERROR(BUILD{device()}, "Block beyond at column 2147483646, row 0 reaches beyond");
}

TEST_F(Floorplan, RefusesMoreNodesThanItCanNumberWithoutWalkingThem) {
    chip.add("tree", "level40");
    rtl.module("level0");
    for (int level = 1; level <= 40; ++level) {
        const std::string half = "level" + std::to_string(level - 1);
        rtl.module("level" + std::to_string(level)).add("left", half).add("right", half);
    }
    for (const auto database : {BUILD::WITHOUT_DATABASE, BUILD::WITH_DATABASE}) {
        EXPECT_INTERNAL_ERROR(BUILD(device(), database), "has 2199023255552 hierarchy nodes, but at most 2147483648");
    }
}

}  // namespace
