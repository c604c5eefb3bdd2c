/*
 * Builds the body of the scan dialog: two action buttons, two pairs of either-or buttons and a
 * drop area. The choices are not kept here; clicks write through rangeChoice and replaceChoice,
 * and updateToggleStates reads them back to light the buttons. Actions and dropped files leave
 * through std::function members, which may be empty. Layout and painting use fixed coordinates
 * that have to agree with each other.
 */
#include "editor/dialogs/ScanEntryComp.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "files/DroppedNotes.h"

namespace tq
{

// The two pointers are borrowed: either may be null, and otherwise the value must outlive this
// component. Both values are corrected before the first updateToggleStates, so the buttons start
// from a choice that is available.
ScanEntryComp::ScanEntryComp (bool render, bool loop, bool layers, int* range, bool* replace)
    : canRender (render), loopAvailable (loop), hasLayers (layers), rangeChoice (range), replaceChoice (replace)
{
    const auto accent = getTheme().getAccentColour();
    for (auto* b : { &renderButton, &loadButton, &loopButton, &wholeButton, &newLayerButton, &replaceButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF121C2C));
        b->setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x3D));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFCBD7E7));
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (*b);
    }

    renderButton.setEnabled (canRender);
    loopButton.setEnabled (loopAvailable);
    replaceButton.setEnabled (hasLayers);
    // Overwrites the owner's value, so a 1 left from earlier use becomes 0 for good, not just on
    // screen.
    if (! loopAvailable && rangeChoice != nullptr)
        *rangeChoice = 0;
    if (! hasLayers && replaceChoice != nullptr)
        *replaceChoice = false;

    // The callback is tested at click time, so it can be assigned after construction.
    renderButton.onClick = [this] { if (onRenderCurrentTrack) onRenderCurrentTrack(); };
    loadButton.onClick = [this] { if (onLoadAudioFile) onLoadAudioFile(); };
    // Clicking does not toggle these buttons by itself, so their state is refreshed even when
    // nothing was stored. The handlers hold copies of this lambda because the local ends with the
    // constructor.
    const auto store = [this] (auto* slot, auto value, bool allowed) {
        if (slot != nullptr && allowed)
            *slot = value;
        updateToggleStates();
    };
    loopButton.onClick = [this, store] { store (rangeChoice, 1, loopAvailable); };
    wholeButton.onClick = [this, store] { store (rangeChoice, 0, true); };
    newLayerButton.onClick = [this, store] { store (replaceChoice, false, true); };
    replaceButton.onClick = [this, store] { store (replaceChoice, true, hasLayers); };

    // The change of size makes JUCE call resized(), which places the buttons.
    setSize (520, 252);
    updateToggleStates();
}

ScanEntryComp::~ScanEntryComp() = default;

// Call this after changing either choice from outside. Null pointers light Whole track and New
// layer. dontSendNotification keeps the onClick handlers from running, which would store again and
// come back here.
void ScanEntryComp::updateToggleStates()
{
    const bool loopOn = rangeChoice != nullptr && *rangeChoice == 1 && loopAvailable;
    const bool replaceOn = replaceChoice != nullptr && *replaceChoice && hasLayers;
    loopButton.setToggleState (loopOn, juce::dontSendNotification);
    wholeButton.setToggleState (! loopOn, juce::dontSendNotification);
    newLayerButton.setToggleState (replaceChoice == nullptr || ! *replaceChoice, juce::dontSendNotification);
    replaceButton.setToggleState (replaceOn, juce::dontSendNotification);
    repaint();
}

// Two columns of 252 with a gap of 16 fill the width of 520. The rows at 84 and 121 match the
// RANGE and ADD AS labels in paint.
void ScanEntryComp::resized()
{
    renderButton.setBounds (0, 8, 252, 48);
    loadButton.setBounds (268, 8, 252, 48);
    loopButton.setBounds (96, 84, 100, 27);
    wholeButton.setBounds (202, 84, 112, 27);
    newLayerButton.setBounds (96, 121, 100, 27);
    replaceButton.setBounds (202, 121, 122, 27);
}

void ScanEntryComp::paint (juce::Graphics& g)
{
    g.setFont (makeScaledPanelFont (makeSairaRegularFont (11.0f)));
    g.setColour (juce::Colour (0xFF75859C));
    g.drawText (canRender ? "Synth + FX + master, rendered and scanned in one step" : "Load a synth before rendering the current track",
                juce::Rectangle<int> (0, 59, 252, 16), juce::Justification::centred, true);
    g.drawText ("WAV, MP3, FLAC, OGG or AIFF", juce::Rectangle<int> (268, 59, 252, 16), juce::Justification::centred, true);

    g.setFont (makeScaledPanelFont (makeJuraSemiBoldFont (11.0f)));
    g.setColour (juce::Colour (0xFF93A4BA));
    g.drawText ("RANGE", juce::Rectangle<int> (0, 84, 82, 27), juce::Justification::centredLeft, true);
    g.drawText ("ADD AS", juce::Rectangle<int> (0, 121, 82, 27), juce::Justification::centredLeft, true);

    const auto accent = getTheme().getAccentColour();
    // Just a visual target: isInterestedInFileDrag ignores the position, so a drop counts anywhere
    // on the component.
    const juce::Rectangle<float> zone (0.0f, 170.0f, 520.0f, 64.0f);
    g.setColour (dropHover ? accent.withAlpha ((juce::uint8) 31) : juce::Colour (0x18000000));
    g.fillRoundedRectangle (zone, 7.0f);
    g.setColour (dropHover ? accent.withAlpha ((juce::uint8) 191) : juce::Colour (0xFF344258));
    g.drawRoundedRectangle (0.5f, 170.5f, 519.0f, 63.0f, 7.0f, 1.0f);
    g.setFont (makeScaledPanelFont (makeSairaSemiBoldFont (12.0f)));
    g.setColour (dropHover ? juce::Colours::white : juce::Colour (0xFF9AABC0));
    g.drawText (dropHover ? "DROP TO LOAD" : "or drop audio here", zone, juce::Justification::centred, true);
}

bool ScanEntryComp::isScanAudioFile (const juce::String& path)
{
    return droppedFileKind (path) == DroppedFileKind::audio;
}

// One audio file among the dragged files is enough; filesDropped skips the others.
bool ScanEntryComp::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& f : files)
        if (isScanAudioFile (f))
            return true;
    return false;
}

void ScanEntryComp::fileDragEnter (const juce::StringArray&, int, int)
{
    dropHover = true;
    repaint();
}

void ScanEntryComp::fileDragExit (const juce::StringArray&)
{
    dropHover = false;
    repaint();
}

void ScanEntryComp::filesDropped (const juce::StringArray& files, int, int)
{
    // Hover is cleared here rather than left to fileDragExit, and before the callback runs.
    dropHover = false;
    repaint();
    for (const auto& f : files)
        if (isScanAudioFile (f))
        {
            // The first audio file wins: of two dropped together the second is ignored, even if no
            // callback is set.
            if (onFileDropped)
                onFileDropped (juce::File (f));
            return;
        }
}

} // namespace tq
