// The roll's key chain: the modal layers (audition-key picker, Free Transform and detune,
// the shortcut sheet, naming fields, the Escape chain over the modals, dialogs and panels,
// panic, the Stamp audition key, computer-keyboard MIDI and the hold-to-erase key), then the
// edit shortcuts and the tool, view and transport keys.

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/input/keys/RollKeyMatch.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "ui/RollNoteDialogs.h"

#include <utility>

namespace tq
{

// Offers the key to three stages in turn and stops at the first that returns true. Modal and
// held-key layers come before edit shortcuts, and these before tool, view and transport keys, so
// an open text field or dialog sees a letter before it can act as a shortcut. If all three return
// false, JUCE passes the key on to the parent component.
bool PianoRollEditor::keyPressed (const juce::KeyPress& key)
{
    if (keyLayers (key))
        return true;
    if (editShortcutKey (key))
        return true;
    return toolViewKey (key);
}

// Walks the layers from the most to the least exclusive. True means the key is used up, even where
// a hook is unset and nothing happened; false hands it to the edit shortcuts. The order is the
// priority between layers that are open together, so moving a block changes what Escape closes
// first.
bool PianoRollEditor::keyLayers (const juce::KeyPress& key)
{
    using namespace keymatch;
    auto& hooks = keyCommands.hooks;
    const int code = key.getKeyCode();
    const bool escape = code == juce::KeyPress::escapeKey;

    // 1 the audition-key picker takes every key while its box is not empty
    if (auditionKeyPickerOpen)
    {
        if (auditionKeyPickerRect.getWidth() > 0.0f && auditionKeyPickerRect.getHeight() > 0.0f)
        {
            if (hooks.auditionKeyPickerKeyPressed)
                hooks.auditionKeyPickerKeyPressed (key);
            return true;
        }
        // The picker is flagged open but its box has no area, so it cannot be seen. The flag is
        // dropped and the same key goes on to the layers below instead of being swallowed.
        auditionKeyPickerOpen = false;
    }

    // Skipped while the shortcut sheet is open, so that Ctrl+T and the transform keys reach the
    // sheet instead. With the setting off, Ctrl+T is not taken here and falls through to the later
    // layers.
    if (! shortcutOverlayOpen)
    {
        // 3 Free Transform and the detune rail
        if (transformTools != nullptr
            && (transformTools->freeTransformKeyPressed (key) || transformTools->detuneKeyPressed (key)))
            return true;
        // 4 Ctrl+T
        if (isLetter (key, 't') && flagsOf (key) == kCtrl && AppSettings::getInstance().freeTransformShortcut)
        {
            if (commandHooks.startFreeTransform)
                commandHooks.startFreeTransform ({ selectedNoteIds.begin(), selectedNoteIds.end() });
            return true;
        }
    }

    // 5 the shortcut sheet takes every key
    if (shortcutOverlayOpen)
        return shortcutSheetKey (key);

    // 6 naming a saved design or gradient in the colour picker
    if (colourPickerOpen && (keyCommands.gradientName.active || keyCommands.designName.active))
    {
        // If both fields are active the gradient one gets the key. The lambda may hold a reference
        // to the field because the field belongs to the editor and namingFieldKey calls it before
        // returning, while the typed text is still there.
        const bool gradient = keyCommands.gradientName.active;
        auto& field = gradient ? keyCommands.gradientName : keyCommands.designName;
        return namingFieldKey (field, key, 20, [this, gradient, &field]
        {
            auto& h = keyCommands.hooks;
            if (gradient)
            {
                // An empty field gets a numbered name from the count of saved entries: with 3
                // saved gradients it becomes "Gradient 4", and without the count hook "Gradient
                // 1".
                const int count = h.savedGradientCount ? h.savedGradientCount() : 0;
                const auto name = field.text.isNotEmpty() ? field.text : "Gradient " + juce::String (count + 1);
                if (h.saveGradient)
                    h.saveGradient (name, keyCommands.designNoteId);
            }
            else
            {
                const int count = h.savedDesignCount ? h.savedDesignCount() : 0;
                const auto name = field.text.isNotEmpty() ? field.text : "Design " + juce::String (count + 1);
                if (h.saveDesign)
                    h.saveDesign (name);
            }
        });
    }

    // 7 Escape closes the export modal
    if (escape && exportModalOpen)
    {
        // Tested before the theme field and the other modals, so with several open the first
        // Escape closes only the export modal.
        closeExportModal();
        return true;
    }

    // 8 naming a saved theme
    if (designModalOpen && keyCommands.themeName.active)
    {
        // Sits above the general Escape step: Escape here ends the naming and leaves the design
        // modal open, and a second Escape closes the modal. The name is trimmed first, so one made
        // only of spaces is saved as "My Theme".
        auto& field = keyCommands.themeName;
        return namingFieldKey (field, key, 24, [this, &field]
        {
            const auto trimmed = field.text.trim();
            if (keyCommands.hooks.saveTheme)
                keyCommands.hooks.saveTheme (trimmed.isNotEmpty() ? trimmed : juce::String ("My Theme"));
        });
    }

    // 9 Escape closes the first open modal or dialog
    if (escape && escapeClosesModal())
        return true;

    // 10, 11 the chord being built with the Stamp tool
    const int chordNote = commandHooks.chordBuildNote ? commandHooks.chordBuildNote() : -1;
    // Without the hook chordNote is -1, and neither this step nor the next one runs. Return needs
    // the Stamp tool; Escape below works on a pending chord with whatever tool is chosen.
    if (code == juce::KeyPress::returnKey && tool == kToolStamp && chordNote >= 0)
    {
        if (hooks.buildChordOnFocusedNote)
            hooks.buildChordOnFocusedNote();
        return true;
    }
    if (escape && chordNote >= 0)
    {
        // The build is remembered before it is cancelled, so the first hook runs while the chord
        // is still pending.
        if (hooks.rememberChordBuild)
            hooks.rememberChordBuild();
        if (inputHooks.cancelChordBuild)
            inputHooks.cancelChordBuild();
        repaint();
        return true;
    }

    // 12 panic
    if (escape && processor != nullptr)
    {
        // With a processor, an Escape that found nothing to close or cancel ends here, so the
        // steps below and the edit and tool shortcuts do not get it. An Escape that closed a modal
        // has returned earlier and does not cause a panic.
        midiPanicFromKey();
        return true;
    }

    // 13 the Stamp tool's audition key
    if (tool == kToolStamp && processor != nullptr && isAuditionKeyPress (key))
    {
        // Key repeat sends further presses while the key is down. They are consumed without
        // restarting the chord.
        if (! (hooks.auditionKeyHeld && hooks.auditionKeyHeld()))
        {
            if (hooks.holdAuditionKey)
                hooks.holdAuditionKey (code);
            // The latch hook is called once either way: here when the Space latch is off, or
            // inside releaseSpaceLatch when it is on.
            if (! keyCommands.spaceLatched && hooks.clearLatchedAudition)
                hooks.clearLatchedAudition();  // a latch the stamp feature made itself
            releaseSpaceLatch();
            // Note-offs go out before the new chord preview. In the opposite order they could cut
            // the chord that was just started.
            if (inputHooks.sendAuditionNoteOffs)
                inputHooks.sendAuditionNoteOffs();
            if (hooks.auditionChordPreview)
                hooks.auditionChordPreview();
        }
        return true;
    }

    // 14 the computer keyboard as a MIDI keyboard keeps its letters and digits
    if (canvas.keyboardMidiActive && processor != nullptr && ! key.getModifiers().isCtrlDown())
    {
        // A letter or digit that plays no note is still swallowed, so that a near miss while
        // playing does not switch tools or run a shortcut. Presses with Ctrl skip this block and
        // keep working as shortcuts.
        if (handleComputerKeyboardKey (key))
            return true;
        const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return true;
    }

    // 15 hold to erase
    if (getToolRegistry().keyMatchesAction (holdErase, key) && ! key.getModifiers().isAltDown())
    {
        // Only the first press starts the hold. A repeat would otherwise reset the erase flags in
        // beginToolHoldKey in the middle of a stroke.
        if (! toolHold.active)
            beginToolHoldKey (code);
        return true;
    }
    return false;
}

// Returns true on each path, so no shortcut runs behind the sheet. The key editor, when open,
// comes before the search field; the search field has no caret, only text that is selected as a
// whole or not at all.
bool PianoRollEditor::shortcutSheetKey (const juce::KeyPress& key)
{
    auto& sheet = shortcutSheet;
    const int code = key.getKeyCode();
    if (sheet.keyEditorOpen)
    {
        // Capture is tested before Escape, so during a capture Escape too is handed to the key
        // editor. Outside a capture, Escape leaves the key editor but keeps the sheet open, and
        // other keys are ignored.
        if (sheet.captureActive)
            keyBindingEditor().captureKey (key);
        else if (code == juce::KeyPress::escapeKey)
        {
            keyBindingEditor().leaveWithoutCheck();
            sheet.statusText.clear();
        }
        else
            return true;
        repaint();
        return true;
    }

    const auto c = key.getTextCharacter();
    // Clears the selection up front and remembers it, since an edit ends it. For example, with
    // "cut" selected, typing p gives "p"; without the selection it gives "cutp". Ctrl+A sets the
    // flag again, but only if there is text.
    const bool selected = std::exchange (sheet.searchTextSelected, false);
    if (key.getModifiers().isCommandDown() && (code == 'A' || code == 'a'))
        sheet.searchTextSelected = sheet.searchText.isNotEmpty();
    else if (c == '?' || c == '/' || code == juce::KeyPress::escapeKey)
    {
        // Tested before the printable characters, so "?" and "/" close the sheet and never enter
        // the search text.
        shortcutOverlayOpen = false;
        sheet.searchText.clear();
    }
    else if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        // Delete only works on selected text. Without a selection Backspace removes the last
        // character and Delete leaves the text as it is.
        if (selected)
            sheet.searchText.clear();
        else if (sheet.searchText.isNotEmpty() && code == juce::KeyPress::backspaceKey)
            sheet.searchText = sheet.searchText.dropLastCharacters (1);
    }
    else if (c >= 32 && c <= 126 && ! key.getModifiers().isCommandDown())
        sheet.searchText = (selected ? juce::String() : sheet.searchText) + juce::String::charToString (c);
    else
    {
        // A key without a meaning here, such as an arrow, must not cost the user the selection, so
        // the flag cleared above is put back.
        sheet.searchTextSelected = selected;
        return true;
    }
    // The list returns to the top because a changed search can leave it shorter than the old
    // scroll position.
    shortcutScrollbar.offset = 0.0f;
    repaint();
    return true;
}

