/*
 * The command line of the example host: without arguments it runs the tour, and otherwise build or
 * split. build feeds a device to the API, makes the floorplan and the routing graph, and writes
 * the files that its options ask for. split loads a translate database and answers pairs of GIDs
 * from standard input. The two meet only in that file, which both handle as PB_BIN. An exception
 * ends the command and gives exit code 1, but a pair that split refuses with std::invalid_argument
 * is reported and passed over.
 */
#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <trnvek/trnvek.h>

#include "files.h"
#include "listing.h"
#include "sample_device.h"
#include "split.h"
#include "tour.h"

namespace {

constexpr const char* HELP = R"(usage: trnvek-host
       trnvek-host build [DEVICE_FOLDER] [--listing FILE] [--translate FILE] [--timing]
       trnvek-host split TRANSLATE_FILE

Without a command, takes a sample device down the whole road and prints a line about each step.

build  Makes the floorplan and the routing graph of the device whose rtl.graph, rtl.ann, blc.graph and blc.ann are
       in DEVICE_FOLDER, or of the sample device, and prints a summary. Nodes are numbered 0, 1, 2 as they arrive.
         --listing FILE     also writes every module, node and edge as text, one to a line:
           grid NX NY
           module LOGICAL_NAME LOGICAL_IMPL WIDTH HEIGHT PHYS_WIDTH PHYS_HEIGHT       then its ports and instances
           port NAME DIRECTION IS_ROUTE_TYPE_NORMAL
           instance NAME LOGICAL_NAME LOGICAL_IMPL X Y INDEX PHYS_X PHYS_Y UID        - for no uid
           node ID CATEGORY NAME X Y INDEX RE_INDEX DIRECTION LENGTH CLIPPED_LENGTH MODULE PORT LOGICAL_PORT
                PORT_DIRECTION
           edges KIND                                                                 CRF, FCD, BLC, then VIRTUAL
           edge FROM TO IS_TRACED
             CATEGORY            0 atom port, 1 block port, 2 element inside a block, 3 core routing
             DIRECTION of a node 0 none, 1 left, 2 right, 3 up, 4 down, 5 left and right, 6 up and down
             DIRECTION of a port 0 input, 1 output, 2 both ways
             NAME of a node      its type in category 3, its atom's logical name in 0, its block's otherwise
             flags               0 or 1
         --translate FILE   also fills a translate database, and stores it
         --timing           prints the milliseconds of each phase

split  Reads a stored translate database, then pairs of GIDs from standard input, such as
       "H2:X0Y0Z0I0 V4:X2Y0Z0I1", one pair to a line. Prints for each pair the mux that joins the two, and its
       settings:
         SOURCE DESTINATION UID MUX_PATH MUX_NAME PATH_INDEX INPUT_PORT [SUBPATH=VALUE ...]
         SOURCE DESTINATION none
       A GID is TYPE:X<column>Y<row>Z<place>I<index>, and docs/formats.md tells how a build makes each part. UID
       names the routing block that holds the mux: its uid, or else MODULE_rROW_cCOLUMN. A text that is no GID of the
       database, and a source without a destination on its line, get a message on standard error instead, and make
       the exit code 1 once every pair is answered.
)";

using ARGUMENTS = std::vector<std::string>;

// An empty optional means that the argument was not given: no folder selects the sample device,
// and no file name means that nothing is written.
struct BUILD_OPTIONS {
    std::optional<std::string> folder;
    std::optional<std::string> listing;
    std::optional<std::string> translate;
    bool timing = false;
};

std::invalid_argument usage_error(const std::string& problem) {
    return std::invalid_argument(problem + "; try --help");
}

// A lone "-" counts as an option too, so it is refused both as a folder and as a file. Empty text
// does not, and is tested first because it has no first character to compare.
bool is_option(const std::string& argument) {
    return !argument.empty() && argument[0] == '-';
}

// A second --listing or --translate replaces the file of the first, while a second folder is an
// error.
BUILD_OPTIONS parse_build_options(const ARGUMENTS& arguments) {
    BUILD_OPTIONS options;
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string& argument = *next++;
        if (argument == "--listing" || argument == "--translate") {
            // Refuses a following option as a file name, so that `--listing --timing` is an error
            // and does not write a file called --timing. A file whose name starts with a dash can
            // still be given as ./-name.
            if (next == arguments.end() || next->empty() || is_option(*next)) {
                throw usage_error(argument + " needs a file");
            }
            (argument == "--listing" ? options.listing : options.translate) = *next++;
        } else if (argument == "--timing") {
            options.timing = true;
        } else if (is_option(argument)) {
            throw usage_error("unknown option " + argument);
        } else if (options.folder) {
            throw usage_error("build takes one folder");
        } else {
            options.folder = argument;
        }
    }
    return options;
}

