// The roll's paint: frame preparation, then the fixed phase list. Each row calls a draw slot
// that its feature fills (RollPaintSlots) and may draw one of the roll's own layers
// (RollCanvasOverlays.cpp) around it.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCanvasOwner.h"
#include "pianoroll/paint/RollPaintUnderNotes.h"
#include "pianoroll/paint/notes/RollPaintStart.h"

#include "app/AppSettings.h"
#include "app/ExactOpaque.h"
#include "app/Theme.h"
#include "pianoroll/scan/RollSpectrogram.h"
#include "ui/OverlayCover.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace tq
{

namespace
{

using E = PianoRollEditor;
using Row = RollPaintRow;

// Read afresh whenever a row's condition is tested. The two spectrogram rows test it in opposite
// senses, so the layer is drawn either under or over the notes.
bool scanOnTop() { return AppSettings::getInstance().scanOverlayOnTop; }

Row slotRow (const char* label, PaintSlot slot) { Row r; r.label = label; r.slot = slot; return r; }
// With callOnly set, the label is stamped even in frames where the condition fails and nothing is
// drawn.
Row whenRow (const char* label, PaintSlot slot, Row::Condition c, bool callOnly = false)
{
    Row r = slotRow (label, slot);
    r.condition = c;
    r.callOnly = callOnly;
    return r;
}
// A row around the roll's own member functions: before runs ahead of the slot and after behind it.
// PaintSlot::count stands for no slot, and no label is set.
Row ownRow (Row::Own before, PaintSlot slot = PaintSlot::count, Row::Own after = nullptr)
{
    Row r;
    r.before = before;
    r.slot = slot;
    r.after = after;
    return r;
}
// These four take the row by value and return the changed copy, so they can be nested around one
// another.
Row timed (Row r, PaintPeak p) { r.timed = p; return r; }
Row starts (Row r, PaintPeak p) { r.groupStarts = p; return r; }
Row ends (Row r) { r.groupEnds = true; return r; }
Row otherwise (Row r, void (E::*f)()) { r.otherwise = f; return r; }

// Rows are painted in the order they are pushed, so a later row covers an earlier one. Moving a
// row changes what it covers, and can also move it into or out of a timing group.
std::vector<Row> buildRows()
{
    using S = PaintSlot;
    std::vector<Row> t;
    t.reserve (78);
    t.push_back (timed (slotRow ("drawGrid", S::grid), PaintPeak::grid));
    t.push_back (slotRow ("drawScrollApron", S::scrollApron));
    { Row r = slotRow ("drawLinkedGhostNotes", S::linkedGhostNotes); r.before = &E::setLinkedGhostIndex;
      t.push_back (timed (r, PaintPeak::ghosts)); }
    // paintRollUnderNotes finds this row as the first with the spectrogram slot and paints
    // everything up to it itself. No row up to here may start or end a timing group, since that
    // function does not handle groups.
    t.push_back (timed (whenRow ("drawSpectrogramLayer (under notes)", S::spectrogramLayer,
                                 [] (const E&) { return ! scanOnTop(); }),
                        PaintPeak::spectro));
    { Row r = ownRow (&E::drawOverlayPicture);
      r.condition = [] (const E& e) { return e.overlayVisible && e.overlayPicture.image.isValid(); };
      t.push_back (timed (r, PaintPeak::image)); }
    // Opens the headnav group, which runs until the camera path row closes it.
    t.push_back (starts (slotRow ("drawBeatNumbers", S::beatNumbers), PaintPeak::headnav));
    t.push_back (slotRow ("drawPlaybackBar", S::playbackBar));
    t.push_back (slotRow ("drawTimelineBar", S::timelineBar));
    // The docked navigation bar. A floating one is drawn by the drawNavPopup row much later, above
    // the modals listed before it; the two conditions exclude each other.
    t.push_back (whenRow ("drawNavBar", S::navBar, [] (const E& e) { return e.navBarVisible && ! e.navFloating; }, true));
    t.push_back (slotRow ("drawLoopMarker", S::loopMarker));
    t.push_back (slotRow ("drawToolIcons", S::toolIcons));
    t.push_back (ends (slotRow ("drawCameraPath", S::cameraPath)));
    // Painted before the notes, so notes reaching the keyboard's edge lie over this shadow.
    t.push_back (ownRow (&E::drawKeyboardEdgeShadow));
    t.push_back (timed (slotRow ("drawNotes", S::notes), PaintPeak::notes));
    t.push_back (ownRow (&E::storePhysicalPixelScale, S::noteStrikeImages));
    t.push_back (timed (whenRow ("drawSpectrogramLayer (over notes)", S::spectrogramLayer,
                                 [] (const E&) { return scanOnTop(); }),
                        PaintPeak::spectro));
    t.push_back (slotRow ("drawExtractPreview", S::extractPreview));
    t.push_back (ownRow (&E::drawHeaderShadow, S::noteGroupOutlines));
    t.push_back (timed (slotRow ("drawLFODepthHandles", S::lfoDepthHandles), PaintPeak::lfo));
    // The control group stays open until the exprShadowRetired row. The velocity panel that
    // follows has a timing of its own and counts in neither this group nor the next.
    t.push_back (starts (slotRow ("drawSegmentButtonBar", S::segmentButtonBar), PaintPeak::control));
    t.push_back (slotRow ("drawQuickActionBar", S::quickActionBar));
    t.push_back (slotRow ("drawHighlightRect", S::highlightRect));
    t.push_back (slotRow ("drawSelectionBoundingBox", S::selectionBoundingBox));
    t.push_back (slotRow ("drawRepeatSpan", S::repeatSpan));
    t.push_back (slotRow ("drawPointSelectionBoundingBox", S::pointSelectionBoundingBox));
    t.push_back (slotRow ("drawFreeTransform", S::freeTransform));
    t.push_back (slotRow ("drawQuickDetune", S::quickDetune));
    t.push_back (slotRow ("drawRazorLine", S::razorLine));
    t.push_back (slotRow ("drawBrushPreview", S::brushPreview));
    t.push_back (slotRow ("drawTracePreview", S::tracePreview));
    t.push_back (slotRow ("drawStampPreview", S::stampPreview));
    t.push_back (slotRow ("drawCustomStampGhost", S::customStampGhost));
    t.push_back (slotRow ("drawStampPanel", S::stampPanel));
    t.push_back (slotRow ("drawBrushPanel", S::brushPanel));
    t.push_back (slotRow ("drawPlaybackCursor", S::playbackCursor));
    t.push_back (slotRow ("drawNoteStrikes", S::noteStrikes));
    t.push_back (slotRow ("drawPitchPointLabels", S::pitchPointLabels));
    t.push_back (whenRow ("drawSaveStampDialog", S::saveStampDialog, [] (const E& e) { return e.saveStampDialogOpen; }, true));
    t.push_back (slotRow ("drawPerformOverlay", S::performOverlay));
    t.push_back (slotRow ("drawRunner", S::runner));
    t.push_back (ownRow (nullptr, S::gamepadCursor, &E::drawScanBoxes));
    t.push_back (slotRow ("drawScanPanel", S::scanPanel));
    { Row r = ownRow (&E::drawCrosshairGuides);
      r.condition = [] (const E& e) { return e.canvas.crosshairVisible; };
      t.push_back (r); }
    t.push_back (slotRow ("drawPianoKeys", S::pianoKeys));
    t.push_back (ownRow (nullptr, S::keyboardMarkers, &E::drawLiveInputMarkers));
    // This row has no slot and draws nothing. It is kept for its stamp and because it closes the
    // control group, so removing it would let that group run on into the velocity panel.
    t.push_back (ends (slotRow ("exprShadowRetired", PaintSlot::count)));
    t.push_back (timed (slotRow ("drawVelocityPanel", S::velocityPanel), PaintPeak::expr));
    // Opens the dialogs group, which lasts until the final row of the table.
    t.push_back (starts (whenRow ("drawVoiceTrace", S::voiceTrace, [] (const E& e) { return e.voiceTraceVisible; }, true),
                         PaintPeak::dialogs));
    t.push_back (slotRow ("drawModePills", S::modePills));
    t.push_back (slotRow ("drawImageOverlayPanel", S::imageOverlayPanel));
    t.push_back (ownRow (&E::drawCornerButtons));
    t.push_back (slotRow ("drawHeaderTip", S::headerTip));
    t.push_back (ownRow (nullptr, S::timedNotice));
    t.push_back (whenRow ("drawColorPicker", S::colorPicker, [] (const E& e) { return e.colourPickerOpen; }));
    { Row r = ownRow (&E::drawHelpStripWithFade);
      r.condition = [] (const E& e) { return e.helpStripOpen; };
      t.push_back (otherwise (r, &E::forgetHelpStripFade)); }
    t.push_back (whenRow ("drawDesignModal", S::designModal, [] (const E& e) { return e.designModalOpen; }));
    t.push_back (whenRow ("drawExportModal", S::exportModal, [] (const E& e) { return e.exportModalOpen; }));
    t.push_back (ownRow (&E::drawBannersAndNotices));
    t.push_back (whenRow (nullptr, S::shortcutOverlay, [] (const E& e) { return e.shortcutOverlayOpen; }));
    { Row r = ownRow (&E::drawFileDragOverlay);
      r.condition = [] (const E& e) { return e.canvas.fileDragHover; };
      t.push_back (r); }
    t.push_back (whenRow ("drawPreferencesModal", S::preferencesModal, [] (const E& e) { return e.preferencesOpen; }));
    t.push_back (whenRow ("drawAiConnectModal", S::aiConnectModal, [] (const E& e) { return e.aiConnectOpen; }));
    t.push_back (whenRow ("drawCameraModal", S::cameraModal, [] (const E& e) { return e.cameraModalOpen; }));
    t.push_back (whenRow ("drawScanConfirmModal", S::scanConfirmModal, [] (const E& e) { return e.scanConfirmOpen; }));
    t.push_back (whenRow ("drawNavPopup", S::navPopup, [] (const E& e) { return e.navBarVisible && e.navFloating; }));
    // The section picker gives way to the help strip. While it is not drawn its hit state is
    // cleared, so the mouse cannot meet areas left from an earlier frame; the states, link and
    // record-arm panels do the same.
    t.push_back (otherwise (whenRow ("", S::scanSectionPicker,
                                     [] (const E& e) { return e.scanSectionOpen && ! e.helpStripOpen; }),
                            &E::clearScanSectionHitState));
    t.push_back (otherwise (whenRow ("drawStatesPanel", S::statesPanel,
                                     [] (const E& e) { return e.statesPanelOpen && ! e.helpStripOpen; }),
                            &E::clearStatesPanelHitState));
    t.push_back (otherwise (whenRow ("drawLinkPanel", S::linkPanel,
                                     [] (const E& e) { return e.linkPanelOpen && e.isPluginBuild(); }),
                            &E::clearLinkPanelHitState));
    { Row r = ownRow (&E::drawLinkSwapConfirm);
      r.condition = [] (const E& e) { return e.linkSwap.open; };
      t.push_back (r); }
    t.push_back (whenRow ("drawLinkDragPreview", S::linkDragPreview, [] (const E& e) { return e.linkDragActive; }));
    t.push_back (ownRow (&E::drawRecArmedPill));
    t.push_back (otherwise (whenRow ("drawRecArmPanel", S::recArmPanel,
                                     [] (const E& e) {
                                         // The condition is tested after the drawRecArmedPill row
                                         // has run in the same pass, so it sees the pill rectangle
                                         // as it stands after that row. An empty rectangle keeps
                                         // the panel shut even while recArmOpen is set.
                                         return e.recArmOpen && e.canvas.recArmPillRect.getWidth() > 0.0f
                                                && e.canvas.recArmPillRect.getHeight() > 0.0f;
                                     },
                                     true),
                            &E::clearRecArmHitState));
    t.push_back (whenRow ("drawMpeDefaultsModal", S::mpeDefaultsModal, [] (const E& e) { return e.mpeDefaultsOpen; }));
    t.push_back (whenRow ("drawMpeRecordModal", S::mpeRecordModal, [] (const E& e) { return e.mpeRecordOpen; }));
    { Row r = whenRow ("drawTuningSnapModal", S::tuningSnapModal, [] (const E& e) { return e.tuningSnapOpen; });
      // Runs ahead of the modal's slot, so the count is there when the modal is drawn. The
      // otherwise function clears it in frames where the modal is closed.
      r.before = &E::countOldTuningNotesOnce;
      t.push_back (otherwise (r, &E::clearOldTuningCount)); }
    t.push_back (whenRow ("drawSetPitchModal", S::setPitchModal, [] (const E& e) { return e.setPitchOpen; }));
    t.push_back (whenRow ("drawStretchBpmModal", S::stretchBpmModal, [] (const E& e) { return e.stretchBpmOpen; }, true));
    t.push_back (ends (whenRow ("drawPlaybackSettingsModal", S::playbackSettingsModal,
                                [] (const E& e) { return e.playbackSettingsOpen; })));
    // Adding or removing a row means changing this number and the one in reserve.
    jassert (t.size() == 78);
    return t;
}

} // namespace

// The table is built on the first call and then shared by every later one, so it holds no state of
// a single editor; conditions receive the editor as an argument.
const std::vector<RollPaintRow>& rollPaintRows()
{
    static const std::vector<RollPaintRow> rows = buildRows();
    return rows;
}

const char* paintPeakLabel (PaintPeak peak)
{
    // The entries stand in the order of PaintPeak and are padded to equal width. A new peak needs
    // its text at the same position; a value outside the range, count included, gives an empty
    // text.
    static const char* const labels[] = { "paint.prep    ", "paint.grid    ", "paint.ghosts  ", "paint.spectro ",
                                          "paint.image   ", "paint.headnav ", "paint.notes   ", "paint.lfo     ",
                                          "paint.control ", "paint.expr    ", "paint.dialogs " };
    const auto i = static_cast<int> (peak);
    return i >= 0 && i < static_cast<int> (PaintPeak::count) ? labels[i] : "";
}

// A null slot turns the probe off even when tracing is on, which lets runPaintRow create one for
// untimed rows too.
PaintProbe::PaintProbe (const RollClock& c, float* slot, bool on)
    : clock (c), peakSlot (slot), enabled (on && slot != nullptr)
{
    if (enabled)
        startMillis = clock.highResolutionMs();
}

void PaintProbe::finish()
{
    if (! enabled)
        return;
    // Cleared first, so a second call records nothing.
    enabled = false;
    // The stored peak sinks by half a percent per measurement unless the new time is higher: 8 ms
    // followed by 3 ms leaves 7.96.
    const auto elapsed = static_cast<float> (clock.highResolutionMs() - startMillis);
    *peakSlot = std::max (*peakSlot * 0.995f, elapsed);
}

// ---- paint ----------------------------------------------------------------------------------

void PianoRollEditor::paint (juce::Graphics& g)
{
    const bool measuring = isPerfTraceOn();
    // Lives until paint returns, so its time also covers the preparation, the banner and the
    // deferral tail.
    const PaintTimeMeter meter (*clock, getPaintTimeFigures(), measuring);
    // The note layer's deferred images keep to the whole paint's time, not only their row's.
    rollPaintStartTicks() = juce::Time::getHighResolutionTicks();
    keepVisualizersUnderModals (*this);
    const auto& rows = rollPaintRows();
    std::optional<PaintProbe> group;
    // The rows up to the lower spectrogram layer are already painted by paintRollUnderNotes, which
    // returns the index to go on from.
    for (size_t i = paintRollUnderNotes (*this, g); i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        // The group opens before its first row and closes after its last, so both rows count in
        // its time.
        if (row.groupStarts != PaintPeak::count)
            group.emplace (*clock, paintPeak (row.groupStarts), measuring);
        runPaintRow (g, row);
        if (row.groupEnds)
            group.reset();
    }
    // A message stands above every modal: the roll's own, drawn last here, and a window's
    // overlay over the roll, above which the window draws it.
    if (canvas.bannerVisible && canvas.bannerAlpha > 0.0f && ! isUnderFullOverlay (*this))
        drawCentreBanner (g);
    rollPaintStartTicks() = 0;
    noteDeferralTail (noteLayer.deferral);
}

// Prepares the frame and paints the rows up to and including the spectrogram layer under the
// notes, either through the spectrogram's stack image or straight onto g. Both ways return the
// index of the first row still to paint.
size_t paintRollUnderNotes (PianoRollEditor& roll, juce::Graphics& g)
{
    const bool measuring = roll.isPerfTraceOn();
    // Shared by both ways of painting. The target may be a context other than g when the stack
    // calls it.
    const auto prepare = [&roll, measuring] (juce::Graphics& target)
    {
        {
            // The inner scope ends the probe before the stamp below, which keeps the stamp's own
            // cost out of the prep time.
            PaintProbe prep (*roll.clock, roll.paintPeak (PaintPeak::prep), measuring);
            roll.paintProbeStamp ("start");
            roll.preparePaintFrame (target);
        }
        roll.paintProbeStamp ("prep (background, scroll clamp)");
    };

    // The rows up to the layers under the notes go into the layers' stack image when it may hold
    // them: none of them starts or ends a timing group, the background is opaque, and the probe
    // reads no pixel between them. Else they are painted in turn.
    const auto& rows = rollPaintRows();
    // Searched once for the whole program, which holds because the table does not change after it
    // is built. The search stops at the first of the two spectrogram rows, the one under the
    // notes.
    static const size_t layerRow = static_cast<size_t> (std::distance (
        rows.begin(), std::find_if (rows.begin(), rows.end(), [] (const Row& r) { return r.slot == PaintSlot::spectrogramLayer; })));
    jassert (std::none_of (rows.begin(), rows.begin() + static_cast<std::ptrdiff_t> (layerRow) + 1,
                           [] (const Row& r) { return r.groupStarts != PaintPeak::count || r.groupEnds; }));
    const auto& layers = rows[layerRow];
    // The row's own condition has to be tested here because the stack draws the layer without
    // runPaintRow. With the scan set to lie on top it fails, and the plain path below runs.
    if (roll.spectrogram != nullptr && ! roll.probe.armed && (layers.condition == nullptr || layers.condition (roll))
        && getTheme().getBackgroundColour().isOpaque())
    {
        // Started at the end of the callback, so the spectrogram's time leaves out the preparation
        // and the rows beneath it. If the callback is not run, the optional stays empty and the
        // reset does nothing.
        std::optional<PaintProbe> timing;
        const auto beneath = [&] (juce::Graphics& target)
        {
            prepare (target);
            for (size_t i = 0; i < layerRow; ++i)
                roll.runPaintRow (target, rows[i]);
            timing.emplace (*roll.clock, roll.paintPeak (layers.timed), measuring);
        };
        if (roll.spectrogram->drawStack (g, beneath))
        {
            timing.reset();
            // The layer did not pass through runPaintRow, so its label is stamped by hand to keep
            // the probe's sequence.
            roll.paintProbeStamp (layers.label);
            return layerRow + 1;
        }
    }
    // The plain path. The layer row goes through runPaintRow too, which skips the drawing when its
    // condition fails.
    prepare (g);
    for (size_t i = 0; i <= layerRow; ++i)
        roll.runPaintRow (g, rows[i]);
    return layerRow + 1;
}

// Runs one row of the table: before, slot and after when the condition holds or there is none,
// else the otherwise function. A row without a condition therefore never reaches its otherwise.
void PianoRollEditor::runPaintRow (juce::Graphics& g, const RollPaintRow& row)
{
    const bool run = row.condition == nullptr || row.condition (*this);
    if (run)
    {
        const bool timedHere = row.timed != PaintPeak::count;
        // Covers all three draw steps of the row. An untimed row passes a null slot and the probe
        // stays off.
        PaintProbe probeTimer (*clock, timedHere ? paintPeak (row.timed) : nullptr, timedHere && isPerfTraceOn());
        if (row.before != nullptr)
            (this->*row.before) (g);
        if (row.slot != PaintSlot::count)
            if (const auto& draw = paintSlots[row.slot])
                draw (g);
        if (row.after != nullptr)
            (this->*row.after) (g);
    }
    else if (row.otherwise != nullptr)
    {
        (this->*row.otherwise)();
    }

    if (row.label != nullptr && (run || row.callOnly))
        paintProbeStamp (row.label);
}

// The path's value at beat v. Before the first and after the last point the end values hold, and
// fewer than two points give 0. The points must be in ascending order of t.
double PianoRollEditor::evaluateCameraPath (const std::vector<PitchPoint>& path, double v)
{
    if (path.size() < 2)
        return 0.0;
    if (v <= path.front().t)
        return path.front().p;
    if (v >= path.back().t)
        return path.back().p;
    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        const auto& a = path[i];
        const auto& b = path[i + 1];
        if (! (a.t <= v && v <= b.t))
            continue;
        const double span = b.t - a.t;
        // Two points at the same time give a span of 0; t = 0 then takes the first one's value
        // instead of dividing by zero.
        const double t = span > 0.0 ? (v - a.t) / span : 0.0;
        // Without handles on either point the segment is straight: from 60 at beat 0 to 64 at beat
        // 4, beat 1 gives 61.
        if (! a.hasHandles() && ! b.hasHandles())
            return (1.0 - t) * a.p + t * b.p;
        const double s = 1.0 - t;
        // A cubic Bezier in the value alone: t is the plain time fraction, and the handles shift
        // the two inner control values. From 60 to 64 with hiy = 4 and hoy = 0, the middle is 63.5
        // where a straight line gives 62.
        return s * s * s * a.p + 3.0 * s * s * t * (a.p + a.hiy) + 3.0 * s * t * t * (b.p + b.hoy) + t * t * t * b.p;
    }
    return 0.0;
}

