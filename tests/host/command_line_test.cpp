#include <cstdlib>
#include <random>
#include <regex>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "files.h"
#include "sample_device.h"
#include "support/build.h"
#include "support/expectations.h"

namespace {

namespace fs = std::filesystem;
using namespace TESTING;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string contents(const fs::path& path) {
    return printed(open_file(path).rdbuf());
}

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// Runs the host program in a fresh folder, which holds a small device in "device".
class HostProgram : public ::testing::Test {
protected:
    HostProgram() {
        fs::create_directories(m_folder / "device");
        fs::current_path(m_folder);
        put("device/rtl.graph", device.rtl_graph);
        put("device/rtl.ann", device.rtl_annotations);
        put("device/blc.graph", device.blc_graph);
        put("device/blc.ann", device.blc_annotations);
    }

    ~HostProgram() override {
        fs::current_path(m_origin);
        fs::remove_all(m_folder);
    }

    /// Gives the exit code, and leaves what was printed in `out` and `err`.
    int run(const std::string& arguments, const std::string& input = "") {
        put("in", input);
        const std::string command = '"' + m_program.string() + "\" <in >out 2>err " + arguments;
#ifdef _WIN32
        // The shell drops the outermost quotes.
        const int exit_code = std::system(('"' + command + '"').c_str());
#else
        const int status = std::system(command.c_str());
        const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : status;
#endif
        out = std::regex_replace(contents("out"), std::regex("\r"), "");
        err = std::regex_replace(contents("err"), std::regex("\r"), "");
        return exit_code;
    }

