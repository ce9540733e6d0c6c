/*
 * Finds wrapper modules in which second-stage muxes are joined to first-stage muxes, and describes
 * each wrapper as one mux with its own paths and settings. The document is first applied to the
 * graph as annotations, then a depth-first walk visits the second-stage muxes. For each of them
 * the tracer searches both sides for ports of the wrapper, and the input and output routes found
 * are combined into paths. The description stays open across visits until the walk leaves the
 * wrapper, which closes it and keeps that module from being walked again.
 */
#include "h2v/h2v_mux_merger.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include <absl/algorithm/container.h>
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "h2v/h2v_annotation_muxes.h"
#include "h2v/h2v_annss.h"
#include "h2v/h2v_graph_traverse.h"
#include "h2v/h2v_mux_description.h"
#include "h2v/h2v_mux_merger_trace.h"
#include "h2v/h2v_names.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

namespace {

using TYPE = PB::MUX_DESCRIPTION;

/// What a second stage can be, as a template and as a clock mux.
constexpr TYPE::MUXTYPE TEMPLATE_TYPES[] = {TYPE::LEIM, TYPE::LL, TYPE::V, TYPE::H, TYPE::HIPI_T_MUX, TYPE::HIPI_M_MUX};
constexpr TYPE::MUXTYPE CLOCK_MUX_TYPES[] = {TYPE::CLOCK_SEGMENT, TYPE::CC_DCM_GMUX_RE};

/// These have their first stages at their inputs. All others have them behind their outputs.
constexpr TYPE::MUXTYPE FED_BY_FIRST_STAGES[] = {TYPE::CLOCK_SEGMENT, TYPE::LEIM, TYPE::CC_DCM_GMUX_RE};

/// Modules that are never merged, whatever their type.
constexpr H2V_NAME_TEST PLAIN_CLOCK_MUXES[] = {containing("cc_clkmux"), containing("an_cc_clk"),
                                               named("d04gbf00nd0b0")};
constexpr H2V_NAME_TEST BUFFERS = containing("rt_buffer");

// Decides by type and module name once first stages are ruled out. A mux whose record is not a
// template is taken as a clock mux: it needs one of CLOCK_MUX_TYPES and must not have a plain
// clock name.
bool is_second_stage(H2V_ZORD_VIEW& zord, const H2V_IINSTANCE* instance, const PB::ZORD_MODULE& master) {
    const PB::ZORD_MODULE_MUX_DESC& desc = mux_desc_of(zord, instance, master);
    if (desc.is_first_stage()) return false;
    const std::string& name = instance->get_module()->get_name().str_fast();
    const bool is_plain_clock_mux = passes_any(PLAIN_CLOCK_MUXES, name);
    if (!master.mux_desc().is_template()) {
        return absl::c_linear_search(CLOCK_MUX_TYPES, desc.mux_type()) && !is_plain_clock_mux;
    }
    // For a template, a plain clock name excludes nothing by itself. It only lifts the buffer
    // exclusion, so a name with both rt_buffer and cc_clkmux is judged by its type alone.
    const bool is_buffer = BUFFERS.passes(name) && !is_plain_clock_mux;
    return absl::c_linear_search(TEMPLATE_TYPES, desc.mux_type()) && !is_buffer;
}

/// The way from a port of a second-stage mux to a port of its wrapper.
struct ROUTE {
    const H2V_IPORT* wrapper_port;
    TRN_HITS first_stage_inputs;
};

/// By the index of the mux's port.
using ROUTES = std::map<int32_t, std::vector<ROUTE>>;

/// One second-stage mux, and how it is joined to its wrapper.
struct SECOND_STAGE {
    /// From the root down to the mux.
    H2V_INSTANCE_SPAN instances;
    // The instances and the record are views of data held elsewhere, so a SECOND_STAGE must not
    // outlive the visit that builds it.
    const PB::ZORD_MODULE& record;
    TYPE::MUXTYPE type;
    ROUTES inputs = {};
    ROUTES outputs = {};
    bool is_hipi_path = false;

