// The pad record's helpers: kind guessing, take trimming and the take audio text.

#include "voice/triggers/TriggerModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

// A pad whose takes all have the given tilt (bands 0..3 against 12..15), brightness and rise.
PercussiveTrigger padWith (int takes, float tilt, float bright, float rise)
{
    // Each row starts flat at 0.3 and only bands 0..3 are lifted, so the mean of bands 0..3 minus
    // the mean of bands 12..15 is exactly the tilt asked for: 0.2 gives 0.5 against 0.3.
    PercussiveTrigger t;
    t.takeCount = takes;
    for (int i = 0; i < takes; ++i)
    {
        auto& row = t.bank[static_cast<size_t> (i)];
        row.fill (0.3f);
        for (int k = 0; k < 4; ++k)
            row[static_cast<size_t> (k)] = 0.3f + tilt;
        t.takeBr[static_cast<size_t> (i)] = bright;
        t.takeDb[static_cast<size_t> (i)] = -10.0f;
        // takeDb minus takeDbE equals the rise in dB: a rise of 9 stores -10 and -19.
        t.takeDbE[static_cast<size_t> (i)] = -10.0f - rise;
    }
    return t;
}

// The guess is a chain, and the order of its tests matters: too few takes, then tilt, then
// brightness, then rise. A row can satisfy several tests at once, and the first one that applies
// has to win.
TEST (TriggerModel, GuessKindFollowsTiltBrightnessAndRise)
{
    struct Case
    {
        int takes;
        float tilt, bright, rise;
        int kind;
    };
    // The brightness needed for a hi-hat depends on the tilt: 0.55 is enough at tilt -0.2, while
    // 0.5 at tilt 0 is not and goes on to the rise. There 6 dB reads as a snare and 2 dB as a
    // click.
    const Case cases[] = {
        { 1, 0.5f, 0.2f, 0.0f, PercussiveTrigger::autoKind },  // one take: no guess
        { 2, 0.2f, 0.9f, 0.0f, PercussiveTrigger::kick },      // tilt above 0.12 wins over brightness
        { 3, -0.2f, 0.55f, 0.0f, PercussiveTrigger::hiHat },   // dark low end and bright
        { 3, -0.2f, 0.45f, 9.0f, PercussiveTrigger::snare },   // thin but not bright: falls to the rise
        { 3, 0.0f, 0.3f, 0.0f, PercussiveTrigger::kick },      // dark
        { 3, 0.0f, 0.6f, 0.0f, PercussiveTrigger::hiHat },     // bright
        { 3, 0.0f, 0.5f, 6.0f, PercussiveTrigger::snare },     // slow rise
        { 3, 0.0f, 0.5f, 2.0f, PercussiveTrigger::click },
    };
    for (const auto& c : cases)
    {
        const auto t = padWith (c.takes, c.tilt, c.bright, c.rise);
        EXPECT_EQ (t.guessKind(), c.kind) << "takes " << c.takes << " tilt " << c.tilt << " br " << c.bright << " rise " << c.rise;
    }
}

TEST (TriggerModel, EffectiveKindAndGuardDefaults)
{
    // With the type left alone, the effective kind comes from the takes, here dark ones that guess
    // kick. Setting a type overrides that guess although the takes still say kick.
    auto t = padWith (3, 0.0f, 0.3f, 0.0f);
    EXPECT_EQ (t.getEffectiveKind(), PercussiveTrigger::kick);
    t.type = PercussiveTrigger::click;
    EXPECT_EQ (t.getEffectiveKind(), PercussiveTrigger::click);
    EXPECT_EQ (guardDefaultForKind (PercussiveTrigger::kick), 45.0f);
    EXPECT_EQ (guardDefaultForKind (PercussiveTrigger::snare), 40.0f);
    EXPECT_EQ (guardDefaultForKind (PercussiveTrigger::hiHat), 30.0f);
    // A number that is no kind gets a fallback instead of failing: 30 ms for the guard here, and
    // "Auto" for the name below.
    EXPECT_EQ (guardDefaultForKind (9), 30.0f);
    EXPECT_EQ (triggerTypeName (3), "Hi-hat");
    EXPECT_EQ (triggerTypeName (7), "Auto");
    // Silence has no finite level in dB, so zero is pinned to -60. For 0.5 the usual formula
    // holds: 20 x log10 (0.5) = -6.0206.
    EXPECT_EQ (triggerDb (0.0f), -60.0f);
    EXPECT_NEAR (triggerDb (0.5f), -6.0206f, 1e-3);
}

// The sign flips from sample to sample, so every sample of the burst has the full magnitude and
// its edges are exact to one sample. A burst that would pass the end of the buffer is cut there.
juce::AudioBuffer<float> burstAt (int length, int start, int loudLength, float level = 0.8f)
{
    juce::AudioBuffer<float> b (1, length);
    b.clear();
    for (int i = start; i < start + loudLength && i < length; ++i)
        b.setSample (0, i, (i % 2 == 0 ? 1.0f : -1.0f) * level);
    return b;
}

