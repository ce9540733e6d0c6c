#include "util/util_edgecache.h"

#include <trnvek/pb/edgecache.pb.h>

#include "support/modules.h"
#include "support/stores.h"

namespace TESTING {
namespace {

using UTIL::EC_FEDGE;
using UTIL::EDGECACHE_BUILDER;

// Hands out every edge in the same object, as a supplier may.
class FEDGES final : public UTIL::IEDGECACHE::IFEDGES {
public:
    FEDGES(std::initializer_list<EC_FEDGE> edges) : m_edges(edges) {}
    explicit FEDGES(std::vector<EC_FEDGE> edges) : m_edges(std::move(edges)) {}

    uint32_t get_n_fedges() const override { return static_cast<uint32_t>(m_edges.size()); }
    const EC_FEDGE& get_fedge(int index) const override { return m_current = m_edges.at(index); }

private:
    std::vector<EC_FEDGE> m_edges;
    mutable EC_FEDGE m_current;
};

class EdgeCache : public ::testing::Test {
protected:
    EdgeCache() {
        m_cache.set_hierarchy(m_design.hierarchy());
        m_cache.add_module(1, FEDGES{{3, 4, 1, 6}, {2, 3, 0x8000, 0}, {2, 4, 0, 6}, {3, 4, 2, 6}});
        m_cache.add_module(0, FEDGES{});
    }

    EDGECACHE_BUILDER read(const std::string& bytes, int format = PB_BIN) const {
        EDGECACHE_BUILDER cache;
        cache.set_hierarchy(m_design.hierarchy());
        EXPECT_TRUE(read_into(cache, bytes, format));
        return cache;
    }

    bool reads(const std::string& bytes) const {
        EDGECACHE_BUILDER cache;
        cache.set_hierarchy(m_design.hierarchy());
        return read_into(cache, bytes);
    }

