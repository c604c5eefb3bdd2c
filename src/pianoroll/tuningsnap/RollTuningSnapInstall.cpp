// Puts Tuning Snap into the roll: the controller over the roll's values, the hooks the roll's
// commands, timer and dialogs call, the conform question, the custom division dialog, the
// import chooser and the reference menu with its inline editor.

#include "app/FileChoosers.h"
#include "ui/WindowMenuOptions.h"
#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "ui/ConfirmDialog.h"
#include "pianoroll/tuningsnap/PitchDivisionDialog.h"
#include "pianoroll/tuningsnap/TuneDialog.h"
#include "model/xml/XmlValues.h"

namespace tq
{

// Gives the controller pointers to the roll's own members, so both sides read and write the same
// values and nothing has to be copied back. The controller lives on the heap in tuningSnapUi, and
// the hooks below hold a plain reference to it: it must stay alive as long as one of them can be
// called, and replacing it means setting them all again, as this method does.
void PianoRollEditor::installTuningSnap()
{
    TuningSnapBinding bd;
    bd.sequence = sequence;
    bd.snapOn = &tuneSnapOn;
    bd.tuningId = &tuneSnapIdx;
    bd.referenceHz = &tuneSnapHz;
    bd.rootSource = &tuneRootSrc;
    bd.edoDivisions = &edoDivisions;
    bd.oldTuningCount = &oldTuningNoteCount;
    bd.view = &tuningView;
    bd.rows = &tuning;
    bd.selectedNotes = &selectedNoteIds;
    bd.focusedNote = &focusedNoteId;
    bd.selectedPoints = &selectedPoints;
    bd.selectedSegments = &selectedSegments;
    bd.scaleHighlight = &scaleHighlight;
    bd.scaleRoot = &scaleRoot;
    bd.scaleMode = &scaleMode;
    bd.scaleFlats = &scaleFlats;
    bd.modalOpen = &tuningSnapOpen;
    bd.showHint = [this] (const juce::String& text, int ms) { showHint (text, ms); };
    bd.refreshNoteCache = [this] { refreshNoteCache(); };
    bd.repaint = [this] { repaint(); };
    bd.updateKeyboardWidth = [this] { updateKeyboardWidth(); };
    bd.addNoteStrikes = [this] (const std::set<int>& ids) { addNoteStrikes (std::vector<int> (ids.begin(), ids.end())); };
    // Built anew at each call, so the controller sees the drag as it stands at that moment.
    bd.pointDrag = [this]
    {
        TuningSnapPointDrag d;
        d.pointTool = tool == kToolPencil || tool == kToolPoint;
        d.segmentDrag = pencilPress.segmentDrag.active;
        d.noteId = focusedNoteId;
        d.pointIndex = pointMarks.pointDragAnchor;
        return d;
    };
    bd.notesCovering = [this] (double beat, int id, bool atEnd) { return tq::notesCovering (noteCache, beat, id, atEnd); };
    auto& ui = tuningSnapUi;
    ui.controller = std::make_unique<TuningSnapController> (std::move (bd));
    auto& c = *ui.controller;
    tuningSnapper = &c;

    tuningSnap.refresh = [&c] { c.refreshMtsEspStatus(); };
    tuningSnap.rootRowAt = [&c] (double beat) { return c.tuningRootRowAt (beat); };
    // Once per opening of the modal: the folder is looked at again, then the count taken.
    countNotesOnOldTuning = [&c]
    {
        c.checkTuningFolder();
        return c.countNotesOnOldTuning();
    };
    timerHooks.pollMtsEsp = [&c] { c.pollMtsEspRetuning(); };
    commandHooks.promptConformOnGridChange = [this] { promptConformOnGridChange(); };
    commandHooks.showPitchDivisionDialog = [this] (int current, std::function<void (int)> apply)
    {
        auto dialog = std::make_unique<PitchDivisionDialog> (current);
        juce::Component::SafePointer<PianoRollEditor> safe (this);
        // Also runs for a cancelled dialog, with -1, so apply has to tell that from a number. The
        // safe pointer turns null if the roll is deleted while the dialog is open.
        dialog->onResult = [safe, apply = std::move (apply)] (int n)
        {
            if (safe != nullptr && apply)
                apply (n);
        };
        dialog->setBounds (getLocalBounds());
        auto* d = dialog.release();  // it deletes itself when it closes
        addAndMakeVisible (d);
        d->toFront (true);
        d->focusEditor();
    };
    noteCommands.hooks.findDuplicateNoteIds = [&c] { return c.findDuplicateNoteIds(); };
    noteCommands.hooks.removeDuplicateNotes = [&c] (const std::set<int>& limit) { return c.removeDuplicateNotes (limit); };
    paintSlots.fill (PaintSlot::tuningSnapModal, [this] (juce::Graphics& g) { drawTuningSnapModal (g); });

    // Starts from a copy of the hooks already in place, so those not set here survive when the
    // whole set is handed back below.
    auto hooks = noteDialogs.hooks;
    hooks.makeTuneDialog = [] { return std::make_unique<TuneDialog>(); };
    hooks.tuningList = [&c] { return c.tuningList(); };
    hooks.countNotesOutsideScale = [&c] (int root, int scale, bool& hasSelection)
    { return c.countNotesOutsideScale (root, scale, hasSelection, nullptr); };
    hooks.snapSelectionToScale = [&c] (bool deleteNotes) { c.snapSelectionToScale (deleteNotes); };
    hooks.updateOldTuningNotice = [&c] { c.updateOldTuningNotice(); };
    setNoteDialogs (std::move (hooks));
}

// Needs installTuningSnap() to have run, since that is where the controller is made.
void PianoRollEditor::refreshMtsEspStatus() { tuningSnapUi.controller->refreshMtsEspStatus(); }

// ---- the conform question ----

void PianoRollEditor::promptConformOnGridChange()
{
    // The count is taken before the early return, so an empty sequence refreshes
    // oldTuningNoteCount too and the modal's notice does not keep an old number.
    auto& c = tuningSnapControl();
    oldTuningNoteCount = c.countNotesOnOldTuning();
    if (sequence->getNumNotes() == 0)
        return;
    const juce::String grid = edoDivisions == 12 ? juce::String ("12-TET") : juce::String (edoDivisions) + "-EDO";
    auto& slot = tuningSnapUi.conformDialog;
    // A question still open from an earlier grid change names the old grid, so it goes before the
    // new one takes the slot.
    removeAndDeleteChildLater (*this, slot);
    auto dialog = std::make_unique<ConfirmDialog> (
        "Grid changed to " + grid,
        "Keep everything sounding as it is, or conform existing notes to the nearest " + grid
            + " degree?  Conform is one undoable step; pitch curves ride along unchanged.",
        "Conform notes", false, "Don't conform");
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    // Declining ends here as well and skips just the conform and the recount. The recount is
    // needed because conforming retunes notes, which changes the number in the modal's notice and
    // button label.
    dialog->onResult = [safe] (bool conform)
    {
        if (safe == nullptr)
            return;
        auto& roll = *safe;
        if (conform)
        {
            roll.tuningSnapControl().conformNotesToGrid();
            roll.oldTuningNoteCount = roll.tuningSnapControl().countNotesOnOldTuning();
        }
        // This still runs inside the dialog's own callback, so the dialog must not be destroyed
        // before the callback returns.
        removeAndDeleteChildLater (roll, roll.tuningSnapUi.conformDialog);
        roll.repaint();
    };
    dialog->setBounds (getLocalBounds());
    addAndMakeVisible (*dialog);
    dialog->toFront (true);
    // A parent component does not own its children; the slot does, and keeps the dialog alive
    // until it is answered or replaced.
    slot = std::move (dialog);
}

void PianoRollEditor::openCustomDivisionDialog()
{
    // Every outcome of the dialog is passed on, so applyPitchDivision() is also called with -1
    // after a cancel, and with a number outside 2-128 just as typed.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    commandHooks.showPitchDivisionDialog (edoDivisions, [safe] (int n)
                                          {
                                              if (safe != nullptr)
                                                  safe->applyPitchDivision (n);
                                          });
}

