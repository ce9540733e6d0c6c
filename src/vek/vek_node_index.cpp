#include "vek/vek_node_index.h"

#include <algorithm>
#include <numeric>
#include <sstream>
#include <utility>

#include "h2v/h2v_ranges.h"
#include "util/util_error.h"
#include "util/util_hierarchy.h"

VEK_NODE_LOCATOR::VEK_NODE_LOCATOR(const UTIL::IHIERARCHY& hierarchy, const H2V_IGRAPH* graph,
                                   const H2V_IMODULE_MATCH* blocks)
    : VEK_NODE_LOCATOR(hierarchy) {
    m_blocks = blocks;
    if (blocks == nullptr) return;
    m_is_block.clear();
    for (const H2V_IMODULE* module : modules(graph)) m_is_block.push_back(blocks->get_match(module) != nullptr);
    if (m_is_block.size() < m_first_child.size() - 1) m_is_block.resize(m_first_child.size() - 1);
}

VEK_NODE_LOCATOR::VEK_NODE_LOCATOR(const UTIL::IHIERARCHY& hierarchy) : m_hierarchy(hierarchy) {
    const UTIL::IHIERARCHY::IMODULES& modules = *hierarchy.get_modules();
    const auto n_modules = static_cast<UTIL::MODULE_INDEX>(modules.get_n_modules());
    for (UTIL::MODULE_INDEX module = 0; module < n_modules; ++module) {
        m_first_child.push_back(m_children.size());
        const auto n_instances =
            static_cast<UTIL::INSTANCE_INDEX>(modules.get_module(static_cast<int>(module)).get_n_instances());
        for (UTIL::INSTANCE_INDEX instance = 0; instance < n_instances; ++instance) {
            CHILD& child = m_children.emplace_back();
            const UTIL::NODE node = hierarchy.get_instance_node(&child.module, module, 0, instance);
            child.occurrence = {node, node + hierarchy.get_port_node(child.module, 0, 0),
                                node + UTIL::count_nodes(hierarchy, child.module)};
        }
    }
    m_first_child.push_back(m_children.size());
    m_is_block.resize(n_modules);
    m_levels.push_back(
        {UTIL::TOP_MODULE,
         {0, hierarchy.get_port_node(UTIL::TOP_MODULE, 0, 0), UTIL::count_nodes(hierarchy, UTIL::TOP_MODULE)}});
}

void VEK_NODE_LOCATOR::descend(H2V_INSTANCE_SPAN instances, size_t depth) {
    if (m_levels.size() <= instances.size()) {
        m_levels.resize(instances.size() + 1);
        m_chain.resize(instances.size());
    }
    // Should a step fail halfway, the levels of this chain count for none.
    m_depth = depth;
    for (size_t level = depth; level < instances.size(); ++level) {
        const LEVEL& parent = m_levels[level];
        LEVEL& child = m_levels[level + 1];
        m_chain[level] = instances[level];
        child.block_entered_at = parent.block_entered_at;
        if (parent.occurrence.node == UTIL::INVALID_NODE) {
            child.occurrence = {};
            continue;
        }
        if (child.block_entered_at == NOT_IN_A_BLOCK && m_is_block[parent.module] &&
            is_inside_a_block(instances, level)) {
            child.block_entered_at = level;
        }

        child.occurrence =
            step_down(parent.occurrence, parent.module, own(instances[level])->get_index(), &child.module);
    }
    m_depth = instances.size();
}

// The walks visit the RTL insides of a block too, and a trace may find its way there through a port that is no
// routing element. The hierarchy numbers the block's BLC instances, so a port there would get the node of whatever has
// the same indexes: the two graphs disagree about the block.
bool VEK_NODE_LOCATOR::is_inside_a_block(H2V_INSTANCE_SPAN instances, size_t depth) const {
    if (depth == 0) return false;
    const H2V_IMODULE* outer = instances[depth - 1]->get_module();
    return instances[depth]->get_parent() == outer && m_blocks->get_match(outer) != nullptr;
}

void VEK_NODE_LOCATOR::fail_inside_a_block(H2V_INSTANCE_SPAN instances) const {
    const size_t depth = m_levels[instances.size()].block_entered_at;
    const H2V_IMODULE* block = instances[depth - 1]->get_module();
    std::ostringstream path;
    h2v_print_instances(path, instances.first(depth + 1));
    TRN_FAIL("Block %s has insides in the RTL graph, such as %s, where those of its BLC module %s count",
             block->get_name().str(), path.str(), m_blocks->get_match(block)->get_name().str());
}

