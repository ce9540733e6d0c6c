/*
 * Builds small chips from RTL modules, routes them and compares the CRF edges with hand-written
 * lists. A test wires up modules through the fabric, places the instances by path, marks some as
 * spare, and hands the expected edges to expect_crf_edges, which routes the same fabric in three
 * modes. Many layouts repeat a tile or sector and let one occurrence differ in wiring or spare
 * rows, so that a blindly copied edge would be wrong there. Routing takes the fabric as it stands,
 * so wiring and placement come before the check. Some tests compare the order of edges or the
 * error text instead.
 */
#include "support/expectations.h"
#include "support/fabric.h"

namespace {

using namespace TESTING;
using testing::ElementsAre;
using testing::UnorderedElementsAreArray;
using TYPE = PB::MUX_DESCRIPTION;

/// An edge, and the mux input that it passes.
struct EDGE {
    // Paths from the chip down with the port after the colon, as in /t0/a/m:out for the output of
    // mux m in box a of tile t0. Lists for expect_in_each_sector leave out the sector.
    std::string from;
    std::string to;
    std::string via;
};

// In the place of an input, for edges that no database holds.
const std::string HIPI_PATH = "HIPI path";
// Also makes the expected text use " => " instead of " -> ". Neither this text nor HIPI_PATH may
// begin with a slash, because expect_in_each_sector puts the path of the sector before those that
// do.
const std::string UNTRACED = "untraced";

/// The CRF edges must be these, with the cache and without it, and the database must lead each back to its input.
void expect_crf_edges(const FABRIC& fabric, const std::vector<EDGE>& edges) {
    TEXTS expected;
    for (const EDGE& edge : edges) expected.push_back(edge.from + (edge.via == UNTRACED ? " => " : " -> ") + edge.to);

    // The uncached run checks the list against plain tracing, so a failure in the other modes
    // alone points at the replay or the database.
    for (const ROUTED::MODE mode : {ROUTED::UNCACHED, ROUTED::CACHED, ROUTED::WITH_DATABASE}) {
        SCOPED_TRACE(mode == ROUTED::UNCACHED ? "without the cache" : "with the cache");
        const ROUTED routed(fabric, mode);
        // The order is ignored but repeats are not, so an edge that is copied and then traced
        // again fails just like a missing one.
        EXPECT_THAT(routed.crf, UnorderedElementsAreArray(expected));
        EXPECT_EQ(routed.output, "");
        if (mode != ROUTED::WITH_DATABASE) continue;
        for (const EDGE& edge : edges) {
            if (edge.via == HIPI_PATH || edge.via == UNTRACED) continue;
            // The lookup goes by the two ends alone, so a list can't name two different inputs for
            // the same pair of ends.
            EXPECT_EQ(routed.split(edge.from, edge.to), edge.via) << edge.from << " -> " << edge.to;
        }
    }
}

/// A chip of two equal sectors: in the first the tiles replay each other, and the second replays the first.
class ReplayCache : public testing::Test, protected FABRIC {
protected:
    // The FABRIC base is built before the members below, so rtl is ready when sector and tile take
    // references into it. Tests that work right under the chip still have s0 and s1 there.
    ReplayCache() { chip.add("s0", "sector").add("s1", "sector"); }

    void expect_in_each_sector(const std::vector<EDGE>& edges) {
        std::vector<EDGE> all;
        for (const std::string prefix : {"/s0", "/s1"}) {
            for (const auto& [from, to, via] : edges) {
                // The input /t0/b/m:in0 becomes /s0/t0/b/m:in0, while the two texts for edges
                // without an input stay as they are. The call of front() needs a text that isn't
                // empty.
                all.push_back({prefix + from, prefix + to, via.front() == '/' ? prefix + via : via});
            }
        }
        expect_crf_edges(*this, all);
    }

    /// In a tile that occurs twice, and in the top module, a mux is fed by a box and by the port of a block that is
    /// always in a spare row.
    void expect_edges_of_the_live_driver_only(const std::string& block, const std::string& port) {
        // The same three parts go into the tile and the top module, so the spare driver is met
        // both in a tile that repeats and outside one.
        for (NETLIST_WRITER::MODULE* parent : {&tile, &chip}) {
            parent->add("a", "box", {{"out", "q"}})
                .add("p", block, {{port, "p"}})
                .add("c", "funnel", {{"in0", "p"}, {"in1", "q"}});
        }
        chip.add("t0", "tile").add("t1", "tile");
        place({{"t0", "t1"}, {"a", "p", "c"}}, {"t0/p", "t1/p"});
        place({{"a", "p", "c"}}, {"p"});
        // Wire q goes to port in1 of the funnel, yet the edge passes the mux input in0, because
        // both ports of a funnel lead to that one input. The path thus has two drivers, the spare
        // port and the box, and only the box may show up.
        expect_crf_edges(*this, {{"/t0/a/m:out", "/t0/c/m:out", "/t0/c/m:in0"},
                                 {"/t1/a/m:out", "/t1/c/m:out", "/t1/c/m:in0"},
                                 {"/a/m:out", "/c/m:out", "/c/m:in0"}});
        EXPECT_THAT(ROUTED(*this, ROUTED::WITH_DATABASE).database_edges(),
                    testing::Not(testing::HasSubstr(":/p:" + port + "->")));
    }