// Handles one key of a naming field and returns true for each one, so typing a name cannot trigger
// shortcuts. `save` is called on Return only; Escape drops the text.
bool PianoRollEditor::namingFieldKey (RollNamingField& field, const juce::KeyPress& key, int limit,
                                      const std::function<void()>& save)
{
    const int code = key.getKeyCode();
    const auto c = key.getTextCharacter();
    if (code == juce::KeyPress::escapeKey)
    {
        field.active = false;
        field.text.clear();
    }
    else if (code == juce::KeyPress::returnKey)
    {
        // Must run before the field is reset, because the callbacks read the name from field.text.
        save();
        field.active = false;
        field.text.clear();
    }
    else if (code == juce::KeyPress::backspaceKey)
    {
        field.text = field.text.dropLastCharacters (1);
    }
    else if (c >= 32 && c <= 126)
    {
        // A text one short of the limit still takes a character: with limit 20, the 20th is added
        // and the 21st is swallowed without a repaint.
        if (field.text.length() < limit)
            field.text += juce::String::charToString (c);
        else
            return true;
    }
    else
        return true;
    repaint();
    return true;
}

// Closes at most one thing per press, the first open one in this order, and returns true for it.
// False means nothing was open, which lets Escape go on to the chord build and then to panic.
bool PianoRollEditor::escapeClosesModal()
{
    auto& hooks = keyCommands.hooks;
    const auto done = [this]
    {
        repaint();
        return true;
    };
    if (designModalOpen)
    {
        closeDesignModal (true);
        return done();
    }
    if (cameraModalOpen)
    {
        cameraModalOpen = false;
        return done();
    }
    if (mpeRecordOpen)
    {
        mpeRecordOpen = false;
        if (hooks.closeMpeRecordModal)
            hooks.closeMpeRecordModal();
        return done();
    }
    if (setPitchOpen)
    {
        setPitchOpen = false;
        if (hooks.closeSetPitchModal)
            hooks.closeSetPitchModal();
        return done();
    }
    // This hook and closeEquationDialog both close and report: true says there was a dialog and
    // the key is spent, false moves on to the next candidate.
    if (hooks.cancelOpenDialog && hooks.cancelOpenDialog())
        return done();
    if (editDialogs.arpDialog != nullptr && editDialogs.arpDialog->onCancel)
    {
        // The callback is copied to a local because calling it through the dialog would destroy
        // the function object while it is still running.
        auto cancel = editDialogs.arpDialog->onCancel;  // deletes the dialog that holds it
        cancel();
        return done();
    }
    if (hooks.closeEquationDialog && hooks.closeEquationDialog())
        return done();
    // The panels closed as their close buttons close them.
    if (preferencesOpen)
    {
        closePreferences();
        return done();
    }
    if (tuningSnapOpen)
    {
        tuningSnapOpen = false;
        return done();
    }
    // The cast gives null both for no dialog and for a dialog of another type; in either case the
    // search goes on.
    if (auto* join = dynamic_cast<RollJoinSettingsPanel*> (joinSettingsDialog.get()))
    {
        if (auto doneWith = join->onDone)  // keeps the settings shown; its close is posted
            doneWith();
        closeJoinSettingsDialog();
        return done();
    }
    if (auto* scale = noteDialogs.scaleHighlightDialog.get())
    {
        if (auto doneWith = scale->onDone)  // keeps what it shows; its close is posted
            doneWith();
        else
            closeScaleHighlightDialog();
        return done();
    }
    if (helpStripOpen)
    {
        helpStripOpen = false;
        return done();
    }
    return false;
}

