/*
 * Turns child processes into figures. Each repetition runs the host three times and a sort once:
 * the edge count in the output of the first run sets the size of the sort, and the time of that
 * sort then scales all three runs. Their order matters, since the last run reads the database that
 * the one before it wrote. Phase times are picked out of the text that the host prints.
 */
#include "measurement.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <regex>
#include <stdexcept>

#include "process.h"

namespace fs = std::filesystem;

namespace {

double time_yardstick(uint64_t n_values) {
    const PROCESS_RESULT result = run_function("the yardstick", [n_values] {
        std::vector<uint64_t> values(n_values);
        // A generator made without a seed starts from a fixed one, so equal sizes sort equal
        // values. Filling the vector stays outside the timed part.
        std::generate(values.begin(), values.end(), std::mt19937_64());
        const auto start = std::chrono::steady_clock::now();
        std::sort(values.begin(), values.end());
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // With a value in the output, the compiler cannot drop the sort.
        std::cout << elapsed.count() << ' ' << values[n_values / 2];
    });
    return std::stod(result.output);
}

void read_counts(const std::string& output, MEASUREMENT& measurement) {
    // The edge count must start with 1 to 9, so a graph with 0 edges does not match and throws.
    // The yardstick indexes the middle value and the report divides by the count, so both need at
    // least one edge.
    static const std::regex summary(R"(routing graph: (\d+) nodes, ([1-9]\d*) edges)");
    std::smatch match;
    if (!std::regex_search(output, match, summary)) throw std::runtime_error(measurement.device + " has no edges");
    measurement.n_nodes = std::stoull(match[1]);
    measurement.n_edges = std::stoull(match[2]);
}

void add_phases(const std::string& output, std::vector<PHASE>& phases) {
    // The dot does not match a line break, so a name stays within its line: "Foo takes: 12" gives
    // the phase Foo and 12 milliseconds.
    static const std::regex timer_line(R"((.+) takes[: ]+(\d+)\n)");
    size_t position = 0;
    for (std::sregex_iterator line(output.begin(), output.end(), timer_line), end; line != end; ++line, ++position) {
        // Phases are matched by position, not by name, so two of the same name stay apart. The
        // first repetition makes the entries and later ones add to them, which relies on the same
        // phases coming in the same order each time.
        if (position == phases.size()) phases.push_back({line->str(1), {}});
        phases[position].milliseconds.push_back(std::stod(line->str(2)));
    }
}

void add_repetition(const PROCESS_RESULT& result, double yardstick_seconds, RUN& run) {
    run.seconds.push_back(result.seconds);
    // A run of 6 seconds beside a sort of 1.5 seconds counts as 4 yardsticks.
    run.yardsticks.push_back(result.seconds / yardstick_seconds);
    run.peak_bytes.push_back(static_cast<double>(result.peak_bytes));
    add_phases(result.output, run.phases);
}

}  // namespace

MEASUREMENT measure(const std::string& device, const fs::path& folder, const fs::path& database, int n_repetitions) {
    // The link leads to the running executable whatever the current folder is; only the last part
    // of its path is replaced.
    const std::string host = fs::read_symlink("/proc/self/exe").replace_filename("trnvek-host");
    MEASUREMENT measurement;
    measurement.device = device;
    for (int i = 0; i < n_repetitions; ++i) {
        const PROCESS_RESULT build = run_program({host, "build", folder, "--timing"});
        read_counts(build.output, measurement);
        const double yardstick = time_yardstick(measurement.n_edges);
        measurement.yardstick_seconds.push_back(yardstick);
        add_repetition(build, yardstick, measurement.build);

        // Or the host would be charged for freeing the blocks of the last one.
        fs::remove(database);
        add_repetition(run_program({host, "build", folder, "--timing", "--translate", database}), yardstick,
                       measurement.build_and_store);
        // The child finds nothing on its standard input, so split has no pairs to answer and the
        // run measures the reading alone.
        add_repetition(run_program({host, "split", database}), yardstick, measurement.read_back);
    }
    return measurement;
}