    const TEXTS sectors = {"s0", "s1"};
    NETLIST_WRITER::MODULE& sector = rtl.module("sector").level(PB::ZORD_MODULE::SECTOR);
    NETLIST_WRITER::MODULE& tile = rtl.module("tile").input("in").output("out");
};

TEST_F(ReplayCache, KeepsAnInputsDriversFromInsideAndOutsideItsTile) {
    // The funnel joins the tile's own box a with whatever feeds the port in. So /t1/b has one edge
    // from /t1/a, which has its like in every tile, and one from /t0/a, which t0 can't supply a
    // pattern for, as nothing drives its port in.
    tile.add("a", "box", {{"out", "out"}}).add("b", "funnel", {{"in0", "out"}, {"in1", "in"}});
    sector.add("t0", "tile", {{"out", "x"}})
        .add("t1", "tile", {{"in", "x"}, {"out", "y"}})
        .add("t2", "tile", {{"in", "y"}});
    place({sectors, {"t0", "t1", "t2"}, {"a", "b"}});
    expect_in_each_sector({{"/t0/a/m:out", "/t0/b/m:out", "/t0/b/m:in0"},
                           {"/t1/a/m:out", "/t1/b/m:out", "/t1/b/m:in0"},
                           {"/t0/a/m:out", "/t1/b/m:out", "/t1/b/m:in0"},
                           {"/t2/a/m:out", "/t2/b/m:out", "/t2/b/m:in0"},
                           {"/t1/a/m:out", "/t2/b/m:out", "/t2/b/m:in0"}});
}

TEST_F(ReplayCache, TracesInEveryTileAPathBetweenTwoThatTheTileReplays) {
    // The middle input is fed from the tile before, so its path lies in the sector's cache, not in the tile's.
    boxed_mux("three", mux_desc(TYPE::LEIM), {"a", "b", "c"}).path("a", "out").path("b", "out").path("c", "out");
    tile.add("p", "box", {{"out", "out"}})
        .add("q", "box", {{"out", "q"}})
        .add("m", "three_box", {{"a", "out"}, {"b", "in"}, {"c", "q"}});
    // Nothing drives in of t0, so its mux has edges for a and c alone. In t1 and t2 the edge for b
    // comes on top, from /t0/p and /t1/p, and must not disturb the two around it.
    sector.add("t0", "tile", {{"out", "x"}})
        .add("t1", "tile", {{"in", "x"}, {"out", "y"}})
        .add("t2", "tile", {{"in", "y"}});
    place({sectors, {"t0", "t1", "t2"}, {"p", "q", "m"}});
    expect_in_each_sector({{"/t0/p/m:out", "/t0/m/m:out", "/t0/m/m:a"},
                           {"/t0/q/m:out", "/t0/m/m:out", "/t0/m/m:c"},
                           {"/t1/p/m:out", "/t1/m/m:out", "/t1/m/m:a"},
                           {"/t0/p/m:out", "/t1/m/m:out", "/t1/m/m:b"},
                           {"/t1/q/m:out", "/t1/m/m:out", "/t1/m/m:c"},
                           {"/t2/p/m:out", "/t2/m/m:out", "/t2/m/m:a"},
                           {"/t1/p/m:out", "/t2/m/m:out", "/t2/m/m:b"},
                           {"/t2/q/m:out", "/t2/m/m:out", "/t2/m/m:c"}});
}

TEST_F(ReplayCache, DoesNotCopyARouteThatLeavesItsTileAndComesBack) {
    tile.add("a", "box", {{"out", "out"}}).add("b", "box", {{"in1", "in"}});
    // Wire x ties the out of t0 to its own in, so /t0/a feeds /t0/b with both ends in one tile
    // though the route runs through the sector. Copied as an edge of the tile, it would give t1
    // and t2 edges from their own box a. In fact t1 is fed by /t0/a and t2 by nothing.
    sector.add("t0", "tile", {{"out", "x"}, {"in", "x"}}).add("t1", "tile", {{"in", "x"}}).add("t2", "tile");
    place({sectors, {"t0", "t1", "t2"}, {"a", "b"}});
    expect_in_each_sector(
        {{"/t0/a/m:out", "/t0/b/m:out", "/t0/b/m:in1"}, {"/t0/a/m:out", "/t1/b/m:out", "/t1/b/m:in1"}});
}

TEST_F(ReplayCache, FollowsAnOutputThatMergesInSomeTilesOnly) {
    tile.add("a", "box", {{"out", "n"}})
        .add("b", "box", {{"in0", "n"}, {"out", "out"}})
        .add("l", "logic", {{"i", "out"}});
    // Where l is the only load of box b, the output of b shares the node of l:i, and the edge from
    // a ends there while still passing /t0/b/m:in0. In t1 the wire x adds a second load, so b
    // keeps its own node and an untraced edge leads on to l. With t1 in the middle, the result has
    // to change form and then change back.
    sector.add("t0", "tile").add("t1", "tile", {{"out", "x"}}).add("t2", "tile").add("load", "box", {{"in0", "x"}});
    place({sectors, {"t0", "t1", "t2"}, {"a", "b", "l"}});
    place({sectors, {"load"}});
    expect_in_each_sector({{"/t0/a/m:out", "/t0/l:i", "/t0/b/m:in0"},
                           {"/t1/a/m:out", "/t1/b/m:out", "/t1/b/m:in0"},
                           {"/t1/b/m:out", "/t1/l:i", UNTRACED},
                           {"/t1/b/m:out", "/load/m:out", "/load/m:in0"},
                           {"/t2/a/m:out", "/t2/l:i", "/t2/b/m:in0"}});
}

TEST_F(ReplayCache, FollowsAnOutputThatMergesWithAPortOutsideItsTile) {
    tile.add("a", "box", {{"out", "n"}}).add("b", "box", {{"in0", "n"}, {"out", "out"}});
    // The port that b merges with lies outside the tile and differs between tiles, l0 for t0 and
    // l2 for t2, so an end copied from t0 would be the wrong block. The out of t1 is unconnected,
    // so b has nothing to merge with there.
    sector.add("t0", "tile", {{"out", "x"}}).add("t1", "tile").add("t2", "tile", {{"out", "y"}});
    sector.add("l0", "logic", {{"i", "x"}}).add("l2", "logic", {{"i", "y"}});
    place({sectors, {"t0", "t1", "t2"}, {"a", "b"}});
    place({sectors, {"l0", "l2"}});
    expect_in_each_sector({{"/t0/a/m:out", "/l0:i", "/t0/b/m:in0"},
                           {"/t1/a/m:out", "/t1/b/m:out", "/t1/b/m:in0"},
                           {"/t2/a/m:out", "/l2:i", "/t2/b/m:in0"}});
}

TEST_F(ReplayCache, NeitherLosesNorInventsDriversThatAreSpareInSomeTiles) {
    tile.add("a", "box", {{"out", "p"}})
        .add("b", "box", {{"out", "q"}})
        .add("c", "funnel", {{"in0", "p"}, {"in1", "q"}});
    sector.add("t0", "tile").add("t1", "tile");
    chip.add("t", "tile").add("u", "tile");
    // The live drivers of the funnel differ in each tile: none in s0/t0, b in s0/t1, both in s1/t0
    // and a in s1/t1. The set has to grow as well as shrink from one to the next. Under the chip,
    // t has none and u has both.
    place({sectors, {"t0", "t1"}, {"a", "b", "c"}}, {"s0/t0/a", "s0/t0/b", "s0/t1/a", "s1/t1/b"});
    place({{"t", "u"}, {"a", "b", "c"}}, {"t/a", "t/b"});
    expect_crf_edges(*this, {{"/s0/t1/b/m:out", "/s0/t1/c/m:out", "/s0/t1/c/m:in0"},
                             {"/s1/t0/a/m:out", "/s1/t0/c/m:out", "/s1/t0/c/m:in0"},
                             {"/s1/t0/b/m:out", "/s1/t0/c/m:out", "/s1/t0/c/m:in0"},
                             {"/s1/t1/a/m:out", "/s1/t1/c/m:out", "/s1/t1/c/m:in0"},
                             {"/u/a/m:out", "/u/c/m:out", "/u/c/m:in0"},
                             {"/u/b/m:out", "/u/c/m:out", "/u/c/m:in0"}});
}

TEST_F(ReplayCache, DoesNotCopyAnEdgeWhoseMuxLiesOutsideTheTileOfItsEnds) {
    tile.add("p", "logic", {{"o", "out"}}).add("q", "logic", {{"i", "in"}});
    // Box a leads the signal of t0 back into it and merges with /t0/q:i, so both ends lie in t0
    // while the mux lies in the sector. Tile t1 has the same ends with no mux between them and
    // gets no edge. For t2 it is another mux and another input, /b/m:in1, that the database must
    // name.
    sector.add("t0", "tile", {{"out", "o0"}, {"in", "i0"}})
        .add("a", "box", {{"in0", "o0"}, {"out", "i0"}})
        .add("t1", "tile")
        .add("t2", "tile", {{"out", "o2"}, {"in", "i2"}})
        .add("b", "box", {{"in1", "o2"}, {"out", "i2"}});
    place({sectors, {"t0", "t1", "t2"}, {"p", "q"}});
    place({sectors, {"a", "b"}});
    expect_in_each_sector({{"/t0/p:o", "/t0/q:i", "/a/m:in0"}, {"/t2/p:o", "/t2/q:i", "/b/m:in1"}});
}

TEST_F(ReplayCache, LeadsAHipiPathToTheHipiNodeWhetherOrNotTheOutputMerges) {
    boxed_mux("latch", latched(mux_desc(TYPE::LEIM)), {"d", "clk"}).hipi_path("clk", "out").path("d", "out");
    // Wire n feeds d and clk, so a has two edges into the latch. The one through d ends at l:i in
    // t0 and t2, where that is the only load, and at the mux itself in t1, where x leads on to
    // load. The HIPI path ends at the node marked hipi in all three and must not move with the
    // other.
    tile.add("a", "box", {{"out", "n"}})
        .add("h", "latch_box", {{"d", "n"}, {"clk", "n"}, {"out", "out"}})
        .add("l", "logic", {{"i", "out"}});
    sector.add("t0", "tile").add("t1", "tile", {{"out", "x"}}).add("t2", "tile").add("load", "box", {{"in0", "x"}});
    place({sectors, {"t0", "t1", "t2"}, {"a", "h", "l"}});
    place({sectors, {"load"}});
    expect_in_each_sector({{"/t0/a/m:out", "/t0/h/m:out hipi", HIPI_PATH},
                           {"/t1/a/m:out", "/t1/h/m:out hipi", HIPI_PATH},
                           {"/t2/a/m:out", "/t2/h/m:out hipi", HIPI_PATH},
                           {"/t0/a/m:out", "/t0/l:i", "/t0/h/m:d"},
                           {"/t1/a/m:out", "/t1/h/m:out", "/t1/h/m:d"},
                           {"/t1/h/m:out", "/t1/l:i", UNTRACED},
                           {"/t1/h/m:out", "/load/m:out", "/load/m:in0"},
                           {"/t2/a/m:out", "/t2/l:i", "/t2/h/m:d"}});
}

TEST_F(ReplayCache, StartsAPathAtWhatStandsForAnotherOutputOfItsMux) {
    // This mux has no inputs: its path runs from its output out to its output next. In t0 and t2
    // out merges with l:i, so the edge starts at l:i, but the input to report is still
    // /t0/c/m:out. In t1 the second load keeps out on its own node.
    boxed_mux("chain", mux_desc(TYPE::LEIM), {}).output("next").path("out", "next");
    tile.add("c", "chain_box", {{"out", "out"}}).add("l", "logic", {{"i", "out"}});
    sector.add("t0", "tile").add("t1", "tile", {{"out", "x"}}).add("t2", "tile").add("load", "box", {{"in0", "x"}});
    place({sectors, {"t0", "t1", "t2"}, {"c", "l"}});
    place({sectors, {"load"}});
    expect_in_each_sector({{"/t0/l:i", "/t0/c/m:next", "/t0/c/m:out"},
                           {"/t1/c/m:out", "/t1/c/m:next", "/t1/c/m:out"},
                           {"/t1/c/m:out", "/t1/l:i", UNTRACED},
                           {"/t1/c/m:out", "/load/m:out", "/load/m:in0"},
                           {"/t2/l:i", "/t2/c/m:next", "/t2/c/m:out"}});
}

TEST_F(ReplayCache, LeavesOutASpareMuxEvenIfItsOutputMergesWithALiveElement) {
    boxed_mux("merging", mux_desc(TYPE::LEIM), {"in"}, always_merged()).path("in", "out");
    sector.add("a", "box", {{"out", "n"}})
        .add("plain", "box", {{"in0", "n"}})
        .add("b", "merging_box", {{"in", "n"}, {"out", "x"}})
        .add("tap", "tap", {{"i", "x"}});
    chip.add("s2", "sector");
    // In s1 the block tap is live but the mux before it is spare, so the node they would share
    // must not attract the edge from a. With plain spare as well, s1 has no edges, and s2 shows
    // that they return after it.
    place({{"s0", "s1", "s2"}, {"a", "plain", "b", "tap"}}, {"s1/plain", "s1/b"});
    expect_crf_edges(*this, {{"/s0/a/m:out", "/s0/plain/m:out", "/s0/plain/m:in0"},
                             {"/s0/a/m:out", "/s0/tap:i", "/s0/b/m:in"},
                             {"/s2/a/m:out", "/s2/plain/m:out", "/s2/plain/m:in0"},
                             {"/s2/a/m:out", "/s2/tap:i", "/s2/b/m:in"}});
}

TEST_F(ReplayCache, GivesNoEdgesToAMuxWhoseOnlyLoadIsABlockInASpareRow) {
    boxed_mux("latch", latched(mux_desc(TYPE::LEIM)), {"d", "clk"}).hipi_path("clk", "out").path("d", "out");
    sector.add("src", "box", {{"out", "n"}})
        .add("a", "box", {{"in0", "n"}, {"out", "x"}})
        .add("h", "latch_box", {{"d", "n"}, {"clk", "n"}, {"out", "y"}})
        .add("l", "logic", {{"i", "x"}})
        .add("k", "logic", {{"i", "y"}});
    chip.add("s2", "sector").add("s3", "sector");
    // With l and k spare, a and h drive nothing live, so even the edges from src into them have to
    // go. Sector s0 is met before a live one and s3 after two of them, which covers both a first
    // trace and a later repeat.
    place({{"s0", "s1", "s2", "s3"}, {"src", "a", "h", "l", "k"}}, {"s0/l", "s0/k", "s3/l", "s3/k"});

    std::vector<EDGE> edges;
    for (const std::string live : {"/s1", "/s2"}) {
        edges.push_back({live + "/src/m:out", live + "/l:i", live + "/a/m:in0"});
        edges.push_back({live + "/src/m:out", live + "/k:i", live + "/h/m:d"});
        edges.push_back({live + "/src/m:out", live + "/h/m:out hipi", HIPI_PATH});
    }
    expect_crf_edges(*this, edges);
    // The hipi node stays apart from the node that h shares with k:i, so a virtual edge joins the
    // two, in the live sectors alone.
    EXPECT_THAT(ROUTED(*this).virtual_edges, ElementsAre("/s1/h/m:out hipi => /s1/k:i", "/s2/h/m:out hipi => /s2/k:i"));
}

TEST_F(ReplayCache, ReplaysAPathWithoutTheDriversThatAreSpareHereAndKeepsItsOrder) {
    tile.add("a", "box", {{"out", "q"}})
        .add("p", "logic", {{"o", "p"}})
        .add("c", "funnel", {{"in0", "p"}, {"in1", "q"}})
        .add("d", "box", {{"in0", "q"}});
    chip.add("t0", "tile").add("t1", "tile").add("t2", "tile");
    place({{"t0", "t1", "t2"}, {"a", "p", "c", "d"}}, {"t1/p"});

    // Within a tile, p at in0 comes before q at in1, and mux d follows. These lists are compared
    // in order, so t1 has to drop just the line from p, and t2 has to have it back in first place.
    const TEXTS all_live = {"/t0/p:o -> /t0/c/m:out", "/t0/a/m:out -> /t0/c/m:out", "/t0/a/m:out -> /t0/d/m:out"};
    const TEXTS one_spare = {"/t1/a/m:out -> /t1/c/m:out", "/t1/a/m:out -> /t1/d/m:out"};
    const TEXTS all_live_again = {"/t2/p:o -> /t2/c/m:out", "/t2/a/m:out -> /t2/c/m:out", "/t2/a/m:out -> /t2/d/m:out"};
    TEXTS expected = all_live;
    expected.insert(expected.end(), one_spare.begin(), one_spare.end());
    expected.insert(expected.end(), all_live_again.begin(), all_live_again.end());
    for (const ROUTED::MODE mode : {ROUTED::UNCACHED, ROUTED::CACHED, ROUTED::WITH_DATABASE}) {
        const ROUTED routed(*this, mode);
        EXPECT_EQ(routed.crf, expected) << mode;
        EXPECT_EQ(routed.output, "") << mode;
    }
    expect_crf_edges(*this, {{"/t0/p:o", "/t0/c/m:out", "/t0/c/m:in0"},
                             {"/t0/a/m:out", "/t0/c/m:out", "/t0/c/m:in0"},
                             {"/t0/a/m:out", "/t0/d/m:out", "/t0/d/m:in0"},
                             {"/t1/a/m:out", "/t1/c/m:out", "/t1/c/m:in0"},
                             {"/t1/a/m:out", "/t1/d/m:out", "/t1/d/m:in0"},
                             {"/t2/p:o", "/t2/c/m:out", "/t2/c/m:in0"},
                             {"/t2/a/m:out", "/t2/c/m:out", "/t2/c/m:in0"},
                             {"/t2/a/m:out", "/t2/d/m:out", "/t2/d/m:in0"}});
}

// Each driver feeds several paths, and a funnel's one path has both drivers.
TEST_F(ReplayCache, GivesEachPathItsOwnDriversWhereMuxesShareThem) {
    // Mux d takes the two wires the other way round from c, with q at in0 and p at in1. A path
    // that got the drivers of its neighbour would show up as a wrong input in the database even
    // where the ends are right.
    tile.add("a", "box", {{"out", "p"}})
        .add("b", "box", {{"out", "q"}})
        .add("c", "funnel", {{"in0", "p"}, {"in1", "q"}})
        .add("d", "box", {{"in0", "q"}, {"in1", "p"}})
        .add("e", "funnel", {{"in0", "q"}});
    sector.add("t0", "tile").add("t1", "tile");
    place({sectors, {"t0", "t1"}, {"a", "b", "c", "d", "e"}});

    std::vector<EDGE> edges;
    for (const std::string occurrence : {"/t0", "/t1"}) {
        const auto edge = [&](const std::string& from, const std::string& mux, const std::string& input) {
            edges.push_back({occurrence + "/" + from + "/m:out", occurrence + "/" + mux + "/m:out",
                             occurrence + "/" + mux + "/m:" + input});
        };
        edge("a", "c", "in0");
        edge("b", "c", "in0");
        edge("b", "d", "in0");
        edge("a", "d", "in1");
        edge("b", "e", "in0");
    }
    expect_in_each_sector(edges);
}

TEST_F(ReplayCache, GivesTheDatabaseNoEdgeFromADriverThatIsSpareWhereverItsKeyOccurs) {
    expect_edges_of_the_live_driver_only("logic", "o");
}

TEST_F(ReplayCache, GivesTheDatabaseTheEdgesOfAPathWithADriverThatNothingNumbers) {
    // The RTL module of the block has a port that its BLC module lacks, which only a spare row can get away with.
    for (NETLIST_WRITER::MODULE* odd : {&rtl.module("odd"), &blc.module("ODD")}) {
        odd->block("ODD").output("o", routing_element(TYPE::BLOCK_PORT, 0));
    }
    // Added to the RTL module alone and with an index of its own, so the BLC module has no port
    // that matches it.
    rtl.module("odd").output("extra", routing_element(TYPE::BLOCK_PORT, 1));
    expect_edges_of_the_live_driver_only("odd", "extra");
}

// Only the flags of top-level blocks keep nodes from being made, so these muxes have theirs.
TEST_F(ReplayCache, LeavesOutTheMuxesOfAWholeSectorThatIsFlaggedSpare) {
    sector.input("in").add("b", "box", {{"in0", "in"}});
    rtl.module("region").add("a", "box", {{"out", "n"}}).add("s", "sector", {{"in", "n"}});
    chip.add("r0", "region").add("r1", "region").add("r2", "region");
    place({{"r0", "r1", "r2"}, {"a", "s/b"}});
    // The sectors s0 and s1 of the fixture now hold a box b too, which needs a place. Nothing
    // drives their port in, so they add no edges.
    place({sectors, {"b"}});
    // The flag goes on the sector instance, not on the mux in it. The live box r1/a has no load
    // left, so region r1 gives nothing, between two that do.
    rtl.place("r1/s", placement(0, 1, true));
    expect_crf_edges(
        *this, {{"/r0/a/m:out", "/r0/s/b/m:out", "/r0/s/b/m:in0"}, {"/r2/a/m:out", "/r2/s/b/m:out", "/r2/s/b/m:in0"}});
}

TEST_F(ReplayCache, GivesEachSectorItsOwnDriversOfAPortThatFeedsSeveralMuxes) {
    sector.input("in").output("out").add("a", "box", {{"out", "out"}});
    sector.add("b", "box", {{"in0", "in"}})
        .add("c", "box", {{"in1", "in"}})
        .add("forked", "funnel", {{"in0", "in"}, {"in1", "out"}});
    // Wires x, y and z join three sectors in a ring: s2 feeds s3, s3 feeds s4, and s4 feeds s2.
    // The spare s3/a breaks it, so forked has only its own driver in s4, only that of s2 in s3,
    // and two in s2. That makes four edges within sectors and six between them.
    chip.add("s2", "sector", {{"in", "z"}, {"out", "x"}})
        .add("s3", "sector", {{"in", "x"}, {"out", "y"}})
        .add("s4", "sector", {{"in", "y"}, {"out", "z"}});
    place({{"s0", "s1", "s2", "s3", "s4"}, {"a", "b", "c", "forked"}}, {"s3/a"});

    std::vector<EDGE> edges;
    for (const std::string own : {"/s0", "/s1", "/s2", "/s4"}) {
        edges.push_back({own + "/a/m:out", own + "/forked/m:out", own + "/forked/m:in0"});
    }
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"/s4", "/s2"}, {"/s2", "/s3"}}) {
        edges.push_back({from + "/a/m:out", to + "/b/m:out", to + "/b/m:in0"});
        edges.push_back({from + "/a/m:out", to + "/c/m:out", to + "/c/m:in1"});
        edges.push_back({from + "/a/m:out", to + "/forked/m:out", to + "/forked/m:in0"});
    }
    expect_crf_edges(*this, edges);
}

