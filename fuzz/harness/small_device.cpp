/*
 * Fills the two netlists of a small device: the RTL hierarchy, from the chip down to muxes, and
 * the inside of the logic block. Modules refer to each other by name, and a pin list pairs a port
 * of the instantiated module with a net of the parent. A name therefore has to change in every
 * place at once: in the module, in the pin lists and in the paths that describe_fabric places. The
 * constructor runs both parts, and the netlists can still be changed before they are written.
 */
#include "harness/small_device.h"

namespace HARNESS {
namespace {

using MODULE = NETLIST_WRITER::MODULE;
using TYPE = PB::MUX_DESCRIPTION;

constexpr uint32_t INVERTER = 5;
constexpr int SPARE_ROW = 1;

PB::ZORD_APORT inserted(TYPE::MUXTYPE type) {
    PB::ZORD_APORT record = routing_element(type);
    record.set_is_inserted_re(true);
    return record;
}

// Declares the same ports for the RTL module "logic" and for the block "LOGIC" of the second
// netlist, so the two sides can't drift apart. The flyover of cin names 0, which is both the index
// and the position of cout; keep cout first if you add ports.
MODULE& add_logic_block(NETLIST_WRITER& netlist, const std::string& name) {
    PB::ZORD_APORT carry_in = routing_element(TYPE::BLOCK_PORT, 1);
    carry_in.set_spare_row_flyover_out(0);
    return netlist.module(name)
        .block("LOGIC")
        .output("cout", routing_element(TYPE::BLOCK_PORT, 0))
        .input("cin", carry_in)
        .input("d", routing_element(TYPE::BLOCK_PORT, 2))
        .input("clk", routing_element(TYPE::BLOCK_PORT, 3))
        .output("q", routing_element(TYPE::BLOCK_PORT, 4));
}

void describe_muxes(NETLIST_WRITER& rtl) {
    PB::ZORD_MODULE::MUX_DESC first_stage = mux_desc(TYPE::UNKNOWN);
    first_stage.set_is_first_stage(true);
    // This is the front half of "pair" and the one mux marked as a first stage; its output feeds a
    // "wire" there.
    rtl.module("stage").mux(first_stage).output("o").input("a").input("b").path("a", "o").path("b", "o");

    MODULE& wire = rtl.module("wire").mux(mux_desc(TYPE::V, 2, PB::ZORD_NET::UP)).output("o").input("a").input("b");
    wire.path("a", "o", {{"m/n", "a"}}).path("b", "o", {{"m/n", "b"}});

    PB::ZORD_MODULE::MUX_DESC latched = mux_desc(TYPE::LEIM);
    latched.set_hipi_mux_type(TYPE::HIPI_LATCH);
    rtl.module("latch").mux(latched).output("o").input("a").input("b").path("a", "o").hipi_path("b", "o");

    PB::ZORD_APORT merged;
    merged.set_merge_type(PB::ZORD_APORT::MERGE);
    rtl.module("clock").mux({}).output("o", merged).input("a").path("a", "o");
    // The template flag is cleared on the record after mux() has been called. The one instance of
    // this module, "tap" in the box, brings a description of its own.
    rtl.module("clock").record().mutable_mux_desc()->set_is_template(false);
}

// The box takes q from the logic block and sends it two ways: straight into "pair", and through
// the inverter and the net nq into the latch that drives d. The ports seam and clk are the
// inserted elements, joined by "tap".
void describe_switch_box(NETLIST_WRITER& rtl) {
    PB::ZORD_INSTANCE own_description;
    *own_description.mutable_mux_desc() = mux_desc(TYPE::CLOCK_SPINE);
    rtl.module("box")
        .routing()
        .input("in")
        .input("seam", inserted(TYPE::CLOCK_SEGMENT))
        .input("q")
        .output("out")
        .output("d")
        .output("clk", inserted(TYPE::CLOCK_SEGMENT_TAP))
        .add("route", "pair", {{"a", "in"}, {"b", "q"}, {"c", "seam"}, {"o", "out"}})
        .add("not", "inverter", {{"a", "q"}, {"o", "nq"}})
        .add("local", "latch", {{"a", "in"}, {"b", "nq"}, {"o", "d"}})
        .add("tap", "clock", {{"a", "seam"}, {"o", "clk"}}, own_description);
    // Two muxes in a row: a and b meet in "stage", whose output n meets c in "wire". So the box's
    // in and q cross two muxes on their way to out, while seam crosses one.
    rtl.module("pair")
        .input("a")
        .input("b")
        .input("c")
        .output("o")
        .add("front", "stage", {{"a", "a"}, {"b", "b"}, {"o", "n"}})
        .add("back", "wire", {{"a", "n"}, {"b", "c"}, {"o", "o"}});
    rtl.module("inverter").primitive(INVERTER).input("a").output("o");
}

MODULE& add_chain_ports(MODULE& module) {
    return module.input("in").input("cin").output("out").output("cout");
}

// Puts two instances of master in series, once for the signal and once for the carry: in, lo, w,
// hi, out and cin, lo, c, hi, cout. The master needs the four ports of add_chain_ports.
void chain_two(MODULE& parent, const std::string& master) {
    parent.add("lo", master, {{"in", "in"}, {"cin", "cin"}, {"out", "w"}, {"cout", "c"}})
        .add("hi", master, {{"in", "w"}, {"cin", "c"}, {"out", "out"}, {"cout", "cout"}});
}

void describe_fabric(NETLIST_WRITER& rtl) {
    chain_two(rtl.module("chip").logical("CHIP", "-"), "sector");
    chain_two(add_chain_ports(rtl.module("sector").level(PB::ZORD_MODULE::SECTOR)), "tile");
    add_chain_ports(rtl.module("tile"))
        .add("box", "box", {{"in", "in"}, {"seam", "in"}, {"q", "q"}, {"out", "out"}, {"d", "d"}, {"clk", "clk"}})
        .add("logic", "logic", {{"cout", "cout"}, {"cin", "cin"}, {"d", "d"}, {"clk", "clk"}, {"q", "q"}});
    add_logic_block(rtl, "logic");
    describe_switch_box(rtl);
    describe_muxes(rtl);

    // The rows follow the chain: lo/lo gets row 0, lo/hi row 1, which is the spare one, hi/lo row
    // 2 and hi/hi row 3. The box and the logic of a tile share a row.
    int row = 0;
    for (const std::string tile : {"lo/lo", "lo/hi", "hi/lo", "hi/hi"}) {
        for (const char* block : {"/box", "/logic"}) rtl.place(tile + block, placement(0, row, row == SPARE_ROW));
        ++row;
    }
}

void describe_blocks(NETLIST_WRITER& blc) {
    // The LUT drives cout from d and cin, and PICK drives q from cout and clk, so cout is both a
    // port and an inner net.
    add_logic_block(blc, "LOGIC")
        .add("lut", "LUT", {{"a", "d"}, {"b", "cin"}, {"o", "cout"}}, offset(0, 0, 0))
        .add("pick", "PICK", {{"a", "cout"}, {"b", "clk"}, {"o", "q"}}, offset(0, 0, 1));
    blc.module("LUT")
        .logical("LUT")
        .output("o", routing_element(TYPE::ATOM_OUTPUT))
        .input("a", routing_element(TYPE::ATOM_INPUT, 0))
        .input("b", routing_element(TYPE::ATOM_INPUT, 1));
    blc.module("PICK")
        .level(PB::ZORD_MODULE::PRIM_MUX)
        .output("o", routing_element(TYPE::BLC_INTERNAL_RE))
        .input("a")
        .input("b");
}

}  // namespace

SMALL_DEVICE::SMALL_DEVICE() {
    describe_fabric(rtl);
    describe_blocks(blc);
}

}  // namespace HARNESS
