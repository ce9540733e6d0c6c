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

    const NETLIST m_netlist = placed_netlist();
    const TREE m_tree{zord_create_instance_tree(m_netlist.graph())};
};

TEST_F(ZordInstanceTree, LoadsTheLastPlacementOfEachNode) {
    EXPECT_TRUE(m_tree->add_instance(0, placement(5, 5)));
    EXPECT_TRUE(m_tree->add_instance(1, placement(6, 6)));
    m_tree->load(m_netlist.zord());
    m_netlist.zord().get(m_netlist.module("T")).clear_flat_instance_nodes();
    EXPECT_FALSE(m_tree->add_instance(3, placement(7, 7)));

    EXPECT_THAT((TEXTS{place_of(0), place_of(1), place_of(2), place_of(3), place_of(UTIL::INVALID_NODE)}),
                ::testing::ElementsAre("5,5", "1,2", "none", "3,4", "none"));
    EXPECT_FALSE(m_tree->get_instance(3)->is_spare_row());
}

TEST_F(ZordInstanceTree, TellsApartNodesWithTheSameLowBitsAndNeverMovesAPlacement) {
    m_tree->load(m_netlist.zord());
    const PB::ZORD_FLAT_INSTANCE* first = m_tree->get_instance(1);
    for (UTIL::NODE high = 1; high < 1000; ++high) {
        EXPECT_EQ(place_of(high << 32 | 1), "none");
        EXPECT_TRUE(m_tree->add_instance(high << 32 | 1, placement(0, 0)));
    }
    EXPECT_EQ(m_tree->get_instance(1), first);
    EXPECT_EQ(place_of(1), "1,2");
}

TEST_F(ZordInstanceTree, StoresItsPlacementsInNodeOrderBehindThoseOfTheRecord) {
    m_tree->add_instance(7, placement(1, 6));
    m_tree->add_instance(2, placement(8, -1));
    m_tree->add_instance(5, {});
    H2V_ZORD_VIEW& zord = m_netlist.zord();
    EXPECT_TRUE(m_tree->store(zord, {1}));

    std::string stored;
    for (const auto& entry : zord.get(m_netlist.module("T")).flat_instance_nodes()) {
        stored += printed(entry.node()) + "@" + printed(entry.instance().bposition().col()) + " ";
        EXPECT_TRUE(entry.has_instance());
    }
    EXPECT_EQ(stored, "3@9 1@1 3@3 2@8 5@0 7@1 ");
    EXPECT_EQ(zord.get(m_netlist.graph()).max_bcol(), 8);
    EXPECT_EQ(zord.get(m_netlist.graph()).max_brow(), 6);
    EXPECT_EQ(zord.get(m_netlist.module("A")).level(), PB::ZORD_MODULE::SECTOR);
}

TEST_F(ZordInstanceTree, MakesAHierarchyOrBorrowsOne) {
    const UTIL::IHIERARCHY* hierarchy = &m_tree->get_hierarchy();
    EXPECT_EQ(&TREE(zord_create_instance_tree(m_netlist.graph(), hierarchy))->get_hierarchy(), hierarchy);
    EXPECT_EQ(hierarchy->get_num_nodes(), 5U);
}

}  // namespace
}  // namespace TESTING
