// The panels' pure computations: filter response, pad curves, value texts, note names,
// envelope segment widths, and the synth engine's display reads and route edits.

#include "instruments/panels/PanelDisplay.h"
#include "instruments/panels/SynthPanelControls.h"
#include "instruments/synth/BuiltInSynth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

TEST(FilterResponse, ValuesAtChosenFrequencies)
{
    struct Case
    {
        int type;
        double cutoff, resonance, f, fs, expectDb, tolerance;
    };
    // With resonance 0 the low-pass reads 1/2 at its cutoff, 20 log10(0.5) = -6.02 dB, and type 1
    // reads twice that in dB. The high-pass at 20 Hz falls with the square of the ratio: (20 /
    // 1000)^2 = 0.0004, about -68 dB. A notch's zero cannot be put in dB, so it reads the floor of
    // -180, while half the rate and above give exactly -120.
    const Case cases[] = {
        { 0, 1000, 0, 1000, 48000, -6.0206, 0.01 },   // 1 / (j 2)
        { 0, 1000, 1, 1000, 48000, 29.98, 0.05 },     // Q about 31.55
        { 0, 1000, 0, 20, 48000, 0.0, 0.01 },         // pass band
        { 1, 1000, 0, 1000, 48000, -12.04, 0.02 },
        { 2, 1000, 0, 20, 48000, -68.0, 1.0 },        // high-pass stops the lows
        { 2, 1000, 0, 20000, 48000, 0.0, 1.0 },
        { 3, 1000, 0, 1000, 48000, 0.0, 0.01 },       // band-pass peak
        { 4, 1000, 0, 1000, 48000, -180.0, 0.01 },    // notch floor
        { 12, 1000, 0, 1000, 48000, -180.0, 0.01 },   // unknown types draw as the notch
        { -3, 1000, 0, 1000, 48000, -180.0, 0.01 },
        { 7, 1000, 0, 1000, 48000, 20 * std::log10(3.98), 0.01 },
        { 7, 1000, 1, 1000, 48000, 20 * std::log10(3.98), 0.01 },
        { 6, 1000, 0, 1000, 48000, 0.0, 0.01 },
        { 5, 1000, 0, 1000, 48000, -12.04, 0.02 },
        { 8, 1000, 0, 1000, 48000, 0.0, 0.01 },       // comb + at a multiple of the cutoff: (1-c)/(1-c) = 1
        { 9, 1000, 0, 1000, 48000, 20 * std::log10(0.75 / 1.25), 0.01 },
        { 1, 1000, 0, 24000, 48000, -120.0, 0.0 },    // at half the rate, whatever the type
        { 8, 1000, 0, 30000, 48000, -120.0, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(filterResponseDb(c.type, c.cutoff, c.resonance, c.f, c.fs), c.expectDb, c.tolerance)
            << "type " << c.type << " at " << c.f;
}

TEST(FilterResponse, WorkingCutoffIsLimited)
{
    // A cutoff is drawn as min(cutoff, 0.49 fs, 20000), at least 20 Hz: at that cutoff the
    // low-pass reads -6.02 dB.
    EXPECT_NEAR(filterResponseDb(0, 30000, 0, 20000, 44100), -6.0206, 0.01);
    // 0.49 x 32000 = 15680 is the smallest limit here; at 44100 it would be 21609, so there 20000
    // wins.
    EXPECT_NEAR(filterResponseDb(0, 30000, 0, 15680, 32000), -6.0206, 0.01);
    EXPECT_NEAR(filterResponseDb(0, 5, 0, 20, 48000), -6.0206, 0.01);
}

TEST(PadCurves, ValuesMatchTheResponses)
{
    // The curve is amount times x to the exponent: 0.5 x 0.5^2 = 0.125.
    const auto pressure = makeCutoffPadCurve(0.5, 2.0);
    EXPECT_DOUBLE_EQ(pressure(0.5), 0.125);
    EXPECT_DOUBLE_EQ(pressure(1.0), 0.5);
    const auto pan0 = makePanPadCurve(0.0);
    for (double x : { 0.0, 0.25, 0.5, 1.0 })
        EXPECT_DOUBLE_EQ(pan0(x), x);
    // The values fit x + 0.5 held at 1: 0.9 would give 1.4 and is cut off.
    const auto pan1 = makePanPadCurve(1.0);
    EXPECT_DOUBLE_EQ(pan1(0.0), 0.5);
    EXPECT_DOUBLE_EQ(pan1(0.5), 1.0);
    EXPECT_DOUBLE_EQ(pan1(0.9), 1.0);
    // At amount 0 velocity has no influence, so even 0 gives 1; at amount 1 the plain power is
    // left, 0.5^2 = 0.25.
    const auto flat = makeVelocityPadCurve(0.0, 2.0);
    EXPECT_DOUBLE_EQ(flat(0.0), 1.0);
    EXPECT_DOUBLE_EQ(flat(0.3), 1.0);
    const auto vel = makeVelocityPadCurve(1.0, 2.0);
    EXPECT_DOUBLE_EQ(vel(0.5), 0.25);
}

TEST(PanelTexts, TimesSignsNotesAndFilterNames)
{
    // Times under a second are shown as whole milliseconds, so 0.4 ms reads as 0.
    EXPECT_EQ(panelTimeText(0.0004), "0 ms");
    EXPECT_EQ(panelTimeText(0.5), "500 ms");
    EXPECT_EQ(panelTimeText(1.25), "1.25 s");
    EXPECT_EQ(signedNumberText(0), "+0");
    EXPECT_EQ(signedNumberText(-2), "-2");
    // Octaves count from note 0 as C0: 60 / 12 = 5 gives C5, and 127 = 10 x 12 + 7 gives G10.
    EXPECT_EQ(panelNoteName(60), "C5");
    EXPECT_EQ(panelNoteName(0), "C0");
    EXPECT_EQ(panelNoteName(127), "G10");
    EXPECT_EQ(panelNoteName(61), "C#5");
    EXPECT_EQ(filterTypeName(0), "LP 12");
    EXPECT_EQ(filterTypeName(9), "Comb -");
    // Ten names exist; an index past them gives a question mark instead of reading outside the
    // list.
    EXPECT_EQ(filterTypeName(10), "?");
    // Case is ignored, and the extension must end the whole path: one in a folder name or before
    // another extension does not count.
    EXPECT_TRUE(hasFileExtension("/a/b/Font.SF2", ".sf2"));
    EXPECT_FALSE(hasFileExtension("C:\\dir.sf2\\font", ".sf2"));
    EXPECT_FALSE(hasFileExtension("/a/font.sf2.txt", ".sf2"));
}

TEST(EnvelopeSegments, FillTheWidthWithMinimums)
{
    const float gw = 400.0f;
    // Only shares are checked, since the widths are scaled to fill gw. Equal attack and decay
    // times get equal widths. Sustain has no time of its own; a quarter of the release width makes
    // it count like 0.2 s here.
    const auto s = envelopeSegmentWidths(0.5, 0.0, 0.5, 0.8, gw);
    EXPECT_FLOAT_EQ(s.hold, 0.0f);
    EXPECT_NEAR(s.attack + s.hold + s.decay + s.sustain + s.release, gw, 1e-3);
    EXPECT_NEAR(s.attack / s.decay, 1.0, 1e-5);
    EXPECT_NEAR(s.release / s.sustain, 4.0, 1e-5);

    const auto zeroAttack = envelopeSegmentWidths(0.0, 0.0, 0.1, 0.05, gw);
    EXPECT_FLOAT_EQ(zeroAttack.attack, 0.0f);

    // A zero total uses 1 s; every present segment gets at least 4 units before scaling.
    const auto tiny = envelopeSegmentWidths(0.00005, 0.00005, 0.0, 0.0, 100.0f);
    EXPECT_FLOAT_EQ(tiny.attack, 0.0f);
    EXPECT_LT(tiny.hold, 0.1f);  // no 4-unit minimum for a hold of 0.0001 s or less
    // Unlike attack and hold, a decay of 0 s still gets a width.
    EXPECT_GT(tiny.decay, 0.0f);
    // Attack is left out of the sum because it was just found to be 0.
    EXPECT_NEAR(tiny.hold + tiny.decay + tiny.sustain + tiny.release, 100.0f, 1e-3);
}

TEST(SynthKnobTexts, TextsAndNorms)
{
    BuiltInSynth synth;
    using namespace synthpanel;
    synth.setLevel(-59.0f);
    // The text turns to -inf a little above the bottom of the knob's range, which is -60 dB.
    EXPECT_EQ(synthKnobValueText(synth, level), "-inf");
    synth.setLevel(-6.0f);
    EXPECT_EQ(synthKnobValueText(synth, level), "-6.0 dB");
    // The range is 66 dB wide, from -60 to +6, so -6 dB is 54 up from the bottom.
    EXPECT_NEAR(synthKnobNorm(synth, level), 54.0 / 66.0, 1e-6);
    synth.setFilterCutoff(1000.0);
    EXPECT_EQ(synthKnobValueText(synth, cutoff), "1.0 kHz");
    // The scale is logarithmic from 20 Hz to 20 kHz: log(1000 / 20) over log(20000 / 20), about
    // 0.57.
    EXPECT_NEAR(synthKnobNorm(synth, cutoff), std::log(50.0) / std::log(1000.0), 1e-6);
    synth.setFilterCutoff(999.9);
    // Fractions of a hertz are cut off, not rounded, so this does not read 1000 Hz.
    EXPECT_EQ(synthKnobValueText(synth, cutoff), "999 Hz");
    synth.setAttack(1.25);
    EXPECT_EQ(synthKnobValueText(synth, attack), "1.25 s");
    // The square root gives short times more of the knob's travel: 1.25 s of 32 s is 0.039 but
    // sits at about 0.2.
    EXPECT_NEAR(synthKnobNorm(synth, attack), std::sqrt(1.25 / 32.0), 1e-6);
    EXPECT_EQ(synthKnobValueText(synth, glide), "Off");
    synth.setOctave(-2);
    EXPECT_EQ(synthKnobValueText(synth, octave), "-2");
    EXPECT_EQ(synthKnobValueText(synth, semitone), "+0");
    synth.setOscShape(4, 0);
    EXPECT_EQ(synthKnobValueText(synth, wave), "Pulse");
    synth.setUnisonVoices(0, 12);
    EXPECT_EQ(synthKnobValueText(synth, voices), "12");
    EXPECT_GT(synthKnobNorm(synth, voices), 1.0f);  // the arc clamps it; the text stays true
    synth.setMacro(2, 0.37);
    // Macro knobs have consecutive ids, so macro1 + 2 reads macro index 2, which the label counts
    // from 1 as MACRO 3.
    EXPECT_EQ(synthKnobValueText(synth, macro1 + 2), "37%");
    EXPECT_EQ(synthKnobLabel(macro1 + 2), "MACRO 3");
}

TEST(SynthNames, DestinationsHaveNoRepeats)
{
    juce::StringArray names;
    for (int d = 0; d < moddst::count; ++d)
        names.addIfNotAlreadyThere(synthDestinationName(d));
    EXPECT_EQ(names.size(), moddst::count);
    EXPECT_EQ(synthDestinationName(8), "WT Position");
    EXPECT_EQ(synthDestinationName(22), "Pitch A");
    EXPECT_EQ(synthSourceName(8), "LFO");
    EXPECT_EQ(synthSourceName(12), "Filter Env");
}

TEST(SynthRoutes, AmountAndBipolarSettersCheckTheIndex)
{
    BuiltInSynth synth;
    synth.setModRoute(0, 0, 0.3, false);
    // Amounts are held to -1..1, so 3 is stored as 1 and -7 as -1.
    synth.setModRouteAmount(0, 3.0);
    EXPECT_DOUBLE_EQ(synth.getModRoute(0).amount, 1.0);
    synth.setModRouteAmount(0, -7.0);
    EXPECT_DOUBLE_EQ(synth.getModRoute(0).amount, -1.0);
    synth.setModRouteBipolar(0, true);
    EXPECT_TRUE(synth.getModRoute(0).bipolar);
    synth.setModRouteAmount(1, 0.2);  // outside the list: nothing
    synth.setModRouteBipolar(-1, false);
    // The two calls outside the list neither added a route nor reached route 0, whose bipolar flag
    // would now be false.
    EXPECT_EQ(synth.getNumModRoutes(), 1);
    EXPECT_TRUE(synth.getModRoute(0).bipolar);
}

TEST(SynthLiveValues, MacrosAlwaysReportVoicesOnlyWhenSounding)
{
    BuiltInSynth synth;
    synth.prepareToPlay(48000.0);
    synth.setMacro(2, 0.6);
    double values[16];
    // The return value is how many values were written. A voice source writes one per sounding
    // voice, so with no notes there are none.
    EXPECT_EQ(synth.collectModSourceValues(5, values), 0);
    // A macro belongs to the whole synth and gives its one value without any voice.
    ASSERT_EQ(synth.collectModSourceValues(2, values), 1);
    EXPECT_DOUBLE_EQ(values[0], 0.6);
    EXPECT_EQ(synth.activeEnvelopeStage(), 0);

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // Both notes start at sample 0, so one block is enough to have two voices sounding.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, 0.5f), 0);
    synth.renderBlock(buffer, midi);
    ASSERT_EQ(synth.collectModSourceValues(4, values), 2);  // velocity response per voice
    EXPECT_GT(values[0], 0.0);
    EXPECT_NE(synth.activeEnvelopeStage(), 0);
    // An unknown source still gives one entry per voice, each 0; values[0] was above 0 before, so
    // the 0 was really written.
    EXPECT_EQ(synth.collectModSourceValues(99, values), 2);
    EXPECT_DOUBLE_EQ(values[0], 0.0);
}

}  // namespace
}  // namespace tq
