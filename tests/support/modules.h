#pragma once

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/util_hierarchy.h"
#include "util/util_modules_view.h"
#include "util/util_symbol.h"

namespace TESTING {

/// A modules view and its hierarchy, written down by names, in a symbol table of its own:
///     const MODULES design({{"T", {{"a", "A"}, {"b", "B"}}, {"p", {"q", MODULES::OUTPUT}}}, {"A", {}, {"x"}}, {"B"}});
class MODULES {
public:
    static constexpr int INPUT = UTIL::IHIERARCHY::IPORT::INPUT;
    static constexpr int OUTPUT = UTIL::IHIERARCHY::IPORT::OUTPUT;
    static constexpr int INOUT = UTIL::IHIERARCHY::IPORT::INOUT;

    struct INSTANCE {
        std::string name;
        std::string module;
    };

    struct PORT {
        PORT(const char* name, int direction = INPUT) : name(name), direction(direction) {}

        std::string name;
        int direction;
    };

    struct MODULE {
        std::string name;
        std::vector<INSTANCE> instances = {};
        std::vector<PORT> ports = {};
    };

    explicit MODULES(const std::vector<MODULE>& modules)
        : m_table(util_get_symbol_tables().add_table()),
          m_view(m_table, by_symbols(modules)),
          m_hierarchy(util_create_hierarchy(&m_view)) {
        m_table->init_name_fast();
    }

    UTIL::SYMBOL_TABLE* table() const { return m_table; }
    const UTIL::MMODULES* view() const { return &m_view; }
    UTIL::IHIERARCHY* hierarchy() const { return m_hierarchy.get(); }

    /// Enters the name if it is new.
    UTIL::SYM symbol(const std::string& name) const { return m_table->add(name); }
    UTIL::MODULE_INDEX index(const std::string& module) const { return m_hierarchy->get_module_index(symbol(module)); }

    /// The node at a path such as "/a/b:p", counted from the module `base`, or from the top module.
    UTIL::NODE node(const std::string& path, const std::string& base = "") const {
        const std::unique_ptr<UTIL::IHIERARCHY::IPATH_SETTABLE> steps(m_hierarchy->create_path());
        if (!steps->parse(path, base.empty() ? UTIL::TOP_MODULE : index(base))) throw std::invalid_argument(path);
        return m_hierarchy->get_node(*steps);
    }

private:
    std::vector<UTIL::MMODULE> by_symbols(const std::vector<MODULE>& modules) const {
        std::vector<UTIL::MMODULE> result;
        for (const auto& [name, instances, ports] : modules) {
            UTIL::MMODULE& module = result.emplace_back(symbol(name));
            for (const PORT& port : ports) module.add_port(symbol(port.name), port.direction);
            for (const INSTANCE& instance : instances) {
                const UTIL::SYM instance_name = symbol(instance.name);
                module.add_instance(instance_name, symbol(instance.module));
            }
        }
        return result;
    }

    UTIL::SYMBOL_TABLE* m_table;
    UTIL::MMODULES m_view;
    std::unique_ptr<UTIL::IHIERARCHY> m_hierarchy;
};

/// Every name and direction of a view, in order.
inline std::string describe(const UTIL::IHIERARCHY::IMODULES& view) {
    std::ostringstream out;
    for (int m = 0; m < view.get_n_modules(); ++m) {
        const UTIL::IHIERARCHY::IMODULE& module = view.get_module(m);
        out << module << '(';
        for (int i = 0; i < module.get_n_ports(); ++i) out << module.get_port(i) << module.get_port(i).get_direction();
        for (int i = 0; i < module.get_n_instances(); ++i) out << ' ' << module.get_instance(i);
        out << ')';
    }
    return out.str();
}

/// The modules "level0" to "level<depth>", each with the instances "left" and "right" of the next.
inline std::vector<MODULES::MODULE> doubling_modules(int depth) {
    std::vector<MODULES::MODULE> modules{{"level0"}};
    for (int level = 1; level <= depth; ++level) {
        const std::string name = "level" + std::to_string(level);
        modules.back().instances = {{"left", name}, {"right", name}};
        modules.push_back({name});
    }
    return modules;
}

}  // namespace TESTING
