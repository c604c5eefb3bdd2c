// The note design picker painted into an image and driven by presses at its drawn rectangles:
// brush and note mode, the Colour, Style and Expression tabs, the default-design veil, saved
// designs and gradients, and the undo steps each gesture takes.

#include "pianoroll/modals/settings/SettingsModalFixture.h"

#include "pianoroll/design/RollColourPicker.h"
#include "app/UiStyle.h"

namespace tq::test
{
namespace
{

// Two selected notes, one of them focused, let the tests check that an edit made through the
// focused note also reaches the rest of the selection. Presses use rectangles from the last paint,
// so a test that changes the picker's state directly paints again before it presses.
class ColourPickerTest : public SettingsModalTest
{
protected:
    void SetUp() override
    {
        SettingsModalTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedBrush = s.brushColour;
        savedRecent = s.brushRecentColours;
        // A brush colour of 0 makes brush mode open on the skin's own note colour, and the tests
        // depend on that start.
        s.brushColour = 0;
        s.brushRecentColours.clear();
        note = addNote (60, 1.0, 1.0);
        other = addNote (62, 2.0, 1.0);
        // Both are selected before any picker opens; note is the one the picker is opened for.
        roll->selectedNoteIds = { note, other };
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.brushColour = savedBrush;
        s.brushRecentColours = savedRecent;
        SettingsModalTest::TearDown();
    }

    RollColourPicker& picker() { return *roll->colourPickerFeature; }
    // A reference to the live rectangles: a later paint can change what it refers to, so a place
    // needed across paints must be copied.
    const RollColourPickerHits& hits() { return picker().hits; }

    // Note mode on the focused note, as "Change Design..." opens it.
    void openNote (int tab = kPickerTabColour)
    {
        roll->commandHooks.openNoteColourPicker (roll->getNoteColourPickerStart (note));
        // The tab is set directly instead of by a press, and the paint that follows gives that
        // tab's controls their rectangles.
        picker().tab = tab;
        paint();
    }
    juce::Image paint() { return paintSlot (PaintSlot::colorPicker); }
    // A full click, followed by a paint so that the next press finds the controls where they are
    // now. An empty rectangle means the control is not shown; the ASSERT then leaves this helper
    // only, not the test.
    void press (const juce::Rectangle<float>& r, int mods = kLeft)
    {
        ASSERT_FALSE (r.isEmpty());
        pressAt (r.getCentre(), mods);
        releaseAt (r.getCentre());
        paint();
    }
    void pressAtX (const juce::Rectangle<float>& r, float fraction, int mods = kLeft)
    {
        ASSERT_FALSE (r.isEmpty());
        // A fraction of the width at half height: 0.5 on a track from 100 to 300 presses at 200.
        const juce::Point<float> at (r.getX() + r.getWidth() * fraction, r.getCentreY());
        pressAt (at, mods);
        releaseAt (at);
        paint();
    }

    // Scrolls the content until the control is inside its visible part; returns its place.
    template <typename Get>
    juce::Rectangle<float> reveal (Get get)
    {
        paint();
        const auto r = get();
        const auto content = hits().content;
        // A larger offset moves the content up. With the visible part ending at 500 and a control
        // at 530, the offset grows by 32, which leaves the control 2 pixels inside.
        auto& scroll = roll->hover.scrolls.colourPickerScroll;
        if (r.getBottom() > content.getBottom())
            scroll += r.getBottom() - content.getBottom() + 2.0f;
        else if (r.getY() < content.getY())
            scroll -= content.getY() - r.getY() + 2.0f;
        paint();
        // Asked again, because the scroll has moved the control since the first call.
        return get();
    }
    template <typename Get>
    void pressShown (Get get, int mods = kLeft)
    {
        // Takes a function instead of a rectangle, since a rectangle read before the scroll would
        // point at the old place.
        press (reveal (get), mods);
    }
    // Reddish: the hue strip's top and the square's top right at hue 0.
    static bool reddish (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 70 && c.getBlue() < 50; }

