// The export modal: each tab painted under two skins and two UI scales with its rectangles
// checked, and synthetic presses, drags and moves through the modal's steps.

#include "pianoroll/core/RollSkinScaleFixture.h"

#include "app/UiStyle.h"
#include "files/MidiExportFile.h"
#include "pianoroll/modals/RollExportModal.h"
#include "pianoroll/modals/RollExportZoom.h"

namespace tq::test
{
namespace
{

// Paints the export modal into an off-screen image, checks its pixels and the control rectangles
// the paint records, and then uses those rectangles as targets for presses. A recorded rectangle
// holds for the format, tab and scroll of the last paint, so tests repaint after changing one of
// these. Expected positions are written in the panel's design units and turned into roll pixels by
// exportModalShownArea. The press fixture extends the paint fixture with callbacks that only
// record, and both put the shared AppSettings back in TearDown.
class ExportModalPaint : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedFormat = s.exportMidiFormat;
        savedRange = s.exportMidiRange;
        roll->exportModalOpen = true;
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.exportMidiFormat = savedFormat;
        s.exportMidiRange = savedRange;
        RollSkinScaleTest::TearDown();
    }

    // The image starts transparent and receives only this paint slot, so alpha outside the panel
    // is the modal's own dimming. The software image type keeps the pixels in memory for
    // getPixelAt. As a side effect each call refreshes exportModal.controls.
    juce::Image paintModal()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::exportModal](g);
        return image;
    }

    int savedFormat = -1, savedRange = 0;
};

