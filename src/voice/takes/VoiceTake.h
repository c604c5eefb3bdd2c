#pragma once

// A voice take: while the transport plays with takes armed, the recorder writes a WAV and logs
// analysis frames; each tick cuts the new frames into voiced segments and places every closed
// segment's notes on the roll as one undo step. The end of the take closes the last segment,
// prints expression lanes and trigger hits, optionally starts a spectrogram layer and reports
// what it placed. The editor owns one and calls it from its timer. Message thread only.

#include "voice/engine/PitchTrackTranscription.h"
#include "voice/engine/PitchTrackerFrame.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>
#include <vector>

namespace tq
{

class InputRecorder;
class VoiceTracker;
struct VoicePanelState;

// What a take needs of the editor, the roll and the processor.
class VoiceTakeHost
{
public:
    virtual ~VoiceTakeHost() = default;

    virtual InputRecorder& getInputRecorder() = 0;
    virtual VoiceTracker& getVoiceTracker() = 0;
    virtual VoicePanelState& getVoicePanelState() = 0;
    // Where the open take's notes, hits and lanes land; holdTakeTarget runs at each take's
    // start, and the take lands where the roll was then, also when it shows another later.
    virtual NoteSequence& getTakeSequence() = 0;
    virtual void holdTakeTarget() {}
    virtual bool isVoiceInputOn() const = 0;
    virtual void showHeaderTip (const juce::String& title, const juce::String& text) = 0;

    // The processor: tempo (BPM), loop and transport range in beats.
    struct BeatRange
    {
        bool on = false;
        double start = 0.0, end = 0.0;
    };
    virtual double getProcessorTempo() const { return 120.0; }
    virtual BeatRange getLoopRange() const { return {}; }
    virtual BeatRange getTransportRange() const { return {}; }

    // The roll's print settings and the note polish ("voicePolishPass" on: the roll's curve polish).
    virtual VoicePrintSettings getVoicePrintSettings() const { return {}; }
    virtual NotePolishCallback getNotePolish() { return {}; }
    // The value mapper of the route aimed at a destination (-1 pressure, 74 slide, 10 pan).
    virtual TrackPointMapper makeVoiceRouteMapper (int /*destination*/) { return {}; }
    virtual void printVoiceToLanes (const std::vector<TrackPoint>& /*entries*/) {}
    virtual void applyTempoToVoiceTiming (double /*tempo*/) {}
    // A spectrogram layer of the roll from the take's file; false when none was started.
    virtual bool addScanLayerFromFile (const juce::File&, double /*startBeat*/, double /*tempo*/, const juce::String&)
    {
        return false;
    }
    virtual void repaintRoll() {}
    virtual void restartRollTimer (int /*ms*/) {}

    // Starting a take in the standalone program.
    virtual juce::AudioDeviceManager* getStandaloneDeviceManager() { return nullptr; }
    virtual const double* getPlayheadBeatClock() { return nullptr; }  // the processor's playhead beat
    virtual double getPitchBendRange() const { return 48.0; }
    virtual void postTimedUiEvent (const juce::MidiMessage&) {}
    virtual void setFilePlaying (bool) {}   // the file source plays along with a take
    virtual void clearRecordArm() {}        // processor flag and the record button
    virtual void showAudioSettings() {}
    virtual void resetVoiceTrace (int /*selectedLaneKind*/) {}
    virtual int getSelectedExpressionLaneKind() const { return -1; }
    // Runs beside the tracker for every frame of a take (the guided calibration).
    virtual void processExtraFrame (const PitchTracker::Frame&, double /*sampleRate*/) {}
};

class VoiceTake
{
public:
    static constexpr std::int64_t maxFrames = 262144;

    explicit VoiceTake (VoiceTakeHost& host);

    // The standalone tick: starts a take when voice input, takes armed and playback hold, ends
    // one when any of them stops. Returns the live preview's playback mute.
    bool pollStandalone (bool playing, bool previewPlayback);
    // Starts a take on the standalone device (nothing without one).
    bool recordAudioTake();
    void resetTakeTempo();
    void flushTakeEvents (bool final);
    void transcribeSegment (std::int64_t first, std::int64_t last);
    double beatForFrame (std::int64_t samplePosition) const;
    double wrapToLoop (double beat) const;
    void finishVoiceTake();

    // What the recorder handed back at the end of a take (no file: the take was too short).
    struct FinishedTake
    {
        juce::File file;
        double startBeat = 0.0;
        double lengthSeconds = 0.0;
    };
    // The end of a take once the recording stopped: closes the last segment, prints lanes and
    // trigger hits, starts the spectrogram layer and reports.
    void placeFinishedTake (const FinishedTake& take, std::uint64_t droppedSamples);

    bool isRecording() const noexcept { return recording; }
    // The frames a take reads: the recorder's log unless a test supplies its own.
    void useFrames (const PitchTracker::Frame* frames, const std::int64_t* count, double sampleRate);

    // Take state.
    double takeTempo = 120.0;
    std::int64_t scanCursor = 0;
    std::int32_t segmentStart = -1;
    std::int32_t quietCount = 0;
    float takePeakLevel = 0.0f;
    bool loopWrap = false;
    double loopStart = 0.0, loopEnd = -1.0;
    std::int32_t notesPlaced = 0;

private:
    VoiceTakeHost& host;
    bool recording = false;
    bool sourceWasFile = false;
    std::uint64_t droppedAtStart = 0;
    const PitchTracker::Frame* testFrames = nullptr;
    const std::int64_t* testCount = nullptr;
    double testRate = 0.0;

    const PitchTracker::Frame* frames() const;
    std::int64_t frameCount() const;
    double sampleRate() const;
    TrackPoint entryFor (const PitchTracker::Frame& f, double beat) const;
    void transcribePiece (const std::vector<TrackPoint>& piece);
    int placeTriggerHits (double startBeat);
};

// "take_" + local time "%Y%m%d_%H%M%S" + ".wav" in "Tonquill Recordings" of the documents folder
// ($HOME without one).
juce::File makeTakeFile (const juce::Time& when);

} // namespace tq
