#include "vek/vek_mux_descriptions.h"

#include <iostream>
#include <map>

#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

namespace {

using PB::MUX_DESCRIPTION;

constexpr int WIRE_LENGTHS[] = {2, 3, 4, 10, 16, 24, 32};

// Every unused index costs a description and a line of output, so one damaged number must not ask for billions.
constexpr int64_t MAX_UNUSED_MUX_INDEXES = 65536;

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

void add_unknown_mux(PB::MUX_DESCRIPTIONS& descriptions) {
    std::cout << "Unknown description for mux_index = " << descriptions.mux_descriptions_size() << std::endl;
    MUX_DESCRIPTION* mux = descriptions.add_mux_descriptions();
    mux->set_is_template(false);
    mux->set_name("<UNKNOWN_MUX>");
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

    PB::MUX_DESCRIPTIONS descriptions;
    int64_t n_used = 0;
    for (const auto& [mux_index, module] : by_mux_index) {
        if (mux_index - n_used++ > MAX_UNUSED_MUX_INDEXES) {
            TRN_FAIL("The mux_index %d of module %s leaves more than %d indexes unused", mux_index,
                     module->get_name().str(), MAX_UNUSED_MUX_INDEXES);
        }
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
