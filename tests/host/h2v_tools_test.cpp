/*
 * Runs the whole chain of tools on a small device: two bare netlists are written and read back as
 * graphs, annotated, placed, stored as a DEVICE, and built into a routing graph whose mux edges
 * are split into settings. The steps depend on each other's output: the mux document must be on
 * disk before the annotations are generated, and the placement is stored in the same annotations
 * before they are written. The expected GIDs and settings in the test follow from the port numbers
 * in blc_data() and the wiring in bare_rtl_graph().
 */
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <trnvek/trnvek.h>

#include "device.h"
#include "files.h"
#include "netlist_writer.h"
#include "split.h"
#include "summary.h"
#include "support/expectations.h"

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using TEXTS = std::vector<std::string>;

/// A column of three tiles, joined by a carry chain. In each, a mux of two stages feeds the logic block one of its
/// three results, or a wire from outside.
std::string bare_rtl_graph() {
    NETLIST_WRITER rtl;
    // The carry leaves t0 on c0, enters t1, and goes on to t2 on c1. The first tile has no
    // carry-in pin and the last no carry-out pin, so the chain has open ends.
    rtl.module("chip")
        .add("t0", "tile", {{"cout", "c0"}})
        .add("t1", "tile", {{"cin", "c0"}, {"cout", "c1"}})
        .add("t2", "tile", {{"cin", "c1"}});
    rtl.module("tile")
        .input("cin")
        .output("cout")
        .add("logic", "le",
             {{"din", "d"}, {"r[4]", "r0"}, {"r[5]", "r1"}, {"r[6]", "r2"}, {"ci", "cin"}, {"co", "cout"}})
        .add("box", "switch_box", {{"r0", "r0"}, {"r1", "r1"}, {"r2", "r2"}, {"to", "d"}});
    rtl.module("le").input("din").output("r[4]").output("r[5]").output("r[6]").input("ci").output("co");
    // No tile connects the port "wire". It stands for the wire from outside, and becomes a routing
    // node of its own through the inserted node in annotate().
    auto& box = rtl.module("switch_box").input("r0").input("r1").input("r2").input("wire").output("to");
    box.add("pick", "two_stage", {{"a", "r0"}, {"b", "r1"}, {"c", "r2"}, {"d", "wire"}, {"y", "to"}});
    // Four inputs are picked in two steps: stage1 takes one of a pair, and stage2 one of the
    // pairs. Input c has index 2 = 2 * 1 + 0, so it needs muxin[1] on "last" and in0 on "high", as
    // the expected splits show.
    auto& mux = rtl.module("two_stage").input("a").input("b").input("c").input("d").output("y");
    mux.add("low", "stage1", {{"in0", "a"}, {"in1", "b"}, {"muxout", "n0"}})
        .add("high", "stage1", {{"in0", "c"}, {"in1", "d"}, {"muxout", "n1"}})
        .add("last", "stage2", {{"muxin[0]", "n0"}, {"muxin[1]", "n1"}, {"muxout", "y"}});
    rtl.module("stage1").input("in0").input("in1").output("muxout");
    rtl.module("stage2").input("muxin[0]").input("muxin[1]").output("muxout");
    return rtl.graph(NETLIST_WRITER::FANOUT::OMITTED);
}

// The block as seen from inside. Its LUT drives q[0] alone, so a block has two inner connections,
// from data to i and from f to q[0].
std::string bare_blc_graph() {
    NETLIST_WRITER blc;
    auto& logic = blc.module("LOGIC").input("data").output("q[0]").output("q[1]").output("q[2]");
    logic.input("carry_in").output("carry_out").add("lut", "LUT", {{"i", "data"}, {"f", "q[0]"}});
    blc.module("LUT").input("i").output("f");
    return blc.graph(NETLIST_WRITER::FANOUT::STORED);
}

