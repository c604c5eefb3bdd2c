// The drag chain's view, timeline, camera, panel and drag-out steps, called directly.

#include "pianoroll/core/RollProcessorFixture.h"
#include "RollReleaseFixture.h"

#include "app/AppSettings.h"

namespace tq::test
{
namespace
{

// Checks the roll's secondary drag steps one at a time, without going through the whole drag
// chain. A test writes the state a press would have left, calls one step with a made-up pointer,
// and reads the changed view, marker, slider or MIDI along with the result: pass, done or stop.
// The first fixture works without a processor of its own. The second binds one and records
// outgoing MIDI, which also covers the releases that end key and preview notes.
class RollSecondaryDragTest : public RollReleaseTest
{
protected:
    // Reuses the release pointer for its press position and distances, but holds the left button
    // by default, as a drag needs.
    RollDragResult drag (RollSecondaryDrag step, juce::Point<float> from, juce::Point<float> to, int mods = kLeft)
    {
        return roll->secondaryDrag (step, releasePointer (from, to, mods));
    }
};

TEST_F (RollSecondaryDragTest, StepsWithoutTheirGesturePass)
{
    // The loop relies on the enum starting at 0, having no gaps and ending with
    // cameraKeyframeHandles. A step added after that one would not be covered until the bound is
    // moved.
    for (int s = 0; s <= static_cast<int> (RollSecondaryDrag::cameraKeyframeHandles); ++s)
        EXPECT_EQ (roll->secondaryDrag (static_cast<RollSecondaryDrag> (s), releasePointer ({ 300, 300 }, { 320, 310 })),
                   RollDragResult::pass)
            << s;
}

TEST_F (RollSecondaryDragTest, PanPastTheEndMovesAtAQuarterOfTheMouse)
{
    roll->timelineBeats = 64;
    // The last start that still fills the view with content; it is 0 when the view is wider than
    // the 64 beats.
    const float maxStart = std::max (0.0f, 64.0f - roll->getVisibleBeats());
    roll->viewStartBeat = maxStart;
    const juce::Point<float> press { 500.0f, 300.0f };
    // The record holds the press point, the last point and the view start and row at the press.
    // The step works from this stored start, so it has to match the view set above.
    roll->press.pan = { true, press, press, maxStart, roll->scrollRows };
    const float ppb = roll->getPixelsPerBeat();
    // Eight beats to the left would move the start 8 beats on. All of that lies past the end, so a
    // quarter of it counts and the view goes 2 beats beyond maxStart.
    EXPECT_EQ (drag (RollSecondaryDrag::panAndZoom, press, press.translated (-8.0f * ppb, 0.0f), kMiddle),
               RollDragResult::done);
    EXPECT_NEAR (roll->viewStartBeat, maxStart + 2.0f, 1.0e-3);

    // inside the content it follows the mouse
    roll->viewStartBeat = 10.0f;
    // A fresh record, because the old one still holds maxStart. Dragging right by 2 beats takes
    // the start from 10 back to 8.
    roll->press.pan = { true, press, press, 10.0f, roll->scrollRows };
    drag (RollSecondaryDrag::panAndZoom, press, press.translated (2.0f * ppb, 0.0f), kMiddle);
    EXPECT_NEAR (roll->viewStartBeat, 8.0f, 1.0e-3);
}

TEST_F (RollSecondaryDragTest, ZoomDragKeepsTheBeatUnderTheAnchor)
{
    roll->timelineBeats = 64;
    roll->viewStartBeat = 8.0f;
    const juce::Point<float> press { 600.0f, 300.0f };
    roll->zoomDragAnchor = press;
    const double beatBefore = roll->xToBeat (press.x);
    const float zoomBefore = roll->getZoomX();
    roll->press.pan = { true, press, press, roll->viewStartBeat, roll->scrollRows };
    // Ctrl turns the middle drag from a pan into a zoom. At a speed setting of 1, 50 pixels give a
    // factor of 1 + 50 * 0.004 = 1.2.
    drag (RollSecondaryDrag::panAndZoom, press, press.translated (50.0f, 0.0f), kMiddle | kCtrl);
    EXPECT_NEAR (roll->getZoomX(), zoomBefore * (1.0f + 50.0f * 0.004f * AppSettings::getInstance().middleDragZoomSpeed), 1.0e-3);
    EXPECT_NEAR (roll->xToBeat (press.x), beatBefore, 0.01);
    // The last point moves along with the mouse, so the next drag event starts from here and does
    // not count these 50 pixels again.
    EXPECT_EQ (roll->press.pan.last, press.translated (50.0f, 0.0f));
}

TEST_F (RollSecondaryDragTest, LoopMarkersKeepTheirLimits)
{
    addNote (60, 0.0, 16.0);
    auto& rp = roll->chromePress.ruler;
    roll->loopWrapStart = 4.0;
    rp.loopMarker = { true, false, false, 0.0f };
    // The end must stay at least one beat after the start: 4.25 is too close to 4.0, so it becomes
    // 5.0. Dragging it also marks the end as set by hand.
    drag (RollSecondaryDrag::loopMarkersAndClips, {}, { roll->beatToX (4.25), 90.0f });
    EXPECT_DOUBLE_EQ (roll->loopEndBeat, 5.0);
    EXPECT_TRUE (roll->loopEndManual);
    EXPECT_FALSE (roll->loopMarkerGhosted);
    // The end marker gesture is ended first, so that the next drags belong to the start marker
    // alone.
    rp.loopMarker = {};

    rp.loopStartDrag = true;
    // Ten beats past the content is held to one beat before its end, and the far left of the
    // window below is held to beat 0.
    drag (RollSecondaryDrag::loopMarkersAndClips, {}, { roll->beatToX (roll->getContentLengthBeats() + 10.0), 90.0f });
    EXPECT_DOUBLE_EQ (roll->loopWrapStart, roll->getContentLengthBeats() - 1.0);
    drag (RollSecondaryDrag::loopMarkersAndClips, {}, { 0.0f, 90.0f });
    EXPECT_DOUBLE_EQ (roll->loopWrapStart, 0.0);
}

TEST_F (RollSecondaryDragTest, PanelHeightAndKeyWidthAreClamped)
{
    roll->bandPress.panelResize = { true, 400.0f, 150 };
    struct Case { float y; int height; };
    // The height is 150 + 400 - y: 350 gives 200, 500 gives 50 and is raised to 60, and -300 gives
    // 850 and is cut to 400. Each case counts from the press, so the one before it has no effect.
    for (const auto c : { Case { 350.0f, 200 }, Case { 500.0f, 60 }, Case { -300.0f, 400 } })
    {
        drag (RollSecondaryDrag::expressionPanelHeight, { 0.0f, 400.0f }, { 10.0f, c.y });
        EXPECT_EQ (roll->expressionLaneHeight, c.height) << c.y;
    }
    // The last case already left the height at 400, so repeating it changes nothing and the step
    // answers stop.
    EXPECT_EQ (drag (RollSecondaryDrag::expressionPanelHeight, { 0.0f, 400.0f }, { 10.0f, -300.0f }), RollDragResult::stop);

    roll->chromePress.ruler.keyboardResize = true;
    // The width follows x, held between 28 and 240. The fraction is dropped, not rounded: 100.7
    // gives 100.
    for (const auto& [x, w] : { std::pair { 10.0f, 28 }, std::pair { 100.7f, 100 }, std::pair { 900.0f, 240 } })
    {
        drag (RollSecondaryDrag::keyColumnWidth, {}, { x, 300.0f });
        EXPECT_EQ (roll->keyboardWidth, w) << x;
    }
}

TEST_F (RollSecondaryDragTest, RubberBandSelectsAsItGrows)
{
    const int a = addNote (60, 1.0, 1.0);
    const int b = addNote (60, 3.0, 1.0);
    const auto from = onNote (a, 0.0f).translated (-5.0f, -5.0f);
    roll->anchorMarquee (from.x, from.y, false);
    // The box starts 5 pixels up and left of the first note and ends just past it. The selection
    // is read with no release in between, so it has to update during the drag.
    drag (RollSecondaryDrag::boxSelection, from, onNote (a, 1.0f).translated (5.0f, 5.0f));
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { a });
    drag (RollSecondaryDrag::boxSelection, from, onNote (b, 1.0f).translated (5.0f, 5.0f));
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { a, b }));
    // The marquee's x is the moving corner, not the corner where it was anchored.
    EXPECT_FLOAT_EQ (roll->boxes.marquee.x, onNote (b, 1.0f).x + 5.0f);
}

