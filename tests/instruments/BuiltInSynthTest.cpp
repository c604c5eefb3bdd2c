/*
 * Checks a polyphonic synth through rendered audio and through the state of its voices: pitch,
 * envelopes, unison, parameter ranges, MIDI dispatch, modulation routes and the hand-over of
 * wavetables between threads. Tests set parameters, render a MIDI buffer and then read samples or
 * voices; later renders continue the same notes. Channel 1 shares 14 voices, channels 2 to 15
 * prefer voice channel - 2, and channel 16 plays a separate preview voice. Changes to routes and
 * wavetables reach the voices only when a block is rendered, so the order of set, render and check
 * matters.
 */
#include "SynthTestSupport.h"

#include "instruments/InstrumentOutput.h"
#include "instruments/MultimodeFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace tq
{
namespace
{

using test::midiOf;
using test::renderSynth;
using test::synthRate;
using test::zeroCrossingFrequency;
using juce::MidiMessage;

// Gives each test a fresh synth that is already prepared. Figures in samples below follow from
// 48000 samples per second, as in 0.01 s of attack being 480 steps.
class SynthFixture : public ::testing::Test
{
protected:
    void SetUp() override { synth.prepareToPlay(synthRate); }
    BuiltInSynth synth;
};

// ---- Rendered notes -------------------------------------------------------------------------

struct PitchCase
{
    int shape;
    int channel;
    int note;
    int bend14;  // pitch-wheel value, 8192 centre
    double expectedHz;
};

// The parameter comes in through WithParamInterface because SynthFixture already derives from
// ::testing::Test; TestWithParam would add that base a second time.
class RenderedPitch : public SynthFixture, public ::testing::WithParamInterface<PitchCase>
{
};

TEST_P(RenderedPitch, FundamentalMatchesNoteAndBend)
{
    const auto c = GetParam();
    synth.setOscShape(c.shape, 0);
    synth.setLevel(0.0f);
    // The wheel goes first, so this also covers a bend that arrives before its note and has to
    // survive the note on.
    auto midi = midiOf({ MidiMessage::pitchWheel(c.channel, c.bend14), MidiMessage::noteOn(c.channel, c.note, 1.0f) });
    const auto out = renderSynth(synth, 48000, midi);
    // The first tenth of a second is skipped so that the onset does not disturb the count. The
    // tolerance of 0.2 percent is about 3.5 cents.
    const double hz = zeroCrossingFrequency(out.left, 4800, 48000, synthRate);
    EXPECT_NEAR(hz, c.expectedHz, c.expectedHz * 0.002);

    // The level is 0 dB, so the sound must be clearly audible above 0.1 and still stay within full
    // scale.
    float peak = 0.0f;
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]));
        peak = std::max({ peak, std::abs(out.left[i]), std::abs(out.right[i]) });
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
}

// The rows cover channel 1, member channels and the preview channel 16. The bent one works out as
// 2048 / 8192 * 48 = 12 semitones, which turns 440 Hz into 880 Hz.
INSTANTIATE_TEST_SUITE_P(Table, RenderedPitch,
                         ::testing::Values(PitchCase{ 0, 1, 69, 8192, 440.0 },
                                           PitchCase{ 1, 1, 57, 8192, 220.0 },
                                           PitchCase{ 3, 3, 81, 8192, 880.0 },
                                           // member channels bend 48 semitones: +12 is a quarter up
                                           PitchCase{ 0, 2, 69, 8192 + 2048, 880.0 },
                                           PitchCase{ 0, 16, 60, 8192, 261.6256 }));

// Puts everything loud at once: 14 notes from 40 to 79, stacked unison, both oscillators, sub and
// noise, a fully resonant filter and 12 dB of gain, about a factor of 4. The output must still end
// at or below 1.
TEST_F(SynthFixture, LoudChordStaysUnderTheClipperCeilingAndFinite)
{
    synth.setLevel(12.0f);
    synth.setOscEnabled(1, true);
    synth.setUnisonVoices(0, 7);
    synth.setUnisonVoices(1, 5);
    synth.setFilterOn(true);
    synth.setFilterType(7);
    synth.setFilterResonance(1.0);
    synth.setFilterCutoff(2000);
    synth.setNoise(true, 1, 1.0);
    synth.setSub(true, 3, -1, 1.0);
    juce::MidiBuffer midi;
    for (int n = 0; n < 14; ++n)
        midi.addEvent(MidiMessage::noteOn(1, 40 + 3 * n, 1.0f), 0);
    const auto out = renderSynth(synth, 24000, midi);
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(out.left[i]));
        ASSERT_LE(std::abs(out.left[i]), 1.0f);
        // The right side needs no finite check of its own, as neither NaN nor infinity passes this
        // comparison.
        ASSERT_LE(std::abs(out.right[i]), 1.0f);
    }
}

// Up to 0.8 the curve returns its input unchanged. Above, it follows 0.8 + 0.2 * tanh((x - 0.8) /
// 0.2), so 1.0 gives 0.8 + 0.2 * 0.7616 = 0.9523, and the negative side mirrors it.
TEST(SoftClip, CurveAboveEightTenths)
{
    EXPECT_EQ(softClip(0.5f), 0.5f);
    EXPECT_EQ(softClip(-0.8f), -0.8f);
    EXPECT_NEAR(softClip(1.0f), 0.8f + 0.2f * std::tanh(1.0f), 1e-6);
    EXPECT_NEAR(softClip(1.0f), 0.9523f, 1e-4);
    EXPECT_NEAR(softClip(-1.0f), -0.9523f, 1e-4);
    // Equality is allowed, since tanh of a large argument rounds to exactly 1 in float.
    EXPECT_LE(softClip(100.0f), 1.0f);
}

