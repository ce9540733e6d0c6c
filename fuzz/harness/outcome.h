#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

#include <absl/functional/function_ref.h>

/// The programs that feed the library bad input are linked with a definition of `UTIL::internal_error` that throws, so
/// that one process can see any number of refusals.

namespace HARNESS {

/// The ways in which the library may answer any input.
struct OUTCOME {
    enum KIND { SUCCESS, RETURNED_FALSE, INTERNAL_ERROR, OUT_OF_RANGE };

    KIND kind = SUCCESS;
    /// The words of the error.
    std::string text;

    bool succeeded() const { return kind == SUCCESS; }
};

std::ostream& operator<<(std::ostream& out, const OUTCOME& outcome);

/// Runs `action` with standard output and protobuf's log silenced. An exception that is no outcome passes through.
OUTCOME attempt(absl::FunctionRef<bool()> action);

/// Like `attempt`, for an action that leaves no object of the library behind: frees the symbol tables that it took.
OUTCOME attempt_alone(absl::FunctionRef<bool()> action);

/// For what the library must do whatever its input. The exception fails a test, and is a finding to a fuzzer.
inline void require(bool condition, const std::string& promise) {
    if (!condition) throw std::runtime_error("broken promise: " + promise);
}

}  // namespace HARNESS
