#pragma once

#include <utility>
#include <vector>

#include <trnvek/util_hierarchy.h>

/// A modules view that holds everything by value, and so needs no graph behind it.

namespace UTIL {

class MPORT final : public IHIERARCHY::IPORT {
public:
    MPORT(SYM name, int direction) : m_name(name), m_direction(direction) {}

    SYM get_name() const override { return m_name; }
    int get_direction() const override { return m_direction; }

private:
    SYM m_name;
    int m_direction;
};

class MINSTANCE final : public IHIERARCHY::IINSTANCE {
public:
    MINSTANCE(SYM name, SYM module_name) : m_name(name), m_module_name(module_name) {}

    SYM get_name() const override { return m_name; }
    SYM get_module_name() const override { return m_module_name; }

private:
    SYM m_name;
    SYM m_module_name;
};

class MMODULE final : public IHIERARCHY::IMODULE {
public:
    explicit MMODULE(SYM name) : m_name(name) {}

    SYM get_name() const override { return m_name; }
    int get_n_instances() const override { return static_cast<int>(m_instances.size()); }
    const MINSTANCE& get_instance(int index) const override { return m_instances.at(index); }
    int get_n_ports() const override { return static_cast<int>(m_ports.size()); }
    const MPORT& get_port(int index) const override { return m_ports.at(index); }

    void add_instance(SYM name, SYM module_name) { m_instances.emplace_back(name, module_name); }
    void add_port(SYM name, int direction) { m_ports.emplace_back(name, direction); }

private:
    SYM m_name;
    std::vector<MINSTANCE> m_instances;
    std::vector<MPORT> m_ports;
};

class MMODULES final : public IHIERARCHY::IMODULES {
public:
    /// Borrows the table.
    MMODULES(const SYMBOL_TABLE* symbol_table, std::vector<MMODULE> modules)
        : m_symbol_table(symbol_table), m_modules(std::move(modules)) {}

    const SYMBOL_TABLE* get_symbol_table() const override { return m_symbol_table; }
    int get_n_modules() const override { return static_cast<int>(m_modules.size()); }
    const MMODULE& get_module(int index) const override { return m_modules.at(index); }

private:
    const SYMBOL_TABLE* m_symbol_table;
    std::vector<MMODULE> m_modules;
};

using PBPORT = MPORT;
using PBINSTANCE = MINSTANCE;
using PBMODULE = MMODULE;
using PBMODULES = MMODULES;

}  // namespace UTIL