// A resonant filter rings on after the note, and a decaying feedback loop can drift into subnormal
// numbers, which many processors handle much more slowly. The tail must therefore reach a true 0,
// with the voice idle, inside the second that is rendered.
TEST_F(SynthFixture, ReleasedNoteLeavesNoSubnormalSamples)
{
    synth.setFilterOn(true);
    synth.setFilterType(1);
    synth.setFilterResonance(0.9);
    synth.setFilterCutoff(300);
    synth.setRelease(0.01);
    auto out = renderSynth(synth, 4800, midiOf({ MidiMessage::noteOn(1, 48, 1.0f) }));
    out = renderSynth(synth, 48000, midiOf({ MidiMessage::noteOff(1, 48) }));
    for (float x : out.left)
        ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL);
    EXPECT_FALSE(synth.getVoice(0).active);
    EXPECT_EQ(out.left.back(), 0.0f);
}

// A channel-1 note (a host's) and member notes that come after it: each member note gets an
// idle voice and the channel-1 note keeps sounding; with every voice busy the member note takes
// the channel-1 note's voice over, as before.
TEST_F(SynthFixture, MemberNotesLeaveAChannelOneNoteSounding)
{
    renderSynth(synth, 64, midiOf({ MidiMessage::noteOn(1, 69, 0.8f) }));
    // The voice is looked up by its note, so the test does not depend on which one channel 1 is
    // given.
    int held = -1;
    for (int i = 0; i < BuiltInSynth::numVoices; ++i)
        if (synth.getVoiceNote(i) == 69)
            held = i;
    ASSERT_GE(held, 0);
    // Its member channel, then every other: a bend before the note, then the note.
    std::vector<int> channels { held + 2 };
    for (int ch = 2; ch <= 15; ++ch)
        if (ch != held + 2)
            channels.push_back(ch);
    for (size_t k = 0; k < channels.size(); ++k)
    {
        const int ch = channels[k];
        renderSynth(synth, 64, midiOf({ MidiMessage::pitchWheel(ch, 8192 + 1000), MidiMessage::noteOn(ch, 40 + ch, 0.8f) }));
        // A member voice is active but has no channel-1 note, which getVoiceNote reports as a
        // negative number. The count must grow by one per note, so no member note may replace an
        // earlier one.
        int members = 0;
        for (int i = 0; i < BuiltInSynth::numVoices; ++i)
            members += synth.getVoice(i).active && synth.getVoiceNote(i) < 0 ? 1 : 0;
        EXPECT_EQ(members, static_cast<int>(k) + 1) << "channel " << ch;
        // Thirteen member notes fit beside the held one. The fourteenth finds no idle voice, so
        // the check that the held note survives stops one short.
        if (k + 1 < channels.size())
        {
            EXPECT_EQ(synth.getVoiceNote(held), 69) << "the channel-1 note lost its voice to channel " << ch;
            EXPECT_TRUE(synth.getVoice(held).active);
        }
    }
    EXPECT_EQ(synth.getVoiceNote(held), -1) << "the fourteenth member note takes the last voice";
}

// ---- Envelopes ------------------------------------------------------------------------------

struct EnvelopeCase
{
    const char* what;
    double attack, hold, decay, sustain, release, curve;
    int noteOffAfter;  // samples; -1 keeps the note
    int samples;       // total rendered before the check
    double expectedLevel;
    bool expectActive;
};

class EnvelopeTiming : public SynthFixture, public ::testing::WithParamInterface<EnvelopeCase>
{
};

TEST_P(EnvelopeTiming, LevelAfterSamples)
{
    const auto c = GetParam();
    synth.setAttack(c.attack);
    synth.setHold(c.hold);
    synth.setDecay(c.decay);
    synth.setSustain(c.sustain);
    synth.setRelease(c.release);
    synth.setReleaseCurve(c.curve);
    // With a note off the render is split at that sample, so the release has run for samples -
    // noteOffAfter when the level is read.
    const int first = c.noteOffAfter < 0 ? c.samples : c.noteOffAfter;
    renderSynth(synth, first, midiOf({ MidiMessage::noteOn(2, 60, 1.0f) }), 1);
    if (c.noteOffAfter >= 0)
        renderSynth(synth, c.samples - c.noteOffAfter, midiOf({ MidiMessage::noteOff(2, 60) }), 1);
    const auto& v = synth.getVoice(0);
    // The tolerance is a thousandth of the expected level, with a floor of 1e-6 for rows that
    // expect 0.
    EXPECT_NEAR(v.level, c.expectedLevel, std::max(1e-6, c.expectedLevel * 1e-3)) << c.what;
    EXPECT_EQ(bool(v.active), c.expectActive) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnvelopeTiming,
    ::testing::Values(
        EnvelopeCase{ "attack 0 is full on the first sample", 0.0, 0.0, 10.0, 0.5, 0.05, 5, -1, 1, 1.0, true },
        EnvelopeCase{ "hold 0 decays from the second sample", 0.0, 0.0, 0.1, 0.5, 0.05, 5, -1, 3,
                      0.5 + 0.5 * std::exp(-6.907755 / 4800.0), true },
        EnvelopeCase{ "attack 10 ms is a quarter up after 120 samples", 0.01, 0.0, 0.1, 0.5, 0.05, 5, -1, 120, 0.25, true },
        EnvelopeCase{ "hold 5 ms keeps full level for 240 samples", 0.0, 0.005, 0.1, 0.0, 0.05, 5, -1, 241, 1.0, true },
        EnvelopeCase{ "decay falls 60 dB over its time", 0.0, 0.0, 0.1, 0.0, 0.05, 5, -1, 4802, 0.001, true },
        EnvelopeCase{ "release half-way is 1/32 with curve 5", 0.0, 0.0, 0.0, 0.8, 0.05, 5, 100, 100 + 1200, 0.8 / 32.0, true },
        EnvelopeCase{ "release idles once below 0.0001", 0.0, 0.0, 0.0, 0.8, 0.05, 5, 100, 100 + 2100, 0.0, false },
        EnvelopeCase{ "release curve 1 is linear", 0.0, 0.0, 0.0, 0.8, 0.05, 1, 100, 100 + 600, 0.6, true }));

