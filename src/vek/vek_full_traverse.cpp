/*
 * Walks the RTL instances depth first and swaps to a block's BLC module on reaching it, so that
 * the visitor gets nested enter and leave calls over one joined hierarchy. `traverse_full` pairs
 * the blocks, marks the modules above them and starts `walk_module`, which recurses directly and
 * through `walk_block`. `push` and `pop` bracket each instance and keep the instance, node and
 * location stacks in step with the selected position. The visitor reads that state through the
 * getters while its hooks run, so it must be complete before `enter` and still stand during
 * `leave`.
 */
#include "vek/vek_full_traverse.h"

#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_maps.h"

namespace {

bool is_block(const PB::ZORD_MODULE& module) {
    return is_top_level_ip(module) && !module.is_routing();
}

// Adds in 64 bits, so that an overflow is seen and not wrapped: 2147483647 + 1 gives 2147483648,
// which is above INT32_MAX and fails.
int32_t add_offset(int32_t base, int32_t offset, const H2V_IINSTANCE* instance) {
    const int64_t sum = int64_t{base} + offset;
    if (sum < INT32_MIN || sum > INT32_MAX) TRN_FAIL("Location of %s is out of range", instance->get_name().str());
    return static_cast<int32_t>(sum);
}

}  // namespace

VEK_BLOCK_MAP vek_map_blocks(const H2V_IGRAPH* rtl_graph, H2V_ZORD_VIEW& rtl_zord, const H2V_IGRAPH* blc_graph) {
    absl::flat_hash_map<std::string, H2V_IMODULE*> by_name;
    for (H2V_IMODULE* module : modules(blc_graph)) by_name.try_emplace(module->get_name().str(), module);

    VEK_BLOCK_MAP blocks;
    for (const H2V_IMODULE* module : modules(rtl_graph)) {
        const PB::ZORD_MODULE& record = rtl_zord.get(module);
        // A block without a namesake still gets an entry, holding null, so that `traverse_full`
        // can tell it from a module that is no block.
        if (is_block(record))
            blocks[module] = UTIL::find_or(by_name, h2v_block_name(record, H2V_DASH::AS_IMPLEMENTATION), nullptr);
    }
    return blocks;
}

VEK_FULL_TRAVERSE_BASE::VEK_FULL_TRAVERSE_BASE(VEK_VISITOR_BASE* visitor, H2V_IANNSS* rtl_annss, H2V_IANNSS* blc_annss,
                                               const ZORD::IINSTANCE_TREE* instance_tree, VEK_IPOSITION* position)
    : m_visitor(*visitor),
      m_position(*position),
      m_rtl_annss(rtl_annss),
      m_blc_annss(blc_annss),
      m_hierarchy(instance_tree->get_hierarchy()) {}

void VEK_FULL_TRAVERSE_BASE::traverse_full(H2V_IGRAPH* rtl_graph, const H2V_IGRAPH* blc_graph) {
    m_rtl2blc_map = vek_map_blocks(rtl_graph, m_rtl_annss->get_zord(), blc_graph);
    for (const auto& [block, blc_module] : m_rtl2blc_map) TRN_CHECK(blc_module);
    find_holders_of_blocks();
    rtl_graph->accept_enter(m_visitor);
    m_visitor.set_annss(m_rtl_annss);
    // The root is set only while `walk_module` runs. This refuses a second walk started from
    // inside a hook, and it makes `get_root` fail in the graph's own enter and leave hooks.
    TRN_CHECK(!m_root);
    m_root = rtl_graph->get_top_module();
    walk_module(m_root);
    m_root = nullptr;
    rtl_graph->accept_leave(m_visitor);
}

// Climbs from the blocks to their parents, and from those to theirs. A parent is queued only when
// it is new to the set, so shared modules are expanded once. For a block B in a tile T in the top
// module, the set becomes T and top, without B.
void VEK_FULL_TRAVERSE_BASE::find_holders_of_blocks() {
    std::vector<const H2V_IMODULE*> found = UTIL::sorted_keys(m_rtl2blc_map);
    while (!found.empty()) {
        const H2V_IMODULE* module = found.back();
        found.pop_back();
        for (const H2V_IINSTANCE* instance : references(module)) {
            if (m_holders_of_blocks.insert(instance->get_parent()).second) found.push_back(instance->get_parent());
        }
    }
}

H2V_IMODULE* VEK_FULL_TRAVERSE_BASE::get_blc_module(const H2V_IMODULE* rtl_module) const {
    return UTIL::find_or(m_rtl2blc_map, rtl_module, nullptr);
}