    Argb savedBrush = 0;
    std::vector<Argb> savedRecent;
    int note = -1, other = -1;
};

} // namespace

// Samples pixels at places whose colour follows from hue, saturation and value alone, so the same
// checks hold at both scales and in both modes.
TEST_F (ColourPickerTest, PaintsTheColourAreaAndLitButtonsAtEachScaleAndMode)
{
    for (const int scale : { 100, 200 })
        for (const bool brush : { true, false })
        {
            SCOPED_TRACE (juce::String (scale) + (brush ? " brush" : " note"));
            setScale (scale);
            if (brush)
                roll->commandHooks.openBrushColourPicker();
            else
            {
                openNote();
                // With the default design on, the veil would dim the pixels sampled below.
                roll->autoColor = false;
            }
            // Hue 0 is red, which makes the full-saturation corner predictable whatever colour the
            // picker opened on.
            picker().hue = 0.0f;
            auto image = paint();
            const auto sq = hits().square;
            ASSERT_FALSE (sq.isEmpty());
            // The square is 140 wide at scale 100 unless 40% of the panel's inner width is less.
            // The two meet at a panel of 386, as 0.4 * (386 - 36) = 140; a narrower panel shrinks
            // the square.
            EXPECT_NEAR (sq.getWidth(), std::min (140.0f * scale / 100.0f, 0.4f * (hits().panel.getWidth() - 36.0f * scale / 100.0f)), 0.5f);
            // 4 pixels inside the outlined corners
            EXPECT_TRUE (near (at (image, sq.getTopLeft() + juce::Point<float> (4.0f, 4.0f)), juce::Colours::white, 20)) << "saturation 0, value 1";
            EXPECT_TRUE (reddish (at (image, { sq.getRight() - 4.0f, sq.getY() + 4.0f }))) << "full saturation";
            EXPECT_LT (at (image, { sq.getCentreX(), sq.getBottom() - 4.0f }).getBrightness(), 0.1f) << "value 0";
            EXPECT_TRUE (reddish (at (image, { hits().hue.getCentreX(), hits().hue.getY() + 3.0f })));
            // A third of the way down is hue 120 degrees, which is green.
            EXPECT_GT (at (image, { hits().hue.getCentreX(), hits().hue.getY() + hits().hue.getHeight() / 3.0f }).getGreen(), 200)
                << "green a third down the hue strip";
            // Apply is lit in the accent, Cancel is not.
            const auto accent = getTheme().getAccentColour();
            const auto litPixel = at (image, { hits().apply.getX() + 6.0f, hits().apply.getCentreY() });
            const auto unlitPixel = at (image, { hits().cancel.getX() + 6.0f, hits().cancel.getCentreY() });
            // A grey accent has no meaningful hue, so hue and saturation are compared only for an
            // accent with some colour in it.
            if (accent.getSaturation() > 0.3f)
            {
                EXPECT_GT (litPixel.getSaturation(), 0.3f);
                EXPECT_NEAR (litPixel.getHue(), accent.getHue(), 0.05f);
            }
            EXPECT_LT (unlitPixel.getBrightness(), 0.3f);
            EXPECT_GT (litPixel.getBrightness(), 0.3f);
            // An empty rectangle is how a control that is not shown appears in the hits, so it
            // must be empty exactly in brush mode.
            EXPECT_EQ (hits().tabs[0].isEmpty(), brush) << "tabs only in note mode";
            EXPECT_EQ (hits().useDefault.isEmpty(), brush);
            roll->colourPickerFeature->closeColourPicker();
        }
}

TEST_F (ColourPickerTest, EveryTabPaintsItsControlsAndTheDefaultVeilCoversThem)
{
    for (const int scale : { 100, 200 })
    {
        setScale (scale);
        openNote();
        roll->autoColor = false;
        auto clear = paint();
        // This corner is white at any hue when nothing covers it, so a drop in its brightness can
        // only come from the veil.
        const auto corner = hits().square.getTopLeft() + juce::Point<float> (4.0f, 4.0f);
        EXPECT_TRUE (near (at (clear, corner), juce::Colours::white, 20));
        roll->autoColor = true;
        auto veiled = paint();
        EXPECT_LT (at (veiled, corner).getBrightness(), 0.6f) << "the veil dims the colour area";
        roll->autoColor = false;
        for (const int tab : { kPickerTabColour, kPickerTabStyle, kPickerTabExpression })
        {
            picker().tab = tab;
            paint();
            // One control stands for each tab. Each must be empty on the other two, which also
            // shows that a paint clears the rectangles left by the tab before it.
            EXPECT_EQ (hits().quickCells[0].isEmpty(), tab != kPickerTabColour);
            EXPECT_EQ (hits().widthTrack.isEmpty(), tab != kPickerTabStyle);
            EXPECT_EQ (hits().exprOff.isEmpty(), tab != kPickerTabExpression);
        }
        picker().closeColourPicker();
    }
}

// The veil's two lines read on their own: what lies beneath (each tab's tiles and labels)
// does not show through them.
TEST_F (ColourPickerTest, TheDefaultVeilsTextIsNotDrawnOverTheTabsContent)
{
    for (const int scale : { 100, 200 })
    {
        setScale (scale);
        openNote();
        // The veil stays on and the tab alone changes between the images, so a pixel that differs
        // in the band is tab content showing through.
        roll->autoColor = true;
        std::vector<juce::Image> images;
        for (const int tab : { kPickerTabColour, kPickerTabStyle, kPickerTabExpression })
        {
            picker().tab = tab;
            images.push_back (paint());
        }
        // the band of the two lines: the banner's own place
        const auto band = hits().defaultBanner.toNearestInt();
        // An empty band would leave no pixels to compare and the count below would be 0 without
        // proving anything.
        EXPECT_FALSE (band.isEmpty());
        int differing = 0;
        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
                for (size_t i = 1; i < images.size(); ++i)
                    differing += images[i].getPixelAt (x, y) != images[0].getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << scale;
        picker().closeColourPicker();
    }
}

TEST_F (ColourPickerTest, SquareAndHuePressesSetTheEditedColour)
{
    openNote();
    roll->autoColor = false;
    // The top left corner is saturation 0 and value 1.
    pressAt (hits().square.getTopLeft());
    releaseAt (hits().square.getTopLeft());
    EXPECT_FLOAT_EQ (picker().saturation, 0.0f);
    EXPECT_FLOAT_EQ (picker().value, 1.0f);
    EXPECT_EQ (picker().colourA, 0xFFFFFFFFu) << "white at any hue";
    // The bottom edge lies outside the rectangle, so the press is held 0.01 above it. The value is
    // then close to 0 but not exactly 0, hence the tolerance.
    const juce::Point<float> bottom (hits().square.getCentreX(), hits().square.getBottom() - 0.01f);
    pressAt (bottom);
    EXPECT_NEAR (picker().value, 0.0f, 0.001f);
    // The square drag follows the mouse and ends with the release.
    dragTo (bottom, { hits().square.getRight() + 50.0f, hits().square.getY() - 50.0f });
    EXPECT_FLOAT_EQ (picker().saturation, 1.0f);
    EXPECT_FLOAT_EQ (picker().value, 1.0f);
    releaseAt (hits().square.getTopLeft());
    EXPECT_FALSE (picker().squareDrag);
    // Half way down the strip is hue 0.5.
    pressAt ({ hits().hue.getCentreX(), hits().hue.getY() + hits().hue.getHeight() * 0.5f });
    EXPECT_NEAR (picker().hue, 0.5f, 0.01f);
    EXPECT_TRUE (roll->colourPickerOpen);
}

TEST_F (ColourPickerTest, DefaultNotesBecomeCustomInOneUndoStepOnTheirFirstEdit)
{
    seq.setNoteDesignDefault (note, true);
    seq.setNoteDesignDefault (other, true);
    // The flags were written to the sequence directly; the cache is refreshed so the picker opens
    // on notes that are on the default design.
    roll->refreshNoteCache();
    openNote();
    ASSERT_TRUE (roll->autoColor);
    // Taken after the setup, so that only the gesture is counted.
    const int depth = undoDepth();
    pressAt (hits().square.getCentre());
    dragTo (hits().square.getCentre(), hits().square.getTopLeft());
    releaseAt (hits().square.getTopLeft());
    // The press makes the notes custom and starts a colour drag. Both belong to one gesture, so a
    // single undo must bring back the default design.
    EXPECT_EQ (undoDepth(), depth + 1);
    EXPECT_FALSE (roll->autoColor);
    EXPECT_FALSE (cached (note).desDef);
    EXPECT_FALSE (cached (other).desDef);
    // The quick swatches and tabs do not make the notes custom.
    seq.setNoteDesignDefault (note, true);
    roll->refreshNoteCache();
    // The picker is already open, so its own flag is set by hand to agree with the note.
    roll->autoColor = true;
    paint();
    press (hits().tabs[1]);
    EXPECT_TRUE (cached (note).desDef);
}

TEST_F (ColourPickerTest, ApplyInBothModes)
{
    struct Case
    {
        bool brush, twoColour, usingDefault;
        // Compared in the brush cases only; the note cases leave it at 0.
        Argb wantBrush;
        bool notesChange;
    };
    const Case cases[] = {
        { true, false, false, 0xFFA78BFA, false },
        { true, true, false, 0xFFA78BFA, false },   // brush mode stores colour A only
        { false, true, false, 0, true },
        { false, false, true, 0, false },           // on the default design nothing changes
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.brush ? "brush" : "note") + (c.twoColour ? " two" : "") + (c.usingDefault ? " default" : ""));
        auto& settings = AppSettings::getInstance();
        settings.brushColour = 0;
        // One older colour is in the list, so the check on the front entry shows that the applied
        // colour went ahead of it.
        settings.brushRecentColours = { 0xFF111111 };
        if (c.brush)
            roll->commandHooks.openBrushColourPicker();
        else
            openNote();
        paint();
        press (hits().quickCells[2]);  // Purple
        picker().twoColour = c.twoColour;
        // Set after the swatch press, so the last case reaches Apply with purple loaded in the
        // picker while the default design is on.
        roll->autoColor = c.usingDefault;
        // Read after the swatch was pressed, so a difference found later was made by Apply and not
        // by choosing the colour.
        const auto before = cached (note);
        const int depth = undoDepth();
        paint();
        press (hits().apply);
        EXPECT_FALSE (roll->colourPickerOpen);
        if (c.brush)
        {
            EXPECT_EQ (settings.brushColour, c.wantBrush);
            ASSERT_FALSE (settings.brushRecentColours.empty());
            EXPECT_EQ (settings.brushRecentColours.front(), c.wantBrush) << "moved to the front of the recent colours";
        }
        const auto after = cached (note);
        EXPECT_EQ (after.colA != before.colA || after.colB != before.colB, c.notesChange);
        // Apply takes one step for both notes together, and none when no note changes.
        EXPECT_EQ (undoDepth(), depth + (c.notesChange ? 1 : 0));
        if (c.notesChange)
        {
            EXPECT_EQ (after.colA, 0xFFA78BFAu);
            EXPECT_EQ (after.colB, 0xFF7C3AEDu);
            EXPECT_EQ (cached (other).colB, 0xFF7C3AEDu) << "the selected notes too";
        }
    }
}

