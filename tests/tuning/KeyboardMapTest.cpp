// Keyboard-map headers and their use on a tuning.

#include "tuning/KeyboardMap.h"
#include "tuning/TuningLibrary.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Every field is compared even when ok is false, so the rows also fix what a refused header holds.
// With fewer than six values it reports the defaults, even for values that were there: the
// five-value row starts with 12 yet gives size 0. With six values the fields keep what was read,
// such as a middle note of -1 or 128.
TEST (KeyboardMap, HeaderTable)
{
    struct Case
    {
        const char* text;
        bool ok;
        int size, middle, reference;
        double hz;
    };
    // Sizes up to 4096 pass, while -3 and 2147483647 are refused but still reported as read. The
    // second and third values of the text have no column here, so they are not compared.
    const Case cases[] = {
        { "12\n0\n127\n60\n69\n440.0\n12\n", true, 12, 60, 69, 440.0 },
        // comments, blank lines and trailing comments after a blank or a tab
        { "! map\n\n12 ! size\n0\n127\n! middle next\n62\t! middle\n69\n432.5 Hz\n12\n0\n", true, 12, 62, 69, 432.5 },
        { "12\r\n0\r\n127\r\n60\r\n69\r\n440\r\n", true, 12, 60, 69, 440.0 },  // six values are enough
        { "12\n0\n127\n60\n69\n", false, 0, 60, 69, 440.0 },                   // five are not
        { "12\n0\n127\n-1\n69\n440\n", false, 12, -1, 69, 440.0 },
        { "12\n0\n127\n128\n69\n440\n", false, 12, 128, 69, 440.0 },
        { "12\n0\n127\n60\n69\n0\n", false, 12, 60, 69, 0.0 },
        // frequencies that are no finite number read 0
        { "12\n0\n127\n60\n69\ninf\n", false, 12, 60, 69, 0.0 },
        { "12\n0\n127\n60\n69\n-inf\n", false, 12, 60, 69, 0.0 },
        { "12\n0\n127\n60\n69\n1e999\n", false, 12, 60, 69, 0.0 },
        { "12\n0\n127\n60\n69\nnan\n", false, 12, 60, 69, 0.0 },
        { "12\n0\n127\n60\n69\n1e300\n", true, 12, 60, 69, 1e300 },
        { "", false, 0, 60, 69, 440.0 },
        // a size no keyboard has
        { "2147483647\n0\n127\n60\n69\n440\n12\n", false, 2147483647, 60, 69, 440.0 },
        { "-3\n0\n127\n60\n69\n440\n12\n", false, -3, 60, 69, 440.0 },
        { "4096\n0\n127\n60\n69\n440\n12\n", true, 4096, 60, 69, 440.0 },
    };
    for (const auto& k : cases)
    {
        const auto h = parseKbmHeader (k.text);
        EXPECT_EQ (h.ok, k.ok) << k.text;
        EXPECT_EQ (h.mapSize, k.size) << k.text;
        EXPECT_EQ (h.middleNote, k.middle) << k.text;
        EXPECT_EQ (h.referenceNote, k.reference) << k.text;
        // This comparison is false for a NaN, so the nan row passes only if the parser really
        // replaces the value with 0.
        EXPECT_DOUBLE_EQ (h.referenceFrequency, k.hz) << k.text;
    }
}

TEST (KeyboardMap, ShiftPutsTheReferenceNoteOnItsFrequency)
{
    KbmHeader h;
    h.ok = true;
    h.middleNote = 60;
    h.referenceNote = 69;
    // The shift is 1200 * log2 (hz / 440) cents, since note 69 is the reference: 432 Hz gives
    // -31.7667.
    for (const auto& [hz, shift] : { std::pair { 440.0, 0.0 }, std::pair { 432.0, -31.7667 } })
    {
        h.referenceFrequency = hz;
        const auto t = applyKbmToTuning (Tuning::equalDivision (12), h, "my.map");
        EXPECT_NEAR (t.kbmShiftCents, shift, 1e-3);
        EXPECT_EQ (t.kbmMiddleNote, 60);
        EXPECT_EQ (t.name, "12-EDO @ my.map");
        EXPECT_EQ (t.kbmName, "my.map");
        EXPECT_EQ (t.category, "Custom");
        EXPECT_FALSE (t.rootDependent);
        EXPECT_FALSE (t.isBuiltIn);
        ASSERT_EQ (t.scaleCents.size(), 12u) << "an equal division becomes a twelve-degree scale";
        EXPECT_DOUBLE_EQ (t.scaleCents[7], 700.0);
    }
}

TEST (KeyboardMap, ScaleTuningsKeepTheirDegrees)
{
    // Presets are picked by position, so a change in their order breaks this test; the size checks
    // stop it before a wrong preset is indexed.
    const auto slendro = TuningLibrary::buildPresets()[16];
    ASSERT_EQ (slendro.scaleCents.size(), 5u);
    KbmHeader h;
    h.ok = true;
    const auto t = applyKbmToTuning (slendro, h, "m");
    EXPECT_EQ (t.scaleCents, slendro.scaleCents);

    // Offsets-only tunings are rebuilt from their offsets.
    const auto werckmeister = TuningLibrary::buildPresets()[14];
    const auto w = applyKbmToTuning (werckmeister, h, "m");
    ASSERT_EQ (w.scaleCents.size(), 12u);
    // Offsets count from equal temperament, so degree 1 lies at 100 cents plus its own offset.
    EXPECT_NEAR (w.scaleCents[1], 100.0 + werckmeister.centOffsets[1], 1e-9);
}

} // namespace
} // namespace tq
