#pragma once

#include <vector>

#include <trnvek/zord_instance_tree.h>

#include "h2v/h2v_graph_trace.h"
#include "vek/vek_routing_graph.h"

/// The placement of the innermost top-level block around a hit, or of the top module if there is none. May be null.
const PB::ZORD_FLAT_INSTANCE* vek_flat_instance_of_top_ip(const ZORD::IINSTANCE_TREE& tree, H2V_ZORD_VIEW& zord,
                                                          const TRN_TRACE_RES& hit);

bool vek_is_in_spare_row(const VEK_BUILD& build, const TRN_TRACE_RES& hit);

/// The nodes of a hybrid hierarchy that a walk over all occurrences leaves out because they lie in a spare row.
class VEK_SPARE_NODES {
public:
    VEK_SPARE_NODES(const VEK_BUILD& build, const UTIL::IHIERARCHY& hybrid_hierarchy);

    /// Whether any node from `first` up to, but without, `end` is one of them.
    bool overlaps(UTIL::NODE first, UTIL::NODE end) const;

private:
    struct INTERVAL {
        UTIL::NODE first;
        UTIL::NODE end;
    };

    // Ascending and disjoint.
    std::vector<INTERVAL> m_intervals;
};
