#pragma once

// A record of several fields published by one writer and read by any thread: the writer makes
// the sequence counter odd, stores the words, makes it even; a reader keeps a copy only when it
// saw the same even value before and after. The words are relaxed atomics, so a torn read is
// detected and never a data race.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tq
{

template <typename T>
struct SeqRecord
{
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(sizeof(T) % 4 == 0, "records are copied as 32-bit words");
    static constexpr size_t kWords = sizeof(T) / 4;

    std::atomic<std::int32_t> seq{ 0 };
    std::array<std::atomic<std::uint32_t>, kWords> words{};

    // One writer at a time.
    void publish(const T& value) noexcept
    {
        std::uint32_t w[kWords];
        std::memcpy(w, &value, sizeof(T));
        seq.fetch_add(1, std::memory_order_acq_rel);
        std::atomic_thread_fence(std::memory_order_release);
        for (size_t i = 0; i < kWords; ++i)
            words[i].store(w[i], std::memory_order_relaxed);
        seq.fetch_add(1, std::memory_order_release);
    }

    // False (out unchanged) while a write is under way or ran during the copy.
    bool tryRead(T& out) const noexcept
    {
        const auto before = seq.load(std::memory_order_acquire);
        if ((before & 1) != 0)
            return false;
        std::uint32_t w[kWords];
        for (size_t i = 0; i < kWords; ++i)
            w[i] = words[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (seq.load(std::memory_order_relaxed) != before)
            return false;
        std::memcpy(&out, w, sizeof(T));
        return true;
    }

    // Retries a few times; false when every attempt met a writer.
    bool read(T& out, int attempts = 64) const noexcept
    {
        for (int i = 0; i < attempts; ++i)
            if (tryRead(out))
                return true;
        return false;
    }
};

}  // namespace tq
