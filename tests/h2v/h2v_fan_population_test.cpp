/*
 * Checks which ends a pin or a port lists once a netlist has been populated: which instances the
 * lists see through, and at which they stop. A test describes a small circuit through `top` and
 * `circuit`, calls populate() to build the netlist and fill its lists, and reads them as text with
 * fan(). The description has to come first, since fan() reads the netlist that populate() made
 * from it. Lists are compared in their exact order, ports before pins.
 */
#include <string>

#include "support/expectations.h"
#include "support/netlist.h"

namespace {

using namespace TESTING;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FanPopulation : public ::testing::Test {
protected:
    // Builds a new netlist from the circuit as described so far and drops an earlier one, so a
    // test may extend the circuit and call this again.
    void populate(NETLIST::FANOUT fanout = NETLIST::FANOUT::OMITTED) {
        netlist = std::make_unique<NETLIST>(circuit, fanout);
        netlist->populate();
    }

    /// The list of the pin at the end of the path, or of the port if the path names no instance.
    TEXTS fan(H2V_FLOW flow, const std::string& path) const {
        // A path such as "/mux:in0" goes through an instance and is read at its pin. ":in" and
        // "tile:out" go through none and are read at the port, which lists what lies inside its
        // module.
        const bool is_port = netlist->instances(path).empty();
        return texts_of(is_port ? netlist->port(path)->fan(flow) : netlist->pin(path)->fan(flow));
    }

    /// A tile whose output comes from a first-stage mux, which chooses between its input and the output of `cell`.
    void describe_choice(const std::string& cell) {
        top.input("in").output("out").add("tile", "tile", {{"in", "in"}, {"out", "out"}});
        // Only the output of the cell is connected, so whatever reaches "own" has to come from
        // inside the cell.
        circuit.module("tile").input("in").output("out").add("cell", cell, {{"out", "own"}});
        circuit.module("tile").add("stage", circuit.first_stage_mux(2),
                                   {{"in0", "in"}, {"in1", "own"}, {"out", "out"}});
    }

    CIRCUIT circuit;
    // Refers into `circuit` and must stay declared after it, because members are initialised in
    // the order of their declaration.
    CIRCUIT::MODULE& top = circuit.top();
    std::unique_ptr<NETLIST> netlist;
};

TEST_F(FanPopulation, SeesThroughPrimitivesButStopsAtEveryOtherInstance) {
    // The feedthrough ends a list, while the inverter and the buffer are passed. From ":in" the
    // walk goes over "inv" to net "b", and from there to "/mux:in1" and, over "buf", to ":out".
    top.input("in").output("out").add("wire", circuit.feedthrough(), {{"in", "in"}, {"out", "a"}});
    top.add("inv", circuit.inverter(), {{"in", "in"}, {"out", "b"}});
    top.add("buf", circuit.buffer(), {{"in", "b"}, {"out", "out"}});
    top.add("mux", circuit.mux(2), {{"in0", "a"}, {"in1", "b"}});
    // Joins the output of the mux to an input on the inside, yet the last check expects no driver
    // at that output.
    circuit.module(circuit.mux(2)).connect("out", "in0");
    populate();

    EXPECT_THAT(fan(FAN_OUT, ":in"), ElementsAre(":out", "/wire:in", "/mux:in1"));
    EXPECT_THAT(fan(FAN_IN, ":out"), ElementsAre(":in"));
    EXPECT_THAT(fan(FAN_IN, "/mux:in0"), ElementsAre("/wire:out"));
    EXPECT_THAT(fan(FAN_IN, "/mux:in1"), ElementsAre(":in"));
    EXPECT_THAT(fan(FAN_OUT, "/inv:out"), ElementsAre(":out", "/mux:in1"));
    EXPECT_THAT(fan(FAN_OUT, "/mux:in1"), IsEmpty());
    EXPECT_THAT(fan(FAN_IN, "feedthrough:out"), ElementsAre(":in"));
    EXPECT_THAT(fan(FAN_IN, circuit.mux(2) + ":out"), IsEmpty());
}

TEST_F(FanPopulation, SeesThroughFirstStagesByTheirTemplateOrElseTheirInstance) {
    top.input("in").output("out");
    // Both inputs hang on the same net, so two paths lead through this mux and the end behind it
    // is listed twice.
    top.add("twice", circuit.first_stage_mux(2), {{"in0", "in"}, {"in1", "in"}, {"out", "a"}});
    top.add("first", circuit.generic_mux(1), {{"in0", "a"}, {"out", "b"}}, described(first_stage()));
    top.add("last", circuit.generic_mux(1), {{"in0", "b"}, {"out", "c"}});
    // Marked as a first stage just like "first", yet the list of ":out" stops here: what the
    // master says of itself outweighs the mark on the instance. The generic master leaves the
    // choice to its instances, so "first" is passed and the unmarked "last" is not.
    top.add("template", circuit.mux(1), {{"in0", "c"}, {"out", "out"}}, described(first_stage()));
    populate();

    EXPECT_THAT(fan(FAN_OUT, ":in"), ElementsAre("/last:in0", "/last:in0"));
    EXPECT_THAT(fan(FAN_IN, "/last:in0"), ElementsAre(":in", ":in"));
    EXPECT_THAT(fan(FAN_IN, ":out"), ElementsAre("/template:out"));
}

TEST_F(FanPopulation, GivesAnInoutBothLists) {
    // The cell sits on "io" with its input and its output and so appears once in each list. The
    // pad is an inout itself and counts as driver and as load.
    top.inout("io").add("pad", "pad", {{"io", "io"}}).add("cell", circuit.atom(), {{"in", "io"}, {"out", "io"}});
    circuit.module("pad").inout("io");
    populate();

    EXPECT_THAT(fan(FAN_IN, ":io"), ElementsAre("/pad:io", "/cell:out"));
    EXPECT_THAT(fan(FAN_OUT, "/pad:io"), ElementsAre(":io", "/cell:in"));
}

TEST_F(FanPopulation, ReplacesTheEdgesOfTheFileAndWorksOnlyOnce) {
    top.input("in").add("buf", circuit.buffer(), {{"in", "in"}, {"out", "a"}});
    top.add("mux", circuit.mux(2), {{"in0", "in"}, {"in1", "a"}});
    populate(NETLIST::FANOUT::STORED);
    // "buf" was added before "mux", so the walk goes through it first and "in1" comes before
    // "in0".
    EXPECT_THAT(fan(FAN_OUT, ":in"), ElementsAre("/mux:in1", "/mux:in0"));
    EXPECT_THAT(fan(FAN_IN, "/mux:in0"), ElementsAre(":in"));

    *netlist->zord().get(netlist->module(circuit.mux(2))).mutable_mux_desc() = first_stage();
    // The mux is now described as a first stage and would be passed if the lists were made afresh.
    // They stay as they were, because a second call changes nothing.
    netlist->populate();
    EXPECT_THAT(fan(FAN_OUT, ":in"), ElementsAre("/mux:in1", "/mux:in0"));
}

TEST_F(FanPopulation, EmptiesTheListsThatTheNetsLeaveEmpty) {
    top.input("in").output("out").add("mux", circuit.mux(1), {{"in0", "in"}, {"out", "out"}});
    netlist = std::make_unique<NETLIST>(circuit);
    H2V_PORT* in = netlist->port(":in");
    H2V_PORT_REF* mux_out = netlist->pin("/mux:out");
    // Plants ends that no net accounts for: each of the two is made its own driver. Populating has
    // to clear such lists, not just skip them. A port's end carries a null instance.
    in->fan(FAN_IN).add({in, nullptr});
    mux_out->fan(FAN_IN).add({mux_out->get_port(), netlist->instance("/mux")});
    netlist->populate();

    EXPECT_THAT(fan(FAN_IN, ":in"), IsEmpty());
    EXPECT_THAT(fan(FAN_IN, "/mux:out"), IsEmpty());
    EXPECT_THAT(fan(FAN_OUT, "/mux:out"), ElementsAre(":out"));
}

TEST_F(FanPopulation, LetsAnOutputNameTheOneInputThatIsOnlyPassedOnToIt) {
    top.input("a").input("b").output("passed").output("shared").output("chosen").output("made");
    // The nest only wraps a feedthrough, so "passed" names ":a" and not the pin of the nest.
    top.add("nest", "nest", {{"in", "a"}, {"out", "passed"}});
    circuit.module("nest").input("in").output("out").add("wire", circuit.feedthrough(), {{"in", "in"}, {"out", "out"}});
    top.add("wire0", circuit.feedthrough(), {{"in", "a"}, {"out", "shared"}});
    // A second driver on "shared", even one with an open input, keeps the list from being
    // shortened to ":a".
    top.add("wire1", circuit.feedthrough(), {{"out", "shared"}});
    // The stage chooses between "a" and "b", so no single input stands behind "chosen" and its
    // list stops at "wire2".
    top.add("stage", circuit.first_stage_mux(2), {{"in0", "a"}, {"in1", "b"}, {"out", "n"}});
    top.add("wire2", circuit.feedthrough(), {{"in", "n"}, {"out", "chosen"}});
    top.add("cell", circuit.atom(), {{"in", "a"}, {"out", "made"}});
    populate();

    EXPECT_THAT(fan(FAN_IN, ":passed"), ElementsAre(":a"));
    EXPECT_THAT(fan(FAN_IN, ":shared"), ElementsAre("/wire0:out", "/wire1:out"));
    EXPECT_THAT(fan(FAN_IN, ":chosen"), ElementsAre("/wire2:out"));
    EXPECT_THAT(fan(FAN_IN, ":made"), ElementsAre("/cell:out"));
}

TEST_F(FanPopulation, KeepsBothDriversOfAChoiceBetweenAnInputAndAMux) {
    describe_choice(circuit.mux(1));
    populate();
    EXPECT_THAT(fan(FAN_IN, ":out"), ElementsAre("/tile:out"));
    // Inside the tile the first stage is passed, which leaves two drivers. One input cannot stand
    // for both, so from the top the list ends at the tile's own pin.
    EXPECT_THAT(fan(FAN_IN, "tile:out"), ElementsAre(":in", "/cell:out"));
}

TEST_F(FanPopulation, KeepsBothDriversOfAChoiceBetweenAnInputAndABlockWithPlainLogicInside) {
    describe_choice("block");
    circuit.module("block").output("out", routing_element(PB::MUX_DESCRIPTION::BLOCK_PORT));
    // What drives the block's output is an instance whose module has an output port and nothing
    // inside.
    circuit.module("block").add("logic", "logic", {{"out", "out"}});
    circuit.module("logic").output("out");
    populate();
    EXPECT_THAT(fan(FAN_IN, ":out"), ElementsAre("/tile:out"));
}

TEST_F(FanPopulation, KeepsBothDriversOfAChoiceThatFeedsAPassingWire) {
    // Here the choice is made in the top module and passes a feedthrough before it reaches the
    // port, which still must not be shortened to ":in".
    top.input("in").output("out").add("wire", circuit.feedthrough(), {{"in", "chosen"}, {"out", "out"}});
    top.add("mux", circuit.mux(1), {{"out", "own"}});
    top.add("stage", circuit.first_stage_mux(2), {{"in0", "in"}, {"in1", "own"}, {"out", "chosen"}});
    populate();
    EXPECT_THAT(fan(FAN_IN, ":out"), ElementsAre("/wire:out"));
}

TEST_F(FanPopulation, ShortensAChoiceWhoseOtherBranchHoldsNoRouting) {
    // A feedthrough with an open input adds no other source, so "in" is all that remains of the
    // choice and ":out" names it straight through the tile.
    describe_choice(circuit.feedthrough());
    populate();
    EXPECT_THAT(fan(FAN_IN, ":out"), ElementsAre(":in"));
}

TEST_F(FanPopulation, EndsAtALoopOfBuffers) {
    // Buffers are seen through, so a walk around this net would never meet an end to list. The
    // error comes from populating, before any list is read.
    top.add("buf", circuit.buffer(), {{"in", "ring"}, {"out", "ring"}});
    EXPECT_INTERNAL_ERROR(populate(), "Net ring of module top is part of a loop");
}

TEST_F(FanPopulation, EndsAtAModuleThatContainsItself) {
    circuit.module("nest").output("out").add("again", "nest", {{"out", "out"}});
    // The top module has no instance of "nest" yet, and the recursion is reported all the same.
    // The second call meets it with such an instance in place.
    EXPECT_INTERNAL_ERROR(populate(), "Module nest contains itself");
    top.output("out").add("nest", "nest", {{"out", "out"}});
    EXPECT_INTERNAL_ERROR(populate(), "Module nest contains itself");
}

}  // namespace
