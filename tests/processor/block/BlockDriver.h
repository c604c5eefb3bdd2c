#pragma once

// Drives the processor's block like a host: a play head the test moves, MIDI fed per block at
// chosen sample positions, and every message the host got back with its absolute sample.

#include "support/AllocationCounter.h"

#include "platform/AppFolders.h"
#include "processor/core/DebugTrace.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/ScratchTempFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tq::test
{

class DriverPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition(ppq);
        info.setBpm(bpm);
        info.setIsPlaying(playing);
        info.setIsRecording(recording);
        info.setTimeSignature(TimeSignature{ 4, 4 });
        return info;
    }
    double ppq = 0.0;
    double bpm = 120.0;
    bool playing = false;
    bool recording = false;
};

struct HostMessage
{
    std::int64_t at;  // samples since the first block
    juce::MidiMessage message;
};

struct BlockDriver
{
    static constexpr double kRate = 48000.0;
    static constexpr double kSamplesPerBeat = 24000.0;  // 120 bpm

    TonquillAudioProcessor p;
    DriverPlayHead host;
    std::vector<HostMessage> received;
    std::int64_t position = 0;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;

    explicit BlockDriver(int maxBlock = 512, double rate = kRate)
    {
        p.setPlayHead(&host);
        p.prepareToPlay(rate, maxBlock);
        audio.setSize(2, maxBlock);
        midi.ensureSize(65536);
        sampleRate = rate;
    }

    // One block of n samples; `input` adds the host's MIDI (positions inside the block);
    // `allocations`, when given, receives the heap allocations of the processor's block.
    void block(int n, const std::function<void(juce::MidiBuffer&)>& input = {}, long* allocations = nullptr)
    {
        juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), 2, n);
        view.clear();
        midi.clear();
        for (const auto& [at, message] : scheduled)
            if (at >= position && at < position + n)
                midi.addEvent(message, static_cast<int>(at - position));
        if (input)
            input(midi);
        {
            AllocationCounter counter;
            p.processBlock(view, midi);
            if (allocations != nullptr)
                *allocations = counter.count();
        }
        for (const auto e : midi)
            received.push_back({ position + e.samplePosition, e.getMessage() });
        position += n;
        if (host.playing)
            host.ppq += n / sampleRate * host.bpm / 60.0;
    }

    // Blocks of n samples until `samples` have passed.
    void runFor(std::int64_t samples, int n)
    {
        const auto end = position + samples;
        while (position < end)
            block(static_cast<int>(std::min<std::int64_t>(n, end - position)));
    }

    // Host MIDI at an absolute sample, delivered by the block that contains it.
    void at(std::int64_t sample, const juce::MidiMessage& m) { scheduled.emplace_back(sample, m); }
    std::vector<std::pair<std::int64_t, juce::MidiMessage>> scheduled;

    std::vector<HostMessage> noteOns(int pitch = -1) const
    {
        std::vector<HostMessage> out;
        for (const auto& e : received)
            if (e.message.isNoteOn() && (pitch < 0 || e.message.getNoteNumber() == pitch))
                out.push_back(e);
        return out;
    }

    std::vector<HostMessage> noteOffs(int pitch = -1) const
    {
        std::vector<HostMessage> out;
        for (const auto& e : received)
            if (e.message.isNoteOff() && (pitch < 0 || e.message.getNoteNumber() == pitch))
                out.push_back(e);
        return out;
    }

    bool hostGot(const std::function<bool(const juce::MidiMessage&)>& match) const
    {
        for (const auto& e : received)
            if (match(e.message))
                return true;
        return false;
    }

    std::vector<NoteData> popNotes()
    {
        std::vector<NoteData> out;
        NoteData n;
        while (p.popRecordedNote(n))
            out.push_back(n);
        return out;
    }

    double sampleRate = kRate;
};

// A driver armed for recording (notes posted, record offset 0) with the host playing.
struct RecordRig : BlockDriver
{
    // Without an expression choice the processor keeps the one it starts with.
    explicit RecordRig(std::optional<bool> expression, int maxBlock = 512) : BlockDriver(maxBlock)
    {
        p.recordOffsetMs.store(0);
        p.recordingArmed.store(true);
        p.noteRecordingArmed.store(true);
        if (expression.has_value())
            p.recordExpression.store(*expression);
        host.playing = true;
    }
    // 14-bit bend for a semitone offset at the default bend range of 48.
    static int bendFor(double semitones) { return 8192 + static_cast<int>(std::lround(semitones / 48.0 * 8192.0)); }
};

// Runs the engine trace log into private folders while it lives.
class TraceCapture
{
public:
    TraceCapture()
    {
        desktop.createDirectory();
        desktop.getChildFile("MPE_RECORD_LOG").create();
        getDebugTrace().pollMarkerFiles();
    }
    ~TraceCapture()
    {
        stop();
        desktop.deleteRecursively();
        appData.deleteRecursively();
    }
    bool running() const { return getDebugTrace().enabled.load(); }
    // The log's text; the run is stopped first so that everything is written out.
    juce::String text()
    {
        stop();
        return DebugTrace::logFile().loadFileAsString();
    }

private:
    void stop()
    {
        if (!getDebugTrace().enabled.load())
            return;
        desktop.getChildFile("MPE_RECORD_STOP").create();
        getDebugTrace().pollMarkerFiles();
    }
    tq::test::ScratchTempFile desktopDir, appDataDir;
    juce::File desktop = desktopDir.getFile(), appData = appDataDir.getFile();
    platform::ScopedFolderOverride desktopOverride{ platform::UserFolder::desktop, desktop };
    platform::ScopedFolderOverride appDataOverride{ platform::UserFolder::applicationData, appData };
};

inline NoteData plainNote(int pitch, double start, double len, std::int32_t id = 0)
{
    NoteData n;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    n.id = id;
    return n;
}

}  // namespace tq::test
