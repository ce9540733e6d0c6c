/*
 * Writes a line of text for each serializer event and then forwards the call, with its arguments
 * unchanged, to the next serializer. The line comes first, so an event that fails further on has
 * already been written to the stream. Nothing is remembered between events.
 */
#include "vek/vek_serializer.h"

#include <ostream>

void VEK_SERIALIZER_DUMP::begin_serialize() {
    m_out << "begin serialize()\n";
    m_next.begin_serialize();
}

// This line appears before the next serializer has finished, so it does not prove that the end
// succeeded there.
void VEK_SERIALIZER_DUMP::end_serialize() {
    m_out << "end serialize()\n";
    m_next.end_serialize();
}

// The count is printed as received and never compared with what follows: after
// `module_defs_begin(3)`, two definitions would pass without notice.
void VEK_SERIALIZER_DUMP::module_defs_begin(int n_modules) {
    m_out << "module_defs_begin(" << n_modules << ")\n";
    m_next.module_defs_begin(n_modules);
}

void VEK_SERIALIZER_DUMP::add_module_def(const H2V_IMODULE* module, const PB::ZORD_MODULE& record) {
    m_out << "add_module_def(" << module->get_name().str() << ", <module annotation>)\n";
    m_next.add_module_def(module, record);
}

void VEK_SERIALIZER_DUMP::module_ports_begin(int n_ports) {
    m_out << "module_ports_begin(" << n_ports << ")\n";
    m_next.module_ports_begin(n_ports);
}

// The line does not name the port's module; that has to be read from the definition printed before
// it.
void VEK_SERIALIZER_DUMP::add_module_port(const H2V_IPORT* port, const PB::ZORD_APORT& record) {
    m_out << "add_module_port(" << port->get_name().str() << ")\n";
    m_next.add_module_port(port, record);
}

void VEK_SERIALIZER_DUMP::module_ports_end() {
    m_out << "module_ports_end()\n";
    m_next.module_ports_end();
}

void VEK_SERIALIZER_DUMP::module_defs_end() {
    m_out << "module_defs_end()\n";
    m_next.module_defs_end();
}

void VEK_SERIALIZER_DUMP::module_bodies_begin(int n_modules) {
    m_out << "module_bodies_begin(" << n_modules << ")\n";
    m_next.module_bodies_begin(n_modules);
}

void VEK_SERIALIZER_DUMP::add_module_body(int module_index) {
    // `std::endl` also flushes, unlike the line ends of the other events, so the output up to this
    // body is handed on before the next serializer starts on it.
    m_out << "add_module_body(" << module_index << ")" << std::endl;
    m_next.add_module_body(module_index);
}

void VEK_SERIALIZER_DUMP::module_instances_begin(int n_instances) {
    m_out << "module_instances_begin(" << n_instances << ")\n";
    m_next.module_instances_begin(n_instances);
}

// Only the name is printed: an instance `u0` gives `add_rtl_module_instance(u0, )`. Instances that
// differ only in location or uid therefore give equal lines, though the next serializer receives
// both values.
void VEK_SERIALIZER_DUMP::add_rtl_module_instance(const H2V_IINSTANCE* instance, const PB::ZORD_MODULE& master,
                                                  VEK::LOCATION location, VEK::PHYS_LOCATION phys_location,
                                                  const std::string& uid) {
    m_out << "add_rtl_module_instance(" << instance->get_name().str() << ", )\n";
    m_next.add_rtl_module_instance(instance, master, location, phys_location, uid);
}

void VEK_SERIALIZER_DUMP::add_blc_module_instance(const H2V_IINSTANCE* instance, VEK::LOCATION location) {
    m_out << "add_blc_module_instance(" << instance->get_name().str() << ", )\n";
    m_next.add_blc_module_instance(instance, location);
}

void VEK_SERIALIZER_DUMP::module_instances_end() {
    m_out << "module_instances_end()\n";
    m_next.module_instances_end();
}

void VEK_SERIALIZER_DUMP::module_bodies_end() {
    m_out << "module_bodies_end()\n";
    m_next.module_bodies_end();
}
