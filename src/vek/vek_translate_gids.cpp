/*
 * Turns routing nodes into 64-bit GIDs, records the pairs in the node map, and answers questions
 * about a GID by decoding it. A node's category decides its class, name and length, while its
 * location and RE index give the rest. The first node of a type is encoded by the GID builder;
 * later ones reuse the type index found then and are composed directly from bit fields. Ports of
 * the hierarchy reach their GIDs through the same node map.
 */
#include <iostream>

#include "util/util_error.h"
#include "util/util_gid_converter.h"
#include "util/util_maps.h"
#include "vek/vek_translate.h"

/// How a translate database gives routing nodes their GIDs, and what it answers about them.

namespace VEK {
namespace {

using UTIL::GID64;
using UTIL::IHIERARCHY;
using UTIL::IMUX_DESCRIPTION;
using UTIL::SYM;

// A port as create_generic_port hands it out, with default names and direction INPUT until
// get_generic_port fills it in.
struct GENERIC_PORT final : ITRANSLATE::IGENERIC_PORT {
    SYM get_port_name() const override { return m_port_name; }
    SYM get_module_name() const override { return m_module_name; }
    int32_t get_direction() const override { return m_direction; }

    SYM m_port_name;
    SYM m_module_name;
    int32_t m_direction = IHIERARCHY::IPORT::INPUT;
};

// The direction splits atom ports into two classes; one that is neither input nor output ends in
// an error.
UTIL::GCLASS gclass_of_atom_port(const ROUTING_GRAPH::UNIQUE_PORT& port) {
    switch (port.get_direction()) {
        case IHIERARCHY::IPORT::INPUT: return PB::GID_TYPE::INPUT;
        case IHIERARCHY::IPORT::OUTPUT: return PB::GID_TYPE::OUTPUT;
        default: TRN_FAIL("Bidir port not supported for Atom");
    }
}

}  // namespace

// Sets the seven fields that encode reads: x, y, z and i here, and class, name and length through
// type_of.
void TRANSLATE::node_to_gid(UTIL::IGID_CONVERTER& gid, const ROUTING_GRAPH::NODE& node) {
    const LOCATION location = node.get_location();
    gid.set_x(location.x);
    gid.set_y(location.y);
    gid.set_z(location.index);
    gid.set_i(node.get_re_index());
    node_to_gid_type(gid, node);
}

void TRANSLATE::node_to_gid_type(UTIL::IGID_CONVERTER& gid, const ROUTING_GRAPH::NODE& node) {
    const NODE_TYPE type = type_of(node);
    gid.set_gclass(type.gclass);
    // Names from the mux type table go in as they are; block names must first be replaced by their
    // internal symbols.
    gid.set_name(type.is_block_name ? to_internal_symbol(type.name) : type.name);
    gid.set_length(type.length);
}

// Leaves block names unconverted and marks them in the last field, so that it stays const and its
// result can serve as a lookup key without a symbol lookup.
TRANSLATE::NODE_TYPE TRANSLATE::type_of(const ROUTING_GRAPH::NODE& node) const {
    switch (node.get_category()) {
        case ROUTING_GRAPH::NODE::ATOM_PORT:
            return {gclass_of_atom_port(node.get_port()), node.get_block_name(), UTIL::IGID_TYPE::LENGTH_INVALID, true};
        case ROUTING_GRAPH::NODE::BLOCK_PORT:
        case ROUTING_GRAPH::NODE::BLOCK_INTERNAL_RE:
            return {PB::GID_TYPE::RE, node.get_block_name(), UTIL::IGID_TYPE::LENGTH_INVALID, true};
        case ROUTING_GRAPH::NODE::CORE_RE: {
            const PB::MUX_DESCRIPTION_MUXTYPE type = node.get_type();
            // Only H and V keep their length. An H node of length 4 and one of length 6 get two
            // types, while nodes of another mux type share one whatever their length.
            const bool has_length = type == PB::MUX_DESCRIPTION::H || type == PB::MUX_DESCRIPTION::V;
            return {PB::GID_TYPE::GLOBAL, m_mux_type_symbols.at(type),
                    has_length ? node.get_length() : UTIL::IGID_TYPE::LENGTH_INVALID, false};
        }
        default: return {PB::GID_TYPE::INVALID, UTIL::SYM(), UTIL::IGID_TYPE::LENGTH_INVALID, false};
    }
}

SYM TRANSLATE::to_internal_symbol(SYM symbol) {
    // The reference points into the cache, so the assignment below stores the answer. An unknown
    // answer does not count as cached: the next call for that name searches and prints again.
    SYM& internal = m_internal_symbols[symbol];
    if (internal.is_known()) return internal;

    TRN_CHECK_NOT_NULL(m_symbol_file.get_internal_const());
    const std::string name = symbol.get_name();
    internal = m_symbol_file.get_internal_const()->lookup(name);
    if (internal.is_unknown()) std::cout << "Unable to convert " << name << " to internal symbol" << std::endl;
    return internal;
}

// For callers that have filled a converter themselves. It goes through the builder each time and
// leaves the type indexes of add_routing_node alone.
void TRANSLATE::add_node(UTIL::NODE node, const UTIL::IGID_CONVERTER& gid) {
    TRN_CHECK_NOT_NULL(m_nodemap);
    m_nodemap->add(GID64(encode(gid)), node);
}

uint64_t TRANSLATE::encode(const UTIL::IGID_CONVERTER& gid) {
    // Starts as the invalid GID, which is what the caller gets if encode_gid64 leaves it
    // untouched.
    uint64_t value = GID64::VALUE_INVALID;
    m_gid_builder->encode_gid64(&value, gid.get_x(), gid.get_y(), gid.get_z(), gid.get_i(), gid.get_gclass(),
                                gid.get_name(), gid.get_length());
    return value;
}

void TRANSLATE::add_routing_node(UTIL::NODE node, const ROUTING_GRAPH::NODE& routing_node) {
    TRN_CHECK_NOT_NULL(m_nodemap);
    const NODE_TYPE type = type_of(routing_node);
    // No block name is GLOBAL, and no mux type is anything else, so the class keeps the two kinds of names apart. The
    // whole length is kept, so that one that no GID can hold is refused below as often as it comes.
    const TYPE_KEY type_key{type.gclass, type.name, type.length};
    // As unsigned, one comparison with the mask covers both ends of the range: -1 would become
    // 4294967295.
    const auto i = static_cast<uint32_t>(routing_node.get_re_index());
    // Nodes of one type in a row skip the map. A type not met before is held here with
    // INDEX_INVALID until the slow path below supplies its index.
    if (type_key != m_last_type.key) {
        m_last_type = {type_key, UTIL::find_or(m_type_indexes, type_key, UTIL::GID_TYPE_BUILDER::INDEX_INVALID)};
    }
    const int type_index = m_last_type.index;
    uint64_t value = GID64::VALUE_INVALID;
    // The direct path needs a known type index and an RE index that fits its bits; a larger one
    // would spill into the neighbouring field. Everything else goes to the builder.
    if (type_index != UTIL::GID_TYPE_BUILDER::INDEX_INVALID && i <= UTIL::GID64_BITS::I_MASK) {
        const LOCATION location = routing_node.get_location();
        const uint32_t xyz_index = m_gid_builder->get_grid().get_xyz_index(static_cast<uint32_t>(location.x),
                                                                           static_cast<uint32_t>(location.y),
                                                                           static_cast<uint32_t>(location.index));
        value =
            UTIL::GID64_BITS::compose(xyz_index, UTIL::GID64_BITS::compose_key(static_cast<uint32_t>(type_index), i));
    } else {
        UTIL::BASE_GID_CONVERTER gid;
        node_to_gid(gid, routing_node);
        value = encode(gid);
        // A block name without an internal symbol is looked up, and reported, for each of its nodes.
        if (type.gclass != PB::GID_TYPE::INVALID && gid.get_name().is_known()) {
            const int index = static_cast<int>(UTIL::GID64_BITS::get_type_index(value));
            // A known type also comes this way when its RE index is too large. Then emplace keeps
            // the index already stored, and that one is used.
            m_last_type.index = m_type_indexes.emplace(type_key, index).first->second;
        }
    }
    m_nodemap->add(GID64(value), node);
}

// The caller owns the new port.
ITRANSLATE::IGENERIC_PORT* TRANSLATE::create_generic_port() const {
    return new GENERIC_PORT();
}

// Returns false, with the port untouched, if the node is no port of a module.
bool TRANSLATE::get_generic_port(IGENERIC_PORT& port, UTIL::NODE node) const {
    TRN_CHECK_NOT_NULL(m_hierarchy);
    UTIL::PORT_INDEX port_index = UTIL::PORT_INDEX_INVALID;
    const UTIL::MODULE_INDEX module_index = m_hierarchy->get_port_module(&port_index, node);
    if (module_index == UTIL::MODULE_INDEX_INVALID) return false;

    const IHIERARCHY::IMODULE& module = m_modules->get_module(static_cast<int>(module_index));
    const IHIERARCHY::IPORT& found = module.get_port(static_cast<int>(port_index));
    // The port must come from create_generic_port; the cast throws std::bad_cast for another
    // implementation.
    auto& result = dynamic_cast<GENERIC_PORT&>(port);
    result.m_module_name = module.get_name();
    result.m_port_name = found.get_name();
    result.m_direction = found.get_direction();
    return true;
}

// Gives an input of a mux the GID of the output it belongs to, and other ports their own. An
// illegal node leaves a message in m_error_msg, whereas a mux input without an output gives the
// invalid GID silently.
GID64 TRANSLATE::map_specific_mux_port_to_gid(UTIL::NODE node) {
    TRN_CHECK_NOT_NULL(m_nodemap);
    TRN_CHECK_NOT_NULL(m_mux_descriptions);
    UTIL::PORT_INDEX port = UTIL::PORT_INDEX_INVALID;
    const UTIL::MODULE_INDEX module = m_hierarchy->get_port_module(&port, node);
    if (module == UTIL::MODULE_INDEX_INVALID) {
        m_error_msg << "map_specific_mux_port_to_gid: Illegal specific_port = " << node;
        return get_invalid_gid();
    }
    const UTIL::PORT_INDEX gid_port = find_gid_port(m_modules->get_module(static_cast<int>(module)), port);
    if (gid_port == UTIL::PORT_INDEX_INVALID) return get_invalid_gid();
    // The ports of one module instance have consecutive nodes, so node - port is the node of its
    // port 0. If node 105 is port 5 and its output is port 2, the GID of node 102 is returned.
    return m_nodemap->get_gid(node - port + gid_port);
}

UTIL::PORT_INDEX TRANSLATE::find_gid_port(const IHIERARCHY::IMODULE& module, UTIL::PORT_INDEX port) const {
    const auto is_input = [&](UTIL::PORT_INDEX index) {
        return module.get_port(static_cast<int>(index)).get_direction() == IHIERARCHY::IPORT::INPUT;
    };
    const UTIL::MUX_INDEX mux_index = m_mux_descriptions->get_mux_index(module.get_name());
    // Ports of modules that are no muxes, and ports of muxes that are not inputs, stand for
    // themselves.
    if (mux_index == UTIL::MUX_INDEX_INVALID || !is_input(port)) return port;

    const IMUX_DESCRIPTION& mux = m_mux_descriptions->get_mux_description(static_cast<int>(mux_index));
    const uint32_t type = mux.get_port_type(port);
    if (type == IMUX_DESCRIPTION::P_NONE) return UTIL::PORT_INDEX_INVALID;
    // From here on the port is an input of a described mux with a use, so a type other than
    // P_INPUT means that the description and the module disagree.
    TRN_CHECK(type == IMUX_DESCRIPTION::P_INPUT);
    const UTIL::PORT_INDEX output = mux.get_output_port(port);
    // The output may be OUTPUT or INOUT; just INPUT is refused.
    TRN_CHECK_TEXT(!is_input(output),
                   "(module.get_port(output_port_index).get_direction() == IHIERARCHY::IPORT::DIRECTION::OUTPUT) || "
                   "(module.get_port(output_port_index).get_direction() == IHIERARCHY::IPORT::DIRECTION::INOUT)");
    return output;
}

UTIL::NODE TRANSLATE::get_node(GID64 gid) const {
    TRN_CHECK_NOT_NULL(m_nodemap);
    return m_nodemap->get_node(gid);
}

const UTIL::IGID_TYPES* TRANSLATE::get_gid_types() const {
    // Null until there is a GID builder, where create_converter raises an error instead.
    return m_gid_builder ? m_gid_builder->get_gid_types() : nullptr;
}

// The caller owns the converter, as decode does with the one it keeps.
UTIL::IGID_CONVERTER* TRANSLATE::create_converter() const {
    TRN_CHECK_NOT_NULL(m_gid_builder);
    return m_gid_builder->create_converter();
}

// All calls share one converter, made on first use. The next decode overwrites the result, so take
// what is needed from it before decoding another GID.
const UTIL::IGID_CONVERTER& TRANSLATE::decode(GID64 gid) const {
    if (!m_converter) m_converter.reset(create_converter());
    m_converter->decode_gid64(gid.get_value());
    return *m_converter;
}

// Goes back from the name in the GID to its mux type; a name that is not in the table gives
// UNKNOWN.
uint32_t TRANSLATE::get_mux_type(GID64 gid) const {
    return UTIL::find_or(m_mux_type_values, decode(gid).get_name(), PB::MUX_DESCRIPTION::UNKNOWN);
}

// Atom inputs and outputs fall together here. Since type_of gives class RE to block-internal REs
// too, their GIDs answer RE; BLC_INTERNAL_RE needs a GID that was encoded with that class.
int32_t TRANSLATE::get_node_class(GID64 gid) const {
    switch (decode(gid).get_gclass()) {
        case PB::GID_TYPE::GLOBAL: return GLOBAL;
        case PB::GID_TYPE::INPUT:
        case PB::GID_TYPE::OUTPUT: return ATOM_PORT;
        case PB::GID_TYPE::RE: return RE;
        case PB::GID_TYPE::BLC_INTERNAL_RE: return BLC_INTERNAL_RE;
        default: TRN_FAIL("node_class >= 0");
    }
}

SYM TRANSLATE::get_symbol(int32_t mux_type) const {
    // UNKNOWN is answered apart from the table; other types must be in it.
    return mux_type == PB::MUX_DESCRIPTION::UNKNOWN ? get_unknown_symbol() : m_mux_type_symbols.at(mux_type);
}

}  // namespace VEK
