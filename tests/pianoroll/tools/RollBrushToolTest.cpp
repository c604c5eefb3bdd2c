// The Brush tool on a real roll: strokes through the press, drag and release chains become
// notes (one undo step), the pitch lock, colours, the BRUSH panel's clicks and drags, and the
// audition read back from the processor's UI ring.

#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/input/drag/RollDragFixture.h"

#include "model/CurveEval.h"

namespace tq::test
{
namespace
{

// Restores the brush settings when it goes out of scope, also when a failed ASSERT leaves the test
// early. AppSettings is one shared instance, so a changed value would otherwise carry over into
// the tests that follow.
struct SavedBrushSettings
{
    SavedBrushSettings()
    {
        const auto& s = AppSettings::getInstance();
        simplify = s.brushSimplify;
        snap = s.brushSnapStart2;
        colour = s.brushColour;
        recent = s.brushRecentColours;
        scale = s.uiScale;
    }
    ~SavedBrushSettings()
    {
        auto& s = AppSettings::getInstance();
        s.brushSimplify = simplify;
        s.brushSnapStart2 = snap;
        s.brushColour = colour;
        s.brushRecentColours = recent;
        s.uiScale = scale;
    }
    float simplify;
    bool snap;
    Argb colour;
    std::vector<Argb> recent;
    int scale;
};

class RollBrushToolTest : public RollDragTest
{
protected:
    // The base set-up comes first because the roll used below has to exist. Snapping is off so
    // that notes start where the stroke starts, and colour 0 lets a note take its row's colour.
    void SetUp() override
    {
        RollDragTest::SetUp();
        auto& s = AppSettings::getInstance();
        s.brushSimplify = 0.3f;
        s.brushSnapStart2 = false;
        s.brushColour = 0;
        s.brushRecentColours.clear();
        roll->setTool (kToolBrush);
    }

    // Centre of the nearest row, shifted by the remaining fraction; y grows downwards, so a higher
    // pitch is subtracted. 60.3 lies 0.3 of a row above the centre of row 60, and 60.6 lies 0.4 of
    // a row below the centre of row 61.
    juce::Point<float> at (double beat, double pitch) const
    {
        const int row = static_cast<int> (std::lround (pitch));
        return { roll->beatToX (beat), roll->noteNumberToY (row) + roll->getRowHeight() * 0.5f
                                           - static_cast<float> (pitch - row) * roll->getRowHeight() };
    }

    // A stroke through the points: press at the first, a drag to each other, release at the last.
    void stroke (const std::vector<std::pair<double, double>>& points, int dragMods = kLeft)
    {
        press (at (points.front().first, points.front().second));
        // The press has used the first point already. A list with a single point gives a press and
        // a release without any drag; an empty list is not allowed.
        for (size_t i = 1; i < points.size(); ++i)
            dragTo (at (points[i].first, points[i].second), dragMods);
        releaseAt (at (points.back().first, points.back().second));
    }

    void releaseAt (juce::Point<float> where)
    {
        // By the time of the release no button or key is held, so a Shift used during the drag
        // does not reach it.
        clock.modifiers = {};
        RollPointer p;
        p.position = where;
        // The fixture's press position and largest distance go along, the distance both exact and
        // rounded.
        p.pressPosition = from;
        p.largestDistance = largest;
        p.roundedDistance = static_cast<int> (std::lround (largest));
        roll->releaseAt (p);
    }

    static std::vector<std::pair<double, double>> glide (double from, double to, double p0, double p1, int steps = 24)
    {
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i <= steps; ++i)
            pts.push_back ({ from + (to - from) * i / steps, p0 + (p1 - p0) * i / steps });
        return pts;
    }

    // Painting is also what computes brushTool.layout, so tests paint before they read a
    // rectangle, and again after any change to the settings, the tool or the panel's position.
    void paintPanel()
    {
        // A software image keeps its pixels in memory, where getPixelAt can read them.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::brushPanel](g);
        last = image;
    }

