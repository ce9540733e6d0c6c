#pragma once

#include <memory>

#include <trnvek/vek_api.h>

#include "h2v/h2v_api_impl.h"
#include "vek/vek_match.h"
#include "vek/vek_position.h"
#include "vek/vek_routing_graph.h"
#include "vek/vek_timer.h"
#include "vek/vek_translate_fill.h"

/// Owns everything that one build reads and derives, and lends it to the floorplan and the routing graphs.
class VEK_IMPL final : public VEK::API {
public:
    /// Borrows `api`; null means the built-in service. `translate` may be null.
    VEK_IMPL(TARNELO_API* api, std::unique_ptr<VEK::ITRANSLATE_BUILDER> translate, bool timing);

    const char* get_version() const override { return "v0.1"; }

    void read_rtl_graph(std::istream& in) override;
    void read_rtl_annotation(std::istream& in) override;
    void read_blc_graph(std::istream& in) override;
    void read_blc_annotation(std::istream& in) override;

    VEK::FLOORPLAN* create_floorplan() override;
    VEK::ROUTING_GRAPH* create_routing_graph() override;

    /// Each takes the place of one read, for an input that is in memory already.
    void set_rtl_graph(std::unique_ptr<H2V_IGRAPH> graph) { m_rtl_graph = std::move(graph); }
    void set_rtl_annss(std::unique_ptr<H2V_IANNSS> annss) { m_rtl_annss = std::move(annss); }
    void set_blc_graph(std::unique_ptr<H2V_IGRAPH> graph) { m_blc_graph = std::move(graph); }
    void set_blc_annss(std::unique_ptr<H2V_IANNSS> annss) { m_blc_annss = std::move(annss); }

    /// See `VEK_BUILD::no_cache`. Holds from the next `generate` on.
    void set_no_cache(bool no_cache) { m_build.no_cache = no_cache; }
    /// Complete once there is a floorplan.
    const VEK_BUILD& get_build() const { return m_build; }

private:
    /// A graph of another class than the library's own is copied into one, and the service's own stays in
    /// `service_graph`, for the annotations that the service makes for it.
    std::unique_ptr<H2V_IGRAPH> read_graph(std::istream& in, const char* input_name,
                                           std::unique_ptr<H2V_IGRAPH>& service_graph);
    std::unique_ptr<H2V_IANNSS> read_annotations(H2V_IGRAPH* graph, std::istream& in, const char* input_name);
    void load_placements(std::unique_ptr<ZORD::IINSTANCE_TREE> instance_tree);

    // A member borrows only from those above it. The timer comes first, so that it covers the others' destruction.
    VEK_TIMER m_timer;
    H2V_TARNELO m_built_in_api;
    TARNELO_API& m_api;
    std::unique_ptr<H2V_IGRAPH> m_blc_service_graph;
    std::unique_ptr<H2V_IGRAPH> m_blc_graph;
    std::unique_ptr<H2V_IANNSS> m_blc_annss;
    std::unique_ptr<H2V_IGRAPH> m_rtl_service_graph;
    std::unique_ptr<H2V_IGRAPH> m_rtl_graph;
    std::unique_ptr<H2V_IANNSS> m_rtl_annss;
    std::unique_ptr<ZORD::IINSTANCE_TREE> m_instance_tree;
    std::unique_ptr<VEK_IPOSITION> m_position;
    RTL_TO_BLC_MATCH m_match;
    VEK::RTL_VIEWS m_rtl_views;
    std::unique_ptr<VEK::ITRANSLATE_BUILDER> m_translate;
    VEK_BUILD m_build;
    bool m_has_floorplan = false;
};
