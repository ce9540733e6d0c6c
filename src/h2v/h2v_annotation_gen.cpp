/*
 * Fills the annotation records of a BLC graph from BLC data and carries the results over to the
 * matching blocks of an RTL graph. Names, routing elements and instance positions go into the BLC
 * records first, then a walk over that graph computes sizes, and then each top-level IP is paired
 * with its BLC block to exchange sizes and port names. The mux file comes last. The steps share
 * the records of the two annotation sets, so a later step sees what an earlier one stored. Steps
 * whose graph is null do nothing.
 */
#include <fstream>
#include <iostream>
#include <utility>

#include <trnvek/h2v_annotation_gen.h>

#include "h2v/h2v_graph_traverse.h"
#include "h2v/h2v_names.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

namespace {

/// One bit of a logical port.
struct LOGICAL_BIT {
    std::string name;
    bool route_normal;
    int32_t re_index;
};

// A port of width 1 keeps its plain name, while a wider one gets a name for each bit. The bits of
// a port have consecutive element indexes: with m_re_index 8, bit 2 gets 10.
LOGICAL_BIT bit_of(const std::string& port, const BLC_PORT_INFO& info, int32_t bit) {
    return {info.m_width == 1 ? port : h2v_bit_name(port, bit), info.m_route_normal, info.m_re_index + bit};
}

// Each graph has its own table, so a name must be added through a module of the graph whose record
// will hold it.
UTIL::SYMBOL_TABLE& symbols_of(const H2V_IMODULE* module) {
    return *module->get_graph()->get_symbol_table();
}

/// Null if there is no entry.
const BLC_MODULE_DATA* find_data(const BLC_DATA* blc_data, const H2V_IMODULE* module) {
    TRN_CHECK_NOT_NULL(blc_data);
    const auto found = blc_data->find(module->get_name());
    return found != blc_data->end() ? &found->second : nullptr;
}

// For callers that cannot go on without an entry, so a missing one is a failure here and not a
// null result.
const BLC_MODULE_DATA& data_of(const BLC_DATA* blc_data, const H2V_IMODULE* module) {
    const BLC_MODULE_DATA* data = find_data(blc_data, module);
    if (data == nullptr) TRN_FAIL("module %s is not processed by BLC_DATA", module->get_name().str());
    return *data;
}

/// Gives the bit's port of the BLC module its logical name and route type, and returns it.
const H2V_IPORT* annotate_blc_port(H2V_ZORD_VIEW& zord, const H2V_IMODULE* module, const LOGICAL_BIT& bit) {
    const H2V_IPORT* port = h2v_find_port(module, bit.name);
    if (port == nullptr) TRN_FAIL("port %s on block %s is not defined by BLC", bit.name, module->get_name().str());
    PB::ZORD_APORT& record = zord.get(port);
    record.set_is_route_type_normal(bit.route_normal);
    symbols_of(module).add_pb(record.mutable_logical_name(), bit.name);
    return port;
}

void make_routing_element(PB::ZORD_APORT& port, PB::MUX_DESCRIPTION_MUXTYPE type, int32_t index) {
    port.set_re_name(type);
    port.set_re_index(index);
}

// The order of the tests decides. A module with instances yields BLOCK_PORT even if its data calls
// it a mux, and the direction of the port counts only for a leaf that is not a mux.
PB::MUX_DESCRIPTION_MUXTYPE element_type_of(const H2V_IPORT* port, const BLC_MODULE_DATA& data) {
    if (port->get_parent()->get_num_instances() != 0) return PB::MUX_DESCRIPTION::BLOCK_PORT;
    if (data.m_is_mux) return PB::MUX_DESCRIPTION::BLC_INTERNAL_RE;
    if (port->is_input()) return PB::MUX_DESCRIPTION::ATOM_INPUT;
    if (port->is_output()) return PB::MUX_DESCRIPTION::ATOM_OUTPUT;
    TRN_FAIL("BIDIR port is not allowed on atoms! (%s:%s)", port->get_parent()->get_name().str(),
             port->get_name().str());
}

void annotate_inner_ports(H2V_ZORD_VIEW& zord, const H2V_IMODULE* module, const BLC_MODULE_DATA& data) {
    for (const auto& [name, info] : data.m_ports) {
        for (int32_t index = 0; index < info.m_width; ++index) {
            const LOGICAL_BIT bit = bit_of(name, info, index);
            const H2V_IPORT* port = annotate_blc_port(zord, module, bit);
            // Such a bit keeps the name and route type that it has just been given, but gets no
            // routing element.
            if (!bit.route_normal) continue;
            make_routing_element(zord.get(port), element_type_of(port, data), bit.re_index);
            // Only bit 0 can show that the index is unset, since later bits have their offset
            // added to it. The loop starts with bit 0 and the route type is the same for the whole
            // port, so the test is reached in time.
            if (bit.re_index == BLC_PORT_INFO::NO_RE_INDEX) {
                TRN_FAIL("RE index on port %s of module %s is unset!", bit.name, module->get_name().str());
            }
        }
    }
}

/// A top-level IP block of the RTL graph and its block in the BLC graph.
class BLOCK_PAIR {
public:
    BLOCK_PAIR(H2V_ZORD_VIEW& rtl, const H2V_IMODULE* ip, H2V_ZORD_VIEW& blc, const H2V_IMODULE* block)
        : m_rtl(rtl), m_ip(ip), m_blc(blc), m_block(block), m_key(block->get_name().str()) {}

