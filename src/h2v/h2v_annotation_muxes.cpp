/*
 * Carries mux descriptions into the records of the RTL graph. A text stream is parsed into a
 * document, whose entries are then applied one by one through a generator made for that purpose.
 * An entry marks its module as a mux, appends its paths and then its settings, which come second
 * because their indexes depend on the paths that were dropped. A module or port that the RTL lacks
 * causes a warning and does not stop the rest.
 */
#include "h2v/h2v_annotation_muxes.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include <trnvek/h2v_annotation_gen.h>
#include <trnvek/h2v_mux_translator.h>

#include "h2v/h2v_mux_description.h"
#include "h2v/h2v_names.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

namespace {

// For a mux that is not a template, the parameters are taken from the name of each instance that
// refers to it. Clearing first keeps values of an earlier description from mixing in.
void describe_instances(H2V_ZORD_VIEW& zord, const H2V_IMODULE* mux) {
    for (const H2V_IINSTANCE* instance : references(mux)) {
        PB::ZORD_MODULE_MUX_DESC& desc = *zord.get(instance).mutable_mux_desc();
        desc.Clear();
        desc.set_is_template(false);
        mux_desc_from_instance_name(instance->get_name().str(), desc);
    }
}

/// The positions of the description's paths that lack a port, which would be read as port 0. The others are appended.
std::vector<uint32_t> append_complete_paths(H2V_ZORD_VIEW& zord, const UTIL::SYMBOL_TABLE& symbols,
                                            const H2V_IMODULE* mux, const PB::MUX_DESCRIPTION& description) {
    const auto mark_primary_port = [&](const char* kind, const std::string& name) {
        const H2V_IPORT* port = mux->lookup_port(symbols.lookup(name));
        if (port != nullptr) {
            zord.get(port).set_is_primary_port(true);
        } else {
            std::cout << "Warning: can't find " << kind << " port " << name << " on mux module " << description.name()
                      << ". The mux.pb.txt file is probably out of date!" << std::endl;
        }
        return port;
    };
    std::vector<uint32_t> dropped;
    for (int index = 0; index < description.mux_paths_size(); ++index) {
        const PB::MUX_DESCRIPTION_PATH& path = description.mux_paths(index);
        const H2V_IPORT* in = mark_primary_port("input", path.in());
        const H2V_IPORT* out = mark_primary_port("output", path.out());
        // Both ends are looked up before this test, so each missing port is reported, and a port
        // that exists is marked as primary even if its path is dropped.
        if (in == nullptr || out == nullptr) {
            // The positions are added in rising order, which the binary search in append_settings
            // relies on.
            dropped.push_back(index);
            continue;
        }
        PB::ZORD_MODULE_PATH& added = *zord.get(mux).add_paths();
        added.set_in(in->get_index());
        added.set_out(out->get_index());
        added.set_is_hipi_path(path.is_hipi_path());
    }
    return dropped;
}

/// The settings of a dropped path go with it. The others name their paths and subpaths where the record has them,
/// after those of earlier descriptions of the same module.
void append_settings(PB::ZORD_MODULE& record, const PB::MUX_DESCRIPTION& description, uint32_t first_path,
                     const std::vector<uint32_t>& dropped_paths) {
    // Must be taken before the loop adds subpaths, or the offset would count the new ones.
    const auto first_subpath = static_cast<uint32_t>(record.subpaths_size());
    for (const PB::MUX_DESCRIPTION_SUBPATH& subpath : description.subpaths()) {
        *record.add_subpaths()->mutable_name() = subpath.name();
    }
    for (const PB::MUX_DESCRIPTION_SETTINGS& settings : description.settings()) {
        const uint32_t path = settings.path_index();
        // Finds the first dropped position that is not below this path, so its distance from the
        // start is the number of paths dropped before. With 1 and 3 dropped and first_path 10,
        // path 2 becomes 10 + 2 - 1 = 11, path 3 is skipped and path 4 becomes 12.
        const auto next_dropped = std::lower_bound(dropped_paths.begin(), dropped_paths.end(), path);
        if (next_dropped != dropped_paths.end() && *next_dropped == path) continue;

        const auto n_dropped_before = static_cast<uint32_t>(next_dropped - dropped_paths.begin());
        PB::ZORD_MODULE_SETTINGS& added = *record.add_settings();
        added.set_path_index(first_path + path - n_dropped_before);
        for (const PB::MUX_DESCRIPTION_SETTING& setting : settings.setting()) {
            PB::ZORD_MODULE_SETTING& copy = *added.add_setting();
            // Subpaths are never dropped, so the offset is enough: with 5 there before, subpath 2
            // becomes 7.
            copy.set_subpath_index(first_subpath + setting.subpath_index());
            copy.set_value(setting.value());
        }
    }
}

}  // namespace

