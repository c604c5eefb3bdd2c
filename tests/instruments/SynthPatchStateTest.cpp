/*
 * Tests how BuiltInSynth saves its patch to XML attributes and reads it back, along with the text
 * forms for curves and wave data. Some tests send a synth through writeState and readState and
 * compare the results; others build an element by hand and look at what readState makes of
 * missing, malformed or excessive values. The hand-built patches set bisWave because readState
 * refuses an element without it. The last test loads patches in a row and watches how many
 * wavetables stay alive.
 */
#include "SynthTestSupport.h"

#include "instruments/synth/SynthCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tq
{
namespace
{

// Sets only time and value of each point; the handles and the broken flag keep the defaults of
// PitchPoint.
PitchPointList points(std::initializer_list<std::pair<double, double>> tv)
{
    PitchPointList out;
    for (const auto& [t, v] : tv)
    {
        PitchPoint p;
        p.t = t;
        p.p = v;
        out.push_back(p);
    }
    return out;
}

// Each frame is 2048 samples and holds the same sine with harmonic periods in it. cycles(2, 3)
// gives 4096 samples, three periods in each half, and reads back as a table of two frames.
std::vector<float> cycles(int frames, int harmonic)
{
    std::vector<float> s(size_t(frames) * 2048);
    for (size_t n = 0; n < s.size(); ++n)
        s[n] = float(std::sin(2.0 * 3.14159265358979 * harmonic * double(n % 2048) / 2048.0));
    return s;
}

// A synth with something other than the default in nearly every setting.
void configure(BuiltInSynth& s)
{
    s.setOctave(1);
    s.setSemitone(-5);
    s.setUnisonVoices(0, 5);
    s.setDetune(0, 31.5);
    s.setLevel(-3.25f);
    s.setAttack(0.02);
    s.setHold(0.1);
    s.setDecay(0.4);
    s.setSustain(0.55);
    s.setRelease(0.7);
    s.setFilterOn(true);
    s.setFilterType(6);
    s.setFilterCutoff(1234.5);
    s.setFilterResonance(0.3);
    s.setFilterDrive(0.2);
    s.setPhase(0.25);
    s.setPhaseRandom(0.5);
    s.setTuneHz(432);
    s.setWidth(0, 0.6);
    s.setBlend(0, 0.4);
    s.setPressureToCutoff(0.2);
    s.setSlideToCutoff(0.3);
    s.setFilterMix(0.8);
    s.setGlide(0.15);
    s.setPan(-0.2);
    s.setFilterEnvAmount(2.5);
    s.setFilterEnvAttack(0.01);
    s.setFilterEnvDecay(0.3);
    s.setFilterEnvSustain(0.4);
    s.setFilterEnvRelease(0.5);
    s.setVelocityAmount(0.6);
    s.setVelocityToCutoff(1.5);
    s.setPressureCurve(2.0);
    s.setSlideCurve(0.5);
    s.setVelocityCurve(1.7);
    s.setReleaseCurve(3.0);
    s.setModRoute(modsrc::lfo1, moddst::cutoff, 0.5, true);
    // setModRoute returns the index of the route, which the curve and enable setters need.
    // Together with the route before and the disabled one after, this makes the three routes that
    // the round trip counts.
    const int r = s.setModRoute(modsrc::pressure, moddst::positionA, 0.25, false);
    s.setModRouteCurve(r, points({ { 0.0, 0.0 }, { 0.5, 0.9 }, { 1.0, 1.0 } }));
    s.setModRouteEnabled(s.setModRoute(modsrc::macro1, moddst::level, -0.5, false), false);
    s.setMacro(0, 0.1);
    s.setMacro(3, 0.9);
    s.setMacroName(1, "Air");
    s.setFactoryWavetable(4, 0);
    s.setWavetablePosition(0, 0.35);
    s.setUnisonMode(0, 2);
    s.setUnisonStack(0, 6);
    s.setLfoShape(0, 3);
    s.setLfoSync(0, false);
    // Mind the argument order: rate, phase and curve take the value first and the LFO last, while
    // shape, division, mode and smoothing take the LFO first.
    s.setLfoRate(3.5, 0);
    s.setLfoDivision(0, 7);
    s.setLfoRetrigger(0, false);
    s.setLfoPhase(0.125, 0);
    s.setLfoMode(2, 1);
    s.setLfoSmoothing(1, 0.4);
    s.setLfoShape(3, 5);
    s.setLfoCurve(points({ { 0.0, 1.0 }, { 1.0, -1.0 } }), 2);
    s.setResponseCurve(1, points({ { 0.0, 0.0 }, { 1.0, 0.5 } }));
    s.setOscEnabled(1, true);
    s.setOscLevel(0, 0.8);
    s.setOscPan(1, 0.4);
    s.setOscTuning(1, -1, 7, 12.5);
    // Puts sample data into oscillator 1, so the round trip also covers the encoded wave
    // attribute. Oscillator 0 holds a factory table instead.
    s.setUserWavetable(cycles(2, 3), "My Cycle", 1);
    s.setWavetablePosition(1, 0.5);
    s.setUnisonVoices(1, 3);
    s.setDetune(1, 40);
    s.setBlend(1, 0.2);
    s.setWidth(1, 0.9);
    s.setUnisonFalloff(0, 0.3);
    s.setOscStartPhase(1, 0.6);
    s.setOscPhaseRandom(0, 0.7);
    s.setUnisonMode(1, 3);
    s.setUnisonStack(1, 8);
    s.setSub(true, 2, -2, 0.35);
    s.setNoise(true, 1, 0.45);
    s.setFilterRouting(9);
    s.setSubPan(0.3);
    s.setNoisePan(-0.6);
    s.setWavetableSpread(0, 0.2);
    s.setWavetableSpread(1, 0.1);
    s.setFilterKeyTrack(0.5);
}

TEST(SynthPatchState, WriteReadWriteGivesTheSameElement)
{
    // The second synth starts from defaults, so a setting that is not written or not read shows up
    // as a difference. That works only for settings that configure() moves away from their
    // default; a new setting should be added there too.
    BuiltInSynth a;
    configure(a);
    juce::XmlElement first("Tonquill");
    a.writeState(first);

    BuiltInSynth b;
    ASSERT_TRUE(b.readState(first));
    juce::XmlElement second("Tonquill");
    b.writeState(second);

    ASSERT_EQ(first.getNumAttributes(), second.getNumAttributes());
    for (int i = 0; i < first.getNumAttributes(); ++i)
    {
        // Comparing names by index checks the order of the attributes as well as their presence.
        EXPECT_EQ(first.getAttributeName(i), second.getAttributeName(i));
        if (first.getAttributeName(i) == "bisBWtData")
        {
            const auto x = decodeWaveData(first.getAttributeValue(i));
            const auto y = decodeWaveData(second.getAttributeValue(i));
            ASSERT_EQ(x.size(), y.size());
            // Wave samples are stored as 16-bit integers, so a second write may differ by
            // rounding; two steps of 1/32767 are allowed. The other attributes must match as text.
            for (size_t k = 0; k < x.size(); ++k)
                ASSERT_NEAR(x[k], y[k], 2.0 / 32767.0);
        }
        else
        {
            EXPECT_EQ(first.getAttributeValue(i), second.getAttributeValue(i)) << first.getAttributeName(i);
        }
    }
    const auto* r1 = first.getChildByName("BisModRoutes");
    const auto* r2 = second.getChildByName("BisModRoutes");
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    // Passing false makes the order of attributes count in the comparison of the routes as well.
    EXPECT_TRUE(r1->isEquivalentTo(r2, false));
    EXPECT_EQ(r1->getNumChildElements(), 3);

    EXPECT_EQ(b.getOscWavetableName(0), "FM Bell");
    EXPECT_EQ(b.getOscWavetableName(1), "My Cycle");
    EXPECT_EQ(b.getCurrentWavetable(1)->getNumFrames(), 2);
    EXPECT_EQ(b.getMacroName(1), "Air");
    EXPECT_TRUE(b.hasResponseTable(1));
    EXPECT_FALSE(b.hasResponseTable(0));
}

// Uses an untouched synth, so it pins what a default patch looks like. Some attributes are left
// out at their default, such as macro names and LFO smoothing, while bisExpr3 is written even
// though it has no points. An attribute inserted before position 37 shifts the indices checked
// here.
TEST(SynthPatchState, AttributeOrderAndOptionalAttributes)
{
    BuiltInSynth s;
    juce::XmlElement root("Tonquill");
    s.writeState(root);
    EXPECT_EQ(root.getAttributeName(0), "bisWave");
    EXPECT_EQ(root.getAttributeName(36), "bisRelCrv");
    EXPECT_EQ(root.getAttributeName(37), "bisMacro0");
    EXPECT_FALSE(root.hasAttribute("bisMacroName0"));
    EXPECT_FALSE(root.hasAttribute("bisLfoSmooth"));
    EXPECT_FALSE(root.hasAttribute("bisWtData"));
    EXPECT_TRUE(root.hasAttribute("bisExpr3"));
    EXPECT_EQ(root.getStringAttribute("bisExpr3"), "");
    // Seven fields a point: time, value, four handle coordinates and the broken flag. The default
    // LFO curve rises from -1 to 1 at half time and falls back.
    EXPECT_EQ(root.getStringAttribute("bisLfoPts"),
              "0.00000,-1.00000,0.00000,0.00000,0.00000,0.00000,0;0.50000,1.00000,0.00000,0.00000,0.00000,0.00000,0;"
              "1.00000,-1.00000,0.00000,0.00000,0.00000,0.00000,0");
    EXPECT_TRUE(root.hasAttribute("bisL4Mode"));
    // The first LFO's attributes begin with bisLfo and those of the others with bisL2 to bisL4, so
    // a numbered bisLfoShape must not appear.
    EXPECT_FALSE(root.hasAttribute("bisLfoShape2"));
    EXPECT_EQ(root.getAttributeName(root.getNumAttributes() - 1), "bisFiltKey");
}

// Values read with clamps: attribute, text, reading.
struct ReadCase
{
    const char* attribute;
    // A null text means that the attribute is left out, which tests the default instead of a
    // clamp.
    const char* text;
    // Readings are turned into double so that one table can hold integers, flags and real numbers;
    // a flag reads as 0 or 1.
    std::function<double(const BuiltInSynth&)> get;
    double expected;
};

class ReadClamps : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadClamps, ValueIsClampedOnReading)
{
    const auto& c = GetParam();
    juce::XmlElement root("Tonquill");
    // Without bisWave readState would return false and leave the synth alone, and the case would
    // then test nothing.
    root.setAttribute("bisWave", 0);
    if (c.text != nullptr)
        root.setAttribute(c.attribute, c.text);
    BuiltInSynth s;
    ASSERT_TRUE(s.readState(root));
    EXPECT_NEAR(c.get(s), c.expected, 1e-9) << c.attribute << " = " << (c.text ? c.text : "(missing)");
}

// Missing and unreadable are different cases. A missing bisFiltType gives its default 1, while
// "-3" is clamped to 0. Text is read up to the first character that doesn't fit: "2xyz" is 2 and
// "abc" is 0. The clamp comes after that, so "nonsense" as a tuning reads as 0 and ends at the
// lower limit of 400. An exponent with far too many digits must reach the upper limit, and one
// with leading zeros must still count, so 4.32 with exponent 2 is 432.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadClamps,
    ::testing::Values(
        ReadCase{ "bisFiltType", "12", [](auto& s) { return s.getFilterType(); }, 9 },
        ReadCase{ "bisFiltType", "-3", [](auto& s) { return s.getFilterType(); }, 0 },
        ReadCase{ "bisFiltType", nullptr, [](auto& s) { return s.getFilterType(); }, 1 },
        ReadCase{ "bisOct", "9", [](auto& s) { return s.getOctave(); }, 3 },
        ReadCase{ "bisOct", " -2", [](auto& s) { return s.getOctave(); }, -2 },
        ReadCase{ "bisOct", "2xyz", [](auto& s) { return s.getOctave(); }, 2 },
        ReadCase{ "bisOct", "abc", [](auto& s) { return s.getOctave(); }, 0 },
        ReadCase{ "bisTune", "500", [](auto& s) { return s.getTuneHz(); }, 480 },
        ReadCase{ "bisTune", "nonsense", [](auto& s) { return s.getTuneHz(); }, 400 },
        ReadCase{ "bisUnison", "40", [](auto& s) { return s.getOscSettings(0).unisonVoices; }, 16 },
        ReadCase{ "bisFiltCut", "1e6", [](auto& s) { return s.getFilterCutoff(); }, 20000 },
        ReadCase{ "bisFiltCut", "1e99999999999", [](auto& s) { return s.getFilterCutoff(); }, 20000 },
        ReadCase{ "bisTune", "4.32e000000000002", [](auto& s) { return s.getTuneHz(); }, 432 },
        ReadCase{ "bisRelCrv", "0", [](auto& s) { return s.getReleaseCurve(); }, 0.5 },
        ReadCase{ "bisPressCut", nullptr, [](auto& s) { return s.getPressureToCutoff(); }, 1 },
        ReadCase{ "bisSlideCut", nullptr, [](auto& s) { return s.getSlideToCutoff(); }, 1 },
        ReadCase{ "bisLfoShape", nullptr, [](auto& s) { return s.getLfoSettings(0).shape; }, 0 },
        ReadCase{ "bisLfoShape", "12", [](auto& s) { return s.getLfoSettings(0).shape; }, 7 },
        ReadCase{ "bisL3Div", "-1", [](auto& s) { return s.getLfoSettings(2).division; }, 0 },
        ReadCase{ "bisL2Hz", "99", [](auto& s) { return s.getLfoSettings(1).rate; }, 40 },
        ReadCase{ "bisL4Mode", "5", [](auto& s) { return s.getLfoSettings(3).mode; }, 1 },
        ReadCase{ "bisLfoSmooth", "3", [](auto& s) { return s.getLfoSettings(0).smoothing; }, 1 },
        ReadCase{ "bisAFalloff", "3", [](auto& s) { return s.getOscSettings(0).falloff; }, 1 },
        ReadCase{ "bisAPhaseRand", nullptr, [](auto& s) { return s.getOscSettings(0).phaseRandom; }, 0 },
        ReadCase{ "bisBLvl", "-2", [](auto& s) { return s.getOscSettings(1).level; }, 0 },
        ReadCase{ "bisBOn", nullptr, [](auto& s) { return s.isOscillatorOn(1); }, 0 },
        ReadCase{ "bisAOn", nullptr, [](auto& s) { return s.isOscillatorOn(0); }, 1 },
        ReadCase{ "bisBFine", "-250", [](auto& s) { return s.getOscFine(1); }, -100 },
        ReadCase{ "bisSubOct", "-9", [](auto& s) { return s.getSubOctave(); }, -4 },
        ReadCase{ "bisNoiseColour", "8", [](auto& s) { return s.getNoiseColour(); }, 3 },
        ReadCase{ "bisFRoute", "255", [](auto& s) { return s.getFilterRouting(); }, 15 },
        ReadCase{ "bisBWtSpread", "1.5", [](auto& s) { return s.getOscSettings(1).spread; }, 1 },
        ReadCase{ "bisLevel", "-80", [](auto& s) { return s.getTargetGain(); }, 0 },
        ReadCase{ "bisMacro2", "7", [](auto& s) { return s.getMacro(2); }, 1 }));