TEST_F (ColourPickerTest, BrushModeOpensOnTheSkinColourAndGivesTheTabBackOnClose)
{
    // The note picker is left open on the Expression tab with the default design on, which gives
    // brush mode two values to hand back.
    openNote (kPickerTabExpression);
    roll->autoColor = true;
    roll->commandHooks.openBrushColourPicker();
    const auto skinNote = getTheme().getCurrentSkin().note;
    // SetUp has cleared the brush colour, so both sides start as the skin's note colour.
    EXPECT_EQ (picker().colourA, skinNote);
    EXPECT_EQ (picker().colourB, skinNote);
    EXPECT_EQ (picker().tab, kPickerTabColour);
    EXPECT_FALSE (roll->autoColor);
    paint();
    press (hits().cancel);
    // Cancelling brush mode restores the tab and the default-design state that were there before
    // it opened.
    EXPECT_EQ (picker().tab, kPickerTabExpression);
    EXPECT_TRUE (roll->autoColor);
}

TEST_F (ColourPickerTest, UseDefaultAndSetAsDefault)
{
    openNote();
    roll->autoColor = false;
    paint();
    press (hits().quickCells[4]);  // Red
    // With two colours on, the default design takes both sides of the red pair, which the checks
    // on colourA and colourB below tell apart.
    picker().twoColour = true;
    paint();
    press (hits().setDefault);
    EXPECT_TRUE (roll->brushDesign.designOn);
    EXPECT_EQ (roll->brushDesign.colourA, 0xFFF87171u);
    EXPECT_EQ (roll->brushDesign.colourB, 0xFFDC2626u);
    EXPECT_EQ (roll->hintText, "Default design updated - notes you place from now on will use it");

    // Green is loaded so that the return of the red default is a visible change.
    press (hits().quickCells[0]);  // Green
    const int depth = undoDepth();
    press (hits().useDefault);
    EXPECT_TRUE (roll->autoColor);
    EXPECT_EQ (undoDepth(), depth + 1);
    EXPECT_EQ (picker().colourA, 0xFFF87171u) << "the default design's colours come back";
    EXPECT_TRUE (cached (note).desDef);
    EXPECT_EQ (cached (other).colA, 0xFFF87171u);
    // The button works as a switch: a second press takes the notes off the default design again,
    // as another undo step.
    press (hits().useDefault);
    EXPECT_FALSE (roll->autoColor);
    EXPECT_FALSE (cached (note).desDef);
    EXPECT_EQ (undoDepth(), depth + 2);
}

