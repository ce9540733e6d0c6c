#include "util/util_error.h"

#include "support/expectations.h"

namespace {

TEST(InternalError, NamesItsPlaceAndTextAndEndsTheProcess) {
    const int answer = 41;
    EXPECT_INTERNAL_ERROR(TRN_CHECK(answer == 42), "tests/util/util_error_test.cpp:9  answer == 42 ");
    EXPECT_INTERNAL_ERROR(TRN_CHECK_TEXT(answer == 42, "no answer"), "  no answer ");
    EXPECT_INTERNAL_ERROR(TRN_FAIL("%d is not %s", answer, "it"), "  41 is not it ");
}

}  // namespace