TEST_F (RollSecondaryDragTest, CutLineSnapsUnlessAlt)
{
    roll->uiGridFixed = 1;  // whole beats
    roll->cutDragActive = true;
    const float x = roll->beatToX (2.2);
    // Beat 2.2 snaps to 2.0 on the whole-beat grid. With Alt the end stays at the mouse.
    drag (RollSecondaryDrag::cutLine, {}, { x, 300.0f });
    EXPECT_FLOAT_EQ (roll->boxes.cut.endX, roll->beatToX (2.0));
    drag (RollSecondaryDrag::cutLine, {}, { x, 310.0f }, kLeft | kAlt);
    EXPECT_FLOAT_EQ (roll->boxes.cut.endX, x);
    EXPECT_FLOAT_EQ (roll->boxes.cut.endY, 310.0f);
}

TEST_F (RollSecondaryDragTest, CameraHandleMirrorsUnlessBroken)
{
    roll->setTool (kToolCamera);
    PitchPoint key;
    key.t = 4.0;
    key.p = 0.0;
    roll->camera.path = { key };
    roll->boxes.cameraDrag = { true, 0, false, false, 0.0f, 0.0f };
    // With t 4 and p 0 the keyframe sits at beat 4 on the vertical centre of the content, so
    // offsets from this point are the handle's own values.
    const float cx = roll->beatToX (4.0), cy = roll->getRollContentArea().getCentreY();
    const float ppb = roll->getPixelsPerBeat(), rowH = roll->getRowHeight();
    const juce::Point<float> at { cx + ppb, cy - 2.0f * rowH };
    // A 3 pixel move is too small to count as a handle drag and gives stop.
    EXPECT_EQ (drag (RollSecondaryDrag::cameraKeyframeHandles, { cx, cy }, { cx + 3.0f, cy }), RollDragResult::stop);
    // One beat right and two rows up gives the out handle (1, 2), since up is positive. The in
    // handle gets the same values negated.
    drag (RollSecondaryDrag::cameraKeyframeHandles, { cx, cy }, at);
    const auto& k = roll->camera.path[0];
    EXPECT_NEAR (k.hox, 1.0, 1.0e-4);
    EXPECT_NEAR (k.hoy, 2.0, 1.0e-4);
    EXPECT_NEAR (k.hix, -1.0, 1.0e-4);
    EXPECT_NEAR (k.hiy, -2.0, 1.0e-4);

    roll->camera.path[0].broken = true;
    drag (RollSecondaryDrag::cameraKeyframeHandles, { cx, cy }, { cx + 2.0f * ppb, cy });
    EXPECT_NEAR (roll->camera.path[0].hox, 2.0, 1.0e-4);
    // Still -1 from the earlier mirrored drag: once the key is broken, moving the out handle to 2
    // leaves the in handle alone.
    EXPECT_NEAR (roll->camera.path[0].hix, -1.0, 1.0e-4);
}

