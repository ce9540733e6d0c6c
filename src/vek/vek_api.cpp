/*
 * Takes one build from its input streams to a floorplan and then to routing graphs. The four reads
 * fill the members for the RTL and BLC graphs and their annotations, each graph before its
 * annotations. create_floorplan needs all four: it lends them to m_build, checks the hierarchy,
 * loads the placements and fills the translate database if there is one. create_routing_graph
 * works from the same m_build, so it is refused until a floorplan exists. m_build holds raw
 * pointers to what the members own, while the floorplan and routing graphs belong to the caller.
 */
#include "vek/vek_api.h"

#include <iostream>

#include "h2v/h2v_annss.h"
#include "h2v/h2v_graph.h"
#include "h2v/h2v_graph_copy.h"
#include "util/util_error.h"
#include "util/util_hierarchy.h"
#include "vek/vek_block_ports.h"
#include "vek/vek_floorplan_events.h"
#include "vek/vek_floorplan_generator.h"
#include "vek/vek_module_names.h"
#include "vek/vek_mux_descriptions.h"

namespace {

// A few modules can describe more occurrences than any walk would finish, or any table could number.
void check_size(const UTIL::IHIERARCHY& hierarchy) {
    const UTIL::NODE n_nodes = UTIL::count_nodes(hierarchy, UTIL::TOP_MODULE);
    if (n_nodes > UTIL::MAX_SUPPORTED_NODES) {
        TRN_FAIL("The RTL graph has %d hierarchy nodes, but at most %d are supported", n_nodes,
                 UTIL::MAX_SUPPORTED_NODES);
    }
}

// What a stream shows before it is read: one that never opened, or a file without a byte, names itself.
const char* stream_problem(std::istream& in) {
    // The state comes first, because peek on a failed stream also gives end of file and would be
    // reported as empty. Peeking consumes nothing, so the reader still gets the first byte.
    if (!in.good()) return "the stream is not open, or has failed already";
    if (in.peek() == std::istream::traits_type::eof()) return "the stream is empty";
    return nullptr;
}

[[noreturn]] void fail_to_read(const char* input_name, const char* problem) {
    if (problem != nullptr) UTIL::explain_failure(absl::StrFormat("The %s cannot be read: %s", input_name, problem));
    TRN_FAIL("Failed read of %s", input_name);
}

}  // namespace

// With a null api the reference binds to m_built_in_api, which is declared before m_api and so is
// constructed by then.
VEK_IMPL::VEK_IMPL(TARNELO_API* api, std::unique_ptr<VEK::ITRANSLATE_BUILDER> translate, bool timing)
    : m_timer(timing, "VEK takes ", VEK_TIMER::WHOLE_OBJECT),
      m_api(api != nullptr ? *api : m_built_in_api),
      m_translate(std::move(translate)) {
    m_build.match = &m_match;
    m_build.timing = timing;
    m_build.unfilled_translate = m_translate.get();
}

void VEK_IMPL::read_rtl_graph(std::istream& in) {
    const VEK_TIMER timer(m_build.timing, "read rtl graph takes ");
    TRN_CHECK_NULL(m_rtl_graph);
    set_rtl_graph(read_graph(in, "RTL graph", m_rtl_service_graph));
}

void VEK_IMPL::read_rtl_annotation(std::istream& in) {
    const VEK_TIMER timer(m_build.timing, "read rtl annotation takes ");
    TRN_CHECK_NULL(m_rtl_annss);
    TRN_CHECK_TEXT(m_rtl_graph, "Can't read the RTL annotations without their graph. Call read_rtl_graph first.");
    // Where the service's graph was copied, its annotations are read against the original that
    // they are made for, not against the copy.
    H2V_IGRAPH* graph = m_rtl_service_graph ? m_rtl_service_graph.get() : m_rtl_graph.get();
    set_rtl_annss(read_annotations(graph, in, "RTL annotations"));
}

void VEK_IMPL::read_blc_graph(std::istream& in) {
    const VEK_TIMER timer(m_build.timing, "read blc graph takes ");
    TRN_CHECK_NULL(m_blc_graph);
    set_blc_graph(read_graph(in, "BLC graph", m_blc_service_graph));
}

