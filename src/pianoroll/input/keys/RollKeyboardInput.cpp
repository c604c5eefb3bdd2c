// Keyboard state, focus and visibility of the roll: the tool-hold (erase) key, the tool's
// cursor, key releases of the computer keyboard, and silencing on focus loss.

#include "app/AppSettings.h"
#include "pianoroll/chrome/RollModePillsBand.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/PhysicalKeys.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

// True inside the note area and outside the overlays drawn on it. The left and top edges count as
// inside, the right and bottom ones do not, so a point at exactly getRight() is rejected.
bool PianoRollEditor::isPointInEditableRoll (float x, float y) const
{
    const auto area = getRollContentArea();
    if (! (x >= area.getX() && x < area.getRight() && y >= area.getY() && y < area.getBottom()))
        return false;
    if (tool == kToolStamp && ! stampPaletteRect.isEmpty() && stampPaletteRect.contains (x, y))
        return false;
    if (helpStripOpen && ! helpStripRect.isEmpty() && helpStripRect.contains (x, y))
        return false;
    return true;
}

// The listed tools use their number as an index into toolCursors. Other numbers, the pencil's
// included, take the default branch and never index the array.
juce::MouseCursor PianoRollEditor::getToolCursor (int toolNumber)
{
    switch (toolNumber)
    {
        case kToolPoint:
        case kToolSelect:
        case kToolCut:
        case kToolStamp:
        case kToolPerform: return toolArt.toolCursors[static_cast<size_t> (toolNumber)].get();
        case kToolBrush: return cursors.brush.image.isValid() ? cursors.brush.get() : toolArt.defaultCursor;
        case kToolCamera: return juce::MouseCursor::CrosshairCursor;
        default: return cursors.pencil.image.isValid() ? cursors.pencil.get() : toolArt.defaultCursor;
    }
}

// Also the way a hold ends: it clears the hold flags before choosing the cursor. During an erase
// drag the cursor is left alone.
void PianoRollEditor::updateToolCursor()
{
    toolHold.active = false;
    toolHold.didErase = false;
    if (! toolHold.eraseDragging)
        setMouseCursor (getToolCursor (tool));
    repaint();
}

// Starts a hold unless an overlay is up. The key code is stored because later checks ask the
// physical keyboard about that key.
void PianoRollEditor::beginToolHoldKey (int keyCode)
{
    if (isOverlayActive() || shortcutOverlayOpen)
        return;
    toolHold.keyCode = keyCode;
    toolHold.eraseStarted = false;
    toolHold.active = true;
    toolHold.didErase = false;

    const auto mouse = clock->pointerPosition (*this);
    if (clock->isPointerOver (*this) && isPointInEditableRoll (mouse.x, mouse.y))
    {
        setMouseCursor (toolArt.eraserCursor);
        // With the hover setting on, the spot under a resting pointer is erased at once, without
        // waiting for a mouse move. A pressed mouse button rules this out.
        if (AppSettings::getInstance().holdEraseHover && ! clock->isAnyMouseButtonDown() && inputHooks.eraseStrokeStep)
            inputHooks.eraseStrokeStep (mouse.x, mouse.y);
    }
    repaint();
}

// More than a query: when the key is up, or an overlay has opened meanwhile, it ends the hold and
// restores the cursor before returning false.
bool PianoRollEditor::isToolHoldKeyDown()
{
    if (! toolHold.active)
        return false;
    if (platform::physicalKeys().isKeyDown (toolHold.keyCode) && ! isOverlayActive() && ! shortcutOverlayOpen)
        return true;
    updateToolCursor();
    return false;
}

bool PianoRollEditor::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown)
        return false;
    // JUCE reports that some key went up but not which one, so the physical state of the hold key
    // is checked.
    if (toolHold.active && ! platform::physicalKeys().isKeyDown (toolHold.keyCode))
        updateToolCursor();
    // True only if at least one note was released; other key-ups stay available to the parent.
    if (canvas.keyboardMidiActive && processor != nullptr && ! computerKeyboard.heldNotes.empty())
        return releaseKeyboardKeysNowUp() > 0;
    return false;
}

void PianoRollEditor::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // The Point tool's crosshair goes once neither Ctrl nor Alt is held; releasing one of two held
    // keys keeps it.
    if (tool == kToolPoint && canvas.crosshairVisible && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        canvas.crosshairVisible = false;
        repaint();
    }
    // While Ctrl is down the Pencil shows the Select cursor, and it gets its own back on release.
    if (tool == kToolPencil)
        setMouseCursor (mods.isCtrlDown() ? getToolCursor (kToolSelect) : getToolCursor (kToolPencil));
    getCutToolHint (clock->pointerPosition (*this));
    repaint (modePillsBand (*this));
}

// Key releases go to another component once focus is gone, so whatever depends on a held key is
// ended here.
void PianoRollEditor::focusLost (FocusChangeType)
{
    if (toolHold.active)
        updateToolCursor();
    if (auditionKeyPickerOpen)
    {
        auditionKeyPickerOpen = false;
        repaint();
    }
    // The tracked notes are released first. The channel-wide silence after it is skipped during
    // playback, when this first call is the one that ends them.
    releaseAllAuditionNotes();
    silenceAuditionChannels();
}

void PianoRollEditor::visibilityChanged()
{
    if (! isVisible())
        releaseAllAuditionNotes();
}

bool PianoRollEditor::isAuditionKeyPress (const juce::KeyPress& key) const
{
    const auto wanted = getStampAuditionKey();
    // Mouse buttons are dropped so the key also matches during a drag. The other modifiers must
    // agree exactly.
    const auto flags = [] (const juce::KeyPress& k) { return k.getModifiers().withoutMouseButtons().getRawFlags(); };
    if (flags (key) != flags (wanted))
        return false;
    const int a = key.getKeyCode(), b = wanted.getKeyCode();
    if (a == b)
        return true;
    // Codes below 256 are compared without case, so 65 (A) matches 97 (a). Higher codes stand for
    // special keys and had to be equal above.
    return a < 256 && b < 256
           && juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (a))
                  == juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (b));
}

juce::String PianoRollEditor::formatAuditionKeyText() const
{
    const auto key = getStampAuditionKey();
    juce::String text;
    if (key.getModifiers().isAltDown())
        text << "Alt+";
    if (key.getModifiers().isShiftDown())
        text << "Shift+";
    const int code = key.getKeyCode();
    // Space is code 32 and would pass the printable test below, giving a blank label, so it is
    // named first.
    if (code == juce::KeyPress::spaceKey)
        return text + "Space";
    const int functionKeys[] = { juce::KeyPress::F1Key, juce::KeyPress::F2Key,  juce::KeyPress::F3Key,
                                 juce::KeyPress::F4Key, juce::KeyPress::F5Key,  juce::KeyPress::F6Key,
                                 juce::KeyPress::F7Key, juce::KeyPress::F8Key,  juce::KeyPress::F9Key,
                                 juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key };
    for (int f = 0; f < 12; ++f)
        if (code == functionKeys[f])
            return text + "F" + juce::String (f + 1);
    // Keys outside printable ASCII get JUCE's own name.
    if (code < 32 || code > 126)
        return text + juce::KeyPress (code).getTextDescription();
    // Only the character is put in upper case, not the prefix: Shift with q reads "Shift+Q".
    return text + juce::String::charToString (static_cast<juce::juce_wchar> (code)).toUpperCase();
}

} // namespace tq
