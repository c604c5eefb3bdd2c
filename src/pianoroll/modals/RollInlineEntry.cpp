// Inline text entries over the canvas: the design modal's hex colour entry and the scan
// set-up's tempo entry.

#include "pianoroll/modals/RollInlineEntry.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"
#include "pianoroll/design/RollColourPicker.h"
#include "platform/OutsideFile.h"
#include "processor/scan/SpectralAnalyzer.h"
#include "model/xml/XmlValues.h"

namespace tq
{

namespace
{
// Opens and closes the text fields laid over the canvas and reads what they hold. The colour field
// passes its text through the hex parser on Return and hands the result to the colour picker;
// Escape drops it. The tempo field belongs to the scan set-up, which first checks the audio file,
// then resets its choices and fills in a tempo guessed from the file's name. Fields are taken out
// of their owning pointer before they are deleted later, so a new one can be created straight
// away.
constexpr int kScanRefusalHintMs = 4000;
} // namespace

// Accepts six or eight hex digits after trimming, with "#" or "0x" allowed in front, and gives
// nothing for other text. The digits are checked before conversion because the conversion itself
// reports no error.
std::optional<std::uint32_t> parseHexColourText (const juce::String& text)
{
    auto digits = text.trim().removeCharacters ("#");
    if (digits.startsWithIgnoreCase ("0x"))
        digits = digits.substring (2);
    if ((digits.length() != 6 && digits.length() != 8) || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    auto value = static_cast<std::uint32_t> (digits.getHexValue64());
    // Six digits carry no alpha and become opaque: "#60A5FA" gives 0xFF60A5FA, while the first two
    // of eight digits are kept as the alpha.
    if (digits.length() == 6)
        value |= 0xFF000000u;
    return value;
}

// Walks through the numbers in the name. One from 40 to 300 followed by "bpm" wins at once;
// otherwise the first plausible bare number is kept and returned at the end, or 0 when there is
// none. "take 120 at 95 bpm" gives 95, and "01 loop 95" gives 95.
double guessBpmFromFileName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    const int n = lower.length();
    const auto isDigit = [&lower, n] (int i) { return i >= 0 && i < n && juce::CharacterFunctions::isDigit (lower[i]); };
    const auto isLetter = [&lower, n] (int i) { return i >= 0 && i < n && juce::CharacterFunctions::isLetter (lower[i]); };
    double guess = 0.0;
    for (int i = 0; i < n;)
    {
        if (! isDigit (i))
        {
            ++i;
            continue;
        }
        int end = i;
        while (isDigit (end) || (end < n && lower[end] == '.'))
            ++end;
        const auto token = lower.substring (i, end);
        const double value = xmlvalues::parseDouble (token, xmlvalues::NonFinite::kept);
        // A bare number stuck to a letter, as in "v120", is not taken for a tempo, though
        // "v120bpm" still is through the test for "bpm".
        const bool boundary = i == 0 || ! (isLetter (i - 1) || isDigit (i - 1));
        int next = end;
        // Spaces are skipped so that "128 bpm" reads like "128bpm".
        while (next < n && lower[next] == ' ')
            ++next;
        const bool saysBpm = lower.substring (next, next + 3) == "bpm";
        if (saysBpm && value >= 40.0 && value <= 300.0)
            return value;
        const auto whole = token.upToFirstOccurrenceOf (".", false, false);
        // Bare numbers face a narrower range of 60 to 200 and must have two or three digits before
        // the point and no leading zero, which rules out many track numbers. The test for 0 keeps
        // the first match.
        if (guess == 0.0 && boundary && (whole.length() == 2 || whole.length() == 3) && token[0] != '0' && value >= 60.0
            && value <= 200.0 && (! isLetter (end) || lower.substring (end, end + 3) == "bpm"))
            guess = value;
        // Continues after the whole number, so its later digits are not read as numbers of their
        // own.
        i = end;
    }
    return guess;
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
    // Nine characters hold "#" and eight digits.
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
    // JUCE expects a component to be showing before it takes the keyboard focus.
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

// Does nothing when no field is open, so a repeated call is harmless. Text that does not parse
// closes the field and leaves the colour unchanged.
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

// Opens the scan set-up for an audio file. The file checks come first, so a refused path leaves
// the earlier pending file and choices untouched.
void PianoRollEditor::openInlineNumberEditor (const juce::String& audioFilePath)
{
    // A pipe, a device, a folder or an empty file is refused with its reason before anything
    // reads it; the set-up does not open.
    if (! juce::File::isAbsolutePath (audioFilePath))
        return;
    const juce::File audioFile (audioFilePath);
    if (const auto read = platform::checkOutsideFile (audioFile, platform::kOutsideFileNoLimit, true); ! read.ok())
    {
        showHint (platform::couldNotRead (audioFile, read.reason()), kScanRefusalHintMs);
        return;
    }
    auto& entry = inlineEntry;
    entry.pendingScanFile = audioFilePath;
    loadScanWaveform (audioFilePath);
    entry.scanMatchProjectTempo = false;
    entry.scanAddAsNewLayer = true;
    entry.scanChannel = 0;
    // Starts from the active analyzer's detail, or from 4 when there is none.
    entry.scanDetail = activeAnalyzer != nullptr && getActiveSpectralAnalyzer() != nullptr ? getActiveSpectralAnalyzer()->fftDetail : 4;
    scanConfirmOpen = true;

    // A field from an earlier set-up is hidden now because its deletion comes later; otherwise
    // both would show for a moment.
    if (scanTempoEditor != nullptr)
    {
        std::unique_ptr<juce::Component> old (scanTempoEditor.release());
        old->setVisible (false);
        removeAndDeleteChildLater (*this, old);
    }
    scanTempoEditor = std::make_unique<juce::TextEditor> ("scanTempo");
    auto& editor = *scanTempoEditor;
    editor.setFont (makeJuraSemiBoldFont (15.0f));
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setInputRestrictions (6, "0123456789.");
    editor.setTextToShowWhenEmpty ("project", juce::Colour (0xff5f7089));

    editor.setWantsKeyboardFocus (true);
    const double guess = guessBpmFromFileName (juce::File (audioFilePath).getFileNameWithoutExtension());
    // Without a guess the field stays empty and shows "project", and tempo matching stays off as
    // set above. A guess fills the field and turns matching on.
    if (guess > 0.0)
    {
        editor.setText (formatGuessedTempo (guess), false);
        entry.scanMatchProjectTempo = true;
    }
    addAndMakeVisible (editor);
    repaint();
}

} // namespace tq
