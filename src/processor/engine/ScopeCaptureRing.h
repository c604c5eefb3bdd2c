#pragma once

// The output capture the scopes read: a ring of the newest 16384 samples of one channel. The
// audio thread pushes each block's samples first and then publishes the write index (release);
// readers take the index (acquire) and copy. Slots are relaxed atomics, so a slot overwritten
// during a copy only disturbs that frame. No locks, no allocation.

#include <algorithm>
#include <array>
#include <atomic>

namespace tq
{

class ScopeCaptureRing
{
public:
    static constexpr int kSize = 16384;

    // Audio thread: appends n samples (of a longer block only the newest kSize).
    void push (const float* data, int n) noexcept
    {
        if (data == nullptr || n <= 0)
            return;
        if (n > kSize)
        {
            data += n - kSize;
            n = kSize;
        }
        int w = writeIndex.load (std::memory_order_relaxed);
        for (int i = 0; i < n; ++i)
        {
            samples[static_cast<size_t> (w)].store (data[i], std::memory_order_relaxed);
            w = (w + 1) & (kSize - 1);
        }
        writeIndex.store (w, std::memory_order_release);
    }

    // The slot the next sample goes to.
    int getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }

    // The `count` samples before ring index `end`, oldest first (count clamped to 0..kSize).
    // Returns how many were copied.
    int copyLatest (float* dest, int count, int end) const noexcept
    {
        count = std::clamp (count, 0, kSize);
        int r = wrap (end - count);
        for (int i = 0; i < count; ++i)
        {
            dest[i] = samples[static_cast<size_t> (r)].load (std::memory_order_relaxed);
            r = (r + 1) & (kSize - 1);
        }
        return count;
    }

    // The newest `count` samples, ending at the current write index.
    int copyLatest (float* dest, int count) const noexcept { return copyLatest (dest, count, getWriteIndex()); }

    // Every slot in ring order (dest[i] is slot i).
    void copyAll (float* dest) const noexcept
    {
        for (int i = 0; i < kSize; ++i)
            dest[i] = samples[static_cast<size_t> (i)].load (std::memory_order_relaxed);
    }

    float at (int index) const noexcept { return samples[static_cast<size_t> (wrap (index))].load (std::memory_order_relaxed); }

    static int wrap (int index) noexcept { return index & (kSize - 1); }

private:
    std::array<std::atomic<float>, kSize> samples{};
    std::atomic<int> writeIndex{ 0 };
};

static_assert ((ScopeCaptureRing::kSize & (ScopeCaptureRing::kSize - 1)) == 0, "the ring size is a power of two");

} // namespace tq
