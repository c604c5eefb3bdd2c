// Join on the roll: the selected notes into one note (plain) or one note per voice (smart),
// and Join Points: weld, hand-over to Join, merge.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/commands/RollNoteJoin.h"

#include <map>

namespace tq
{
namespace
{

// Turns a selection of notes or pitch points into fewer ones. joinSelectedPoints looks at how many
// notes own the points: one note has them merged, while several are either welded or become the
// note selection that joinSelectedNotes works on. joinSelectedNotes forms groups and passes those
// of two or more notes to joinNoteGroup, which computes the joined note before replaceByNote
// changes the sequence. A joined note gets a new id, so selection and focus are rebuilt from the
// ids handed back. The two selection commands take the undo step; joinNoteGroup takes none.
JoinTransitions transitionsOf (const PianoRollEditor& roll)
{
    return { roll.joinLen, roll.joinRand, roll.joinRMin, roll.joinRMax };
}

void reanchor (PianoRollEditor& roll, int id)
{
    // The hook is optional, and calling an empty std::function would throw.
    if (roll.inputHooks.reanchorLfoSegments)
        roll.inputHooks.reanchorLfoSegments (id);
}

// Replaces the notes of `ids` by `note`; the new id.
int replaceByNote (PianoRollEditor& roll, const std::vector<int>& ids, const NoteData& note)
{
    for (const int id : ids)
        roll.sequence->removeNoteById (id);
    const int id = roll.sequence->addNoteCopy (note);
    if (! note.LFO.empty())
    {
        // Refreshed before the hook runs, so that a lookup in the note cache can find the new id
        // instead of the removed notes.
        roll.refreshNoteCache();
        reanchor (roll, id);
    }
    return id;
}

} // namespace

// Returns the id of the new note, or -1 with the sequence untouched when the group has no joined
// result. A caller that wants the join undoable has to push the undo step first.
int PianoRollEditor::joinNoteGroup (std::vector<NoteData> group, int seed)
{
    // Collected before the group is moved into the join below, after which its contents can't be
    // relied on.
    std::vector<int> ids;
    for (const auto& n : group)
        ids.push_back (n.id);
    const auto joined = joinNoteGroupResult (std::move (group), transitionsOf (*this), seed);
    if (! joined)
        return -1;
    return replaceByNote (*this, ids, *joined);
}

void PianoRollEditor::joinSelectedNotes()
{
    if (selectedNoteIds.size() < 2)
        return;
    // Read from the sequence, so selected ids that no longer exist drop out; that is why the size
    // is tested a second time below.
    NoteList kept;
    for (const auto& n : sequence->getNotes())
        if (selectedNoteIds.count (n.id) != 0)
            kept.push_back (n);
    sortNotesForJoin (kept);
    // Checked before the undo step: a join that cannot run leaves no step behind.
    if (kept.size() < 2)
        return;
    std::vector<NoteList> groups;
    if (joinSmartMode)
        groups = buildJoinVoiceChains (kept);
    else
        groups.push_back (kept);
    // A trial run whose notes are thrown away: it only tells whether some group can be joined, so
    // the fixed seed 0 does not reach the result.
    const bool anyJoin = std::any_of (groups.begin(), groups.end(), [this] (const NoteList& g)
                                      { return joinNoteGroupResult (g, transitionsOf (*this), 0).has_value(); });
    if (! anyJoin)
        return;

    sequence->pushUndo();
    std::vector<int> results;
    for (size_t j = 0; j < groups.size(); ++j)
    {
        const auto& g = groups[j];
        // A voice of one note has nothing to join; it keeps its id and stays selected.
        if (g.size() == 1)
        {
            results.push_back (g.front().id);
            continue;
        }
        // In smart mode the seed depends on the group's position, and single-note groups count
        // too: with groups of 1 and 3 notes, the second is joined with joinChainSeed (1,
        // joinSeed).
        const int id = joinNoteGroup (g, joinSmartMode ? joinChainSeed (static_cast<int> (j), joinSeed) : joinSeed);
        // A group that could not be joined keeps its notes in the sequence, but they leave the
        // selection.
        if (id >= 0)
            results.push_back (id);
    }
    selectedNoteIds = { results.begin(), results.end() };
    focusedNoteId = results.empty() ? -1 : results.front();
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::joinSelectedPoints()
{
    if (selectedPoints.size() < 2)
        return;
    std::map<int, std::vector<int>> byNote;
    for (const auto& [id, i] : selectedPoints)
        byNote[id].push_back (i);
    // A local list that find points into, so head and tail can still be read after their notes are
    // removed from the sequence.
    const auto notes = sequence->getNotes();
    const auto find = [&notes] (int id) -> const NoteData*
    {
        const auto it = std::find_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; });
        return it == notes.end() ? nullptr : &*it;
    };

