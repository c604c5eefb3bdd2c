// The note menu's edits on note sets: clipboard, duplicate, ghost, colours, opacity and the
// output channel. Each takes one undo step before its first change and none when nothing of
// the set is left in the sequence.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/input/keys/RollKeyHelpers.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

// Every edit here writes to the sequence, while copying and duplicating read their source notes
// from noteCache. The edits of existing notes first reduce the requested ids to those the sequence
// still holds, then push one undo step and change the notes inside a SequenceEditScope. The caller
// refreshes noteCache once that scope has closed.
std::set<int> idsStillInSequence (NoteSequence& sequence, const std::set<int>& ids);

namespace
{
// One undo step, then edit (id) for each id still in the sequence, published once; false
// (and no step) when none is left.
template <typename Edit>
bool editEachPresent (NoteSequence& sequence, const std::set<int>& ids, Edit&& edit)
{
    const auto present = idsStillInSequence (sequence, ids);
    if (present.empty())
        return false;
    sequence.pushUndo();
    SequenceEditScope scope (sequence);
    // The loop runs over its own set, as ids may be the live selectedNoteIds.
    for (const int id : present)
        edit (id);
    return true;
}
} // namespace

// Stored starts are relative to the origin, which is the earliest copied start or originCap if
// that is lower. Notes at 5 and 6 with a cap of 4 are stored at 1 and 2; with a cap of 1.0e9 they
// are stored at 0 and 1. The old clipboard is lost even when no id matches.
void PianoRollEditor::copyNotesToClipboard (const std::set<int>& ids, double originCap)
{
    clipboardNotes.clear();
    double origin = originCap;
    for (const auto& n : noteCache)
        if (ids.count (n.id) != 0)
            origin = std::min (origin, n.start);
    for (const auto& n : noteCache)
        if (ids.count (n.id) != 0)
        {
            clipboardNotes.push_back (n);
            clipboardNotes.back().start -= origin;
        }
}

void PianoRollEditor::cutNotes (const std::set<int>& ids)
{
    // Copied before the removal, while noteCache still holds the notes; the huge cap puts the
    // earliest at 0.
    copyNotesToClipboard (ids, 1.0e9);
    const auto present = idsStillInSequence (*sequence, ids);
    if (present.empty())
        return;
    sequence->pushUndo();
    strikeNotesById (present);
    {
        SequenceEditScope scope (*sequence);
        for (const int id : present)
            sequence->removeNoteById (id);
    }
    selectedNoteIds.clear();
    focusedNoteId = -1;
    selectedPoints.clear();
    selectedSegments.clear();
    refreshNoteCache();
}

void PianoRollEditor::duplicateNotes (const std::set<int>& ids, bool linked)
{
    double earliest = 0.0, latest = 0.0;
    const auto sources = cachedNotesOf (ids, earliest, latest);
    if (! (earliest < latest))
        return;
    // Notes spanning 2 to 6 are copied 4 beats later, so the copies begin where the originals end.
    // With a time selection starting at 10 the offset is 8 and the earliest copy lands on 10.
    const double offset = timeSelectionActive ? timeSelectionStart - earliest : latest - earliest;
    sequence->pushUndo();
    addShiftedCopies (*sequence, sources, offset, [this, linked] (NoteData& copy, const NoteData& source)
                      {
                          copy.start = std::max (0.0, copy.start);
                          // An unlinked copy gets group 0, so it does not keep the group of its
                          // source.
                          copy.sgrp = linked ? sequence->ensureNoteGroup (source.id) : 0;
                      },
                      selectedNoteIds, focusedNoteId);
    refreshNoteCache();
}

void PianoRollEditor::toggleGhostOfSelection()
{
    // A mixed selection is unghosted as a whole: with one ghosted note out of three, all three end
    // up plain, and the next call ghosts all three.
    const bool anyGhosted = std::any_of (noteCache.begin(), noteCache.end(), [this] (const NoteData& n)
                                         { return n.ghosted && selectedNoteIds.count (n.id) != 0; });
    if (editEachPresent (*sequence, selectedNoteIds, [this, anyGhosted] (int id) { sequence->setNoteGhostById (id, ! anyGhosted); }))
        refreshNoteCache();
}

void PianoRollEditor::resetColoursOf (const std::set<int>& ids)
{
    // colours come back with Undo
    if (editEachPresent (*sequence, ids, [this] (int id) { sequence->clearNoteColours (id); }))
        refreshNoteCache();
}

void PianoRollEditor::setOpacityOf (const std::set<int>& ids, double opacity)
{
    const auto value = static_cast<float> (std::clamp (opacity, 0.0, 1.0));
    const bool changed = editEachPresent (*sequence, ids, [this, value] (int id)
    {
        if (const auto* n = sequence->findNote (id))
        {
            auto copy = *n;
            copy.opac = value;
            sequence->replaceNote (id, copy);
        }
    });
    // True means that notes were found, not that their opacity differed.
    if (changed)
        refreshNoteCache();
}

void PianoRollEditor::setOutputChannelOf (const std::set<int>& ids, int channel)
{
    if (! editEachPresent (*sequence, ids, [this, channel] (int id) { sequence->setNoteOutputChannel (id, channel); }))
        return;
    // Remembered only after the edit reached at least one note.
    noteCommands.lastNoteChannel = channel;
    refreshNoteCache();
    // The hook's answer wins; without hook and processor the output counts as single-channel.
    const bool multiChannel = noteCommands.hooks.multiChannelOutput ? noteCommands.hooks.multiChannelOutput()
                              : processor != nullptr && processor->multiChannelOut.load();
    if (channel > 0 && ! multiChannel)
        showHint ("Channel " + juce::String (channel) + " set  -  it plays once Multi-channel is on (click the MPE pill in the header)",
                  5000);
    repaint();
}

} // namespace tq
