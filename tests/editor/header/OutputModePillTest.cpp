// The output-mode pill's text and painted segments for every state.

#include "editor/header/OutputModePill.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The channel bounds reach the text just in the multi row, where 2 and 9 give "MULTI 2-9: ". Rows
// without multi can leave them at 1 and 8.
OutputPillValues values (bool pitchWheel, int bend, int wheel, bool multi, int lo = 1, int hi = 8)
{
    OutputPillValues v;
    v.pitchWheelMode = pitchWheel;
    v.bendRange = bend;
    v.globalWheelRange = wheel;
    v.multiChannel = multi;
    v.firstChannel = lo;
    v.lastChannel = hi;
    return v;
}

TEST (OutputModePill, TextAndSegmentsForEveryState)
{
    struct Case
    {
        const char* name;
        OutputPillValues v;
        bool compact;
        const char* text;
        std::vector<PillSegment> segments;
    };
    // In every row the segment strings, joined in order, equal the text, so a changed label or
    // space has to be changed in both columns. A globalWheelRange of 0 drops the wheel part: "PW:
    // 2st   MPE: 48st" becomes "MPE: 48st".
    const Case cases[] = {
        { "defaults", OutputPillValues(), false, "PW: 2st   MPE: 48st",
          { { "PW: ", 0.62f }, { "2st", 0.62f }, { "   MPE: ", 1.0f }, { "48st", 1.0f } } },
        { "master wheel off", values (false, 48, 0, false), false, "MPE: 48st", { { "MPE: ", 1.0f }, { "48st", 1.0f } } },
        { "pitch wheel", values (true, 12, 2, false), false, "PW: 12st", { { "PW: ", 1.0f }, { "12st", 1.0f } } },
        { "pitch wheel wins over multi", values (true, 12, 2, true, 2, 9), false, "PW: 12st",
          { { "PW: ", 1.0f }, { "12st", 1.0f } } },
        { "multi", values (false, 48, 2, true, 2, 9), false, "MULTI 2-9: 48st", { { "MULTI 2-9: ", 1.0f }, { "48st", 1.0f } } },
        { "compact", values (false, 48, 2, false), true, "48st", { { "48st", 1.0f } } },
        { "compact pitch wheel", values (true, 12, 0, true), true, "12st", { { "12st", 1.0f } } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (outputPillText (c.v, c.compact), c.text) << c.name;
        EXPECT_EQ (outputPillSegments (c.v, c.compact), c.segments) << c.name;
    }

    // A pill that nobody has configured holds the default values, so its text matches the first
    // row above. Setting compact changes what outputPillText returns but must leave updateText
    // alone.
    OutputModePill pill;
    EXPECT_EQ (pill.updateText(), "PW: 2st   MPE: 48st");
    pill.compact = true;
    EXPECT_EQ (pill.updateText(), "PW: 2st   MPE: 48st") << "the measured text is the full one";
}

TEST (OutputModePill, ModeColour)
{
    OutputModePill pill;
    // The colour follows the values directly, with no call to updateText in between.
    pill.values.pitchWheelMode = true;
    EXPECT_EQ (pill.modeColour(), juce::Colour (0xFF22C55E));
}

} // namespace
} // namespace tq
