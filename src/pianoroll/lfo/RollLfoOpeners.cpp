// The LFO dialog's openers: the generator on a stretch of a note's pitch curve (a new LFO or
// the region already there), and the dialog on a stretch of a pressure, slide or pan curve or
// of a controller lane. One dialog at a time: an open one is cancelled before the next opens.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollDialogFit.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "model/CurveEval.h"
#include "pianoroll/chrome/RollQuickBar.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{
namespace
{

// Points each opening request at one shared LFO dialog and fills lfoGen, the state an open session
// keeps. The openers run in the same order: check the point indices, let createLfoDialog cancel
// and replace the old dialog, look the note or lane up again because that cancel may have changed
// the curve, then store the stretch, feed the dialog and install its callbacks. Curve data is
// copied before anything can refresh the note cache. The generator works on a note's pitch curve
// and its regions, while the other two openers describe their stretch in lfoGen.curveEdit.
constexpr double kRegionMatch = 0.005;

// The quick bar's slide-outs (flip and gear) close when a dialog opens over the canvas.
void closeQuickBarFlyouts (RollQuickBarState& q)
{
    q.flipOpen = q.flipClosing = false;
    q.gearOpen = q.gearClosing = false;
}

// The rate readout after the length, and again after the roll's tempo when it has one.
void giveTempo (LFODialog& dialog, const double* tempo)
{
    dialog.updateRateReadout (1.0);
    // Without a tempo source the first readout stands.
    if (tempo != nullptr)
    {
        dialog.setTempo (*tempo);
        dialog.updateRateReadout (1.0);
    }
}

// The edit of points first..last of a saved expression or lane curve, no preview yet.
RollCurveLfoEdit curveEditOn (const CCPointList& saved, int first, int last)
{
    RollCurveLfoEdit e;
    e.active = true;
    e.firstPoint = first;
    e.lastPoint = last;
    e.savedPoints = saved;
    e.t0 = saved[static_cast<size_t> (first)].t;
    e.t1 = saved[static_cast<size_t> (last)].t;
    e.v0 = saved[static_cast<size_t> (first)].v;
    e.v1 = saved[static_cast<size_t> (last)].v;
    e.previewPointCount = 2;
    return e;
}

// Lane 1 reads list 0, lane 2 list 1 and any other number list 2. The result refers into the note,
// so copy it before the cache can change.
const CCPointList& expressionCurve (const NoteData& note, int lane)
{
    return note.expressionList (lane == 1 ? 0 : lane == 2 ? 1 : 2);
}

} // namespace

void PianoRollEditor::installLfoOpeners()
{
    auto& h = commandHooks;
    h.openLfoGenerator = [this] (int noteId, int first, int last) { openLfoGenerator (noteId, first, last); };
    h.openLfoDialogForExpressionSegment = [this] (int noteId, int lane, int first, int last)
    { openLfoDialogForExpressionSegment (noteId, lane, first, last); };
    h.openLfoDialogForLaneSegment = [this] (int laneId, int first, int last) { openLfoDialogForLaneSegment (laneId, first, last); };
    // The ids passed by the caller are ignored.
    h.applyLastLfoToSelection = [this] (const RollCommandHooks::NoteIds&) { applyLastLfoToSelection(); };
    keyCommands.hooks.hasRememberedLfo = [this] { return lfoGen.hasLastLfo; };
    // The LFO (1) answers here; the other commands keep what was there before.
    h.hasRememberedSetting = [this, earlier = h.hasRememberedSetting] (int command)
    {
        if (command == 1)
            return lfoGen.hasLastLfo;
        return earlier != nullptr && earlier (command);
    };
    // The quick bar's LFO button brings an open generator to the front.
    h.focusQuickDialog = [this, earlier = h.focusQuickDialog] (int command)
    {
        if (command == kQuickLfo)
        {
            // This dialog may come from any of the three openers. A hidden one counts as not open,
            // and the caller then gets false.
            auto* dialog = editDialogs.lfoDialog.get();
            if (dialog == nullptr || ! dialog->isVisible())
                return false;
            dialog->toFront (true);
            return true;
        }
        return earlier != nullptr && earlier (command);
    };
    status.lfoGeneratorOpen = [this] { return lfoGen.generator != nullptr; };
}

