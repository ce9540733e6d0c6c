/*
 * Answers whether a place in the design lies in a spare row, for a single trace hit or for ranges
 * of nodes. For a hit, the chain of instances is cut back to a top-level block, whose placement
 * carries the flag. For ranges, the constructor carries each flagged placement over from the
 * tree's numbering to the hybrid one, keeps the outermost as sorted intervals, and counts how
 * often each enclosing module holds one at the same offset. The queries then only search those
 * intervals and counts.
 */
#include "vek/vek_spare_rows.h"

#include <algorithm>

#include "h2v/h2v_zord.h"
#include "util/util_hierarchy.h"
#include "util/util_hierarchy_path.h"
#include "util/util_maps.h"
#include "vek/vek_counts.h"

namespace {

/// A path from the top module that borrows its steps from a chain of instances.
class RE_PATH final : public UTIL::IHIERARCHY::IPATH {
public:
    RE_PATH(const UTIL::IHIERARCHY* hierarchy, H2V_INSTANCE_SPAN instances, const H2V_IPORT* port)
        : m_hierarchy(hierarchy), m_instances(instances), m_port(port) {}

    const UTIL::IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }
    // No instances means no steps, so the path then ends at the top module itself.
    int get_n_instances() const override { return static_cast<int>(m_instances.size()); }
    UTIL::MODULE_INDEX get_base_module_index() const override { return UTIL::TOP_MODULE; }
    UTIL::INSTANCE_INDEX get_instance(int step) const override { return m_instances.at(step)->get_index(); }
    UTIL::PORT_INDEX get_port() const override {
        return m_port != nullptr ? m_port->get_index() : UTIL::PORT_INDEX_INVALID;
    }

private:
    const UTIL::IHIERARCHY* m_hierarchy;
    H2V_INSTANCE_SPAN m_instances;
    const H2V_IPORT* m_port;
};

// The path is resolved in the tree's own hierarchy, because the graph is indexed by that
// hierarchy's modules and not by the hybrid one's.
const H2V_IMODULE* rtl_module_at(const ZORD::IINSTANCE_TREE& tree, const UTIL::HPATH& path, const H2V_IGRAPH& graph) {
    UTIL::MODULE_INDEX module = UTIL::MODULE_INDEX_INVALID;
    tree.get_hierarchy().get_node(&module, path);
    return graph.get_module(static_cast<int>(module));
}

}  // namespace

const PB::ZORD_FLAT_INSTANCE* vek_flat_instance_of_top_ip(const ZORD::IINSTANCE_TREE& tree, H2V_ZORD_VIEW& zord,
                                                          const TRN_TRACE_RES& hit) {
    // Instances go from the innermost end. If only A in the chain A, B, C is a top-level block, C
    // and B are dropped and the path ends at A.
    H2V_INSTANCE_SPAN instances = hit.m_instances;
    while (!instances.empty() && !is_top_level_ip(zord.get(instances.back()->get_module()))) instances.remove_suffix(1);
    const UTIL::IHIERARCHY& hierarchy = tree.get_hierarchy();
    return tree.get_instance(hierarchy.get_node(RE_PATH(&hierarchy, instances, nullptr)));
}

bool vek_is_in_spare_row(const VEK_BUILD& build, const TRN_TRACE_RES& hit) {
    const PB::ZORD_FLAT_INSTANCE* block =
        vek_flat_instance_of_top_ip(*build.instance_tree, build.rtl_annss->get_zord(), hit);
    // A block without a placement counts as not spare.
    return block != nullptr && block->is_spare_row();
}

