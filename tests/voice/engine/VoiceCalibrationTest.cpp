// The guided calibration from hand-built frames, and the "VoiceProfile" element.

#include "voice/engine/VoiceCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tq
{
namespace
{

using Frame = PitchTracker::Frame;
constexpr double kRate = 48000.0;  // 2.67 ms a frame

// Only the levels are set; pitch, clarity and formants keep their defaults, so this serves both as
// room noise and as the pause between holds.
Frame room(float rms)
{
    Frame f;
    f.rms = rms;
    f.peak = rms * 1.5f;
    return f;
}

// A clear voiced frame with a measured shape whose only non-zero element is number 3. An f1 of 0
// stands for a missing formant.
Frame sung(float f1 = 500.0f, float f2 = 1500.0f, float pitch = 57.0f, float peak = 0.4f)
{
    Frame f;
    f.rms = 0.1f;
    f.peak = peak;
    f.clarity = 0.9f;
    f.pitch = pitch;
    f.f1Hz = f1;
    f.f2Hz = f2;
    f.brightness = 0.4f;
    f.reso = 0.6f;
    f.shapeValid = true;
    for (int i = 0; i < 16; ++i)
        f.shape[i] = i == 3 ? 1.0f : 0.0f;
    return f;
}

void feed(VoiceCalibration& c, const Frame& f, int times)
{
    for (int i = 0; i < times; ++i)
        c.processFrame(f, kRate);
}

// Past the room step at a quiet floor.
void quietRoom(VoiceCalibration& c)
{
    // 450 frames of 2.67 ms make 1200 ms, the full length of the room step, so the last frame
    // moves the state from 1 to 2.
    c.reset();
    feed(c, room(0.001f), 450);
    ASSERT_EQ(c.state.load(), 2);
}

// One held vowel of 158 voiced frames (421 ms) and a 45-frame pause (120 ms).
void hold(VoiceCalibration& c, const Frame& f, int voiced = 158, int pause = 45)
{
    // Both defaults sit just past their limits: 157 voiced frames or 44 quiet ones are not enough,
    // as the hold tests show.
    feed(c, f, voiced);
    feed(c, room(0.001f), pause);
}

TEST(VoiceCalibrationRoom, AcceptedAtTheLimitAndRestartedAboveIt)
{
    VoiceCalibration c;
    EXPECT_EQ(c.describeStep(), "");
    c.reset();
    EXPECT_EQ(c.state.load(), 1);
    EXPECT_EQ(c.describeStep(), "Step 1 of 6   Stay quiet");
    EXPECT_EQ(c.describePrompt(), "Measuring your room's noise floor - do not sing yet");
    // 449 frames are 1197 ms, one short of the decision, so the level has no effect on the state
    // yet.
    feed(c, room(0.0201f), 449);
    EXPECT_EQ(c.state.load(), 1);
    EXPECT_NEAR(c.progress.load(), 449.0f / 450.0f, 1e-4f);
    feed(c, room(0.0201f), 1);  // 1200 ms: too noisy, measured again
    EXPECT_EQ(c.state.load(), 1);
    EXPECT_TRUE(c.tooNoisy.load());
    EXPECT_EQ(c.progress.load(), 0.0f);
    EXPECT_EQ(c.describeStep(), "Step 1 of 6   Too much noise - wait for quiet");

    feed(c, room(0.02f), 450);  // exactly the limit is quiet enough
    EXPECT_EQ(c.state.load(), 2);
    EXPECT_FALSE(c.tooNoisy.load());
    // About -33.98 dB. The rejected pass at 0.0201 would give -33.94, well outside the tolerance,
    // so its levels must not leak into this one.
    EXPECT_NEAR(c.profile.noiseFloorDb, 20.0f * std::log10(0.02f), 1e-4f);
    // The restart clears the progress but not this count: 449 + 1 + 450.
    EXPECT_EQ(c.framesSeen.load(), 900);
}

TEST(VoiceCalibrationRoom, OnlyTheFirst768LevelsCount)
{
    VoiceCalibration c;
    c.reset();
    for (int i = 0; i < 768; ++i)
        c.processFrame(room(0.001f), 192000.0);  // 0.67 ms frames: 1800 of them
    // These 1032 loud frames outnumber the 768 quiet ones. If they were counted, the floor could
    // not stay at -60 dB and the room would be too noisy to pass.
    for (int i = 0; i < 1032; ++i)
        c.processFrame(room(0.5f), 192000.0);
    EXPECT_EQ(c.state.load(), 2);
    EXPECT_NEAR(c.profile.noiseFloorDb, -60.0f, 1e-3f);
}

TEST(VoiceCalibrationHolds, ShortOrFormantlessHoldsAreDroppedAndAskedAgain)
{
    VoiceCalibration c;
    quietRoom(c);
    EXPECT_EQ(c.describeStep(), "Step 2 of 6   Sing OO   as in b-OO-t   -  LOW note");
    EXPECT_EQ(c.describePrompt(), "Comfortably LOW pitch. Hold about a second, then pause.   Hold 1 of 4");
    hold(c, sung(), 157);  // 418.7 ms
    EXPECT_EQ(c.holdIndex.load(), 0);
    hold(c, sung(0.0f));  // no F1
    EXPECT_EQ(c.holdIndex.load(), 0);
    hold(c, sung(), 158, 44);  // the pause is not over yet
    EXPECT_EQ(c.holdIndex.load(), 0);
    // The 45th quiet frame completes the pause. A hold is accepted when its pause ends, not when
    // the singing stops.
    feed(c, room(0.001f), 1);
    EXPECT_EQ(c.holdIndex.load(), 1);
    hold(c, sung());
    EXPECT_EQ(c.holdIndex.load(), 2);
    // Holds 0 and 1 ask for the low note, 2 and 3 for the high one, so the wording changes once
    // holdIndex reaches 2.
    EXPECT_EQ(c.describeStep(), "Step 2 of 6   Sing OO   as in b-OO-t   -  HIGH note");
    EXPECT_EQ(c.describePrompt(), "Now clearly HIGHER - same vowel. Hold about a second, then pause.   Hold 3 of 4");
}

TEST(VoiceCalibrationHolds, FourHoldsEndAVowelWithMediansSpreadsAndShapes)
{
    VoiceCalibration c;
    quietRoom(c);
    // The formants arrive out of order, so the results below depend on sorting and not on which
    // hold came first or last.
    hold(c, sung(400.0f, 1000.0f, 57.0f));
    hold(c, sung(500.0f, 1200.0f, 57.0f));
    hold(c, sung(450.0f, 1100.0f, 69.0f));
    EXPECT_EQ(c.vowelIndex.load(), 0);
    hold(c, sung(420.0f, 1300.0f, 69.0f));
    EXPECT_EQ(c.vowelIndex.load(), 1);
    EXPECT_EQ(c.holdIndex.load(), 0);
    const auto& v = c.profile.vowels[0];
    EXPECT_EQ(v.reps, 4);
    EXPECT_FLOAT_EQ(v.f1, 450.0f);  // element 2 of 400, 420, 450, 500
    EXPECT_FLOAT_EQ(v.f2, 1200.0f);
    // The spread is largest minus smallest: 500 - 400 here, 1300 - 1000 for F2.
    EXPECT_FLOAT_EQ(v.f1Spread, 100.0f);
    EXPECT_FLOAT_EQ(v.f2Spread, 300.0f);
    // The pitches 57, 57, 69, 69 are 220, 220, 440 and 440 Hz, and element 2 of those is 440.
    EXPECT_NEAR(v.f0, 440.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v.reso, 0.6f);
    // The first two holds fill register 0 and the last two register 1, each with its own f0 and
    // shape.
    EXPECT_EQ(v.registers[0].reps, 2);
    EXPECT_EQ(v.registers[1].reps, 2);
    EXPECT_NEAR(v.registers[0].f0, 220.0f, 1e-2f);
    EXPECT_NEAR(v.registers[1].f0, 440.0f, 1e-2f);
    EXPECT_FLOAT_EQ(v.registers[0].shape[3], 1.0f);
    EXPECT_EQ(c.describeStep(), "Step 3 of 6   Sing OH   as in b-OA-t   -  LOW note");
}

TEST(VoiceCalibrationHolds, VowelEndsAfter14SecondsWithTheHoldsItHas)
{
    VoiceCalibration c;
    quietRoom(c);
    hold(c, sung());
    hold(c, sung());
    // The two holds already used 2 * 203 frames, so this brings the vowel to exactly 5250. The
    // limit itself does not end it; the next frame does.
    feed(c, room(0.001f), 5250 - 2 * 203);  // 14 000 ms on this vowel
    EXPECT_EQ(c.vowelIndex.load(), 0);
    feed(c, room(0.001f), 1);
    EXPECT_EQ(c.vowelIndex.load(), 1);
    EXPECT_EQ(c.profile.vowels[0].reps, 2);

    // Without an accepted hold the vowel waits.
    feed(c, room(0.001f), 6000);
    // 6000 frames are 16 seconds, past the limit, but with no hold there is nothing to store.
    EXPECT_EQ(c.vowelIndex.load(), 1);
    EXPECT_TRUE(c.isRunning());
}

TEST(VoiceCalibrationHolds, FiveVowelsCaptureTheProfile)
{
    VoiceCalibration c;
    quietRoom(c);
    // Each vowel gets its own formants, and only the middle one is sung at a peak of 0.8, so
    // loudPeakDb has to come from the loudest vowel and not from the last.
    for (int v = 0; v < 5; ++v)
        for (int h = 0; h < 4; ++h)
            hold(c, sung(400.0f + 50.0f * v, 1000.0f + 200.0f * v, 57.0f, v == 2 ? 0.8f : 0.4f));
    EXPECT_EQ(c.state.load(), 3);
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.describeStep(), "Profile captured");
    EXPECT_EQ(c.describePrompt(), "Saved and applied");
    EXPECT_TRUE(c.profile.hasAllVowels());
    EXPECT_TRUE(c.profile.haveLevels);
    EXPECT_NEAR(c.profile.loudPeakDb, 20.0f * std::log10(0.8f), 1e-4f);
    EXPECT_FLOAT_EQ(c.profile.vowels[4].f2, 1800.0f);
    const int seen = c.framesSeen.load();
    feed(c, sung(), 10);  // a captured run ignores frames
    EXPECT_EQ(c.framesSeen.load(), seen);
    // Reading the flag consumes it: the first call returns true and puts the state back to 0, the
    // second returns false.
    EXPECT_TRUE(c.takeDoneFlags());
    EXPECT_EQ(c.state.load(), 0);
    EXPECT_FALSE(c.takeDoneFlags());
    EXPECT_EQ(c.describeStep(), "");
}

// ---- the "VoiceProfile" element ----------------------------------------------------------------

VoiceProfile awkwardProfile()
{
    // Values picked to strain a text round trip: XML special characters and a non-ASCII letter in
    // the name, and floats such as -1/3 or 1e-7 that need enough digits or an exponent.
    VoiceProfile p;
    p.name = juce::String(juce::CharPointer_UTF8("My \"voice\" & <co> \xc3\xa9"));
    p.noiseFloorDb = -61.234567f;
    p.quietPeakDb = -1.0f / 3.0f;
    p.loudPeakDb = -0.1f;
    p.haveLevels = true;
    p.gateOnDb = -18.0f;
    p.gateOffDb = -26.5f;
    p.loudFloorDb = -40.000004f;
    p.inputGainDb = 12.75f;
    p.haveChain = true;
    p.pitchLoNote = 43.3f;
    p.pitchHiNote = 79.9f;
    for (int v = 0; v < VoiceProfile::kVowels; ++v)
    {
        auto& s = p.vowels[v];
        s.f1 = 300.1f + v;
        s.f2 = 2000.0f / (v + 3);
        s.f1Spread = 1e-7f * v;
        s.f2Spread = 123.456789f;
        s.brightness = 0.1f * v;
        s.reso = 0.7f;
        s.f0 = 210.5f;
        s.reps = v + 1;
        for (int g = 0; g < 2; ++g)
        {
            if (v == 1 && g == 1)
                continue;  // an unused register: not written
            s.registers[g].reps = 2;
            s.registers[g].f0 = 110.0f * (g + 1) + 0.1f * v;
            for (int i = 0; i < 16; ++i)
                s.registers[g].shape[i] = std::sin(0.3f * i + v + g) / 2.7f;
        }
    }
    return p;
}

// Compares bytes, not values, so a float that comes back one rounding step off fails.
void expectBitEqual(const VoiceProfile& a, const VoiceProfile& b)
{
    EXPECT_EQ(a.name, b.name);
    for (const auto& [x, y] : { std::pair{ a.noiseFloorDb, b.noiseFloorDb }, std::pair{ a.quietPeakDb, b.quietPeakDb },
                                std::pair{ a.loudPeakDb, b.loudPeakDb }, std::pair{ a.gateOnDb, b.gateOnDb },
                                std::pair{ a.gateOffDb, b.gateOffDb }, std::pair{ a.loudFloorDb, b.loudFloorDb },
                                std::pair{ a.inputGainDb, b.inputGainDb }, std::pair{ a.pitchLoNote, b.pitchLoNote },
                                std::pair{ a.pitchHiNote, b.pitchHiNote } })
        EXPECT_EQ(std::memcmp(&x, &y, sizeof(float)), 0) << x << " " << y;
    EXPECT_EQ(a.haveLevels, b.haveLevels);
    EXPECT_EQ(a.haveChain, b.haveChain);
    EXPECT_EQ(std::memcmp(a.vowels, b.vowels, sizeof(a.vowels)), 0);
}

TEST(VoiceProfileXml, RoundTripIsBitEqual)
{
    const auto p = awkwardProfile();
    const auto e = saveVoiceProfile(p);
    EXPECT_EQ(e->getTagName(), "VoiceProfile");
    // Positions 0 and 11 pin the order in which the attributes are written, not just their names.
    EXPECT_EQ(e->getAttributeName(0), "name");
    EXPECT_EQ(e->getAttributeName(11), "pitchHiNote");
    EXPECT_EQ(e->getChildElement(1)->getStringAttribute("name"), "OH");
    EXPECT_EQ(e->getChildElement(1)->getNumChildElements(), 1);  // register 1 has no reps
    EXPECT_EQ(e->getChildElement(0)->getNumChildElements(), 2);

    VoiceProfile back;
    // Goes through the printed text, so number formatting and escaping are tested along with the
    // element.
    loadVoiceProfile(back, *juce::parseXML(e->toString()));
    expectBitEqual(p, back);

    VoiceProfile copy;
    // moveAssign() gets a copy, which leaves p intact for the comparison.
    auto source = p;
    copy.moveAssign(source);
    expectBitEqual(p, copy);
}

TEST(VoiceProfileXml, PartialElementsReadAsDefaultsAndKeepWhatIsNotGiven)
{
    VoiceProfile p = awkwardProfile();
    // Starting from a filled profile separates three outcomes: an absent attribute resets its
    // field, an unreadable or infinite one keeps it, and a slot without an element is left alone.
    const auto e = juce::parseXML(R"(<VoiceProfile loudPeakDb="x" haveLevels="0" gateOnDb="inf">
        <Vowel f1="111" reps="3"><Shape reg="5" f0="300" reps="4" v="0.5 0.25"/></Vowel>
        <Other/>
        <Vowel name="EE"/>
        <Vowel f2="999"/>
      </VoiceProfile>)");
    const auto before = p;
    loadVoiceProfile(p, *e);
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.noiseFloorDb, -100.0f);  // missing: defaults
    EXPECT_EQ(p.inputGainDb, 999.0f);
    EXPECT_EQ(p.quietPeakDb, 0.0f);
    EXPECT_FALSE(p.haveChain);
    EXPECT_FALSE(p.haveLevels);
    EXPECT_EQ(p.loudPeakDb, before.loudPeakDb);  // not numbers: kept
    EXPECT_EQ(p.gateOnDb, before.gateOnDb);
    EXPECT_EQ(p.vowels[0].f1, 111.0f);
    EXPECT_EQ(p.vowels[0].f2, 0.0f);
    EXPECT_EQ(p.vowels[0].reps, 3);
    const auto& reg = p.vowels[0].registers[1];  // "reg" 5 is register 1
    EXPECT_EQ(reg.f0, 300.0f);
    EXPECT_EQ(reg.reps, 4);
    EXPECT_EQ(reg.shape[0], 0.5f);
    EXPECT_EQ(reg.shape[1], 0.25f);
    // The list holds two numbers, so elements from 2 on keep their old values.
    EXPECT_EQ(reg.shape[2], before.vowels[0].registers[1].shape[2]);
    EXPECT_EQ(std::memcmp(&p.vowels[0].registers[0], &before.vowels[0].registers[0], sizeof(VoiceShapeRegister)), 0);
    // Vowels are matched by position, not name: the "EE" element is the second Vowel and lands in
    // slot 1, where its missing f1 reads as 0.
    EXPECT_EQ(p.vowels[1].f1, 0.0f);
    // The Other element takes no slot, so the third Vowel is slot 2.
    EXPECT_EQ(p.vowels[2].f2, 999.0f);
    EXPECT_EQ(std::memcmp(&p.vowels[3], &before.vowels[3], 2 * sizeof(VoiceVowelSlot)), 0);  // no children for 3, 4
}

TEST(VoiceProfileTexts, ExamplesMeasuredSlotsAndLogRatio)
{
    // Indices outside 0 to 4 are clamped, so -1 reads as the first vowel and 9 as the last.
    EXPECT_EQ(vowelExampleText(-1), "as in b-OO-t");
    EXPECT_EQ(vowelExampleText(2), "as in f-A-ther");
    EXPECT_EQ(vowelExampleText(9), "as in b-EE-t");
    VoiceProfile p;
    EXPECT_FALSE(p.hasAllVowels());
    // The scale is logarithmic: 400 is one octave above 200 and 800 is two, hence 0.5, where a
    // linear scale would give 0.33.
    EXPECT_FLOAT_EQ(logRatio01(400.0f, 200.0f, 800.0f), 0.5f);
    EXPECT_FLOAT_EQ(logRatio01(100.0f, 200.0f, 800.0f), 0.0f);
    EXPECT_FLOAT_EQ(logRatio01(2000.0f, 200.0f, 800.0f), 1.0f);
    // Zero has no logarithm and gives the bottom of the range.
    EXPECT_FLOAT_EQ(logRatio01(0.0f, 200.0f, 800.0f), 0.0f);
}

}  // namespace
}  // namespace tq
