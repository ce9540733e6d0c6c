#include "vek/vek_full_traverse.h"

#include <absl/strings/str_format.h>

#include "h2v/h2v_instance_stack.h"
#include "support/expectations.h"
#include "support/fabric.h"

namespace {

using namespace TESTING;
using testing::ElementsAre;

/// Notes each instance with its location, the annotations in force, and whether it has a node.
template <class WALK>
struct VISITS final : VEK_VISITOR_BASE {
    explicit VISITS(const VEK_BUILD& inputs)
        : build(inputs), walk(this, build.rtl_annss, build.blc_annss, build.instance_tree, build.position) {
        walk.traverse_full(build.rtl_graph, build.blc_graph);
    }

    void set_annss(H2V_IANNSS* annotations) override { current = annotations; }
    void enter_instance(H2V_IINSTANCE* /*instance*/) override {
        std::ostringstream path;
        h2v_print_instances(path, walk.get_hier_blks());
        const VEK::LOCATION cell = walk.get_location_data();
        lines.push_back(absl::StrFormat("%s %d,%d,%d %s%s", path.str(), cell.x, cell.y, cell.index,
                                        current == build.rtl_annss ? "rtl" : "blc",
                                        walk.get_node() == VEK_IPOSITION::BLC_INSTANCE ? "" : " numbered"));
    }

    const VEK_BUILD& build;
    WALK walk;
    H2V_IANNSS* current = nullptr;
    TEXTS lines;
};

TEST(FullTraversal, GoesOnInsideBlocksAndLeavesOutSpareRows) {
    FABRIC fabric;
    fabric.blc.module("LOGIC").add("lut", "LUT", {}, offset(1, 0, 2));
    fabric.blc.module("LUT").logical("LUT");
    fabric.rtl.module("tile").add("spare", "logic").add("l", "logic").add("b", "box");
    fabric.chip.add("t", "tile");
    fabric.place({{"t"}, {"spare", "l", "b"}}, {"t/spare"});
    const ROUTED routed(fabric);

    const VISITS<VEK_FULL_TRAVERSE> all(routed.get_build());
    EXPECT_THAT(all.lines, ElementsAre("/corner 39,9,0 rtl", "/t 0,0,0 rtl numbered", "/t/l 1,0,0 rtl",
                                       "/t/l/lut 2,0,2 blc", "/t/b 2,0,0 rtl numbered", "/t/b/m 2,0,0 rtl numbered"));
    EXPECT_THAT(VISITS<VEK_FULL_TRAVERSE_BLC>(routed.get_build()).lines,
                ElementsAre("/corner 39,9,0 rtl", "/t/l 1,0,0 rtl", "/t/l/lut 2,0,2 blc"));
    EXPECT_INTERNAL_ERROR(all.walk.get_position(), "Illegal call! Call get_location_data() instead.");
}

/// Notes, as each instance inside a block is left, the offset of the one that the position service has selected.
struct SELECTIONS final : VEK_VISITOR_BASE {
    explicit SELECTIONS(const VEK_BUILD& build)
        : position(*build.position), walk(this, build.rtl_annss, build.blc_annss, build.instance_tree, build.position) {
        walk.traverse_full(build.rtl_graph, build.blc_graph);
    }

    void leave_instance(H2V_IINSTANCE* instance) override {
        VEK::LOCATION offset;
        const bool has_offset = position.get_blc_location(offset);
        lines.push_back(
            has_offset ? absl::StrFormat("%s %d,%d,%d", instance->get_name().str(), offset.x, offset.y, offset.index)
                       : instance->get_name().str() + " none");
    }

    const VEK_IPOSITION& position;
    VEK_FULL_TRAVERSE_BLC walk;
    TEXTS lines;
};

TEST(FullTraversal, SelectsEachInstanceInsideABlockAgainAsItLeavesIt) {
    FABRIC fabric;
    fabric.blc.module("LOGIC").add("lut", "LUT", {}, offset(1, 0, 0));
    fabric.blc.module("LUT").add("half", "HALF", {}, offset(2, 0, 0)).logical("LUT");
    fabric.blc.module("HALF").add("bit", "BIT", {}, offset(3, 0, 0)).logical("HALF");
    fabric.blc.module("BIT").logical("BIT");
    fabric.chip.add("l", "logic");
    fabric.place({{"l"}});
    const ROUTED routed(fabric);

    // Each is left after those inside it, the last of which was selected again as it was left. Nothing is inside the
    // block `corner`, which keeps itself selected, and has no offset.
    EXPECT_THAT(SELECTIONS(routed.get_build()).lines,
                ElementsAre("corner none", "bit 3,0,0", "half 3,0,0", "lut 2,0,0", "l 1,0,0"));
}

}  // namespace
