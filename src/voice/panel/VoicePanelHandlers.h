#pragma once

// The click handlers the voice input panel installs on its tab buttons and its auto-gain switch.
// The panel and its engine are reached through this small interface (the panel fills it).

#include <functional>

namespace tq
{

class VoiceGainControls
{
public:
    virtual ~VoiceGainControls() = default;
    virtual bool isAutoGainSwitchOn() const = 0;
    virtual void setEngineAutoGain (bool on) = 0;
    // The gain auto-gain applies at this moment.
    virtual float getAppliedAutoGain() const = 0;
    // The panel's manual gain and the engine's, together.
    virtual void setManualGain (float gain) = 0;
    virtual void setGainKnobEnabled (bool enabled) = 0;
    // Moves the knob without a change notification.
    virtual void setGainKnobQuietly (float gain) = 0;
    virtual void setVoiceTab (int index) = 0;
};

// "Auto-Gain (normalize your loudest to -1 dB)" clicked: on disables the knob and keeps the manual
// gain; off enables it and takes over the gain auto-gain had reached.
void onAutoGainClicked (VoiceGainControls& panel);

// The handler of tab button `index`.
std::function<void()> makeVoiceTabHandler (VoiceGainControls& panel, int index);

} // namespace tq