// Raises a flag for the processor to act on, then resets the editor's own record of sounding
// notes, so that no later key or mouse release sends a note-off for a note the panic has already
// ended.
void PianoRollEditor::midiPanicFromKey()
{
    if (processor != nullptr)
        processor->block.panicRequested.store (true);
    // forget every preview note without note-offs: the panic silences them
    keysInput.previewNote = -1;
    keysInput.mousePressedKey = -1;
    keysInput.scrubAuditionNotes.clear();
    keysInput.chordAuditionNotes.clear();
    keysInput.computerKeyboardHeld.reset();
    audition.selectionNotes.clear();
    audition.sweepNotes.clear();
    audition.sweepActive = false;
    audition.stampPreviewNotes.clear();
    audition.stampPreviewHash = 0;
    audition.clickAuditionNote = -1;
    timerState.clickAuditionNote2 = -1;
    auditionReleases.clear();
    releaseSpaceLatch();
    if (inputHooks.cancelChordBuild)
        inputHooks.cancelChordBuild();
    if (keyCommands.hooks.clearStampHover)
        keyCommands.hooks.clearStampHover();
    // These containers describe the same held keys and are emptied together. With heldNotes empty,
    // keyStateChanged finds nothing to release when the keys come up.
    computerKeyboard.heldNotes.clear();
    computerKeyboard.heldChannels.clear();
    computerKeyboard.triggerKeys.clear();
    computerKeyboard.noteStarts.clear();
    computerKeyboard.heldSinceMs.clear();
    repaint();
}

