/*
 * Exercises the VEK translate database, which ties nodes of a module hierarchy to routing GIDs and
 * splits a pair of GIDs into the mux, input and setting that connect them. The fixture builds in
 * stages: with_floorplan() sets modules, muxes, blocks, grid and partitions, unsealed() adds
 * nodes, aliases and edges, and built() seals the node map. Each test starts from the stage it
 * needs, and several use for_each_origin() so that databases read back from binary and text must
 * answer like the built one. The text form of a GID depends on process-wide state set up by a live
 * database, so tests create one before they parse or print GIDs.
 */
#include <absl/strings/str_cat.h>

#include <trnvek/pb/partitions.pb.h>

#include "support/expectations.h"
#include "support/modules.h"
#include "support/stores.h"
#include "util/util_gid_builder.h"
#include "util/util_gid_converter.h"
#include "vek/vek_mux_descriptions.h"
#include "vek/vek_translate_builder.h"

namespace TESTING {
namespace {

using PB::MUX_DESCRIPTION;
using UTIL::GID64;
using UTIL::SYM;
using VEK::ITRANSLATE;
using VEK::ROUTING_GRAPH;
using DATABASE = std::unique_ptr<VEK::ITRANSLATE_BUILDER>;

// The names are empty and the instance is null, so the GID names expected below have to come from
// the block name of the node. Direction is the one thing a port contributes: it decides between
// R_INPUT and R_OUTPUT.
struct NODE_PORT final : ROUTING_GRAPH::UNIQUE_PORT {
    const H2V_IINSTANCE* get_instance() const override { return nullptr; }
    int32_t get_direction() const override { return direction; }
    SYM get_logical_name() const override { return {}; }
    SYM get_block_name() const override { return {}; }
    SYM get_port_name() const override { return {}; }
    SYM get_module_name() const override { return {}; }

    int32_t direction = MODULES::INPUT;
};

// The first constructor makes a wire, which keeps the category CORE_RE and an empty block name;
// the second makes a port or block node, whose mux type stays UNKNOWN. The defaults for location
// and index give the suffix X1Y0Z1I3 that the first GID test expects.
struct ROUTING_NODE final : ROUTING_GRAPH::NODE {
    explicit ROUTING_NODE(MUX_DESCRIPTION::MUXTYPE type) : type(type) {}
    ROUTING_NODE(CATEGORY category, SYM block, int direction = MODULES::INPUT) : category(category), block(block) {
        port.direction = direction;
    }

    CATEGORY get_category() const override { return category; }
    MUX_DESCRIPTION::MUXTYPE get_type() const override { return type; }
    PB::ZORD_NET::DIRECTION get_direction() const override { return PB::ZORD_NET::NO_DIR; }
    SYM get_block_name() const override { return block; }
    int32_t get_re_index() const override { return re_index; }
    int32_t get_length() const override { return length; }
    // Differs from get_length() on purpose of contrast: a type named after this value would read
    // V1 where the tests expect V4.
    int32_t get_clipped_length() const override { return 1; }
    VEK::LOCATION get_location() const override { return location; }
    const NODE_PORT& get_port() const override { return port; }

    CATEGORY category = CORE_RE;
    MUX_DESCRIPTION::MUXTYPE type = MUX_DESCRIPTION::UNKNOWN;
    SYM block;
    VEK::LOCATION location{1, 0, 1};
    int32_t re_index = 3;
    int32_t length = 4;
    NODE_PORT port;
};

// Presents a vector through the interface that add_module_edges() takes. An index past the end
// throws from at().
struct FEDGES final : UTIL::IEDGECACHE::IFEDGES {
    uint32_t get_n_fedges() const override { return static_cast<uint32_t>(edges.size()); }
    const UTIL::EC_FEDGE& get_fedge(int index) const override { return edges.at(index); }

    std::vector<UTIL::EC_FEDGE> edges;
};

// The returned pointer owns the database. The cast to the builder interface gives access to the
// calls that fill it, and a builder can still be passed wherever an ITRANSLATE is wanted.
DATABASE create_database() {
    return DATABASE(dynamic_cast<VEK::ITRANSLATE_BUILDER*>(vek_create_translate()));
}

// The damage tests wrap this whole call in EXPECT_INTERNAL_ERROR, because a broken section is
// reported by an error that names it, not just by a false result here.
DATABASE read_database(const std::string& bytes, int format = PB_BIN) {
    DATABASE database = create_database();
    EXPECT_TRUE(read_into(*database, bytes, format));
    return database;
}

// Reads names such as H4 or R_RE in the terms of the current database, so call it while a database
// with a GID converter exists.
GID64 gid(const std::string& text) {
    GID64 result;
    std::istringstream(text) >> result;
    return result;
}

/// Two sectors of two blocks, on a grid with a column for each sector. In every block the mux `m` drives an H4 wire,
/// and the mux `n` shares the node of the block's output.
class Translate : public ::testing::Test {
protected:
    // Both ends are paths relative to the module that holds the edge. The path number picks an
    // input of the destination mux: 0 is in0 with the setting "lo", 1 is in1 with the setting
    // "hi".
    struct EDGE {
        std::string source;
        std::string destination;
        uint16_t path;
    };

