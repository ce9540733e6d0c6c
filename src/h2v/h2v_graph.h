#pragma once

#include <memory>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "h2v/h2v_module.h"

class H2V_GRAPH final : public H2V_IGRAPH {
public:
    /// Borrows the table; without one it takes a new one from the registry, and leaves it there.
    explicit H2V_GRAPH(UTIL::SYMBOL_TABLE* symbol_table = nullptr, const std::string& name = "root");
    H2V_GRAPH(const H2V_GRAPH&) = delete;
    H2V_GRAPH& operator=(const H2V_GRAPH&) = delete;

    void accept_enter(TRN_IVISITOR& visitor) override { visitor.enter_graph(this); }
    void accept_leave(TRN_IVISITOR& visitor) override { visitor.leave_graph(this); }
    H2V_ID get_id() const override { return {}; }
    NS_SYMBOL::SYM get_name() const override { return m_name; }
    const H2V_IFILELINE* get_fileline() const override { return nullptr; }

    uint32_t get_num_modules() const override { return static_cast<uint32_t>(m_modules.size()); }
    H2V_MODULE* get_top_module() const override { return get_module(UTIL::TOP_MODULE); }
    H2V_MODULE* lookup_module(NS_SYMBOL::SYM name) const override;
    H2V_MODULE* get_module(int index) const override { return m_modules.at(index).get(); }
    UTIL::MODULE_INDEX lookup_module_index(NS_SYMBOL::SYM name) const override;
    UTIL::SYMBOL_TABLE* get_symbol_table() const override { return m_symbol_table; }

    H2V_IINSTANCE_PATHS* create_instance_paths() const override;
    H2V_IINSTANCE_TREE* create_instance_tree(bool port_tree) const override;
    H2V_IGRAPH* create_hybrid_graph(const H2V_IGRAPH* other, const H2V_IMODULE_MATCH* match) const override;
    UTIL::IHIERARCHY::IMODULES* create_hierarchy() const override;
    UTIL::IHIERARCHY::IMODULES* create_hybrid_hierarchy(const H2V_IGRAPH* other,
                                                        const H2V_IMODULE_MATCH* match) const override;
    IHPATH* create_hpath() const override;

    void populate_fanin_fanout(H2V_IANNSS* annotations) override;

    /// A null module is ignored.
    H2V_MODULE* add_module(std::unique_ptr<H2V_MODULE> m);
    void set_name(NS_SYMBOL::SYM name) { m_name = name; }

    /// The modules that nothing instantiates, as they were at the first call; an internal error if there are none.
    const std::vector<H2V_MODULE*>& get_top_level_modules() const;

    /// Whether all identifiers differ and each module's holds its index. Prints what it finds on standard output,
    /// where an identifier of the wrong kind is only remarked on.
    bool check_ids() const;

    /// The source files, by the file number of a location.
    const std::vector<NS_SYMBOL::SYM>& get_filenames() const { return m_filenames; }
    void set_filenames(std::vector<NS_SYMBOL::SYM> filenames) { m_filenames = std::move(filenames); }

private:
    UTIL::SYMBOL_TABLE* m_symbol_table;
    NS_SYMBOL::SYM m_name;
    std::vector<std::unique_ptr<H2V_MODULE>> m_modules;
    absl::flat_hash_map<NS_SYMBOL::SYM, UTIL::MODULE_INDEX> m_module_indexes;
    mutable std::vector<H2V_MODULE*> m_top_level_modules;
    std::vector<NS_SYMBOL::SYM> m_filenames;
    bool m_populated = false;
};
