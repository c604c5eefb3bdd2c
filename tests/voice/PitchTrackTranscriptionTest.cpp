#include "voice/engine/PitchTrackTranscription.h"

#include "model/CurveEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace tq
{
namespace
{

constexpr double kHop = 0.02;  // beats per frame: 10 ms at 120 BPM

// Frames one hop apart from a start beat.
struct Track
{
    std::vector<TrackPoint> points;
    double beat = 0.0;

    Track& add(int frames, const std::function<float(int)>& pitch, float rms = 0.1f, float clarity = 0.9f)
    {
        for (int i = 0; i < frames; ++i)
        {
            TrackPoint p;
            p.beat = beat;
            p.pitch = pitch(i);
            p.clarity = clarity;
            p.rms = rms;
            p.peak = 0.1f;
            p.brightness = 0.6f;
            points.push_back(p);
            beat += kHop;
        }
        return *this;
    }
    Track& hold(int frames, float pitch, float rms = 0.1f) { return add(frames, [pitch](int) { return pitch; }, rms); }
    Track& silence(int frames) { return add(frames, [](int) { return 0.0f; }, 0.0f, 0.0f); }
};

PitchTrackParams params()
{
    PitchTrackParams p;
    p.startPeak = 0.05f;
    p.holdPeak = 0.02f;
    p.onsetWindowMs = 30.0f;
    return p;
}

VoicePrintSettings print() { return VoicePrintSettings {}; }

NoteData noteById(NoteSequence& seq, int id)
{
    const NoteData* n = seq.findNote(id);
    EXPECT_NE(n, nullptr);
    return n != nullptr ? *n : NoteData {};
}

void expectAllFinite(const NoteData& n)
{
    for (const auto& p : n.PP)
    {
        EXPECT_TRUE(std::isfinite(p.t) && std::isfinite(p.p));
    }
    for (const auto* list : { &n.PressP, &n.SlideP, &n.PanP })
        for (const auto& p : *list)
        {
            EXPECT_TRUE(std::isfinite(p.t) && std::isfinite(p.v) && p.v >= 0.0 && p.v <= 1.0);
        }
    EXPECT_TRUE(std::isfinite(n.start) && std::isfinite(n.len));
}

TEST(TranscribePitchTrack, SteadyNote)
{
    Track t;
    t.beat = 4.0;
    t.hold(100, 60.2f);
    NoteSequence seq;
    const auto ids = transcribePitchTrack(seq, t.points, params(), print());
    ASSERT_EQ(ids.size(), 1u);
    const NoteData n = noteById(seq, ids[0]);
    EXPECT_EQ(n.nn, 60);
    EXPECT_DOUBLE_EQ(n.start, 4.0);
    EXPECT_NEAR(n.len, 2.0, 1e-9);
    EXPECT_EQ(n.vel, 79);  // -20 dB between -34 and -8
    ASSERT_EQ(n.PP.size(), 2u);
    EXPECT_NEAR(n.PP[0].p, 0.2, 1e-5);
    EXPECT_EQ(n.PP[1].t, 1.0);
    // 32 points wanted over 100 frames: every third frame, and the closing copy.
    EXPECT_EQ(n.PressP.size(), 35u);
    EXPECT_EQ(n.SlideP.size(), 35u);
    EXPECT_NEAR(n.PressP[0].v, 14.0 / 26.0, 1e-5);
    EXPECT_NEAR(n.SlideP[5].v, 0.6, 1e-6);
    EXPECT_EQ(n.PressP.back().t, 1.0);
    EXPECT_TRUE(n.prEd && n.slEd);
    EXPECT_FALSE(n.paEd);  // no pan mapping
    expectAllFinite(n);
}

TEST(TranscribePitchTrack, LaneDensityAndPanMapping)
{
    Track t;
    t.hold(100, 60.0f);
    NoteSequence seq;
    PitchTrackParams p = params();
    p.panMapper = [](const TrackPoint&) { return 0.25f; };
    p.slideMapper = [](const TrackPoint&) { return std::numeric_limits<float>::quiet_NaN(); };
    VoicePrintSettings r = print();
    r.voiceLanePointsPerBeat = { 0, 64, 0 };
    const auto ids = transcribePitchTrack(seq, t.points, p, r);
    ASSERT_EQ(ids.size(), 1u);
    const NoteData n = noteById(seq, ids[0]);
    EXPECT_EQ(n.SlideP.size(), 101u);  // every frame
    EXPECT_EQ(n.PressP.size(), 35u);
    EXPECT_EQ(n.PanP.size(), 35u);
    EXPECT_EQ(n.PanP[3].v, 0.25);
    EXPECT_EQ(n.SlideP[3].v, 0.0);  // a mapping that gives no number writes 0
    EXPECT_TRUE(n.paEd);
}

TEST(TranscribePitchTrack, ScoopTakesThePitchItArrivesAt)
{
    Track t;
    t.add(7, [](int i) { return 57.0f + 3.0f * static_cast<float>(i) / 7.0f; }).hold(93, 60.0f);
    NoteSequence seq;
    const auto ids = transcribePitchTrack(seq, t.points, params(), print());
    ASSERT_EQ(ids.size(), 1u);
    const NoteData n = noteById(seq, ids[0]);
    EXPECT_EQ(n.nn, 60);
    for (const auto& p : n.PP)
    {
        EXPECT_NEAR(p.p, 0.0, 1e-6) << p.t;
    }
}

TEST(TranscribePitchTrack, TheKeyIsTheOneNearestWhatTheNoteHoldsForItsTime)
{
    // A note that starts 0.7 semitone low and holds 79 over its last 60 %, where a breathy voice
    // is read clearly on one frame in four only: the key is 79, the pitch the note holds counted
    // for its time, and the bend carries the start. Before, the clear readings of the start
    // outnumbered those of the held part and the note was printed on 78, bent up a semitone.
    Track t;
    t.hold(40, 78.3f);
    for (int i = 0; i < 60; ++i)
        t.add(1, [](int) { return 79.0f; }, 0.1f, i % 4 == 0 ? 0.9f : 0.2f);
    NoteSequence seq;
    const auto ids = transcribePitchTrack(seq, t.points, params(), print());
    ASSERT_EQ(ids.size(), 1u);
    const NoteData n = noteById(seq, ids[0]);
    EXPECT_EQ(n.nn, 79);
    EXPECT_NEAR(evaluatePitchCurve(n.PP, 0.2), -0.7, 0.15);
    EXPECT_NEAR(evaluatePitchCurve(n.PP, 0.8), 0.0, 0.1);
}

TEST(TranscribePitchTrack, GlitchesAndJumps)
{
    // One unclear octave glitch; a weak 1.6-semitone rise is held; a strong 5-semitone jump is
    // followed after three frames.
    Track t;
    t.hold(40, 60.0f);
    t.add(1, [](int) { return 72.0f; }, 0.1f, 0.5f);
    t.hold(19, 60.0f).hold(10, 61.6f, 0.04f).hold(30, 65.0f);
    NoteSequence seq;
    const auto ids = transcribePitchTrack(seq, t.points, params(), print());
    ASSERT_EQ(ids.size(), 1u);
    const NoteData n = noteById(seq, ids[0]);
    EXPECT_EQ(n.nn, 65);  // the settled second part
    for (const auto& p : n.PP)
        EXPECT_LE(p.p, 1e-6) << p.t;  // nothing of the glitch
    EXPECT_NEAR(evaluatePitchCurve(n.PP, 0.405), -5.0, 1e-6);
    EXPECT_NEAR(evaluatePitchCurve(n.PP, 0.65), -5.0, 1e-6);  // the weak rise is held
    EXPECT_NEAR(evaluatePitchCurve(n.PP, 0.71), -5.0, 1e-6);  // two frames before the jump is taken
    EXPECT_NEAR(evaluatePitchCurve(n.PP, 0.8), 0.0, 1e-6);
}

TEST(TranscribePitchTrack, AnAttackReadOctavesLowIsTheKeyAfterIt)
{
    // A key changed inside a breath: 60 held, 50 ms of readings at the attack, then 64 held.
    // An unclear attack read two octaves low, an octave low or at an undertone of both keys
    // bends the curve nowhere: it is on the new key from the attack on. A clear reading, or
    // one that lasts 150 ms, is followed.
    struct Case
    {
        const char* name;
        float reading, clarity;
        int frames;
        bool followed;
    };
    const Case cases[] = {
        { "two octaves low", 40.2f, 0.6f, 5, false },
        { "an octave low", 52.1f, 0.8f, 5, false },
        { "an undertone", 39.1f, 0.75f, 8, false },
        { "an octave high", 76.1f, 0.7f, 4, false },
        { "clear", 40.2f, 0.95f, 5, true },
        { "150 ms long", 40.2f, 0.6f, 15, true },
    };
    for (const auto& c : cases)
    {
        Track t;
        t.hold(40, 60.0f);
        const double attack = t.beat;
        t.add(c.frames, [&c](int) { return c.reading; }, 0.12f, c.clarity);
        t.hold(40, 64.0f);
        NoteSequence seq;
        const auto ids = transcribePitchTrack(seq, t.points, params(), print());
        ASSERT_EQ(ids.size(), 1u) << c.name;
        const NoteData n = noteById(seq, ids[0]);
        double lowest = 1.0e9, highest = -1.0e9;
        double reached = 1.0e9;
        for (const auto& p : t.points)
        {
            const double sounding = n.nn + evaluatePitchCurve(n.PP, (p.beat - n.start) / n.len);
            lowest = std::min(lowest, sounding), highest = std::max(highest, sounding);
            if (p.beat >= attack && reached > 1.0e8 && std::abs(sounding - 64.0) < 0.5)
                reached = p.beat;
        }
        if (c.followed)
        {
            EXPECT_LT(std::min(lowest, 124.0 - highest), 50.0) << c.name;
            continue;
        }
        EXPECT_GE(lowest, 59.5) << c.name;
        EXPECT_LE(highest, 64.5) << c.name;
        EXPECT_LE(reached - attack, 2 * kHop + 1e-9) << c.name;
    }
}

TEST(TranscribePitchTrack, AVoiceReadAtItsDoublePeriodByTurnsHoldsItsKey)
{
    // 69 held, then read an octave down and back by turns in runs of 30 to 40 ms to the end (a
    // rough voice's alternate periods): one note on 69 whose curve stays there. A held leap an
    // octave down, or one that stays for 150 ms, is followed.
    struct Case
    {
        const char* name;
        int upFrames, downFrames, turns;
        bool followed;
    };
    const Case cases[] = {
        { "by turns to the end", 3, 4, 6, false },
        { "by turns, back on the key at the end", 4, 3, 6, false },
        { "held down", 0, 40, 1, true },
        { "150 ms down between", 3, 15, 2, true },
    };
    for (const auto& c : cases)
    {
        Track t;
        t.hold(40, 69.0f);
        for (int k = 0; k < c.turns; ++k)
        {
            t.add(c.downFrames, [](int) { return 57.0f; });
            t.add(c.upFrames, [](int) { return 69.0f; });
        }
        NoteSequence seq;
        const auto ids = transcribePitchTrack(seq, t.points, params(), print());
        ASSERT_EQ(ids.size(), 1u) << c.name;
        const NoteData n = noteById(seq, ids[0]);
        double lowest = 1.0e9, highest = -1.0e9;
        for (const auto& p : t.points)
        {
            const double sounding = n.nn + evaluatePitchCurve(n.PP, (p.beat - n.start) / n.len);
            lowest = std::min(lowest, sounding), highest = std::max(highest, sounding);
        }
        if (c.followed)
        {
            EXPECT_LT(lowest, 58.0) << c.name;
            continue;
        }
        EXPECT_EQ(n.nn, 69) << c.name;
        EXPECT_GE(lowest, 68.5) << c.name;
        EXPECT_LE(highest, 69.5) << c.name;
    }
}

TEST(TranscribePitchTrack, SegmentsFromDipsAndGaps)
{
    struct Case
    {
        const char* name;
        std::function<void(Track&)> build;
        int notes;
    };
    const Case cases[] = {
        { "re-attack after a dip", [](Track& t) { t.hold(50, 60.0f).hold(5, 60.0f, 0.01f).hold(50, 60.0f); }, 2 },
        { "dip without re-attack", [](Track& t) { t.hold(50, 60.0f).hold(5, 60.0f, 0.04f).hold(50, 60.0f); }, 1 },
        { "gap of 13 frames", [](Track& t) { t.hold(50, 60.0f).silence(13).hold(50, 62.0f); }, 2 },
        // unvoiced frames are bridged up to 12 while the level stays above a tenth of the
        // note's; a rest of 3 (30 ms) under it ends the note (the same key sung again)
        { "12 frames unvoiced at a fifth of the level", [](Track& t) { t.hold(50, 60.0f).add(12, [](int) { return 0.0f; }, 0.02f, 0.0f).hold(50, 60.0f); }, 1 },
        { "rest of 2 frames", [](Track& t) { t.hold(50, 60.0f).silence(2).hold(50, 60.0f); }, 1 },
        { "rest of 3 frames", [](Track& t) { t.hold(50, 60.0f).silence(3).hold(50, 60.0f); }, 2 },
        { "too short", [](Track& t) { t.silence(20).hold(7, 60.0f).silence(20); }, 0 },
        { "long enough", [](Track& t) { t.silence(20).hold(8, 60.0f).silence(20); }, 1 },
    };
    for (const auto& c : cases)
    {
        Track t;
        c.build(t);
        NoteSequence seq;
        EXPECT_EQ(static_cast<int>(transcribePitchTrack(seq, t.points, params(), print()).size()), c.notes) << c.name;
        EXPECT_EQ(seq.getNumNotes(), c.notes) << c.name;
    }

    Track t;
    t.hold(50, 60.0f).hold(5, 60.0f, 0.01f).hold(50, 60.0f);
    NoteSequence seq;
    const auto ids = transcribePitchTrack(seq, t.points, params(), print());
    ASSERT_EQ(ids.size(), 2u);
    const NoteData a = noteById(seq, ids[0]), b = noteById(seq, ids[1]);
    EXPECT_NEAR(a.len, 51 * kHop, 1e-9);  // up to the dip's lowest frame
    EXPECT_NEAR(b.start, 55 * kHop, 1e-9);
    EXPECT_NEAR(b.len, 50 * kHop, 1e-9);
}

// Scale split in C major.
std::vector<int> transcribeSplit(NoteSequence& seq, const Track& t, bool legato)
{
    PitchTrackParams p = params();
    p.scaleMask = 0xAB5;
    VoicePrintSettings r = print();
    r.scaleSplit = true;
    r.voiceRenoteLegato = legato;
    return transcribePitchTrack(seq, t.points, p, r);
}

TEST(TranscribePitchTrack, ScaleSplitWithLegato)
{
    for (const bool legato : { true, false })
    {
        Track t;
        t.hold(101, 60.0f).hold(20, 62.0f);
        NoteSequence seq;
        const auto ids = transcribeSplit(seq, t, legato);
        ASSERT_EQ(ids.size(), 2u);
        const NoteData a = noteById(seq, ids[0]), b = noteById(seq, ids[1]);
        EXPECT_EQ(a.nn, 60);
        EXPECT_EQ(b.nn, 62);
        EXPECT_NEAR(a.len, 101 * kHop + (legato ? kHop : 0.0), 1e-9);
        EXPECT_NEAR(b.start, 101 * kHop, 1e-9);
        EXPECT_NEAR(b.len, 20 * kHop, 1e-9);
        EXPECT_TRUE(a.PP.empty());
        EXPECT_TRUE(b.PP.empty());
        EXPECT_TRUE(b.PressP.empty() && b.prEd);
        EXPECT_TRUE(b.SlideP.empty() && b.slEd);
        EXPECT_FALSE(a.PressP.empty());
        EXPECT_EQ(a.PressP.back().t, 1.0);
        EXPECT_GE(b.vel, 1);
    }
}

TEST(TranscribePitchTrack, ScaleSplitStartsOnTheFirstSungNote)
{
    // The segment settles on the second note; the first piece still gets the first one.
    Track t;
    t.hold(50, 60.0f).hold(50, 62.0f);
    NoteSequence seq;
    const auto ids = transcribeSplit(seq, t, true);
    ASSERT_EQ(ids.size(), 2u);
    const NoteData a = noteById(seq, ids[0]), b = noteById(seq, ids[1]);
    EXPECT_EQ(a.nn, 60);
    EXPECT_DOUBLE_EQ(a.start, 0.0);
    EXPECT_NEAR(a.len, 51 * kHop, 1e-9);
    EXPECT_EQ(b.nn, 62);
    EXPECT_NEAR(b.start, 50 * kHop, 1e-9);
}

TEST(TranscribePitchTrack, ScaleSplitJoinsWhatThePitchPassesOnTheWay)
{
    // Pieces shorter than the shortest note (8 frames here) are the pitch passing between notes:
    // a slide through the notes between starts the next note where it left the last one; a short
    // last piece is the note's end. A short note that holds its pitch stays a note. Unclear
    // frames at a change, held at the old pitch, start the new note, and so does a scoop (a
    // piece under 1.5 shortest notes a tone below that slides on into the next). A piece under two
    // shortest notes whose frames are mostly unclear (an attack read low while the pitch window
    // still holds the note before) starts the next note too.
    struct Hold
    {
        int frames;
        float pitch, clarity = 0.9f;
    };
    struct Case
    {
        const char* name;
        std::vector<Hold> holds;
        std::vector<std::pair<int, int>> notes;  // first frame, note
    };
    const Case cases[] {
        { "slide", { { 100, 60.0f }, { 5, 61.0f }, { 5, 62.0f }, { 5, 63.0f }, { 100, 64.0f } }, { { 0, 60 }, { 100, 64 } } },
        { "short end", { { 100, 60.0f }, { 100, 64.0f }, { 5, 65.0f } }, { { 0, 60 }, { 100, 64 } } },
        { "short note", { { 100, 60.0f }, { 20, 62.0f }, { 100, 64.0f } }, { { 0, 60 }, { 100, 62 }, { 120, 64 } } },
        { "unclear change", { { 100, 60.0f }, { 10, 62.0f, 0.5f }, { 100, 64.0f } }, { { 0, 60 }, { 100, 64 } } },
        { "scoop", { { 100, 60.0f }, { 3, 62.0f }, { 3, 62.3f }, { 3, 62.6f }, { 100, 64.0f } }, { { 0, 60 }, { 100, 64 } } },
        { "attack read low",
          { { 100, 60.0f }, { 3, 60.3f, 0.6f }, { 3, 60.6f, 0.6f }, { 10, 60.8f, 0.6f }, { 100, 64.0f } },
          { { 0, 60 }, { 100, 64 } } },
    };
    for (const auto& c : cases)
    {
        Track t;
        for (const auto& h : c.holds)
            t.add(h.frames, [&h](int) { return h.pitch; }, 0.1f, h.clarity);
        VoicePrintSettings r = print();
        r.scaleSplit = true;
        NoteSequence seq;
        const auto ids = transcribePitchTrack(seq, t.points, params(), r);
        ASSERT_EQ(ids.size(), c.notes.size()) << c.name;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const NoteData n = noteById(seq, ids[i]);
            EXPECT_EQ(n.nn, c.notes[i].second) << c.name << " note " << i;
            EXPECT_NEAR(n.start, c.notes[i].first * kHop, 1.01 * kHop) << c.name << " note " << i;
        }
    }
}

TEST(TranscribePitchTrack, PlainNotesStartWhereTheAttackBegan)
{
    // With plain notes a note starts where its attack began: where the level left the trough it
    // rose from, or, at a change of note, where the level fell straight into the new note's
    // attack. A swell on one pitch (the level down to a quarter and up again) is not an attack,
    // with or without a curve; a key struck again while it sounds (the level a little down, then
    // up past the note's within 20 ms) starts a new note in both. A print with a curve starts a
    // note where the level has risen, and keeps one note across a change of key.
    struct Level
    {
        int frames;
        float pitch, rms;
    };
    struct Case
    {
        const char* name;
        std::vector<Level> levels;
        std::vector<std::pair<int, int>> plain, curve;  // first frame, note
    };
    const Case cases[] {
        { "swell", { { 50, 60.0f, 0.1f }, { 5, 60.0f, 0.025f }, { 50, 60.0f, 0.1f } }, { { 0, 60 } }, { { 0, 60 } } },
        { "struck again", { { 50, 60.0f, 0.1f }, { 3, 60.0f, 0.06f }, { 50, 60.0f, 0.15f } }, { { 0, 60 }, { 53, 60 } },
          { { 0, 60 }, { 53, 60 } } },
        { "re-attack from a trough",
          { { 50, 60.0f, 0.1f }, { 5, 60.0f, 0.01f }, { 1, 60.0f, 0.015f }, { 1, 60.0f, 0.02f }, { 1, 60.0f, 0.03f },
            { 1, 60.0f, 0.05f }, { 1, 60.0f, 0.08f }, { 50, 60.0f, 0.1f } },
          { { 0, 60 }, { 55, 60 } }, { { 0, 60 }, { 58, 60 } } },
        { "fall into the next note",
          { { 60, 60.0f, 0.1f }, { 1, 60.0f, 0.08f }, { 1, 60.0f, 0.06f }, { 1, 60.0f, 0.04f }, { 1, 64.0f, 0.04f },
            { 1, 64.0f, 0.06f }, { 60, 64.0f, 0.1f } },
          { { 0, 60 }, { 60, 64 } }, { { 0, 64 } } },
    };
    for (const auto& c : cases)
        for (bool plain : { true, false })
        {
            Track t;
            for (const auto& l : c.levels)
                t.hold(l.frames, l.pitch, l.rms);
            VoicePrintSettings r = print();
            r.scaleSplit = plain;
            NoteSequence seq;
            const auto ids = transcribePitchTrack(seq, t.points, params(), r);
            const auto& want = plain ? c.plain : c.curve;
            ASSERT_EQ(ids.size(), want.size()) << c.name << (plain ? " plain" : " curve");
            for (std::size_t i = 0; i < ids.size(); ++i)
            {
                const NoteData note = noteById(seq, ids[i]);
                EXPECT_NEAR(note.start, want[i].first * kHop, 1e-9) << c.name << (plain ? " plain" : " curve") << " note " << i;
                EXPECT_EQ(note.nn, want[i].second) << c.name << (plain ? " plain" : " curve") << " note " << i;
            }
        }
}

TEST(TranscribePitchTrack, NotesOnlyKeepsExpression)
{
    Track t;
    t.hold(100, 60.3f);
    NoteSequence seq;
    PitchTrackParams p = params();
    p.notesOnly = true;
    p.transpose = 12;
    const auto ids = transcribePitchTrack(seq, t.points, p, print());
    ASSERT_EQ(ids.size(), 1u);
    const NoteData n = noteById(seq, ids[0]);
    EXPECT_EQ(n.nn, 72);
    EXPECT_TRUE(n.PP.empty());
    EXPECT_EQ(n.PressP.size(), 35u);
    EXPECT_EQ(n.SlideP.size(), 35u);
}

TEST(TranscribePitchTrack, CorrectionPullsTowardsTheKey)
{
    for (const float amount : { 1.0f, 0.0f })
    {
        Track t;
        t.hold(100, 61.3f);
        NoteSequence seq;
        PitchTrackParams p = params();
        p.correctionAmount = amount;
        p.correctionTimeMs = 20.0f;
        p.scaleMask = 0xAB5;
        const auto ids = transcribePitchTrack(seq, t.points, p, print());
        ASSERT_EQ(ids.size(), 1u);
        const NoteData n = noteById(seq, ids[0]);
        EXPECT_EQ(n.nn, amount > 0.0f ? 62 : 61);
        EXPECT_NEAR(evaluatePitchCurve(n.PP, 1.0), amount > 0.0f ? 0.0 : 0.3, 1e-3);
    }
}

TEST(TranscribePitchTrack, ASyllableAfterARestIsANoteOfItsOwn)
{
    // 60 ms of silence between two syllables ends the first, on the same key or another; 60 ms
    // read unvoiced while the level holds (a consonant, a breathy stretch) is bridged. Before,
    // any unvoiced run under 120 ms was bridged and the two syllables printed as one note.
    struct Case
    {
        int second;
        bool rest;
        size_t notes;
    } cases[] = { { 60, true, 2 }, { 64, true, 2 }, { 60, false, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "second " << c.second << (c.rest ? " after a rest" : " after a held stretch"));
        Track t;
        t.hold(50, 60.0f);
        if (c.rest)
            t.silence(6);
        else
            t.add(6, [](int) { return 0.0f; }, 0.1f, 0.0f);
        t.hold(50, static_cast<float>(c.second));
        NoteSequence seq;
        const auto ids = transcribePitchTrack(seq, t.points, params(), print());
        ASSERT_EQ(ids.size(), c.notes);
        EXPECT_EQ(noteById(seq, ids.back()).nn, c.notes == 2 ? c.second : 60);
    }
}

TEST(TranscribePitchTrack, ACorrectedPitchNearTheMiddleBetweenKeysKeepsItsKey)
{
    // Held at 52.5 with a wobble of 0.07 semitone, corrected fully: the note keeps one key and
    // its curve stays on it. Before, each frame was pulled to the key nearest it, so the curve
    // jumped between 52 and 53 and the key (52) was held bent up a semitone over most of it.
    for (float centre : { 52.47f, 52.5f, 52.53f })
    {
        SCOPED_TRACE(centre);
        Track t;
        t.add(120, [centre](int i) { return centre + 0.07f * static_cast<float>(std::sin(i * 0.7)); });
        NoteSequence seq;
        PitchTrackParams p = params();
        p.correctionAmount = 1.0f;
        p.correctionTimeMs = 10.0f;
        const auto ids = transcribePitchTrack(seq, t.points, p, print());
        ASSERT_EQ(ids.size(), 1u);
        const NoteData n = noteById(seq, ids[0]);
        EXPECT_TRUE(n.nn == 52 || n.nn == 53) << n.nn;
        for (int k = 0; k <= 50; ++k)
            EXPECT_NEAR(evaluatePitchCurve(n.PP, 0.1 + 0.8 * k / 50.0), 0.0, 0.2) << "at " << 0.1 + 0.8 * k / 50.0;
    }
}

TEST(TranscribePitchTrack, AVoiceReadAnOctaveDownForLongRunsByTurnsKeepsItsKey)
{
    // 69 sung, read an octave down for runs of 180 ms by turns with 120 ms back on it, over
    // more than half of the note: the key is 69 (the runs are too long to be taken as
    // misreadings, so the curve follows them). Before, the key was the median reading, 57.
    Track t;
    t.hold(20, 69.0f);
    for (int k = 0; k < 5; ++k)
        t.hold(18, 57.0f).hold(12, 69.0f);
    NoteSequence seq;
    const auto ids = transcribePitchTrack(seq, t.points, params(), print());
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(noteById(seq, ids[0]).nn, 69);
}

TEST(TranscribePitchTrack, VelocityFromOnset)
{
    Track t;
    t.silence(10);
    t.points[8].punch = 0.8f;
    t.hold(60, 60.0f, 0.001f);  // quiet: the onset decides
    NoteSequence seq;
    PitchTrackParams p = params();
    p.startPeak = 0.0f;
    p.holdPeak = 0.0f;
    const auto ids = transcribePitchTrack(seq, t.points, p, print());
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(noteById(seq, ids[0]).vel, static_cast<int>((0.65 * 0.8f + 0.35) * 102.0 + 25.0));
}

TEST(TranscribePitchTrack, OneUndoStepAndOnePolishPerNote)
{
    NoteSequence seq;
    seq.addNote(40, 0.0, 1.0);
    Track t;
    t.hold(50, 60.0f).silence(20).hold(50, 64.0f).silence(20).hold(50, 67.0f);
    std::vector<int> polished;
    const auto revision = seq.getRevision();
    const auto ids = transcribePitchTrack(seq, t.points, params(), print(), [&](int id) { polished.push_back(id); });
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(seq.getRevision(), revision + 1);  // published once
    EXPECT_EQ(polished, ids);
    EXPECT_EQ(seq.getNumNotes(), 4);
    seq.undo();
    ASSERT_EQ(seq.getNumNotes(), 1);
    EXPECT_EQ(seq.getNotes()[0].nn, 40);
}

TEST(TranscribePitchTrack, BadTracks)
{
    NoteSequence seq;
    Track few;
    few.hold(3, 60.0f);
    EXPECT_TRUE(transcribePitchTrack(seq, few.points, params(), print()).empty());

    Track still;
    still.hold(50, 60.0f);
    for (auto& p : still.points)
        p.beat = 1.0;
    EXPECT_TRUE(transcribePitchTrack(seq, still.points, params(), print()).empty());

    Track unvoiced;
    unvoiced.silence(50);
    EXPECT_TRUE(transcribePitchTrack(seq, unvoiced.points, params(), print()).empty());
    EXPECT_FALSE(seq.canUndo());  // nothing to undo when nothing was found

    // NaN pitches, levels and beats, and a frame out of order, inside one sung note.
    Track noisy;
    noisy.hold(100, 60.0f);
    noisy.points[30].pitch = std::numeric_limits<float>::quiet_NaN();
    noisy.points[31].rms = std::numeric_limits<float>::quiet_NaN();
    noisy.points[32].beat = std::numeric_limits<double>::quiet_NaN();
    noisy.points[60].beat = 0.1;
    noisy.points[70].clarity = std::numeric_limits<float>::infinity();
    PitchTrackParams odd = params();
    odd.correctionAmount = 1.0f;
    odd.scaleMask = 0xAB5;
    odd.correctionTimeMs = std::numeric_limits<float>::quiet_NaN();
    odd.onsetWindowMs = std::numeric_limits<float>::infinity();
    VoicePrintSettings r = print();
    r.tempoBpm = std::nan("");
    r.pitchCurveTolerance = std::nan("");
    const auto ids = transcribePitchTrack(seq, noisy.points, odd, r);
    ASSERT_EQ(ids.size(), 1u);
    const NoteData n = noteById(seq, ids[0]);
    expectAllFinite(n);
    EXPECT_EQ(n.nn, 60);
    EXPECT_NEAR(n.len, 2.0, 1e-9);
}

}  // namespace
}  // namespace tq