void PianoRollEditor::keepNoteImagesThroughRounding (float scaleBefore)
{
    // A scale that kept the visible span but for the last bits of its rounding: the note images
    // and layers keep the scale they were drawn for.
    const float now = getPixelsPerBeat();
    if (now == scaleBefore || ! std::isfinite (now) || ! std::isfinite (scaleBefore))
        return;
    // Walks from the old scale towards the new one through neighbouring floats. Scales at most
    // four steps apart count as the same; a real zoom change lies further off and leaves the alias
    // as it is.
    float near = scaleBefore;
    for (int i = 0; i < 4 && near != now; ++i)
        near = std::nextafter (near, now);
    // An alias of an alias keeps its first target. Images drawn at A and seen at B give B to A; if
    // the scale then drifts to C, the alias becomes C to A and not C to B, for which nothing was
    // drawn.
    if (near == now)
        noteLayer.scaleAlias = { now, scaleBefore == noteLayer.scaleAlias.from ? noteLayer.scaleAlias.to : scaleBefore };
}

void PianoRollEditor::preparePaintFrame (juce::Graphics& g)
{
    // The cache comes first because followCameraNote, further down, looks up its note in it.
    refreshNoteCache();
    refreshFoldedRows();

    // Timeline length: a note drag only grows it; otherwise the zoom either keeps the visible
    // span (growth scales it) or the view zooms out with the notes.
    const int grown = getTimelineLengthBeats();
    // Taken before the timeline length and zoom change, so it can be compared with the result at
    // the end.
    const float scaleBefore = getPixelsPerBeat();
    const auto scaleZoom = [this, grown]
    {
        // The visible span is timelineBeats / zoomX. Growing from 64 to 128 beats at zoom 4 makes
        // the zoom 8, and 16 beats stay visible. It has to run before timelineBeats takes the new
        // length, since it divides by the old one.
        if (grown > timelineBeats && timelineBeats > 0)
            zoomX *= static_cast<float> (grown) / static_cast<float> (timelineBeats);
    };
    if (noteDragging || noteResizing)
    {
        // A shorter length is ignored while a note is dragged or resized, so the timeline cannot
        // shrink under the mouse; it is taken over in a later frame.
        if (grown > timelineBeats && timelineBeats > 0)
        {
            scaleZoom();
            timelineBeats = grown;
        }
    }
    else if (AppSettings::getInstance().autoExpandTimeline)
    {
        // The zoom factor stays, so the view widens with the timeline: from 64 to 128 beats at
        // zoom 4, the 16 visible beats become 32. A length of 0 keeps the old one.
        if (grown > 0)
            timelineBeats = grown;
    }
    else
    {
        scaleZoom();
        if (grown > 0)
            timelineBeats = grown;
    }
    // A zoom of at least 1 keeps the visible span within the timeline and the division below away
    // from zero.
    zoomX = juce::jlimit (1.0f, getNavTimelineBeats(), zoomX);
    keepNoteImagesThroughRounding (scaleBefore);

    const auto background = getTheme().getBackgroundColour();
    if (! background.isTransparent())
        exactFillAllOpaque (g, background);
    paintProbeStamp ("prep: fillAll(background)");

    const float visible = static_cast<float> (timelineBeats) / zoomX;
    const float maxStart = std::max (0.0f, static_cast<float> (timelineBeats) - visible);

    if (uiFollow != 0)
    {
        if (playing.load())
        {
            const double beat = playheadBeat.load();
            // Puts the playhead in the middle of the view. Near the start this goes below 0: beat
            // 2 with 16 visible beats starts the view at -6.
            viewStartBeat = static_cast<float> (beat) - visible / 2.0f;
            // Modes 2 and 3 also steer the rows, by the path or by a note. Another non-zero mode,
            // or one lacking its path or note, follows along the time axis alone.
            if (uiFollow == 2 && camera.path.size() >= 2)
                scrollRows = clampScrollRows (static_cast<float> (evaluateCameraPath (camera.path, beat)) + 55.0f);
            else if (uiFollow == 3 && camera.followNoteId >= 0)
                followCameraNote (beat);

            const auto& settings = AppSettings::getInstance();
            if (const float s = settings.cameraShake; s > 0.0f)
            {
                const double t = clock->highResolutionMs() * 0.001;
                const double w = 6.2832;
                // The weights of the three sines add up to 1, so the offset stays within 1.5 times
                // the setting in rows, and below within 0.8 times in beats. The frequencies differ
                // so that the movement does not visibly repeat.
                scrollRows += static_cast<float> (s * 1.5
                                                  * (0.3 * std::sin (w * 1.41 * t + 2.3) + 0.5 * std::sin (w * 0.37 * t + 1.7)
                                                     + 0.2 * std::sin (w * 4.13 * t + 0.9)));
                viewStartBeat += static_cast<float> (s * 0.8
                                                     * (0.5 * std::sin (w * 0.31 * t) + 0.3 * std::sin (w * 1.17 * t)
                                                        + 0.2 * std::sin (w * 3.73 * t)));
            }
            // The followed view is saved in every playing frame, so the first frame after playback
            // stops can put it back.
            camera.viewStart = viewStartBeat;
            camera.viewRows = scrollRows;
            camera.viewRestored = false;
            return;  // a followed view is not clamped
        }
        // Runs once after a stop. The flag then lets later scrolling stand instead of pulling the
        // view back each frame.
        if (! camera.viewRestored)
        {
            viewStartBeat = camera.viewStart;
            scrollRows = camera.viewRows;
            camera.viewRestored = true;
        }
    }
    viewStartBeat = clampViewStartBeat (maxStart, viewStartBeat);
}

