#include "vek/vek_node_generators.h"

#include <iostream>
#include <optional>

#include "h2v/h2v_fan_trace.h"
#include "h2v/h2v_zord.h"
#include "util/util_gid_converter.h"
#include "vek/vek_full_traverse.h"
#include "vek/vek_spare_rows.h"
#include "vek/vek_translate_builder.h"

namespace {

using VEK::NODE_ID;

/// Enters the node of an RTL port into the translate database, if there is one.
void vek_register_node(VEK_GENERATION& generation, H2V_INSTANCE_SPAN instances, H2V_IPORT* port,
                       const NODE_IMPL& node) {
    if (generation.translate == nullptr) return;
    UTIL::BASE_GID_CONVERTER gid;
    generation.translate->node_to_gid(gid, node);
    generation.translate->add_node(generation.rtl_nodes.node_of(instances, port), gid);
}

UTIL::NODE valid_node_of(VEK_GENERATION& generation, H2V_INSTANCE_SPAN instances, H2V_IPORT* port) {
    const UTIL::NODE vek_id = generation.hybrid_nodes.node_of(instances, port);
    TRN_CHECK(vek_id != UTIL::IHIERARCHY::INVALID_NODE);
    return vek_id;
}

/// The cell of the top-level block that the walk is in.
VEK::LOCATION current_cell(const TRN_ITRAVERSE& walk) {
    const PB::ZORD_POSITION& position = walk.get_position();
    TRN_CHECK_TEXT(position.col() != ZORD_NO_POSITION && position.row() != ZORD_NO_POSITION,
                   "cur_position.col() != -1 && cur_position.row() != -1");
    return {position.col(), position.row(), 0};
}

/// The mux output that a trace for drivers has found, or null.
const TRN_TRACE_RES* only_driver(const TRN_RTL_ITRACE& tracer) {
    if (tracer.get_res().empty()) return nullptr;
    TRN_CHECK_TEXT(tracer.get_res().size() == 1, "m_tracer->get_res().size() == 1");
    return &tracer.get_res().front();
}

class VEK_BLC_NODE_GENERATOR final : public VEK_VISITOR_BASE {
public:
    explicit VEK_BLC_NODE_GENERATOR(VEK_GENERATION& generation)
        : m_generation(generation),
          m_walk(this, generation.build.rtl_annss, generation.build.blc_annss, generation.build.instance_tree,
                 generation.build.position),
          m_tracer(trn_create_rtl_tracer_for_blc_node_generator(generation.build.rtl_annss)) {}

    void run() { m_walk.traverse_full(m_generation.build.rtl_graph, m_generation.build.blc_graph); }

    void set_traverse(TRN_ITRAVERSE* /*traverse*/) override { TRN_FAIL("Illegal call"); }
    void set_annss(H2V_IANNSS* annotations) override { m_zord = &annotations->get_zord(); }

    void enter_instance(H2V_IINSTANCE* instance) override {
        const H2V_MODULE* master = own(instance->get_module());
        const PB::ZORD_MODULE& record = m_zord->get(master);
        const PB::ZORD_MODULE& block = is_prim_mux(record) ? m_zord->get(instance->get_parent()) : record;
        const VEK::LOCATION location = m_walk.get_location_data();

        for (H2V_PORT& port : master->get_ports()) {
            const PB::ZORD_APORT& annotation = m_zord->get(&port);
            if (!is_routing_element(annotation)) continue;
            if (location.x == ZORD_NO_POSITION || location.y == ZORD_NO_POSITION) return warn_of_invalid_offset(&port);

            const H2V_INSTANCE_SPAN path = m_walk.get_hier_blks();
            const UTIL::NODE port_node = valid_node_of(m_generation, path, &port);
            NODE_IMPL node(m_generation.build.grid_bounds, path,
                           {&port, block, NS_SYMBOL::SYM(annotation.logical_name())}, annotation.re_name(), location);
            node.set_re_index(annotation.re_index());
            m_generation.primary_ids.add(port_node, m_generation.builder.add_node(node));
            if (!m_walk.is_on_rtl()) continue;

            vek_register_node(m_generation, path, &port, node);
            if (!port.is_output()) let_driver_merge(&port);
        }
    }

private:
    void warn_of_invalid_offset(const H2V_IPORT* port) const {
        std::cout << "Warning: Invalid offset found! port " << port->get_name() << " module "
                  << port->get_parent()->get_name() << " at ";
        h2v_print_instances(std::cout, m_walk.get_hier_blks()) << std::endl;
    }