    const DEVICE device = make_sample_device({5, 2});
    std::string out;
    std::string err;

private:
    const fs::path m_program = fs::absolute(TRNVEK_HOST_PROGRAM).make_preferred();
    const fs::path m_origin = fs::current_path();
    const fs::path m_folder = fs::temp_directory_path() / ("trnvek-test-" + std::to_string(std::random_device()()));
};

TEST_F(HostProgram, ShowsItsHelpAndItsTour) {
    EXPECT_EQ(run("build --help"), 0);
    EXPECT_THAT(out, AllOf(StartsWith("usage: trnvek-host"), HasSubstr("\n           node ID CATEGORY NAME X Y INDEX"),
                           HasSubstr(" 3 core routing\n"), HasSubstr(" 6 up and down\n")));

    EXPECT_EQ(run(""), 0);
    EXPECT_THAT(out, AllOf(StartsWith("floorplan: CHIP, 6 x 6 cells, 4 modules, 30 top-level blocks\n"),
                           HasSubstr(" 30 VIRTUAL)\n"), HasSubstr("read back"), HasSubstr(" back=in")));
    EXPECT_EQ(err, "");
}

TEST_F(HostProgram, WritesWhatTheLibraryGivesAndCountsIt) {
    const BUILD build(device, BUILD::WITH_DATABASE);
    const std::string graph = listing_of(*build.create_graph());
    const auto count = [&](const char* pattern) {
        const std::regex item(pattern);
        return printed(std::distance(std::sregex_iterator(graph.begin(), graph.end(), item), {}));
    };

    put("db", "an older database");
    EXPECT_EQ(run("build --translate db device --listing list"), 0);
    EXPECT_TRUE(contents("list") == listing_of(*build.floorplan) + graph);
    EXPECT_TRUE(contents("db") == stored(*build.translate));
    const std::string summary = out;
    EXPECT_THAT(summary, HasSubstr(": " + count("node ") + " nodes, " + count("edge ") + " edges ("));

    EXPECT_EQ(run("build device --timing"), 0);
    EXPECT_THAT(out, AllOf(StartsWith("read rtl graph takes"), HasSubstr(summary)));
}

// Track 0 of the tile in the corner runs east, and goes straight on in column 2. Nothing leads back.
TEST_F(HostProgram, SplitsEachPairInOneLine) {
    ASSERT_EQ(run("build device --translate db"), 0);
    EXPECT_EQ(run("split db", "H2:X0Y0Z0I0 H2:X2Y0Z0I0\nH2:X2Y0Z0I0 H2:X0Y0Z0I0\nH2:X0Y0Z0I0 H2:X2Y0Z0I999"), 0);
    EXPECT_EQ(out,
              "H2:X0Y0Z0I0 H2:X2Y0Z0I0 switch_x2_y0 /drive_east0 east2_mux 0 in0 front/pair0=in0 back=in0\n"
              "H2:X2Y0Z0I0 H2:X0Y0Z0I0 none\n"
              "H2:X0Y0Z0I0 H2:X2Y0Z0I999 none\n");
    EXPECT_EQ(err, "");
}

// Whatever a pair holds, it gets its answer, and the pairs after it are read.
TEST_F(HostProgram, AnswersEveryPairOfSplitsAndRefusesOnlyThoseThatAreNoPairOfGids) {
    ASSERT_EQ(run("build device --translate db"), 0);
    const char* no_gids[] = {
        "H2",           "H2:X0Y0",      "H2:X0Y0Z0I0I",         "H7:X0Y0Z0I0", "H2:X9Y0Z0I0",
        "H2:X0Y9Z0I0",  "H2:X0Y0Z99I0", "RAM_RE:X0Y0Z0I0",      "ZZ:X0Y0Z0I0", "H2:X0Y0Z0I131072",
        "H64:X0Y0Z0I0", ":X0Y0Z0I0",    "H2:X0Y0Z0I4294967296", "GID_INVALID", "H2:X0Y0Z0I0\x01",
    };
    std::string input;
    std::string refusals;
    for (const std::string text : no_gids) {
        input += "H2:X0Y0Z0I0 " + text + '\n';
        refusals += "trnvek-host: " + text + " is no GID of this database\n";
    }
    input += "\nH2:X0Y0Z0I0\nH2:X0Y0Z0I0 H2:X2Y0Z0I131071 H2:X9\n";
    refusals += "trnvek-host: H2:X0Y0Z0I0 has no destination\ntrnvek-host: H2:X9 has no destination\n";
    EXPECT_EQ(run("split db", input + "H2:X2Y0Z0I0 H2:X0Y0Z0I0"), 1);
    EXPECT_EQ(out, "H2:X0Y0Z0I0 H2:X2Y0Z0I131071 none\nH2:X2Y0Z0I0 H2:X0Y0Z0I0 none\n");
    EXPECT_EQ(err, refusals);
}

TEST_F(HostProgram, ReportsAMistakeInOneLine) {
    fs::copy("device", "partial");
    fs::remove("partial/blc.ann");
    const std::pair<const char*, std::string> mistakes[] = {
        {"bake", "unknown command bake; try --help"},
        {"build --fast", "unknown option --fast; try --help"},
        {"build --listing", "--listing needs a file; try --help"},
        {"build --translate --timing", "--translate needs a file; try --help"},
        {"build device device", "build takes one folder; try --help"},
        {"build absent", "there is no folder absent"},
        {"build partial", "cannot read " + (fs::path("partial") / "blc.ann").string()},
        {"build --listing device", "cannot write device"},
        {"build --translate absent/db", "cannot write absent/db"},
        {"split", "split takes one file; try --help"},
        {"split device", "cannot read device"},
#ifdef __linux__
        {"build --listing /dev/full", "cannot write /dev/full"},
        {"build >/dev/full", "cannot write to standard output"},
#endif
    };
    for (const auto& [arguments, error] : mistakes) {
        EXPECT_EQ(run(arguments), 1) << arguments;
        EXPECT_EQ(out, "") << arguments;
        EXPECT_EQ(err, "trnvek-host: " + error + "\n");
    }
}

TEST_F(HostProgram, KeepsAnExistingDatabaseWhenABuildOrAWriteFails) {
    fs::create_directory("kept");
    put("kept/db", "precious");

    EXPECT_EQ(run("build device --translate kept/db --listing absent/list"), 1);
    put("device/rtl.ann", "");
    EXPECT_EQ(run("build device --translate kept/db"), INTERNAL_ERROR_EXIT);
    EXPECT_THAT(err, HasSubstr("Failed read of RTL annotations"));
    EXPECT_THROW(replace_file("kept/db", [](std::ostream& file) { return !(file << "half" << std::flush); }),
                 std::runtime_error);

    EXPECT_EQ(contents("kept/db"), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator("kept"), {}), 1);
}

#ifndef _WIN32
TEST_F(HostProgram, ReplacesTheDatabaseBehindALinkAndNotTheLink) {
    put("db", "an older database");
    fs::create_symlink("db", "link");
    EXPECT_EQ(run("build device --translate link"), 0);
    EXPECT_TRUE(fs::is_symlink("link"));
    EXPECT_EQ(run("split db"), 0);
}
#endif

}  // namespace
