/*
 * Joins two graphs into one read-only graph made of wrappers around their elements. A module shows
 * the name and ports of one graph's module and the instances of its partner, while links to
 * parents and masters are redirected to other wrappers, so that going down the hierarchy stays
 * inside the hybrid graph. The constructor first adds all modules and then fills each with ports
 * and instances. Connectivity is not offered: nets, pins and references come back as null or as
 * none, or the call fails. The wrappers point into both source graphs, which must outlive this
 * one.
 */
#include "h2v/h2v_hybrid_graph.h"

#include <absl/container/flat_hash_map.h>

#include "h2v/h2v_element.h"
#include "h2v/h2v_hierarchy.h"
#include "h2v/h2v_instance_tree.h"
#include "h2v/h2v_ranges.h"
#include "util/util_error.h"
#include "util/util_maps.h"

namespace {

using NS_SYMBOL::SYM;

// Being [[noreturn]], it lets overrides that have to return a value consist of this call alone.
[[noreturn]] void fail_unsupported() {
    TRN_FAIL("false");
}

/// Stands for an element of one of the two graphs.
template <class INTERFACE>
class H2V_HYBRID_ELEMENT : public INTERFACE {
public:
    // The wrapped element does the dispatch and knows nothing of its wrapper, so a visitor is not
    // handed the wrapper by this call.
    void accept_enter(TRN_IVISITOR& visitor) final { m_presented->accept_enter(visitor); }
    void accept_leave(TRN_IVISITOR& visitor) final { m_presented->accept_leave(visitor); }
    H2V_ID get_id() const final { fail_unsupported(); }
    SYM get_name() const final { return m_presented->get_name(); }
    const H2V_IFILELINE* get_fileline() const final { return m_presented->get_fileline(); }

protected:
    explicit H2V_HYBRID_ELEMENT(INTERFACE* presented) : m_presented(presented) {}

    // Borrowed and never null: the methods above use it without a check.
    INTERFACE* m_presented;
};

class H2V_HYBRID_PORT final : public H2V_HYBRID_ELEMENT<H2V_IPORT> {
public:
    H2V_HYBRID_PORT(H2V_IPORT* port, H2V_IMODULE* parent) : H2V_HYBRID_ELEMENT(port), m_parent(parent) {}

    H2V_IMODULE* get_parent() const override { return m_parent; }
    UTIL::PORT_INDEX get_index() const override { return m_presented->get_index(); }
    // A port has no net here even if the wrapped port has one, because nets are not wrapped and
    // the original would lead out of the hybrid graph.
    H2V_INET* get_net() const override { return nullptr; }
    uint32_t get_direction() const override { return m_presented->get_direction(); }
    bool is_input() const override { return m_presented->is_input(); }
    bool is_output() const override { return m_presented->is_output(); }
    bool is_inout() const override { return m_presented->is_inout(); }

private:
    H2V_IMODULE* m_parent;
};

class H2V_HYBRID_INSTANCE final : public H2V_HYBRID_ELEMENT<H2V_IINSTANCE> {
public:
    H2V_HYBRID_INSTANCE(H2V_IINSTANCE* instance, H2V_IMODULE* parent, H2V_IMODULE* master)
        : H2V_HYBRID_ELEMENT(instance), m_parent(parent), m_master(master) {}

    UTIL::INSTANCE_INDEX get_index() const override { return m_presented->get_index(); }
    H2V_IMODULE* get_parent() const override { return m_parent; }
    // The hybrid module, not the master that the wrapped instance has in its own graph. That one
    // could be a module whose contents the partner replaces.
    H2V_IMODULE* get_module() const override { return m_master; }
    H2V_IPORT_REF* lookup_portref(const H2V_IPORT* /*port*/) const override { return nullptr; }
    H2V_IPORT_REF* get_portref(int /*index*/) const override { return nullptr; }
    uint32_t get_portref_index(const H2V_IPORT_REF* /*portref*/) const override { return H2V_NO_INDEX; }
    // Zero agrees with the null results above: a loop over the pins ends at once, without an
    // error.
    uint32_t get_num_portrefs() const override { return 0; }
    bool is_empty() const override { return m_presented->is_empty(); }

private:
    H2V_IMODULE* m_parent;
    H2V_IMODULE* m_master;
};

// Ports are numbered as in `m_presented` and instances as in `m_body`. The module itself has an
// index of its own, since its place among the overlays can differ from its place in its source
// graph.
class H2V_HYBRID_MODULE final : public H2V_HYBRID_ELEMENT<H2V_IMODULE> {
public:
    H2V_HYBRID_MODULE(H2V_IGRAPH* graph, UTIL::MODULE_INDEX index, const H2V_OVERLAY& overlay)
        : H2V_HYBRID_ELEMENT(overlay.module), m_graph(graph), m_index(index), m_body(overlay.body) {}

