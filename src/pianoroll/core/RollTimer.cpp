// The roll's own timer: animations, delayed gestures, the count-in, the Perform take, host
// follow and the scan notice. It runs at 33 ms (16 ms while playing) and stops itself once
// nothing is pending. Steps of features built elsewhere go through timerHooks.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollDeferredCalls.h"
#include "pianoroll/core/RollTimerClosing.h"
#include "pianoroll/paint/RollScanBoxes.h"
#include "pianoroll/states/RollStrikeLabelTick.h"

#include "analysis/ScanDecode.h"
#include "app/AppSettings.h"
#include "platform/NativeWindows.h"
#include "processor/recording/ScanLayers.h"
#include "processor/block/GiveWayToHost.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

namespace
{

// Hooks may be unset, and calling an empty std::function throws.
void call (const std::function<void()>& f)
{
    if (f)
        f();
}

// The notice of a shortened scan, naming the cap that shortened it: ten minutes, or less where
// a fast sample rate reaches the sample cap first.
juce::String scanCapNotice (double scannedSeconds)
{
    // Half a second of slack, so a scan that ends just short of the cap still gets the plain text.
    if (scannedSeconds >= kScanSecondsCap - 0.5)
        return "Scan sources are capped at 10 minutes for memory";
    return "Scan sources are capped at 10 minutes for memory (" + formatScanDuration (scannedSeconds)
           + " at this file's sample rate)";
}

} // namespace

// Rounds to whole seconds and does not roll over into hours: 599.6 reads "10:00" and 3700 reads
// "61:40". Negative input reads "0:00".
juce::String formatScanDuration (double seconds)
{
    const auto total = static_cast<int> (std::lround (std::max (0.0, seconds)));
    return juce::String::formatted ("%d:%02d", total / 60, total % 60);
}

// Wakes the timer after it has stopped itself. A running timer keeps its interval, so the faster
// rate during playback is not lost.
void PianoRollEditor::noteUserActivity()
{
    if (! isTimerRunning())
        startTimer (33);
}

// Pixels per beat are the width right of the keyboard over the beats in view. With 800 pixels, a
// keyboard of 64, 64 beats and zoom 1 that is 12.5, so beat 4 lands at x 114 when the view starts
// at 0.
int PianoRollEditor::beatToXRounded (double beat) const
{
    const float ppb = static_cast<float> (getWidth() - keyboardWidth) / (static_cast<float> (timelineBeats) / zoomX);
    return static_cast<int> (static_cast<float> (ppb * (beat - viewStartBeat)) + static_cast<float> (keyboardWidth));
}

