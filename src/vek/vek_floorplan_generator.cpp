/*
 * Builds the floorplan from two passes of events: definitions create the modules, their ports and
 * an index by name, then bodies add instances, each linked to its module through that index. The
 * definitions must therefore be complete before the first instance arrives. Ports and instances go
 * to m_current_module, which has to be null when a body starts. A list gets its full size at its
 * begin event and is filled by position, and its end event compares the items added with the
 * number announced.
 */
#include "vek/vek_floorplan_generator.h"

#include <algorithm>

#include "h2v/h2v_zord.h"
#include "util/util_error.h"
#include "util/util_maps.h"

std::string vek_resolve_block_name(const PB::ZORD_MODULE& record) {
    if (!record.has_logical_name() || !record.has_logical_impl()) {
        TRN_FAIL(
            "Block with unknown logical name or implementation, logical_name=%s, logical_impl=%s\n"
            "\tEnsure device level block AND blocks listed in floorplan (_attributes.xml or _elements.pb.txt) are "
            "listed in zrd_to_wpo_mapping.txt.",
            record.has_logical_name() ? NS_SYMBOL::SYM(record.logical_name()).str() : "UNKNOWN",
            record.has_logical_impl() ? NS_SYMBOL::SYM(record.logical_impl()).str() : "UNKNOWN");
    }
    return h2v_block_name(record, H2V_DASH::AS_DEFAULT);
}

// The grid size is gathered in the generator and handed over only here. The totals start at 1, so
// a floorplan without placed blocks still comes out as 1 by 1.
void VEK_FLOORPLAN_GENERATOR::end_serialize() {
    m_floorplan.m_nx = m_nx;
    m_floorplan.m_ny = m_ny;
}

void VEK_FLOORPLAN_GENERATOR::module_defs_begin(int n_modules) {
    TRN_CHECK_TEXT(m_modules.announced == 0, "!num_modules");
    m_modules.announced = n_modules;
    // Creates all modules at once, so that the pointers kept in m_modules_by_name and in the
    // instances stay valid while the definitions are filled in.
    m_floorplan.m_modules.emplace(n_modules);
}

void VEK_FLOORPLAN_GENERATOR::add_module_def(const H2V_IMODULE* module, const PB::ZORD_MODULE& record) {
    m_current_module = &m_floorplan.get_module(m_modules.added);
    // Keeps the address of the record, which must live as long as the floorplan.
    m_current_module->m_record = &record;
    const std::string name = vek_resolve_block_name(record);
    // A module whose resolved name is "-" is entered under its own module name. When two modules
    // give the same name, the later one replaces the earlier in the index.
    m_modules_by_name[name == "-" ? module->get_name().str() : name] = m_current_module;
    ++m_modules.added;
}

void VEK_FLOORPLAN_GENERATOR::module_ports_begin(int n_ports) {
    TRN_CHECK_TEXT(m_ports.announced == 0, "!num_ports");
    TRN_CHECK_TEXT(m_ports.added == 0, "!port_count");
    m_ports.announced = n_ports;
    current_module().m_ports.emplace(n_ports);
}

void VEK_FLOORPLAN_GENERATOR::add_module_port(const H2V_IPORT* port, const PB::ZORD_APORT& record) {
    // Without a preceding module_ports_begin for this module, value() throws
    // std::bad_optional_access.
    VEK_FLOORPLAN_IMPL::PORT_IMPL& added = current_module().m_ports.value().at(m_ports.added++);
    added.m_port = port;
    added.m_is_route_type_normal = record.is_route_type_normal();
}

void VEK_FLOORPLAN_GENERATOR::module_ports_end() {
    TRN_CHECK_TEXT(current_module().get_n_ports() == m_ports.added, "cur_module->get_n_ports() == port_count");
    if (m_ports.added != m_ports.announced) {
        TRN_FAIL("current module is %s, expected number of ports: %d, number of ports processed %d",
                 current_module().get_logical_name(), m_ports.announced, m_ports.added);
    }
    // Back to zero, or the checks in module_ports_begin would reject the next block.
    m_ports = {};
}

void VEK_FLOORPLAN_GENERATOR::module_defs_end() {
    if (m_floorplan.get_n_modules() != m_modules.announced) {
        TRN_FAIL("number of module in fp (%d) mismatch with number of module expected(%d)", m_floorplan.get_n_modules(),
                 m_modules.announced);
    }
    TRN_CHECK_TEXT(m_modules.added == m_modules.announced, "module_count == num_modules");
    m_modules = {};
    // add_module_body insists on a null current module, so the last definition has to be released
    // before the bodies begin.
    m_current_module = nullptr;
}

void VEK_FLOORPLAN_GENERATOR::module_bodies_begin(int n_modules) {
    // Bodies create no modules; they refer to the defined ones by index, so both passes must
    // announce the same number.
    TRN_CHECK_TEXT(m_floorplan.get_n_modules() == n_modules, "m_fp.get_n_modules() == n_modules");
    TRN_CHECK_TEXT(m_modules.added == 0, "!module_count");
    TRN_CHECK_TEXT(m_modules.announced == 0, "!num_modules");
    m_modules.announced = n_modules;
}

