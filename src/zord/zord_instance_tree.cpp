#include <algorithm>
#include <bitset>
#include <memory>

#include <absl/container/node_hash_map.h>

#include <trnvek/zord_instance_tree.h>

#include "util/util_error.h"
#include "util/util_hierarchy.h"
#include "util/util_maps.h"

namespace ZORD {
namespace {

class INSTANCE_TREE final : public IINSTANCE_TREE {
public:
    /// Without a hierarchy to borrow, makes its own.
    INSTANCE_TREE(const H2V_IGRAPH* graph, const UTIL::IHIERARCHY* hierarchy);

    void load(H2V_ZORD_VIEW& zord) override;
    bool store(H2V_ZORD_VIEW& zord, const std::vector<UTIL::MODULE_INDEX>& sectors) const override;
    const UTIL::IHIERARCHY& get_hierarchy() const override { return *m_hierarchy; }
    const PB::ZORD_FLAT_INSTANCE* get_instance(UTIL::NODE node) const override;
    bool add_instance(UTIL::NODE node, const PB::ZORD_FLAT_INSTANCE& instance) override;

private:
    /// Signed, as it is stored.
    using STORED_NODE = int64_t;

    static constexpr size_t FILTER_BITS = size_t{1} << 21;

    PB::ZORD_FLAT_INSTANCE& place(UTIL::NODE node);

    const H2V_IGRAPH* m_graph;
    std::unique_ptr<UTIL::IHIERARCHY::IMODULES> m_own_modules;
    std::unique_ptr<UTIL::IHIERARCHY> m_own_hierarchy;
    const UTIL::IHIERARCHY* m_hierarchy;
    absl::node_hash_map<STORED_NODE, PB::ZORD_FLAT_INSTANCE> m_placements;
    // Walks ask for every occurrence in node order, and few are placed. A bit for the low part of each placed node
    // turns nearly all others away without hashing.
    std::bitset<FILTER_BITS> m_filter;
};

INSTANCE_TREE::INSTANCE_TREE(const H2V_IGRAPH* graph, const UTIL::IHIERARCHY* hierarchy)
    : m_graph(graph), m_hierarchy(hierarchy) {
    if (m_hierarchy != nullptr) return;
    m_own_modules.reset(graph->create_hierarchy());
    TRN_CHECK_TEXT(m_own_modules != nullptr, "m_hierarchy != NULL");
    m_own_hierarchy = util_create_hierarchy(m_own_modules.get());
    m_hierarchy = m_own_hierarchy.get();
}

PB::ZORD_FLAT_INSTANCE& INSTANCE_TREE::place(UTIL::NODE node) {
    m_filter[node % FILTER_BITS] = true;
    return m_placements[static_cast<STORED_NODE>(node)];
}

void INSTANCE_TREE::load(H2V_ZORD_VIEW& zord) {
    const auto& entries = zord.get(m_graph->get_top_module()).flat_instance_nodes();
    m_placements.reserve(entries.size());
    for (const PB::ZORD_FLAT_INSTANCE_NODE& entry : entries) place(entry.node()) = entry.instance();
}

bool INSTANCE_TREE::store(H2V_ZORD_VIEW& zord, const std::vector<UTIL::MODULE_INDEX>& sectors) const {
    PB::ZORD_MODULE& top = zord.get(m_graph->get_top_module());
    int32_t max_row = 0;
    int32_t max_col = 0;
    for (const STORED_NODE node : UTIL::sorted_keys(m_placements)) {
        const PB::ZORD_FLAT_INSTANCE& placement = m_placements.at(node);
        PB::ZORD_FLAT_INSTANCE_NODE* entry = top.add_flat_instance_nodes();
        entry->set_node(node);
        *entry->mutable_instance() = placement;
        max_row = std::max(max_row, placement.bposition().row());
        max_col = std::max(max_col, placement.bposition().col());
    }
    for (const UTIL::MODULE_INDEX sector : sectors) {
        zord.get(m_graph->get_module(static_cast<int>(sector))).set_level(PB::ZORD_MODULE::SECTOR);
    }
    zord.get(m_graph).set_max_brow(max_row);
    zord.get(m_graph).set_max_bcol(max_col);
    return true;
}

const PB::ZORD_FLAT_INSTANCE* INSTANCE_TREE::get_instance(UTIL::NODE node) const {
    if (!m_filter[node % FILTER_BITS]) return nullptr;
    const auto found = m_placements.find(static_cast<STORED_NODE>(node));
    return found != m_placements.end() ? &found->second : nullptr;
}

bool INSTANCE_TREE::add_instance(UTIL::NODE node, const PB::ZORD_FLAT_INSTANCE& instance) {
    if (get_instance(node) != nullptr) return false;
    place(node) = instance;
    return true;
}

}  // namespace
}  // namespace ZORD

ZORD::IINSTANCE_TREE* zord_create_instance_tree(const H2V_IGRAPH* graph, const UTIL::IHIERARCHY* hierarchy) {
    return new ZORD::INSTANCE_TREE(graph, hierarchy);
}
