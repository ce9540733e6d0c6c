#pragma once

#include <iosfwd>
#include <string>

#include <trnvek/h2v_annotations.h>
#include <trnvek/vek_location.h>

/// Receives a floorplan as a series of events: all module definitions, each perhaps with its ports, and then all module
/// bodies with their instances. Every `_begin` tells how many items follow. Elements and records may be kept.
class VEK_ISERIALIZER {
public:
    virtual ~VEK_ISERIALIZER() = default;

    virtual void begin_serialize() = 0;
    virtual void end_serialize() = 0;

    virtual void module_defs_begin(int n_modules) = 0;
    virtual void add_module_def(const H2V_IMODULE* module, const PB::ZORD_MODULE& record) = 0;
    virtual void module_ports_begin(int n_ports) = 0;
    virtual void add_module_port(const H2V_IPORT* port, const PB::ZORD_APORT& record) = 0;
    virtual void module_ports_end() = 0;
    virtual void module_defs_end() = 0;

    virtual void module_bodies_begin(int n_modules) = 0;
    /// `module_index` counts the definitions.
    virtual void add_module_body(int module_index) = 0;
    virtual void module_instances_begin(int n_instances) = 0;
    virtual void add_rtl_module_instance(const H2V_IINSTANCE* instance, const PB::ZORD_MODULE& master,
                                         VEK::LOCATION location, VEK::PHYS_LOCATION phys_location,
                                         const std::string& uid) = 0;
    virtual void add_blc_module_instance(const H2V_IINSTANCE* instance, VEK::LOCATION location) = 0;
    virtual void module_instances_end() = 0;
    virtual void module_bodies_end() = 0;
};

/// For debugging: prints a line for each event, and then passes it on. Borrows the serializer and the stream.
class VEK_SERIALIZER_DUMP final : public VEK_ISERIALIZER {
public:
    VEK_SERIALIZER_DUMP(VEK_ISERIALIZER& next, std::ostream& out) : m_next(next), m_out(out) {}

    void begin_serialize() override;
    void end_serialize() override;
    void module_defs_begin(int n_modules) override;
    void add_module_def(const H2V_IMODULE* module, const PB::ZORD_MODULE& record) override;
    void module_ports_begin(int n_ports) override;
    void add_module_port(const H2V_IPORT* port, const PB::ZORD_APORT& record) override;
    void module_ports_end() override;
    void module_defs_end() override;
    void module_bodies_begin(int n_modules) override;
    void add_module_body(int module_index) override;
    void module_instances_begin(int n_instances) override;
    void add_rtl_module_instance(const H2V_IINSTANCE* instance, const PB::ZORD_MODULE& master, VEK::LOCATION location,
                                 VEK::PHYS_LOCATION phys_location, const std::string& uid) override;
    void add_blc_module_instance(const H2V_IINSTANCE* instance, VEK::LOCATION location) override;
    void module_instances_end() override;
    void module_bodies_end() override;

private:
    VEK_ISERIALIZER& m_next;
    std::ostream& m_out;
};
