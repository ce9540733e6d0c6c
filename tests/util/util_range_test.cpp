/*
 * Tests a range that maps values to payloads through sorted, inclusive segments below a maximum
 * value. Setting the segments either installs them or empties the range and keeps an error
 * message, and lookups then tell gaps from values past the maximum.
 */
#include "util/util_range.h"

#include "support/expectations.h"

namespace TESTING {
namespace {

using UTIL::IRANGE;

TEST(Range, SortsItsSegmentsAndFindsTheOneAroundAValue) {
    const auto range = util_create_range();
    ASSERT_TRUE(range->set(8, {{6, 7, 30}, {1, 2, 10}, {3, 3, 20}}));

    constexpr uint32_t GAP = IRANGE::SEGMENT_INDEX_UNDEFINED;
    std::vector<uint32_t> segments;
    std::vector<uint32_t> payloads(10);
    for (uint32_t value = 0; value < 10; ++value) segments.push_back(range->find(value, &payloads[value]));
    // Value 8 is within the maximum and merely in a gap, while 9 is past it and gets the invalid
    // index. Segment numbers follow the sorted order, so the segment given first, 6 to 7, is
    // number 2.
    EXPECT_THAT(segments, ::testing::ElementsAre(GAP, 0, 0, 1, GAP, GAP, 2, 2, GAP, IRANGE::SEGMENT_INDEX_INVALID));
    EXPECT_THAT(payloads, ::testing::ElementsAre(0, 10, 10, 20, 0, 0, 30, 30, 0, 0));
    EXPECT_THROW(range->get_segment(3), std::out_of_range);
}

TEST(Range, IsEmptyAfterSegmentsThatItRefused) {
    const std::vector<std::pair<std::vector<IRANGE::SEGMENT>, std::string>> cases = {
        {{{3, 2, 1}}, "Ill-defined segment: SEGMENT { m_start = 3 m_end = 2 m_payload = 1 }"},
        {{{0, 0, 0}, {5, 10, 1}}, "Ill-defined segment: SEGMENT { m_start = 5 m_end = 10 m_payload = 1 }"},
        {{{5, 9, 1}, {0, 5, 2}},
         "Overlapping segments SEGMENT { m_start = 0 m_end = 5 m_payload = 2 }, "
         "SEGMENT { m_start = 5 m_end = 9 m_payload = 1 }"},
    };
    const auto range = util_create_range();
    for (const auto& [segments, message] : cases) {
        // Starting from a good segment shows that a refused set also drops the old contents and
        // resets the maximum to 0.
        EXPECT_TRUE(range->set(9, {{0, 9, 4}}));
        EXPECT_EQ(printed(*range),
                  "RANGE {\n   m_max_value = 9\n   [0] = SEGMENT { m_start = 0 m_end = 9 m_payload = 4 }\n}");
        EXPECT_FALSE(range->set(9, segments));
        EXPECT_EQ(printed(*range),
                  "RANGE {\n   m_error.m_ok = false\n   m_error.m_message = " + message + "\n   m_max_value = 0\n}");
    }
}

}  // namespace
}  // namespace TESTING