TEST (TriggerModel, TrimKeepsLeadInAndTail)
{
    struct Case
    {
        int start, loud;
        int keptStart, keptLength;
    };
    // In the last row the loud part ends at 23900, and 2400 more would reach 26300, so the kept
    // part stops at the buffer's 24000 samples and is 4480 long.
    const Case cases[] = {
        { 2000, 1000, 1520, 480 + 1000 + 2400 },  // 480 before the loud part, 2400 after its last loud sample
        { 0, 1000, 0, 1000 + 2400 },              // loud from sample 0: the start stays
        { 300, 1000, 0, 300 + 1000 + 2400 },      // below 481: no lead-in cut
        { 20000, 3900, 19520, 24000 - 19520 },    // the tail runs to the end
    };
    for (const auto& c : cases)
    {
        auto b = burstAt (24000, c.start, c.loud);
        trimTakeAudio (b);
        EXPECT_EQ (b.getNumChannels(), 1);
        EXPECT_EQ (b.getNumSamples(), c.keptLength) << "start " << c.start;
        // The first loud sample moves by the amount cut from the front: 2000 - 1520 = 480 in the
        // first row, and 300 - 0 = 300 in the third.
        const int firstLoud = c.start - c.keptStart;
        EXPECT_FLOAT_EQ (std::abs (b.getSample (0, firstLoud)), 0.8f) << "start " << c.start;
        // When the burst starts at sample 0 there is no sample before it to read.
        if (firstLoud > 0)
        {
            EXPECT_EQ (b.getSample (0, firstLoud - 1), 0.0f);
        }
    }

    juce::AudioBuffer<float> silence (1, 500);
    silence.clear();
    trimTakeAudio (silence);
    EXPECT_EQ (silence.getNumSamples(), 500) << "nothing loud: nothing cut";
}

TEST (TriggerModel, TakeAudioTextRoundTripsAtSeveralRates)
{
    for (const double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        const int n = static_cast<int> (rate / 10.0);
        juce::AudioBuffer<float> b (1, n);
        for (int i = 0; i < n; ++i)
            b.setSample (0, i, 0.6f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / rate)));
        // The text holds the audio at 22050 Hz with two bytes a sample, behind a byte count and a
        // dot. A tenth of a second is 2205 samples at each of these rates, so the prefix is
        // "4410." every time.
        const auto text = encodeTakeAudio (b, rate);
        const int count = static_cast<int> (std::floor (n * 22050.0 / rate));
        ASSERT_TRUE (text.startsWith (juce::String (count * 2) + ".")) << rate;

        juce::AudioBuffer<float> back;
        ASSERT_TRUE (decodeTakeAudio (text, back, rate)) << rate;
        EXPECT_EQ (back.getNumSamples(), static_cast<int> (std::floor (count * rate / 22050.0)));
        double err = 0.0;
        // Both conversions round their length down, so the decoded buffer is never longer than the
        // source and one index is valid in both.
        for (int i = 10; i < back.getNumSamples() - 10; ++i)
            err = std::max (err, static_cast<double> (std::abs (back.getSample (0, i) - b.getSample (0, i))));
        EXPECT_LT (err, rate < 22050.0 ? 0.01 : 0.05) << rate;
    }

    // 48 kHz text read back at 44.1 kHz: floor(bytes / 2 x 44100 / 22050) samples.
    juce::AudioBuffer<float> b (1, 4800);
    b.clear();
    const auto text = encodeTakeAudio (b, 48000.0);
    juce::AudioBuffer<float> back;
    ASSERT_TRUE (decodeTakeAudio (text, back, 44100.0));
    // The duration is kept, not the sample count: 4800 samples at 48 kHz are stored as 2205 and
    // come back as 4410 at 44.1 kHz.
    EXPECT_EQ (back.getNumSamples(), 2205 * 2);
}

TEST (TriggerModel, TakeAudioTextRefusesEmptyBadAndOversized)
{
    juce::AudioBuffer<float> empty;
    EXPECT_EQ (encodeTakeAudio (empty, 48000.0), "");
    juce::AudioBuffer<float> one (1, 10);
    one.clear();
    EXPECT_EQ (encodeTakeAudio (one, 0.5), "") << "a rate below 1";
    // One sample at 48 kHz becomes 22050 / 48000 = 0.46 samples, which rounds down to none.
    EXPECT_EQ (encodeTakeAudio (juce::AudioBuffer<float> (1, 1), 48000.0), "") << "resampled length 0";

    const juce::String bad[] = {
        "",
        "not base64",
        "4.",                                       // no characters for the bytes
        "1.A",                                      // one byte
        "99999999999.ABCD",                         // a prefix JUCE would allocate from
        juce::String (kMaxTakeAudioBytes + 1) + ".ABCD",
        "-4.ABCD",
        "12x.ABCD",
    };
    for (const auto& text : bad)
    {
        // The buffer starts with 100 samples, so the size check shows that a refused text empties
        // the output rather than leaving old audio in it.
        juce::AudioBuffer<float> b (1, 100);
        EXPECT_FALSE (decodeTakeAudio (text, b, 48000.0)) << text;
        EXPECT_EQ (b.getNumChannels() * b.getNumSamples(), 0) << text;
    }
    juce::AudioBuffer<float> b (1, 100);
    // The text itself is valid here, so the refusal can only come from the rate.
    EXPECT_FALSE (decodeTakeAudio (encodeTakeAudio (burstAt (100, 0, 50), 22050.0), b, 0.5)) << "rate below 1";
}

} // namespace
} // namespace tq
