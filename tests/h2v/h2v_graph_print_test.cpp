/*
 * Checks the text that graphs and their elements print, and the statistics counted over a graph.
 * Most of it goes through dumped(), which prints one element into a string, with or without
 * indentation. Identifiers appear here in decimal, so 0x4000001 is printed as 67108865.
 */
#include <sstream>

#include <trnvek/h2v_graph_print.h>

#include "h2v/h2v_info.h"
#include "support/expectations.h"
#include "support/graph_file.h"

namespace TESTING {
namespace {

template <class ELEMENT>
std::string dumped(const ELEMENT& element, bool indented) {
    std::ostringstream out;
    // Indentation is tied to the stream while this object lives, so it has to exist until the
    // element is printed. Without indentation it stays null.
    const std::unique_ptr<UTIL::IINDENT> indent(indented ? util_create_indent(out) : nullptr);
    H2V::operator<<(out, element);
    return out.str();
}

TEST(GraphPrinters, IndentOnlyOnAStreamThatDoes) {
    const auto graph = graph_of(sample_graph());
    const H2V_IINSTANCE& first = *graph->get_top_module()->get_instance(1);
    EXPECT_EQ(dumped(first, false),
              "H2V_INSTANCE {\nm_name = first\nm_id = 67108865\nm_module = inv\nm_parent = top\n}");
    EXPECT_EQ(dumped(first, true),
              "H2V_INSTANCE {\n   m_name = first\n   m_id = 67108865\n   m_module = inv\n   m_parent = top\n}");
}

TEST(GraphPrinters, ShowThePortsOfANetByAddress) {
    const auto graph = graph_of(sample_graph());
    const H2V_IMODULE* top = graph->get_top_module();
    // The ports come in the order in which the net lists them, 2 before 1, each as a pointer.
    EXPECT_EQ(dumped(*top->get_net(0), false),
              "NET {n_a:50331648 m_ports = {" + printed(top->get_port(2)) + " " + printed(top->get_port(1)) + " }}");
}

TEST(GraphPrinters, NestModulesInTheirGraph) {
    H2V_GRAPH graph;
    UTIL::SYMBOL_TABLE* table = graph.get_symbol_table();
    H2V_MODULE* module = graph.add_module(std::make_unique<H2V_MODULE>(table->add("m"), 0, H2V_ID(0x1000000)));
    module->add_port(H2V_PORT(H2V_ID(0x2000003), table->add("a"), 0));
    module->add_net(H2V_NET(H2V_ID(0x3000000), table->add("n")));
    table->init_name_fast();

    const std::string text = dumped(graph, true);
    // Only the beginning and the end are compared; the contents of the symbol table between them
    // are left open.
    EXPECT_THAT(text, ::testing::StartsWith("H2V_GRAPH {\n   m_id = 0\n   m_symbol_table = SYMBOL_TABLE {\n"));
    EXPECT_THAT(text, ::testing::EndsWith(R"(
   }
   m_name = root
   m_modules = {
      H2V_MODULE {
         m_name = m
         m_id = 16777216
         m_ports = {
            PORT {a:33554435}
         }
         m_nets = {
            NET {n:50331648 m_ports = {}}
         }
      }
   }
}
)"));
}

TEST(GraphPrinters, LeaveTheFastLookupOfNamesAsTheyFindIt) {
    H2V_GRAPH graph;
    const NS_SYMBOL::SYM name = graph.get_symbol_table()->add("m");
    graph.add_module(std::make_unique<H2V_MODULE>(name, 0, H2V_ID(0x1000000)));
    std::ostringstream out;
    const std::unique_ptr<UTIL::IINDENT> indent(util_create_indent(out));
    // Makes the printer show the identifiers of the table as well, after which the fast lookup
    // must still be off.
    util_set_print_table_id(out, true);

    H2V::operator<<(out, graph);
    EXPECT_INTERNAL_ERROR(name.get_name_fast(), "Fast symbol lookup is not initialized");
}

TEST(GraphInfo, CountsNamesAndElements) {
    // Adds a fourth net under a name that exists already, so the nets grow to 4 while the names
    // stay at 17. The average is cut to a whole number: 66 / 17 gives 3.
    const auto graph = graph_of(
        sample_graph({{"nets { name { value: 9 } }", "nets { name { value: 9 } } nets { name { value: 9 } }"}}));
    std::ostringstream out;
    h2v_create_info(&out)->print_graph(graph.get());
    // The sample's sixteen names, and "root".
    EXPECT_EQ(out.str(),
              "GRAPH_INFO:\nnum_names = 17\nnum_chars = 66\navg_name_size = 3\nmax_name_size = 9\n"
              "num modules = 2\nnum ports = 5\nnum instances = 3\nnum nets = 4\n");
}

}  // namespace
}  // namespace TESTING
