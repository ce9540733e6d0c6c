#pragma once

#include <algorithm>
#include <vector>

#include <trnvek/util_edgecache.h>

#include "util/util_hierarchy_path.h"
#include "vek/vek_replay_cache.h"

/// Shows the edges cached under one module to the translate database, whose hierarchy has no insides of blocks and so
/// numbers the same ports differently. An end that it lacks is reported and becomes INVALID_NODE. Borrows everything.
class VEK_CACHE_FEDGES final : public UTIL::IEDGECACHE::IFEDGES {
public:
    VEK_CACHE_FEDGES(const VEK_CACHED_EDGES& edges, UTIL::MODULE_INDEX module, const UTIL::IHIERARCHY& hybrid_hierarchy,
                     const UTIL::IHIERARCHY& rtl_hierarchy)
        : m_edges(edges),
          m_module(module),
          m_hybrid(hybrid_hierarchy),
          m_rtl(rtl_hierarchy),
          m_path(&hybrid_hierarchy),
          m_recent(std::min(edges.size() + 1, MAX_RECENT)) {}

    uint32_t get_n_fedges() const override { return static_cast<uint32_t>(m_edges.size()); }
    const UTIL::EC_FEDGE& get_fedge(int index) const override;

private:
    static constexpr size_t MAX_RECENT = 16381;

    struct CONVERSION {
        UTIL::NODE hybrid_subnode = UTIL::INVALID_NODE;
        UTIL::NODE subnode = UTIL::INVALID_NODE;
    };

    UTIL::NODE to_rtl(UTIL::NODE hybrid_subnode) const;
    UTIL::NODE convert(UTIL::NODE hybrid_subnode) const;
    void report(const char* warning, UTIL::NODE hybrid_subnode) const;
    void report_steps() const;

    const VEK_CACHED_EDGES& m_edges;
    UTIL::MODULE_INDEX m_module;
    const UTIL::IHIERARCHY& m_hybrid;
    const UTIL::IHIERARCHY& m_rtl;
    mutable UTIL::HPATH m_path;
    mutable UTIL::EC_FEDGE m_fedge;
    // Edges that lie close together in the list share most of their ends.
    mutable std::vector<CONVERSION> m_recent;
};
