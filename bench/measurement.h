#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/// One figure, once for each repetition.
using SAMPLES = std::vector<double>;

struct PHASE {
    std::string name;
    SAMPLES milliseconds;
};

/// One use of the example host, as a whole process.
struct RUN {
    SAMPLES seconds;
    /// The time in units of the yardstick of the same repetition, on which a busy machine weighs alike.
    SAMPLES yardsticks;
    SAMPLES peak_bytes;
    /// As the library times them, in their order.
    std::vector<PHASE> phases;
};

struct MEASUREMENT {
    std::string device;
    uint64_t n_nodes = 0;
    uint64_t n_edges = 0;
    /// What `std::sort` takes for as many random 64-bit values as the device has edges.
    SAMPLES yardstick_seconds;
    RUN build;
    RUN build_and_store;
    RUN read_back;
};

/// Runs the `trnvek-host` that lies beside this program on the device in `folder`. Overwrites the file `database`.
MEASUREMENT measure(const std::string& device, const std::filesystem::path& folder,
                    const std::filesystem::path& database, int n_repetitions);
