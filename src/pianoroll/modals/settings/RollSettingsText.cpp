/*
 * Builds the number field and paints the close cross. The field is handed over without a parent,
 * so the caller adds it and owns it; the cross stores no rectangle, so the caller keeps its own
 * for presses.
 */
#include "pianoroll/modals/settings/RollSettingsText.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

std::unique_ptr<juce::TextEditor> makeSettingsNumberField (const juce::String& name, int maxChars)
{
    auto field = std::make_unique<juce::TextEditor> (name);
    field->setMultiLine (false);
    // This limits characters, not form: "1.2.3" can still be typed, so the reader of the field has
    // to parse and check it.
    field->setInputRestrictions (maxChars, "0123456789.");
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0E1220));
    field->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF334155));
    // The accent is read once, when the field is made; a later theme change does not reach an
    // existing field.
    field->setColour (juce::TextEditor::focusedOutlineColourId, getTheme().getAccentColour());
    field->setFont (makeJuraMediumFont (15.0f));
    field->applyFontToAllText (makeJuraMediumFont (15.0f));
    field->setJustification (juce::Justification::centred);
    return field;
}

void drawSettingsCross (const RollModalKit& k, juce::Rectangle<float> button)
{
    const bool hover = k.hovered (button);
    auto& g = k.g;
    if (hover)
    {
        g.setColour (juce::Colour (0x14FFFFFF));
        g.fillRoundedRectangle (button, 3.0f * k.s);
    }
    const float half = 4.5f * k.s;
    const auto c = button.getCentre();
    juce::Path cross;
    cross.startNewSubPath (c.x - half, c.y - half);
    cross.lineTo (c.x + half, c.y + half);
    cross.startNewSubPath (c.x + half, c.y - half);
    cross.lineTo (c.x - half, c.y + half);
    g.setColour (hover ? juce::Colours::white : juce::Colour (0xFF94A3B8));
    g.strokePath (cross, juce::PathStrokeType (1.6f * k.s));
}

} // namespace tq
