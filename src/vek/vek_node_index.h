#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <absl/base/optimization.h>
#include <absl/container/flat_hash_map.h>

#include <trnvek/util_hierarchy.h>

#include "h2v/h2v_instance_stack.h"
#include "h2v/h2v_module.h"
#include "util/util_bits.h"
#include "util/util_error.h"
#include "util/util_huge_pages.h"

/// Turns chains of instances into the nodes of one hierarchy, which it borrows. It remembers the last chain, so a walk
/// pays only for the steps that have changed.
class VEK_NODE_LOCATOR {
public:
    explicit VEK_NODE_LOCATOR(const UTIL::IHIERARCHY& hierarchy);
    /// A hierarchy whose first modules are those of `graph`, but each block with the insides of its partner in
    /// `blocks`. A port among the block's own instances has no node; asking for one is an internal error that names the
    /// block. Borrows both.
    VEK_NODE_LOCATOR(const UTIL::IHIERARCHY& hierarchy, const H2V_IGRAPH* graph, const H2V_IMODULE_MATCH* blocks);

    const UTIL::IHIERARCHY& get_hierarchy() const { return m_hierarchy; }

    /// The nodes of one occurrence; all are INVALID_NODE if the hierarchy has no such occurrence.
    struct OCCURRENCE {
        UTIL::NODE node = UTIL::INVALID_NODE;
        UTIL::NODE first_port = UTIL::INVALID_NODE;
        UTIL::NODE end = UTIL::INVALID_NODE;

        bool contains(UTIL::NODE other) const { return node <= other && other < end; }
        UTIL::NODE port_node(H2V_IPORT* port) const {
            const UTIL::PORT_INDEX index = own(port)->get_index();
            return index < end - first_port ? first_port + index : UTIL::INVALID_NODE;
        }
    };

    OCCURRENCE locate(H2V_INSTANCE_SPAN instances) {
        const size_t known = std::min(instances.size(), m_depth);
        size_t depth = 0;
        while (depth < known && m_chain[depth] == instances[depth]) ++depth;
        if (depth < instances.size()) descend(instances, depth);
        return m_levels[instances.size()].occurrence;
    }

    /// The occurrence of instance `instance` of `module` at `parent`, and the instance's module; none if the parent is
    /// none or the module has no such instance.
    OCCURRENCE step_down(const OCCURRENCE& parent, UTIL::MODULE_INDEX module, UTIL::INSTANCE_INDEX instance,
                         UTIL::MODULE_INDEX* instance_module) const {
        const size_t first = m_first_child[module];
        if (parent.node == UTIL::INVALID_NODE || instance >= m_first_child[module + 1] - first) return {};
        const CHILD& child = m_children[first + instance];
        *instance_module = child.module;
        return {parent.node + child.occurrence.node, parent.node + child.occurrence.first_port,
                parent.node + child.occurrence.end};
    }

    UTIL::NODE node_of(H2V_INSTANCE_SPAN instances, H2V_IPORT* port) {
        const OCCURRENCE occurrence = locate(instances);
        if (m_levels[instances.size()].block_entered_at != NOT_IN_A_BLOCK) fail_inside_a_block(instances);
        return occurrence.port_node(port);
    }

private:
    static constexpr size_t NOT_IN_A_BLOCK = SIZE_MAX;

    struct LEVEL {
        UTIL::MODULE_INDEX module = UTIL::TOP_MODULE;
        OCCURRENCE occurrence;
        /// The depth of the first instance that lies among the RTL insides of a block.
        size_t block_entered_at = NOT_IN_A_BLOCK;
    };

    /// An instance of a module, with its nodes counted from the module's.
    struct CHILD {
        UTIL::MODULE_INDEX module;
        OCCURRENCE occurrence;
    };

    void descend(H2V_INSTANCE_SPAN instances, size_t depth);
    bool is_inside_a_block(H2V_INSTANCE_SPAN instances, size_t depth) const;
    [[noreturn]] void fail_inside_a_block(H2V_INSTANCE_SPAN instances) const;

    const UTIL::IHIERARCHY& m_hierarchy;
    const H2V_IMODULE_MATCH* m_blocks = nullptr;
    // By module index, one for each module of the hierarchy: whether it is a block whose insides are its partner's.
    std::vector<uint8_t> m_is_block;
    // The instances of each module in a row, and where those of each module begin, by module index, and end.
    std::vector<CHILD> m_children;
    std::vector<size_t> m_first_child;
    // The top module, then the first `m_depth` instances of the last chain.
    std::vector<LEVEL> m_levels;
    std::vector<const H2V_IINSTANCE*> m_chain;
    size_t m_depth = 0;
};

/// A 32-bit value for some of the nodes of a hierarchy. Every edge looks up its ends here, so it hashes nothing: a
/// group of consecutive nodes has a mask of those that are present, and the place of their values, which lie in one
/// run. Made to be filled in a few passes of ascending nodes.
///
/// The group table spans the whole hierarchy, whatever the index holds. An index made for `FEW` values, a handful in
/// each thousand nodes, has none and hashes its values instead; its lookups take the branch for nodes beyond the
/// table, which those of a full index take only before its first value or for a node that is none.
class VEK_NODE_INDEX {
public:
    static constexpr uint32_t NONE = UINT32_MAX;
    enum FILL { MANY, FEW };