    // Built with the fixture, before SetUp runs, so it holds the values from before SetUp
    // overwrites them.
    SavedBrushSettings savedSettings;
    juce::Image last;
};

TEST_F (RollBrushToolTest, OneMotionMakesOneSelectedNoteAsOneUndoStep)
{
    const int depth = undoDepth();
    stroke (glide (1.0, 3.0, 60.2, 61.8));
    // noteCache does not follow the sequence by itself here; each test refreshes it before reading
    // notes.
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    const auto n = roll->noteCache.front();
    EXPECT_EQ (n.nn, 61);
    EXPECT_NEAR (n.start, 1.0, 0.02);
    EXPECT_NEAR (n.len, 2.0, 0.04);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { n.id });
    EXPECT_EQ (roll->focusedNoteId, n.id);
    ASSERT_GE (n.PP.size(), 2u);
    EXPECT_EQ (n.PP.front().t, 0.0);
    EXPECT_EQ (n.PP.back().t, 1.0);
    // The curve is relative to the note: the glide passes 61.0 halfway, which is 0 on note 61. The
    // leeway of 0.35 leaves room for the simplification set to 0.3.
    EXPECT_NEAR (evaluatePitchCurve (n.PP, 0.5), 0.0, 0.35);
    EXPECT_EQ (undoDepth(), depth + 1);
    // The release has to clear the stroke, or the next press would start with old points.
    EXPECT_FALSE (roll->brushTool.strokeActive);
    EXPECT_TRUE (roll->brushTool.stroke.empty());
}

TEST_F (RollBrushToolTest, ZigzagMakesOneNotePerLegAndUndoRemovesAll)
{
    auto pts = glide (1.0, 3.0, 60.0, 60.0);
    // Each glide starts at the beat where the last one ended but on another row, so the turn is a
    // vertical jump from 60 to 64 and then from 64 to 67.
    for (const auto& q : glide (3.0, 2.0, 64.0, 64.0))
        pts.push_back (q);
    for (const auto& q : glide (2.0, 4.0, 67.0, 67.0))
        pts.push_back (q);
    stroke (pts);
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 3u);
    EXPECT_EQ (roll->selectedNoteIds.size(), 3u);
    // A single undo has to remove all three notes, so the legs share one undo step.
    seq.undo();
    roll->refreshNoteCache();
    EXPECT_TRUE (roll->noteCache.empty());
}

TEST_F (RollBrushToolTest, ShiftLocksThePitchOfTheLastPoint)
{
    press (at (1.0, 60.3));
    dragTo (at (1.5, 60.6));
    // With Shift held the pointer wanders from 62 down to 58, but just its beat may count.
    for (const auto& q : glide (1.6, 3.0, 62.0, 58.0))
        dragTo (at (q.first, q.second), kLeft | kShift);
    releaseAt (at (3.0, 58.0));
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    const auto n = roll->noteCache.front();
    // everything after the lock sits on row 61 (60.6 rounded)
    EXPECT_NEAR (evaluatePitchCurve (n.PP, 0.9) + n.nn, 61.0, 0.05);
}

TEST_F (RollBrushToolTest, ColoursFromTheSettingOrTheRow)
{
    // A colour other than 0 applies to every row, which is why note 70 gets it too although
    // nothing was painted there.
    AppSettings::getInstance().brushColour = 0xFF123456;
    stroke (glide (1.0, 2.0, 60.0, 60.0));
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    EXPECT_TRUE (roll->noteCache[0].customCol);
    EXPECT_EQ (roll->noteCache[0].colA, 0xFF123456u);
    EXPECT_EQ (roll->noteCache[0].colB, 0xFF123456u);
    EXPECT_EQ (roll->brushTool.brushColourForNote (70), 0xFF123456u);

    // Has to be 0 again, since a set brush colour would win over the row's own.
    AppSettings::getInstance().brushColour = 0;
    roll->customNoteSettings[64] = { "row", true, 0xFF00AA00 };
    stroke (glide (3.0, 4.0, 64.0, 64.0));
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 2u);
    const auto& made = roll->noteCache[1];
    EXPECT_TRUE (made.customCol);
    EXPECT_EQ (made.colA, 0xFF00AA00u);
    EXPECT_EQ (roll->brushTool.brushColourForNote (64), 0xFF00AA00u);
}

TEST_F (RollBrushToolTest, ShortStrokeMakesNothingAndKeepsTheSelection)
{
    const int id = addNote (70, 0.0, 1.0);
    roll->selectedNoteIds = { id };
    // Pressed and released on one spot, with no drag between. Neither the press nor the release
    // may clear the selection on the way to making nothing.
    press (at (2.0, 60.0));
    releaseAt (at (2.0, 60.0));
    roll->refreshNoteCache();
    EXPECT_EQ (roll->noteCache.size(), 1u);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { id });
}

