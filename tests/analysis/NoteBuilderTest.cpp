// Notes built from the native evidence of known tones: steady, stepped (also across gaps
// shorter than the windows), scooped, sliding, drifting, gliding to the end, vibrato, short,
// gapped and at two loudnesses.

#include "analysis/ExtractSignals.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using namespace testextract;

constexpr double kRate = 44100.0;

std::vector<float> sox (const test::TempFolder& dir, const juce::StringArray& effect)
{
    return testvoice::soxSignal (dir, kRate, effect);
}

std::string describe (const std::vector<ExtractedNote>& notes)
{
    std::string s;
    for (const auto& n : notes)
        s += std::to_string (n.pitch) + "@" + std::to_string (n.startBeat) + "+" + std::to_string (n.lengthBeats) + " ";
    return s;
}

TEST (NoteBuilder, SteadyToneIsOneNoteWithItsTuningAndTwoBendPoints)
{
    test::TempFolder dir;
    // A4 raised by 12 cents, with silence around it.
    auto signal = silence (kRate, 0.2);
    append (signal, sox (dir, { "synth", "0.5", "sine", juce::String (440.0 * std::pow (2.0, 0.12 / 12.0), 3), "vol", "0.5" }));
    append (signal, silence (kRate, 0.2));
    const auto notes = notesOf (signal, kRate);  // tempo 60: beats are seconds
    ASSERT_EQ (notes.size(), 1u) << describe (notes);
    const auto& n = notes[0];
    EXPECT_EQ (n.pitch, 69);
    EXPECT_NEAR (n.centsOffset, 12.0, 3.0);
    EXPECT_NEAR (n.startBeat, 0.2, 0.05);
    EXPECT_NEAR (n.lengthBeats, 0.5, 0.06);
    ASSERT_EQ (n.bends.size(), 2u);
    EXPECT_EQ (n.bends.front().position, 0.0);
    EXPECT_EQ (n.bends.back().position, 1.0);
    EXPECT_GT (n.confidence, 0.7);
}

TEST (NoteBuilder, WholeToneStepSplitsTheNote)
{
    test::TempFolder dir;
    auto signal = silence (kRate, 0.1);
    append (signal, curveTone (kRate, 0.8, [] (double t) { return t < 0.4 ? 69.0 : 71.0; }));
    append (signal, silence (kRate, 0.1));
    const auto notes = notesOf (signal, kRate);
    ASSERT_EQ (notes.size(), 2u) << describe (notes);
    EXPECT_EQ (notes[0].pitch, 69);
    EXPECT_EQ (notes[1].pitch, 71);
    EXPECT_NEAR (notes[1].startBeat, 0.5, 0.03);  // the split lies at the step
    EXPECT_NEAR (notes[0].startBeat + notes[0].lengthBeats, notes[1].startBeat, 1e-9);
}

TEST (NoteBuilder, SlideIntoAHeldPitchStaysOneNoteWithItsBend)
{
    test::TempFolder dir;
    // 0.3 s A4, a 3-semitone slide at 10 semitones per second (sox), then C5 held.
    auto signal = silence (kRate, 0.1);
    append (signal, sox (dir, { "synth", "0.3", "sine", "440", "vol", "0.4" }));
    append (signal, sox (dir, { "synth", "0.3", "sine", "440/523.25", "vol", "0.4" }));
    append (signal, sox (dir, { "synth", "0.4", "sine", "523.25", "vol", "0.4" }));
    append (signal, silence (kRate, 0.1));
    const auto notes = notesOf (signal, kRate);
    ASSERT_EQ (notes.size(), 1u) << describe (notes);
    const auto& n = notes[0];
    EXPECT_EQ (n.pitch, 69);
    EXPECT_NEAR (bendAt (n, 0.1), 0.0, 0.15);
    EXPECT_NEAR (bendAt (n, 0.5), 1.5, 0.5);     // halfway up the slide
    EXPECT_NEAR (n.bends.back().cents, 300.0, 15.0);  // the glide ends on its target
}

// A glide reaches each half semitone through the frames in between, so however slow it is, it
// stays one note whose bends follow it, as a drawn glide does.
TEST (NoteBuilder, SlowDriftIsOneNoteWhoseBendsFollowIt)
{
    test::TempFolder dir;
    auto signal = silence (kRate, 0.1);
    append (signal, sox (dir, { "synth", "2", "sine", "440/554.37", "vol", "0.4" }));  // 4 semitones in 2 s
    append (signal, silence (kRate, 0.1));
    const auto notes = notesOf (signal, kRate);
    ASSERT_EQ (notes.size(), 1u) << describe (notes);
    const auto& n = notes[0];
    EXPECT_EQ (n.pitch, 69);
    EXPECT_NEAR (bendAt (n, 0.5), 2.0, 0.3);
    EXPECT_NEAR (n.bends.back().cents, 400.0, 15.0);
}