    /// Makes the ports and instances, once the graph has all its modules.
    void fill();

    H2V_IGRAPH* get_graph() const override { return m_graph; }
    UTIL::MODULE_INDEX get_index() const override { return m_index; }
    H2V_IPORT* lookup_port(SYM name) const override {
        // The wrapped module searches by name, and the index of what it finds picks the wrapper.
        // This needs `m_ports` to be in index order, and `m_instances` likewise for the lookup
        // below.
        const H2V_IPORT* port = m_presented->lookup_port(name);
        return port != nullptr ? &m_ports.at(port->get_index()) : nullptr;
    }
    H2V_IPORT* get_port(int index) const override { return &m_ports.at(index); }
    H2V_INET* get_net(int /*index*/) const override { return nullptr; }
    H2V_IINSTANCE* lookup_instance(SYM name) const override {
        const H2V_IINSTANCE* instance = m_body->lookup_instance(name);
        return instance != nullptr ? &m_instances.at(instance->get_index()) : nullptr;
    }
    H2V_IINSTANCE* get_instance(int index) const override { return &m_instances.at(index); }
    H2V_IINSTANCE* get_reference(int /*index*/) const override { return nullptr; }
    uint32_t get_num_ports() const override { return m_ports.size(); }
    // Counting nets or references fails instead of giving zero, so a walk over them stops with an
    // error and does not take the module for one without any.
    uint32_t get_num_nets() const override { fail_unsupported(); }
    uint32_t get_num_instances() const override { return m_instances.size(); }
    uint32_t get_num_references() const override { fail_unsupported(); }
    // An element and the one it stands for have the same index, so either may be given.
    UTIL::PORT_INDEX get_port_index(const H2V_IPORT* port) const override { return port->get_index(); }
    UTIL::INSTANCE_INDEX lookup_instance_index(SYM name) const override { return m_body->lookup_instance_index(name); }
    UTIL::INSTANCE_INDEX get_instance_index(const H2V_IINSTANCE* instance) const override {
        return instance->get_index();
    }
    uint32_t get_net_index(const H2V_INET* /*net*/) const override { return H2V_NO_INDEX; }
    // Whether the module is empty or primitive depends on the body: a module without contents that
    // has a full partner is reported as the partner is.
    bool is_empty() const override { return m_body->is_empty(); }
    bool is_primitive() const override { return m_body->is_primitive(); }
    uint32_t get_primitive_type() const override { return m_body->get_primitive_type(); }

private:
    H2V_IGRAPH* m_graph;
    UTIL::MODULE_INDEX m_index;
    const H2V_IMODULE* m_body;
    // Both lists are empty until fill() has run, so lookups before that cannot find a wrapper.
    H2V_LIST<H2V_HYBRID_INSTANCE> m_instances;
    H2V_LIST<H2V_HYBRID_PORT> m_ports;
};

void H2V_HYBRID_MODULE::fill() {
    m_instances.reserve(m_body->get_num_instances());
    for (H2V_IINSTANCE* instance : instances(m_body)) {
        const SYM master_name = instance->get_module()->get_name();
        // Looked up by name, because the master's index in the source graph means nothing here.
        // The master may stand behind this module in the list, as when module 0 instantiates
        // module 3, so all names must be registered by now.
        H2V_IMODULE* master = m_graph->lookup_module(master_name);
        if (master == nullptr) TRN_FAIL("Unable to find module named %s", master_name.str());
        // The wrapper keeps `this` as its parent, so the module must not move from here on. Adding
        // in the order of the body makes the position equal to the index.
        m_instances.add({instance, this, master});
    }
    m_ports.reserve(m_presented->get_num_ports());
    for (H2V_IPORT* port : ports(m_presented)) m_ports.add({port, this});
}

class H2V_HYBRID_GRAPH final : public H2V_IGRAPH {
public:
    H2V_HYBRID_GRAPH(const H2V_IGRAPH* first, const std::vector<H2V_OVERLAY>& overlays);
    // The modules hold a pointer to their graph, and those in a copy would still point to the
    // source of the copy.
    H2V_HYBRID_GRAPH(const H2V_HYBRID_GRAPH&) = delete;
    H2V_HYBRID_GRAPH& operator=(const H2V_HYBRID_GRAPH&) = delete;

