#pragma once

// A fixed-capacity list of short channel messages that is merged into a MidiBuffer in one
// pass. Adding a message to a MidiBuffer scans the whole buffer, so a block of several
// hundred messages would cost quadratic time; the queue sorts its messages once and appends
// them. The result is exactly what adding them one by one in queue order would give.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace tq
{

class MidiEventQueue
{
public:
    explicit MidiEventQueue(int capacity = 8192);

    // Starts collecting for `buffer`; messages go to it at the next flush.
    void begin(juce::MidiBuffer& buffer) noexcept;

    // Adds a message of 1 to 3 bytes. A full queue is flushed first.
    void add(int sample, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, int numBytes) noexcept;

    void controller(int sample, int channel, int number, int value) noexcept;
    void pitchBend(int sample, int channel, int value) noexcept;
    void channelPressure(int sample, int channel, int value) noexcept;
    void noteOn(int sample, int channel, int note, int velocity) noexcept;
    void noteOff(int sample, int channel, int note, int velocity) noexcept;

    // Merges the collected messages into the buffer given to begin(). Messages that share a
    // sample position keep their order and follow what the buffer already holds there.
    void flush() noexcept;

    // Until the next flush: the messages added from now on that lie before `sample` go to it,
    // after what lies there already, in the order of their own positions.
    void holdFromHere(int sample) noexcept
    {
        holdSample = sample;
        holdOrder = count;
    }

    int size() const noexcept { return count; }

private:
    struct Event
    {
        std::int32_t sample;
        std::int32_t from;  // the position it was added at
        std::int32_t order;
        std::uint8_t bytes[3];
        std::uint8_t numBytes;
    };

    std::vector<Event> events;
    int count = 0;
    int holdSample = 0, holdOrder = 0;
    juce::MidiBuffer* target = nullptr;
};

}  // namespace tq