TEST (NoteBuilder, VibratoStaysOneNote)
{
    struct Case
    {
        double depthSemitones, rateHz;
    };
    const Case cases[] = { { 0.4, 5.5 }, { 0.8, 5.5 }, { 0.8, 6.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.depthSemitones);
        auto signal = silence (kRate, 0.1);
        // a steady onset, then the vibrato
        append (signal, curveTone (kRate, 1.4, [&] (double t) {
                    return 67.0 + (t < 0.2 ? 0.0 : c.depthSemitones * std::sin (kTwoPi * c.rateHz * (t - 0.2)));
                }));
        append (signal, silence (kRate, 0.1));
        const auto notes = notesOf (signal, kRate);
        ASSERT_EQ (notes.size(), 1u) << describe (notes);
        EXPECT_EQ (notes[0].pitch, 67);
        EXPECT_GT (notes[0].bends.size(), 8u);  // the vibrato is kept as bends
    }
}

// Evidence made here: `voiced` frames of one pitch at a level between silent frames.
PitchEvidence madeEvidence (int voiced, float level, float hz = 440.0f)
{
    PitchEvidence ev;
    ev.hop = 128;
    ev.window = 2048;
    ev.pitchOffset = 1024;
    ev.sampleRate = kRate;
    ev.firstWindowStart = -1024;
    const int lead = 40, total = lead + voiced + 60;
    ev.sampleCount = static_cast<std::int64_t> (total) * ev.hop;
    ev.frames.resize (static_cast<size_t> (total));
    for (int k = lead; k < lead + voiced; ++k)
    {
        auto& f = ev.frames[static_cast<size_t> (k)];
        f.candidateCount = 1;
        f.candidateHz[0] = hz;
        f.candidateWeight[0] = 1.0f;
        f.confidence = 0.95f;
        f.periodicity = 0.95f;
        f.level = level;
        // a frame's hop level describes its window start, half a window before its pitch
        ev.frames[static_cast<size_t> (k + ev.pitchOffset / ev.hop)].hopLevel = level;
    }
    return ev;
}

TEST (NoteBuilder, NotesShorterThanTheMinimumAreDropped)
{
    struct Case
    {
        int voicedFrames;  // 2.9 ms each
        size_t notes;
    };
    const Case cases[] = { { 10, 0 }, { 13, 0 }, { 20, 1 }, { 100, 1 } };
    for (const auto& c : cases)
    {
        const auto notes = NoteBuilder::build (madeEvidence (c.voicedFrames, -10.0f), {}, 60.0, 0.0, nullptr);
        EXPECT_EQ (notes.size(), c.notes) << c.voicedFrames;
        for (const auto& n : notes)
            EXPECT_EQ (n.pitch, 69);
    }
}

TEST (NoteBuilder, GapsLongerThanTheGapLengthEndTheNote)
{
    test::TempFolder dir;
    struct Case
    {
        double gap;
        size_t notes;
    };
    const Case cases[] = { { 0.0, 1 }, { 0.08, 2 }, { 0.2, 2 } };
    for (const auto& c : cases)
    {
        auto signal = silence (kRate, 0.2);
        append (signal, sox (dir, { "synth", "0.3", "sine", "330", "vol", "0.4" }));
        append (signal, silence (kRate, c.gap));
        append (signal, sox (dir, { "synth", "0.3", "sine", "330", "vol", "0.4" }));
        append (signal, silence (kRate, 0.2));
        const auto notes = notesOf (signal, kRate);
        EXPECT_EQ (notes.size(), c.notes) << c.gap << ": " << describe (notes);
        for (const auto& n : notes)
            EXPECT_EQ (n.pitch, 64);
    }
}

TEST (NoteBuilder, VelocityFollowsTheLevelOfTheFirst60Milliseconds)
{
    struct Case
    {
        float level;
        int velocity;
    };
    const Case cases[] = { { -3.0f, 127 }, { -6.0f, 127 }, { -23.0f, 84 }, { -40.0f, 40 }, { -50.0f, 40 } };
    for (const auto& c : cases)
    {
        const auto notes = NoteBuilder::build (madeEvidence (60, c.level), {}, 60.0, 0.0, nullptr);
        ASSERT_EQ (notes.size(), 1u) << c.level;
        EXPECT_EQ (notes[0].velocity, c.velocity) << c.level;
    }
}

