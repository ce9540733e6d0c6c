#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

/// Matches a text that holds these pieces one after the other. A pattern would not do: on Windows none spans lines.
inline auto has_in_order(std::vector<std::string> pieces) {
    return ::testing::Truly([pieces = std::move(pieces)](const std::string& text) {
        size_t position = 0;
        for (const std::string& piece : pieces) position = text.find(piece, position);
        return position != std::string::npos;
    });
}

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
