/*
 * Passes switch and tab clicks on to the panel interface.
 */
#include "voice/panel/VoicePanelHandlers.h"

namespace tq
{

void onAutoGainClicked (VoiceGainControls& panel)
{
    const bool on = panel.isAutoGainSwitchOn();
    panel.setEngineAutoGain (on);
    panel.setGainKnobEnabled (! on);
    if (on)
        return;
    const float gain = panel.getAppliedAutoGain();
    panel.setManualGain (gain);
    // Quiet because the manual gain was already set above.
    panel.setGainKnobQuietly (gain);
}

std::function<void()> makeVoiceTabHandler (VoiceGainControls& panel, int index)
{
    // Captures the panel by reference, so it must outlive the handler.
    return [&panel, index] { panel.setVoiceTab (index); };
}

} // namespace tq