TEST(SynthPatchState, WithoutWaveAttributeNothingChanges)
{
    BuiltInSynth s;
    s.setOctave(2);
    juce::XmlElement root("Tonquill");
    root.setAttribute("bisOct", -1);
    // The octave of -1 in the element must not get through: a refused element leaves the octave at
    // 2.
    EXPECT_FALSE(s.readState(root));
    EXPECT_EQ(s.getOctave(), 2);
}

TEST(SynthPatchState, UnknownShapeNumberPlaysSineAndIsWrittenBack)
{
    juce::XmlElement root("Tonquill");
    root.setAttribute("bisWave", 0);
    root.setAttribute("bisBWave", 7);
    BuiltInSynth s;
    ASSERT_TRUE(s.readState(root));
    EXPECT_EQ(s.getCurrentWavetable(1)->getName(), "Sine");
    juce::XmlElement out("Tonquill");
    s.writeState(out);
    // The unknown number survives saving although a sine plays in its place, so loading and saving
    // a patch doesn't lose it.
    EXPECT_EQ(out.getIntAttribute("bisBWave"), 7);

    juce::XmlElement missing("Tonquill");
    missing.setAttribute("bisWave", 2);
    // The same synth is used again, so the 7 from the first element is still in it. A missing
    // bisBWave replaces it with the default saw instead of keeping it.
    ASSERT_TRUE(s.readState(missing));
    EXPECT_EQ(s.getOscWavetableName(1), "Saw");
    EXPECT_EQ(s.getOscWavetableName(0), "Triangle");
}

