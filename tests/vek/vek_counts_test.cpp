#include "vek/vek_counts.h"

#include "support/expectations.h"
#include "support/fabric.h"

namespace {

using namespace TESTING;

TEST(Counts, MultiplyDownTheHierarchyAndIncludeSpareRows) {
    FABRIC fabric;
    fabric.boxed_mux("latch", latched(mux_desc(PB::MUX_DESCRIPTION::LEIM)), {"d"}).path("d", "out");
    fabric.blc.module("LOGIC").add("lut0", "LUT").add("lut1", "LUT");
    fabric.blc.module("LUT").logical("LUT").input("a").input("b").output("f");
    fabric.rtl.module("tile").add("b", "box").add("f", "funnel").add("h", "latch_box").add("l", "logic");
    fabric.chip.add("t0", "tile").add("t1", "tile").add("t2", "tile");
    fabric.place({{"t0", "t1", "t2"}, {"b", "f", "h", "l"}}, {"t1/h"});
    const ROUTED routed(fabric);

    EXPECT_EQ(vek_count_hipi_mux_occurrences(routed.get_build()), 3u);
    // Each tile has three muxes and two block ports. The insides of a block count once, however often it is placed.
    EXPECT_EQ(vek_count_nodes(routed.get_build()), 3u * (3 + 2) + 2 * 3);
}

}  // namespace
