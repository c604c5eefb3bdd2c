#pragma once

// Counts mutex locks taken on the current thread while a LockCounter is alive.
//
// The counting works by interposing pthread_mutex_lock and pthread_mutex_trylock, which
// std::mutex and the framework's critical sections use. Exactly one source file of a test
// executable defines TQ_LOCK_COUNTER_MAIN before including this header.

#include <pthread.h>

namespace tq::test
{

namespace lock_detail
{
inline thread_local int activeScopes = 0;
inline thread_local long locks = 0;
}  // namespace lock_detail

class LockCounter
{
public:
    LockCounter() noexcept : startCount(lock_detail::locks) { ++lock_detail::activeScopes; }
    ~LockCounter() { --lock_detail::activeScopes; }
    LockCounter(const LockCounter&) = delete;
    LockCounter& operator=(const LockCounter&) = delete;

    long count() const noexcept { return lock_detail::locks - startCount; }

private:
    long startCount;
};

}  // namespace tq::test

#ifdef TQ_LOCK_COUNTER_MAIN

#include <dlfcn.h>

#include <atomic>

namespace tq::test::lock_detail
{
using LockFn = int (*)(pthread_mutex_t*);

// Resolved without a function-local static: its guard would take a lock itself.
inline LockFn resolve(std::atomic<LockFn>& slot, const char* name) noexcept
{
    auto fn = slot.load(std::memory_order_acquire);
    if (fn == nullptr)
    {
        fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, name));
        slot.store(fn, std::memory_order_release);
    }
    return fn;
}

inline std::atomic<LockFn> realLock{nullptr};
inline std::atomic<LockFn> realTryLock{nullptr};
}  // namespace tq::test::lock_detail

extern "C" int pthread_mutex_lock(pthread_mutex_t* m)
{
    using namespace tq::test::lock_detail;
    if (activeScopes > 0)
        ++locks;
    return resolve(realLock, "pthread_mutex_lock")(m);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* m)
{
    using namespace tq::test::lock_detail;
    if (activeScopes > 0)
        ++locks;
    return resolve(realTryLock, "pthread_mutex_trylock")(m);
}

#endif