TEST_F (ColourPickerTest, QuickPairsKeepTheEditedSide)
{
    openNote();
    roll->autoColor = false;
    paint();
    // The gradient button comes first, as the test then chooses its bottom side for editing.
    press (hits().gradient);
    press (hits().bottom);
    ASSERT_TRUE (picker().editBottom);
    for (size_t i = 0; i < 6; ++i)
    {
        const auto& cell = hits().quickCells[i];
        press (cell);
        const auto& pair = pickerQuickPairs()[i];
        EXPECT_EQ (picker().colourA, pair.colourA) << pair.name;
        EXPECT_EQ (picker().colourB, pair.colourB) << pair.name;
        // The picker keeps the edited colour as hue, saturation and value; turning them back into
        // 8-bit channels can round, so a difference of 2 is allowed. A pair press that jumped back
        // to the top side would show colour A here.
        EXPECT_TRUE (near (juce::Colour::fromHSV (picker().hue, picker().saturation, picker().value, 1.0f),
                           juce::Colour (pair.colourB), 2))
            << "the colour area shows colour B";
    }
}

TEST_F (ColourPickerTest, SavedDesignsWithTheirNames)
{
    openNote();
    roll->autoColor = false;
    for (const auto& name : { "One", "Two", "Three" })
        roll->savedDesigns.push_back ({ name, 0xFF000001, 0xFF000002, false });
    paint();
    press (hits().saveDesign);
    ASSERT_TRUE (roll->keyCommands.designName.active);
    // Accepted with the name untouched: three designs exist, so the fourth is saved as "Design 4".
    press (hits().designOk);
    ASSERT_EQ (roll->savedDesigns.size(), 4u);
    EXPECT_EQ (roll->savedDesigns.back().name, "Design 4");

    // Typed names: at most 20 characters, Backspace on nothing leaves nothing, Return saves.
    press (hits().saveDesign);
    roll->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_TRUE (roll->keyCommands.designName.text.isEmpty());
    // Types the 25 letters from a to y. The name stops at 20, so it ends in t and the last five
    // letters are dropped.
    for (int i = 0; i < 25; ++i)
        roll->keyPressed (juce::KeyPress ('a' + (i % 26), {}, static_cast<juce::juce_wchar> ('a' + (i % 26))));
    EXPECT_EQ (roll->keyCommands.designName.text.length(), 20);
    roll->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (roll->savedDesigns.size(), 5u);
    EXPECT_EQ (roll->savedDesigns.back().name, "abcdefghijklmnopqrst");

    // A row loads its colours; delete changes no note.
    paint();
    const auto before = cached (note);
    press (hits().designRows[0]);
    EXPECT_EQ (picker().colourA, 0xFF000001u);
    // Removes "One" from the five designs, so the row after it moves to the front.
    press (hits().designDeletes[0]);
    EXPECT_EQ (roll->savedDesigns.size(), 4u);
    EXPECT_EQ (roll->savedDesigns.front().name, "Two");
    EXPECT_EQ (cached (note).colA, before.colA);
}