TEST_F (RollSecondaryDragTest, CameraKeyframeResortsAndFollows)
{
    roll->setTool (kToolCamera);
    PitchPoint a, b;
    a.t = 1.0;
    b.t = 4.0;
    roll->camera.path = { a, b };
    roll->boxes.cameraDrag = { true, 0, false, true, 0.0f, 0.0f };
    // The key from beat 1 is dragged past the one at 4. The path is sorted by time again, and the
    // drag index goes from 0 to 1 so that the next event still moves the same key.
    drag (RollSecondaryDrag::cameraKeyframes, {}, { roll->beatToX (6.0), roll->getRollContentArea().getCentreY() }, kLeft | kAlt);
    EXPECT_DOUBLE_EQ (roll->camera.path[0].t, 4.0);
    EXPECT_NEAR (roll->camera.path[1].t, 6.0, 1.0e-4);
    EXPECT_EQ (roll->boxes.cameraDrag.index, 1);
}

TEST_F (RollSecondaryDragTest, DesignSliderMappingsAndDetents)
{
    struct Case { RollDesignSlider slider; float u; float value; };
    // Shading depth is 2u and grid tone is 2u - 1, each with a detent at its middle. A depth of
    // 1.038 is pulled to 1 while 1.06 is kept; a tone of 0.048 is pulled to 0 while 0.06 is kept.
    // The last row shows that a u above 1 is clamped.
    const Case cases[] = {
        { RollDesignSlider::shadingDepth, 0.5f, 1.0f },     { RollDesignSlider::shadingDepth, 0.519f, 1.0f },
        { RollDesignSlider::shadingDepth, 0.53f, 1.06f },   { RollDesignSlider::shadingDepth, 1.0f, 2.0f },
        { RollDesignSlider::gridTone, 0.524f, 0.0f },       { RollDesignSlider::gridTone, 0.53f, 0.06f },
        { RollDesignSlider::gridTone, 0.0f, -1.0f },        { RollDesignSlider::noteThickness, 0.5f, 0.515f },
        { RollDesignSlider::pointSize, 0.25f, 6.0f },       { RollDesignSlider::playheadSize, 1.0f, 5.0f },
        { RollDesignSlider::gridOpacity, 1.7f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (designSliderValue (c.slider, c.u), c.value, 1.0e-4) << static_cast<int> (c.slider) << " " << c.u;
}

TEST_F (RollSecondaryDragTest, DesignSliderDragWritesItsValue)
{
    auto& ps = roll->panelSliders;
    ps.designSlider = static_cast<int> (RollDesignSlider::pointSize);
    ps.designSliderRect = { 100.0f, 50.0f, 200.0f, 10.0f };
    // x 150 in a track from 100 to 300 is u = 0.25, which the point size maps to 6.
    EXPECT_EQ (drag (RollSecondaryDrag::panelsAndSliders, {}, { 150.0f, 55.0f }), RollDragResult::done);
    EXPECT_FLOAT_EQ (roll->pitchPointSize, 6.0f);
    // An empty rectangle has no width to divide by, so the step stops and the size keeps its
    // value.
    ps.designSliderRect = {};
    EXPECT_EQ (drag (RollSecondaryDrag::panelsAndSliders, {}, { 250.0f, 55.0f }), RollDragResult::stop);
    EXPECT_FLOAT_EQ (roll->pitchPointSize, 6.0f);

    // -1 means no design slider is held. The modal slider then reads x 250 as (250 - 100) / 200 =
    // 0.75.
    ps.designSlider = -1;
    ps.mpeDefaultsSlider = 1;
    ps.sliderRect = { 100.0f, 50.0f, 200.0f, 10.0f };
    drag (RollSecondaryDrag::settingsModalSliders, {}, { 250.0f, 55.0f });
    EXPECT_DOUBLE_EQ (roll->manualSlide, 0.75);
}

TEST_F (RollSecondaryDragTest, MidiDragOutStartsOnceFromTheHandleOnly)
{
    int started = 0;
    juce::StringArray built;  // each path the builder gave, for a failure message
    // Wraps the real builder instead of replacing it, so the drag is handed a file that was
    // actually written.
    roll->inputHooks.buildMidiExportFile = [this, &built] (const MidiExportRequest& r)
    {
        built.add (buildRollExportFile (*roll, r));
        return built[built.size() - 1];
    };
    // A missing file adds 100 instead of 1, so a failed count tells a missing file from a drag
    // that started twice.
    roll->exportModal.startExternalDrag = [&started] (const juce::File& f) { started += f.existsAsFile() ? 1 : 100; };
    roll->exportModalOpen = true;
    roll->exportModalTab = 0;
    addNote (60, 0.0, 1.0);
    auto& m = roll->exportModal;
    m.pressInDragArea = false;
    m.pressPoint = { 100.0f, 100.0f };
    // Thirty pixels would be enough to start, but the press was outside the handle.
    EXPECT_EQ (drag (RollSecondaryDrag::midiDragOut, m.pressPoint, { 130.0f, 100.0f }), RollDragResult::stop);
    EXPECT_EQ (started, 0);
    m.pressInDragArea = true;
    drag (RollSecondaryDrag::midiDragOut, m.pressPoint, { 103.0f, 100.0f });
    EXPECT_EQ (started, 0);
    drag (RollSecondaryDrag::midiDragOut, m.pressPoint, { 130.0f, 100.0f });
    // The button is still down and the drag has already started, so going further must not build
    // or start a second one. The release clears dragStarted, which allows the next.
    drag (RollSecondaryDrag::midiDragOut, m.pressPoint, { 160.0f, 100.0f });
    EXPECT_EQ (started, 1) << "built: \"" << built.joinIntoString ("\", \"").toStdString() << "\"";
    releaseHere ({ 160.0f, 100.0f });
    EXPECT_FALSE (m.dragStarted);
}

// ---- with a processor ----------------------------------------------------------------------------

class RollSecondaryDragProcessorTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        // Takes the place of real MIDI output: what the roll sends lands in sent, in order.
        roll->midiOut = [this] (const juce::MidiMessage& m) { sent.push_back (m); };
    }
    RollPointer at (juce::Point<float> to)
    {
        RollPointer p;
        p.position = to;
        p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        return p;
    }
    std::vector<juce::MidiMessage> sent;
};