    /// Only the RTL side knows the physical size, and only the BLC side that on the grid.
    void exchange_sizes() {
        PB::ZORD_MODULE& ip = m_rtl.get(m_ip);
        PB::ZORD_MODULE& block = m_blc.get(m_block);
        // The level goes the same way as the physical size and replaces the one that the BLC
        // record had.
        block.set_level(ip.level());
        block.set_phys_height(ip.phys_height());
        block.set_phys_width(ip.phys_width());
        ip.set_wpo_height(block.wpo_height());
        ip.set_wpo_width(block.wpo_width());
    }

    // A single bit is paired with the whole name of its one zrd port, without a bit number, so the
    // range's first bit and bit count play no part. Other widths go through pair_bus.
    void pair_port(const std::string& name, const BLC_PORT_INFO& info) {
        if (info.m_width != 1) return pair_bus(name, info);
        if (info.m_zrd_ports.size() != 1) {
            TRN_FAIL("top-level port %s on module %s does not have a zrd_port_name!", name, m_key);
        }
        pair_bit(bit_of(name, info, 0), info.m_zrd_ports.front().m_name);
    }

private:
    // Numbers the logical bits straight through the ranges in their order. With the ranges "a"
    // from bit 4 with 2 bits and "b" from bit 0 with 1 bit, logical bits 0 and 1 go to bits 4 and
    // 5 of "a", and logical bit 2 goes to bit 0 of "b".
    void pair_bus(const std::string& name, const BLC_PORT_INFO& p_info) {
        TRN_CHECK(p_info.m_zrd_ports.size() > 0);
        int32_t n_paired = 0;
        for (const BLC_PORT_INFO::ZRD_PORT& range : p_info.m_zrd_ports) {
            for (int64_t offset = 0; offset < range.m_n_bits; ++offset) {
                pair_bit(bit_of(name, p_info, n_paired++), h2v_bit_name(range.m_name, range.m_first_bit + offset));
            }
        }
        // Ranges with too few bits come to light here. With too many, a surplus bit may have
        // failed before this in annotate_blc_port, for want of a BLC port of that name.
        if (n_paired != p_info.m_width) {
            TRN_FAIL(
                "Mismatche between zrd port bus width and logical port bus with. "
                "Logical port name is %s, module name is %s.",
                name, m_key);
        }
    }

    void pair_bit(const LOGICAL_BIT& bit, const std::string& rtl_name) {
        const H2V_IPORT* rtl_port = m_ip->lookup_port(symbols_of(m_ip).add(rtl_name));
        // This comes before the BLC port is touched, so a bit without an RTL port leaves both
        // sides without a name and an element. The remaining bits are still paired.
        if (rtl_port == nullptr) return report_missing_port(rtl_name);
        const H2V_IPORT* blc_port = annotate_blc_port(m_blc, m_block, bit);

        PB::ZORD_APORT& record = m_rtl.get(rtl_port);
        // The logical name doubles as the mark that the port is taken. Pairing the same
        // annotations a second time would therefore fail here too.
        if (record.has_logical_name()) {
            TRN_FAIL("More than one logical port maps to ZRD port %s on moulde %s!", rtl_name, m_ip->get_name().str());
        }
        symbols_of(m_ip).add_pb(record.mutable_logical_name(), bit.name);
        record.set_is_route_type_normal(bit.route_normal);
        if (!bit.route_normal) return;

        if (bit.re_index == BLC_PORT_INFO::NO_RE_INDEX) {
            TRN_FAIL("RE index on port %s of module %s was not set!", bit.name, m_key);
        }
        // Both sides get the same type and index, so that the two ports can be recognized as the
        // same routing element.
        make_routing_element(record, PB::MUX_DESCRIPTION::BLOCK_PORT, bit.re_index);
        make_routing_element(m_blc.get(blc_port), PB::MUX_DESCRIPTION::BLOCK_PORT, bit.re_index);
    }

    void report_missing_port(const std::string& rtl_name) {
        std::cout << "Critical Warning: top-level zrd_port " << rtl_name << " on module " << m_key
                  << " specified in BLC can not be found in RTL!\n";
        // Each missing port gets its line on standard output, but standard error gets one message
        // for the pair. The exchange returns the old value, which is false only on the first call.
        if (std::exchange(m_mismatch_reported, true)) return;
        std::cerr << "Critical Warning: There are mismatches between BLC ports and RTL ports on block " << m_key << "("
                  << m_ip->get_name().str()
                  << "). Please check work/korvane/devices/$FAMILY/$DEVICE/device_tarnelo/$DEVICE_work.out file for "
                     "detail."
                  << std::endl;
    }

