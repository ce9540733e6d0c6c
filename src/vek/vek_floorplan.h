/*
 * Keeps a floorplan in memory as a list of modules, each with its ports and child instances, and
 * answers the VEK::FLOORPLAN queries from it. Names, directions and module sizes are read on
 * demand through borrowed pointers, so the graphs and records behind them must outlive the
 * floorplan.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <trnvek/h2v_annotations.h>
#include <trnvek/vek_floorplan.h>

/// Plain data, which VEK_FLOORPLAN_GENERATOR fills. A list exists once its length is announced, and never grows.
class VEK_FLOORPLAN_IMPL final : public VEK::FLOORPLAN {
public:
    struct PORT_IMPL final : MODULE_PORT {
        int32_t get_direction() const override { return static_cast<int32_t>(m_port->get_direction()); }
        bool is_route_type_normal() const override { return m_is_route_type_normal; }
        NS_SYMBOL::SYM get_name() const override { return m_port->get_name(); }

        const H2V_IPORT* m_port = nullptr;
        bool m_is_route_type_normal = true;
    };

    struct INSTANCE_IMPL final : INSTANCE {
        NS_SYMBOL::SYM get_name() const override { return m_instance->get_name(); }
        const MODULE* get_module() const override { return m_module; }
        VEK::LOCATION get_location() const override { return m_location; }
        VEK::PHYS_LOCATION get_phys_location() const override { return m_phys_location; }
        const std::string& get_uid() const override { return m_uid; }

        const H2V_IINSTANCE* m_instance = nullptr;
        // Points into the m_modules of the same floorplan. Replacing that vector leaves it
        // dangling, and in a copied floorplan it would still lead to the modules of the source.
        const MODULE* m_module = nullptr;
        VEK::LOCATION m_location;
        VEK::PHYS_LOCATION m_phys_location;
        // Filled for top-level instances only; for instances inside blocks it stays empty and
        // m_phys_location keeps its default.
        std::string m_uid;
    };

    struct MODULE_IMPL final : MODULE {
        std::string get_logical_name() const override { return NS_SYMBOL::SYM(m_record->logical_name()).str(); }
        std::string get_logical_impl() const override { return NS_SYMBOL::SYM(m_record->logical_impl()).str(); }
        int32_t get_height() const override { return m_record->wpo_height(); }
        int32_t get_width() const override { return m_record->wpo_width(); }
        float get_phys_height() const override { return static_cast<float>(m_record->phys_height()); }
        float get_phys_width() const override { return static_cast<float>(m_record->phys_width()); }
        int32_t get_n_ports() const override { return length_of(m_ports); }
        const PORT_IMPL& get_port(int index) const override;
        int32_t get_n_instances() const override { return length_of(m_instances); }
        const INSTANCE_IMPL& get_instance(int index) const override;

        const PB::ZORD_MODULE* m_record = nullptr;
        // The optional tells a list that was not announced from an announced empty one.
        // get_n_ports gives 0 for both, but get_port fails a check on the first and throws
        // std::out_of_range on the second.
        std::optional<std::vector<PORT_IMPL>> m_ports;
        std::optional<std::vector<INSTANCE_IMPL>> m_instances;
    };

    int32_t get_n_modules() const override { return length_of(m_modules); }
    const MODULE_IMPL& get_module(int index) const override;
    MODULE_IMPL& get_module(int index);
    int32_t get_nx() const override { return m_nx; }
    int32_t get_ny() const override { return m_ny; }

    std::optional<std::vector<MODULE_IMPL>> m_modules;
    // Both sizes stay 0 until VEK_FLOORPLAN_GENERATOR::end_serialize copies its totals here.
    int32_t m_nx = 0;
    int32_t m_ny = 0;

private:
    template <class LIST>
    static int32_t length_of(const std::optional<LIST>& list) {
        return list ? static_cast<int32_t>(list->size()) : 0;
    }
};
