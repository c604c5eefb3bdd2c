#pragma once

// A single word shared between the message thread and the audio thread: whole loads and
// stores with relaxed ordering, so no read is torn. Used for settings copied into voices.

#include <atomic>

namespace tq
{

template <typename T>
class Relaxed
{
public:
    Relaxed(T initial = T {}) noexcept : value(initial) {}
    Relaxed(const Relaxed& other) noexcept : value(other.load()) {}
    Relaxed& operator=(const Relaxed& other) noexcept
    {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }

    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T v) noexcept { value.store(v, std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

private:
    std::atomic<T> value;
};

}  // namespace tq
