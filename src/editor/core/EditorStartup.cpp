// Hooks the editor fills for its own features at construction (templates, the Bitwig hint,
// the synth tab's unload menu), the one-time Bitwig hint, what the start could not keep and the
// chosen overlay image.

#include "editor/core/EditorStartup.h"
#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "app/OutsideImage.h"
#include "app/StartupNotices.h"
#include "platform/OutsideFile.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace tq
{

namespace
{
constexpr int kImportHintMs = 4000;
} // namespace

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
    // in the header banner when no start-up card covers the roll; one notice a banner, the next
    // when the last has faded.
    auto notices = std::make_shared<std::vector<StartupNotice>>();
    auto tell = std::make_shared<std::function<void()>>();
    *tell = [this, notices, waits = 0, again = std::weak_ptr<std::function<void()>> (tell)]() mutable
    {
        auto next = again.lock();
        // Not under the output mode question or What's New, nor just before What's New opens
        // (for 30 s at most); a start that shows no What's New does not wait for it.
        const bool whatsNewPending = whatsNewStillToOpen();
        const bool covered = onboardingDialog != nullptr || whatsNewDialog != nullptr || ! isShowing();
        if (covered || (whatsNewPending && waits < 60))
        {
            ++waits;
            if (next != nullptr)
                oneShots.after (500, [next] { (*next)(); });
            return;
        }
        for (auto& n : takeStartupNotices())
            notices->push_back (std::move (n));
        if (notices->empty())
            return;
        roll.showHeaderTip (notices->front().title, notices->front().text);
        notices->erase (notices->begin());
        if (! notices->empty() && next != nullptr)
            oneShots.after (6500, [next] { (*next)(); });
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
    if (! chosen.existsAsFile())
        return;
    if (roll.placeOverlayImage (chosen))
    {
        roll.repaint();
        return;
    }
    const auto read = platform::checkOutsideFile (chosen, kMaxOutsideImageFileBytes);
    roll.showHint ("Could not import " + chosen.getFileName() + ": "
                       + (read.ok() ? juce::String ("damaged or not a PNG, JPEG or GIF picture") : read.reason()),
                   kImportHintMs);
}

} // namespace tq
