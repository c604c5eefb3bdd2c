#pragma once

// Which thread ran a processor's last block, and how many blocks it has run: the plug-in take's
// step (message thread) reads them to tell a host that runs no block because its one thread is
// in our window code from a host that stopped. Atomics only: the audio side never allocates or
// waits here.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace tq
{

struct BlockThreadMark
{
    // Audio side, once a block.
    void mark() noexcept
    {
        thread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        blocks.fetch_add (1, std::memory_order_release);
    }

    // Message thread: true when no block ran since the last call and the last block ran on the
    // calling thread.
    bool noBlockSinceLastStepOnThisThread() noexcept
    {
        const auto count = blocks.load (std::memory_order_acquire);
        const bool none = count == blocksAtLastStep.exchange (count);
        return none && count > 0 && thread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

private:
    std::atomic<juce::Thread::ThreadID> thread { nullptr };
    std::atomic<std::uint64_t> blocks { 0 };
    std::atomic<std::uint64_t> blocksAtLastStep { 0 };  // message thread
};

} // namespace tq
