/*
 * Drives VEK_FLOORPLAN_GENERATOR by hand, without a traversal, and checks the floorplan it fills
 * and the errors it raises. The events must come in a fixed order: definitions with their ports
 * first, then bodies with their instances, each list opened with its length and closed once that
 * many entries have arrived. Most tests write such a sequence as a short script for send().
 */
#include "vek/vek_floorplan_generator.h"

#include "support/expectations.h"
#include "support/netlist.h"

namespace {

using namespace TESTING;

NETLIST blocks() {
    CIRCUIT circuit;
    circuit.top().logical("CHIP", "-").input("p").add("r", "ram").add("n", "nameless");
    // This module and the next resolve to one block name, RAM__BIG: here it is joined from name
    // and implementation, there it is given whole.
    circuit.module("ram").logical("RAM", "BIG");
    circuit.module("ram_again").logical("RAM__BIG");
    circuit.module("nameless").logical("-");
    return NETLIST(circuit);
}

class FloorplanGenerator : public ::testing::Test {
protected:
    const PB::ZORD_MODULE& record(const char* module) { return netlist.zord().get(netlist.module(module)); }

    /// Sends one event for each word. "D2" announces two definitions; P, B and I are ports, bodies and instances.
    void send(const std::string& events) {
        std::istringstream in(events);
        for (std::string event; in >> event;) {
            // The count is the last character alone, so a list can announce at most 9 entries. For
            // words without a digit the value is meaningless and goes unused.
            const int number = event.back() - '0';
            if (event[0] == 'D') generator.module_defs_begin(number);
            if (event[0] == 'P') generator.module_ports_begin(number);
            if (event[0] == 'B') generator.module_bodies_begin(number);
            if (event[0] == 'I') generator.module_instances_begin(number);
            if (event == "def") generator.add_module_def(netlist.module("top"), record("top"));
            if (event == "port") generator.add_module_port(netlist.port(":p"), {});
            if (event == "body") generator.add_module_body(0);
            // The record is that of `top`, not of the module of /r, so the lookup succeeds in
            // scripts whose single "def" defined `top`.
            if (event == "instance")
                generator.add_rtl_module_instance(netlist.instance("/r"), record("top"), {}, {}, "");
            if (event == ".defs") generator.module_defs_end();
            if (event == ".ports") generator.module_ports_end();
            if (event == ".bodies") generator.module_bodies_end();
            if (event == ".instances") generator.module_instances_end();
        }
    }

    const NETLIST netlist = blocks();
    VEK_FLOORPLAN_IMPL floorplan;
    VEK_FLOORPLAN_GENERATOR generator{floorplan};
};

TEST_F(FloorplanGenerator, NamesABlockAfterItsImplementationUnlessThatIsTheDefault) {
    EXPECT_EQ(vek_resolve_block_name(record("top")), "CHIP");
    EXPECT_EQ(vek_resolve_block_name(record("ram")), "RAM__BIG");
    EXPECT_EQ(vek_resolve_block_name(record("ram_again")), "RAM__BIG");

    // An implementation that is absent is an error, unlike the "-" of `top`, which just adds
    // nothing to the name.
    PB::ZORD_MODULE half = record("ram");
    half.clear_logical_impl();
    EXPECT_INTERNAL_ERROR(vek_resolve_block_name(half), "logical_name=RAM, logical_impl=UNKNOWN\n\tEnsure device");
}

TEST_F(FloorplanGenerator, FindsTheLastModuleOfABlockNameAndANamelessOneByItsGraphName) {
    generator.module_defs_begin(4);
    for (const char* name : {"top", "ram", "ram_again", "nameless"}) {
        generator.add_module_def(netlist.module(name), record(name));
    }
    // There must be as many bodies as definitions, hence B4. I3 leaves room for the third
    // instance, so that its failure comes from the lookup and not from a full list.
    send(".defs B4 body I3");
    generator.add_rtl_module_instance(netlist.instance("/r"), record("ram"), {}, {}, "");
    generator.add_blc_module_instance(netlist.instance("/n"), {});
    // Definitions are numbered as they arrive: top 0, ram 1, ram_again 2, nameless 3. Modules 1
    // and 2 share a block name, and the later one replaces the earlier.
    EXPECT_EQ(floorplan.get_module(0).get_instance(0).get_module(), &floorplan.get_module(2));
    EXPECT_EQ(floorplan.get_module(0).get_instance(1).get_module(), &floorplan.get_module(3));
    // This event looks for the graph name `ram`, but that module was entered under its block name.
    EXPECT_INTERNAL_ERROR(generator.add_blc_module_instance(netlist.instance("/r"), {}),
                          "module def has not been possessed. name:ram");
}

TEST_F(FloorplanGenerator, RefusesEventsOutOfOrderAndListsThatEndEarly) {
    const std::pair<const char*, const char*> mistakes[] = {
        {"D1 D1", "!num_modules"},
        {"D2 def .defs", "module_count == num_modules"},
        {"D1 def .defs .defs", "number of module in fp (1) mismatch with number of module expected(0)"},
        {"D1 def P1 P1", "!num_ports"},
        {"D1 def P2 port .ports", "cur_module->get_n_ports() == port_count"},
        {"D1 def .defs B2", "m_fp.get_n_modules() == n_modules"},
        {"D1 def B1", "!module_count"},
        {"D1 def .defs B1 I1", " cur_module"},
        {"D1 def .defs B1 body body", "!cur_module"},
        {"D1 def .defs B1 body I1 I1", "!num_instances"},
        {"D1 def .defs B1 body I2 instance .instances", "num_instances == instance_count"},
        {"D1 def .defs B1 .bodies", "Number of modules expected: 1. Number of module processed: 0"},
    };
    // Each script starts again with its own definitions on the same generator, so the expected
    // errors rely on a failed script leaving no counts behind.
    for (const auto& [events, error] : mistakes) EXPECT_INTERNAL_ERROR(send(events), error) << events;
}

TEST_F(FloorplanGenerator, HasAListOnlyOnceItIsAnnouncedAndNoRoomForMore) {
    EXPECT_EQ(floorplan.get_n_modules(), 0);
    EXPECT_INTERNAL_ERROR(floorplan.get_module(0), "m_modules");

    send("D1 def");
    // An entry beyond the announced length throws std::out_of_range, not an internal error. It is
    // not counted either: the ".defs" further down still finds one definition for the one
    // announced.
    EXPECT_THROW(send("def"), std::out_of_range);
    EXPECT_INTERNAL_ERROR(floorplan.get_module(0).get_port(0), "m_ports");
    EXPECT_INTERNAL_ERROR(floorplan.get_module(0).get_instance(0), "m_instances");

    EXPECT_THROW(send("P1 port port"), std::out_of_range);
    EXPECT_THROW(send(".defs B1 body I1 instance instance"), std::out_of_range);
}

}  // namespace
