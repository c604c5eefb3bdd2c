/*
 * Builds a small panel that edits a row name, an automatic-colour switch and one of twelve
 * colours, and hands the outcome to callbacks without storing it anywhere else. layout() computes
 * the rectangles of the hand-drawn controls, and paint(), mouseDown() and onControl() all read
 * those same rectangles, so drawing, clicks and the cursor stay in step. Just the name field is a
 * real child component. The switch decides whether the swatches exist at all, so flipping it has
 * to be followed by a new layout before the next paint or click.
 */
#include "pianoroll/design/CustomNoteSettingsDialog.h"

#include "app/Theme.h"
#include "pianoroll/design/RollColourPickerLook.h"
#include "app/UiStyle.h"

namespace tq
{

// Index i here belongs to swatches[i] in layout(), paint() and mouseDown(). Both arrays hold
// twelve entries, and a change of length has to be made in both.
const std::array<Argb, 12>& CustomNoteSettingsDialog::swatchColours()
{
    static const std::array<Argb, 12> colours { 0xFF22C55E, 0xFF3B82F6, 0xFFEF4444, 0xFFF59E0B, 0xFF8B5CF6, 0xFF06B6D4,
                                                0xFFEC4899, 0xFFF97316, 0xFFFBBF24, 0xFFA855F7, 0xFF14B8A6, 0xFFE11D48 };
    return colours;
}

// The colour passed in counts only when automatic colour is on. With it off the dialog starts on
// 0xFF22C55E, the first swatch, so switching it on later shows a marked choice straight away.
CustomNoteSettingsDialog::CustomNoteSettingsDialog (int note, const juce::String& label, const juce::String& currentName,
                                                    bool autoCol, Argb col, float uiScale)
    : noteNumber (note), noteLabel (label), autoColour (autoCol), colour (autoCol ? col : 0xFF22C55E), s (uiScale)
{
    const auto accent = getTheme().getAccentColour();
    // Font and text colour are set before setText() because a JUCE TextEditor applies them to text
    // inserted afterwards, not to text it already holds.
    nameEditor.setFont (makeJuraMediumFont (12.0f));
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0A1020));
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF334155));
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    nameEditor.setTextToShowWhenEmpty ("leave empty for default", juce::Colour (0xFF475569));
    // The false argument keeps the editor from sending a change message for this initial text.
    nameEditor.setText (currentName, false);
    addAndMakeVisible (nameEditor);
    setWantsKeyboardFocus (true);
}

void CustomNoteSettingsDialog::resized()
{
    // At scale 1 the field spans y 72 to 96, between the "Custom Name" caption that paint() ends
    // at 72 and the toggle that layout() starts at 103. Moving one means checking the other two.
    nameEditor.setBounds (juce::roundToInt (16.0f * s), juce::roundToInt (72.0f * s), getWidth() - juce::roundToInt (32.0f * s),
                          juce::roundToInt (24.0f * s));
    layout();
}

// Works from the current size, the scale and autoColour, so it has to run again after any of them
// changes. resized() and the toggle branch of mouseDown() do that.
void CustomNoteSettingsDialog::layout()
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    toggle = { 16.0f * s, 103.0f * s, 90.0f * s, 22.0f * s };
    // Two rows of six with a step of 24 and a side of 20. For i = 7 at scale 1, the column is 1
    // and the row is 1, giving x = 40 and y = 180. With automatic colour off the rectangles are
    // empty, and an empty rectangle contains no point.
    for (size_t i = 0; i < swatches.size(); ++i)
        swatches[i] = autoColour ? juce::Rectangle<float> ((16.0f + 24.0f * static_cast<float> (i % 6)) * s,
                                                          (156.0f + 24.0f * static_cast<float> (i / 6)) * s, 20.0f * s, 20.0f * s)
                                 : juce::Rectangle<float>();
    // The button row hangs from the bottom edge, 42 pixels up at scale 1, while everything above
    // it is placed from the top.
    const float rowY = h - 14.0f * s - 28.0f * s;
    clearButton = { 16.0f * s, rowY, 60.0f * s, 28.0f * s };
    cancelButton = { w - 16.0f * s - 65.0f * s, rowY, 65.0f * s, 28.0f * s };
    // Placed from cancelButton, so that one must be set first. With a width of 300 at scale 1,
    // Cancel starts at 300 - 16 - 65 = 219 and Apply at 219 - 6 - 70 = 143.
    applyButton = { cancelButton.getX() - 6.0f * s - 70.0f * s, rowY, 70.0f * s, 28.0f * s };
}

