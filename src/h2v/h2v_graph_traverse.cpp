/*
 * Walks the module hierarchy from its roots and tells a visitor what is entered and left.
 * `traverse_modules` sets a root and hands it to `traverse_module`, which derived walks replace to
 * choose what is visited. On the way down the walks push and pop shared state: the instance path,
 * the node in the instance tree and the placement found there, which the visitor can ask for. The
 * block size calculator relies on the order of these events, since it builds the size of a parent
 * from masters that have already been left.
 */
#include "h2v/h2v_graph_traverse.h"

#include "h2v/h2v_graph.h"
#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

// The tree may be null; the walk then keeps the instance path, but no nodes, placements or uids.
TRN_TRAVERSE_BASE::TRN_TRAVERSE_BASE(TRN_IVISITOR* visitor, const ZORD::IINSTANCE_TREE* instance_tree, bool full)
    : m_visitor(*visitor),
      m_instance_tree(instance_tree),
      m_hierarchy(instance_tree != nullptr ? &instance_tree->get_hierarchy() : nullptr),
      m_full(full) {}

void TRN_TRAVERSE_BASE::traverse_modules(H2V_IGRAPH* graph, const std::vector<UTIL::MODULE_INDEX>& modules) {
    // Another walk may see another graph.
    m_steps.clear();
    m_steps.resize(graph->get_num_modules());
    graph->accept_enter(m_visitor);
    for (const UTIL::MODULE_INDEX index : modules) {
        H2V_IMODULE* root = graph->get_module(static_cast<int>(index));
        push_root(root);
        traverse_module(root);
        pop_root();
    }
    graph->accept_leave(m_visitor);
}

void TRN_TRAVERSE_BASE::traverse(H2V_IGRAPH* graph) {
    traverse_modules(graph, {graph->get_top_module()->get_index()});
}

void TRN_TRAVERSE_BASE::unsupported() {
    TRN_FAIL("Feature not supported!");
}

// Goes through the modules as a list, so a module is seen once however many instances it has. No
// path or placement is kept.
void TRN_TRAVERSE_BASE::traverse_flat(H2V_IGRAPH* graph) {
    const auto visit_each = [&](const auto& elements) {
        for (H2V_IGRAPH_NODE* element : elements) {
            element->accept_enter(m_visitor);
            element->accept_leave(m_visitor);
        }
    };
    graph->accept_enter(m_visitor);
    for (H2V_IMODULE* module : modules(graph)) {
        module->accept_enter(m_visitor);
        visit_each(ports(module));
        for (H2V_IINSTANCE* instance : instances(module)) {
            instance->accept_enter(m_visitor);
            visit_each(portrefs(instance));
            instance->accept_leave(m_visitor);
        }
        module->accept_leave(m_visitor);
    }
    graph->accept_leave(m_visitor);
}

// Without a uid at hand, the one of protobuf's default instance serves, so that there is a string
// to refer to.
const std::string& TRN_TRAVERSE_BASE::get_uid() const {
    return m_uid != nullptr ? *m_uid : PB::ZORD_FLAT_INSTANCE::default_instance().uid();
}

H2V_IMODULE* TRN_TRAVERSE_BASE::get_root() const {
    TRN_CHECK(m_root);
    return m_root;
}

const PB::ZORD_POSITION& TRN_TRAVERSE_BASE::get_position() const {
    TRN_CHECK_TEXT(m_flat_instance != nullptr, "m_position");
    return m_flat_instance->bposition();
}

void TRN_TRAVERSE_BASE::traverse_module(H2V_IMODULE* module) {
    module->accept_enter(m_visitor);
    for (const STEP& step : steps_of(module)) {
        push_step(step, true);
        // A skipped occurrence hides its whole subtree, but it is still popped, so that pushes and
        // pops stay in pairs.
        if (!is_skipped()) {
            step.instance->accept_enter(m_visitor);
            // A master without instances has no level to walk, but the visitor sees it all the same.
            if (step.is_leaf) {
                step.master->accept_enter(m_visitor);
                step.master->accept_leave(m_visitor);
            } else {
                traverse_module(step.master);
            }
            step.instance->accept_leave(m_visitor);
        }
        pop_instance(true);
    }
    module->accept_leave(m_visitor);
}

absl::Span<TRN_TRAVERSE_BASE::STEP> TRN_TRAVERSE_BASE::make_steps(const H2V_IMODULE* module) {
    const UTIL::MODULE_INDEX index = module->get_index();
    // Growing the table moves the lists, but leaves their steps in place.
    if (index >= m_steps.size()) m_steps.resize(index + 1);
    // The list belongs to the module, not to one occurrence, so a step may hold just what is the
    // same wherever the module occurs.
    std::vector<STEP>& steps = m_steps[index].emplace();
    steps.reserve(module->get_num_instances());
    for (H2V_IINSTANCE* instance : instances(module)) {
        STEP& step = steps.emplace_back(STEP{instance, instance->get_module(), offset_of(instance)});
        step.is_leaf = step.master->get_num_instances() == 0;
    }
    return absl::MakeSpan(steps);
}