void VEK_IMPL::read_blc_annotation(std::istream& in) {
    const VEK_TIMER timer(m_build.timing, "read blc annotation takes ");
    TRN_CHECK_NULL(m_blc_annss);
    TRN_CHECK_TEXT(m_blc_graph, "Can't read the BLC annotations without their graph. Call read_blc_graph first.");
    H2V_IGRAPH* graph = m_blc_service_graph ? m_blc_service_graph.get() : m_blc_graph.get();
    set_blc_annss(read_annotations(graph, in, "BLC annotations"));
}

std::unique_ptr<H2V_IGRAPH> VEK_IMPL::read_graph(std::istream& in, const char* input_name,
                                                 std::unique_ptr<H2V_IGRAPH>& service_graph) {
    std::unique_ptr<H2V_IGRAPH> graph(m_api.create_graph(nullptr));
    if (graph == nullptr) TRN_FAIL("The service created no %s", input_name);
    const char* problem = stream_problem(in);
    if (problem != nullptr || !m_api.read_graph(graph.get(), in, TARNELO_API::FORMAT_PB)) {
        // The graph reader says nothing of its own.
        fail_to_read(input_name, problem != nullptr ? problem
                                                    : "the records end, or one does not read, before the "
                                                      "T_TERMINATOR record");
    }
    // The tracers reach behind the interfaces of the graph's elements.
    if (dynamic_cast<H2V_GRAPH*>(graph.get()) != nullptr) return graph;
    if (&service_graph == &m_blc_service_graph) {
        std::cout << "Warning: the BLC graph is of the service's own class, and is copied into the library's. Its "
                     "stored edges do not pass through the interface, so the build finds no BLC edges."
                  << std::endl;
    }
    // The copy must come before the move, which leaves graph empty. Both objects live on: the copy
    // becomes the graph of the build, and the original stays for read_annotations.
    std::unique_ptr<H2V_IGRAPH> copy = h2v_copy_graph(*graph);
    service_graph = std::move(graph);
    return copy;
}

std::unique_ptr<H2V_IANNSS> VEK_IMPL::read_annotations(H2V_IGRAPH* graph, std::istream& in, const char* input_name) {
    std::unique_ptr<H2V_IANNSS> annss(m_api.create_annotations(graph));
    if (annss == nullptr) TRN_FAIL("The service created no set for the %s", input_name);
    const char* problem = stream_problem(in);
    if (problem != nullptr || !m_api.read_annotations(annss.get(), in, TARNELO_API::FORMAT_PB)) {
        // The reader of annotations has said which part failed, on standard output.
        fail_to_read(input_name, problem);
    }
    // A record belongs to its element by position alone, so a set may have more than its graph, but not fewer. Those of
    // the nets may be missing: a build reads none.
    if (const auto* own_set = dynamic_cast<H2V_ANNSS*>(annss.get()); own_set != nullptr && !own_set->covers_graph()) {
        // A set of another class than the library's own never gets here and is returned without
        // this comparison. For a graph of 5 modules, records for 4 fail, while records for 6 are
        // accepted.
        const PB::ANNSS_BOUNDS records = own_set->get_annss()->get_bounds();
        const PB::ANNSS_BOUNDS elements = own_set->get_graph_bounds();
        TRN_FAIL(
            "The %s are those of another graph: they have records for %d modules, %d instances and %d ports, but "
            "the graph has %d, %d and %d",
            input_name, records.n_modules(), records.n_instances(), records.n_ports(), elements.n_modules(),
            elements.n_instances(), elements.n_ports());
    }
    return annss;
}

