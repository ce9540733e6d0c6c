/*
 * Keeps the placements of flat instances by node, and moves them between memory and the ZORD
 * record of the top module. A hash map owns the placements; a sorted list of pointers into it,
 * with a cursor, answers lookups that come in node order. Loading rebuilds the list, and adding
 * extends it as long as the nodes ascend. Storing also marks the sectors and records the largest
 * row and column.
 */
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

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
    using PLACEMENTS = absl::node_hash_map<STORED_NODE, PB::ZORD_FLAT_INSTANCE>;
    using PLACED = const PLACEMENTS::value_type*;

    const PB::ZORD_FLAT_INSTANCE* find_in_order(STORED_NODE node) const;

    const H2V_IGRAPH* m_graph;
    // Both stay null when a hierarchy is borrowed. The modules are declared first so that they
    // outlive the hierarchy built over them.
    std::unique_ptr<UTIL::IHIERARCHY::IMODULES> m_own_modules;
    std::unique_ptr<UTIL::IHIERARCHY> m_own_hierarchy;
    const UTIL::IHIERARCHY* m_hierarchy;
    // A node hash map leaves its entries in place when it grows. The pointers in m_in_order and
    // those returned by get_instance depend on that.
    PLACEMENTS m_placements;
    // Walks ask for every occurrence in node order, and few are placed. So the entries of the map are also listed in
    // node order, and a search starts where the one before it ended: most answers are there, or one step further,
    // without a hash or a jump through memory. A placement added out of order leaves the answers to the map until the
    // next load.
    std::vector<PLACED> m_in_order;
    bool m_is_in_order = true;
    // A position rather than an iterator, so that it survives the growth of m_in_order. Const
    // lookups move it, so they need one thread at a time.
    mutable size_t m_cursor = 0;
};

INSTANCE_TREE::INSTANCE_TREE(const H2V_IGRAPH* graph, const UTIL::IHIERARCHY* hierarchy)
    : m_graph(graph), m_hierarchy(hierarchy) {
    if (m_hierarchy != nullptr) return;
    m_own_modules.reset(graph->create_hierarchy());
    TRN_CHECK_TEXT(m_own_modules != nullptr, "m_hierarchy != NULL");
    m_own_hierarchy = util_create_hierarchy(m_own_modules.get());
    m_hierarchy = m_own_hierarchy.get();
}

// Adds to what is already held: a loaded entry replaces the placement of the same node, and of two
// entries for one node the later wins.
void INSTANCE_TREE::load(H2V_ZORD_VIEW& zord) {
    const auto& entries = zord.get(m_graph->get_top_module()).flat_instance_nodes();
    m_placements.reserve(m_placements.size() + entries.size());
    for (const PB::ZORD_FLAT_INSTANCE_NODE& entry : entries) m_placements[entry.node()] = entry.instance();
    // The list is rebuilt from the whole map, which also brings in placements that were added out
    // of order.
    m_in_order.clear();
    m_in_order.reserve(m_placements.size());
    for (const auto& placed : m_placements) m_in_order.push_back(&placed);
    std::sort(m_in_order.begin(), m_in_order.end(), [](PLACED a, PLACED b) { return a->first < b->first; });
    m_is_in_order = true;
    m_cursor = 0;
}

bool INSTANCE_TREE::store(H2V_ZORD_VIEW& zord, const std::vector<UTIL::MODULE_INDEX>& sectors) const {
    PB::ZORD_MODULE& top = zord.get(m_graph->get_top_module());
    int32_t max_row = 0;
    int32_t max_col = 0;
    // Sorted, so that the stored order does not depend on the hash map.
    for (const STORED_NODE node : UTIL::sorted_keys(m_placements)) {
        const PB::ZORD_FLAT_INSTANCE& placement = m_placements.at(node);
        PB::ZORD_FLAT_INSTANCE_NODE* entry = top.add_flat_instance_nodes();
        entry->set_node(node);
        *entry->mutable_instance() = placement;
        max_row = std::max(max_row, placement.bposition().row());
        max_col = std::max(max_col, placement.bposition().col());
    }
    for (const UTIL::MODULE_INDEX sector : sectors) {
        // This is the level that vek_collect_sectors looks for. Modules that are not listed keep
        // theirs.
        zord.get(m_graph->get_module(static_cast<int>(sector))).set_level(PB::ZORD_MODULE::SECTOR);
    }
    // The maxima start at 0, so a tree without placements stores 0 for both. Placements in rows 3
    // and 7 store 7.
    zord.get(m_graph).set_max_brow(max_row);
    zord.get(m_graph).set_max_bcol(max_col);
    return true;
}

// Null if the node has no placement. The result points into the map, so a later load can change
// what it shows.
const PB::ZORD_FLAT_INSTANCE* INSTANCE_TREE::get_instance(UTIL::NODE node) const {
    const auto stored = static_cast<STORED_NODE>(node);
    if (m_is_in_order) return find_in_order(stored);
    const auto found = m_placements.find(stored);
    return found != m_placements.end() ? &found->second : nullptr;
}

// Moves the cursor to the first entry not below the node. With entries 10, 20 and 30 and the
// cursor at 10, asking for 15 steps to 20 and returns null; asking for 20 then finds it without
// moving. Asking for 5 next searches backwards and ends at 10.
const PB::ZORD_FLAT_INSTANCE* INSTANCE_TREE::find_in_order(STORED_NODE node) const {
    const auto before = [](PLACED placed, STORED_NODE wanted) { return placed->first < wanted; };
    const auto begin = m_in_order.begin();
    const auto end = m_in_order.end();
    auto at = begin + static_cast<ptrdiff_t>(m_cursor);
    if (at != end && before(*at, node)) {
        ++at;
        if (at != end && before(*at, node)) at = std::lower_bound(at, end, node, before);
    } else if (at != begin && !before(*std::prev(at), node)) {
        at = std::lower_bound(begin, at, node, before);
    }
    m_cursor = static_cast<size_t>(at - begin);
    return at != end && (*at)->first == node ? &(*at)->second : nullptr;
}

// Refuses a node that already has a placement and keeps the old one.
bool INSTANCE_TREE::add_instance(UTIL::NODE node, const PB::ZORD_FLAT_INSTANCE& instance) {
    const auto stored = static_cast<STORED_NODE>(node);
    const auto [added, is_new] = m_placements.try_emplace(stored, instance);
    if (!is_new) return false;
    // After 10 and 20, adding 15 clears the flag. From then on nothing is appended, not even 30,
    // and get_instance asks the map, until load sorts again.
    if (!m_in_order.empty() && m_in_order.back()->first > stored) m_is_in_order = false;
    if (m_is_in_order) m_in_order.push_back(&*added);
    return true;
}

}  // namespace
}  // namespace ZORD

// The caller owns the tree. The graph, and the hierarchy if one is given, must outlive it.
ZORD::IINSTANCE_TREE* zord_create_instance_tree(const H2V_IGRAPH* graph, const UTIL::IHIERARCHY* hierarchy) {
    return new ZORD::INSTANCE_TREE(graph, hierarchy);
}
