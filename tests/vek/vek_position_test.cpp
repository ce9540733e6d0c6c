/*
 * Checks what VEK_POSITION answers for the instance selected last. One small netlist holds placed
 * and unplaced instances, an instance tree is loaded from its records, and the position object
 * reads both. Each test selects instances with set_instance, then compares the answers or the
 * printed text with literal values.
 */
#include "vek/vek_position.h"

#include <absl/strings/str_cat.h>

#include "support/expectations.h"
#include "support/netlist.h"

namespace {

using namespace TESTING;

/// Six instances without ports, which are the nodes 1 to 6. The one netlist plays both the RTL and the BLC graph.
NETLIST instances() {
    CIRCUIT circuit;
    circuit.module("M");
    for (const char* name : {"named", "plain", "bare"}) circuit.top().add(name, "M");
    // These offsets are read when the selection is BLC_INSTANCE: `inner` answers cell 4,7,2, while
    // `loose`, whose third number is -1, answers nothing.
    circuit.top().add("inner", "M", {}, offset(4, 7, 2)).add("loose", "M", {}, offset(4, 7, -1)).add("unplaced", "M");

    PB::ZORD_FLAT_INSTANCE named = placement(1, 2, true);
    named.set_uid("u1");
    named.mutable_physical_position()->set_x(1.5F);
    named.mutable_physical_position()->set_y(2.5F);
    // Of the placements, this one alone has a uid and a physical position. `plain` has neither, so
    // its point reads 0,0 and the uid written for it is built from symbol, row and column:
    // M_r3_c9.
    circuit.place("named", named);
    circuit.place("plain", placement(9, 3));
    circuit.place("bare", {});
    return NETLIST(circuit);
}

class Position : public ::testing::Test {
protected:
    Position() { tree->load(netlist.zord()); }

    /// Cell, physical position, uid and written uid; a query that gives false is marked with "no".
    std::string answers() {
        const auto said = [](bool answered) { return answered ? "" : "no "; };
        // No instance here has an 8, so a query that fails and leaves its argument alone shows as
        // "no 8,8,8".
        VEK::LOCATION cell{8, 8, 8};
        VEK::PHYS_LOCATION point{8, 8};
        std::string uid;
        const bool has_cell = position.get_block_location(cell);
        const bool has_point = position.get_block_phys_location(point);
        const bool has_uid = position.append_uid(uid, netlist.symbol("M"));
        return absl::StrCat(said(has_cell), cell.x, ",", cell.y, ",", cell.index, "; ", said(has_point), point.x, ",",
                            point.y, "; '", position.get_uid(), "'; ", said(has_uid), "'", uid, "'");
    }

    const NETLIST netlist = instances();
    const std::unique_ptr<ZORD::IINSTANCE_TREE> tree{zord_create_instance_tree(netlist.graph())};
    VEK_POSITION position{tree.get(), netlist.zord()};
};

TEST_F(Position, AnswersForTheSelectedInstanceAlone) {
    constexpr UTIL::NODE BLC = VEK_IPOSITION::BLC_INSTANCE;
    const std::string nothing = "no 8,8,8; no 8,8; ''; no ''";
    EXPECT_EQ(answers(), nothing);

    // The order counts: /unplaced and /loose each follow an instance that has a cell, so an answer
    // kept from the previous selection would show.
    const std::tuple<const char*, UTIL::NODE, std::string> selections[] = {
        {"/named", 1, "1,2,0; 1.5,2.5; 'u1'; 'u1'"},
        {"/inner", BLC, "4,7,2; no 8,8; ''; no ''"},
        {"/unplaced", 6, nothing},
        {"/plain", 2, "9,3,0; 0,0; ''; 'M_r3_c9'"},
        {"/loose", BLC, nothing},
        {"/bare", 3, "0,0,0; 0,0; ''; no ''"},
    };
    for (const auto& [path, node, expected] : selections) {
        position.set_instance(netlist.instance(path), node);
        EXPECT_EQ(answers(), expected) << path;
    }
    VEK::LOCATION offset;
    EXPECT_FALSE(position.get_blc_location(offset));
}

TEST_F(Position, WarnsWhenAskedWhetherAnUnplacedInstanceIsSpare) {
    position.set_instance(netlist.instance("/named"), 1);
    EXPECT_EQ(output_of([&] { EXPECT_TRUE(position.get_spare_row()); }), "");
    position.set_instance(netlist.instance("/unplaced"), 6);
    EXPECT_EQ(output_of([&] { EXPECT_FALSE(position.get_spare_row()); }),
              "Warning: calling get_spare_row() on invalid instance!\n");
}

TEST_F(Position, PrintsItsSelection) {
    // Nothing is selected yet, so printing must end in the internal error of the path check.
    EXPECT_INTERNAL_ERROR(position.print_selection("none"), "hierarchy.get_path(path, m_node) != ");
    netlist.graph()->get_symbol_table()->init_name_fast();
    position.set_instance(netlist.instance("/plain"), 2);
    EXPECT_EQ(output_of([&] { position.print_selection("here"); }), "here\nm_node = 2\npath = /plain\n");
}

}  // namespace
