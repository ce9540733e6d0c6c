#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include <trnvek/h2v_annotations.h>
#include <trnvek/h2v_graph.h>

#include "vek/vek_translate_builder.h"

/// What the making of a floorplan puts into a translate database, before and after the blocks are placed.

namespace VEK {

/// The views of the RTL graph that a translate database borrows. They must last as long as it is used.
struct RTL_VIEWS {
    std::unique_ptr<UTIL::IHIERARCHY::IMODULES> m_hmodules;
    std::unique_ptr<UTIL::IHIERARCHY> m_hierarchy;
    std::unique_ptr<H2V_IGRAPH::IHPATH> m_hpath_a;
    std::unique_ptr<H2V_IGRAPH::IHPATH> m_hpath_b;
};

/// The names of the modules that are sectors.
struct SECTORS {
    std::vector<NS_SYMBOL::SYM> m_names;
};

std::ostream& operator<<(std::ostream& out, const SECTORS& sectors);

}  // namespace VEK

/// Gives an empty database the hierarchy and the muxes. Call `vek_build_gid_types` first, for the names it enters.
[[nodiscard]] VEK::RTL_VIEWS vek_fill_translate_modules(VEK::ITRANSLATE_BUILDER& translate, const H2V_IGRAPH* rtl_graph,
                                                        H2V_IANNSS* rtl_annss);

/// Once every TL instance has its uid: seals the TL blocks, and adds the port maps, the grid of `nx` by `ny` cells, the
/// GID types and the partitions. The database is then ready for the routing graph.
void vek_fill_translate_placement(VEK::ITRANSLATE_BUILDER& translate, H2V_IGRAPH* rtl_graph, H2V_IANNSS* rtl_annss,
                                  uint32_t nx, uint32_t ny, const UTIL::GLOBAL_GID_TYPES& gid_types);

/// In order of module index.
VEK::SECTORS vek_collect_sectors(const H2V_IGRAPH* rtl_graph, H2V_IANNSS* rtl_annss);
