#pragma once

#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <trnvek/zord_instance_tree.h>

#include "h2v/h2v_graph_trace.h"
#include "vek/vek_routing_graph.h"

/// The placement of the innermost top-level block around a hit, or of the top module if there is none. May be null.
const PB::ZORD_FLAT_INSTANCE* vek_flat_instance_of_top_ip(const ZORD::IINSTANCE_TREE& tree, H2V_ZORD_VIEW& zord,
                                                          const TRN_TRACE_RES& hit);

bool vek_is_in_spare_row(const VEK_BUILD& build, const TRN_TRACE_RES& hit);

/// The nodes of a hybrid hierarchy that lie in an occurrence flagged as a spare row.
class VEK_SPARE_NODES {
public:
    enum class WHICH {
        ANY,               ///< of any module, which a walk over all occurrences leaves out
        TOP_LEVEL_BLOCKS,  ///< of top-level blocks only, whose ports are dropped from traces and make no nodes
    };

    VEK_SPARE_NODES(const VEK_BUILD& build, const UTIL::IHIERARCHY& hybrid_hierarchy, WHICH which);

    /// Whether any node from `first` up to, but without, `end` is one of them.
    bool overlaps(UTIL::NODE first, UTIL::NODE end) const;
    bool contains(UTIL::NODE node) const { return overlaps(node, node + 1); }

    /// For a node that is one of them: whether every occurrence of `module`, the one at `occurrence` among them, has a
    /// spare row at the same place.
    bool is_in_every(UTIL::MODULE_INDEX module, UTIL::NODE occurrence, UTIL::NODE node) const;

private:
    struct INTERVAL {
        UTIL::NODE first;
        UTIL::NODE end;
        UTIL::NODE tree_node;
    };

    void count_enclosing_occurrences(const UTIL::IHIERARCHY& hybrid_hierarchy, const ZORD::IINSTANCE_TREE& tree,
                                     const INTERVAL& spare);

    // Ascending and disjoint.
    std::vector<INTERVAL> m_intervals;
    std::vector<uint32_t> m_occurrences;
    // By module, and the offset of a spare occurrence in it: how many of the module's occurrences hold one there.
    absl::flat_hash_map<std::pair<UTIL::MODULE_INDEX, UTIL::NODE>, uint32_t> m_spare_counts;
};