// ---- IMPORT .SCL/.KBM ----

void PianoRollEditor::launchScalaFileChooser()
{
    // The launch returns at once, so the roll holds the chooser; a local one would be destroyed
    // before the user had picked a file. Opening it again replaces the earlier one.
    auto& chooser = tuningSnapUi.tuningFileChooser;
    chooser = std::make_unique<tq::ScaledFileChooser> ("Import a Scala scale (.scl) or keyboard map (.kbm)", juce::File(),
                                                   "*.scl;*.kbm", true);
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& fc)
                          {
                              // After a cancel getResult() is an empty File, which is handed on
                              // like a chosen one.
                              if (safe != nullptr)
                                  safe->loadChosenTuningFile (fc.getResult());
                          });
}

void PianoRollEditor::loadChosenTuningFile (const juce::File& file)
{
    tuningSnapControl().loadTuningFile (file);
    repaint();
}

// ---- REFERENCE ----

void PianoRollEditor::showTuningSnapValueEditor()
{
    juce::PopupMenu menu;
    // Ids start at 1 because the menu reports 0 when it is dismissed. Presets count up from there
    // and the typed value has 100, so the preset list must stay shorter than 100 entries.
    int id = 1;
    for (const auto& preset : referencePitchPresets)
    {
        menu.addItem (id, preset.label, true, std::abs (tuneSnapHz - preset.hz) < 1e-6);
        ++id;
    }
    menu.addSeparator();
    menu.addItem (100, "Type a value...");
    const auto box = tuningSnapUi.layout.referenceBox;
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    showWindowMenu (menu, windowMenuOptions (*this, localAreaToGlobal (box.getSmallestIntegerContainer())),
                    [safe] (int result)
                    {
                        if (safe == nullptr || result == 0)
                            return;
                        constexpr int presets = static_cast<int> (std::size (referencePitchPresets));
                        if (result < 100)
                        {
                            // Id 3 is the preset at index 2; an id between the last preset and 100
                            // does nothing.
                            if (result <= presets)
                                safe->tuningSnapControl().setReferencePitch (
                                    referencePitchPresets[static_cast<size_t> (result - 1)].hz);
                            return;
                        }
                        safe->openReferenceValueEditor();
                    });
}

