/*
 * Checks what each kind of tracer finds when it follows a net across module borders, towards its
 * drivers or its loads. The ListTracer tests share the netlist of bus() and differ in the tracer
 * they create from its annotations, and so in where a walk stops and what it reports. The LongWire
 * tests use a chain of feedthroughs instead, open or closed to a ring. Each netlist goes through
 * populated() before it is traced.
 */
#include "h2v/h2v_fan_trace.h"

#include <string>

#include "support/expectations.h"
#include "support/netlist.h"

namespace {

using namespace TESTING;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fills the fan lists before it hands the netlist out. The circuit is not needed afterwards, so
// callers may pass a local one.
NETLIST populated(const CIRCUIT& circuit) {
    NETLIST netlist(circuit);
    netlist.populate();
    return netlist;
}

/// One net, "bus", with a driver and a load of every kind. The block passes "bare", which is no routing element, on to
/// an atom; the box holds an atom that drives the bus.
NETLIST bus() {
    CIRCUIT circuit;
    CIRCUIT::MODULE& top = circuit.top();
    top.input("in").output("out").connect("in", "bus").connect("out", "bus");
    // The inverter leads from the bus to "/mux:in1", while the mux drives the bus again. A walk
    // ends at the mux, so this circle does no harm.
    top.add("inv", circuit.inverter(), {{"in", "bus"}, {"out", "inverse"}});
    top.add("mux", circuit.mux(2), {{"in1", "inverse"}, {"out", "bus"}});
    top.add("block", "block", {{"bare", "bus"}, {"out", "bus"}}).add("box", "box", {{"out", "bus"}});
    // An inout is driver and load in one, so traces in both directions can start at this pin.
    top.add("probe", "probe", {{"io", "bus"}});
    circuit.module("block").block("BLOCK").input("bare").output("out",
                                                                routing_element(PB::MUX_DESCRIPTION::BLOCK_PORT));
    circuit.module("block").add("atom", circuit.atom(), {{"in", "bare"}}).add("mux", circuit.mux(2), {{"out", "out"}});
    circuit.module("box").output("out").add("atom", circuit.atom(), {{"out", "out"}});
    circuit.module("probe").inout("io");
    return populated(circuit);
}

class ListTracer : public ::testing::Test {
protected:
    TEXTS drivers(const std::unique_ptr<TRN_RTL_ITRACE>& tracer) const { return netlist.drivers(*tracer, "/probe:io"); }
    TEXTS loads(const std::unique_ptr<TRN_RTL_ITRACE>& tracer) const { return netlist.loads(*tracer, "/probe:io"); }

