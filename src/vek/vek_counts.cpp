/*
 * Counts how often each module occurs in the unfolded hierarchy, and from that the hipi muxes and
 * the nodes of a build. The graph holds a module once however many instances refer to it, so
 * counts pass from parents to children in the order that vek_modules_top_down gives. The other
 * functions test or add up the resulting counts, which are indexed by module index.
 */
#include "vek/vek_counts.h"

#include <algorithm>
#include <string>

#include <absl/container/flat_hash_map.h>

#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

std::vector<H2V_IMODULE*> vek_modules_top_down(const H2V_IGRAPH* graph) {
    std::vector<H2V_IMODULE*> order;
    std::vector<uint32_t> references_left;
    for (H2V_IMODULE* module : modules(graph)) {
        references_left.push_back(module->get_num_references());
        if (references_left.back() == 0) order.push_back(module);
    }
    // The list is both result and queue and grows during the loop, so it is walked by index, as
    // push_back may invalidate iterators. A module joins when its last reference is used up: one
    // with two instances goes from 2 to 1 to 0 and joins once.
    for (size_t next = 0; next < order.size(); ++next) {
        for (const H2V_IINSTANCE* instance : instances(order[next])) {
            if (--references_left[instance->get_module()->get_index()] == 0) order.push_back(instance->get_module());
        }
    }
    for (const H2V_IMODULE* module : modules(graph)) {
        // A module on a cycle never gets to zero, and neither does one below it.
        if (references_left[module->get_index()] == 0) continue;
        TRN_FAIL("Module %s contains itself, or lies in a module that does", module->get_name().str());
    }
    return order;
}

std::vector<uint32_t> vek_count_occurrences(const H2V_IGRAPH* graph) {
    std::vector<uint32_t> counts(graph->get_num_modules());
    for (const H2V_IMODULE* module : vek_modules_top_down(graph)) {
        uint64_t count = module->get_num_references() == 0 ? 1 : 0;
        // The order makes the parents' counts final by now. With two A in the top module and three
        // B in A, A gets 2 and B gets 2 + 2 + 2 = 6. The sum has 64 bits, so that it can be capped
        // below instead of wrapping.
        for (const H2V_IINSTANCE* instance : references(module)) count += counts[instance->get_parent()->get_index()];
        counts[module->get_index()] = static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
    }
    return counts;
}

uint32_t vek_count_occurrences(const H2V_IMODULE* module) {
    return vek_count_occurrences(module->get_graph())[module->get_index()];
}

std::vector<bool> vek_repeating_modules(const VEK_BUILD& build) {
    std::vector<bool> repeats;
    for (const uint32_t occurrences : vek_count_occurrences(build.rtl_graph)) {
        repeats.push_back(occurrences > 1 && !build.no_cache);
    }
    return repeats;
}

uint32_t vek_count_hipi_mux_occurrences(const VEK_BUILD& build) {
    const std::vector<uint32_t> occurrences = vek_count_occurrences(build.rtl_graph);
    uint32_t count = 0;
    for (const H2V_IMODULE* module : modules(build.rtl_graph)) {
        const PB::ZORD_MODULE& record = build.rtl_annss->get_zord().get(module);
        if (is_prim_mux(record) && record.mux_desc().has_hipi_mux_type()) count += occurrences[module->get_index()];
    }
    return count;
}

uint32_t vek_count_nodes(const VEK_BUILD& build) {
    uint32_t count = 0;
    absl::flat_hash_map<std::string, uint32_t> block_occurrences;
    const std::vector<uint32_t> rtl_occurrences = vek_count_occurrences(build.rtl_graph);
    for (const H2V_IMODULE* module : modules(build.rtl_graph)) {
        const PB::ZORD_MODULE& record = build.rtl_annss->get_zord().get(module);
        const uint32_t occurrences = rtl_occurrences[module->get_index()];
        if (is_prim_mux(record) && !record.mux_desc().is_first_stage()) count += occurrences;
        if (is_top_level_ip(record))
            block_occurrences[h2v_block_name(record, H2V_DASH::AS_IMPLEMENTATION)] = occurrences;
    }

    const std::vector<uint32_t> blc_occurrences = vek_count_occurrences(build.blc_graph);
    for (const H2V_IMODULE* module : modules(build.blc_graph)) {
        if (module->get_num_references() != 0) {
            count += module->get_num_ports() * blc_occurrences[module->get_index()];
            continue;
        }
        // A BLC module without references counts as often as the RTL block of its name: 5 ports
        // and 3 occurrences add 15.
        const auto block = block_occurrences.find(module->get_name().str());
        TRN_CHECK_TEXT(block != block_occurrences.end(), "m_blc_ref_count.count(m->get_name().str())");
        count += module->get_num_ports() * block->second;
    }
    return count;
}