// The order matters: edits waiting on the sequence are settled before the caches are refreshed,
// and the stop test comes last. The early returns skip that test, so the timer keeps running
// through them.
void PianoRollEditor::timerCallback()
{
    auto& ts = timerState;
    if (processor != nullptr && skipsForHost (*processor, ts.giveWay))
        return;
    if (auto* labels = RollStrikeLabelTick::of (*this))
        labels->tickStrikeLabels();
    call (timerHooks.auditionPreviewStep);
    call (timerHooks.heldNoteGhostStep);
    call (timerHooks.stateSwitchNoticeStep);
    if (tool == kToolStamp)
        call (timerHooks.stampStep);
    // Polls on every eighth tick, about four times a second at 33 ms.
    ts.mtsTick = (ts.mtsTick + 1) % 8;
    if (ts.mtsTick == 0)
        call (timerHooks.pollMtsEsp);
    if (hoverTip.title.isNotEmpty() && ! hoverTip.visible && clock->highResolutionMs() >= hoverTip.showAtMs)
        repaint (headerTipArea (*this));
    call (timerHooks.scanTempoFollowStep);
    call (timerHooks.lfoGeneratorStep);
    call (timerHooks.soloCountStep);
    call (timerHooks.cursorTintStep);
    stepExpressionReveal();

    const auto now = clock->millisecondCounter();
    // 0 means no deadline. The signed difference stays right when the millisecond counter wraps
    // round between setting and testing.
    if (ts.handCursorDeadline != 0 && static_cast<juce::int32> (now - ts.handCursorDeadline) >= 0)
    {
        ts.handCursorDeadline = 0;
        call (timerHooks.restoreHandCursor);
    }
    if (editMode == 0 && processor != nullptr)
        processor->engine.holdEditedNotes.store (false);
    if (processor != nullptr && processor->isRecording.load() != ts.recordingSeen)
    {
        ts.recordingSeen = ts.recordingShown = processor->isRecording.load();
        repaint();
    }
    stepHostPlayhead();

    noteCache.releaseRetired();
    sequence->flushPendingCCLanesAndPurge();
    call (timerHooks.pruneScanJobs);
    // Bar length in quarter notes: 6/8 gives 3.0. The lower limit of 1 guards the division.
    ts.beatsPerBar = timeSigNumerator * 4.0 / std::max (1, timeSigDenominator);
    followHostTimeSignature();
    if (processor != nullptr && processor->isRecording.load() && ! ts.recordingIndicatorRect.isEmpty())
        repaint (ts.recordingIndicatorRect.expanded (2));

    if (ts.pendingGroupCopyId >= 0 && editMode == 0)
    {
        // The id is taken and cleared in one step, so the copy runs once. The pitch is rebased
        // first, so the group receives the rebased shape.
        const int id = std::exchange (ts.pendingGroupCopyId, -1);
        sequence->rebaseNotePitchOnFirstPoint (id);
        sequence->copyShapeToGroup (id);
        refreshNoteCache();
        repaint();
    }
    // Changes made during an edit or a mouse gesture wait here; the handled revision stays old
    // until a tick finds the roll idle.
    if (sequence->getRevision() != ts.handledRevision && editMode == 0 && ! isMouseGestureActive())
    {
        if (sequence->dissolveSingleGroups())
        {
            refreshNoteCache();
            repaint();
        }
        for (const auto& n : noteCache)
        {
            if (n.id != focusedNoteId || n.sgrp <= 0)
                continue;
            sequence->rebaseNotePitchOnFirstPoint (n.id);
            sequence->copyShapeToGroup (n.id);
            refreshNoteCache();
            repaint();
            // Needed after refreshNoteCache, which may rebuild the very container this loop walks
            // through.
            break;
        }
        // Read again after the edits above, so the changes made here do not count as new on the
        // next tick.
        ts.handledRevision = sequence->getRevision();
    }
    // Notes or lanes changed outside the roll (an undo from the menu, a take drained) are picked
    // up here and shown at once: nothing else repaints them.
    const auto notesSeen = cacheVersion;
    const auto lanesSeen = ccCacheVersion;
    refreshCCLaneCache();
    // Grows at 0.4 of the extra interface scale: 40 at scale 1, 48 at 1.5, and no less than 40 for
    // smaller scales.
    expressionStripHeight = static_cast<int> (std::max (1.0f, (uiScale() - 1.0f) * 0.4f + 1.0f) * 40.0f);
    if (focusedNoteId >= 0)
        call (timerHooks.scopeFollowStep);
    refreshNoteCache();
    if (cacheVersion != notesSeen || ccCacheVersion != lanesSeen)
        repaint();
    call (timerHooks.linkSwapStep);

    ts.linkTick = (ts.linkTick + 1) % 8;
    if (ts.linkTick == 0 && ! isMouseGestureActive())
        if (linkPanelOpen || (countOtherInstances && countOtherInstances() > 0))
            repaint();
    if (ts.linkNoticeLevel > 0.0f)
    {
        // From level 1 the notice fades over 40 ticks, about 1.3 seconds at 33 ms. The repaint
        // also runs on the tick that reaches 0, which removes the text from view.
        ts.linkNoticeLevel = std::max (0.0f, ts.linkNoticeLevel - 0.025f);
        if (ts.linkNoticeLevel <= 0.0f)
            ts.linkNotice.clear();
        repaint();
    }
    if (helpStripOpen && isShowing())
        repaint();

    // The long-press ring fills; at 400 ms the press fires once and the full ring stays.
    if (editFlashKind != 0 && ! editFlash.held)
    {
        repaint();
        if (now - editFlash.startMillis >= 400)
        {
            // Set before the hook runs, so the action cannot fire again. It also lets timerMayStop
            // pass while the full ring is still shown.
            editFlash.held = true;
            call (timerHooks.applyEditFlash);
        }
    }

    // a right press held 250 ms opens its note or point menu
    openHeldContextMenus();
    stepSegmentHold();
    call (timerHooks.chordAuditionStep);
    stepCountIn();

    // stepPerformTake can end as well as start recording, so the flag is read after it. A running
    // take skips the remaining steps.
    if (tool == kToolPerform && playing.load())
    {
        stepPerformTake();
        if (ts.take.recording)
        {
            repaint();
            return;
        }
    }

    if (processor != nullptr && timerHooks.builtInKeysDown)
    {
        const auto keys = timerHooks.builtInKeysDown();
        // Only a change of the held keys repaints, and only the keyboard strip. The stored pair
        // also keeps the timer alive until the keys are up.
        if (keys != ts.keysDrawn)
        {
            ts.keysDrawn = keys;
            repaint (0, headerHeight, keyboardWidth + 4, getHeight() - headerHeight);
        }
    }
    // Called for its effect: it moves the notice towards its deadline. The result is not needed
    // here.
    scanFailureNoticeShows();
    if (stepScanProgress())
        return;

    if (timerMayStop())
    {
        stopTimer();
        // No further tick will repaint these areas, so they get a last one now.
        for (const auto& area : timerClosingAreas (*this))
            repaint (area);
    }
}

