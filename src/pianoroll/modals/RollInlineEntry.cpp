// Inline text entries over the canvas: the design modal's hex colour entry and the scan
// set-up's tempo entry.

#include "pianoroll/modals/RollInlineEntry.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollColours.h"
#include "pianoroll/design/RollColourPicker.h"

namespace tq
{

std::optional<std::uint32_t> parseHexColourText (const juce::String& text)
{
    auto digits = text.trim().removeCharacters ("#");
    if (digits.startsWithIgnoreCase ("0x"))
        digits = digits.substring (2);
    if ((digits.length() != 6 && digits.length() != 8) || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    auto value = static_cast<std::uint32_t> (digits.getHexValue64());
    if (digits.length() == 6)
        value |= 0xFF000000u;
    return value;
}

double guessBpmFromFileName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    const auto isDigit = [&lower] (int i) { return i >= 0 && i < lower.length() && juce::CharacterFunctions::isDigit (lower[i]); };
    const auto isGap = [&lower] (int i) { return i >= 0 && i < lower.length() && juce::String (" _-").containsChar (lower[i]); };
    for (int at = lower.indexOf ("bpm"); at >= 0; at = lower.indexOf (at + 1, "bpm"))
    {
        // Digits just before ("128bpm", "128 bpm"), else just after ("bpm128", "bpm_128").
        int end = isGap (at - 1) ? at - 1 : at;
        int begin = end;
        while (isDigit (begin - 1) || (begin - 1 >= 0 && lower[begin - 1] == '.' && isDigit (begin - 2)))
            --begin;
        if (begin == end)
        {
            begin = isGap (at + 3) ? at + 4 : at + 3;
            end = begin;
            while (isDigit (end) || (end < lower.length() && lower[end] == '.' && isDigit (end + 1)))
                ++end;
        }
        const double value = lower.substring (begin, end).getDoubleValue();
        if (end > begin && value >= 40.0 && value <= 300.0)
            return value;
    }
    return 0.0;
}

juce::String formatGuessedTempo (double bpm)
{
    if (std::abs (bpm - std::round (bpm)) < 1.0e-9)
        return juce::String (static_cast<int> (std::lround (bpm)));
    return juce::String (bpm, 1);
}

void PianoRollEditor::showDesignHexEditor (juce::Rectangle<int> bounds, const juce::String& text)
{
    // One entry at a time: a second click on the field leaves the open one as it is.
    if (hexColourEditor != nullptr)
        return;
    hexColourEditor = std::make_unique<juce::TextEditor> ("designHex");
    auto& editor = *hexColourEditor;
    editor.setReturnKeyStartsNewLine (false);
    editor.setInputRestrictions (9, "#0123456789abcdefABCDEF");
    editor.setFont (makeJuraSemiBoldFont (13.5f));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0D1117));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFF1F5F9));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF60A5FA));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF60A5FA));
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF3B82F6));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setText (text, false);
    editor.setCaretPosition (editor.getTotalNumChars());
    // Return commits and Escape abandons; focus moving elsewhere leaves the entry open.
    editor.onReturnKey = [this] { closeInlineTextEditor (true); };
    editor.onEscapeKey = [this] { closeInlineTextEditor (false); };
    addAndMakeVisible (editor);
    editor.setBounds (bounds);
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

void PianoRollEditor::closeInlineTextEditor (bool commit)
{
    if (hexColourEditor == nullptr)
        return;
    if (commit)
    {
        if (const auto value = parseHexColourText (hexColourEditor->getText()); value && colourPickerFeature != nullptr)
            colourPickerFeature->applyDesignSlotColour (*value);
    }
    // The entry may be inside its own key callback: it goes now and is deleted later.
    std::unique_ptr<juce::Component> closing (hexColourEditor.release());
    removeAndDeleteChildLater (*this, closing);
    repaint();
}

void PianoRollEditor::openInlineNumberEditor (const juce::String& audioFilePath)
{
    auto& entry = inlineEntry;
    entry.pendingScanFile = audioFilePath;
    loadScanWaveform (audioFilePath);
    entry.scanMatchProjectTempo = false;
    entry.scanAddAsNewLayer = true;
    entry.scanChannel = 0;
    entry.scanDetail = 4;
    scanConfirmOpen = true;

    if (scanTempoEditor != nullptr)
        removeChildComponent (scanTempoEditor.get());
    scanTempoEditor = std::make_unique<juce::TextEditor> ("scanTempo");
    auto& editor = *scanTempoEditor;
    editor.setFont (makeSairaSemiBoldFont (15.0f));
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setInputRestrictions (6, "0123456789.");
    editor.setTextToShowWhenEmpty ("project", juce::Colour (0xff5f7089));

    const double guess = guessBpmFromFileName (juce::File (audioFilePath).getFileNameWithoutExtension());
    if (guess > 0.0)
    {
        editor.setText (formatGuessedTempo (guess), false);
        entry.scanMatchProjectTempo = true;
    }
    addAndMakeVisible (editor);
    repaint();
}

} // namespace tq
