#pragma once

#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <trnvek/vek_location.h>

#include "vek/vek_position.h"
#include "vek/vek_visitor_base.h"

using VEK_BLOCK_MAP = absl::flat_hash_map<const H2V_IMODULE*, H2V_IMODULE*>;

/// For every block of the RTL graph, the module in which a walk goes on: the first of the BLC graph that is named after
/// the block, or null.
VEK_BLOCK_MAP vek_map_blocks(const H2V_IGRAPH* rtl_graph, H2V_ZORD_VIEW& rtl_zord, const H2V_IGRAPH* blc_graph);

/// Walks down the RTL hierarchy and, at every block, on through the block's BLC module, so that a visitor sees the
/// insides of the blocks at their places in the device. Leaves out spare rows, and borrows everything it is given.
/// `traverse_full` is its only way to walk; the others are internal errors.
class VEK_FULL_TRAVERSE_BASE : public TRN_ITRAVERSE {
public:
    VEK_FULL_TRAVERSE_BASE(VEK_VISITOR_BASE* visitor, H2V_IANNSS* rtl_annss, H2V_IANNSS* blc_annss,
                           const ZORD::IINSTANCE_TREE* instance_tree, VEK_IPOSITION* position);

    void traverse_full(H2V_IGRAPH* rtl_graph, const H2V_IGRAPH* blc_graph);

    /// Null unless `rtl_module` is a block of the RTL graph.
    H2V_IMODULE* get_blc_module(const H2V_IMODULE* rtl_module) const;
    /// Whether the current instance is one of the RTL graph, as a block itself still is.
    bool is_on_rtl() const { return m_on_rtl; }
    /// For a visitor that is entering a block: the walk leaves that block at once.
    void skip_insides() { m_skip_insides = true; }

    void traverse_modules(H2V_IGRAPH* graph, const std::vector<UTIL::MODULE_INDEX>& modules) override;
    void traverse(H2V_IGRAPH* graph) override;
    void unsupported() override;
    void traverse_flat(H2V_IGRAPH* graph) override;

    const H2V_INSTANCES& get_hier_blks() const final { return m_hier_blks; }
    /// BLC_INSTANCE while a block or anything inside it is visited.
    UTIL::NODE get_node() const final { return m_in_blc ? VEK_IPOSITION::BLC_INSTANCE : m_nodes.back(); }
    bool is_spare_row() const final { return m_spare_row; }
    const std::string& get_uid() const final { return m_uid; }
    H2V_IMODULE* get_root() const final;
    const PB::ZORD_POSITION& get_position() const final;

protected:
    virtual void enter(H2V_IINSTANCE* instance) = 0;
    virtual void leave(H2V_IINSTANCE* instance) = 0;
    virtual void push(H2V_IINSTANCE* instance, bool top_ip);
    virtual void pop(H2V_IINSTANCE* instance, bool top_ip);
    /// Lets the walk skip the routing fabric, which is most of a device.
    virtual bool visits_only_blocks() const { return false; }

    VEK_VISITOR_BASE& m_visitor;
    VEK_IPOSITION& m_position;
    bool m_in_blc = false;

private:
    void find_holders_of_blocks();
    void walk_module(const H2V_IMODULE* module);
    void walk_block(H2V_IINSTANCE* instance);

    H2V_IANNSS* m_rtl_annss;
    H2V_IANNSS* m_blc_annss;
    const UTIL::IHIERARCHY& m_hierarchy;
    VEK_BLOCK_MAP m_rtl2blc_map;
    absl::flat_hash_set<const H2V_IMODULE*> m_holders_of_blocks;
    H2V_IMODULE* m_root = nullptr;
    H2V_INSTANCES m_hier_blks;
    std::vector<UTIL::NODE> m_nodes{UTIL::TOP_NODE};
    bool m_on_rtl = true;
    bool m_skip_insides = false;
    bool m_spare_row = false;
    std::string m_uid;
};

/// Visits every instance, and adds up where it lies: the cell of its block plus the offsets inside the block.
class VEK_FULL_TRAVERSE : public VEK_FULL_TRAVERSE_BASE {
public:
    using VEK_FULL_TRAVERSE_BASE::VEK_FULL_TRAVERSE_BASE;

    VEK::LOCATION get_location_data() const { return m_locations.back(); }

protected:
    void enter(H2V_IINSTANCE* instance) override { instance->accept_enter(m_visitor); }
    void leave(H2V_IINSTANCE* instance) override { instance->accept_leave(m_visitor); }
    void push(H2V_IINSTANCE* instance, bool top_ip) final;
    void pop(H2V_IINSTANCE* instance, bool top_ip) final;

private:
    std::vector<VEK::LOCATION> m_locations{{0, 0, 0}};
};

/// Visits only the blocks and what is inside them.
class VEK_FULL_TRAVERSE_BLC final : public VEK_FULL_TRAVERSE {
public:
    using VEK_FULL_TRAVERSE::VEK_FULL_TRAVERSE;

private:
    void enter(H2V_IINSTANCE* instance) override {
        if (m_in_blc) VEK_FULL_TRAVERSE::enter(instance);
    }
    void leave(H2V_IINSTANCE* instance) override {
        if (m_in_blc) VEK_FULL_TRAVERSE::leave(instance);
    }
    bool visits_only_blocks() const override { return true; }
};
