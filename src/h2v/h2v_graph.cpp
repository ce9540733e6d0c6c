/*
 * Owns the modules of a design and finds them by index or by name. Modules come in through
 * add_module, which keeps the list, the name map and the index stored in each module in step. The
 * create methods pass on work done elsewhere and hand the caller a raw pointer to own. The list of
 * top modules and the fan lists are made on demand, each behind its own test for work already
 * done.
 */
#include "h2v/h2v_graph.h"

#include "h2v/h2v_fan_population.h"
#include "h2v/h2v_hierarchy.h"
#include "h2v/h2v_hybrid_graph.h"
#include "h2v/h2v_instance_tree.h"
#include "util/util_maps.h"
#include "util/util_symbol.h"

H2V_GRAPH::H2V_GRAPH(UTIL::SYMBOL_TABLE* symbol_table, const std::string& name)
    : m_symbol_table(symbol_table != nullptr ? symbol_table : util_get_symbol_tables().add_table()),
      m_name(m_symbol_table->add(name)) {}

UTIL::MODULE_INDEX H2V_GRAPH::lookup_module_index(NS_SYMBOL::SYM name) const {
    return UTIL::find_or(m_module_indexes, name, UTIL::MODULE_INDEX_INVALID);
}

H2V_MODULE* H2V_GRAPH::lookup_module(NS_SYMBOL::SYM name) const {
    const UTIL::MODULE_INDEX index = lookup_module_index(name);
    return index != UTIL::MODULE_INDEX_INVALID ? m_modules[index].get() : nullptr;
}

H2V_IINSTANCE_PATHS* H2V_GRAPH::create_instance_paths() const {
    return h2v_create_instance_paths(this).release();
}

H2V_IINSTANCE_TREE* H2V_GRAPH::create_instance_tree(bool port_tree) const {
    return h2v_create_instance_tree(this, port_tree).release();
}

H2V_IGRAPH* H2V_GRAPH::create_hybrid_graph(const H2V_IGRAPH* other, const H2V_IMODULE_MATCH* match) const {
    return h2v_create_hybrid_graph(this, other, match).release();
}

UTIL::IHIERARCHY::IMODULES* H2V_GRAPH::create_hierarchy() const {
    return h2v_create_hierarchy(this).release();
}

UTIL::IHIERARCHY::IMODULES* H2V_GRAPH::create_hybrid_hierarchy(const H2V_IGRAPH* other,
                                                               const H2V_IMODULE_MATCH* match) const {
    return h2v_create_hybrid_hierarchy(this, other, match).release();
}

H2V_IGRAPH::IHPATH* H2V_GRAPH::create_hpath() const {
    return new H2V::HPATH;
}

// Only the first call does the work; the annotations of a later call are not looked at.
void H2V_GRAPH::populate_fanin_fanout(H2V_IANNSS* annotations) {
    if (!m_populated) h2v_populate_fans(this, annotations);
    m_populated = true;
}

H2V_MODULE* H2V_GRAPH::add_module(std::unique_ptr<H2V_MODULE> m) {
    if (!m) return nullptr;
    TRN_CHECK(!m->get_graph());
    m->m_graph = this;
    // The index is taken before the module joins the list, so it equals the position it is about
    // to get: the first module gets 0.
    m->m_index = m_module_indexes[m->get_name()] = get_num_modules();
    return m_modules.emplace_back(std::move(m)).get();
}

const std::vector<H2V_MODULE*>& H2V_GRAPH::get_top_level_modules() const {
    if (m_top_level_modules.empty()) {
        for (const auto& module : m_modules) {
            // Filled once and then kept, so the reference counts must be complete before the first
            // call.
            if (module->get_num_references() == 0) m_top_level_modules.push_back(module.get());
        }
        TRN_CHECK_TEXT(!m_top_level_modules.empty(), "!m_top_level_modules->empty()");
    }
    return m_top_level_modules;
}
