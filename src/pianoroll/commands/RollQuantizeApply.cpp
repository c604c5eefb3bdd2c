// The quantize engine applied to notes: in place in one undo step (the repeat key and Apply),
// the dialog's live preview and Cancel over the saved notes, and the unison repeat.

#include "pianoroll/core/PianoRollEditor.h"

#include "tools/generators/DetunedUnison.h"

#include <map>

namespace tq
{
void PianoRollEditor::quantizeNotesInPlace (const std::vector<NoteData>& notes, const QuantizeSettings& settings)
{
    if (notes.empty() || sequence == nullptr)
        return;
    const double tempo = tempoSource != nullptr && *tempoSource > 0.0 ? *tempoSource : 120.0;
    const auto result = quantizeNotes (notes, settings, tempo);
    sequence->pushUndo();
    sequence->replaceNotesById (result.notes);

    const int lane = expressionCcLaneId;
    if (expr.lockOn && lane >= 0)
    {
        // The shift of each moved note by id; a lane point goes with the first note over it.
        std::map<int, double> shiftOf;
        for (size_t i = 0; i < result.notes.size() && i < result.startShifts.size(); ++i)
            shiftOf[result.notes[i].id] = result.startShifts[i];
        std::set<int> claimed;
        std::map<double, std::vector<CCPointRef>> groups;
        for (const auto& n : notes)
        {
            const auto it = shiftOf.find (n.id);
            if (it == shiftOf.end() || std::abs (it->second) < 1.0e-9)
                continue;
            for (const auto& ref : sequence->getCCPointsInRange (lane, n.start, n.getEnd()))
                if (claimed.insert (ref.index).second)
                    groups[it->second].push_back (ref);
        }
        for (const auto& [shift, refs] : groups)
            sequence->moveCCPoints (lane, refs, 0.0, shift);
        if (! groups.empty())
            refreshCCLaneCache();
    }
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::requantizeSelection()
{
    if (selectedNoteIds.empty())
        return;
    if (! noteCommands.quantizeRemembered)
    {
        if (commandHooks.showQuantizeDialog)
            commandHooks.showQuantizeDialog ({ selectedNoteIds.begin(), selectedNoteIds.end() });
        return;
    }
    std::vector<NoteData> notes;
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
            notes.push_back (n);
    quantizeNotesInPlace (notes, noteCommands.lastQuantizeSettings);
}

void PianoRollEditor::previewQuantize (const QuantizeSettings& settings)
{
    if (quantizeSnapshot.empty() || sequence == nullptr)
        return;
    const double tempo = tempoSource != nullptr && *tempoSource > 0.0 ? *tempoSource : 120.0;
    const auto result = quantizeNotes (quantizeSnapshot, settings, tempo);
    // The result holds every saved note (quantized or as saved), so writing it puts the saved
    // notes back and previews in one pass, published once.
    sequence->replaceNotesById (result.notes);
    if (noteCommands.hooks.showQuantizeDivisions)
        noteCommands.hooks.showQuantizeDivisions (result, static_cast<int> (quantizeSnapshot.size()));
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::applyQuantize (const QuantizeSettings& settings)
{
    noteCommands.lastQuantizeSettings = settings;
    noteCommands.quantizeRemembered = true;
    const auto originals = std::move (quantizeSnapshot);
    quantizeSnapshot.clear();
    if (sequence != nullptr)
    {
        // the saved notes go back first, so one Undo returns to them
        sequence->replaceNotesById (originals);
        quantizeNotesInPlace (originals, settings);
    }
    if (noteCommands.hooks.closeQuantizeDialog)
        noteCommands.hooks.closeQuantizeDialog();
    repaint();
}

void PianoRollEditor::cancelQuantize()
{
    if (sequence != nullptr)
        sequence->replaceNotesById (quantizeSnapshot);
    quantizeSnapshot.clear();
    if (noteCommands.hooks.closeQuantizeDialog)
        noteCommands.hooks.closeQuantizeDialog();
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::applyLastUnisonToSelection()
{
    std::vector<NoteData> sources;
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
            sources.push_back (n);
    if (sources.empty() || sequence == nullptr)
        return;
    const auto& nc = noteCommands;
    sequence->pushUndo();
    selectedNoteIds.clear();
    focusedNoteId = -1;
    {
        SequenceEditScope scope (*sequence);
        for (const auto& source : sources)
        {
            sequence->removeNoteById (source.id);
            for (const auto& voice : generateUnisonVoices (source, nc.lastUnisonVoices, nc.lastUnisonDetune, nc.lastUnisonDepthCurve))
            {
                const int id = sequence->addNoteCopy (voice);
                selectedNoteIds.insert (id);
                if (focusedNoteId < 0)
                    focusedNoteId = id;
            }
        }
    }
    refreshNoteCache();
    repaint();
}

} // namespace tq
