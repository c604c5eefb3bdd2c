#pragma once

// What a host that records MIDI on a beat grid keeps of a take, and what a receiver reads of
// the MPE set-up in it before the first note. Message records have `at` (sample) and `message`.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tq::test
{

// A host that records the MIDI out from its transport start on a grid of 1920 ticks a beat, as
// Ardour 7's recorder was seen to: a take drops what its first tick holds, puts each message on
// its tick, keeps one value of a controller per channel and tick (the last) and sorts a tick's
// controllers by number, before its other messages.
template <typename Message>
std::vector<Message> recordedTake(const std::vector<Message>& got, std::int64_t start, std::int64_t end, double bpm,
                                  double sampleRate)
{
    const double tick = sampleRate * 60.0 / bpm / 1920.0;
    struct Placed
    {
        std::int64_t tick;
        int rank;
        size_t index;
    };
    std::vector<Placed> placed;
    for (size_t k = 0; k < got.size(); ++k)
    {
        const auto& e = got[k];
        if (e.at < start || e.at >= end)
            continue;
        const auto t = static_cast<std::int64_t>(std::floor(static_cast<double>(e.at - start) / tick));
        if (t < 1)
            continue;
        const auto& m = e.message;
        if (m.isController())
        {
            // a later value of the same controller on the same tick replaces it
            const auto same = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) {
                const auto& o = got[p.index].message;
                return p.tick == t && o.isController() && o.getChannel() == m.getChannel()
                       && o.getControllerNumber() == m.getControllerNumber();
            });
            if (same != placed.end())
                placed.erase(same);
        }
        placed.push_back({ t, m.isController() ? m.getControllerNumber() : 128, k });
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank; });
    std::vector<Message> take;
    for (const auto& p : placed)
        take.push_back({ start + static_cast<std::int64_t>(std::ceil(static_cast<double>(p.tick) * tick)), got[p.index].message });
    return take;
}

// What a receiver reads of the MPE set-up before a take's first note-on: the member count of the
// configuration on channel 1 and each member's bend range set after it (-1 where none).
struct SetupRead
{
    int members = -1;
    std::array<int, 17> range{};
};

template <typename Message>
SetupRead setupBeforeFirstNote(const std::vector<Message>& take)
{
    SetupRead read;
    read.range.fill(-1);
    std::array<int, 17> msb{}, lsb{};
    msb.fill(127);
    lsb.fill(127);
    for (const auto& e : take)
    {
        const auto& m = e.message;
        if (m.isNoteOn())
            break;
        if (!m.isController())
            continue;
        const int c = m.getChannel(), v = m.getControllerValue();
        if (m.getControllerNumber() == 101)
            msb[static_cast<size_t>(c)] = v;
        else if (m.getControllerNumber() == 100)
            lsb[static_cast<size_t>(c)] = v;
        else if (m.getControllerNumber() == 6 && msb[static_cast<size_t>(c)] == 0)
        {
            if (c == 1 && lsb[1] == 6)
            {
                read.members = v;
                for (int ch = 2; ch <= 16; ++ch)
                    read.range[static_cast<size_t>(ch)] = -1;  // the configuration resets the members
            }
            else if (lsb[static_cast<size_t>(c)] == 0 && read.members >= 0)
                read.range[static_cast<size_t>(c)] = v;
        }
    }
    return read;
}

// What a receiver reads of channel 1's bend range (RPN 0) before a take's first note-on: the
// data entry while 101 and 100 select 0 (the null RPN, 127, deselects it), -1 where none.
template <typename Message>
int wheelRangeBeforeFirstNote(const std::vector<Message>& take)
{
    int range = -1, msb = 127, lsb = 127;
    for (const auto& e : take)
    {
        const auto& m = e.message;
        if (m.isNoteOn())
            break;
        if (!m.isController() || m.getChannel() != 1)
            continue;
        const int number = m.getControllerNumber(), v = m.getControllerValue();
        if (number == 101)
            msb = v;
        else if (number == 100)
            lsb = v;
        else if (number == 6 && msb == 0 && lsb == 0)
            range = v;
    }
    return range;
}

// For each note-on of a take, in order: its channel and the bend range (RPN 0) a receiver has
// read on that channel by then (-1 where none: a data entry counts only while 101 and 100
// select 0).
struct RangeAtNote
{
    int channel = 0;
    int range = -1;
};

template <typename Message>
std::vector<RangeAtNote> rangesAtNoteOns(const std::vector<Message>& take)
{
    std::array<int, 17> msb{}, lsb{}, range{};
    msb.fill(127);
    lsb.fill(127);
    range.fill(-1);
    std::vector<RangeAtNote> out;
    for (const auto& e : take)
    {
        const auto& m = e.message;
        const auto c = static_cast<size_t>(m.getChannel());
        if (m.isNoteOn())
            out.push_back({ m.getChannel(), range[c] });
        if (!m.isController())
            continue;
        const int number = m.getControllerNumber(), v = m.getControllerValue();
        if (number == 101)
            msb[c] = v;
        else if (number == 100)
            lsb[c] = v;
        else if (number == 6 && msb[c] == 0 && lsb[c] == 0)
            range[c] = v;
    }
    return out;
}

}  // namespace tq::test