// Controller 120 replaces the normal release by a fade of 144 samples per 60 dB. From the sustain
// level 0.7, 100 samples leave about 0.0058; after 200 the level is about 0.00005 and the voice
// has gone idle.
TEST_F(SynthFixture, KillFadesSixtyDecibelsInThreeMilliseconds)
{
    // Without a decay the level already rests at sustain when the fade begins, so the start value
    // is known exactly.
    synth.setDecay(0.0);
    renderSynth(synth, 1000, midiOf({ MidiMessage::noteOn(2, 60, 1.0f) }));
    renderSynth(synth, 100, midiOf({ MidiMessage::controllerEvent(2, 120, 0) }), 1);
    EXPECT_NEAR(synth.getVoice(0).level, 0.7 * std::pow(std::exp(-6.907755 / 144.0), 100), 1e-6);
    renderSynth(synth, 100);
    EXPECT_FALSE(synth.getVoice(0).active);
}

// A restart from 0 would drop the level in one sample and click. The new attack instead adds its
// usual step of 1 / 480 to whatever the release had left.
TEST_F(SynthFixture, NoteOnToReleasingVoiceAttacksFromCurrentLevel)
{
    synth.setAttack(0.01);
    renderSynth(synth, 4800, midiOf({ MidiMessage::noteOn(2, 60, 1.0f) }));
    renderSynth(synth, 600, midiOf({ MidiMessage::noteOff(2, 60) }));
    const double before = synth.getVoice(0).level;
    // Guards the premise: if the voice had already gone idle, the test would only see an ordinary
    // attack.
    ASSERT_GT(before, 0.0);
    renderSynth(synth, 1, midiOf({ MidiMessage::noteOn(2, 62, 1.0f) }));
    EXPECT_NEAR(synth.getVoice(0).level, before + 1.0 / 480.0, 1e-9);
}

// ---- Unison layout --------------------------------------------------------------------------

TEST(Unison, SingleCopyPlaysCentredAtEqualPower)
{
    // With one copy there is nothing to blend or spread, so three blend values must give the same
    // result. A gain of 0.7071 on both sides adds up to a power of 1.
    for (double blend : { 0.0, 0.4, 1.0 })
    {
        SynthOscillator o;
        o.blend = blend;
        o.width = 0.3;
        o.updateUnison();
        EXPECT_EQ(o.activeVoices, 1);
        EXPECT_NEAR(o.copies[0].gainL, 0.70710677f, 1e-6);
        EXPECT_NEAR(o.copies[0].gainR, 0.70710677f, 1e-6);
        EXPECT_EQ(o.copies[0].ratio, 1.0);
    }
}

// Four copies sit at offsets -1, -1/3, 1/3 and 1, and the ones above the centre are scaled by
// 0.97. With 25 cents d is about 0.01455, so the outer ratios are about 0.98545 and 1.01411.
TEST(Unison, FourCopiesLinearDetune)
{
    SynthOscillator o;
    o.unisonVoices = 4;
    o.detune = 25.0;
    // The fields are plain values; the copies follow them only once updateUnison has run.
    o.updateUnison();
    const double d = std::pow(2.0, 25.0 / 1200.0) - 1.0;
    const double expected[4] = { -1.0, -1.0 / 3.0, 0.97 / 3.0, 0.97 };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(o.copies[k].ratio - 1.0, expected[k] * d, 1e-12) << k;
    // An even count has no single middle, so the two inner copies both count as centre.
    EXPECT_TRUE(o.copies[1].centre && o.copies[2].centre);
    EXPECT_FALSE(o.copies[0].centre || o.copies[3].centre);
    double power = 0.0;
    for (int k = 0; k < 4; ++k)
        power += o.copies[k].gainL * o.copies[k].gainL + o.copies[k].gainR * o.copies[k].gainR;
    // The gains are normalised over all copies, so adding unison voices does not raise the total
    // power.
    EXPECT_NEAR(power, 1.0, 1e-5);
}

// Of five copies, index 2 is the centre with ratio 1, which becomes 0.5. The plain oscillator
// serves as the reference, so the other ratios have to match exactly.
TEST(Unison, StackFourDropsOnlyTheCentreCopyAnOctave)
{
    SynthOscillator plain, stacked;
    plain.unisonVoices = stacked.unisonVoices = 5;
    stacked.stack = 4;
    plain.updateUnison();
    stacked.updateUnison();
    EXPECT_NEAR(stacked.copies[2].ratio, 0.5, 1e-12);
    for (int k : { 0, 1, 3, 4 })
        EXPECT_EQ(stacked.copies[k].ratio, plain.copies[k].ratio);
}

