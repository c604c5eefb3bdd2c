/*
 * Checks a SoundFont synthesis engine against small fonts built in memory, whose sine waves make
 * pitch, level and length predictable by arithmetic. Helpers build a font, load it into an engine
 * and render blocks, and the tests then measure the output or read the engine's voices directly.
 * Notes started one after another are expected in voice slots 0, 1 and so on. Many checks count
 * frames: a 4000-frame sample played at its root key and own rate lasts 4000 output frames. The
 * last group bends a held note until another recording fits it better and looks at the voices
 * around the crossfade.
 */
#include "instruments/soundfont/SoundFontEngine.h"
#include "AudioMeasure.h"
#include "Sf2Builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using B = test::Sf2Builder;

// A font with one preset over one looping 441 Hz sine (period 100 frames) rooted at key 69.
B sineFont(std::vector<B::Gen> instGens = {}, double amplitude = 0.5)
{
    B b;
    b.samples.push_back(B::sine("s", 441, 4000, 69, amplitude));
    // Appended after the caller's generators, so the loop mode sits at index instGens.size() as
    // passed in. Tests that overwrite it use index 0 for a plain font and 1 when they passed one
    // generator.
    instGens.push_back(B::gen(54, 1));
    // The sample generator comes last because the SoundFont format ends an instrument zone with
    // it; the instrument generator 41 does the same for a preset zone.
    instGens.push_back(B::gen(53, 0));
    b.instruments.push_back({"i", {B::Zone{instGens}}});
    b.presets.push_back({"p", 0, 0, {B::Zone{{B::gen(41, 0)}}}});
    return b;
}

std::unique_ptr<SoundFontEngine> load(const B& b, float rate = 44100.0f, int voices = 256)
{
    // These bytes die when the function returns, so the tests depend on the engine keeping its own
    // sample data.
    const auto bytes = b.build();
    auto e = SoundFontEngine::loadSoundFont(bytes.data(), bytes.size());
    EXPECT_NE(e, nullptr);
    if (e != nullptr)
    {
        e->setMaxVoices(voices);
        e->outputRate = rate;
        e->computeBlockLevels();
    }
    return e;
}

// Renders n frames in blocks of 256; returns the left channel.
std::vector<float> render(SoundFontEngine& e, int n, std::vector<float>* right = nullptr)
{
    // A block is planar: c left frames, then c right frames starting at out[c], not at a fixed
    // 256. For n = 300 the second block has c = 44 and its right side starts at out[44].
    std::vector<float> left, out(512);
    while (n > 0)
    {
        const int c = std::min(n, 256);
        e.renderFloat(out.data(), c);
        left.insert(left.end(), out.begin(), out.begin() + c);
        if (right != nullptr)
            right->insert(right->end(), out.begin() + c, out.begin() + 2 * c);
        n -= c;
    }
    return left;
}

struct PitchCase
{
    int key;
    float rate;
    std::vector<B::Gen> gens;
    // The pitch that must be heard, whatever the output rate.
    double expectedHz;
};

class SoundFontPitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P(SoundFontPitch, KeyTuningAndRateGiveTheExpectedFrequency)
{
    const auto& c = GetParam();
    auto e = load(sineFont(c.gens), c.rate);
    e->noteOn(0, c.key, 1.0f);
    const auto out = render(*e, 8192);
    // Measures the second half only, after the start of the note. At the root key and 44100 Hz
    // frame 4096 already lies past the 4000-frame sample, so this window also proves that the loop
    // keeps the pitch.
    const double hz = test::estimateHz(out.data() + 4096, 4096, c.rate);
    EXPECT_NEAR(test::cents(hz, c.expectedHz), 0.0, 3.0) << hz;
}

