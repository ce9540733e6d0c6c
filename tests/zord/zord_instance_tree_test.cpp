/*
 * Checks the instance tree, which maps nodes of a netlist to their placements. Placements enter
 * through load(), from the record of the netlist, or one by one through add_instance();
 * get_instance() looks them up, and store() writes them back. The two ways in treat a node that is
 * already placed differently: load() replaces its placement, while add_instance() refuses and
 * returns false.
 */
#include <trnvek/zord_instance_tree.h>

#include "support/expectations.h"
#include "support/netlist.h"

namespace TESTING {
namespace {

using TREE = std::unique_ptr<ZORD::IINSTANCE_TREE>;

/// The nodes: 1 /a, 2 /a:x, 3 /b, 4 /b:x.
NETLIST placed_netlist() {
    NETLIST_WRITER writer;
    writer.module("T").add("a", "A").add("b", "A");
    writer.module("A").input("x");
    // The node /b is placed twice, first at 9,9 with the flag set and later at 3,4 without it, so
    // a test can tell which placement was kept.
    writer.place("b", placement(9, 9, true));
    writer.place("a", placement(1, 2));
    writer.place("b", placement(3, 4));
    return NETLIST(writer);
}

class ZordInstanceTree : public ::testing::Test {
protected:
    std::string place_of(UTIL::NODE node) const {
        const PB::ZORD_FLAT_INSTANCE* found = m_tree->get_instance(node);
        return found != nullptr ? printed(found->bposition().col()) + "," + printed(found->bposition().row()) : "none";
    }

