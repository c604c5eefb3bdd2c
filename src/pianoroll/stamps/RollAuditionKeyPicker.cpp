// The audition-key picker: the next key press becomes the Stamp tool's audition key, unless
// the roll needs that key everywhere; the tip names what the key no longer does in Stamp.

#include "pianoroll/stamps/RollChordFeature.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

// Turns one key press into the stored audition key. The handler lets Escape close the picker
// first, then asks the refusal function for a reason: an empty answer accepts the key, and any
// other text is shown while the picker stays open. An accepted key goes to AppSettings before the
// tip is written. The tip then lists the tool bindings and the Keyboard MIDI note that share the
// key.
juce::String auditionKeyRefusal (const juce::KeyPress& key)
{
    using K = juce::KeyPress;
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    if (code == K::returnKey || code == K::backspaceKey || code == K::tabKey || code == K::deleteKey)
        return "That key edits the roll everywhere.";
    if (code == K::leftKey || code == K::rightKey || code == K::upKey || code == K::downKey)
        return "The arrows move notes (and a chord build's note).";
    // Only Space without modifiers is refused here: Shift+Space gets through, while Ctrl+Space
    // falls to the Ctrl test below.
    if (code == K::spaceKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        return "Space on its own is play / stop.";
    if (mods.isCtrlDown())
        return "Ctrl shortcuts (undo, copy...) stay as they are.";
    return {};
}

// Returns true on each path, so a refused key also counts as handled.
bool RollChordFeature::auditionKeyPickerKeyPressed (const juce::KeyPress& key)
{
    // Tested ahead of the refusals and the setting, so Escape can never become the audition key
    // and closing this way leaves the old one in place.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        roll.auditionKeyPickerOpen = false;
        roll.repaint();
        return true;
    }
    if (const auto reason = auditionKeyRefusal (key); reason.isNotEmpty())
    {
        roll.showHeaderTip ("Pick another key", reason + " Esc keeps " + roll.formatAuditionKeyText() + ".");
        return true;
    }
    const auto mods = key.getModifiers();
    const bool shiftSpace = key.getKeyCode() == juce::KeyPress::spaceKey && mods.isShiftDown() && ! mods.isCtrlDown()
                            && ! mods.isAltDown();
    AppSettings::getInstance().setStampAuditionKey (shiftSpace ? juce::String() : key.getTextDescription());
    roll.auditionKeyPickerOpen = false;

    juce::StringArray conflicts;
    // Lower-cased so that Shift with a letter still matches that letter's binding. A press without
    // a text character gives 0, which the loop must skip because 0 also marks a binding with no
    // key.
    const int character = static_cast<int> (juce::CharacterFunctions::toLowerCase (key.getTextCharacter()));
    const auto& registry = getToolRegistry();
    for (int id = 0; id <= 22; ++id)
    {
        const auto& b = registry.getBinding (id);
        if (character != 0 && ((b.key != 0 && b.key == character) || (b.altKey != 0 && b.altKey == character)))
            conflicts.add (b.name);
    }
    // Only a press without modifiers is checked against the Keyboard MIDI notes; a negative note
    // means the key plays nothing there.
    if (roll.canvas.keyboardMidiActive && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && roll.computerKeyToNote (key.getKeyCode()) >= 0)
        conflicts.add ("a Keyboard MIDI note");
    roll.showHeaderTip ("Audition key: " + roll.formatAuditionKeyText(),
                        conflicts.isEmpty() ? juce::String ("Hold it with the Stamp tool to hear the chord.")
                                            : "In Stamp it now auditions instead of " + conflicts.joinIntoString (", ")
                                                  + " (the rest of the time it works as before).");
    roll.repaint();
    return true;
}

} // namespace tq
