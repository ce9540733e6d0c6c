#pragma once

#include <memory>
#include <string>
#include <vector>

#include <trnvek/h2v_annotations.h>
#include <trnvek/h2v_graph.h>
#include <trnvek/zord_instance_tree.h>

/// One depth-first walk over a graph, and what its visitor can ask about the current place.
class TRN_ITRAVERSE {
public:
    virtual ~TRN_ITRAVERSE() = default;

    /// Walk the hierarchy below each listed module, or below the top module.
    virtual void traverse_modules(H2V_IGRAPH* graph, const std::vector<UTIL::MODULE_INDEX>& modules) = 0;
    virtual void traverse(H2V_IGRAPH* graph) = 0;
    /// Reserved: an internal error.
    virtual void unsupported() = 0;
    /// Visits every module once, with its ports, instances and pins.
    virtual void traverse_flat(H2V_IGRAPH* graph) = 0;

    /// From the root down to the current instance.
    virtual const H2V_INSTANCES& get_hier_blks() const = 0;
    /// The current occurrence in the hierarchy of the instance tree; TOP_NODE without a tree.
    virtual UTIL::NODE get_node() const = 0;
    virtual bool is_spare_row() const = 0;
    virtual const std::string& get_uid() const = 0;
    virtual H2V_IMODULE* get_root() const = 0;
    /// An internal error outside a placed occurrence.
    virtual const PB::ZORD_POSITION& get_position() const = 0;
};

class TRN_VISITOR_BASE : public TRN_IVISITOR {
public:
    void set_traverse(TRN_ITRAVERSE* traverse) override { m_traverse = traverse; }

protected:
    TRN_ITRAVERSE* m_traverse = nullptr;
};

/// Visits every module and instance occurrence. Borrows the visitor and the instance tree, which may be null.
/// It leaves out what lies in a spare row unless it is `full`.
class TRN_TRAVERSE_BASE : public TRN_ITRAVERSE {
public:
    TRN_TRAVERSE_BASE(TRN_IVISITOR* visitor, const ZORD::IINSTANCE_TREE* instance_tree, bool full);

    void traverse_modules(H2V_IGRAPH* graph, const std::vector<UTIL::MODULE_INDEX>& modules) override;
    void traverse(H2V_IGRAPH* graph) override;
    void unsupported() override;
    void traverse_flat(H2V_IGRAPH* graph) override;

    const H2V_INSTANCES& get_hier_blks() const override { return m_hier_blks; }
    UTIL::NODE get_node() const override { return m_nodes.back(); }
    bool is_spare_row() const final { return m_flat_instance != nullptr && m_flat_instance->is_spare_row(); }
    const std::string& get_uid() const override;
    H2V_IMODULE* get_root() const override;
    const PB::ZORD_POSITION& get_position() const override;

protected:
    /// One level of the walk; each kind of traversal has its own.
    virtual void traverse_module(H2V_IMODULE* module);

    virtual void push_root(H2V_IMODULE* module) final;
    /// With `lookup`, a placement of the instance becomes the current one. Placements do not nest: popping with
    /// `lookup` leaves none, whatever was current before.
    virtual void push_instance(H2V_IINSTANCE* instance, bool lookup) final;
    virtual void pop_instance(bool lookup) final;
    virtual void pop_root() final;

    bool is_skipped() const { return !m_full && is_spare_row(); }
    /// Enters and leaves the instance without descending.
    void visit(H2V_IINSTANCE* instance);

    TRN_IVISITOR& m_visitor;

private:
    const ZORD::IINSTANCE_TREE* m_instance_tree;
    const UTIL::IHIERARCHY* m_hierarchy;
    bool m_full;
    H2V_IMODULE* m_root = nullptr;
    H2V_INSTANCES m_hier_blks;
    std::vector<UTIL::NODE> m_nodes{UTIL::TOP_NODE};
    const PB::ZORD_FLAT_INSTANCE* m_flat_instance = nullptr;
    const std::string* m_uid = nullptr;
};

/// Walks below every module that nothing instantiates.
class TRN_TRAVERSE_MULTI_TOP final : public TRN_TRAVERSE_BASE {
public:
    using TRN_TRAVERSE_BASE::TRN_TRAVERSE_BASE;

    void traverse(H2V_IGRAPH* graph) override;
};

/// Visits only the instances whose masters have no instances themselves.
class TRN_TRAVERSE_LEAVES final : public TRN_TRAVERSE_BASE {
public:
    using TRN_TRAVERSE_BASE::TRN_TRAVERSE_BASE;

private:
    void traverse_module(H2V_IMODULE* module) override;
};

/// Under TRN_TRAVERSE_MULTI_TOP, makes every module at least as large as the box around its placed instances.
/// A module without instances is one cell.
class TRN_BLOCK_SIZE_CALCULATOR final : public TRN_VISITOR_BASE {
public:
    explicit TRN_BLOCK_SIZE_CALCULATOR(H2V_ZORD_VIEW& zord) : m_zord(zord) {}

    void leave_instance(H2V_IINSTANCE* instance) override;
    void leave_module(H2V_IMODULE* module) override;

private:
    H2V_ZORD_VIEW& m_zord;
};

std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_base(TRN_IVISITOR* visitor, const ZORD::IINSTANCE_TREE* tree,
                                                        bool full);

/// These visit only the outermost instances of one level, and no modules. The mux walk leaves out first-stage muxes.
std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_top_ip(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                          const ZORD::IINSTANCE_TREE* tree, bool full);
std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_mux(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                       const ZORD::IINSTANCE_TREE* tree);
std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_sector(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                          const ZORD::IINSTANCE_TREE* tree);

/// Lends the traversal to its visitor and walks the graph once.
void trn_walk(H2V_IGRAPH* graph, TRN_IVISITOR& visitor, std::unique_ptr<TRN_ITRAVERSE> traversal);