// Root key, an octave up, an octave down at another output rate, then the tuning generators: scale
// tuning 0 makes key 60 sound like the root, fine tune 50 adds half a semitone, and coarse tune
// -12 halves the frequency.
INSTANTIATE_TEST_SUITE_P(Table, SoundFontPitch,
                         ::testing::Values(PitchCase{69, 44100, {}, 441.0}, PitchCase{81, 44100, {}, 882.0},
                                           PitchCase{57, 48000, {}, 220.5}, PitchCase{60, 44100, {B::gen(56, 0)}, 441.0},
                                           PitchCase{69, 44100, {B::gen(52, 50)}, 441.0 * std::pow(2.0, 0.5 / 12.0)},
                                           PitchCase{69, 44100, {B::gen(51, -12)}, 220.5}));

TEST(SoundFontEngine, VoiceCountForOtherThreadsIsPublishedByEachRenderedBlock)
{
    B b = sineFont();
    b.instruments[0].zones[0].gens[0] = B::gen(54, 0);  // no loop: the voice ends at the sample end
    auto e = load(b);
    e->noteOn(0, 69, 1.0f);
    // Starting a note does not touch the published count; a rendered block does, so a reader may
    // lag behind the voices by up to one block.
    EXPECT_EQ(e->publishedVoiceCount(), 0) << "nothing rendered yet";
    render(*e, 256);
    EXPECT_EQ(e->publishedVoiceCount(), 1);
    // 256 + 4096 = 4352 frames have now been rendered, more than the 4000 the sample holds, so the
    // block that ended the voice also published the zero.
    render(*e, 4096);
    EXPECT_EQ(e->publishedVoiceCount(), 0);
}

TEST(SoundFontEngine, LoopPlaysPastTheSampleWithoutClicks)
{
    auto e = load(sineFont());
    e->noteOn(0, 69, 1.0f);
    const auto out = render(*e, 44100);  // eleven times the sample length
    EXPECT_EQ(e->activeVoiceCount(), 1);
    // A 441 Hz sine at amplitude a changes by at most 2 pi 441 a / 44100 per sample.
    double peak = 0;
    for (float v : out)
        peak = std::max(peak, static_cast<double>(std::abs(v)));
    // With a period of 100 frames the steepest step is about 0.063 of the peak; 5 % is added as
    // slack. A bad loop joint would jump further than the sine itself can.
    const double bound = 2 * M_PI * 441 / 44100 * peak * 1.05;
    EXPECT_LT(test::maxJump(out.data() + 2000, 40000), bound);
    // The bound scales with the measured peak, so nearly silent output could meet it too. This
    // makes sure that a real tone was judged.
    EXPECT_GT(peak, 0.2);
}

TEST(SoundFontEngine, WithoutLoopTheVoiceEndsAtTheSampleEnd)
{
    B b = sineFont();
    b.instruments[0].zones[0].gens[0] = B::gen(54, 0);
    auto e = load(b);
    e->noteOn(0, 69, 1.0f);
    // At the root key one output frame uses one sample frame: 3968 leaves 32 to play, and the next
    // 256 run off the end.
    render(*e, 3968);
    EXPECT_EQ(e->activeVoiceCount(), 1);
    render(*e, 256);
    EXPECT_EQ(e->activeVoiceCount(), 0);
}

