/*
 * Checks that comparing two graphs reports the first difference as one line of text and prints
 * nothing for equal graphs. The tests read a sample graph from text, change that text through
 * EDITS, and compare the result with the unedited sample. Both sides have to share a symbol table,
 * so the second graph is read with the table of the first. The order of the comparison shows in
 * the expected lines: within a module, ports come before instances and instances before nets.
 */
#include "h2v/h2v_graph_compare.h"

#include <sstream>

#include "support/expectations.h"
#include "support/graph_file.h"

namespace TESTING {
namespace {

// Returns what the comparison printed and checks on every call that verdict and text agree: true
// goes with no output, false with some.
std::string difference(const H2V_GRAPH& first, const H2V_GRAPH& second) {
    std::ostringstream out;
    const bool same = h2v_compare_graphs(&first, &second, out);
    EXPECT_EQ(same, out.str().empty());
    return out.str();
}

TEST(GraphComparison, FindsGraphsEqualOnlyWithinOneSymbolTable) {
    const auto graph = graph_of(sample_graph());
    // Two empty graphs are equal although each has a symbol table of its own, as there are no
    // modules to compare.
    EXPECT_EQ(difference(H2V_GRAPH(), H2V_GRAPH()), "");
    EXPECT_EQ(difference(*graph, *graph_of(sample_graph(), graph->get_symbol_table())), "");
    // The same text read with another table gives other symbols, so already the first module
    // differs, even though both sides print alike.
    EXPECT_EQ(difference(*graph, *graph_of(sample_graph())),
              "different module at location 0: {1000000:top:a} v.s. {1000000:top:a}\n");
    EXPECT_EQ(difference(*graph, H2V_GRAPH()), "different number of modules 2 v.s. 0\n");
}

// An edge stands in the lists of both its ends, and the line speaks of fanout for either. Without
// the edge from port 2 (a) to port 1 (z), the loss is noticed at z, since ports are compared by
// location. Ports and pins in a list are counted apart: y has a pin as its driver, yet gaining a
// port gives "0 v.s. 1".
TEST(GraphComparison, NamesTheFirstDifference) {
    const std::pair<EDITS, std::string> cases[] = {
        {{{"fileline: 0x100011", "fileline: 0x11"}},
         "different module at location 1: {1000001:inv:100011} v.s. {1000001:inv:11}"},
        {{{"name { value: 15 }", ""}}, "different number of fileline_filename vector 2 v.s. 1"},
        {{{"cells.v", "gates.v"}}, "fileline differ {cells.v} v.s. {gates.v}"},
        {{{"primitive_type: 5", "primitive_type: 6"}}, "different primitive type of module inv : 5 v.s. 6"},
        {{{"unused_nonprimitive: true", "unused_nonprimitive: false"}},
         "different unused_nonprimitive flag of module top : true v.s. false"},

        {{{"direction: INOUT }", "direction: INOUT } ports { name { value: 6 } }"}},
         "different number of ports on module top : 3 v.s. 4"},
        {{{R"("z")", R"("w")"}}, "different port on module top at location 1: {2000001:z:0} v.s. {2000001:w:0}"},
        {{{"direction: INOUT", "direction: INPUT"}},
         "different direction of port z on module top at location 1 : inout v.s. input"},
        {{{"n_y", "n_x"}}, "different net of port y on module top at location 0 : n_y v.s. n_x"},
        {{{"ports: [0]", ""}},
         "different connectivity of port y on module top at location 0 : connected v.s. unconnected"},
        {{{"p2p_edges {", "p2p_edges { src_p_index: 0 dst_p_index: 1 } p2p_edges {"}},
         "different number of fanout on port y of module top : 0 v.s. 1"},
        {{{"p2p_edges { src_p_index: 2 dst_p_index: 1 }", ""}},
         "different number of fanout on port z of module top : 1 v.s. 0"},
        {{{"p2pr_edges { src_p_index: 2 dst_i_index: 1 dst_p_index: 0 }", ""}},
         "different number of fanout on port a of module top : 1 v.s. 0"},
        {{{"pr2p_edges { src_i_index: 2 src_p_index: 1 dst_p_index: 0 }", ""}},
         "different number of fanout on port y of module top : 1 v.s. 0"},
        {{{"dst_i_index: 1 dst_p_index: 0", "dst_i_index: 2 dst_p_index: 0"}},
         "different fanout on port a of module top : first:in v.s. second:in"},

        {{{"p2p_edges", "instances { name { value: 1 } module_index: 1 } p2p_edges"}},
         "different number of instances on module top : 3 v.s. 4"},
        {{{"fileline: 0x100013", ""}},
         "different instance on module top at location 1: {4000001:first:100013} v.s. {4000001:first:0}"},
        {{{"port_to_nets { port_index: 0 net_index: 0xFFFFFFFF }", ""}},
         "different number of portrefs on instance spare on module top at location 0 : 1 v.s. 0"},
        {{{"port_index: 0 net_index: 0xFFFFFFFF", "port_index: 1 net_index: 0xFFFFFFFF"}},
         "different port on portref of instance spare on module top at location 0 : in v.s. out"},
        {{{"port_index: 0 net_index: 1", "port_index: 0 net_index: 0"}},
         "different net on portref of instance second on module top at location 1 : n_mid v.s. n_a"},
        {{{"net_index: 0xFFFFFFFF", "net_index: 1"}},
         "different connectivity on portref of instance spare on module top at location 0 : unconnected v.s. "
         "connected"},
        {{{"pr2pr_edges { src_i_index: 1 src_p_index: 1 dst_i_index: 2 dst_p_index: 0 }", ""}},
         "different number of fanout on portref of instance first on module top at location 1 : 1 v.s. 0"},

        {{{"ports: [0] }", "ports: [0] } nets { name { value: 1 } }"}},
         "different number of nets on module top : 3 v.s. 4"},
        {{{"fileline: 0x100012", ""}},
         "different net on module top at location 0: {3000000:n_a:100012} v.s. {3000000:n_a:0}"},
        {{{"ports: [0]", "ports: [0, 0]"}},
         "different number of ports on net n_y on module top at location 2 : 1 v.s. 2"},
        {{{"ports: [2, 1]", "ports: [1, 2]"}}, "different port of net n_a on module top at location 0 : a v.s. z"},
    };
    const auto graph = graph_of(sample_graph());
    for (const auto& [edits, line] : cases) {
        // The whole output has to match, so an edit that disturbs several elements must still give
        // just one line. Moving a pin to another net, for instance, is reported at the instance
        // and not again at the nets.
        EXPECT_EQ(difference(*graph, *graph_of(sample_graph(edits), graph->get_symbol_table())), line + "\n");
    }
}

TEST(GraphComparison, TellsMastersApartWhosePortsHaveTheSameNames) {
    // Marks the place in the text where the definition of "inv" ends, so that the twin can be put
    // right behind it as module 2.
    const std::string end_of_inv = "direction: OUTPUT } } } }";
    // Its ports take the same name values, 6 and 7, and the same directions as those of "inv", so
    // comparing pins by port name cannot tell the two masters apart.
    const std::string twin =
        "module_defs { name { value: 11 } ports { name { value: 6 } direction: INPUT } "
        "ports { name { value: 7 } direction: OUTPUT } }";
    // The twin needs an entry in both lists of the text: a definition, and a body that refers to
    // it by index 2.
    EDITS with_twin = {
        {end_of_inv, "direction: OUTPUT } } " + twin + " } }"},
        {"module_bodies { module_index: 1 }", "module_bodies { module_index: 1 } module_bodies { module_index: 2 }"}};
    const auto graph = graph_of(sample_graph(with_twin));
    // The first graph already has the twin, so the only difference left is that "spare" now has
    // module 2 as its master. The line names the masters by their hexadecimal identifiers.
    with_twin.emplace_back("name { value: 11 } module_index: 1", "name { value: 11 } module_index: 2");
    EXPECT_EQ(difference(*graph, *graph_of(sample_graph(with_twin), graph->get_symbol_table())),
              "different master of instance spare on module top at location 0 : 1000001 v.s. 1000002\n");
}

TEST(GraphComparison, ComparesTheEndsOfAFanListInAnyOrder) {
    const std::string first = "pr2pr_edges { src_i_index: 1 src_p_index: 1 dst_i_index: 2 dst_p_index: 0 }";
    // Ends at the same pin as the edge above, so the input of "second" has two drivers whose order
    // can be swapped.
    const std::string spare = "pr2pr_edges { src_i_index: 0 src_p_index: 0 dst_i_index: 2 dst_p_index: 0 }";
    const auto graph = graph_of(sample_graph({{first, first + spare}}));
    const auto compared_with = [&](const std::string& edges) {
        return difference(*graph, *graph_of(sample_graph({{first, edges}}), graph->get_symbol_table()));
    };
    EXPECT_EQ(compared_with(spare + first), "");
    // One edge now ends at port 1 of "second" instead of port 0. The lists are as long as before,
    // so only a comparison of the ends themselves finds this.
    EXPECT_EQ(
        compared_with(spare + "pr2pr_edges { src_i_index: 1 src_p_index: 1 dst_i_index: 2 dst_p_index: 1 }"),
        "different fanout on portref of instance first on module top at location 1 : second:in v.s. second:out\n");
}

TEST(GraphComparison, TellsNetsOfOneNameApartByTheirPins) {
    // Gives net 1 the name of net 0. A pin that moves between them then looks unchanged at its
    // instance, where nets are compared by name.
    const std::pair<std::string, std::string> same_names = {"n_mid", "n_a"};
    const std::pair<std::string, std::string> first_out = {"port_index: 1 net_index: 1", "port_index: 1 net_index: 0"};
    // The space at the end keeps the edit off the unconnected pin of "spare", whose text goes on
    // with "0xFFFFFFFF" after the same beginning.
    const std::pair<std::string, std::string> first_in = {"port_index: 0 net_index: 0 ", "port_index: 0 net_index: 1 "};
    const auto graph = graph_of(sample_graph({same_names}));
    UTIL::SYMBOL_TABLE* table = graph->get_symbol_table();

    // The output of "first" joins its input on net 0, which then has two pins instead of one.
    EXPECT_EQ(difference(*graph, *graph_of(sample_graph({same_names, first_out}), table)),
              "different number of portrefs on net n_a on module top at location 0 : 1 v.s. 2\n");
    // With both pins exchanged, net 0 has one pin again, but it is the output (5000002) where the
    // input (5000001) was. Only the identifiers show it.
    EXPECT_EQ(difference(*graph, *graph_of(sample_graph({same_names, first_out, first_in}), table)),
              "different portref of net n_a on module top at location 0 : 5000001 v.s. 5000002\n");
}

}  // namespace
}  // namespace TESTING
