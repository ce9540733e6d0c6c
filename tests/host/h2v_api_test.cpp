/*
 * Tests the service that makes, reads and writes annotated graphs, through the interface object
 * that h2v_create_tarnelo_api() returns. The fixture holds that object for one test, and load()
 * turns a pair of file texts into a graph and the annotations created from it. The tests check how
 * graphs come by their symbol tables, that a graph survives a round trip in binary and in text,
 * and that other format values end in an internal error.
 */
#include <memory>
#include <sstream>
#include <string>

#include <trnvek/h2v_api.h>

#include "netlist_writer.h"
#include "support/expectations.h"

namespace {

class GraphService : public ::testing::Test {
protected:
    // Graphs and annotations are locals of the test bodies, so they are gone before the API that
    // made them is deleted.
    ~GraphService() override { h2v_delete_tarnelo_api(api); }

    // Members are destroyed in reverse order, so the annotations go before the graph they were
    // created from.
    struct LOADED {
        std::unique_ptr<H2V_IGRAPH> graph;
        std::unique_ptr<H2V_IANNSS> annotations;
    };

    // A failed read is recorded but does not stop the test, so the caller gets both objects either
    // way.
    LOADED load(const std::string& graph_file, const std::string& annotation_file, uint32_t format) {
        std::istringstream graph_in(graph_file), annotations_in(annotation_file);
        LOADED loaded;
        loaded.graph.reset(api->create_graph(nullptr));
        EXPECT_TRUE(api->read_graph(loaded.graph.get(), graph_in, format));
        loaded.annotations.reset(api->create_annotations(loaded.graph.get()));
        EXPECT_TRUE(api->read_annotations(loaded.annotations.get(), annotations_in, format));
        return loaded;
    }

    TARNELO_API* api = h2v_create_tarnelo_api();
};

TEST_F(GraphService, CreatesGraphsWithANewOrASharedTable) {
    EXPECT_STREQ(api->get_version(), "Tarnelo_api_impl/1.0");
    const std::unique_ptr<H2V_IGRAPH> first(api->create_graph(nullptr)), second(api->create_graph(nullptr));
    const std::unique_ptr<H2V_IGRAPH> sharing(api->create_graph(api->get_symbol_table(first.get())));
    EXPECT_EQ(first->get_name().str(), "root");
    EXPECT_NE(second->get_symbol_table(), first->get_symbol_table());
    EXPECT_EQ(sharing->get_symbol_table(), first->get_symbol_table());
}

TEST_F(GraphService, WritesAndReadsAnAnnotatedGraphInBothFormats) {
    NETLIST_WRITER rtl;
    rtl.module("top").add("a", "adder", {{"sum", "n"}});
    rtl.module("adder").block("ADDER").output("sum");
    const LOADED original = load(rtl.graph(NETLIST_WRITER::FANOUT::OMITTED), rtl.annotations(), TARNELO_API::FORMAT_PB);

    for (const uint32_t format : {TARNELO_API::FORMAT_PB, TARNELO_API::FORMAT_PB_TXT}) {
        std::ostringstream graph_out, annotations_out;
        ASSERT_TRUE(api->write_graph(original.graph.get(), graph_out, format));
        ASSERT_TRUE(api->write_annotations(original.annotations.get(), annotations_out, format));
        // Protobuf's text format spells out names that its binary format leaves out, so this one
        // must appear in the text file alone.
        EXPECT_EQ(annotations_out.str().find("TOP_LEVEL_IP") != std::string::npos,
                  format == TARNELO_API::FORMAT_PB_TXT);

        const LOADED copy = load(graph_out.str(), annotations_out.str(), format);
        const H2V_IMODULE* adder = copy.graph->get_top_module()->get_instance(0)->get_module();
        EXPECT_EQ(NS_SYMBOL::SYM(copy.annotations->get_zord().get(adder).logical_name()).str(), "ADDER");
    }
}

TEST_F(GraphService, EndsAtAnyOtherFormat) {
    const std::unique_ptr<H2V_IGRAPH> graph(api->create_graph(nullptr));
    const std::unique_ptr<H2V_IANNSS> annotations(api->create_annotations(graph.get()));
    std::stringstream stream;
    EXPECT_INTERNAL_ERROR(api->read_graph(graph.get(), stream, TARNELO_API::FORMAT_BIN), "FORMAT_BIN not supported");
    EXPECT_INTERNAL_ERROR(api->write_annotations(annotations.get(), stream, 3), "Unknown format");
}

}  // namespace
