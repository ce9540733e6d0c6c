/*
 * Checks the edges between blocks, through inserted elements and inside blocks, which a routed
 * fabric collects in its lists crf, fcd and blc. The fixture describes a block in both the RTL and
 * the BLC graph; tests add insides to the BLC side, route the chip, and compare the edges and the
 * warning text. Since a ROUTED is made from the fabric as it stands, some tests change the fabric
 * after a check and route it again. The last test calls the generator directly on single ports.
 */
#include "vek/vek_edge_generator.h"

#include <functional>

#include "support/expectations.h"
#include "support/fabric.h"
#include "vek/vek_node_generators.h"

namespace {

using namespace TESTING;
using testing::ElementsAre;
using testing::UnorderedElementsAre;
using TYPE = PB::MUX_DESCRIPTION;

class EdgeGenerators : public testing::Test, protected FABRIC {
protected:
    /// Describes the block ALU in the BLC graph, with the inputs `a` and `b` and the output `y`, and puts one instance
    /// of the RTL module "alu", which has the same ports, on the chip.
    NETLIST_WRITER::MODULE& add_alu() {
        // Both graphs get the same ports, but the insides belong in the BLC module alone, which is
        // returned so that a test can add them.
        for (NETLIST_WRITER::MODULE* alu : {&rtl.module("alu"), &blc.module("ALU")}) {
            alu->block("ALU").input("a", port).input("b", port).output("y", port);
        }
        blc.module("GATE")
            .logical("GATE")
            .input("d", routing_element(TYPE::ATOM_INPUT))
            .output("q", routing_element(TYPE::ATOM_OUTPUT));
        chip.add("u", "alu");
        place({{"u"}});
        return blc.module("ALU");
    }

