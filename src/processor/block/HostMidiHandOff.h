#pragma once

// Hands the block's outgoing MIDI to the host without copying, and without leaving the
// processor's side with the host's (possibly unallocated) storage. The host takes our storage
// by a swap; when what the host passed in is not storage we lent it earlier, a reserved spare
// takes its place. A host that passes back the buffers it got (one, or a few in turn) keeps our
// reserved storages circulating, so the block never grows a buffer whatever the host started
// with.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tq
{

class HostMidiHandOff
{
public:
    // Outside the block: reserves the spares; `ours` counts as reserved from now on.
    void reserve(int bytes)
    {
        for (auto& spare : spares)
        {
            spare.buffer.ensureSize(static_cast<size_t>(bytes));
            spare.reserved = true;
        }
        lent.fill(nullptr);
        oursReserved = true;
    }

    // `host` receives the messages of `ours`; `ours` ends empty, on reserved storage while any
    // is left.
    void give(juce::MidiBuffer& host, juce::MidiBuffer& ours) noexcept
    {
        const bool hostHoldsOurs = takeLent(host.data.getRawDataPointer());
        host.swapWith(ours);
        if (oursReserved)
            putLent(host.data.getRawDataPointer());
        oursReserved = hostHoldsOurs;
        for (auto& spare : spares)
        {
            if (oursReserved)
                break;
            if (spare.reserved)
            {
                ours.swapWith(spare.buffer);
                spare.reserved = false;
                oursReserved = true;
            }
        }
        ours.clear();
    }

private:
    bool takeLent(const void* storage) noexcept
    {
        if (storage == nullptr)
            return false;
        for (auto& p : lent)
            if (p == storage)
            {
                p = nullptr;
                return true;
            }
        return false;
    }

    void putLent(const void* storage) noexcept
    {
        for (auto& p : lent)
            if (p == nullptr)
            {
                p = storage;
                return;
            }
        lent[next] = storage;  // a host that keeps more buffers than we track
        next = (next + 1) % lent.size();
    }

    struct Spare
    {
        juce::MidiBuffer buffer;
        bool reserved = false;
    };
    std::array<Spare, 2> spares;
    std::array<const void*, 4> lent{};  // reserved storages the host's buffers hold
    size_t next = 0;
    bool oursReserved = false;
};

// Replaces the messages of `to` by those of `from`, byte for byte, in `to`'s own storage
// (no allocation while it has room for them).
inline void copyMidiInPlace(const juce::MidiBuffer& from, juce::MidiBuffer& to) noexcept
{
    to.data.clearQuick();
    to.data.addArray(from.data.getRawDataPointer(), from.data.size());
}

}  // namespace tq
