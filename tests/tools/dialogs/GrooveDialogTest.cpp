// The Groove panel: its hit rectangles at UI scale 1 and 2, knob drags as tables of distance
// and start value, double-click resets, readouts, keys, tooltips at points, and the buttons
// and pills driven by synthetic presses and checked by pixel.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/GrooveDialog.h"

#include "app/Theme.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::kLeft;
using test::mouseAt;

// The largest channel stands for brightness, so a saturated theme colour counts as bright whatever
// its hue, and the pixel checks do not depend on one accent colour. Alpha is ignored.
float brightness (juce::Colour c)
{
    return std::max ({ c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() });
}

// The parameter is the UI scale in percent. Each test gets a fresh panel whose callbacks only
// count or record, so a test can tell a missing report from a repeated one.
class GrooveDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { rebuild(); }

    // The paint at the end matters: tests read the hit rectangles straight after it, and those
    // that change what the panel shows paint again before they read them.
    void rebuild()
    {
        dialog = std::make_unique<GrooveDialog>();
        dialog->onChange = [this] (const GrooveSettings& g) { ++changes; last = g; };
        dialog->onKeepLive = [this] { ++keeps; };
        dialog->onBake = [this] { ++bakes; };
        dialog->onCancel = [this] { ++cancels; };
        dialog->onApplyToChanged = [this] (bool to) { applyTo.push_back (to); };
        image = test::paintToImage (*dialog);
    }
    float s() const { return static_cast<float> (GetParam()) / 100.0f; }
    // Truncates to whole pixels as the expected layout does: 520 units give 520 at scale 1 and
    // 1040 at scale 2.
    int u (float n) const { return static_cast<int> (n * s()); }
    // Calls the handlers directly, without a window. The release carries no button flag and lands
    // on the same point, so no drag comes between.
    void press (juce::Point<int> at, int clicks = 1)
    {
        dialog->mouseDown (mouseAt (*dialog, at.toFloat(), kLeft, clicks));
        dialog->mouseUp (mouseAt (*dialog, at.toFloat(), {}, clicks));
    }

    // Declared before the panel because members are built in order and destroyed in reverse: the
    // scale is set before a panel exists and lasts until it is gone.
    test::ScopedUiScale scale { GetParam() };
    std::unique_ptr<GrooveDialog> dialog;
    juce::Image image;
    // The settings most recently handed to onChange, kept apart from the panel's own so that the
    // two can be compared.
    GrooveSettings last;
    int changes = 0, keeps = 0, bakes = 0, cancels = 0;
    // Holds the argument of each report in order, so an extra or swapped report shows up as well
    // as a missing one.
    std::vector<bool> applyTo;
};