// Does nothing when no dialog is open. Afterwards lfoGen.generator is null or the cleanup below
// has run by hand, curve edit included.
void PianoRollEditor::cancelOpenLfoDialog()
{
    if (lfoGen.generator == nullptr)
        return;
    if (auto cancel = lfoGen.generator->onCancel)  // a copy: the call deletes the dialog
        cancel();
    if (lfoGen.generator != nullptr)  // a dialog without a cancel
    {
        closeLfoDialog();
        resetLfoGeneratorState();
        lfoGen.curveEdit.active = false;
    }
}

// Makes sure the note has the two pitch points a stretch needs. If it has fewer, the sequence adds
// ends and the curve before and after is kept in pendingEnds, which openLfoGenerator collects and
// can undo. A note that already has two points leaves pendingEnds empty. False means the note was
// not found.
bool PianoRollEditor::readyLfoGeneratorNote (int noteId)
{
    // The cancel comes first because it may change the very curve whose points are counted next.
    cancelOpenLfoDialog();
    lfoGen.pendingEnds = {};
    const auto* note = findCachedNote (noteId);
    if (note == nullptr)
        return false;
    if (note->PP.size() >= 2)
        return true;
    auto before = note->PP;
    sequence->ensurePitchCurveEnds (noteId);
    refreshNoteCache();
    // The refresh may have replaced the cached notes, so the old pointer is not used again.
    note = findCachedNote (noteId);
    if (note == nullptr)
        return false;
    lfoGen.pendingEnds = { noteId, std::move (before), note->PP };
    return true;
}

// The dialog is owned by editDialogs.lfoDialog, and generator is only a plain pointer to it. The
// returned reference is therefore good until the dialog is closed. The extra close also removes a
// dialog that generator no longer points at.
LFODialog& PianoRollEditor::createLfoDialog()
{
    cancelOpenLfoDialog();
    closeLfoDialog();
    editDialogs.lfoDialog = std::make_unique<LFODialog>();
    lfoGen.generator = editDialogs.lfoDialog.get();
    return *editDialogs.lfoDialog;
}

void PianoRollEditor::placeLfoDialog (LFODialog& dialog)
{
    const int w = getLfoDialogWidth(), h = getLfoDialogHeight();  // at the UI scale
    addAndMakeVisible (dialog);
    // The dialog asks for the lower right corner. In a 1200 by 800 roll a 400 by 300 dialog wants
    // x 780 and y 430. In a roll too small for it, x stops at 10 and y at 30.
    fitDialogInRoll (*this, dialog, { std::max (10, getWidth() - w - 20), std::max (30, getHeight() - h - 70), w, h });
    dialog.refreshPreview();
}