/// Gives `cell` the mux `a` at its output, `b` at its input, and a wire that passes through it.
void add_passing_cell(NETLIST_WRITER::MODULE& cell) {
    // The cell has to get its ports in and out elsewhere: the fixture adds them to tile, and the
    // sector test adds them in the call.
    cell.input("pass_in").output("pass_out").connect("pass_out", "pass_in");
    cell.add("a", "box", {{"out", "out"}}).add("b", "box", {{"in0", "in"}});
}

/// Adds instances `first` to `source` of `cell` to `parent`, named `prefix` and their number. The one after `first`
/// passes the output of `source` to the input of `first`, and those in between are left unconnected.
void feed(NETLIST_WRITER::MODULE& parent, const std::string& cell, const std::string& prefix, int first, int source) {
    const auto name = [&](int i) { return prefix + std::to_string(i); };
    const std::string wire = name(first) + "_in";
    const std::string passed = name(first) + "_passed";
    // With first 5 and source 8 under the prefix s, s8 drives s5_passed, s6 passes it on to s5_in,
    // which s5 reads, and s7 is left open. The source must come at least two after first, or it
    // would be added under the name of the passing cell.
    parent.add(name(first), cell, {{"in", wire}}).add(name(first + 1), cell, {{"pass_out", wire}, {"pass_in", passed}});
    for (int i = first + 2; i < source; ++i) parent.add(name(i), cell);
    parent.add(name(source), cell, {{"out", passed}});
}

