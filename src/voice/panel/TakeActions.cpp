/*
 * Wires the panel's trash, play and monitor buttons at construction and carries out their clicks.
 * The handlers capture this object, so it has to outlive the last click on those buttons. Player,
 * recorder and take path are looked up at click time, so none of them is cached here.
 */
#include "voice/panel/TakeActions.h"

#include "platform/Trash.h"
#include "voice/capture/InputRecorder.h"
#include "voice/files/VoiceFilePlayer.h"
#include "voice/panel/VoiceSettingsComponent.h"

namespace tq
{

TakeActions::TakeActions (VoiceSettingsComponent& p, VoicePanelHost& h) : moveToTrash (platform::moveFileToTrash), panel (p), host (h)
{
    auto& trash = panel.frame.takeTrashButton;
    trash.setEnabled (true);
    trash.setTooltip ("Move this take to the Trash (recoverable). The spectrogram already loaded on the roll is unaffected.");
    trash.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff87171));
    trash.onClick = [this] { moveTakeToTrash(); };

    // The file transport, unless the file source's own handlers are already in place.
    auto& play = panel.frame.filePlayButton;
    // A handler that is already set wins, so whoever wires the button first keeps it.
    if (! play.onClick)
        play.onClick = [this] { toggleFilePlayback(); };
    auto& monitor = panel.frame.fileMonitorButton;
    if (! monitor.onClick)
        monitor.onClick = [this] { toggleSourceMonitor(); };
    for (auto* b : { &play, &monitor })
        b->setEnabled (true);
}

void TakeActions::toggleFilePlayback()
{
    auto* player = host.getVoiceFilePlayer();
    if (player == nullptr)
        return;
    // Read once before the change, because the device check and the note release both depend on
    // the state before the click.
    const bool wasPlaying = player->isFilePlaying();
    // The file plays on the audio device's clock: without a running device nothing would move.
    if (! wasPlaying && host.isStandaloneProgram())
    {
        auto* devices = host.getStandaloneDeviceManager();
        auto* device = devices != nullptr ? devices->getCurrentAudioDevice() : nullptr;
        // Without a device manager the check is passed over and playback starts; a missing or
        // stopped device ends in the tip.
        if (devices != nullptr && (device == nullptr || ! device->isPlaying()))
        {
            host.showHeaderTip ("No audio device", "The file plays on the audio output: choose one in gear > Audio Settings...");
            return;
        }
    }
    player->setFilePlaying (! wasPlaying);
    if (wasPlaying)
        host.stopVoicePreviewNote();
}

void TakeActions::toggleSourceMonitor()
{
    auto& recorder = host.getInputRecorder();
    // A file source and the live input have separate monitor switches: the player's mute flag and
    // the recorder's own flag.
    if (recorder.isSourceFile())
    {
        if (auto* player = host.getVoiceFilePlayer())
            player->setFileMonitorMuted (! player->isFileMonitorMuted());
    }
    else
        recorder.liveMonitorOn.exchange (! recorder.liveMonitorOn.load());
    panel.refreshMonitorTooltip();
}

void TakeActions::moveTakeToTrash()
{
    const auto path = panel.frame.takeRow.getTakeFile();
    // The path may come unchecked from a scan layer, so it is tested here, and for being absolute
    // before a File is built from it.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || juce::File (path).isDirectory())
        return;
    const juce::File file (path);
    const auto name = file.getFileName();
    juce::String error;
    if (moveToTrash (file, error))
    {
        auto& state = host.getVoicePanelState();
        // The last take is forgotten only when it is the file that moved; trashing a scan layer's
        // file leaves the entry alone.
        if (state.lastTakeFile.getFullPathName() == path)
            state.lastTakeFile = juce::File();
        host.showHeaderTip ("Moved to Trash: " + name, "Recoverable from the Trash if you need it back.");
    }
    else
        host.showHeaderTip ("Could not delete " + name, "The file may be open in another program.");
    panel.frame.takeRow.repaint();
}

} // namespace tq
