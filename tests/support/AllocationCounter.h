#pragma once

// Counts heap allocations (and frees) made on the current thread while an AllocationCounter
// is alive.
//
// The counting works by replacing the global operator new and delete; the replacements are
// in AllocationCounter.cpp, which every test executable links.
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
inline thread_local long frees = 0;

inline void note() noexcept
{
    if (activeScopes > 0)
        ++allocations;
}

inline void noteFree(const volatile void* p) noexcept
{
    if (activeScopes > 0 && p != nullptr)
        ++frees;
}
}  // namespace allocation_detail

class AllocationCounter
{
public:
    AllocationCounter() noexcept : startCount(allocation_detail::allocations), startFrees(allocation_detail::frees)
    {
        ++allocation_detail::activeScopes;
    }
    ~AllocationCounter() { --allocation_detail::activeScopes; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations on this thread since construction.
    long count() const noexcept { return allocation_detail::allocations - startCount; }
    // Frees of heap memory on this thread since construction.
    long freeCount() const noexcept { return allocation_detail::frees - startFrees; }

private:
    long startCount;
    long startFrees;
};

}  // namespace tq::test