// Calls the hook only if the latch is set, so a second call in a row does nothing more. The mark
// is cleared in both cases.
void PianoRollEditor::releaseSpaceLatch()
{
    if (keyCommands.spaceLatched && keyCommands.hooks.clearLatchedAudition)
        keyCommands.hooks.clearLatchedAudition();
    keyCommands.spaceLatched = false;
    keyCommands.spaceLatchMark = false;
}

void PianoRollEditor::silenceAuditionChannels()
{
    // Does nothing while the host or the roll's own transport plays, since all-notes-off on these
    // channels would also cut the notes of the playback.
    if (processor == nullptr || processor->isHostPlaying() || processor->ownTransportPlaying.load())
        return;
    // Controller 123 is MIDI's all-notes-off and 8192 is the centre of the 14-bit pitch wheel, so
    // no bend is left for the next note. Channels 1 and 16 are not touched.
    for (int channel = 2; channel <= 15; ++channel)
    {
        sendRollMidi (juce::MidiMessage::controllerEvent (channel, 123, 0));
        sendRollMidi (juce::MidiMessage::pitchWheel (channel, 8192));
    }
}

void PianoRollEditor::installKeyCommands()
{
    inputHooks.copySelection = [this] { copySelectionToClipboard(); };
    // The scope key opens one more Visualizer (with six open it re-targets the newest) and,
    // with Shift, closes them all.
    keyCommands.hooks.addOscilloscope = [this] (int noteId, double hz)
    {
        auto* v = openVisualizer();
        // No new window was opened, so the last one in the list is used again, provided it is an
        // Oscilloscope.
        if (v == nullptr && ! scopeWindows.empty())
            v = dynamic_cast<Oscilloscope*> (scopeWindows.back().get());
        // With a negative note id a window still opens, but its tracked note and frequency are
        // left unset here.
        if (v != nullptr && noteId >= 0)
        {
            v->setTrackedNoteId (noteId);
            v->setTrackedFrequency (static_cast<float> (hz));
        }
    };
    keyCommands.hooks.closeFloatingPanels = [this] { closeAllVisualizers(); };
}