    // The order matters: mux descriptions need the hierarchy from set_modules(), and the GID
    // converter needs the grid size. RefusesUseInTheWrongState shows the error for each of these
    // when the step before is left out.
    DATABASE with_floorplan() const {
        UTIL::GLOBAL_GID_TYPES types;
        vek_build_gid_types(m_design.table(), types);
        DATABASE database = create_database();
        database->set_modules(m_design.view(), m_design.hierarchy(), nullptr, nullptr);
        // In module M the ports are numbered select 0, out 1, in0 2, in1 3, so these two paths
        // lead from in0 and in1 to out. The key 0 is the number that add_mux_module() gives to M
        // below.
        database->set_mux_descriptions(
            {{0, parsed<PB::MUX_DESCRIPTION>("is_template: true name: 'M' mux_ipaths { in: 2 out: 1 } "
                                             "mux_ipaths { in: 3 out: 1 }")}});

        UTIL::ITLBLOCKS_BUILDER& blocks = *database->get_tlblocks_builder();
        blocks.add_mux_module(m_design.index("M"), 0);
        blocks.add_subpath(m_design.index("M"), {m_design.symbol("inner")});
        blocks.add_settings(m_design.index("M"), 0, {{0, m_design.symbol("lo")}});
        blocks.add_settings(m_design.index("M"), 1, {{0, m_design.symbol("hi")}});
        // The uid of a block is its full path, which is why split() prints answers that begin
        // with, say, "/s1/b".
        for (const std::string& block : m_blocks)
            blocks.add_uid(m_design.index("R"), node(block), m_design.symbol(block));
        blocks.seal();

        // Two cells each way make 8 cells. Nodes of the fixture all lie at Z0, which leaves the
        // cells at Z1 valid but empty for the tests of unknown GIDs.
        database->set_grid_size(2, 2, 2);
        database->create_gid_converter(types);
        // The partitions come out as module indexes 0 and 1, the top module T and then S, so S is
        // partition 1.
        database->set_partitions_by_name({"S"});
        return database;
    }

    // The node map is still open, so a test can add further aliases before it calls
    // seal_nodemap(); the database cannot be written, printed or split until then.
    DATABASE unsealed() const {
        DATABASE database = with_floorplan();
        for (int i = 0; i < 4; ++i) {
            // Sector gives X and block gives Y: i = 2 is /s1/a at X1Y0, and i = 1 is /s0/b at
            // X0Y1. The index stays 3 in all of them, so type and cell alone tell these GIDs
            // apart.
            const VEK::LOCATION location{i / 2, i % 2, 0};
            add_node(*database, m_blocks[i] + "/m:out", ROUTING_NODE(MUX_DESCRIPTION::H), location);
            add_node(*database, m_blocks[i] + ":out", {ROUTING_NODE::BLOCK_PORT, m_design.symbol("R")}, location);
            // The mux n drives the block's output, so the R_RE GID stored for the output port
            // leads back to n:out, not to the port.
            add_alias(*database, m_blocks[i] + ":out", m_blocks[i] + "/n:out");
        }
        // Edges belong to a module and hold in each of its occurrences: the one edge of R serves
        // four blocks, and those of S serve both sectors. An edge of T names a single pair of
        // places.
        add_edges(*database, "R", {{"/m:out", ":out", 1}});
        add_edges(*database, "S", {{"/a/m:out", "/b/m:out", 0}, {"/b:out", "/b/m:out", 1}});
        add_edges(*database, "T", {{"/s0/b:out", "/s1/a/m:out", 0}, {"/s1/a:out", "/s1/a/m:out", 1}});
        return database;
    }

    DATABASE built() const {
        DATABASE database = unsealed();
        database->seal_nodemap();
        return database;
    }

    /// Runs `check` on the built database, and on copies that were read in either format.
    template <class CHECK>
    void for_each_origin(CHECK check) const {
        // The original stays alive while the copies are read and checked, so more than one
        // database exists at that time.
        const DATABASE original = built();
        check(*original);
        for (const int format : {PB_BIN, PB_TXT}) check(*read_database(written(*original, format), format));
    }