TEST(Unison, ModesShapeOffsets)
{
    // Five copies start at -1, -0.5, 0, 0.5 and 1. Mode 0 keeps the distance, mode 1 squares it
    // (0.5 becomes 0.25) and mode 2 takes its root (about 0.707). The sign is kept, and 0 and 1
    // stay fixed in all three.
    struct C { int mode; double expectedOuter, expectedInner; } cases[] = {
        { 0, -1.0, -0.5 }, { 1, -1.0, -0.25 }, { 2, -1.0, -std::sqrt(0.5) },
    };
    for (const auto& c : cases)
    {
        SynthOscillator o;
        o.unisonVoices = 5;
        o.unisonMode = c.mode;
        o.updateUnison();
        EXPECT_NEAR(o.copies[0].offset, c.expectedOuter, 1e-12);
        EXPECT_NEAR(o.copies[1].offset, c.expectedInner, 1e-12);
        EXPECT_EQ(o.copies[2].offset, 0.0);
    }
}

// ---- Parameters -----------------------------------------------------------------------------

struct ParamCase
{
    const char* name;
    std::function<void(BuiltInSynth&)> set;
    std::function<double(const BuiltInSynth&)> get;
    double expected;
};

class ParameterRanges : public ::testing::TestWithParam<ParamCase>
{
protected:
    // One synth serves all rows in a test process, so values from earlier rows are still there. A
    // row therefore has to set whatever it reads, as the macro row does with macro 0.
    static BuiltInSynth& shared()
    {
        static BuiltInSynth s;
        return s;
    }
};

TEST_P(ParameterRanges, ClampsAndStores)
{
    const auto& c = GetParam();
    auto& s = shared();
    c.set(s);
    EXPECT_NEAR(c.get(s), c.expected, 1e-9) << c.name;
}

// Not every setter clamps. Attack and sustain stay raw in the synth and are limited in the voices,
// and filter type and detune are stored as given. Oscillator index -5 lands on oscillator 0 and
// LFO 7 on LFO 3, but macro 4 is ignored. Routing keeps the low bits, so 0x35 becomes 5. The
// unison return row calls the setter inside its getter to see the returned count; its const_cast
// is valid because the shared synth is not a const object.
INSTANTIATE_TEST_SUITE_P(
    Table, ParameterRanges,
    ::testing::Values(
        ParamCase{ "octave high", [](auto& s) { s.setOctave(9); }, [](auto& s) { return s.getOctave(); }, 3 },
        ParamCase{ "octave low", [](auto& s) { s.setOctave(-9); }, [](auto& s) { return s.getOctave(); }, -3 },
        ParamCase{ "semitone", [](auto& s) { s.setSemitone(30); }, [](auto& s) { return s.getSemitone(); }, 24 },
        ParamCase{ "tune high", [](auto& s) { s.setTuneHz(500); }, [](auto& s) { return s.getTuneHz(); }, 480 },
        ParamCase{ "tune low", [](auto& s) { s.setTuneHz(300); }, [](auto& s) { return s.getTuneHz(); }, 400 },
        ParamCase{ "attack raw in synth", [](auto& s) { s.setAttack(-1); }, [](auto& s) { return s.getAttack(); }, -1 },
        ParamCase{ "attack clamped in voice", [](auto& s) { s.setAttack(-1); },
                   [](auto& s) { return double(s.getVoice(3).attack); }, 0 },
        ParamCase{ "sustain raw in synth", [](auto& s) { s.setSustain(1.5); }, [](auto& s) { return s.getSustain(); }, 1.5 },
        ParamCase{ "sustain clamped in voice", [](auto& s) { s.setSustain(1.5); },
                   [](auto& s) { return double(s.getVoice(14).sustain); }, 1.0 },
        ParamCase{ "release curve", [](auto& s) { s.setReleaseCurve(0.1); }, [](auto& s) { return s.getReleaseCurve(); }, 0.5 },
        ParamCase{ "glide", [](auto& s) { s.setGlide(5); }, [](auto& s) { return s.getGlide(); }, 2 },
        ParamCase{ "pan", [](auto& s) { s.setPan(-3); }, [](auto& s) { return s.getPan(); }, -1 },
        ParamCase{ "cutoff", [](auto& s) { s.setFilterCutoff(5); }, [](auto& s) { return s.getFilterCutoff(); }, 20 },
        ParamCase{ "resonance", [](auto& s) { s.setFilterResonance(2); }, [](auto& s) { return s.getFilterResonance(); }, 1 },
        ParamCase{ "filter type unclamped", [](auto& s) { s.setFilterType(12); }, [](auto& s) { return s.getFilterType(); }, 12 },
        ParamCase{ "routing low bits", [](auto& s) { s.setFilterRouting(0x35); }, [](auto& s) { return s.getFilterRouting(); }, 5 },
        ParamCase{ "filter env amount", [](auto& s) { s.setFilterEnvAmount(-9); }, [](auto& s) { return s.getFilterEnvAmount(); }, -4 },
        ParamCase{ "velocity to cutoff", [](auto& s) { s.setVelocityToCutoff(7); }, [](auto& s) { return s.getVelocityToCutoff(); }, 4 },
        ParamCase{ "velocity curve", [](auto& s) { s.setVelocityCurve(0.1); }, [](auto& s) { return s.getVelocityCurve(); }, 0.3 },
        ParamCase{ "pressure curve", [](auto& s) { s.setPressureCurve(9); }, [](auto& s) { return s.getPressureCurve(); }, 3.5 },
        ParamCase{ "macro 4 out of range", [](auto& s) { s.setMacro(0, 0.25); s.setMacro(4, 0.5); },
                   [](auto& s) { return s.getMacro(0); }, 0.25 },
        ParamCase{ "sub octave", [](auto& s) { s.setSub(true, 9, -9, 3); }, [](auto& s) { return s.getSubOctave(); }, -4 },
        ParamCase{ "sub shape", [](auto& s) { s.setSub(true, 9, -9, 3); }, [](auto& s) { return s.getSubShape(); }, 3 },
        ParamCase{ "noise colour", [](auto& s) { s.setNoise(true, 7, 0.4); }, [](auto& s) { return s.getNoiseColour(); }, 3 },
        ParamCase{ "unison A", [](auto& s) { s.setUnisonVoices(0, 40); }, [](auto& s) { return s.getOscSettings(0).unisonVoices; }, 16 },
        ParamCase{ "unison B", [](auto& s) { s.setUnisonVoices(1, 0); }, [](auto& s) { return s.getOscSettings(1).unisonVoices; }, 1 },
        ParamCase{ "unison return", [](auto& s) { s.setUnisonVoices(1, 0); },
                   [](auto& s) { return const_cast<BuiltInSynth&>(s).setUnisonVoices(0, 99); }, 16 },
        ParamCase{ "detune unclamped", [](auto& s) { s.setDetune(1, -30); }, [](auto& s) { return s.getOscSettings(1).detune; }, -30 },
        ParamCase{ "osc tuning", [](auto& s) { s.setOscTuning(1, 9, -20, 300); }, [](auto& s) { return s.getOscFine(1); }, 100 },
        ParamCase{ "osc semitone", [](auto& s) { s.setOscTuning(1, 9, -20, 300); }, [](auto& s) { return s.getOscSemitone(1); }, -12 },
        ParamCase{ "osc octave", [](auto& s) { s.setOscTuning(-5, 9, -20, 300); }, [](auto& s) { return s.getOscOctave(0); }, 4 },
        ParamCase{ "unison stack", [](auto& s) { s.setUnisonStack(0, 11); }, [](auto& s) { return s.getOscSettings(0).stack; }, 8 },
        ParamCase{ "lfo rate", [](auto& s) { s.setLfoRate(100, 7); }, [](auto& s) { return s.getLfoSettings(3).rate; }, 40 },
        ParamCase{ "lfo rate low", [](auto& s) { s.setLfoRate(0, 0); }, [](auto& s) { return s.getLfoSettings(0).rate; }, 0.01 },
        ParamCase{ "member bend range", [](auto& s) { s.setMemberBendRange(200); }, [](auto& s) { return s.getMemberBendRange(); }, 96 }));

