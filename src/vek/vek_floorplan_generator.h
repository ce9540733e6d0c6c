#pragma once

#include <string>

#include <absl/container/flat_hash_map.h>

#include "vek/vek_floorplan.h"
#include "vek/vek_serializer.h"

/// The name of a block in the floorplan, where "-" stands for "DEFAULT". An internal error if the record lacks either
/// name.
std::string vek_resolve_block_name(const PB::ZORD_MODULE& record);

/// Fills an empty floorplan, which it borrows. An event out of order, or fewer items than were announced, is an
/// internal error; an item too many throws std::out_of_range.
class VEK_FLOORPLAN_GENERATOR final : public VEK_ISERIALIZER {
public:
    explicit VEK_FLOORPLAN_GENERATOR(VEK_FLOORPLAN_IMPL& floorplan) : m_floorplan(floorplan) {}

    void begin_serialize() override {}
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
    /// How far a list has come. Both numbers are 0 between lists.
    struct PROGRESS {
        int announced = 0;
        int added = 0;
    };

    VEK_FLOORPLAN_IMPL::MODULE_IMPL& current_module() const;
    /// `name_source` says where `block_name` comes from, for the message that a name which no module has ends in.
    VEK_FLOORPLAN_IMPL::INSTANCE_IMPL& add_instance(const H2V_IINSTANCE* instance, const std::string& block_name,
                                                    VEK::LOCATION location, const char* name_source);

    VEK_FLOORPLAN_IMPL& m_floorplan;
    absl::flat_hash_map<std::string, const VEK::FLOORPLAN::MODULE*> m_modules_by_name;
    VEK_FLOORPLAN_IMPL::MODULE_IMPL* m_current_module = nullptr;
    PROGRESS m_modules;
    PROGRESS m_ports;
    PROGRESS m_instances;
    int32_t m_nx = 1;
    int32_t m_ny = 1;
};
