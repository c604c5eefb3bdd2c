// Counting for AllocationCounter. Under a sanitizer its malloc hook sees every allocation,
// malloc and realloc included; elsewhere the global operator new and delete are replaced.

#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// Feeds the per-thread tallies that AllocationCounter reads, by one of two routes chosen at
// compile time. Under a sanitizer, hooks registered during static initialisation report to note()
// and noteFree(); otherwise the replaced operators call those two themselves and leave the memory
// to malloc, aligned_alloc and free. On both routes a call changes a tally only while a counter is
// alive on the calling thread.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace
{
void onMalloc(const volatile void*, std::size_t) { tq::test::allocation_detail::note(); }
void onFree(const volatile void* p) { tq::test::allocation_detail::noteFree(p); }
// The variable exists for its initialiser, which registers the hooks at start-up; nothing reads
// the result.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace

#else

namespace tq::test::allocation_detail
{
inline void* allocate(std::size_t size)
{
    // Counted before the attempt, so a request that then fails is in the tally too.
    note();
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

inline void* allocateAligned(std::size_t size, std::align_val_t align)
{
    note();
    const auto a = static_cast<std::size_t>(align);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at alignment 16
    // give 35 / 16 * 16 = 32, and 0 bytes give 16.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}
}  // namespace tq::test::allocation_detail

void* operator new(std::size_t size) { return tq::test::allocation_detail::allocate(size); }
void* operator new[](std::size_t size) { return tq::test::allocation_detail::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving this noexcept function would end the process, so bad_alloc becomes the
    // null that nothrow callers test for.
    try { return tq::test::allocation_detail::allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return tq::test::allocation_detail::allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return tq::test::allocation_detail::allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return tq::test::allocation_detail::allocateAligned(size, a); }

// A null pointer passes through uncounted, and free ignores it.
void operator delete(void* p) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
void operator delete[](void* p) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
void operator delete(void* p, std::size_t) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
// free also releases what aligned_alloc returned, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { tq::test::allocation_detail::noteFree(p); std::free(p); }

#endif