TEST_F (ColourPickerTest, AControlScrolledOutOfViewDoesNothing)
{
    openNote();
    roll->autoColor = false;
    for (int i = 0; i < 20; ++i)
        roll->savedDesigns.push_back ({ "D" + juce::String (i), 0xFF000001, 0xFF000002, false });
    paint();
    // Without something to scroll, the last row would be visible and the press below would prove
    // nothing.
    ASSERT_GT (roll->hover.scrolls.colourPickerMaxScroll, 0.0f);
    // The last row lies below the visible content at offset 0.
    const auto hidden = hits().designDeletes.back();
    ASSERT_FALSE (hits().content.intersects (hidden));
    pressAt (hidden.getCentre());
    // The row has a rectangle even when it is scrolled away, so the press must be checked against
    // the visible content before it counts.
    EXPECT_EQ (roll->savedDesigns.size(), 20u);
    // Scrolled to the end it is visible and works.
    if (! roll->colourPickerOpen)
        openNote();
    // Far past the end on purpose. The paint has to bring the offset back into range, or the last
    // row would not be inside the content as the next check requires.
    roll->hover.scrolls.colourPickerScroll = 1.0e6f;
    paint();
    ASSERT_TRUE (hits().content.contains (hits().designDeletes.back().getCentre()));
    press (hits().designDeletes.back());
    EXPECT_EQ (roll->savedDesigns.size(), 19u);
}