void build(const BUILD_OPTIONS& options) {
    // The API object owns the database from here on.
    VEK::ITRANSLATE* translate = options.translate ? vek_create_translate() : nullptr;
    // `translate` stays a plain pointer beside its owner, so it may be used only while `api`
    // lives, which here is until the end of the function.
    const std::unique_ptr<VEK::API> api(vek_create(nullptr, translate, options.timing));
    if (options.folder) {
        read_device(*api, *options.folder);
    } else {
        read_device(*api, make_sample_device());
    }

    // Locals are destroyed in reverse order, so the graph and the floorplan go before the API
    // object that made them.
    const std::unique_ptr<VEK::FLOORPLAN> floorplan(api->create_floorplan());
    const std::unique_ptr<VEK::ROUTING_GRAPH> graph(api->create_routing_graph());
    GRAPH_COUNTER counts;
    if (options.listing) {
        // The graph is generated inside the callback because the lister writes to a stream that
        // exists only during that call.
        write_file(*options.listing, [&](std::ostream& out) {
            list_floorplan(out, *floorplan);
            GRAPH_LISTER lister(out);
            graph->generate(lister);
            // Copies only the GRAPH_COUNTER part of the lister, which spares generating the graph
            // a second time for the summary.
            counts = lister;
            // Stream errors need no check here, since write_file closes the file and tests its
            // state afterwards.
            return true;
        });
    } else {
        graph->generate(counts);
    }

    if (translate != nullptr) {
        // The result of the library's write decides whether the new file takes its place: on
        // false, replace_file throws and an earlier regular file keeps its contents.
        replace_file(*options.translate,
                     [&](std::ostream& out) { return translate->write(out, UTIL::ISERIALIZABLE::PB_BIN); });
    }
    // Comes last, so a summary on standard output means that the files asked for have been
    // written.
    print_summary(std::cout, *floorplan, counts);
}

// Splits at any run of white space, so tabs and a trailing carriage return vanish, and a blank
// line gives no words.
std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

/// Answers every pair of every line, and false if it refused one of them.
bool split(const ARGUMENTS& arguments) {
    if (arguments.size() != 1 || is_option(arguments[0])) throw usage_error("split takes one file");
    std::ifstream file = open_file(arguments[0]);
    const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
    translate->read(file, UTIL::ISERIALIZABLE::PB_BIN);

    EDGE_SPLITTER splitter(*translate);
    bool all_split = true;
    // Also stops once standard output has failed, since further answers would be lost; the flush
    // in main then reports the failure.
    for (std::string line; std::getline(std::cin, line) && std::cout;) {
        const std::vector<std::string> gids = words_of(line);
        // Goes from pair to pair: with five words the pairs start at 0 and 2, and the word at 4 is
        // left over and refused for want of a destination.
        for (size_t source = 0; source < gids.size(); source += 2) {
            try {
                if (source + 1 == gids.size()) throw std::invalid_argument(gids[source] + " has no destination");
                // If the splitter throws, nothing of this line has been printed yet, so a refused
                // pair leaves no trace among the answers.
                std::cout << splitter.split(gids[source], gids[source + 1]) << '\n';
            } catch (const std::invalid_argument& error) {
                // Only std::invalid_argument lets the loop go on to the next pair; another
                // exception ends the whole command in main.
                std::cerr << "trnvek-host: " << error.what() << '\n';
                all_split = false;
            }
        }
    }
    return all_split;
}

/// False if a command did only part of its work, and said why on standard error.
bool run(const ARGUMENTS& arguments) {
    if (arguments.empty()) {
        tour();
        return true;
    }

    const std::string& command = arguments[0];
    // Skipping the first argument is possible because the empty list has been dealt with above.
    const ARGUMENTS rest(arguments.begin() + 1, arguments.end());
    // --help wins wherever it stands, so `build --listing --help` prints the text and builds
    // nothing.
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
        std::cout << HELP;
    } else if (command == "build") {
        build(parse_build_options(rest));
    } else if (command == "split") {
        return split(rest);
    } else {
        throw usage_error("unknown command " + command);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const bool complete = run(ARGUMENTS(argv + 1, argv + argc));
        // Answers may still sit in the buffer here, so an error in writing them has to be found
        // before the exit code is chosen.
        if (!std::cout.flush()) throw std::runtime_error("cannot write to standard output");
        return complete ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "trnvek-host: " << error.what() << '\n';
        return 1;
    }
}
