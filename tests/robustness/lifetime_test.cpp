/*
 * Checks that a graph build can be interrupted or repeated without spoiling what follows. One test
 * throws out of the builder at each call in turn, then generates again from the same graph object.
 * The other repeats a whole build and compares its edges and database with the first.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "harness/build.h"
#include "harness/small_device.h"

// A leak shows under the preset `sanitize`, when the process ends.

namespace HARNESS {
namespace {

struct HOST_FAILURE {};

/// Throws from one of the calls that it gets.
class FAILING_BUILDER final : public GRAPH_COUNTER {
public:
    explicit FAILING_BUILDER(int n_good_calls) : m_calls_left(n_good_calls) {}

    void begin_graph() override { count_call(); }
    void begin_nodes() override { count_call(); }
    VEK::NODE_ID add_node(const NODE& node) override {
        count_call();
        return GRAPH_COUNTER::add_node(node);
    }
    void end_nodes() override { count_call(); }
    void begin_edges(EDGE_KIND /*kind*/) override { count_call(); }
    void add_edge(const EDGE& /*edge*/) override { count_call(); }
    void end_edges() override { count_call(); }
    void end_graph() override { count_call(); }

private:
    void count_call() {
        // Tests the count before lowering it: 0 throws at the first call, while 2 lets two calls
        // pass and throws at the third. The count is then -1, so later calls pass.
        if (m_calls_left-- == 0) throw HOST_FAILURE();
    }

    int m_calls_left;
};

TEST(Lifetime, AnExceptionFromAnyCallOfTheBuilderLeavesTheBuildUsable) {
    const DEVICE device = SMALL_DEVICE().write();
    BUILD_RESULT expected;
    ASSERT_TRUE(build(device, TRANSLATE::WITH, &expected).succeeded());

    constexpr int N_OTHER_CALLS = 9;
    // Were this more than the calls that generate() makes, the last rounds would throw nothing and
    // fail EXPECT_THROW. Were it less, the final calls would go untested.
    const int n_calls = static_cast<int>(expected.graph.get_n_nodes() + expected.graph.get_n_edges()) + N_OTHER_CALLS;
    for (int call = 0; call < n_calls; ++call) {
        SCOPED_TRACE(call);
        // Lives outside the lambda, as its nodes and edges are compared after the API is gone.
        GRAPH_RECORDER second;
        const OUTCOME outcome = attempt_alone([&] {
            VEK::ITRANSLATE* translate = vek_create_translate();
            const std::unique_ptr<VEK::API> api(vek_create(nullptr, translate, false));
            read_device(*api, device);
            const std::unique_ptr<VEK::FLOORPLAN> floorplan(api->create_floorplan());
            const std::unique_ptr<VEK::ROUTING_GRAPH> graph(api->create_routing_graph());
            FAILING_BUILDER builder(call);
            EXPECT_THROW(graph->generate(builder), HOST_FAILURE);
            graph->generate(second);
            std::ostringstream out;
            return translate->write(out, UTIL::ISERIALIZABLE::PB_BIN);
        });
        // The second graph is whole, yet the database must still refuse to be written after the
        // interrupted one.
        ASSERT_EQ(outcome.text, "Can't write a translate database that is not complete");
        ASSERT_EQ(second.nodes, expected.graph.nodes);
        ASSERT_EQ(second.edges, expected.graph.edges);
    }
}

// A process has 256 symbol tables, and each round takes several.
TEST(Lifetime, AThousandBuildsInOneProcessGiveTheSame) {
    const DEVICE device = SMALL_DEVICE().write();
    BUILD_RESULT first;
    ASSERT_TRUE(build(device, TRANSLATE::WITH, &first).succeeded());
    // The build above counts as round 0, which makes 1000 in all.
    for (int round = 1; round < 1000; ++round) {
        BUILD_RESULT built;
        ASSERT_TRUE(build(device, TRANSLATE::WITH, &built).succeeded()) << round;
        ASSERT_EQ(built.graph.edges, first.graph.edges) << round;
        ASSERT_EQ(built.database, first.database) << round;
    }
}

}  // namespace
}  // namespace HARNESS