using PAIRS = std::vector<std::pair<std::string, std::string>>;

/// Of each pair of instances, the second feeds those inputs of muxes in the first.
std::vector<EDGE> edges_fed(const PAIRS& pairs, const PAIRS& inputs = {{"b", "in0"}}) {
    // The pair of /s2 and /s4 with the default input gives the edge from /s4/a/m:out to
    // /s2/b/m:out through /s2/b/m:in0. The fed instance stands first in a pair, the reverse of an
    // EDGE.
    std::vector<EDGE> edges;
    for (const auto& [fed, source] : pairs) {
        for (const auto& [mux, input] : inputs) {
            edges.push_back({source + "/a/m:out", fed + "/" + mux + "/m:out", fed + "/" + mux + "/m:" + input});
        }
    }
    return edges;
}

// s5 differs from s2 only in how far along lies the sector whose signal the next one passes on, and s9 is s2 moved
// along.
TEST_F(ReplayCache, FindsTheDriversOfASectorsPortAcrossEverySectorThatTheirRouteCrosses) {
    add_passing_cell(sector.input("in").output("out"));
    sector.add("c", "box", {{"in1", "in"}});
    feed(chip, "sector", "s", 2, 4);
    feed(chip, "sector", "s", 5, 8);
    feed(chip, "sector", "s", 9, 11);
    TEXTS all;
    // The fixture supplies s0 and s1, and the calls of feed add s2 to s11. The passing sectors s3,
    // s6 and s10 have a box a too, which must not be taken for the driver.
    for (int i = 0; i < 12; ++i) all.push_back("s" + std::to_string(i));
    place({all, {"a", "b", "c"}});

    expect_crf_edges(*this, edges_fed({{"/s2", "/s4"}, {"/s5", "/s8"}, {"/s9", "/s11"}}, {{"b", "in0"}, {"c", "in1"}}));
}