// Each press is disarmed before its hook is called, so a menu opens once per press even if the
// hook lets further ticks through.
void PianoRollEditor::openHeldContextMenus()
{
    auto& ts = timerState;
    const auto wall = clock->wallClockMs();
    if (ts.noteMenu.armed && ts.noteMenu.noteId >= 0 && wall - ts.noteMenu.pressMs >= 250)
    {
        // The target is saved first because the press record is reset below, before the hook needs
        // it.
        ts.menuTargetAt = ts.noteMenu.at;
        ts.menuTargetNote = ts.noteMenu.noteId;
        ts.noteMenu.armed = false;
        rightPressState.rightDragNote = {};
        ts.noteMenu.noteId = -1;
        ts.noteMenuPending = false;  // opened here; a posted call from the roll timer does nothing
        if (timerHooks.showNoteContextMenu)
            timerHooks.showNoteContextMenu (ts.menuTargetNote, ts.menuTargetAt);
    }
    if (ts.pointMenu.armed && ts.pointMenu.noteId >= 0 && wall - ts.pointMenu.pressMs >= 250)
    {
        // A copy, since the ids in the original are set to -1 before the hook is called with them.
        const auto m = ts.pointMenu;
        ts.pointMenu.armed = false;
        rightPressState.rightDragPoint = {};
        ts.pointMenu.noteId = ts.pointMenu.pointIndex = -1;
        if (timerHooks.showPointContextMenu)
            timerHooks.showPointContextMenu (m.noteId, m.pointIndex, m.at.x, m.at.y);
    }
}

