#include "vek/vek_mux_descriptions.h"

#include <iostream>
#include <map>

#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"
#include "util/util_protobuf.h"

namespace {

using PB::MUX_DESCRIPTION;

constexpr int WIRE_LENGTHS[] = {2, 3, 4, 10, 16, 24, 32};

void add_to_tlblocks(UTIL::ITLBLOCKS_BUILDER& tlblocks, UTIL::MODULE_INDEX module, const PB::ZORD_MODULE& record,
                     UTIL::SYMBOL_TABLE& symbols) {
    tlblocks.add_mux_module(module, record.mux_index());
    for (const PB::ZORD_MODULE_SUBPATH& subpath : record.subpaths()) {
        UTIL::SUBPATH names;
        for (const std::string& name : subpath.name()) names.push_back(symbols.add(name));
        tlblocks.add_subpath(module, names);
    }
    for (const PB::ZORD_MODULE_SETTINGS& path : record.settings()) {
        UTIL::PATH_SETTINGS settings;
        for (const PB::ZORD_MODULE_SETTING& setting : path.setting()) {
            settings.emplace_back(setting.subpath_index(), symbols.add(setting.value()));
        }
        tlblocks.add_settings(module, path.path_index(), settings);
    }
}

void fill_unknown_mux(MUX_DESCRIPTION* mux) {
    mux->set_is_template(false);
    mux->set_name("<UNKNOWN_MUX>");
}

void add_unknown_mux(PB::MUX_DESCRIPTIONS& descriptions) {
    std::cout << "Unknown description for mux_index = " << descriptions.mux_descriptions_size() << std::endl;
    fill_unknown_mux(descriptions.add_mux_descriptions());
}

// Each unused index below the highest gets a description, and all go to the database in one record. One damaged
// number could ask for billions of them, for a database that could never be stored.
void check_unused_fit_a_record(const std::map<int32_t, const H2V_IMODULE*>& by_mux_index) {
    if (by_mux_index.empty()) return;
    const auto& [highest, module] = *by_mux_index.rbegin();
    const auto n_unused = static_cast<size_t>(highest) + 1 - by_mux_index.size();
    PB::MUX_DESCRIPTIONS one;
    fill_unknown_mux(one.add_mux_descriptions());
    if (n_unused > UTIL::MAX_RECORD_BYTES / one.ByteSizeLong()) {
        TRN_FAIL("The mux_index %d of module %s leaves %u indexes unused, more than a database can store", highest,
                 module->get_name().str(), n_unused);
    }
}

}  // namespace

void vek_build_gid_types(UTIL::SYMBOL_TABLE* rtl_symbols, UTIL::GLOBAL_GID_TYPES& types) {
    const auto add = [&](int type, int length) {
        types.emplace_back(rtl_symbols->add(MUX_DESCRIPTION::MUXTYPE_Name(type)), length);
    };
    for (int type = MUX_DESCRIPTION::LL; type <= MUX_DESCRIPTION::MUXTYPE_MAX; ++type) {
        add(type, UTIL::IGID_TYPE::LENGTH_INVALID);
    }
    for (const int type : {MUX_DESCRIPTION::H, MUX_DESCRIPTION::V}) {
        for (const int length : WIRE_LENGTHS) add(type, length);
    }
}

PB::MUX_DESCRIPTIONS vek_build_mux_descriptions(const H2V_IGRAPH* rtl_graph, H2V_IANNSS* rtl_annss,
                                                VEK::ITRANSLATE_BUILDER* translate) {
    H2V_ZORD_VIEW& zord = rtl_annss->get_zord();
    std::map<int32_t, const H2V_IMODULE*> by_mux_index;
    for (const H2V_IMODULE* module : modules(rtl_graph)) {
        const PB::ZORD_MODULE& record = zord.get(module);
        if (!is_prim_mux(record)) continue;
        if (!record.has_mux_index()) {
            TRN_FAIL("Mux module %s has no mux_index: a PRIM_MUX must name its mux description",
                     module->get_name().str());
        }
        if (const auto mux_index = static_cast<int32_t>(record.mux_index()); mux_index >= 0) {
            by_mux_index.try_emplace(mux_index, module);
        }
        if (translate != nullptr) {
            add_to_tlblocks(*translate->get_tlblocks_builder(), module->get_index(), record,
                            *rtl_graph->get_symbol_table());
        }
    }

    check_unused_fit_a_record(by_mux_index);
    PB::MUX_DESCRIPTIONS descriptions;
    for (const auto& [mux_index, module] : by_mux_index) {
        while (descriptions.mux_descriptions_size() < mux_index) add_unknown_mux(descriptions);
        MUX_DESCRIPTION& mux = *descriptions.add_mux_descriptions();
        mux.set_name(module->get_name().str());
        vek_fill_mux_description(mux, zord.get(module));
    }
    return descriptions;
}

void vek_fill_mux_description(MUX_DESCRIPTION& mux, const PB::ZORD_MODULE& module) {
    TRN_CHECK(mux.mux_ipaths_size() == 0);
    mux.set_is_template(module.mux_desc().is_template());
    for (const PB::ZORD_MODULE_PATH& path : module.paths()) {
        PB::MUX_DESCRIPTION_IPATH* ipath = mux.add_mux_ipaths();
        ipath->set_in(path.in());
        ipath->set_out(path.out());
    }
}

void vek_fill_mux_description(MUX_DESCRIPTION& mux, const PB::ZORD_MODULE& module, const PB::ZORD_INSTANCE& instance) {
    vek_fill_mux_description(mux, module);
    mux.set_is_template(instance.mux_desc().is_template());
}
