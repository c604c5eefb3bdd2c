// Hooks the editor fills for its own features at construction (templates, the Bitwig hint,
// the synth tab's unload menu), the one-time Bitwig hint and the chosen overlay image.

#include "editor/core/EditorStartup.h"
#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

bool shouldScheduleBitwigHint (WrapperKind wrapper, bool bitwigHost, bool tipShown, bool clapNoteExpressions)
{
    return wrapper == WrapperKind::clap && bitwigHost && ! tipShown && ! clapNoteExpressions;
}

void TonquillAudioProcessorEditor::installStartupHooks()
{
    headerActions.chooseTemplateToOpen = [this] { chooseTemplateToOpen(); };
    headerActions.chooseTemplateToSave = [this] { chooseTemplateToSave(); };
    onShowBitwigTip = [this] { showBitwigBendHint(); };
    synthTabButton.onRightClick = [this] { showUnloadSynthMenu(); };
}

void TonquillAudioProcessorEditor::showBitwigBendHint()
{
    auto& settings = AppSettings::getInstance();
    settings.bitwigTipShown = true;
    settings.saveSettings();
    roll.showHeaderTip ("Driving Polymer or another Bitwig synth?",
                        "Turn on Per-note bends in MIDI Settings > MIDI OUT so each note bends there.");
}

void TonquillAudioProcessorEditor::onOverlayImageChosen (const juce::File& chosen)
{
    // placeOverlayImage keeps the previous overlay when the file yields no image.
    if (chosen.existsAsFile() && roll.placeOverlayImage (chosen))
        roll.repaint();
}

} // namespace tq
