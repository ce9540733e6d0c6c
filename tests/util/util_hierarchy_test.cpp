/*
 * Checks how a module hierarchy is flattened into node numbers and how nodes map to paths and
 * back. An occurrence takes the first number, the subtrees of its instances follow in order, and
 * its own ports come last. The numbers of a subtree are therefore contiguous and relative to its
 * base module, which lets a node be found from the node counts of the modules alone. Later tests
 * cover path parsing, repeated names, very large designs, refused module lists and printing.
 */
#include "util/util_hierarchy.h"

#include <tuple>

#include "support/expectations.h"
#include "support/modules.h"
#include "support/stores.h"
#include "util/util_hierarchy_path.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using UTIL::INVALID_NODE;
using UTIL::MODULE_INDEX;
using UTIL::NODE;

constexpr uint32_t NONE = UINT32_MAX;
// The order must match the modules in m_design, since a module's index is its position there.
enum : MODULE_INDEX { T, L, A, B };

/// The leaf comes before its user, so neither order of the modules is one in which they can be counted.
class Hierarchy : public ::testing::Test {
protected:
    // What the lookups should give for one node. module is the module of the occurrence or, for a
    // port, the module that owns the port. instance is the position within the parent, so the top
    // has none, and at most one of instance and port is set.
    struct PLACE {
        const char* path;
        MODULE_INDEX module;
        uint32_t instance;
        uint32_t port;
    };

    /// By node.
    const std::vector<PLACE> m_places = {
        {"/", T, NONE, NONE}, {"/a", A, 0, NONE},     {"/a/l", L, 0, NONE}, {"/a/l:x", L, NONE, 0},
        {"/a/m", L, 1, NONE}, {"/a/m:x", L, NONE, 0}, {"/a:y", A, NONE, 0}, {"/b", B, 1, NONE},
        {"/c", L, 2, NONE},   {"/c:x", L, NONE, 0},   {":p", T, NONE, 0},   {":q", T, NONE, 1},
    };
    const MODULES m_design{{{"T", {{"a", "A"}, {"b", "B"}, {"c", "L"}}, {"p", "q"}},
                            {"L", {}, {"x"}},
                            {"A", {{"l", "L"}, {"m", "L"}}, {"y"}},
                            {"B"}}};
    // Members are initialized in order of declaration: m_design has to come before this reference,
    // and the reference before m_path, which takes its address.
    const UTIL::IHIERARCHY& m_hierarchy = *m_design.hierarchy();
    UTIL::HPATH m_path{&m_hierarchy};

    UTIL::HPATH path(const std::vector<uint32_t>& steps, uint32_t port = NONE, MODULE_INDEX base = T) const {
        UTIL::HPATH result(&m_hierarchy);
        result.set_base_module_index(base);
        result.set_instances(steps);
        result.set_port(port);
        return result;
    }
};

TEST_F(Hierarchy, NumbersOccurrencesThenInstancesThenPorts) {
    // L has 2 nodes, A has 1 + 2 + 2 + 1 = 6 and B has 1, so T has 1 + 6 + 1 + 2 + 2 = 12.
    ASSERT_EQ(m_hierarchy.get_num_nodes(), m_places.size());
    for (NODE node = 0; node < m_places.size(); ++node) {
        const PLACE& place = m_places[node];
        SCOPED_TRACE(place.path);
        EXPECT_EQ(m_hierarchy.get_path(&m_path, node), place.module);
        EXPECT_EQ(printed(m_path), place.path);
        MODULE_INDEX module = NONE;
        EXPECT_EQ(m_hierarchy.get_node(&module, m_path), node);
        EXPECT_EQ(module, place.module);
        EXPECT_EQ(m_design.node(place.path), node);

        // The odd start value shows that the index is written, as NONE, even when the node is of
        // the other kind.
        uint32_t index = 77;
        EXPECT_EQ(m_hierarchy.get_instance_module(&index, node), place.port == NONE ? place.module : NONE);
        EXPECT_EQ(index, place.instance);
        EXPECT_EQ(m_hierarchy.get_port_module(&index, node), place.port != NONE ? place.module : NONE);
        EXPECT_EQ(index, place.port);
    }
}