VEK_SPARE_NODES::VEK_SPARE_NODES(const VEK_BUILD& build, const UTIL::IHIERARCHY& hybrid_hierarchy, WHICH which)
    : m_occurrences(vek_count_occurrences(build.rtl_graph)) {
    const ZORD::IINSTANCE_TREE& tree = *build.instance_tree;
    H2V_ZORD_VIEW& zord = build.rtl_annss->get_zord();
    std::vector<INTERVAL> occurrences;
    for (const auto& entry : zord.get(build.rtl_graph->get_top_module()).flat_instance_nodes()) {
        const PB::ZORD_FLAT_INSTANCE* placement = tree.get_instance(entry.node());
        if (placement == nullptr || !placement->is_spare_row()) continue;
        // The entry's node belongs to the tree's hierarchy and the intervals to the hybrid one.
        // The two number their nodes separately, so the instance path is what carries the place
        // across.
        const UTIL::HPATH path = UTIL::path_to(tree.get_hierarchy(), entry.node());
        if (path.get_n_instances() == 0 || path.get_port() != UTIL::PORT_INDEX_INVALID) continue;

        UTIL::MODULE_INDEX module = UTIL::MODULE_INDEX_INVALID;
        const UTIL::NODE node = hybrid_hierarchy.get_node(&module, path);
        // The hybrid hierarchy may have no such occurrence, and then there are no nodes to mark.
        if (node == UTIL::INVALID_NODE) continue;
        if (which == WHICH::TOP_LEVEL_BLOCKS && !is_top_level_ip(zord.get(rtl_module_at(tree, path, *build.rtl_graph))))
            continue;
        // The end is exclusive: a module of 20 nodes at node 100 gives 100 to 120, and a neighbour
        // may start at 120.
        occurrences.push_back(
            {node, node + UTIL::count_nodes(hybrid_hierarchy, module), static_cast<UTIL::NODE>(entry.node())});
    }

    // Two occurrences overlap only if one holds the other.
    std::sort(occurrences.begin(), occurrences.end(), [](INTERVAL a, INTERVAL b) { return a.first < b.first; });
    // An outer occurrence sorts before those inside it. After 100 to 120, one starting at 105 is
    // dropped, while one starting at 120 is kept.
    for (const INTERVAL occurrence : occurrences) {
        if (!m_intervals.empty() && occurrence.first < m_intervals.back().end) continue;
        m_intervals.push_back(occurrence);
        // Only kept intervals are counted, since is_in_every looks up offsets by the start of a
        // kept interval.
        count_enclosing_occurrences(hybrid_hierarchy, tree, occurrence);
    }
}

// Every module on the way down to a spare occurrence holds it at one offset, in this one of its occurrences.
void VEK_SPARE_NODES::count_enclosing_occurrences(const UTIL::IHIERARCHY& hybrid_hierarchy,
                                                  const ZORD::IINSTANCE_TREE& tree, const INTERVAL& spare) {
    const UTIL::HPATH path = UTIL::path_to(tree.get_hierarchy(), spare.tree_node);
    UTIL::MODULE_INDEX module = UTIL::TOP_MODULE;
    UTIL::NODE node = 0;
    for (int step = 0; step < path.get_n_instances(); ++step) {
        // Counted before stepping down, so the top module is included and the spare module itself
        // is not. With a block at node 100 and its spare row at 130, this raises {top, 130} and
        // {block, 30}; another block at 200 with a row at 230 raises {block, 30} to 2.
        ++m_spare_counts[{module, spare.first - node}];
        node = hybrid_hierarchy.get_instance_node(&module, module, node, path.get_instance(step));
    }
}

// Ascending, disjoint intervals also have ascending ends, which the binary search relies on. It
// finds the first interval that ends after `first`; that one overlaps only if it starts before
// `end`.
bool VEK_SPARE_NODES::overlaps(UTIL::NODE first, UTIL::NODE end) const {
    const auto next = std::partition_point(m_intervals.begin(), m_intervals.end(),
                                           [&](const INTERVAL& interval) { return interval.end <= first; });
    return next != m_intervals.end() && next->first < end;
}

bool VEK_SPARE_NODES::is_in_every(UTIL::MODULE_INDEX module, UTIL::NODE occurrence, UTIL::NODE node) const {
    const auto spare = std::partition_point(m_intervals.begin(), m_intervals.end(),
                                            [&](const INTERVAL& interval) { return interval.end <= node; });
    // A node outside the intervals is a caller's error and not a "no".
    TRN_CHECK(spare != m_intervals.end() && spare->first <= node);
    // The offset is taken from the start of the interval, so all nodes of one spare row get the
    // same answer. A module with 4 occurrences and a count of 3 gives false.
    return UTIL::find_or(m_spare_counts, std::pair{module, spare->first - occurrence}, 0U) == m_occurrences.at(module);
}
