/*
 * Checks the four line-based side files that add to the RTL annotations: IP mapping, top blocks,
 * spare row flyovers and inserted nodes. The read helper passes a text to one reader, chosen by
 * member pointer, and returns its reports, after which the tests look at module and port records.
 * Unknown names and malformed lines are reported and skipped, whereas lines that contradict each
 * other or the graph end in an internal error. The last test also covers the mux reader, because
 * all five must notice a stream that fails midway.
 */
#include <trnvek/h2v_annotation_gen.h>

#include "support/expectations.h"
#include "support/mux_document.h"
#include "support/netlist.h"

namespace TESTING {
namespace {

using GEN = H2V_ANNOTATION_GEN;
using READER = void (GEN::*)(std::istream&);

class SideFiles : public ::testing::Test {
protected:
    // In the first four modules p, q and r have the indexes 0, 1 and 2, which is the number a
    // flyover stores. The port of wire already carries an element, so insertions can agree or
    // clash with it.
    static NETLIST bare_netlist() {
        CIRCUIT circuit;
        for (const char* name : {"a", "b", "c", "top core"}) circuit.module(name).input("p").input("q").output("r");
        circuit.module("wire").output("h", routing_element(PB::MUX_DESCRIPTION::H));
        return NETLIST(circuit);
    }

    /// Gives the reports.
    std::string read(READER reader, const std::string& text) {
        std::istringstream in(text);
        return output_of([&] { (m_generator.*reader)(in); });
    }

    const PB::ZORD_MODULE& module(const std::string& name) { return m_rtl.zord().get(m_rtl.module(name)); }
    std::string port(const std::string& path) { return m_rtl.zord().get(m_rtl.port(path)).ShortDebugString(); }

