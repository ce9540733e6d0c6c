/*
 * Times trnvek-host on a list of devices and prints the figures as tables. All arguments are
 * checked before the first measurement, so a typo at the end of the command line costs no waiting.
 * Each device then goes through measure_device, which hands measure a folder of input files: the
 * device's own, or a temporary one filled from a generated sample. The table of runs grows device
 * by device, while the phase table has to wait for all of them, since the devices are its columns.
 * A failure travels as an exception to main and becomes a message and exit code 1.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <absl/strings/numbers.h>
#include <absl/strings/strip.h>

#include "files.h"
#include "measurement.h"
#include "process.h"
#include "report.h"
#include "sample_device.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* HELP = R"(usage: trnvek-bench [--repeat N] [DEVICE ...]

Times three whole runs of trnvek-host on each device, each in a process of its own that reads its input from files:
  build               makes the floorplan and the routing graph
  build --translate   also fills the translate database, and writes it to a temporary file
  split               reads that file back

The yardstick is std::sort of as many random 64-bit values as the device has edges. Every figure is the median of N
repetitions, 3 by default. The phase "VEK" is the life of the API object, and so includes all others.

A DEVICE is one of these; the default is sample:25 sample:50 sample:100 flat:15 flat:30.
  sample:SIDE   the sample device with SIDE by SIDE tiles
  flat:SIDE     the same with a module for each tile, so that nothing can be replayed
  FOLDER        holds rtl.graph, rtl.ann, blc.graph and blc.ann
)";

using ARGUMENTS = std::vector<std::string>;

struct OPTIONS {
    int n_repetitions = 3;
    std::vector<std::string> devices;
};

// Owns a folder and all that is put in it, from construction to destruction. It cannot be copied,
// because two owners would remove the same folder.
class TEMPORARY_FOLDER {
public:
    TEMPORARY_FOLDER() {
        // mkdtemp overwrites the six X in place, so the name has to be a string of its own, and
        // goes to m_path only afterwards.
        std::string name = fs::temp_directory_path() / "trnvek-bench-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make the folder " + name);
        m_path = name;
    }
    TEMPORARY_FOLDER(const TEMPORARY_FOLDER&) = delete;
    TEMPORARY_FOLDER& operator=(const TEMPORARY_FOLDER&) = delete;
    ~TEMPORARY_FOLDER() {
        // The overload with an error code does not throw when a file cannot be removed; an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    const fs::path& get_path() const { return m_path; }

private:
    fs::path m_path;
};

// SimpleAtoi refuses empty text, trailing letters and values beyond an int, and the second test
// refuses the rest: "", "3x", "0" and "-3" all throw.
int parse_count(absl::string_view text) {
    int count = 0;
    if (absl::SimpleAtoi(text, &count) && count > 0) return count;
    throw std::invalid_argument('"' + std::string(text) + "\" is no positive number; try --help");
}

/// Nothing for a device that is not a sample.
std::optional<SAMPLE_SHAPE> parse_shape(absl::string_view device) {
    SAMPLE_SHAPE shape;
    // ConsumePrefix cuts a matching prefix off `device`, so that only the side is left for
    // parse_count: flat:15 gives flat = true and 15 by 15 tiles.
    shape.flat = absl::ConsumePrefix(&device, "flat:");
    // Only a text without either prefix counts as no sample. A known prefix with a bad side, such
    // as sample:x, throws below and is not tried as a folder.
    if (!shape.flat && !absl::ConsumePrefix(&device, "sample:")) return std::nullopt;
    shape.columns = shape.rows = parse_count(device);
    shape.sector_size = 16;
    shape.tracks = 32;
    shape.cells = 10;
    return shape;
}

OPTIONS parse_options(const ARGUMENTS& arguments) {
    OPTIONS options;
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string& argument = *next++;
        if (argument == "--repeat") {
            // A --repeat at the very end is passed on as empty text, which parse_count refuses, so
            // the end iterator is not dereferenced.
            options.n_repetitions = parse_count(next == arguments.end() ? "" : *next++);
        } else if (parse_shape(argument) || fs::is_directory(argument)) {
            options.devices.push_back(argument);
        } else {
            throw std::invalid_argument(argument + " is neither an option nor a device; try --help");
        }
    }
    if (options.devices.empty()) options.devices = {"sample:25", "sample:50", "sample:100", "flat:15", "flat:30"};
    return options;
}

void store_device(const DEVICE& device, const fs::path& folder) {
    const auto store = [&](const char* name, const std::string& bytes) {
        // A stream that has gone bad makes this return false, which write_file turns into an
        // exception.
        write_file(folder / name, [&](std::ostream& out) { return (out << bytes).good(); });
    };
    store("rtl.graph", device.rtl_graph);
    store("rtl.ann", device.rtl_annotations);
    store("blc.graph", device.blc_graph);
    store("blc.ann", device.blc_annotations);
}

MEASUREMENT measure_device(const std::string& device, int n_repetitions) {
    // Lives until the measurement has been made, since it holds the database and, for a sample,
    // the input files as well.
    const TEMPORARY_FOLDER scratch;
    const fs::path database = scratch.get_path() / "translate";
    if (const std::optional<SAMPLE_SHAPE> shape = parse_shape(device)) {
        run_function("making " + device, [&] { store_device(make_sample_device(*shape), scratch.get_path()); });
        return measure(device, scratch.get_path(), database, n_repetitions);
    }
    // Makes the path absolute and drops a trailing slash, so that data/big/ is labelled "big";
    // filename alone would give an empty label.
    const fs::path folder = fs::canonical(device);
    return measure(folder.filename(), folder, database, n_repetitions);
}

void run(const ARGUMENTS& arguments) {
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
        std::cout << HELP;
        return;
    }
    const OPTIONS options = parse_options(arguments);
    std::vector<MEASUREMENT> measurements;
    print_runs_heading(std::cout);
    for (const std::string& device : options.devices) {
        measurements.push_back(measure_device(device, options.n_repetitions));
        print_runs(std::cout, measurements.back());
    }
    // Reads the first measurement without a check, which works because parse_options leaves at
    // least one device.
    print_phases(std::cout, measurements);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        run(ARGUMENTS(argv + 1, argv + argc));
        // A write error may show only when the buffer is emptied, so the flush has to come before
        // the exit code is settled.
        if (!std::cout.flush()) throw std::runtime_error("cannot write to standard output");
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "trnvek-bench: " << error.what() << '\n';
        return 1;
    }
}
