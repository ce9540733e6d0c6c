/*
 * Builds small netlists in memory and checks which ports a trace reports, in which order and with
 * which marks, when it runs from a port to its drivers or its loads. A test describes modules and
 * instances in the fixture's circuit, and a NETLIST made from that circuit supplies annotations,
 * ports and instance paths. The fixture's helpers make a new netlist and tracer for a single
 * question, while tests that depend on one tracer's state hold it themselves. Answers are texts
 * such as "/once:in inverted", and ElementsAre makes their order part of the check.
 */
#include "h2v/h2v_graph_trace.h"

#include <string>

#include "support/expectations.h"
#include "support/netlist.h"

namespace {

using namespace TESTING;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NetTracer : public ::testing::Test {
protected:
    void add_source(const std::string& name, const std::string& net) { top.add(name, circuit.atom(), {{"out", net}}); }
    void add_sink(const std::string& name, const std::string& net) { top.add(name, circuit.atom(), {{"in", net}}); }

    // Reads the circuit as it stands at the call, so whatever a test has added by then is part of
    // the netlist. The tracer is a temporary that lives until the list is complete.
    TEXTS drivers(const std::string& path) const {
        const NETLIST netlist(circuit);
        return netlist.drivers(*trn_create_rtl_tracer(netlist.annotations()), path);
    }

    TEXTS loads(const std::string& path) const {
        const NETLIST netlist(circuit);
        return netlist.loads(*trn_create_rtl_tracer(netlist.annotations()), path);
    }

    // Must be declared before top, which is a reference obtained from it.
    CIRCUIT circuit;
    CIRCUIT::MODULE& top = circuit.top();
};

// In box the net out leaves through the port out and also feeds near. The trace follows the port
// first, up to net a, through wire to pad and on to far, and then comes back for the pin of near.
TEST_F(NetTracer, CrossesTheHierarchyAndTakesPortsBeforePins) {
    top.output("pad")
        .add("box", "box", {{"out", "a"}})
        .add("wire", circuit.feedthrough(), {{"in", "a"}, {"out", "pad"}});
    add_sink("far", "pad");
    circuit.module("box").output("out").add("near", circuit.atom(), {{"in", "out"}});
    circuit.module("box").add("src", circuit.atom(), {{"out", "out"}});

    EXPECT_THAT(loads("/box/src:out"), ElementsAre("/far:in", "/box/near:in"));
    EXPECT_THAT(drivers("/far:in"), ElementsAre("/box/src:out"));
    EXPECT_THAT(drivers(":pad"), ElementsAre("/box/src:out"));
    // Without the leading slash the path starts in box itself: near is named relative to it, and
    // far, which lies outside, is not reached.
    EXPECT_THAT(loads("box/src:out"), ElementsAre("/near:in"));
    // The in pin of src has no net, which gives an empty answer and not an error.
    EXPECT_THAT(drivers("/box/src:in"), IsEmpty());
}

// Flags are not restored when a branch ends. Net a is taken in the order before, inv0, inv2,
// after: inv0 sets inverted for once, inv1 clears it for twice, inv2 sets it again and stage adds
// first-stage. So after reports both marks although it sits directly on a.
TEST_F(NetTracer, KeepsItsFlagsFromBranchToBranchUntilItIsReset) {
    add_source("src", "a");
    add_sink("before", "a");
    top.add("inv0", circuit.inverter(), {{"in", "a"}, {"out", "b"}});
    add_sink("once", "b");
    top.add("inv1", circuit.inverter(), {{"in", "b"}, {"out", "c"}});
    add_sink("twice", "c");
    top.add("inv2", circuit.inverter(), {{"in", "a"}, {"out", "d"}});
    top.add("stage", circuit.first_stage_mux(1), {{"in0", "d"}, {"out", "e"}});
    add_sink("after", "a");

    const NETLIST netlist(circuit);
    const auto tracer = trn_create_rtl_tracer(netlist.annotations());
    EXPECT_THAT(netlist.loads(*tracer, "/src:out"),
                ElementsAre("/before:in", "/once:in inverted", "/twice:in", "/after:in inverted first-stage"));
    // The same tracer starts here with clear flags, whatever the trace above left behind: two
    // inverters cancel out for twice, one remains for once.
    EXPECT_THAT(netlist.drivers(*tracer, "/twice:in"), ElementsAre("/src:out"));
    EXPECT_THAT(netlist.drivers(*tracer, "/once:in"), ElementsAre("/src:out inverted"));
}

// Loads are found through the enable of a tri-state driver as well as through its data input. On
// the way to drivers the trace takes the data input alone, so control is absent from the drivers
// of buffered.
TEST_F(NetTracer, PassesBuffersAndTriStateDriversButNoOtherPrimitive) {
    add_source("data", "a");
    add_source("control", "e");
    top.add("tri", circuit.tri_state(), {{"in", "a"}, {"enable", "e"}, {"out", "b"}});
    top.add("buf", circuit.buffer(), {{"in", "b"}, {"out", "c"}}).add("gate", "gate", {{"in", "b"}, {"out", "d"}});
    // Here out is joined directly to in, so it is the primitive that stops the trace and not a
    // lack of connection.
    circuit.module("gate").primitive(1).input("in").output("out").connect("out", "in");
    add_sink("buffered", "c");
    add_sink("gated", "d");

    EXPECT_THAT(loads("/data:out"), ElementsAre("/buffered:in"));
    EXPECT_THAT(loads("/control:out"), ElementsAre("/buffered:in"));
    EXPECT_THAT(drivers("/buffered:in"), ElementsAre("/data:out"));
    EXPECT_THAT(drivers("/gated:in"), IsEmpty());
}

TEST_F(NetTracer, CrossesAFirstStageMuxAlongItsPathsInTheirOrder) {
    circuit.module("stage").mux(first_stage()).input("a").input("b").output("x").output("y");
    // The order of these calls is the order of the answers. From a the trace reaches y before x,
    // and from y it reaches b before a, both against the order in which the ports were declared.
    circuit.module("stage").path("b", "y").path("a", "y").path("a", "x");
    top.add("stage", "stage", {{"a", "a"}, {"b", "b"}, {"x", "x"}, {"y", "y"}});
    for (const char* net : {"a", "b"}) add_source(net, net);
    for (const char* net : {"x", "y"}) add_sink(net, net);

    EXPECT_THAT(loads("/a:out"), ElementsAre("/y:in first-stage", "/x:in first-stage"));
    EXPECT_THAT(drivers("/y:in"), ElementsAre("/b:out first-stage", "/a:out first-stage"));
    EXPECT_THAT(drivers("/x:in"), ElementsAre("/a:out first-stage"));
}

// Towards drivers the instance's description decides: first is crossed as a first-stage mux, and
// last, an atom that would otherwise be reported as a driver, is not. Towards loads it is ignored,
// and the generic mux is neither crossed nor reported.
TEST_F(NetTracer, HeedsTheDescriptionOfAnInstanceOnlyOnTheWayToDrivers) {
    add_source("src", "a");
    top.add("first", circuit.generic_mux(1), {{"in0", "a"}, {"out", "b"}}, described(first_stage()));
    top.add("last", circuit.atom(), {{"out", "b"}}, described(mux_desc(PB::MUX_DESCRIPTION::H)));
    add_sink("dst", "b");

    EXPECT_THAT(drivers("/dst:in"), ElementsAre("/src:out first-stage"));
    EXPECT_THAT(loads("/src:out"), IsEmpty());
}

TEST_F(NetTracer, FollowsALargeNetBothWaysAndNeverBackToItsStart) {
    // An inout port counts both as a driver and as a load, so the pads appear in both directions,
    // except for the one where the trace starts.
    circuit.module("pad").inout("io", routing_element(PB::MUX_DESCRIPTION::BLOCK_PORT));
    top.add("left", "pad", {{"io", "bus"}}).add("right", "pad", {{"io", "bus"}});
    // The pin of right joined the bus before the sinks did, so it comes first. With the 40 sinks
    // that makes 41 entries, and left is absent as the start.
    TEXTS expected{"/right:io"};
    for (int i = 0; i < 40; ++i) {
        add_sink("dst" + std::to_string(i), "bus");
        expected.push_back("/dst" + std::to_string(i) + ":in");
    }
    add_source("src", "bus");

    const NETLIST netlist(circuit);
    const auto tracer = trn_create_rtl_tracer(netlist.annotations());
    EXPECT_THAT(netlist.drivers(*tracer, "/left:io"), ElementsAre("/right:io", "/src:out"));
    EXPECT_THAT(netlist.drivers(*tracer, "/dst39:in"), ElementsAre("/left:io", "/right:io", "/src:out"));
    EXPECT_EQ(netlist.loads(*tracer, "/left:io"), expected);
}

TEST_F(NetTracer, EndsAtALoopOrAModuleThatContainsItself) {
    // The inverter drives the net that it reads, so following drivers would go round without end.
    top.add("inv", circuit.inverter(), {{"in", "ring"}, {"out", "ring"}}).add("nest", "nest", {{"in", "a"}});
    add_sink("dst", "ring");
    add_source("src", "a");
    // Each nest hands its input to another nest, so following loads would enter ever deeper
    // instances.
    circuit.module("nest").input("in").add("again", "nest", {{"in", "in"}});

    EXPECT_INTERNAL_ERROR(drivers("/dst:in"), "Net ring of module top is part of a loop");
    EXPECT_INTERNAL_ERROR(loads("/src:out"), "Module nest contains itself");
}

// The trace keeps its route on the heap: such a chain costs no call depth, here or under Windows.
TEST_F(NetTracer, FollowsAChainOfAnyLength) {
    constexpr int LENGTH = 100000;
    const auto net = [](int i) { return "n" + std::to_string(i); };
    add_source("src", net(0));
    // Buffer i joins net i to net i + 1, so the chain runs from n0 to n100000.
    for (int i = 0; i < LENGTH; ++i) {
        top.add("buf" + std::to_string(i), circuit.buffer(), {{"in", net(i)}, {"out", net(i + 1)}});
    }
    add_sink("dst", net(LENGTH));

    EXPECT_THAT(drivers("/dst:in"), ElementsAre("/src:out"));
    EXPECT_THAT(loads("/src:out"), ElementsAre("/dst:in"));
}

TEST_F(NetTracer, EndsAtAPinWithoutANet) {
    top.add("cell", circuit.atom());
    const NETLIST netlist(circuit);
    const auto tracer = trn_create_rtl_tracer(netlist.annotations());
    // The tracer's functions are called directly below, so the test itself has to set the instance
    // path.
    tracer->set_instances(netlist.instances("/cell"));
    H2V_PORT_REF loose({}, netlist.port("/cell:in"), nullptr, netlist.instance("/cell"));
    EXPECT_INTERNAL_ERROR(tracer->trace_net_in(&loose), "net_in");
    EXPECT_INTERNAL_ERROR(tracer->trace_net_out(&loose), "net_out");
}

// This tracer passes over dst, an atom that the ordinary tracer would report, and goes on through
// inv to the sector. The answer carries no inverted mark although an inverter lies on the way.
TEST_F(NetTracer, CanStopAtSectorsInsteadOfRoutingElements) {
    add_source("src", "a");
    add_sink("dst", "a");
    top.add("inv", circuit.inverter(), {{"in", "a"}, {"out", "b"}}).add("sector", "sector", {{"in", "b"}});
    circuit.module("sector").level(PB::ZORD_MODULE::SECTOR).input("in");

    const NETLIST netlist(circuit);
    EXPECT_THAT(netlist.loads(*trn_create_rtl_tracer_for_sector_fcl(netlist.annotations()), "/src:out"),
                ElementsAre("/sector:in"));
}

TEST_F(NetTracer, AsksAVisitorAtEveryPort) {
    // Owns the trace because it needs the current instance path at each visit: a port alone does
    // not tell which instance it was reached through.
    struct VISITOR final : RTL::ITRACE2::IVISITOR {
        bool visit(H2V_IPORT* port) override {
            seen.push_back(text_of(trace->get_instances(), port));
            // True ends the trace. Going on from /b:out would lead to the port out of top, which
            // is in none of the answers below.
            return seen.back() == "/b:out";
        }
        std::unique_ptr<RTL::ITRACE2> trace;
        TEXTS seen;
    } visitor;
    top.input("in").output("out").add("a", circuit.feedthrough(), {{"in", "in"}, {"out", "n"}});
    top.add("b", circuit.feedthrough(), {{"in", "n"}, {"out", "out"}});
    const NETLIST netlist(circuit);
    visitor.trace = rtl_create_trace2(netlist.annotations());
    visitor.trace->set_visitor(&visitor);

    // UP follows the net outside the instance and DOWN goes into its module, while end says
    // whether the port is taken as an input or an output. UP from the input of b therefore leads
    // to its driver a, and UP from the output of a to its load b.
    const auto seen = [&](int direction, int end, const char* path) {
        visitor.trace->set_instances(netlist.instances(path));
        visitor.trace->trace(direction, end, netlist.port(path));
        // The path changes during a trace and must be back at its start afterwards.
        EXPECT_EQ(visitor.trace->get_instances(), netlist.instances(path));
        return std::exchange(visitor.seen, {});
    };
    using TRACE = RTL::ITRACE2;
    EXPECT_THAT(seen(TRACE::UP, TRACE::INPUT, "/b:in"), ElementsAre("/a:out", "/a:in", ":in"));
    EXPECT_THAT(seen(TRACE::UP, TRACE::OUTPUT, "/a:out"), ElementsAre("/b:in", "/b:out"));
    EXPECT_THAT(seen(TRACE::DOWN, TRACE::INPUT, "/a:in"), ElementsAre("/a:out", "/b:in", "/b:out"));
    EXPECT_THAT(seen(TRACE::DOWN, TRACE::OUTPUT, "/a:out"), ElementsAre("/a:in", ":in"));
    // A port that does not match the given end yields no visits, whereas an unknown direction, as
    // in the next check, is an internal error.
    EXPECT_THAT(seen(TRACE::UP, TRACE::INPUT, "/a:out"), IsEmpty());
    EXPECT_INTERNAL_ERROR(seen(2, TRACE::INPUT, "/a:in"), "false");
}

TEST_F(NetTracer, PrintsItsStepsWhileDebuggingIsOn) {
    add_source("src", "a");
    top.add("inv", circuit.inverter(), {{"in", "a"}, {"out", "b"}});
    add_sink("dst", "b");
    const NETLIST netlist(circuit);
    TRN_RTL_TRACER tracer(netlist.annotations());
    // Attaching a printer is not enough: nothing is printed until debugging is switched on.
    tracer.attach_debug_printer(std::cout);
    const auto output = [&] { return output_of([&] { netlist.drivers(tracer, "/dst:in"); }); };

    EXPECT_EQ(output(), "");
    tracer.set_debug(true);
    // From dst the trace goes up to net b, down into inv at its output, across to its input and up
    // again to net a, where the output of the atom src ends it.
    EXPECT_EQ(output(),
              "trace_up_input: in /dst\n"
              "trace_down_output: out /inv\n"
              "trace inv input in\n/inv\n"
              "trace_up_input: in /inv\n"
              "<-- Found RE ATOM_OUTPUT\n");
}

}  // namespace