    // Must stay declared before the annotations, which are taken from it while the fixture is
    // built.
    const NETLIST netlist = bus();
    H2V_IANNSS* annotations = netlist.annotations();
};

TEST_F(ListTracer, FindsRoutingElementsFromOutsideAndInsideAModule) {
    const auto tracer = trn_create_rtl_tracer_simple(annotations);
    // Four starts, the same two drivers. "/block:out" is a routing element and ends the walk from
    // outside; the box has none at its border, so the walk enters it and finds the atom. From
    // "/mux:in1" the bus is reached through the inverter.
    for (const char* path : {"/probe:io", ":out", "/block/atom:in", "/mux:in1"}) {
        EXPECT_THAT(netlist.drivers(*tracer, path), ElementsAre("/block:out", "/box/atom:out")) << path;
        // After a trace the tracer's instance path is again that of the start, whatever was
        // entered or left on the way.
        EXPECT_EQ(tracer->get_instances(), netlist.instances(path));
    }
    for (const char* path : {"/probe:io", ":in", "/box/atom:out", "/block:bare"}) {
        EXPECT_THAT(netlist.loads(*tracer, path), ElementsAre("/block/atom:in")) << path;
        EXPECT_EQ(tracer->get_instances(), netlist.instances(path));
    }
    // Nothing is connected to "in0", so there is no driver to find.
    EXPECT_THAT(netlist.drivers(*tracer, "/mux:in0"), IsEmpty());
}

TEST_F(ListTracer, TellsHowManyOfItsStartInstancesItNeverLeft) {
    const auto tracer = trn_create_rtl_tracer_simple(annotations);
    const auto depth_after = [&](const char* path) {
        // The depth belongs to the last trace, so one has to run first; what it finds does not
        // matter here.
        netlist.loads(*tracer, path);
        return tracer->get_enclosing_depth();
    };
    // From "/box/atom" the walk leaves both instances, so 0 remain. From "/block:bare" it goes
    // inwards and keeps the block. From "/block/mux:out" it leaves the mux but ends at the routing
    // element on the block's border, so 1 of 2 remains.
    EXPECT_EQ(depth_after("/box/atom:out"), 0U);
    EXPECT_EQ(depth_after("/block:bare"), 1U);
    EXPECT_EQ(depth_after("/block/mux:out"), 1U);
}

TEST_F(ListTracer, FindsMuxOutputsUnlessTheyAreAlwaysMerged) {
    // The merge type is kept with the master's port, so a change holds for the mux inside the
    // block as well.
    PB::ZORD_APORT& output = netlist.zord().get(netlist.port("/mux:out"));
    for (const auto merge_type : {PB::ZORD_APORT::NO_MERGE, PB::ZORD_APORT::POTENTIAL_MERGE}) {
        output.set_merge_type(merge_type);
        EXPECT_THAT(drivers(trn_create_rtl_tracer_simple_mux(annotations)),
                    ElementsAre("/mux:out", "/block:out", "/box/atom:out"));
    }
    output.set_merge_type(PB::ZORD_APORT::MERGE);
    EXPECT_THAT(drivers(trn_create_rtl_tracer_simple_mux(annotations)), ElementsAre("/block:out", "/box/atom:out"));
}

TEST_F(ListTracer, TakesAMuxInputForItsOutputAndWarnsOfABareBlockPort) {
    // Over the inverter the walk comes to "/mux:in1" and reports the output of that mux in its
    // place. At "bare" it has no routing element to report, so it prints the module and the
    // instance path and lists nothing.
    EXPECT_EQ(output_of([&] { EXPECT_THAT(loads(trn_create_tracer_for_blc(annotations)), ElementsAre("/mux:out")); }),
              "Warning: top-level port bare on module block does not have an RE associated with it!\n/block\n");

    // Taken for a primitive mux, the block is expected to have an output as its port 0. Its port 0
    // is "bare", an input, so the trace fails.
    netlist.zord().get(netlist.module("block")).set_level(PB::ZORD_MODULE::PRIM_MUX);
    EXPECT_INTERNAL_ERROR(loads(trn_create_tracer_for_blc(annotations)), "this_module->get_port(0)->is_output()");
}

TEST_F(ListTracer, FindsThePortsOfBlocksAndOnRequestThoseOfTheRoot) {
    // The net also reaches ":out", but with false the ports of the root are left out; with true,
    // ":in" is listed below. The box is not a block, so nothing of it appears.
    EXPECT_THAT(loads(trn_create_rtl_tracer_for_fcl(annotations, false)), ElementsAre("/block:bare"));
    EXPECT_THAT(drivers(trn_create_rtl_tracer_for_fcl(annotations, true)), ElementsAre(":in", "/block:out"));
}

TEST_F(ListTracer, FindsTheMuxesBeforeAnyRoutingElementThatItWouldEnter) {
    // Makes "bare" a routing element too, so that the walk from the atom has to cross one on its
    // way out of the block.
    netlist.zord().get(netlist.port("/block:bare")).set_re_name(PB::MUX_DESCRIPTION::BLOCK_PORT);
    const auto tracer = trn_create_rtl_tracer_for_blc_node_generator(annotations);
    // On the bus the walk reports the mux but does not enter the block through "/block:out".
    // Started at that very pin it does go in and finds the mux inside.
    EXPECT_THAT(netlist.drivers(*tracer, "/block/atom:in"), ElementsAre("/mux:out"));
    EXPECT_THAT(netlist.drivers(*tracer, "/block:out"), ElementsAre("/block/mux:out"));
    EXPECT_INTERNAL_ERROR(netlist.loads(*tracer, "/probe:io"), "Should not get here");
}

TEST_F(ListTracer, SortsLoadsIntoRoutingElementsAndMuxInputs) {
    const auto tracer = trn_create_rtl_tracer_for_crf_node_generator(annotations);
    // Both starts use one tracer. Each trace has to clear the two result lists, or the second
    // round would show its loads twice. The list that the call itself returns stays empty.
    for (const char* path : {"/mux:out", ":in"}) {
        EXPECT_THAT(netlist.loads(*tracer, path), IsEmpty());
        EXPECT_THAT(texts_of(tracer->get_blc_res()), ElementsAre("/block/atom:in"));
        EXPECT_THAT(texts_of(tracer->get_primary_res()), ElementsAre("/mux:in1"));
    }
    EXPECT_INTERNAL_ERROR(netlist.drivers(*tracer, "/probe:io"), "Should not get here");
}

/// A wire from "src" through rows of tiles to "dst". Every row is the same module, so a walk meets each list often.
CIRCUIT::MODULE& describe_long_wire(CIRCUIT& circuit, int n_rows, int n_tiles) {
    const auto chain = [](CIRCUIT::MODULE& module, const std::string& master, int length) {
        // Net i lies before instance i. With a length of 3 the nets are "in", "1", "2" and "out",
        // and instance "2" joins net "2" to "out".
        const auto net = [&](int i) { return i == 0 ? "in" : i == length ? "out" : std::to_string(i); };
        for (int i = 0; i < length; ++i) module.add(std::to_string(i), master, {{"in", net(i)}, {"out", net(i + 1)}});
    };
    chain(circuit.module("row").input("in").output("out"), circuit.feedthrough(), n_tiles);
    chain(circuit.top(), "row", n_rows);
    // In the top module "in" and "out" are plain nets, not ports, so the two atoms are the only
    // ends of the wire.
    return circuit.top().add("src", circuit.atom(), {{"out", "in"}}).add("dst", circuit.atom(), {{"in", "out"}});
}

TEST(LongWire, IsFollowedThroughAnyNumberOfTiles) {
    CIRCUIT circuit;
    // 5000 rows of 20 tiles put 100000 feedthroughs between the two atoms.
    describe_long_wire(circuit, 5000, 20);
    const NETLIST netlist = populated(circuit);
    const auto tracer = trn_create_rtl_tracer_simple(netlist.annotations());
    EXPECT_THAT(netlist.loads(*tracer, "/src:out"), ElementsAre("/dst:in"));
    EXPECT_THAT(netlist.drivers(*tracer, "/dst:in"), ElementsAre("/src:out"));
}

TEST(LongWire, EndsTheProcessIfItRunsInACircle) {
    for (const int n_rows : {1, 700}) {
        CIRCUIT circuit;
        // The buffer closes the wire to a ring of 3 or 2100 feedthroughs. Populating still
        // succeeds, unlike with a ring of buffers alone, so the loop is met only while tracing.
        describe_long_wire(circuit, n_rows, 3).add("back", circuit.buffer(), {{"in", "out"}, {"out", "in"}});
        const NETLIST netlist = populated(circuit);
        const auto tracer = trn_create_rtl_tracer_simple(netlist.annotations());
        EXPECT_INTERNAL_ERROR(netlist.loads(*tracer, "/src:out"), "is part of a loop");
        EXPECT_INTERNAL_ERROR(netlist.drivers(*tracer, "/dst:in"), "is part of a loop");
    }
}

}  // namespace
