#pragma once

// One offline render: built on the message thread, run on the render thread. The job holds the
// processor's audio callback lock for the whole render, prepares the instrument (and the FX
// chain when asked) for the render's rate (a hosted synth on the message thread, which the
// render waits for), renders through writeAudioExportFile, prepares them for the device again
// and hands its result on.

#include "files/AudioExportFile.h"
#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tq
{

class TonquillAudioProcessor;
struct RenderFigures;

// What a finished render reports to the message thread.
struct RenderJobResult
{
    bool ok = false;
    juce::File outputFile;
    double totalSeconds = 0.0;
    juce::String description;
    bool outputWasEnabled = true;
    bool forScan = false;
    double startBeat = 0.0;
    double bpm = 120.0;
    juce::String label;
    NormalizeOutcome normalize = NormalizeOutcome::notRequested;
};

struct AudioExportJob
{
    TonquillAudioProcessor* processor = nullptr;
    bool useHostedSynth = false, useSampler = false, useSoundFont = false;
    juce::File outputFile;
    NoteList notes;
    AudioRenderSettings settings;
    double deviceSampleRate = 44100.0;
    int deviceBlockSize = 512;
    bool outputWasEnabled = true;
    double totalSeconds = 0.0;
    juce::String description;
    bool forScan = false;
    juce::String label;

    // The render's figures and cancel flag, held by the job too: the editor or the keeper a
    // deleted editor left reads them.
    std::shared_ptr<RenderFigures> figures;
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<float>* progress = nullptr;
    std::atomic<int>* midiEventCount = nullptr;
    std::atomic<int>* noteOnCount = nullptr;
    std::atomic<float>* peak = nullptr;
    std::atomic<juce::int64>* clippedSamples = nullptr;
    std::function<void (int block)> blockProbe;

    // The render body; the result is returned while the callback lock is still held.
    RenderJobResult run();
};

// The playback engine as the render's note source, set up from the render's MIDI settings.
std::unique_ptr<RenderNoteSource> makePlaybackNoteSource (const AudioRenderSettings& settings);

// "24-bit 48kHz WAV, normalized", "32-bit float 44.1kHz WAV", "16-bit 96kHz FLAC, dry (no FX)".
juce::String describeRender (int bitDepth, double sampleRate, bool flac, bool normalize, bool includeEffects);
// The instrument's name and the time: the hosted plug-in's name, else "Sampler" (kind 2),
// "SF Loader" (kind 3) or "Synth", then " HH:MM".
juce::String makeRenderLabel (const juce::String& hostedName, int builtInKind, juce::Time when);

} // namespace tq
