#include "util_huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace UTIL {

#if defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {

constexpr size_t PAGE_SIZE = 4096;

// Whole pages only: a huge page needs its whole range in the mapping, so the tail of one that is not a multiple of
// HUGE_PAGE_SIZE stays on small pages, and takes no more than it uses.
size_t whole_pages(size_t bytes) {
    return (bytes + PAGE_SIZE - 1) / PAGE_SIZE * PAGE_SIZE;
}

}  // namespace

// Mapped apart from the heap, so that freeing gives the memory back at once, and aligned to a huge page, which the
// system does not promise for a plain mapping: one huge page more is mapped, and what lies outside is unmapped.
void* allocate_large(size_t bytes) {
    if (bytes < HUGE_PAGE_SIZE) return ::operator new(bytes);
    const size_t size = whole_pages(bytes);
    void* mapped = mmap(nullptr, size + HUGE_PAGE_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t end = begin + size + HUGE_PAGE_SIZE;
    const uintptr_t aligned = (begin + HUGE_PAGE_SIZE - 1) / HUGE_PAGE_SIZE * HUGE_PAGE_SIZE;
    if (aligned != begin) munmap(mapped, aligned - begin);
    if (aligned + size != end) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    // Only advice: where the system declines it, small pages serve as well.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void free_large(void* memory, size_t bytes) noexcept {
    if (bytes < HUGE_PAGE_SIZE) return ::operator delete(memory);
    munmap(memory, whole_pages(bytes));
}

#else

void* allocate_large(size_t bytes) {
    return ::operator new(bytes);
}

void free_large(void* memory, size_t /*bytes*/) noexcept {
    ::operator delete(memory);
}

#endif

}  // namespace UTIL