TEST_F(Hierarchy, CountsFromAnyBaseModule) {
    // Seen from A, m is node 3 and its port x is node 4. Port y comes last at 5, so with A placed
    // at node 100 it is 105. T's two ports follow its 10 other nodes, which makes node 111 port 1
    // when T starts at 100.
    EXPECT_EQ(m_hierarchy.get_num_nodes(A), 6U);
    EXPECT_EQ(m_hierarchy.get_path(&m_path, 4, A), L);
    EXPECT_EQ(printed(m_path), "/m:x");
    EXPECT_EQ(m_hierarchy.get_node(m_path), 4U);
    EXPECT_EQ(m_hierarchy.get_path(nullptr, 6, A), NONE);
    EXPECT_EQ(m_hierarchy.get_port_node(A, 100, 0), 105U);
    EXPECT_EQ(m_hierarchy.get_port_of_node(T, 100, 111), 1U);
    EXPECT_THROW(m_hierarchy.get_num_nodes(4), std::out_of_range);
    EXPECT_THROW(m_hierarchy.get_path(nullptr, 0, 4), std::out_of_range);
}

TEST_F(Hierarchy, TakesNoNodeBeyondItForAPort) {
    // 2^32 + 10 would become node 10, the port :p, if it were cut to 32 bits.
    for (const NODE node : {NODE{12}, NODE{1} << 31, (NODE{1} << 32) + 10, INVALID_NODE}) {
        uint32_t port = 0;
        EXPECT_EQ(m_hierarchy.get_path(&m_path, node), NONE) << node;
        EXPECT_EQ(m_hierarchy.get_port_module(&port, node), NONE) << node;
        EXPECT_EQ(port, NONE);
    }
}

TEST_F(Hierarchy, GivesNoNodeForAStepThatDoesNotExist) {
    // T has instances 0 to 2 and A has 0 and 1, so every step below is missing. The module is left
    // untouched when no node is found.
    MODULE_INDEX module = 77;
    EXPECT_EQ(m_hierarchy.get_instance_node(&module, T, 0, 3), INVALID_NODE);
    EXPECT_EQ(m_hierarchy.get_instance_node(&module, T, 0, NONE), INVALID_NODE);
    EXPECT_EQ(m_hierarchy.get_node(&module, path({0, 2}, 0)), INVALID_NODE);
    EXPECT_EQ(module, 77U);
}

TEST_F(Hierarchy, FindsTheDeepestOccurrenceAroundTwoNodes) {
    // The answer is an occurrence, never a port: node 3 paired with itself gives 2, the instance
    // that owns the port. Nodes 3 and 5 lie in different instances of L and meet in /a, node 1. A
    // node outside the hierarchy gives the top.
    const std::vector<std::tuple<NODE, NODE, NODE>> cases = {
        {3, 3, 2},
        {2, 3, 2},
        {3, 5, 1},
        {5, 6, 1},
        {1, 5, 1},
        {6, 6, 1},
        {7, 7, 7},
        {6, 7, 0},
        {3, 9, 0},
        {0, 3, 0},
        {9, 10, 0},
        {3, 12, 0},
        {3, INVALID_NODE, 0},
    };
    for (const auto& [one, other, expected] : cases) {
        for (const auto& [node1, node2] : {std::pair(one, other), std::pair(other, one)}) {
            SCOPED_TRACE(printed(node1) + " and " + printed(node2));
            NODE common = 77;
            EXPECT_EQ(m_hierarchy.get_common_path(&m_path, &common, node1, node2, T), m_places[expected].module);
            EXPECT_EQ(common, expected);
            EXPECT_EQ(printed(m_path), m_places[expected].path);
        }
    }
}

TEST_F(Hierarchy, FindsWhereTwoPathsPart) {
    const auto nodes = [&](const UTIL::HPATH& p1, const UTIL::HPATH& p2) {
        NODE node1 = 0;
        NODE node2 = 0;
        NODE common = 0;
        MODULE_INDEX module = NONE;
        EXPECT_TRUE(m_hierarchy.get_nodes(&node1, &node2, &common, &module, p1, p2));
        return std::vector<NODE>{node1, node2, common, module};
    };
    // Each result lists both nodes, the occurrence where the paths part and its module. A path
    // that breaks off after the shared part spoils only its own node. If the shared steps
    // themselves lead nowhere, as 9 does, the common node is invalid too, and the module is the
    // last one reached.
    EXPECT_THAT(nodes(path({0, 0}, 0), path({0, 1})), ElementsAre(3, 4, 1, A));
    EXPECT_THAT(nodes(path({0}, 0), path({0, 1}, 0)), ElementsAre(6, 5, 1, A));
    EXPECT_THAT(nodes(path({0, 0}), path({2})), ElementsAre(2, 8, 0, T));
    EXPECT_THAT(nodes(path({0, 9}), path({0, 1})), ElementsAre(INVALID_NODE, 4, 1, A));
    EXPECT_THAT(nodes(path({9, 0}), path({9, 0})), ElementsAre(INVALID_NODE, INVALID_NODE, INVALID_NODE, T));
    EXPECT_INTERNAL_ERROR(nodes(path({}), path({}, NONE, A)),
                          "p1.get_base_module_index() == p2.get_base_module_index()");
}

