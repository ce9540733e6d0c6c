#include "vek/vek_crf_edges.h"

#include <algorithm>
#include <iostream>

#include "h2v/h2v_zord.h"
#include "vek/vek_cache_fedges.h"
#include "vek/vek_driver_finder.h"
#include "vek/vek_edge_generator.h"
#include "vek/vek_replay_cache.h"
#include "vek/vek_translate_builder.h"

namespace {

class VEK_CRF_EDGE_GENERATOR final : public VEK_EDGE_GENERATOR {
public:
    explicit VEK_CRF_EDGE_GENERATOR(VEK_GENERATION& generation)
        : VEK_EDGE_GENERATOR(generation, generation.build.rtl_annss),
          m_cache(generation),
          m_finder(generation, m_cache),
          m_mux_paths(generation.build.rtl_graph->get_num_modules()) {}

    VEK_REPLAY_CACHE& get_cache() { return m_cache; }

    void enter_instance(H2V_IINSTANCE* /*instance*/) override { m_cache.enter(current_path()); }

    void leave_instance(H2V_IINSTANCE* instance) override {
        if (m_cache.needs_any_trace()) trace_mux(instance);
        m_cache.leave();
    }

private:
    /// What a trace reads of a path of a mux module, the same in all its occurrences.
    struct MUX_PATH {
        H2V_PORT* in;
        H2V_PORT* out;
        bool hipi;
        /// Whether the output is one that merges with what it drives, whose node must then stand for it.
        bool out_merges;
    };

    void trace_mux(const H2V_IINSTANCE* instance) {
        const H2V_MODULE* mux = own(instance->get_module());
        const PB::ZORD_MODULE& record = m_zord->get(mux);
        if (!is_last_stage_mux(*m_zord, instance, record)) return;

        const H2V_INSTANCE_SPAN instances = current_path();
        const std::vector<MUX_PATH>& paths = paths_of(mux, record);
        H2V_PORT* out = nullptr;
        for (size_t index = 0; index < paths.size(); ++index) {
            if (!m_cache.needs_trace(static_cast<int>(index))) continue;
            const MUX_PATH& path = paths[index];
            // The paths of one output follow each other, and share their target.
            if (path.out != out || path.hipi != m_traced.hipi) {
                if (path.out != out) {
                    out = path.out;
                    m_traced.output = m_cache.get_occurrence().port_node(out);
                    m_traced.sink = representative_of(path.out_merges, m_traced.output);
                }
                m_traced.hipi = path.hipi;
                const VEK_NODE_INDEX& ids = m_traced.hipi ? m_generation.secondary_ids : m_generation.primary_ids;
                m_target_id = ids.get(m_traced.get_target());
            }
            if (drives_nothing()) continue;
            m_traced.path_index = static_cast<uint32_t>(index);
            trace_path(instances, path.in, out);
            m_cache.add(m_traced);
        }
    }

    /// Read from the module's record once, rather than from the record and the module in each occurrence.
    const std::vector<MUX_PATH>& paths_of(const H2V_MODULE* mux, const PB::ZORD_MODULE& record) {
        std::vector<MUX_PATH>& paths = m_mux_paths[mux->get_index()];
        if (paths.empty()) {
            for (const PB::ZORD_MODULE_PATH& path : record.paths()) {
                H2V_PORT* const out = mux->get_port(path.out());
                paths.push_back({mux->get_port(path.in()), out, path.is_hipi_path(), merges(out)});
            }
        }
        return paths;
    }

    bool merges(const H2V_PORT* output) const { return m_zord->get(output).merge_type() == PB::ZORD_APORT::MERGE; }

    /// Whether the output merged with an element that made no node, being in a spare row.
    bool drives_nothing() const {
        return m_traced.sink != m_traced.output && !m_generation.primary_ids.contains(m_traced.sink);
    }

