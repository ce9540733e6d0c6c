#pragma once

#include <cstdint>
#include <string>

#include <trnvek/util_symbol.h>
#include <trnvek/vek_location.h>

namespace VEK {

/// The blocks of a device and where they lie. Module 0 is the device itself, whose instances are the top-level blocks
/// outside spare rows, routing blocks left out; the modules of the BLC graph follow in their order, without its muxes.
///
/// Names, sizes and directions are borrowed from the API object that made the floorplan, and can be asked for only
/// while that is alive. An index out of range throws std::out_of_range.
class FLOORPLAN {
public:
    class MODULE;

    class MODULE_PORT {
    public:
        virtual ~MODULE_PORT() = default;

        /// One of H2V_IPORT::DIRECTION.
        virtual int32_t get_direction() const = 0;
        virtual bool is_route_type_normal() const = 0;
        virtual NS_SYMBOL::SYM get_name() const = 0;
    };

    class INSTANCE {
    public:
        virtual ~INSTANCE() = default;

        virtual NS_SYMBOL::SYM get_name() const = 0;
        /// The module that is instantiated, which belongs to the same floorplan.
        virtual const MODULE* get_module() const = 0;
        /// The cell of a top-level block (its `bposition`, at index 0); inside a block, the instance's `wpo_x`, `wpo_y`
        /// and `wpo_z`, the offset within the module around it.
        virtual LOCATION get_location() const = 0;
        /// A top-level block's `physical_position`, 0 and 0 if it has none. Inside a block, NOT_PLACED.
        virtual PHYS_LOCATION get_phys_location() const = 0;
        /// A top-level block's `uid`, empty if it has none. Inside a block, empty.
        virtual const std::string& get_uid() const = 0;
    };

    class MODULE {
    public:
        virtual ~MODULE() = default;

        virtual std::string get_logical_name() const = 0;
        virtual std::string get_logical_impl() const = 0;
        /// In rows and columns.
        virtual int32_t get_height() const = 0;
        virtual int32_t get_width() const = 0;
        virtual float get_phys_height() const = 0;
        virtual float get_phys_width() const = 0;
        virtual int32_t get_n_ports() const = 0;
        /// An internal error for the device, whose ports are not listed.
        virtual const MODULE_PORT& get_port(int index) const = 0;
        virtual int32_t get_n_instances() const = 0;
        virtual const INSTANCE& get_instance(int index) const = 0;
    };

    virtual ~FLOORPLAN() = default;

    virtual int32_t get_n_modules() const = 0;
    virtual const MODULE& get_module(int index) const = 0;
    /// The columns and rows up to the last that a top-level block covers; at least one of each.
    virtual int32_t get_nx() const = 0;
    virtual int32_t get_ny() const = 0;
};

}  // namespace VEK
