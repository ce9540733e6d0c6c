/*
 * Runs H2V_ANNOTATION_GEN over a small RTL netlist and the BLC netlist of its one IP block, then
 * checks the records left in the two annotation sets. The fixture builds both netlists, fills
 * m_data with the port and instance data that tie them together, and hands the generator pointers
 * to all of it. A test may first change that data or the generator's pointers, then runs the steps
 * singly, through annotate() or through generate(). Results are compared mostly as debug strings
 * of the records, with logical names resolved to text, and failures by the text of the internal
 * error.
 */
#include <functional>
#include <memory>
#include <sstream>

#include <trnvek/h2v_annotation_gen.h>

#include "support/expectations.h"
#include "support/netlist.h"

namespace TESTING {
namespace {

// The final true is what shows up as is_route_type_normal; ports built from empty braces, such as
// clock and pad, come out false and without an element. Bit i of a port gets re_index + i, so
// routed(3, 2) gives a[0] index 3 and a[1] index 4.
BLC_PORT_INFO routed(int32_t re_index, int32_t width = 1, std::vector<BLC_PORT_INFO::ZRD_PORT> zrd_ports = {}) {
    return {std::move(zrd_ports), re_index, width, true};
}

/// The RTL block "ip" stands for the BLC block "ALPHA__BETA", which holds a "cell" of an atom and a mux.
class AnnotationGen : public ::testing::Test {
protected:
    // The RTL ports share neither names nor bit numbers with the BLC ports they belong to, so a
    // pairing can only come from the data in m_data. The physical size is set on this side alone.
    static NETLIST rtl_netlist() {
        CIRCUIT circuit;
        auto& ip = circuit.module("ip").level(PB::ZORD_MODULE::TOP_LEVEL_IP).logical("ALPHA", "BETA");
        ip.input("lo[4]").input("lo[5]").input("hi[1]").output("result").input("clk");
        ip.record().set_phys_width(30);
        ip.record().set_phys_height(20);
        circuit.module("switch_box").routing();
        return NETLIST(circuit);
    }

    static NETLIST blc_netlist() {
        CIRCUIT circuit("ALPHA__BETA");
        circuit.top().input("d[0]").input("d[1]").input("d[2]").output("q").input("clock").add("c", "cell");
        circuit.module("cell").input("x").add("l", "lut").add("m", "mux").add("i", circuit.inverter());
        circuit.module("lut").input("a[0]").input("a[1]").output("f").inout("pad");
        circuit.module("mux").output("o");
        return NETLIST(circuit);
    }

    AnnotationGen() {
        for (const char* name : {"ALPHA__BETA", "cell", "lut", "mux", "inverter"}) {
            data(name).m_logical_name = m_blc.symbol(std::string(name) + "_name");
            data(name).m_logical_impl = m_blc.symbol("impl");
        }
        // An RTL piece is a name, a first bit and a width, and the pieces are laid end to end from
        // bit 0 of the logical bus. {lo, 4, 2} covers d[0] and d[1] with lo[4] and lo[5], and {hi,
        // 1, 1} covers d[2] with hi[1]. The widths must add up to that of the bus, here 2 + 1 = 3.
        block().m_ports = {{"d", routed(10, 3, {{"lo", 4, 2}, {"hi", 1, 1}})},
                           {"q", routed(0, 1, {{"result"}})},
                           {"clock", {{{"clk"}}}}};
        block().m_instances = {{m_blc.symbol("c"), {1, 2, 0}}};
        data("cell").m_ports = {{"x", routed(7)}};
        // These places decide the size of the cell: the lut at x 0 and the mux at x 2 make it 3
        // wide and 1 high. The inverter at (-1, 9) does not stretch it; if it counted, row 9 would
        // make the cell 10 high.
        data("cell").m_instances = {
            {m_blc.symbol("l"), {0, 0, 0}}, {m_blc.symbol("m"), {2, 0, 5}}, {m_blc.symbol("i"), {-1, 9, 0}}};
        // The lut has no port called absent, but a width of 0 leaves no bit to look up, so the
        // entry passes.
        data("lut").m_ports = {{"a", routed(3, 2)}, {"f", routed(0)}, {"pad", {}}, {"absent", routed(0, 0)}};
        data("mux").m_ports = {{"o", routed(1)}};
        data("mux").m_is_mux = true;
    }

