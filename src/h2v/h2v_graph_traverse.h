#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <absl/types/span.h>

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
    /// What a walk does at an instance that it does not skip.
    enum class ACTION : uint8_t { UNDECIDED, DESCEND, VISIT, PASS };

    /// An instance of a module, and what holds for it in every occurrence of the module.
    struct STEP {
        H2V_IINSTANCE* instance;
        H2V_IMODULE* master;
        /// From the node of the module's occurrence to that of the instance; INVALID_NODE if the hierarchy lacks it.
        UTIL::NODE offset;
        /// A kind of walk learns these at the first occurrence that needs them.
        std::optional<bool> lookup = std::nullopt;
        ACTION action = ACTION::UNDECIDED;
        /// Whether the master has no instances, and so no level below.
        bool is_leaf = false;
    };

    /// One level of the walk; each kind of traversal has its own.
    virtual void traverse_module(H2V_IMODULE* module);

    /// The instances of `module` in order, made at its first occurrence in this walk. They stay in place while the
    /// walk goes deeper.
    absl::Span<STEP> steps_of(const H2V_IMODULE* module) {
        const UTIL::MODULE_INDEX index = module->get_index();
        if (index >= m_steps.size() || !m_steps[index]) return make_steps(module);
        return absl::MakeSpan(*m_steps[index]);
    }

    virtual void push_root(H2V_IMODULE* module) final;
    /// With `lookup`, a placement of the instance becomes the current one. Placements do not nest: popping with
    /// `lookup` leaves none, whatever was current before.
    virtual void push_instance(H2V_IINSTANCE* instance, bool lookup) final;
    void push_step(const STEP& step, bool lookup);
    virtual void pop_instance(bool lookup) final;
    virtual void pop_root() final;

    bool is_skipped() const { return !m_full && is_spare_row(); }
    /// Enters and leaves the instance without descending.
    void visit(H2V_IINSTANCE* instance);

    TRN_IVISITOR& m_visitor;

private:
    absl::Span<STEP> make_steps(const H2V_IMODULE* module);
    UTIL::NODE offset_of(const H2V_IINSTANCE* instance) const;

    const ZORD::IINSTANCE_TREE* m_instance_tree;
    const UTIL::IHIERARCHY* m_hierarchy;
    bool m_full;
    H2V_IMODULE* m_root = nullptr;
    H2V_INSTANCES m_hier_blks;
    std::vector<UTIL::NODE> m_nodes{UTIL::TOP_NODE};
    const PB::ZORD_FLAT_INSTANCE* m_flat_instance = nullptr;
    const std::string* m_uid = nullptr;
    /// By module index; none for a module that the walk has not entered.
    std::vector<std::optional<std::vector<STEP>>> m_steps;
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

/// Lets the visitor of a mux walk deal with an occurrence of a top-level block as a whole.
class TRN_IBLOCK_HANDLER {
public:
    virtual ~TRN_IBLOCK_HANDLER() = default;

    /// At each occurrence of a top-level block that the walk does not skip, with the walk at the block: true if the
    /// handler has dealt with all muxes below it, which the walk then leaves out.
    virtual bool enter_block(H2V_IINSTANCE* block) = 0;
    /// After the walk has been below a block that the handler did not deal with.
    virtual void leave_block(H2V_IINSTANCE* block) = 0;
};

std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_base(TRN_IVISITOR* visitor, const ZORD::IINSTANCE_TREE* tree,
                                                        bool full);

/// These visit only the outermost instances of one level, and no modules. The mux walk leaves out first-stage muxes,
/// and asks `blocks`, which it borrows, if there is one, at each top-level block.
std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_top_ip(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                          const ZORD::IINSTANCE_TREE* tree, bool full);
std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_mux(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                       const ZORD::IINSTANCE_TREE* tree,
                                                       TRN_IBLOCK_HANDLER* blocks = nullptr);
std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_sector(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                          const ZORD::IINSTANCE_TREE* tree);

/// Lends the traversal to its visitor and walks the graph once.
void trn_walk(H2V_IGRAPH* graph, TRN_IVISITOR& visitor, std::unique_ptr<TRN_ITRAVERSE> traversal);