TEST_F(Hierarchy, WalksInPreorderAndSkipsWhatTheListenerDeclines) {
    struct LISTENER : UTIL::IHIERARCHY::IOCCURENCE {
        MODULE_INDEX declined = NONE;
        std::ostringstream seen;

        // Declining skips only what lies inside the occurrence. Without A's two instances the walk
        // still goes on to B and L, its siblings.
        bool occurence(MODULE_INDEX module, NODE first_node, NODE last_node) override {
            seen << "TLAB"[module] << first_node << '-' << last_node << ' ';
            return module != declined;
        }
    } all, outer;
    outer.declined = A;
    m_hierarchy.traverse(&all);
    m_hierarchy.traverse(&outer);
    EXPECT_EQ(all.seen.str(), "T0-11 A1-6 L2-3 L4-5 B7-7 L8-9 ");
    EXPECT_EQ(outer.seen.str(), "T0-11 A1-6 B7-7 L8-9 ");
}

TEST_F(Hierarchy, ParsesPathsUpToTheFirstNameThatLeadsNowhere) {
    const std::vector<std::tuple<const char*, bool, const char*>> cases = {
        {"", true, "/"},
        {"a", true, "/a"},
        {"a:y", true, "/a:y"},
        {"a/l:x", true, "/a/l:x"},
        {"/a/l/", true, "/a/l"},
        {"/a:", true, "/a"},
        {"/:q", true, ":q"},
        {"//", false, "/"},
        {"/a//l", false, "/a"},
        {"/a/b", false, "/a"},
        {"/a/absent", false, "/a"},
        {"/a:x", false, "/a"},
        {"/a:absent", false, "/a"},
        {"/a:y:y", false, "/"},
    };
    for (const auto& [text, parses, result] : cases) {
        // The path starts with another base, instance and port, so anything that parse failed to
        // reset would show in the result.
        m_path = path({2}, 0, A);
        EXPECT_EQ(m_path.parse(text, T), parses) << text;
        EXPECT_EQ(printed(m_path), result) << text;
    }
    // Parsing looks names up without adding them to the symbol table.
    EXPECT_TRUE(m_design.table()->lookup("absent").is_unknown());
}

TEST_F(Hierarchy, CreatesPathsThatLeadNowhereYet) {
    const std::unique_ptr<UTIL::IHIERARCHY::IPATH_SETTABLE> created(m_hierarchy.create_path());
    EXPECT_EQ(created->get_hierarchy(), &m_hierarchy);
    EXPECT_EQ(created->get_base_module_index(), NONE);
    EXPECT_EQ(created->get_port(), NONE);
    EXPECT_THROW(created->get_instance(0), std::out_of_range);
}

TEST(HierarchyNames, ThatRepeatMeanTheFirstButStillCount) {
    // The first A has 1 + 3 nodes, so T has 1 + 4 + 4 = 9. Lookup by name finds the first match,
    // but the second instance still takes nodes 5 to 8 and both of its last two ports lead back to
    // it.
    const MODULES design({{"T", {{"a", "A"}, {"a", "A"}}}, {"A", {}, {"x", "x", "x"}}, {"A"}});
    const UTIL::IHIERARCHY& hierarchy = *design.hierarchy();
    EXPECT_EQ(hierarchy.get_num_nodes(), 9U);
    EXPECT_EQ(design.index("A"), 1U);
    EXPECT_EQ(design.index("a"), NONE);
    EXPECT_EQ(design.node("/a:x"), 2U);

    NODE common = 0;
    EXPECT_EQ(hierarchy.get_common_path(nullptr, &common, 7, 8, T), 1U);
    EXPECT_EQ(common, 5U);
}

