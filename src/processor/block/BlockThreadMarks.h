#pragma once

// Which thread ran a processor's last block, and how many blocks it has run: the plug-in take's
// step (message thread) reads them to tell a host that runs no block because its one thread is
// in our window code from a host that stopped. A fixed table, claimed slot by slot without a
// lock: the audio side never allocates or waits here. A processor that finds no free slot is
// never marked (the step then reads it as a host with an audio thread of its own).

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tq
{

struct BlockThreadMark
{
    std::atomic<const void*> owner { nullptr };
    std::atomic<juce::Thread::ThreadID> thread { nullptr };
    std::atomic<std::uint64_t> blocks { 0 };
    std::atomic<std::uint64_t> blocksAtLastStep { 0 };  // message thread
};

inline std::array<BlockThreadMark, 64> blockThreadMarks;

// The processor's slot; with claim, a free one is taken for it.
inline BlockThreadMark* blockThreadMarkOf (const void* processor, bool claim) noexcept
{
    for (auto& m : blockThreadMarks)
        if (m.owner.load (std::memory_order_acquire) == processor)
            return &m;
    if (! claim)
        return nullptr;
    for (auto& m : blockThreadMarks)
    {
        const void* none = nullptr;
        if (m.owner.compare_exchange_strong (none, processor, std::memory_order_acq_rel))
            return &m;
    }
    return nullptr;
}

// Audio side, once a block.
inline void markBlockThread (const void* processor) noexcept
{
    if (auto* m = blockThreadMarkOf (processor, true))
    {
        m->thread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        m->blocks.fetch_add (1, std::memory_order_release);
    }
}

// A processor's slot goes with it.
inline void releaseBlockThreadMark (const void* processor) noexcept
{
    if (auto* m = blockThreadMarkOf (processor, false))
    {
        m->thread.store (nullptr);
        m->blocks.store (0);
        m->blocksAtLastStep.store (0);
        m->owner.store (nullptr, std::memory_order_release);
    }
}

// Message thread: true when no block ran since the last call and the last block ran on the
// calling thread.
inline bool noBlockSinceLastStepOnThisThread (const void* processor) noexcept
{
    auto* m = blockThreadMarkOf (processor, false);
    if (m == nullptr)
        return false;
    const auto blocks = m->blocks.load (std::memory_order_acquire);
    const bool none = blocks == m->blocksAtLastStep.exchange (blocks);
    return none && blocks > 0 && m->thread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
}

} // namespace tq