TEST_F (RollSecondaryDragProcessorTest, GlissandoSendsOneOffAndOnPerRowWithTheBend)
{
    roll->keysInput.mousePressedKey = 60;
    const float x = 10.0f, rowH = roll->getRowHeight();
    const float y60 = roll->noteNumberToY (60) + rowH / 2.0f;
    // One pixel below the middle of row 60 is still the same key, so nothing is sent.
    EXPECT_EQ (roll->secondaryDrag (RollSecondaryDrag::keyGlissando, at ({ x, y60 + 1.0f })), RollDragResult::stop);
    EXPECT_TRUE (sent.empty());
    roll->secondaryDrag (RollSecondaryDrag::keyGlissando, at ({ x, y60 - rowH }));
    // Two pixels further up is still row 61. The count of three below shows that a key is not
    // struck again while the mouse stays in its row.
    roll->secondaryDrag (RollSecondaryDrag::keyGlissando, at ({ x, y60 - rowH - 2.0f }));
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_TRUE (sent[0].isNoteOff() && sent[0].getNoteNumber() == 60 && sent[0].getChannel() == 16);
    // The bend goes out before the note-on, so the new key starts at its tuned pitch instead of
    // sliding to it.
    EXPECT_TRUE (sent[1].isPitchWheel());
    EXPECT_EQ (sent[1].getPitchWheelValue(), roll->tuningPitchBendFor (61));
    EXPECT_TRUE (sent[2].isNoteOn() && sent[2].getNoteNumber() == 61 && sent[2].getVelocity() == 100);
    EXPECT_EQ (roll->keysInput.mousePressedKey, 61);

    // the release ends it with an all-off
    sent.clear();
    RollPointer up = at ({ x, y60 - rowH });
    up.modifiers = {};
    roll->releaseAt (up);
    ASSERT_GE (sent.size(), 3u);
    EXPECT_TRUE (sent[0].isNoteOff() && sent[0].getNoteNumber() == 61);
    // Controllers 120 and 123 are All Sound Off and All Notes Off, sent last, after the note-off
    // of the held key.
    EXPECT_TRUE (sent[sent.size() - 2].isControllerOfType (120));
    EXPECT_TRUE (sent.back().isControllerOfType (123));
    EXPECT_EQ (roll->keysInput.mousePressedKey, -1);
}

