#include "vek/vek_node_index.h"

#include <map>
#include <string>
#include <vector>

#include "h2v/h2v_hierarchy.h"
#include "support/expectations.h"
#include "support/modules.h"
#include "support/netlist.h"

namespace TESTING {
namespace {

/// A module of 1,000 ports, filled as the node generators fill an index: in passes of ascending nodes, each of which
/// goes back to groups that the one before it opened. Both forms of the index must give the same answers.
class NodeIndex : public ::testing::TestWithParam<VEK_NODE_INDEX::FILL> {
protected:
    static constexpr UTIL::NODE N_NODES = 1001;

    NodeIndex() {
        for (const UTIL::NODE first : {0, 2}) add_every_third(first);
    }

    void add_every_third(UTIL::NODE first) {
        for (UTIL::NODE node = first; node < N_NODES; node += 3) add(node, static_cast<uint32_t>(node * 7 + 1));
    }

    static std::vector<MODULES::PORT> ports() {
        std::vector<MODULES::PORT> result;
        for (UTIL::NODE port = 0; port + 1 < N_NODES; ++port) result.emplace_back(("p" + std::to_string(port)).c_str());
        return result;
    }

    void add(UTIL::NODE node, uint32_t value) {
        m_index.add(node, value);
        m_expected.emplace(node, value);
    }

    void expect_all_values() const {
        for (UTIL::NODE node = 0; node < N_NODES; ++node) {
            const auto expected = m_expected.find(node);
            EXPECT_EQ(m_index.contains(node), expected != m_expected.end()) << node;
            EXPECT_EQ(m_index.get(node), expected == m_expected.end() ? VEK_NODE_INDEX::NONE : expected->second)
                << node;
        }
        EXPECT_FALSE(m_index.contains(UTIL::INVALID_NODE));
        EXPECT_EQ(m_index.get(UTIL::INVALID_NODE), VEK_NODE_INDEX::NONE);
    }

    const MODULES m_design{{{"T", {}, ports()}}};
    VEK_NODE_INDEX m_index{*m_design.hierarchy(), GetParam()};
    std::map<UTIL::NODE, uint32_t> m_expected;
};

TEST_P(NodeIndex, KeepsEveryValueWhenItIsCompactedAndTakesMoreAfterwards) {
    expect_all_values();
    m_index.compact();
    expect_all_values();

    // Into the holes of every group, the one that was filled last first, and onto values that are there already, which
    // stay.
    add(N_NODES - 1, 3);
    add_every_third(1);
    for (const UTIL::NODE node : {UTIL::NODE{0}, UTIL::NODE{500}}) m_index.add(node, 5);
    expect_all_values();
    m_index.compact();
    expect_all_values();
}

INSTANTIATE_TEST_SUITE_P(BothForms, NodeIndex, ::testing::Values(VEK_NODE_INDEX::MANY, VEK_NODE_INDEX::FEW));

// Two million nodes, so that the values take several stretches of a huge page, and the room grows past one. In each
// fill, the second pass reopens the groups of the upper half only, which leaves the first pass's stretches holding live
// runs below and moved ones above; in one, the third goes back to the lower half and moves those too. Compacting must
// keep every stretch until all its runs are copied.
TEST(NodeIndex, KeepsEveryValueOfPassesOverManyStretches) {
    constexpr int N_LEAVES = 2000;
    std::vector<MODULES::INSTANCE> leaves;
    for (int leaf = 0; leaf < N_LEAVES; ++leaf) leaves.push_back({"i" + std::to_string(leaf), "L"});
    std::vector<MODULES::PORT> ports;
    for (int port = 0; port < 1000; ++port) ports.emplace_back(("p" + std::to_string(port)).c_str());
    const MODULES design{{{"T", leaves}, {"L", {}, ports}}};
    const UTIL::NODE n_nodes = design.hierarchy()->get_num_nodes();

    for (const bool goes_back_below : {false, true}) {
        VEK_NODE_INDEX index(*design.hierarchy());
        std::vector<uint32_t> expected(n_nodes, VEK_NODE_INDEX::NONE);
        const auto add_every_third = [&](UTIL::NODE first, UTIL::NODE end) {
            for (UTIL::NODE node = first; node < end; node += 3) index.add(node, expected[node] = node ^ 0x5A5A5A5A);
        };
        add_every_third(0, n_nodes);
        add_every_third(n_nodes / 2 + 2, n_nodes);
        if (goes_back_below) add_every_third(1, n_nodes / 2);

        index.compact();
        size_t n_wrong = 0;
        for (UTIL::NODE node = 0; node < n_nodes; ++node) {
            n_wrong +=
                index.get(node) != expected[node] || index.contains(node) != (expected[node] != VEK_NODE_INDEX::NONE);
        }
        EXPECT_EQ(n_wrong, 0U) << goes_back_below;
    }
}

// The chains go down, up and across, back to where they were, and from one occurrence of a module to another, as the
// walks and traces do. Each port must get the node that the hierarchy gives its path.
TEST(NodeLocator, FindsTheHierarchysNodeOfEveryPortWhereverTheLastChainLed) {
    CIRCUIT circuit;
    circuit.module("leaf").input("i").output("o");
    circuit.module("pair").input("p").add("x", "leaf").add("y", "leaf");
    circuit.module("quad").add("l", "pair").add("r", "pair").output("q");
    circuit.top().add("a", "pair").add("b", "leaf").add("c", "quad").output("t");
    const NETLIST netlist(circuit);
    const std::unique_ptr<UTIL::IHIERARCHY::IMODULES> modules = h2v_create_hierarchy(netlist.graph());
    const std::unique_ptr<UTIL::IHIERARCHY> hierarchy = util_create_hierarchy(modules.get());

    VEK_NODE_LOCATOR locator(*hierarchy);
    for (const char* path : {"/c/r/y:o", "/c/r/x:i", "/c/l/y:i", "/c:q", "/a/x:o", "/c/l/y:o", ":t", "/b:i", "/c/r:p",
                             "/c/r/y:o", "/a:p", "/a/y:i", "/c/l/x:o"}) {
        const std::unique_ptr<UTIL::IHIERARCHY::IPATH_SETTABLE> steps(hierarchy->create_path());
        ASSERT_TRUE(steps->parse(path, UTIL::TOP_MODULE)) << path;
        EXPECT_EQ(locator.node_of(netlist.instances(path), netlist.port(path)), hierarchy->get_node(*steps)) << path;
    }
}

}  // namespace
}  // namespace TESTING
