// The Space action: start or stop playback from the roll's start position, with a count-in
// for the Perform tool or an armed recording; and Space handed to the host's window.

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/NativeWindows.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void PianoRollEditor::togglePlayback()
{
    const bool outputOff = (outputEnabledFlag != nullptr && ! *outputEnabledFlag)
                           || (processor != nullptr && ! processor->outputEnabled.load());
    if (outputOff)
    {
        showOutputDisabledBanner();
        return;
    }
    if (((inputHooks.chordPreviewSounding && inputHooks.chordPreviewSounding()) || chordAudition.voicesSounding())
        && inputHooks.cancelChordBuild)
        inputHooks.cancelChordBuild();

    if (processor != nullptr && processor->ownTransportPlaying.load())
    {
        if (onTogglePlayback)
            onTogglePlayback (0.0);
        return;
    }

    auto& countIn = timerState.countIn;
    if (countIn.active)
    {
        countIn.active = false;
        countIn.clicksLeft = 0;
        countIn.forwardSpace = false;
        repaint();
        return;
    }

    double start = timeSelectionActive && timeSelectionStart < timeSelectionEnd ? timeSelectionStart : ruler.pastePosition;
    const auto& settings = AppSettings::getInstance();
    if (uiFollow != 0 && settings.followOffset > 0.0)
        start = std::max (start - settings.followOffset, 0.0);

    // While the host plays, Space goes to the host (which stops it) and the banner says why.
    const bool hostPlaying = processor != nullptr && processor->isHostPlaying();
    const auto passToHost = [this]
    {
        showStoppedDawBanner();
        if (timerHooks.forwardSpaceToHost)
            timerHooks.forwardSpaceToHost();
        else
            forwardSpaceToHost();
    };

    const bool wantCountIn = tool == kToolPerform || (isRecordArmed() && settings.recordCountIn);
    if (! wantCountIn)
    {
        if (spaceBarDAW)
        {
            if (timerHooks.forwardSpaceToHost)
                timerHooks.forwardSpaceToHost();
            else
                forwardSpaceToHost();
            return;
        }
        if (playbackMode != 1 && hostPlaying)
        {
            passToHost();
            return;
        }
        if (onTogglePlayback)
            onTogglePlayback (start);
        return;
    }
    if (! spaceBarDAW && playbackMode != 1 && hostPlaying)
    {
        passToHost();
        return;
    }

    double tempo = tempoSource != nullptr ? *tempoSource : 0.0;
    if (tempoSource == nullptr && processor != nullptr)
        tempo = processor->tempoBpm.load();
    if (! (tempo > 0.0))
        tempo = 120.0;
    startCountIn (start, tempo, spaceBarDAW);
    countIn.clicksLeft = std::max (timeSigNumerator - 1, 0);
    startTimer (33);
    repaint();
}

bool PianoRollEditor::forwardSpaceToHost()
{
    if (auto* peer = getPeer())
        platform::sendSpaceToOutermostWindow (reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()));
    return true;
}

} // namespace tq
