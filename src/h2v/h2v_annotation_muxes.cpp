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

void describe_instances(H2V_ZORD_VIEW& zord, const H2V_IMODULE* mux) {
    for (const H2V_IINSTANCE* instance : references(mux)) {
        PB::ZORD_MODULE_MUX_DESC& desc = *zord.get(instance).mutable_mux_desc();
        desc.Clear();
        desc.set_is_template(false);
        mux_desc_from_instance_name(instance->get_name().str(), desc);
    }
}

void append_paths(H2V_ZORD_VIEW& zord, const UTIL::SYMBOL_TABLE& symbols, const H2V_IMODULE* mux,
                  const PB::MUX_DESCRIPTION& description) {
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
    // A path that lacks a port stays until the settings are in, since they know paths by their position.
    for (const PB::MUX_DESCRIPTION_PATH& path : description.mux_paths()) {
        PB::ZORD_MODULE_PATH& added = *zord.get(mux).add_paths();
        if (const H2V_IPORT* in = mark_primary_port("input", path.in())) added.set_in(in->get_index());
        if (const H2V_IPORT* out = mark_primary_port("output", path.out())) added.set_out(out->get_index());
        added.set_is_hipi_path(path.is_hipi_path());
    }
}

void append_settings(PB::ZORD_MODULE& record, const PB::MUX_DESCRIPTION& description) {
    for (const PB::MUX_DESCRIPTION_SUBPATH& subpath : description.subpaths()) {
        *record.add_subpaths()->mutable_name() = subpath.name();
    }
    for (const PB::MUX_DESCRIPTION_SETTINGS& settings : description.settings()) {
        PB::ZORD_MODULE_SETTINGS& added = *record.add_settings();
        added.set_path_index(settings.path_index());
        for (const PB::MUX_DESCRIPTION_SETTING& setting : settings.setting()) {
            PB::ZORD_MODULE_SETTING& copy = *added.add_setting();
            copy.set_subpath_index(setting.subpath_index());
            copy.set_value(setting.value());
        }
    }
}

/// A missing end would be read as port 0. The settings of such a path go with it; the others go on naming their paths.
void drop_incomplete_paths(PB::ZORD_MODULE& mux) {
    const auto is_incomplete = [](const PB::ZORD_MODULE_PATH& path) { return !path.has_in() || !path.has_out(); };
    std::vector<uint32_t> dropped;
    for (int index = 0; index < mux.paths_size(); ++index) {
        if (is_incomplete(mux.paths(index))) dropped.push_back(index);
    }
    if (dropped.empty()) return;

    auto& paths = *mux.mutable_paths();
    paths.erase(std::remove_if(paths.begin(), paths.end(), is_incomplete), paths.end());

    const auto selects_dropped_path = [&](const PB::ZORD_MODULE_SETTINGS& selection) {
        return std::binary_search(dropped.begin(), dropped.end(), selection.path_index());
    };
    auto& settings = *mux.mutable_settings();
    settings.erase(std::remove_if(settings.begin(), settings.end(), selects_dropped_path), settings.end());
    for (PB::ZORD_MODULE_SETTINGS& selection : settings) {
        const auto n_before =
            std::lower_bound(dropped.begin(), dropped.end(), selection.path_index()) - dropped.begin();
        selection.set_path_index(selection.path_index() - static_cast<uint32_t>(n_before));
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
    record.set_level(PB::ZORD_MODULE::PRIM_MUX);
    record.set_mux_index(index);
    if (description.is_template()) {
        *record.mutable_mux_desc() = h2v_mux_desc_from_params(description);
    } else {
        record.clear_mux_desc();
        record.mutable_mux_desc()->set_is_template(false);
        describe_instances(zord, mux);
    }
    append_paths(zord, symbols, mux, description);
    append_settings(record, description);
    drop_incomplete_paths(record);
}

void h2v_apply_mux_descriptions(H2V_IGRAPH* graph, H2V_IANNSS* annotations, const PB::MUX_DESCRIPTIONS& document) {
    UTIL::SYMBOL_TABLE& symbols = *graph->get_symbol_table();
    symbols.init_name_fast();
    H2V_ANNOTATION_GEN generator{graph, annotations};
    for (int index = 0; index < document.mux_descriptions_size(); ++index) {
        generator.apply_mux_description(symbols, index, document.mux_descriptions(index));
    }
}
