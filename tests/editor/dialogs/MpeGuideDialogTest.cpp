// The setup guide dialog: how a guide text becomes steps, its caption, the card's size, and
// what closes it.

#include "app/AppSettings.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/dialogs/MpeGuideDialog.h"
#include "hosting/SynthGuides.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The separator as a string, so that a case below can join it to its text with +.
const juce::String sep = juce::String::charToString (guideStepSeparator);
// Expected in place of the text's own words when a "No MPE" text also says "basic MIDI only" or
// "(Original)". Both steps are compared whole, so a change of wording in the dialog has to be made
// here too.
const juce::StringArray pitchWheelSteps { "Switch to Pitchwheel mode in MIDI Settings",
                                          "Set the plugin's pitch bend range to match Tonquill's Pitch Wheel range" };

TEST (MpeGuideSteps, GuideTextsSplitIntoSteps)
{
    struct Case
    {
        juce::String text;
        juce::StringArray steps;
        bool pitchWheel;
    };
    // The first three rows drop the text for the fixed steps. The fourth keeps its own words,
    // split at the comma, and still counts as pitch wheel setup. In the fifth the separator is
    // present, so commas no longer split, and the trailing separator adds no empty step. " a ,, b
    // ," shows trimming and the dropping of empty pieces; where nothing is left, as in " , ", the
    // text comes back untouched as one step.
    const Case cases[] = {
        { "No MPE support -- basic MIDI only", pitchWheelSteps, true },
        { "No MPE support -- Basic Midi Only, really", pitchWheelSteps, true },
        { "No MPE, ships as Foo (Original)", pitchWheelSteps, true },
        { "No MPE here, use channel mode", { "No MPE here", "use channel mode" }, true },
        { "Open Settings, MPE on" + sep + "Set bend, to 48" + sep, { "Open Settings, MPE on", "Set bend, to 48" }, false },
        { " a ,, b ,", { "a", "b" }, false },
        { "MPE ready out of the box", { "MPE ready out of the box" }, false },
        { "", { "" }, false },
        { " , ", { " , " }, false },
        { "no mpe, basic midi only", { "no mpe", "basic midi only" }, false },  // "No MPE" is compared with case
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (MpeGuideDialog::splitGuideSteps (c.text), c.steps) << c.text;
        // The constructor must reach the same steps as the static splitter, so both are held
        // against one expected list.
        const MpeGuideDialog dialog ("Synth", c.text);
        EXPECT_EQ (dialog.pitchWheelSetup, c.pitchWheel) << c.text;
        EXPECT_EQ (dialog.steps, c.steps);
    }
}

class MpeGuideDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        // The scale is one setting for the whole process, so it is put back in TearDown for the
        // tests that follow.
        saved = AppSettings::getInstance().uiScale;
        AppSettings::getInstance().uiScale = GetParam();
    }
    void TearDown() override { AppSettings::getInstance().uiScale = saved; }
    // Has a usable value from the start, because gtest runs TearDown even after a SetUp that
    // returned early.
    int saved = 100;
};

TEST_P (MpeGuideDialogTest, CardIsCentredAndAtLeast200High)
{
    // Percent to factor: 150 gives 1.5, so the card is expected 810 wide and at least 300 high.
    const float s = static_cast<float> (GetParam()) / 100.0f;
    MpeGuideDialog few ("Synth", "One step");
    few.setBounds (0, 0, 1400, 1000);
    EXPECT_FLOAT_EQ (few.card.getWidth(), 540.0f * s);
    EXPECT_FLOAT_EQ (few.card.getHeight(), 200.0f * s);
    EXPECT_EQ (few.card.getCentre(), juce::Point<float> (700.0f, 500.0f));
    EXPECT_FLOAT_EQ (few.okBox.getCentreX(), 700.0f);
    EXPECT_LE (few.okBox.getBottom(), few.card.getBottom());
    // The box is 26 wide and starts 40 from the right edge, which leaves 14 there, the same margin
    // as at the top.
    EXPECT_EQ (few.closeBox, juce::Rectangle<float> (few.card.getRight() - 40.0f * s, few.card.getY() + 14.0f * s, 26.0f * s, 26.0f * s));

    MpeGuideDialog many ("Synth", "a,b,c,d,e,f,g,h");
    many.setBounds (0, 0, 1400, 1000);
    EXPECT_GT (many.card.getHeight(), 200.0f * s);
    // Eight steps need more than the minimum: at scale 1 the button must lie more than 74 + 8 * 44
    // = 426 below the card's top.
    EXPECT_GT (many.okBox.getY(), many.card.getY() + 74.0f * s + 8.0f * 44.0f * s);
    EXPECT_LT (many.okBox.getBottom(), many.card.getBottom());
}

TEST_P (MpeGuideDialogTest, CloseBoxOkOutsideAndKeysClose)
{
    MpeGuideDialog d ("Synth", "a,b");
    d.setBounds (0, 0, 1200, 900);
    int closes = 0;
    d.onClose = [&] { ++closes; };
    // Each point is paired with the number of closes it must cause. The third lies 60 pixels below
    // the card's top at either scale, which is inside because the card is never under 200 high.
    const std::pair<juce::Point<float>, int> clicks[] = {
        { d.closeBox.getCentre(), 1 },
        { d.okBox.getCentre(), 1 },
        { d.card.getCentre().withY (d.card.getY() + 60.0f), 0 },  // inside the card
        { { 5.0f, 5.0f }, 1 },                                     // outside
    };
    for (const auto& [at, expected] : clicks)
    {
        // The callback only counts and leaves the dialog alive, so one dialog serves the whole
        // table.
        closes = 0;
        test::click (d, at);
        EXPECT_EQ (closes, expected) << at.toString();
    }

    // A key that closes must also be reported as consumed; the others return false and can go on
    // to someone else. Shift+Return is a different key press from Return because the modifiers are
    // compared as well.
    const std::pair<juce::KeyPress, bool> keys[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress ('a'), false },
    };
    for (const auto& [key, consumed] : keys)
    {
        closes = 0;
        EXPECT_EQ (d.keyPressed (key), consumed) << key.getTextDescription();
        EXPECT_EQ (closes, consumed ? 1 : 0);
    }
    EXPECT_TRUE (d.getWantsKeyboardFocus());
}

TEST_P (MpeGuideDialogTest, HoverMarksTheButtonsAndTheCursor)
{
    MpeGuideDialog d ("Synth", "a");
    d.setBounds (0, 0, 1200, 900);
    test::hover (d, d.okBox.getCentre());
    EXPECT_TRUE (d.okHovered);
    EXPECT_FALSE (d.closeHovered);
    EXPECT_EQ (d.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // The pointer goes straight from one button to the other without an exit between, so the new
    // hover has to clear the old one.
    test::hover (d, d.closeBox.getCentre());
    EXPECT_TRUE (d.closeHovered);
    EXPECT_FALSE (d.okHovered);
    d.mouseExit (test::mouseAt (d, { 0.0f, 0.0f }));
    EXPECT_FALSE (d.closeHovered || d.okHovered);
    EXPECT_EQ (d.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // The dim covers the owner; the card's gradient starts dark blue.
    const auto image = test::paintToImage (d);
    // Pixel (3, 3) is far outside the centred card, so it shows the dim alone: 0xcc is 204 of 255,
    // or 80 % opaque.
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0xcc);
}

INSTANTIATE_TEST_SUITE_P (Scales, MpeGuideDialogTest, ::testing::Values (100, 150));

} // namespace
} // namespace tq