TEST(SynthPatchState, RouteListReading)
{
    BuiltInSynth s;
    s.setModRoute(0, 0, 0.5, false);

    juce::XmlElement root("Tonquill");
    root.setAttribute("bisWave", 0);
    ASSERT_TRUE(s.readState(root));
    EXPECT_EQ(s.getNumModRoutes(), 1);  // no list: routes kept

    auto* list = root.createNewChildElement("BisModRoutes");
    ASSERT_TRUE(s.readState(root));
    EXPECT_EQ(s.getNumModRoutes(), 0);  // empty list: routes removed

    // Source and target pairs all differ, because the target is i, so none of these 17 entries
    // repeats another. The source wraps at 14.
    for (int i = 0; i < 17; ++i)
    {
        auto* r = list->createNewChildElement(i == 3 ? "Other" : "R");
        r->setAttribute("s", i % 14);
        r->setAttribute("t", i);
        r->setAttribute("d", 0.1 * i);
    }
    // Repeats the pair 2 and 2 at the end of the list. It updates the route already there,
    // changing its amount from 0.2 to -0.75, and takes no new place, so the count still ends at
    // 16.
    auto* repeat = list->createNewChildElement("R");
    repeat->setAttribute("s", 2);
    repeat->setAttribute("t", 2);
    repeat->setAttribute("d", -0.75);
    repeat->setAttribute("b", 1);
    repeat->setAttribute("e", 0);
    repeat->setAttribute("c", "0.5,0.25");
    ASSERT_TRUE(s.readState(root));
    ASSERT_EQ(s.getNumModRoutes(), 16);
    const auto& r2 = s.getModRoute(2);
    EXPECT_EQ(r2.amount, -0.75);
    EXPECT_TRUE(r2.bipolar);
    EXPECT_FALSE(r2.enabled);
    // A one-point curve is no curve: the table rises linearly.
    EXPECT_FALSE(r2.curveOn);
    for (int i = 0; i <= 32; ++i)
        EXPECT_FLOAT_EQ(r2.curve[i], i / 32.0f);
    EXPECT_EQ(s.getModRoute(3).source, 3);  // tags are not checked
}