TEST(HierarchySize, IsCountedIn64BitsUntilThatOverflows) {
    // Each level has two instances of the next, so 62 levels above the leaf give 2^63 - 1 nodes.
    // The 32-bit count stays at its maximum instead of wrapping. The left half takes nodes 1 to
    // 2^62 - 1, so right is 2^62 and right/left is the node after it.
    const MODULES design(doubling_modules(62));
    EXPECT_EQ(UTIL::count_nodes(*design.hierarchy(), T), NODE{INT64_MAX});
    EXPECT_EQ(design.hierarchy()->get_num_nodes(), UINT32_MAX);
    EXPECT_EQ(printed(UTIL::path_to(*design.hierarchy(), (NODE{1} << 62) + 1)), "/right/left");
    EXPECT_INTERNAL_ERROR(MODULES{doubling_modules(63)}, "Overflowed number of nodes on module 0");
}

TEST(HierarchyModules, ThatCannotBeNumberedAreAnInternalError) {
    using LIST = std::vector<MODULES::MODULE>;
    // The reported instances start at the module that repeats, not at the top: T and C lead to the
    // loop between A and B but are left out. The last case has an instance of a module that is not
    // in the list.
    const std::vector<std::pair<LIST, const char*>> cases = {
        {LIST{}, "modules_changed > 0"},
        {LIST{{"T", {{"t", "T"}}}}, "Module T contains itself, by the instances /t"},
        {LIST{{"T", {{"c", "C"}}}, {"C", {{"a", "A"}}}, {"A", {{"x", "X"}, {"b", "B"}}}, {"B", {{"a", "A"}}}, {"X"}},
         "Module A contains itself, by the instances /b/a"},
        {LIST{{"T", {{"a", "A"}}}}, "it != m_module_map.end()"},
    };
    for (const auto& bad : cases) EXPECT_INTERNAL_ERROR(MODULES{bad.first}, bad.second);
}

TEST(HierarchyPrinter, ShowsMoreInEachMode) {
    const MODULES design({{"T", {{"a", "A"}, {"b", "A"}}, {"p", "q"}}, {"A", {}, {"x"}}});
    const UTIL::IHIERARCHY& hierarchy = *design.hierarchy();
    EXPECT_EQ(printed(hierarchy),
              "IHIERARCHY {\n   m_modules = IMODULES {\n      n_modules = 2\n   }\n   num_nodes = 7\n}");
    EXPECT_THAT(printed_in_mode(hierarchy, UTIL::PRINT_DETAILED),
                ::testing::AllOf(::testing::HasSubstr("      IMODULE T {\n      }\n"),
                                 ::testing::HasSubstr("         # ports = 2\n      }\n")));
    // m_sum_left holds the nodes taken by the instances before each one, and then their total. In
    // T, a starts at 1 + 0 and b at 1 + 2, and the ports start at 1 + 4, which gives 7 nodes in
    // all.
    EXPECT_EQ(printed_in_mode(hierarchy, UTIL::PRINT_FULL), R"(IHIERARCHY {
   m_modules = IMODULES {
      n_modules = 2
      IMODULE T {
         instances = { A:a, A:b}
         ports = { p, q}
      }
      IMODULE A {
         instances = { }
         ports = { x}
      }
   }
   num_nodes = 7
   m_module_infos = {
      T {
         m_num_nodes = 7
         # instances = 2
         # ports = 2
         m_sum_left = {0:A:a, 2:A:b, 4}
         m_instance_module_indexes = {1, 1}
         m_instance_map = {a->0, b->1}
         m_port_map = {p->0, q->1}
      }
      A {
         m_num_nodes = 2
         # instances = 0
         # ports = 1
         m_sum_left = {, 0}
         m_instance_module_indexes = {}
         m_instance_map = {}
         m_port_map = {x->0}
      }
   }
   m_module_map = {T->0, A->1}
})");
    // Ports are counted per module, not per occurrence: T has 2 and A has 1, although A occurs
    // twice.
    EXPECT_EQ(printed_in_mode(hierarchy, UTIL::PRINT_STATISTICS), R"(IHIERARCHY_STATISTICS {
   m_modules = IMODULES_STATISTICS {
      n_modules = 2
      n_instances = 2
      n_ports = 3
   }
   num_nodes = 7
   max_nodes 32 bit = 4294967295
   % remaining 32 bit = 99
})");
}

}  // namespace
}  // namespace TESTING