TEST_F (RollBrushToolTest, PanelClicksSetTheBrushAndNeverPaint)
{
    paintPanel();
    // A copy, so the repaint further down does not change the rectangles used until then.
    const auto L = roll->brushTool.layout;
    ASSERT_FALSE (L.panel.isEmpty());
    // Painting also hands the panel's rectangle to the playback cursor, the scrub exclusions and
    // the hover regions. They have to agree with the layout, or parts of the roll would react
    // underneath the panel.
    EXPECT_EQ (roll->playbackCursor.brushPanelRect, L.panel);
    EXPECT_EQ (roll->scrubExclusions.brushPanel, L.panel);
    EXPECT_FALSE (roll->hover.regions.brushControls.empty());
    auto& s = AppSettings::getInstance();
    const int depth = undoDepth();

    // the slider's right end: the largest simplification, a drag that follows, saved at release
    press ({ L.sliderTrack.getRight() - 0.01f, L.sliderTrack.getCentreY() });
    // A rectangle does not contain its right edge, so the press lands 0.01 pixel inside and the
    // value falls a trace short of 1; hence the wider tolerance. The left end can be hit exactly
    // and gives the minimum of 0.05, not 0.
    EXPECT_NEAR (s.brushSimplify, 1.0f, 1e-4);
    EXPECT_TRUE (roll->panelSliders.brushSimplifyDrag);
    dragTo ({ L.sliderTrack.getX(), L.sliderTrack.getCentreY() });
    EXPECT_NEAR (s.brushSimplify, 0.05f, 1e-6);
    releaseAt ({ L.sliderTrack.getX(), L.sliderTrack.getCentreY() });
    EXPECT_FALSE (roll->panelSliders.brushSimplifyDrag);

    press (L.snapRow.getCentre());
    releaseAt (L.snapRow.getCentre());
    EXPECT_TRUE (s.brushSnapStart2);

    // an empty recent slot and the panel's background do nothing
    press ({ L.panel.getRight() - 4.0f, L.panel.getBottom() - 4.0f });
    releaseAt ({ L.panel.getRight() - 4.0f, L.panel.getBottom() - 4.0f });
    EXPECT_FALSE (roll->brushTool.strokeActive);
    // Brush settings are not part of the sequence, so changing them adds no undo step.
    EXPECT_EQ (undoDepth(), depth);
    roll->refreshNoteCache();
    EXPECT_TRUE (roll->noteCache.empty());

    // recent colours: a pick moves to the front; Auto keeps the list
    s.brushRecentColours = { 0xFF111111, 0xFF222222 };
    // The list was changed behind the panel's back; this paint gives the two colours their slots
    // and leaves the third slot empty.
    paintPanel();
    const auto second = roll->brushTool.layout.recent[1];
    ASSERT_FALSE (second.isEmpty());
    EXPECT_TRUE (roll->brushTool.layout.recent[2].isEmpty());
    // The colour is picked on the press itself, without waiting for a release. 0xFF222222 moves
    // from second place to the front and is not added again.
    press (second.getCentre());
    EXPECT_EQ (s.brushColour, 0xFF222222u);
    EXPECT_EQ (s.brushRecentColours.front(), 0xFF222222u);
    // Auto stores 0 as the brush colour, which is not a colour to remember, so the list stays at
    // two entries.
    press (roll->brushTool.layout.autoButton.getCentre());
    EXPECT_EQ (s.brushColour, 0u);
    EXPECT_EQ (s.brushRecentColours.size(), 2u);

    // the swatch opens the colour picker on the brush colour and paints nothing
    press (roll->brushTool.layout.swatch.getCentre());
    EXPECT_FALSE (roll->brushTool.strokeActive);
    EXPECT_TRUE (roll->colourPickerOpen);
    EXPECT_TRUE (roll->colourPickerFeature->brushMode);
    roll->colourPickerFeature->closeColourPicker();
}

