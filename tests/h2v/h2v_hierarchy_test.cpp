/*
 * Checks the view through which the hierarchy code sees a netlist's modules, for one graph and for
 * a graph joined with a matched partner. The fixture turns the same netlist into a view and then
 * into a numbered hierarchy, and the tests compare text and node numbers with results written out
 * by hand. Those numbers depend on the order of modules, instances and ports in the netlists.
 */
#include "h2v/h2v_hierarchy.h"

#include "support/expectations.h"
#include "support/matched_netlists.h"
#include "support/modules.h"
#include "util/util_hierarchy_path.h"

namespace TESTING {
namespace {

using VIEW = std::unique_ptr<UTIL::IHIERARCHY::IMODULES>;

class GraphHierarchy : public ::testing::Test {
protected:
    const MATCHED_NETLISTS m_both = overlapping_netlists();
    const NETLIST& m_rtl = m_both.rtl;
    // Members are initialized in the order of declaration, so the view must stay between the graph
    // it is made from and the hierarchy that points to it.
    const VIEW m_view{m_rtl.graph()->create_hierarchy()};
    const std::unique_ptr<UTIL::IHIERARCHY> m_hierarchy = util_create_hierarchy(m_view.get());
};

TEST_F(GraphHierarchy, ShowsTheModulesAsTheyAre) {
    // The digit after a port is its direction, so c2 is a port c with direction 2.
    EXPECT_EQ(describe(*m_view), "T( X:x Y:y)X(a0b1)Y(c2 X:own)");
    EXPECT_EQ(m_view->get_symbol_table(), m_rtl.graph()->get_symbol_table());
    EXPECT_THROW(m_view->get_module(3), std::out_of_range);
    EXPECT_THROW(m_view->get_module(0).get_instance(2), std::out_of_range);
    EXPECT_THROW(m_view->get_module(0).get_port(0), std::out_of_range);
}

TEST_F(GraphHierarchy, GivesMatchedModulesTheirPartnersInstancesInAHybridView) {
    const VIEW hybrid(m_rtl.graph()->create_hybrid_hierarchy(m_both.blc.graph(), &m_both.match));
    EXPECT_EQ(describe(*hybrid), "T( X:x Y:y)X(a0b1 Q:q0 Q:q1)Y(c2 Q:q0 Q:q1)Q(d0)R()");
    EXPECT_EQ(hybrid->get_symbol_table(), nullptr);
    // Nodes are numbered depth first, instances before ports: /x with its contents takes 1 to 7,
    // /y is 8, /y/q0 and its port are 9 and 10, /y/q1 is 11, and its port d is 12.
    EXPECT_EQ(printed(UTIL::path_to(*util_create_hierarchy(hybrid.get()), 12)), "/y/q1:d");
}

TEST_F(GraphHierarchy, HasPathsThatFollowTheCallersInstances) {
    const std::unique_ptr<H2V_IGRAPH::IHPATH> path(m_rtl.graph()->create_hpath());
    path->set_hierarchy(m_hierarchy.get());
    // A path has no instances until the caller lends it some, and asking for their number before
    // that is an internal error.
    EXPECT_INTERNAL_ERROR(path->get_n_instances(), "m_instances != NULL");

    H2V_INSTANCES steps = m_rtl.instances("Y/own");
    path->set_instances_and_port(&steps, m_rtl.port("X:b"), m_rtl.module("Y"));
    EXPECT_EQ(printed(*path), "/own:b");
    // The count starts at Y, the module given above: Y is 0, own is 1, and its ports a and b are 2
    // and 3.
    EXPECT_EQ(m_hierarchy->get_node(*path), 3U);

    // The path keeps the pointer, so it sees the assignment that follows. This call also drops the
    // port and the start at Y: /y/own is counted from T, after x, its two ports and y.
    path->set_instances(&steps);
    steps = m_rtl.instances("/y/own");
    EXPECT_EQ(printed(*path), "/y/own");
    EXPECT_EQ(m_hierarchy->get_node(*path), 5U);
    EXPECT_THROW(path->get_instance(2), std::out_of_range);
}

TEST_F(GraphHierarchy, RefusesADirectionThatItDoesNotKnow) {
    H2V_GRAPH graph;
    const UTIL::SYM name = graph.get_symbol_table()->add("odd");
    // The directions in use are 0 to 2. A port with direction 3 can be added and viewed, and is
    // refused when its direction is read.
    graph.add_module(std::make_unique<H2V_MODULE>(name, H2V_NOT_PRIMITIVE, H2V_ID()))->add_port({H2V_ID(), name, 3});
    const VIEW view(graph.create_hierarchy());
    EXPECT_INTERNAL_ERROR(view->get_module(0).get_port(0).get_direction(), "Unknown direction");
}

}  // namespace
}  // namespace TESTING
