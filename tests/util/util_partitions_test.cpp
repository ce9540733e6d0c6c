/*
 * Checks how a hierarchy is divided into partitions: set() takes module indexes, partition 0 is
 * the top and the chosen modules follow as 1, 2 and so on. A node is then told by its partition,
 * the occurrence of that module and the offset inside it. After a failed set() an error message is
 * available and lookups are refused. The limit tests use generated designs that just fit, and
 * others that are slightly too large.
 */
#include "util/util_partitions.h"

#include <tuple>

#include "support/expectations.h"
#include "support/modules.h"
#include "support/stores.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using UTIL::MODULE_INDEX;
using UTIL::NODE;
using IPARTITIONS = UTIL::IHIERARCHY::IPARTITIONS;

constexpr NODE UNTOUCHED = 77;
constexpr UTIL::PARTITION_INDEX NO_PARTITION = IPARTITIONS::PARTITION_INDEX_INVALID;

/// The partition, the occurrence and the offset.
std::vector<NODE> place_of(const IPARTITIONS& partitions, NODE node) {
    // The prefilled values show when a lookup leaves its output arguments alone, as it does for
    // the top and for unknown nodes.
    UTIL::OCCURENCE_INDEX occurence = UNTOUCHED;
    NODE offset = UNTOUCHED;
    const UTIL::PARTITION_INDEX partition = partitions.get_node_partition(&occurence, &offset, node);
    return {partition, occurence, offset};
}

/// The nodes: 0 T, 1 /u, 2 /u/a, 3 /u/a/b, 4 /u/a:x, 5 /b, 6 /v, 7 /v/a, 8 /v/a/b, 9 /v/a:x, 10 :p.
class Partitions : public ::testing::Test {
protected:
    // The values are the positions of the modules in the design below, so the two must keep the
    // same order.
    enum : MODULE_INDEX { T, U, A, B, UNUSED };

    const MODULES m_design{{{"T", {{"u", "U"}, {"b", "B"}, {"v", "U"}}, {"p"}},
                            {"U", {{"a", "A"}}},
                            {"A", {{"b", "B"}}, {"x"}},
                            {"B"},
                            {"UNUSED"}}};
    const std::unique_ptr<IPARTITIONS> m_partitions{m_design.hierarchy()->create_partitions()};
};

TEST_F(Partitions, PlaceANodeInTheOutermostOccurrenceAroundIt) {
    // The order of the argument numbers the partitions: B becomes 1 and A becomes 2.
    ASSERT_TRUE(m_partitions->set({B, A}));
    EXPECT_THAT(place_of(*m_partitions, 2), ElementsAre(2, 0, 0));
    // Node 3 is a B inside an A. The outer module wins, so it is offset 1 of A, and the B in A
    // doesn't count as an occurrence of partition 1.
    EXPECT_THAT(place_of(*m_partitions, 3), ElementsAre(2, 0, 1));
    EXPECT_THAT(place_of(*m_partitions, 5), ElementsAre(1, 0, 0));
    // Node 9 lies in the second A, which starts at node 7: occurrence 1, offset 9 - 7 = 2.
    EXPECT_THAT(place_of(*m_partitions, 9), ElementsAre(2, 1, 2));
    for (const NODE node : {0, 1, 6, 10})
        EXPECT_THAT(place_of(*m_partitions, node), ElementsAre(0, UNTOUCHED, UNTOUCHED));
    // 11 is one past the last node. The second value would pass for node 2 if it were cut to 32
    // bits.
    for (const NODE node : {NODE{11}, (NODE{1} << 32) + 2, UTIL::INVALID_NODE}) {
        EXPECT_THAT(place_of(*m_partitions, node), ElementsAre(NO_PARTITION, UNTOUCHED, UNTOUCHED));
    }

    EXPECT_EQ(m_partitions->get_partition_index(m_design.symbol("T")), 0);
    EXPECT_EQ(m_partitions->get_partition_index(m_design.symbol("A")), 2);
    EXPECT_EQ(m_partitions->get_partition_index(m_design.symbol("U")), NO_PARTITION);
    EXPECT_EQ(m_partitions->get_partition_index(m_design.symbol("absent")), NO_PARTITION);
    EXPECT_THROW(m_partitions->get_partition(3), std::out_of_range);
    // Partition 1 has the single occurrence /b, so there is no start 1.
    EXPECT_THROW(m_partitions->get_partition(1).get_start(1), std::out_of_range);
}

TEST_F(Partitions, LeaveAnEdgeBetweenOccurrencesToTheTop) {
    ASSERT_TRUE(m_partitions->set({B, A}));
    UTIL::PARTITION_NODES nodes;
    // Nodes 9 and 8 lie in the same occurrence of A. The edges below go between two occurrences,
    // between partitions or to the top, and all belong to partition 0.
    EXPECT_EQ(m_partitions->get_edge_partition(&nodes, 9, 8), 2);
    for (const auto& [from, to] : {std::pair(4, 9), {4, 5}, {4, 10}, {10, 4}, {0, 10}}) {
        EXPECT_EQ(m_partitions->get_edge_partition(&nodes, from, to), 0) << from << ' ' << to;
    }
    EXPECT_EQ(m_partitions->get_edge_partition(&nodes, 0, 11), NO_PARTITION);
    EXPECT_EQ(m_partitions->get_edge_partition(&nodes, 11, 4), NO_PARTITION);
    // Still the result of the first call, as the later ones wrote nothing. The id holds the
    // partition above 16 bits of occurrence: 2 << 16 | 1 is 0x20001.
    EXPECT_EQ(std::tuple(nodes.m_occurence_id, nodes.m_offset1, nodes.m_offset2), std::tuple(0x20001U, 2U, 1U));
}