TEST_F (ColourPickerTest, StyleTabWidthAndPointColour)
{
    // The slider is not linear: half way gives 0.515, below the 1.01 in the middle of 0.02 and 2,
    // so thin widths get more of the track. Positions off the left end stop at 0.02.
    EXPECT_FLOAT_EQ (pickerLineWidthAt (0.5f), 0.515f);
    EXPECT_FLOAT_EQ (pickerLineWidthAt (-0.1f), 0.02f);
    EXPECT_FLOAT_EQ (pickerLineWidthAt (1.0f), 2.0f);
    // The inverse has to agree with the forward curve, or the knob would not stand where it was
    // pressed.
    EXPECT_NEAR (pickerSliderPositionOf (0.515f), 0.5f, 1.0e-5f);
    openNote (kPickerTabStyle);
    roll->autoColor = false;
    paint();
    int depth = undoDepth();
    pressAtX (hits().widthTrack, 0.5f);
    EXPECT_NEAR (cached (note).lineW, 0.515f, 0.001f);
    EXPECT_NEAR (cached (other).lineW, 0.515f, 0.001f);
    // One press changes both notes but takes one step; depth is counted up along with it.
    EXPECT_EQ (undoDepth(), ++depth);

    // Global / Custom: a custom width goes global, a global one takes the roll's width.
    press (hits().widthToggle);
    // A negative width means that the note follows the roll's own width.
    EXPECT_LT (cached (note).lineW, 0.0f);
    // Changed while the note is global, so the second toggle can be seen to copy the roll's
    // present width into the note.
    roll->noteWidthFactor = 0.42f;
    press (hits().widthToggle);
    EXPECT_FLOAT_EQ (cached (note).lineW, 0.42f);
    depth += 2;
    EXPECT_EQ (undoDepth(), depth);

    press (hits().pointCustom);
    EXPECT_TRUE (cached (note).ptColSet);
    EXPECT_EQ (cached (note).ptCol, 0xFFFBBF24u);
    press (hits().pointSwatches[3]);
    EXPECT_EQ (cached (other).ptCol, 0xFF60A5FAu);
    press (hits().pointAuto);
    EXPECT_FALSE (cached (note).ptColSet);
    // Going back to automatic also removes the swatches' rectangles, so they can no longer be
    // pressed.
    EXPECT_TRUE (hits().pointSwatches[0].isEmpty()) << "no swatches without a point colour";
    // The three presses on custom, swatch and auto are one step each.
    EXPECT_EQ (undoDepth(), depth + 3);
}

TEST_F (ColourPickerTest, ExpressionSourcesPresetsAndReset)
{
    openNote (kPickerTabExpression);
    roll->autoColor = false;
    paint();
    // pressShown is used throughout this tab, as a control may lie below the visible part and has
    // to be scrolled in first.
    pressShown ([&] { return hits().exprOn; });
    EXPECT_EQ (cached (note).exprCol, 1);
    EXPECT_EQ (cached (note).exprGrad, 0) << "velocity on Cool to Hot";
    pressShown ([&] { return hits().sources[1]; });
    // The place in the list is not the stored value: the source at index 1 is stored as 3.
    EXPECT_EQ (cached (other).exprCol, 3);
    ASSERT_FALSE (hits().relative.isEmpty());
    pressShown ([&] { return hits().global; });
    EXPECT_TRUE (roll->exprPitchGlobal);
    // Checked after Global is pressed, as the test expects the unit buttons to be on offer in that
    // state.
    ASSERT_FALSE (hits().unitHz.isEmpty());
    const int depth = undoDepth();
    pressShown ([&] { return hits().unitHz; });
    EXPECT_TRUE (roll->exprPitchHz);
    EXPECT_EQ (undoDepth(), depth) << "the pitch mapping takes no snapshot";

    pressShown ([&] { return hits().presets[6]; });  // Rainbow
    // The preset's stops are copied into the note as its own, and -1 records that no numbered
    // preset is in use.
    EXPECT_EQ (cached (note).ExprGS.size(), 7u);
    EXPECT_EQ (cached (note).exprGrad, -1) << "no preset highlight";
    pressShown ([&] { return hits().reset; });
    EXPECT_TRUE (cached (note).ExprGS.empty());
    EXPECT_EQ (cached (note).exprGrad, 0);
    EXPECT_EQ (cached (note).exprCol, 3) << "the source is kept";
    // Two steps for the preset and the reset; the unit press in between adds none.
    EXPECT_EQ (undoDepth(), depth + 2);
    pressShown ([&] { return hits().exprOff; });
    EXPECT_EQ (cached (note).exprCol, 0);
    EXPECT_TRUE (hits().sources[0].isEmpty());
}