UTIL::NODE TRN_TRAVERSE_BASE::offset_of(const H2V_IINSTANCE* instance) const {
    if (m_hierarchy == nullptr) return UTIL::INVALID_NODE;
    const UTIL::MODULE_INDEX parent = instance->get_parent()->get_index();
    // Asks for the node as if the parent sat at `TOP_NODE`, which gives an offset that `push_step`
    // can add to the parent's real node.
    return m_hierarchy->get_instance_node(nullptr, parent, UTIL::TOP_NODE, instance->get_index());
}

void TRN_TRAVERSE_BASE::push_root(H2V_IMODULE* module) {
    TRN_CHECK(!m_root);
    m_root = module;
}

void TRN_TRAVERSE_BASE::pop_root() {
    TRN_CHECK(m_root);
    m_root = nullptr;
}

void TRN_TRAVERSE_BASE::push_instance(H2V_IINSTANCE* instance, bool lookup) {
    push_step({instance, instance->get_module(), offset_of(instance)}, lookup);
}

// With 10 on top of the nodes, an offset of 3 pushes 13, and the pop returns to 10. A step without
// an offset still pushes `INVALID_NODE`, which keeps the two stacks in step.
void TRN_TRAVERSE_BASE::push_step(const STEP& step, bool lookup) {
    h2v_push_instance(m_hier_blks, step.instance);
    if (m_instance_tree == nullptr) return;

    // A node is the sum of the offsets along its path.
    m_nodes.push_back(step.offset != UTIL::INVALID_NODE ? m_nodes.back() + step.offset : UTIL::INVALID_NODE);
    if (!lookup) return;

    // A lookup that finds nothing leaves the earlier placement and uid in place, and a placement
    // without a uid leaves the earlier uid.
    if (const PB::ZORD_FLAT_INSTANCE* placement = m_instance_tree->get_instance(m_nodes.back())) {
        m_flat_instance = placement;
        if (placement->has_uid()) m_uid = &placement->uid();
    }
}

// `lookup` must be the value given to the matching push. True clears the placement and does not
// bring back an outer one; false leaves the placement of an enclosing block alone.
void TRN_TRAVERSE_BASE::pop_instance(bool lookup) {
    TRN_CHECK_TEXT(!m_hier_blks.empty(), "m_hier_blks.size()");
    m_hier_blks.pop_back();
    if (m_instance_tree == nullptr) return;

    m_nodes.pop_back();
    if (lookup) {
        m_flat_instance = nullptr;
        m_uid = nullptr;
    }
}

void TRN_TRAVERSE_BASE::visit(H2V_IINSTANCE* instance) {
    instance->accept_enter(m_visitor);
    instance->accept_leave(m_visitor);
}

void TRN_TRAVERSE_MULTI_TOP::traverse(H2V_IGRAPH* graph) {
    TRN_CHECK_TEXT(graph->get_num_modules() != 0, "Graph is empty!");
    std::vector<UTIL::MODULE_INDEX> roots;
    for (const H2V_MODULE* module : dynamic_cast<H2V_GRAPH&>(*graph).get_top_level_modules()) {
        roots.push_back(module->get_index());
    }
    traverse_modules(graph, roots);
}

// Reports the instances whose master has no instances, and no modules. The pushes look nothing up,
// so the visitor gets a path here but no placement.
void TRN_TRAVERSE_LEAVES::traverse_module(H2V_IMODULE* module) {
    for (H2V_IINSTANCE* instance : instances(module)) {
        push_instance(instance, false);
        if (instance->get_module()->get_num_instances() != 0) {
            traverse_module(instance->get_module());
        } else {
            visit(instance);
        }
        pop_instance(false);
    }
}

// A module without instances counts as one by one, the base from which the sizes above it grow.
void TRN_BLOCK_SIZE_CALCULATOR::leave_module(H2V_IMODULE* module) {
    if (module->get_num_instances() != 0) return;
    m_zord.get(module).set_wpo_height(1);
    m_zord.get(module).set_wpo_width(1);
}

// Grows the parent to hold this instance: at x 3 with a width of 2 it reaches 5, so a parent of
// width 4 becomes 5 and one of width 6 stays. The master must have its size by now, and seeing the
// same instance again changes nothing.
void TRN_BLOCK_SIZE_CALCULATOR::leave_instance(H2V_IINSTANCE* instance) {
    const auto fail_on = [](const H2V_IMODULE* module) {
        TRN_FAIL("Module %s has invalid size!", module->get_name().str());
    };
    const PB::ZORD_MODULE& master = m_zord.get(instance->get_module());
    if (master.wpo_height() < 1 || master.wpo_width() < 1) fail_on(instance->get_module());

    const PB::ZORD_INSTANCE& offset = m_zord.get(instance);
    if (!has_offset(offset)) return;
    // Added in 64 bits, because a large offset plus a size can pass `INT32_MAX`. Such a sum fails
    // under the name of the parent, whose size could not hold it.
    const int64_t right = int64_t{offset.wpo_x()} + master.wpo_width();
    const int64_t top = int64_t{offset.wpo_y()} + master.wpo_height();
    if (right > INT32_MAX || top > INT32_MAX) fail_on(instance->get_parent());

    PB::ZORD_MODULE& parent = m_zord.get(instance->get_parent());
    if (right > parent.wpo_width()) parent.set_wpo_width(static_cast<int32_t>(right));
    if (top > parent.wpo_height()) parent.set_wpo_height(static_cast<int32_t>(top));
}