TEST (NoteBuilder, UntimedEvidenceAndCancellationGiveNoNotes)
{
    const auto tone = curveTone (kRate, 0.5, [] (double) { return 60.0; });
    auto ev = NativeYinAnalyser::analyse (tone.data(), static_cast<std::int64_t> (tone.size()), kRate, {}, nullptr);
    ASSERT_FALSE (NoteBuilder::build (ev, {}, 120.0, 0.0, nullptr).empty());
    const std::atomic<bool> cancel { true };
    EXPECT_TRUE (NoteBuilder::build (ev, {}, 120.0, 0.0, &cancel).empty());
    auto slow = ev;
    slow.hop = 1024;  // 23 ms between frames
    EXPECT_TRUE (NoteBuilder::build (slow, {}, 120.0, 0.0, nullptr).empty());
    auto noRate = ev;
    noRate.sampleRate = 0.0;
    EXPECT_TRUE (NoteBuilder::build (noRate, {}, 120.0, 0.0, nullptr).empty());
    EXPECT_TRUE (NoteBuilder::build (PitchEvidence(), {}, 120.0, 0.0, nullptr).empty());
}

TEST (NoteBuilder, BeatsFollowTempoAndSelectionStart)
{
    auto signal = silence (kRate, 0.5);
    append (signal, curveTone (kRate, 0.5, [] (double) { return 72.0; }));
    append (signal, silence (kRate, 0.2));
    const auto ev = NativeYinAnalyser::analyse (signal.data(), static_cast<std::int64_t> (signal.size()), kRate, {}, nullptr);
    const auto notes = NoteBuilder::build (ev, {}, 120.0, 4.0, nullptr);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_NEAR (notes[0].startBeat, 4.0 + 1.0, 0.06);  // 0.5 s at 120 bpm is one beat
    EXPECT_NEAR (notes[0].lengthBeats, 1.0, 0.1);
}

// Harmonic tones a fourth or fifth apart with 25 ms between them and a slow vibrato: the gap is
// shorter than the windows, so the frames stay voiced across it and no onset may split them;
// the pitch change itself must.
TEST (NoteBuilder, StepsAcrossShortGapsAreNotesOfTheirOwn)
{
    const double rate = 48000.0;
    const int steps[] = { 60, 65, 58, 63 };
    std::vector<float> signal;
    double phase = 0.0;
    for (size_t k = 0; k < std::size (steps); ++k)
        for (int i = 0; i < static_cast<int> (0.25 * rate); ++i)
        {
            const double t = (static_cast<double> (k) * 0.25 * rate + i) / rate;
            const double pitch = steps[k] + 0.2 * std::sin (kTwoPi * 5.5 * t);
            phase = std::fmod (phase + kTwoPi * 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0) / rate, kTwoPi);
            double v = 0.0;
            for (int h = 1; h <= 5; ++h)
                v += std::sin (h * phase) / h;
            signal.push_back (i < static_cast<int> (0.225 * rate) ? static_cast<float> (0.2 * v) : 0.0f);
        }
    const auto notes = notesOf (signal, rate);
    ASSERT_EQ (notes.size(), std::size (steps)) << describe (notes);
    for (size_t k = 0; k < notes.size(); ++k)
    {
        EXPECT_EQ (notes[k].pitch, steps[k]);
        EXPECT_NEAR (notes[k].startBeat, 0.25 * static_cast<double> (k), 0.03);
    }
}

// An attack that scoops up into its pitch (as a reed's does): the note is the pitch it holds,
// and its curve keeps the scoop.
TEST (NoteBuilder, AttackScoopingIntoAHeldPitchGivesTheHeldNote)
{
    const double rate = 48000.0;
    auto signal = silence (rate, 0.1);
    append (signal, curveTone (rate, 0.5, [] (double t) { return t < 0.12 ? 58.5 + 1.5 * t / 0.12 : 60.0; }));
    append (signal, silence (rate, 0.1));
    const auto notes = notesOf (signal, rate);
    ASSERT_EQ (notes.size(), 1u) << describe (notes);
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_NEAR (notes[0].centsOffset, 0.0, 10.0);
    EXPECT_LT (notes[0].bends.front().cents, -50.0);
}

// Glides that end with the sound: the curve ends on the target, whichever way they go.
TEST (NoteBuilder, GlidesEndingWithTheSoundEndOnTheirTarget)
{
    struct Case
    {
        double from, to;
    };
    for (const auto& c : { Case { 57.0, 64.0 }, Case { 69.0, 62.0 }, Case { 50.0, 52.0 } })
    {
        SCOPED_TRACE (c.to);
        const double rate = 48000.0;
        auto signal = silence (rate, 0.2);
        append (signal, curveTone (rate, 1.0, [&] (double t) { return c.from + (c.to - c.from) * t; }, 0.3f));
        for (size_t i = 0; i < 480; ++i)  // a 10 ms fade
            signal[signal.size() - 1 - i] *= static_cast<float> (i) / 480.0f;
        append (signal, silence (rate, 0.3));
        const auto notes = notesOf (signal, rate);
        ASSERT_EQ (notes.size(), 1u) << describe (notes);
        EXPECT_EQ (notes[0].pitch, static_cast<int> (c.from));
        EXPECT_NEAR (notes[0].pitch + notes[0].bends.back().cents / 100.0, c.to, 0.15);
    }
}

} // namespace
} // namespace tq