    const MODULES m_design{{{"T", {{"a", "A"}}}, {"A", {{"m", "M"}}, {"p"}}, {"M", {}, {"x", "y"}}}};
    EDGECACHE_BUILDER m_cache;
};

TEST_F(EdgeCache, FindsTheFirstEdgeBetweenTwoSubnodes) {
    EXPECT_FALSE(m_cache.add_module(1, FEDGES{{4, 3, 0, 0}}));
    const auto check = [](const EDGECACHE_BUILDER& cache) {
        const auto find = [&](UTIL::MODULE_INDEX module, UTIL::NODE src, UTIL::NODE dst) {
            EC_FEDGE edge{src, dst, 77, 88};
            const bool found = cache.find_edge(edge, module);
            return std::tuple(found, int{edge.m_ipath_index}, int{edge.m_mux_index});
        };
        EXPECT_EQ(find(1, 3, 4), std::tuple(true, 1, 6));
        EXPECT_EQ(find(1, 2, 4), std::tuple(true, 0, 6));
        EXPECT_EQ(find(1, 2, 3), std::tuple(true, 0x8000, 0));
        const std::array misses{find(1, 4, 3), find(1, 3, 2), find(1, 1, 4),
                                find(1, 3, 5), find(0, 3, 4), find(2, 3, 4)};
        EXPECT_THAT(misses, ::testing::Each(std::tuple(false, 77, 88)));
    };
    check(m_cache);
    for (const int format : {PB_BIN, PB_TXT}) check(read(written(m_cache, format), format));

    EXPECT_INTERNAL_ERROR(m_cache.add_module(2, FEDGES{{1, 2, 0, 0}, {3, 2, 1, 1}}),
                          "node.m_mux_index == run.m_mux_index");
}

TEST_F(EdgeCache, LooksUpTheFirstNodeOfASubnodeInAFileThatDoesNotSortThem) {
    const std::string graph = R"(
        nodes { subnode: 4 mux_index: 6 edge_index: 0 edge_count: 1 }
        nodes { subnode: 2 mux_index: 0xFFFFFFFF edge_index: 0 edge_count: 0 }
        nodes { subnode: 4 mux_index: 7 edge_index: 1 edge_count: 1 }
        nodes { subnode: 3 mux_index: 0xFFFFFFFF edge_index: 0 edge_count: 0 }
        edges { ipath_index: 5 src_index: 1 }
        edges { ipath_index: 9 src_index: 3 })";
    const EDGECACHE_BUILDER cache = read(record<PB::UTIL::EDGECACHE>("modules: 2") + record<PB::UTIL::EC_GRAPH>(graph));
    const auto find = [&](UTIL::NODE src, UTIL::NODE dst) {
        EC_FEDGE edge{src, dst};
        const bool found = cache.find_edge(edge, 2);
        return std::tuple(found, int{edge.m_ipath_index}, int{edge.m_mux_index});
    };
    EXPECT_EQ(find(2, 4), std::tuple(true, 5, 6));
    EXPECT_EQ(find(3, 4), std::tuple(false, int{EC_FEDGE::INDEX_INVALID}, int{EC_FEDGE::INDEX_INVALID}));
    EXPECT_EQ(find(4, 3), std::tuple(false, int{EC_FEDGE::INDEX_INVALID}, int{EC_FEDGE::INDEX_INVALID}));
}

TEST_F(EdgeCache, ReadsBackAGraphTooLongToArriveWhole) {
    // A chain, each node fed by the one before it through a path of its own. Its nodes are more than one chunk of
    // those that are read before their number is known.
    constexpr UTIL::NODE N_EDGES = 160000;
    std::vector<EC_FEDGE> chain;
    for (UTIL::NODE i = 0; i < N_EDGES; ++i) chain.push_back({i, i + 1, static_cast<uint16_t>(i % 7), 6});
    m_cache.add_module(2, FEDGES(chain));
    const std::string bytes = written(m_cache);
    EDGECACHE_BUILDER copy = read(bytes);
    EXPECT_EQ(written(copy), bytes);
    for (const UTIL::NODE src : {UTIL::NODE{0}, N_EDGES / 2, N_EDGES - 1}) {
        EC_FEDGE edge{src, src + 1};
        EXPECT_TRUE(copy.find_edge(edge, 2));
        EXPECT_EQ(edge.m_ipath_index, src % 7);
    }
}

TEST_F(EdgeCache, StoresModulesAndNodesAscendingAndIndexesSignExtended) {
    const std::string graph = R"(
        nodes { subnode: 2 mux_index: 0xFFFFFFFF edge_index: 0 edge_count: 0 }
        nodes { subnode: 3 mux_index: 0 edge_index: 0 edge_count: 1 }
        nodes { subnode: 4 mux_index: 6 edge_index: 1 edge_count: 3 }
        edges { ipath_index: 0xFFFF8000 src_index: 0 }
        edges { ipath_index: 1 src_index: 1 }
        edges { ipath_index: 0 src_index: 0 }
        edges { ipath_index: 2 src_index: 1 })";
    for (const int format : {PB_BIN, PB_TXT}) {
        const std::string expected = record<PB::UTIL::EDGECACHE>("modules: [0, 1]", format) +
                                     record<PB::UTIL::EC_GRAPH>("", format) + record<PB::UTIL::EC_GRAPH>(graph, format);
        EXPECT_EQ(written(m_cache, format), expected);
        EDGECACHE_BUILDER copy = read(expected, format);
        EXPECT_EQ(written(copy, format), expected);
    }
    expect_failed_writes_reported(m_cache);
}

TEST_F(EdgeCache, RefusesRecordsThatAreMissingOrPointOutside) {
    const std::string header = record<PB::UTIL::EDGECACHE>("modules: 2");
    EXPECT_FALSE(reads(""));
    EXPECT_FALSE(reads(record<PB::UTIL::EDGECACHE>("modules: 3")));
    EXPECT_FALSE(reads(header));
    for (const char* graph :
         {"nodes { edge_count: 2 } edges {}", "nodes { edge_index: 0xFFFFFFFF edge_count: 2 } edges {}",
          "nodes { edge_count: 1 } edges { src_index: 1 }"}) {
        EXPECT_FALSE(reads(header + record<PB::UTIL::EC_GRAPH>(graph))) << graph;
    }

    // Too long a record to count its edges before they come, whose nodes claim more than memory holds.
    std::string long_graph = "nodes { edge_index: 0xFFFFFFFF edge_count: 0xFFFFFFFF } edges {}";
    for (int i = 0; i < 20000; ++i) long_graph += " nodes { subnode: " + std::to_string(i) + " }";
    EXPECT_FALSE(reads(header + record<PB::UTIL::EC_GRAPH>(long_graph)));
}

