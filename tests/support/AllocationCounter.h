#pragma once

// Counts heap allocations made on the current thread while an AllocationCounter is alive.
//
// The counting works by replacing the global operator new and delete. Exactly one source
// file of a test executable defines TQ_ALLOCATION_COUNTER_MAIN before including this header;
// the others include it plainly.
//
//   AllocationCounter counter;
//   engine.renderNotesForBlock(...);
//   EXPECT_EQ(counter.count(), 0);

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tq::test
{

namespace allocation_detail
{
inline thread_local int activeScopes = 0;
inline thread_local long allocations = 0;

inline void note() noexcept
{
    if (activeScopes > 0)
        ++allocations;
}
}  // namespace allocation_detail

class AllocationCounter
{
public:
    AllocationCounter() noexcept : startCount(allocation_detail::allocations) { ++allocation_detail::activeScopes; }
    ~AllocationCounter() { --allocation_detail::activeScopes; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations on this thread since construction.
    long count() const noexcept { return allocation_detail::allocations - startCount; }

private:
    long startCount;
};

}  // namespace tq::test

#ifdef TQ_ALLOCATION_COUNTER_MAIN

namespace tq::test::allocation_detail
{
inline void* allocate(std::size_t size)
{
    note();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

inline void* allocateAligned(std::size_t size, std::align_val_t align)
{
    note();
    const auto a = static_cast<std::size_t>(align);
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
    try { return tq::test::allocation_detail::allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return tq::test::allocation_detail::allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return tq::test::allocation_detail::allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return tq::test::allocation_detail::allocateAligned(size, a); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#endif
