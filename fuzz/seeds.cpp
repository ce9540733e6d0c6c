// Writes the inputs from which the fuzzers start, into a folder for each below the one that is given.

#include <iostream>
#include <random>
#include <sstream>

#include "files.h"
#include "harness/build.h"
#include "harness/small_device.h"
#include "harness/texts.h"
#include "sample_device.h"

namespace {

constexpr int N_NETLIST_SEEDS = 64;
// The netlist fuzzer draws its choices from these bytes; once they run out, it gets the lowest
// value of each range.
constexpr size_t NETLIST_SEED_BYTES = 500;

void write_seed(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The bytes may contain zeros; a std::string is written at its full length regardless.
    write_file(path, [&](std::ostream& out) { return !(out << bytes).fail(); });
}

std::string in_text_form(const std::string& database) {
    std::istringstream in(database);
    std::ostringstream out;
    HARNESS::attempt_alone([&] {
        const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
        return translate->read(in, UTIL::ISERIALIZABLE::PB_BIN) && translate->write(out, UTIL::ISERIALIZABLE::PB_TXT);
    });
    return out.str();
}

/// Returns the device's database.
std::string write_device_seeds(const std::filesystem::path& folder, const std::string& name, const DEVICE& device) {
    HARNESS::BUILD_RESULT built;
    const HARNESS::OUTCOME outcome = HARNESS::build(device, HARNESS::TRANSLATE::WITH, &built);
    // Throws before anything is written, so a device that no longer builds stops the program
    // instead of leaving a useless seed.
    HARNESS::require(outcome.succeeded(), "a seed builds, but: " + outcome.text);
    write_seed(folder / "build" / name, HARNESS::join_files(device));
    write_seed(folder / "translate" / name, built.database);
    return built.database;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: trnvek-fuzz-seeds FOLDER\n";
        return 1;
    }
    const std::filesystem::path folder = argv[1];

    SAMPLE_SHAPE shape;
    // One of each keeps the seed small, as small inputs run and mutate faster.
    shape.columns = shape.tracks = shape.cells = 1;
    shape.rows = 3;
    write_device_seeds(folder, "sample", make_sample_device(shape));
    const std::string database = write_device_seeds(folder, "small", HARNESS::SMALL_DEVICE().write());
    write_seed(folder / "translate" / "small_as_text", in_text_form(database));

    // The first byte of a text seed is the index of its kind in text_inputs, counted from 0. It is
    // a char, so that adding it to the sample puts one byte in front.
    char kind = 0;
    for (const HARNESS::TEXT_INPUT& input : HARNESS::text_inputs()) {
        write_seed(folder / "text" / input.name, kind++ + input.sample);
    }

    // Default seeded, so each run writes the same netlist seeds.
    std::minstd_rand random;
    for (int seed = 0; seed < N_NETLIST_SEEDS; ++seed) {
        std::string choices(NETLIST_SEED_BYTES, 0);
        for (char& choice : choices) choice = static_cast<char>(random());
        write_seed(folder / "netlist" / std::to_string(seed), choices);
    }
}