TEST_F (RollBrushToolTest, GripDragMovesThePanelWithinItsLimits)
{
    paintPanel();
    const auto before = roll->brushTool.layout.panel;
    const auto grip = roll->brushTool.layout.grip.getCentre();
    press (grip);
    EXPECT_TRUE (roll->panelSliders.brushPanelMoving);
    // The press position is kept as the reference for the first drag step.
    EXPECT_EQ (roll->panelSliders.brushPanelLast, grip);
    // the drag itself (the roll's panel drag) shows the framework's dragging hand, whose image
    // the sanitizer build cannot load: the offset it adds is applied here
    roll->panelSliders.brushPanelPosition += juce::Point<float> (-100.0f, 40.0f);
    // No release is sent in this test, so the move is ended by hand before painting.
    roll->panelSliders.brushPanelMoving = false;
    // The position is an offset from the panel's default place, which is why the new rectangle is
    // compared with the first one.
    paintPanel();
    EXPECT_NEAR (roll->brushTool.layout.panel.getX(), before.getX() - 100.0f, 0.01f);
    EXPECT_NEAR (roll->brushTool.layout.panel.getY(), before.getY() + 40.0f, 0.01f);

    const float s = 1.0f;
    // Pushed far to the left and down, the panel stops at x = 0 and 60 pixels above the bottom of
    // 600. It is 222 high at this scale (129 + 93), so its lower part may leave the roll.
    const auto far = RollBrushTool::panelBounds (s, 1046, 600, 88, { -5000.0f, 5000.0f });
    EXPECT_EQ (far.getX(), 0.0f);
    EXPECT_EQ (far.getY(), 540.0f);
    // Pushed the other way, the top stops at the 88 passed in and the right edge 52 pixels short
    // of the width.
    const auto up = RollBrushTool::panelBounds (s, 1046, 600, 88, { 5000.0f, -5000.0f });
    EXPECT_EQ (up.getY(), 88.0f);
    EXPECT_EQ (up.getRight(), 1046.0f - 52.0f);
}

TEST_F (RollBrushToolTest, PanelHiddenForOtherToolsAndModals)
{
    paintPanel();
    ASSERT_FALSE (roll->brushTool.layout.panel.isEmpty());
    roll->preferencesOpen = true;
    paintPanel();
    // A hidden panel must leave empty rectangles behind, otherwise clicks would still hit controls
    // that are no longer drawn.
    EXPECT_TRUE (roll->brushTool.layout.panel.isEmpty());
    EXPECT_TRUE (roll->playbackCursor.brushPanelRect.isEmpty());
    // Closed again so that the next check depends on the tool alone.
    roll->preferencesOpen = false;
    roll->setTool (kToolPencil);
    paintPanel();
    EXPECT_TRUE (roll->brushTool.layout.panel.isEmpty());
}

TEST_F (RollBrushToolTest, PanelPaintsAtTwoScales)
{
    for (const int scale : { 100, 150 })
    {
        AppSettings::getInstance().uiScale = scale;
        paintPanel();
        const auto panel = roll->brushTool.layout.panel;
        // Scales below 1 count as 1 for the panel.
        const float s = std::max (AppSettings::getInstance().getUiScale(), 1.0f);
        EXPECT_NEAR (panel.getWidth(), 236.0f * s, 0.01f);
        // Just a part of the height grows with the scale: at 1.5 the panel is 354 wide and 129 *
        // 1.5 + 93 = 286.5 high.
        EXPECT_NEAR (panel.getHeight(), 129.0f * s + 93.0f, 0.01f);
        // the body is painted dark, the slider fill in the accent's hue
        const auto body = last.getPixelAt (static_cast<int> (panel.getX() + 6), static_cast<int> (panel.getBottom() - 6));
        EXPECT_GT (body.getAlpha(), 200);
        EXPECT_LT (body.getBrightness(), 0.15f);
        // Two pixels into the track. The simplification of 0.3 is above the 0.05 of the left end,
        // so the filled part covers this spot.
        const auto fill = last.getPixelAt (static_cast<int> (roll->brushTool.layout.sliderTrack.getX() + 2),
                                           static_cast<int> (roll->brushTool.layout.sliderTrack.getCentreY()));
        EXPECT_GT (fill.getBrightness(), body.getBrightness());
    }
}

