/*
 * Checks which elements the graph traversals visit, in which order, and what they can tell about
 * the current instance: its path, node number, uid and position. The fixture turns a described
 * circuit into a netlist and then into an instance tree. A traversal walks the graph and calls a
 * visitor, which can put a question back to the traversal at each instance it enters. The circuit
 * must be complete before load runs, and load must run before a traversal is given the tree. The
 * last tests use a visitor that computes block sizes and stores them in the module records.
 */
#include "h2v/h2v_graph_traverse.h"

#include <functional>
#include <memory>
#include <string>

#include "support/expectations.h"
#include "support/netlist.h"

namespace {

using namespace TESTING;
using ::testing::ElementsAre;

/// Writes a walk down: brackets for the graph, braces for a module, parentheses for an instance.
class OUTLINE final : public TRN_VISITOR_BASE {
public:
    void enter_graph(H2V_IGRAPH*) override { text += '['; }
    void leave_graph(H2V_IGRAPH*) override { text += ']'; }
    void enter_module(H2V_IMODULE* module) override { text += module->get_name().str() + '{'; }
    void leave_module(H2V_IMODULE*) override { text += '}'; }
    void enter_instance(H2V_IINSTANCE* instance) override { text += instance->get_name().str() + '('; }
    void leave_instance(H2V_IINSTANCE*) override { text += ')'; }
    void enter_port(H2V_IPORT* port) override { text += port->get_name().str(); }
    void leave_port(H2V_IPORT*) override { text += ';'; }
    void enter_portref(H2V_IPORT_REF* pin) override { text += pin->get_port()->get_name().str(); }
    void leave_portref(H2V_IPORT_REF*) override { text += '.'; }
    // No expected text contains this sign, so a walk that entered a net would fail the comparison.
    void enter_net(H2V_INET*) override { text += '~'; }

    std::string text;
};

/// Notes the path of each instance that it enters, and the answer to one question.
class SURVEY final : public TRN_VISITOR_BASE {
public:
    using QUESTION = std::function<std::string(const TRN_ITRAVERSE&)>;

    // The path already includes the instance being entered. Without a question the answer is the
    // bare path.
    void enter_instance(H2V_IINSTANCE*) override {
        answers.push_back(text_of(m_traverse->get_hier_blks()) + (question ? ' ' + question(*m_traverse) : ""));
    }

    QUESTION question;
    TEXTS answers;
};

std::string node(const TRN_ITRAVERSE& walk) {
    return std::to_string(walk.get_node());
}

// Empty where the walk knows no uid, which leaves a trailing space in the answer, as in "/t ".
std::string uid(const TRN_ITRAVERSE& walk) {
    return walk.get_uid();
}

// Works just where the walk holds a position; elsewhere get_position ends in an internal error.
std::string column(const TRN_ITRAVERSE& walk) {
    return std::to_string(walk.get_position().col()) + (walk.is_spare_row() ? " spare" : "");
}

PB::ZORD_FLAT_INSTANCE named_placement(int column, const std::string& uid) {
    PB::ZORD_FLAT_INSTANCE record = placement(column, 0);
    record.set_uid(uid);
    return record;
}

class Traversal : public ::testing::Test {
protected:
    /// Two sectors of one tile each, the first tile in a spare row, and a tile on its own. Each tile holds a mux.
    void describe_device() {
        circuit.top().add("s0", "sector").add("s1", "sector").add("t", "tile");
        circuit.module("sector").level(PB::ZORD_MODULE::SECTOR).add("t", "tile");
        circuit.module("tile").routing().add("m", circuit.mux(1));
        circuit.place("s0/t", placement(4, 0, true));
        circuit.place("s1/t", named_placement(5, "five"));
        circuit.place("t", placement(6, 0));
    }

    // The steps depend on each other: the tree is created from the graph of the new netlist and
    // then loaded with that netlist's records. Later changes to the circuit do not reach either of
    // them.
    void load() {
        netlist = std::make_unique<NETLIST>(circuit);
        tree.reset(zord_create_instance_tree(netlist->graph()));
        tree->load(netlist->zord());
    }

