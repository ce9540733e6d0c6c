/*
 * Checks how a translate database is filled from a netlist: its port map, grid, GID types, sectors
 * and mux descriptions. FILLED does the whole filling in its constructor, first the modules, then
 * the TL instances, then the placement. The tests build a CIRCUIT, hand it to FILLED, and compare
 * the database or the text printed meanwhile with what they expect. Circuits that cannot be stored
 * must make that constructor end in an internal error.
 */
#include "vek/vek_translate_fill.h"

#include <algorithm>

#include <absl/strings/str_join.h>

#include "support/expectations.h"
#include "support/netlist.h"
#include "support/stores.h"
#include "util/util_hierarchy_path.h"
#include "vek/vek_mux_descriptions.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

/// A database as a floorplan leaves it, with the instances of the top module as its TL instances.
class FILLED {
public:
    explicit FILLED(const CIRCUIT& circuit) : netlist(circuit) {
        UTIL::GLOBAL_GID_TYPES types;
        vek_build_gid_types(netlist.graph()->get_symbol_table(), types);
        // The views must be kept before the loop, which takes the instance count and the nodes
        // from them; port_map() reads them again later.
        m_views = vek_fill_translate_modules(*translate, netlist.graph(), netlist.annotations());
        for (int i = 0; i < m_views.m_hmodules->get_module(0).get_n_instances(); ++i) {
            // Declared inside the loop so that each call starts from the top module again, as the
            // call gets the variable's address and may change it.
            UTIL::MODULE_INDEX module = UTIL::TOP_MODULE;
            const UTIL::NODE node = m_views.m_hierarchy->get_instance_node(&module, module, UTIL::TOP_NODE, i);
            translate->get_tlblocks_builder()->add_uid(module, node, netlist.symbol("uid"));
        }
        vek_fill_translate_placement(*translate, netlist.graph(), netlist.annotations(), 3, 5, types);
    }

    /// One text for each parent, followed by one for each of its entries.
    TEXTS port_map() const {
        TEXTS texts;
        for (const auto& element : translate->get_portmaps()->get_portmap(0).get_pb()->module_to_subnode_to_ports()) {
            const UTIL::IHIERARCHY::IMODULE& parent = m_views.m_hmodules->get_module(element.parent_module_index());
            texts.push_back(printed(parent));
            for (const auto& entry : element.subnode_to_ports()) {
                // The subnode counts from the parent module, so the path starts below the parent:
                // the mux in `g0` of Z is printed as /g0/m:in2, without the instance `z`.
                texts.push_back(
                    printed(path_to(*m_views.m_hierarchy, entry.child_subnode(), element.parent_module_index())));
                for (const int port : entry.parent_ports().ports())
                    texts.back() += ' ' + printed(parent.get_port(port));
            }
        }
        return texts;
    }

    // Declared first and so destroyed last, after the database and the views that were filled from
    // its graph.
    const NETLIST netlist;
    const std::unique_ptr<VEK::ITRANSLATE_BUILDER> translate{
        dynamic_cast<VEK::ITRANSLATE_BUILDER*>(vek_create_translate())};

private:
    VEK::RTL_VIEWS m_views;
};

TEST(TranslateFill, TracesMuxPortsToThePortsOfTheirBlock) {
    CIRCUIT circuit;
    circuit.top().add("x", "X").add("y", "Y").add("z", "Z");
    // Tracing goes through the first stage and the inverter. Input in0 of `m` comes from `stage`,
    // which is fed by b, a and b, and is listed as "a b b": in port order, with the repeated port
    // kept. Its output reaches `early` directly and `late` through the inverter. Input in1 hangs
    // on a net that meets no port, so it gets no entry, nor does `stage` itself.
    circuit.module("X")
        .input("a")
        .input("b")
        .output("late")
        .output("early")
        .add("stage", circuit.first_stage_mux(3), {{"in0", "b"}, {"in1", "a"}, {"in2", "b"}, {"out", "staged"}})
        .add("m", circuit.mux(3), {{"in0", "staged"}, {"in1", "open"}, {"out", "early"}})
        .add("inv", circuit.inverter(), {{"in", "early"}, {"out", "late"}});
    // A mux with nothing connected gives no entries, and its block is then left out of the map
    // altogether.
    circuit.module("Y").add("m", circuit.mux(3));
    // The muxes lie two levels down, yet their ports are traced up to Z; G is not listed as a
    // parent.
    circuit.module("Z").input("a").add("g0", "G", {{"p", "a"}}).add("g1", "G", {{"p", "a"}});
    circuit.module("G").input("p").add("m", circuit.mux(3), {{"in2", "p"}});
    EXPECT_THAT(FILLED(circuit).port_map(),
                ElementsAre("X", "/m:out late early", "/m:in0 a b b", "Z", "/g0/m:in2 a", "/g1/m:in2 a"));
}