// The default gain 0.398 is 10^(-8 / 20), a level of -8 dB. From -59 dB downwards the gain is
// exactly 0 instead of the 0.0011 that the formula would give.
TEST(Parameters, LevelGainAndSilence)
{
    BuiltInSynth s;
    EXPECT_NEAR(s.getTargetGain(), 0.39810717f, 1e-7);
    s.setLevel(0.0f);
    EXPECT_EQ(s.getTargetGain(), 1.0f);
    s.setLevel(-59.0f);
    EXPECT_EQ(s.getTargetGain(), 0.0f);
    s.setLevel(-70.0f);
    EXPECT_EQ(s.getTargetGain(), 0.0f);
}

TEST(Parameters, ValueTexts)
{
    BuiltInSynth s;
    EXPECT_EQ(s.getMacroName(2), "Macro 3");
    EXPECT_EQ(s.getMacroName(4), "");
    s.setMacroName(0, "Grit");
    EXPECT_EQ(s.getMacroName(0), "Grit");

    // The position in this list is the number passed to setFilterType: type 1 is LP 24 and type 7
    // is Peak.
    const char* labels[] = { "LP 12", "LP 24", "HP 12", "BP 12", "Notch", "HP 24", "BP 24", "Peak", "Comb +", "Comb -" };
    for (int t = 0; t < 10; ++t)
        EXPECT_STREQ(MultimodeFilter::typeLabel(t), labels[t]);

    EXPECT_EQ(s.getOscWavetableName(0), "Shape Steps");
    EXPECT_EQ(s.getOscWavetableName(1), "Saw");
    // A shape number without a table is kept and shows as a question mark, while the oscillator
    // itself falls back to the sine.
    s.setOscShape(7, 1);
    EXPECT_EQ(s.getOscWavetableName(1), "?");
    EXPECT_EQ(s.getCurrentWavetable(1)->getName(), "Sine");
    EXPECT_EQ(factoryWavetableName(12), "Formant Sweep");
}

// Writing the cutoff that the voice already uses must not leave its filter marked dirty, and the
// value has to stay at exactly 20000 after another render.
TEST(Parameters, CutoffAtCurrentValueLeavesVoiceFilterClean)
{
    BuiltInSynth s;
    s.prepareToPlay(synthRate);
    s.setFilterOn(true);
    renderSynth(s, 512, midiOf({ MidiMessage::noteOn(2, 60, 1.0f) }));
    EXPECT_FALSE(s.getVoice(0).filter.isDirty());
    s.setFilterCutoff(20000);
    renderSynth(s, 512);
    EXPECT_FALSE(s.getVoice(0).filter.isDirty());
    EXPECT_EQ(s.getVoice(0).filter.getCutoff(), 20000.0);
}

// ---- MIDI dispatch --------------------------------------------------------------------------

TEST_F(SynthFixture, MonoBufferStaysSilent)
{
    juce::AudioBuffer<float> mono(1, 256);
    // The stray sample proves that the block is silenced and not merely left alone. The note is
    // not taken either, so voice 0 stays idle.
    mono.getWritePointer(0)[3] = 0.5f;
    auto midi = midiOf({ MidiMessage::noteOn(1, 60, 1.0f) });
    synth.renderBlock(mono, midi);
    EXPECT_EQ(mono.getMagnitude(0, 256), 0.0f);
    EXPECT_FALSE(synth.getVoice(0).active);
}

