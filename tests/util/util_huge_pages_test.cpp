#include "util/util_huge_pages.h"

#include <cstdint>
#include <numeric>

#include "support/expectations.h"

namespace TESTING {
namespace {

// Sizes on both sides of the threshold, and one that is no whole number of huge pages.
TEST(HugePages, LargeVectorsKeepTheirValuesThroughGrowthAndCopies) {
    for (const size_t count : {size_t{10}, UTIL::HUGE_PAGE_SIZE / 8 - 1, UTIL::HUGE_PAGE_SIZE / 8 * 3 + 5}) {
        UTIL::LARGE_VECTOR<uint64_t> values;
        for (size_t value = 0; value < count; ++value) values.push_back(value * 7);
        const UTIL::LARGE_VECTOR<uint64_t> copy = values;
        values.resize(count * 2);
        ASSERT_EQ(copy.size(), count);
        for (size_t value = 0; value < count; ++value) {
            ASSERT_EQ(copy[value], value * 7);
            ASSERT_EQ(values[value], value * 7);
        }
        EXPECT_EQ(values.back(), 0U);
    }
}

TEST(HugePages, ALargeBufferLiesOnAHugePageBoundary) {
    UTIL::LARGE_VECTOR<char> bytes(UTIL::HUGE_PAGE_SIZE + 1);
    std::iota(bytes.begin(), bytes.end(), 0);
#if defined(__linux__)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % UTIL::HUGE_PAGE_SIZE, 0U);
#endif
    EXPECT_EQ(bytes.back(), static_cast<char>(UTIL::HUGE_PAGE_SIZE));
}

}  // namespace
}  // namespace TESTING
