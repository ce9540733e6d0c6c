#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <trnvek/h2v_graph.h>

#include "h2v/h2v_fileline.h"
#include "util/util_error.h"
#include "util/util_huge_pages.h"

class H2V_GRAPH;
class H2V_INSTANCE;
class H2V_MODULE;
class H2V_NET;
class H2V_PORT;
class H2V_PORT_REF;

/// The index of an element that is in no list yet, and the net of a port or pin that is not connected.
constexpr uint32_t H2V_NO_INDEX = UINT32_MAX;

/// What modules, ports, nets and instances have in common.
template <class INTERFACE>
class H2V_ELEMENT : public INTERFACE {
public:
    H2V_ID get_id() const final { return m_id; }
    NS_SYMBOL::SYM get_name() const final { return m_name; }
    const H2V_FILELINE* get_fileline() const final { return &m_fileline; }

protected:
    H2V_ELEMENT(H2V_ID id, NS_SYMBOL::SYM name, H2V_FILELINE fileline)
        : m_id(id), m_name(name), m_fileline(std::move(fileline)) {}

    void rename(NS_SYMBOL::SYM name) { m_name = name; }

private:
    H2V_ID m_id;
    NS_SYMBOL::SYM m_name;
    H2V_FILELINE m_fileline;
};

/// Holds elements by value. Others point at them, so they never move: reserve room for all before adding the first.
/// Like a pointer, a constant list does not make its elements constant.
template <class ELEMENT>
class H2V_LIST {
public:
    void reserve(size_t capacity) {
        if (m_elements.empty()) m_elements.reserve(capacity);
    }

    ELEMENT& add(ELEMENT element) { return emplace(std::move(element)); }

    template <class... ARGUMENTS>
    ELEMENT& emplace(ARGUMENTS&&... arguments) {
        TRN_CHECK_TEXT(m_elements.empty() || m_elements.size() < m_elements.capacity(),
                       "More graph elements were added than reserved");
        return m_elements.emplace_back(std::forward<ARGUMENTS>(arguments)...);
    }

    uint32_t size() const { return static_cast<uint32_t>(m_elements.size()); }
    size_t capacity() const { return m_elements.capacity(); }
    bool empty() const { return m_elements.empty(); }
    ELEMENT& operator[](uint32_t index) const { return m_elements[index]; }
    ELEMENT& at(size_t index) const { return m_elements.at(index); }
    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

    /// Defined only for an element of this list; throws std::out_of_range if the list is empty.
    template <class INTERFACE>
    uint32_t index_of(const INTERFACE* element) const {
        return static_cast<uint32_t>(static_cast<const ELEMENT*>(element) - &m_elements.at(0));
    }

private:
    mutable UTIL::LARGE_VECTOR<ELEMENT> m_elements;
};
