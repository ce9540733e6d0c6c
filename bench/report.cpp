/*
 * Formats measurements as two text tables in which each figure is the median of the repetitions.
 * The first has a block of lines for each device under a heading printed once, and the second sets
 * the phases of all devices side by side. Column widths stand in the format strings of both
 * headings and rows, so they have to be changed together.
 */
#include "report.h"

#include <algorithm>
#include <ostream>

#include <absl/strings/str_format.h>

namespace {

// Sorts a copy, so the samples of the caller stay in the order of the repetitions. Needs at least
// one sample.
double median(SAMPLES samples) {
    std::sort(samples.begin(), samples.end());
    // With 3 samples both indices are 1, the middle one; with 4 they are 1 and 2, whose mean is
    // taken.
    return (samples[(samples.size() - 1) / 2] + samples[samples.size() / 2]) / 2;
}

void print_time(std::ostream& out, const char* name, const SAMPLES& seconds, double n_edges) {
    // A median of 2 seconds over 40 million edges prints as 50.0 ns per edge.
    out << absl::StrFormat("  %-20s%9.3f%10.1f", name, median(seconds), median(seconds) * 1e9 / n_edges);
}

void print_run(std::ostream& out, const char* name, const RUN& run, double n_edges) {
    print_time(out, name, run.seconds, n_edges);
    const double peak_bytes = median(run.peak_bytes);
    out << absl::StrFormat("%12.2f%10.1f%12.1f\n", median(run.yardsticks), peak_bytes / 1e6, peak_bytes / n_edges);
}

/// "-" for a phase that the run does not have.
std::string phase_time(const RUN& run, const std::string& name) {
    for (const PHASE& phase : run.phases) {
        if (phase.name == name) return absl::StrFormat("%.0f", median(phase.milliseconds));
    }
    return "-";
}

void print_cell(std::ostream& out, const MEASUREMENT& column, const std::string& text) {
    // The heading and the cells of a column take their width from the same label, so they line up
    // even under a folder name longer than 11 characters.
    out << absl::StrFormat("  %*s", std::max(11, static_cast<int>(column.device.size())), text);
}

}  // namespace

void print_runs_heading(std::ostream& out) {
    // The first width covers what print_time puts before the end of its seconds: 2 blanks, 20 for
    // the name and 9 for the number.
    out << absl::StrFormat("%31s%10s%12s%10s%12s\n", "seconds", "ns/edge", "yardsticks", "peak MB", "bytes/edge");
}

void print_runs(std::ostream& out, const MEASUREMENT& measurement) {
    const auto n_edges = static_cast<double>(measurement.n_edges);
    out << measurement.device << ": " << measurement.n_nodes << " nodes, " << measurement.n_edges << " edges\n";
    print_time(out, "yardstick", measurement.yardstick_seconds, n_edges);
    out << '\n';
    print_run(out, "build", measurement.build, n_edges);
    print_run(out, "build --translate", measurement.build_and_store, n_edges);
    print_run(out, "split", measurement.read_back, n_edges);
}

void print_phases(std::ostream& out, const std::vector<MEASUREMENT>& measurements) {
    out << absl::StrFormat("\n%-33s", "ms, without / with --translate");
    for (const MEASUREMENT& column : measurements) print_cell(out, column, column.device);
    out << '\n';

    // The run with --translate on the first device decides the rows and their order. A phase found
    // only with --translate shows as "- / 15".
    for (const PHASE& phase : measurements.front().build_and_store.phases) {
        out << absl::StrFormat("  %-31s", phase.name);
        for (const MEASUREMENT& column : measurements) {
            print_cell(out, column,
                       phase_time(column.build, phase.name) + " / " + phase_time(column.build_and_store, phase.name));
        }
        out << '\n';
    }
}
