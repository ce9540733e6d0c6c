/*
 * Prints diagnostics on standard error and ends the process after an internal error.
 */
#include "util/util_error.h"

#include <cstdio>
#include <cstdlib>

namespace UTIL {
namespace {

// POSIX systems pass on only the low 8 bits, so a shell sees 255.
constexpr int INTERNAL_ERROR_EXIT_CODE = -1;

void report(const char* kind, const char* file, int line, std::string_view text) {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "%s %s:%d  %.*s \n", kind, file, line, static_cast<int>(text.size()), text.data());
}

}  // namespace

void internal_error(const char* file, int line, std::string_view text) {
    report("IE", file, line, text);
    std::exit(INTERNAL_ERROR_EXIT_CODE);
}

void warning(const char* file, int line, std::string_view text) {
    report("Warning", file, line, text);
}

void explain_failure(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace UTIL