void PianoRollEditor::openLfoGenerator (int noteId, int first, int last)
{
    closeOtherToolDialogs (*this, RollToolDialog::lfo);
    closeQuickBarFlyouts (quickBar);
    refreshNoteCache();
    // Ends given to this note by its opener; taken back when nothing opens.
    auto given = std::exchange (lfoGen.pendingEnds, {});
    if (given.noteId != noteId)
        given = {};
    const auto openNothing = [&]
    {
        if (const auto* n = findCachedNote (noteId))
            if (takeBackGivenCurveEnds (*sequence, given, noteId, n->PP))
                refreshNoteCache();
    };
    {
        const NoteData* found = findCachedNote (noteId);
        const int count = found != nullptr ? static_cast<int> (found->PP.size()) : 0;
        // As first must be below last and last below the count, at least two points are needed.
        // With three points, 0 to 2 is accepted and 0 to 3 refused.
        if (found == nullptr || first < 0 || first >= last || last >= count)
            return openNothing();
    }
    // Kept aside because cancelling the old dialog may clear the ranges meant for this opening.
    auto runs = lfoGen.segmentRanges;  // set by the caller for this opening
    auto& dialog = createLfoDialog();
    lfoGen.segmentRanges = std::move (runs);
    const NoteData* note = findCachedNote (noteId);
    if (note == nullptr || last >= static_cast<int> (note->PP.size()))  // the cancel changed the curve
    {
        closeLfoDialog();
        resetLfoGeneratorState();
        return openNothing();
    }
    // Handed over only after the second check, since openNothing still needs the ends until then.
    lfoGen.givenEnds = std::move (given);

    auto& view = pointMarks.lfoGenerator;
    view.open = true;
    view.noteId = noteId;
    view.startIndex = first;
    view.endIndex = last;
    view.points = note->PP;
    view.dragging = false;
    view.dragIndex = -1;
    const auto& a = note->PP[static_cast<size_t> (first)];
    const auto& b = note->PP[static_cast<size_t> (last)];
    view.rangeStart = a.t;
    view.rangeEnd = b.t;
    lfoGen.noteLength = note->len;
    lfoGen.endValue = 1.0e9;
    lfoGen.dirty = false;
    lfoGen.span = { a.t, b.t, a.p, b.p };
    lfoGen.baseCurve = note->PP;

    lfoGen.regionIndex = -1;
    for (int k = 0; k < static_cast<int> (note->LFO.size()); ++k)
    {
        const auto& r = note->LFO[static_cast<size_t> (k)];
        // Both ends must lie within 0.005 of the region's. A stretch from 0.250 to 0.750 finds a
        // region from 0.252 to 0.748 but not one from 0.250 to 0.760. The first match wins, and -1
        // means a new LFO.
        if (std::abs (r.t0 - a.t) <= kRegionMatch && std::abs (r.t1 - b.t) <= kRegionMatch)
        {
            lfoGen.regionIndex = k;
            break;
        }
    }
    lfoGen.otherSelectedIds.clear();
    // Other notes join only for a new LFO on a note that is itself selected. With 4, 7 and 9
    // selected, opening on 7 lists 4 and 9 and the dialog shows a count of 3.
    if (lfoGen.regionIndex < 0 && selectedNoteIds.count (noteId) > 0)
        for (int id : selectedNoteIds)
            if (id != noteId)
                lfoGen.otherSelectedIds.push_back (id);

    dialog.setSpan (a.t, a.p, b.t, b.p);
    dialog.refreshPreview();
    dialog.setNoteCount (static_cast<int> (lfoGen.otherSelectedIds.size()) + 1);
    dialog.setNoteBeats (note->len);
    giveTempo (dialog, tempoSource);
    if (processor != nullptr && processor->getSampleRate() > 0.0 && processor->getBlockSize() > 0)
    {
        // At 48000 Hz and blocks of 512 the cap is 250. The test above keeps the division from a
        // zero block size, and the readout is updated again because the cap arrives after
        // giveTempo.
        dialog.setEngineCap (processor->getSampleRate() * 16.0 / processor->getBlockSize() / 6.0);
        dialog.updateRateReadout (1.0);
    }
    dialog.setBaseCurveCallback (pitchCurveBase (lfoGen.baseCurve));

    lfoGen.savedRendered.clear();
    const int r = lfoGen.regionIndex;
    if (r >= 0)
    {
        // A copy, because the refresh below may invalidate note. The rendered points must be saved
        // before they are emptied, and note is not used after that.
        const NoteLfo region = note->LFO[static_cast<size_t> (r)];
        dialog.loadSettings (region);
        lfoGen.savedRendered = region.GP;
        sequence->setNoteLfoGPPoints (noteId, r, {});  // the stretch shows the preview instead
        refreshNoteCache();
    }
    dialog.setHasExistingLfo (r >= 0);
    installLfoGeneratorCallbacks();
    placeLfoDialog (dialog);
    repaint();
}

