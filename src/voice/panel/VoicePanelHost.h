#pragma once

// What the voice panel needs of the editor that opens it: the voice engine objects, the processor
// facts the panel shows, the editor's voice switches and the state that outlives a panel.
// The editor implements it; tests implement it over real engine objects. Message thread only.

#include "app/UiStyle.h"
#include "voice/panel/VoicePanelState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_core/juce_core.h>

namespace tq
{

class InputRecorder;
class VoiceTracker;
class VoiceCalibration;
struct TriggerPads;
class VoiceFilePlayer;
class TonquillAudioProcessor;
struct VoiceProfile;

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

// The standalone program's input device, for the CAL tab's advice line.
struct VoiceInputDeviceFacts
{
    bool open = false;
    juce::String deviceName, inputName;
    int bufferSize = 0;  // samples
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
    // While the source is a file, the tracker follows it for the PITCH and VOWEL cards even with
    // the tracker switch off (its notes and expression then stay muted).
    virtual void setVoiceFileTracking (bool) {}

    // A short notice in the roll's header.
    virtual void showHeaderTip (const juce::String& title, const juce::String& text) = 0;

    // The application's UI scale (the panel limits it to 0.75..2.5).
    virtual float getUiScale() const { return getUiScaleFactor(); }

    // The sentence telling the user how to route a microphone into this instance on the bus.
    virtual juce::String getBusRoutingHint (int busIndex) const = 0;

    // Calibration: the standalone program's input device (closed when unknown).
    virtual VoiceInputDeviceFacts getInputDeviceFacts() const;

    // Printing the panel's audio file at the playhead (default: nothing).
    virtual void printNotesFromVoiceFile() {}

    // Voice panel behaviour: input switching, tones, devices, the file source and the processor.
    // The editor's voice input switch (the live preview), optionally opening the audio settings.
    virtual void setVoiceInputOn (bool on, bool openSettings) { setVoiceTrackerActive (on); }
    virtual bool isVoiceRecordArmed() { return getVoicePanelState().recordOn; }
    virtual void setVoiceRecordArmed (bool armed) { getVoicePanelState().recordOn = armed; }
    virtual void showAudioSettings() {}
    // The voice preview note 81 (bend centred, velocity 127, channel 16) on; false when refused.
    virtual bool setVoicePreviewTone (bool on);
    virtual void stopVoicePreviewNote() {}
    // The processor's UI MIDI queue; false when it is full or there is no processor.
    virtual bool postVoiceUiMidi (const juce::MidiMessage& message);
    // The processor's 1 kHz test tone for 0.2 s, straight to its outputs.
    virtual void startDirectTestTone();
    // The processor behind the panel (block state, voice bus, UI queue); none in light tests.
    virtual TonquillAudioProcessor* getVoiceProcessor() { return nullptr; }
    // The standalone device manager, none in the plug-in builds.
    virtual juce::AudioDeviceManager* getStandaloneDeviceManager();
    // True when the standalone device has (or, with its first two inputs enabled, gets) an input.
    virtual bool standaloneHasAudioInput();
    // The decoded file source the recorder reads while its source is the file; none: no file source.
    virtual VoiceFilePlayer* getVoiceFilePlayer() { return nullptr; }
    // Switches the recorder's input to the file player (true) or back to the live input.
    virtual void setRecorderFileSource (bool on);
    // The editor's current calibration profile, and its copy of the profile range.
    virtual VoiceProfile* getCalibrationProfile() { return nullptr; }
    virtual void setProfileRange (float lowNote, float highNote) {}

    // Routes, output options, presets and takes.
    virtual void storeVoiceRouteLists() {}                    // route order and print detail to the processor
    virtual void recreateVoicePanel() {}                      // a fresh panel in the open voice window
    virtual bool isVoiceTraceOn() const { return true; }     // the roll's live trace
    virtual void setVoiceTraceOn (bool) {}
    virtual bool isVoicePolishPassOn() const { return true; } // settings key "voicePolishPass"
    virtual void setVoicePolishPassOn (bool) {}
    virtual void repaintRoll() {}
    virtual bool canAddScanLayers() const { return false; }   // the roll takes spectrogram layers

    // Percussive triggers: the processor's pad sample slots (null: no processor to play them).
    virtual TriggerPads* getTriggerPads() { return nullptr; }
};

} // namespace tq
