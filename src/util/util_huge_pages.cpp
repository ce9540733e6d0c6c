#include "util_huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace UTIL {
namespace {

void* reallocate_by_copy(void* memory, size_t bytes, size_t new_bytes) {
    void* copy = allocate_large(new_bytes);
    if (memory != nullptr) {
        std::memcpy(copy, memory, std::min(bytes, new_bytes));
        free_large(memory, bytes);
    }
    return copy;
}

}  // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {

constexpr size_t PAGE_SIZE = 4096;

// Whole pages only: a huge page needs its whole range in the mapping, so the tail of one that is not a multiple of
// HUGE_PAGE_SIZE stays on small pages, and takes no more than it uses.
size_t whole_pages(size_t bytes) {
    return (bytes + PAGE_SIZE - 1) / PAGE_SIZE * PAGE_SIZE;
}

// Aligned to a huge page, which the system does not promise for a plain mapping: one huge page more is mapped, and
// what lies outside is unmapped.
void* map_aligned(size_t size) {
    void* mapped = mmap(nullptr, size + HUGE_PAGE_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t end = begin + size + HUGE_PAGE_SIZE;
    const uintptr_t aligned = (begin + HUGE_PAGE_SIZE - 1) / HUGE_PAGE_SIZE * HUGE_PAGE_SIZE;
    if (aligned != begin) munmap(mapped, aligned - begin);
    if (aligned + size != end) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    return reinterpret_cast<void*>(aligned);
}

// Only advice: where the system declines it, small pages serve as well.
void advise_huge_pages(void* memory, size_t size) {
    madvise(memory, size, MADV_HUGEPAGE);
}

}  // namespace

// Mapped apart from the heap, so that freeing gives the memory back at once.
void* allocate_large(size_t bytes) {
    if (bytes < HUGE_PAGE_SIZE) return ::operator new(bytes);
    const size_t size = whole_pages(bytes);
    void* memory = map_aligned(size);
    advise_huge_pages(memory, size);
    return memory;
}

void free_large(void* memory, size_t bytes) noexcept {
    if (bytes < HUGE_PAGE_SIZE) return ::operator delete(memory);
    munmap(memory, whole_pages(bytes));
}

// The pages move to a place of their own that starts on a huge page, which a plain move does not promise.
void* reallocate_large(void* memory, size_t bytes, size_t new_bytes) {
    if (bytes < HUGE_PAGE_SIZE || new_bytes < HUGE_PAGE_SIZE) return reallocate_by_copy(memory, bytes, new_bytes);
    const size_t size = whole_pages(new_bytes);
    void* target = map_aligned(size);
    void* moved = mremap(memory, whole_pages(bytes), size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
        munmap(target, size);
        throw std::bad_alloc();
    }
    advise_huge_pages(moved, size);
    return moved;
}

void discard_large(void* begin, size_t bytes, size_t buffer_bytes) noexcept {
    if (buffer_bytes < HUGE_PAGE_SIZE) return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + PAGE_SIZE - 1) / PAGE_SIZE * PAGE_SIZE;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + bytes) / PAGE_SIZE * PAGE_SIZE;
    if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

#else

void* allocate_large(size_t bytes) {
    return ::operator new(bytes);
}

void free_large(void* memory, size_t /*bytes*/) noexcept {
    ::operator delete(memory);
}

void* reallocate_large(void* memory, size_t bytes, size_t new_bytes) {
    return reallocate_by_copy(memory, bytes, new_bytes);
}

void discard_large(void* /*begin*/, size_t /*bytes*/, size_t /*buffer_bytes*/) noexcept {}

#endif

}  // namespace UTIL