    void let_driver_merge(H2V_IPORT* input) {
        m_tracer->restart(m_walk.get_hier_blks());
        m_tracer->trace_up_input(input);
        if (const TRN_TRACE_RES* driver = only_driver(*m_tracer)) {
            m_generation.rtl_zord.get(driver->m_port).set_merge_type(PB::ZORD_APORT::POTENTIAL_MERGE);
        }
    }

    VEK_GENERATION& m_generation;
    VEK_FULL_TRAVERSE_BLC m_walk;
    H2V_ZORD_VIEW* m_zord = nullptr;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE> m_tracer;
};

class VEK_INSERT_NODE_GENERATOR final : public VEK_VISITOR_BASE {
public:
    explicit VEK_INSERT_NODE_GENERATOR(VEK_GENERATION& generation)
        : m_generation(generation),
          m_inserted_ports(generation.build.rtl_graph),
          m_tracer(trn_create_rtl_tracer_for_blc_node_generator(generation.build.rtl_annss)) {}

    void enter_instance(H2V_IINSTANCE* instance) override {
        const TRN_ITRAVERSE& walk = traversal("VEK_BLC_NODE_GENERATOR");
        const H2V_INSTANCE_SPAN path = walk.get_hier_blks();
        H2V_ZORD_VIEW& zord = m_generation.rtl_zord;
        const auto is_inserted = [&](const H2V_PORT& port) { return zord.get(&port).is_inserted_re(); };

        for (H2V_PORT* port : m_inserted_ports.of(instance->get_module(), is_inserted)) {
            const VEK::LOCATION cell = current_cell(walk);
            const UTIL::NODE port_node = valid_node_of(m_generation, path, port);
            const VEK_NODE_TYPE type = zord.get(port).re_name();
            NODE_IMPL node(m_generation.build.grid_bounds, path, {port, zord.get(port->get_parent())}, type, cell);
            node.set_re_index(vek_next_re_index(cell, m_generation.re_counters, type));
            m_generation.primary_ids.add(port_node, m_generation.builder.add_node(node));
            vek_register_node(m_generation, path, port, node);

            if (!port->is_input()) {
                m_tracer->restart(path);
                m_tracer->trace_down_output(port);
                merge_driver_into(port_node);
            }
            if (!port->is_output()) {
                m_tracer->restart(path);
                m_tracer->trace_up_input(port);
                merge_driver_into(port_node);
            }
        }
    }

private:
    void merge_driver_into(UTIL::NODE port_node) {
        const TRN_TRACE_RES* driver = only_driver(*m_tracer);
        if (driver == nullptr) return;
        PB::ZORD_APORT& annotation = m_generation.rtl_zord.get(driver->m_port);
        if (annotation.merge_type() == PB::ZORD_APORT::MERGE) {
            m_generation.merge(valid_node_of(m_generation, driver->m_instances, driver->m_port), port_node);
        } else {
            annotation.set_merge_type(PB::ZORD_APORT::POTENTIAL_MERGE);
        }
    }

    VEK_GENERATION& m_generation;
    VEK_PORT_SELECTION m_inserted_ports;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE> m_tracer;
};

class VEK_MUX_NODE_GENERATOR final : public VEK_VISITOR_BASE {
public:
    explicit VEK_MUX_NODE_GENERATOR(VEK_GENERATION& generation)
        : m_generation(generation),
          m_zord(generation.rtl_zord),
          m_outputs(generation.build.rtl_graph),
          m_tracer(trn_create_rtl_tracer_for_crf_node_generator(generation.build.rtl_annss)) {}

    void enter_instance(H2V_IINSTANCE* instance) override {
        const TRN_ITRAVERSE& walk = traversal("VEK_NODE_GENERATOR");
        H2V_IMODULE* master = own(instance)->get_module();
        const PB::ZORD_MODULE& record = m_zord.get(master);
        TRN_CHECK_TEXT(is_prim_mux(record), "an_module.level() == PB::ZORD::MODULE::PRIM_MUX");
        if (record.mux_desc().is_first_stage()) return;

        const MUX mux{walk.get_hier_blks(), record, mux_desc_of(m_zord, instance, record), current_cell(walk)};
        const auto is_output = [&](const H2V_PORT& port) { return is_primary_output(m_zord, &port); };
        for (H2V_PORT* output : m_outputs.of(master, is_output)) {
            const UTIL::NODE mux_node = m_generation.hybrid_nodes.node_of(mux.path, output);
            TRN_CHECK(mux_node != UTIL::IHIERARCHY::INVALID_NODE);
            const std::optional<NODE_ID> node_id = represent_output(mux, output, mux_node);
            if (!node_id) continue;
            TRN_CHECK_TEXT(*node_id != VEK::NO_NODE_ID, "node_id != 0xffffffff");
            if (has_hipi_nodes(record)) add_hipi_node(mux, output, mux_node, *node_id);
        }
    }

private:
    struct MUX {
        H2V_INSTANCE_SPAN path;
        const PB::ZORD_MODULE& record;
        const PB::ZORD_MODULE_MUX_DESC& description;
        VEK::LOCATION cell;
    };