TEST(TranslateFill, GivesTheDatabaseItsGridTypesAndSectors) {
    CIRCUIT circuit;
    // S2 is declared first but S1 is instantiated first. The sectors are expected in the order of
    // declaration, which gives S1 the partition index 2.
    circuit.module("S2").level(PB::ZORD_MODULE::SECTOR);
    circuit.module("S1").level(PB::ZORD_MODULE::SECTOR);
    circuit.top().add("a", "S1").add("b", "S2");
    const FILLED filled(circuit);

    const UTIL::INODEMAP& nodemap = *filled.translate->get_nodemap();
    EXPECT_THAT((std::vector{nodemap.get_nx(), nodemap.get_ny(), nodemap.get_nz()}), ElementsAre(3, 5, 2));
    EXPECT_EQ(filled.translate->get_partitions()->get_partition_index(filled.netlist.symbol("S1")), 2);
    EXPECT_EQ(printed(vek_collect_sectors(filled.netlist.graph(), filled.netlist.annotations())),
              "VEK_SECTORS {\n   S2, S1, \n}");
    EXPECT_THAT(filled.port_map(), ElementsAre());

    const UTIL::IGID_TYPES& types = *filled.translate->get_gid_types();
    TEXTS names;
    for (int i = 0; i < types.get_n_gid_types(); ++i) {
        // The cast is to a reference, so a type of another class would throw and fail the test
        // rather than yield null.
        names.push_back(printed(dynamic_cast<const UTIL::GID_TYPE&>(types.get_gid_type(i))));
    }
    EXPECT_EQ(absl::StrJoin(names, " "),
              "LL WM CLOCK_SEGMENT HORIZONTAL_CLOCK_SEGMENT CLOCK_SEGMENT_TAP CLOCK_SPINE SCLK_TO_ROWCLK_BUF LEIM "
              "GLOBAL_LOCAL_SEL CC_DCM_GMUX_RE HIPI_M_MUX HIPI_T_MUX HIPI_P_MUX HIPI_LATCH "
              "H2 H3 H4 H10 H16 H24 H32 V2 V3 V4 V10 V16 V24 V32");
}

