#pragma once

// What a host that records the instrument's MIDI output must find in each take from the start:
// a sketch of four notes that bend, saved as a state, and the check of a take's messages (the
// set-up first, in MPE or the pitch wheel's range, then every note at its samples with the
// bends of its curve).

#include "processor/core/TonquillAudioProcessor.h"
#include "support/TickGridTake.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tq::test::takes
{

inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 1024;
inline constexpr double tempo = 120.0;
inline constexpr int bendRange = 48;     // MPE
inline constexpr int wheelBendRange = 12; // the pitch wheel mode's default
inline constexpr double samplesPerBeat = sampleRate * 60.0 / tempo;

struct PlannedNote
{
    int pitch;
    double start, length; // beats
    double peak;          // semitones, reached half way through the note
};

// Four notes between 1.0 and 4.5 s, each bending up and back.
inline const PlannedNote planned[] = {
    { 57, 2.0, 1.6, 2.0 },
    { 60, 4.2, 1.6, 3.0 },
    { 64, 6.4, 1.6, -2.0 },
    { 57, 8.6, 0.4, 1.0 },
};

// The output modes: MPE and the pitch wheel on one channel.
inline constexpr int mpeMode = 0, wheelMode = 1;

// A saved state of the instrument with these notes in the output mode, MPE at `bendRange`
// (playing its built-in synth when asked, which plays the host's notes too).
// `arrange` may set the instrument up further and change the notes.
template <typename Notes>
inline std::vector<char> sketchStateOf (int mode, const Notes& sketch, bool builtInSynth = false,
                                        const std::function<void (TonquillAudioProcessor&, NoteList&)>& arrange = {})
{
    TonquillAudioProcessor p;
    if (builtInSynth)
        p.setBuiltInKind (BuiltInInstrumentType::synth);
    NoteList notes;
    int id = 1;
    for (const PlannedNote& n : sketch)
    {
        NoteData d;
        d.nn = n.pitch;
        d.start = n.start;
        d.len = n.length;
        d.id = id++;
        d.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, n.peak }, PitchPoint { 1.0, 0.0 } };
        notes.push_back (d);
    }
    if (arrange)
        arrange (p, notes);
    p.mainSequence.setNotes (notes);
    p.midiOutputMode.store (mode);
    p.mpePitchBendRange.store (bendRange);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* data = static_cast<const char*> (block.getData());
    return { data, data + block.getSize() };
}

// The planned notes, `later` beats later (for a take that starts there).
inline std::vector<char> sketchState (int mode, double later = 0.0)
{
    std::vector<PlannedNote> notes (std::begin (planned), std::end (planned));
    for (auto& n : notes)
        n.start += later;
    return sketchStateOf (mode, notes);
}

struct Received
{
    std::int64_t at; // samples from the take's start
    juce::MidiMessage message;
};

inline bool isController (const juce::MidiMessage& m, int channel, int number, int value)
{
    return m.getChannel() == channel && m.isController() && m.getControllerNumber() == number
           && m.getControllerValue() == value;
}

// Controller 101, 100 and 6 with these values (any data value when `value` is below 0), in
// order among the channel's messages.
inline bool holdsRpn (const std::vector<Received>& got, int channel, int rpn, int value)
{
    int step = 0;
    const int wanted[3][2] = { { 101, 0 }, { 100, rpn }, { 6, value } };
    for (const auto& r : got)
    {
        if (r.message.getChannel() != channel || ! r.message.isController())
            continue;
        const bool anyValue = step == 2 && value < 0 && r.message.getControllerNumber() == 6;
        if (anyValue || isController (r.message, channel, wanted[step][0], wanted[step][1]))
        {
            if (++step == 3)
                return true;
        }
        else
        {
            step = isController (r.message, channel, 101, 0) ? 1 : 0;
        }
    }
    return false;
}

