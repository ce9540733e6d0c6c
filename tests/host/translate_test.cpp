/*
 * Checks the database that translates GIDs into nodes, muxes and settings, comparing the one left
 * by a build with a copy that was stored and read back. The fixture builds the sample device and
 * keeps its GIDs and mux edges, and each of its tests runs once with the binary and once with the
 * text format. Reading a database changes which one GID texts are taken from, so answers of the
 * built database are collected before a copy is read. Further tests compare builds with and
 * without a database, and count the symbol tables that builds and reads use up.
 */
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "sample_device.h"
#include "split.h"
#include "support/build.h"
#include "support/expectations.h"

namespace {

using namespace TESTING;
using TEXTS = std::vector<std::string>;

/// Keeps the GIDs of the wires and block ports, and the edges that lead from one of them through a mux to another.
struct MUX_EDGES final : GRAPH_COUNTER {
    VEK::NODE_ID add_node(const NODE& node) override {
        const VEK::NODE_ID id = GRAPH_COUNTER::add_node(node);
        // The category is tested first, because asking a block port for its type is an internal
        // error.
        const bool is_wire = node.get_category() == NODE::CORE_RE && node.get_type() != PB::MUX_DESCRIPTION::HIPI_LATCH;
        if (is_wire || node.get_category() == NODE::BLOCK_PORT) gids[id] = gid_text(node);
        return id;
    }

    void add_edge(const EDGE& edge) override {
        // Latches and atoms are not in gids, so edges that lead to them are left out here. The
        // source is looked up with at() instead, so a traced edge from a node that was not kept
        // would throw.
        if (get_kind() == EDGE_KIND::CRF && edge.is_traced() && gids.count(edge.get_to()) != 0) {
            edges.emplace_back(gids.at(edge.get_from()), gids.at(edge.get_to()));
        }
    }

    std::map<VEK::NODE_ID, std::string> gids;
    std::vector<std::pair<std::string, std::string>> edges;
};

// The inverse of printed() for GIDs. The result depends on the database that the texts currently
// refer to.
UTIL::GID64 parsed(const std::string& text) {
    UTIL::GID64 gid;
    std::istringstream(text) >> gid;
    return gid;
}

/// The sample device's database as it was built. GID texts are those of the database that was read last, if any.
class TranslateDatabase : public ::testing::TestWithParam<int> {
protected:
    TranslateDatabase() { build.create_graph()->generate(graph); }

    // Stores the built database in the format under test and reads it into a new one. From then
    // on, GID texts are those of the copy.
    std::unique_ptr<VEK::ITRANSLATE> read_back() const {
        std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
        std::istringstream in(stored(*build.translate, GetParam()));
        EXPECT_TRUE(translate->read(in, GetParam()));
        return translate;
    }

    /// What the database knows about each GID, about each node of the hierarchy, and about each edge.
    TEXTS answers(VEK::ITRANSLATE& translate) const {
        // Nodes come in the order of their ids and edges in the order they arrived, so the lines
        // of two databases can be compared one by one.
        TEXTS lines;
        for (const auto& [id, text] : graph.gids) {
            const UTIL::GID64 gid = parsed(text);
            lines.push_back(text + ' ' + printed(translate.get_node(gid)) + ' ' + printed(translate.get_mux_type(gid)) +
                            ' ' + printed(translate.get_node_class(gid)));
        }
        const std::unique_ptr<VEK::ITRANSLATE::IGENERIC_PORT> port(translate.create_generic_port());
        for (UTIL::NODE node = 0; node < translate.get_tlblocks()->get_hierarchy()->get_num_nodes(); ++node) {
            // Nodes of the hierarchy that are no generic port are passed over.
            if (!translate.get_generic_port(*port, node)) continue;
            lines.push_back(printed(node) + ' ' + printed(port->get_module_name()) + ' ' +
                            printed(port->get_port_name()) + ' ' +
                            printed(translate.map_specific_mux_port_to_gid(node)));
        }
        EDGE_SPLITTER splitter(translate);
        for (const auto& [source, destination] : graph.edges) lines.push_back(splitter.split(source, destination));
        return lines;
    }

