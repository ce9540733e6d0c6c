#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace UTIL {

constexpr size_t HUGE_PAGE_SIZE = size_t{2} << 20;

/// Memory for the large arrays that lookups hit all over: node indexes, caches, the stores of the database. A
/// buffer of at least HUGE_PAGE_SIZE bytes is mapped on its own, starts on a huge page and is advised onto huge
/// pages, where the system has them: the address translation of a random lookup then rarely misses, and freeing it
/// gives the memory back. Smaller buffers, and systems without huge pages, take plain `operator new`. Throws
/// `std::bad_alloc` as `operator new` does.
void* allocate_large(size_t bytes);

/// Frees what `allocate_large` gave for the same number of bytes.
void free_large(void* memory, size_t bytes) noexcept;

/// Turns what `allocate_large` gave for `bytes` into a buffer of `new_bytes`, which may lie elsewhere, and keeps its
/// contents as far as both reach. Where both sizes are mapped on their own, the pages move instead of being copied, so
/// growing a buffer touches no memory beyond its new part.
void* reallocate_large(void* memory, size_t bytes, size_t new_bytes);

/// Gives back the memory of the whole small pages within `bytes` from `begin`, which lie in a buffer that
/// `allocate_large` gave for `buffer_bytes`, and so leaves their contents undefined. A buffer that is not mapped on its
/// own keeps all its memory.
void discard_large(void* begin, size_t bytes, size_t buffer_bytes) noexcept;

template <class T>
struct LARGE_ALLOCATOR {
    using value_type = T;

    LARGE_ALLOCATOR() = default;
    template <class U>
    LARGE_ALLOCATOR(const LARGE_ALLOCATOR<U>& /*other*/) {}

    T* allocate(size_t count) { return static_cast<T*>(allocate_large(count * sizeof(T))); }
    void deallocate(T* memory, size_t count) noexcept { free_large(memory, count * sizeof(T)); }

    template <class U>
    bool operator==(const LARGE_ALLOCATOR<U>& /*other*/) const {
        return true;
    }
};

/// A vector for bulk data that may grow to many megabytes.
template <class T>
using LARGE_VECTOR = std::vector<T, LARGE_ALLOCATOR<T>>;

}  // namespace UTIL
