/*
 * Presents a graph as a typed tree, in which each module is a type whose children are its
 * instances and, in a port tree, its ports. H2V_INSTANCE_TREE first wraps the modules in these
 * types and then creates the util tree from them, to which it hands most questions about sizes,
 * paths and flat indexes. Types go by module index and children by their place in the module, so
 * the wrappers must keep the graph's order. The graph is borrowed and must outlive the tree.
 */
#include "h2v/h2v_instance_tree.h"

#include <iostream>

#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_ranges.h"
#include "util/util_error.h"
#include "util/util_typedtree.h"

namespace {

using NS_SYMBOL::SYM;

// One child of a type. A null master marks a port, which has no type of its own: get_type_index
// then gives NO_TYPE, and get_type_name fails its check.
class IT_PORT_OR_INST final : public UTIL_ITYPEDTREE::IINSTANCE {
public:
    explicit IT_PORT_OR_INST(const H2V_IINSTANCE* instance) : m_element(instance), m_master(instance->get_module()) {}
    explicit IT_PORT_OR_INST(const H2V_IPORT* port) : m_element(port) {}

    SYM get_name() const override { return m_element->get_name(); }
    SYM get_type_name() const override {
        TRN_CHECK_TEXT(m_master != nullptr, "m_is_instance");
        return m_master->get_name();
    }
    int get_type_index() const override {
        return m_master != nullptr ? static_cast<int>(m_master->get_index()) : UTIL_ITYPEDTREE::NO_TYPE;
    }

private:
    const H2V_IGRAPH_NODE* m_element;
    const H2V_IMODULE* m_master = nullptr;
};

class IT_TYPE final : public UTIL_ITYPEDTREE::ITYPE {
public:
    IT_TYPE(const H2V_IMODULE* module, bool is_instance_tree) : m_module(module), m_is_instance_tree(is_instance_tree) {
        // Instances must come first, so that an instance's index is its child number in both kinds
        // of tree. Ports follow: in a module with 3 instances, the port of index 1 is child 4.
        // get_flat_index counts on this.
        for (const H2V_IINSTANCE* instance : instances(module)) m_children.emplace_back(instance);
        if (is_instance_tree) return;
        for (const H2V_IPORT* port : ports(module)) m_children.emplace_back(port);
    }

    int get_n_instances() const override { return static_cast<int>(m_children.size()); }
    SYM get_name() const override { return m_module->get_name(); }
    const IT_PORT_OR_INST& get_instance(int child) const override { return m_children.at(child); }
    // Fails its check in a port tree, because the lookup knows the names of instances but not
    // those of ports. An unknown name gives NO_CHILD.
    int find_instance(SYM name) const override {
        TRN_CHECK(m_is_instance_tree);
        const UTIL::INSTANCE_INDEX index = m_module->lookup_instance_index(name);
        return index != UTIL::INSTANCE_INDEX_INVALID ? static_cast<int>(index) : UTIL_ITYPEDTREE::NO_CHILD;
    }

private:
    const H2V_IMODULE* m_module;
    bool m_is_instance_tree;
    std::vector<IT_PORT_OR_INST> m_children;
};

class IT_TYPES final : public UTIL_ITYPEDTREE::ITYPES {
public:
    IT_TYPES(const H2V_IGRAPH* graph, bool is_instance_tree) : m_graph(graph) {
        // Type i has to be module i, since get_type_index hands out the master's index as the
        // number of its type.
        for (const H2V_IMODULE* module : modules(graph)) m_types.emplace_back(module, is_instance_tree);
    }

    const UTIL::SYMBOL_TABLE* get_symbol_table() const override { return m_graph->get_symbol_table(); }
    int get_n_types() const override { return static_cast<int>(m_types.size()); }
    const IT_TYPE& get_type(int type) const override { return m_types.at(type); }

private:
    const H2V_IGRAPH* m_graph;
    std::vector<IT_TYPE> m_types;
};

class H2V_TREE_PATH final : public H2V_IINSTANCE_TREE::IPATH {
public:
    explicit H2V_TREE_PATH(const UTIL_ITYPEDTREE& tree) : m_path(tree.create_path()) {}

    int get_size() const override { return m_path->get_size(); }
    SYM get(int index) const override { return m_path->get(index); }
    void push(SYM name) override { m_path->push(name); }
    void pop() override { m_path->pop(); }
    bool assign(const std::vector<SYM>& names) override { return m_path->assign(names); }
    bool parse(const std::string& text, char separator) override { return m_path->parse(text, separator); }