    // Takes the routing node by value because it overwrites the location. This is the two-step
    // way, first fields and then node; add_routing_node() does both in one call.
    void add_node(VEK::ITRANSLATE_BUILDER& database, const std::string& path, ROUTING_NODE routing_node,
                  VEK::LOCATION location) const {
        routing_node.location = location;
        UTIL::BASE_GID_CONVERTER fields;
        database.node_to_gid(fields, routing_node);
        database.add_node(node(path), fields);
    }

    // Both nodes must be registered before they can be linked, and the && chain stops at the first
    // step that fails. ASSERT_TRUE returns from this helper only, so the calling test goes on
    // after a failure.
    void add_alias(VEK::ITRANSLATE_BUILDER& database, const std::string& alias, const std::string& driver) const {
        UTIL::IALIASES_BUILDER& aliases = *database.get_aliases_builder();
        ASSERT_TRUE(aliases.add_driver(node(driver), nullptr) && aliases.add_alias(node(alias), nullptr) &&
                    aliases.add_alias_to_driver(node(alias), node(driver)));
    }

    void add_edges(VEK::ITRANSLATE_BUILDER& database, const std::string& module, const std::vector<EDGE>& edges) const {
        FEDGES list;
        for (const auto& [source, destination, path] : edges) {
            // Paths are resolved within the module, so the stored node numbers are relative to it
            // and not to the top of the design.
            list.edges.push_back({m_design.node(source, module), m_design.node(destination, module), path, 0});
        }
        ASSERT_TRUE(database.add_module_edges(m_design.index(module), list));
    }

    /// The block, the mux, its input and the setting; or else what the splitter reports.
    static std::string split(const ITRANSLATE& database, GID64 source, GID64 destination) {
        const std::unique_ptr<ITRANSLATE::IGID_SPLITTER> splitter(database.create_gid_splitter());
        // Collects what is printed to std::cout. When split() refuses, nothing is printed here,
        // and the result is the "FAIL" report of the splitter alone.
        return output_of([&] {
            if (!splitter->split(source, destination)) return;
            std::cout << splitter->get_uid() << ' ' << *splitter->get_tlattribute()->get_path() << ':'
                      << splitter->get_input_port() << ' '
                      << splitter->get_path_settings().get_subattribute_setting(0).get_setting();
            // Holds because M lists select before out: the nodes are numbered mux, select, out.
            // For /s0/a/m these are 3, 4 and 5.
            EXPECT_EQ(splitter->get_driver_node(), splitter->get_node() + 2);
        });
    }

    UTIL::NODE node(const std::string& path) const { return m_design.node(path); }