TEST(TranslateFill, DescribesEachMuxIndexByItsFirstModule) {
    CIRCUIT circuit;
    // The `auto&` matters: with a plain `auto` the module would be returned by value, and the
    // paths added to the result would go onto a copy.
    const auto add_mux = [&](const std::string& name, uint32_t mux_index) -> auto& {
        auto& module = circuit.module(name).mux(mux_desc(PB::MUX_DESCRIPTION::H)).output("o").input("a").input("b");
        module.record().set_mux_index(mux_index);
        return module;
    };
    add_mux("first", 2).path("b", "o").hipi_path("a", "o");
    // Shares index 2 with `first`, so it adds no description, but its own subpath and setting must
    // still be stored.
    add_mux("second", 2).path("a", "o", {{"outer/inner", "in7"}});
    add_mux("plain", 0).record().clear_mux_desc();

    std::unique_ptr<FILLED> filled;
    EXPECT_EQ(output_of([&] { filled = std::make_unique<FILLED>(circuit); }),
              "Unknown description for mux_index = 1\n");
    // Ports are numbered as declared, o 0, a 1 and b 2, so the path from b becomes in 2 and the
    // one from a in 1. Index 1 has no module and gets the placeholder; `plain` keeps its name but,
    // lacking a mux_desc, is no template.
    EXPECT_EQ(written(*filled->translate->get_mux_descriptions()), record<PB::MUX_DESCRIPTIONS>(R"(
        mux_descriptions { is_template: false name: "plain" }
        mux_descriptions { is_template: false name: "<UNKNOWN_MUX>" }
        mux_descriptions { is_template: true name: "first" mux_ipaths { in: 2 out: 0 } mux_ipaths { in: 1 out: 0 } })"));

    const NETLIST& netlist = filled->netlist;
    const UTIL::ITLBLOCKS& blocks = *filled->translate->get_tlblocks();
    const UTIL::MODULE_INDEX second = netlist.module("second")->get_index();
    EXPECT_EQ(blocks.get_mux_index(second), 2U);
    EXPECT_THAT(blocks.get_subpaths(second),
                ElementsAre(ElementsAre(netlist.symbol("outer"), netlist.symbol("inner"))));
    EXPECT_THAT(blocks.get_settings(second), ElementsAre(ElementsAre(Pair(0, netlist.symbol("in7")))));
}

TEST(TranslateFill, DescribesEveryMuxIndexUpToTheHighestHoweverManyAreUnused) {
    CIRCUIT circuit;
    for (const auto& [name, mux_index] : {std::pair{"near", 0}, {"far", 70'000}}) {
        circuit.module(name).mux(mux_desc(PB::MUX_DESCRIPTION::H)).output("o").record().set_mux_index(mux_index);
    }
    std::unique_ptr<FILLED> filled;
    const std::string output = output_of([&] { filled = std::make_unique<FILLED>(circuit); });
    // One line for each unused index, 1 to 69,999.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 69'999);
    EXPECT_THAT(output, ::testing::EndsWith("\nUnknown description for mux_index = 69999\n"));

    // The expected message is spelled out in full, 70,001 entries, since what is written must
    // equal the dense form byte for byte in both formats.
    PB::MUX_DESCRIPTIONS dense = parsed<PB::MUX_DESCRIPTIONS>("mux_descriptions { is_template: true name: 'near' }");
    const auto unknown = parsed<PB::MUX_DESCRIPTION>("is_template: false name: '<UNKNOWN_MUX>'");
    for (int k = 1; k < 70'000; ++k) *dense.add_mux_descriptions() = unknown;
    *dense.add_mux_descriptions() = parsed<PB::MUX_DESCRIPTION>("is_template: true name: 'far'");
    for (const int format : {PB_BIN, PB_TXT}) {
        std::ostringstream out;
        util_write_message(dense, out, format);
        // Compared whole, as a diff of two such texts would take long.
        EXPECT_TRUE(written(*filled->translate->get_mux_descriptions(), format) == out.str());
    }

    // The indexes 0 to 2147483647 are 2147483648 in number; `near`, `far` and `damaged` use three,
    // which leaves the 2147483645 of the message.
    circuit.module("damaged").mux(mux_desc(PB::MUX_DESCRIPTION::H)).output("o").record().set_mux_index(INT32_MAX);
    EXPECT_INTERNAL_ERROR(FILLED{circuit},
                          "The mux_index 2147483647 of module damaged leaves 2147483645 indexes unused, more than a "
                          "database can store");
}

TEST(TranslateFill, RefusesAMuxWithoutAMuxIndex) {
    CIRCUIT circuit;
    circuit.module("only").mux(mux_desc(PB::MUX_DESCRIPTION::H)).output("o").input("a").path("a", "o");
    circuit.module("unnumbered").mux(mux_desc(PB::MUX_DESCRIPTION::V)).output("o").input("a").path("a", "o");
    // Asking for the name again gives the same module, whose index is now removed; the error must
    // name this one and not `only`.
    circuit.module("unnumbered").record().clear_mux_index();
    EXPECT_INTERNAL_ERROR(FILLED{circuit},
                          "Mux module unnumbered has no mux_index: a PRIM_MUX must name its mux description");
}

}  // namespace
}  // namespace TESTING
