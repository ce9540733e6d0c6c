#pragma once

#include <bitset>
#include <cstddef>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <trnvek/util_hierarchy.h>

#include "util/util_maps.h"

/// Containers for millions of nodes. Nodes that are used together have numbers that lie close together, so these hash
/// only the page that a node is on: they stay in the processor's cache where a plain hash map misses it every time, and
/// they store no keys.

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

/// A pointer to a value lasts until the next insertion.
template <class VALUE>
class NODE_TABLE {
public:
    size_t size() const { return m_size; }

    /// Null if the node has no value.
    const VALUE* find(NODE node) const {
        const auto found = m_pages.find(node / PAGE_NODES);
        if (found == m_pages.end()) return nullptr;
        const PAGE& page = found->second;
        return page.m_present[node % PAGE_NODES] ? &page.m_values[page.count_before(node)] : nullptr;
    }
    VALUE* find(NODE node) { return const_cast<VALUE*>(std::as_const(*this).find(node)); }

    /// The node's value, which is `value` unless it had one before.
    VALUE& find_or_add(NODE node, VALUE value) {
        PAGE& page = m_pages[node / PAGE_NODES];
        const size_t position = page.count_before(node);
        if (!page.m_present[node % PAGE_NODES]) {
            page.m_values.insert(page.m_values.begin() + position, value);
            page.m_present[node % PAGE_NODES] = true;
            ++m_size;
        }
        return page.m_values[position];
    }

    /// Calls `visit(node, value)` by ascending node.
    template <class VISIT>
    void for_each(VISIT visit) const {
        for (const NODE page_number : sorted_keys(m_pages)) {
            const PAGE& page = m_pages.at(page_number);
            auto value = page.m_values.begin();
            for (size_t offset = 0; value != page.m_values.end(); ++offset) {
                if (page.m_present[offset]) visit(page_number * PAGE_NODES + offset, *value++);
            }
        }
    }

private:
    static constexpr size_t PAGE_NODES = 256;

    struct PAGE {
        size_t count_before(NODE node) const { return (m_present << (PAGE_NODES - node % PAGE_NODES)).count(); }

        std::bitset<PAGE_NODES> m_present;
        // Those of the nodes that are present, in their order.
        std::vector<VALUE> m_values;
    };

    absl::flat_hash_map<NODE, PAGE> m_pages;
    size_t m_size = 0;
};

}  // namespace UTIL