// Takes over the panel factories and rebuilds the commands that depend on them. Each command is
// reset to null first, so a later call without a panel also withdraws the commands an earlier call
// installed.
void PianoRollEditor::setSimplifyPanels (RollSimplifyHooks hooks)
{
    simplify.hooks = std::move (hooks);
    const bool lanePanel = simplify.hooks.createSimplifyDialog != nullptr;
    const bool pitchPanel = simplify.hooks.createPitchSimplifyDialog != nullptr;
    // the menus and buttons offer what a panel exists for
    inputHooks.simplifySelection = nullptr;
    commandHooks.simplifySelection = nullptr;
    // Either panel is enough for simplifying a selection, while the lane and expression commands
    // below need the lane panel.
    if (pitchPanel || lanePanel)
    {
        inputHooks.simplifySelection = [this] { simplifySelection(); };
        // The ids passed in are ignored; the call goes to the same argument-less method as the
        // input hook above.
        commandHooks.simplifySelection = [this] (const RollCommandHooks::NoteIds&) { simplifySelection(); };
    }
    commandHooks.simplifyExpression = nullptr;
    commandHooks.openLaneSimplify = nullptr;
    commandHooks.openExpressionSimplify = nullptr;
    if (lanePanel)
    {
        commandHooks.simplifyExpression = [this] (const RollCommandHooks::NoteIds&, int lane) { openExpressionSimplifyOn (lane); };
        commandHooks.openLaneSimplify = [this] (int laneId)
        {
            // openLaneSimplify takes no argument, so the lane has to be stored here before the
            // call.
            expressionCcLaneId = laneId;
            openLaneSimplify();
        };
        commandHooks.openExpressionSimplify = [this] (int lane) { openExpressionSimplifyOn (lane); };
    }
}

} // namespace tq
