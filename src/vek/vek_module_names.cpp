/*
 * Compares the modules of a routing graph with the entries that a hierarchy finds under their
 * names, and fails where a repeated name leads to an unsuitable entry. The modules in use are
 * collected first, and each is then compared by port count, instance count and the names of its
 * instances' masters. With a translate database, the RTL check is stricter about ports and mux
 * indexes. The hybrid check takes a module's instances from its BLC block or its match where it
 * has one, and then goes through the modules inside the blocks.
 */
#include "vek/vek_module_names.h"

#include <algorithm>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"
#include "vek/vek_full_traverse.h"
#include "vek/vek_match.h"

namespace {

using MODULES = std::vector<const H2V_IMODULE*>;

/// The roots and all modules below them, each once.
MODULES modules_below(const MODULES& roots) {
    MODULES found;
    absl::flat_hash_set<const H2V_IMODULE*> seen;
    const auto add = [&](const H2V_IMODULE* module) {
        if (seen.insert(module).second) found.push_back(module);
    };
    std::for_each(roots.begin(), roots.end(), add);
    // `found` is both the result and the queue, and it grows while the loop runs. It is read by
    // index because push_back may move the elements, which would invalidate iterators. A top
    // module with A and B, where A holds C, gives top, A, B, C.
    for (size_t next = 0; next < found.size(); ++next) {
        for (const H2V_IINSTANCE* instance : instances(found[next])) add(instance->get_module());
    }
    return found;
}

/// Whether the hierarchy has, under the name of `module`, room for its ports and for the instances of `body`.
bool is_numbered_right(const UTIL::IHIERARCHY& hierarchy, const H2V_IMODULE* module, const H2V_IMODULE* body) {
    const UTIL::MODULE_INDEX index = hierarchy.get_module_index(module->get_name());
    if (index == UTIL::MODULE_INDEX_INVALID) return false;
    const UTIL::IHIERARCHY::IMODULE& numbered = hierarchy.get_modules()->get_module(static_cast<int>(index));
    const auto has_its_master = [&](const H2V_IINSTANCE* instance) {
        const UTIL::IHIERARCHY::IINSTANCE& counterpart = numbered.get_instance(static_cast<int>(instance->get_index()));
        return counterpart.get_module_name() == instance->get_module()->get_name();
    };
    const auto all = instances(body);
    // The counts come first, so that instances are looked up by index only once both sides have
    // equally many.
    return numbered.get_n_ports() == static_cast<int>(module->get_num_ports()) &&
           numbered.get_n_instances() == static_cast<int>(body->get_num_instances()) &&
           std::all_of(all.begin(), all.end(), has_its_master);
}

/// Whether a translate database holds nothing about the module but its ports.
bool is_plain_leaf(const H2V_IMODULE* module, const PB::ZORD_MODULE& record) {
    return module->get_num_instances() == 0 && !is_prim_mux(record) && !is_top_level_ip(record);
}

bool has_same_ports(const H2V_IMODULE* module, const H2V_IMODULE* other) {
    const auto all = ports(module);
    return std::all_of(all.begin(), all.end(), [&](const H2V_IPORT* port) {
        // Relies on equal port counts, which the caller has checked through is_numbered_right
        // before it comes here.
        const H2V_IPORT* counterpart = other->get_port(static_cast<int>(port->get_index()));
        return port->get_name() == counterpart->get_name() && port->get_direction() == counterpart->get_direction();
    });
}

[[noreturn]] void fail_on_repeated_name(const char* graph, const H2V_IMODULE* module) {
    TRN_FAIL("The %s graph has several modules called %s, and module %u would be taken for another of them", graph,
             module->get_name().str(), module->get_index());
}

}  // namespace

void vek_check_rtl_module_names(const VEK_BUILD& build, const UTIL::IHIERARCHY& rtl_hierarchy, bool has_translate) {
    H2V_ZORD_VIEW& zord = build.rtl_annss->get_zord();
    // An index from the hierarchy is used in the RTL graph, so the hierarchy must number its
    // modules as the graph does.
    const auto first_of_its_name = [&](const H2V_IMODULE* module) {
        return build.rtl_graph->get_module(static_cast<int>(rtl_hierarchy.get_module_index(module->get_name())));
    };

    for (const H2V_IMODULE* module : modules_below({build.rtl_graph->get_top_module()})) {
        const H2V_IMODULE* first = first_of_its_name(module);
        if (first == module) continue;
        // A namesake of the same layout gets the right node numbers, which is enough without a
        // translate database.
        if (!is_numbered_right(rtl_hierarchy, module, module)) fail_on_repeated_name("RTL", module);
        if (!has_translate) continue;
        const bool are_plain = is_plain_leaf(module, zord.get(module)) && is_plain_leaf(first, zord.get(first));
        if (!are_plain || !has_same_ports(module, first)) fail_on_repeated_name("RTL", module);
    }
    if (!has_translate) return;

    // Used or not, a mux lends its paths to its name unless a mux of a lower index has done so.
    for (const H2V_IMODULE* module : modules(build.rtl_graph)) {
        const PB::ZORD_MODULE& record = zord.get(module);
        const PB::ZORD_MODULE& first = zord.get(first_of_its_name(module));
        // If the first module of the name is a mux with index 7, a later one with 5 fails, and one
        // with 7 or 9 passes. If the first is no mux, a later mux fails whatever its index.
        if (is_prim_mux(record) && (!is_prim_mux(first) || record.mux_index() < first.mux_index())) {
            fail_on_repeated_name("RTL", module);
        }
    }
}

void vek_check_hybrid_module_names(const VEK_BUILD& build, const UTIL::IHIERARCHY& hybrid_hierarchy) {
    const VEK_BLOCK_MAP blocks = vek_map_blocks(build.rtl_graph, build.rtl_annss->get_zord(), build.blc_graph);

    MODULES parts;
    for (const H2V_IMODULE* module : modules_below({build.rtl_graph->get_top_module()})) {
        if (!blocks.contains(module)) {
            const H2V_IMODULE* match = build.match->get_match(module);
            // The ports are those of the RTL module in either case, but the instances come from
            // its match if it has one.
            if (is_numbered_right(hybrid_hierarchy, module, match != nullptr ? match : module)) continue;
            fail_on_repeated_name("RTL", module);
        }

        // The walk refuses a block that has none.
        const H2V_IMODULE* block = blocks.at(module);
        if (block == nullptr) continue;
        if (!is_numbered_right(hybrid_hierarchy, module, block)) {
            TRN_FAIL("The first BLC module called %s is not the one that has the logical names of block %s",
                     block->get_name().str(), module->get_name().str());
        }
        // Only the masters of its instances go on, since the block itself is numbered under the
        // RTL module's name, with that module's ports.
        for (const H2V_IINSTANCE* instance : instances(block)) parts.push_back(instance->get_module());
    }

    for (const H2V_IMODULE* part : modules_below(parts)) {
        if (!is_numbered_right(hybrid_hierarchy, part, part)) fail_on_repeated_name("BLC", part);
    }
}