    const H2V_IMODULE* module() const { return instances.back()->get_module(); }
};

/// The description of a wrapper while its second stages are added to it.
class MERGED_MUX {
public:
    MERGED_MUX(const H2V_IMODULE* wrapper, PB::MUX_DESCRIPTION& description)
        : m_wrapper(wrapper), m_description(description) {
        m_description.set_is_template(true);
        m_description.set_name(wrapper->get_name().str_fast());
    }

    const H2V_IMODULE* get_wrapper() const { return m_wrapper; }
    bool has_params() const { return !m_description.mux_params().empty(); }

    // Crosses the routes at both ends of each mux path: one output route and eight input routes
    // give eight wrapper paths. Both at() calls rely on search_inputs and search_outputs having
    // made an entry for each path port; an entry without routes yields no path. The settings of a
    // path start with the second stage's own input, followed by those of the first stages.
    void add(const SECOND_STAGE& mux) {
        add_type(mux);
        const uint32_t subpath = add_subpath(names_below_wrapper(mux.instances));
        for (const PB::ZORD_MODULE_PATH& path : mux.record.paths()) {
            for (const ROUTE& out : mux.outputs.at(path.out())) {
                for (const ROUTE& in : mux.inputs.at(path.in())) {
                    PB::MUX_DESCRIPTION_SETTINGS& settings = add_path(in, out, mux.is_hipi_path);
                    add_setting(settings, subpath, mux.module()->get_port(path.in()));
                    add_first_stage_settings(settings, out);
                    add_first_stage_settings(settings, in);
                }
            }
        }
    }

private:
    using NAMES = std::vector<std::string>;

    void add_type(const SECOND_STAGE& mux) {
        // A HIPI mux only fills hipi_mux_type. The four parameters come from the first other mux
        // of the wrapper, and later muxes leave them as they are.
        if (mux.is_hipi_path) {
            m_description.set_hipi_mux_type(mux.type);
        } else if (!has_params()) {
            const PB::ZORD_MODULE_MUX_DESC& desc = mux.record.mux_desc();
            h2v_add_mux_params(m_description, TYPE::MUXTYPE_Name(mux.type),
                               desc.has_length() ? std::to_string(desc.length()) : "-1",
                               h2v_letter_of_direction(desc.dir()), /*is_first_stage=*/false);
        }
    }

    PB::MUX_DESCRIPTION_SETTINGS& add_path(const ROUTE& in, const ROUTE& out, bool is_hipi_path) {
        PB::MUX_DESCRIPTION_SETTINGS& settings = *m_description.add_settings();
        // Taken before the path is appended, so the count equals the new path's index: 0 for the
        // first one.
        settings.set_path_index(m_description.mux_paths_size());
        h2v_add_mux_path(m_description, in.wrapper_port->get_name().str_fast(), out.wrapper_port->get_name().str_fast(),
                         is_hipi_path);
        return settings;
    }

    static void add_setting(PB::MUX_DESCRIPTION_SETTINGS& settings, uint32_t subpath, const H2V_IPORT* input) {
        PB::MUX_DESCRIPTION_SETTING& setting = *settings.add_setting();
        setting.set_subpath_index(subpath);
        setting.set_value(input->get_name().str_fast());
    }

    void add_first_stage_settings(PB::MUX_DESCRIPTION_SETTINGS& settings, const ROUTE& route) {
        for (const TRN_TRACE_RES& input : route.first_stage_inputs) {
            const NAMES names = names_below_wrapper(input.m_instances);
            // A first stage already met keeps its subpath index, so paths through the same
            // instance refer to one subpath entry.
            const auto known = m_subpaths.find(names);
            add_setting(settings, known != m_subpaths.end() ? known->second : add_subpath(names), input.m_port);
        }
    }

    uint32_t add_subpath(const NAMES& names) {
        const auto index = static_cast<uint32_t>(m_description.subpaths_size());
        m_description.add_subpaths()->mutable_name()->Add(names.begin(), names.end());
        m_subpaths.try_emplace(names, index);
        return index;
    }

    // Walks back from the deepest instance to the wrapper and returns the names after it. For top,
    // w, a, m with w as the wrapper, first stops at 2 and the result is a, m. If the wrapper is
    // not among the instances, first stops at 1 and only the root's name is left out.
    NAMES names_below_wrapper(H2V_INSTANCE_SPAN instances) const {
        size_t first = instances.size();
        while (first > 1 && instances[first - 1]->get_module() != m_wrapper) --first;
        NAMES names;
        for (const H2V_IINSTANCE* instance : instances.subspan(first)) names.push_back(instance->get_name().str_fast());
        return names;
    }