TEST_F(Partitions, SayWhyTheyCannotBeSetAndThenAnswerNothing) {
    EXPECT_INTERNAL_ERROR(place_of(*m_partitions, 0), "Lookup in partitions that were not set");
    const std::vector<std::pair<std::vector<MODULE_INDEX>, std::string>> cases = {
        {{A, T}, "Do not include top level module: T in module_indexes"},
        {{A, A}, "Ill formed partitions, The module A is not reachable"},
        {{A, U, UNUSED},
         "Ill formed partitions, The module A is not reachable"
         "Ill formed partitions, The module UNUSED is not reachable"},
        {{5}, "Ill formed partitions, There is no module 5"},
    };
    for (const auto& [modules, message] : cases) {
        // Setting a good partition first shows that a success clears the last error and that a
        // failure then discards the good partitions.
        EXPECT_TRUE(m_partitions->set({A}));
        EXPECT_TRUE(m_partitions->get_error().m_ok);
        EXPECT_FALSE(m_partitions->set(modules));
        EXPECT_FALSE(m_partitions->get_error().m_ok);
        EXPECT_EQ(m_partitions->get_error().m_message, message);
    }
    EXPECT_INTERNAL_ERROR(place_of(*m_partitions, 0), "Lookup in partitions that were not set");
}

TEST_F(Partitions, PrintTheirOccurrencesInTheDetailedMode) {
    ASSERT_TRUE(m_partitions->set({A}));
    EXPECT_EQ(printed(*m_partitions), "IPARTITIONS {\n   [T] = { (#=1) }\n   [A] = { (#=2) }\n}");
    // The ranges include both ends: /u/a covers the nodes 2 to 4.
    EXPECT_EQ(printed_in_mode(*m_partitions, UTIL::PRINT_DETAILED),
              "IPARTITIONS {\n   [T] = { (#=1) /:0-10}\n   [A] = { (#=2) /u/a:2-4, /v/a:7-9}\n}");
    EXPECT_THAT(printed_in_mode(*m_partitions, UTIL::PRINT_STATISTICS),
                ::testing::StartsWith("IPARTITIONS_STATISTICS {\n   n_partitions = 2\n   n_occurences = 3\n"
                                      "   m_hierarchy = IHIERARCHY_STATISTICS {\n"));
}

TEST(PartitionLimits, AllowAsManyOccurrencesAsAnIndexCanTell) {
    // Each level doubles the occurrences, so level16 has 2^16 = 65536, numbered 0 to 65535.
    std::vector<MODULES::MODULE> modules = doubling_modules(16);
    const MODULES fitting(modules);
    const auto partitions = util_create_partitions(fitting.hierarchy());
    ASSERT_TRUE(partitions->set({16}));
    EXPECT_THAT(place_of(*partitions, fitting.hierarchy()->get_num_nodes() - 1), ElementsAre(1, 65535, 0));

    // One more instance directly under the top makes 65537, just over the limit.
    modules.front().instances.push_back({"extra", "level16"});
    const MODULES overflowing(modules);
    const auto too_many = util_create_partitions(overflowing.hierarchy());
    EXPECT_FALSE(too_many->set({16}));
    EXPECT_EQ(too_many->get_error().m_message, "Too many occurences of partition level16: at most 65536");
}

TEST(PartitionLimits, AllowAsManyPartitionsAsAnIndexCanTell) {
    std::vector<MODULES::MODULE> modules = {{"T"}};
    std::vector<MODULE_INDEX> chosen;
    for (MODULE_INDEX module = 1; module <= 65535; ++module) {
        modules.push_back({std::to_string(module)});
        // front() is fetched anew in every pass because push_back may have moved the elements.
        modules.front().instances.push_back({"i", modules.back().name});
        chosen.push_back(module);
    }
    const MODULES design(modules);
    const auto partitions = util_create_partitions(design.hierarchy());
    // The top counts as well: 65535 chosen modules make 65536 partitions.
    EXPECT_FALSE(partitions->set(chosen));
    EXPECT_EQ(partitions->get_error().m_message, "Too many partitions: 65536, at most 65535");

    chosen.pop_back();
    ASSERT_TRUE(partitions->set(chosen));
    // The top is node 0 and the instance of module n is node n, so the last chosen module is found
    // at node 65534.
    EXPECT_THAT(place_of(*partitions, 65534), ElementsAre(65534, 0, 0));
}

TEST(PartitionLimits, AllowAsManyNodesAs32BitsCanTell) {
    // The levels 0 to 31 add up to 2^32 - 1 nodes, the last being UINT32_MAX - 1. Each of the two
    // halves below the top has 2^31 - 1 nodes, so the last offset is INT32_MAX - 1.
    const MODULES fitting(doubling_modules(31));
    const auto partitions = util_create_partitions(fitting.hierarchy());
    ASSERT_TRUE(partitions->set({1}));
    EXPECT_THAT(place_of(*partitions, UINT32_MAX - 1), ElementsAre(1, 1, INT32_MAX - 1));

    // One level more gives 2^33 - 1 nodes, which 32 bits can't number.
    const MODULES overflowing(doubling_modules(32));
    EXPECT_FALSE(util_create_partitions(overflowing.hierarchy())->set({1}));
}

}  // namespace
}  // namespace TESTING