    /// The id that stands for the output: that of a new node, or of the port that it merges into. None if that port is
    /// in a spare row, and so the output drives nothing.
    std::optional<NODE_ID> represent_output(const MUX& mux, H2V_PORT* output, UTIL::NODE mux_node) {
        switch (m_zord.get(output).merge_type()) {
            case PB::ZORD_APORT::POTENTIAL_MERGE: return merge_if_possible(mux, output, mux_node);
            case PB::ZORD_APORT::MERGE:
                TRN_CHECK_TEXT(m_generation.mux_to_blc_node_map.contains(mux_node),
                               "blc_node_iter != m_mux_to_blc_node_map->end()");
                return m_generation.primary_ids.get(m_generation.representative_of(mux_node));
            default: return add_output_node(mux, output, mux_node);
        }
    }

    // An output that drives one routing element and nothing else needs no node of its own.
    std::optional<NODE_ID> merge_if_possible(const MUX& mux, H2V_PORT* output, UTIL::NODE mux_node) {
        m_tracer->restart(mux.path);
        m_tracer->trace_up_output(output);
        const TRN_HITS& elements = m_tracer->get_blc_res();
        if (elements.empty()) return add_output_node(mux, output, mux_node);

        const bool drives_muxes = !m_tracer->get_primary_res().empty();
        TRN_CHECK_TEXT(!drives_muxes || elements.size() == 1, "m_tracer->m_blc_res.size() == 1");
        const UTIL::NODE blc_node =
            m_generation.hybrid_nodes.node_of(elements.back().m_instances, elements.back().m_port);
        if (!drives_muxes && elements.size() == 1) {
            TRN_CHECK(blc_node != UTIL::IHIERARCHY::INVALID_NODE);
            m_generation.merge(mux_node, blc_node);
            const NODE_ID id = m_generation.primary_ids.get(blc_node);
            if (id == VEK::NO_NODE_ID && vek_is_in_spare_row(m_generation.build, elements.back())) return std::nullopt;
            return id;
        }

        const NODE_ID id = add_output_node(mux, output, mux_node);
        // A port in a spare row has no node.
        const NODE_ID element_id = m_generation.primary_ids.get(blc_node);
        if (element_id != VEK::NO_NODE_ID) m_generation.cached_crf_edges.emplace_back(id, element_id);
        return id;
    }

    NODE_ID add_output_node(const MUX& mux, H2V_PORT* output, UTIL::NODE mux_node) {
        const VEK_NODE_TYPE type = mux.description.mux_type();
        NODE_IMPL node(m_generation.build.grid_bounds, mux.path, {output, mux.record}, type, mux.cell);
        node.set_wire(mux.description.dir(), mux.description.length());
        node.set_re_index(vek_next_re_index(node.get_location(), m_generation.re_counters, type));
        const NODE_ID id = m_generation.primary_ids.add(mux_node, m_generation.builder.add_node(node));
        vek_register_node(m_generation, mux.path, output, node);
        return id;
    }

    void add_hipi_node(const MUX& mux, H2V_PORT* output, UTIL::NODE mux_node, NODE_ID output_id) {
        const VEK_NODE_TYPE type = mux.description.hipi_mux_type();
        NODE_IMPL node(m_generation.build.grid_bounds, mux.path, {output, mux.record}, type, mux.cell);
        node.set_re_index(vek_next_re_index(mux.cell, m_generation.re_counters, type));
        const NODE_ID id = m_generation.builder.add_node(node);
        m_generation.secondary_ids.add(mux_node, id);
        m_generation.virtual_edges.emplace_back(id, output_id);
    }

    VEK_GENERATION& m_generation;
    H2V_ZORD_VIEW& m_zord;
    VEK_PORT_SELECTION m_outputs;
    std::unique_ptr<TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR> m_tracer;
};

}  // namespace

void vek_generate_block_nodes(VEK_GENERATION& generation) {
    VEK_BLC_NODE_GENERATOR(generation).run();
}

void vek_generate_inserted_nodes(VEK_GENERATION& generation) {
    VEK_INSERT_NODE_GENERATOR generator(generation);
    generation.walk_top_level_blocks(generator);
}

void vek_generate_mux_nodes(VEK_GENERATION& generation) {
    VEK_MUX_NODE_GENERATOR generator(generation);
    generation.walk_muxes(generator);
    // The last pass: the edges look up the host's ids from here on.
    generation.primary_ids.compact();
}
