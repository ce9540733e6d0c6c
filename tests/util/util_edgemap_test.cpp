#include "util/util_edgemap.h"

#include <trnvek/pb/edgemap.pb.h>

#include "support/modules.h"
#include "support/stores.h"
#include "util/util_partitions.h"

namespace TESTING {
namespace {

using UTIL::IEDGEMAP;

// The two occurrences of partition 1 are the nodes 1 to 3 and 4 to 6; node 7 is the top module's port.
class EdgeMap : public ::testing::Test {
protected:
    EdgeMap() {
        m_partitions->set({m_design.index("A")});
        m_map = util_create_edgemap(m_partitions.get());
        m_map->add_edge({7, 2}, {1, 2});
        m_map->add_edge({3, 5}, {3, 4});
        m_map->add_edge({5, 6}, {5, 6});
    }

    static std::string find(const IEDGEMAP& map, const IEDGEMAP::EDGE& edge) {
        const IEDGEMAP::IEDGEINFO* info = map.find(edge);
        return info != nullptr ? printed(info->get_mux_type()) + '/' + printed(info->get_mux_input()) : "none";
    }

    const MODULES m_design{{{"T", {{"a", "A"}, {"b", "A"}}, {"p"}}, {"A", {}, {"x", "y"}}}};
    const std::unique_ptr<UTIL::IHIERARCHY::IPARTITIONS> m_partitions = util_create_partitions(m_design.hierarchy());
    std::unique_ptr<UTIL::IEDGEMAP_BUILDER> m_map;
};

TEST_F(EdgeMap, OccurrencesOfAPartitionShareTheirEdges) {
    IEDGEMAP::SUBEDGE subedge;
    UTIL::OCCURENCE_INDEX occurence = 0;
    EXPECT_EQ(m_map->get_partition({5, 6}, &subedge, &occurence), 1);
    EXPECT_EQ(m_map->get_partition({3, 5}, &subedge, &occurence), 0);
    EXPECT_EQ(subedge, IEDGEMAP::SUBEDGE(1, 2));
    EXPECT_EQ(occurence, 1);

    EXPECT_EQ(m_map->add_edge({2, 3}, {9, 9}), nullptr);
    EXPECT_EQ(find(*m_map, {3, 5}), "3/4");
    EXPECT_INTERNAL_ERROR(m_map->find({2, 3}), "!m_subedge_map_add_ok");
    m_map->end_add(1);
    EXPECT_EQ(find(*m_map, {2, 3}), "5/6");
    EXPECT_EQ(find(*m_map, {3, 2}), "none");
    EXPECT_EQ(find(*m_map, {3, 8}), "none");

    EXPECT_INTERNAL_ERROR(m_map->add_edge({3, 2}, {0, 0}), " m_subedge_map_add_ok");
    EXPECT_INTERNAL_ERROR(m_map->add_edge({3, 8}, {0, 0}), "partition_index != IPARTITIONS::PARTITION_INDEX_INVALID");
    EXPECT_INTERNAL_ERROR(m_map->find_subedge(0, {1, 2}), "partition_index > 0");
    EXPECT_THROW(m_map->add_subedge(2, {1, 2}, {0, 0}), std::out_of_range);
}

TEST_F(EdgeMap, IsStoredAsOneRecordAndReadsBackClosed) {
    const std::string text = R"(
        edges { node1: 3 node2: 5 mux_type: 3 mux_input: 4 }
        edges { node1: 7 node2: 2 mux_type: 1 mux_input: 2 }
        subedge_maps {}
        subedge_maps { subedges { node1: 1 node2: 2 mux_type: 5 mux_input: 6 } })";
    for (const int format : {PB_BIN, PB_TXT}) {
        const std::string expected = record<PB::UTIL::EDGEMAP>(text, format);
        EXPECT_EQ(written(*m_map, format), expected);
        const auto copy = util_create_edgemap(m_partitions.get());
        ASSERT_TRUE(read_into(*copy, expected, format));
        EXPECT_EQ(find(*copy, {2, 3}), "5/6");
        EXPECT_EQ(written(*copy, format), expected);
        EXPECT_INTERNAL_ERROR(copy->add_edge({7, 3}, {0, 0}), "m_edge_map_add_ok");
    }
    EXPECT_FALSE(read_into(*util_create_edgemap(m_partitions.get()), ""));
    EXPECT_INTERNAL_ERROR(read_into(*m_map, ""), "m_edge_map.size() == 0 && m_edge_map_add_ok == true");
    expect_failed_writes_reported(*m_map);
}

TEST_F(EdgeMap, PrintsInEachMode) {
    const std::string start = "IEDGEMAP {\n   m_edge_map = {\n      (T: 2)";
    const std::string end = "}m_subedge_maps = {\n      (A: 1)\n   }}";
    EXPECT_EQ(printed_in_mode(*m_map, UTIL::PRINT_STATISTICS), "IEDGEMAP_STATISTICS {\n}");
    EXPECT_EQ(printed(*m_map), start + end);
    EXPECT_EQ(printed_in_mode(*m_map, UTIL::PRINT_DETAILED),
              start + "{\n         {[3:/a:y]->[5:/b:x]},\n         {[7::p]->[2:/a:x]},\n      }" + end);
}

}  // namespace
}  // namespace TESTING