TEST_F(EdgeCache, PrintsInEachMode) {
    EXPECT_EQ(printed(m_cache), "IEDGECACHE (2)");
    EXPECT_EQ(printed_in_mode(m_cache, UTIL::PRINT_DETAILED),
              "IEDGECACHE (2){\n   [0] = EC_FGRAPH {  T (0)}\n   [1] = EC_FGRAPH {  A (4)}\n}");
    EXPECT_EQ(printed_in_mode(m_cache, UTIL::PRINT_FULL),
              "IEDGECACHE (2){\n   [0] = EC_FGRAPH {  T \n   }\n   [1] = EC_FGRAPH {  A \n      [2:/m:x->3:/m:y]\n"
              "      [3:/m:y->4::p]\n      [2:/m:x->4::p]\n      [3:/m:y->4::p]\n   }\n}");
    EXPECT_EQ(printed_in_mode(m_cache, UTIL::PRINT_STATISTICS),
              "IEDGECACHE_STATISTICS (n_nodes = 3, n_edges = 4) {\n    [0] = T (nodes = 0, edges = 0)\n"
              "    [1] = A (nodes = 3, edges = 4)\n}");

    const UTIL::EC_GRAPH graph{{{5, 1, 0, 0}, {7, 2, 0, 1}}, {{3, 0}}, {}};
    EXPECT_EQ(printed(graph),
              "EC_GRAPH {\n   m_nodes = \n"
              "   [0] = EC_NODE { m_subnode = 5 m_mux_index = 1 m_edge_index = 0 m_edge_count = 0 }\n"
              "   [1] = EC_NODE { m_subnode = 7 m_mux_index = 2 m_edge_index = 0 m_edge_count = 1 }\n"
              "   m_edges = \n   [0] = (p3 s0)\n}");
    EXPECT_EQ(printed(EC_FEDGE::const_iterator(graph, 0)),
              "EC_FEDGE::const iterator { = \n   m_node_index = 1\n   m_edge_count = 0\n}");
}
TEST_F(EdgeCache, KeepsTheMuxOfEachEdgeOnlyWhereSeveralMergeIntoOneNode) {
    // Two muxes merge into node 9; node 8 is the one that a mux merges into alone, and node 7 is a mux output.
    const UTIL::NODE none = UTIL::INVALID_NODE;
    m_cache.add_module(
        2,
        FEDGES{{3, 9, 0, 0, 20}, {4, 9, 1, 0, 30}, {3, 8, 0, 0, 40}, {4, 8, 1, 0, 40}, {3, 7, 0, 0}, {4, 7, 1, 0, 7}});
    const std::string graph = R"(
        nodes { subnode: 3 mux_index: 0xFFFFFFFF edge_index: 0 edge_count: 0 }
        nodes { subnode: 4 mux_index: 0xFFFFFFFF edge_index: 0 edge_count: 0 }
        nodes { subnode: 7 mux_index: 0 edge_index: 0 edge_count: 2 }
        nodes { subnode: 8 mux_index: 0 edge_index: 2 edge_count: 2 }
        nodes { subnode: 9 mux_index: 0 edge_index: 4 edge_count: 2 }
        edges { ipath_index: 0 src_index: 0 }
        edges { ipath_index: 1 src_index: 1 }
        edges { ipath_index: 0 src_index: 0 }
        edges { ipath_index: 1 src_index: 1 }
        edges { ipath_index: 0 src_index: 0 mux_output: 20 }
        edges { ipath_index: 1 src_index: 1 mux_output: 30 })";
    const auto mux_outputs = [](const EDGECACHE_BUILDER& cache) {
        std::vector<UTIL::NODE> outputs;
        for (const UTIL::NODE dst : {9, 8, 7}) {
            for (const UTIL::NODE src : {3, 4}) {
                EC_FEDGE edge{src, dst, 77, 88, 99};
                EXPECT_TRUE(cache.find_edge(edge, 2));
                outputs.push_back(edge.m_mux_output);
            }
        }
        return outputs;
    };
    const std::vector<UTIL::NODE> expected{20, 30, none, none, none, none};
    EXPECT_EQ(mux_outputs(m_cache), expected);
    for (const int format : {PB_BIN, PB_TXT}) {
        const std::string bytes = written(m_cache, format);
        EXPECT_THAT(bytes, ::testing::EndsWith(record<PB::UTIL::EC_GRAPH>(graph, format))) << format;
        EXPECT_EQ(mux_outputs(read(bytes, format)), expected) << format;
    }
}

}  // namespace
}  // namespace TESTING
