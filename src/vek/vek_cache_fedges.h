#pragma once

#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "util/util_edgecache.h"
#include "util/util_hierarchy_path.h"
#include "vek/vek_replay_cache.h"

/// Shows the edges cached under one module to the translate database, whose hierarchy has no insides of blocks and so
/// numbers the same ports differently. An end that it lacks is reported and becomes INVALID_NODE. Borrows everything.
///
/// The ends are hybrid offsets in the module, so a bitmap over them numbers them in ascending order, and each is
/// converted once. The conversion keeps their order, as both hierarchies number an occurrence's instances and ports in
/// the same order, and an end never lies among the insides of a block.
class VEK_CACHE_FEDGES final : public UTIL::EDGECACHE_BUILDER::INUMBERED_FEDGES {
public:
    VEK_CACHE_FEDGES(const VEK_CACHED_EDGES& edges, UTIL::MODULE_INDEX module, const UTIL::IHIERARCHY& hybrid_hierarchy,
                     const UTIL::IHIERARCHY& rtl_hierarchy);

    const std::vector<UTIL::EC_SUBNODE>& get_subnodes() const override { return m_subnodes; }
    void for_each(absl::FunctionRef<void(absl::Span<const UTIL::EC_NUMBERED_FEDGE>)> visit) const override;
    void for_each_run(absl::FunctionRef<void(const UTIL::EC_NUMBERED_RUN&)> visit) const override;

private:
    static constexpr size_t WORD_BITS = 64;
    static constexpr size_t BATCH_EDGES = 256;

    void number_ends();
    void order_subnodes();
    void convert_outputs();
    /// The index in the graph's nodes of an end of an edge.
    uint32_t index_of(uint32_t hybrid_subnode) const;
    /// The mux output of an edge as EC_NUMBERED_FEDGE has it.
    UTIL::NODE mux_output_of(const VEK_CACHED_EDGE& edge) const;
    UTIL::NODE convert(UTIL::NODE hybrid_subnode) const;
    void report(const char* warning, UTIL::NODE hybrid_subnode) const;
    void report_steps() const;

    const VEK_CACHED_EDGES& m_edges;
    UTIL::MODULE_INDEX m_module;
    const UTIL::IHIERARCHY& m_hybrid;
    const UTIL::IHIERARCHY& m_rtl;
    mutable UTIL::HPATH m_path;
    // A bit for each hybrid subnode that is an end, and for each word of them the number of ends before it.
    std::vector<uint64_t> m_is_end;
    std::vector<uint32_t> m_ends_before;
    // By ascending hybrid subnode, the index of each end in `m_subnodes`; empty where that is its rank.
    std::vector<uint32_t> m_index_of_rank;
    std::vector<UTIL::EC_SUBNODE> m_subnodes;
    // Of the mux outputs that are not the edge's destination, and those in the order in which edges first name them.
    absl::flat_hash_map<uint32_t, UTIL::NODE> m_outputs;
    std::vector<uint32_t> m_output_order;
};