    /// Adds the edges of one path and notes them in `m_traced`.
    void trace_path(H2V_INSTANCE_SPAN instances, H2V_PORT* in, H2V_PORT* out) {
        m_traced.starting_output = UTIL::INVALID_NODE;
        const VEK_EDGE_END sink = m_traced.sink == m_traced.output ? VEK_EDGE_END(instances, out) : VEK_EDGE_END();

        if (!in->is_input()) {
            m_traced.starting_output = m_cache.get_occurrence().port_node(in);
            m_traced.enclosing_depth = instances.size();
            const UTIL::NODE from = representative_of(merges(in), m_traced.starting_output);
            m_starting_source = {from, m_generation.primary_ids.get(from), false};
            m_traced.sources = {&m_starting_source, 1};
            add_path_edge(from, m_starting_source.id,
                          from == m_traced.starting_output ? VEK_EDGE_END(instances, in) : VEK_EDGE_END(), sink);
            return;
        }

        const VEK_DRIVERS drivers = m_finder.find(instances, static_cast<int>(m_traced.path_index), in);
        for (size_t index = 0; index < drivers.list.size(); ++index) {
            const VEK_DRIVER& driver = drivers.list[index];
            if (driver.is_spare) continue;
            // Both ids stand for nodes, so that the hit, which lies apart, is read only for a report.
            if (driver.id != VEK::NO_NODE_ID && m_target_id != VEK::NO_NODE_ID) {
                m_generation.builder.add_edge(EDGE_IMPL(driver.id, m_target_id, true));
            } else {
                add_path_edge(driver.node, driver.id, drivers.hits[index], sink);
            }
        }
        // Copied after the edges, when the finder's result has long been written: read at once, a span that was
        // written in parts would wait for them.
        m_traced.sources = drivers.list;
        m_traced.enclosing_depth = drivers.enclosing_depth;
    }

    /// For the node of an output that `merges` or not.
    UTIL::NODE representative_of(bool merges, UTIL::NODE node) const {
        const UTIL::NODE representative = m_generation.representative_of(node);
        TRN_CHECK_TEXT(representative != node || !merges, "m_mux_to_blc_node_map->count(out_node)");
        return representative;
    }

    void add_path_edge(UTIL::NODE from, VEK::NODE_ID from_id, const VEK_EDGE_END& source, const VEK_EDGE_END& sink) {
        check_node(from, source);
        check_node(m_traced.get_target(), sink);
        add_edge_by_ids(from_id, m_target_id, source, sink);
    }

    static void check_node(UTIL::NODE node, const VEK_EDGE_END& end) {
        if (node != UTIL::INVALID_NODE) return;
        std::cout << absl::StrFormat("Invalid ID found (%x)! module ", node) << end.port->get_parent()->get_name()
                  << " at ";
        h2v_print_instances(std::cout, end.instances) << ':' << end.port->get_name() << std::endl;
        TRN_FAIL("Abort due to invalid node ID!");
    }

    VEK_REPLAY_CACHE m_cache;
    VEK_DRIVER_FINDER m_finder;
    VEK_TRACED_PATH m_traced;
    // The source of a path that starts at another output of its mux.
    VEK_DRIVER m_starting_source{};
    // By mux module, from its first trace on.
    std::vector<std::vector<MUX_PATH>> m_mux_paths;
    // The host's id of the target of `m_traced`.
    VEK::NODE_ID m_target_id = VEK::NO_NODE_ID;
};

}  // namespace

namespace {

/// The edges through the muxes, and those that the mux nodes found.
VEK_DATABASE_EDGES add_mux_edges(VEK_GENERATION& generation) {
    const VEK_BUILD& build = generation.build;
    VEK_CRF_EDGE_GENERATOR generator(generation);
    trn_walk(build.rtl_graph, generator, trn_create_traverse_base(&generator, build.instance_tree, false));
    generation.add_untraced_edges(generation.cached_crf_edges);
    return generator.get_cache().take_database_edges();
}

}  // namespace

VEK_DATABASE_EDGES vek_generate_crf_edges(VEK_GENERATION& generation) {
    VEK_DATABASE_EDGES database_edges = add_mux_edges(generation);
    vek_generate_inserted_edges(generation);
    return database_edges;
}

void vek_store_database_edges(const VEK_DATABASE_EDGES& edges, const UTIL::IHIERARCHY& hybrid,
                              VEK::ITRANSLATE_BUILDER& translate) {
    for (const auto& [key, module_edges] : edges) {
        const VEK_CACHE_FEDGES fedges(module_edges, key, hybrid, *translate.get_hierarchy());
        translate.get_edgemap()->add_module(key, fedges);
    }
}