// Moves the progress at a steady rate that covers the full range in 0.17 seconds, about six ticks
// at 33 ms.
void PianoRollEditor::stepExpressionReveal()
{
    const double target = expressionPanelOpen ? 1.0 : 0.0;
    const auto now = clock->millisecondCounter();
    // An exact comparison works because min and max below land on the target itself.
    if (expressionPanelProgress == target)
        return;
    // A gap between ticks counts for at most 0.1 seconds, so the first step after a pause moves by
    // at most about 0.59 and the slide remains visible.
    const double dt = juce::jlimit (0.0, 0.1, static_cast<double> (static_cast<juce::int32> (now - expr.animLastTime)) * 0.001);
    expr.animLastTime = now;
    const double step = dt / 0.17;
    expressionPanelProgress = target > expressionPanelProgress ? std::min (target, expressionPanelProgress + step)
                                                               : std::max (target, expressionPanelProgress - step);
    repaint();
}

// The view stays put while the playhead is in its middle 80 percent, then jumps to centre it. With
// 16 beats shown from 0, beat 14 leaves the view alone and beat 15 moves the start to 7, within
// the clamp.
void PianoRollEditor::stepHostPlayhead()
{
    const auto step = stepHostCursor (*this);
    if (! step.moved || uiFollow == 0 || step.beat < 0.0)
        return;
    const double beat = step.beat;
    const float visible = static_cast<float> (timelineBeats) / zoomX;
    if (beat < viewStartBeat + 0.1 * visible || beat > viewStartBeat + 0.9 * visible)
    {
        viewStartBeat = clampViewStartBeat (std::max (static_cast<float> (timelineBeats) - visible, 0.0f),
                                            static_cast<float> (beat - 0.5 * visible));
        repaint();
    }
}

// A segment press held for 250 ms becomes a move of the whole note. All points of the note are
// selected, the segment selection is dropped, and the drag starts from the press with the note's
// own pitch and start. If the note is gone, only the hold ends.
void PianoRollEditor::stepSegmentHold()
{
    auto& h = timerState.segmentHold;
    if (! h.holding || clock->millisecondCounter() - h.pressMs < 250)
        return;
    // Cleared before the search, so the change happens once per press.
    h.holding = false;
    h.dragging = false;
    for (const auto& n : noteCache)
    {
        if (n.id != h.noteId)
            continue;
        selectedPoints.clear();
        for (int i = 0; i < static_cast<int> (n.PP.size()); ++i)
            selectedPoints.insert ({ n.id, i });
        selectedSegments.clear();
        h.dragOrigin = h.press;
        h.dragOriginPitch = n.getExactPitch();
        h.dragOriginBeat = n.start;
        h.wholeNoteMove = true;
        call (timerHooks.setGrabbingCursor);
        break;
    }
    repaint();
}

// The first click sounds here at once, which is why one fewer than the numerator is left for the
// timer.
void PianoRollEditor::startCountIn (double startBeat, double tempo, bool forwardSpace)
{
    auto& c = timerState.countIn;
    c.active = true;
    c.startBeat = startBeat;
    c.clicksLeft = timeSigNumerator - 1;
    // A click lasts one unit of the denominator: at tempo 120 that is 500 ms in 4/4 and 250 ms in
    // 6/8. A tempo of 0 or below counts as 120.
    c.intervalMs = 60000.0 / (tempo > 0.0 ? tempo : 120.0) * 4.0 / std::max (1, timeSigDenominator);
    c.nextClickMs = clock->wallClockMs() + static_cast<juce::int64> (c.intervalMs);
    c.forwardSpace = forwardSpace;
    if (timerHooks.countInClick)
        timerHooks.countInClick (startBeat);
    // The timer may have stopped itself, and without it no further click would come.
    noteUserActivity();
}