TEST_F (ColourPickerTest, GradientStopsInsertDragRemoveAndRecolour)
{
    // Source 1 with gradient 0 is set on the focused note directly, so the Expression tab opens
    // with its gradient controls in place.
    seq.setNoteExprColour (note, 1, 0);
    roll->refreshNoteCache();
    openNote (kPickerTabExpression);
    roll->autoColor = false;
    paint();
    pressShown ([&] { return hits().presets[5]; });  // Mono Fade: two stops
    ASSERT_EQ (cached (note).ExprGS.size(), 2u);
    int depth = undoDepth();

    // The bar's left edge adds a stop at 0.01.
    reveal ([&] { return hits().stopMarkers.empty() ? hits().bar : hits().bar.getUnion (hits().stopMarkers.front()); });
    pressAt ({ hits().bar.getX(), hits().bar.getCentreY() });
    releaseAt ({ hits().bar.getX(), hits().bar.getCentreY() });
    paint();
    // A copy, since later edits replace the note's stops and this list is used for comparison.
    auto stops = cached (note).ExprGS;
    ASSERT_EQ (stops.size(), 3u);
    // The new stop is kept off the very edge and sorted in by position, so it lands at index 1,
    // after the stop at 0.
    EXPECT_FLOAT_EQ (stops[1].p, 0.01f);
    EXPECT_EQ (picker().selectedStop, 1);
    EXPECT_EQ (undoDepth(), ++depth);

    // Dragging the selected stop to the left edge places it at 0, without a snapshot.
    const auto marker = hits().stopMarkers[1].getCentre();
    pressAt (marker);
    // The drag goes 40 pixels past the left edge of the bar, and the stop's position is held at 0.
    dragTo (marker, { hits().bar.getX() - 40.0f, marker.y });
    releaseAt ({ hits().bar.getX() - 40.0f, marker.y });
    paint();
    stops = cached (note).ExprGS;
    EXPECT_FLOAT_EQ (stops[0].p, 0.0f);
    EXPECT_EQ (undoDepth(), depth);

    // Recolouring the selected stop through the colour square: one snapshot per gesture.
    picker().selectedStop = 0;
    paint();
    // While a stop is selected, the colour square edits that stop. The press and the drag together
    // make one undo step.
    pressAt (hits().square.getTopLeft());
    dragTo (hits().square.getTopLeft(), hits().square.getCentre());
    releaseAt (hits().square.getCentre());
    EXPECT_EQ (undoDepth(), ++depth);
    EXPECT_NE (cached (note).ExprGS[0].c, stops[0].c);
    // The other selected note receives the recoloured stop as well.
    EXPECT_EQ (cached (other).ExprGS[0].c, cached (note).ExprGS[0].c);

    // Right clicks remove stops down to two.
    for (int i = 0; i < 3; ++i)
    {
        paint();
        // The marker is asked for anew on each pass. The first right click takes three stops to
        // two; the other two clicks are refused, so only one undo step is added.
        pressShown ([&] { return hits().stopMarkers[0]; }, kRight);
    }
    EXPECT_EQ (cached (note).ExprGS.size(), 2u);
    EXPECT_EQ (undoDepth(), depth + 1);
}