void PianoRollEditor::openLfoDialogForExpressionSegment (int noteId, int lane, int first, int last)
{
    closeOtherToolDialogs (*this, RollToolDialog::lfo);
    closeQuickBarFlyouts (quickBar);
    {
        const NoteData* found = findCachedNote (noteId);
        const int count = found != nullptr ? static_cast<int> (expressionCurve (*found, lane).size()) : 0;
        if (found == nullptr || first < 0 || first >= last || last >= count)
            return;
    }
    auto& dialog = createLfoDialog();
    const NoteData* note = findCachedNote (noteId);
    if (note == nullptr)
    {
        closeLfoDialog();
        return;
    }
    // The saved curve is a copy of its own, so the session does not depend on the cached note.
    const CCPointList saved = expressionCurve (*note, lane);
    if (last >= static_cast<int> (saved.size()))
    {
        closeLfoDialog();
        return;
    }
    const auto& a = saved[static_cast<size_t> (first)];
    const auto& b = saved[static_cast<size_t> (last)];
    dialog.resetSpeedAnchor();
    dialog.setSpan (a.t, unitToLfoSpace (a.v), b.t, unitToLfoSpace (b.v));
    dialog.refreshPreview();
    dialog.setNoteBeats (note->len);
    giveTempo (dialog, tempoSource);
    dialog.setBaseCurveCallback (expressionCurveBase (saved));

    auto& e = lfoGen.curveEdit;
    // The assignment replaces the whole edit, including the lane fields of an earlier one, so the
    // note and curve must be set after it.
    e = curveEditOn (saved, first, last);
    e.noteId = noteId;
    e.curve = lane;
    installCurveLfoCallbacks();
    placeLfoDialog (dialog);
    repaint();
}

void PianoRollEditor::openLfoDialogForLaneSegment (int laneId, int first, int last)
{
    closeOtherToolDialogs (*this, RollToolDialog::lfo);
    closeQuickBarFlyouts (quickBar);
    // Gives the lane's points only if the indices fit and the stretch is at least 0.01 long. It
    // runs once before the old dialog is cancelled and once after, because the cancel may change
    // or remove the points.
    const auto stretchOf = [&] (const CCAutomationLane* lane) -> const CCPointList*
    {
        if (lane == nullptr || first < 0 || first >= last || last >= static_cast<int> (lane->points.size()))
            return nullptr;
        const auto& p = lane->points;
        return p[static_cast<size_t> (last)].t - p[static_cast<size_t> (first)].t >= 0.01 ? &p : nullptr;
    };
    if (stretchOf (sequence->getCCLaneForEdit (laneId)) == nullptr)
        return;
    auto& dialog = createLfoDialog();
    const CCPointList* points = stretchOf (sequence->getCCLaneForEdit (laneId));
    if (points == nullptr)
    {
        closeLfoDialog();
        return;
    }
    const CCPointList saved = *points;
    const auto& a = saved[static_cast<size_t> (first)];
    const auto& b = saved[static_cast<size_t> (last)];
    dialog.resetSpeedAnchor();
    // The stretch is handed over as 0 to 1 and its real length goes in as beats. Points at 8 and
    // 12 give a span of 0 to 1 and 4 beats. The expression opener instead keeps the points' own
    // times and passes the note's length.
    dialog.setSpan (0.0, unitToLfoSpace (a.v), 1.0, unitToLfoSpace (b.v));
    dialog.refreshPreview();
    dialog.setNoteBeats (b.t - a.t);
    giveTempo (dialog, tempoSource);
    dialog.setBaseCurveCallback (laneCurveBase (saved, a.t, b.t));

    auto& e = lfoGen.curveEdit;
    e = curveEditOn (saved, first, last);
    e.isLane = true;
    e.laneId = laneId;
    installCurveLfoCallbacks();
    placeLfoDialog (dialog);
    repaint();
}

} // namespace tq