    // Nodes are numbered depth first, with the instances of a module before its ports. So /s0 is
    // 1, /s0/a is 2, /s0/a/m:out is 5, /s0/a/n:out is 10 and /s0/a:out is 14, numbers that appear
    // in expected messages below.
    const MODULES m_design{{{"T", {{"s0", "S"}, {"s1", "S"}}},
                            {"S", {{"a", "R"}, {"b", "R"}}},
                            {"R", {{"m", "M"}, {"n", "M"}}, {"in", {"out", MODULES::OUTPUT}}},
                            {"M", {}, {"select", {"out", MODULES::OUTPUT}, "in0", "in1"}}}};
    const std::vector<std::string> m_blocks{"/s0/a", "/s0/b", "/s1/a", "/s1/b"};
};

TEST_F(Translate, GivesEachKindOfNodeItsGid) {
    const DATABASE database = with_floorplan();
    // A graph with a symbol table of its own: "R" also exists in the design and can be converted,
    // while "absent" has no counterpart there.
    const MODULES other_graph({{"R"}, {"absent"}});
    const auto text_of = [&](const ROUTING_NODE& routing_node) {
        UTIL::BASE_GID_CONVERTER fields;
        // A stale length that node_to_gid() has to replace or clear: V must come out as V4, and LL
        // and the block types without any length.
        fields.set_length(9);
        return output_of([&] {
            database->node_to_gid(fields, routing_node);
            std::cout << fields;
            // Whatever table the block name came from, the name in the fields must belong to the
            // table of the design.
            EXPECT_EQ(fields.get_name().get_table_id(), m_design.table()->get_table_id());
        });
    };
    const SYM block = other_graph.symbol("R");
    const std::pair<ROUTING_NODE, std::string> cases[] = {
        {ROUTING_NODE(MUX_DESCRIPTION::V), "V4"},
        {ROUTING_NODE(MUX_DESCRIPTION::LL), "LL"},
        {{ROUTING_NODE::ATOM_PORT, block, MODULES::INPUT}, "R_INPUT"},
        {{ROUTING_NODE::ATOM_PORT, block, MODULES::OUTPUT}, "R_OUTPUT"},
        {{ROUTING_NODE::BLOCK_PORT, block}, "R_RE"},
        {{ROUTING_NODE::BLOCK_INTERNAL_RE, block}, "R_RE"},
        {{ROUTING_NODE::BLOCK_PORT, other_graph.symbol("absent")},
         "Unable to convert absent to internal symbol\n<UNKNOWN>_RE"},
    };
    for (const auto& [routing_node, type] : cases) EXPECT_EQ(text_of(routing_node), type + ":X1Y0Z1I3");
    // An atom port is named after its direction, and there is a type for input and for output but
    // none for both.
    EXPECT_INTERNAL_ERROR(text_of({ROUTING_NODE::ATOM_PORT, block, MODULES::INOUT}),
                          "Bidir port not supported for Atom");
}

TEST_F(Translate, AddsARoutingNodeWithTheGidOfItsFields) {
    // Each node differs from one before it in one thing that decides its type, its cell or its index, and each type
    // comes back later, so that a type once found is reused for the nodes that have it and for no others.
    const MODULES other_graph({{"R"}, {"absent"}});
    const SYM block = m_design.symbol("R");
    const SYM absent = other_graph.symbol("absent");
    // Changes a copy, so each case states its full cell, index and length. The default length of 4
    // is what makes H come out as H4.
    const auto with = [](ROUTING_NODE routing_node, VEK::LOCATION location, int32_t re_index, int32_t length = 4) {
        routing_node.location = location;
        routing_node.re_index = re_index;
        routing_node.length = length;
        return routing_node;
    };
    const std::vector<std::pair<ROUTING_NODE, std::string>> cases = {
        {with(ROUTING_NODE(MUX_DESCRIPTION::H), {1, 0, 1}, 3), "H4:X1Y0Z1I3"},
        {with(ROUTING_NODE(MUX_DESCRIPTION::H), {1, 0, 1}, 3, 2), "H2:X1Y0Z1I3"},
        {with(ROUTING_NODE(MUX_DESCRIPTION::V), {1, 0, 1}, 3, 2), "V2:X1Y0Z1I3"},
        {with(ROUTING_NODE(MUX_DESCRIPTION::LL), {1, 0, 1}, 3, 2), "LL:X1Y0Z1I3"},
        {with(ROUTING_NODE(MUX_DESCRIPTION::LL), {0, 1, 0}, 7, 9), "LL:X0Y1Z0I7"},
        {with(ROUTING_NODE(MUX_DESCRIPTION::H), {0, 1, 1}, 5), "H4:X0Y1Z1I5"},
        {with({ROUTING_NODE::ATOM_PORT, block, MODULES::INPUT}, {1, 1, 0}, 0), "R_INPUT:X1Y1Z0I0"},
        {with({ROUTING_NODE::ATOM_PORT, block, MODULES::OUTPUT}, {1, 1, 0}, 0), "R_OUTPUT:X1Y1Z0I0"},
        {with({ROUTING_NODE::BLOCK_PORT, block}, {1, 1, 0}, 0), "R_RE:X1Y1Z0I0"},
        {with({ROUTING_NODE::BLOCK_PORT, absent}, {1, 1, 0}, 1), "<UNKNOWN>_RE:X1Y1Z0I1"},
        {with({ROUTING_NODE::BLOCK_INTERNAL_RE, absent}, {0, 0, 0}, 2), "<UNKNOWN>_RE:X0Y0Z0I2"},
        {with({ROUTING_NODE::BLOCK_INTERNAL_RE, block}, {0, 0, 1}, 4), "R_RE:X0Y0Z1I4"},
        {with({ROUTING_NODE::ATOM_PORT, block, MODULES::INPUT}, {0, 1, 0}, 8), "R_INPUT:X0Y1Z0I8"},
        {with({ROUTING_NODE::ATOM_PORT, block, MODULES::OUTPUT}, {0, 0, 1}, 6), "R_OUTPUT:X0Y0Z1I6"},
    };
    const DATABASE database = with_floorplan();
    // Nodes are numbered from 1, so case k is node k + 1. The adding is captured as a whole
    // because the two "absent" cases each print a message.
    const std::string messages = output_of([&] {
        for (size_t k = 0; k < cases.size(); ++k) database->add_routing_node(k + 1, cases[k].first);
    });
    // A name without an internal symbol is reported for each of its nodes, as the fields of each are found.
    EXPECT_EQ(messages, "Unable to convert absent to internal symbol\nUnable to convert absent to internal symbol\n");

    // The refused calls use node 20, which is past the 14 nodes of the cases, so none of them
    // competes with a node already added.
    EXPECT_INTERNAL_ERROR(database->add_routing_node(20, with(ROUTING_NODE(MUX_DESCRIPTION::H), {0, 0, 0}, 0x20000)),
                          "false");
    // The grid has two columns, so X may be 0 or 1 and 2 is the first value outside.
    EXPECT_THROW(database->add_routing_node(20, with(ROUTING_NODE(MUX_DESCRIPTION::H), {2, 0, 0}, 0)),
                 std::out_of_range);
    // A length that no GID can hold is refused, however much of it looks like a length that one can.
    EXPECT_THROW(database->add_routing_node(20, with(ROUTING_NODE(MUX_DESCRIPTION::H), {0, 0, 0}, 0, 4 + 256)),
                 std::out_of_range);
    // Sealing comes after the refused calls, so the loop below also shows that these left the
    // earlier nodes as they were.
    database->seal_nodemap();
    for (size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(printed(database->get_nodemap()->get_gid(k + 1)), cases[k].second) << "node " << k + 1;
    }
}

// An input of a mux maps to the GID of the mux's output, so m:out and m:in1 give the same H4. In
// the other direction a GID leads to the driver of its net, which for R_RE is n:out.
TEST_F(Translate, MapsPortsToGidsAndBack) {
    for_each_origin([&](ITRANSLATE& database) {
        const std::pair<std::string, std::string> cases[] = {
            {"/s1/a/m:out", "H4:X1Y0Z0I3"},    {"/s1/a/m:in1", "H4:X1Y0Z0I3"}, {"/s0/b/n:in0", "R_RE:X0Y1Z0I3"},
            {"/s0/b/m:select", "GID_INVALID"}, {"/s0/b:in", "GID_INVALID"},
        };
        for (const auto& [port, text] : cases)
            EXPECT_EQ(printed(database.map_specific_mux_port_to_gid(node(port))), text);
        // A select or a block input has no GID, yet asking for one is no error: the answer is
        // GID_INVALID and the message stays empty. Asking for something that is not a port, such
        // as the block /s0/a with node number 2, does leave a message.
        EXPECT_EQ(database.get_error_msg().str(), "");
        EXPECT_EQ(database.map_specific_mux_port_to_gid(node("/s0/a")), database.get_invalid_gid());
        EXPECT_EQ(database.get_error_msg().str(), "map_specific_mux_port_to_gid: Illegal specific_port = 2");

        EXPECT_EQ(database.get_node(gid("R_RE:X0Y1Z0I3")), node("/s0/b/n:out"));
        // The type and the cell exist, but no node was stored with index 4.
        EXPECT_EQ(database.get_node(gid("R_RE:X0Y1Z0I4")), UTIL::INVALID_NODE);
    });
}

TEST_F(Translate, DescribesGidsAndPorts) {
    for_each_origin([&](ITRANSLATE& database) {
        // No node has the GID V2:X0Y0Z0I0; its type alone is enough to answer for the mux type and
        // the node class.
        EXPECT_EQ(database.get_mux_type(gid("V2:X0Y0Z0I0")), MUX_DESCRIPTION::V);
        EXPECT_EQ(database.get_mux_type(gid("R_RE:X0Y0Z0I0")), MUX_DESCRIPTION::UNKNOWN);
        EXPECT_EQ(database.get_node_class(gid("V2:X0Y0Z0I0")), 3);
        EXPECT_EQ(database.get_node_class(gid("R_RE:X0Y0Z0I0")), 1);
        EXPECT_EQ(database.get_symbol(MUX_DESCRIPTION::H).str(), "H");
        EXPECT_THROW(database.get_symbol(21), std::out_of_range);
        EXPECT_EQ(database.get_gid_types()->get_n_gid_types(), 29);
        EXPECT_EQ(database.get_rtl_graph_helper()->get_partitions()->get_module_name(1).str(), "S");

        const std::unique_ptr<ITRANSLATE::IGENERIC_PORT> port(database.create_generic_port());
        EXPECT_TRUE(database.get_generic_port(*port, node("/s1/b/n:out")));
        EXPECT_FALSE(database.get_generic_port(*port, node("/s1/b")));
        // The port object still holds the answer for /s1/b/n:out, so the refused call for the
        // block /s1/b must not have disturbed it.
        EXPECT_EQ(port->get_module_name().str() + ':' + port->get_port_name().str(), "M:out");
        EXPECT_EQ(port->get_direction(), MODULES::OUTPUT);
    });
}

// The edge between two GIDs may be stored in the module of the block, of the sector or of the top,
// so the splitter has to look in each occurrence that encloses both ends. For example,
// R_RE:X1Y0Z0I3 to H4:X1Y0Z0I3 stays within /s1/a but is stored in T, while the same step in /s0/b
// is stored in S.
TEST_F(Translate, SplitsAnEdgeWhicheverOccurrenceAroundItHoldsIt) {
    // The last three are refusals. Two name a GID without a node; in the third both GIDs are
    // known, but /s0/a has no edge from its output back to its mux. There 14 is the output port,
    // 10 its driver n:out and 5 m:out, and 12 and 3 are the ends counted from /s0/a, which is node
    // 2.
    const std::string cases[][3] = {
        {"H4:X1Y1Z0I3", "R_RE:X1Y1Z0I3", "/s1/b /n:in1 hi"},  // inside a block, into a shared node
        {"H4:X1Y0Z0I3", "H4:X1Y1Z0I3", "/s1/b /m:in0 lo"},    // between blocks
        {"R_RE:X0Y1Z0I3", "H4:X1Y0Z0I3", "/s1/a /m:in0 lo"},  // between sectors
        {"R_RE:X0Y1Z0I3", "H4:X0Y1Z0I3", "/s0/b /m:in1 hi"},  // out of a block and back
        {"R_RE:X1Y0Z0I3", "H4:X1Y0Z0I3", "/s1/a /m:in1 hi"},  // out of a sector and back
        {"H4:X0Y0Z1I3", "H4:X0Y0Z0I3", "FAIL: Invalid GID: H4:X0Y0Z1I3\n"},
        {"H4:X0Y0Z0I3", "V4:X0Y0Z0I3", "FAIL: Invalid GID: V4:X0Y0Z0I3\n"},
        {"R_RE:X0Y0Z0I3", "H4:X0Y0Z0I3",
         "src_cached = 14\nsrc_driver = 10\ndst_cached = 5\ndst_driver = 5\nm_fedge.m_src = 12\nm_fedge.m_dst = 3\n"
         "src GID: R_RE:X0Y0Z0I3\ndst GID: H4:X0Y0Z0I3\n"},
    };
    for_each_origin([&](const ITRANSLATE& database) {
        for (const auto& [source, destination, answer] : cases) {
            EXPECT_EQ(split(database, gid(source), gid(destination)), answer);
        }
        EXPECT_EQ(split(database, GID64(), GID64()), "FAIL: Invalid GID: GID_INVALID\n");
    });
}

// Nothing that the node map lacks ends the process, not even a value of which no database has the cell or the type.
TEST_F(Translate, FailsSoftlyOnAValueThatNoDatabaseIssued) {
    for_each_origin([&](const ITRANSLATE& database) {
        const uint64_t known = gid("H4:X0Y0Z0I3").get_value();
        // A GID value is a cell number above a key, and the key is a type number above an index.
        // Splitting a known value this way lets each value below spoil one part and keep the
        // other.
        const uint64_t key = UTIL::GID64_BITS::get_key(known);
        const uint64_t cell = known & ~UTIL::GID64_BITS::KEY_MASK;
        const auto n_types = static_cast<uint64_t>(database.get_gid_types()->get_n_gid_types());
        // In turn: cell 8, where the 2 by 2 by 2 grid has cells 0 to 7; the invalid cell number; a
        // type number one past the last; and a key with all its bits set.
        const uint64_t values[] = {
            uint64_t{8} << UTIL::GID64_BITS::KEY_BITS | key,
            uint64_t{UTIL::GID64_BITS::XYZ_INDEX_INVALID} << UTIL::GID64_BITS::KEY_BITS | key,
            cell | n_types << UTIL::GID64_BITS::I_BITS | 3,
            cell | UTIL::GID64_BITS::KEY_MASK,
        };
        for (const uint64_t value : values) {
            // Such a value has no cell or type to name, so the report shows it in hexadecimal.
            const std::string report = "FAIL: Invalid GID: 0x" + absl::StrCat(absl::Hex(value)) + '\n';
            EXPECT_EQ(split(database, GID64(value), GID64(known)), report);
            EXPECT_EQ(split(database, GID64(known), GID64(value)), report);
        }
    });
}

TEST_F(Translate, SplitsAnEdgeIntoTheSecondDriverOfANet) {
    const DATABASE database = unsealed();
    // The input /s1/a:in now belongs to a net with two drivers, /s0/a/m:out and /s0/b/m:out. The
    // edge of S from the first to the second must still be found with the second one as its
    // destination.
    add_alias(*database, "/s1/a:in", "/s0/a/m:out");
    add_alias(*database, "/s1/a:in", "/s0/b/m:out");
    database->seal_nodemap();
    EXPECT_EQ(split(*database, gid("H4:X0Y0Z0I3"), gid("H4:X0Y1Z0I3")), "/s0/b /m:in0 lo");
}

// Comparing bytes from separately built databases also requires that building twice gives the same
// result, so the output must not depend on addresses or on hash order.
TEST_F(Translate, ReadsBackToTheSameBytesAndTheSamePrint) {
    const std::string bytes = written(*built());
    const std::string text = printed_in_mode(*built(), UTIL::PRINT_FULL);
    for_each_origin([&](ITRANSLATE& database) {
        EXPECT_EQ(written(database), bytes);
        EXPECT_EQ(printed_in_mode(database, UTIL::PRINT_FULL), text);
    });
    EXPECT_THAT(text, has_in_order({"TRANSLATE {\n   m_mux_descriptions = ", "\n   m_tlblocks = ", "\n   m_portmaps = ",
                                    "\n   m_edgemap = ", "\n   m_nodemap = ", "\n}\n"}));
    EXPECT_THAT(printed_in_mode(*built(), UTIL::PRINT_STATISTICS), ::testing::StartsWith("TRANSLATE_STATISTICS {\n"));
}

TEST_F(Translate, ReportsAStreamThatFailsAtAnyByte) {
    expect_failed_writes_reported(*built());
}

// The sections are read in the order of the list: symbols, modules, mux descriptions, tlblocks,
// portmaps, partitions, GID map, node map, edge map. A cut at the start of a section leaves it
// empty, and a cut one byte earlier damages the section before it.
TEST_F(Translate, NamesTheSectionThatDoesNotRead) {
    const DATABASE database = built();
    const std::string bytes = written(*database);
    const std::string partitions = record<PB::UTIL::PARTITIONS>("module_indexes: [0, 1]");
    // Finds a section by writing it alone and searching for the same bytes in the whole.
    const auto start_of = [&](UTIL::ISERIALIZABLE* section) { return bytes.find(written(*section)); };
    const std::pair<size_t, std::string> cuts[] = {
        {1, "INTERNAL: Failed read of symbol file"},
        {start_of(database->get_mux_descriptions()) - 1, "INTERNAL: Failed read of modulesmap"},
        {start_of(database->get_mux_descriptions()), "INTERNAL: Failed read of mux descriptions"},
        {start_of(database->get_tlblocks_builder()), "INTERNAL: Failed read of tlblocks"},
        {bytes.find(partitions) - 1, "INTERNAL: Failed read of portmaps"},
        {bytes.find(partitions), "INTERNAL: Failed read of partitions"},
        {start_of(database->get_nodemap()) - 1, "INTERNAL: Failed read of gidmap"},
        {start_of(database->get_nodemap()), "INTERNAL: Failed read of nodemap"},
        {bytes.size() - 1, "INTERNAL: Failed read of edgemap"},
    };
    for (const auto& [size, text] : cuts) EXPECT_INTERNAL_ERROR(read_database(bytes.substr(0, size)), text);

    std::string top_twice = bytes;
    // The last byte of the record is the second module index, so the list changes from [0, 1] to
    // [0, 0] and names the top module twice. It still parses, and the check of its content has to
    // refuse it.
    top_twice[bytes.find(partitions) + partitions.size() - 1] = 0;
    EXPECT_INTERNAL_ERROR(read_database(top_twice), "INTERNAL: Failed read of partitions");
}

// Here each record stays readable as text but contradicts the rest of the database, so the
// sections must check what they read and not just that they could read it.
TEST_F(Translate, NamesTheSectionOfARecordThatLies) {
    const std::vector<std::string> records = records_of(written(*built(), PB_TXT));
    const auto index_of = [&](const std::string& start) {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&](const std::string& record) { return record.rfind(start, 0) == 0; });
        EXPECT_NE(found, records.end()) << start;
        return static_cast<size_t>(found - records.begin());
    };
    const size_t partitions = index_of("module_indexes:");
    // The GID types follow one another from this record, so + 28 is the last of the 29 types.
    const size_t first_type = index_of("gclass: GLOBAL");
    struct DAMAGE {
        size_t record;
        std::string from;
        std::string to;
        std::string failure;
    };
    // An empty "from" is found at position 0, so that entry inserts its text at the front of the
    // portmaps record instead of replacing anything.
    const DAMAGE damages[] = {
        {index_of("module_index: 3"), "value: 21", "value: 39", "INTERNAL: Failed read of tlblocks"},
        {index_of("module_index: 3"), "path_index: 1", "path_index: 2", "INTERNAL: Failed read of tlblocks"},
        {index_of("name {\n  value: 1\n}"), "value: 2\n", "value: 390\n", "INTERNAL: Failed read of modulesmap"},
        {partitions - 1, "", "portmaps {}", "INTERNAL: Failed read of portmaps"},
        {first_type + 1, "value: 24", "value: 23", "INTERNAL: Failed read of gidmap"},
        {first_type + 28, "length: -1", "length: 2", "INTERNAL: Failed read of gidmap"},
        {first_type + 28, "value: 6", "value: 39", "INTERNAL: Failed read of gidmap"},
        {index_of("key_nodes"), "key: 2097155", "key: 3801091", "INTERNAL: Failed read of nodemap"},
        {index_of("nodes {"), "src_index: 0", "src_index: 3", "INTERNAL: Failed read of edgemap"},
    };
    for (const auto& [record, from, to, failure] : damages) {
        std::vector<std::string> damaged = records;
        std::string& text = damaged.at(record);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        EXPECT_INTERNAL_ERROR(read_database(stream_of(damaged), PB_TXT), failure) << to;
    }
    // The undamaged records read back and write the same text, so splitting and joining them is
    // not what causes the failures above.
    EXPECT_TRUE(written(*read_database(stream_of(records), PB_TXT), PB_TXT) == stream_of(records));
}

