/*
 * Runs a function or a program in a forked child and brings back its output, wall time and peak
 * memory. run_program is run_function with a function that calls execv, so both share one path for
 * the pipe, the clock and failures. The parent reads the pipe to its end before it waits, because
 * a child with more output than the pipe holds would otherwise block forever.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include <absl/strings/str_join.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void check_call(bool succeeded, const std::string& what) {
    if (!succeeded) throw std::system_error(errno, std::generic_category(), what);
}

/// Ends without unwinding: the objects on the stack are the parent's to clean up.
[[noreturn]] void be_child(int output, const std::function<void()>& function) {
    try {
        // From here on the pipe receives what the function prints, and also what a program started
        // by execv writes, since descriptors outlive the exec.
        check_call(dup2(output, STDOUT_FILENO) >= 0, "dup2");
        check_call(std::freopen("/dev/null", "r", stdin) != nullptr, "/dev/null");
        function();
        std::_Exit(std::cout.flush() ? EXIT_SUCCESS : EXIT_FAILURE);
    } catch (const std::exception& error) {
        std::cerr << "trnvek-bench: " << error.what() << '\n';
        std::_Exit(EXIT_FAILURE);
    }
}

std::string read_to_end(int input) {
    std::string text;
    char buffer[4096];
    // read gives 0 once no process holds the write end any more, and that ends the loop; a
    // negative size throws.
    while (const ssize_t size = read(input, buffer, sizeof buffer)) {
        check_call(size > 0, "read");
        text.append(buffer, size);
    }
    return text;
}

}  // namespace

PROCESS_RESULT run_function(const std::string& name, const std::function<void()>& function) {
    // The child would print again whatever is still buffered.
    std::cout.flush();
    int ends[2];
    check_call(pipe(ends) == 0, "pipe");
    const auto [read_end, write_end] = ends;

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    check_call(child >= 0, "fork");
    if (child == 0) be_child(write_end, function);

    PROCESS_RESULT result;
    // As long as the parent kept its own copy of the write end, read_to_end would not see the end
    // of the output.
    close(write_end);
    result.output = read_to_end(read_end);
    close(read_end);

    int status = 0;
    rusage usage{};
    check_call(wait4(child, &status, 0, &usage) == child, "wait4");
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux counts ru_maxrss in units of 1024 bytes.
    result.peak_bytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    // This is the raw wait status, so an exit code other than 0 and death by a signal both count
    // as failure.
    if (status != 0) throw std::runtime_error(name + " failed\n" + result.output);
    return result;
}

PROCESS_RESULT run_program(std::vector<std::string> command) {
    std::vector<char*> argv;
    // The pointers lead into `command`, so its strings must stay unchanged until the child has
    // called execv.
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    // execv returns only if it fails; the exception then ends in be_child, which prints it and
    // exits with a failure.
    return run_function(absl::StrJoin(command, " "), [&] { check_call(execv(argv[0], argv.data()) == 0, command[0]); });
}
