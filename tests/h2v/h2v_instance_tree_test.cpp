/*
 * Checks two ways to name a place in a design: paths of instance names, and the numbers of a tree
 * in which the design is unfolded from its top module. Both work on one small netlist, whose
 * module B is used at two places. Paths are turned into numbers and back, with and without ports
 * as nodes. The last tests build netlists that are very large when unfolded, very deep or
 * circular, to check how the size of the tree is computed.
 */
#include "h2v/h2v_instance_tree.h"

#include <tuple>

#include "support/expectations.h"
#include "support/netlist.h"
#include "util/util_hierarchy.h"
#include "util/util_hierarchy_path.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using TREE = std::unique_ptr<H2V_IINSTANCE_TREE>;
using TREE_PATH = std::unique_ptr<H2V_IINSTANCE_TREE::IPATH>;

template <class T>
std::string text(const T& value) {
    std::ostringstream out;
    // The qualified call picks the operators of H2V, which ordinary lookup would miss for an
    // argument type from another namespace.
    H2V::operator<<(out, value);
    return out.str();
}

// Modules are numbered in the order of the module calls, not of their first use: T is 0, B is 1, A
// is 2 and UNUSED is 3. Nothing instantiates UNUSED, so it has no place in the unfolded tree.
NETLIST nested_netlist() {
    NETLIST_WRITER writer;
    writer.module("T").input("p").input("q").add("a", "A").add("c", "B");
    writer.module("B").input("x");
    writer.module("A").input("y").add("b", "B");
    writer.module("UNUSED").add("u", "B");
    return NETLIST(writer);
}

class InstancePaths : public ::testing::Test {
protected:
    const NETLIST m_netlist = nested_netlist();
    const std::unique_ptr<H2V_IINSTANCE_PATHS> m_paths{m_netlist.graph()->create_instance_paths()};
    const std::unique_ptr<H2V_IINSTANCE_PATHS::IPATH> m_path{m_paths->create_path()};
};

TEST_F(InstancePaths, ParseAnyNamesOfTheGraphAndResolveThemLater) {
    // A name parses if the graph knows it, whatever it stands for, so the port p passes and
    // "absent" does not. A failed parse keeps the names before the failure. Resolving comes later
    // and stops at the first name that is no instance there: A has no c, so a/c/b ends in NULL:c.
    const struct {
        const char* input;
        bool parses;
        const char* names;
        const char* with_masters;
        const H2V_IINSTANCE* instance;
    } cases[] = {
        {"a/b", true, "a/b", "T:[A:a/B:b]", m_netlist.instance("/a/b")},
        {"a/", true, "a", "T:[A:a]", m_netlist.instance("/a")},
        {"", true, "", "T:[]", nullptr},
        {"a/c/b", true, "a/c/b", "T:[A:a/NULL:c]", nullptr},
        {"p", true, "p", "T:[/NULL:p]", nullptr},
        {"a/absent/b", false, "a", "T:[A:a]", m_netlist.instance("/a")},
        {"/a", false, "", "T:[]", nullptr},
        {"a.b", false, "", "T:[]", nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.input);
        // The slash separates names here even though a dot is passed: a/b is split, and a.b is
        // taken as one unknown name. The path is reused, so each parse has to start from an empty
        // one.
        EXPECT_EQ(m_path->parse(row.input, '.'), row.parses);
        EXPECT_EQ(text(*m_path), row.names);
        EXPECT_EQ(m_paths->to_string(*m_path), row.with_masters);
        EXPECT_EQ(m_paths->get_instance(*m_path), row.instance);
    }
}

