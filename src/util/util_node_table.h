#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/numeric/bits.h>

#include <trnvek/util_hierarchy.h>

#include "util/util_bits.h"
#include "util/util_hierarchy.h"
#include "util/util_maps.h"

/// Containers for millions of nodes. Nodes that are used together have numbers that lie close together, so these keep
/// pages of nodes: they stay in the processor's cache where a plain hash map misses it every time, and they store no
/// keys.

namespace UTIL {

class NODE_SET {
public:
    /// False if the node is in the set already.
    bool insert(NODE node) {
        auto bit = m_pages[node / PAGE_NODES][node % PAGE_NODES];
        if (bit) return false;
        bit = true;
        return true;
    }

private:
    static constexpr size_t PAGE_NODES = 1024;

    absl::flat_hash_map<NODE, std::bitset<PAGE_NODES>> m_pages;
};

/// A pointer to a value lasts until a node is added to its page (see `share_page`).
template <class VALUE>
class NODE_TABLE {
public:
    /// True if the two nodes keep their values on one page, so that adding either may move the other's value.
    static bool share_page(NODE node, NODE other) { return node / PAGE_NODES == other / PAGE_NODES; }

    size_t size() const { return m_size; }

    /// Null if the node has no value.
    const VALUE* find(NODE node) const {
        const PAGE* page = find_page(node / PAGE_NODES);
        if (page == nullptr) return nullptr;
        const size_t offset = node % PAGE_NODES;
        return page->contains(offset) ? &page->m_values[page->count_before(offset)] : nullptr;
    }
    VALUE* find(NODE node) { return const_cast<VALUE*>(std::as_const(*this).find(node)); }

    /// The node's value, which is `value` unless it had one before.
    VALUE& find_or_add(NODE node, VALUE value) {
        PAGE& page = find_or_add_page(node / PAGE_NODES);
        const size_t offset = node % PAGE_NODES;
        if (page.contains(offset)) return page.m_values[page.count_before(offset)];
        ++m_size;
        return page.insert(offset, value);
    }

    /// Calls `visit(node, value)` by ascending node.
    template <class VISIT>
    void for_each(VISIT visit) const {
        for (NODE page_number = 0; page_number < m_pages.size(); ++page_number) {
            if (m_pages[page_number] != nullptr) visit_page(page_number, *m_pages[page_number], visit);
        }
        for (const NODE page_number : sorted_keys(m_far_pages))
            visit_page(page_number, *m_far_pages.at(page_number), visit);
    }

private:
    static constexpr size_t WORD_BITS = 64;
    static constexpr size_t PAGE_WORDS = 16;
    static constexpr size_t PAGE_NODES = PAGE_WORDS * WORD_BITS;

    struct PAGE {
        static uint64_t get_bit(size_t offset) { return uint64_t{1} << offset % WORD_BITS; }

        bool contains(size_t offset) const { return (m_present[offset / WORD_BITS] & get_bit(offset)) != 0; }

        size_t count_before(size_t offset) const {
            const size_t word = offset / WORD_BITS;
            return m_n_before_word[word] + count_bits(m_present[word] & (get_bit(offset) - 1));
        }

        VALUE& insert(size_t offset, VALUE value) {
            const auto word = static_cast<uint16_t>(offset / WORD_BITS);
            m_present[word] |= get_bit(offset);
            // Over all words, because a loop of fixed length needs no branch.
            for (uint16_t other = 0; other < PAGE_WORDS; ++other) m_n_before_word[other] += other > word;
            return *m_values.insert(m_values.begin() + count_before(offset), value);
        }

        // A bit for each node, and the values of those that are present, in their order.
        std::array<uint64_t, PAGE_WORDS> m_present{};
        std::array<uint16_t, PAGE_WORDS> m_n_before_word{};
        std::vector<VALUE> m_values;
    };

    // The pages of the nodes of a device, below MAX_SUPPORTED_NODES, are found by their number; the array grows to
    // the last page that has a value, and takes a pointer for each 1,024 nodes before it. Beyond, pages are hashed.
    static constexpr NODE NEAR_PAGES = MAX_SUPPORTED_NODES / PAGE_NODES;

    const PAGE* find_page(NODE page_number) const {
        if (page_number < m_pages.size()) return m_pages[page_number].get();
        if (page_number < NEAR_PAGES) return nullptr;
        const auto found = m_far_pages.find(page_number);
        return found != m_far_pages.end() ? found->second.get() : nullptr;
    }

    PAGE& find_or_add_page(NODE page_number) {
        if (page_number < m_pages.size() && m_pages[page_number] != nullptr) return *m_pages[page_number];
        return find_or_add_other_page(page_number);
    }

    // New pages and those beyond the array, out of line so that the common case above stays small enough to inline.
    [[gnu::noinline]] PAGE& find_or_add_other_page(NODE page_number) {
        std::unique_ptr<PAGE>& page = page_slot(page_number);
        if (page == nullptr) page = std::make_unique<PAGE>();
        return *page;
    }

    std::unique_ptr<PAGE>& page_slot(NODE page_number) {
        if (page_number >= NEAR_PAGES) return m_far_pages[page_number];
        if (page_number >= m_pages.size()) m_pages.resize(page_number + 1);
        return m_pages[page_number];
    }

    template <class VISIT>
    static void visit_page(NODE page_number, const PAGE& page, VISIT& visit) {
        auto value = page.m_values.begin();
        for (size_t word = 0; word < PAGE_WORDS; ++word) {
            const NODE first_node = page_number * PAGE_NODES + word * WORD_BITS;
            for (uint64_t bits = page.m_present[word]; bits != 0; bits &= bits - 1) {
                visit(first_node + absl::countr_zero(bits), *value++);
            }
        }
    }

    std::vector<std::unique_ptr<PAGE>> m_pages;
    absl::flat_hash_map<NODE, std::unique_ptr<PAGE>> m_far_pages;
    size_t m_size = 0;
};

}  // namespace UTIL