TEST_F(Translate, RefusesUseInTheWrongState) {
    // One database is empty and the other lacks nothing but the sealing; both count as incomplete.
    for (const DATABASE& database : {create_database(), unsealed()}) {
        EXPECT_INTERNAL_ERROR(written(*database), "Can't write a translate database that is not complete");
        EXPECT_INTERNAL_ERROR(printed<ITRANSLATE>(*database), "Can't print a translate database that is not complete");
        EXPECT_INTERNAL_ERROR(database->create_gid_splitter(), "not complete");
    }
    const std::string bytes = written(*built());
    // Reading and set_modules() both want a fresh database, whether the present content was built
    // by calls or read.
    for (const DATABASE& database : {with_floorplan(), read_database(bytes)}) {
        EXPECT_INTERNAL_ERROR(read_into(*database, bytes), "not empty");
        EXPECT_INTERNAL_ERROR(database->set_modules(nullptr, nullptr, nullptr, nullptr), "m_modules == NULL");
    }
    EXPECT_INTERNAL_ERROR(create_database()->get_node(GID64(0)), "m_nodemap != NULL");
    EXPECT_INTERNAL_ERROR(create_database()->set_mux_descriptions({}), "m_hierarchy != NULL");
    EXPECT_INTERNAL_ERROR(create_database()->create_gid_converter({}), "(m_nx != UTIL::IGID_CONVERTER::INVALID)");
    EXPECT_INTERNAL_ERROR(with_floorplan()->set_grid_size(1, 1, 1), "(m_nx == UTIL::IGID_CONVERTER::INVALID)");
    EXPECT_INTERNAL_ERROR(with_floorplan()->set_partitions_by_name({"none"}),
                          "partitions->set_modules(module_indexes)");
}