TEST_P (ExportModalPaint, EachTabDrawsItsPanelAndRecordsOnlyMidiControls)
{
    auto& s = AppSettings::getInstance();
    // Format 3 shows the bend range and the check boxes, format 0 hides them; the tests at the end
    // of the loop depend on this pair.
    for (const int format : { 3, 0 })
    {
        s.exportMidiFormat = format;
        for (const int tab : { kExportTabMidi, kExportTabAudio, kExportTabSketch })
        {
            roll->exportModalTab = tab;
            roll->exportModal.controls.fill ({ 1.0f, 1.0f, 5.0f, 5.0f });  // stale rectangles are cleared
            const auto image = paintModal();
            // Laid out in design units at the 100 % sizes, zoomed onto the roll where its band
            // shows them. This roll holds the one-column box at 100 %; at 200 % it is too narrow
            // for either box at the scale: the one-column box, as wide as the roll holds it (the
            // two-column one would be drawn far smaller), with its rows scrolling.
            const auto panel = exportModalDesignBounds (*roll);
            const auto l = exportModalLayout (*roll);
            const bool two = false;
            const float z = exportModalZoom (*roll);
            const auto onRoll = [this] (juce::Rectangle<float> r) { return exportModalShownArea (*roll, r); };
            ASSERT_EQ (l.twoColumns, two);
            EXPECT_EQ (panel.getWidth(), two ? 756.0f : 520.0f);
            EXPECT_EQ (panel.getHeight(), two ? 290.0f : 560.0f);
            if (GetParam().scalePercent > 100)
            {
                // The box keeps 16 pixels of the roll's width free. A roll 800 pixels wide, for
                // example, would give 784 / 520, a zoom of about 1.51 instead of the 2.0 the scale
                // asks for.
                EXPECT_NEAR (z, static_cast<float> (roll->getWidth() - 16) / 520.0f, 0.01f) << "as wide as the roll holds";
                EXPECT_GT (exportModalMaxScroll (*roll), 0.0f) << "too low for the whole box: its rows scroll";
            }
            // One pixel of tolerance covers the rounding of the bounds and of the halved width to
            // integers.
            EXPECT_NEAR (roll->getExportModalBounds().getCentreX(), roll->getWidth() / 2, 1);
            // The panel may be shrunk to fit the roll but is never drawn larger than the UI scale.
            EXPECT_LE (z, roll->uiScale());

            // Dimmed outside the panel, the panel's own colour inside.
            const auto outside = image.getPixelAt (5, 5);
            // The centred box leaves about 8 pixels at each side even at its widest, so (5, 5) is
            // outside it. 0xBB is 187 of 255, a cover of about 73 %.
            EXPECT_NEAR (outside.getAlpha(), 0xBB, 2);
            const auto inside = onRoll ({ panel.getX() + 260.0f, panel.getY() + 86.0f, 1.0f, 1.0f }).getPosition().toInt();
            EXPECT_EQ (image.getPixelAt (inside.x, inside.y).getAlpha(), 0xFF);

            // A reference, not a copy: the repaints further down change what it shows.
            const auto& c = roll->exportModal.controls;
            if (tab != kExportTabMidi)
            {
                // The paint has to empty the 5 by 5 rectangles planted above; left in place, they
                // would be MIDI controls on a tab that doesn't show them.
                for (const auto& r : c)
                    EXPECT_TRUE (r.isEmpty()) << "tab " << tab;
                continue;
            }
            // In one column both x values are the same 20-unit inset, and the width is 520 - 2 *
            // 20 = 480.
            const float x0 = panel.getX() + 20.0f, x1 = panel.getX() + (two ? 386.0f : 20.0f), w = two ? 350.0f : 480.0f;
            EXPECT_EQ (c[kExportFormatRow0], onRoll ({ x0, panel.getY() + 106.0f, w, 24.0f }));
            // Format rows are 24 units high and follow each other without a gap, so the fifth
            // starts 4 * 24 = 96 below the first.
            EXPECT_EQ (c[kExportFormatRow0 + 4].getY(), onRoll ({ x0, panel.getY() + 106.0f + 96.0f, 1.0f, 1.0f }).getY());
            // Two columns: the range chips in the row of their label, beside the formats.
            EXPECT_EQ (c[kExportRangeChip0 + 3], two ? onRoll ({ x1 + 52.0f + 186.0f, panel.getY() + 84.0f, 58.0f, 22.0f })
                                                     : onRoll ({ x0 + 6.0f + 288.0f, panel.getY() + 254.0f, 92.0f, 22.0f }));
            // Measured from the panel's bottom edge, as are the two buttons below; these don't
            // depend on how many rows the format shows.
            EXPECT_EQ (c[kExportDragArea], onRoll ({ x0, panel.getBottom() - (two ? 46.0f : 98.0f), w, 38.0f }));
            // These rectangles are reached by a different order of float operations than the
            // expected ones, so they are compared within 0.01 and not for equality.
            const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b) {
                return std::abs (a.getX() - b.getX()) < 0.01f && std::abs (a.getY() - b.getY()) < 0.01f
                       && std::abs (a.getWidth() - b.getWidth()) < 0.01f && std::abs (a.getHeight() - b.getHeight()) < 0.01f;
            };
            EXPECT_TRUE (near (c[kExportToFile], onRoll ({ panel.getRight() - 150.0f, panel.getBottom() - 40.0f, 130.0f, 32.0f })))
                << c[kExportToFile].toString();
            EXPECT_TRUE (near (c[kExportCancel], onRoll ({ x1, panel.getBottom() - 40.0f, 130.0f, 32.0f }))) << c[kExportCancel].toString();
            // "Notes only" hides the bend range and the check boxes (looked for at every scroll
            // of the rows where they scroll).
            const auto shownAtSomeScroll = [&] (int control) {
                bool seen = false;
                // Steps through the scroll range 2 units at a time. The bound lies 2 beyond the
                // maximum and the value is clamped, so the end itself is tried: a maximum of 5
                // gives 0, 2, 4 and 5. A maximum of 0 still gives one paint. The search leaves the
                // scroll where it stopped.
                for (float at = 0.0f; at < exportModalMaxScroll (*roll) + 2.0f && ! seen; at += 2.0f)
                {
                    roll->exportModal.scroll = std::min (at, exportModalMaxScroll (*roll));
                    paintModal();
                    seen = ! c[static_cast<size_t> (control)].isEmpty();
                }
                return seen;
            };
            EXPECT_EQ (! shownAtSomeScroll (kExportBendMinus), format == 0);
            EXPECT_EQ (! shownAtSomeScroll (kExportCheckPressure + 3), format == 0);
            if (format == 3)
            {
                // The search above ended at some other scroll, so the amount below is applied from
                // a known start.
                roll->exportModal.scroll = 0.0f;
                // Asks for 318 - 120 = 198 units, to bring the check box well inside the visible
                // rows. The expected rectangle goes through onRoll, so it follows the scroll
                // actually reached.
                scrollExportModal (*roll, 318.0f - 120.0f);
                paintModal();
                EXPECT_TRUE (near (c[kExportCheckPressure], onRoll ({ x1 + 6.0f, panel.getY() + (two ? 142.0f : 318.0f), 234.0f, 16.0f })))
                    << c[kExportCheckPressure].toString();
            }
            // The image was painted before the rows were scrolled; the recorded row must be back
            // at that position, or the pixel read below would belong to another row. It also gives
            // the next tab a fresh start.
            roll->exportModal.scroll = 0.0f;
            paintModal();

            // The selected format's radio dot is filled with the accent.
            const auto row = c[kExportFormatRow0 + format];
            // The row is already in roll pixels, so only the offset is zoomed: 12 units in and 12
            // down, the middle of a 24-unit row.
            const auto dot = image.getPixelAt (static_cast<int> (row.getX() + 12.0f * z), static_cast<int> (row.getY() + 12.0f * z));
            EXPECT_EQ (dot.withAlpha (1.0f), getTheme().getAccentColour().withAlpha (1.0f)) << "format " << format;
        }
    }
}