uint32_t VEK_NODE_INDEX::get_hashed(UTIL::NODE node) const {
    const auto found = m_hashed_values.find(node);
    return found == m_hashed_values.end() ? NONE : found->second;
}

uint32_t& VEK_NODE_INDEX::add_elsewhere(UTIL::NODE node, uint32_t value) {
    if (m_hashed) return m_hashed_values.try_emplace(node, value).first->second;
    if (contains(node)) return m_values[place_of(node)];
    if (m_groups.empty()) {
        m_groups.resize(m_n_nodes / GROUP_NODES + 1);
        m_n_groups = m_groups.size();
    }

    const size_t index = node / GROUP_NODES;
    GROUP& group = m_groups[index];
    if (group.present() == 0) {
        // A group's first value needs no run moved and none shifted: it starts the last run.
        start_run(index);
        group.first = static_cast<uint32_t>(m_end);
        group.set_present(bit_of(node));
        m_values[m_end] = value;
        return m_values[m_end++];
    }
    if (index != m_open_group) open(index);
    group.set_present(group.present() | bit_of(node));
    const size_t place = place_of(node);
    std::copy_backward(m_values + place, m_values + m_end, m_values + m_end + 1);
    ++m_end;
    return m_values[place] = value;
}

// Moves the group's run to the end, and leaves its old place unused.
void VEK_NODE_INDEX::open(size_t index) {
    start_run(index);
    move_to_end(index, m_values);
}

void VEK_NODE_INDEX::start_run(size_t index) {
    // The run may grow to a whole group here.
    make_room(GROUP_NODES);
    note_run(index, m_end, GROUP_NODES);
    m_open_group = index;
}

void VEK_NODE_INDEX::make_room(size_t n_values) {
    if (m_end + n_values <= m_room) return;
    // A group gives the place of its run in 32 bits.
    constexpr size_t MAX_ROOM = size_t{UINT32_MAX} + 1;
    if (m_end + n_values > MAX_ROOM) TRN_FAIL("The node index has no room for %zu values more", n_values);
    const size_t room = std::min(std::max({2 * m_room, FIRST_ROOM, m_end + n_values}), MAX_ROOM);
    m_values =
        static_cast<uint32_t*>(UTIL::reallocate_large(m_values, m_room * sizeof(uint32_t), room * sizeof(uint32_t)));
    m_room = room;
    m_last_group.resize((room + STRETCH_VALUES - 1) / STRETCH_VALUES);
}

void VEK_NODE_INDEX::move_to_end(size_t index, const uint32_t* from) {
    GROUP& group = m_groups[index];
    const size_t n_values = UTIL::count_bits(group.present());
    std::copy_n(from + group.first, n_values, m_values + m_end);
    group.first = static_cast<uint32_t>(m_end);
    m_end += n_values;
}

void VEK_NODE_INDEX::note_run(size_t index, size_t first, size_t n_values) {
    for (size_t stretch = first / STRETCH_VALUES; stretch <= (first + n_values - 1) / STRETCH_VALUES; ++stretch) {
        m_last_group[stretch] = std::max(m_last_group[stretch], index);
    }
}

void VEK_NODE_INDEX::compact() {
    if (m_values == nullptr) return;
    uint32_t* const old = std::exchange(m_values, nullptr);
    const size_t old_room = std::exchange(m_room, 0);
    const std::vector<size_t> last_group = std::exchange(m_last_group, {});
    // The stretches of the old room in the order in which the walk below is done with them.
    std::vector<size_t> by_last_group(last_group.size());
    std::iota(by_last_group.begin(), by_last_group.end(), 0);
    std::sort(by_last_group.begin(), by_last_group.end(),
              [&](size_t a, size_t b) { return last_group[a] < last_group[b]; });
    auto next_done = by_last_group.begin();

    // The values need no more room than they had; what they leave of it is never touched.
    make_room(std::exchange(m_end, 0));
    for (size_t index = 0; index < m_n_groups; ++index) {
        const size_t n_run = UTIL::count_bits(m_groups[index].present());
        if (n_run == 0) continue;
        note_run(index, m_end, n_run);
        move_to_end(index, old);
        for (; next_done != by_last_group.end() && last_group[*next_done] <= index; ++next_done) {
            const size_t first = *next_done * STRETCH_VALUES;
            UTIL::discard_large(old + first, std::min(STRETCH_VALUES, old_room - first) * sizeof(uint32_t),
                                old_room * sizeof(uint32_t));
        }
    }
    UTIL::free_large(old, old_room * sizeof(uint32_t));
    m_open_group = NO_GROUP;
}