void PianoRollEditor::openReferenceValueEditor()
{
    auto editor = std::make_unique<juce::TextEditor>();
    // The modal stores this box in the roll's pixels, so the editor lands on it even when the
    // panel is drawn smaller.
    editor->setBounds (tuningSnapUi.layout.referenceBox.toNearestInt());
    editor->setJustification (juce::Justification::centred);
    // Six characters hold a value such as 440.25, and a minus sign cannot be typed.
    editor->setInputRestrictions (6, "0123456789.");
    editor->setText (juce::String (tuneSnapHz, 1), false);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0b1220));
    editor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor->setColour (juce::TextEditor::outlineColourId, getTheme().getAccentColour());
    // The first of Return, Escape and focus loss decides.
    auto done = std::make_shared<bool> (false);
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    // The three callbacks copy this lambda but share one flag. It is raised before
    // finishReferenceEdit() hides the editor, because hiding takes the focus away: after Escape
    // that focus loss would otherwise arrive as finish (true) and commit the value just abandoned.
    const auto finish = [safe, done] (bool commit)
    {
        if (*done || safe == nullptr || safe->tuningSnapUi.referenceValueEditor == nullptr)
            return;
        *done = true;
        safe->finishReferenceEdit (commit);
    };
    editor->onReturnKey = [finish] { finish (true); };
    editor->onFocusLost = [finish] { finish (true); };
    editor->onEscapeKey = [finish] { finish (false); };
    auto& slot = tuningSnapUi.referenceValueEditor;
    if (slot != nullptr)
        removeChildComponent (slot.get());
    slot = std::move (editor);
    addAndMakeVisible (*slot);
    slot->grabKeyboardFocus();
    slot->selectAll();
}

void PianoRollEditor::finishReferenceEdit (bool commit)
{
    auto& slot = tuningSnapUi.referenceValueEditor;
    if (slot == nullptr)
        return;
    const double x = xmlvalues::parseDouble (slot->getText(), xmlvalues::NonFinite::kept);
    slot->setVisible (false);
    // Never deleted inside its own callback: a posted call removes it.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    // The posted call compares pointers: if another editor has taken the slot by then, that one is
    // left alone and stays open.
    juce::MessageManager::callAsync ([safe, which = slot.get()]
                                     {
                                         if (safe == nullptr || safe->tuningSnapUi.referenceValueEditor.get() != which)
                                             return;
                                         safe->removeChildComponent (which);
                                         safe->tuningSnapUi.referenceValueEditor.reset();
                                     });
    // The comparison is false for zero and for NaN, so such an entry leaves the reference pitch as
    // it was.
    if (commit && x > 0.0)
        tuningSnapControl().setReferencePitch (x);
    repaint();
}

} // namespace tq