    // Declared before the graph, and both exist by the time the constructor's body generates one
    // from the other.
    const BUILD build{make_sample_device(), BUILD::WITH_DATABASE};
    MUX_EDGES graph;
};

TEST_P(TranslateDatabase, WritesWhatItRead) {
    const auto copy = read_back();
    // Both formats are compared whichever one the copy came from, so this also covers converting
    // between them. The comparison stands inside EXPECT_TRUE, which keeps a failure from printing
    // two whole databases.
    for (const int format : {UTIL::ISERIALIZABLE::PB_BIN, UTIL::ISERIALIZABLE::PB_TXT}) {
        EXPECT_TRUE(stored(*copy, format) == stored(*build.translate, format)) << format;
    }
}

TEST_P(TranslateDatabase, AnswersAndPrintsAlikeWhetherBuiltOrRead) {
    const auto prints = [](const VEK::ITRANSLATE& translate) {
        std::ostringstream out;
        const std::unique_ptr<UTIL::IINDENT> indent(util_create_indent(out));
        for (const int mode : {UTIL::PRINT_SHORT, UTIL::PRINT_FULL, UTIL::PRINT_STATISTICS}) {
            indent->set_print_mode(mode);
            out << translate;
        }
        return out.str();
    };
    // Taken before read_back(), after which GID texts would refer to the copy.
    const TEXTS built_answers = answers(*build.translate);
    const std::string built_prints = prints(*build.translate);
    const auto copy = read_back();
    EXPECT_THAT(answers(*copy), ::testing::ContainerEq(built_answers));
    EXPECT_TRUE(prints(*copy) == built_prints);
}

TEST_P(TranslateDatabase, GivesEveryNodeAGidOfItsOwnThatSurvivesItsText) {
    const auto copy = read_back();
    // Repeated GIDs would fall together here and leave fewer than the 30 * 21 = 630 expected
    // below.
    std::set<UTIL::GID64> distinct;
    for (const auto& [id, text] : graph.gids) {
        const UTIL::GID64 gid = parsed(text);
        EXPECT_EQ(printed(gid), text);
        EXPECT_NE(copy->get_node(gid), UTIL::INVALID_NODE) << text;
        distinct.insert(gid);
    }
    // Each of the 30 tiles outside the spare row drives 8 wires, and its logic block has 13 ports.
    EXPECT_EQ(distinct.size(), 30U * (8 + 13));
}

TEST_P(TranslateDatabase, SplitsEveryMuxEdgeToAPathOfItsOwnWithTheSettingsOfThatInput) {
    const auto copy = read_back();
    EDGE_SPLITTER splitter(*copy);
    // Group 2 is the mux input, group 3 the pair in front and group 4 the input within the pair;
    // the back stage must choose that same pair. Input 5, for example, reads "5 in5
    // front/pair2=in1 back=in2", as 2 * 2 + 1 = 5.
    const std::regex form(R"(\S+ \S+ (switch_x\d_y\d /drive_\w+ \w+_mux (\d)) in\2 front/pair(\d)=in(\d) back=in\3)");
    std::set<std::string> paths;
    for (const auto& [source, destination] : graph.edges) {
        const std::string line = splitter.split(source, destination);
        std::smatch words;
        ASSERT_TRUE(std::regex_match(line, words, form)) << line;
        EXPECT_EQ(std::stoi(words[2]), 2 * std::stoi(words[3]) + std::stoi(words[4])) << line;
        // Group 1 holds box, instance, mux and input number, so two edges through the same input
        // would collide.
        EXPECT_TRUE(paths.insert(words[1]).second) << line;
    }
    // Input 3 of every wire's mux comes from the tile's own logic block.
    EXPECT_GT(paths.size(), 30U * 8);
}

TEST(TranslateDatabaseBuild, MakesTheGraphThatABuildWithoutItMakes) {
    const auto listing = [](BUILD::DATABASE database) {
        const BUILD build(make_sample_device(), database);
        return listing_of(*build.floorplan) + listing_of(*build.create_graph());
    };
    EXPECT_TRUE(listing(BUILD::WITH_DATABASE) == listing(BUILD::WITHOUT_DATABASE));
}

/// The id of the symbol table that holds the names of the database.
uint32_t table_id_of(const VEK::ITRANSLATE& translate) {
    return translate.get_symbol(PB::MUX_DESCRIPTION::H).get_table_id();
}

TEST(SymbolTableIds, TakesTwoForABuildAndOneForARead) {
    // The build is destroyed when this returns, and yet the second one gets ids that are higher by
    // two: destruction alone does not give ids back.
    const auto built_table = [] {
        BUILD build(make_sample_device(), BUILD::WITH_DATABASE);
        GRAPH_COUNTER counter;
        build.create_graph()->generate(counter);
        return std::make_pair(table_id_of(*build.translate), stored(*build.translate));
    };
    const auto [first, bytes] = built_table();
    EXPECT_EQ(built_table().first, first + 2);

    uint32_t last = 0;
    // Two builds and 200 reads take 2 * 2 + 200 = 204 ids, which stays below the 256 of the
    // process. The first read has no earlier one to compare with.
    for (int read = 0; read < 200; ++read) {
        const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
        std::istringstream in(bytes);
        ASSERT_TRUE(translate->read(in, UTIL::ISERIALIZABLE::PB_BIN));
        if (read > 0) {
            EXPECT_EQ(table_id_of(*translate), last + 1);
        }
        last = table_id_of(*translate);
    }
}

INSTANTIATE_TEST_SUITE_P(InBothFormats, TranslateDatabase,
                         ::testing::Values(int{UTIL::ISERIALIZABLE::PB_BIN}, int{UTIL::ISERIALIZABLE::PB_TXT}));

}  // namespace
