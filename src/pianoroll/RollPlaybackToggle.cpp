// The Space action: start or stop playback from the roll's start position, with a count-in
// for the Perform tool or an armed recording; and Space handed to the host's window.

#include "app/AppSettings.h"
#include "pianoroll/PianoRollEditor.h"
#include "platform/NativeWindows.h"
#include "processor/TonquillAudioProcessor.h"

namespace tq
{

// Each press ends in one outcome, tested in this order: the disabled banner, a toggle of the
// running transport, a cancelled count-in, an immediate start, or a new count-in.
void PianoRollEditor::togglePlayback()
{
    if (outputEnabledFlag != nullptr && ! *outputEnabledFlag)
    {
        showOutputDisabledBanner();
        return;
    }
    // Cancelling the chord build doesn't use up the press; the checks below still run.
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
    // Starts earlier by the follow offset, but not before beat 0: with an offset of 1, a start of
    // 4 becomes 3 and a start of 0.5 becomes 0.
    if (uiFollow != 0 && settings.followOffset > 0.0)
        start = std::max (start - settings.followOffset, 0.0);

    const bool wantCountIn = tool == kToolPerform || (isRecordArmed() && settings.recordCountIn);
    if (! wantCountIn)
    {
        if (onTogglePlayback)
            onTogglePlayback (start);
        return;
    }

    const double tempo = tempoSource != nullptr && *tempoSource > 0.0 ? *tempoSource : 120.0;
    startCountIn (start, tempo, false);
    // Set after startCountIn so that this value stands: one fewer than the beats in the bar, 3 for
    // a numerator of 4.
    countIn.clicksLeft = std::max (timeSigNumerator - 1, 0);
    repaint();
}

bool PianoRollEditor::forwardSpaceToHost()
{
    if (auto* peer = getPeer())
        platform::sendSpaceToOutermostWindow (reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()));
    // True even when there is no peer and nothing was sent.
    return true;
}

} // namespace tq
