/*
 * Wraps graph modules, instances and ports in the small adapters from which a UTIL hierarchy is
 * built, and pairs the modules of two graphs into a list of overlays. Both kinds of view go
 * through that list; in a plain one each module is its own body. The list is needed only while the
 * adapters are made, since they keep pointers to the graph elements themselves. The setters of
 * HPATH, which describes a place in a hierarchy by a borrowed list of instances, are here too.
 */
#include "h2v/h2v_hierarchy.h"

#include <absl/container/flat_hash_set.h>

#include "h2v/h2v_ranges.h"
#include "util/util_error.h"

namespace H2V {
namespace {

using UTIL::IHIERARCHY;
using UTIL::SYM;

class HINSTANCE final : public IHIERARCHY::IINSTANCE {
public:
    explicit HINSTANCE(const H2V_IINSTANCE* instance) : m_instance(instance) {}

    SYM get_name() const override { return m_instance->get_name(); }
    // The master is given by name because its index in its own graph need not be its index in a
    // hybrid view, where modules of the second graph move behind those of the first.
    SYM get_module_name() const override { return m_instance->get_module()->get_name(); }

private:
    const H2V_IINSTANCE* m_instance;
};

class HPORT final : public IHIERARCHY::IPORT {
public:
    explicit HPORT(const H2V_IPORT* port) : m_port(port) {}

    SYM get_name() const override { return m_port->get_name(); }
    int get_direction() const override {
        const uint32_t direction = m_port->get_direction();
        // The number is passed on unchanged, so INOUT must stay the highest direction; a new value
        // above it would fail here.
        TRN_CHECK_TEXT(direction <= INOUT, "Unknown direction");
        return static_cast<int>(direction);
    }

private:
    const H2V_IPORT* m_port;
};

class HMODULE final : public IHIERARCHY::IMODULE {
public:
    explicit HMODULE(const H2V_OVERLAY& overlay) : m_module(overlay.module) {
        // Instances come from the body and ports from the module, so in a hybrid view the two
        // lists can belong to different graphs.
        m_instances.reserve(overlay.body->get_num_instances());
        for (const H2V_IINSTANCE* instance : instances(overlay.body)) m_instances.emplace_back(instance);
        m_ports.reserve(m_module->get_num_ports());
        for (const H2V_IPORT* port : ports(m_module)) m_ports.emplace_back(port);
    }

    SYM get_name() const override { return m_module->get_name(); }
    int get_n_instances() const override { return static_cast<int>(m_instances.size()); }
    const HINSTANCE& get_instance(int index) const override { return m_instances.at(index); }
    int get_n_ports() const override { return static_cast<int>(m_ports.size()); }
    const HPORT& get_port(int index) const override { return m_ports.at(index); }

private:
    const H2V_IMODULE* m_module;
    std::vector<HINSTANCE> m_instances;
    std::vector<HPORT> m_ports;
};

class HMODULES final : public IHIERARCHY::IMODULES {
public:
    HMODULES(const UTIL::SYMBOL_TABLE* symbol_table, const std::vector<H2V_OVERLAY>& overlays)
        : m_symbol_table(symbol_table), m_modules(overlays.begin(), overlays.end()) {}

    const UTIL::SYMBOL_TABLE* get_symbol_table() const override { return m_symbol_table; }
    int get_n_modules() const override { return static_cast<int>(m_modules.size()); }
    const HMODULE& get_module(int index) const override { return m_modules.at(index); }

private:
    const UTIL::SYMBOL_TABLE* m_symbol_table;
    std::vector<HMODULE> m_modules;
};

using HYMODULE = HMODULE;
using HYMODULES = HMODULES;

}  // namespace

// Without a port the path ends at an instance, and without a base module it starts at the top
// module.
void HPATH::set_instances_and_port(const H2V_INSTANCES* instances, const H2V_IPORT* port,
                                   const H2V_IMODULE* base_module) {
    set(instances, port != nullptr ? port->get_index() : UTIL::PORT_INDEX_INVALID,
        base_module != nullptr ? base_module->get_index() : UTIL::TOP_MODULE);
}

void HPATH::set(const H2V_INSTANCES* instances, UTIL::PORT_INDEX port, UTIL::MODULE_INDEX base_module) {
    // Keeps the pointer, not a copy: the list must outlive its use here, and later changes to it
    // show in the path. Null is accepted and fails only when the steps are read.
    m_instances = instances;
    m_port = port;
    m_base_module = base_module;
}

const H2V_INSTANCES& HPATH::steps() const {
    TRN_CHECK_NOT_NULL(m_instances);
    return *m_instances;
}

}  // namespace H2V

// The position in the result serves as the module index of the hybrid view. With A and B in the
// first graph, X, Y and Z in the second, and B matched to Y, the result is {A, A}, {B, Y}, {X, X},
// {Z, Z}.
std::vector<H2V_OVERLAY> h2v_overlay_modules(const H2V_IGRAPH* first, const H2V_IGRAPH* second,
                                             const H2V_IMODULE_MATCH* match) {
    std::vector<H2V_OVERLAY> overlays;
    absl::flat_hash_set<const H2V_IMODULE*> partners;
    for (H2V_IMODULE* module : modules(first)) {
        H2V_IMODULE* partner = match->get_match(module);
        // Collected before the second graph is read, so that a partner does not appear again as a
        // module of its own.
        if (partner != nullptr) partners.insert(partner);
        overlays.push_back({module, partner != nullptr ? partner : module});
    }
    for (H2V_IMODULE* module : modules(second)) {
        if (!partners.contains(module)) overlays.push_back({module, module});
    }
    return overlays;
}

std::unique_ptr<UTIL::IHIERARCHY::IMODULES> h2v_create_hierarchy(const H2V_IGRAPH* graph) {
    std::vector<H2V_OVERLAY> overlays;
    for (H2V_IMODULE* module : modules(graph)) overlays.push_back({module, module});
    return std::make_unique<H2V::HMODULES>(graph->get_symbol_table(), overlays);
}

std::unique_ptr<UTIL::IHIERARCHY::IMODULES> h2v_create_hybrid_hierarchy(const H2V_IGRAPH* first,
                                                                        const H2V_IGRAPH* second,
                                                                        const H2V_IMODULE_MATCH* match) {
    // There is no single symbol table for names from two graphs, so get_symbol_table() of this
    // view returns null.
    return std::make_unique<H2V::HYMODULES>(nullptr, h2v_overlay_modules(first, second, match));
}