    // Throws std::bad_cast for a path of another class. The result can be changed although the
    // path is const, as constness does not pass through the unique_ptr.
    static UTIL_ITYPEDTREE::IPATH& unwrap(const H2V_IINSTANCE_TREE::IPATH& path) {
        return *dynamic_cast<const H2V_TREE_PATH&>(path).m_path;
    }

private:
    std::unique_ptr<UTIL_ITYPEDTREE::IPATH> m_path;
};

class H2V_INSTANCE_TREE final : public H2V_IINSTANCE_TREE {
public:
    H2V_INSTANCE_TREE(const H2V_IGRAPH* graph, TREE_TYPE tree_type)
        : m_graph(graph),
          m_types(graph, tree_type == INSTANCE_TREE),
          m_tree(util_create_typed_tree(m_types)),
          m_tree_type(tree_type) {}

    TREE_TYPE get_tree_type() const override { return m_tree_type; }
    IPATH* create_path() const override { return new H2V_TREE_PATH(*m_tree); }
    void* reserved_1() const override { return nullptr; }
    void* reserved_2() const override { return nullptr; }
    H2V_IMODULE* get_module(int module) const override { return m_graph->get_module(module); }
    H2V_IINSTANCE* get_instance(int module, int instance) const override {
        return get_module(module)->get_instance(instance);
    }
    int get_num_children(int type) const override { return m_tree->get_n_children(type); }
    void get_child(int type, uint64_t index, int child, int* child_type, uint64_t* child_index) const override {
        m_tree->get_child(type, index, child, child_type, child_index);
    }
    uint64_t get_size() const override { return m_tree->get_size(UTIL_ITYPEDTREE::ROOT_TYPE); }
    uint64_t get_flat_index(const H2V_INSTANCES& instances, const H2V_IPORT* port) const override;
    uint64_t get_path_index(const IPATH& path) const override { return m_tree->get_index(H2V_TREE_PATH::unwrap(path)); }
    bool get_path(IPATH& path, uint64_t index) const override {
        return m_tree->get_path(H2V_TREE_PATH::unwrap(path), index);
    }
    bool locate(int* parent_type, int* type, int* child, uint64_t index) const override {
        return m_tree->locate(parent_type, type, child, index);
    }

    const UTIL_ITYPEDTREE& get_typed_tree() const { return *m_tree; }

private:
    const H2V_IGRAPH* m_graph;
    // Must stay ahead of m_tree: members are initialised in the order of their declaration, and
    // the tree is created from the types. They are also destroyed after it.
    IT_TYPES m_types;
    std::unique_ptr<UTIL_ITYPEDTREE> m_tree;
    TREE_TYPE m_tree_type;
};

// Goes down from the root one child at a time, with type and index naming the node reached so far.
// The instances must form a chain from the top module, outermost first, as an instance's index
// counts only within its parent. Without instances and port the result is 0, the root.
uint64_t H2V_INSTANCE_TREE::get_flat_index(const H2V_INSTANCES& instances, const H2V_IPORT* port) const {
    int type = UTIL_ITYPEDTREE::ROOT_TYPE;
    uint64_t index = 0;
    for (const H2V_IINSTANCE* instance : instances) {
        get_child(type, index, static_cast<int>(instance->get_index()), &type, &index);
    }
    if (port == nullptr) return index;

    // The types of an instance tree have no children for ports.
    TRN_CHECK(m_tree_type == PORT_TREE);
    const H2V_IMODULE* module = instances.empty() ? m_graph->get_top_module() : instances.back()->get_module();
    // If the module has a different port at that index, a warning goes to standard output and the
    // walk goes on. The result then belongs to the module's own port of that index.
    if (module->get_port(static_cast<int>(port->get_index())) != port) {
        std::cout << "Warning: port " << port->get_name() << ", module " << port->get_parent()->get_name() << " at ";
        h2v_print_instances(std::cout, instances) << '\n';
    }
    get_child(type, index, static_cast<int>(module->get_num_instances() + port->get_index()), &type, &index);
    return index;
}

}  // namespace

std::unique_ptr<H2V_IINSTANCE_TREE> h2v_create_instance_tree(const H2V_IGRAPH* graph, bool port_tree) {
    return std::make_unique<H2V_INSTANCE_TREE>(
        graph, port_tree ? H2V_IINSTANCE_TREE::PORT_TREE : H2V_IINSTANCE_TREE::INSTANCE_TREE);
}

std::ostream& H2V::operator<<(std::ostream& out, const H2V_IINSTANCE_TREE::IPATH& path) {
    return ::operator<<(out, H2V_TREE_PATH::unwrap(path));
}

// Takes trees made by h2v_create_instance_tree; any other class behind the interface throws
// std::bad_cast.
std::ostream& H2V::operator<<(std::ostream& out, const H2V_IINSTANCE_TREE& tree) {
    return ::operator<<(out, dynamic_cast<const H2V_INSTANCE_TREE&>(tree).get_typed_tree());
}