    explicit VEK_NODE_INDEX(const UTIL::IHIERARCHY& hierarchy, FILL fill = MANY)
        : m_n_nodes(hierarchy.get_num_nodes()), m_hashed(fill == FEW) {}
    VEK_NODE_INDEX(const VEK_NODE_INDEX&) = delete;
    VEK_NODE_INDEX& operator=(const VEK_NODE_INDEX&) = delete;
    ~VEK_NODE_INDEX() { UTIL::free_large(m_values, m_room * sizeof(uint32_t)); }

    bool contains(UTIL::NODE node) const {
        if (ABSL_PREDICT_TRUE(node / GROUP_NODES < m_n_groups))
            return (m_groups[node / GROUP_NODES].present() & bit_of(node)) != 0;
        return m_hashed && get_hashed(node) != NONE;
    }

    uint32_t get(UTIL::NODE node) const {
        if (ABSL_PREDICT_TRUE(node / GROUP_NODES < m_n_groups)) {
            const GROUP& group = m_groups[node / GROUP_NODES];
            const uint64_t present = group.present();
            return (present & bit_of(node)) != 0 ? m_values[group.first + rank_in(present, node)] : NONE;
        }
        return m_hashed ? get_hashed(node) : NONE;
    }

    /// Gives the node's value, which is `value` only if it had none. It lasts until the next `add`.
    uint32_t& add(UTIL::NODE node, uint32_t value) {
        TRN_CHECK(node < m_n_nodes);
        // Most nodes come after all others of the group that was filled last, where its run has room.
        if (node / GROUP_NODES == m_open_group) {
            GROUP& group = m_groups[m_open_group];
            const uint64_t present = group.present();
            if ((present >> node % GROUP_NODES) == 0) {
                group.set_present(present | bit_of(node));
                m_values[m_end] = value;
                return m_values[m_end++];
            }
        }
        return add_elsewhere(node, value);
    }

    /// Lays the values out in node order, without the places that the passes left unused, so that a walk in that
    /// order reads them in one sweep. The old memory goes back stretch by stretch as soon as all its runs are copied,
    /// so this takes little more memory than the values. `add` still works after it.
    void compact();

private:
    static constexpr size_t GROUP_NODES = 64;
    // The room for values starts small and doubles, so that a small index takes little memory.
    static constexpr size_t FIRST_ROOM = 4096;
    // The room is given back in stretches of a huge page when it is compacted.
    static constexpr size_t STRETCH_VALUES = UTIL::HUGE_PAGE_SIZE / sizeof(uint32_t);

    /// The mask is kept in bytes, so that a group takes 12 bytes and not 16: every group of the hierarchy has one.
    struct GROUP {
        uint64_t present() const {
            uint64_t mask;
            std::memcpy(&mask, present_bytes, sizeof(mask));
            return mask;
        }
        void set_present(uint64_t mask) { std::memcpy(present_bytes, &mask, sizeof(mask)); }

        unsigned char present_bytes[sizeof(uint64_t)] = {};
        /// Where the group's run begins among the values.
        uint32_t first = 0;
    };
    static_assert(sizeof(GROUP) == 12);

    static uint64_t bit_of(UTIL::NODE node) { return uint64_t{1} << node % GROUP_NODES; }

    static size_t rank_in(uint64_t present, UTIL::NODE node) { return UTIL::count_bits(present & (bit_of(node) - 1)); }

    size_t place_of(UTIL::NODE node) const {
        const GROUP& group = m_groups[node / GROUP_NODES];
        return group.first + rank_in(group.present(), node);
    }

    uint32_t get_hashed(UTIL::NODE node) const;
    uint32_t& add_elsewhere(UTIL::NODE node, uint32_t value);
    void open(size_t group);
    /// Makes the group's the last run, which begins at the end of the values and may grow to a whole group.
    void start_run(size_t group);
    /// Makes the room hold that many values more.
    void make_room(size_t n_values);
    /// Puts the run of the group, which lies in `from` at the group's place, at the end of the values, where there must
    /// be room for it.
    void move_to_end(size_t group, const uint32_t* from);
    /// Notes that the run of the group may take that many places from `first`.
    void note_run(size_t group, size_t first, size_t n_values);

    UTIL::NODE m_n_nodes;
    // Made for few values: they are all here, and the group table stays empty.
    bool m_hashed;
    absl::flat_hash_map<UTIL::NODE, uint32_t> m_hashed_values;
    // Empty until there is a value. Its size is kept apart, where a lookup reads it in one step.
    UTIL::LARGE_VECTOR<GROUP> m_groups;
    size_t m_n_groups = 0;
    // The runs, at the places that the groups give, and the end of the last. A run is written in place, and a place
    // stays the same when the room grows, which moves the pages rather than copying them.
    uint32_t* m_values = nullptr;
    size_t m_room = 0;
    size_t m_end = 0;
    // By stretch of the room: the highest group that has had a run there.
    std::vector<size_t> m_last_group;
    // Only the last run has room to grow. It belongs to this group, and ends at `m_end`.
    static constexpr size_t NO_GROUP = SIZE_MAX;
    size_t m_open_group = NO_GROUP;
};