TEST_P (GrooveDialogTest, LaysOutItsHitRectanglesByTheUnitRule)
{
    const int W = u (520), H = u (286);
    EXPECT_EQ (dialog->getWidth(), W);
    EXPECT_EQ (dialog->getHeight(), H);
    EXPECT_EQ (dialog->closeRect, juce::Rectangle<int> (W - u (36), u (10), u (22), u (22)));
    // The three buttons hang from the right edge. In units Cancel spans 270 to 340, Bake 348 to
    // 418 and Keep 426 to 506, which leaves gaps of 8 and a margin of 14.
    EXPECT_EQ (dialog->cancelRect, juce::Rectangle<int> (W - u (250), H - u (32), u (70), u (22)));
    EXPECT_EQ (dialog->bakeRect, juce::Rectangle<int> (W - u (172), H - u (32), u (70), u (22)));
    EXPECT_EQ (dialog->keepRect, juce::Rectangle<int> (W - u (94), H - u (32), u (80), u (22)));
    const int xs[] = { 34, 146, 258, 370 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (dialog->knobRects[static_cast<size_t> (i)], juce::Rectangle<int> (u (static_cast<float> (xs[i])), u (126), u (58), u (58)));
    // 120 units of label column and a margin of 14 leave 386 for the pair, 193 each. The second
    // pill is checked by its right edge, so the two must fill the row to 506.
    const int pillsW = W - u (134);
    EXPECT_EQ (dialog->gridPills[0], juce::Rectangle<int> (u (120), u (80), pillsW / 2, u (24)));
    EXPECT_EQ (dialog->gridPills[1].getRight(), u (120) + pillsW);
    // Without a selection there is no choice to offer, so the pill has an empty rectangle that no
    // press can hit.
    EXPECT_TRUE (dialog->applyToPills[0].isEmpty());
}

TEST_P (GrooveDialogTest, KnobDragsFollowDistanceWithDetentsAndLimits)
{
    // The distance is in units and counts upwards; a negative one drags down.
    struct Case
    {
        int knob;
        float start, units, want;
    };
    using G = GrooveDialog;
    // 125 units cover a knob's whole span, so the step per unit is 0.02 for swing, 0.008 for
    // tighten and 0.016 for accent and tail. Two units of swing give 0.04, past the detent; from
    // 0.5, 24 units down leave 0.02, which snaps to 0. Tighten has no detent and keeps 0.008.
    const Case cases[] = {
        { G::swingKnob, 0.0f, 50.0f, 1.0f },     { G::swingKnob, 0.0f, 1.0f, 0.0f },      // detent below 0.025
        { G::swingKnob, 0.0f, 2.0f, 0.04f },     { G::swingKnob, 0.0f, 200.0f, 1.5f },
        { G::swingKnob, 0.0f, -100.0f, -1.0f },  { G::swingKnob, -1.0f, 125.0f, 1.5f },   // full span
        { G::swingKnob, 0.5f, -24.0f, 0.0f },    { G::tightenKnob, 0.0f, 50.0f, 0.4f },
        { G::tightenKnob, 0.0f, 1.0f, 0.008f },  { G::tightenKnob, 0.5f, -100.0f, 0.0f },
        { G::tightenKnob, 0.0f, 125.0f, 1.0f },  { G::accentKnob, 0.0f, 1.0f, 0.0f },     // detent below 0.03
        { G::accentKnob, 0.0f, 10.0f, 0.16f },   { G::accentKnob, -1.0f, 125.0f, 1.0f },
        { G::tailKnob, 1.0f, -62.0f, 0.0f },     { G::tailKnob, 1.0f, -125.0f, -1.0f },
        { G::tailKnob, 1.0f, -50.0f, 0.2f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knob) + " from " + juce::String (c.start) + " by " + juce::String (c.units));
        dialog->setKnobValue (c.knob, c.start);
        // Knob numbers start at 1, the rectangles at 0.
        const auto r = dialog->knobRects[static_cast<size_t> (c.knob - 1)];
        const auto from = r.getCentre().toFloat();
        // Screen y grows downwards, hence the minus sign. 50 units are 50 pixels at scale 1 and
        // 100 at scale 2; the floor of 0.5 does not come into play at these scales.
        const auto to = from.translated (0.0f, -c.units * std::max (s(), 0.5f));
        // Read after the start value is set, so that only reports from the drag are counted.
        const int before = changes;
        dialog->mouseDown (mouseAt (*dialog, from, kLeft));
        dialog->mouseDrag (mouseAt (*dialog, to, kLeft));
        dialog->mouseUp (mouseAt (*dialog, to, {}));
        EXPECT_NEAR (dialog->knobValue (c.knob), c.want, 1e-5f);
        // One drag event gives one report and the release adds none. This holds even where the
        // detent leaves the value at its start, as with swing from 0 by 1 unit.
        EXPECT_EQ (changes, before + 1);
        // The reported settings must already hold the new value, not the one from before the drag.
        EXPECT_NEAR (GrooveDialog::knobPosition (c.knob, last), GrooveDialog::knobPosition (c.knob, dialog->settings), 1e-6f);
        EXPECT_EQ (dialog->getPosition(), juce::Point<int>());  // a knob drag does not move the panel
    }
}