void H2V_ANNOTATION_GEN::read_mux_descriptions(std::istream& in) {
    if (m_rtl_graph == nullptr) return;
    // Before anything is read.
    h2v_zord_of(m_rtl_annss, "m_rtl_annss");
    const std::unique_ptr<H2V_IMUX_TRANSLATOR> translator(h2v_create_mux_translator());
    TRN_CHECK_TEXT(translator->read(in, UTIL::ISERIALIZABLE::PB_TXT), "Failed read of mux.pb.txt file");
    h2v_apply_mux_descriptions(m_rtl_graph, m_rtl_annss, translator->get_pb());
}

void H2V_ANNOTATION_GEN::apply_mux_description(UTIL::SYMBOL_TABLE& symbols, uint32_t index,
                                               const PB::MUX_DESCRIPTION& description) {
    TRN_CHECK_TEXT(m_rtl_graph != nullptr, "apply_mux_description needs m_rtl_graph");
    // This return comes before the lookup, so the module of such a template does not even get the
    // mux level or index.
    if (description.is_template() && description.mux_params().empty()) {
        std::cout << "Info: mux module " << description.name() << " does not have any parameters!" << std::endl;
        return;
    }
    const H2V_IMODULE* mux = h2v_find_module(m_rtl_graph, description.name());
    if (mux == nullptr) {
        std::cout << "Warning: mux module " << description.name() << " listed in mux.pb.txt file can't be found in RTL!"
                  << std::endl;
        return;
    }

    H2V_ZORD_VIEW& zord = h2v_zord_of(m_rtl_annss, "m_rtl_annss");
    PB::ZORD_MODULE& record = zord.get(mux);
    // A further description of the same module replaces the level, the index and the mux
    // description, but adds to the paths, subpaths and settings.
    record.set_level(PB::ZORD_MODULE::PRIM_MUX);
    record.set_mux_index(index);
    if (description.is_template()) {
        *record.mutable_mux_desc() = h2v_mux_desc_from_params(description);
    } else {
        // Removes the parameters that an earlier template description may have left, so that only
        // the template flag is set.
        record.clear_mux_desc();
        record.mutable_mux_desc()->set_is_template(false);
        describe_instances(zord, mux);
    }
    // Must be read before the paths are appended, since it is the place of the first new one.
    const auto first_path = static_cast<uint32_t>(record.paths_size());
    const std::vector<uint32_t> dropped_paths = append_complete_paths(zord, symbols, mux, description);
    append_settings(record, description, first_path, dropped_paths);
}

void h2v_apply_mux_descriptions(H2V_IGRAPH* graph, H2V_IANNSS* annotations, const PB::MUX_DESCRIPTIONS& document) {
    UTIL::SYMBOL_TABLE& symbols = *graph->get_symbol_table();
    symbols.init_name_fast();
    H2V_ANNOTATION_GEN generator{graph, annotations};
    for (int index = 0; index < document.mux_descriptions_size(); ++index) {
        // The index also counts descriptions that are skipped, so it stays valid as a position in
        // the document.
        generator.apply_mux_description(symbols, index, document.mux_descriptions(index));
    }
}
