#pragma once

// The voice panel over real engine objects with what its behaviour reaches: header tips kept in
// order, a file player, the editor's voice switches, and optionally a real processor whose
// recorder and tracker the panel then uses.

#include "voice/panel/VoicePanelRig.h"

#include "processor/core/TonquillAudioProcessor.h"
#include "voice/engine/VoiceProfile.h"
#include "voice/files/VoiceFilePlayer.h"

#include <vector>

namespace tq::testpanel
{

struct Tip
{
    juce::String title, text;
};

struct BehaviourHost : RigHost
{
    VoiceFilePlayer player;
    VoiceProfile profile;
    TonquillAudioProcessor* processor = nullptr;
    std::vector<Tip> tips;
    std::vector<juce::MidiMessage> posted;
    bool postRefused = false;
    bool inputOnWithSettings = false;
    int previewStops = 0;
    std::pair<float, float> profileRange { 0.0f, 0.0f };

    InputRecorder& getInputRecorder() override { return processor != nullptr ? processor->getInputRecorder() : recorder; }
    VoiceTracker& getVoiceTracker() override { return processor != nullptr ? processor->getVoiceTracker() : tracker; }
    TonquillAudioProcessor* getVoiceProcessor() override { return processor; }
    VoiceFilePlayer* getVoiceFilePlayer() override { return &player; }
    VoiceProfile* getCalibrationProfile() override { return &profile; }
    void setProfileRange (float lo, float hi) override { profileRange = { lo, hi }; }
    void stopVoicePreviewNote() override { ++previewStops; }
    void setVoiceInputOn (bool on, bool openSettings) override
    {
        inputOnWithSettings = openSettings;
        setVoiceTrackerActive (on);
    }
    bool postVoiceUiMidi (const juce::MidiMessage& m) override
    {
        if (postRefused)
            return false;
        posted.push_back (m);
        return processor == nullptr || VoicePanelHost::postVoiceUiMidi (m);
    }
    void showHeaderTip (const juce::String& title, const juce::String& text) override { tips.push_back ({ title, text }); }
    juce::AudioDeviceManager* getStandaloneDeviceManager() override { return deviceManager; }
    juce::AudioDeviceManager* deviceManager = nullptr;  // the standalone's, when a test gives one
    double getHostSampleRate() const override { return rate; }
    int getHostBlockSize() const override { return block; }
    double rate = 48000.0;
    int block = 512;

    const Tip& lastTip() const
    {
        static const Tip none;
        return tips.empty() ? none : tips.back();
    }
};

// A behaviour panel at 480 x 850 layout units.
struct BehaviourPanel
{
    juce::ScopedJuceInitialiser_GUI gui;
    BehaviourHost host;
    std::unique_ptr<VoiceSettingsComponent> p;

    void open (float scale = 1.0f, bool standalone = true)
    {
        host.scale = scale;
        host.standalone = standalone;
        p = std::make_unique<VoiceSettingsComponent> (host);
        p->setSize (p->sc (480.0f), p->sc (850.0f));
    }
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            p->timerCallback();
    }
};

// A recorder fed by hand: processor-style capture at 48 kHz with one block of the level.
inline void feedLevel (InputRecorder& r, float level, int n = 512)
{
    if (! r.isCapturing())
        r.startCapture (48000.0, false);
    std::vector<float> block (static_cast<size_t> (n), level);
    const float* channels[] = { block.data() };
    r.pushInput (channels, 1, n);
}

} // namespace tq::testpanel