// After the last click one more interval passes before playback starts. In 4/4 at tempo 120 the
// clicks fall at 0, 500, 1000 and 1500 ms, and the start follows at about 2000.
void PianoRollEditor::stepCountIn()
{
    auto& c = timerState.countIn;
    if (! c.active || processor == nullptr)
        return;
    const auto wall = clock->wallClockMs();
    if (wall < c.nextClickMs)
        return;
    if (c.clicksLeft > 0)
    {
        if (timerHooks.countInClick)
            timerHooks.countInClick (c.startBeat);
        --c.clicksLeft;
        // Timed from this tick and not from the time that was due, so a long stall is not followed
        // by a burst of clicks.
        c.nextClickMs = wall + static_cast<juce::int64> (c.intervalMs);
    }
    else
    {
        c.active = false;
        // Playback starts either in the host, through the hook or a space key sent to its window,
        // or through onTogglePlayback with the stored beat.
        if (c.forwardSpace)
        {
            c.forwardSpace = false;
            if (timerHooks.forwardSpaceToHost)
            {
                timerHooks.forwardSpaceToHost();
            }
            else if (auto* peer = getPeer())
            {
                platform::sendSpaceToOutermostWindow (reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()));
            }
        }
        else if (onTogglePlayback)
        {
            onTogglePlayback (c.startBeat);
        }
    }
    repaint();
}

// Turns the recorded samples into one note with a pitch curve and, if asked, one expression lane.
// It leaves the samples in place, so the caller has to clear them before a new take.
void PianoRollEditor::finishPerformTake (double endBeat, bool withExpression)
{
    auto& samples = timerState.take.samples;
    if (samples.empty())
        return;
    if (endBeat > samples.back().beat)
        samples.push_back ({ endBeat, samples.back().pitch, samples.back().value });
    const double first = samples.front().beat;
    const double span = samples.back().beat - first;
    // Takes of 0.05 beats or less are dropped before anything is written, so they leave no undo
    // step. The test also keeps the divisions by span valid.
    if (samples.size() < 2 || ! (span > 0.05))
        return;
    double sum = 0.0;
    for (const auto& s : samples)
        sum += s.pitch;
    // The note sits at the rounded mean, and the curve holds offsets from it: samples at 60, 62
    // and 64 give note 62 with offsets -2, 0 and 2.
    const int pitch = juce::jlimit (0, 127, static_cast<int> (std::lround (sum / static_cast<double> (samples.size()))));
    sequence->pushUndo();
    const int id = sequence->addNote (pitch, first, span);
    sequence->setNoteVelocity (id, 100);
    // Emptied first, so the curve consists of the take's points alone.
    sequence->setNotePitchPoints (id, {});
    for (const auto& s : samples)
        sequence->insertPitchPoint (id, juce::jlimit (0.0, 1.0, (s.beat - first) / span), s.pitch - pitch);
    sequence->insertPitchPoint (id, 1.0, samples.back().pitch - pitch);
    // Modes 1, 2 and 3 write pressure, slide and pan; any other mode writes no lane.
    if (const int lane = timerState.take.expressionMode; withExpression && lane >= 1 && lane <= 3)
    {
        const auto add = [this, id, lane] (double t, double v)
        {
            v = juce::jlimit (0.0, 1.0, v);
            if (lane == 1)
                sequence->addPressurePoint (id, t, v);
            else if (lane == 2)
                sequence->addSlidePoint (id, t, v);
            else
                sequence->addPanPoint (id, t, v);
        };
        for (const auto& s : samples)
            add (juce::jlimit (0.0, 1.0, (s.beat - first) / span), s.value);
        add (1.0, samples.back().value);
    }
    // The same argument decides whether the new note becomes the selected and focused one.
    if (withExpression)
    {
        selectedNoteIds = { id };
        focusedNoteId = id;
    }
    if (timerHooks.polishNoteCurve)
        timerHooks.polishNoteCurve (id);
    refreshNoteCache();
}

