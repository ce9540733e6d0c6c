/*
 * Checks how edges between nodes of a hybrid hierarchy become numbered edges of the RTL hierarchy.
 * The ends of the edges are converted and numbered in RTL order, and get_subnodes() maps a number
 * back to its RTL node. The edges come out in batches through for_each() and as runs through
 * for_each_run(). The helpers flatten both forms into vectors, so that they can be compared with
 * each other and with the expected edges.
 */
#include "vek/vek_cache_fedges.h"

#include <tuple>
#include <vector>

#include <absl/strings/match.h>
#include <absl/strings/str_split.h>

#include "support/expectations.h"
#include "support/modules.h"

namespace TESTING {
namespace {

using EDGE = std::tuple<uint32_t, uint32_t, int, UTIL::NODE>;

std::vector<EDGE> numbered_edges(const VEK_CACHE_FEDGES& fedges) {
    std::vector<EDGE> numbered;
    // The batches are joined, so a comparison does not depend on where one ends.
    fedges.for_each([&](absl::Span<const UTIL::EC_NUMBERED_FEDGE> batch) {
        for (const UTIL::EC_NUMBERED_FEDGE& edge : batch) {
            numbered.emplace_back(edge.m_src, edge.m_dst, edge.m_ipath_index, edge.m_mux_output);
        }
    });
    return numbered;
}

/// The destination and mux output of each edge, as the runs give them.
std::vector<std::pair<uint32_t, UTIL::NODE>> run_ends(const VEK_CACHE_FEDGES& fedges) {
    std::vector<std::pair<uint32_t, UTIL::NODE>> ends;
    fedges.for_each_run([&](const UTIL::EC_NUMBERED_RUN& run) {
        EXPECT_NE(run.m_n_edges, 0U);
        // A run stands for m_n_edges edges in a row with the same destination and mux output, so
        // the pair is repeated that many times. An empty run counts as a failure.
        ends.insert(ends.end(), run.m_n_edges, {run.m_dst, run.m_mux_output});
    });
    return ends;
}

std::vector<std::pair<uint32_t, UTIL::NODE>> edge_ends(const std::vector<EDGE>& edges) {
    std::vector<std::pair<uint32_t, UTIL::NODE>> ends;
    for (const auto& [src, dst, path, output] : edges) ends.emplace_back(dst, output);
    return ends;
}

TEST(CacheFedges, NumberTheEndsInTheirRtlOrderAndMakeOneNodeOfThoseThatTheRtlLacks) {
    // The blocks `b` and `c` hold an atom `x` only in the hybrid hierarchy, which numbers all that follows them
    // differently. No edge ends in `k`.
    const MODULES hybrid{{{"T", {{"b", "B"}, {"m", "M"}, {"n", "M"}, {"k", "M"}, {"c", "B"}}, {"t"}},
                          {"B", {{"x", "X"}}, {"p"}},
                          {"M", {}, {"i", "o"}},
                          {"X", {}, {"q"}}}};
    const MODULES rtl{{{"T", {{"b", "B"}, {"m", "M"}, {"n", "M"}, {"k", "M"}, {"c", "B"}}, {"t"}},
                       {"B", {}, {"p"}},
                       {"M", {}, {"i", "o"}}}};
    const auto at = [&](const std::string& path) { return static_cast<uint32_t>(hybrid.node(path)); };
    // An edge lists its source, destination, path index and mux output. The list is not sorted by
    // node, and the numbered edges must keep its order.
    const VEK_CACHED_EDGES edges{{at("/n:i"), at("/n:o"), 2, at("/n:o")}, {at("/b/x:q"), at("/n:o"), 3, at("/m:o")},
                                 {at("/b:p"), at("/m:o"), 1, at("/m:o")}, {at("/m:i"), at("/m:o"), 0, at("/m:o")},
                                 {at("/b/x"), at("/n:o"), 4, at("/n:o")}, {at("/c:p"), at("/n:o"), 5, at("/n:o")}};

    std::vector<EDGE> numbered;
    const std::string output = output_of([&] {
        const VEK_CACHE_FEDGES fedges(edges, UTIL::TOP_MODULE, *hybrid.hierarchy(), *rtl.hierarchy());
        const auto rtl_at = [&](const std::string& path) { return static_cast<UTIL::EC_SUBNODE>(rtl.node(path)); };
        // The ends that the RTL has get the numbers 0 to 5. The entry behind them, number 6,
        // stands for those it lacks.
        EXPECT_EQ(fedges.get_subnodes(),
                  (std::vector<UTIL::EC_SUBNODE>{rtl_at("/b:p"), rtl_at("/m:i"), rtl_at("/m:o"), rtl_at("/n:i"),
                                                 rtl_at("/n:o"), rtl_at("/c:p"), UTIL::EC_NO_SUBNODE}));
        numbered = numbered_edges(fedges);
    });
    const UTIL::NODE none = UTIL::INVALID_NODE;
    // A mux output equal to the destination comes out as INVALID_NODE. The second edge goes to
    // /n:o with the output /m:o, so it alone names a node. Its source /b/x:q and the source /b/x
    // of the fifth edge both become number 6.
    EXPECT_EQ(numbered, (std::vector<EDGE>{{3, 4, 2, none},
                                           {6, 4, 3, rtl.node("/m:o")},
                                           {0, 2, 1, none},
                                           {1, 2, 0, none},
                                           {6, 4, 4, none},
                                           {5, 4, 5, none}}));
    EXPECT_EQ(run_ends(VEK_CACHE_FEDGES(edges, UTIL::TOP_MODULE, *hybrid.hierarchy(), *rtl.hierarchy())),
              edge_ends(numbered));
    // Each end that the RTL lacks is reported once.
    const std::vector<std::string> lines = absl::StrSplit(output, '\n');
    // The two ends are /b/x:q and /b/x, which share a number but get a warning each.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return absl::StartsWith(line, "WARNING"); }),
              2)
        << output;
}

TEST(CacheFedges, FindsTheInstanceOfEachEndAcrossGapsOfAnyLength) {
    // Each hybrid mux holds an atom, which shifts the nodes of all that follow it, so an end that is looked for in the
    // wrong instance converts to the wrong RTL node.
    std::vector<MODULES::INSTANCE> muxes;
    for (int mux = 0; mux < 64; ++mux) muxes.push_back({"m" + std::to_string(mux), "M"});
    const MODULES hybrid{{{"T", muxes, {"t"}}, {"M", {{"x", "X"}}, {"i", "o"}}, {"X", {}, {"q"}}}};
    const MODULES rtl{{{"T", muxes, {"t"}}, {"M", {}, {"i", "o"}}}};
    const auto port = [](int mux, const char* name) { return "/m" + std::to_string(mux) + ":" + name; };
    VEK_CACHED_EDGES edges;
    std::vector<UTIL::EC_SUBNODE> expected;
    // The steps between these muxes are 1 to 10 and then 8. A hybrid mux takes 5 nodes and an RTL
    // one 3, so /m3:i is node 19 in the first hierarchy and node 11 in the second.
    for (const int mux : {0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 63}) {
        const auto to = static_cast<uint32_t>(hybrid.node(port(mux, "o")));
        edges.push_back({static_cast<uint32_t>(hybrid.node(port(mux, "i"))), to, 0, to});
        for (const char* name : {"i", "o"})
            expected.push_back(static_cast<UTIL::EC_SUBNODE>(rtl.node(port(mux, name))));
    }
    const VEK_CACHE_FEDGES fedges(edges, UTIL::TOP_MODULE, *hybrid.hierarchy(), *rtl.hierarchy());
    EXPECT_EQ(fedges.get_subnodes(), expected);
}

TEST(CacheFedges, HandsOverEveryEdgeOfALongListOnceAndInOrder) {
    // Runs of 100 edges into one output each, from the four inputs in turn, span several batches.
    const MODULES design{{{"T", {{"m0", "M"}, {"m1", "M"}, {"m2", "M"}, {"m3", "M"}}, {}}, {"M", {}, {"i", "o"}}}};
    const auto at = [&](int mux, const char* port) {
        return static_cast<uint32_t>(design.node("/m" + std::to_string(mux) + ":" + port));
    };
    VEK_CACHED_EDGES edges;
    std::vector<EDGE> expected;
    for (int k = 0; k < 700; ++k) {
        // The destination changes after 100 edges, the source with each edge. For k = 250 the edge
        // goes from /m2:i to /m2:o with path 5, which is expected as 4, 5, 5.
        const int to = k / 100 % 4;
        edges.push_back({at(k % 4, "i"), at(to, "o"), static_cast<uint32_t>(k % 7), at(to, "o")});
        // The ends are numbered m0:i, m0:o, m1:i, m1:o and so on.
        expected.emplace_back(2 * (k % 4), 2 * to + 1, k % 7, UTIL::INVALID_NODE);
    }
    // With the same hierarchy on both sides no end is missing, so the expected numbers follow from
    // the order of the ports alone.
    const VEK_CACHE_FEDGES fedges(edges, UTIL::TOP_MODULE, *design.hierarchy(), *design.hierarchy());
    EXPECT_EQ(numbered_edges(fedges), expected);
    EXPECT_EQ(run_ends(fedges), edge_ends(expected));
}

}  // namespace
}  // namespace TESTING