TEST_F(InstancePaths, GiveTheNamesOfAHierarchyPath) {
    const auto view = std::unique_ptr<UTIL::IHIERARCHY::IMODULES>(m_netlist.graph()->create_hierarchy());
    const auto hierarchy = util_create_hierarchy(view.get());
    UTIL::HPATH steps(hierarchy.get());
    const auto resolved = [&](const char* port) {
        // The result is stored first because the text must be made after the steps are set, and
        // the operands of + have no fixed order.
        const bool found = steps.set(*m_path, m_netlist.symbol(port), UTIL::TOP_MODULE);
        return printed(steps) + (found ? "" : " and no further");
    };

    // Popping an empty path is allowed and changes nothing.
    m_path->pop();
    EXPECT_TRUE(m_path->assign({m_netlist.symbol("a"), m_netlist.symbol("c")}));
    // The steps that could be resolved are kept: A has no instance c, so they end at /a.
    EXPECT_EQ(resolved("x"), "/a and no further");
    m_path->pop();
    m_path->push(m_netlist.symbol("b"));
    EXPECT_EQ(resolved("x"), "/a/b:x");
    EXPECT_EQ(resolved("y"), "/a/b and no further");
    // This name stands for no port, so the call succeeds and the path ends at the instance.
    EXPECT_EQ(resolved("<UNKNOWN>"), "/a/b");
    EXPECT_THROW(m_path->get(2), std::out_of_range);
}

class InstanceTree : public ::testing::Test {
protected:
    // The values equal the module indexes in the netlist, with -1 as the type of a port.
    enum { PORT = -1, T, B, A };

    const NETLIST m_netlist = nested_netlist();
    const TREE m_instances{m_netlist.graph()->create_instance_tree(false)};
    const TREE m_ports{m_netlist.graph()->create_instance_tree(true)};
};

TEST_F(InstanceTree, NumbersInstancesAndPortsInPreorder) {
    // The columns are the path, the type of the parent, the own type and the position among the
    // parent's children. Ports are counted after the instances: T has a and c as children 0 and 1,
    // so p is child 2. The root has no parent and no position, hence its two -1.
    const std::vector<std::tuple<std::string, int, int, int>> by_index = {
        {"", -1, T, -1}, {"a", T, A, 0},      {"a/b", A, B, 0},  {"a/b/x", B, PORT, 0}, {"a/y", A, PORT, 1},
        {"c", T, B, 1},  {"c/x", B, PORT, 0}, {"p", T, PORT, 2}, {"q", T, PORT, 3},
    };
    ASSERT_EQ(m_ports->get_size(), by_index.size());
    const TREE_PATH path(m_ports->create_path());
    int parent_type = 0;
    int type = 0;
    int child = 0;
    for (uint64_t index = 0; index < by_index.size(); ++index) {
        EXPECT_TRUE(m_ports->get_path(*path, index));
        EXPECT_TRUE(m_ports->locate(&parent_type, &type, &child, index));
        EXPECT_EQ(std::tuple(text(*path), parent_type, type, child), by_index[index]);
        EXPECT_EQ(m_ports->get_path_index(*path), index);
    }
    // The first value is just past the end. The second would turn into the valid index 0 if it
    // were cut to 32 bits.
    for (const uint64_t beyond : {uint64_t{9}, uint64_t{1} << 32, UINT64_MAX}) {
        EXPECT_FALSE(m_ports->get_path(*path, beyond));
        EXPECT_FALSE(m_ports->locate(&parent_type, &type, &child, beyond));
    }
    EXPECT_THROW(m_ports->get_num_children(PORT), std::out_of_range);
}

TEST_F(InstanceTree, GivesTheIndexOfAChainOfInstances) {
    EXPECT_EQ(m_instances->get_flat_index({}, nullptr), 0U);
    EXPECT_EQ(m_instances->get_flat_index(m_netlist.instances("/c"), nullptr), 3U);
    // A port has no number in a tree that was built without ports.
    EXPECT_INTERNAL_ERROR(m_instances->get_flat_index({}, m_netlist.port(":q")), "m_tree_type == PORT_TREE");

    std::vector<uint64_t> indexes;
    const std::string warnings = output_of([&] {
        for (const auto& [at, port] : {std::pair("", ":q"), {"/a/b", "B:x"}, {"/a", "A:y"}, {"/a", ":p"}}) {
            indexes.push_back(m_ports->get_flat_index(m_netlist.instances(at), m_netlist.port(port)));
        }
    });
    // The last pair names p, a port of T, at an instance of A. It is reported, but still gets the
    // number of A's port in the same position, which is y at 4.
    EXPECT_THAT(indexes, ElementsAre(8, 3, 4, 4));
    EXPECT_EQ(warnings, "Warning: port p, module T at /a\n");
}