TEST(SynthPatchState, RouteCurveTableFromPoints)
{
    juce::XmlElement root("Tonquill");
    root.setAttribute("bisWave", 0);
    auto* r = root.createNewChildElement("BisModRoutes")->createNewChildElement("R");
    r->setAttribute("s", 5);
    r->setAttribute("t", 0);
    r->setAttribute("d", 1.0);
    // The points run from value 1 to value 3, but table entries are limited to 1, so both ends of
    // the 33 entries read 1.
    r->setAttribute("c", "0,1;1,3");
    BuiltInSynth s;
    ASSERT_TRUE(s.readState(root));
    const auto& route = s.getModRoute(0);
    EXPECT_TRUE(route.curveOn);
    EXPECT_FLOAT_EQ(route.curve[0], 1.0f);
    EXPECT_FLOAT_EQ(route.curve[32], 1.0f);  // clamped
}

// Samples are scaled by 32767 on both sides, so 1 and -1 come back exactly, 0.5 comes back within
// one step, and 2.0 is limited to full scale.
TEST(SynthPatchState, UserWavetableData)
{
    const std::vector<float> samples = { 1.0f, -1.0f, 0.5f, -0.25f, 0.0f, 2.0f };
    const auto decoded = decodeWaveData(encodeWaveData(samples));
    ASSERT_EQ(decoded.size(), samples.size());
    EXPECT_EQ(decoded[0], 1.0f);
    EXPECT_EQ(decoded[1], -1.0f);
    EXPECT_NEAR(decoded[2], 0.5f, 1.0 / 32767.0);
    EXPECT_EQ(decoded[5], 1.0f);  // limited to 32767

    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding(encodeWaveData({ 1.0f, -1.0f }));
    ASSERT_EQ(bytes.getSize(), 4u);
    // The low byte comes first: 1.0 is 32767, or 0x7FFF, stored as FF 7F, and -1.0 is -32767, or
    // 0x8001, stored as 01 80. Saved patches depend on this layout.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x7F);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0x80);

    EXPECT_TRUE(decodeWaveData("not base64 at all").empty());

    juce::XmlElement root("Tonquill");
    root.setAttribute("bisWave", 3);
    root.setAttribute("bisWtKind", 2);
    root.setAttribute("bisWtName", "Short");
    // One sample short of a full 2048-sample cycle, so the data is not used. Reading still
    // succeeds, and the oscillator falls back to the basic shape from bisWave, a square.
    root.setAttribute("bisWtData", encodeWaveData(std::vector<float>(2047, 0.5f)));
    BuiltInSynth s;
    ASSERT_TRUE(s.readState(root));
    EXPECT_EQ(s.getWavetableKind(0), 0);
    EXPECT_EQ(s.getOscWavetableName(0), "Square");
}