TEST_F (ColourPickerTest, OneStopBarAddsWhiteAndSavedGradientsTakePresetStops)
{
    // A single stop leaves nothing to blend between, so the answer is white and not the stop's own
    // colour. The cast is needed because 0xFF112233 is too large for the signed type stops are
    // stored in.
    EXPECT_EQ (interpolateStopColour ({ { 0.5f, static_cast<std::int32_t> (0xFF112233) } }, 0.3f), 0xFFFFFFFFu);
    const juce::Colour middle (interpolateStopColour (
        { { 0.0f, static_cast<std::int32_t> (0xFF000000) }, { 1.0f, static_cast<std::int32_t> (0xFFFFFFFF) } }, 0.5f));
    // The exact middle of 0 and 255 is 127.5, so a difference of 1 either way is accepted.
    EXPECT_TRUE (near (middle, juce::Colour (0xFF808080), 1));
    seq.setNoteExprColour (note, 1, 2);  // Neon Pulse, no own stops
    roll->refreshNoteCache();
    openNote (kPickerTabExpression);
    roll->autoColor = false;
    paint();
    // The note has no stops of its own, so saving must write out the three of its preset instead
    // of an empty list.
    pressShown ([&] { return hits().saveGradient; });
    pressShown ([&] { return hits().gradientOk; });
    ASSERT_EQ (roll->savedExprGradients.size(), 1u);
    EXPECT_EQ (roll->savedExprGradients[0].name, "Gradient 1");
    EXPECT_EQ (roll->savedExprGradients[0].stops.size(), 3u);
    const int depth = undoDepth();
    // Loading the saved gradient gives both selected notes their own copy of the stops, in one
    // step.
    pressShown ([&] { return hits().gradientRows[0]; });
    EXPECT_EQ (cached (other).ExprGS.size(), 3u);
    EXPECT_EQ (undoDepth(), depth + 1);
    pressShown ([&] { return hits().gradientDeletes[0]; });
    EXPECT_TRUE (roll->savedExprGradients.empty());
}

TEST_F (ColourPickerTest, LaneMenuWithoutLanesOffersOnlyTheDisabledItem)
{
    // Source 7 is the one for which this test expects the lane box to be shown.
    seq.setNoteExprColour (note, 7, 0);
    roll->refreshNoteCache();
    openNote (kPickerTabExpression);
    roll->autoColor = false;
    paint();
    int items = 0;
    bool enabled = true;
    juce::String text;
    // The hook replaces the real popup, so the test can read the menu's items without a window
    // opening. The callback is left alone here, so nothing is chosen.
    picker().showLaneMenu = [&] (const juce::PopupMenu& menu, std::function<void (int)>)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            ++items;
            enabled = it.getItem().isEnabled;
            text = it.getItem().text;
        }
    };
    pressShown ([&] { return hits().laneBox; });
    EXPECT_EQ (items, 1);
    EXPECT_FALSE (enabled);
    EXPECT_EQ (text, "(No CC lanes)");

    const int lane = addControllerLane ({});
    std::function<void (int)> answer;
    // The callback is kept and answered later, much as a user picks an item after the menu has
    // opened.
    picker().showLaneMenu = [&] (const juce::PopupMenu&, std::function<void (int)> cb) { answer = std::move (cb); };
    paint();
    pressShown ([&] { return hits().laneBox; });
    ASSERT_TRUE (answer);
    const int depth = undoDepth();
    // Item ids start at 1, because a JUCE popup reports 0 when it is dismissed: lane 0 is answered
    // as 1 and stored as 0.
    answer (lane + 1);
    EXPECT_EQ (cached (note).exprCCLane, lane);
    EXPECT_EQ (cached (other).exprCCLane, lane);
    EXPECT_EQ (undoDepth(), depth + 1);
}

TEST_F (ColourPickerTest, PanelDragStaysInsideTheRollAndOutsidePressCloses)
{
    openNote();
    const juce::Point<float> title (hits().header.getX() + 30.0f, hits().header.getCentreY());
    // Grabs the header 30 pixels in from its left edge, then drags far past the bottom right
    // corner of the roll.
    pressAt (title);
    dragTo (title, { title.x + 5000.0f, title.y + 5000.0f });
    releaseAt ({ title.x + 5000.0f, title.y + 5000.0f });
    const auto b = picker().getColorPickerBounds();
    // The panel is stopped with 4 pixels left between it and the roll's edges.
    EXPECT_FLOAT_EQ (b.getRight(), static_cast<float> (roll->getWidth()) - 4.0f);
    EXPECT_FLOAT_EQ (b.getBottom(), static_cast<float> (roll->getHeight()) - 4.0f);
    // Takes back the drag, so the panel is at its usual place before a press is aimed outside it.
    roll->colourPickerOffset = {};
    paint();
    const int notes = static_cast<int> (seq.getNotes().size());
    // Two pixels inside the canvas, right of the keyboard and below the header, where a press that
    // got through could act on the notes.
    pressAt ({ 2.0f + static_cast<float> (roll->keyboardWidth), 2.0f + static_cast<float> (roll->headerHeight) });
    EXPECT_FALSE (roll->colourPickerOpen);
    EXPECT_EQ (static_cast<int> (seq.getNotes().size()), notes) << "the press does not reach the canvas";
}

} // namespace tq::test