// Describes how the ports of the BLC modules map to those of the RTL. The names are added to the
// symbol table that the caller passes, which must be that of the BLC graph for them to match its
// modules.
BLC_DATA blc_data(UTIL::SYMBOL_TABLE& symbols) {
    BLC_DATA data;
    const auto add_module = [&](const std::string& name) -> BLC_MODULE_DATA& {
        BLC_MODULE_DATA& module = data[symbols.add(name)];
        module.m_logical_name = symbols.add(name);
        module.m_logical_impl = symbols.add("DEFAULT");
        return module;
    };
    BLC_MODULE_DATA& logic = add_module("LOGIC");
    // The number after the RTL names is the first index of the port among the block's routing
    // elements, and the next is the width. So q covers r[4] to r[6] with the indexes 1 to 3, and
    // r[6] shows up as I3 in the expected GIDs. The carry ports follow with 4 and 5.
    logic.m_ports = {{"data", {{{"din"}}, 0, 1, true}},
                     {"q", {{{"r", 4, 3}}, 1, 3, true}},
                     {"carry_in", {{{"ci"}}, 4, 1, true}},
                     {"carry_out", {{{"co"}}, 5, 1, true}}};
    logic.m_instances = {{symbols.add("lut"), {0, 0, 0}}};
    // The LUT is added after the last use of "logic", a reference into the same container, so
    // nothing here depends on that reference outliving an insertion.
    add_module("LUT").m_ports = {{"i", {{}, 0, 1, true}}, {"f", {{}, 0, 1, true}}};
    return data;
}

/// A graph, read from its file, with empty annotations.
class BARE_GRAPH {
public:
    explicit BARE_GRAPH(const std::string& file) {
        std::istringstream in(file);
        EXPECT_TRUE(m_api->read_graph(graph(), in, TARNELO_API::FORMAT_PB));
        m_annotations.reset(m_api->create_annotations(graph()));
        // The set starts without annotations of this type; annotate() and place() fill them in
        // later.
        m_annotations->add_type(PB::ANNS::ZORD);
    }

    H2V_IGRAPH* graph() const { return m_graph.get(); }
    H2V_IANNSS* annotations() const { return m_annotations.get(); }

    // Replaces the contents of both strings. Called after annotate() and place(), since it stores
    // the annotations as they are at that moment.
    void write(std::string& graph_file, std::string& annotation_file) const {
        std::ostringstream graph_out, annotations_out;
        EXPECT_TRUE(m_api->write_graph(graph(), graph_out, TARNELO_API::FORMAT_PB));
        EXPECT_TRUE(m_api->write_annotations(annotations(), annotations_out, TARNELO_API::FORMAT_PB));
        graph_file = graph_out.str();
        annotation_file = annotations_out.str();
    }

private:
    // The order of these members matters: the graph's initializer uses the API, and destruction
    // runs backwards, so annotations and graph go before the API.
    std::unique_ptr<TARNELO_API, void (*)(TARNELO_API*)> m_api{h2v_create_tarnelo_api(), h2v_delete_tarnelo_api};
    std::unique_ptr<H2V_IGRAPH> m_graph{m_api->create_graph(nullptr)};
    std::unique_ptr<H2V_IANNSS> m_annotations;
};

// The two stages are translated from their port lists without sight of the graph. Merging comes
// last, because it needs both stages and the netlist in which two_stage joins them.
void write_mux_document(H2V_IGRAPH* rtl, const std::filesystem::path& path) {
    const std::unique_ptr<H2V_IMUX_TRANSLATOR> translator(h2v_create_mux_translator());
    translator->translate("stage1", true, R"("LEIM")", "0", R"("")", true, {"in0", "in1", "muxout"});
    translator->translate("stage2", true, R"("LEIM")", "0", R"("")", false, {"muxin[0]", "muxin[1]", "muxout"});
    translator->merge_multistage(rtl);
    write_file(path, [&](std::ostream& out) { return translator->write(out, UTIL::ISERIALIZABLE::PB_TXT); });
}

