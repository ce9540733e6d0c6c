#pragma once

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
    /// Whether it is placed in a cell of the grid, as an occurrence of a top-level block must be.
    virtual bool has_block_position() const = 0;
    /// Warns unless `is_valid`.
    virtual bool get_spare_row() const = 0;
    virtual std::string get_uid() const = 0;
    /// Appends the uid, or without one a name made of `module_name`, the row and the column.
    virtual bool append_uid(std::string& out, NS_SYMBOL::SYM module_name) const = 0;
};

/// Borrows the placements of the RTL graph and the annotations of the BLC graph.
class VEK_POSITION final : public VEK_IPOSITION {
public:
    VEK_POSITION(const ZORD::IINSTANCE_TREE* instance_tree, H2V_ZORD_VIEW& blc_zord)
        : m_instance_tree(instance_tree), m_blc_zord(blc_zord) {}

    void set_instance(const H2V_IINSTANCE* instance, UTIL::NODE node) override;

    bool get_blc_location(VEK::LOCATION& location) const override;
    bool get_location(VEK::LOCATION& location) const override;
    bool get_block_location(VEK::LOCATION& location) const override { return get_location(location); }
    bool get_phys_location(VEK::PHYS_LOCATION& location) const override;
    bool get_block_phys_location(VEK::PHYS_LOCATION& location) const override { return get_phys_location(location); }

    bool is_valid() const override { return m_flat_instance != nullptr; }
    bool has_block_position() const override { return is_valid() && m_flat_instance->has_bposition(); }
    bool get_spare_row() const override;
    std::string get_uid() const override;
    bool append_uid(std::string& out, NS_SYMBOL::SYM module_name) const override;

    /// For debugging: prints `message`, the selected node and its path. An internal error if no node is selected.
    void print_selection(const std::string& message) const;

private:
    const ZORD::IINSTANCE_TREE* m_instance_tree;
    H2V_ZORD_VIEW& m_blc_zord;
    UTIL::NODE m_node = BLC_INSTANCE;
    const PB::ZORD_FLAT_INSTANCE* m_flat_instance = nullptr;
    const PB::ZORD_INSTANCE* m_blc_record = nullptr;
};

std::unique_ptr<VEK_IPOSITION> vek_create_position(const ZORD::IINSTANCE_TREE* instance_tree, H2V_ZORD_VIEW& blc_zord);