    // Declared before the tree, which is made from its graph, so the netlist is also destroyed
    // after the tree.
    const NETLIST m_netlist = placed_netlist();
    const TREE m_tree{zord_create_instance_tree(m_netlist.graph())};
};

TEST_F(ZordInstanceTree, LoadsTheLastPlacementOfEachNode) {
    EXPECT_TRUE(m_tree->add_instance(0, placement(5, 5)));
    EXPECT_TRUE(m_tree->add_instance(1, placement(6, 6)));
    m_tree->load(m_netlist.zord());
    // Empties the record after loading, so the answers below must come from what the tree itself
    // holds.
    m_netlist.zord().get(m_netlist.module("T")).clear_flat_instance_nodes();
    EXPECT_FALSE(m_tree->add_instance(3, placement(7, 7)));

    // Node 0 keeps the 5,5 that the record says nothing about, node 1 changes from 6,6 to 1,2, and
    // node 3 has the later of its two placements, not the refused 7,7.
    EXPECT_THAT((TEXTS{place_of(0), place_of(1), place_of(2), place_of(3), place_of(UTIL::INVALID_NODE)}),
                ::testing::ElementsAre("5,5", "1,2", "none", "3,4", "none"));
    EXPECT_FALSE(m_tree->get_instance(3)->is_spare_row());
}

TEST_F(ZordInstanceTree, TellsApartNodesWithTheSameLowBitsAndNeverMovesAPlacement) {
    m_tree->load(m_netlist.zord());
    const PB::ZORD_FLAT_INSTANCE* first = m_tree->get_instance(1);
    // Each key has 1 in its low 32 bits, so a tree that cut nodes to 32 bits would take them for
    // node 1. The 999 additions also give the storage reason to grow, yet the pointer taken before
    // must stay valid.
    for (UTIL::NODE high = 1; high < 1000; ++high) {
        EXPECT_EQ(place_of(high << 32 | 1), "none");
        EXPECT_TRUE(m_tree->add_instance(high << 32 | 1, placement(0, 0)));
    }
    EXPECT_EQ(m_tree->get_instance(1), first);
    EXPECT_EQ(place_of(1), "1,2");
}

TEST_F(ZordInstanceTree, AnswersQuestionsInAnyOrderWhateverTheOrderOfThePlacements) {
    // One tree gets its placements in node order, in which it searches from where the last search ended; the other gets
    // them backwards, which leaves them to its map. Each node n that is placed, a multiple of 3 up to 300, has column
    // n.
    const TREE in_order(zord_create_instance_tree(m_netlist.graph()));
    const TREE backwards(zord_create_instance_tree(m_netlist.graph()));
    constexpr UTIL::NODE LAST = 300;
    for (UTIL::NODE node = 3; node <= LAST; node += 3) {
        EXPECT_TRUE(in_order->add_instance(node, placement(static_cast<int>(node), 0)));
        // Runs from 300 down to 3 while the other tree runs from 3 up to 300, so both end with the
        // same placements.
        EXPECT_TRUE(backwards->add_instance(LAST + 3 - node, placement(static_cast<int>(LAST + 3 - node), 0)));
    }
    EXPECT_FALSE(in_order->add_instance(LAST, placement(0, 0)));

    std::vector<UTIL::NODE> questions;
    // Upwards, downwards, and then in jumps such as 37, 263, 37, so that a search which resumes
    // from the last position must also find nodes behind it.
    for (UTIL::NODE node = 0; node <= LAST + 2; ++node) questions.push_back(node);
    for (UTIL::NODE node = LAST + 2; node > 0; --node) questions.push_back(node - 1);
    for (UTIL::NODE node = 0; node <= LAST; node += 37) questions.insert(questions.end(), {node, LAST - node, node});
    questions.push_back(UTIL::INVALID_NODE);
    for (const UTIL::NODE node : questions) {
        const bool is_placed = node % 3 == 0 && node >= 3 && node <= LAST;
        const std::string expected = is_placed ? printed(node) + ",0" : "none";
        for (const TREE* tree : {&in_order, &backwards}) {
            const PB::ZORD_FLAT_INSTANCE* found = (*tree)->get_instance(node);
            EXPECT_EQ(found != nullptr ? printed(found->bposition().col()) + ",0" : "none", expected) << node;
        }
    }
}

TEST_F(ZordInstanceTree, StoresItsPlacementsInNodeOrderBehindThoseOfTheRecord) {
    m_tree->add_instance(7, placement(1, 6));
    m_tree->add_instance(2, placement(8, -1));
    // An empty placement still counts as one: it is stored as 5@0 and has its instance set.
    m_tree->add_instance(5, {});
    H2V_ZORD_VIEW& zord = m_netlist.zord();
    EXPECT_TRUE(m_tree->store(zord, {1}));

    std::string stored;
    for (const auto& entry : zord.get(m_netlist.module("T")).flat_instance_nodes()) {
        stored += printed(entry.node()) + "@" + printed(entry.instance().bposition().col()) + " ";
        EXPECT_TRUE(entry.has_instance());
    }
    // The first three entries are those of the record, kept in their order with both placements of
    // node 3; then come nodes 2, 5 and 7, sorted although they were added as 7, 2, 5.
    EXPECT_EQ(stored, "3@9 1@1 3@3 2@8 5@0 7@1 ");
    // The maxima cover the placements of the tree and not those already in the record, whose
    // column 9 would otherwise win over 8.
    EXPECT_EQ(zord.get(m_netlist.graph()).max_bcol(), 8);
    EXPECT_EQ(zord.get(m_netlist.graph()).max_brow(), 6);
    EXPECT_EQ(zord.get(m_netlist.module("A")).level(), PB::ZORD_MODULE::SECTOR);
}

TEST_F(ZordInstanceTree, MakesAHierarchyOrBorrowsOne) {
    const UTIL::IHIERARCHY* hierarchy = &m_tree->get_hierarchy();
    // The second tree is gone at the end of this statement, and the borrowed hierarchy is still
    // used on the next line, so a borrower must not delete it.
    EXPECT_EQ(&TREE(zord_create_instance_tree(m_netlist.graph(), hierarchy))->get_hierarchy(), hierarchy);
    EXPECT_EQ(hierarchy->get_num_nodes(), 5U);
}

}  // namespace
}  // namespace TESTING