TEST(SoundFontEngine, EnvelopeStagesLastTheirTimesInSamples)
{
    // delay 62.5 ms, attack 125 ms, hold 62.5 ms, decay to sustain 0 over 250 ms.
    SoundFontEnvelopeParams p;
    p.delay = 0.0625f;
    p.attack = 0.125f;
    p.hold = 0.0625f;
    p.decay = 0.25f;
    p.sustain = 0.0f;
    p.release = 0.3f;
    SoundFontEnvelope e;
    // Times become whole samples by truncation: 0.0625 s x 44100 = 2756.25 gives 2756, and 0.125 s
    // gives 5512.
    SoundFontEngine::envelopeSetup(e, p, 60, 127, true, 44100.0f);
    struct Step
    {
        int segment, samples;
    };
    for (const Step s : {Step{SoundFontEnvelope::delaySeg, 2756}, Step{SoundFontEnvelope::attackSeg, 5512},
                         Step{SoundFontEnvelope::holdSeg, 2756}, Step{SoundFontEnvelope::decaySeg, 11025}})
    {
        EXPECT_EQ(e.segment, s.segment);
        EXPECT_EQ(e.samplesUntilNextSegment, s.samples);
        // Stops one sample short to show that the segment lasts its full length. The single sample
        // after it crosses the border, and the next round checks which segment was entered.
        SoundFontEngine::envelopeAdvance(e, s.samples - 1, 44100.0f);
        EXPECT_EQ(e.segment, s.segment);
        SoundFontEngine::envelopeAdvance(e, 1, 44100.0f);
    }
    EXPECT_EQ(e.segment, SoundFontEnvelope::sustainSeg);
    EXPECT_EQ(e.level, 0.0f);

    // A decay towards sustain 0.5 only lasts until that level: about 7.5 % of the decay time.
    p.sustain = 0.5f;
    // Setting up again restarts the same envelope from its delay, so the loop below can walk it to
    // the decay by the three known lengths.
    SoundFontEngine::envelopeSetup(e, p, 60, 127, true, 44100.0f);
    for (int s : {2756, 5512, 2756})
        SoundFontEngine::envelopeAdvance(e, s, 44100.0f);
    ASSERT_EQ(e.segment, SoundFontEnvelope::decaySeg);
    // Each decay sample multiplies the level by exp(-9.226 / 11025), a fall of about 80 dB over
    // the whole decay time. Reaching 0.5 takes 0.693 / 9.226 x 11025, about 828 samples.
    EXPECT_EQ(e.samplesUntilNextSegment, static_cast<int>(std::log(0.5) / std::log(std::exp(-9.226f / 11025.0f))));
    EXPECT_NEAR(e.samplesUntilNextSegment / 11025.0, 0.075, 0.002);

    // Release from sustain lasts the release time, then the envelope is done.
    SoundFontEngine::envelopeNextSegment(e, SoundFontEnvelope::sustainSeg, 44100.0f);
    EXPECT_EQ(e.segment, SoundFontEnvelope::releaseSeg);
    EXPECT_EQ(e.samplesUntilNextSegment, 13230);
    SoundFontEngine::envelopeAdvance(e, 13230, 44100.0f);
    EXPECT_EQ(e.segment, SoundFontEnvelope::doneSeg);
}

TEST(SoundFontEngine, RenderedAttackRampsAndReleaseFreesTheVoice)
{
    // attack 2^(-1200/1200) = 0.5 s, release 2^(-2400/1200) = 0.25 s
    auto e = load(sineFont({B::gen(34, -1200), B::gen(38, -2400)}));
    e->noteOn(0, 69, 1.0f);
    const auto out = render(*e, 44100);
    // One second gives 20 windows. Window 4 is centred on 225 ms and window 9 on 475 ms, so a
    // linear ramp gives a ratio of 225 / 475 = 0.47.
    const auto rms = test::rmsContour(out, 2205);  // 50 ms windows
    ASSERT_GE(rms.size(), 20u);
    // Linear attack: the RMS grows in proportion to time until 0.5 s.
    EXPECT_NEAR(rms[4] / rms[9], 0.47, 0.05);
    // Both windows lie after the 0.5 s attack, where the level must stay flat.
    EXPECT_NEAR(rms[14] / rms[19], 1.0, 0.02);
    e->channelNoteOff(0, 69);  // no channels: plays on channel 0
    // Ends the voices directly. No frame is rendered since the note-off, so the release is timed
    // from here.
    for (auto& v : e->voices)
        if (v.inUse())
            e->voiceEnd(v);
    // The release takes 0.25 x 44100 = 11025 frames. The voice must still exist 256 frames before
    // that and be free 256 frames after it.
    render(*e, 11025 - 256);
    EXPECT_EQ(e->activeVoiceCount(), 1);
    render(*e, 512);
    EXPECT_EQ(e->activeVoiceCount(), 0);
}