// What a take must hold: in MPE the set-up, then each planned note at its samples (on a
// member channel in MPE), with the bends of its curve on its channel while it sounds.
inline void expectTake (const std::vector<Received>& got, int mode, const std::string& take)
{
    SCOPED_TRACE (take);
    const bool mpe = mode == mpeMode;
    if (mpe)
    {
        EXPECT_TRUE (holdsRpn (got, 1, 6, 14)) << "the MPE configuration on channel 1";
        EXPECT_TRUE (holdsRpn (got, 1, 0, -1)) << "the manager channel's bend range";
        for (int channel = 2; channel <= 15; ++channel)
            EXPECT_TRUE (holdsRpn (got, channel, 0, bendRange)) << "the bend range on channel " << channel;
        // and as a host that records on a beat grid keeps the take
        const auto kept = setupBeforeFirstNote (recordedTake (got, 0, std::numeric_limits<std::int64_t>::max(), tempo, sampleRate));
        EXPECT_EQ (kept.members, 14) << "the configuration before the first note, on a beat grid";
        for (int channel = 2; channel <= 15; ++channel)
            EXPECT_EQ (kept.range[static_cast<size_t> (channel)], bendRange) << "the bend range of channel " << channel << " on a beat grid";
    }
    else
    {
        EXPECT_TRUE (holdsRpn (got, 1, 0, wheelBendRange)) << "the pitch wheel's bend range on channel 1";
        const auto kept = recordedTake (got, 0, std::numeric_limits<std::int64_t>::max(), tempo, sampleRate);
        EXPECT_EQ (wheelRangeBeforeFirstNote (kept), wheelBendRange) << "the pitch wheel's bend range before the first note, on a beat grid";
    }

    size_t from = 0;
    for (const auto& n : planned)
    {
        const auto on = static_cast<std::int64_t> (n.start * samplesPerBeat);
        const auto off = static_cast<std::int64_t> ((n.start + n.length) * samplesPerBeat);
        auto hit = std::find_if (got.begin() + static_cast<std::ptrdiff_t> (from), got.end(), [&] (const Received& r) {
            return r.message.isNoteOn() && r.message.getNoteNumber() == n.pitch && std::abs (r.at - on) <= 2;
        });
        if (hit == got.end())
        {
            std::int64_t nearest = -1;
            for (const auto& r : got)
                if (r.message.isNoteOn() && r.message.getNoteNumber() == n.pitch && (nearest < 0 || std::abs (r.at - on) < std::abs (nearest - on)))
                    nearest = r.at;
            ADD_FAILURE() << "no note-on of " << n.pitch << " at sample " << on << " (the nearest at " << nearest << ")";
            continue;
        }
        from = static_cast<size_t> (hit - got.begin()) + 1;
        const int channel = hit->message.getChannel();
        EXPECT_GE (channel, mpe ? 2 : 1) << n.pitch;
        EXPECT_LE (channel, mpe ? 15 : 16) << n.pitch;
        auto end = std::find_if (hit, got.end(), [&] (const Received& r) {
            return r.message.getChannel() == channel && r.message.isNoteOff() && r.message.getNoteNumber() == n.pitch;
        });
        ASSERT_NE (end, got.end()) << "no note-off of " << n.pitch;
        // (in MPE a note ends at the first block that starts at or after its end, with the
        // pitch wheel on the sample before it)
        EXPECT_GE (end->at, off - 1) << n.pitch;
        EXPECT_LE (end->at, off + blockSize) << n.pitch;

        // the curve's peak, within a step of the bend, and more than a few steps on the way
        int steps = 0, extreme = 8192;
        for (auto r = hit; r != end; ++r)
            if (r->message.getChannel() == channel && r->message.isPitchWheel())
            {
                ++steps;
                const int v = r->message.getPitchWheelValue();
                if (std::abs (v - 8192) > std::abs (extreme - 8192))
                    extreme = v;
            }
        EXPECT_GE (steps, 8) << n.pitch;
        EXPECT_NEAR (extreme, 8192 + n.peak / (mpe ? bendRange : wheelBendRange) * 8192.0, 24.0) << n.pitch;
    }
}

} // namespace tq::test::takes