    // The traversal already points to survey when it arrives, so the question must be stored there
    // before the walk starts. Leaving the question out also clears the one from the previous call.
    TEXTS ask(std::unique_ptr<TRN_ITRAVERSE> traversal, SURVEY::QUESTION question = {}) {
        survey.question = std::move(question);
        survey.answers.clear();
        trn_walk(netlist->graph(), survey, std::move(traversal));
        return survey.answers;
    }

    // These helpers read the tree at the time of the call, so before load they would pass a null
    // tree.
    auto base(bool full = false) { return trn_create_traverse_base(&survey, tree.get(), full); }
    auto top_ip(bool full) { return trn_create_traverse_top_ip(&survey, netlist->annotations(), tree.get(), full); }
    auto mux() { return trn_create_traverse_mux(&survey, netlist->annotations(), tree.get()); }

    CIRCUIT circuit;
    // Declared before tree, so that the tree built from its graph is destroyed first.
    std::unique_ptr<NETLIST> netlist;
    std::unique_ptr<ZORD::IINSTANCE_TREE> tree;
    SURVEY survey;
};

TEST_F(Traversal, CallsTheVisitorAroundEachElementThatItReaches) {
    circuit.top().input("p").add("a", "pair", {{"q", "p"}}).add("b", "leaf");
    circuit.module("pair").input("q").add("x", "leaf").add("y", "leaf");
    circuit.module("leaf");
    circuit.module("loose").add("z", "leaf");
    const NETLIST loaded(circuit);
    H2V_IGRAPH* graph = loaded.graph();

    OUTLINE outline;
    // Empties the text as it returns it, so that each walk is compared on its own.
    const auto taken = [&] { return std::exchange(outline.text, ""); };
    TRN_TRAVERSE_BASE walk(&outline, nullptr, false);
    walk.traverse(graph);
    // The plain walk starts at top and never comes to loose, which has no instance anywhere.
    EXPECT_EQ(taken(), "[top{a(pair{x(leaf{})y(leaf{})})b(leaf{})}]");
    // Walks down from each listed module in the order given; 3 is loose and 2 is leaf.
    walk.traverse_modules(graph, {3, 2});
    EXPECT_EQ(taken(), "[loose{z(leaf{})}leaf{}]");
    // The flat walk takes each module once and does not descend into instances, but it does show
    // ports and pins, such as p; and q. in the text.
    walk.traverse_flat(graph);
    EXPECT_EQ(taken(), "[top{p;a(q.)b()}pair{q;x()y()}leaf{}loose{z()}]");
    // Here loose is a second root, because no module contains an instance of it.
    TRN_TRAVERSE_MULTI_TOP(&outline, nullptr, false).traverse(graph);
    EXPECT_EQ(taken(), "[top{a(pair{x(leaf{})y(leaf{})})b(leaf{})}loose{z(leaf{})}]");
    // Reports instances whose module contains no others: a is left out since pair holds x and y.
    TRN_TRAVERSE_LEAVES(&outline, nullptr, false).traverse(graph);
    EXPECT_EQ(taken(), "[x()y()b()]");
}

TEST_F(Traversal, NumbersOccurrencesAndLeavesOutSpareRowsUnlessItIsFull) {
    describe_device();
    load();
    // The mux takes 3 nodes, a tile 4 and a sector 5.
    EXPECT_THAT(ask(base(), node), ElementsAre("/s0 1", "/s1 6", "/s1/t 7", "/s1/t/m 8", "/t 11", "/t/m 12"));
    EXPECT_THAT(ask(base(true)), ElementsAre("/s0", "/s0/t", "/s0/t/m", "/s1", "/s1/t", "/s1/t/m", "/t", "/t/m"));
    // Without a tree the walk knows neither nodes nor spare rows: it gives 0 and enters the tile
    // that was left out above.
    EXPECT_THAT(ask(trn_create_traverse_base(&survey, nullptr, false), node), ::testing::Contains("/s0/t/m 0"));
}

TEST_F(Traversal, VisitsOneLevelWithThePlacementOfItsBlock) {
    describe_device();
    // This column must not show up below: the mux in t answers 6, the column of the tile around
    // it.
    circuit.place("t/m", placement(9, 0));
    load();
    EXPECT_THAT(ask(top_ip(false), uid), ElementsAre("/s1/t five", "/t "));
    EXPECT_THAT(ask(top_ip(true), column), ElementsAre("/s0/t 4 spare", "/s1/t 5", "/t 6"));
    EXPECT_THAT(ask(mux(), column), ElementsAre("/s1/t/m 5", "/t/m 6"));
    // A sector is visited even if its one tile lies in a spare row, as in s0.
    EXPECT_THAT(ask(trn_create_traverse_sector(&survey, netlist->annotations(), tree.get()), node),
                ElementsAre("/s0 1", "/s1 6"));
}

TEST_F(Traversal, KeepsAPlacementOnlyUntilItLeavesAnInstance) {
    circuit.top().add("t", "tile");
    circuit.module("tile").add("first", "leaf").add("second", "leaf");
    circuit.module("leaf");
    circuit.place("t", named_placement(5, "five"));
    circuit.place("t/first", placement(6, 0));
    load();
    // The placement of first is made without a uid, and first still answers with that of t.
    // Leaving first drops what the walk held, so second has no uid although the tile around it is
    // placed.
    EXPECT_THAT(ask(base(), uid), ElementsAre("/t five", "/t/first five", "/t/second "));
    // For the same reason second has no position to give.
    EXPECT_INTERNAL_ERROR(ask(base(), column), "m_position");
}

// A template that is itself first-stage or last-stage wins over the instance's description, which
// decides for a generic mux. A generic mux without a description is kept.
TEST_F(Traversal, LeavesOutFirstStageMuxesByTheirTemplateOrElseTheirInstance) {
    circuit.top()
        .add("first_template", circuit.first_stage_mux(1), {}, described(mux_desc(PB::MUX_DESCRIPTION::H)))
        .add("last_template", circuit.mux(1), {}, described(first_stage()))
        .add("first_instance", circuit.generic_mux(1), {}, described(first_stage()))
        .add("last_instance", circuit.generic_mux(1));
    // Nothing inside a mux that is left out is visited either, so inner is missing from the
    // answer.
    circuit.module(circuit.first_stage_mux(1)).add("inner", circuit.mux(1));
    load();
    EXPECT_THAT(ask(mux()), ElementsAre("/last_template", "/last_instance"));
}

TEST_F(Traversal, NumbersEachOccurrenceOfARepeatedModuleAsItsPathDoes) {
    circuit.top().add("a", "pair").add("t", "tile").add("b", "pair");
    circuit.module("pair").add("x", "tile").add("y", "tile");
    circuit.module("tile").routing().add("m", circuit.mux(1));
    load();
    // Empty where the walk's node is the one that the hierarchy finds by the path alone.
    const auto misnumbered = [this](const TRN_ITRAVERSE& walk) {
        const UTIL::IHIERARCHY& hierarchy = tree->get_hierarchy();
        const std::unique_ptr<UTIL::IHIERARCHY::IPATH_SETTABLE> path(hierarchy.create_path());
        path->set_base_module_index(UTIL::TOP_MODULE);
        for (const H2V_IINSTANCE* instance : walk.get_hier_blks()) path->push_instance(instance->get_index());
        const UTIL::NODE expected = hierarchy.get_node(*path);
        return walk.get_node() == expected ? "" : node(walk) + " and not " + std::to_string(expected);
    };
    EXPECT_THAT(ask(base(), misnumbered), ElementsAre("/a ", "/a/x ", "/a/x/m ", "/a/y ", "/a/y/m ", "/t ", "/t/m ",
                                                      "/b ", "/b/x ", "/b/x/m ", "/b/y ", "/b/y/m "));
    // This walk reports far fewer instances but must still count the ones it passes over.
    EXPECT_THAT(ask(mux(), misnumbered), ElementsAre("/a/x/m ", "/a/y/m ", "/t/m ", "/b/x/m ", "/b/y/m "));
}

// Both generic muxes share one master, and first is left out by its own description while last
// stays. The choice must therefore be made per instance, and again in t2 after t1. The tile t0
// drops out with its spare row.
TEST_F(Traversal, TellsApartTheInstancesOfOneMasterInEveryOccurrence) {
    circuit.top().add("t0", "tile").add("t1", "tile").add("t2", "tile");
    circuit.module("tile")
        .routing()
        .add("first", circuit.generic_mux(1), {}, described(first_stage()))
        .add("last", circuit.generic_mux(1))
        .add("fixed", circuit.mux(1));
    circuit.place("t0", placement(0, 0, true));
    circuit.place("t1", placement(1, 0));
    circuit.place("t2", placement(2, 0));
    load();
    EXPECT_THAT(ask(mux(), column), ElementsAre("/t1/last 1", "/t1/fixed 1", "/t2/last 2", "/t2/fixed 2"));
}

TEST_F(Traversal, EndsAtAModuleThatContainsItself) {
    circuit.top().add("a", "ring");
    // The module contains itself indirectly, by way of link, so comparing a module with its direct
    // parent would not find it.
    circuit.module("ring").add("b", "link");
    circuit.module("link").add("c", "ring");
    const NETLIST loaded(circuit);
    TRN_VISITOR_BASE idle;
    EXPECT_INTERNAL_ERROR(trn_create_traverse_base(&idle, nullptr, false)->traverse(loaded.graph()),
                          "Module ring contains itself");
    EXPECT_INTERNAL_ERROR(trn_create_traverse_mux(&idle, loaded.annotations(), nullptr)->traverse(loaded.graph()),
                          "Module ring contains itself");
}

TEST_F(Traversal, EndsWithoutARootOrAModule) {
    H2V_GRAPH empty;
    TRN_TRAVERSE_MULTI_TOP walk(&survey, nullptr, false);
    // There is no root before a walk has begun, and asking for one is an internal error.
    EXPECT_INTERNAL_ERROR(walk.get_root(), "m_root");
    EXPECT_INTERNAL_ERROR(walk.traverse(&empty), "Graph is empty!");
}

// The calculator works as a visitor and writes its results into the records of the netlist. The
// walk starts from each root, so modules outside top get a size too.
void calculate_sizes(const NETLIST& netlist) {
    TRN_BLOCK_SIZE_CALCULATOR calculator(netlist.zord());
    TRN_TRAVERSE_MULTI_TOP(&calculator, nullptr, false).traverse(netlist.graph());
}

TEST(BlockSizeCalculator, GrowsEachModuleAroundItsPlacedInstances) {
    CIRCUIT circuit;
    circuit.top().logical("TOP", "DEFAULT", 1, 9).add("a", "pair", {}, offset(3, 1, 0));
    circuit.module("pair").add("x", "leaf", {}, offset(1, 0, 0)).add("y", "leaf", {}, offset(0, 2, 0));
    // A third value of -1 marks an instance that is not placed. If it counted, pair would grow to
    // 8 by 8.
    circuit.module("pair").add("nowhere", "leaf", {}, offset(7, 7, -1));
    circuit.module("leaf").logical("LEAF", "DEFAULT", 4, 4);
    const NETLIST netlist(circuit);
    calculate_sizes(netlist);

    const auto size_of = [&](const char* module) {
        const PB::ZORD_MODULE& record = netlist.zord().get(netlist.module(module));
        return std::pair(record.wpo_width(), record.wpo_height());
    };
    EXPECT_EQ(size_of("leaf"), std::pair(1, 1));
    // The leaf at (1, 0) gives the width 1 + 1 = 2, and the one at (0, 2) the height 2 + 1 = 3.
    EXPECT_EQ(size_of("pair"), std::pair(2, 3));
    // The pair at (3, 1) reaches 3 + 2 = 5 and 1 + 3 = 4. The 1 and 9 given to logical act as a
    // minimum here, so the height becomes 9, whereas leaf, without instances, stays 1 by 1 despite
    // its 4 and 4.
    EXPECT_EQ(size_of("top"), std::pair(5, 9));
}

TEST(BlockSizeCalculator, EndsAtAModuleWithoutASizeOrWithTooLargeOne) {
    // The first offset leaves box without a placed instance and so without a size. With the
    // second, the far edge of x would lie beyond INT32_MAX, which must end in the same error and
    // not wrap round.
    for (const PB::ZORD_INSTANCE& place : {offset(-1, -1, -1), offset(INT32_MAX, 0, 0)}) {
        CIRCUIT circuit;
        circuit.top().add("a", "box");
        circuit.module("box").add("x", circuit.atom(), {}, place);
        EXPECT_INTERNAL_ERROR(calculate_sizes(NETLIST(circuit)), "Module box has invalid size!");
    }
}

}  // namespace