// Bends the sounding preview note instead of starting a new one; without one nothing is sent.
void PianoRollEditor::sendPerformAudition (double pitch)
{
    const int note = keysInput.previewNote;
    if (processor == nullptr || note < 0)
        return;
    // 8192 is the wheel's centre. With 4096 units per semitone, a pitch half a semitone above the
    // preview note gives 10240.
    const double bend = 8192.0 + std::round ((pitch - note) * getPitchBendUnitsPerSemitone());
    sendRollMidi (juce::MidiMessage::pitchWheel (16, juce::jlimit (0, 16383, static_cast<int> (bend))));
    const auto& take = timerState.take;
    const int v = juce::jlimit (0, 127, static_cast<int> (take.expressionValue * 127.0));
    // The modes match the lanes of finishPerformTake: channel pressure, controller 74 for slide
    // and controller 10 for pan.
    if (take.expressionMode == 1)
        sendRollMidi (juce::MidiMessage::channelPressureChange (16, v));
    else if (take.expressionMode == 2)
        sendRollMidi (juce::MidiMessage::controllerEvent (16, 74, v));
    else if (take.expressionMode == 3)
        sendRollMidi (juce::MidiMessage::controllerEvent (16, 10, v));
}

// A pending take becomes a recording one on its first tick, and each later tick adds a sample at
// the playhead's beat with the pitch under the pointer.
void PianoRollEditor::stepPerformTake()
{
    auto& take = timerState.take;
    const auto mouse = clock->pointerPosition (*this);
    const auto mods = clock->currentModifiers();
    const auto pitchUnderMouse = [&] { return pitchUnderPoint (mouse.y); };
    const auto scaleSnapped = [&] (double p)
    {
        // Snaps only while the scale is both shown and locked; otherwise the pitch stays
        // continuous.
        return scaleHighlight && scaleLock ? static_cast<double> (snapNoteToScale (static_cast<int> (std::lround (p)))) : p;
    };
    const double beat = playheadBeat.load();

    if (take.pending)
    {
        take.pending = false;
        double p = pitchUnderMouse();
        if (scaleHighlight && scaleLock && (edoDivisions == 12 || edoDivisions < 2) && ! mods.isCtrlDown())
            p = scaleSnapped (p);
        take.samples.clear();
        take.samples.push_back ({ beat, p, take.expressionValue });
        take.recording = true;
    }
    if (! take.recording)
        return;

    // The half beat of slack keeps small backward jitter of the playhead from ending the take.
    // When a loop wraps, the finished note is extended to the playback end and a new take starts
    // at once.
    if (! take.samples.empty() && beat < take.samples.back().beat - 0.5)
    {
        // a jump back without a loop (the playhead moved by hand) ends the take where it was
        finishPerformTake (isLoopOn() ? getPlaybackEndBeat() : take.samples.back().beat);
        take.samples.clear();
        take.samples.push_back ({ beat, scaleSnapped (pitchUnderMouse()), take.expressionValue });
    }
    // With the pointer over the header or left of the roll no samples are added, but the take goes
    // on.
    if (mouse.y >= static_cast<float> (headerHeight) && mouse.x >= 0.0f)
    {
        double p = pitchUnderMouse();
        if (mods.isRightButtonDown() || mods.isShiftDown())
            p = std::round (p);
        p = scaleSnapped (p);
        // Samples keep at least 0.01 beats between them, while the audition below follows the
        // pointer on each tick.
        if (take.samples.empty() || beat > take.samples.back().beat + 0.01)
            take.samples.push_back ({ beat, p, take.expressionValue });
        sendPerformAudition (p);
    }
    repaint();
}