TEST(SoundFontEngine, VelocityAndFilterSetUp)
{
    // 13000 absolute cents is about 14.9 kHz. That lies below half of 44100, so the filter works,
    // but above half of 22050, where the second engine must leave it off.
    auto e = load(sineFont({B::gen(8, 13000)}));
    e->noteOn(0, 69, 0.5f);
    ASSERT_EQ(e->activeVoiceCount(), 1);
    const auto& v = e->voices[0];
    // Velocity 0.5 counts as an amplitude factor: 20 log10(0.5) = -6.02 dB. Full velocity gives 0
    // dB below.
    EXPECT_NEAR(v.noteGainDb, -6.0206f, 1e-3f);
    EXPECT_TRUE(v.filter.active);
    auto slow = load(sineFont({B::gen(8, 13000)}), 22050.0f);
    slow->noteOn(0, 69, 1.0f);
    EXPECT_FALSE(slow->voices[0].filter.active);
    EXPECT_NEAR(slow->voices[0].noteGainDb, 0.0f, 1e-6f);
}

TEST(SoundFontEngine, ExclusiveClassQuickEndsTheEarlierVoice)
{
    // Both notes share exclusive class 1. The release of 2000 timecents, about 3.2 s, is long
    // enough to tell a normal release from the quick end.
    auto e = load(sineFont({B::gen(57, 1), B::gen(38, 2000)}));
    e->noteOn(0, 60, 1.0f);
    render(*e, 256);
    e->noteOn(0, 62, 1.0f);
    EXPECT_EQ(e->voices[0].ampEnv.segment, SoundFontEnvelope::releaseSeg);
    // 441 frames are 10 ms, with 64 more as margin. With its own 3.2 s release voice 0 would still
    // be in use here.
    render(*e, 441 + 64);
    EXPECT_FALSE(e->voices[0].inUse());
    EXPECT_TRUE(e->voices[1].inUse());
}

TEST(SoundFontEngine, FullVoiceArrayStealsOnlyAReleasingVoice)
{
    auto e = load(sineFont(), 44100.0f, 4);
    for (int k = 0; k < 4; ++k)
        e->noteOn(0, 60 + k, 1.0f);
    // All four voices are held, so this fifth note is dropped instead of cutting one of them off.
    e->noteOn(0, 70, 1.0f);
    for (const auto& v : e->voices)
        EXPECT_NE(v.playingKey, 70);
    // Once slot 2 is releasing it may be taken, and key 71 must land in exactly that slot.
    e->voiceEnd(e->voices[2]);
    e->noteOn(0, 71, 1.0f);
    EXPECT_EQ(e->voices[2].playingKey, 71);
    EXPECT_TRUE(e->voices[2].sounding());
}

TEST(SoundFontEngine, SustainLoopPlaysToTheEndAfterRelease)
{
    // loop mode 3: loop while the key is held
    auto e = load([] {
        B b = sineFont({B::gen(38, 4000)});
        // Index 1 is the loop mode here, because the release generator passed in took index 0.
        b.instruments[0].zones[0].gens[1] = B::gen(54, 3);
        return b;
    }());
    e->noteOn(0, 69, 1.0f);
    render(*e, 8000);
    EXPECT_EQ(e->activeVoiceCount(), 1);
    e->voiceEnd(e->voices[0]);
    // At release the position is inside the loop, which starts at frame 200, so at most 3800
    // frames remain and 4096 are enough to reach the end.
    render(*e, 4096);
    EXPECT_EQ(e->activeVoiceCount(), 0);  // ran off the end long before its 10 s release
}

// ---------------------------------------------------------------------------------------------
// Channels