// Moves the rows part of the way towards centring the followed note. If the note is gone from the
// cache, or the beat is outside its window, the rows stay where they are.
void PianoRollEditor::followCameraNote (double beat)
{
    for (const auto& n : noteCache)
    {
        if (n.id != camera.followNoteId)
            continue;
        // The window reaches one beat past each end: a note at beat 8 of length 4 is followed from
        // 7 to 13.
        if (beat < n.start - 1.0 || beat > n.start + n.len + 1.0)
            return;
        const float rows = getVisibleRows();
        const float top = std::max (0.0f, static_cast<float> (getTotalRows()) - rows);
        // Uses the pitch at this beat with its offset, so the view goes along with bends. The
        // limit keeps it within the rows, and is 0 when all rows fit.
        const float target = juce::jlimit (0.0f, top,
                                           static_cast<float> (pitchToRow (n.nn + n.getPitchOffsetAtTime (beat))) - rows / 2.0f);
        const float smoothing = AppSettings::getInstance().cameraFollowSmoothing;
        // Covers a share of the gap per paint: smoothing 0 jumps straight to the target, 0.5 takes
        // 51 percent, and 1 still takes 2 percent, so the view does not freeze. The speed depends
        // on the frame rate.
        scrollRows += (1.0f - smoothing * 0.98f) * (target - scrollRows);
        return;
    }
}

} // namespace tq
