/*
 * Turns paths of instance names into instances or text. A path is a plain list of symbols, and
 * nothing checks it against the design until H2V_INSTANCE_PATHS follows it down from the top
 * module. Both classes borrow the graph, which must outlive them.
 */
#include <sstream>

#include "h2v/h2v_instance_tree.h"
#include "util/util_indent.h"

namespace {

using NS_SYMBOL::SYM;

class H2V_INSTANCE_PATH final : public H2V_IINSTANCE_PATHS::IPATH {
public:
    explicit H2V_INSTANCE_PATH(const H2V_IGRAPH* graph) : m_graph(graph) {}

    int get_size() const override { return static_cast<int>(m_names.size()); }
    SYM get(int index) const override { return m_names.at(index); }
    void push(SYM name) override { m_names.push_back(name); }
    // Popping an empty path does nothing, whereas get throws std::out_of_range for a bad index.
    void pop() override {
        if (!m_names.empty()) m_names.pop_back();
    }
    bool assign(const std::vector<SYM>& names) override {
        m_names = names;
        return true;
    }

    // Replaces the steps even on failure: if the table lacks the second of three names, the path
    // keeps the first alone and the result is false. An empty text gives an empty path and true.
    bool parse(const std::string& text, char /*separator*/) override {
        m_names.clear();
        std::istringstream steps(text);
        for (std::string step; std::getline(steps, step, '/');) {
            const SYM name = m_graph->get_symbol_table()->lookup(step);
            if (name.is_unknown()) return false;
            push(name);
        }
        return true;
    }

private:
    const H2V_IGRAPH* m_graph;
    std::vector<SYM> m_names;
};

class H2V_INSTANCE_PATHS final : public H2V_IINSTANCE_PATHS {
public:
    explicit H2V_INSTANCE_PATHS(const H2V_IGRAPH* graph) : m_graph(graph), m_top(graph->get_top_module()) {}

    IPATH* create_path() const override { return new H2V_INSTANCE_PATH(m_graph); }

    H2V_IINSTANCE* get_instance(const IPATH& path) const override {
        const H2V_INSTANCES found = follow(path);
        // Fewer instances than steps means that a step is missing. An empty path gives null too,
        // as the top module is no instance.
        return !found.empty() && static_cast<int>(found.size()) == path.get_size() ? found.back() : nullptr;
    }

    std::string to_string(const IPATH& path) const override {
        m_graph->get_symbol_table()->init_name_fast();
        std::ostringstream out;
        out << m_top->get_name() << ":[";
        const H2V_INSTANCES found = follow(path);
        UTIL::SEPARATOR slash("/");
        for (const H2V_IINSTANCE* instance : found) {
            out << slash << instance->get_module()->get_name() << ':' << instance->get_name();
        }
        const auto n_found = static_cast<int>(found.size());
        // The count of found steps is also the index of the first missing one. Steps behind it are
        // not printed.
        if (n_found < path.get_size()) out << "/NULL:" << path.get(n_found).str();
        out << ']';
        return out.str();
    }

private:
    /// The instances of the steps, up to the first that does not exist.
    H2V_INSTANCES follow(const IPATH& path) const {
        H2V_INSTANCES found;
        const H2V_IMODULE* module = m_top;
        // Each name is looked up in the master of the instance before it, so a missing step leaves
        // nowhere to look up the rest.
        for (int step = 0; step < path.get_size(); ++step) {
            H2V_IINSTANCE* instance = module->lookup_instance(path.get(step));
            if (instance == nullptr) break;
            found.push_back(instance);
            module = instance->get_module();
        }
        return found;
    }

    const H2V_IGRAPH* m_graph;
    const H2V_IMODULE* m_top;
};

}  // namespace

std::unique_ptr<H2V_IINSTANCE_PATHS> h2v_create_instance_paths(const H2V_IGRAPH* graph) {
    return std::make_unique<H2V_INSTANCE_PATHS>(graph);
}

std::ostream& H2V::operator<<(std::ostream& out, const H2V_IINSTANCE_PATHS::IPATH& path) {
    UTIL::SEPARATOR slash("/");
    for (int step = 0; step < path.get_size(); ++step) out << slash << path.get(step).str();
    return out;
}