// Returns true while any layer loads or analyses, which keeps the timer alive. The active scan's
// end is dealt with only when no layer is busy any more.
bool PianoRollEditor::stepScanProgress()
{
    auto& ts = timerState;
    bool anyBusy = false;
    if (scanLayers != nullptr)
        for (const auto& layer : scanLayers->layers)
            if (layer.analyzer != nullptr && (layer.analyzer->isLoading() || layer.analyzer->isAnalysing()))
                anyBusy = true;
    // The former state is kept for one last repaint after the final scan ends.
    const bool wasAnyBusy = std::exchange (ts.anyScanBusy, anyBusy);
    if (anyBusy)
    {
        if (activeAnalyzer != nullptr && (activeAnalyzer->isLoading() || activeAnalyzer->isAnalysing()))
            ts.activeScanBusy = true;
        repaint();
        return true;
    }
    // A load may end before the first tick saw it running: a pending centring marks it too.
    const bool activeFinished = ts.activeScanBusy || (ts.centreOnScanResult && activeAnalyzer != nullptr);
    if (activeFinished)
    {
        ts.activeScanBusy = false;
        startTimer (33);
        if (activeAnalyzer != nullptr)
        {
            const double total = activeAnalyzer->getSourceSeconds();
            const double scanned = activeAnalyzer->getScannedSeconds();
            // Half a second of slack, so small differences between the two lengths raise no
            // banner.
            if (total > scanned + 0.5)
                showBanner ("Scanned the first " + formatScanDuration (scanned) + " of " + formatScanDuration (total),
                            scanCapNotice (scanned));
            if (ts.centreOnScanResult)
            {
                // Cleared even when no centre pitch was found, so an old request cannot move the
                // view after a later scan.
                ts.centreOnScanResult = false;
                if (const double pitch = activeAnalyzer->getCentrePitch(); pitch > 0.0)
                {
                    // Half the visible rows are taken off to put the pitch in the middle: at zoomY
                    // 4, 32 rows show and the view starts 16 above it.
                    scrollRows = clampScrollRows (static_cast<float> (pitchToRow (pitch)) - (128.0f / zoomY) * 0.5f);
                    repaint();
                }
            }
        }
    }
    if (wasAnyBusy)
        repaint();
    return false;
}

// Shows the notice once per failed analyzer. The remembered pointer stops it from starting again
// after its time is up, and an analyzer that is loading or has not failed clears it for the next
// failure.
bool PianoRollEditor::scanFailureNoticeShows()
{
    auto& ts = timerState;
    if (activeAnalyzer == nullptr || activeAnalyzer->isLoading() || ! activeAnalyzer->hasFailed())
    {
        ts.scanFailureOf = nullptr;
        ts.scanFailureUntil = 0;
        return false;
    }
    const auto now = clock->millisecondCounter();
    if (ts.scanFailureOf != activeAnalyzer)
    {
        ts.scanFailureOf = activeAnalyzer;
        ts.scanFailureUntil = now + kScanFailureNoticeMs;
        // 0 stands for no notice, so a deadline that happens to wrap to 0 is moved to 1.
        if (ts.scanFailureUntil == 0)
            ts.scanFailureUntil = 1;
        noteUserActivity();  // the timer takes the box away
    }
    if (ts.scanFailureUntil != 0 && static_cast<juce::int32> (now - ts.scanFailureUntil) >= 0)
    {
        ts.scanFailureUntil = 0;
        repaint();
    }
    return ts.scanFailureUntil != 0;
}

// Names each state that still needs ticks. Anything new that relies on the timer needs its
// condition here, or it halts as soon as the rest is idle. A held edit flash does not count, since
// its action has already fired.
bool PianoRollEditor::timerMayStop() const
{
    const auto& ts = timerState;
    const double target = expressionPanelOpen ? 1.0 : 0.0;
    return ! playing.load() && ! (timerHooks.auditionBusy && timerHooks.auditionBusy())
           && ! (timerHooks.stateSwitchQueued && timerHooks.stateSwitchQueued()) && ! ts.take.recording
           && ! ts.take.pending && ts.keysDrawn == std::pair<std::uint64_t, std::uint64_t> { 0, 0 } && ! ts.countIn.active
           && ! ts.segmentHold.holding && (editFlashKind == 0 || editFlash.held) && ts.linkNoticeLevel <= 0.0f
           && ts.handCursorDeadline == 0 && ts.scanFailureUntil == 0 && expressionPanelProgress == target && ! ts.noteMenu.armed
           && ! ts.pointMenu.armed && noteStrikeLabels.empty() && ! scanExtraction.isClassicRunning();
}

} // namespace tq
