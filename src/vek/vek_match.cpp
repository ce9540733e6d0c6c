/*
 * Pairs modules of the two graphs by the text of their logical name and implementation, and
 * indexes the ports of each paired RTL module by BLC symbol. `init` must run before the other
 * methods, which read the graph, symbol table and annotations that it stores. It uses
 * `get_port_names` to translate the ports, and `get_rtl_port` later searches the result.
 */
#include "vek/vek_match.h"

#include <optional>

#include "h2v/h2v_ranges.h"
#include "util/util_maps.h"

namespace {

using NS_SYMBOL::SYM;

/// A logical name and implementation, as texts because the two graphs do not share their symbols.
using BLOCK_KEY = std::pair<std::string, std::string>;

// Without both parts there is no key, so modules that lack one are left unpaired and do not match
// each other.
std::optional<BLOCK_KEY> block_key(const PB::ZORD_MODULE& module) {
    if (!module.has_logical_name() || !module.has_logical_impl()) return std::nullopt;
    return BLOCK_KEY(SYM(module.logical_name()).str(), SYM(module.logical_impl()).str());
}

}  // namespace

void RTL_TO_BLC_MATCH::init(const H2V_IGRAPH* rtl_graph, const H2V_IGRAPH* blc_graph, H2V_IANNSS* rtl_annss,
                            H2V_IANNSS* blc_annss) {
    m_rtl_graph = rtl_graph;
    m_blc_symbols = blc_graph->get_symbol_table();
    m_rtl_annss = rtl_annss;

    absl::flat_hash_map<BLOCK_KEY, H2V_IMODULE*> blocks;
    for (H2V_IMODULE* module : modules(blc_graph)) {
        if (const auto key = block_key(blc_annss->get_zord().get(module))) blocks[*key] = module;
    }

    // One entry for each module index, all emptied first. An RTL module without a partner keeps an
    // empty port map, so `get_rtl_port` gives null for it.
    m_matches.assign(rtl_graph->get_num_modules(), {});
    for (const H2V_IMODULE* module : modules(rtl_graph)) {
        MATCH& match = m_matches[module->get_index()];
        const auto key = block_key(rtl_annss->get_zord().get(module));
        match.blc_module = key ? UTIL::find_or(blocks, *key, nullptr) : nullptr;
        if (match.blc_module == nullptr) continue;

        const std::vector<SYM> names = get_port_names(module);
        // `names` is read by port index, which relies on `ports` yielding them in index order.
        // When two ports share a name, the first stays.
        for (H2V_IPORT* port : ports(module)) match.rtl_ports.try_emplace(names[port->get_index()], port);
    }
}

H2V_IMODULE* RTL_TO_BLC_MATCH::get_match(const H2V_IMODULE* rtl_module) const {
    // An index means something only within its own graph, so a module of another graph gets null
    // and not an unrelated entry.
    return rtl_module->get_graph() == m_rtl_graph ? m_matches.at(rtl_module->get_index()).blc_module : nullptr;
}

std::vector<SYM> RTL_TO_BLC_MATCH::get_port_names(const H2V_IMODULE* rtl_module) const {
    std::vector<SYM> names;
    for (const H2V_IPORT* port : ports(rtl_module)) {
        const PB::ZORD_APORT& annotation = m_rtl_annss->get_zord().get(port);
        const SYM name = annotation.has_logical_name() ? SYM(annotation.logical_name()) : port->get_name();
        // Goes through the text, because a symbol of the RTL graph cannot be compared with the BLC
        // names that `get_rtl_port` searches by.
        names.push_back(m_blc_symbols->lookup(name.str()));
    }
    return names;
}

H2V_IPORT* RTL_TO_BLC_MATCH::get_rtl_port(const H2V_IMODULE* rtl_module, const H2V_IPORT* blc_port) const {
    return UTIL::find_or(m_matches.at(rtl_module->get_index()).rtl_ports, blc_port->get_name(), nullptr);
}
