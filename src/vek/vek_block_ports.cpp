#include "vek/vek_block_ports.h"

#include <tuple>

#include <absl/container/flat_hash_map.h>

#include <trnvek/pb/gid.pb.h>

#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

namespace {

using PB::MUX_DESCRIPTION;

/// What tells the GIDs of a block's ports in one cell apart: the class, the type of a core element, and the index.
using GID_KEY = std::tuple<int, int, int32_t>;

GID_KEY gid_key(const H2V_IPORT* port, const PB::ZORD_APORT& annotation) {
    switch (annotation.re_name()) {
        case MUX_DESCRIPTION::ATOM_INPUT:
        case MUX_DESCRIPTION::ATOM_OUTPUT:
            return {port->is_input() ? PB::GID_TYPE::INPUT : PB::GID_TYPE::OUTPUT, 0, annotation.re_index()};
        case MUX_DESCRIPTION::BLOCK_PORT:
        case MUX_DESCRIPTION::BLC_INTERNAL_RE: return {PB::GID_TYPE::RE, 0, annotation.re_index()};
        default: return {PB::GID_TYPE::GLOBAL, annotation.re_name(), annotation.re_index()};
    }
}

}  // namespace

void vek_check_block_ports(const H2V_IGRAPH* rtl_graph, H2V_ZORD_VIEW& rtl_zord) {
    absl::flat_hash_map<GID_KEY, const H2V_IPORT*> numbered;
    for (const H2V_IMODULE* module : modules(rtl_graph)) {
        const PB::ZORD_MODULE& record = rtl_zord.get(module);
        if (!is_top_level_ip(record) || record.is_routing()) continue;
        numbered.clear();
        for (const H2V_IPORT* port : ports(module)) {
            const PB::ZORD_APORT& annotation = rtl_zord.get(port);
            // An inserted element takes the next free index of its cell instead.
            if (!is_routing_element(annotation) || annotation.is_inserted_re()) continue;
            const auto [first, is_new] = numbered.try_emplace(gid_key(port, annotation), port);
            if (is_new) continue;
            TRN_FAIL("Ports %s and %s of block %s both have re_index %d: their routing nodes would share one GID",
                     first->second->get_name().str(), port->get_name().str(), module->get_name().str(),
                     annotation.re_index());
        }
    }
}
