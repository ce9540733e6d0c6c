#pragma once

#include <memory>
#include <vector>

#include <trnvek/h2v_graph.h>

/// A module of a hybrid view: the name and ports of `module`, and the instances of `body`.
struct H2V_OVERLAY {
    H2V_IMODULE* module;
    /// The partner of `module`, or `module` itself if it has none.
    H2V_IMODULE* body;
};

/// The modules of `first`, and behind them those of `second` that are nobody's partner.
std::vector<H2V_OVERLAY> h2v_overlay_modules(const H2V_IGRAPH* first, const H2V_IGRAPH* second,
                                             const H2V_IMODULE_MATCH* match);

/// Modules views to build a hierarchy over. They borrow the graphs, but not the match.
std::unique_ptr<UTIL::IHIERARCHY::IMODULES> h2v_create_hierarchy(const H2V_IGRAPH* graph);
std::unique_ptr<UTIL::IHIERARCHY::IMODULES> h2v_create_hybrid_hierarchy(const H2V_IGRAPH* first,
                                                                        const H2V_IGRAPH* second,
                                                                        const H2V_IMODULE_MATCH* match);

namespace H2V {

/// Its steps cannot be read before it has been given a list of instances.
class HPATH final : public H2V_IGRAPH::IHPATH {
public:
    const UTIL::IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }
    int get_n_instances() const override { return static_cast<int>(steps().size()); }
    UTIL::MODULE_INDEX get_base_module_index() const override { return m_base_module; }
    UTIL::INSTANCE_INDEX get_instance(int step) const override { return steps().at(step)->get_index(); }
    UTIL::PORT_INDEX get_port() const override { return m_port; }

    void set_hierarchy(const UTIL::IHIERARCHY* hierarchy) override { m_hierarchy = hierarchy; }
    void set_instances(const H2V_INSTANCES* instances) override { set_instances_and_port(instances, nullptr, nullptr); }
    void set_instances_and_port(const H2V_INSTANCES* instances, const H2V_IPORT* port,
                                const H2V_IMODULE* base_module) override;
    void set(const H2V_INSTANCES* instances, UTIL::PORT_INDEX port, UTIL::MODULE_INDEX base_module) override;
    const H2V_INSTANCES* get_instances() const override { return m_instances; }

private:
    const H2V_INSTANCES& steps() const;

    const UTIL::IHIERARCHY* m_hierarchy = nullptr;
    const H2V_INSTANCES* m_instances = nullptr;
    UTIL::PORT_INDEX m_port = UTIL::PORT_INDEX_INVALID;
    UTIL::MODULE_INDEX m_base_module = UTIL::TOP_MODULE;
};

}  // namespace H2V
