/*
 * Runs the node table and node set against std::map with 20000 repeatable pseudo-random nodes,
 * then compares the contents and their order.
 */
#include "util/util_node_table.h"

#include <map>
#include <random>

#include "support/expectations.h"

namespace TESTING {
namespace {

using UTIL::NODE;

TEST(NodeTable, AgreesWithAnOrderedMap) {
    UTIL::NODE_TABLE<int> table;
    UTIL::NODE_SET set;
    std::map<NODE, int> expected;
    std::mt19937 random;
    for (int i = 0; i < 20000; ++i) {
        // Dense enough to fill pages, and wrapping round to the largest numbers.
        const NODE node = NODE{random() % 3000} - 1100;
        // Looked up before the add below, which would otherwise make every node present; -1 stands
        // for absent, as stored values start at 0.
        const int* found = table.find(node);
        const auto [entry, is_new] = expected.try_emplace(node, i);
        ASSERT_EQ(found != nullptr ? *found : -1, is_new ? -1 : entry->second);
        ASSERT_EQ(table.find_or_add(node, i), entry->second);
        ASSERT_EQ(set.insert(node), is_new);
    }
    std::vector<std::pair<const NODE, int>> visited;
    // The comparison is ordered, so the visit has to go by ascending node, with the wrapped
    // numbers last.
    table.for_each([&](NODE node, int value) { visited.emplace_back(node, value); });
    EXPECT_THAT(visited, ::testing::ElementsAreArray(expected));
    EXPECT_EQ(table.size(), expected.size());
}

}  // namespace
}  // namespace TESTING
