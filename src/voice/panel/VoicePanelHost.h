#pragma once

// What the voice panel needs of the editor that opens it: the voice engine objects, the processor
// facts the panel shows, the editor's voice switches and the state that outlives a panel.
// The editor implements it; tests implement it over real engine objects. Message thread only.

#include "app/UiStyle.h"
#include "voice/panel/VoicePanelState.h"

#include <juce_core/juce_core.h>

namespace tq
{

class InputRecorder;
class VoiceTracker;
class VoiceCalibration;
struct TriggerPads;

// What fed the processor's voice input lately (plug-in builds), and the voice bus warnings.
struct VoiceInputFeed
{
    bool busWriterLive = false;
    bool sidechainActive = false;
    bool busReceiving = false;
    bool dawInputSilent = false;
    bool busVersionMismatch = false;
    bool busSharedByTwoReaders = false;
    bool busRateMismatch = false;
    double busSampleRate = 0.0;  // Hz, the writer's rate
};

class VoicePanelHost
{
public:
    virtual ~VoicePanelHost() = default;

    virtual InputRecorder& getInputRecorder() = 0;
    virtual VoiceTracker& getVoiceTracker() = 0;
    virtual VoiceCalibration& getVoiceCalibration() = 0;
    virtual VoicePanelState& getVoicePanelState() = 0;

    // The processor: sample rate (Hz, 0 before prepare), block size, voice bus index (0..7).
    virtual double getHostSampleRate() const = 0;
    virtual int getHostBlockSize() const = 0;
    virtual int getVoiceBusIndex() const = 0;
    virtual VoiceInputFeed getVoiceInputFeed() const = 0;
    // True in the standalone program, false in the plug-in builds.
    virtual bool isStandaloneProgram() const = 0;

    // The editor's voice tracker switch.
    virtual bool isVoiceTrackerActive() const = 0;
    virtual void setVoiceTrackerActive (bool on) = 0;

    // A short notice in the roll's header.
    virtual void showHeaderTip (const juce::String& title, const juce::String& text) = 0;

    // The application's UI scale (the panel limits it to 0.75..2.5).
    virtual float getUiScale() const { return getUiScaleFactor(); }

    // The sentence telling the user how to route a microphone into this instance on the bus.
    virtual juce::String getBusRoutingHint (int busIndex) const = 0;

    // Percussive triggers: the processor's pad sample slots (null: no processor to play them).
    virtual TriggerPads* getTriggerPads() { return nullptr; }
};

} // namespace tq