// Notes 50 to 63 fill voices 0 to 13 in rising order, so the fifteenth, 64, finds none free and
// restarts voice 0. Events at the same position keep the order in which they were added, which
// makes the outcome predictable.
TEST_F(SynthFixture, FifteenthChannelOneNoteStealsVoiceZero)
{
    juce::MidiBuffer midi;
    for (int n = 0; n < 15; ++n)
        midi.addEvent(MidiMessage::noteOn(1, 50 + n, 1.0f), 0);
    renderSynth(synth, 64, midi);
    EXPECT_EQ(synth.getVoiceNote(0), 64);
    for (int v = 1; v < 14; ++v)
        EXPECT_EQ(synth.getVoiceNote(v), 50 + v);
    EXPECT_EQ(int(synth.getVoice(0).note), 64);
    EXPECT_EQ(int(synth.getVoice(0).stage), int(SynthVoice::attackStage));
    EXPECT_FALSE(synth.getPreviewVoice().active);
}

TEST_F(SynthFixture, KeyboardBendRangeFollowsRpnZero)
{
    // Data entry without a selected parameter is ignored, so the range stays at 12. The top wheel
    // value 16383 lies 8191 steps above the centre, just short of the full 12 semitones.
    renderSynth(synth, 16, midiOf({ MidiMessage::controllerEvent(1, 6, 2), MidiMessage::noteOn(1, 60, 1.0f),
                                    MidiMessage::pitchWheel(1, 16383) }));
    EXPECT_NEAR(synth.getVoice(0).bend, 12.0 * 8191.0 / 8192.0, 1e-9);
    // Controllers 101 and 100 select parameter 0 and have to come before the data entry. The range
    // is then 2, and wheel value 0 is the full -8192 / 8192, giving exactly -2.
    renderSynth(synth, 16, midiOf({ MidiMessage::controllerEvent(1, 101, 0), MidiMessage::controllerEvent(1, 100, 0),
                                    MidiMessage::controllerEvent(1, 6, 2), MidiMessage::pitchWheel(1, 0) }));
    EXPECT_EQ(synth.getKeyboardBendRange(), 2.0);
    EXPECT_NEAR(synth.getVoice(0).bend, -2.0, 1e-9);
}

// Channel 5 plays voice 3. Half the upward wheel travel is 4096 / 8192 * 48 = 24 semitones, and
// the values sent ahead of the note on must still be in force after it.
TEST_F(SynthFixture, MemberExpressionBeforeNoteOnSurvivesIt)
{
    renderSynth(synth, 16, midiOf({ MidiMessage::pitchWheel(5, 8192 + 4096), MidiMessage::channelPressureChange(5, 127),
                                    MidiMessage::controllerEvent(5, 74, 127), MidiMessage::noteOn(5, 60, 1.0f) }));
    const auto& v = synth.getVoice(3);
    EXPECT_TRUE(v.active);
    EXPECT_NEAR(v.bend, 24.0, 1e-9);
    EXPECT_NEAR(v.pressure, 1.0, 1e-9);
    EXPECT_NEAR(v.slide, 1.0, 1e-9);

    // Without fresh expression the next note starts neutral.
    renderSynth(synth, 16, midiOf({ MidiMessage::noteOff(5, 60), MidiMessage::noteOn(5, 62, 1.0f) }));
    // v is a reference to the voice, so these lines see the state after the second note. Neutral
    // means 0 for bend, pressure and slide, and 0.5 for pan.
    EXPECT_EQ(v.bend, 0.0);
    EXPECT_EQ(v.pressure, 0.0);
    EXPECT_EQ(v.slide, 0.0);
    EXPECT_EQ(v.pan, 0.5);
}

TEST_F(SynthFixture, PreviewChannelPlaysOnlyThePreviewVoiceAndAllSoundOffStopsIt)
{
    renderSynth(synth, 64, midiOf({ MidiMessage::noteOn(16, 72, 1.0f) }));
    EXPECT_TRUE(synth.getPreviewVoice().active);
    for (int v = 0; v < 14; ++v)
        EXPECT_FALSE(synth.getVoice(v).active);
    // The message is sent on channel 1, not 16, so all sound off there also has to reach the
    // preview voice. A tenth of a second leaves room for the fade.
    renderSynth(synth, 4800, midiOf({ MidiMessage::controllerEvent(1, 120, 0) }));
    EXPECT_FALSE(synth.getPreviewVoice().active);
}

// With every voice sounding a channel-1 note, a member note takes its channel's voice over:
// channel 1 no longer reaches that voice.
TEST_F(SynthFixture, MemberNoteOnClearsTheVoicesChannelOneNote)
{
    juce::MidiBuffer keys;
    for (int i = 0; i < BuiltInSynth::numVoices; ++i)
        keys.addEvent(MidiMessage::noteOn(1, 60 + i, 1.0f), 0);
    renderSynth(synth, 64, keys);
    ASSERT_EQ(synth.getVoiceNote(0), 60);
    // Voice 7 is already sounding 67 for channel 1, so a lookup by note number alone would confuse
    // the two. Channel 2 has to take voice 0.
    renderSynth(synth, 64, midiOf({ MidiMessage::noteOn(2, 67, 1.0f) }));
    EXPECT_EQ(synth.getVoiceNote(0), -1);

    // These three would release, bend and press voice 0 if channel 1 still owned it. getVoiceNote
    // holds the channel-1 ownership, while the voice's own note tells what it plays.
    renderSynth(synth, 64, midiOf({ MidiMessage::noteOff(1, 60), MidiMessage::pitchWheel(1, 16383),
                                    MidiMessage::channelPressureChange(1, 100) }));
    const auto& v = synth.getVoice(0);
    EXPECT_TRUE(v.active);
    EXPECT_NE(int(v.stage), int(SynthVoice::releaseStage));
    EXPECT_EQ(v.bend, 0.0);
    EXPECT_EQ(v.pressure, 0.0);
    EXPECT_EQ(int(v.note), 67);
}

