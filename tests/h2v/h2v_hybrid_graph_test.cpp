/*
 * Checks a graph made of two: modules of the first keep their ports, but those with a match take
 * over the instances of their partner in the second. The fixture builds this graph once per test
 * and keeps the warnings that building it prints. The tests then follow its modules, instances and
 * ports in both directions, and look up names that come from either of the two symbol tables.
 */
#include "h2v/h2v_hybrid_graph.h"

#include <trnvek/h2v_instance_tree.h>

#include "h2v/h2v_hierarchy.h"
#include "support/expectations.h"
#include "support/matched_netlists.h"
#include "support/modules.h"

namespace TESTING {
namespace {

std::unique_ptr<H2V_IGRAPH> hybrid_of(const MATCHED_NETLISTS& both) {
    // The create function returns a bare pointer, which the caller has to own.
    return std::unique_ptr<H2V_IGRAPH>(both.rtl.graph()->create_hybrid_graph(both.blc.graph(), &both.match));
}

class HybridGraph : public ::testing::Test {
protected:
    // Warnings are printed while the graph is being built, so the capture must enclose that call
    // and nothing else.
    HybridGraph() {
        ::testing::internal::CaptureStderr();
        m_graph = hybrid_of(m_both);
        m_warnings = ::testing::internal::GetCapturedStderr();
        m_x = m_graph->get_module(1);
    }

    // Declared before the graph, so that both source graphs and the match outlive it.
    const MATCHED_NETLISTS m_both = overlapping_netlists();
    std::unique_ptr<H2V_IGRAPH> m_graph;
    std::string m_warnings;
    H2V_IMODULE* m_x;
};

TEST_F(HybridGraph, ReplacesTheBodiesOfMatchedModulesAndWarnsIfOneHadInstances) {
    EXPECT_EQ(describe(*h2v_create_hierarchy(m_graph.get())), "T( X:x Y:y)X(a0b1 Q:q0 Q:q1)Y(c2 Q:q0 Q:q1)Q(d0)R()");
    // Y had the instance own, which is lost in the exchange. X had none, so nothing is reported
    // for it.
    EXPECT_THAT(m_warnings, ::testing::HasSubstr("Module Y has a match, but does not have zero instances"));
    EXPECT_THAT(m_warnings, ::testing::Not(::testing::HasSubstr("Module X")));
    // With ports counted, X has 8 nodes (itself, two ports, q0 and q1 with a port each, which
    // makes 7) plus the root T, and Y with one port has 6: 1 + 7 + 6 = 14.
    EXPECT_EQ(std::unique_ptr<H2V_IINSTANCE_TREE>(m_graph->create_instance_tree(true))->get_size(), 14U);
}

TEST_F(HybridGraph, LeadsFromItsElementsOnlyToItsElements) {
    EXPECT_EQ(m_graph->get_top_module()->get_instance(0)->get_module(), m_x);
    EXPECT_EQ(m_x->get_graph(), m_graph.get());

    // The instance came from the partner, so its name must be taken from the partner's symbol
    // table. Ports below are looked up with the names of the first graph.
    const H2V_IINSTANCE* q1 = m_x->lookup_instance(m_both.blc.symbol("q1"));
    ASSERT_EQ(q1, m_x->get_instance(1));
    EXPECT_EQ(q1->get_parent(), m_x);
    EXPECT_EQ(q1->get_module(), m_graph->get_module(3));
    EXPECT_EQ(q1->get_module()->get_index(), 3U);
    EXPECT_EQ(q1->get_module()->get_primitive_type(), H2V_PRIMITIVE_BUF);
    EXPECT_EQ(m_x->get_instance_index(q1), 1U);

    const H2V_IPORT* b = m_x->lookup_port(m_both.rtl.symbol("b"));
    ASSERT_EQ(b, m_x->get_port(1));
    EXPECT_EQ(b->get_parent(), m_x);
    EXPECT_EQ(m_x->get_port_index(b), 1U);
    // The port of the underlying graph is accepted as well as the hybrid one, and gives the same
    // index.
    EXPECT_EQ(m_x->get_port_index(m_both.rtl.port("X:b")), 1U);
}

TEST_F(HybridGraph, FindsAPartnerAsTheFirstModuleThatItMatchesButNotWhatWasReplaced) {
    // X and Y both hold the instances q0 and q1 of their partner, and the lower index wins.
    EXPECT_EQ(m_graph->lookup_module(m_both.blc.symbol("P")), m_x);
    // The name X finds nothing if it is taken from the second netlist, although module 1 is called
    // X.
    EXPECT_EQ(m_graph->lookup_module(m_both.blc.symbol("X")), nullptr);
    EXPECT_EQ(m_x->lookup_port(m_both.blc.symbol("p")), nullptr);
    EXPECT_EQ(m_graph->get_module(2)->lookup_instance(m_both.rtl.symbol("own")), nullptr);
    EXPECT_THROW(m_graph->get_module(5), std::out_of_range);
    EXPECT_THROW(m_x->get_instance(2), std::out_of_range);
}

TEST_F(HybridGraph, HasNoNetsPinsOrIdentifiers) {
    EXPECT_EQ(m_x->get_port(0)->get_net(), nullptr);
    EXPECT_EQ(m_x->get_instance(0)->get_num_portrefs(), 0U);
    // Names come from two tables, so there is no single one to return.
    EXPECT_EQ(m_graph->get_symbol_table(), nullptr);
    // Some questions get an empty answer, as above, while these end in an internal error.
    EXPECT_INTERNAL_ERROR(m_x->get_num_nets(), "  false ");
    EXPECT_INTERNAL_ERROR(m_x->get_port(0)->get_id(), "  false ");
    EXPECT_INTERNAL_ERROR(m_graph->populate_fanin_fanout(nullptr), "  false ");
}

TEST_F(HybridGraph, NeedsEveryMasterInOneOfItsTwoGraphs) {
    const H2V_GRAPH empty;
    // The match still asks for the partner's instances of Q, but neither the first graph nor the
    // empty one has a module of that name.
    EXPECT_INTERNAL_ERROR(h2v_create_hybrid_graph(m_both.rtl.graph(), &empty, &m_both.match),
                          "Unable to find module named Q");
}

}  // namespace
}  // namespace TESTING