void annotate(const BARE_GRAPH& rtl, const BARE_GRAPH& blc, const std::filesystem::path& mux_file) {
    // Declared before the generator, which gets a pointer to it, so that it outlives the
    // generator.
    BLC_DATA data = blc_data(*blc.graph()->get_symbol_table());
    H2V_ANNOTATION_GEN generator{rtl.graph(), rtl.annotations(), blc.graph(), blc.annotations(), &data};
    std::istringstream ip_mapping("# module, name, implementation\nchip chip default\nle logic default\n");
    std::istringstream top_blocks("le 0\nswitch_box 1\n");
    // Lets the carry pass a block in a spare row from ci to co. The generator stores this as the
    // routing element index of co, which is 5, and prints the message that the test expects.
    std::istringstream flyovers("le ci co\n");
    // Makes the unconnected port a node of type LL, the source LL:X0Y0Z0I0 of mux input 3 in the
    // first tile.
    std::istringstream inserted_nodes("+ switch_box wire LL\n");
    generator.read_ip_mapping(ip_mapping);
    generator.read_top_blocks(top_blocks);
    generator.read_spare_row_flyover(flyovers);
    generator.read_insert_node(inserted_nodes);
    generator.generate(mux_file.string());
}

/// The middle tile is a spare, and so shares its row with the last.
void place(const BARE_GRAPH& rtl) {
    // The tree collects placements by hierarchy node, and they reach the annotations only with
    // store(). A failed assertion leaves this function but not the test that called it.
    const std::unique_ptr<ZORD::IINSTANCE_TREE> tree(zord_create_instance_tree(rtl.graph()));
    const UTIL::IHIERARCHY& hierarchy = tree->get_hierarchy();
    const std::unique_ptr<UTIL::IHIERARCHY::IPATH_SETTABLE> path(hierarchy.create_path());
    const std::pair<std::string, PB::ZORD_FLAT_INSTANCE> tiles[] = {
        {"/t0", placement(0, 0)}, {"/t1", placement(0, 1, true)}, {"/t2", placement(0, 1)}};
    for (const auto& [tile, cell] : tiles) {
        for (const char* block : {"/logic", "/box"}) {
            ASSERT_TRUE(path->parse(tile + block, UTIL::TOP_MODULE));
            ASSERT_TRUE(tree->add_instance(hierarchy.get_node(*path), cell));
        }
    }
    const UTIL::MODULE_INDEX sector = rtl.graph()->lookup_module_index(rtl.graph()->get_symbol_table()->lookup("tile"));
    ASSERT_TRUE(tree->store(rtl.annotations()->get_zord(), {sector}));
}

DEVICE prepare_device() {
    // The random number keeps test processes that run at the same time from sharing one file.
    const std::filesystem::path mux_file =
        std::filesystem::path(::testing::TempDir()) / ("mux." + std::to_string(std::random_device()()) + ".pb.txt");
    const BARE_GRAPH rtl(bare_rtl_graph()), blc(bare_blc_graph());
    write_mux_document(rtl.graph(), mux_file);
    annotate(rtl, blc, mux_file);
    std::filesystem::remove(mux_file);
    place(rtl);

    DEVICE device;
    rtl.write(device.rtl_graph, device.rtl_annotations);
    blc.write(device.blc_graph, device.blc_annotations);
    return device;
}

/// Keeps the edges between blocks as the GIDs of their ends.
class EDGE_COLLECTOR final : public GRAPH_COUNTER {
public:
    using GID_PAIRS = std::vector<std::pair<std::string, std::string>>;

