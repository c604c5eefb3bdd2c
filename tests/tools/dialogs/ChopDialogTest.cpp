// The Chop Generator panel: the deferred first previews, the layout of both modes at UI scale
// 1, 1.5 and 2, the chips, tabs and typed values driven by synthetic presses with every
// pattern compared with the chop engine, the rhythm list over user files in a redirected
// folder, and the presets through the library's flows with fake prompts.

#include "tools/dialogs/ChopDialog.h"
#include "tools/dialogs/DialogTestSupport.h"

#include "app/Theme.h"
#include "tools/LibraryFakes.h"
#include "tools/generators/ChopRhythmFile.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::kLeft;
using test::mouseAt;

// Deferred notifications are delivered only while this runs. It is called once at the end of
// SetUp, and the tests then use synchronous notifications or direct mouse calls.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Sum of the three channels, from 0 to 765, with alpha left out. The margins of 60 and 20 in the
// painting checks are in this unit.
int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// Runs each test at three UI scales given in percent, with the user folders redirected into a
// temporary one and prompts that record requests instead of opening windows.
class ChopDialogTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<ChopDialog> (&prompts);
        // The height given here is replaced by the one the current mode needs, 438 instead of 734
        // at scale 1. Position and width have to survive that.
        dialog->setBounds (40, 30, units (520), units (734));
        // Set before the message loop runs, so the deferred first previews are caught. After SetUp
        // the count is therefore 3, and tests compare against a copy taken just before each
        // action.
        dialog->onPreview = [this] (std::vector<double> pattern) {
            ++previews;
            lastPattern = std::move (pattern);
        };
        pump (30);
    }

    float s() const { return GetParam() / 100.0f; }
    int units (float u) const { return static_cast<int> (u * s()); }

    void press (juce::Point<float> at)
    {
        dialog->mouseDown (mouseAt (*dialog, at, kLeft));
        dialog->mouseUp (mouseAt (*dialog, at, {}));
    }
    // Sends only the release, at the button's centre, which is enough to trigger a GlowButton
    // here.
    void click (GlowButton& b) { b.mouseUp (mouseAt (b, b.getLocalBounds().getCentre().toFloat(), {})); }
    void expectPatternFromEngine() const
    {
        // Exact comparison of doubles is fine, because the same function gets the same settings
        // and rhythms. The dialog must also keep the pattern it delivered as its current one.
        EXPECT_EQ (lastPattern, buildChopPattern (dialog->getChopSettings(), dialog->rhythmList.getRhythms()));
        EXPECT_EQ (lastPattern, dialog->currentPattern);
    }
    // The height the layout rule gives for a mode.
    int expectedHeight (int mode) const
    {
        // At scale 1, y2 is 130. Slice mode adds 48 for yr 178 and yt 258; rhythm mode adds 94 for
        // yr 224 and yt 304. With h = 60 * 1.6 = 96, the heights come to 438 and 484.
        const int y2 = units (54) + units (4) + units (24) + units (42) + units (6);
        const int yr = mode == 0 ? y2 + units (48) : y2 + units (4) + units (90);
        const int yt = yr + units (32) + units (4) + units (6) + units (32) + units (4) + units (2);
        const int h = static_cast<int> (static_cast<float> (units (60)) * 1.6f);
        return yt + units (24) + h + units (6) + units (6) + units (36) + units (12);
    }
    juce::File writeRhythm (const juce::String& name, std::vector<ChopHit> hits)
    {
        // Lands in the redirected folder, not the user's own. The dialog does not know the file
        // until the rhythm list is scanned again.
        const auto file = getChopRhythmsFolder().getChildFile (name + ".mid");
        EXPECT_TRUE (writeChopRhythmFile (file, std::move (hits)));
        return file;
    }

    // Declaration order is also setup order: both overrides need root, and the dialog gets a
    // pointer to prompts. Destruction runs backwards, so the dialog goes first and the overrides
    // are lifted before the temporary folder is removed.
    test::ScopedUiScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
    test::TempFolder root { "tq-chop-dialog-" };
    platform::ScopedFolderOverride documents { platform::UserFolder::documents, root.child ("Documents") };
    platform::ScopedFolderOverride appData { platform::UserFolder::applicationData, root.child ("config") };
    test::FakePrompts prompts;
    std::unique_ptr<ChopDialog> dialog;
    int previews = 0;
    std::vector<double> lastPattern;
};