// Controller 123 releases the notes normally instead of fading them fast, and it also clears the
// note ownership and the key state, so a late note off finds nothing to act on.
TEST_F(SynthFixture, AllNotesOffReleasesChannelOneVoices)
{
    renderSynth(synth, 64, midiOf({ MidiMessage::noteOn(1, 60, 1.0f), MidiMessage::noteOn(1, 64, 1.0f) }));
    EXPECT_TRUE(synth.isKeyDown(60));
    renderSynth(synth, 64, midiOf({ MidiMessage::controllerEvent(1, 123, 0) }));
    EXPECT_EQ(int(synth.getVoice(0).stage), int(SynthVoice::releaseStage));
    EXPECT_EQ(int(synth.getVoice(1).stage), int(SynthVoice::releaseStage));
    EXPECT_EQ(synth.getVoiceNote(0), -1);
    EXPECT_FALSE(synth.isKeyDown(60));
}

TEST_F(SynthFixture, EventsLandOnTheirSample)
{
    synth.setAttack(0.0);
    juce::MidiBuffer midi;
    midi.addEvent(MidiMessage::noteOn(2, 69, 1.0f), 100);
    const auto out = renderSynth(synth, 512, midi);
    // Samples ahead of the event must be exactly 0. Sound is then looked for over 100 samples,
    // because the first one of a wave may itself be 0.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out.left[size_t(i)], 0.0f);
    double energy = 0.0;
    for (int i = 100; i < 200; ++i)
        energy += std::abs(out.left[size_t(i)]);
    EXPECT_GT(energy, 0.0);
}

// Both LFOs run freely at 5 Hz and differ only in the one-shot mode, so the second is the control.
// In 4800 samples it covers half a cycle, which keeps its phase well away from the wrap back to 0.
TEST_F(SynthFixture, OneShotLfoIgnoresTheClock)
{
    synth.setLfoRetrigger(0, false);
    synth.setLfoMode(0, 1);
    synth.setLfoSync(0, false);
    synth.setLfoRate(5.0, 0);
    synth.setLfoRetrigger(1, false);
    synth.setLfoSync(1, false);
    synth.setLfoRate(5.0, 1);
    renderSynth(synth, 4800, midiOf({ MidiMessage::noteOn(2, 60, 1.0f) }));
    EXPECT_EQ(double(synth.getVoice(0).lfos[0].globalPhase), 0.0);
    EXPECT_GT(double(synth.getVoice(0).lfos[1].globalPhase), 0.0);
}

TEST_F(SynthFixture, PanRouteReplacesTheNotePan)
{
    synth.setOscShape(0, 0);
    synth.setAttack(0.0);
    synth.setDecay(0.0);
    synth.setSustain(1.0);
    auto peakOf = [](const std::vector<float>& x) {
        float p = 0;
        for (float v : x)
            p = std::max(p, std::abs(v));
        return p;
    };
    // Note pan fully right: the left side is silent.
    auto out = renderSynth(synth, 4800, midiOf({ MidiMessage::controllerEvent(2, 10, 127), MidiMessage::noteOn(2, 60, 1.0f) }));
    EXPECT_LT(peakOf(out.left), 1e-6f);

    // A route from the pan source to the voice pan takes over from the note pan: amount 0 centres it.
    synth.setModRoute(modsrc::notePan, moddst::voicePan, 0.0, false);
    out = renderSynth(synth, 4800);
    EXPECT_NEAR(peakOf(out.left), peakOf(out.right), 1e-3);
}

// Level modulation counts in octaves of gain, so 2 octaves are a factor of 4. At -30 dB even four
// times the signal stays far below 0.8, where the soft clipper would begin to bend the ratio.
TEST_F(SynthFixture, LevelRouteGainIsClampedToTwoOctaves)
{
    synth.setOscShape(0, 0);
    synth.setAttack(0.0);
    synth.setDecay(0.0);
    synth.setSustain(1.0);
    synth.setLevel(-30.0f);
    auto peakAfter = [&](int samples) {
        const auto out = renderSynth(synth, samples);
        float p = 0;
        // Only the second half is measured, which gives the gain time to settle after a route has
        // changed. Each call continues the same held note.
        for (size_t i = out.left.size() / 2; i < out.left.size(); ++i)
            p = std::max(p, std::abs(out.left[i]));
        return p;
    };
    renderSynth(synth, 16, midiOf({ MidiMessage::noteOn(2, 69, 1.0f) }));
    const float plain = peakAfter(9600);

    // Macro 1 at 1.0 with amount 1.5 sums to 3 octaves of gain: limited to 2 (x4).
    synth.setMacro(0, 1.0);
    synth.setModRoute(modsrc::macro1, moddst::level, 1.5, false);
    const float boosted = peakAfter(9600);
    EXPECT_NEAR(boosted / plain, 4.0f, 0.02f);

    // A route that sums to exactly 0 leaves unity gain.
    synth.setModRoute(modsrc::macro1, moddst::level, 0.0, false);
    EXPECT_NEAR(peakAfter(9600) / plain, 1.0f, 1e-3f);
}