TEST(SoundFontChannels, BendPanVolumeAndPedal)
{
    auto e = load(sineFont({B::gen(17, 300)}));
    SoundFontChannel* ch = e->channelAt(0);
    ASSERT_NE(ch, nullptr);
    ch->pitchRange = 48;
    ch->pitchWheel = 16383;
    // The wheel's 14-bit span 0 to 16383 maps onto -48 to +48 semitones, both ends exact.
    EXPECT_NEAR(e->channelBend(0), 48.0, 1e-9);
    ch->pitchWheel = 0;
    EXPECT_NEAR(e->channelBend(0), -48.0, 1e-9);
    ch->pitchWheel = 8192;

    e->activeChannel = 0;
    e->noteOn(0, 69, 1.0f);
    // On a region panned 0.3 right: 0 and 127 reach the hard sides, 64 keeps the region's pan,
    // and a quarter of the way stretches over the 0.8 the region leaves on the left.
    struct PanCase
    {
        int value;
        float left, right;
    };
    // The region sits at 0.3 and leaves 0.8 to the left edge at -0.5, spread over the controller's
    // half width of 0.5, hence the factor 1.6. If controller value 32 maps to about -0.25 from the
    // centre, the result is 0.3 - 0.4 = -0.1.
    const float quarter = 0.3f - (0.5f - SoundFontEngine::panFromMidi(32 << 7)) * 1.6f;
    // Gains are equal-power: left is sqrt(0.5 - pan) and right sqrt(0.5 + pan), so pan 0.3 gives
    // sqrt(0.2) and sqrt(0.8), and their squares add up to 1.
    for (const PanCase& c : { PanCase{ 0, 1.0f, 0.0f }, PanCase{ 127, 0.0f, 1.0f }, PanCase{ 64, std::sqrt(0.2f), std::sqrt(0.8f) },
                              PanCase{ 32, std::sqrt(0.5f - quarter), std::sqrt(0.5f + quarter) } })
    {
        e->channelMidiControl(0, 10, c.value);
        EXPECT_NEAR(e->voices[0].panLeft, c.left, 1e-5f) << c.value;
        EXPECT_NEAR(e->voices[0].panRight, c.right, 1e-5f) << c.value;
    }
    e->channelMidiControl(0, 10, 0);

    e->noteOn(0, 70, 1.0f);
    e->voiceEnd(e->voices[1]);
    // Taken after the release has begun: a volume change must reach held voices but leave a fading
    // one at its level.
    const float releasingGain = e->voices[1].noteGainDb;
    e->channelSetVolume(0, 0.0f);
    // Volume 0 has no finite decibel value, so the gain stops at a floor of -100 dB.
    EXPECT_NEAR(e->voices[0].noteGainDb, -100.0f, 1e-4f);
    EXPECT_EQ(e->voices[1].noteGainDb, releasingGain);
}

TEST(SoundFontChannels, SustainPedalHoldsAndReleases)
{
    auto e = load(sineFont());
    // Called for its effect: the channel has to exist before controllers and note-offs can address
    // it.
    e->channelAt(0);
    e->noteOn(0, 60, 1.0f);
    e->channelMidiControl(0, 64, 127);
    e->channelMidiControl(0, 64, 100);  // second down does nothing
    e->channelNoteOff(0, 60);
    EXPECT_TRUE(e->voices[0].sounding());
    // With the pedal down a note-off marks the voice as sustained instead of releasing it; lifting
    // the pedal then starts the release.
    EXPECT_EQ(e->voices[0].sustained, 1);
    e->channelMidiControl(0, 64, 0);
    EXPECT_EQ(e->voices[0].ampEnv.segment, SoundFontEnvelope::releaseSeg);
}

TEST(SoundFontChannels, NoteOffReleasesOnlyTheOldestNoteOn)
{
    auto e = load(sineFont());
    e->channelAt(0);
    e->noteOn(0, 60, 1.0f);
    // The same key again takes a second voice, so two note-offs are needed, each releasing the
    // oldest one still held.
    e->noteOn(0, 60, 1.0f);
    e->channelNoteOff(0, 60);
    EXPECT_FALSE(e->voices[0].sounding());
    EXPECT_TRUE(e->voices[1].sounding());
    e->channelNoteOff(0, 60);
    EXPECT_FALSE(e->voices[1].sounding());
}