namespace {

// Visits instances whose master is at LEVEL and does not look below them; through masters at other
// levels it descends. The visitor gets no module events.
template <PB::ZORD_MODULE_LEVEL LEVEL>
class TRN_TRAVERSE_LEVEL final : public TRN_TRAVERSE_BASE {
public:
    TRN_TRAVERSE_LEVEL(TRN_IVISITOR* visitor, H2V_IANNSS* annotations, const ZORD::IINSTANCE_TREE* tree, bool full,
                       TRN_IBLOCK_HANDLER* blocks = nullptr)
        : TRN_TRAVERSE_BASE(visitor, tree, full), m_zord(annotations->get_zord()), m_blocks(blocks) {}

private:
    void traverse_module(H2V_IMODULE* module) override {
        for (STEP& step : steps_of(module)) {
            // Both decisions are stored in the step, so later occurrences of the module reuse
            // them. The lookup is settled before the push, because push and pop must be given the
            // same value.
            if (!step.lookup) step.lookup = looks_up(step.master);
            push_step(step, *step.lookup);
            if (!is_skipped()) {
                if (step.action == ACTION::UNDECIDED) step.action = decide(step);
                if (step.action == ACTION::DESCEND) {
                    descend(step);
                } else if (step.action == ACTION::VISIT) {
                    visit(step.instance);
                }
            }
            pop_instance(*step.lookup);
        }
    }

    void descend(const STEP& step) {
        // The walk takes the placements of top-level blocks alone.
        const bool is_block = m_blocks != nullptr && *step.lookup;
        // True from `enter_block` means that the block is not walked, and `leave_block` is then
        // not called for it.
        if (is_block && m_blocks->enter_block(step.instance)) return;
        traverse_module(step.master);
        if (is_block) m_blocks->leave_block(step.instance);
    }

    /// Whether the walk takes the placements of the master's occurrences: of TL blocks, unless it is after sectors.
    bool looks_up(const H2V_IMODULE* master) {
        return LEVEL != PB::ZORD_MODULE::SECTOR && is_top_level_ip(m_zord.get(master));
    }

    /// Only at an occurrence that is not skipped: an instance that is skipped wherever it occurs needs no records.
    ACTION decide(const STEP& step) {
        const PB::ZORD_MODULE& record = m_zord.get(step.master);
        if (record.level() != LEVEL) return ACTION::DESCEND;
        // A primitive mux that is not a last stage gets PASS: it is neither visited nor searched.
        return !is_prim_mux(record) || is_last_stage_mux(m_zord, step.instance, record) ? ACTION::VISIT : ACTION::PASS;
    }

    H2V_ZORD_VIEW& m_zord;
    TRN_IBLOCK_HANDLER* m_blocks;
};

using TRN_TRAVERSE_TOP_IP = TRN_TRAVERSE_LEVEL<PB::ZORD_MODULE::TOP_LEVEL_IP>;
using TRN_TRAVERSE_MUX = TRN_TRAVERSE_LEVEL<PB::ZORD_MODULE::PRIM_MUX>;
using TRN_TRAVERSE_SECTOR = TRN_TRAVERSE_LEVEL<PB::ZORD_MODULE::SECTOR>;

}  // namespace

std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_base(TRN_IVISITOR* visitor, const ZORD::IINSTANCE_TREE* tree,
                                                        bool full) {
    return std::make_unique<TRN_TRAVERSE_BASE>(visitor, tree, full);
}

std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_top_ip(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                          const ZORD::IINSTANCE_TREE* tree, bool full) {
    return std::make_unique<TRN_TRAVERSE_TOP_IP>(visitor, annotations, tree, full);
}

std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_mux(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                       const ZORD::IINSTANCE_TREE* tree, TRN_IBLOCK_HANDLER* blocks) {
    return std::make_unique<TRN_TRAVERSE_MUX>(visitor, annotations, tree, false, blocks);
}

std::unique_ptr<TRN_ITRAVERSE> trn_create_traverse_sector(TRN_IVISITOR* visitor, H2V_IANNSS* annotations,
                                                          const ZORD::IINSTANCE_TREE* tree) {
    return std::make_unique<TRN_TRAVERSE_SECTOR>(visitor, annotations, tree, false);
}

// Owns the traversal and destroys it on return, so the visitor holds the pointer during the walk,
// when it can ask for the path or placement, and loses it afterwards.
void trn_walk(H2V_IGRAPH* graph, TRN_IVISITOR& visitor, std::unique_ptr<TRN_ITRAVERSE> traversal) {
    visitor.set_traverse(traversal.get());
    traversal->traverse(graph);
    visitor.set_traverse(nullptr);
}