TEST_P (GrooveDialogTest, DoubleClickResetsAKnobToZero)
{
    for (const int knob : { 1, 2, 3, 4 })
    {
        dialog->setKnobValue (knob, 0.7f);
        // Seven units outside the corner still count as the knob: its hit zone is larger than its
        // rectangle.
        const auto at = dialog->knobRects[static_cast<size_t> (knob - 1)].getTopLeft().translated (-u (7), -u (7));
        dialog->mouseDoubleClick (mouseAt (*dialog, at.toFloat(), kLeft, 2));
        EXPECT_EQ (dialog->knobValue (knob), 0.0f) << knob;
    }
    // One report for each of the four knobs, so setting the 0.7 beforehand and resetting it must
    // not both report.
    EXPECT_EQ (changes, 4);
    EXPECT_EQ (GrooveDialog::readoutText (GrooveDialog::tailKnob, dialog->settings.tailFollow), "0%");
    // This point lies left of and above the knob zones at both scales, so the double-click must
    // neither reset nor report.
    dialog->mouseDoubleClick (mouseAt (*dialog, { 5.0f, 60.0f }, kLeft, 2));
    EXPECT_EQ (changes, 4);
}

// These functions are static and need neither a panel nor a UI scale, so the test runs once.
TEST (GrooveDialogText, ReadoutsAndMpc)
{
    using G = GrooveDialog;
    struct Case
    {
        int knob;
        float value;
        const char* text;
    };
    // The sign comes from the value, not from the rounded percentage: 0.001 on the tail knob is
    // 0.1 percent and reads "+0%", while 0.0004 on swing counts as zero. Tighten has no negative
    // side and shows no plus.
    const Case readouts[] = { { G::swingKnob, 1.0f, "+100%" }, { G::swingKnob, 0.0f, "0%" },  { G::swingKnob, -0.4f, "-40%" },
                              { G::swingKnob, 0.0004f, "0%" }, { G::swingKnob, 1.5f, "+150%" }, { G::tightenKnob, 0.5f, "50%" },
                              { G::accentKnob, 0.3f, "+30%" }, { G::tailKnob, -1.0f, "-100%" }, { G::tailKnob, 0.001f, "+0%" } };
    for (const auto& c : readouts)
        EXPECT_EQ (G::readoutText (c.knob, c.value), c.text) << c.knob << " " << c.value;
    // The number is 50 plus a sixth of the swing percentage: 1.5 gives 50 + 25 = 75.0. At 0.002 it
    // already rounds to 50.0 but is still shown; "straight" is decided on the swing itself.
    const std::pair<float, const char*> mpc[] = { { 1.0f, "\xe2\x89\x88 MPC 66.7" }, { 1.5f, "\xe2\x89\x88 MPC 75.0" },
                                                  { -1.0f, "\xe2\x89\x88 MPC 33.3" }, { 0.002f, "\xe2\x89\x88 MPC 50.0" },
                                                  { 0.001f, "straight" },              { 0.0f, "straight" } };
    for (const auto& [swing, text] : mpc)
        EXPECT_EQ (G::mpcText (swing), juce::String (juce::CharPointer_UTF8 (text))) << swing;
    // Position is the fraction of the span from the lowest value: swing 0 lies 1.0 above -1.0 in a
    // span of 2.5, hence 0.4.
    EXPECT_EQ (G::knobPosition (G::swingKnob, {}), 0.4f);
}