TEST_F (RollBrushToolTest, PreviewDrawsTheStrokeWhilePainting)
{
    press (at (1.0, 62.0));
    dragTo (at (2.0, 62.0));
    dragTo (at (3.0, 62.0));
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    {
        // The graphics context ends with this block, before the pixels are read.
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::brushPreview](g);
    }
    // Beat 1.5 lies between the press and the first drag, where no point was recorded. Paint found
    // there shows that the points are joined by a line.
    const auto mid = at (1.5, 62.0);
    EXPECT_GT (image.getPixelAt (static_cast<int> (mid.x), static_cast<int> (mid.y)).getAlpha(), 150);
    const auto off = at (1.5, 66.0);
    // Four rows above the stroke the image must still be fully transparent, as it was created.
    EXPECT_EQ (image.getPixelAt (static_cast<int> (off.x), static_cast<int> (off.y)).getAlpha(), 0);
    // The preview exists during the stroke; this ends the stroke so that it is not left active.
    releaseAt (at (3.0, 62.0));
}

// A note-off of the audition note and a centred bend, both on channel 16.
bool endsAudition (const std::vector<juce::MidiMessage>& got, int note)
{
    // The two messages may come in either order. 8192 is the middle of the 14-bit pitch wheel
    // range, meaning no bend.
    bool off = false, centre = false;
    for (const auto& m : got)
    {
        off = off || (m.isNoteOff() && m.getChannel() == 16 && m.getNoteNumber() == note);
        centre = centre || (m.isPitchWheel() && m.getChannel() == 16 && m.getPitchWheelValue() == 8192);
    }
    return off && centre;
}

class RollBrushAuditionTest : public RollProcessorTest
{
};

TEST_F (RollBrushAuditionTest, StrokeSoundsOnChannel16WithBendAndEnds)
{
    SavedBrushSettings saved;
    bind();
    SteppedRollClock clock;
    roll->clock = &clock;
    roll->scrollRows = 50.0f;
    roll->setTool (kToolBrush);
    // The same mapping as in the fixture above but counted from row 60 throughout, so 61.0 lies
    // exactly one row above its centre.
    const auto y = [this] (double pitch) { return roll->noteNumberToY (60) + roll->getRowHeight() * 0.5f - static_cast<float> (pitch - 60.0) * roll->getRowHeight(); };
    // Empties the ring first, so that what is read later comes from the stroke alone.
    processor->drainUiEventsForTest ([] (const juce::MidiMessage&) {});

    RollPointer p;
    p.position = p.pressPosition = { roll->beatToX (1.0), y (60.2) };
    p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    roll->pressAt (p);
    p.position = { roll->beatToX (2.0), y (61.0) };
    p.largestDistance = 100.0f;
    roll->dragAt (p);
    std::vector<juce::MidiMessage> got;
    processor->drainUiEventsForTest ([&got] (const juce::MidiMessage& m) { got.push_back (m); });
    ASSERT_GE (got.size(), 3u);
    // The centred bend has to precede the note-on, or the note would start with a bend left from
    // earlier. The press at 60.2 sounds note 60 with the wheel at the centre.
    EXPECT_TRUE (got.front().isPitchWheel());
    EXPECT_EQ (got.front().getPitchWheelValue(), 8192);
    bool noteOn = false;
    for (const auto& m : got)
        if (m.isNoteOn())
        {
            noteOn = true;
            EXPECT_EQ (m.getChannel(), 16);
            EXPECT_EQ (m.getNoteNumber(), 60);
            EXPECT_EQ (m.getVelocity(), 80);
        }
    EXPECT_TRUE (noteOn);
    ASSERT_TRUE (got.back().isPitchWheel());
    // The drag ends at 61.0, one whole semitone above the sounding note 60, so the wheel moves up
    // by one semitone's units. The bend counts from the rounded note, not from the 60.2 of the
    // press.
    const double expected = 8192.0 + std::round (1.0 * roll->getPitchBendUnitsPerSemitone());
    EXPECT_NEAR (got.back().getPitchWheelValue(), expected, 1.0);

    // Drops the messages of the press and drag, so the note-off and the centred bend must come
    // from the release.
    got.clear();
    clock.modifiers = {};
    roll->releaseAt (p);
    processor->drainUiEventsForTest ([&got] (const juce::MidiMessage& m) { got.push_back (m); });
    EXPECT_TRUE (endsAudition (got, 60));
    // -1 stands for no previewed note.
    EXPECT_EQ (roll->keysInput.previewNote, -1);
    EXPECT_EQ (processor->mainSequence.getNotes().size(), 1u);
}

} // namespace
} // namespace tq::test