    const H2V_IMODULE* m_wrapper;
    PB::MUX_DESCRIPTION& m_description;
    absl::flat_hash_map<NAMES, uint32_t> m_subpaths;
};

/// Adds each second-stage mux that it visits to the description of its wrapper. All muxes from the first of a wrapper
/// until `finish` for that wrapper must belong to it.
class TRN_MUX_MERGER final : public TRN_VISITOR_BASE {
public:
    TRN_MUX_MERGER(H2V_IANNSS* annotations, PB::MUX_DESCRIPTIONS& document)
        : m_zord(annotations->get_zord()), m_tracer(annotations), m_document(document) {}

    // Needs the walk's hierarchy to end at the visited instance, as the tracer starts from there.
    // A mux whose wrapper is not found is dropped with a warning and adds nothing to the document.
    void leave_instance(H2V_IINSTANCE* instance) override {
        const PB::ZORD_MODULE& record = m_zord.get(instance->get_module());
        SECOND_STAGE mux{m_traverse->get_hier_blks(), record, mux_desc_of(m_zord, instance, record).mux_type()};
        m_tracer.start_at(m_traverse->get_hier_blks());

        // Only the side with the first stages can tell which module is the wrapper.
        if (absl::c_linear_search(FED_BY_FIRST_STAGES, mux.type)) {
            search_inputs(mux);
            if (!adopt_wrapper(mux, "input")) return;
            search_outputs(mux);
        } else {
            search_outputs(mux);
            if (!adopt_wrapper(mux, "output")) return;
            // Has to be read before search_inputs, because each new search resets the flag.
            mux.is_hipi_path = m_tracer.is_hipi_path();
            search_inputs(mux);
        }
        m_new_mux->add(mux);
    }

    /// Called when the walk is through with a module. True if that completes a wrapper.
    bool finish(const H2V_IMODULE* module) {
        if (!m_new_mux || m_new_mux->get_wrapper() != module) return false;
        // Parameters are missing when the wrapper received HIPI muxes only.
        if (!m_new_mux->has_params()) {
            h2v_print_instances(std::cout, m_traverse->get_hier_blks())
                << "\nWarning: mux module " << module->get_name() << " does not have any paramters!" << std::endl;
        }
        m_new_mux.reset();
        return true;
    }

private:
    // Pairs hits with trails by index, as the tracer records both together, and copies them
    // because the next search clears the tracer.
    std::vector<ROUTE> search(H2V_FLOW flow, H2V_IPORT* port) {
        m_tracer.reset();
        m_tracer.trace_up(flow, port);
        std::vector<ROUTE> routes;
        for (size_t hit = 0; hit < m_tracer.get_res().size(); ++hit) {
            routes.push_back({m_tracer.get_res()[hit].m_port, m_tracer.get_path_to_res()[hit]});
        }
        return routes;
    }

    void search_inputs(SECOND_STAGE& mux) {
        for (const PB::ZORD_MODULE_PATH& path : mux.record.paths()) mux.inputs.try_emplace(path.in());
        search_ports(FAN_IN, mux, mux.inputs);
    }

    void search_outputs(SECOND_STAGE& mux) {
        for (const PB::ZORD_MODULE_PATH& path : mux.record.paths()) mux.outputs.try_emplace(path.out());
        search_ports(FAN_OUT, mux, mux.outputs);
        for (auto& [index, routes] : mux.outputs) {
            // An output needs exactly one way to the wrapper. With none or several its routes are
            // emptied, and the mux then gets no path through it; inputs may have any number of
            // routes.
            if (routes.size() == 1) continue;
            std::cout << (routes.empty() ? "No output found for mux " : "More than one fanouts are found for mux ")
                      << mux.module()->get_name() << " output " << mux.module()->get_port(index)->get_name()
                      << std::endl;
            routes.clear();
        }
    }

