// Simplify of a controller lane and of the expression curves of the chosen notes: the opener,
// the previews computed from the saved curves, Apply as one undo step and Cancel writing the
// saved curves back without touching undo or redo.

#include "app/AppSettings.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/input/keys/RollKeyHelpers.h"
#include "pianoroll/commands/RollPointReduction.h"

namespace tq
{
namespace
{

// Writes the lane back whole (points and LFO regions); a lane deleted meanwhile stays deleted.
void writeLane (NoteSequence& sequence, const CCAutomationLane& lane)
{
    // The list is fetched into a local, one entry is replaced and the whole list goes back through
    // setCCLanes. If no entry has the id, the loop ends without a write, so the sequence stays as
    // it is.
    auto lanes = sequence.getCCLanes();
    for (auto& l : lanes)
        if (l.id == lane.id)
        {
            l = lane;
            sequence.setCCLanes (std::move (lanes));
            return;
        }
}

// Fills the panel for a curve of `largest` points (`points` over `notes` notes), installs its
// callbacks, shows it on top of the roll and applies the first preview.
void showSimplifyDialog (PianoRollEditor& roll, std::unique_ptr<SimplifyDialog> dialog, int largest, int notes, int points,
                         std::function<void (int)> preview, std::function<void (bool)> finish)
{
    // Everything the panel displays is set before it becomes visible, and the remembered choices
    // are read here before the first preview stores its own values over them.
    auto& state = roll.simplify;
    // The count offered is capped at 64 however long the curve is: a curve of 200 points gives 64,
    // one of 12 points gives 12.
    dialog->maxCount = std::min (largest, 64);
    dialog->targetCount = std::min (dialog->maxCount, dialog->targetCount);
    dialog->noteCount = notes;
    dialog->pointCount = points;
    dialog->removeBeziers = state.lastRemoveBeziers;
    dialog->roundToSemitone = state.lastRoundToSemitone;
    dialog->onCountChange = std::move (preview);
    // Both buttons keep their own copy of the same finisher, and only the flag differs: false
    // applies, true cancels.
    dialog->onApply = [finish] { finish (false); };
    dialog->onCancel = [finish] { finish (true); };
    dialog->setBounds (roll.simplifyDialogBounds());
    roll.addAndMakeVisible (*dialog);
    dialog->toFront (false);
    // The panel has to be stored before the first preview runs, because the previews read
    // removeBeziers and roundToSemitone through state.dialog.
    state.dialog = std::move (dialog);

    // The target is worked out from the uncapped size and the last one used. Calling onCountChange
    // by hand then makes the curve match the panel from the start and stores the target as the new
    // lastTarget.
    const int t = initialSimplifyTarget (largest, state.lastTarget);
    state.dialog->targetCount = t;
    state.dialog->onCountChange (t);
}

// An unreduced list as the panel shows it: "Remove Beziers" strips its handles too (reduced
// lists never carry any).
CCPointList unreduced (const CCPointList& points, const SimplifyDialog* dialog)
{
    // Without a panel, or with the option off, the saved points pass through with their handles
    // intact.
    if (dialog == nullptr || ! dialog->removeBeziers)
        return points;
    auto plain = points;
    for (auto& q : plain)
    {
        // Only the handle offsets and the broken flag are cleared; position and value of each
        // point stay, so the point count does not change.
        q.hix = q.hiy = q.hox = q.hoy = 0.0;
        q.broken = false;
    }
    return plain;
}

} // namespace

juce::Rectangle<int> PianoRollEditor::simplifyDialogBounds() const
{
    const float s = AppSettings::getInstance().getUiScale();
    const int width = getWidth(), height = getHeight();
    const int w = static_cast<int> (340.0f * s), h = static_cast<int> (196.0f * s);
    // Centred across, but never left of the roll's edge when the panel is wider than the roll.
    const int x = std::max (0, (width - w) / 2);
    // The panel's middle sits at 72% of the height. At scale 1 in a roll 1000 high, y is 720 - 98
    // = 622. The inner max keeps the upper limit from falling below 0, which std::clamp requires;
    // in a roll 150 high both limits are 0 and the panel starts at the top.
    const int y = std::clamp (static_cast<int> (std::lround (height * 0.72)) - h / 2, 0, std::max (0, height - h));
    return { x, y, w, h };
}

void PianoRollEditor::closeSimplifyDialog()
{
    // Both finishers end here, and an opener may run them one after the other, so a second call
    // with no panel has to be harmless.
    if (simplify.dialog == nullptr)
        return;
    // Releasing first makes simplify.dialog null at once. The panel itself is handed over for
    // later deletion because this usually runs inside its own onApply or onCancel, and destroying
    // it now would destroy the function being executed.
    std::unique_ptr<juce::Component> owned (simplify.dialog.release());
    removeAndDeleteChildLater (*this, owned);
    keepNotesAfterToolClose (*this);
}

void PianoRollEditor::openLaneSimplify()
{
    if (expressionLaneTab != kExpressionController || expressionCcLaneId < 0 || ! simplify.hooks.createSimplifyDialog)
        return;
    // This early look comes before an open panel is cancelled, so a lane with fewer than three
    // points leaves that panel untouched.
    const auto probe = readLane (*sequence, expressionCcLaneId);
    if (! probe || probe->points.size() < 3)
        return;
    // one panel at a time: the open one is cancelled first, so its curves come back
    if (simplify.dialog != nullptr)
    {
        // Both finishers run without asking which panel is open. The first closes it, and the
        // second still restores its curves, since the backups do not depend on the panel.
        finishLaneSimplify (true);
        finishExpressionSimplify (true);
    }
    settleStateSwitchBeforePreview (*this);
    // The lane is read again because the cancel above may have put other points back since the
    // probe; the backup must hold the state the panel really starts from.
    const auto lane = readLane (*sequence, expressionCcLaneId);
    if (! lane || lane->points.size() < 3)
        return;
    auto dialog = simplify.hooks.createSimplifyDialog();
    if (dialog == nullptr)
        return;

    // The backup must be in place before showSimplifyDialog, whose first preview returns at once
    // when there is none.
    simplify.laneBackup = *lane;
    simplify.laneId = lane->id;
    const int n = static_cast<int> (lane->points.size());
    showSimplifyDialog (*this, std::move (dialog), n, 1, n, [this] (int target) { previewLaneSimplify (target); },
                        [this] (bool cancel) { finishLaneSimplify (cancel); });
}

void PianoRollEditor::previewLaneSimplify (int target)
{
    if (! simplify.laneBackup)
        return;
    // Target and options are remembered on each preview, so they also survive a cancel and are
    // offered when a panel opens next.
    simplify.lastTarget = target;
    if (simplify.dialog != nullptr)
    {
        simplify.lastRemoveBeziers = simplify.dialog->removeBeziers;
        simplify.lastRoundToSemitone = simplify.dialog->roundToSemitone;
    }
    // every preview starts from the saved lane; the regions whose anchors the reduced list
    // lacks go, as setCCLanePoints drops them
    const auto& saved = *simplify.laneBackup;
    // Writing the saved lane first also brings back regions that an earlier, smaller target
    // dropped. Going from 5 points up to 15 therefore reduces the original again, not the 5
    // points.
    writeLane (*sequence, saved);
    // With 20 saved points, a target of 8 is reduced, while a target of 20 leaves the lane just
    // written, apart from its handles when they are to be removed.
    if (target < static_cast<int> (saved.points.size()))
        sequence->setCCLanePoints (saved.id, reducePointsToCount (saved.points, target));
    else if (simplify.dialog != nullptr && simplify.dialog->removeBeziers)
        sequence->setCCLanePoints (saved.id, unreduced (saved.points, simplify.dialog.get()));
    refreshCCLaneCache();
    repaint();
}

void PianoRollEditor::finishLaneSimplify (bool cancel)
{
    if (simplify.laneBackup)
    {
        const auto saved = *simplify.laneBackup;
        // The previewed lane has to be read before the saved one overwrites it. If the read finds
        // no lane, no undo step is pushed and nothing is written again.
        const auto result = readLane (*sequence, saved.id);
        writeLane (*sequence, saved);
        if (! cancel && result)
        {
            // the step undoes to the lane as it was when the panel opened
            sequence->pushUndo();
            writeLane (*sequence, *result);
        }
    }
    // Dropping the backup marks the lane preview as finished: later calls to the preview return
    // early, and another finish writes no lane.
    simplify.laneBackup.reset();
    simplify.laneId = -1;
    closeSimplifyDialog();
    refreshCCLaneCache();
    repaint();
}

void PianoRollEditor::simplifyActiveExpression()
{
    if (expressionLaneTab >= kExpressionPressure && expressionLaneTab <= kExpressionPan)
        openExpressionSimplify();
}

void PianoRollEditor::openExpressionSimplify() { openExpressionSimplifyOn (expressionLaneTab); }

void PianoRollEditor::openExpressionSimplifyOn (int kind)
{
    if (kind < kExpressionPressure || kind > kExpressionPan || ! simplify.hooks.createSimplifyDialog)
        return;
    // List types count from 0 while the kinds count from 1, so slide, kind 2, is type 1.
    const int type = kind - 1;
    // Collects copies of the curves by note id. The map holds a note that is both selected and
    // focused once, and curves under three points are left out. It is a lambda because it runs
    // twice: as a test before an open panel is cancelled, and again afterwards for the curves that
    // are saved.
    const auto candidates = [this, type]
    {
        std::map<int, CCPointList> found;
        for (const auto& n : noteCache)
            if ((selectedNoteIds.count (n.id) != 0 || n.id == focusedNoteId) && n.expressionList (type).size() >= 3)
                found[n.id] = n.expressionList (type);
        return found;
    };
    if (candidates().empty())
        return;
    if (simplify.dialog != nullptr)
    {
        finishLaneSimplify (true);
        finishExpressionSimplify (true);
    }
    settleStateSwitchBeforePreview (*this);
    auto found = candidates();
    if (found.empty())
        return;
    auto dialog = simplify.hooks.createSimplifyDialog();
    if (dialog == nullptr)
        return;

    // For curves of 5, 12 and 80 points the panel gets 3 notes and 97 points, and the largest, 80,
    // sets its range, which is then capped at 64.
    int largest = 0, sum = 0;
    for (const auto& entry : found)
    {
        largest = std::max (largest, static_cast<int> (entry.second.size()));
        sum += static_cast<int> (entry.second.size());
    }
    const int count = static_cast<int> (found.size());
    // Backup and kind are both set before the panel is shown, because its first preview loops over
    // the one and derives the list type from the other.
    simplify.expressionBackup = std::move (found);
    simplify.expressionKind = kind;
    showSimplifyDialog (*this, std::move (dialog), largest, count, sum, [this] (int target) { previewExpressionSimplify (target); },
                        [this] (bool cancel) { finishExpressionSimplify (cancel); });
}

void PianoRollEditor::previewExpressionSimplify (int target)
{
    simplify.lastTarget = target;
    if (simplify.dialog != nullptr)
    {
        simplify.lastRemoveBeziers = simplify.dialog->removeBeziers;
        simplify.lastRoundToSemitone = simplify.dialog->roundToSemitone;
    }
    const int type = simplify.expressionKind - 1;
    {
        // The inner braces end this scope before the note cache is refreshed.
        SequenceEditScope scope (*sequence);
        for (const auto& [id, saved] : simplify.expressionBackup)
        {
            // The target applies to each note separately. With a target of 8, a curve of 12 points
            // is reduced to 8, while one of 5 keeps its points and at most loses its handles.
            const int m = static_cast<int> (saved.size());
            writeExpressionList (id, type, m > target ? reducePointsToCount (saved, std::min (m, target))
                                                      : unreduced (saved, simplify.dialog.get()));
        }
    }
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::finishExpressionSimplify (bool cancel)
{
    if (! simplify.expressionBackup.empty())
    {
        const int type = simplify.expressionKind - 1;
        // The writer passed along fixes the list type, so finishNotePreview needs only note ids
        // and lists. The backup must still be filled here and is cleared afterwards, which keeps a
        // repeated finish from touching the curves.
        finishNotePreview (*sequence, simplify.expressionBackup, cancel,
                           [this, type] (int id, const CCPointList& saved) { writeExpressionList (id, type, saved); });
    }
    simplify.expressionBackup.clear();
    closeSimplifyDialog();
    refreshNoteCache();
    repaint();
}

} // namespace tq
