#pragma once

#include <string_view>

#include <absl/base/attributes.h>
#include <absl/base/optimization.h>
#include <absl/strings/str_format.h>

/// Internal errors print "IE file:line  text" on standard error and end the process with exit code -1, in every build.

/// Fails with the condition as it is written.
#define TRN_CHECK(condition) TRN_CHECK_TEXT(condition, #condition)

/// Fails with `text`, which is evaluated only then.
#define TRN_CHECK_TEXT(condition, text) \
    (ABSL_PREDICT_TRUE(condition) ? void() : ::UTIL::internal_error(__FILE__, __LINE__, text))

/// Fail with "pointer != NULL" and "pointer == NULL".
#define TRN_CHECK_NOT_NULL(pointer) TRN_CHECK_TEXT((pointer) != nullptr, #pointer " != NULL")
#define TRN_CHECK_NULL(pointer) TRN_CHECK_TEXT((pointer) == nullptr, #pointer " == NULL")

/// Fails with a printf-style message whose arguments are checked at compile time.
#define TRN_FAIL(...) ::UTIL::internal_error(__FILE__, __LINE__, ::absl::StrFormat(__VA_ARGS__))

/// Prints "Warning file:line  text" on standard error and goes on.
#define TRN_WARN(...) ::UTIL::warning(__FILE__, __LINE__, ::absl::StrFormat(__VA_ARGS__))

namespace UTIL {

[[noreturn]] ABSL_ATTRIBUTE_COLD void internal_error(const char* file, int line, std::string_view text);

ABSL_ATTRIBUTE_COLD void warning(const char* file, int line, std::string_view text);

/// Prints `text` as a line of its own on standard error, to say what the internal error after it leaves unsaid.
ABSL_ATTRIBUTE_COLD void explain_failure(std::string_view text);

}  // namespace UTIL
