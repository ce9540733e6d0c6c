#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// Work in a child process, with nothing on its standard input. Both functions throw if the child fails.
///
/// A child's peak memory starts at what its parent holds, so the benchmark leaves all large work to children.

struct PROCESS_RESULT {
    std::string output;
    /// By the clock on the wall, from the start of the process to its end.
    double seconds = 0;
    uint64_t peak_bytes = 0;
};

/// `name` words the exception.
PROCESS_RESULT run_function(const std::string& name, const std::function<void()>& function);

/// `command` is the path of a program, and then its arguments.
PROCESS_RESULT run_program(std::vector<std::string> command);
