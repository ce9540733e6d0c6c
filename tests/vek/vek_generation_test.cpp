#include "vek/vek_generation.h"

#include <map>
#include <tuple>

#include "support/expectations.h"

namespace TESTING {
namespace {

VEK_GRID_BOUNDS grid(int32_t columns, int32_t rows) {
    VEK_GRID_BOUNDS bounds;
    bounds.x_max = columns - 1;
    bounds.y_max = rows - 1;
    return bounds;
}

TEST(ReCounters, NumbersTheNodesOfEachTypeInEachCellFromZero) {
    VEK_RE_COUNTERS counters(grid(100, 50));
    std::map<std::tuple<int32_t, int32_t, VEK_NODE_TYPE>, int32_t> counted;
    // Each round stays in a new cell for two types, turns between it and another, and comes back to it after two more.
    // The cells are enough to grow any table on the way.
    for (int32_t round = 0; round < 1000; ++round) {
        int32_t step = 0;
        for (const int32_t which : {0, 0, 1, 0, 2, 3, 0}) {
            VEK::LOCATION cell;
            cell.x = (4 * round + which) % 100;
            cell.y = (4 * round + which) / 100;
            const VEK_NODE_TYPE type = ++step == 2 ? PB::MUX_DESCRIPTION::V : PB::MUX_DESCRIPTION::H;
            const int32_t expected = counted[{cell.x, cell.y, type}]++;
            ASSERT_EQ(vek_next_re_index(cell, counters, type), expected) << "in round " << round << ", step " << step;
        }
    }
}

TEST(ReCounters, EndsAtACellOutsideTheGrid) {
    VEK_RE_COUNTERS counters(grid(3, 2));
    VEK::LOCATION cell;
    cell.x = 0;
    cell.y = 2;
    EXPECT_INTERNAL_ERROR(vek_next_re_index(cell, counters, PB::MUX_DESCRIPTION::H),
                          "requesting at x = 0, y = 2, index = 6 where size is 3x2=6");
    cell.x = -1;
    cell.y = 0;
    EXPECT_INTERNAL_ERROR(vek_next_re_index(cell, counters, PB::MUX_DESCRIPTION::H), "index = -1");
}

}  // namespace
}  // namespace TESTING
