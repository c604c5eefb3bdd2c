#pragma once

// Hardware MIDI input on its way to the audio thread: a queue of 4096 preallocated message
// slots (at most 4095 waiting; a message that finds it full is dropped) and the activity
// table that the editor's port monitor shows.
//
// Threads: the framework's MIDI input thread pushes; when two ports could deliver on two
// threads at once, the pushes are serialised by a spin flag held only for the copy. The audio
// thread drains. The activity names are written by the message thread and read by the input
// thread under a short spin lock; the stamps are atomics.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tq
{

class MidiInputQueue
{
public:
    static constexpr int kCapacity = 4096;
    static constexpr int kMaxPorts = 16;

    MidiInputQueue();

    // Clock, transport, active-sensing, song-position and system-exclusive messages.
    static bool isFilteredSystemMessage(const juce::MidiMessage& m) noexcept;

    // Copies the message into the next slot; false when the queue is full.
    bool push(const juce::MidiMessage& m) noexcept;

    // Audio thread: fn(message) for every waiting message, oldest first; returns the count.
    template <typename Fn>
    int drain(Fn&& fn) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead(fifo.getNumReady(), start1, size1, start2, size2);
        for (int i = 0; i < size1; ++i)
            fn(static_cast<const juce::MidiMessage&>(slots[static_cast<size_t>(start1 + i)]));
        for (int i = 0; i < size2; ++i)
            fn(static_cast<const juce::MidiMessage&>(slots[static_cast<size_t>(start2 + i)]));
        fifo.finishedRead(size1 + size2);
        return size1 + size2;
    }

    int numWaiting() const noexcept { return fifo.getNumReady(); }

    // ---- activity ----
    // Message thread: the names of the first 16 available input devices; zeroes the stamps.
    void setPortNames(const juce::StringArray& names);
    juce::StringArray getPortNames() const;
    // Input thread: stamps the entry named `portName` (any message; channel messages also
    // the channel stamp).
    void stampActivity(const juce::String& portName, bool channelMessage, std::uint32_t nowMs) noexcept;
    std::uint32_t getAnyStamp(int index) const noexcept { return anyStamps[static_cast<size_t>(index)].load(); }
    std::uint32_t getChannelStamp(int index) const noexcept { return channelStamps[static_cast<size_t>(index)].load(); }
    // Milliseconds since the port's last message (channel messages only when asked), -1 when
    // the name is unknown or nothing arrived yet.
    std::int32_t msSinceActivity(const juce::String& portName, bool channelOnly, std::uint32_t nowMs) const;

    std::atomic<std::uint32_t> lastDrainMs{ 0 };
    std::atomic<std::uint32_t> lastHostNoteMs{ 0 };
    // The last block that saw any MIDI message, host's or an input's (0: none yet).
    std::atomic<std::uint32_t> lastMidiMessageMs{ 0 };

private:
    juce::AbstractFifo fifo{ kCapacity };
    std::array<juce::MidiMessage, kCapacity> slots;
    std::atomic_flag writerFlag = ATOMIC_FLAG_INIT;

    mutable juce::SpinLock namesLock;
    std::array<juce::String, kMaxPorts> portNames;
    int portCount = 0;
    std::array<std::atomic<std::uint32_t>, kMaxPorts> anyStamps{};
    std::array<std::atomic<std::uint32_t>, kMaxPorts> channelStamps{};
};

}  // namespace tq
