/*
 * Builds paths from names or text and prints them back as text. Both ways of building start at a
 * base module and go down one instance at a time, asking the hierarchy for each index and for the
 * module it leads to. Printing makes the same walk from the stored indexes to names.
 */
#include "util/util_hierarchy_path.h"

#include <ostream>

#include <absl/strings/str_split.h>
#include <absl/strings/strip.h>

#include "util/util_error.h"

namespace UTIL {

void HPATH_SETTABLE::clear() {
    m_base_module = MODULE_INDEX_INVALID;
    m_port = PORT_INDEX_INVALID;
    m_instances.clear();
}

// On success `module` becomes the instance's master, ready for the next step. The node passed is 0
// because only the module is wanted.
bool HPATH_SETTABLE::step_into(MODULE_INDEX& module, SYM instance_name) {
    const INSTANCE_INDEX instance = m_hierarchy->get_instance_index(module, instance_name);
    if (instance == INSTANCE_INDEX_INVALID) return false;
    m_instances.push_back(instance);
    m_hierarchy->get_instance_node(&module, module, 0, instance);
    return true;
}

bool HPATH_SETTABLE::end_at_port(MODULE_INDEX module, SYM port_name) {
    m_port = m_hierarchy->get_port_index(module, port_name);
    return m_port != PORT_INDEX_INVALID;
}

// An unknown `port` means that the path ends at an instance. On false, the steps found before the
// failing name stay in the path.
bool HPATH_SETTABLE::set(const NS_SYMBOL::PATH& names, SYM port, MODULE_INDEX base_module) {
    clear();
    MODULE_INDEX module = m_base_module = base_module;
    for (int i = 0; i < names.get_size(); ++i) {
        if (!step_into(module, names.get(i))) return false;
    }
    return port.is_unknown() || end_at_port(module, port);
}

bool HPATH_SETTABLE::parse(const std::string& text, MODULE_INDEX base_module) {
    clear();
    MODULE_INDEX module = m_base_module = base_module;
    const SYMBOL_TABLE* symbol_table = m_hierarchy->get_modules()->get_symbol_table();
    TRN_CHECK_NOT_NULL(symbol_table);

    // For "/a/b:p" this leaves the steps "a/b" and the port "p". Without a colon the position is
    // npos, and `substr` takes the whole text.
    const size_t colon = text.rfind(':');
    const absl::string_view steps = absl::StripPrefix(absl::string_view(text).substr(0, colon), "/");
    if (!steps.empty()) {
        for (const absl::string_view step : absl::StrSplit(absl::StripSuffix(steps, "/"), '/')) {
            const SYM name = symbol_table->lookup(std::string(step));
            if (name.is_unknown() || !step_into(module, name)) return false;
        }
    }
    // A colon with nothing after it counts as no port.
    if (colon == std::string::npos || colon + 1 == text.size()) return true;
    const SYM port = symbol_table->lookup(text.substr(colon + 1));
    // Unlike in `set`, an unknown port is a failure here, since the text did name one.
    return port.is_known() && end_at_port(module, port);
}

HPATH path_to(const IHIERARCHY& hierarchy, NODE node, MODULE_INDEX base_module) {
    HPATH path(&hierarchy);
    hierarchy.get_path(&path, node, base_module);
    return path;
}

std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IPATH& path) {
    const bool has_port = path.get_port() != PORT_INDEX_INVALID;
    // Comes before the null check, so an empty path prints without a hierarchy.
    if (path.get_n_instances() == 0 && !has_port) return out << '/';

    const IHIERARCHY* hierarchy = path.get_hierarchy();
    TRN_CHECK_NOT_NULL(hierarchy);
    MODULE_INDEX module = path.get_base_module_index();
    const auto reached = [&]() -> auto& {
        return hierarchy->get_modules()->get_module(static_cast<int>(module));
    };
    for (int step = 0; step < path.get_n_instances(); ++step) {
        // The instance belongs to the module reached so far, so its name is printed before
        // `module` moves on.
        out << '/' << reached().get_instance(static_cast<int>(path.get_instance(step))).get_name();
        hierarchy->get_instance_node(&module, module, 0, path.get_instance(step));
    }
    if (has_port) out << ':' << reached().get_port(static_cast<int>(path.get_port()));
    return out;
}

}  // namespace UTIL
