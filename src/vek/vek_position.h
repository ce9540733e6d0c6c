#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include <trnvek/h2v_annotations.h>
#include <trnvek/vek_location.h>
#include <trnvek/zord_instance_tree.h>

/// Tells where one selected instance lies: an occurrence in the RTL hierarchy, or an instance inside a block.
/// A query that has no answer gives false and leaves its output as it was.
class VEK_IPOSITION {
public:
    /// The node that selects an instance of the BLC graph.
    static constexpr UTIL::NODE BLC_INSTANCE = UTIL::INVALID_NODE;

    virtual ~VEK_IPOSITION() = default;

    virtual void set_instance(const H2V_IINSTANCE* instance, UTIL::NODE node) = 0;

    /// The offset of a BLC instance within its parent.
    virtual bool get_blc_location(VEK::LOCATION& location) const = 0;
    /// That offset, or the cell of an RTL occurrence with index 0.
    virtual bool get_location(VEK::LOCATION& location) const = 0;
    virtual bool get_block_location(VEK::LOCATION& location) const = 0;
    virtual bool get_phys_location(VEK::PHYS_LOCATION& location) const = 0;
    virtual bool get_block_phys_location(VEK::PHYS_LOCATION& location) const = 0;

    /// Whether a placed RTL occurrence is selected.
    virtual bool is_valid() const = 0;
    /// Warns unless `is_valid`.
    virtual bool get_spare_row() const = 0;
    virtual std::string get_uid() const = 0;
    /// Writes the uid, or without one a name made of `module_name`, the row and the column.
    virtual bool write_uid(std::ostream& out, NS_SYMBOL::SYM module_name) const = 0;
};

/// Borrows its arguments.
std::unique_ptr<VEK_IPOSITION> vek_create_position(const ZORD::IINSTANCE_TREE* instance_tree, H2V_ZORD_VIEW& rtl_zord,
                                                   H2V_ZORD_VIEW& blc_zord);