void CustomNoteSettingsDialog::paint (juce::Graphics& g)
{
    const auto accent = getTheme().getAccentColour();
    const auto b = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0C1422), 0.0f, 0.0f, juce::Colour (0xFF060A12), 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f * s);
    g.setColour (juce::Colour (0x18FFFFFF));
    g.fillRect (4.0f, 0.0f, b.getWidth() - 8.0f, 1.0f);
    g.setColour (juce::Colour (0xFF334155));
    // A stroke is centred on its path, so half a pixel of inset keeps a one-pixel border inside
    // the component, where it is not clipped.
    g.drawRoundedRectangle (b.reduced (0.5f), 4.0f * s, s);

    g.setColour (juce::Colours::white);
    g.setFont (makeJuraBoldFont (14.0f));
    g.drawText ("Note Settings", juce::Rectangle<float> (16.0f * s, 14.0f * s, b.getWidth() - 32.0f * s, 18.0f * s),
                juce::Justification::centredLeft, true);
    g.setColour (accent);
    g.setFont (makeJuraMediumFont (11.0f));
    g.drawText (noteLabel + "  (MIDI " + juce::String (noteNumber) + ")",
                juce::Rectangle<float> (16.0f * s, 34.0f * s, b.getWidth() - 32.0f * s, 16.0f * s), juce::Justification::centredLeft,
                true);
    g.setColour (accent.withAlpha (0.3f));
    g.fillRect (16.0f * s, 56.0f * s, b.getWidth() - 32.0f * s, 1.0f);
    g.setColour (juce::Colour (0xFF94A3B8));
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.drawText ("Custom Name", juce::Rectangle<float> (16.0f * s, 58.0f * s, 200.0f * s, 14.0f * s), juce::Justification::centredLeft,
                true);

    // the toggle
    if (autoColour)
        g.setGradientFill (pickerLook::litGradient (accent, toggle));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, toggle.getY(), juce::Colour (0xF0040810), 0.0f,
                                                 toggle.getBottom(), false));
    g.fillRoundedRectangle (toggle, 4.0f);
    g.setColour (juce::Colour (autoColour ? 0x30FFFFFF : 0x15FFFFFF));
    g.fillRect (toggle.getX() + 3.0f, toggle.getY() + 1.0f, toggle.getWidth() - 6.0f, 1.0f);
    g.setColour (autoColour ? accent.withMultipliedBrightness (0.6667f) : juce::Colour (0xFF475569));
    g.drawRoundedRectangle (toggle.reduced (0.4f), 4.0f, 0.8f);
    g.setColour (autoColour ? pickerLook::litText (accent) : juce::Colour (0xFF94A3B8));
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.drawText (autoColour ? "Auto Color ON" : "Auto Color", toggle, juce::Justification::centred, false);

    if (autoColour)
    {
        g.setColour (juce::Colour (0xFF94A3B8));
        g.setFont (makeJuraSemiBoldFont (10.0f));
        g.drawText ("Color", juce::Rectangle<float> (16.0f * s, 136.0f * s, 100.0f * s, 14.0f * s), juce::Justification::centredLeft,
                    false);
        for (size_t i = 0; i < swatches.size(); ++i)
        {
            g.setColour (juce::Colour (swatchColours()[i]));
            g.fillRoundedRectangle (swatches[i], 3.0f);
            // An exact match of the packed value. A colour handed to the constructor that is not
            // one of the twelve leaves every swatch unmarked, yet Apply still reports it.
            if (swatchColours()[i] == colour)
            {
                g.setColour (juce::Colours::white);
                // The two-pixel ring runs around the swatch from its edge outwards, which fits the
                // gap of four pixels between swatches at scale 1.
                g.drawRoundedRectangle (swatches[i].expanded (1.0f), 4.0f, 2.0f);
                g.setFont (makeJuraBoldFont (12.0f));
                g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (0x2713)), swatches[i],
                            juce::Justification::centred, false);
            }
        }
    }

    // Clear, Apply, Cancel
    g.setColour (juce::Colour (0xFF1A0C10));
    g.fillRoundedRectangle (clearButton, 4.0f);
    g.setColour (juce::Colour (0x66EF4444));
    g.drawRoundedRectangle (clearButton.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0xFFFCA5A5));
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.drawText ("Clear", clearButton, juce::Justification::centred, false);
    g.setGradientFill (pickerLook::litGradient (accent, applyButton));
    g.fillRoundedRectangle (applyButton, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x2E)));
    g.drawRoundedRectangle (applyButton.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (pickerLook::litText (accent));
    g.drawText (" Apply", applyButton, juce::Justification::centred, false);
    g.setColour (juce::Colour (0xFF111827));
    g.fillRoundedRectangle (cancelButton, 4.0f);
    g.setColour (juce::Colour (0xFF475569));
    g.drawRoundedRectangle (cancelButton.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0xFF94A3B8));
    g.drawText ("Cancel", cancelButton, juce::Justification::centred, false);
}

// Hit areas are tried one after another and each press triggers at most one action. Any mouse
// button counts, as the modifiers are not looked at.
void CustomNoteSettingsDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.position;
    if (toggle.contains (at))
    {
        autoColour = ! autoColour;
        // The listener hears the new state before the layout is renewed. The dialog goes on using
        // its members afterwards, so the callback must not delete it.
        if (onAutoColourToggled)
            onAutoColourToggled (autoColour);
        layout();
        repaint();
        return;
    }
    if (autoColour)
        for (size_t i = 0; i < swatches.size(); ++i)
            if (swatches[i].contains (at))
            {
                colour = swatchColours()[i];
                repaint();
                return;
            }
    if (applyButton.contains (at))
    {
        // Trimming turns a name of blanks into an empty one. The colour is reported even with
        // automatic colour off, so the receiver has to look at autoColour first.
        if (onResult)
            onResult ({ nameEditor.getText().trim(), autoColour, colour, false });
        return;
    }
    if (clearButton.contains (at))
    {
        // Clear ignores what is in the field and the switch: it reports an empty name, no
        // automatic colour and the clear flag, which tells it apart from Apply with an empty name.
        if (onResult)
            onResult ({ {}, false, 0xFF22C55E, true });
        return;
    }
    if (cancelButton.contains (at) && onCancel)
        onCancel();
}

// Has to cover the same areas as mouseDown(), otherwise the pointing hand would promise a click
// that does nothing or miss one that works.
bool CustomNoteSettingsDialog::onControl (juce::Point<float> at) const
{
    if (toggle.contains (at) || applyButton.contains (at) || clearButton.contains (at) || cancelButton.contains (at))
        return true;
    if (autoColour)
        for (const auto& r : swatches)
            if (r.contains (at))
                return true;
    return false;
}

void CustomNoteSettingsDialog::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (onControl (e.position) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

} // namespace tq
