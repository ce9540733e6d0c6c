/*
 * Looks up ports, child instances and modules by index, failing a check when the list was not
 * announced and throwing std::out_of_range when the index lies outside it.
 */
#include "vek/vek_floorplan.h"

#include <utility>

#include "util/util_error.h"

const VEK_FLOORPLAN_IMPL::PORT_IMPL& VEK_FLOORPLAN_IMPL::MODULE_IMPL::get_port(int index) const {
    TRN_CHECK(m_ports);
    return m_ports->at(index);
}

const VEK_FLOORPLAN_IMPL::INSTANCE_IMPL& VEK_FLOORPLAN_IMPL::MODULE_IMPL::get_instance(int index) const {
    TRN_CHECK(m_instances);
    return m_instances->at(index);
}

const VEK_FLOORPLAN_IMPL::MODULE_IMPL& VEK_FLOORPLAN_IMPL::get_module(int index) const {
    TRN_CHECK(m_modules);
    return m_modules->at(index);
}

VEK_FLOORPLAN_IMPL::MODULE_IMPL& VEK_FLOORPLAN_IMPL::get_module(int index) {
    // Casting const away is legitimate because this overload runs only on a non-const floorplan.
    return const_cast<MODULE_IMPL&>(std::as_const(*this).get_module(index));
}
