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
    const VEK_CACHED_EDGES edges{{at("/n:i"), at("/n:o"), 2, at("/n:o")}, {at("/b/x:q"), at("/n:o"), 3, at("/m:o")},
                                 {at("/b:p"), at("/m:o"), 1, at("/m:o")}, {at("/m:i"), at("/m:o"), 0, at("/m:o")},
                                 {at("/b/x"), at("/n:o"), 4, at("/n:o")}, {at("/c:p"), at("/n:o"), 5, at("/n:o")}};

    std::vector<EDGE> numbered;
    const std::string output = output_of([&] {
        const VEK_CACHE_FEDGES fedges(edges, UTIL::TOP_MODULE, *hybrid.hierarchy(), *rtl.hierarchy());
        const auto rtl_at = [&](const std::string& path) { return static_cast<UTIL::EC_SUBNODE>(rtl.node(path)); };
        EXPECT_EQ(fedges.get_subnodes(),
                  (std::vector<UTIL::EC_SUBNODE>{rtl_at("/b:p"), rtl_at("/m:i"), rtl_at("/m:o"), rtl_at("/n:i"),
                                                 rtl_at("/n:o"), rtl_at("/c:p"), UTIL::EC_NO_SUBNODE}));
        fedges.for_each([&](const UTIL::EC_NUMBERED_FEDGE& edge) {
            numbered.emplace_back(edge.m_src, edge.m_dst, edge.m_ipath_index, edge.m_mux_output);
        });
    });
    const UTIL::NODE none = UTIL::INVALID_NODE;
    EXPECT_EQ(numbered, (std::vector<EDGE>{{3, 4, 2, none},
                                           {6, 4, 3, rtl.node("/m:o")},
                                           {0, 2, 1, none},
                                           {1, 2, 0, none},
                                           {6, 4, 4, none},
                                           {5, 4, 5, none}}));
    // Each end that the RTL lacks is reported once.
    const std::vector<std::string> lines = absl::StrSplit(output, '\n');
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return absl::StartsWith(line, "WARNING"); }),
              2)
        << output;
}

}  // namespace
}  // namespace TESTING