VEK::FLOORPLAN* VEK_IMPL::create_floorplan() {
    const VEK_TIMER timer(m_build.timing, "create floorplan takes: ");
    TRN_CHECK(m_rtl_graph);
    TRN_CHECK(m_rtl_annss);
    TRN_CHECK(m_blc_graph);
    TRN_CHECK(m_blc_annss);
    // load_placements sets the tree and nothing resets it, so a tree that is not null marks an
    // earlier call. The check below then fails for certain, after the explanation has been given.
    if (m_instance_tree) {
        UTIL::explain_failure("create_floorplan was already called: a build makes one floorplan");
        TRN_CHECK_NULL(m_instance_tree);
    }
    m_build.rtl_graph = m_rtl_graph.get();
    m_build.rtl_annss = m_rtl_annss.get();
    m_build.blc_graph = m_blc_graph.get();
    m_build.blc_annss = m_blc_annss.get();

    std::unique_ptr<ZORD::IINSTANCE_TREE> instance_tree(zord_create_instance_tree(m_build.rtl_graph));
    check_size(instance_tree->get_hierarchy());
    vek_check_rtl_module_names(m_build, instance_tree->get_hierarchy(), m_translate != nullptr);
    if (m_translate) vek_check_block_ports(m_build.rtl_graph, m_rtl_annss->get_zord());

    UTIL::GLOBAL_GID_TYPES gid_types;
    vek_build_gid_types(m_rtl_graph->get_symbol_table(), gid_types);
    // The views are kept in a member declared above m_translate. Members are destroyed in reverse
    // order, so the views outlive the database.
    if (m_translate) m_rtl_views = vek_fill_translate_modules(*m_translate, m_build.rtl_graph, m_build.rtl_annss);
    m_rtl_graph->get_symbol_table()->init_name_fast();
    m_blc_graph->get_symbol_table()->init_name_fast();
    load_placements(std::move(instance_tree));

    auto floorplan = std::make_unique<VEK_FLOORPLAN_IMPL>();
    VEK_FLOORPLAN_GENERATOR generator(*floorplan);
    vek_serialize_floorplan(m_build, m_translate ? m_translate->get_tlblocks_builder() : nullptr, generator);
    // The size is read only after the serializer has run with the generator that writes to this
    // floorplan. The bounds are inclusive: a grid of 10 by 8 gives {0, 0, 9, 7}. They are set
    // before the position check, which receives them in m_build.
    m_build.grid_bounds = {0, 0, floorplan->get_nx() - 1, floorplan->get_ny() - 1};
    vek_check_block_positions(m_build);

    if (m_translate) {
        vek_fill_translate_placement(*m_translate, m_build.rtl_graph, m_build.rtl_annss, floorplan->get_nx(),
                                     floorplan->get_ny(), gid_types);
    }
    m_has_floorplan = true;
    return floorplan.release();
}

// Takes over the tree and loads the RTL placements into it before the position is created from it
// and the BLC annotations. The pointers in m_build stay valid as long as the members keep these
// objects.
void VEK_IMPL::load_placements(std::unique_ptr<ZORD::IINSTANCE_TREE> instance_tree) {
    TRN_CHECK_NULL(m_instance_tree);
    m_instance_tree = std::move(instance_tree);
    m_instance_tree->load(m_rtl_annss->get_zord());
    m_position = vek_create_position(m_instance_tree.get(), m_blc_annss->get_zord());
    m_build.instance_tree = m_instance_tree.get();
    m_build.position = m_position.get();
}

VEK::ROUTING_GRAPH* VEK_IMPL::create_routing_graph() {
    TRN_CHECK_TEXT(m_has_floorplan, "Can't create routing graph without a floorplan. Call create_floorplan first.");
    // m_build.match has pointed to m_match since the constructor, but the match is initialized
    // only here, so this must precede the build of the graph. The four arguments were set by
    // create_floorplan, which the check above requires.
    m_match.init(m_build.rtl_graph, m_build.blc_graph, m_build.rtl_annss, m_build.blc_annss);
    return vek_create_routing_graph(m_build).release();
}

VEK::API* vek_create(TARNELO_API* api, VEK::ITRANSLATE* translate, bool timing) {
    // The new object owns translate from here on. Null is allowed: the cast gives null, the
    // comparison below holds, and the build does without a database. An object of another class
    // also casts to null, but then differs from translate and is refused.
    std::unique_ptr<VEK::ITRANSLATE_BUILDER> builder(dynamic_cast<VEK::ITRANSLATE_BUILDER*>(translate));
    TRN_CHECK_TEXT(builder.get() == translate, "The translate database must come from vek_create_translate");
    return new VEK_IMPL(api, std::move(builder), timing);
}