    // The position of a text in m_gids serves as the node's id, which relies on GRAPH_COUNTER
    // numbering nodes from 0 in the order they are added.
    VEK::NODE_ID add_node(const NODE& node) override {
        m_gids.push_back(gid_text(node));
        return GRAPH_COUNTER::add_node(node);
    }
    void add_edge(const EDGE& edge) override {
        // Edges do not carry their kind, so they are filed under the kind that the graph is at.
        // With at(), an edge to a node not yet added throws.
        m_edges[get_kind()].emplace_back(m_gids.at(edge.get_from()), m_gids.at(edge.get_to()));
    }

    // Not const, because looking up a kind that had no edges inserts an empty list.
    const GID_PAIRS& edges(EDGE_KIND kind) { return m_edges[kind]; }

private:
    TEXTS m_gids;
    std::map<EDGE_KIND, GID_PAIRS> m_edges;
};

TEST(Tools, TakeADeviceFromBareGraphsToTheSettingsOfItsEdges) {
    DEVICE device;
    EXPECT_EQ(TESTING::output_of([&] { device = prepare_device(); }), "setting spare row flyover to 5 on port ci\n");

    VEK::ITRANSLATE* translate = vek_create_translate();
    const std::unique_ptr<VEK::API> api(vek_create(nullptr, translate, false));
    read_device(*api, device);
    const std::unique_ptr<VEK::FLOORPLAN> floorplan(api->create_floorplan());
    const std::unique_ptr<VEK::ROUTING_GRAPH> graph(api->create_routing_graph());
    EDGE_COLLECTOR collector;
    graph->generate(collector);

    // Two tiles are live, and each block has two inner edges, around its LUT.
    EXPECT_EQ(collector.edges(VEK::ROUTING_GRAPH::BLC).size(), 2U * 2U);
    // The spare tile has no nodes, so the carry out of the first tile goes straight to the carry
    // in of the last, which sits at Y1.
    EXPECT_THAT(collector.edges(VEK::ROUTING_GRAPH::FCD),
                ElementsAre(::testing::Pair("LOGIC_RE:X0Y0Z0I5", "LOGIC_RE:X0Y1Z0I4")));

    EDGE_SPLITTER splitter(*translate);
    TEXTS splits;
    // A line names source, destination, box, path and mux, then the input and the setting of each
    // stage. The edges may come in any order, so the lines are compared without regard to it.
    for (const auto& [from, to] : collector.edges(VEK::ROUTING_GRAPH::CRF)) splits.push_back(splitter.split(from, to));
    EXPECT_THAT(splits,
                UnorderedElementsAre(
                    "LOGIC_RE:X0Y0Z0I1 LOGIC_RE:X0Y0Z0I0 switch_box_r0_c0 /pick two_stage 0 a last=muxin[0] low=in0",
                    "LOGIC_RE:X0Y0Z0I2 LOGIC_RE:X0Y0Z0I0 switch_box_r0_c0 /pick two_stage 1 b last=muxin[0] low=in1",
                    "LOGIC_RE:X0Y0Z0I3 LOGIC_RE:X0Y0Z0I0 switch_box_r0_c0 /pick two_stage 2 c last=muxin[1] high=in0",
                    "LL:X0Y0Z0I0 LOGIC_RE:X0Y0Z0I0 switch_box_r0_c0 /pick two_stage 3 d last=muxin[1] high=in1",
                    "LOGIC_RE:X0Y1Z0I1 LOGIC_RE:X0Y1Z0I0 switch_box_r1_c0 /pick two_stage 0 a last=muxin[0] low=in0",
                    "LOGIC_RE:X0Y1Z0I2 LOGIC_RE:X0Y1Z0I0 switch_box_r1_c0 /pick two_stage 1 b last=muxin[0] low=in1",
                    "LOGIC_RE:X0Y1Z0I3 LOGIC_RE:X0Y1Z0I0 switch_box_r1_c0 /pick two_stage 2 c last=muxin[1] high=in0",
                    "LL:X0Y1Z0I0 LOGIC_RE:X0Y1Z0I0 switch_box_r1_c0 /pick two_stage 3 d last=muxin[1] high=in1"));
}

}  // namespace