// Pixels in a band that differ from the band's right end (the panel behind the text).
int inkIn (const juce::Image& image, juce::Rectangle<int> band)
{
    // The sample lies two pixels right of the band, so a caller must choose a band with bare panel
    // there; over text the count would mean nothing.
    const auto background = image.getPixelAt (band.getRight() + 2, band.getCentreY());
    int ink = 0;
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Brightness runs from 0 to 1; the 0.15 margin keeps faint smoothing at the edges of
            // letters from counting as ink.
            if (std::abs (c.getBrightness() - background.getBrightness()) > 0.15f)
                ++ink;
        }
    return ink;
}

TEST_P (ExportModalPaint, LongLabelsAreDrawnWhole)
{
    // A text cut short ends in an ellipsis well before its last letters: the few pixels before
    // where the whole text would end stay blank.
    // In design units: the texts at their 100 % size (a size divided by the scale, which the
    // font factory multiplies back), zoomed onto the roll with the whole panel.
    const auto endsWhole = [this] (const juce::Image& image, const juce::String& text, float size, float x, float top)
    {
        // At 200 % a size of 11 is passed on as 5.5 and made 11 again by the factory, so the width
        // is measured in design units and only then zoomed.
        const float z = exportModalZoom (*roll), s = roll->uiScale();
        const float end = (x + makeSairaRegularFont (size / s).getStringWidthFloat (text)) * z;
        // The band covers the 7 pixels from end - 8 up to end - 1, and inkIn takes its background
        // at end + 1, just past the last letter. More than 4 inked pixels mean that the text
        // reaches its full width.
        return inkIn (image, { static_cast<int> (std::floor (end)) - 8, static_cast<int> (top * z) + 2, 7, static_cast<int> (12.0f * z) })
               > 4;
    };
    auto& s = AppSettings::getInstance();
    roll->updateHeaderLayout();
    s.exportMidiFormat = 3;
    roll->exportModalTab = kExportTabMidi;
    auto image = paintModal();
    auto panel = exportModalDesignBounds (*roll);
    const float x0 = panel.getX() + 20.0f;
    // Divided by the zoom because the recorded rectangle is in roll pixels, while endsWhole takes
    // design units and multiplies them again.
    const float lastCheck = roll->exportModal.controls[kExportCheckPressure + 3].getY() / exportModalZoom (*roll);
    const float x1 = panel.getX() + exportModalLayout (*roll).x1;  // the options' column
    EXPECT_TRUE (endsWhole (image, "One track per channel (FL, Logic and Reaper split these)", 11.0f, x1 + 26.0f, lastCheck));

    roll->exportModalTab = kExportTabAudio;
    image = paintModal();
    // Read again after the tab change. Without a synth the offset from the panel's top adds up to
    // 84 + 28 + 28 + 52 + 8 = 200 units, with one to 148.
    panel = exportModalDesignBounds (*roll);
    // The note sits under the intro line (and under the amber box when no synth is loaded).
    const float top = panel.getY() + 84.0f + 28.0f + 28.0f + (roll->canExportAudio() ? 0.0f : 52.0f) + 8.0f;
    EXPECT_TRUE (endsWhole (image, "Format, bit depth and sample rate are chosen after Export Audio.", 10.0f, x0 + 8.0f, top));
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, ExportModalPaint, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

// Drives the modal as a user would: scroll a control into view, press its centre, release,
// repaint. The callbacks count calls instead of exporting, and each test starts from format 3 and
// range "all" with one paint done, so the rectangles are filled before the first press.
class ExportModalPress : public ExportModalPaint
{
protected:
    void SetUp() override
    {
        ExportModalPaint::SetUp();
        auto& s = AppSettings::getInstance();
        savedBend = s.exportBendRange;
        savedPressure = s.exportIncludePressure;
        roll->onExportMidi = [this] (int mode) { exportedModes.push_back (mode); };
        roll->onExportAudio = [this] { ++audioCalls; };
        roll->onSaveSketchAs = [this] { ++saveCalls; };
        s.exportMidiFormat = 3;
        s.exportMidiRange = kExportAll;
        paintModal();
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.exportBendRange = savedBend;
        s.exportIncludePressure = savedPressure;
        ExportModalPaint::TearDown();
    }

    // The rows scrolled to where the control shows tallest (whole where it can), as the wheel
    // over the box would leave them.
    void bringIntoView (int control)
    {
        // Rows that are partly scrolled out record a shorter rectangle, so the tallest one found
        // marks the best scroll.
        const float most = exportModalMaxScroll (*roll);
        float best = 0.0f, tallest = -1.0f;
        for (float at = 0.0f; at < most + 2.0f; at += 2.0f)
        {
            roll->exportModal.scroll = std::min (at, most);
            paintModal();
            // Starting from -1 lets even an empty rectangle set a result. The 0.01 margin ignores
            // rounding and keeps the smallest scroll among equal heights.
            if (const float h = roll->exportModal.controls[static_cast<size_t> (control)].getHeight(); h > tallest + 0.01f)
            {
                tallest = h;
                best = std::min (at, most);
            }
        }
        roll->exportModal.scroll = best;
        // The loop's last paint was at the maximum scroll; without this one the rectangles would
        // not match the chosen position.
        paintModal();
    }
    void press (int control)
    {
        bringIntoView (control);
        pressAt (roll->exportModal.controls[static_cast<size_t> (control)].getCentre());
    }
    void pressAt (juce::Point<float> p)
    {
        // The modal also takes a press that misses the panel, so this holds for the closing press
        // at (2, 2) as well.
        EXPECT_TRUE (roll->exportModalPress (p));
        roll->exportModalRelease();
        // A press may have closed the modal, in which case there is nothing to lay out again.
        if (roll->exportModalOpen)
            paintModal();
    }

    std::vector<int> exportedModes;
    int audioCalls = 0, saveCalls = 0;
    int savedBend = 48;
    bool savedPressure = true;
};

TEST_P (ExportModalPress, ControlsChangeSettingsAndCallBack)
{
    auto& s = AppSettings::getInstance();
    press (kExportFormatRow0 + 1);
    EXPECT_EQ (s.exportMidiFormat, 1);
    EXPECT_TRUE (roll->exportModal.controls[kExportBendMinus].isEmpty()) << "the lower rows vanish with the mode";
    const auto design = exportModalDesignBounds (*roll);
    const float pressureY = exportModalLayout (*roll).twoColumns ? 142.0f : 318.0f;
    scrollExportModal (*roll, pressureY - 120.0f);
    paintModal();
    // The hidden check box has no rectangle to aim at, so its old place is worked out from the
    // layout: the 2 by 2 square starts 7 below the row's top, which puts its centre 8 down, the
    // middle of a 16-unit box.
    const auto wherePressureWas = exportModalShownArea (*roll, { design.getX() + exportModalLayout (*roll).x1 + 100.0f,
                                                                 design.getY() + pressureY + 7.0f, 2.0f, 2.0f }).getCentre();
    // Outside the panel the press would close the modal, and the unchanged setting would prove
    // nothing about the hidden row.
    ASSERT_TRUE (roll->getExportModalBounds().toFloat().contains (wherePressureWas));
    pressAt (wherePressureWas);
    EXPECT_EQ (s.exportIncludePressure, savedPressure) << "a hidden check box cannot be hit";

    // Back to format 3, since the check boxes and bend buttons pressed next don't exist in format
    // 1.
    press (kExportFormatRow0 + 3);
    const bool pressure = s.exportIncludePressure;
    press (kExportCheckPressure);
    EXPECT_EQ (s.exportIncludePressure, ! pressure);

    struct Bend
    {
        int from, control, to;
    };
    // The bend range stops at 1 and 96: minus at 1 and plus at 96 leave it alone, while 48 goes up
    // by one.
    for (const auto& b : { Bend { 1, kExportBendMinus, 1 }, Bend { 96, kExportBendPlus, 96 }, Bend { 48, kExportBendPlus, 49 } })
    {
        s.exportBendRange = b.from;
        press (b.control);
        EXPECT_EQ (s.exportBendRange, b.to) << b.from;
    }

    // No selection: the chip keeps the stored range and shows the hint.
    press (kExportRangeChip0 + kExportSelection);
    EXPECT_EQ (s.exportMidiRange, kExportAll);
    EXPECT_EQ (roll->hintText, "Select some notes first");

    press (kExportToFile);
    EXPECT_FALSE (roll->exportModalOpen);
    // Comparing the whole list also shows that no earlier press in this test exported anything.
    EXPECT_EQ (exportedModes, std::vector<int> { 3 });
}

TEST_P (ExportModalPress, TabsCloseAndOtherTabs)
{
    // Points in the panel's design units, pressed where the zoom (and the scroll) shows them.
    const auto panel = exportModalDesignBounds (*roll);
    // The mapping takes rectangles, so the point is wrapped in a small square and the centre of
    // the result is pressed.
    const auto pressAtDesign = [this] (juce::Point<float> p) {
        pressAt (exportModalShownArea (*roll, juce::Rectangle<float> (2.0f, 2.0f).withCentre (p)).getCentre());
    };
    // Tabs are spaced 106 units apart from an inset of 16, and 50 more lands inside one: 172 hits
    // the second tab and, with 212 for 106, 278 the third.
    pressAtDesign ({ panel.getX() + 16.0f + 106.0f + 50.0f, panel.getY() + 58.0f });
    EXPECT_EQ (roll->exportModalTab, kExportTabAudio);
    const auto audioPanel = exportModalDesignBounds (*roll);
    const auto l = exportModalLayout (*roll);
    // Layout rectangles are relative to the panel, so its position is added. The same point serves
    // the main button of the audio and the sketch tab.
    const auto mainButton = l.main.getCentre() + audioPanel.getPosition();
    pressAtDesign (mainButton);
    EXPECT_TRUE (roll->exportModalOpen) << "no synth: nothing happens";
    EXPECT_EQ (audioCalls, 0);
    // With rendering available, the press that did nothing before now closes the modal and calls
    // back once.
    roll->exportModal.canRenderAudio = [] { return true; };
    pressAtDesign (mainButton);
    EXPECT_FALSE (roll->exportModalOpen);
    EXPECT_EQ (audioCalls, 1);

    roll->exportModalOpen = true;
    pressAtDesign ({ audioPanel.getX() + 16.0f + 212.0f + 50.0f, audioPanel.getY() + 58.0f });
    EXPECT_EQ (roll->exportModalTab, kExportTabSketch);
    pressAtDesign (mainButton);
    EXPECT_EQ (saveCalls, 1);
    EXPECT_FALSE (roll->exportModalOpen);

    roll->exportModalOpen = true;
    pressAt ({ 2.0f, 2.0f });
    EXPECT_FALSE (roll->exportModalOpen) << "a press outside closes";
    EXPECT_EQ (roll->exportModalTab, kExportTabSketch) << "closing keeps the tab";

    roll->exportModalOpen = true;
    pressAtDesign (l.closeGlyph.getCentre() + audioPanel.getPosition());
    EXPECT_FALSE (roll->exportModalOpen) << "the close glyph";
}

TEST_P (ExportModalPress, DragPastFivePixelsBuildsTheFileOnce)
{
    roll->getSequence()->addNoteCopy ([] { NoteData n; n.start = 0.0; n.len = 1.0; return n; }());
    // Uses the real builder, so the drag must end in a file that exists on disk.
    roll->inputHooks.buildMidiExportFile = [this] (const MidiExportRequest& r) { return buildRollExportFile (*roll, r); };
    std::vector<juce::File> dragged;
    // Takes the place of the system's drag and drop and records each file offered.
    roll->exportModal.startExternalDrag = [&] (const juce::File& f) { dragged.push_back (f); };

    bringIntoView (kExportDragArea);
    // A copy, because later paints rewrite the controls while this point is still needed.
    const auto area = roll->exportModal.controls[kExportDragArea];
    ASSERT_TRUE (roll->exportModalPress (area.getCentre()));
    // The distance is the root of 3 * 3 + 4 * 4, which is 5; the drag starts only beyond that, so
    // 5 doesn't count and the 6 of the next move does.
    roll->exportModalDrag (area.getCentre().translated (3.0f, 4.0f));  // exactly 5 px
    EXPECT_TRUE (dragged.empty());
    roll->exportModalDrag (area.getCentre().translated (6.0f, 0.0f));
    // Further moves of the same press must neither build a second file nor start a second drag.
    roll->exportModalDrag (area.getCentre().translated (30.0f, 0.0f));
    ASSERT_EQ (dragged.size(), 1u);
    EXPECT_TRUE (dragged[0].existsAsFile());
    EXPECT_TRUE (dragged[0].getFileName().startsWith ("Tonquill_export_"));
    roll->exportModalRelease();

    // A press elsewhere never starts a drag.
    bringIntoView (kExportFormatRow0);
    ASSERT_TRUE (roll->exportModalPress (roll->exportModal.controls[kExportFormatRow0].getCentre()));
    ASSERT_TRUE (roll->exportModalOpen);
    // The pointer ends over the drag area and far beyond 5 pixels, yet nothing starts: where the
    // press began decides.
    roll->exportModalDrag (area.getCentre());
    EXPECT_EQ (dragged.size(), 1u);
}

TEST_P (ExportModalPress, HoverOverTheDragArea)
{
    bringIntoView (kExportDragArea);
    const auto area = roll->exportModal.controls[kExportDragArea];
    roll->exportModalMove (area.getCentre());
    EXPECT_TRUE (roll->exportModal.dragHover);
    EXPECT_EQ (roll->exportModalCursorAt (area.getCentre()), kExportCursorDrag);
    EXPECT_EQ (roll->exportModalCursorAt (roll->exportModal.controls[kExportCancel].getCentre()), kExportCursorPointing);
    EXPECT_EQ (roll->exportModalCursorAt ({ 2.0f, 2.0f }), kExportCursorNormal);
    const auto hovered = paintModal();
    // the hovered area is the panel tinted with the accent at 15 %
    const auto expected = getTheme().getShadedBackground().overlaidWith (getTheme().getAccentColour().withAlpha (0.15f));
    const auto fill = hovered.getPixelAt (static_cast<int> (area.getX() + 4.0f), static_cast<int> (area.getCentreY()));
    // The area is 38 units high, so 200 pixels up from its centre is outside it at both scales.
    roll->exportModalMove (area.getCentre().translated (0.0f, -200.0f));
    EXPECT_FALSE (roll->exportModal.dragHover);
    const auto plain = paintModal().getPixelAt (static_cast<int> (area.getX() + 4.0f), static_cast<int> (area.getCentreY()));
    auto distance = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };
    // The sum over three channels allows about 2 steps of rounding in each.
    EXPECT_LE (distance (fill, expected), 6);
    // Guards against a theme whose tint is so close to the plain colour that the distance alone
    // would pass without any hover drawing.
    EXPECT_NE (fill, plain);
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, ExportModalPress, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
