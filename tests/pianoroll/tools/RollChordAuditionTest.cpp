// The Stamp tool's live chord audition against a fake chord source and a recorded output.

#include "pianoroll/tools/RollChordAudition.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

struct FakeChord : RollChordSource
{
    std::vector<NoteData> chordNotesForBuild() override { return build; }
    std::vector<int> chordIntervals() override { return intervals; }
    bool arpeggioOn() override { return arp; }
    // Splits the length evenly and lays the steps end to end: three intervals over 3.0 give notes
    // at 0.0, 1.0 and 2.0, each 1.0 long. No intervals give an empty list, since the loop never
    // runs.
    std::vector<NoteData> buildChordNotes (int root, double start, double length) override
    {
        std::vector<NoteData> notes;
        const double step = length / static_cast<double> (intervals.size());
        for (size_t i = 0; i < intervals.size(); ++i)
        {
            NoteData n;
            n.nn = root + intervals[i];
            n.start = start + step * static_cast<double> (i);
            n.len = step;
            notes.push_back (n);
        }
        return notes;
    }
    // On success the first entry leaves upper and returns an octave lower: { 60, 64, 67 } becomes
    // bass 48 and upper { 64, 67 }. On false both arguments stay untouched.
    bool splitBass (std::vector<int>& upper, int& bass) override
    {
        if (! withBass || upper.empty())
            return false;
        bass = upper.front() - 12;
        upper.erase (upper.begin());
        return true;
    }

    std::vector<NoteData> build;
    std::vector<int> intervals;
    bool arp = false, withBass = false;
};

struct Recorder : RollAuditionOutput
{
    struct Event
    {
        char kind;  // n on, f off, b bend, e expression
        // Pitch for n and f, the bend value for b, 0 for e.
        int channel, a;
    };
    void noteOn (int c, int p, int) override { events.push_back ({ 'n', c, p }); }
    void noteOff (int c, int p) override { events.push_back ({ 'f', c, p }); }
    void pitchBend (int c, int v) override { events.push_back ({ 'b', c, v }); }
    void expressionDefaults (int c) override { events.push_back ({ 'e', c, 0 }); }
    int count (char kind) const
    {
        return static_cast<int> (std::count_if (events.begin(), events.end(), [kind] (const Event& e) { return e.kind == kind; }));
    }
    std::vector<Event> events;
};

std::vector<int> channels (const RollChordAudition& a)
{
    std::vector<int> out;
    for (const auto& v : a.getVoices())
        out.push_back (v.channel);
    return out;
}

TEST (RollChordAudition, BlockChordTakesChannelsDownFrom15AndStopsAtTheSpanEnd)
{
    FakeChord chord;
    chord.intervals = { 0, 4, 7, 11, 14 };
    Recorder out;
    RollChordAudition audition;
    // The span starts at 1.0 and lasts 2.0, so 1.0 is inside it and 3.0 is already outside.
    audition.stepPalette (chord, out, 0.5, 60, 1.0, 2.0);  // before the span
    EXPECT_TRUE (out.events.empty());
    audition.stepPalette (chord, out, 1.0, 60, 1.0, 2.0);
    EXPECT_EQ (channels (audition), (std::vector<int> { 15, 14, 13, 12, 11 }));
    audition.stepPalette (chord, out, 1.5, 60, 1.0, 2.0);  // no new notes while sounding
    EXPECT_EQ (out.count ('n'), 5);
    audition.stepPalette (chord, out, 3.0, 60, 1.0, 2.0);
    EXPECT_FALSE (audition.voicesSounding());
    EXPECT_EQ (out.count ('f'), 5);

    chord.intervals.clear();
    for (int i = 0; i < 16; ++i)
        chord.intervals.push_back (i);
    // Channels 15 down to 2 serve the first fourteen notes; the last two find none left and share
    // channel 2 with the fourteenth.
    audition.stepPalette (chord, out, 1.0, 40, 1.0, 2.0);
    const auto ch = channels (audition);
    ASSERT_EQ (ch.size(), 16u);
    EXPECT_EQ (ch[13], 2);
    EXPECT_EQ (ch[14], 2);
    EXPECT_EQ (ch[15], 2);
}

TEST (RollChordAudition, BuildVoicesNeverUseChannels1Or16AndFollowTheNotes)
{
    FakeChord chord;
    for (int i = 0; i < 15; ++i)
    {
        NoteData n;
        n.nn = 50 + i;
        n.start = 0.0;
        n.len = i == 0 ? 1.0 : 4.0;
        chord.build.push_back (n);
    }
    Recorder out;
    RollChordAudition audition;
    audition.stepBuild (chord, out, 0.5, 0.0);
    EXPECT_EQ (audition.getVoices().size(), 14u);  // the fifteenth note gets no voice
    for (const int c : channels (audition))
    {
        EXPECT_GE (c, 2);
        EXPECT_LE (c, 15);
    }
    // The first note ends: its voice is released and the waiting note takes the channel.
    audition.stepBuild (chord, out, 1.5, 0.0);
    EXPECT_EQ (audition.getVoices().size(), 14u);
    EXPECT_EQ (out.count ('f'), 1);

    // A changed chord releases everything first.
    chord.build[3].nn += 1;
    out.events.clear();
    // At 1.5 the short first note is silent, so the same fourteen notes are released and started
    // again.
    audition.stepBuild (chord, out, 1.5, 0.0);
    EXPECT_EQ (out.count ('f'), 14);
    EXPECT_EQ (out.count ('n'), 14);
}

TEST (RollChordAudition, ArpeggioPlaysOneStepAtATimeOnChannel15)
{
    FakeChord chord;
    chord.intervals = { 0, 4, 7 };
    chord.arp = true;
    Recorder out;
    RollChordAudition audition;
    audition.stepPalette (chord, out, 0.1, 60, 0.0, 3.0);
    // With three steps of 1.0, position 1.1 lies in the second: 60 is released and 60 + 4 = 64
    // starts, hence two note-ons and one note-off.
    audition.stepPalette (chord, out, 1.1, 60, 0.0, 3.0);
    ASSERT_EQ (audition.getVoices().size(), 1u);
    EXPECT_EQ (audition.getVoices()[0].pitch, 64);
    EXPECT_EQ (audition.getVoices()[0].channel, 15);
    EXPECT_EQ (out.count ('n'), 2);
    EXPECT_EQ (out.count ('f'), 1);
    audition.stepPalette (chord, out, 3.5, 60, 0.0, 3.0);
    EXPECT_FALSE (audition.voicesSounding());
}

TEST (RollChordAudition, HashSeesEveryField)
{
    NoteData n;
    const auto base = RollChordAudition::hashChord ({ n });
    EXPECT_EQ (RollChordAudition::hashChord ({}), 0x14650fb0739d0383ull);
    // The unary plus turns each lambda into a plain function pointer; without it the four have
    // different types and the list's type cannot be deduced.
    for (auto change : { +[] (NoteData& m) { m.nn += 1; }, +[] (NoteData& m) { m.start += 0.25; },
                         +[] (NoteData& m) { m.len += 0.25; }, +[] (NoteData& m) { m.mp += 0.25; } })
    {
        NoteData m = n;
        change (m);
        EXPECT_NE (RollChordAudition::hashChord ({ m }), base);
    }
}

} // namespace
} // namespace tq::test
