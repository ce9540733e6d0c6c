/*
 * Holds a path as a base module, a list of instance indexes and an optional port. The setters
 * store what they get without checking it against the hierarchy; `set` and `parse` look names up
 * and report failure. An index means something only within the module reached by the steps before
 * it.
 */
#pragma once

#include <string>
#include <vector>

#include <trnvek/util_hierarchy.h>

namespace UTIL {

/// A path that holds its own steps. Borrows the hierarchy.
class HPATH_SETTABLE final : public IHIERARCHY::IPATH_SETTABLE {
public:
    explicit HPATH_SETTABLE(const IHIERARCHY* hierarchy) : m_hierarchy(hierarchy) {}

    const IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }
    int get_n_instances() const override { return static_cast<int>(m_instances.size()); }
    MODULE_INDEX get_base_module_index() const override { return m_base_module; }
    // A step out of range throws std::out_of_range.
    INSTANCE_INDEX get_instance(int step) const override { return m_instances.at(step); }
    PORT_INDEX get_port() const override { return m_port; }

    void clear() override;
    void push_instance(INSTANCE_INDEX instance) override { m_instances.push_back(instance); }
    // Keeps the steps and port already stored, so call `clear` first when starting a new path.
    void set_base_module_index(MODULE_INDEX module) override { m_base_module = module; }
    void set_port(PORT_INDEX port) override { m_port = port; }
    void set_instances(const std::vector<INSTANCE_INDEX>& instances) override { m_instances = instances; }
    bool set(const NS_SYMBOL::PATH& names, SYM port, MODULE_INDEX base_module) override;
    bool parse(const std::string& text, MODULE_INDEX base_module) override;

private:
    bool step_into(MODULE_INDEX& module, SYM instance_name);
    bool end_at_port(MODULE_INDEX module, SYM port_name);

    // Has to outlive the path, which uses it for lookups and printing.
    const IHIERARCHY* m_hierarchy;
    MODULE_INDEX m_base_module = MODULE_INDEX_INVALID;
    PORT_INDEX m_port = PORT_INDEX_INVALID;
    std::vector<INSTANCE_INDEX> m_instances;
};

using HPATH = HPATH_SETTABLE;

/// The path to `node`, for printing. It has neither step nor port if the node lies beyond `base_module`.
HPATH path_to(const IHIERARCHY& hierarchy, NODE node, MODULE_INDEX base_module = TOP_MODULE);

}  // namespace UTIL
