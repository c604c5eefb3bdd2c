#pragma once

// The editor's audio export state: the options (kept in memory for the editor's lifetime),
// the running render's flags and figures, its thread, and the hooks that tests and the scan
// feature fill.

#include "editor/export/AudioExportJob.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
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

// A render's figures and cancel flag, which the render thread writes and reads: shared by the
// editor that started it and, when the host deletes that editor, by the keeper that holds the
// render until it ends (`ClosedEditorRender`) and the editor that takes it back.
struct RenderFigures
{
    std::atomic<bool> cancelled { false };
    std::atomic<float> progress { 0.0f };
    std::atomic<int> midiEventCount { 0 };
    std::atomic<int> noteOnCount { 0 };  // picks the silent warning's text
    std::atomic<float> peak { 0.0f };
    std::atomic<juce::int64> clippedSamples { 0 };
};

// The "Export is silent" warning's text for a render whose peak stayed under the silent level;
// empty when the render sounded.
juce::String silentRenderText (const RenderFigures& figures);

// Where a render's result goes on the message thread: to whoever holds the render (an editor or
// the keeper); nobody: its file is deleted. Message thread only.
struct RenderLanding
{
    std::function<void (const RenderJobResult&)> land;
};

struct AudioExportState
{
    explicit AudioExportState (std::shared_ptr<RenderFigures> kept = nullptr)
        : figures (kept != nullptr ? std::move (kept) : std::make_shared<RenderFigures>())
    {
    }

    AudioExportOptions options;

    // Set by startAudioExportRender, cleared by finishAudioExport or the editor's destructor.
    bool renderRunning = false;
    std::shared_ptr<RenderFigures> figures;
    std::atomic<bool>& renderCancelled = figures->cancelled;
    std::atomic<float>& renderProgress = figures->progress;
    std::atomic<int>& renderMidiEventCount = figures->midiEventCount;
    std::atomic<int>& renderNoteOnCount = figures->noteOnCount;
    std::atomic<float>& renderPeak = figures->peak;
    std::atomic<juce::int64>& renderClippedSamples = figures->clippedSamples;
    std::shared_ptr<RenderLanding> landing;  // the running render's (null: none)
    bool renderForScan = false;
    bool renderReplacesScanLayer = false;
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