TEST(SoundFontChannels, BendOnlyRetunesSoundingVoices)
{
    auto e = load(sineFont());
    SoundFontChannel* ch = e->channelAt(0);
    e->noteOn(0, 69, 1.0f);
    e->noteOn(0, 70, 1.0f);
    e->voiceEnd(e->voices[1]);
    const double before = e->voices[1].pitchInputTimecents;
    ch->pitchWheel = 16383;  // +2 semitones
    e->channelApplyPitchWheel(0);
    // Key 69 is 6900 cents, and the default bend range adds 200 at full wheel. The releasing voice
    // keeps its old pitch.
    EXPECT_NEAR(e->voices[0].pitchInputTimecents, 7100.0, 1e-6);
    EXPECT_EQ(e->voices[1].pitchInputTimecents, before);
}

// ---------------------------------------------------------------------------------------------
// Bend-zone crossfade

// Two recordings: keys 0..61 from a 441 Hz sine rooted at 60 and keys 62..127 from a sine of
// period 89 frames (495.5 Hz, 2.02 semitones higher) rooted at 62.
B twoZoneFont(double secondAmplitude = 0.5, bool stereoPair = false)
{
    B b;
    b.samples.push_back(B::sine("a", 441, 6000, 60));
    b.samples.push_back(B::sine("b", 44100.0 / 89.0, 6000, 62, secondAmplitude));
    // The second sine is about 2 cents sharper than two semitones above the first; the correction
    // removes this, so a switch between the recordings keeps the pitch.
    b.samples[1].correction = -2;
    std::vector<B::Zone> zones;
    // A stereo pair gives four zones in the order a left, b left, a right, b right, so region 1
    // belongs to recording b in both layouts.
    for (int pan : stereoPair ? std::vector<int>{-500, 500} : std::vector<int>{0})
    {
        zones.push_back(B::Zone{{B::range(43, 0, 61), B::gen(17, pan), B::gen(54, 1), B::gen(53, 0)}});
        zones.push_back(B::Zone{{B::range(43, 62, 127), B::gen(17, pan), B::gen(54, 1), B::gen(53, 1)}});
    }
    b.instruments.push_back({"i", zones});
    b.presets.push_back({"p", 0, 0, {B::Zone{{B::gen(41, 0)}}}});
    return b;
}

struct BendFixture
{
    std::unique_ptr<SoundFontEngine> e;
    // Belongs to the engine in e. Moving the fixture moves the owning pointer but not the engine,
    // so this stays valid.
    SoundFontChannel* ch;
};

BendFixture bent(const B& font, double semitones, bool crossfade, int voices = 256)
{
    BendFixture f{load(font, 44100.0f, voices), nullptr};
    f.ch = f.e->channelAt(0);
    f.ch->pitchRange = 12;
    f.e->crossfadeEnabled = crossfade;
    f.e->crossfadeTime = 0.05f;
    f.e->activeChannel = 0;
    f.e->noteOn(0, 60, 1.0f);
    // The wheel moves after the note starts, so the note begins on the recording for key 60. For 2
    // semitones the value is 8192 + 1365.25, rounded to 9557.
    f.ch->pitchWheel = static_cast<std::uint16_t>(std::lround(8192 + semitones / 12.0 * 8191.5));
    f.e->channelApplyPitchWheel(0);
    return f;
}

int voicesOnRegion(const SoundFontEngine& e, std::uint32_t sampleOffset)
{
    int n = 0;
    // A recording is recognised by where its data starts; the first sample in the font has offset
    // 0.
    for (const auto& v : e.voices)
        n += (v.inUse() && v.region->offset == sampleOffset) ? 1 : 0;
    return n;
}

