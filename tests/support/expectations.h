#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

/// Expects `statement` to end the process with the internal-error line, whose text holds `text` (not a pattern).
#define EXPECT_INTERNAL_ERROR(statement, text)                                        \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(::TESTING::INTERNAL_ERROR_EXIT), \
                ::testing::AllOf(::testing::HasSubstr("IE "), ::testing::HasSubstr(text)))

namespace TESTING {

#ifdef _WIN32
constexpr int INTERNAL_ERROR_EXIT = -1;
#else
constexpr int INTERNAL_ERROR_EXIT = 255;
#endif

/// What `value` writes to a stream.
template <class T>
std::string printed(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

/// What `action` writes to `std::cout`.
template <class ACTION>
std::string output_of(ACTION&& action) {
    struct REDIRECTION {
        std::streambuf* original;
        ~REDIRECTION() { std::cout.rdbuf(original); }
    };
    std::ostringstream out;
    const REDIRECTION redirection{std::cout.rdbuf(out.rdbuf())};
    action();
    return out.str();
}

}  // namespace TESTING
