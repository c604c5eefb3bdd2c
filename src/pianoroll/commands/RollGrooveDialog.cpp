// The Groove dialog: opened over the roll, every change previews on the notes (the whole track
// or the selection) and on the grid; Keep live keeps the grid grooved, Bake leaves the feel in
// the notes only, Cancel puts notes and grid back. Keep live and Bake are one undo step.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollDialogFit.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "app/AppSettings.h"

#include <unordered_map>

namespace tq
{

// Puts the notes back as they were when the dialog opened. Committing, cancelling and switching
// between track and selection all start from here.
void PianoRollEditor::writeBackGrooveSnapshot()
{
    sequence->replaceNotesById (grooveSnapshot);
}

void PianoRollEditor::showGrooveDialog()
{
    closeOtherToolDialogs (*this, RollToolDialog::groove);
    auto& d = editDialogs;
    if (d.grooveDialog != nullptr)
    {
        // An open dialog is undone first. Otherwise the snapshot below would take its previewed
        // notes for the originals, and Cancel could not get back to the real ones.
        writeBackGrooveSnapshot();
        applyGrooveSettings (savedGrooveSettings);
        removeChildComponent (d.grooveDialog.get());
        d.grooveDialog.reset();
    }
    grooveSnapshot = sequence->getNotes();
    savedGrooveSettings = grooveSettings;
    // The snapshot keeps the notes exactly as found, for going back. The base is a copy run
    // through the saved groove with the flag true, where writeGroovedNotes passes false. Each
    // preview starts from this base, so previews do not add up.
    d.grooveBase = grooveSnapshot;
    GrooveSettings::applyToNotes (d.grooveBase, savedGrooveSettings, true);

    d.grooveDialog = std::make_unique<GrooveDialog>();
    auto& dialog = *d.grooveDialog;
    dialog.settings = grooveSettings;
    dialog.settings.enabled = true;
    dialog.hasNotes = ! grooveSnapshot.empty();

    d.grooveSelectionOnly = false;
    // Fixed at opening, so a later change of selection does not alter which notes are grooved.
    // Without a selection the focused note serves as one.
    d.grooveTargetIds = selectedNoteIds;
    if (d.grooveTargetIds.empty() && focusedNoteId >= 0)
        d.grooveTargetIds = { focusedNoteId };
    const int count = static_cast<int> (d.grooveTargetIds.size());
    dialog.hasSelection = count > 0;
    dialog.selectionLabel = "Selection - " + juce::String (count) + (count == 1 ? " note" : " notes");
    dialog.hasChops = std::any_of (grooveSnapshot.begin(), grooveSnapshot.end(), [] (const NoteData& n) { return n.chop; });

    dialog.onChange = [this] (const GrooveSettings& g) { previewGroove (g); };
    dialog.onApplyToChanged = [this] (bool toSelection) { setGrooveApplyTo (toSelection); };
    dialog.onKeepLive = [this] { commitGroove (true); };
    dialog.onBake = [this] { commitGroove (false); };
    dialog.onCancel = [this] { cancelGroove(); };
    grooveDialogOpen = true;

    const float s = AppSettings::getInstance().getUiScale();
    const int w = static_cast<int> (520.0f * s), h = static_cast<int> (286.0f * s);
    const int x = std::max (0, (getWidth() - w) / 2);
    // The dialog's top sits at 62% of the height unless its bottom would then come closer than 8
    // to the edge. At scale 1 a roll 1000 high gives min (706, 620) = 620, and one 600 high gives
    // min (306, 372) = 306.
    const int lowest = static_cast<int> (getHeight() * 0.62);
    const int y = lowest < 0 ? 0 : std::min (std::max (getHeight() - (h + 8), 0), lowest);
    fitDialogInRoll (*this, dialog, { x, y, w, h });
    addAndMakeVisible (dialog);
    if (dialog.isShowing())
        dialog.grabKeyboardFocus();
    // Runs at once, with enabled forced to true above, so the notes already show the dialog's
    // settings when it appears.
    previewGroove (dialog.settings);
}

// Computes the timing from grooveBase but writes it onto the stored notes. Notes outside the
// target set get no entry in timings and pass through untouched.
void PianoRollEditor::writeGroovedNotes (const GrooveSettings& g)
{
    auto& d = editDialogs;
    if (d.grooveBase.empty() || (d.grooveSelectionOnly && d.grooveTargetIds.empty()))
        return;
    // The groove moves starts, lengths and velocities only: it runs on bare copies, and a
    // stored note is replaced only when its timing differs (the others stay shared).
    std::vector<NoteData> timings;
    timings.reserve (d.grooveBase.size());
    for (const auto& n : d.grooveBase)
        if (! d.grooveSelectionOnly || d.grooveTargetIds.count (n.id) != 0)
        {
            NoteData t;
            t.id = n.id;
            t.start = n.start;
            t.len = n.len;
            t.vel = n.vel;
            timings.push_back (std::move (t));
        }
    GrooveSettings::applyToNotes (timings, g, false);
    std::unordered_map<int, const NoteData*> byId;
    byId.reserve (timings.size());
    // The map points into timings, which must not grow from here on. For a repeated id emplace
    // keeps the first entry.
    for (const auto& t : timings)
        byId.emplace (t.id, &t);

    const auto stored = sequence->shareNotes();
    std::vector<NotePtr> replaced;
    // This reserve is required, not just faster: list holds pointers to elements of replaced, and
    // a reallocation would leave them dangling. The size suffices because each replacement uses up
    // one stored note and one entry of byId.
    replaced.reserve (std::min (stored->size(), timings.size()));
    std::vector<const NotePtr*> list;
    list.reserve (stored->size());
    bool any = false;
    for (size_t i = 0; i < stored->size(); ++i)
    {
        const NotePtr& note = stored->pointer (i);
        const auto it = byId.find (note->id);
        if (it == byId.end())
        {
            list.push_back (&note);
            continue;
        }
        const NoteData& t = *it->second;
        byId.erase (it);  // only the first note of an id
        if (note->start == t.start && note->len == t.len && note->vel == t.vel)
        {
            list.push_back (&note);
            continue;
        }
        auto moved = std::make_shared<NoteData> (*note);
        moved->start = t.start;
        moved->len = t.len;
        moved->vel = t.vel;
        replaced.push_back (std::move (moved));
        list.push_back (&replaced.back());
        any = true;
    }
    // When no timing differs nothing is written. The write has to happen while stored and replaced
    // are alive, as list only points into them.
    if (any)
        sequence->setSharedNotesKeepingIds (list);
}

void PianoRollEditor::previewGroove (const GrooveSettings& g)
{
    {
        SequenceEditScope scope (*sequence);  // one publish per preview
        // The grid shows the groove only when the whole track is grooved. For a selection it stays
        // on the saved settings.
        if (! editDialogs.grooveSelectionOnly)
            applyGrooveSettings (g);
        writeGroovedNotes (g);
    }
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::setGrooveApplyTo (bool toSelection)
{
    editDialogs.grooveSelectionOnly = toSelection;
    {
        SequenceEditScope scope (*sequence);
        // The notes go back first because the target set changes: going from track to selection,
        // the notes outside the selection would otherwise keep the previewed groove.
        writeBackGrooveSnapshot();
        if (toSelection)
            applyGrooveSettings (savedGrooveSettings);
        if (const auto* dialog = editDialogs.grooveDialog.get())
        {
            if (! toSelection)
                applyGrooveSettings (dialog->settings);
            writeGroovedNotes (dialog->settings);
        }
    }
    refreshNoteCache();
    repaint();
}

// Common end of commit and cancel. It clears the snapshot and the base, so anything that needs
// them has to run before it.
void PianoRollEditor::finishGroove()
{
    grooveDialogOpen = false;
    grooveSnapshot.clear();
    editDialogs.grooveBase.clear();
    closeOwnedDialog (*this, editDialogs.retiredDialogs, editDialogs.grooveDialog);
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::commitGroove (bool keepLive)
{
    auto& d = editDialogs;
    // Copied by value, as finishGroove closes the dialog.
    const auto settings = d.grooveDialog != nullptr ? d.grooveDialog->settings : grooveSettings;
    // The same condition under which writeGroovedNotes does any work, so a commit that cannot move
    // notes adds no undo entry.
    const bool moves = ! d.grooveBase.empty() && ! (d.grooveSelectionOnly && d.grooveTargetIds.empty());
    if (moves)
    {
        // The order matters: notes and grid return to their opening state, then the undo entry is
        // pushed, then the groove is written once. Pushed any earlier, the entry would hold the
        // previewed notes, and undo would not restore the originals.
        writeBackGrooveSnapshot();
        applyGrooveSettings (savedGrooveSettings);  // the undo entry holds the grid as it was
        sequence->pushUndo();
        writeGroovedNotes (settings);
    }
    // A groove on the selection leaves the grid on its saved settings, whatever keepLive says. For
    // the whole track, keeping live sets the grid to the chosen settings and baking resets it to
    // the defaults.
    if (d.grooveSelectionOnly)
        applyGrooveSettings (savedGrooveSettings);
    else
        applyGrooveSettings (keepLive ? settings : GrooveSettings {});
    finishGroove();
}

// Previews push no undo entry, so writing back the snapshot and the saved settings is enough and
// the history needs no change.
void PianoRollEditor::cancelGroove()
{
    writeBackGrooveSnapshot();
    applyGrooveSettings (savedGrooveSettings);
    finishGroove();
}

} // namespace tq