TEST_F (RollSecondaryDragProcessorTest, CueDragReachesTheProcessor)
{
    roll->triggerDialog = std::make_unique<MidiTriggerDialog>();
    TriggerCue cue;
    cue.beat = 2.0;
    cue.endBeat = 6.0;
    cue.loopDur = 4.0;
    roll->triggerDialog->cues = { cue };
    // Gives the step a pointer into the dialog's own list and the index of the cue to move, so the
    // dialog has to exist while the hook is in use.
    roll->triggerDialogCues = [this] { return RollTriggerDialogCues { &roll->triggerDialog->cues, 0 }; };
    auto& rp = roll->chromePress.ruler;
    rp.cueDragActive = true;
    rp.cueDragKind = static_cast<int> (CueMarker::end);
    auto p = at ({ roll->beatToX (9.0), 60.0f });
    p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    EXPECT_EQ (roll->secondaryDrag (RollSecondaryDrag::loopMarkersAndClips, p), RollDragResult::done);
    ASSERT_EQ (processor->triggerCues.size(), 1u);
    EXPECT_NEAR (processor->triggerCues[0].endBeat, 9.0, 1.0e-3);
    // The loop duration follows the end: 9 - 2 = 7, where it was 6 - 2 = 4.
    EXPECT_NEAR (processor->triggerCues[0].loopDur, 7.0, 1.0e-3);
}

