/*
 * Turns the two graphs into an ordered stream of serializer events, with the definitions of the
 * modules first and their bodies second, and separately checks block positions against the grid.
 * The device takes index 0 in both passes and the blocks follow in the order of the BLC graph, so
 * both loops have to skip the same modules. Every list is announced with its length before its
 * items, which is why the counting functions exist.
 */
#include "vek/vek_floorplan_events.h"

#include <algorithm>
#include <sstream>

#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "vek/vek_top_ip_visitors.h"

namespace {

bool is_block(const H2V_IMODULE* blc_module, H2V_IANNSS* blc_annss) {
    return !is_prim_mux(blc_annss->get_zord().get(blc_module));
}

void serialize_block_def(const VEK_BUILD& build, const H2V_IMODULE* block, VEK_ISERIALIZER& serializer) {
    H2V_ZORD_VIEW& zord = build.blc_annss->get_zord();
    serializer.add_module_def(block, zord.get(block));
    // The number announced has to equal what ports(block) yields, since VEK_FLOORPLAN_GENERATOR
    // compares the two in module_ports_end.
    serializer.module_ports_begin(static_cast<int>(block->get_num_ports()));
    for (const H2V_IPORT* port : ports(block)) serializer.add_module_port(port, zord.get(port));
    serializer.module_ports_end();
}

// Walks the hierarchy twice, because the length has to be announced before the first instance: one
// walk counts, the next emits. Both use the same traversal arguments so that the count fits the
// instances that follow.
void serialize_top_level_instances(const VEK_BUILD& build, UTIL::ITLBLOCKS_BUILDER* tlblocks,
                                   VEK_ISERIALIZER& serializer) {
    const auto walk = [&](TRN_IVISITOR& visitor) {
        trn_walk(build.rtl_graph, visitor,
                 trn_create_traverse_top_ip(&visitor, build.rtl_annss, build.instance_tree, false));
    };
    TRN_TOP_IP_COUNTER counter(build.rtl_annss);
    walk(counter);

    serializer.module_instances_begin(counter.get_count());
    TRN_TOP_IP_GENERATOR generator(*build.position, build.rtl_annss, serializer, tlblocks,
                                   build.rtl_graph->get_symbol_table());
    walk(generator);
    serializer.module_instances_end();
}

void serialize_block_instances(const VEK_BUILD& build, const H2V_IMODULE* block, VEK_ISERIALIZER& serializer) {
    // The count and the loop below leave out muxes by the same test; if they differed, the
    // announced length would be wrong.
    serializer.module_instances_begin(vek_count_block_instances(block, build.blc_annss));
    for (const H2V_IINSTANCE* instance : instances(block)) {
        if (!is_block(instance->get_module(), build.blc_annss)) continue;
        VEK::LOCATION location;
        // The position source works on a current instance, so it has to be pointed at this one
        // before the location is read.
        build.position->set_instance(instance, VEK_IPOSITION::BLC_INSTANCE);
        build.position->get_blc_location(location);
        serializer.add_blc_module_instance(instance, location);
    }
    serializer.module_instances_end();
}

/// Routing blocks do not stretch the grid, and nothing stops a position from being negative.
class VEK_GRID_CHECK final : public VEK_VISITOR_BASE {
public:
    explicit VEK_GRID_CHECK(const VEK_BUILD& build) : m_build(build) {}

    void leave_instance(H2V_IINSTANCE* instance) override {
        if (!is_top_level_ip(m_build.rtl_annss->get_zord().get(instance->get_module()))) return;
        const TRN_ITRAVERSE& walk = traversal("VEK_GRID_CHECK");
        VEK::LOCATION location;
        m_build.position->set_instance(instance, walk.get_node());
        if (!m_build.position->get_location(location)) return;
        // One missing coordinate is enough to pass the block over, so column 3 without a row is
        // not compared with the grid.
        if (location.x == VEK::LOCATION::NOT_PLACED || location.y == VEK::LOCATION::NOT_PLACED) return;

        const VEK_GRID_BOUNDS& grid = m_build.grid_bounds;
        // The bounds are inclusive: with x_max at 9, column 9 passes and column 10 fails. The
        // width and height of the block play no part here.
        if (location.x < grid.x_min || location.x > grid.x_max || location.y < grid.y_min || location.y > grid.y_max) {
            std::ostringstream path;
            h2v_print_instances(path, walk.get_hier_blks());
            TRN_FAIL("Block %s at column %d, row %d lies outside the grid of %d columns and %d rows", path.str(),
                     location.x, location.y, grid.x_max + 1, grid.y_max + 1);
        }
    }

private:
    const VEK_BUILD& m_build;
};

}  // namespace

void vek_check_block_positions(const VEK_BUILD& build) {
    VEK_GRID_CHECK check(build);
    trn_walk(build.rtl_graph, check, trn_create_traverse_top_ip(&check, build.rtl_annss, build.instance_tree, false));
}

int vek_count_block_modules(const H2V_IGRAPH* blc_graph, H2V_IANNSS* blc_annss) {
    const auto all = modules(blc_graph);
    return std::count_if(all.begin(), all.end(),
                         [&](const H2V_IMODULE* module) { return is_block(module, blc_annss); });
}

int vek_count_block_instances(const H2V_IMODULE* module, H2V_IANNSS* blc_annss) {
    const auto all = instances(module);
    return std::count_if(all.begin(), all.end(),
                         [&](const H2V_IINSTANCE* instance) { return is_block(instance->get_module(), blc_annss); });
}

void vek_serialize_floorplan(const VEK_BUILD& build, UTIL::ITLBLOCKS_BUILDER* tlblocks, VEK_ISERIALIZER& serializer) {
    const H2V_IMODULE* device = build.rtl_graph->get_top_module();
    // The 1 stands for the device. A BLC graph of three modules, one of them a mux, gives 1 + 2 =
    // 3.
    const int n_modules = 1 + vek_count_block_modules(build.blc_graph, build.blc_annss);
    serializer.begin_serialize();

    serializer.module_defs_begin(n_modules);
    // The device is described by the RTL annotations, while the blocks use the BLC ones. It gets
    // no port events, so its port list remains unannounced.
    serializer.add_module_def(device, build.rtl_annss->get_zord().get(device));
    for (const H2V_IMODULE* module : modules(build.blc_graph)) {
        if (is_block(module, build.blc_annss)) serialize_block_def(build, module, serializer);
    }
    serializer.module_defs_end();

    serializer.module_bodies_begin(n_modules);
    // A body is tied to its definition by this index alone. It therefore advances only for modules
    // that pass is_block, just as definitions were added above.
    int n_bodies = 0;
    serializer.add_module_body(n_bodies++);
    serialize_top_level_instances(build, tlblocks, serializer);
    for (const H2V_IMODULE* module : modules(build.blc_graph)) {
        if (!is_block(module, build.blc_annss)) continue;
        serializer.add_module_body(n_bodies++);
        serialize_block_instances(build, module, serializer);
    }
    serializer.module_bodies_end();

    serializer.end_serialize();
}