    const PB::ZORD_APORT port = routing_element(TYPE::BLOCK_PORT);
};

TEST_F(EdgeGenerators, LeadFromInsertedElementsToTheirLiveLoads) {
    const PB::ZORD_APORT element = inserted_element();
    rtl.module("bridge").routing().input("i", element).output("o", element).connect("o", "i");
    rtl.module("pad").routing().inout("io", element).output("o", element).connect("o", "io");
    // The output has an element, but the flag for it is cleared on the recorded module, and no
    // edge from u to j is expected.
    rtl.module("unflagged").routing().output("o", element).record().clear_has_port_with_re();
    chip.add("b", "bridge", {{"o", "x"}}).add("l", "logic", {{"i", "x"}}).add("spare", "logic", {{"i", "x"}});
    chip.add("p", "pad", {{"io", "y"}}).add("k", "logic", {{"i", "y"}});
    chip.add("u", "unflagged", {{"o", "z"}}).add("j", "logic", {{"i", "z"}});
    place({{"b", "l", "spare", "p", "k", "u", "j"}}, {"spare"});

    const ROUTED routed(*this);
    // An inserted element leads to live loads only, so b:o reaches l and not spare. In bridge the
    // edge runs from i to o, but in pad it runs from the output into the inout port, with none
    // coming back.
    EXPECT_THAT(routed.crf, ElementsAre("/b:i -> /b:o", "/b:o -> /l:i", "/p:io -> /k:i", "/p:o -> /p:io"));
    EXPECT_THAT(routed.fcd, ElementsAre());
    EXPECT_EQ(routed.output, "");
}

TEST_F(EdgeGenerators, JoinBlocksDirectlyAndAcrossASpareRow) {
    chip.add("a", "logic", {{"o", "x"}})
        .add("spare", "logic", {{"i", "x"}, {"o", "y"}})
        .add("dead_end", "logic", {{"i", "x"}})
        .add("no_flyover", "tap", {{"i", "x"}})
        .add("near", "logic", {{"i", "x"}})
        .add("far", "logic", {{"i", "y"}});
    // Three blocks on x are spare, and just one of them leads anywhere: spare passes the net on
    // from its input to y, where far reads it. Nothing is connected to the output of dead_end, and
    // the tap is wired by its input alone, so neither yields an edge.
    place({{"a", "spare", "dead_end", "no_flyover", "near", "far"}}, {"spare", "dead_end", "no_flyover"});
    const ROUTED routed(*this);
    EXPECT_THAT(routed.fcd, ElementsAre("/a:o -> /far:i", "/a:o -> /near:i"));
    EXPECT_EQ(routed.output, "");

    // A second load on y would give the output of the spare block two ways to go on, which is
    // refused instead of giving two edges.
    chip.add("second", "logic", {{"i", "y"}});
    place({{"second"}});
    EXPECT_INTERNAL_ERROR(ROUTED{*this}, "Unexpected connection in spare row!");
}

// A port that is no routing element lets a trace into the RTL insides of a block, whose nodes are those of the BLC
// insides. There an element of the same indexes, which nothing drives, would get the edge.
TEST(EdgesIntoABlock, AreRefusedWhereTheRtlInsidesOfTheBlockAreNotItsBlcInsides) {
    // Each adds what drives the block, or what it drives, and gives the instances to place.
    const std::vector<std::pair<const char*, std::function<TEXTS(FABRIC&)>>> neighbours = {
        {"a mux input",
         [](FABRIC& f) {
             f.chip.add("l", "logic", {{"p", "x"}}).add("b", "box", {{"in0", "x"}});
             return TEXTS{"l", "b"};
         }},
        {"a block output",
         [](FABRIC& f) {
             f.chip.add("a", "logic", {{"o", "x"}}).add("l", "logic", {{"e", "x"}});
             return TEXTS{"a", "l"};
         }},
        {"an inserted element",
         [](FABRIC& f) {
             f.rtl.module("bridge").routing().output("o", inserted_element());
             f.chip.add("t", "bridge", {{"o", "x"}}).add("l", "logic", {{"e", "x"}});
             return TEXTS{"t", "l"};
         }},
    };
    for (const auto& [name, add_neighbour] : neighbours) {
        for (const ROUTED::MODE mode : {ROUTED::CACHED, ROUTED::UNCACHED, ROUTED::WITH_DATABASE}) {
            SCOPED_TRACE(testing::Message() << name << ", mode " << mode);
            // Made anew for each of the nine runs, because add_neighbour changes the chip and, in
            // one case, the modules. The neighbours all name the block l, which the path /l/cell
            // in the expected text relies on.
            FABRIC fabric;
            fabric.rtl.module("gate")
                .input("d", routing_element(TYPE::ATOM_INPUT))
                .output("q", routing_element(TYPE::ATOM_OUTPUT));
            fabric.blc.module("GATE")
                .logical("GATE")
                .input("d", routing_element(TYPE::ATOM_INPUT))
                .output("q", routing_element(TYPE::ATOM_OUTPUT));
            fabric.rtl.module("logic").output("p").input("e").add("cell", "gate", {{"q", "p"}, {"d", "e"}});
            fabric.blc.module("LOGIC").output("p").input("e").add("other", "GATE");
            fabric.place({add_neighbour(fabric)});
            EXPECT_INTERNAL_ERROR(ROUTED(fabric, mode),
                                  "Block logic has insides in the RTL graph, such as /l/cell, where those of its BLC "
                                  "module LOGIC count");
        }
    }
}

TEST_F(EdgeGenerators, PassThroughTheMuxesInsideABlockAndListItsOwnPortsLast) {
    add_alu()
        .add("g", "GATE", {{"d", "a"}, {"q", "n"}})
        .add("pick", "PICK", {{"in0", "n"}, {"in1", "b"}, {"out", "y"}});
    // Only the output of this mux is an element. Its inputs are plain, so the traces from g and
    // from port b run through them and end at pick:out.
    blc.module("PICK")
        .level(PB::ZORD_MODULE::PRIM_MUX)
        .output("out", routing_element(TYPE::BLC_INTERNAL_RE))
        .input("in0")
        .input("in1");
    chip.add("spare", "alu");
    place({{"spare"}}, {"spare"});

    const ROUTED routed(*this);
    // The edges that start inside the block come first and those from its ports a and b last. The
    // second alu lies in a spare row and adds none.
    EXPECT_THAT(routed.blc,
                ElementsAre("/u/g:q -> /u/pick:out", "/u/pick:out -> /u:y", "/u:a -> /u/g:d", "/u:b -> /u/pick:out"));
    EXPECT_EQ(routed.output, "");
}

TEST_F(EdgeGenerators, FindABlocksPortsInTheModuleThatIsInstantiated) {
    add_alu().add("g", "GATE", {{"d", "b"}, {"q", "y"}});
    // A copy of the block port that carries the logical name b. The port right thus stands for b
    // of the BLC module, though its own name and its position differ.
    PB::ZORD_APORT renamed = port;
    *renamed.mutable_logical_name() = rtl.symbol("b");
    rtl.module("mirrored").block("ALU").input("right", renamed).output("y", port).input("a", port);
    rtl.module("narrow").block("ALU").input("a", port).output("y", port);
    chip.add("m", "mirrored").add("n", "narrow");
    place({{"m", "n"}});

    const ROUTED routed(*this);
    // Instance n has no port for b, so it keeps the edge into y, loses the one into g, and is
    // named in the output.
    EXPECT_THAT(routed.blc, ElementsAre("/u/g:q -> /u:y", "/u:b -> /u/g:d", "/m/g:q -> /m:y", "/m:right -> /m/g:d",
                                        "/n/g:q -> /n:y"));
    EXPECT_EQ(routed.output, "Invalid src node found! port b, module ALU at /n\n");
}

TEST_F(EdgeGenerators, RepeatABlocksEdgesExceptWhereItHasNoNodes) {
    add_alu().add("g", "GATE", {{"d", "a"}});
    chip.add("lost", "alu").add("v", "alu");
    // At column -1 the block gets no nodes. It was added between u and v, so the edges found for u
    // must still be repeated for v after it.
    rtl.place("lost", placement(-1, 0));
    place({{"v"}});

    const ROUTED routed(*this);
    EXPECT_THAT(routed.blc, ElementsAre("/u:a -> /u/g:d", "/v:a -> /v/g:d"));
    EXPECT_THAT(routed.output, testing::EndsWith("Invalid dst node found! port d, module GATE at /lost/g"
                                                 "Invalid src node found! port a, module ALU at /lost\n"));
}

TEST_F(EdgeGenerators, WarnInEveryOccurrenceOfABlockWhoseOutputIsNoElement) {
    // The port plain is in the BLC module only and has no element, so the edge from g has no valid
    // end. The warning comes once for u and once for v, each time followed by the path.
    add_alu().output("plain").add("g", "GATE", {{"q", "plain"}});
    chip.add("v", "alu");
    place({{"v"}});

    const std::string warning = "Warning: top-level port plain on module ALU does not have an RE associated with it!\n";
    EXPECT_EQ(ROUTED(*this).output, warning + "/u\n" + warning + "/v\n");
}

TEST_F(EdgeGenerators, InsistThatARoutedPortInABlockIsAnElement) {
    PB::ZORD_APORT nameless;
    nameless.set_is_route_type_normal(true);
    NETLIST_WRITER::MODULE& alu = add_alu().input("c", nameless);
    EXPECT_INTERNAL_ERROR(ROUTED{*this}, "port c on module ALU doesn't have valid RE name!");

    // Port c is still there, so the error about the mux output has to come up before the one about
    // c.
    alu.add("pick", "PICK");
    blc.module("PICK").level(PB::ZORD_MODULE::PRIM_MUX).output("out");
    EXPECT_INTERNAL_ERROR(ROUTED{*this}, "port out on module PICK in BLC doesn't have valid RE name!");
}

TEST_F(EdgeGenerators, JoinAPortToTheOtherPortsThatDriveItsNet) {
    rtl.module("joint")
        .routing()
        .input("a", inserted_element())
        .inout("b", inserted_element())
        .inout("sink", inserted_element())
        .output("load")
        .input("plain")
        .output("alone");
    // Ports a, b, sink and load form one net, plain and alone another. The calls below fetch ports
    // by position, so the order above matters: sink is 2 and alone is 5.
    rtl.module("joint").connect("b", "a").connect("sink", "a").connect("load", "a").connect("alone", "plain");
    chip.add("j", "joint");
    place({{"j"}});
    ROUTED routed(*this);

    const VEK_BUILD& build = routed.get_build();
    VEK_GENERATION generation(build, build.instance_tree->get_hierarchy(), routed, nullptr);
    // The nodes of this generation come first, as the edges need them for their ends, and
    // begin_edges then has to name the graph before edges are added.
    vek_generate_inserted_nodes(generation);
    struct GENERATOR : VEK_EDGE_GENERATOR {
        explicit GENERATOR(VEK_GENERATION& shared) : VEK_EDGE_GENERATOR(shared, shared.build.rtl_annss) {}
    } generator(generation);

    const H2V_INSTANCES path = {build.rtl_graph->get_top_module()->get_instance(1)};
    const H2V_IMODULE* joint = path.back()->get_module();
    routed.begin_edges(VEK::ROUTING_GRAPH::FCD);
    generator.add_net_fanin_edges(path, joint->get_port(2));
    // The port sink gets an edge from a and from b but none from itself. The port load shares the
    // net without being an element, so it doesn't appear.
    EXPECT_THAT(routed.fcd, UnorderedElementsAre("/j:a -> /j:sink", "/j:b -> /j:sink"));
    EXPECT_INTERNAL_ERROR(generator.add_net_fanin_edges(path, joint->get_port(5)), "this_ap.has_re_name()");
}

}  // namespace
