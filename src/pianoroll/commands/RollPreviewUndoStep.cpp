// An undo step taken while a tool dialog previews in the notes (an edit made with the dialog
// open: a pencil note, a key, a menu command) holds the notes as the dialog's Cancel would leave
// them, so that undoing back to it after Cancel never brings the cancelled preview back. Each
// dialog's restore is run on a scratch sequence holding the step's notes, as its Cancel runs it
// on the roll's.

#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "pianoroll/seams/RollTransformTools.h"

#include <algorithm>
#include <mutex>

namespace tq
{
namespace
{

CCAutomationLane* laneOf (NoteSequence::UndoSnapshot& step, int laneId)
{
    for (auto& lane : step.ccLanes)
        if (lane.id == laneId)
            return &lane;
    return nullptr;
}

// The preview notes go and the sources the opener took out come back (Arpeggiate, Unison).
void restoreGenerated (NoteSequence& notes, const std::vector<int>& previewIds, const std::vector<NoteData>& sources)
{
    NoteList none;
    notes.replaceNotes (std::set<int> (previewIds.begin(), previewIds.end()), none);
    auto list = notes.getNotes();
    bool added = false;
    for (const auto& source : sources)
        if (std::none_of (list.begin(), list.end(), [&source] (const NoteData& n) { return n.id == source.id; }))
        {
            list.push_back (source);
            added = true;
        }
    if (added)
        notes.setNotesKeepingIds (list);
}

void writeExpression (NoteSequence& notes, int noteId, int type, const CCPointList& points)
{
    if (type == 0)
        notes.setNotePressurePoints (noteId, points);
    else if (type == 1)
        notes.setNoteSlidePoints (noteId, points);
    else
        notes.setNotePanPoints (noteId, points);
}

// True while a dialog's preview is in the notes (as opposed to the lanes only).
bool notesPreviewed (const PianoRollEditor& roll)
{
    const auto& d = roll.editDialogs;
    const auto& lfo = roll.lfoGen;
    const auto& s = roll.simplify;
    return (lfo.generator != nullptr && (roll.pointMarks.lfoGenerator.noteId >= 0 || (lfo.curveEdit.active && ! lfo.curveEdit.isLane)))
           || d.arpDialog != nullptr || d.unisonDialog != nullptr || (d.strumDialog != nullptr && ! d.strumSavedNotes.empty())
           || (d.rampDialog != nullptr && ! d.rampSavedNotes.empty()) || ! roll.quantizeSnapshot.empty()
           || (d.grooveDialog != nullptr && ! roll.grooveSnapshot.empty()) || (d.chopDialog != nullptr && ! d.chopClosing)
           || (s.pitchDialog != nullptr && ! s.pitchBackup.empty()) || (s.dialog != nullptr && ! s.expressionBackup.empty())
           || (roll.transformTools != nullptr && (roll.transformTools->isFreeTransformActive() || roll.transformTools->isDetuneArmed()));
}

void restoreNotes (const PianoRollEditor& roll, NoteSequence& notes)
{
    const auto& d = roll.editDialogs;
    const auto& lfo = roll.lfoGen;
    if (lfo.generator != nullptr)
    {
        const auto& view = roll.pointMarks.lfoGenerator;
        if (view.noteId >= 0)
        {
            restoreGeneratorCurve (notes, view.noteId, view.points, lfo.regionIndex, lfo.savedRendered);
            takeBackGivenCurveEnds (notes, lfo.givenEnds, view.noteId, view.points);
        }
        else if (lfo.curveEdit.active && ! lfo.curveEdit.isLane)
            writeExpression (notes, lfo.curveEdit.noteId, lfo.curveEdit.curve == 1 ? 0 : (lfo.curveEdit.curve == 2 ? 1 : 2),
                             lfo.curveEdit.savedPoints);
    }
    if (d.arpDialog != nullptr)
        restoreGenerated (notes, d.arpPreviewIds, d.arpSourceNotes);
    if (d.unisonDialog != nullptr)
    {
        auto sources = d.unisonOtherNotes;
        if (d.unisonContextBackup >= 0)
            sources.insert (sources.begin(), d.unisonSourceNote);
        restoreGenerated (notes, d.unisonPreviewIds, sources);
    }
    if (d.strumDialog != nullptr && ! d.strumSavedNotes.empty())
        notes.replaceNotesById (roll.savedStrumNotes());
    if (d.rampDialog != nullptr)
        for (const auto& s : d.rampSavedNotes)
            if (notes.findNote (s.id) != nullptr)
            {
                notes.setNoteTimeRange (s.id, s.start, s.length);
                notes.setNotePitchPoints (s.id, s.points);
            }
    if (! roll.quantizeSnapshot.empty())
        notes.replaceNotesById (roll.quantizeSnapshot);
    if (d.grooveDialog != nullptr && ! roll.grooveSnapshot.empty())
        notes.replaceNotesById (roll.grooveSnapshot);
    if (d.chopDialog != nullptr && ! d.chopClosing)
        for (const auto& o : roll.noteCommands.chopOriginals)
        {
            if (! o.chop)
                notes.clearNoteChop (o.id);
            else if (const auto* stored = notes.findNote (o.id))
            {
                auto note = *stored;
                note.chop = true;
                note.chopSettings = o.chopSettings;
                notes.replaceNote (o.id, note);
            }
        }
    const auto& s = roll.simplify;
    if (s.pitchDialog != nullptr)
        for (const auto& [id, saved] : s.pitchBackup)
            notes.setNotePitchPoints (id, saved);
    if (s.dialog != nullptr)
        for (const auto& [id, saved] : s.expressionBackup)
            writeExpression (notes, id, s.expressionKind - 1, saved);
    if (roll.transformTools != nullptr)
        roll.transformTools->restoreNotesBeforePreview (notes);
}

} // namespace

void withoutToolPreview (const PianoRollEditor& roll, NoteSequence::UndoSnapshot& step)
{
    const auto& lfo = roll.lfoGen;
    if (lfo.generator != nullptr && lfo.curveEdit.active && lfo.curveEdit.isLane)
        if (auto* lane = laneOf (step, lfo.curveEdit.laneId))
            lane->points = lfo.curveEdit.savedPoints;
    if (roll.simplify.dialog != nullptr && roll.simplify.laneBackup)
        if (auto* lane = laneOf (step, roll.simplify.laneBackup->id))
            *lane = *roll.simplify.laneBackup;
    if (roll.editDialogs.grooveDialog != nullptr && ! roll.grooveSnapshot.empty())
    {
        const auto values = PianoRollEditor::grooveValuesOf (roll.savedGrooveSettings);
        step.grooveSwing = values.swing;
        step.grooveTighten = values.tighten;
        step.grooveDivision = values.division;
        step.grooveActive = values.active;
    }
    if (step.notes == nullptr || ! notesPreviewed (roll))
        return;
    NoteSequence notes;
    notes.setNotesKeepingIds (step.notes->toList());
    restoreNotes (roll, notes);
    step.notes = std::make_shared<const SharedNoteList> (notes.getNotes());
}

namespace
{

bool toolPreviews (const PianoRollEditor& roll)
{
    return openToolPreviewName (roll).isNotEmpty() || roll.lfoGen.generator != nullptr || roll.editDialogs.lfoDialog != nullptr;
}

// The notes of one revision of the roll's sequence and the lanes the open tool previews on,
// as its Cancel would leave them. Reads nothing of the sequence: safe under its mutex.
std::shared_ptr<PreviewFreeNotes> previewFreeFrom (const PianoRollEditor& roll, const NoteSequence& sequence, std::int64_t revision,
                                                   SharedNoteListPtr notes, const CCLaneList& lanes)
{
    auto kept = std::make_shared<PreviewFreeNotes>();
    kept->sequence = &sequence;
    kept->revision = revision;
    // Only the lanes the tool changes: an edit made by hand on another lane is written as it stands.
    const auto& lfo = roll.lfoGen;
    const int lfoLane = lfo.generator != nullptr && lfo.curveEdit.active && lfo.curveEdit.isLane ? lfo.curveEdit.laneId : -1;
    const int simplifyLane = roll.simplify.dialog != nullptr && roll.simplify.laneBackup ? roll.simplify.laneBackup->id : -1;
    NoteSequence::UndoSnapshot step;
    step.notes = notes != nullptr ? std::move (notes) : std::make_shared<const SharedNoteList>();
    for (const auto& lane : lanes)
        if (lane.id >= 0 && (lane.id == lfoLane || lane.id == simplifyLane))
            step.ccLanes.push_back (lane);
    withoutToolPreview (roll, step);
    kept->notes = step.notes;
    kept->lanes = std::move (step.ccLanes);
    kept->lanesWhole = false;
    if (roll.editDialogs.grooveDialog != nullptr)
        kept->groove = roll.savedGrooveSettings;
    return kept;
}

} // namespace

ToolPreviewStep::ToolPreviewStep (PianoRollEditor& r) : roll (r) { ++roll.editDialogs.toolStepDepth; }
ToolPreviewStep::~ToolPreviewStep() { --roll.editDialogs.toolStepDepth; }

std::shared_ptr<PreviewFreeNotes> previewFreeNotes (const PianoRollEditor& roll)
{
    auto* sequence = roll.getSequence();
    if (sequence == nullptr || ! toolPreviews (roll))
        return nullptr;
    std::int64_t revision = 0;
    SharedNoteListPtr notes;
    CCLaneList lanes;
    {
        // Revision, notes and lanes read together.
        const std::lock_guard<std::mutex> held (sequence->getMutex());
        revision = sequence->getRevision();
        notes = sequence->shareNotesHeld();
        lanes = sequence->ccLanesHeld();
    }
    return previewFreeFrom (roll, *sequence, revision, std::move (notes), lanes);
}

void keepNotesBeforeToolPreview (PianoRollEditor& roll)
{
    auto* sequence = roll.getSequence();
    if (sequence == nullptr || ! roll.commandHooks.keepPreviewFreeNotes)
        return;
    roll.editDialogs.previewFreeOpening = true;
    roll.commandHooks.keepPreviewFreeNotes();
}

void keepNotesAfterToolClose (juce::Component& component)
{
    // As they stand, not dropped: the commits of an Apply carried the notes from before it,
    // and an opener that closes its own old dialog still needs them.
    if (auto* roll = dynamic_cast<PianoRollEditor*> (&component); roll != nullptr && roll->commandHooks.keepPreviewFreeNotes)
        roll->commandHooks.keepPreviewFreeNotes();
}

std::shared_ptr<PreviewFreeNotes> notesAsTheyStand (const PianoRollEditor& roll)
{
    if (auto kept = previewFreeNotes (roll))
        return kept;
    auto* sequence = roll.getSequence();
    if (sequence == nullptr)
        return nullptr;
    auto kept = std::make_shared<PreviewFreeNotes>();
    kept->sequence = sequence;
    {
        // Revision and notes read together: an edit in between would pair them wrongly.
        const std::lock_guard<std::mutex> held (sequence->getMutex());
        kept->revision = sequence->getRevision();
        kept->notes = sequence->shareNotesHeld();
    }
    if (kept->notes == nullptr)
        kept->notes = std::make_shared<const SharedNoteList>();
    // An opener keeps every lane (its tool may be about to preview on one); with no tool open
    // the lanes are written as they stand.
    kept->lanesWhole = roll.editDialogs.previewFreeOpening;
    if (kept->lanesWhole)
        kept->lanes = sequence->getCCLanes();
    kept->groove = roll.grooveSettings;
    return kept;
}

void installToolPreviewUndoFilter (PianoRollEditor& roll)
{
    auto* const sequence = roll.getSequence();
    if (sequence == nullptr)
        return;
    // The filter stays with the sequence when the roll shows another pattern or is deleted: it
    // does nothing unless the roll still edits this sequence. The roll's dialogs are read on the
    // message thread only; a step pushed on another thread is kept as taken.
    sequence->setUndoStepFilter ([safe = juce::Component::SafePointer<PianoRollEditor> (&roll), sequence] (NoteSequence::UndoSnapshot& step)
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;
        if (auto* r = safe.getComponent(); r != nullptr && r->getSequence() == sequence)
            withoutToolPreview (*r, step);
    });
    // Each publication of the notes while a tool opens or writes a step of its preview leaves
    // the kept notes standing; one made by hand while a tool previews takes them again from the
    // new notes, as Cancel would leave them. Both before the new notes show to a host saving on
    // its thread.
    sequence->setPublishHook ([safe = juce::Component::SafePointer<PianoRollEditor> (&roll), sequence] (std::int64_t revision,
                                                                                                         const SharedNoteListPtr& notes)
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;
        auto* r = safe.getComponent();
        if (r == nullptr || r->getSequence() != sequence || ! r->commandHooks.carryPreviewFreeNotes)
            return;
        const auto& d = r->editDialogs;
        if (d.previewFreeOpening || d.toolStepDepth > 0)
            r->commandHooks.carryPreviewFreeNotes (*sequence, revision);
        else if (toolPreviews (*r) && r->commandHooks.takePreviewFreeNotes)
            r->commandHooks.takePreviewFreeNotes (previewFreeFrom (*r, *sequence, revision, notes, sequence->ccLanesHeld()));
    });
}

} // namespace tq