void VEK_FLOORPLAN_GENERATOR::add_module_body(int module_index) {
    VEK_FLOORPLAN_IMPL::MODULE_IMPL& body = m_floorplan.get_module(module_index);
    // The previous body must have been closed by module_instances_end, which means that even a
    // module without instances has to announce an empty list.
    TRN_CHECK_TEXT(m_current_module == nullptr, "!cur_module");
    m_current_module = &body;
    ++m_modules.added;
}

void VEK_FLOORPLAN_GENERATOR::module_instances_begin(int n_instances) {
    VEK_FLOORPLAN_IMPL::MODULE_IMPL& body = current_module();
    TRN_CHECK_TEXT(m_instances.announced == 0, "!num_instances");
    TRN_CHECK_TEXT(m_instances.added == 0, "!instance_count");
    m_instances.announced = n_instances;
    body.m_instances.emplace(n_instances);
}

void VEK_FLOORPLAN_GENERATOR::add_rtl_module_instance(const H2V_IINSTANCE* instance, const PB::ZORD_MODULE& master,
                                                      VEK::LOCATION location, VEK::PHYS_LOCATION phys_location,
                                                      const std::string& uid) {
    // Top-level instances are matched by the name resolved from their record, not by the name of
    // their RTL module.
    VEK_FLOORPLAN_IMPL::INSTANCE_IMPL& added = add_instance(instance, vek_resolve_block_name(master), location,
                                                            "the name that its logical_name and logical_impl make");
    added.m_phys_location = phys_location;
    added.m_uid = uid;
    // An unplaced block is still listed as an instance but does not stretch the grid.
    if (location.x == VEK::LOCATION::NOT_PLACED || location.y == VEK::LOCATION::NOT_PLACED) return;

    // The sum is taken in 64 bits, as it could overflow int32_t. A block at column 10 that is 4
    // wide covers columns 10 to 13 and raises nx to at least 14; one at column -3 that is 2 wide
    // ends at -1 and changes nothing.
    const int64_t nx = std::max<int64_t>(m_nx, int64_t{location.x} + master.wpo_width());
    const int64_t ny = std::max<int64_t>(m_ny, int64_t{location.y} + master.wpo_height());
    // Has to come before the casts below, which would otherwise cut the value down to 32 bits.
    if (std::max(nx, ny) > INT32_MAX) {
        TRN_FAIL("Block %s at column %d, row %d reaches beyond the largest possible grid", instance->get_name().str(),
                 location.x, location.y);
    }
    m_nx = static_cast<int32_t>(nx);
    m_ny = static_cast<int32_t>(ny);
}

void VEK_FLOORPLAN_GENERATOR::add_blc_module_instance(const H2V_IINSTANCE* instance, VEK::LOCATION location) {
    // The lookup uses the module's own name, so it succeeds only if add_module_def entered some
    // module under exactly that name.
    add_instance(instance, instance->get_module()->get_name().str(), location, "the name of its BLC module");
}

void VEK_FLOORPLAN_GENERATOR::module_instances_end() {
    // Closes the body, so that the next add_module_body finds no current module.
    m_current_module = nullptr;
    TRN_CHECK_TEXT(m_instances.added == m_instances.announced, "num_instances == instance_count");
    m_instances = {};
}

void VEK_FLOORPLAN_GENERATOR::module_bodies_end() {
    // Counts the bodies that were opened without looking at their indices, so it does not notice
    // one index given twice.
    if (m_modules.added != m_modules.announced) {
        TRN_FAIL("Number of modules expected: %d. Number of module processed: %d", m_modules.announced,
                 m_modules.added);
    }
    m_modules = {};
}

VEK_FLOORPLAN_IMPL::MODULE_IMPL& VEK_FLOORPLAN_GENERATOR::current_module() const {
    TRN_CHECK_TEXT(m_current_module != nullptr, "cur_module");
    return *m_current_module;
}

VEK_FLOORPLAN_IMPL::INSTANCE_IMPL& VEK_FLOORPLAN_GENERATOR::add_instance(const H2V_IINSTANCE* instance,
                                                                         const std::string& block_name,
                                                                         VEK::LOCATION location,
                                                                         const char* name_source) {
    // The index is complete by now, because all definitions precede the bodies; a name not found
    // here belongs to no defined module.
    const VEK::FLOORPLAN::MODULE* master = UTIL::find_or(m_modules_by_name, block_name, nullptr);
    if (master == nullptr) {
        UTIL::explain_failure(absl::StrFormat(
            "Instance %s is looked for as %s, %s, but no BLC module other than a mux has logical names that make "
            "it: <logical_name>__<logical_impl>, or <logical_name> where the implementation is DEFAULT",
            instance->get_name().str(), block_name, name_source));
        TRN_FAIL("module def has not been possessed. name:%s", block_name);
    }

    // Instances take the preallocated slots in order of arrival, and one more than announced makes
    // at() throw.
    VEK_FLOORPLAN_IMPL::INSTANCE_IMPL& added = current_module().m_instances.value().at(m_instances.added++);
    added.m_instance = instance;
    added.m_module = master;
    added.m_location = location;
    return added;
}