    // The subscript creates a missing entry, which is how the constructor fills m_data from
    // nothing. A mistyped module name therefore adds an entry instead of failing here.
    BLC_MODULE_DATA& data(const std::string& module) { return m_data[m_blc.symbol(module)]; }
    BLC_MODULE_DATA& block() { return data("ALPHA__BETA"); }
    PB::ZORD_MODULE& ip() { return m_rtl.zord().get(m_rtl.module("ip")); }
    PB::ZORD_MODULE& blc_module(const std::string& name) { return m_blc.zord().get(m_blc.module(name)); }

    // The order matters: sizes are built from the positions of the instances, and the last step
    // passes the finished size of the block on to the RTL record. Unlike generate(), this needs no
    // input file.
    void annotate() {
        m_generator.annotate_blc_modules();
        m_generator.annotate_blc_instances();
        m_generator.compute_block_sizes();
        m_generator.annotate_top_level_ips();
    }

    /// The logical name, which must be in the netlist's own table, and the rest of the record.
    static std::string port(const NETLIST& netlist, const std::string& path) {
        // Works on a copy, so clearing the name leaves the netlist's record alone. The name is a
        // symbol number that would otherwise print in the debug string; a port without annotations
        // gives "<UNKNOWN> " with nothing after the space.
        PB::ZORD_APORT record = netlist.zord().get(netlist.port(path));
        const std::string name = netlist.graph()->get_symbol_table()->get_name(UTIL::SYM(record.logical_name()));
        record.clear_logical_name();
        return name + " " + record.ShortDebugString();
    }

    static std::string element(const std::string& name, const std::string& type, int index) {
        return name + " re_name: " + type + " re_index: " + std::to_string(index) + " is_route_type_normal: true";
    }

