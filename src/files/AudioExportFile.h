#pragma once

// The offline render loop: notes turned into MIDI block by block, audio made from that MIDI by
// a block renderer, written to a stereo WAV or FLAC file and, when asked, normalised to a peak
// of -1 dBFS. It needs no processor: the caller gives the block renderer and the source of the
// notes' MIDI. Runs on the render thread; the caller keeps everything else off the instrument.

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tq
{

struct AudioRenderSettings;
class FxChain;

// What turns the render's notes into each block's MIDI (the playback engine in the program).
class RenderNoteSource
{
public:
    virtual ~RenderNoteSource() = default;
    // Appends the MIDI of the block [startBeat, startBeat + lengthBeats) of n samples;
    // inRange is whether the block starts before the end of the note range.
    virtual void renderBlock (juce::MidiBuffer& midi, const NoteList& notes, double startBeat, double lengthBeats,
                              int numSamples, bool inRange) = 0;
    // Note-offs for everything still sounding; the source is left as new.
    virtual void releaseAll (juce::MidiBuffer& midi) = 0;
};

using RenderNoteSourceFactory = std::function<std::unique_ptr<RenderNoteSource> (const AudioRenderSettings&)>;

// Renders one block's audio (2 channels, blockSize samples, cleared) from its MIDI.
using AudioBlockRenderer = std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>;

// What became of the normalisation pass.
enum class NormalizeOutcome
{
    notRequested,  // off, or nothing was rendered
    unchanged,     // already at the target, or too quiet to scale
    normalized,
    failed         // the render stays as written
};

struct AudioRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    double startBeat = 0.0;
    double endBeat = 0.0;
    double tailSeconds = 0.0;
    int bitDepth = 24;  // 16, 24 or 32 (32-bit float)
    bool flac = false;
    bool normalizePeak = false;

    std::atomic<float>* progressOut = nullptr;
    std::atomic<int>* midiEventCountOut = nullptr;
    std::atomic<int>* noteOnCountOut = nullptr;  // the note-ons among them
    std::atomic<float>* peakOut = nullptr;  // the peak the finished file holds (normalised, when it was)
    // The sample values (each channel's) the file holds at full scale: the render clipped.
    std::atomic<juce::int64>* clippedSamplesOut = nullptr;
    NormalizeOutcome* normalizeOutcomeOut = nullptr;

    int midiOutputMode = 0;  // 0 MPE, 1 pitch wheel
    double mpePitchBendRange = 48.0;
    double monoBendRange = 12.0;
    int mpeManagerBendRange = 2;
    bool mpeWheelEnabled = false;

    std::function<void (double blockStartBeat, double blockBeats, int numSamples, bool inRange, juce::MidiBuffer&)>
        blockCallback;
    // Empty: the blocks carry no note MIDI.
    RenderNoteSourceFactory noteSource;

    bool includeEffects = true;
    FxChain* fxChain = nullptr;  // the caller's chain, for its block renderer (not used here)
};

// Where the bytes go; tests replace the parts to make them fail.
struct AudioExportIo
{
    // Opens a new file for writing (buffered by the caller); null when it cannot.
    std::function<std::unique_ptr<juce::OutputStream> (const juce::File&)> openOutput;
    // Moves `from` over `to` in one step; false leaves both as they were.
    std::function<bool (const juce::File& from, const juce::File& to)> replace;
};

// Below this no sample reaches full scale in any of the formats written.
inline constexpr float kClipLevel = 0.999f;

// The bit depth a file of that format is written with: at most 24 for FLAC.
int writtenBitDepth (int bitDepth, bool flac) noexcept;
// Whether `sample` is stored at full scale: |x| >= 1 in a float file, else the code that +1.0
// or -1.0 is written as (the framework's writers scale to 32 bits and drop the low bits).
bool isWrittenAtFullScale (float sample, int writtenBits, bool floatingPoint) noexcept;
// Whole samples of the render: (tail + beats x 60 / bpm) x rate, truncated; 0 for bad input.
juce::int64 renderSampleCount (const AudioRenderSettings& settings) noexcept;

// Renders `notes` into `file` (a new file). True: the file is complete (normalisation may still
// have failed, see normalizeOutcomeOut). False: nothing usable was written and the file is gone.
bool writeAudioExportFile (const juce::File& file, const AudioBlockRenderer& renderBlock, const NoteList& notes,
                           const AudioRenderSettings& settings, const std::atomic<bool>* cancelFlag,
                           const AudioExportIo& io = {});

} // namespace tq
