/*
 * Answers position queries about one selected instance from one of two sources. `set_instance`
 * picks the source by the node and clears the other, so at most one of the two record pointers is
 * set. The queries only test these pointers, and before the first selection both are null.
 */
#include "vek/vek_position.h"

#include <iostream>

#include <absl/strings/str_cat.h>

#include "h2v/h2v_zord.h"
#include "util/util_error.h"
#include "util/util_hierarchy_path.h"

void VEK_POSITION::set_instance(const H2V_IINSTANCE* instance, UTIL::NODE node) {
    m_node = node;
    // `instance` is read only for a BLC instance; for other nodes the node alone selects the
    // placement.
    m_blc_record = node == BLC_INSTANCE ? &m_blc_zord.get(instance) : nullptr;
    m_flat_instance = node == BLC_INSTANCE ? nullptr : m_instance_tree->get_instance(node);
}

bool VEK_POSITION::get_blc_location(VEK::LOCATION& location) const {
    if (m_blc_record == nullptr || !has_offset(*m_blc_record)) return false;
    location = {m_blc_record->wpo_x(), m_blc_record->wpo_y(), m_blc_record->wpo_z()};
    return true;
}

bool VEK_POSITION::get_location(VEK::LOCATION& location) const {
    // An RTL occurrence without a placement also comes here, and gets false because it has no BLC
    // record either.
    if (!is_valid()) return get_blc_location(location);
    // The column comes first: row 3, column 5 gives {5, 3, 0}.
    location = {m_flat_instance->bposition().col(), m_flat_instance->bposition().row(), 0};
    return true;
}

bool VEK_POSITION::get_phys_location(VEK::PHYS_LOCATION& location) const {
    if (!is_valid()) return false;
    location = {m_flat_instance->physical_position().x(), m_flat_instance->physical_position().y()};
    return true;
}

bool VEK_POSITION::get_spare_row() const {
    if (is_valid()) return m_flat_instance->is_spare_row();
    std::cout << "Warning: calling get_spare_row() on invalid instance!\n";
    // This false can also mean a placed occurrence outside spare rows; callers can tell the two
    // apart with `is_valid`.
    return false;
}

std::string VEK_POSITION::get_uid() const {
    return is_valid() ? m_flat_instance->uid() : std::string();
}

bool VEK_POSITION::append_uid(std::string& out, NS_SYMBOL::SYM module_name) const {
    if (!is_valid()) return false;
    if (m_flat_instance->has_uid()) {
        out += m_flat_instance->uid();
        return true;
    }
    // Nothing has been appended yet, so `out` is unchanged on failure.
    if (!m_flat_instance->has_bposition()) return false;
    const PB::ZORD_POSITION& position = m_flat_instance->bposition();
    // Here the row comes first, unlike in `get_location`: module `mux` at row 3, column 5 gives
    // `mux_r3_c5`.
    absl::StrAppend(&out, module_name.str(), "_r", position.row(), "_c", position.col());
    return true;
}

void VEK_POSITION::print_selection(const std::string& message) const {
    std::cout << message << '\n';
    const UTIL::IHIERARCHY& hierarchy = m_instance_tree->get_hierarchy();
    UTIL::HPATH path(&hierarchy);
    TRN_CHECK_TEXT(hierarchy.get_path(&path, m_node) != UTIL::MODULE_INDEX_INVALID,
                   "hierarchy.get_path(path, m_node) != UTIL::IHIERARCHY::IMODULES::MODULE_INDEX_INVALID");
    std::cout << "m_node = " << m_node << "\npath = " << path << '\n';
}

std::unique_ptr<VEK_IPOSITION> vek_create_position(const ZORD::IINSTANCE_TREE* instance_tree, H2V_ZORD_VIEW& blc_zord) {
    return std::make_unique<VEK_POSITION>(instance_tree, blc_zord);
}