TEST_P (ChopDialogTest, FirstPreviewsArriveFromTheMessageLoop)
{
    // Slices, Gap and Rate each report once, with the callback set after construction
    EXPECT_EQ (previews, 3);
    const double quarters[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    // The pattern lists boundaries, so 4 slices give 5 values from 0 to 1. The size is asserted
    // because the loop indexes all five.
    ASSERT_EQ (lastPattern.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (lastPattern[i], quarters[i], 1e-9);
    expectPatternFromEngine();
    EXPECT_EQ (dialog->slicesValue.getText(), "4");
    EXPECT_EQ (dialog->gapValue.getText(), "10%");
    EXPECT_EQ (dialog->rateValue.getText(), "1.0x");
    EXPECT_EQ (dialog->chop.mode, 0);
    EXPECT_EQ (dialog->curveTab, 0);
    EXPECT_TRUE (dialog->speedCanvas.isVisible());
    EXPECT_FALSE (dialog->gapCanvas.isVisible());
    EXPECT_TRUE (dialog->slicesSlider.isVisible());
    EXPECT_FALSE (dialog->rhythmView.isVisible());
    // No rhythm files have been written yet, so the list holds the built-in rhythms alone.
    EXPECT_EQ (dialog->rhythmList.size(), dialog->rhythmList.getBuiltInCount());
}

TEST_P (ChopDialogTest, LayoutOfBothModesKeepsPositionAndWidth)
{
    auto& d = *dialog;
    const int W = units (520), m = units (12);
    EXPECT_EQ (d.getHeight(), expectedHeight (0));
    if (GetParam() == 100)
    {
        EXPECT_EQ (d.getHeight(), 438);
    }
    // At scale 1 the button runs from 12 to 452 and Save from 456 to 508, with a gap of 4 between
    // them and a margin of 12 at the right.
    EXPECT_EQ (d.presetsButtonRect, juce::Rectangle<int> (m, units (54), W - 2 * m - units (4) - units (52), units (24)));
    EXPECT_EQ (d.presetSaveButton.getBounds(), juce::Rectangle<int> (W - units (52) - m, units (54), units (52), units (24)));
    // The division drops the remainder and the last tab takes it up. At scale 1, A is 496 and B is
    // 165, so the third tab starts at 342 and is 166 wide to end at 508.
    const int A = W - 2 * m, B = A / 3;
    EXPECT_EQ (d.curveTabRects[2].getX(), m + 2 * B);
    EXPECT_EQ (d.curveTabRects[2].getRight(), W - m);
    const int G = units (100);
    EXPECT_EQ (d.cancelButton.getBounds().getRight(), W - m);
    // Three buttons of 100 units with gaps of 6 end at the right margin, which puts Save at x =
    // 196 at scale 1.
    EXPECT_EQ (d.saveButton.getX(), W - 2 * units (6) - 3 * G - m);
    // The mode tabs are 80 by 28 plain pixels at each scale; only their origin follows the UI
    // scale.
    EXPECT_EQ (d.modeTabRects[1], juce::Rectangle<int> (m + 80, units (82) + 2, 80, 28));
    // chips: four division chips up to 10 units before the 132-unit feel row, which ends at the margin
    EXPECT_NEAR (d.feelChipRects[2].getRight(), static_cast<float> (W - m), 0.01f);
    EXPECT_NEAR (d.divisionChipRects[0].getX(), 92.0f * s() + static_cast<float> (m), 0.01f);

    press (d.modeTabRects[1].getCentre().toFloat());
    EXPECT_EQ (d.chop.mode, 1);
    EXPECT_EQ (d.getHeight(), expectedHeight (1));
    if (GetParam() == 100)
    {
        EXPECT_EQ (d.getHeight(), 484);
    }
    EXPECT_EQ (d.getPosition(), juce::Point<int> (40, 30));
    EXPECT_EQ (d.getWidth(), W);
    EXPECT_TRUE (d.rhythmView.isVisible());
    EXPECT_TRUE (d.scanButton.isVisible());
    EXPECT_FALSE (d.slicesSlider.isVisible());
    EXPECT_TRUE (d.rateSlider.isVisible());
    // The chip rectangles are emptied in rhythm mode, so a press where they used to be finds no
    // chip.
    EXPECT_TRUE (d.divisionChipRects[0].isEmpty());
    EXPECT_EQ (d.rhythmView.getBounds(), juce::Rectangle<int> (m, units (130), W - 2 * m, units (90)));

    // Going back must restore the smaller height without moving the dialog, so switching modes
    // leaves no drift.
    press (d.modeTabRects[0].getCentre().toFloat());
    EXPECT_EQ (d.getHeight(), expectedHeight (0));
    EXPECT_EQ (d.getPosition(), juce::Point<int> (40, 30));
}

TEST_P (ChopDialogTest, DivisionChipsCountPerFeel)
{
    struct Case
    {
        double length;
        int feel;
        std::array<int, 4> counts;
    };
    // Feel 0 gives length * 2^i for chip i. Feel 1 multiplies that by 3/2 and feel 2 by 2/3,
    // rounded to the nearest whole number: 4 beats with feel 2 give 2.67, 5.33, 10.67 and 21.33,
    // so 3, 5, 11 and 21.
    const Case cases[] = { { 1.0, 0, { 1, 2, 4, 8 } },      { 4.0, 1, { 6, 12, 24, 48 } }, { 4.0, 2, { 3, 5, 11, 21 } },
                           { 64.0, 0, { 64, 128, 256, 512 } }, { 0.01, 0, { 0, 0, 0, 0 } } };
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (chopDivisionCount (c.length, c.feel, i), c.counts[static_cast<size_t> (i)]) << c.length << " " << c.feel << " " << i;
            // A chip can be used only for 2 to 256 slices, the same limits that typed values have.
            // At 64 beats the last chip would need 512 and is disabled.
            EXPECT_EQ (chopDivisionEnabled (c.counts[static_cast<size_t> (i)]),
                       c.counts[static_cast<size_t> (i)] >= 2 && c.counts[static_cast<size_t> (i)] <= 256);
        }

    auto& d = *dialog;
    d.noteLengthBeats = 1.0;
    // the disabled "1/4" does nothing
    int before = previews;
    press (d.divisionChipRects[0].getCentre());
    EXPECT_EQ (previews, before);
    // The active chip is the one whose count equals the Slices value. One beat gives 1, 2, 4 and
    // 8, so 4 slices light chip 2.
    EXPECT_EQ (d.activeDivisionChip(), 2);  // 4 slices already
    press (d.divisionChipRects[3].getCentre());
    EXPECT_EQ (previews, before + 1);
    EXPECT_EQ (d.slicesSlider.getValue(), 8.0);
    EXPECT_EQ (d.slicesValue.getText(), "8");
    EXPECT_EQ (d.activeDivisionChip(), 3);
    press (d.divisionChipRects[2].getCentre());
    EXPECT_EQ (previews, before + 2);
    EXPECT_EQ (d.slicesSlider.getValue(), 4.0);
    EXPECT_EQ (d.activeDivisionChip(), 2);
    expectPatternFromEngine();

    // a feel changes what the chips stand for, not the Slices value
    d.noteLengthBeats = 4.0;
    before = previews;
    press (d.feelChipRects[1].getCentre());
    EXPECT_EQ (d.divisionFeel, 1);
    EXPECT_EQ (d.slicesSlider.getValue(), 4.0);
    EXPECT_EQ (previews, before);
    // With 4 beats and feel 1 the chips stand for 6, 12, 24 and 48. None of them equals the 4
    // slices still set, so no chip is active.
    EXPECT_EQ (d.activeDivisionChip(), -1);
    press (d.divisionChipRects[1].getCentre());
    EXPECT_EQ (d.slicesSlider.getValue(), 12.0);
    EXPECT_EQ (d.activeDivisionChip(), 1);

    // hover follows the mouse over both chip rows
    d.mouseMove (mouseAt (d, d.divisionChipRects[3].getCentre(), {}));
    EXPECT_EQ (d.hoveredDivision, 3);
    EXPECT_EQ (d.hoveredFeel, -1);
    d.mouseMove (mouseAt (d, d.feelChipRects[0].getCentre(), {}));
    EXPECT_EQ (d.hoveredDivision, -1);
    EXPECT_EQ (d.hoveredFeel, 0);
    // A point away from both rows must clear the hover, not leave the last chip marked.
    d.mouseMove (mouseAt (d, { 5.0f, 5.0f }, {}));
    EXPECT_EQ (d.hoveredFeel, -1);

    // painted: the active chip is lit, the others are not
    const auto image = test::paintToImage (d);
    // Reads a pixel 3 in from the bottom-left corner, which shows the chip's fill and not its
    // text.
    const auto at = [&image] (juce::Rectangle<float> r) {
        return image.getPixelAt (static_cast<int> (r.getX()) + 3, static_cast<int> (r.getBottom()) - 3);
    };
    EXPECT_GT (brightness (at (d.divisionChipRects[1])), brightness (at (d.divisionChipRects[0])) + 60);
    EXPECT_GT (brightness (at (d.feelChipRects[1])), brightness (at (d.feelChipRects[2])) + 60);
}

TEST (ChopReadout, FixedDecimals)
{
    EXPECT_EQ (chopReadoutText (4.0, 4, 120.0), "4.00 beats  |  4 slices  |  1.000 beats each  |  500.0 ms at 120.0 BPM");
    // The time comes from the unrounded beat length: 60000 / 90 / 3 = 222.2 ms. Using the
    // displayed 0.333 would give 222.0.
    EXPECT_EQ (chopReadoutText (1.0, 3, 90.0), "1.00 beats  |  3 slices  |  0.333 beats each  |  222.2 ms at 90.0 BPM");
    // The word stays plural even for a single slice.
    EXPECT_EQ (chopReadoutText (2.5, 1, 60.0), "2.50 beats  |  1 slices  |  2.500 beats each  |  2500.0 ms at 60.0 BPM");
}

TEST_P (ChopDialogTest, TypedSlicesAndRate)
{
    auto& d = *dialog;
    struct SlicesCase
    {
        const char* typed;
        int slices;  // 0: refused, the typed text stays
    };
    // Leading blanks are skipped and the digits at the front are used, so "12abc" counts as 12.
    // Values outside 2 to 256 are refused, not moved to the nearest limit.
    const SlicesCase slices[] = { { "300", 0 }, { "1", 0 }, { "12abc", 12 }, { " 7", 7 }, { "-5", 0 }, { "abc", 0 }, { "256", 256 } };
    for (const auto& c : slices)
    {
        d.setSlices (4);
        // Taken after the reset to 4 slices, because that reset may cause a preview of its own.
        const int before = previews;
        // The synchronous notification runs the label's change callback at once, as if the user
        // had finished typing.
        d.slicesValue.setText (c.typed, juce::sendNotificationSync);
        if (c.slices > 0)
        {
            EXPECT_EQ (d.slicesSlider.getValue(), c.slices) << c.typed;
            EXPECT_EQ (d.slicesValue.getText(), juce::String (c.slices));
            EXPECT_EQ (previews, before + 1);
            expectPatternFromEngine();
        }
        else
        {
            EXPECT_EQ (d.slicesSlider.getValue(), 4.0) << c.typed;
            EXPECT_EQ (d.slicesValue.getText(), c.typed);
            EXPECT_EQ (previews, before);
        }
    }

    struct RateCase
    {
        const char* typed;
        double rate;
    };
    // The number is read without its suffix, in either case and with or without a space. 8 is
    // still accepted, while 9 and 0.05 are refused and leave the rate at 1.0.
    const RateCase rates[] = { { "2.5 x", 2.5 }, { "3X", 3.0 }, { "9", 1.0 }, { "0.05", 1.0 }, { "8", 8.0 }, { "x", 1.0 } };
    for (const auto& c : rates)
    {
        d.setRate (1.0);
        d.rateValue.setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (d.chop.rate, c.rate) << c.typed;
        EXPECT_DOUBLE_EQ (d.rateSlider.getValue(), c.rate);
        // Unlike Slices, a refused rate does not leave the typed text standing: after "9" the
        // readout shows "1.0x" again.
        EXPECT_EQ (d.rateValue.getText(), juce::String (c.rate, 1) + "x");
    }
}

TEST_P (ChopDialogTest, TabsButtonsAndCurvesRebuildThePattern)
{
    auto& d = *dialog;
    // the mode tab already chosen still rebuilds
    int before = previews;
    press (d.modeTabRects[0].getCentre().toFloat());
    EXPECT_EQ (previews, before + 1);

    press (d.curveTabRects[2].getCentre().toFloat());
    EXPECT_EQ (d.curveTab, 2);
    EXPECT_TRUE (d.velocityCanvas.isVisible());
    EXPECT_FALSE (d.speedCanvas.isVisible());
    // Changing the curve tab only swaps the visible canvas. The pattern does not depend on the
    // tab, so no preview is sent.
    EXPECT_EQ (previews, before + 1);

    // The speed canvas is hidden at this point, but its curve still shapes the pattern and a
    // change to it must rebuild.
    d.speedCanvas.setPoints ({ CCPoint { 0.0, 1.0 }, CCPoint { 1.0, 0.2 } });
    EXPECT_EQ (previews, before + 2);
    expectPatternFromEngine();
    // Of the five boundaries, index 2 is the middle one. It sits at 0.5 under the initial curve,
    // so a falling curve must move it.
    EXPECT_NE (lastPattern[2], 0.5);

    click (d.followButton);
    EXPECT_FALSE (d.chop.followCurve);
    EXPECT_EQ (previews, before + 3);
    expectPatternFromEngine();

    d.gapSlider.setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (d.gapValue.getText(), "50%");
    EXPECT_DOUBLE_EQ (d.getChopSettings().gap, 0.5);

    // painted: the chosen curve tab and mode tab are lit
    const auto image = test::paintToImage (d);
    const auto at = [&image] (juce::Rectangle<int> r) { return image.getPixelAt (r.getX() + 4, r.getBottom() - 4); };
    EXPECT_GT (brightness (at (d.curveTabRects[2])), brightness (at (d.curveTabRects[0])) + 60);
    EXPECT_GT (brightness (at (d.modeTabRects[0])), brightness (at (d.modeTabRects[1])) + 60);

    int applies = 0, bakes = 0, cancels = 0;
    // Calling an empty std::function would throw, so the dialog has to check its callbacks before
    // using them.
    click (d.saveButton);  // no callbacks yet: nothing
    d.onApply = [&applies] { ++applies; };
    d.onBake = [&bakes] { ++bakes; };
    d.onCancel = [&cancels] { ++cancels; };
    click (d.saveButton);
    click (d.bakeButton);
    click (d.bakeButton);
    click (d.cancelButton);
    EXPECT_EQ (applies, 1);
    // Bake can be pressed repeatedly, and each click calls back once.
    EXPECT_EQ (bakes, 2);
    EXPECT_EQ (cancels, 1);

    // a header press drags; one on the presets button does not
    d.mouseDown (mouseAt (d, { 20.0f, 40.0f }, kLeft));
    EXPECT_TRUE (d.dragging);
    d.mouseUp (mouseAt (d, { 20.0f, 40.0f }, {}));
    EXPECT_FALSE (d.dragging);
}

TEST_P (ChopDialogTest, RhythmListOverUserFiles)
{
    // Written in reverse alphabetical order on purpose for the check below: the list sorts user
    // rhythms by name, so Alpha comes first.
    writeRhythm ("Beta", { { 0.0, 0.5 }, { 1.0, 1.5 } });
    writeRhythm ("Alpha", { { 0.0, 0.25 }, { 2.0, 3.0 } });
    auto& d = *dialog;
    const int builtIns = d.rhythmList.getBuiltInCount();
    click (d.scanButton);
    ASSERT_EQ (d.rhythmList.size(), builtIns + 2);
    EXPECT_EQ (d.rhythmList.getName (builtIns), "Alpha");

    // rows: 30 pixels, the user rows under a 20-pixel header
    auto& list = d.rhythmContent;
    EXPECT_EQ (list.rowTop (1), 30);
    // User rows are shifted by the header: their top is row * 30 + 20, while built-in rows start
    // at row * 30.
    EXPECT_EQ (list.rowTop (builtIns), builtIns * 30 + 20);
    EXPECT_EQ (list.getHeight(), (builtIns + 2) * 30 + 20);
    // Five pixels below the last built-in row is inside the 20-pixel header, which belongs to no
    // row.
    EXPECT_EQ (list.rowAt (builtIns * 30 + 5), -1);
    list.mouseMove (mouseAt (list, { 40.0f, 45.0f }, {}));
    EXPECT_EQ (list.hoveredRow, 1);
    list.mouseExit (mouseAt (list, { 40.0f, 45.0f }, {}));
    EXPECT_EQ (list.hoveredRow, -1);

    // a row pressed in slice mode switches to rhythm mode
    int before = previews;
    list.mouseDown (mouseAt (list, { 40.0f, static_cast<float> (list.rowTop (builtIns + 1) + 15) }, kLeft));
    EXPECT_EQ (d.chop.mode, 1);
    EXPECT_EQ (d.chop.selectedRhythm, builtIns + 1);
    EXPECT_EQ (d.getSelectedRhythmName(), "Beta");
    // The press changes both the mode and the rhythm, yet must deliver one preview, not one for
    // each change.
    EXPECT_EQ (previews, before + 1);
    expectPatternFromEngine();
    EXPECT_EQ (d.getHeight(), expectedHeight (1));

    // Scan keeps the rhythm by name once Alpha is gone
    getChopRhythmsFolder().getChildFile ("Alpha.mid").deleteFile();
    before = previews;
    click (d.scanButton);
    EXPECT_EQ (d.getSelectedRhythmName(), "Beta");
    // Without Alpha, Beta moves up from builtIns + 1 to builtIns. The stored index must follow the
    // name, or it would point past the end of the list.
    EXPECT_EQ (d.chop.selectedRhythm, builtIns);
    EXPECT_EQ (previews, before + 1);
    expectPatternFromEngine();
    d.refreshRhythmList();
    EXPECT_EQ (d.getSelectedRhythmName(), "Beta");

    // the selected row is painted in the accent
    list.setSize (list.getWidth(), list.getHeight());
    const auto image = test::paintToImage (list);
    const int y = list.rowTop (builtIns) + 3;
    EXPECT_GT (brightness (image.getPixelAt (5, y)), brightness (image.getPixelAt (5, list.rowTop (0) + 3)) + 20);

    // the rate rebuilds the rhythm pattern
    d.rateSlider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (d.rateValue.getText(), "2.0x");
    expectPatternFromEngine();

    // clicks where the chips were do nothing in rhythm mode
    before = previews;
    const auto slices = d.slicesSlider.getValue();
    // At scale 1 this is (112, 135), over the first division chip in slice mode, whose row starts
    // at x = 104.
    press ({ static_cast<float> (units (12)) + 100.0f * s(), static_cast<float> (units (130)) + 5.0f * s() });
    EXPECT_EQ (d.slicesSlider.getValue(), slices);

    click (d.openButton);
    ASSERT_EQ (prompts.revealed.size(), 1u);
    // The fake prompts record the folder instead of opening a file browser.
    EXPECT_EQ (prompts.revealed[0], getChopRhythmsFolder());
    EXPECT_TRUE (getChopRhythmsFolder().isDirectory());
}

TEST_P (ChopDialogTest, PresetsSaveAndLoadThroughTheLibrary)
{
    auto& d = *dialog;
    d.setSlices (12);
    d.setGap (0.3);
    click (d.presetSaveButton);
    ASSERT_EQ (prompts.choosers.size(), 1u);
    EXPECT_EQ (prompts.choosers[0].request.title, "Save Chop Preset");
    const auto file = getChopPresetsFolder().getChildFile ("Twelve.tqchop");
    // The name is chosen without an extension, and the save flow has to add .tqchop. The save
    // happens only here, when the fake chooser is answered.
    prompts.choose (getChopPresetsFolder().getChildFile ("Twelve"));
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (d.presetName, "Twelve");
    // Parsed from the file itself, so this proves that the value was written and not just kept in
    // the dialog.
    EXPECT_EQ (parseChopPreset (file.loadFileAsString())->slices, 12);

    const auto files = listChopPresets (getChopPresetsFolder());
    const auto menu = d.presetsMenu (files);
    ASSERT_FALSE (menu.empty());
    EXPECT_EQ (menu[0].text, "Twelve");
    EXPECT_TRUE (menu[0].ticked);

    // load it back after changing everything
    d.setSlices (5);
    // Slices, gap, mode and preset name are all changed first, so that each check after loading
    // shows a restored value and not one that was still there.
    d.setGap (0.0);
    d.setMode (1);
    d.setPresetName ({});
    // The menu is never opened in this test, so its flag is set by hand to show that handling the
    // result clears it.
    d.presetsMenuOpen = true;
    const int before = previews;
    // Result 1 selects the first file, since JUCE menus return 0 when nothing is chosen. The same
    // file list that built the menu must be passed, or the number could mean another preset.
    d.onPresetMenuResult (1, files);
    EXPECT_FALSE (d.presetsMenuOpen);
    EXPECT_EQ (d.slicesSlider.getValue(), 12.0);
    EXPECT_EQ (d.gapValue.getText(), "30%");
    EXPECT_EQ (d.chop.mode, 0);
    EXPECT_EQ (d.presetName, "Twelve");
    EXPECT_EQ (d.getHeight(), expectedHeight (0));
    // Loading sets several controls at once but must report a single preview with the finished
    // state.
    EXPECT_EQ (previews, before + 1);
    expectPatternFromEngine();

    // The folder entry has an id of its own, which must not be taken for the position of a preset.
    d.onPresetMenuResult (chopPresetOpenFolderId, files);
    ASSERT_EQ (prompts.revealed.size(), 1u);
    EXPECT_EQ (prompts.revealed[0], getChopPresetsFolder());
}

// The literal heights of 438 and 484 are checked at 100 alone; the other scales rely on the
// formula in expectedHeight.
INSTANTIATE_TEST_SUITE_P (UiScales, ChopDialogTest, ::testing::Values (100, 150, 200));

} // namespace
} // namespace tq
