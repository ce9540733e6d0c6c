#pragma once

#include <string>

#include <trnvek/h2v_annotations.h>

/// Questions that many walks ask of the ZORD records.

inline bool is_top_level_ip(const PB::ZORD_MODULE& module) {
    return module.level() == PB::ZORD_MODULE::TOP_LEVEL_IP;
}

inline bool is_prim_mux(const PB::ZORD_MODULE& module) {
    return module.level() == PB::ZORD_MODULE::PRIM_MUX;
}

/// A template describes all instances of its module; otherwise each instance describes itself.
inline const PB::ZORD_MODULE_MUX_DESC& mux_desc_of(H2V_ZORD_VIEW& zord, const H2V_IINSTANCE* instance,
                                                   const PB::ZORD_MODULE& master) {
    return master.mux_desc().is_template() ? master.mux_desc() : zord.get(instance).mux_desc();
}

/// Whether the instance is a mux that ends a route. A first-stage mux only leads on to the mux behind it.
inline bool is_last_stage_mux(H2V_ZORD_VIEW& zord, const H2V_IINSTANCE* instance, const PB::ZORD_MODULE& master) {
    return is_prim_mux(master) && !mux_desc_of(zord, instance, master).is_first_stage();
}

inline bool has_hipi_nodes(const PB::ZORD_MODULE& mux) {
    return mux.mux_desc().is_template() && mux.mux_desc().hipi_mux_type() != PB::MUX_DESCRIPTION::UNKNOWN;
}

/// Whether a port of a block or an atom is a routing node.
inline bool is_routing_element(const PB::ZORD_APORT& port) {
    return port.has_re_name() && (!port.has_is_route_type_normal() || port.is_route_type_normal());
}

inline bool is_primary_output(H2V_ZORD_VIEW& zord, const H2V_IPORT* port) {
    return !port->is_input() && zord.get(port).is_primary_port();
}

/// The ZORD records of a set that a caller of the annotation tools supplies. A null set is an internal error that names
/// the `member` it came from.
H2V_ZORD_VIEW& h2v_zord_of(H2V_IANNSS* annotations, const char* member);

/// Whether a block's name takes the implementation "-" for "DEFAULT". The floorplan does; the search for a block's
/// BLC module, and whatever must find that module by name, does not.
enum class H2V_DASH { AS_DEFAULT, AS_IMPLEMENTATION };

/// A block's name: its logical name, then "__" and its implementation, unless that is "DEFAULT" or, as `dash` says,
/// "-".
std::string h2v_block_name(const PB::ZORD_MODULE& block, H2V_DASH dash);

/// What a coordinate holds when its instance or block has no position.
constexpr int32_t ZORD_NO_POSITION = -1;

inline bool has_offset(const PB::ZORD_INSTANCE& instance) {
    return instance.wpo_x() != ZORD_NO_POSITION && instance.wpo_y() != ZORD_NO_POSITION &&
           instance.wpo_z() != ZORD_NO_POSITION;
}
