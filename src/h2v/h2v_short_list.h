#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <absl/types/span.h>

/// Whether a place in a short list holds a pointer. For an element of another type, an overload beside that type says
/// whether its first word, which must be a pointer that is never null in a list, is set.
template <class POINTEE>
bool h2v_is_set(POINTEE* element) {
    return element != nullptr;
}

/// A list that nearly always holds at most N elements, for the millions of pins and nets of a device. Up to N stay in
/// place, in the room of two words; a longer list goes to the heap, behind a null first word that tells it from
/// elements in place. So the first word of an element in a list must never be null (see `h2v_is_set`). What a span
/// shows lasts until the list changes.
template <class T, size_t N>
class H2V_SHORT_LIST {
public:
    H2V_SHORT_LIST() = default;
    H2V_SHORT_LIST(const H2V_SHORT_LIST& other) { assign(other.get()); }
    H2V_SHORT_LIST(H2V_SHORT_LIST&& other) noexcept : m_store(std::exchange(other.m_store, STORE{})) {}
    H2V_SHORT_LIST& operator=(H2V_SHORT_LIST other) noexcept {
        std::swap(m_store, other.m_store);
        return *this;
    }
    ~H2V_SHORT_LIST() { clear(); }

    absl::Span<const T> get() const {
        if (h2v_is_set(m_store.here[0])) return {m_store.here, count_in_place()};
        return has_list() ? absl::Span<const T>(*m_store.more.list) : absl::Span<const T>();
    }

    /// Puts the element before the one at `position`, which may be the end.
    void insert(size_t position, T element) {
        const size_t size = get().size();
        if (!has_list() && size < N) {
            std::copy_backward(m_store.here + position, m_store.here + size, m_store.here + size + 1);
            m_store.here[position] = element;
            return;
        }
        std::vector<T>& list = make_list();
        list.insert(list.begin() + static_cast<ptrdiff_t>(position), element);
    }
    void push_back(T element) { insert(get().size(), element); }

    /// As many `push_back` in a row, after the list is cleared.
    void assign(absl::Span<const T> elements) {
        clear();
        if (elements.size() <= N) {
            std::copy(elements.begin(), elements.end(), m_store.here);
        } else {
            m_store.more.list = new std::vector<T>(elements.begin(), elements.end());
        }
    }

    // The only owner of a list on the heap.
    void clear() {
        if (has_list()) delete m_store.more.list;
        m_store = STORE{};
    }

private:
    struct MORE {
        const void* no_element = nullptr;
        std::vector<T>* list = nullptr;
    };
    static_assert(sizeof(T[N]) == sizeof(MORE), "the elements in place take the room of a list on the heap");
    /// Both begin with the first word of an element, which may be read whichever of the two is there. A place in
    /// place after the last element is null.
    union STORE {
        MORE more{};
        T here[N];
    };

    bool has_list() const { return !h2v_is_set(m_store.here[0]) && m_store.more.list != nullptr; }

    size_t count_in_place() const {
        size_t count = 1;
        while (count < N && h2v_is_set(m_store.here[count])) ++count;
        return count;
    }

    std::vector<T>& make_list() {
        if (!has_list()) {
            const absl::Span<const T> here = get();
            auto* list = new std::vector<T>(here.begin(), here.end());
            m_store.more = {nullptr, list};
        }
        return *m_store.more.list;
    }

    STORE m_store;
};