TEST(SynthPatchState, MacroNamesAreTrimmedAndCut)
{
    juce::XmlElement root("Tonquill");
    root.setAttribute("bisWave", 0);
    // Trimming comes before cutting to 24 characters, which leaves A to X. Cutting first would
    // spend three places on the spaces and stop at U.
    root.setAttribute("bisMacroName2", "   ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    BuiltInSynth s;
    ASSERT_TRUE(s.readState(root));
    EXPECT_EQ(s.getMacroName(2), "ABCDEFGHIJKLMNOPQRSTUVWX");
}

TEST(SynthPatchState, EmptyCurvesKeepLfoShapeButRemoveResponse)
{
    BuiltInSynth s;
    // Gives the synth a response curve to lose; without it the checks for its removal would pass
    // on a synth that never had one.
    s.setResponseCurve(1, points({ { 0, 0 }, { 1, 1 } }));
    const auto lfoBefore = s.getLfoCurve(0);
    juce::XmlElement root("Tonquill");
    root.setAttribute("bisWave", 0);
    root.setAttribute("bisLfoPts", "");
    root.setAttribute("bisExpr1", "");
    ASSERT_TRUE(s.readState(root));
    EXPECT_EQ(s.getLfoCurve(0).size(), lfoBefore.size());
    EXPECT_FALSE(s.hasResponseTable(1));
    EXPECT_TRUE(s.getResponseCurve(1).empty());
}

TEST(CurveText, ParseAndFormat)
{
    // A point needs only time and value; the handles then read as 0 and the broken flag as off.
    // Formatting writes all seven fields with five decimals.
    auto p = parseCurvePoints("0.25,0.5");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].t, 0.25);
    EXPECT_EQ(p[0].p, 0.5);
    EXPECT_FALSE(p[0].broken);
    EXPECT_EQ(formatCurvePoints(p), "0.25000,0.50000,0.00000,0.00000,0.00000,0.00000,0");

    // Entries without a second value, here "x" and "0.5", are dropped. "1,abc" has one, so it
    // stays, and its unreadable value counts as 0. That leaves two of the four entries.
    p = parseCurvePoints("0,1,0.1,0.2,0.3,0.4,1;x;0.5;1,abc");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].hox, 0.3);
    EXPECT_TRUE(p[0].broken);
    EXPECT_EQ(p[1].t, 1.0);
    EXPECT_EQ(p[1].p, 0.0);
    EXPECT_TRUE(parseCurvePoints("").empty());

    // A damaged curve: an exponent too long for an int reads as no number, not an overflow.
    p = parseCurvePoints("0.5e99999999999,0.25e-99999999999");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].t, 0.0);
    EXPECT_EQ(p[0].p, 0.0);
}

