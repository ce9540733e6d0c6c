/*
 * Turns protobuf records of the RTL graph into what the host's builders take: core wire types, mux
 * descriptions by index, and the subpaths and settings of the TL blocks. One pass over the modules
 * keeps the first description of each index and, if there is a translate builder, hands every mux
 * module on to its TL blocks. The gaps between the indexes can be counted and reported only after
 * that pass, when the highest index is known.
 */
#include "vek/vek_mux_descriptions.h"

#include <iostream>

#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"
#include "util/util_protobuf.h"

namespace {

using PB::MUX_DESCRIPTION;

constexpr int WIRE_LENGTHS[] = {2, 3, 4, 10, 16, 24, 32};

void add_to_tlblocks(UTIL::ITLBLOCKS_BUILDER& tlblocks, UTIL::MODULE_INDEX module, const PB::ZORD_MODULE& record,
                     UTIL::SYMBOL_TABLE& symbols) {
    // Subpaths are added in the order of the record, and settings pass their subpath_index on
    // unchanged, so reordering the subpaths here would make the settings point at the wrong ones.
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

// Each unused index below the highest is stored as a description, and all go to the database in one record. One
// damaged number could ask for billions of them, for a database that could never be stored.
void check_unused_fit_a_record(const UTIL::MUX_DESCRIPTION_MAP& descriptions) {
    if (descriptions.empty()) return;
    const auto& [highest, mux] = *descriptions.rbegin();
    // Indexes 0, 2 and 5 give 5 + 1 - 3 = 3 unused ones. No negative index enters the map, so the
    // count can't fall below zero, and widening before the addition keeps the highest index from
    // overflowing.
    const auto n_unused = static_cast<size_t>(highest) + 1 - descriptions.size();
    PB::MUX_DESCRIPTIONS one;
    *one.add_mux_descriptions() = util_unknown_mux();
    // `one` is a whole record with a single entry, so its size includes the tag and length that
    // each entry costs. Dividing the limit avoids a product that could overflow.
    if (n_unused > UTIL::MAX_RECORD_BYTES / one.ByteSizeLong()) {
        TRN_FAIL("The mux_index %d of module %s leaves %u indexes unused, more than a database can store", highest,
                 mux.name(), n_unused);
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
    // These follow the types without a length: first H in each of the seven lengths, then V,
    // fourteen entries in all.
    for (const int type : {MUX_DESCRIPTION::H, MUX_DESCRIPTION::V}) {
        for (const int length : WIRE_LENGTHS) add(type, length);
    }
}

UTIL::MUX_DESCRIPTION_MAP vek_build_mux_descriptions(const H2V_IGRAPH* rtl_graph, H2V_IANNSS* rtl_annss,
                                                     VEK::ITRANSLATE_BUILDER* translate) {
    H2V_ZORD_VIEW& zord = rtl_annss->get_zord();
    UTIL::MUX_DESCRIPTION_MAP descriptions;
    for (const H2V_IMODULE* module : modules(rtl_graph)) {
        const PB::ZORD_MODULE& record = zord.get(module);
        if (!is_prim_mux(record)) continue;
        if (!record.has_mux_index()) {
            TRN_FAIL("Mux module %s has no mux_index: a PRIM_MUX must name its mux description",
                     module->get_name().str());
        }
        // A mux with a negative index gets no description, but is still passed to the TL blocks
        // below.
        if (const auto mux_index = static_cast<int32_t>(record.mux_index()); mux_index >= 0) {
            if (auto [entry, added] = descriptions.try_emplace(static_cast<UTIL::MUX_INDEX>(mux_index)); added) {
                entry->second.set_name(module->get_name().str());
                vek_fill_mux_description(entry->second, record);
            }
        }
        if (translate != nullptr) {
            add_to_tlblocks(*translate->get_tlblocks_builder(), module->get_index(), record,
                            *rtl_graph->get_symbol_table());
        }
    }

    // Has to precede the loop below, which prints a line for each unused index.
    check_unused_fit_a_record(descriptions);
    UTIL::MUX_INDEX next = 0;
    for (const auto& entry : descriptions) {
        // Indexes 0, 2 and 5 print lines for 1, 3 and 4, which relies on the map's ascending
        // order.
        for (; next < entry.first; ++next) std::cout << "Unknown description for mux_index = " << next << '\n';
        next = entry.first + 1;
    }
    std::cout << std::flush;
    return descriptions;
}

void vek_fill_mux_description(MUX_DESCRIPTION& mux, const PB::ZORD_MODULE& module) {
    // Paths are appended, so a description that was already filled would end up with both sets.
    TRN_CHECK(mux.mux_ipaths_size() == 0);
    mux.set_is_template(module.mux_desc().is_template());
    for (const PB::ZORD_MODULE_PATH& path : module.paths()) {
        PB::MUX_DESCRIPTION_IPATH* ipath = mux.add_mux_ipaths();
        ipath->set_in(path.in());
        ipath->set_out(path.out());
    }
}

void vek_fill_mux_description(MUX_DESCRIPTION& mux, const PB::ZORD_MODULE& module, const PB::ZORD_INSTANCE& instance) {
    // This call also sets is_template from the module, so the instance's value must be written
    // after it.
    vek_fill_mux_description(mux, module);
    mux.set_is_template(instance.mux_desc().is_template());
}
