/*
 * Turns a build into builder calls: first the nodes, then the CRF, FCD, BLC and VIRTUAL edges,
 * between one `begin_graph` and one `end_graph`. The constructor prepares the hybrid hierarchy
 * once, and each `generate` runs over it with a VEK_GENERATION of its own, through which the
 * phases share their state. A translate database that is still unfilled is taken by `generate`,
 * filled along the way and sealed at the end.
 */
#include "vek/vek_routing_graph.h"

#include <utility>

#include "util/util_hierarchy.h"
#include "vek/vek_crf_edges.h"
#include "vek/vek_edge_generator.h"
#include "vek/vek_match.h"
#include "vek/vek_module_names.h"
#include "vek/vek_node_generators.h"
#include "vek/vek_node_remap.h"
#include "vek/vek_timer.h"
#include "vek/vek_translate_builder.h"

namespace {

class VEK_ROUTING_GRAPH_IMPL final : public VEK::ROUTING_GRAPH {
public:
    explicit VEK_ROUTING_GRAPH_IMPL(VEK_BUILD& build)
        : m_build(build),
          m_hybrid_modules(build.rtl_graph->create_hybrid_hierarchy(build.blc_graph, build.match)),
          m_hierarchy(util_create_hierarchy(m_hybrid_modules.get())) {
        const UTIL::NODE n_nodes = UTIL::count_nodes(*m_hierarchy, UTIL::TOP_MODULE);
        // A count equal to the limit still passes; only one above it fails, before any graph is
        // generated.
        if (n_nodes > UTIL::MAX_SUPPORTED_NODES) {
            TRN_FAIL("With the insides of its blocks the device has %u hierarchy nodes, more than the %u supported",
                     n_nodes, UTIL::MAX_SUPPORTED_NODES);
        }
        vek_check_hybrid_module_names(build, *m_hierarchy);
    }

    void generate(IBUILDER& builder) override {
        // Taken before anything can throw: a database cannot be filled twice, even in part.
        VEK::ITRANSLATE_BUILDER* translate = std::exchange(m_build.unfilled_translate, nullptr);
        run_phases(builder, translate);
        // Sealed only after the node remap and the stored edges. If a phase throws, this is
        // skipped, and a later call finds no database to fill.
        if (translate != nullptr) translate->seal_nodemap();
    }

private:
    // The database's CRF edges enter its edge cache only once the generation and its node tables are gone, which
    // would otherwise take room beside them just where a build with a database needs the most.
    void run_phases(IBUILDER& builder, VEK::ITRANSLATE_BUILDER* translate) {
        const VEK_DATABASE_EDGES database_edges = generate_graph(builder, translate);
        if (translate != nullptr) vek_store_database_edges(database_edges, *m_hierarchy, *translate);
    }

    // Returns the database edges by value, since `generation` is a local that ends with this call.
    VEK_DATABASE_EDGES generate_graph(IBUILDER& builder, VEK::ITRANSLATE_BUILDER* translate) {
        VEK_GENERATION generation(m_build, *m_hierarchy, builder, translate);
        VEK_DATABASE_EDGES database_edges;
        timed("populate fanin and fanout array takes: ",
              [&] { m_build.rtl_graph->populate_fanin_fanout(m_build.rtl_annss); });
        builder.begin_graph();
        timed("generate nodes takes: ", [&] {
            builder.begin_nodes();
            vek_generate_block_nodes(generation);
            vek_generate_inserted_nodes(generation);
            vek_generate_mux_nodes(generation);
            builder.end_nodes();
        });
        // Needs the finished nodes, so it sits between `end_nodes` and the first edges.
        if (generation.translate != nullptr) timed("remap nodes takes: ", [&] { vek_remap_nodes(generation); });
        timed("generate CRF edges takes: ", [&] {
            builder.begin_edges(CRF);
            database_edges = vek_generate_crf_edges(generation);
        });
        timed("generate FCD edges takes: ", [&] {
            builder.begin_edges(FCD);
            vek_generate_fcd_edges(generation);
        });
        timed("generate BLC edges takes: ", [&] {
            builder.begin_edges(BLC);
            vek_generate_blc_edges(generation);
        });
        // Adds a list that the generation already holds, so whatever fills that list has to run
        // earlier.
        timed("generate VIRTUAL edges takes: ", [&] {
            builder.begin_edges(VIRTUAL);
            generation.add_untraced_edges(generation.virtual_edges);
        });
        builder.end_edges();
        builder.end_graph();
        return database_edges;
    }

    template <class PHASE>
    void timed(const char* label, PHASE phase) const {
        // Named, so that it lives until `phase` has returned; an unnamed temporary would be gone
        // before the phase began.
        const VEK_TIMER timer(m_build.timing, label);
        phase();
    }

    VEK_BUILD& m_build;
    // Declared before `m_hierarchy`, which is built from it: members are initialized in this order
    // and destroyed in reverse.
    std::unique_ptr<UTIL::IHIERARCHY::IMODULES> m_hybrid_modules;
    std::unique_ptr<UTIL::IHIERARCHY> m_hierarchy;
};

}  // namespace

std::unique_ptr<VEK::ROUTING_GRAPH> vek_create_routing_graph(VEK_BUILD& build) {
    return std::make_unique<VEK_ROUTING_GRAPH_IMPL>(build);
}
