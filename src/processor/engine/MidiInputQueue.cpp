/*
 * Takes MIDI input into a fixed ring and keeps, for each named port, the time of its last message.
 * push may be called from several threads and takes turns through writerFlag; the port table has
 * its own lock, so looking up a name does not hold up the queue.
 */
#include "processor/engine/MidiInputQueue.h"

#include <thread>

namespace tq
{

MidiInputQueue::MidiInputQueue() = default;

bool MidiInputQueue::isFilteredSystemMessage(const juce::MidiMessage& m) noexcept
{
    // An empty message counts as filtered, which also protects the read of byte 0 below.
    if (m.getRawDataSize() < 1)
        return true;
    switch (m.getRawData()[0])
    {
        case 0xFE: case 0xF8: case 0xFA: case 0xFC: case 0xFB: case 0xF0: case 0xF2:
            return true;
        default:
            return false;
    }
}

bool MidiInputQueue::push(const juce::MidiMessage& m) noexcept
{
    while (writerFlag.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    bool queued = false;
    int start1, size1, start2, size2;
    fifo.prepareToWrite(1, start1, size1, start2, size2);
    // A full queue offers no slot, so size1 is 0 and the message is refused; a single slot cannot
    // wrap, so the second run is not needed.
    if (size1 > 0)
    {
        slots[static_cast<size_t>(start1)] = m;
        fifo.finishedWrite(1);
        queued = true;
    }
    writerFlag.clear(std::memory_order_release);
    return queued;
}

void MidiInputQueue::setPortNames(const juce::StringArray& names)
{
    const juce::SpinLock::ScopedLockType lock(namesLock);
    portCount = juce::jmin(kMaxPorts, names.size());
    for (int i = 0; i < kMaxPorts; ++i)
    {
        portNames[static_cast<size_t>(i)] = i < portCount ? names[i] : juce::String();
        // Cleared under the lock that stampActivity takes, so a stamp meant for an old name cannot
        // land on the new one.
        anyStamps[static_cast<size_t>(i)].store(0);
        channelStamps[static_cast<size_t>(i)].store(0);
    }
}

juce::StringArray MidiInputQueue::getPortNames() const
{
    const juce::SpinLock::ScopedLockType lock(namesLock);
    juce::StringArray out;
    for (int i = 0; i < portCount; ++i)
        out.add(portNames[static_cast<size_t>(i)]);
    return out;
}

void MidiInputQueue::stampActivity(const juce::String& portName, bool channelMessage, std::uint32_t nowMs) noexcept
{
    const juce::SpinLock::ScopedLockType lock(namesLock);
    for (int i = 0; i < portCount; ++i)
    {
        if (portNames[static_cast<size_t>(i)] == portName)
        {
            anyStamps[static_cast<size_t>(i)].store(nowMs);
            if (channelMessage)
                channelStamps[static_cast<size_t>(i)].store(nowMs);
            // With duplicate names the first entry gets the stamp, and msSinceActivity finds that
            // same entry.
            return;
        }
    }
}

std::int32_t MidiInputQueue::msSinceActivity(const juce::String& portName, bool channelOnly, std::uint32_t nowMs) const
{
    const juce::SpinLock::ScopedLockType lock(namesLock);
    for (int i = 0; i < portCount; ++i)
    {
        if (portNames[static_cast<size_t>(i)] == portName)
        {
            const auto stamp = (channelOnly ? channelStamps : anyStamps)[static_cast<size_t>(i)].load();
            if (stamp == 0)
                return -1;
            // The unsigned difference survives a wrap of the millisecond counter.
            return static_cast<std::int32_t>(nowMs - stamp);
        }
    }
    return -1;
}

}  // namespace tq