    if (byNote.size() >= 2)
    {
        // Weld: an end point and a first point, plain mode.
        if (! joinSmartMode && selectedPoints.size() == 2)
        {
            // Two points spread over two notes means exactly one point on each.
            const auto first = *selectedPoints.begin(), second = *selectedPoints.rbegin();
            const auto* n1 = find (first.first);
            const auto* n2 = find (second.first);
            const NoteData* head = nullptr;
            const NoteData* tail = nullptr;
            int e = -1;
            if (n1 != nullptr && n2 != nullptr)
            {
                // Either note may be the head. With first (4, 0) and second (9, 5), where 5 is the
                // end point of note 9, the second branch makes note 9 the head, note 4 the tail
                // and e 5.
                if (first.second == joinEndPointIndex (*n1) && second.second == 0)
                    head = n1, tail = n2, e = first.second;
                else if (second.second == joinEndPointIndex (*n2) && first.second == 0)
                    head = n2, tail = n1, e = second.second;
            }
            if (head != nullptr)
            {
                // Checked before the undo step: a tail that ends before the head starts welds nothing.
                const auto welded = weldNotes (*head, e, *tail);
                if (! welded)
                {
                    refreshNoteCache();
                    repaint();
                    return;
                }
                sequence->pushUndo();
                sequence->removeNoteById (head->id);
                sequence->removeNoteById (tail->id);
                const int id = sequence->addNoteCopy (welded->note);
                selectedNoteIds = { id };
                focusedNoteId = id;
                selectedPoints.clear();
                selectedSegments.clear();
                // The weld reports the time of its middle point, not its index, so the point is
                // searched by time; the first within 0.001 gets selected, and none if nothing
                // matches.
                for (size_t k = 0; k < welded->note.PP.size(); ++k)
                    if (std::abs (welded->note.PP[k].t - welded->middleT) <= 0.001)
                    {
                        selectedPoints.insert ({ id, static_cast<int> (k) });
                        break;
                    }
                refreshNoteCache();
                repaint();
                return;
            }
        }
        // Otherwise Join runs on the notes of the points.
        selectedNoteIds.clear();
        for (const auto& entry : byNote)
            selectedNoteIds.insert (entry.first);
        focusedNoteId = byNote.begin()->first;
        // Point indices belong to the old notes, so they are dropped before the join replaces
        // those notes.
        selectedPoints.clear();
        selectedSegments.clear();
        joinSelectedNotes();
        refreshNoteCache();
        repaint();
        return;
    }

    // Merge the points of one note.
    const int id = byNote.begin()->first;
    const auto* note = find (id);
    sequence->pushUndo();
    selectedPoints.clear();
    selectedSegments.clear();
    if (note != nullptr)
    {
        auto merged = *note;
        const int index = mergePitchPoints (merged, byNote.begin()->second);
        if (index >= 0)
        {
            // Done on the copy, so the sequence receives the merged points and the remapped
            // anchors in one replacement.
            merged.remapLfoAnchors();
            sequence->replaceNote (id, merged);
            selectedPoints.insert ({ id, index });
        }
    }
    refreshNoteCache();
    repaint();
}

} // namespace tq