TEST(SoundFontCrossfade, SwitchesToTheCloserRecordingAndCrossfades)
{
    auto f = bent(twoZoneFont(), 2.0, true);
    const std::uint32_t offsetB = f.e->presets[0].regions[1].offset;
    std::vector<float> out = render(*f.e, 3584);  // 81 ms: the first check is due at 80 ms
    // Now at frame 4608. The fade began near 3528 and lasts 0.05 s, or 2205 frames, so both voices
    // still sound; 4410 more frames take it past the end.
    std::vector<float> more = render(*f.e, 1024);
    EXPECT_EQ(f.e->activeVoiceCount(), 2);  // crossfading
    out.insert(out.end(), more.begin(), more.end());
    more = render(*f.e, 4410);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_EQ(f.e->activeVoiceCount(), 1);
    EXPECT_EQ(voicesOnRegion(*f.e, offsetB), 1);
    // Same pitch before and after, and no click at the switch.
    const double before = test::estimateHz(out.data() + 1000, 2048, 44100);
    const double after = test::estimateHz(out.data() + out.size() - 2048, 2048, 44100);
    EXPECT_NEAR(test::cents(before, 441.0 * std::pow(2.0, 2.0 / 12.0)), 0.0, 5.0);
    EXPECT_NEAR(test::cents(after, before), 0.0, 5.0);
    // The steepest step of a 496 Hz sine at amplitude 0.55, a tenth above the recordings' 0.5.
    EXPECT_LT(test::maxJump(out.data() + 1000, static_cast<int>(out.size()) - 1000), 2 * M_PI * 496 / 44100 * 0.55);
    const auto& v = f.e->voices[1].inUse() ? f.e->voices[1] : f.e->voices[0];
    EXPECT_GT(v.correlation, 0.9f);
}

TEST(SoundFontCrossfade, NoSwitchWhenOffOrBentLittle)
{
    // First a large bend with the feature off, then a bend of 0.4 semitones, which stays nearer to
    // key 60 than to 62. Half a second covers several check times.
    for (const auto& [semitones, on] : {std::pair{2.0, false}, std::pair{0.4, true}})
    {
        auto f = bent(twoZoneFont(), semitones, on);
        render(*f.e, 22050);
        EXPECT_EQ(f.e->activeVoiceCount(), 1);
        EXPECT_EQ(voicesOnRegion(*f.e, 0), 1) << semitones;
    }
}

TEST(SoundFontCrossfade, LoudnessCorrectionIsLimitedTo12Db)
{
    auto f = bent(twoZoneFont(0.05), 2.0, true);  // second recording 20 dB quieter
    // Frame 4096 lies inside the fade, so the incoming voice can still be told apart by its
    // crossfade state.
    render(*f.e, 4096);
    const SoundFontVoice* in = nullptr;
    for (const auto& v : f.e->voices)
        if (v.inUse() && v.crossfadeState == 1)
            in = &v;
    ASSERT_NE(in, nullptr);
    EXPECT_FLOAT_EQ(in->loudnessCorrection, 12.0f);
}

TEST(SoundFontCrossfade, StereoPairKeepsCounterpartsAndSharesTheSearch)
{
    auto f = bent(twoZoneFont(0.5, true), 2.0, true);
    ASSERT_EQ(f.e->activeVoiceCount(), 2);
    render(*f.e, 4096);
    ASSERT_EQ(f.e->activeVoiceCount(), 4);
    const SoundFontVoice* inLeft = nullptr;
    const SoundFontVoice* inRight = nullptr;
    for (const auto& v : f.e->voices)
        if (v.inUse() && v.crossfadeState == 1)
            (v.region->pan < 0 ? inLeft : inRight) = &v;
    ASSERT_TRUE(inLeft != nullptr && inRight != nullptr);
    // Equal positions keep the two sides in phase with each other, and the equal correlation shows
    // one search result serving both.
    EXPECT_EQ(inLeft->position, inRight->position);
    EXPECT_EQ(inLeft->correlation, inRight->correlation);
}

TEST(SoundFontCrossfade, WithAllVoicesBusyTheNoteKeepsResamplingAndRetries)
{
    auto f = bent(twoZoneFont(), 2.0, true, 1);
    render(*f.e, 3584 + 256);
    EXPECT_EQ(f.e->activeVoiceCount(), 1);
    EXPECT_EQ(voicesOnRegion(*f.e, 0), 1);
    // The failed check near frame 3528 restarts the countdown at 100 ms, 4410 frames. Fewer than
    // two blocks have passed since, so it must still be close to that.
    EXPECT_GT(f.e->voices[0].zoneCheckCountdown, 4410 - 512);
}

}  // namespace
}  // namespace tq
