/*
 * Feeds the build with files that parse but contradict themselves, and checks that each ends in
 * the expected way: a particular internal error, an exception, a return of false, or a normal
 * build. Some lies are told in the netlists of a SMALL_DEVICE before it is written; those that
 * concern raw indexes are put into the written files by edit_graph() and edit_record(). Other
 * tests probe limits from both sides, on node counts, depth and routes, and watch that large
 * inputs stay cheap. The last ones rename a module to the name of another, and tell harmless cases
 * from harmful ones.
 */
#include <algorithm>
#include <functional>
#include <sstream>

#include <absl/strings/str_cat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <trnvek/pb/ann.pb.h>
#include <trnvek/pb/nodemap.pb.h>

#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_stream_rw.h"
#include "harness/build.h"
#include "harness/database.h"
#include "harness/records.h"
#include "harness/small_device.h"
#include "util/util_hierarchy.h"

// Input that parses, but says what cannot be.

namespace HARNESS {
namespace {

using ::testing::HasSubstr;
using TYPE = PB::MUX_DESCRIPTION;

constexpr int BINARY = UTIL::ISERIALIZABLE::PB_BIN;

/// In the place of the words of an internal error, these stand for two other outcomes.
constexpr const char* BUILDS = "success";
constexpr const char* THROWS = "std::out_of_range";

// The two special outcomes are compared by their text. Anything else must be an internal error
// whose message contains the words, so a fragment is enough.
void expect_outcome(const OUTCOME& outcome, const std::string& words) {
    if (words == BUILDS || words == THROWS) {
        EXPECT_EQ(outcome.kind, words == BUILDS ? OUTCOME::SUCCESS : OUTCOME::OUT_OF_RANGE) << outcome;
    } else {
        EXPECT_EQ(outcome.kind, OUTCOME::INTERNAL_ERROR) << outcome;
        EXPECT_THAT(outcome.text, HasSubstr(words));
    }
}

// Builds the untouched small device in the same mode and compares nodes and edges, so that a
// change to the small device itself needs no new numbers here.
void expect_graph_of_small_device(const DEVICE& device, TRANSLATE translate) {
    BUILD_RESULT expected;
    BUILD_RESULT built;
    build(SMALL_DEVICE().write(), translate, &expected);
    const OUTCOME outcome = build(device, translate, &built);
    ASSERT_TRUE(outcome.succeeded()) << outcome;
    EXPECT_EQ(built.graph.nodes, expected.graph.nodes);
    EXPECT_EQ(built.graph.edges, expected.graph.edges);
}

// The file is replaced only after reading and writing have both succeeded. A failed assertion
// leaves this function with the file unchanged, and the caller carries on.
void edit_graph(std::string& file, const std::function<void(PB::H2V::GRAPH&)>& edit) {
    PB::H2V::GRAPH graph;
    std::istringstream in(file);
    std::ostringstream out;
    ASSERT_TRUE(h2v_create_stream_rw()->read(in, &graph, BINARY));
    edit(graph);
    ASSERT_TRUE(h2v_create_stream_rw()->write(graph, out, BINARY));
    file = out.str();
}

/// Edits the first record of that type that `edit` takes.
template <class MESSAGE>
void edit_record(std::string& file, const std::function<bool(MESSAGE&)>& edit) {
    RECORDS records = split_records(file);
    for (std::string& record : records) {
        MESSAGE message;
        // The stream does not say which type a record has, and bytes of one type often parse as
        // another. So `edit` has to recognise the right record by its content and return false for
        // others; what it did to the message by then is dropped with the message.
        if (!message.ParsePartialFromString(record) || !edit(message)) continue;
        record = message.SerializePartialAsString();
        file = join_records(records);
        return;
    }
    FAIL() << "no such record";
}

TEST(Lies, IndexesInAGraph) {
    // The body of the block in the BLC graph, which has five ports, five nets and two instances.
    using BODY = PB::H2V::MODULE_BODY;
    // The indexes lie just outside their range. With three modules, five nets, five ports and two
    // instances, the first invalid numbers are 3, 5, 5 and 2, which catches a check that is off by
    // one.
    const struct {
        void (*lie)(BODY&);
        const char* words;
    } cases[] = {
        {[](BODY& body) { body.set_module_index(3); }, THROWS},
        {[](BODY& body) { body.mutable_instances(0)->set_module_index(-1); }, THROWS},
        {[](BODY& body) { body.mutable_instances(0)->mutable_port_to_nets(0)->set_port_index(3); },
         "referencing index 3 out of range"},
        {[](BODY& body) { body.mutable_instances(0)->mutable_port_to_nets(0)->set_net_index(5); },
         "Net index 5 is out of range"},
        {[](BODY& body) { body.mutable_nets(0)->add_ports(5); }, "Port index 5 is out of range"},
        {[](BODY& body) { body.mutable_p2pr_edges(0)->set_dst_i_index(2); }, "Instance index 2 is out of range"},
    };
    for (const auto& [lie, words] : cases) {
        DEVICE device = SMALL_DEVICE().write();
        // The init capture makes an ordinary variable of the structured binding, since not every
        // language standard lets a lambda capture one directly.
        edit_graph(device.blc_graph, [lie = lie](PB::H2V::GRAPH& graph) {
            lie(*graph.mutable_graph_objs(2)->mutable_module_bodies()->mutable_module_bodies(0));
        });
        expect_outcome(build(device, TRANSLATE::WITHOUT), words);
    }
}

TEST(Lies, AnnotationBoundsThatAreNotTheGraphs) {
    // A negative number, one more than the 11 records that the file has, and the largest that the
    // field holds.
    for (const int n_ports : {-1, 12, INT32_MAX}) {
        DEVICE device = SMALL_DEVICE().write();
        edit_record<PB::ANNSS>(device.blc_annotations, [&](PB::ANNSS& header) {
            // Tested before the number is overwritten. The 11 ports tell the header from other
            // records that happen to parse as this type.
            const bool is_header = header.bounds().n_ports() == 11;
            header.mutable_bounds()->set_n_ports(n_ports);
            return is_header;
        });
        expect_outcome(build(device, TRANSLATE::WITHOUT), "Failed read of BLC annotations");
    }

    // A set may have more records than its graph has elements, as one made for a larger graph does, but not fewer.
    SMALL_DEVICE larger;
    larger.blc.module("LOGIC").input("extra");
    // Each case takes one file from the larger device and leaves the rest. Its graph with 12 ports
    // finds only 11 records and is refused, while its 12 records serve the graph with 11 ports.
    const std::pair<std::string DEVICE::*, const char*> files[] = {
        {&DEVICE::blc_graph,
         "The BLC annotations are those of another graph: they have records for 3 modules, 2 instances and 11 ports, "
         "but the graph has 3, 2 and 12"},
        {&DEVICE::blc_annotations, BUILDS},
    };
    for (const auto& [file, outcome] : files) {
        DEVICE device = SMALL_DEVICE().write();
        device.*file = larger.write().*file;
        expect_outcome(build(device, TRANSLATE::WITHOUT), outcome);
    }
}

/// Adds a module of 2^levels occurrences to a netlist.
std::string add_tower(NETLIST_WRITER& netlist, int levels) {
    const auto name = [](int level) { return absl::StrCat("tower", level); };
    netlist.module(name(0)).logical(name(0));
    // Each level holds two of the one below, so a few modules stand for very many nodes: level n
    // comes to 2^(n+1) - 1. Level 30 thus has 2147483647, and together with the rest of the chip
    // exceeds the limit of 2147483648. Level 64 would need 2^65 - 1, which does not fit in 64
    // bits.
    for (int level = 1; level <= levels; ++level) {
        netlist.module(name(level)).logical(name(level)).add("a", name(level - 1)).add("b", name(level - 1));
    }
    return name(levels);
}

// The block has one port, number 0, so an exit_port of 1 is already out of range. It is placed as
// a spare, the kind of block that a flyover is for.
void add_flyover_block(SMALL_DEVICE& device, int exit_port) {
    PB::ZORD_APORT input = routing_element(TYPE::BLOCK_PORT);
    input.set_spare_row_flyover_out(exit_port);
    device.rtl.module("other").block("LOGIC").input("cin", input);
    device.rtl.module("chip").add("other", "other", {{"cin", "cout"}});
    device.rtl.place("other", placement(0, 4, true));
}

// The stored annotations of the module "wire", open to changes that the netlist's own methods do
// not offer.
PB::ZORD_MODULE& wire(SMALL_DEVICE& device) {
    return device.rtl.module("wire").record();
}

// Adds the entry to the record directly, because place() takes a path and refuses one that leads
// nowhere.
void place_no_node(SMALL_DEVICE& device) {
    PB::ZORD_FLAT_INSTANCE_NODE& entry = *device.rtl.module("chip").record().add_flat_instance_nodes();
    entry.set_node(INT64_MAX);
    *entry.mutable_instance() = placement(0, 0, true);
}

// One lie, told to a fresh device. The outcomes are BUILDS, THROWS or words from an internal
// error. A null outcome_with_database means that building with a database ends in the same way.
struct LIE {
    const char* name;
    void (*tell)(SMALL_DEVICE&);
    const char* outcome;
    /// Unless it is the same.
    const char* outcome_with_database = nullptr;
};

// Where two outcomes are given, the lie concerns something that only matters to a database, such
// as settings, a mux index or the size of a GID. The placements sit next to a limit: a block in
// column INT32_MAX would need one column more than an int32 can count, while one column and row
// less still builds without a database.
const LIE LIES[] = {
    {"a path from no port", [](auto& d) { wire(d).mutable_paths(0)->set_in(3); }, "Port index 3 is out of range"},
    {"a path to no port", [](auto& d) { wire(d).mutable_paths(0)->set_out(-2); }, "Port index -2 is out of range"},
    {"a first stage's path", [](auto& d) { d.rtl.module("stage").record().mutable_paths(0)->set_out(INT32_MAX); },
     "Port index 2147483647 is out of range"},
    {"settings for no path", [](auto& d) { wire(d).mutable_settings(0)->set_path_index(UINT32_MAX); }, BUILDS, THROWS},
    {"a flyover to no port", [](auto& d) { add_flyover_block(d, 1); }, "Port index 1 is out of range"},
    {"a placement of no node", place_no_node, BUILDS},
    {"an enormous mux index", [](auto& d) { wire(d).set_mux_index(INT32_MAX); }, BUILDS, "The mux_index 2147483647"},
    {"an enormous wire", [](auto& d) { wire(d).mutable_mux_desc()->set_length(INT32_MAX); }, BUILDS, THROWS},
    {"a box below the grid", [](auto& d) { d.rtl.place("lo/lo/box", placement(0, -2)); },
     "Block /lo/lo/box at column 0, row -2 lies outside the grid"},
    {"a block left of the grid", [](auto& d) { d.rtl.place("lo/lo/logic", placement(INT32_MIN, 0)); },
     "Block /lo/lo/logic at column -2147483648, row 0 lies outside the grid"},
    {"a block at the last column", [](auto& d) { d.rtl.place("lo/lo/logic", placement(INT32_MAX, 0)); },
     "beyond the largest possible grid"},
    {"a block far away", [](auto& d) { d.rtl.place("lo/lo/logic", placement(INT32_MAX - 1, INT32_MAX - 1)); }, BUILDS,
     "too large for a GID"},
    {"an atom far away", [](auto& d) { d.blc.module("LOGIC").add("far", "LUT", {}, offset(0, INT32_MAX, 0)); },
     "Location of far is out of range"},
    {"an atom that contains itself", [](auto& d) { d.blc.module("LUT").add("again", "LUT"); },
     "Module LUT contains itself, by the instances /again"},
    {"too many nodes", [](auto& d) { d.rtl.module("chip").add("tower", add_tower(d.rtl, 30)); },
     "at most 2147483648 are supported"},
    {"too many with the blocks' insides", [](auto& d) { d.blc.module("LOGIC").add("tower", add_tower(d.blc, 28)); },
     "more than the 2147483648 supported"},
    {"more than 64 bits count", [](auto& d) { d.blc.module("LOGIC").add("tower", add_tower(d.blc, 64)); },
     "Overflowed number of nodes"},
    {"two modules for one block", [](auto& d) { d.blc.module("OTHER").block("LOGIC"); },
     "not the one that has the logical names of block logic"},
};

TEST(Lies, InTheAnnotationsAndTheHierarchy) {
    for (const auto& [name, tell, outcome, outcome_with_database] : LIES) {
        SCOPED_TRACE(name);
        // A new device for each lie, so that they do not add up. It is written twice, once for
        // each mode.
        SMALL_DEVICE device;
        tell(device);
        expect_outcome(build(device.write(), TRANSLATE::WITHOUT), outcome);
        expect_outcome(build(device.write(), TRANSLATE::WITH),
                       outcome_with_database != nullptr ? outcome_with_database : outcome);
    }
}

TEST(Lies, AnRtlModuleThatContainsItself) {
    DEVICE device = SMALL_DEVICE().write();
    edit_graph(device.rtl_graph, [](PB::H2V::GRAPH& graph) {
        // Instance 1 of the sector, called "hi", is pointed back at module 1, the sector itself.
        // The loop is made in the written file, and walking it without a check would not end.
        auto* sector = graph.mutable_graph_objs(2)->mutable_module_bodies()->mutable_module_bodies(1);
        sector->mutable_instances(1)->set_module_index(1);
    });
    expect_outcome(build(device, TRANSLATE::WITHOUT), "Module sector contains itself, by the instances /hi");
}

/// The number of hierarchy nodes in a database that is read back; 0 if it does not read.
UTIL::NODE count_stored_nodes(const std::string& database) {
    const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
    std::istringstream in(database);
    if (!translate->read(in, BINARY)) return 0;
    return UTIL::count_nodes(*translate->get_tlblocks()->get_hierarchy(), UTIL::TOP_MODULE);
}

TEST(Bounds, ADatabaseOfAsManyNodesAsABuildAllowsReadsBack) {
    // The plain device is built first to learn how many nodes it has, which decides how many the
    // towers must add.
    BUILD_RESULT small;
    ASSERT_TRUE(build(SMALL_DEVICE().write(), TRANSLATE::WITH, &small).succeeded());

    // Towers fill a block up to the limit. No walk enters it, since it lies in a spare row.
    SMALL_DEVICE device;
    NETLIST_WRITER::MODULE& attic = device.rtl.module("attic").block("LOGIC");
    constexpr int TOP_LEVEL = 29;
    add_tower(device.rtl, TOP_LEVEL);
    // The 1 is the node of the attic itself, which has no ports that would need more.
    UTIL::NODE missing = UTIL::MAX_SUPPORTED_NODES - count_stored_nodes(small.database) - 1;
    // Fills the gap greedily, from the largest tower down. A tower of level n takes 2^(n+1) - 1
    // nodes, so a gap of 10 would take one of 7 and one of 3. Level 0 takes a single node, so the
    // gap closes exactly.
    for (int level = TOP_LEVEL; level >= 0; --level) {
        const UTIL::NODE n_nodes = (UTIL::NODE{2} << level) - 1;
        for (int copy = 0; missing >= n_nodes; missing -= n_nodes, ++copy) {
            attic.add(absl::StrCat("tower", level, "_", copy), absl::StrCat("tower", level));
        }
    }
    device.rtl.module("chip").add("attic", "attic");
    device.rtl.place("attic", placement(0, 4, true));

    BUILD_RESULT built;
    const OUTCOME outcome = build(device.write(), TRANSLATE::WITH, &built);
    ASSERT_TRUE(outcome.succeeded()) << outcome;
    // The stored database must hold exactly the maximum, so a reader that refused the limit itself
    // would fail here, as would a miscount in the filling.
    EXPECT_EQ(count_stored_nodes(built.database), UTIL::MAX_SUPPORTED_NODES);
}

/// Leads the net `start` through a row of pairs of `master`, each of which doubles its routes, to the net "end".
void add_forks(NETLIST_WRITER::MODULE& parent, const std::string& start, const std::string& master, int n_pairs) {
    for (int pair = 0; pair < n_pairs; ++pair) {
        const NETLIST_WRITER::PINS pins{{"a", pair == 0 ? start : absl::StrCat("joint", pair)},
                                        {"o", pair == n_pairs - 1 ? "end" : absl::StrCat("joint", pair + 1)}};
        parent.add(absl::StrCat("left", pair), master, pins).add(absl::StrCat("right", pair), master, pins);
    }
}

TEST(Lies, RoutesThatMultiplyAreCountedUpToTheirLimit) {
    // 16 pairs give each place beyond them 65,536 routes, the most that a trace may take; a way round gives one more.
    constexpr int N_PAIRS = 16;
    // Nets lead through the first two, and fan lists through the last.
    for (const char* master : {"inverter", "stage", "through"}) {
        SCOPED_TRACE(master);
        const auto forked = [&](bool with_way_round) {
            SMALL_DEVICE device;
            // Joins its output to its input by a plain connection, so a trace passes through it
            // without meeting a mux.
            device.rtl.module("through").input("a").output("o").connect("o", "a");
            NETLIST_WRITER::MODULE& box = device.rtl.module("box").add("last", "wire", {{"a", "end"}});
            add_forks(box, "q", master, N_PAIRS);
            // A single instance from q straight to the end, past the pairs, which brings 65,536
            // routes to 65,537.
            if (with_way_round) box.add("round", master, {{"a", "q"}, {"o", "end"}});
            return device.write();
        };
        expect_outcome(build(forked(false), TRANSLATE::WITHOUT), BUILDS);
        expect_outcome(build(forked(true), TRANSLATE::WITHOUT), "by 65537 routes, more than the 65536");
    }
}

TEST(Lies, AHierarchyAsDeepAsAllowedBuildsAndOneLevelMoreDoesNot) {
    const auto with_tower = [](size_t depth) {
        SMALL_DEVICE device;
        const auto level = [](size_t i) { return absl::StrCat("level", i); };
        // With the tower's own instance, that is `depth` instances, which the top module's count none of.
        for (size_t i = 1; i < depth; ++i) device.rtl.module(level(i)).add("below", level(i + 1));
        // Defined without contents, since the writer refuses an instance of a module it does not
        // know. At a depth of 1 the loop above does not run, and this is the whole tower.
        device.rtl.module(level(depth));
        device.rtl.module("chip").add("tower", level(1));
        return device.write();
    };
    // The limit itself must still build, here with a database as well, so that the storing of the
    // deepest paths is covered too.
    expect_outcome(build(with_tower(H2V_MAX_DEPTH), TRANSLATE::WITH), BUILDS);
    expect_outcome(build(with_tower(H2V_MAX_DEPTH + 1), TRANSLATE::WITHOUT),
                   absl::StrCat("lies ", H2V_MAX_DEPTH, " levels deep, which is too deep"));
}

// An entry for each port of each instance would come to 10 gigabytes.
TEST(Lies, FewPinsOfAWideModuleCostLittleMemory) {
    // 50,000 instances of a module with 50,000 inputs make 2.5 billion pairs of instance and port,
    // though each instance connects a single pin.
    constexpr int SIZE = 50000;
    const std::string last_port = absl::StrCat("p", SIZE - 1);
    SMALL_DEVICE device;
    for (int i = 0; i < SIZE; ++i) {
        device.rtl.module("wide").input(absl::StrCat("p", i));
        // The pin is the last input, so even a table that reached just to the highest connected
        // port would have its full length for each instance.
        device.rtl.module("unused").add(absl::StrCat("u", i), "wide", {{last_port, "n"}});
    }
    device.rtl.module("wide").output("o").connect("o", last_port);
    // Leads the block's result through the last input of the wide module to a new wire. The pin p1
    // is connected too, but no path goes from it to the output.
    device.rtl.module("box").add("pass", "wide", {{last_port, "q"}, {"p1", "in"}, {"o", "passed"}});
    device.rtl.module("box").add("last", "wire", {{"a", "passed"}});

    BUILD_RESULT plain;
    BUILD_RESULT built;
    build(SMALL_DEVICE().write(), TRANSLATE::WITHOUT, &plain);
    expect_outcome(build(device.write(), TRANSLATE::WITHOUT, &built), BUILDS);
    constexpr int N_LIVE_TILES = 3;
    // The new route adds one edge to each live tile: from the block's result, through the wide
    // module, to the added wire.
    EXPECT_EQ(built.graph.get_n_edges(), plain.graph.get_n_edges() + N_LIVE_TILES);
}

// The stream has a record for each of a billion cells, which must not wait in memory for a disk that is full.
TEST(Lies, AnEnormousGridCostsNoMemory) {
    SMALL_DEVICE device;
    device.rtl.place("lo/lo/logic", placement(65535, 8190));
    // A third kind of failure: the build reports it by returning false, not with an internal error
    // or an exception.
    EXPECT_EQ(build(device.write(), TRANSLATE::WITH).kind, OUTCOME::RETURNED_FALSE);
}

TEST(Lies, ANodeMapThatNamesNoNode) {
    BUILD_RESULT built;
    build(SMALL_DEVICE().write(), TRANSLATE::WITH, &built);
    edit_record<PB::UTIL::KEY_NODES64>(built.database, [](PB::UTIL::KEY_NODES64& cell) {
        // Picks the first cell whose first key has a cached node, and leaves other records as they
        // are.
        if (cell.key_nodes().empty() || !cell.key_nodes(0).has_cached_node()) return false;
        // The build has finished by now, so it is the reading of the changed database that must
        // notice the bad number.
        cell.mutable_key_nodes(0)->set_driver_node(1000);
        return true;
    });
    expect_outcome(read_and_query(built.database, BINARY), "Failed read of nodemap");
}

/// The files of the device, in which the module "twin" goes by the name of another.
DEVICE with_twin_called(const SMALL_DEVICE& netlists, const std::string& name) {
    // The renaming happens in the symbol table of the written files, because asking the writer for
    // a module by a name already in use returns the existing one. Afterwards two symbols have the
    // same text while modules and instances still refer to them separately. The annotation files
    // are not touched, and a graph without a "twin" keeps its names.
    DEVICE device = netlists.write();
    for (std::string* file : {&device.rtl_graph, &device.blc_graph}) {
        edit_graph(*file, [&](PB::H2V::GRAPH& graph) {
            auto& names = *graph.mutable_graph_objs(0)->mutable_symbol_table()->mutable_names();
            std::replace(names.begin(), names.end(), std::string("twin"), name);
        });
    }
    return device;
}

TEST(RepeatedModuleNames, AreRefusedWhereTheyWouldShiftTheNodes) {
    SMALL_DEVICE rtl_twin;
    rtl_twin.rtl.module("twin").input("a");
    // The twin has a single port, so taking one module for the other would change the number of
    // nodes in a tile and shift those that follow.
    rtl_twin.rtl.module("tile").add("extra", "twin");
    expect_outcome(build(with_twin_called(rtl_twin, "inverter"), TRANSLATE::WITHOUT),
                   "The RTL graph has several modules called inverter");

    SMALL_DEVICE blc_twin;
    // The same mistake on the BLC side: an atom inside the block that goes by the name of its LUT
    // but has a different logical name and ports.
    blc_twin.blc.module("twin").logical("OTHER").input("a", routing_element(TYPE::ATOM_INPUT));
    blc_twin.blc.module("LOGIC").add("extra", "twin", {{"a", "d"}}, offset(0, 0, 1));
    expect_outcome(build(with_twin_called(blc_twin, "LUT"), TRANSLATE::WITHOUT),
                   "The BLC graph has several modules called LUT");
}

TEST(RepeatedModuleNames, AreRefusedWhereADatabaseWouldConfuseTwoMuxes) {
    SMALL_DEVICE netlists;
    // No instance uses this twin yet, and still a database is refused, because the twin is a mux.
    // Compare the unused twin without a mux in the next test, which passes.
    netlists.rtl.module("twin").mux(mux_desc(TYPE::LL)).output("o").input("a").path("a", "o");
    expect_outcome(build(with_twin_called(netlists, "inverter"), TRANSLATE::WITH), "several modules called inverter");

    netlists.rtl.module("box").add("extra", "twin", {{"a", "q"}});
    const DEVICE device = with_twin_called(netlists, "clock");
    expect_outcome(build(device, TRANSLATE::WITH), "several modules called clock");
    // Without a database there is nothing that finds muxes by their module's name, so the same
    // files build.
    EXPECT_TRUE(build(device, TRANSLATE::WITHOUT).succeeded());
}

TEST(RepeatedModuleNames, PassWhereTheyChangeNothing) {
    // A module without instances adds no nodes, and this one has no mux either, so its borrowed
    // name does no harm.
    SMALL_DEVICE unused;
    unused.rtl.module("twin").input("a");
    expect_graph_of_small_device(with_twin_called(unused, "tile"), TRANSLATE::WITH);

    SMALL_DEVICE alike;
    // This twin is used, but has the same ports as the inverter, a and o. It takes as many nodes,
    // so confusing the two shifts nothing, and the graph must equal that of the plain device.
    alike.rtl.module("twin").input("a").output("o");
    alike.rtl.module("tile").add("extra", "twin");
    expect_graph_of_small_device(with_twin_called(alike, "inverter"), TRANSLATE::WITH);
}

}  // namespace
}  // namespace HARNESS
