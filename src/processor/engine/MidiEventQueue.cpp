/*
 * Collects short channel messages in a preallocated array and merges them into a MidiBuffer in
 * sample order. begin names the target, the typed methods clamp their values and build bytes for
 * add, and flush sorts and writes. A hold set with holdFromHere moves later additions forward in
 * time, and flush ends it. Messages collected while no target is set are thrown away by flush.
 */
#include "processor/engine/MidiEventQueue.h"

#include <algorithm>
#include <cstring>

namespace tq
{

namespace
{
// Summed from the fields, 4 + 2 = 6 bytes, since a struct of both could be padded to 8.
constexpr int kHeaderBytes = static_cast<int>(sizeof(std::int32_t) + sizeof(std::uint16_t));

int clamp7(int v) noexcept { return v < 0 ? 0 : (v > 127 ? 127 : v); }
std::uint8_t status(int kind, int channel) noexcept
{
    // Channels count from 1 here and from 0 in the status byte: kind 0xb0 on channel 2 gives 0xb1.
    return static_cast<std::uint8_t>(kind | ((channel - 1) & 0x0f));
}
}  // namespace

MidiEventQueue::MidiEventQueue(int capacity) : events(static_cast<size_t>(std::max(capacity, 16))) {}

void MidiEventQueue::begin(juce::MidiBuffer& buffer) noexcept
{
    // Messages collected for another buffer are delivered there before the target changes.
    if (target != nullptr && target != &buffer)
        flush();
    target = &buffer;
}

void MidiEventQueue::add(int sample, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, int numBytes) noexcept
{
    if (count == static_cast<int>(events.size()))
        flush();
    auto& e = events[static_cast<size_t>(count)];
    e.sample = sample < 0 ? 0 : sample;
    e.from = e.sample;
    // With a hold at 40, messages added afterwards at 10 and 25 both move to 40, and from keeps 10
    // and 25 so that flush can still order them.
    if (holdSample > 0 && count >= holdOrder && e.sample < holdSample)
        e.sample = holdSample;
    e.order = count;
    e.bytes[0] = b0;
    e.bytes[1] = b1;
    e.bytes[2] = b2;
    e.numBytes = static_cast<std::uint8_t>(numBytes);
    ++count;
}

void MidiEventQueue::controller(int sample, int channel, int number, int value) noexcept
{
    add(sample, status(0xb0, channel), static_cast<std::uint8_t>(number & 0x7f),
        static_cast<std::uint8_t>(clamp7(value)), 3);
}

void MidiEventQueue::pitchBend(int sample, int channel, int value) noexcept
{
    value = value < 0 ? 0 : (value > 16383 ? 16383 : value);
    // The low seven bits go first: the centre, 8192, becomes 0 and 64.
    add(sample, status(0xe0, channel), static_cast<std::uint8_t>(value & 0x7f),
        static_cast<std::uint8_t>((value >> 7) & 0x7f), 3);
}

void MidiEventQueue::channelPressure(int sample, int channel, int value) noexcept
{
    add(sample, status(0xd0, channel), static_cast<std::uint8_t>(clamp7(value)), 0, 2);
}

void MidiEventQueue::noteOn(int sample, int channel, int note, int velocity) noexcept
{
    add(sample, status(0x90, channel), static_cast<std::uint8_t>(note & 0x7f),
        static_cast<std::uint8_t>(clamp7(velocity)), 3);
}

void MidiEventQueue::noteOff(int sample, int channel, int note, int velocity) noexcept
{
    add(sample, status(0x80, channel), static_cast<std::uint8_t>(note & 0x7f),
        static_cast<std::uint8_t>(clamp7(velocity)), 3);
}

void MidiEventQueue::flush() noexcept
{
    if (count == 0 || target == nullptr)
    {
        count = 0;
        holdSample = holdOrder = 0;
        return;
    }

    auto* first = events.data();
    auto* last = first + count;
    // Usually already in order; the sort is in place and allocation-free.
    const auto earlier = [](const Event& a, const Event& b) {
        // order differs for every event, so no two compare equal and std::sort, which is not
        // stable, still gives one fixed result.
        return a.sample != b.sample ? a.sample < b.sample : (a.from != b.from ? a.from < b.from : a.order < b.order);
    };
    if (!std::is_sorted(first, last, earlier))
        std::sort(first, last, earlier);
    holdSample = holdOrder = 0;

    auto& buffer = *target;
    // An equal time also qualifies, because new messages belong after those already at that
    // sample.
    if (buffer.isEmpty() || buffer.getLastEventTime() <= first->sample)
    {
        // Every message goes after what the buffer holds: append the raw records directly
        // (the buffer's record layout: sample position, byte count, bytes).
        int bytes = 0;
        for (auto* e = first; e != last; ++e)
            bytes += kHeaderBytes + e->numBytes;

        auto& raw = buffer.data;
        const int start = raw.size();
        raw.resize(start + bytes);
        auto* d = raw.begin() + start;
        for (auto* e = first; e != last; ++e)
        {
            const std::int32_t s = e->sample;
            const std::uint16_t n = e->numBytes;
            std::memcpy(d, &s, sizeof(s));
            d += sizeof(s);
            std::memcpy(d, &n, sizeof(n));
            d += sizeof(n);
            std::memcpy(d, e->bytes, n);
            d += n;
        }
    }
    else
    {
        // Some messages fall between existing ones, so each is inserted by time; going in sorted
        // order keeps equal positions in sequence.
        for (auto* e = first; e != last; ++e)
            buffer.addEvent(e->bytes, e->numBytes, e->sample);
    }
    count = 0;
}

}  // namespace tq