TEST_F(InstanceTree, ParsesPathsOnlyWithoutPorts) {
    const TREE_PATH path(m_instances->create_path());
    // The given separator counts here, and each name must be an instance at its place. On failure
    // the path stays where it got to: a.y stops at a, which is 1, because y is a port.
    const std::vector<std::tuple<const char*, bool, uint64_t>> cases = {
        {"a.b", true, 2}, {"c", true, 3}, {"", true, 0}, {".a", false, 0}, {"a.y", false, 1}, {"a.absent", false, 1}};
    for (const auto& [input, parses, index] : cases) {
        EXPECT_EQ(path->parse(input, '.'), parses) << input;
        EXPECT_EQ(m_instances->get_path_index(*path), index) << input;
    }
    EXPECT_INTERNAL_ERROR(TREE_PATH(m_ports->create_path())->parse("a", '/'), "m_is_instance_tree");
}

TEST_F(InstanceTree, PrintsALineForEachModule) {
    // A size is 1 plus the sizes of the children: B has 1 + 1 = 2, A has 1 + 2 + 1 = 4 and T has 1
    // + 4 + 2 + 1 + 1 = 9. Each child of T is given as type:offset, so 1:5 is the B that starts 5
    // nodes after T.
    EXPECT_EQ(text(*m_ports), R"(
{
   [0] = T(size = 9, A: a, B: c, <>: p, <>: q | size = 9, children = {2:1 1:5 -1:7 -1:8 })
   [1] = B(size = 2, <>: x | size = 2, children = {-1:1 })
   [2] = A(size = 4, B: b, <>: y | size = 4, children = {1:1 -1:3 })
   [3] = UNUSED(size = 3, B: u | size = 3, children = {1:0 })
}
)");
}

/// Each level has that many instances of the next.
NETLIST chain(int n_levels, int n_instances) {
    NETLIST_WRITER writer;
    for (int level = 0; level < n_levels; ++level) {
        for (int i = 0; i < n_instances; ++i) {
            writer.module(std::to_string(level)).add("i" + std::to_string(i), std::to_string(level + 1));
        }
    }
    // The last module gets no instances, but must exist as the master of those above it.
    writer.module(std::to_string(n_levels));
    return NETLIST(writer);
}

TEST(InstanceTreeSize, DependsOnTheModulesAloneHoweverWideOrDeep) {
    const auto size_of = [](const NETLIST& netlist) {
        return TREE(netlist.graph()->create_instance_tree(false))->get_size();
    };
    // Two instances on each of 62 levels give 2^63 - 1 nodes, the largest size accepted here.
    // Visiting the nodes one by one would never end, so sizes must be computed once per module.
    EXPECT_EQ(size_of(chain(62, 2)), uint64_t{INT64_MAX});
    // One more level gives 2^64 - 1, which would fit into 64 bits without a sign but is refused.
    // Module 1 still has 2^63 - 1 nodes, so the error names module 0.
    EXPECT_INTERNAL_ERROR(size_of(chain(63, 2)), "Overflowed number of nodes on module 0");
    EXPECT_EQ(size_of(chain(5000, 1)), 5001U);
}

TEST(InstanceTreeSize, IsAnInternalErrorIfAModuleContainsItself) {
    NETLIST_WRITER writer;
    writer.module("T").add("a", "A");
    writer.module("A").add("b", "B");
    writer.module("B").add("a", "A");
    // A is the first module met again on the way down from T, through a, b and a.
    EXPECT_INTERNAL_ERROR(h2v_create_instance_tree(NETLIST(writer).graph(), false), "Module A contains itself");
}

}  // namespace
}  // namespace TESTING