    NETLIST m_rtl = bare_netlist();
    GEN m_generator{m_rtl.graph(), m_rtl.annotations()};
};

TEST_F(SideFiles, IpMappingGivesLogicalNamesInUpperCase) {
    // Warnings come sorted by name, A before z, and not in file order. Names are matched by case,
    // so A is not the module a. For a the first of its two lines counts, and the carriage return
    // does not become part of BETA_2.
    EXPECT_EQ(read(&GEN::read_ip_mapping, "z x y\na alpha Beta_2\r\n \n\nb x y # off\na other other\nA x y\n\tc gamma"),
              "Warning: can't find IP block A listed in zrd_to_wpo_mapping.txt file in RTL\n"
              "Warning: can't find IP block z listed in zrd_to_wpo_mapping.txt file in RTL\n");
    const auto names_of = [&](const char* name) {
        return UTIL::SYM(module(name).logical_name()).str() + "/" + UTIL::SYM(module(name).logical_impl()).str();
    };
    EXPECT_EQ(names_of("a"), "ALPHA/BETA_2");
    // The second name may be left out, and the implementation is then empty.
    EXPECT_EQ(names_of("c"), "GAMMA/");
    // The line for b has further text after its three words and has no effect.
    EXPECT_FALSE(module("b").has_logical_name());
}

TEST_F(SideFiles, TopBlocksAreRoutingOnlyIfTheirLastLineSaysOne) {
    // A dollar sign stands for a space in the module name, so top$core finds "top core". For a the
    // later 2 overrides the earlier 1, and b has no number at all; both become top-level blocks
    // that are not routing.
    EXPECT_EQ(read(&GEN::read_top_blocks, "a 1\ntop$core 1\nb\n \na 2\nc 1 #\nno$such 0\n"),
              "Warning: Can't find module no such listed in top_blocks.txt file in RTL\n");
    EXPECT_EQ(module("top core").ShortDebugString(), "is_routing: true level: TOP_LEVEL_IP");
    for (const char* name : {"a", "b"}) {
        EXPECT_EQ(module(name).ShortDebugString(), "is_routing: false level: TOP_LEVEL_IP has_port_with_re: true");
    }
    EXPECT_FALSE(module("c").has_level());
}

TEST_F(SideFiles, FlyoversLeadToTheIndexOfAnOutput) {
    // The hash sign does not start a comment here: #a is taken as a module name. Reports are
    // sorted by module and then by input port, and the repeated line for a is accepted because it
    // names the same output.
    EXPECT_EQ(read(&GEN::read_spare_row_flyover, "b x y\nb p y\na q r\n\na q r\n#a p r\n"),
              "Warning: ignoring module #a in spare_row_flyover.txt due to unrecognized module name.\n"
              "setting spare row flyover to 2 on port q\n"
              "Warning: ignoring port y on module b in spare_row_flyover.txt due to unrecognized port name.\n"
              "Warning: ignoring port x on module b in spare_row_flyover.txt due to unrecognized port name.\n");
    EXPECT_EQ(port("a:q"), "spare_row_flyover_out: 2");
    // On b the input p exists but the output y does not, so nothing is stored. Joining the two
    // strings checks that both are empty.
    EXPECT_EQ(port("a:p") + port("b:p"), "");
}

TEST_F(SideFiles, InsertNodeInsertsElementsAndMarksMerges) {
    // The plus sign may be left out, as in "a q LEIM", and repeating "a p V" is harmless.
    // Malformed lines are reported first, then insertions by module, then merges, wherever they
    // stand in the text.
    EXPECT_EQ(read(&GEN::read_insert_node,
                   "- z p\n- b r\n- b x\n+ a p V\na q LEIM\na p V\n+ a r\n- c\n+ a x RED\n+ y p H\n+ wire h H"),
              "Warning: ignoring line: + a r due to illegal format.\n"
              "Warning: ignoring line: - c due to illegal format.\n"
              "Warning: ignoring port x on module a in insert_node.txt due to unrecognized port name.\n"
              "Warning: ignoring module y in insert_node.txt due to unrecognized module name.\n"
              "Warning: ignoring port x on module b in insert_node.txt due to unrecognized port name.\n"
              "Warning: ignoring module z in insert_node.txt due to unrecognized module name.\n");
    EXPECT_EQ(port("a:p"), "re_name: V is_inserted_re: true");
    EXPECT_EQ(port("a:q"), "re_name: LEIM is_inserted_re: true");
    EXPECT_EQ(port("a:r"), "");
    EXPECT_EQ(port("b:r"), "merge_type: MERGE");
    // The element already there is of the same type, so it stays, index included, and is only
    // marked as inserted.
    EXPECT_THAT(port("wire:h"), ::testing::HasSubstr("re_name: H re_index: 0 is_inserted_re: true"));
    EXPECT_TRUE(module("a").has_port_with_re());
    // A merge does not count as an element on the port, so the flag stays unset.
    EXPECT_FALSE(module("b").has_port_with_re());
}

TEST_F(SideFiles, ContradictionsAreInternalErrors) {
    // A repeated line passes only while it says the same as before: "a p r" followed by "a p q"
    // does not. The type must be known and must match an element already on the port, and a type
    // text such as %s has to appear in the message unchanged.
    const struct {
        READER reader;
        const char *text, *error;
    } cases[] = {
        {&GEN::read_spare_row_flyover, "a p r\na p q", "module_flyover_ports[module_name][port_in] == port_out"},
        {&GEN::read_insert_node, "+ a p H\na p V",
         "mismatching RE assignment in insert_node.txt file for module a, port p"},
        {&GEN::read_insert_node, "+ a p RED", "t != PB::MUX_DESCRIPTION::UNKNOWN"},
        {&GEN::read_insert_node, "+ a p %s", "%s is an unsupported node type!"},
        {&GEN::read_insert_node, "+ wire h L", "Insterted RE L conflict with existing RE H! Module wire, port h."},
    };
    for (const auto& row : cases) EXPECT_INTERNAL_ERROR(read(row.reader, row.text), row.error);
}

TEST_F(SideFiles, AStreamThatBreaksIsNotTakenForTheWholeFile) {
    for (const READER reader : {&GEN::read_ip_mapping, &GEN::read_top_blocks, &GEN::read_spare_row_flyover,
                                &GEN::read_insert_node, &GEN::read_mux_descriptions}) {
        BREAKING_STREAM in("\n");
        EXPECT_INTERNAL_ERROR((m_generator.*reader)(in), "Failed read of ");
        // Without a graph, nothing is read at all.
        (GEN{}.*reader)(in);
        // Reading would have broken the stream, so its good state proves that it was not touched.
        // The same stream is used in the checked statement above, so this also relies on that
        // statement leaving no trace outside its check.
        EXPECT_TRUE(in.good());
    }
}

}  // namespace
}  // namespace TESTING