    H2V_ZORD_VIEW& m_rtl;
    const H2V_IMODULE* m_ip;
    H2V_ZORD_VIEW& m_blc;
    const H2V_IMODULE* m_block;
    std::string m_key;
    bool m_mismatch_reported = false;
};

}  // namespace

void H2V_ANNOTATION_GEN::generate(const std::string& mux_file) {
    annotate_blc_modules();
    annotate_blc_instances();
    compute_block_sizes();
    annotate_top_level_ips();

    // The file must open even if there is no RTL graph, although read_mux_descriptions then takes
    // nothing from it.
    std::ifstream i_mux(mux_file, std::ios::binary);
    TRN_CHECK(i_mux.good());
    read_mux_descriptions(i_mux);
}

void H2V_ANNOTATION_GEN::annotate_blc_modules() {
    if (m_blc_graph == nullptr || m_rtl_graph == nullptr) return;
    H2V_ZORD_VIEW& zord = h2v_zord_of(m_blc_annss, "m_blc_annss");
    for (const H2V_IMODULE* module : modules(m_blc_graph)) {
        PB::ZORD_MODULE& record = zord.get(module);
        // Set before the exits below, so primitives have the flag too.
        record.set_has_port_with_re(true);
        if (module->is_primitive()) continue;

        const BLC_MODULE_DATA* data = find_data(m_blc_data, module);
        if (data == nullptr) {
            if (module->get_num_ports() == 0 && module->get_num_instances() == 0) continue;
            TRN_FAIL("Non-empty module %s is not processed by BLC_DATA\n", module->get_name().str());
        }
        symbols_of(module).add_pb(record.mutable_logical_name(), data->m_logical_name.str());
        symbols_of(module).add_pb(record.mutable_logical_impl(), data->m_logical_impl.str());
        // The ports of a whole block are annotated when it is paired with its RTL module.
        if (module->get_num_references() != 0) annotate_inner_ports(zord, module, *data);
    }
}

// Needs no RTL graph. Every instance must have a position in the data, because one without it
// would keep whatever coordinates its record had.
void H2V_ANNOTATION_GEN::annotate_blc_instances() {
    if (m_blc_graph == nullptr) return;
    H2V_ZORD_VIEW& zord = h2v_zord_of(m_blc_annss, "m_blc_annss");
    for (const H2V_IMODULE* module : modules(m_blc_graph)) {
        const BLC_MODULE_DATA& data = data_of(m_blc_data, module);
        if (data.m_is_mux) zord.get(module).set_level(PB::ZORD_MODULE::PRIM_MUX);
        for (const H2V_IINSTANCE* instance : instances(module)) {
            const auto position = data.m_instances.find(instance->get_name());
            if (position == data.m_instances.end()) {
                TRN_FAIL("instance %s in module %s is not processed by BLC_DATA", instance->get_name().str(),
                         module->get_name().str());
            }
            PB::ZORD_INSTANCE& record = zord.get(instance);
            record.set_wpo_x(position->second.m_x);
            record.set_wpo_y(position->second.m_y);
            record.set_wpo_z(position->second.m_z);
        }
    }
}

// The calculator works on the records that annotate_blc_instances has given mux levels and
// positions, and exchange_sizes later takes the grid sizes from the same view.
void H2V_ANNOTATION_GEN::compute_block_sizes() {
    if (m_blc_graph == nullptr) return;
    TRN_BLOCK_SIZE_CALCULATOR calculator(h2v_zord_of(m_blc_annss, "m_blc_annss"));
    trn_walk(m_blc_graph, calculator, std::make_unique<TRN_TRAVERSE_MULTI_TOP>(&calculator, nullptr, false));
}

void H2V_ANNOTATION_GEN::annotate_top_level_ips() {
    if (m_blc_graph == nullptr || m_rtl_graph == nullptr) return;
    H2V_ZORD_VIEW& rtl = h2v_zord_of(m_rtl_annss, "m_rtl_annss");
    H2V_ZORD_VIEW& blc = h2v_zord_of(m_blc_annss, "m_blc_annss");
    for (const H2V_IMODULE* ip : modules(m_rtl_graph)) {
        const PB::ZORD_MODULE& record = rtl.get(ip);
        // Both marks are read from the RTL record, where read_top_blocks puts them, so that file
        // must be applied before generate to have an effect here.
        if (!is_top_level_ip(record) || record.is_routing()) continue;

        // The key is made from the record and not from the RTL module's name, so the names that
        // read_ip_mapping stores must be in place as well.
        const std::string key = h2v_block_name(record, H2V_DASH::AS_IMPLEMENTATION);
        const H2V_IMODULE* block = h2v_find_module(m_blc_graph, key);
        if (block == nullptr) {
            TRN_FAIL("Top level IP %s(%s) is not defined by BLC. Please check zrd_to_wpo_mapping.txt file.",
                     ip->get_name().str(), key);
        }
        BLOCK_PAIR pair(rtl, ip, blc, block);
        pair.exchange_sizes();
        for (const auto& [name, info] : data_of(m_blc_data, block).m_ports) pair.pair_port(name, info);
    }
}