TEST_F (RollSecondaryDragProcessorTest, PointPreviewReleaseWhilePlayingSendsNoAllOff)
{
    const bool playingFlag = true;
    roll->processorPlayingFlag = &playingFlag;
    roll->keysInput.previewNote = 64;
    roll->pointMarks.pointDragActive = true;
    RollPointer up = at ({ 300.0f, 300.0f });
    up.modifiers = {};
    roll->releaseAt (up);
    // An all-off during playback would also cut the notes being played, so the preview is ended by
    // its own note-off, after a pitch wheel message.
    for (const auto& m : sent)
        EXPECT_FALSE (m.isController()) << m.getDescription();
    ASSERT_GE (sent.size(), 2u);
    EXPECT_TRUE (sent[0].isPitchWheel());
    EXPECT_TRUE (sent[1].isNoteOff() && sent[1].getNoteNumber() == 64);
    // The flag is a local of this test, so the roll lets go of its address before the test
    // returns.
    roll->processorPlayingFlag = nullptr;
}

TEST_F (RollSecondaryDragProcessorTest, WithoutAProcessorNoMidiLeavesButTheGestureEnds)
{
    // The recorder is still connected, so an empty list means that the roll itself held the
    // messages back. The drag flag and the pressed key must still be reset, or the gesture would
    // outlive its release.
    roll->processor = nullptr;
    roll->keysInput.previewNote = 64;
    roll->keysInput.mousePressedKey = 60;
    roll->pointMarks.pointDragActive = true;
    RollPointer up = at ({ 300.0f, 300.0f });
    up.modifiers = {};
    roll->releaseAt (up);
    EXPECT_TRUE (sent.empty());
    EXPECT_FALSE (roll->pointMarks.pointDragActive);
    EXPECT_EQ (roll->keysInput.mousePressedKey, -1);
}

} // namespace
} // namespace tq::test
