#include <map>
#include <string>
#include <vector>

#include <absl/strings/str_split.h>

#include "support/expectations.h"
#include "support/fabric.h"

namespace {

using namespace TESTING;
using testing::ContainerEq;
using TYPE = PB::MUX_DESCRIPTION;

/// Fabrics whose nets make a database work hard: the graph must be the one that a build without it makes, and the
/// database that was read back must answer as the one that was built.
class TranslateBuilds : public testing::Test, protected FABRIC {
protected:
    TranslateBuilds() {
        // A block whose input is a routing element that the router does not use: it makes no node, and so does not
        // look for its one driver.
        PB::ZORD_APORT unused = routing_element(TYPE::BLOCK_PORT, 0);
        unused.set_is_route_type_normal(false);
        for (NETLIST_WRITER::MODULE* quiet : {&rtl.module("quiet"), &blc.module("QUIET")}) {
            quiet->block("QUIET").input("i", unused);
        }
    }

    /// The answers of the built database.
    TEXTS expect_database_holds_the_graph() const {
        const ROUTED alone(*this);
        const ROUTED with(*this, ROUTED::WITH_DATABASE);
        EXPECT_EQ(with.nodes, alone.nodes);
        EXPECT_EQ(with.crf, alone.crf);
        EXPECT_EQ(with.fcd, alone.fcd);
        EXPECT_EQ(with.blc, alone.blc);
        EXPECT_EQ(with.virtual_edges, alone.virtual_edges);

        TEXTS built = with.answers(with.get_database());
        for (const int format : {UTIL::ISERIALIZABLE::PB_BIN, UTIL::ISERIALIZABLE::PB_TXT}) {
            EXPECT_THAT(with.answers(*with.read_back(format)), ContainerEq(built)) << format;
        }
        return built;
    }
};

TEST_F(TranslateBuilds, HoldANetThatTwoMuxesDriveToTwoElements) {
    rtl.module("tile")
        .add("c", "box", {{"out", "y"}})
        .add("a", "box", {{"in0", "y"}, {"out", "x"}})
        .add("b", "box", {{"in1", "y"}, {"out", "x"}})
        .add("q0", "quiet", {{"i", "x"}})
        .add("q1", "quiet", {{"i", "x"}});
    chip.add("t", "tile");
    place({{"t"}, {"a", "b", "c", "q0", "q1"}});
    EXPECT_THAT(expect_database_holds_the_graph(), testing::IsSupersetOf({"/t/c/m:out -> /t/a/m:out: /t/a/m:in0",
                                                                          "/t/c/m:out -> /t/b/m:out: /t/b/m:in1"}));
}

/// By the name of each routing element that a mux output drives, the name of that output.
std::map<std::string, std::string> drivers_of_elements(const TEXTS& answers) {
    std::map<std::string, std::string> names;
    std::map<std::string, std::string> drivers;
    for (const std::string& line : answers) {
        const std::vector<std::string> fields = absl::StrSplit(line, ' ');
        if (line.find(" -> ") != std::string::npos || fields.size() != 7) continue;
        names[fields[1]] = fields[0];
        if (fields[6] != fields[1]) drivers[fields[0]] = fields[6];
    }
    for (auto& [element, driver] : drivers) driver = names.count(driver) != 0 ? names.at(driver) : driver;
    return drivers;
}

TEST_F(TranslateBuilds, GiveEachElementTheDriverOfItsOwnOccurrenceAndSplitEdgesAfterABlocksInsides) {
    // The net of `a` leaves the tile, and reaches an element of the other tile; that of `d` stays in its tile. The
    // insides of the blocks number what follows them differently in the database.
    blc.module("LOGIC").add("lut", "LUT", {}, offset(1, 0, 0));
    blc.module("LUT").logical("LUT");
    rtl.module("tile")
        .input("in")
        .output("out")
        .add("a", "box", {{"out", "out"}})
        .add("b", "logic", {{"i", "out"}})
        .add("c", "logic", {{"i", "in"}})
        .add("d", "box", {{"out", "y"}})
        .add("e", "logic", {{"i", "y"}})
        .add("f", "box", {{"in1", "y"}});
    chip.add("t0", "tile", {{"in", "n1"}, {"out", "n0"}}).add("t1", "tile", {{"in", "n0"}, {"out", "n1"}});
    place({{"t0", "t1"}, {"a", "b", "c", "d", "e", "f"}});
    const TEXTS answers = expect_database_holds_the_graph();
    EXPECT_THAT(answers, testing::IsSupersetOf(
                             {"/t0/d/m:out -> /t0/f/m:out: /t0/f/m:in1", "/t1/d/m:out -> /t1/f/m:out: /t1/f/m:in1"}));
    const std::map<std::string, std::string> drivers = drivers_of_elements(answers);
    for (const auto& [element, driver] : std::map<std::string, std::string>{{"/t0/b:i", "/t0/a/m:out"},
                                                                            {"/t1/b:i", "/t1/a/m:out"},
                                                                            {"/t0/c:i", "/t1/a/m:out"},
                                                                            {"/t1/c:i", "/t0/a/m:out"},
                                                                            {"/t0/e:i", "/t0/d/m:out"},
                                                                            {"/t1/e:i", "/t1/d/m:out"}}) {
        EXPECT_EQ(drivers.count(element) != 0 ? drivers.at(element) : "none", driver) << element;
    }
}

TEST_F(TranslateBuilds, GiveAnElementNoDriverInASpareRow) {
    // Each tile drives a block's input, but the box of the first is spare and makes no node. A routing block that holds
    // no mux is passed by.
    rtl.module("empty").routing();
    rtl.module("tile").output("out").add("e", "empty").add("a", "box", {{"out", "out"}});
    chip.add("t0", "tile", {{"out", "x"}})
        .add("t1", "tile", {{"out", "y"}})
        .add("l0", "logic", {{"i", "x"}})
        .add("l1", "logic", {{"i", "y"}});
    place({{"t0", "t1"}, {"e", "a"}}, {"t0/a"});
    place({{"l0", "l1"}});
    // By element, the node that its GID names and the node of its driver.
    std::map<std::string, std::pair<std::string, std::string>> nodes;
    for (const std::string& line : expect_database_holds_the_graph()) {
        const std::vector<std::string> fields = absl::StrSplit(line, ' ');
        if (fields.size() == 7) nodes[fields[0]] = {fields[3], fields[4]};
    }
    EXPECT_EQ(nodes.at("/l0:i").second, nodes.at("/l0:i").first);
    EXPECT_NE(nodes.at("/l1:i").second, nodes.at("/l1:i").first);
}

TEST_F(TranslateBuilds, GiveNoPartitionToASectorThatNeverOccurs) {
    rtl.module("lonely").level(PB::ZORD_MODULE::SECTOR).add("a", "box");
    rtl.module("sector")
        .level(PB::ZORD_MODULE::SECTOR)
        .add("a", "box", {{"in0", "in"}, {"out", "out"}})
        .input("in")
        .output("out");
    chip.add("s0", "sector", {{"out", "x"}}).add("s1", "sector", {{"in", "x"}});
    place({{"s0", "s1"}, {"a"}});
    EXPECT_THAT(expect_database_holds_the_graph(), testing::Contains("/s0/a/m:out -> /s1/a/m:out: /s1/a/m:in0"));
}

TEST_F(TranslateBuilds, HoldBothNodesOfAPortThatIsARoutingElementAndAnInsertedOne) {
    PB::ZORD_APORT both = routing_element(TYPE::BLOCK_PORT, 1);
    both.set_is_inserted_re(true);
    for (NETLIST_WRITER::MODULE* block : {&rtl.module("both"), &blc.module("BOTH")})
        block->block("BOTH").input("i", both);
    rtl.module("tile")
        .add("a", "box", {{"out", "x"}})
        .add("c", "box", {{"out", "y"}, {"in1", "x"}})
        .add("b", "both", {{"i", "x"}});
    chip.add("t", "tile");
    place({{"t"}, {"a", "b", "c"}});
    // Each of the two GIDs names the port, whose net's driver is the mux.
    const TEXTS answers = expect_database_holds_the_graph();
    EXPECT_THAT(answers, testing::Contains("/t/b:i BOTH_RE:X1Y0Z0I1 1 20 7 GID_INVALID H2:X0Y0Z0I0"));
    EXPECT_THAT(answers, testing::Contains("/t/b:i again BOTH_RE:X1Y0Z0I0 1 20 7 GID_INVALID H2:X0Y0Z0I0"));
}

TEST_F(TranslateBuilds, SplitEachEdgeToItsOwnMuxWhereTwoMergeIntoOneNode) {
    // The inserted element of the pad is driven from inside the pad and from outside, by muxes that merge into it.
    boxed_mux("merging", mux_desc(TYPE::LEIM), {"in"}, always_merged()).path("in", "out");
    rtl.module("pad")
        .routing()
        .inout("io", inserted_element())
        .input("pin")
        .add("m", "merging_box", {{"in", "pin"}, {"out", "io"}});
    rtl.module("tile")
        .add("a", "box", {{"out", "n0"}})
        .add("c", "box", {{"out", "n1"}})
        .add("b", "merging_box", {{"in", "n0"}, {"out", "x"}})
        .add("p", "pad", {{"pin", "n1"}, {"io", "x"}});
    chip.add("t", "tile");
    place({{"t"}, {"a", "c", "b", "p"}});
    EXPECT_THAT(expect_database_holds_the_graph(),
                testing::IsSupersetOf({"/t/a/m:out -> /t/p:io: /t/b/m:in", "/t/c/m:out -> /t/p:io: /t/p/m/m:in"}));
}

}  // namespace
