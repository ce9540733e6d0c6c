#include "h2v/h2v_zord.h"

#include <algorithm>
#include <vector>

std::string h2v_blc_module_name(const PB::ZORD_MODULE& block) {
    const std::string name = NS_SYMBOL::SYM(block.logical_name()).str();
    const std::string implementation = NS_SYMBOL::SYM(block.logical_impl()).str();
    return implementation == "DEFAULT" ? name : name + "__" + implementation;
}

void h2v_drop_incomplete_paths(PB::ZORD_MODULE& mux) {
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