TEST_P (GrooveDialogTest, ReturnKeepsEscapeCancelsOnlyWithoutModifiers)
{
    struct Case
    {
        int key;
        int mods;
        bool consumed;
        int keeps, cancels;
    };
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    // A key that is not consumed must also fire no callback, so it can pass on to other handlers.
    // Shift, Ctrl or Alt turns Escape and Return into such keys.
    const Case cases[] = {
        { K::escapeKey, 0, true, 0, 1 },           { K::returnKey, 0, true, 1, 0 },
        { K::escapeKey, M::shiftModifier, false, 0, 0 }, { K::escapeKey, M::ctrlModifier, false, 0, 0 },
        { K::returnKey, M::altModifier, false, 0, 0 },   { K::returnKey, M::ctrlModifier, false, 0, 0 },
        { 'a', 0, false, 0, 0 },                   { K::spaceKey, 0, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // Cleared for each row, so the expected counts are those of a single key press.
        keeps = cancels = 0;
        EXPECT_EQ (dialog->keyPressed (K (c.key, M (c.mods), 0)), c.consumed) << c.key << " " << c.mods;
        EXPECT_EQ (keeps, c.keeps);
        EXPECT_EQ (cancels, c.cancels);
    }
}

TEST_P (GrooveDialogTest, TooltipsByZone)
{
    const auto tipAt = [&] (juce::Point<int> p) { return dialog->tooltipAt (p); };
    EXPECT_EQ (tipAt (dialog->closeRect.getCentre()), "Close and put everything back (Esc)");
    EXPECT_EQ (tipAt (dialog->cancelRect.getCentre()), "Close and put everything back (Esc)");
    EXPECT_EQ (tipAt (dialog->keepRect.getCentre()),
               "Keep the groove running: the grid stays swung, notes sit in the pocket, and new notes are born in it. "
               "Re-open any time to change or remove it.");
    // Only the opening words are compared here and in similar checks, so the rest of such a tip
    // can be reworded without touching the test.
    EXPECT_TRUE (tipAt (dialog->bakeRect.getCentre()).startsWith ("Bake: the notes stay exactly where they are"));
    EXPECT_TRUE (tipAt (dialog->gridPills[0].getCentre()).startsWith ("Swing the 8th offbeats"));
    EXPECT_EQ (tipAt (dialog->gridPills[1].getCentre()),
               "Swing the 16ths - what MPC, Maschine and FL swing by default, and where modern bounce lives");
    // Eight units outside the corner still give the swing tip; further down, nine units right of
    // the tail knob give none. Together they pin the width of the margin around a knob.
    const auto swing = tipAt (dialog->knobRects[0].getTopLeft().translated (-u (8), -u (8)));
    EXPECT_EQ (swing,
               "How far the groove's offbeats move against the downbeats, which never move at all. This is the swing itself."
               "\n\nLowest:  -100% - offbeats land EARLY, the rushed or reverse feel (MPC 33)"
               "\nHighest:  +150% - a hard shuffle well past the triplet (MPC 75)"
               "\n\n0 is straight and has a detent. +100% is the exact triplet, MPC 66 - the classic swing everything else "
               "is measured against. Double-click to reset.");
    EXPECT_TRUE (tipAt (dialog->knobRects[1].getCentre()).startsWith ("What happens to notes that are NOT sitting"));
    EXPECT_TRUE (tipAt (dialog->knobRects[2].getCentre()).startsWith ("Velocity, the other half of groove"));
    EXPECT_TRUE (tipAt (dialog->knobRects[3].getCentre()).startsWith ("How much of a note's END travels"));
    EXPECT_TRUE (tipAt (dialog->knobRects[3].getBottomRight().translated (u (9), 0)).isEmpty());
    EXPECT_TRUE (tipAt ({ u (60), u (240) }).isEmpty());

    // No repaint follows: the tip has to read the flag when asked.
    dialog->hasNotes = false;
    EXPECT_TRUE (tipAt (dialog->bakeRect.getCentre()).startsWith ("Nothing to bake yet - there are no notes on the roll."));
}

TEST_P (GrooveDialogTest, ButtonsPillsAndTheDisabledBake)
{
    press (dialog->gridPills[0].getCentre());
    EXPECT_EQ (dialog->settings.division, 2);
    // Unlike the apply-to pills, a grid pill reports even when its choice is already in force.
    press (dialog->gridPills[0].getCentre());  // again: still reported
    EXPECT_EQ (changes, 2);
    image = test::paintToImage (*dialog);
    const auto inside = [&] (juce::Rectangle<int> r) { return brightness (image.getPixelAt (r.getX() + u (6), r.getBottom() - u (4))); };
    // The gap of 0.15 on a scale of 0 to 1 demands a clearly lit pill, not a rounding difference.
    EXPECT_GT (inside (dialog->gridPills[0]), inside (dialog->gridPills[1]) + 0.15f);

    press (dialog->keepRect.getCentre());
    press (dialog->bakeRect.getCentre());
    press (dialog->cancelRect.getCentre());
    press (dialog->closeRect.getCentre());
    EXPECT_EQ (keeps, 1);
    EXPECT_EQ (bakes, 1);
    // The Cancel button and the close cross share one callback, hence two.
    EXPECT_EQ (cancels, 2);

    // No notes: Bake is drawn disabled (dark outline) and does nothing.
    const auto outline = [&] (const juce::Image& im) { return brightness (im.getPixelAt (dialog->bakeRect.getCentreX(), dialog->bakeRect.getY())); };
    // Taken from the image painted while there were still notes, before the flag changes.
    const float enabledOutline = outline (image);
    dialog->hasNotes = false;
    const auto disabled = test::paintToImage (*dialog);
    EXPECT_LT (outline (disabled) + 0.08f, enabledOutline);
    press (dialog->bakeRect.getCentre());
    EXPECT_EQ (bakes, 1);
}

TEST_P (GrooveDialogTest, ApplyToPillsReportOnlyChangesAndHideBake)
{
    dialog->hasSelection = true;
    dialog->selectionLabel = "Selection - 3 notes";
    image = test::paintToImage (*dialog);
    // Fatal on failure, because the presses below aim at the centres of these pills and mean
    // nothing if they are empty.
    ASSERT_FALSE (dialog->applyToPills[1].isEmpty());
    EXPECT_EQ (dialog->applyToPills[0], juce::Rectangle<int> (u (120), u (34), (u (520) - u (134)) / 2, u (24)));
    press (dialog->applyToPills[0].getCentre());  // already chosen
    EXPECT_TRUE (applyTo.empty());
    press (dialog->applyToPills[1].getCentre());
    EXPECT_EQ (applyTo, std::vector<bool> { true });
    // Choosing the selection takes Bake away at the next paint, so the image is renewed before its
    // rectangle is read.
    image = test::paintToImage (*dialog);
    EXPECT_TRUE (dialog->bakeRect.isEmpty());
    EXPECT_TRUE (dialog->tooltipAt (dialog->applyToPills[1].getCentre()).isEmpty());
    press (dialog->applyToPills[0].getCentre());
    EXPECT_EQ (applyTo, (std::vector<bool> { true, false }));
    image = test::paintToImage (*dialog);
    EXPECT_FALSE (dialog->bakeRect.isEmpty());
}

TEST_P (GrooveDialogTest, DragsElsewhereMoveThePanelInsideItsParent)
{
    juce::Component parent;
    // At scale 2 the panel is 1040 by 572, so this parent leaves room for the whole move and no
    // edge limits it.
    parent.setSize (1200, 900);
    parent.addAndMakeVisible (*dialog);
    // An empty spot between the knobs, which end at 184 units, and the buttons, which start at
    // 254.
    const juce::Point<float> from { static_cast<float> (u (60)), static_cast<float> (u (240)) };
    dialog->mouseDown (mouseAt (*dialog, from, kLeft));
    dialog->mouseDrag (mouseAt (*dialog, from.translated (40.0f, 25.0f), kLeft));
    dialog->mouseUp (mouseAt (*dialog, from.translated (40.0f, 25.0f), {}));
    // The offset is in pixels and not in units, so it is the same at both scales.
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (40, 25));
    EXPECT_EQ (changes, 0);
    // The fixture owns the panel and outlives this local parent, so the two are separated first.
    parent.removeChildComponent (dialog.get());
}

INSTANTIATE_TEST_SUITE_P (UiScales, GrooveDialogTest, ::testing::Values (100, 200));

} // namespace
} // namespace tq