    // The graph itself sends a visitor nothing; its modules and their contents pass the calls on.
    void accept_enter(TRN_IVISITOR& /*visitor*/) override {}
    void accept_leave(TRN_IVISITOR& /*visitor*/) override {}
    H2V_ID get_id() const override { fail_unsupported(); }
    SYM get_name() const override { return m_first->get_name(); }
    const H2V_IFILELINE* get_fileline() const override { return m_first->get_fileline(); }

    uint32_t get_num_modules() const override { return m_modules.size(); }
    H2V_IMODULE* get_top_module() const override { return get_module(UTIL::TOP_MODULE); }
    H2V_IMODULE* lookup_module(SYM name) const override {
        const UTIL::MODULE_INDEX index = lookup_module_index(name);
        return index != UTIL::MODULE_INDEX_INVALID ? &m_modules[index] : nullptr;
    }
    H2V_IMODULE* get_module(int index) const override { return &m_modules.at(index); }
    UTIL::MODULE_INDEX lookup_module_index(SYM name) const override {
        return UTIL::find_or(m_module_indexes, name, UTIL::MODULE_INDEX_INVALID);
    }
    UTIL::SYMBOL_TABLE* get_symbol_table() const override { return nullptr; }

    H2V_IINSTANCE_PATHS* create_instance_paths() const override { return nullptr; }
    H2V_IINSTANCE_TREE* create_instance_tree(bool port_tree) const override {
        // release() hands the tree over to the caller, who has to delete it.
        return h2v_create_instance_tree(this, port_tree).release();
    }
    // The factories that return null have no hybrid counterpart, so a caller that may be given a
    // hybrid graph has to check their results.
    H2V_IGRAPH* create_hybrid_graph(const H2V_IGRAPH*, const H2V_IMODULE_MATCH*) const override { return nullptr; }
    UTIL::IHIERARCHY::IMODULES* create_hierarchy() const override { return nullptr; }
    UTIL::IHIERARCHY::IMODULES* create_hybrid_hierarchy(const H2V_IGRAPH*, const H2V_IMODULE_MATCH*) const override {
        return nullptr;
    }
    IHPATH* create_hpath() const override { return nullptr; }

    void populate_fanin_fanout(H2V_IANNSS* /*annotations*/) override { fail_unsupported(); }

private:
    const H2V_IGRAPH* m_first;
    absl::flat_hash_map<SYM, UTIL::MODULE_INDEX> m_module_indexes;
    H2V_LIST<H2V_HYBRID_MODULE> m_modules;
};

H2V_HYBRID_GRAPH::H2V_HYBRID_GRAPH(const H2V_IGRAPH* first, const std::vector<H2V_OVERLAY>& overlays) : m_first(first) {
    m_modules.reserve(overlays.size());
    for (const H2V_OVERLAY& overlay : overlays) {
        const UTIL::MODULE_INDEX index = m_modules.size();
        // Both names lead to the same module, so an instance finds its master whichever graph it
        // comes from. With B matched to Y as module 1, "B" and "Y" both give 1. try_emplace keeps
        // the first entry: if a later, unmatched module has a name already taken, lookups still
        // give the earlier one, and the later one is reached by index only.
        m_module_indexes.try_emplace(overlay.module->get_name(), index);
        m_module_indexes.try_emplace(overlay.body->get_name(), index);
        // The module's own instances are hidden behind those of the body. That is reported, but
        // does not stop the construction.
        if (overlay.body != overlay.module && overlay.module->get_num_instances() != 0) {
            TRN_WARN("Module %s has a match, but does not have zero instances", overlay.module->get_name().str());
        }
        m_modules.add({this, index, overlay});
    }
    // A separate pass, since filling one module needs the names and the final places of the
    // others.
    for (H2V_HYBRID_MODULE& module : m_modules) module.fill();
}

}  // namespace

std::unique_ptr<H2V_IGRAPH> h2v_create_hybrid_graph(const H2V_IGRAPH* first, const H2V_IGRAPH* second,
                                                    const H2V_IMODULE_MATCH* match) {
    // The overlays are gone after this call, and the match is not kept; what stays are the
    // pointers to modules that the overlays held.
    return std::make_unique<H2V_HYBRID_GRAPH>(first, h2v_overlay_modules(first, second, match));
}
