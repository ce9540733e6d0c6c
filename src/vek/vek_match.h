#pragma once

#include <vector>

#include <absl/container/flat_hash_map.h>

#include <trnvek/h2v_annotations.h>

/// Pairs each RTL module with the BLC module that has its logical name and implementation, the last if there are
/// several, and their ports by name. Borrows the graphs and their annotations.
class RTL_TO_BLC_MATCH final : public H2V_IMODULE_MATCH {
public:
    void init(const H2V_IGRAPH* rtl_graph, const H2V_IGRAPH* blc_graph, H2V_IANNSS* rtl_annss, H2V_IANNSS* blc_annss);

    H2V_IMODULE* get_match(const H2V_IMODULE* rtl_module) const override;
    std::vector<NS_SYMBOL::SYM> get_port_names(const H2V_IMODULE* rtl_module) const override;

    /// The first port of `rtl_module` that has the name of `blc_port`, or null.
    /// Several RTL modules may describe one block, each with its ports in an order of its own.
    H2V_IPORT* get_rtl_port(const H2V_IMODULE* rtl_module, const H2V_IPORT* blc_port) const;

private:
    struct MATCH {
        H2V_IMODULE* blc_module = nullptr;
        /// By their names in the BLC graph.
        absl::flat_hash_map<NS_SYMBOL::SYM, H2V_IPORT*> rtl_ports;
    };

    const H2V_IGRAPH* m_rtl_graph = nullptr;
    const UTIL::SYMBOL_TABLE* m_blc_symbols = nullptr;
    H2V_IANNSS* m_rtl_annss = nullptr;
    std::vector<MATCH> m_matches;
};
