#pragma once

// The editor's audio export state: the options (kept in memory for the editor's lifetime),
// the running render's flags and figures, its thread, and the hooks that tests and the scan
// feature fill.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tq
{

struct AudioExportOptions
{
    bool flac = false;
    int bitDepth = 24;             // 16, 24 or 32 (float, WAV only)
    double sampleRate = 48000.0;   // 44100, 48000 or 96000
    int range = 1;                 // as the MIDI export's: 0 all, 1 loop, 2 selection, 3 song
    double tailSeconds = 2.0;      // 0..10 in steps of 0.5
    bool normalizePeak = false;
    bool includeEffects = true;
};

struct AudioExportState
{
    AudioExportOptions options;

    // Set by startAudioExportRender, cleared by finishAudioExport or the editor's destructor.
    bool renderRunning = false;
    std::atomic<float> renderProgress { 0.0f };
    std::atomic<int> renderMidiEventCount { 0 };
    std::atomic<int> renderNoteOnCount { 0 };  // picks the silent warning's text
    std::atomic<float> renderPeak { 0.0f };
    std::atomic<juce::int64> renderClippedSamples { 0 };
    bool renderOutputWasEnabled = true;
    juce::String renderSource;  // which notes the render plays ("Song", a pattern), for the card
    std::thread renderThread;

    // A render for the scan hands its file here (file, tempo, start beat, layer name, replace
    // the active layer); true when a layer was added. Empty: no layer is added.
    std::function<bool (const juce::File&, double bpm, double startBeat, const juce::String& label, bool replace)>
        addScanLayerFromRender;
    // Starts the render thread; empty: a std::thread. Throwing means it could not start.
    std::function<std::thread (std::function<void()>)> startThread;
    // Runs on the render thread after every block (tests hold the render here).
    std::function<void (int block)> renderBlockProbe;
    // The result panel's outward drag and "SHOW IN FOLDER"; empty: the framework's.
    std::function<void (const juce::File&)> dragFileOut, revealFile;
};

} // namespace tq
