#pragma once

#include <memory>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <trnvek/util_tlblocks.h>

/// What a sealed TL-block store hands out.

namespace UTIL {

/// Numbers the mux occurrences inside each TL block in preorder, without expanding the block, and keeps what all
/// occurrences of a mux module share. Borrows the hierarchy of the store.
class MUX_OCCURENCES {
public:
    struct MUX;

    /// `store` must answer for single modules already.
    MUX_OCCURENCES(const ITLBLOCKS& store, const std::vector<MODULE_INDEX>& block_modules);
    ~MUX_OCCURENCES();

    uint32_t count(MODULE_INDEX block_module) const { return m_modules[block_module].n_muxes; }
    /// Throws std::out_of_range if there is no mux at that subnode.
    uint32_t get_number(MODULE_INDEX block_module, NODE subnode) const;
    /// `number` must be below the count.
    std::unique_ptr<ITLATTRIBUTE> create_attribute(MODULE_INDEX block_module, uint32_t number,
                                                   uint32_t tlblocks_index) const;

private:
    /// Filled only for the blocks and the modules inside them.
    struct MODULE_INFO {
        /// Null unless the module is a mux itself, which then has number 0.
        std::unique_ptr<const MUX> mux;
        uint32_t n_muxes = 0;
        /// How many muxes come before each instance.
        std::vector<uint32_t> first_numbers;
    };

    void number_module(const ITLBLOCKS& store, MODULE_INDEX module);

    const IHIERARCHY* m_hierarchy;
    std::vector<MODULE_INFO> m_modules;
};

class TLINSTANCE final : public ITLINSTANCE {
public:
    TLINSTANCE(NODE node, SYM uid) : m_node(node), m_uid(uid) {}

    NODE get_node() const override { return m_node; }
    SYM get_uid() const override { return m_uid; }

private:
    NODE m_node;
    SYM m_uid;
};

/// A device may hold millions of attributes, and a host asks for few: each is made when it is first asked for.
class TLBLOCK final : public ITLBLOCK {
public:
    /// Borrows the store and the numbering. The block's attributes start at `first_tlblocks_index` in the store.
    TLBLOCK(const ITLBLOCKS* store, const MUX_OCCURENCES* muxes, MODULE_INDEX module, std::vector<TLINSTANCE> instances,
            uint32_t first_tlblocks_index);

    MODULE_INDEX get_module_index() const override { return m_module_index; }
    int get_n_tlinstances() const override { return static_cast<int>(m_instances.size()); }
    const ITLINSTANCE& get_tlinstance(int index) const override { return m_instances.at(index); }
    int get_n_tlattributes() const override { return static_cast<int>(m_muxes->count(m_module_index)); }
    const ITLATTRIBUTE& get_tlattribute(int index) const override;
    uint32_t get_tlattribute_index(NODE subnode) const override { return m_muxes->get_number(m_module_index, subnode); }
    bool has_tlattributes() const override { return get_n_tlattributes() != 0; }

    uint32_t get_first_tlblocks_index() const { return m_first_tlblocks_index; }
    void print(std::ostream& out) const;

private:
    std::unique_ptr<ITLATTRIBUTE> create_attribute(int index) const;

    const ITLBLOCKS* m_store;
    const MUX_OCCURENCES* m_muxes;
    MODULE_INDEX m_module_index;
    std::vector<TLINSTANCE> m_instances;
    uint32_t m_first_tlblocks_index;
    mutable absl::flat_hash_map<int, std::unique_ptr<ITLATTRIBUTE>> m_tlattributes;
};

}  // namespace UTIL
