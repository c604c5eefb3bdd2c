/*
 * Gives a VoiceTake a host to run against and hand-made analysis frames to read, so a test can
 * drive it without the application. Requests from the take are answered from plain members that a
 * test may change at any moment, and its outgoing calls are counted or stored for later checks.
 * Frames are appended first and become visible to the take when publish moves the count it reads.
 */
#pragma once

// A take over real engine objects and a note sequence, with the processor facts under the test's
// control and every notice kept.

#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoicePanelState.h"
#include "voice/takes/VoiceTake.h"

#include <vector>

namespace tq::testtake
{

struct TakeHost : VoiceTakeHost
{
    InputRecorder recorder;
    VoiceTracker tracker;
    VoicePanelState state;
    NoteSequence sequence;
    bool voiceOn = true;
    double tempo = 120.0;
    BeatRange loop, range;
    juce::AudioDeviceManager* devices = nullptr;
    double clock = 0.0;
    std::vector<std::pair<juce::String, juce::String>> tips;
    std::vector<juce::MidiMessage> posted;
    int lanePrints = 0, recordArmCleared = 0, audioSettingsShown = 0, layersAdded = 0;
    bool acceptLayer = true;

    InputRecorder& getInputRecorder() override { return recorder; }
    VoiceTracker& getVoiceTracker() override { return tracker; }
    VoicePanelState& getVoicePanelState() override { return state; }
    NoteSequence& getTakeSequence() override { return sequence; }
    bool isVoiceInputOn() const override { return voiceOn; }
    void showHeaderTip (const juce::String& t, const juce::String& d) override { tips.emplace_back (t, d); }
    double getProcessorTempo() const override { return tempo; }
    BeatRange getLoopRange() const override { return loop; }
    BeatRange getTransportRange() const override { return range; }
    void printVoiceToLanes (const std::vector<TrackPoint>&) override { ++lanePrints; }
    bool addScanLayerFromFile (const juce::File&, double, double, const juce::String&) override
    {
        // Counted before the answer, so a refused layer counts as well.
        ++layersAdded;
        return acceptLayer;
    }
    juce::AudioDeviceManager* getStandaloneDeviceManager() override { return devices; }
    // Hands out the address of a member, so the host must stay in place while a take uses it.
    const double* getPlayheadBeatClock() override { return &clock; }
    void postTimedUiEvent (const juce::MidiMessage& m) override { posted.push_back (m); }
    void clearRecordArm() override { ++recordArmCleared; }
    void showAudioSettings() override { ++audioSettingsShown; }
};

// Frames of 128 samples at 48 kHz: level, pitch and clarity per frame.
struct FrameTrack
{
    std::vector<PitchTracker::Frame> frames;
    std::int64_t count = 0;

    // The reserve covers 131072 frames, about 349 seconds. Growing past that would move the
    // storage and leave the take's pointer dangling.
    FrameTrack() { frames.reserve (1 << 17); }  // the take holds a pointer into it
    void add (int n, float level, float pitch, float clarity = 0.9f)
    {
        for (int i = 0; i < n; ++i)
        {
            PitchTracker::Frame f;
            // The position follows from the index: frame 375 starts at sample 48000, exactly one
            // second in.
            f.samplePos = static_cast<std::int64_t> (frames.size()) * 128;
            f.peak = level;
            f.rms = level * 0.7f;
            f.pitch = pitch;
            f.clarity = clarity;
            frames.push_back (f);
        }
    }
    void publish() { count = static_cast<std::int64_t> (frames.size()); }
};

} // namespace tq::testtake
