/*
 * Picks out top-level blocks as a traversal leaves each instance, to count them or to serialize
 * them. Both visitors must apply the same tests, top-level and not routing, or the count no longer
 * matches what is serialized. The generator sets the borrowed position object first, and the uid
 * and location calls that follow read from it.
 */
#include "vek/vek_top_ip_visitors.h"

#include <sstream>

#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

void TRN_TOP_IP_COUNTER::leave_instance(H2V_IINSTANCE* instance) {
    const PB::ZORD_MODULE& master = m_zord.get(instance->get_module());
    if (is_top_level_ip(master) && !master.is_routing()) ++m_count;
}

void TRN_TOP_IP_GENERATOR::leave_instance(H2V_IINSTANCE* instance) {
    const PB::ZORD_MODULE& master = m_zord.get(instance->get_module());
    if (!is_top_level_ip(master)) return;

    const TRN_ITRAVERSE& walk = traversal("TRN_TOP_IP_GENERATOR");
    m_position.set_instance(instance, walk.get_node());
    if (!m_position.has_block_position()) fail_on_unplaced(walk, instance);
    // The symbol table is used on this path only, so it must be set whenever `m_tlblocks` is.
    if (m_tlblocks != nullptr) add_uid(instance->get_module(), walk.get_node());
    if (master.is_routing()) return;

    VEK::LOCATION location;
    VEK::PHYS_LOCATION phys_location;
    m_position.get_location(location);
    m_position.get_phys_location(phys_location);
    m_serializer.add_rtl_module_instance(instance, master, location, phys_location, walk.get_uid());
}

// Without a cell the block would land in column 0, row 0, or take the grid's edge with it.
void TRN_TOP_IP_GENERATOR::fail_on_unplaced(const TRN_ITRAVERSE& walk, const H2V_IINSTANCE* instance) {
    std::ostringstream path;
    h2v_print_instances(path, walk.get_hier_blks());
    TRN_FAIL(
        "The occurrence %s (node %d) of top-level block %s has no bposition: the flat_instance_nodes of the top "
        "module must place every occurrence of a TOP_LEVEL_IP",
        path.str(), walk.get_node(), instance->get_module()->get_name().str());
}

void TRN_TOP_IP_GENERATOR::add_uid(const H2V_IMODULE* master, UTIL::NODE node) {
    // Cleared first because the position appends to the string. If it reports false, the block is
    // not entered.
    m_uid.clear();
    if (m_position.append_uid(m_uid, master->get_name())) {
        m_tlblocks->add_uid(master->get_index(), node, m_rtl_symbols->add(m_uid));
    }
}