    /// A port of the wrapper is a hit only once the wrapper is known, so the searches until the one that finds it are
    /// run again: the order of the ports must not decide which of them reach the wrapper.
    void search_ports(H2V_FLOW flow, const SECOND_STAGE& mux, ROUTES& routes) {
        const auto search_from = [&](auto& entry) { entry.second = search(flow, mux.module()->get_port(entry.first)); };
        for (auto entry = routes.begin(); entry != routes.end(); ++entry) {
            const bool knew_wrapper = m_tracer.get_found_mux_module() != nullptr;
            search_from(*entry);
            // If the second of three ports finds the wrapper, the first and second are searched
            // again and the third just once. The finding port is included since its search may
            // have passed wrapper ports before it crossed a first stage. On the other side of the
            // mux the wrapper is already known, and nothing is repeated.
            if (knew_wrapper || m_tracer.get_found_mux_module() == nullptr) continue;
            std::for_each(routes.begin(), std::next(entry), search_from);
        }
    }

    /// False if the search of that side has found none.
    bool adopt_wrapper(const SECOND_STAGE& mux, const char* side) {
        const H2V_IMODULE* found = m_tracer.get_found_mux_module();
        if (found == nullptr) {
            std::cout << "Warning: can't find new mux module for " << side << " ports on module "
                      << mux.module()->get_name() << std::endl;
            return false;
        }
        // The first mux of a wrapper appends the description; later ones must find the same
        // wrapper until finish closes it.
        if (!m_new_mux) m_new_mux.emplace(found, *m_document.add_mux_descriptions());
        if (m_new_mux->get_wrapper() != found) {
            TRN_FAIL("previous mux module is %s, new mux module is %s", m_new_mux->get_wrapper()->get_name().str(),
                     found->get_name().str());
        }
        return true;
    }

    H2V_ZORD_VIEW& m_zord;
    TRN_RTL_TRACER_FOR_MUX_MERGER m_tracer;
    PB::MUX_DESCRIPTIONS& m_document;
    std::optional<MERGED_MUX> m_new_mux;
};

/// Visits the second-stage muxes, and each wrapper at its first occurrence only.
class TRN_TRAVERSE_MULTISTAGE_MUX final : public TRN_TRAVERSE_BASE {
public:
    TRN_TRAVERSE_MULTISTAGE_MUX(TRN_MUX_MERGER& merger, H2V_IANNSS* annotations)
        : TRN_TRAVERSE_BASE(&merger, nullptr, false), m_merger(merger), m_zord(annotations->get_zord()) {}

private:
    // Closes a module after its instances, so finish sees a wrapper once everything in it has been
    // visited. Only completed wrappers are remembered; other modules are walked again at each
    // occurrence, as second stages in them may belong to a wrapper further up.
    void traverse_module(H2V_IMODULE* module) override {
        if (m_merged_modules.contains(module)) return;
        for (H2V_IINSTANCE* instance : instances(module)) {
            const PB::ZORD_MODULE& master = m_zord.get(instance->get_module());
            push_instance(instance, false);
            // Primitive muxes are not entered. Those that are no second stage, first stages
            // included, are passed over here and left to the tracer to cross.
            if (!is_prim_mux(master)) {
                traverse_module(instance->get_module());
            } else if (is_second_stage(m_zord, instance, master)) {
                visit(instance);
            }
            pop_instance(false);
        }
        if (m_merger.finish(module)) m_merged_modules.insert(module);
    }

    TRN_MUX_MERGER& m_merger;
    H2V_ZORD_VIEW& m_zord;
    absl::flat_hash_set<const H2V_IMODULE*> m_merged_modules;
};

}  // namespace

void h2v_merge_multistage_muxes(H2V_IGRAPH* graph, PB::MUX_DESCRIPTIONS& document) {
    H2V_ANNSS annotations(graph);
    annotations.add_type(PB::ANNS::ZORD);
    // The merger takes mux types and paths from these annotations, so they must be applied before
    // the walk.
    h2v_apply_mux_descriptions(graph, &annotations, document);

    TRN_MUX_MERGER merger(&annotations, document);
    trn_walk(graph, merger, std::make_unique<TRN_TRAVERSE_MULTISTAGE_MUX>(merger, &annotations));
}