TEST(SynthPatchState, TwentyPatchLoadsKeepTheTableCountBounded)
{
    // The count covers tables alive anywhere in the program, so the test works with the difference
    // from this starting value.
    const int before = liveWavetableCount();
    BuiltInSynth s;
    s.prepareToPlay(test::synthRate);
    int highest = 0;
    for (int i = 0; i < 20; ++i)
    {
        juce::XmlElement root("Tonquill");
        root.setAttribute("bisWave", 1);
        // Oscillator A alternates between kinds 1 and 2, while B gets user data on each load. The
        // harmonic changes with i, so no two loads bring the same user samples.
        root.setAttribute("bisWtKind", 1 + (i & 1));
        root.setAttribute("bisWtFactory", i % 18);
        root.setAttribute("bisWtName", "User " + juce::String(i));
        root.setAttribute("bisWtData", encodeWaveData(cycles(1, 1 + i)));
        root.setAttribute("bisBWtKind", 2);
        root.setAttribute("bisBWtData", encodeWaveData(cycles(2, 2 + i)));
        ASSERT_TRUE(s.readState(root));
        // Audio runs only after loads 0, 3, 6 and so on up to 18. The loads in between publish
        // tables that the audio side never picks up, and those must not pile up either.
        if (i % 3 == 0)
            test::renderSynth(s, 256);  // the audio side takes the newest tables now and then
        // Sampled after each load and before releaseUnusedWavetables is called, so the limit of
        // ten applies while loading, not just after the cleanup.
        highest = std::max(highest, liveWavetableCount());
    }
    s.releaseUnusedWavetables();
    // Five basic shapes plus at most the published and the in-use table of each oscillator.
    EXPECT_LE(highest - before, 5 + 4 + 1);
    EXPECT_LE(s.keptWavetableCount(), 4);
}

}  // namespace
}  // namespace tq
