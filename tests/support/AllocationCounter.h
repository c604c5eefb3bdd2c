#pragma once

// Counts heap allocations made by the current thread inside a scope, to check that
// real-time code allocates nothing.
//
// Exactly one source file of a test executable defines the replaced global operators:
//
//     #define TQ_ALLOCATION_COUNTER_DEFINE_OPERATORS
//     #include "support/AllocationCounter.h"
//
// Every other file includes the header plainly and uses ScopedAllocationCount:
//
//     tq::test::ScopedAllocationCount count;
//     renderSomething();
//     EXPECT_EQ(count.allocations(), 0);

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tq::test
{

struct AllocationTally
{
    bool counting = false;
    long allocations = 0;
};

inline AllocationTally& allocationTally() noexcept
{
    static thread_local AllocationTally tally;
    return tally;
}

inline void noteAllocation() noexcept
{
    auto& t = allocationTally();
    if (t.counting)
        ++t.allocations;
}

// Counts the allocations of this thread from construction to destruction (not nestable).
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept
    {
        auto& t = allocationTally();
        t.allocations = 0;
        t.counting = true;
    }
    ~ScopedAllocationCount() { allocationTally().counting = false; }

    ScopedAllocationCount(const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;

    long allocations() const noexcept { return allocationTally().allocations; }
};

}  // namespace tq::test

#ifdef TQ_ALLOCATION_COUNTER_DEFINE_OPERATORS

namespace tq::test::detail
{
inline void* allocateOrThrow(std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

inline void* allocateAlignedOrThrow(std::size_t size, std::align_val_t align)
{
    noteAllocation();
    const auto a = static_cast<std::size_t>(align);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}
}  // namespace tq::test::detail

void* operator new(std::size_t size) { return tq::test::detail::allocateOrThrow(size); }
void* operator new[](std::size_t size) { return tq::test::detail::allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return tq::test::detail::allocateOrThrow(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return tq::test::detail::allocateOrThrow(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return tq::test::detail::allocateAlignedOrThrow(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return tq::test::detail::allocateAlignedOrThrow(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#endif
