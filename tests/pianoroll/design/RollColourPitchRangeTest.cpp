// The shared range of pitch-coloured notes: the typed-pitch reader, the MIN and MAX lines
// painted (highlight, lines near and past the grid's top), pressed, dragged with and without
// Ctrl and released, and the picker boxes' field (Return, Escape, focus loss).

#include "pianoroll/modals/settings/SettingsModalFixture.h"

#include "pianoroll/design/RollColourPicker.h"

namespace tq::test
{
namespace
{

TEST (ParsePitchOrFrequencyText, ReadsNumbersNamesAndFrequencies)
{
    const double hz60 = 69.0 + 12.0 * std::log2 (60.0 / 440.0);
    struct Case { const char* text; bool inHz; double pitch; };
    const Case cases[] = {
        { "60", false, 60.0 },       { "60", true, hz60 },       { "12.5", false, 12.5 },   { "0", false, 0.0 },
        { "127", false, 127.0 },     { "128", false, -1.0 },     { "-1", false, -1.0 },     { "+", false, -1.0 },
        { "c", false, 60.0 },        { "C5", false, 60.0 },      { " c#4 ", false, 49.0 },  { "C#4", true, 49.0 },
        { "a4", false, 57.0 },       { "f#3", false, 42.0 },     { "bb2", false, 34.0 },    { "Db5", false, 61.0 },
        { "c##4", false, 50.0 },     { "cx4", false, 50.0 },     { "b", false, 71.0 },      { "c0", false, 0.0 },
        { "c-1", false, -1.0 },      { "g9", false, 115.0 },     { "c11", false, -1.0 },    { "h", false, -1.0 },
        { "c4x", false, -1.0 },      { "c4.5", false, -1.0 },    { "", false, -1.0 },       { "   ", false, -1.0 },
        { "440hz", false, 69.0 },    { "440 Hz", false, 69.0 },  { "50 hz", false, 31.349 }, { "5hz", false, -1.0 },
        { "hz", false, -1.0 },       { "0hz", false, -1.0 },     { "-440hz", false, -1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (parsePitchOrFrequencyText (juce::String (c.text), c.inHz, 440.0), c.pitch, 1e-3) << c.text;
    // The sharp and flat signs, and another tuning reference.
    EXPECT_DOUBLE_EQ (parsePitchOrFrequencyText (juce::String (juce::CharPointer_UTF8 ("c\xe2\x99\xaf" "4")), false, 440.0), 49.0);
    EXPECT_DOUBLE_EQ (parsePitchOrFrequencyText (juce::String (juce::CharPointer_UTF8 ("E\xe2\x99\xad" "4")), false, 440.0), 51.0);
    EXPECT_NEAR (parsePitchOrFrequencyText ("432", true, 432.0), 69.0, 1e-9);
}

class ColourPitchRangeTest : public SettingsModalTest
{
protected:
    void SetUp() override
    {
        SettingsModalTest::SetUp();
        note = addNote (60, 1.0, 1.0);
        seq.setNoteExprColour (note, 3, 0);
        roll->refreshNoteCache();
        roll->exprPitchGlobal = true;
        roll->exprPitchMin = 60.0;
        roll->exprPitchMax = 70.0;
        roll->commandHooks.openNoteColourPicker (roll->getNoteColourPickerStart (note));
        picker().tab = kPickerTabExpression;
        paintSlot (PaintSlot::colorPicker);
    }
    RollColourPicker& picker() { return *roll->colourPickerFeature; }
    juce::Image lines() { return paintSlot (PaintSlot::timedNotice); }
    juce::Rectangle<float> grid() const { return roll->getRollContentArea(); }
    float centre (double pitch) const { return pitchRowCentreY (*roll, pitch); }
    // Right of the picker's panel, over the grid.
    float lineX() const { return grid().getRight() - 60.0f; }
    // The pitch whose row centre lies at y.
    double pitchCentredAt (float y) const { return roll->yToPitch (y - roll->getRowHeight() * 0.5f); }

    // Lit pixels of the play colour along the column x near the line at y.
    float lineWeight (const juce::Image& image, float x, float y)
    {
        const auto play = getTheme().getPlayColour();
        float sum = 0.0f;
        for (int dy = -4; dy <= 4; ++dy)
        {
            const auto c = image.getPixelAt (static_cast<int> (x), static_cast<int> (y) + dy);
            sum += static_cast<float> (c.getRed() + c.getGreen() + c.getBlue())
                   / std::max (1.0f, static_cast<float> (play.getRed() + play.getGreen() + play.getBlue()));
        }
        return sum;
    }
    // A box fill (0xee0e1220 over black) at the point.
    static bool boxFill (const juce::Image& image, float x, float y)
    {
        const auto c = image.getPixelAt (static_cast<int> (x), static_cast<int> (y));
        return near (c, juce::Colour (0xFF0D101E), 4);
    }
    static void runPosted (int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
    void dragWith (juce::Point<float> from, juce::Point<float> to, int mods)
    {
        auto p = pointer (to, mods);
        p.pressPosition = from;
        roll->dragAt (p);
    }

    int note = -1;
};

} // namespace

TEST_F (ColourPitchRangeTest, LinesCrossTheGridWithTheirValueBoxes)
{
    ASSERT_TRUE (picker().isColourPitchRangeShown());
    const auto image = lines();
    const float cMin = centre (60.0), cMax = centre (70.0);
    EXPECT_NEAR (cMin - cMax, 10.0f * roll->getRowHeight(), 0.01f);
    // Dashed: lit and dark runs along the MIN line, out to the grid's right edge.
    int lit = 0, dark = 0;
    for (float x = grid().getRight() - 100.0f; x < grid().getRight() - 1.0f; x += 1.0f)
        (lineWeight (image, x, cMin) > 0.5f ? lit : dark) += 1;
    EXPECT_GT (lit, 40);
    EXPECT_GT (dark, 20);
    // MIN's box below its line, MAX's above, at the grid's left.
    const float bx = grid().getX() + 9.0f;
    EXPECT_TRUE (boxFill (image, bx, cMin + 9.0f));
    EXPECT_FALSE (boxFill (image, bx, cMin - 9.0f));
    EXPECT_TRUE (boxFill (image, bx, cMax - 9.0f));
    EXPECT_FALSE (boxFill (image, bx, cMax + 9.0f));
    // Nothing left of the grid.
    EXPECT_EQ (image.getPixelAt (static_cast<int> (grid().getX()) - 3, static_cast<int> (cMin)), juce::Colour (0xFF000000));

    // Relative mapping, or a note not coloured by pitch: no lines.
    roll->exprPitchGlobal = false;
    EXPECT_FALSE (picker().isColourPitchRangeShown());
    EXPECT_FALSE (boxFill (lines(), bx, cMin + 9.0f));
    roll->exprPitchGlobal = true;
    seq.setNoteExprColour (note, 1, 0);
    roll->refreshNoteCache();
    EXPECT_EQ (picker().hitTestScanMinMaxBox ({ lineX(), cMin }), -1);
}

TEST_F (ColourPitchRangeTest, TheDraggedOrHoveredLineIsHighlighted)
{
    const float cMin = centre (60.0);
    // lineX may fall in a gap; take the brightest of a dash period.
    const auto weightAt = [&] (const juce::Image& image)
    {
        float best = 0.0f;
        for (float x = lineX() - 10.0f; x <= lineX(); x += 1.0f)
            best = std::max (best, lineWeight (image, x, cMin));
        return best;
    };
    const float before = weightAt (lines());
    picker().colourPitchDrag = 0;
    const float dragged = weightAt (lines());
    picker().colourPitchDrag = -1;
    clock.pointerOver = true;
    clock.pointer = { lineX(), cMin + 2.0f };
    const float hovered = weightAt (lines());
    EXPECT_GT (dragged, before * 1.8f);
    EXPECT_NEAR (hovered, dragged, 0.05f);
}

TEST_F (ColourPitchRangeTest, LinesNearTheGridTopStillShowTheirBoxesFurtherOnesAreSkipped)
{
    const float bx = grid().getX() + 9.0f, top = grid().getY();
    // MIN's centre 10 px above the grid: its box below the line reaches into the grid.
    roll->exprPitchMin = pitchCentredAt (top - 10.0f);
    ASSERT_NEAR (centre (roll->exprPitchMin), top - 10.0f, 0.01f);
    EXPECT_TRUE (boxFill (lines(), bx, top + 3.0f));
    roll->exprPitchMin = pitchCentredAt (top - 30.0f);
    EXPECT_FALSE (boxFill (lines(), bx, top + 3.0f)) << "skipped beyond 20 px";
    // The hit test covers the whole width of the grid, not the box.
    roll->exprPitchMin = 60.0;
    EXPECT_EQ (picker().hitTestScanMinMaxBox ({ lineX(), centre (60.0) + 5.0f }), 0);
    EXPECT_EQ (picker().hitTestScanMinMaxBox ({ lineX(), centre (60.0) + 7.0f }), -1);
    EXPECT_EQ (picker().hitTestScanMinMaxBox ({ lineX(), centre (70.0) - 6.0f }), 1);
    EXPECT_EQ (picker().hitTestScanMinMaxBox ({ grid().getX() - 2.0f, centre (60.0) }), -1);
    roll->exprPitchMax = 60.0;  // both lines at one place: MIN
    EXPECT_EQ (picker().hitTestScanMinMaxBox ({ lineX(), centre (60.0) }), 0);
}

TEST_F (ColourPitchRangeTest, PressDragAndReleaseMoveALine)
{
    const juce::Point<float> on (lineX(), centre (60.0) + 2.0f);
    pressAt (on);
    EXPECT_EQ (picker().colourPitchDrag, 0);
    EXPECT_TRUE (roll->hover.regions.colourPickerPickingPitch);
    EXPECT_TRUE (roll->colourPickerOpen) << "the press does not close the picker";

    // Snaps to the row under the pointer; Ctrl keeps the fraction.
    const float y = centre (65.0) + 0.3f * roll->getRowHeight();
    dragWith (on, { lineX(), y }, kLeft);
    EXPECT_DOUBLE_EQ (roll->exprPitchMin, 65.0);
    dragWith (on, { lineX(), y }, kLeft | kCtrl);
    EXPECT_NEAR (roll->exprPitchMin, roll->yToPitch (y) + 0.5, 1e-9);
    EXPECT_NE (roll->exprPitchMin, std::floor (roll->exprPitchMin));
    // Past MAX is allowed; beyond the top the value stops at 127.
    dragWith (on, { lineX(), centre (75.0) }, kLeft);
    EXPECT_DOUBLE_EQ (roll->exprPitchMin, 75.0);
    roll->scrollRows = 0.0f;
    dragWith (on, { lineX(), static_cast<float> (roll->headerHeight) - 40.0f }, kLeft);
    EXPECT_DOUBLE_EQ (roll->exprPitchMin, 127.0);
    EXPECT_DOUBLE_EQ (roll->exprPitchMax, 70.0);

    releaseAt ({ lineX(), 0.0f });
    EXPECT_EQ (picker().colourPitchDrag, -1);
    EXPECT_FALSE (roll->hover.regions.colourPickerPickingPitch);
    roll->scrollRows = 50.0f;
    dragWith (on, { lineX(), centre (62.0) }, kLeft);
    EXPECT_DOUBLE_EQ (roll->exprPitchMin, 127.0) << "no drag after the release";
}

TEST_F (ColourPitchRangeTest, HoverOverALineShowsTheResizeCursor)
{
    roll->hoverAt (pointer ({ lineX(), centre (70.0) }, 0));
    EXPECT_EQ (roll->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    roll->hoverAt (pointer ({ lineX(), centre (65.0) }, 0));
    EXPECT_NE (roll->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

TEST_F (ColourPitchRangeTest, ABoxPressOpensTheFieldThatAppliesOnReturnOnly)
{
    auto field = [&] { return picker().rangeEditor.get(); };
    for (const bool hz : { false, true })
    {
        SCOPED_TRACE (hz);
        roll->exprPitchHz = hz;
        roll->exprPitchMin = 60.0;
        paintSlot (PaintSlot::colorPicker);
        const auto box = picker().hits.rangeMin;
        ASSERT_FALSE (box.isEmpty());
        pressAt (box.getCentre());
        releaseAt (box.getCentre());
        ASSERT_NE (field(), nullptr);
        EXPECT_EQ (field()->getText(), hz ? juce::String ("262 Hz") : juce::String ("C5"));
        EXPECT_EQ (field()->getBounds(), box.expanded (4.0f, 3.0f).toNearestInt());

        // Escape: unchanged; Return with a bad text: unchanged; Return: stored.
        field()->setText (hz ? "880" : "d5");
        field()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        runPosted();
        EXPECT_EQ (field(), nullptr);
        EXPECT_DOUBLE_EQ (roll->exprPitchMin, 60.0);
        picker().openScanMinMaxEditor (0);
        field()->setText ("c4x");
        field()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runPosted();
        EXPECT_DOUBLE_EQ (roll->exprPitchMin, 60.0);
        picker().openScanMinMaxEditor (0);
        field()->setText (hz ? "880" : "d5");
        field()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_NE (field(), nullptr) << "the framework posts the key";
        runPosted();
        EXPECT_EQ (field(), nullptr);
        EXPECT_NEAR (roll->exprPitchMin, hz ? 81.0 : 62.0, 1e-9);
        runPosted();
        EXPECT_EQ (childrenNamed ("scanMinMax"), 0) << "deleted through a posted call";
    }
}

TEST_F (ColourPitchRangeTest, FocusLossAppliesAndHidingCausesNoSecondCommit)
{
    picker().openScanMinMaxEditor (1);
    auto* field = picker().rangeEditor.get();
    ASSERT_NE (field, nullptr);
    field->setText ("a5");
    field->focusLost (juce::Component::focusChangedByMouseClick);  // what the framework calls on a click elsewhere
    runPosted();
    EXPECT_EQ (picker().rangeEditor, nullptr);
    EXPECT_DOUBLE_EQ (roll->exprPitchMax, 69.0);
    EXPECT_EQ (childrenNamed ("scanMinMax"), 0);

    // Return, then the focus loss its hiding causes: one commit.
    picker().openScanMinMaxEditor (1);
    field = picker().rangeEditor.get();
    field->setText ("b5");
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    field->focusLost (juce::Component::focusChangedDirectly);
    runPosted();
    EXPECT_DOUBLE_EQ (roll->exprPitchMax, 71.0);
    EXPECT_EQ (picker().rangeEditor, nullptr);
}

} // namespace tq::test
