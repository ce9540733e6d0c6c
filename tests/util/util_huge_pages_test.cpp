/*
 * Checks that large buffers keep their contents when they grow, shrink, are copied or are partly
 * discarded. LARGE_VECTOR gets such memory as a container, while the allocate, reallocate, discard
 * and free functions are called on raw buffers. Those functions keep no visible record of the
 * size, so the caller passes the current one each time.
 */
#include "util/util_huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "support/expectations.h"

namespace TESTING {
namespace {

// Sizes on both sides of the threshold, and one that is no whole number of huge pages.
TEST(HugePages, LargeVectorsKeepTheirValuesThroughGrowthAndCopies) {
    // Dividing by 8 turns bytes into uint64_t elements: the second count stays 8 bytes below one
    // huge page, and the third is 40 bytes over three.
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
        // The elements added by resize are zero, not whatever the memory held before.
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

// Below and above the threshold, from one side of it to the other, and to a smaller size.
TEST(HugePages, AReallocatedBufferKeepsWhatBothSizesHold) {
    constexpr size_t SMALL = 1000;
    constexpr size_t LARGE = UTIL::HUGE_PAGE_SIZE + 5;
    constexpr size_t LARGER = UTIL::HUGE_PAGE_SIZE * 3;
    const std::pair<size_t, size_t> cases[] = {
        {SMALL, 2 * SMALL}, {SMALL, LARGE}, {LARGE, LARGER}, {LARGER, LARGE}, {LARGE, SMALL}};
    for (const auto& [bytes, new_bytes] : cases) {
        auto* buffer = static_cast<unsigned char*>(UTIL::allocate_large(bytes));
        // 251 does not divide a power of two, so bytes copied from a wrong page offset do not
        // match the pattern.
        for (size_t byte = 0; byte < bytes; ++byte) buffer[byte] = static_cast<unsigned char>(byte % 251);
        buffer = static_cast<unsigned char*>(UTIL::reallocate_large(buffer, bytes, new_bytes));
        // Writing the last byte shows that the whole new size is usable. When the buffer shrinks
        // this overwrites a kept byte, which is why the comparison stops one short.
        buffer[new_bytes - 1] = 1;
        size_t n_wrong = 0;
        for (size_t byte = 0; byte < std::min(bytes, new_bytes) - 1; ++byte) n_wrong += buffer[byte] != byte % 251;
        EXPECT_EQ(n_wrong, 0U) << bytes << " to " << new_bytes;
        UTIL::free_large(buffer, new_bytes);
    }
}

TEST(HugePages, DiscardingARangeKeepsTheRestOfTheBuffer) {
    constexpr size_t BYTES = UTIL::HUGE_PAGE_SIZE * 3;
    auto* buffer = static_cast<unsigned char*>(UTIL::allocate_large(BYTES));
    std::fill_n(buffer, BYTES, 7);
    // Not on page boundaries: only the whole pages inside go.
    UTIL::discard_large(buffer + UTIL::HUGE_PAGE_SIZE - 1, UTIL::HUGE_PAGE_SIZE + 2, BYTES);
    // The range runs from the last byte of the first page to the first byte of the third. Both of
    // these bytes must survive, as only the middle page lies wholly inside.
    EXPECT_EQ(std::count(buffer, buffer + UTIL::HUGE_PAGE_SIZE, 7), UTIL::HUGE_PAGE_SIZE);
    EXPECT_EQ(std::count(buffer + 2 * UTIL::HUGE_PAGE_SIZE, buffer + BYTES, 7), UTIL::HUGE_PAGE_SIZE);
    // The discarded page still belongs to the buffer and can be written again. What it holds
    // before that is not checked.
    std::fill_n(buffer + UTIL::HUGE_PAGE_SIZE, UTIL::HUGE_PAGE_SIZE, 9);
    EXPECT_EQ(buffer[2 * UTIL::HUGE_PAGE_SIZE - 1], 9);
    UTIL::free_large(buffer, BYTES);
}

}  // namespace
}  // namespace TESTING