// Note 57 is 220 Hz and note 69 is 440 Hz. A glide of 0.05 s lasts 2400 samples, so the first 1200
// must still read clearly below the target, and the second half of the render has long arrived.
TEST_F(SynthFixture, GlideMovesPitchTowardsTheNewNote)
{
    synth.setOscShape(0, 0);
    synth.setGlide(0.05);
    renderSynth(synth, 4800, midiOf({ MidiMessage::noteOn(2, 57, 1.0f) }));
    // A second note-on to the held voice retargets it and glides.
    auto out = renderSynth(synth, 48000, midiOf({ MidiMessage::noteOn(2, 69, 1.0f) }));
    EXPECT_LT(zeroCrossingFrequency(out.left, 0, 1200, synthRate), 400.0);
    EXPECT_NEAR(zeroCrossingFrequency(out.left, 24000, 48000, synthRate), 440.0, 1.0);
}

// A route is identified by its source and destination together. The loop makes 16 different pairs,
// as sources 0 and 1 come back with destinations 14 and 15, and the return value is the slot. A
// new pair then gets -1, while the known pair 2, 2 is updated in slot 2.
TEST_F(SynthFixture, RoutesAreCappedAtSixteenAndUpdatedInPlace)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(synth.setModRoute(i % 14, i, 0.1, false), i);
    EXPECT_EQ(synth.setModRoute(13, 23, 0.5, false), -1);
    EXPECT_EQ(synth.setModRoute(2, 2, 0.7, true), 2);
    EXPECT_EQ(synth.getModRoute(2).amount, 0.7);
    EXPECT_TRUE(synth.getModRoute(2).bipolar);
    // The voices take over the route list while rendering, so a block has to run before their
    // count can be read, and again after clearing.
    renderSynth(synth, 64, midiOf({ MidiMessage::noteOn(2, 60, 1.0f) }));
    EXPECT_EQ(synth.getVoice(0).routeCount, 16);
    EXPECT_TRUE(synth.getVoice(0).filterEnvelopeUsed);
    synth.clearModRoutes();
    renderSynth(synth, 64);
    EXPECT_EQ(synth.getVoice(0).routeCount, 0);
}

// ---- Wavetable hand-over --------------------------------------------------------------------

std::vector<float> userCycle(int harmonic)
{
    std::vector<float> s(2048);
    for (int n = 0; n < 2048; ++n)
        s[size_t(n)] = float(std::sin(2.0 * 3.14159265358979 * harmonic * n / 2048.0));
    return s;
}

// A table that the audio side may still be reading must outlive its replacement. The live count
// covers tables beyond this test's own, so the checks compare against a base in which "one" is
// current.
TEST_F(SynthFixture, ReplacedTableIsFreedOnlyAfterTheAudioThreadTookTheNewest)
{
    synth.setUserWavetable(userCycle(1), "one", 0);
    renderSynth(synth, 64);  // the audio side takes "one"
    synth.releaseUnusedWavetables();
    const int base = liveWavetableCount();

    synth.setUserWavetable(userCycle(2), "two", 0);
    synth.setUserWavetable(userCycle(3), "three", 0);
    // "two" was never taken and is gone; "one" is still held by the audio side.
    EXPECT_EQ(liveWavetableCount(), base + 1);
    EXPECT_EQ(synth.keptWavetableCount(), 2);

    // Taking "three" lets go of "one", but the memory is freed only by the next call to
    // releaseUnusedWavetables, made from the side that sets the tables.
    renderSynth(synth, 64);  // takes "three"
    synth.releaseUnusedWavetables();
    EXPECT_EQ(liveWavetableCount(), base);
    EXPECT_EQ(synth.getOscWavetableName(0), "three");
}

// 2047 samples are one short of a cycle. A refusal leaves the oscillator as it was: the built-in
// saw, and no user data stored.
TEST_F(SynthFixture, UserWavetableShorterThanACycleIsRefused)
{
    synth.setUserWavetable(std::vector<float>(2047, 0.5f), "short", 1);
    EXPECT_EQ(synth.getWavetableKind(1), 0);
    EXPECT_EQ(synth.getOscWavetableName(1), "Saw");
    EXPECT_TRUE(synth.getUserWavetableData(1).empty());
}

TEST(SynthConcurrency, WavetablesReplacedWhileRendering)
{
    BuiltInSynth synth;
    synth.prepareToPlay(synthRate);
    std::atomic<bool> stop { false };
    // The thread refers to locals of this test by reference, so it must be joined before they go
    // out of scope. The two notes get no note off, so voices keep reading the tables throughout.
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.addEvent(MidiMessage::noteOn(2, 60, 1.0f), 0);
        midi.addEvent(MidiMessage::noteOn(3, 67, 1.0f), 0);
        synth.renderBlock(buffer, midi);
        juce::MidiBuffer none;
        while (! stop.load())
            synth.renderBlock(buffer, none);
    });
    for (int i = 0; i < 200; ++i)
    {
        // The harmonic runs from 1 to 7 and i & 1 alternates the oscillators, so each one has its
        // table replaced 100 times while blocks are being rendered.
        synth.setUserWavetable(userCycle(1 + i % 7), "t" + juce::String(i), i & 1);
        synth.setDetune(0, 10.0 + i);
        synth.setModRoute(8, moddst::cutoff, i / 200.0, false);
    }
    // The flag ends the loop after the current block, and join then guarantees that no render is
    // under way when the tables are released and counted.
    stop = true;
    audio.join();
    synth.releaseUnusedWavetables();
    // At most two tables per oscillator remain: the one the audio side last took and a newer one
    // it may not have picked up before stopping.
    EXPECT_LE(synth.keptWavetableCount(), 4);
}

}  // namespace
}  // namespace tq