TEST_F(Translate, PrintsItsGidsInItsOwnTermsWhileAnotherIsAlive) {
    const DATABASE database = built();
    const std::string text = printed_in_mode(*database, UTIL::PRINT_FULL);
    {
        // Another grid, whose cells are numbered otherwise, and another list of types.
        const DATABASE other = create_database();
        other->set_modules(m_design.view(), m_design.hierarchy(), nullptr, nullptr);
        other->set_grid_size(3, 5, 1);
        // One type only, so a type number means something else here than in the first database,
        // just as a cell number does in a grid of 3 by 5 by 1.
        other->create_gid_converter({{m_design.symbol("LL"), UTIL::IGID_TYPE::LENGTH_INVALID}});
        EXPECT_EQ(printed_in_mode(*database, UTIL::PRINT_FULL), text);
    }
    EXPECT_EQ(printed_in_mode(*database, UTIL::PRINT_FULL), text);
    EXPECT_THAT(text, ::testing::HasSubstr("]->H4:X1Y1Z0I3\n"));
}

TEST_F(Translate, TakesTheTextOfGidsWithItWhenDeleted) {
    const DATABASE older = built();
    // Has to be parsed now, because after the next line no GID can be read from text.
    const GID64 unused = gid("V4:X0Y0Z0I3");
    // The newer database takes over the process-wide converter and symbol file, and its deletion
    // clears them; they do not fall back to the older database, although that one is still alive.
    built().reset();
    EXPECT_INTERNAL_ERROR(printed(unused), "s_current_gid_converter != NULL");
    UTIL::BASE_GID_CONVERTER fields;
    EXPECT_INTERNAL_ERROR(std::istringstream("V4:X0Y0Z0I3") >> fields, "s_current_symbol_file != NULL");
    // The older database still reports the GID by name, since it prints in its own terms and not
    // through what was cleared.
    EXPECT_EQ(split(*older, unused, unused), "FAIL: Invalid GID: V4:X0Y0Z0I3\n");
}

}  // namespace
}  // namespace TESTING
