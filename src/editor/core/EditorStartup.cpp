// Hooks the editor fills for its own features at construction (templates, the Bitwig hint,
// the synth tab's unload menu), the one-time Bitwig hint, what the start could not keep and the
// chosen overlay image.

#include "editor/core/EditorStartup.h"
#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "app/StartupNotices.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <functional>
#include <memory>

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

    // What the start could not keep (a damaged settings or session file, kept aside), said once
    // in the header banner when the output mode question no longer covers the roll.
    auto tell = std::make_shared<std::function<void()>>();
    *tell = [this, again = std::weak_ptr<std::function<void()>> (tell)]
    {
        if (onboardingDialog != nullptr || ! isShowing())
        {
            if (auto next = again.lock())
                oneShots.after (500, [next] { (*next)(); });
            return;
        }
        const auto notices = takeStartupNotices();
        if (notices.empty())
            return;
        juce::StringArray titles, texts;
        for (const auto& n : notices)
        {
            titles.addIfNotAlreadyThere (n.title);
            texts.add (n.text);
        }
        roll.showHeaderTip (titles.joinIntoString (" - "), texts.joinIntoString (" "));
    };
    oneShots.after (1500, [tell] { (*tell)(); });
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
