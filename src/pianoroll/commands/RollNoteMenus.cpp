// The ghost-note menu and the selection note menu: their item lists, how they are shown, the
// colour picker's start values and the Set Pitch prompt.

#include "pianoroll/core/PianoRollEditor.h"
#include "model/NoteSpelling.h"
#include "pianoroll/commands/RollMenuKeyTexts.h"
#include "pianoroll/commands/RollTextPromptWindow.h"

#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "pianoroll/core/RollNaming.h"

namespace tq
{
namespace
{

// Builds the two note menus and the Set Pitch prompt from the roll's current state, and passes the
// user's answers on to the result handlers. Each menu is a list of numbered items, and the number
// picked goes to handleGhostNoteMenuResult or handleNoteMenuResult, so an item's number and its
// handler's case must change together. Set Pitch goes from makeSetPitchPrompt through
// showRollTextPrompt to a presenter or an alert window, and its text comes back to
// applySetPitchAlert. Labels and start values are read from noteCache and the selection when the
// menu or prompt opens.
enum GhostNoteMenuItem
{
    // handleGhostNoteMenuResult tests for the plain numbers 1 and 2, so these values cannot change
    // alone.
    unghostNoteItem = 1,
    deleteGhostNoteItem = 2
};

// A note name and octave (60 = C5) with its cents, as the roll's pitch parser reads it back;
// on an equal division grid other than 12, the grid's own degree name.
juce::String formatSetPitchText (double pitch, int divisions)
{
    // Divisions below 2 count as the ordinary twelve-tone grid.
    if (divisions >= 2 && divisions != 12)
        return edoPitchLabel (pitch, divisions);
    // The cents are measured from the nearest semitone, so they stay within -50 to 50: 60.4 gives
    // "C5 +40" and 59.8 gives "C5 -20".
    const int note = static_cast<int> (std::lround (pitch));
    auto text = sharpNoteName (note);
    const int cents = static_cast<int> (std::lround ((pitch - note) * 100.0));
    // The sign is part of the text, hence the absolute value. Less than half a cent rounds to 0
    // and leaves the bare name.
    if (cents != 0)
        text << (cents > 0 ? " +" : " -") << std::abs (cents);
    return text;
}

juce::String laneName (int tab)
{
    switch (tab)
    {
        case kExpressionPressure: return "Pressure";
        case kExpressionSlide: return "Slide";
        case kExpressionPan: return "Pan";
        // An empty name makes getNoteMenuItems leave out the lane's Simplify item.
        default: return {};
    }
}

} // namespace

RollMenuItems PianoRollEditor::getGhostNoteMenuItems() const
{
    return { { unghostNoteItem, "Unghost Note" }, { deleteGhostNoteItem, "Delete Note" } };
}

// The numbers are the cases of handleNoteMenuResult, which ignores a number it has no case for.
// Items that rely on a hook also pass whether that hook is set.
RollMenuItems PianoRollEditor::getNoteMenuItems (int targetNoteId) const
{
    const auto n = juce::String (static_cast<int> (selectedNoteIds.size()));
    const auto& keys = getToolRegistry();
    bool anyGhosted = false, anyCurve = false;
    for (const auto& note : noteCache)
        if (selectedNoteIds.count (note.id) != 0)
        {
            // The same test as in toggleGhostOfSelection, so the label names what the click will
            // do: one ghosted note is enough for "Unghost".
            anyGhosted = anyGhosted || note.ghosted;
            anyCurve = anyCurve || ! note.PP.empty();
        }
    const auto& h = commandHooks;
    const auto sep = RollMenuItem::separator();

    RollMenuItems items {
        { 1, "Delete " + n + " notes" },
        { 14, "Copy  (Ctrl+C)" },
        { 15, "Cut  (Ctrl+X)" },
        { 16, "Paste  (Ctrl+V)", ! clipboardNotes.empty() },
        sep,
        { 2, "Arpeggiate " + n + " notes", h.showArpDialog != nullptr },
        { 13, "Strum " + n + " notes" + keys.ctrlKeySuffix (actionStrum), h.showStrumDialog != nullptr },
        { 3, "Join " + n + " notes" + keys.keySuffix (quickJoin), h.joinSelectedNotes != nullptr },
        { 4, "Tune " + n + " notes" + tuneKeysSuffix (keys),
          h.showTuneDialog != nullptr },
        sep,
        { 5, (anyGhosted ? "Unghost " : "Ghost ") + n + " notes" },
        sep,
        { 6, "Simplify Pitch Points  (Ctrl+Q)", h.simplifySelection != nullptr },
    };
    const auto lane = laneName (expressionLaneTab);
    if (lane.isNotEmpty())
        items.push_back ({ 21, "Simplify " + lane + " Points  (Ctrl+Q)", h.simplifyExpression != nullptr });
    // Kept as a second list because the optional lane item has to come between the two.
    const RollMenuItems rest {
        { 9, "Set Pitch..." },
        sep,
        { 7, "Change Design (" + n + " notes)...", h.openNoteColourPicker != nullptr },
        { 8, "Reset Color" },
        sep,
        { 10, "Detuned Unison..." + keys.keySuffix (actionUnison), h.showUnisonDialog != nullptr },
        sep,
        { 11, "Flip Vertical", h.invertSelectionPitches != nullptr },
        { 12, "Flip Horizontal (Reverse)", h.reverseSelectionInTime != nullptr },
        { 26, "Time-Stretch (BPM match)...", h.showTimeStretchDialog != nullptr },
        { 28, freeTransformItemText(), h.startFreeTransform != nullptr },
        { 20, "Chop..." + keys.keySuffix (actionChop), h.openChopForSegment != nullptr },
        sep,
        { 25, "Save as Pattern...", h.showPatternNameEditor != nullptr },
    };
    items.insert (items.end(), rest.begin(), rest.end());
    // Conversion skips notes without pitch points, so it is offered only when a selected note has
    // some.
    if (anyCurve)
    {
        items.push_back (sep);
        items.push_back ({ 27, "Convert to Standard MIDI" });
    }
    items.push_back (sep);
    // Solo concerns the target note, not the selection.
    items.push_back ({ 70, h.soloMenuText ? h.soloMenuText (targetNoteId) : juce::String ("Solo Note"),
                       h.toggleSoloFromMenu != nullptr });
    return items;
}

void PianoRollEditor::showGhostNoteMenu (int targetNoteId, juce::Point<float> at)
{
    showRollPopupMenu (*this, getGhostNoteMenuItems(), at, [targetNoteId] (PianoRollEditor& roll, int result)
                       { roll.handleGhostNoteMenuResult (targetNoteId, result); });
}

void PianoRollEditor::showNoteMenu (int targetNoteId, juce::Point<float> at)
{
    // Only the target id is fixed when the menu opens; the handler reads the selection as it
    // stands when the result arrives.
    showRollPopupMenu (*this, getNoteMenuItems (targetNoteId), at, [targetNoteId] (PianoRollEditor& roll, int result)
                       { roll.handleNoteMenuResult (targetNoteId, result); });
}

NoteColourPickerStart PianoRollEditor::getNoteColourPickerStart (int targetNoteId) const
{
    // For an id not in noteCache the start values keep their defaults, apart from the target id.
    NoteColourPickerStart start;
    start.targetNoteId = targetNoteId;
    for (const auto& n : noteCache)
    {
        if (n.id != targetNoteId)
            continue;
        start.targetFound = true;
        if (n.customCol)
        {
            start.colourA = juce::Colour (n.colA);
            start.colourB = juce::Colour (n.colB);
        }
        else
        {
            // Colour B is colour A darkened to 10/13, channels truncated.
            start.colourA = getTheme().getAccentColour();
            // Example: 255 becomes 196 and 130 becomes 100. The factor lies slightly above 10/13,
            // so that exact multiples of 13 are not truncated to one less.
            const auto dim = [] (juce::uint8 c) { return static_cast<juce::uint8> (c * 0.7692308); };
            const auto a = start.colourA;
            start.colourB = juce::Colour (dim (a.getRed()), dim (a.getGreen()), dim (a.getBlue()), a.getAlpha());
        }
        // The darkened accent colour differs from colour A too, but without custom colours it does
        // not count as a gradient.
        start.gradient = n.customCol && n.colA != n.colB;
        start.designDefault = n.desDef;
        break;
    }
    return start;
}

RollTextPrompt PianoRollEditor::makeSetPitchPrompt() const
{
    // Stays when no selected note is in noteCache.
    juce::String text = "C5";
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
        {
            // The first selected note in cache order sets the text. A curve note shows the pitch
            // of its first point: base 60 with a first offset of 2 reads "D5".
            text = formatSetPitchText (n.getExactPitch() + (n.PP.empty() ? 0.0 : n.PP.front().p), edoDivisions);
            break;
        }
    const bool twelve = edoDivisions < 2 || edoDivisions == 12;
    // The example is formatted from a real step of the active grid, one below the step that 64
    // snaps to, so the name shown belongs to that grid.
    const auto hint = twelve ? juce::String ("(e.g. G#5, C4 +40, Eb3 -20)")
                             : "(this grid's names, e.g. "
                                   + formatSetPitchText (snapPitchToEdoGrid (64.0) - getEdoStepSemitones(), edoDivisions)
                                   + ", or C4 +40)";
    RollTextPrompt prompt;
    prompt.title = "Set Pitch";
    prompt.message = "Enter target pitch for all points in " + juce::String (static_cast<int> (selectedNoteIds.size()))
                     + " notes:\n" + hint;
    prompt.fieldName = "pitch";
    prompt.fieldText = text;
    prompt.fieldLabel = "Note + Cents";
    return prompt;
}

void PianoRollEditor::showSetPitchAlert()
{
    const auto prompt = makeSetPitchPrompt();
    // Copied now, so the answer applies to the notes counted in the message even if the selection
    // changes while the prompt is open.
    const std::vector<int> ids (selectedNoteIds.begin(), selectedNoteIds.end());
    // The roll may be deleted before the prompt is answered; the answer is then dropped.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    auto done = [safe, ids] (int result, const juce::String& text)
    {
        if (safe != nullptr)
            safe->applySetPitchAlert (result, text, ids);
    };
    showRollTextPrompt (*this, prompt, std::move (done));
}

void showRollTextPrompt (PianoRollEditor& roll, const RollTextPrompt& prompt,
                         std::function<void (int result, const juce::String& text)> done)
{
    // A presenter set on the roll replaces the alert window and takes over the duty of calling
    // done.
    if (roll.promptPresenter)
    {
        roll.promptPresenter (prompt, std::move (done));
        return;
    }
    showTextPromptWindow (&roll, prompt, std::move (done));
}

void showTextPromptWindow (juce::Component* associated, const RollTextPrompt& prompt,
                           std::function<void (int result, const juce::String& text)> done)
{
    // No owner is kept here: the final true passed to enterModalState makes the alert delete
    // itself when dismissed.
    auto* alert = new juce::AlertWindow (prompt.title, prompt.message, juce::MessageBoxIconType::NoIcon, associated);
    alert->addTextEditor (prompt.fieldName, prompt.fieldText, prompt.fieldLabel);
    // The button values reach done as its result; applySetPitchAlert acts on 1 alone, so Cancel
    // and Escape change nothing.
    alert->addButton (prompt.acceptText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Component::SafePointer<juce::AlertWindow> safeAlert (alert);
    // Copied because the callback runs after this function has returned, when the prompt reference
    // may no longer be valid.
    const auto field = prompt.fieldName;
    // The callback runs before the alert deletes itself.
    alert->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [safeAlert, field, done] (int result)
                                { done (result, safeAlert != nullptr ? safeAlert->getTextEditorContents (field) : juce::String()); }),
                            true);
}

} // namespace tq
