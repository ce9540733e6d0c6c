/*
 * Fills a translate database in two stages that share one builder. The first makes views of the
 * RTL graph, lends them to the builder and adds the mux descriptions. The second reads those
 * descriptions back, together with the sealed TL blocks, to derive the specifications that the
 * port maps are built from. It ends with the grid, the GID converter and the partitions.
 */
#include "vek/vek_translate_fill.h"

#include <ostream>

#include "h2v/h2v_ranges.h"
#include "util/util_hierarchy.h"
#include "util/util_indent.h"
#include "vek/vek_mux_descriptions.h"
#include "vek/vek_portmap_visitor.h"

namespace {

// The third coordinate of a GID is the index of its location within the cell.
constexpr uint32_t GRID_DEPTH = 2;

}  // namespace

std::ostream& VEK::operator<<(std::ostream& out, const SECTORS& sectors) {
    const UTIL::BLOCK block(out, "VEK_SECTORS ");
    for (const NS_SYMBOL::SYM name : sectors.m_names) out << name << ", ";
    return out << '\n';
}

VEK::RTL_VIEWS vek_fill_translate_modules(VEK::ITRANSLATE_BUILDER& translate, const H2V_IGRAPH* rtl_graph,
                                          H2V_IANNSS* rtl_annss) {
    VEK::RTL_VIEWS views;
    views.m_hmodules.reset(rtl_graph->create_hierarchy());
    // The hierarchy is built over the modules, so they are made first. As members are destroyed in
    // reverse order, the hierarchy also goes before them.
    views.m_hierarchy = util_create_hierarchy(views.m_hmodules.get());
    views.m_hpath_a.reset(rtl_graph->create_hpath());
    views.m_hpath_b.reset(rtl_graph->create_hpath());
    translate.set_modules(views.m_hmodules.get(), views.m_hierarchy.get(), views.m_hpath_a.get(),
                          views.m_hpath_b.get());
    // The builder is an argument here as well as the receiver, so it gets its modules first.
    translate.set_mux_descriptions(vek_build_mux_descriptions(rtl_graph, rtl_annss, &translate));
    // Moving the unique pointers out leaves the views at their addresses, so the raw pointers lent
    // above still hold.
    return views;
}

void vek_fill_translate_placement(VEK::ITRANSLATE_BUILDER& translate, H2V_IGRAPH* rtl_graph, H2V_IANNSS* rtl_annss,
                                  uint32_t nx, uint32_t ny, const UTIL::GLOBAL_GID_TYPES& gid_types) {
    UTIL::ITLBLOCKS_BUILDER* tlblocks = translate.get_tlblocks_builder();
    tlblocks->seal();

    PB::PORTMAPS_SPECIFICATIONS specifications;
    util_build_mux_portmap_specifications(*tlblocks, *translate.get_mux_descriptions(), specifications);
    // The port map builder needs the specifications before the walk below fills it.
    translate.get_portmaps_builder()->set_specifications(specifications);
    vek_build_portmaps(rtl_graph, rtl_annss, translate.get_helper_a(), translate.get_portmaps_builder());

    translate.set_grid_size(nx, ny, GRID_DEPTH);
    translate.create_gid_converter(gid_types);
    translate.set_partitions(vek_collect_sectors(rtl_graph, rtl_annss).m_names);
}

VEK::SECTORS vek_collect_sectors(const H2V_IGRAPH* rtl_graph, H2V_IANNSS* rtl_annss) {
    H2V_ZORD_VIEW& zord = rtl_annss->get_zord();
    VEK::SECTORS sectors;
    for (const H2V_IMODULE* module : modules(rtl_graph)) {
        if (zord.get(module).level() == PB::ZORD_MODULE::SECTOR) sectors.m_names.push_back(module->get_name());
    }
    return sectors;
}