void VEK_FULL_TRAVERSE_BASE::walk_module(const H2V_IMODULE* module) {
    // The set holds RTL modules only, so the test must not be applied inside a block, where it
    // would cut off the BLC modules.
    if (!m_in_blc && visits_only_blocks() && !m_holders_of_blocks.contains(module)) return;

    for (H2V_IINSTANCE* instance : instances(module)) {
        const H2V_IMODULE* master = instance->get_module();
        // BLC modules have no record in the RTL view. With null here, nothing inside a block
        // counts as top-level IP, so `walk_block` never nests.
        const PB::ZORD_MODULE* record = m_in_blc ? nullptr : &m_rtl_annss->get_zord().get(master);
        const bool top_ip = record != nullptr && is_top_level_ip(*record);
        push(instance, top_ip);
        // `push` has just decided `m_spare_row`. A spare row gets no hooks and no descent, but
        // still needs its `pop`, which clears the flag for the next sibling.
        if (!m_spare_row && top_ip && is_block(*record)) {
            walk_block(instance);
        } else if (!m_spare_row) {
            enter(instance);
            walk_module(master);
            leave(instance);
        }
        pop(instance, top_ip);
    }
}

// The order matters. `m_in_blc` is set before `enter`, so that `get_node` answers BLC_INSTANCE for
// the block too. `m_skip_insides` is cleared before `enter`, because the visitor sets it from that
// hook. The annotations and `m_on_rtl` change only around the insides, as the block itself is an
// RTL instance.
void VEK_FULL_TRAVERSE_BASE::walk_block(H2V_IINSTANCE* instance) {
    m_in_blc = true;
    m_skip_insides = false;
    enter(instance);
    m_on_rtl = false;
    m_visitor.set_annss(m_blc_annss);
    if (!m_skip_insides) walk_module(get_blc_module(instance->get_module()));
    m_visitor.set_annss(m_rtl_annss);
    m_on_rtl = true;
    leave(instance);
    m_in_blc = false;
}

void VEK_FULL_TRAVERSE_BASE::push(H2V_IINSTANCE* instance, bool top_ip) {
    h2v_push_instance(m_hier_blks, instance);
    if (!m_in_blc) {
        // The parent's node is on top of the stack. A block is pushed before `m_in_blc` is set and
        // popped after it is cleared, so its node goes on and off once, while instances inside it
        // leave the stack alone.
        const UTIL::MODULE_INDEX parent = instance->get_parent()->get_index();
        m_nodes.push_back(m_hierarchy.get_instance_node(nullptr, parent, m_nodes.back(), instance->get_index()));
    }
    if (top_ip || m_in_blc) m_position.set_instance(instance, get_node());
    if (top_ip && m_position.is_valid()) {
        m_spare_row = m_position.get_spare_row();
        m_uid = m_position.get_uid();
    }
}

void VEK_FULL_TRAVERSE_BASE::pop(H2V_IINSTANCE* instance, bool top_ip) {
    // Selected again, so that the leave hook of the instance around it finds this one, not one further inside.
    if (top_ip || m_in_blc) m_position.set_instance(instance, get_node());
    if (top_ip && m_position.is_valid()) {
        m_spare_row = false;
        m_uid.clear();
    }
    if (!m_in_blc) m_nodes.pop_back();
    m_hier_blks.pop_back();
}

void VEK_FULL_TRAVERSE_BASE::traverse_modules(H2V_IGRAPH* /*graph*/,
                                              const std::vector<UTIL::MODULE_INDEX>& /*modules*/) {
    unsupported();
}

void VEK_FULL_TRAVERSE_BASE::traverse(H2V_IGRAPH* /*graph*/) {
    unsupported();
}

void VEK_FULL_TRAVERSE_BASE::traverse_flat(H2V_IGRAPH* /*graph*/) {
    unsupported();
}

void VEK_FULL_TRAVERSE_BASE::unsupported() {
    TRN_FAIL("Illegal call!");
}

H2V_IMODULE* VEK_FULL_TRAVERSE_BASE::get_root() const {
    TRN_CHECK(m_root);
    return m_root;
}

const PB::ZORD_POSITION& VEK_FULL_TRAVERSE_BASE::get_position() const {
    TRN_FAIL("Illegal call! Call get_location_data() instead.");
}

// The base class goes first, since it selects the position that `get_location` reads. An instance
// without an offset repeats its parent's location, so `pop` has one entry to remove for each
// instance. A block at (3, 5, 0) with an inner offset of (0, 1, 2) gives (3, 6, 2).
void VEK_FULL_TRAVERSE::push(H2V_IINSTANCE* instance, bool top_ip) {
    VEK_FULL_TRAVERSE_BASE::push(instance, top_ip);
    VEK::LOCATION location = m_locations.back();
    VEK::LOCATION offset;
    if ((top_ip || m_in_blc) && m_position.get_location(offset)) {
        location = {add_offset(location.x, offset.x, instance), add_offset(location.y, offset.y, instance),
                    add_offset(location.index, offset.index, instance)};
    }
    m_locations.push_back(location);
}

void VEK_FULL_TRAVERSE::pop(H2V_IINSTANCE* instance, bool top_ip) {
    VEK_FULL_TRAVERSE_BASE::pop(instance, top_ip);
    m_locations.pop_back();
}