    // Both netlists must be declared before the generator, whose initializer takes pointers into
    // them. m_data goes in by address and is filled afterwards, so what a test changes in it is
    // seen by the next step.
    NETLIST m_rtl = rtl_netlist();
    NETLIST m_blc = blc_netlist();
    BLC_DATA m_data;
    H2V_ANNOTATION_GEN m_generator{m_rtl.graph(), m_rtl.annotations(), m_blc.graph(), m_blc.annotations(), &m_data};
};

// The element type follows the kind of module: the cell, which holds instances, gets BLOCK_PORT,
// the lut gets ATOM_INPUT or ATOM_OUTPUT by direction, and the mux gets BLC_INTERNAL_RE.
TEST_F(AnnotationGen, NamesBlcModulesAndMarksThePortsOfInnerOnes) {
    m_generator.annotate_blc_modules();
    EXPECT_EQ(port(m_blc, "cell:x"), element("x", "BLOCK_PORT", 7));
    EXPECT_EQ(port(m_blc, "lut:a[0]"), element("a[0]", "ATOM_INPUT", 3));
    EXPECT_EQ(port(m_blc, "lut:a[1]"), element("a[1]", "ATOM_INPUT", 4));
    EXPECT_EQ(port(m_blc, "lut:f"), element("f", "ATOM_OUTPUT", 0));
    EXPECT_EQ(port(m_blc, "mux:o"), element("o", "BLC_INTERNAL_RE", 1));
    EXPECT_EQ(port(m_blc, "lut:pad"), "pad is_route_type_normal: false");
    // The ports of the block itself are still blank here; annotate_top_level_ips fills them in
    // when it pairs them with RTL ports.
    EXPECT_EQ(port(m_blc, ":q"), "<UNKNOWN> ");

    EXPECT_EQ(UTIL::SYM(blc_module("ALPHA__BETA").logical_name()), m_blc.symbol("ALPHA__BETA_name"));
    EXPECT_EQ(UTIL::SYM(blc_module("lut").logical_impl()), m_blc.symbol("impl"));
    // The inverter must have an entry in m_data, yet the logical name set there does not reach its
    // record.
    EXPECT_EQ(blc_module("inverter").ShortDebugString(), "has_port_with_re: true");
}

TEST_F(AnnotationGen, PositionsInstancesAndExchangesTheSizesOfBlocks) {
    annotate();
    EXPECT_EQ(m_blc.zord().get(m_blc.instance("/c/m")).ShortDebugString(), "wpo_x: 2 wpo_y: 0 wpo_z: 5");
    // The level comes from m_is_mux in the module's data; the lut, an atom without that flag, gets
    // none.
    EXPECT_EQ(blc_module("mux").level(), PB::ZORD_MODULE::PRIM_MUX);
    EXPECT_FALSE(blc_module("lut").has_level());

    // The cell is 3 by 1, and lies at (1, 2).
    for (const PB::ZORD_MODULE* record : {&ip(), &blc_module("ALPHA__BETA")}) {
        // Width is the cell's x plus its own width, 1 + 3 = 4, and height is 2 + 1 = 3. These come
        // from the BLC side and the physical sizes from the RTL side, and both records end up with
        // all four.
        EXPECT_THAT(record->ShortDebugString(),
                    ::testing::HasSubstr("wpo_height: 3 wpo_width: 4 phys_height: 20 phys_width: 30 "
                                         "level: TOP_LEVEL_IP"));
    }
}

TEST_F(AnnotationGen, PairsThePortsOfABlockBitByBit) {
    EXPECT_EQ(output_of([&] { annotate(); }), "");
    // The index counts along the logical bus, not the RTL one: hi[1] is bit 2 of d, so it gets 10
    // + 2 = 12.
    const struct {
        const char *rtl, *blc;
        int index;
    } pairs[] = {{"ip:lo[4]", "d[0]", 10}, {"ip:lo[5]", "d[1]", 11}, {"ip:hi[1]", "d[2]", 12}, {"ip:result", "q", 0}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(port(m_rtl, pair.rtl), element(pair.blc, "BLOCK_PORT", pair.index));
        // The RTL port takes over the BLC name too, and each record stores it as a symbol of its
        // own netlist's table.
        EXPECT_EQ(port(m_blc, std::string(":") + pair.blc), element(pair.blc, "BLOCK_PORT", pair.index));
    }
    EXPECT_EQ(port(m_rtl, "ip:clk"), "clock is_route_type_normal: false");
    EXPECT_EQ(port(m_blc, ":clock"), "clock is_route_type_normal: false");
}

TEST_F(AnnotationGen, ReportsEachMissingRtlPortAndItsBlockOnce) {
    // Leaves d[0] and d[1] without an RTL port. d[2] still pairs with hi[1] and keeps index 12,
    // because the missing bits are counted all the same.
    block().m_ports["d"].m_zrd_ports[0].m_name = "low";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(output_of([&] { annotate(); }),
              "Critical Warning: top-level zrd_port low[4] on module ALPHA__BETA specified in BLC can not be found in "
              "RTL!\n"
              "Critical Warning: top-level zrd_port low[5] on module ALPHA__BETA specified in BLC can not be found in "
              "RTL!\n");
    // The lines about ports go to the report stream and the summary to stderr, hence the two
    // captures. Two ports are missing, but the block is summed up once.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Critical Warning: There are mismatches between BLC ports and RTL ports on block ALPHA__BETA(ip). Please "
              "check work/korvane/devices/$FAMILY/$DEVICE/device_tarnelo/$DEVICE_work.out file for detail.\n");
    EXPECT_EQ(port(m_blc, ":d[1]"), "<UNKNOWN> ");
    EXPECT_EQ(port(m_rtl, "ip:hi[1]"), element("d[2]", "BLOCK_PORT", 12));
}

TEST_F(AnnotationGen, CountsTheIndexOfEachBitOfABusFromThatOfItsFirstEvenWhenThatIsUnset) {
    // lo[3] is missing, so only d[0] would have had the unset index.
    block().m_ports["d"] = routed(-1, 3, {{"lo", 3, 3}});
    EXPECT_THAT(output_of([&] { annotate(); }), ::testing::StartsWith("Critical Warning: top-level zrd_port lo[3] "));
    // From the unset value -1, d[1] gets -1 + 1 = 0 and d[2] gets -1 + 2 = 1. Had lo[3] existed,
    // d[0] would have ended in the internal error about an index that was not set.
    EXPECT_EQ(port(m_rtl, "ip:lo[4]"), element("d[1]", "BLOCK_PORT", 0));
    EXPECT_EQ(port(m_rtl, "ip:lo[5]"), element("d[2]", "BLOCK_PORT", 1));
}

TEST_F(AnnotationGen, SkipsTheStepsThatLackAGraph) {
    m_generator.m_rtl_graph = nullptr;
    annotate();
    // The size needs only the BLC side. The exact match also shows that the block has no logical
    // name, level or physical size when the RTL graph is absent.
    EXPECT_EQ(blc_module("ALPHA__BETA").ShortDebugString(), "wpo_height: 3 wpo_width: 4");

    // Now the BLC pointers are the null ones, so there is nothing to pair the RTL ports with.
    m_generator = {m_rtl.graph(), m_rtl.annotations()};
    annotate();
    EXPECT_EQ(port(m_rtl, "ip:clk"), "<UNKNOWN> ");
}

TEST_F(AnnotationGen, NamesTheSetThatAGraphLacks) {
    PB::MUX_DESCRIPTION clock_mux;
    clock_mux.set_name("switch_box");
    // The readers take an lvalue stream; dereferencing a temporary unique_ptr gives one that lives
    // until the call is over. The streams are empty, so the error must come from the missing set
    // and not from their content.
    const std::pair<std::function<void()>, const char*> steps[] = {
        {[&] { m_generator.annotate_blc_modules(); }, "m_blc_annss"},
        {[&] { m_generator.annotate_blc_instances(); }, "m_blc_annss"},
        {[&] { m_generator.compute_block_sizes(); }, "m_blc_annss"},
        {[&] { m_generator.annotate_top_level_ips(); }, "m_rtl_annss"},
        {[&] { m_generator.read_mux_descriptions(*std::make_unique<std::istringstream>()); }, "m_rtl_annss"},
        {[&] { m_generator.apply_mux_description(*m_rtl.graph()->get_symbol_table(), 0, clock_mux); }, "m_rtl_annss"},
        {[&] { m_generator.read_ip_mapping(*std::make_unique<std::istringstream>()); }, "m_rtl_annss"},
        {[&] { m_generator.read_top_blocks(*std::make_unique<std::istringstream>()); }, "m_rtl_annss"},
        {[&] { m_generator.read_spare_row_flyover(*std::make_unique<std::istringstream>()); }, "m_rtl_annss"},
        {[&] { m_generator.read_insert_node(*std::make_unique<std::istringstream>()); }, "m_rtl_annss"},
    };
    for (const auto& [step, member] : steps) {
        m_generator = {m_rtl.graph(), nullptr, m_blc.graph(), nullptr, &m_data};
        EXPECT_INTERNAL_ERROR(step(), "The annotation generator has a graph but no set: " + std::string(member));
    }
    m_generator = {};
    // With no graph the other steps quietly do nothing, but this one works on a given module and
    // insists on having the graph.
    EXPECT_INTERNAL_ERROR(m_generator.apply_mux_description(*m_rtl.graph()->get_symbol_table(), 0, clock_mux),
                          "apply_mux_description needs m_rtl_graph");
}

TEST_F(AnnotationGen, DataThatDoesNotFitTheGraphsIsAnInternalError) {
    // A row breaks one agreement between data and graphs and names the error that must follow. For
    // example, d with width 4 no longer matches its pieces, 2 + 1 = 3, and with DEFAULT as
    // implementation the block is looked up as plain ALPHA, which has no data.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { m_data.erase(m_blc.symbol("lut")); }, "Non-empty module lut is not processed by BLC_DATA\n"},
        {[&] { m_data.erase(m_blc.symbol("inverter")); }, " module inverter is not processed by BLC_DATA"},
        {[&] { data("cell").m_instances.clear(); }, "instance l in module cell is not processed by BLC_DATA"},
        {[&] { data("lut").m_ports["a"].m_width = 3; }, "port a[2] on block lut is not defined by BLC"},
        {[&] { data("lut").m_ports["pad"] = routed(0); }, "BIDIR port is not allowed on atoms! (lut:pad)"},
        {[&] { data("lut").m_ports["a"].m_re_index = -1; }, "RE index on port a[0] of module lut is unset!"},
        {[&] { ip().mutable_logical_impl()->set_value(m_rtl.symbol("DEFAULT").get_value()); },
         "Top level IP ip(ALPHA) is not defined by BLC. Please check zrd_to_wpo_mapping.txt file."},
        {[&] { block().m_ports["q"].m_zrd_ports.clear(); },
         "top-level port q on module ALPHA__BETA does not have a zrd_port_name!"},
        {[&] { block().m_ports["d"].m_zrd_ports.clear(); }, "p_info.m_zrd_ports.size() > 0"},
        {[&] { block().m_ports["d"].m_width = 4; },
         "Mismatche between zrd port bus width and logical port bus with. Logical port name is d, module name is "
         "ALPHA__BETA."},
        {[&] { block().m_ports["b"] = routed(0, 1, {{"clk"}}); }, "port b on block ALPHA__BETA is not defined by BLC"},
        {[&] { block().m_ports["q"] = routed(0, 1, {{"clk"}}); },
         "More than one logical port maps to ZRD port clk on moulde ip!"},
        {[&] { block().m_ports["d"].m_re_index = -1; }, "RE index on port d[0] of module ALPHA__BETA was not set!"},
        {[] {}, "i_mux.good()"},
    };
    for (const auto& row : cases) {
        // The change is made inside the checked statement. The last row changes nothing and
        // expects to get as far as opening the mux file, which holds only if no earlier row's
        // change outlives its own check.
        EXPECT_INTERNAL_ERROR((row.first(), m_generator.generate("no/such/file")), row.second);
    }
}

}  // namespace
}  // namespace TESTING