// Likewise with tiles in a sector.
TEST_F(ReplayCache, FindsTheDriversOfATilesPortAcrossEveryTileThatTheirRouteCrosses) {
    add_passing_cell(tile);
    feed(sector, "tile", "t", 0, 2);
    feed(sector, "tile", "t", 3, 6);
    feed(sector, "tile", "t", 7, 9);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 10; ++i) {
            // Each mux gets its own column and each sector its own row: /s1/t3/b stands at column
            // 7, row 1, and t9 ends in column 19.
            const std::string path = sectors[row] + "/t" + std::to_string(i);
            rtl.place(path + "/a", placement(2 * i, row));
            rtl.place(path + "/b", placement(2 * i + 1, row));
        }
    }
    expect_in_each_sector(edges_fed({{"/t0", "/t2"}, {"/t3", "/t6"}, {"/t7", "/t9"}}));
}

TEST(CrfEdges, ComeAsReplayedOnEnteringATileThenAsTracedAndKeepTheirRepeats) {
    FABRIC fabric;
    fabric.boxed_mux("latch", latched(mux_desc(TYPE::LEIM)), {"clk"}).hipi_path("clk", "out");
    fabric.rtl.module("tile")
        .input("in")
        .add("far", "box", {{"in0", "in"}})
        .add("h", "latch_box", {{"clk", "n"}})
        .add("twice", "box", {{"in0", "n"}, {"in1", "n"}})
        .add("a", "box", {{"out", "n"}});
    fabric.chip.add("t0", "tile", {{"in", "x"}}).add("t1", "tile", {{"in", "x"}}).add("l", "logic", {{"o", "x"}});
    fabric.place({{"t0", "t1"}, {"far", "h", "twice", "a"}});
    fabric.place({{"l"}});

    const auto into = [](const std::string& tile, const TEXTS& muxes) {
        TEXTS edges;
        for (const std::string& mux : muxes) {
            const std::string from = mux == "far" ? "/l:o" : tile + "/a/m:out";
            edges.push_back(from + " -> " + tile + "/" + mux + "/m:out" + (mux == "h" ? " hipi" : ""));
        }
        return edges;
    };
    const auto followed_by = [](TEXTS first, const TEXTS& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    // The mux twice has two edges with the same text, as both its inputs hang on n and the text
    // names no input. In t1 the default mode puts the edges from the tile's own box first and the
    // one from /l:o, outside the tile, last. Without the cache t1 keeps the order of t0.
    const TEXTS walk_order = {"far", "h", "twice", "twice"};
    EXPECT_EQ(ROUTED(fabric).crf, followed_by(into("/t0", walk_order), into("/t1", {"twice", "twice", "h", "far"})));
    EXPECT_EQ(ROUTED(fabric, ROUTED::UNCACHED).crf, followed_by(into("/t0", walk_order), into("/t1", walk_order)));
}

TEST(CrfEdges, ComeWithThoseThatTheMuxNodesFoundBeforeTheDatabaseHasAnyOfThem) {
    FABRIC fabric;
    fabric.rtl.module("tile")
        .output("out")
        .add("a", "box", {{"out", "n"}})
        .add("b", "box", {{"in0", "n"}, {"out", "out"}});
    fabric.chip.add("t", "tile", {{"out", "x"}}).add("l", "logic", {{"i", "x"}}).add("load", "box", {{"in0", "x"}});
    fabric.place({{"t"}, {"a", "b"}});
    fabric.place({{"l", "load"}});

    const ROUTED routed(fabric, ROUTED::WITH_DATABASE);
    EXPECT_THAT(routed.crf, testing::Contains("/t/b/m:out => /l:i"));
    // Box b has two loads, so it keeps its node and its edge to l is untraced. A list of one false
    // means that a single such edge came, and that the edge cache had not grown by then. The
    // lookup below shows that the database still gets the edge from a.
    EXPECT_THAT(routed.edge_cache_grown_at_untraced_crf, ElementsAre(false));
    EXPECT_EQ(routed.split("/t/a/m:out", "/t/b/m:out"), "/t/b/m:in0");
}

TEST(CrfEdges, AreReportedInEveryOccurrenceWhereAnEndHasNoNode) {
    // A block in a spare row makes no node either, but that end is left out without a word.
    for (const bool has_spare_block : {false, true}) {
        SCOPED_TRACE(has_spare_block ? "beside a spare block" : "alone");
        FABRIC fabric;
        // The mux has a HIPI path but is not latched, so the path from clk finds no node at its
        // end. The path from d fails at its start instead, at the port of the stub.
        fabric.boxed_mux("unlatched", mux_desc(TYPE::LEIM), {"clk", "d"}).hipi_path("clk", "out").path("d", "out");
        // The ports of routing get no nodes unless they are inserted.
        fabric.rtl.module("stub").routing().output("o", routing_element(TYPE::LL));
        NETLIST_WRITER::MODULE& tile = fabric.rtl.module("tile")
                                           .add("a", "box", {{"out", "n"}})
                                           .add("s", "stub", {{"o", "k"}})
                                           .add("h", "unlatched_box", {{"clk", "n"}, {"d", "k"}});
        TEXTS placed = {"a", "s", "h"};
        if (has_spare_block) {
            tile.add("x", "logic", {{"o", "k"}});
            placed.push_back("x");
        }
        fabric.chip.add("t0", "tile").add("t1", "tile");
        fabric.place({{"t0", "t1"}, placed},
                     has_spare_block ? std::set<std::string>{"t0/x", "t1/x"} : std::set<std::string>{});

        const ROUTED routed(fabric);
        EXPECT_THAT(routed.crf, ElementsAre());
        // Both tiles report both problems, though t1 repeats t0. The spare block also drives k,
        // but it neither adds a line nor hides the one about the stub.
        EXPECT_EQ(routed.output,
                  "Invalid dst node found! port out, module unlatched at /t0/h/m\n"
                  "Invalid src node found! port o, module stub at /t0/s\n"
                  "Invalid dst node found! port out, module unlatched at /t1/h/m\n"
                  "Invalid src node found! port o, module stub at /t1/s\n");
    }
}

// So many that the replay hands them over in several batches.
TEST(CrfEdges, ComeInTheSameOrderWithTheCacheFromATileWithThousandsOfMuxes) {
    constexpr int N_BOXES = 5001;
    FABRIC fabric;
    NETLIST_WRITER::MODULE& tile = fabric.rtl.module("tile");
    for (int index = 0; index < N_BOXES; ++index) {
        const std::string box = "b" + std::to_string(index);
        // The boxes form a chain, each driving the wire that the next one reads. Nothing drives
        // n0, so the first box has no edge into it, which leaves 5000 in a tile and 10000 in all.
        tile.add(box, "box", {{"in0", "n" + std::to_string(index)}, {"out", "n" + std::to_string(index + 1)}});
        // Many boxes share each cell of the grid.
        for (const std::string occurrence : {"t0/", "t1/"}) {
            // The cells repeat after 400 boxes: box 437 lands on column 37, row 0, just like box
            // 37. The two tiles share their cells as well, so position alone doesn't tell muxes
            // apart.
            fabric.rtl.place(occurrence + box, placement(index % 40, index / 40 % 10));
        }
    }
    fabric.chip.add("t0", "tile").add("t1", "tile");

    const TEXTS uncached = ROUTED(fabric, ROUTED::UNCACHED).crf;
    EXPECT_EQ(uncached.size(), 2 * (N_BOXES - 1));
    EXPECT_EQ(ROUTED(fabric).crf, uncached);
}

TEST_F(ReplayCache, FollowsAnOutputThatMergesWithAPortOutsideItsTileWhenTilesLieRightUnderTheChip) {
    tile.add("a", "box", {{"out", "n"}}).add("b", "box", {{"in0", "n"}, {"out", "out"}});
    // No sector surrounds these tiles, so the block that b merges with belongs to the chip itself.
    // The out of t1 is unconnected, and b keeps its own node there.
    chip.add("t0", "tile", {{"out", "x"}}).add("t1", "tile").add("l0", "logic", {{"i", "x"}});
    place({{"t0", "t1"}, {"a", "b"}});
    place({{"l0"}});
    expect_crf_edges(*this, {{"/t0/a/m:out", "/l0:i", "/t0/b/m:in0"}, {"/t1/a/m:out", "/t1/b/m:out", "/t1/b/m:in0"}});
}

}  // namespace
