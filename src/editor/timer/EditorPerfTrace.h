#pragma once

// The performance trace: one line per second of the audio and drawing counters, kept in memory
// (the newest 900) and appended to a CR LF text file; the overlay drawn over the editor while
// the trace runs, the plain-text report, and the editor's bevelled frame. The formatting is
// pure; the editor reads the counters (EditorPerfTrace.cpp).

#include "processor/block/ProcessorBlockState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <deque>

namespace tq
{

inline constexpr int kMaxPerfTraceLines = 900;

// The editor's trace members (message thread).
struct PerfTraceState
{
    bool on = false;
    double lastTickMs = 0.0;
    double gapMaxMs = 0.0;
    double lastLineMs = 0.0;
    std::int64_t lastPublishedVersion = -1;  // -1: not yet read
    std::int64_t publishes = 0;
    std::deque<juce::String> lines;          // newest last, at most kMaxPerfTraceLines
    // The overlay's panel and frame rate.
    juce::Rectangle<int> overlayBounds;
    int fpsCount = 0;
    double fpsWindowStart = 0.0;
    float fpsValue = 0.0f;
};

// One second of counters, taken from the processor.
struct PerfSecond
{
    juce::String clockText;  // "%H:%M:%S"
    bool playing = false;
    double worstBlockMs = 0.0, budgetMs = 0.0;
    std::int64_t blocks = 0;
    int smallestBlock = 0;  // 0 when no block came
    std::int64_t misses = 0, rebuilds = 0, clicks = 0;
    double rebuildMaxMs = 0.0, clickPeak = 0.0;
    double gapMaxMs = 0.0, timerMaxMs = 0.0, paintMaxMs = 0.0;
    std::int64_t publishes = 0;
    int numClickRecords = 0;
    std::array<BlockTimingStats::ClickRecord, BlockTimingStats::kMaxClickRecords> clickRecords {};
};

// The second's line (without line end), "  <<<" marking a second worth a look.
juce::String formatPerfTraceLine (const PerfSecond& s);
// The click lines of the second, each ending with "\n"; at most six.
juce::String formatPerfClickLines (const PerfSecond& s);
// "?", "noteOn", "noteOff", "bend", "press", "cc", "other".
const char* previewMessageKindName (int kind);

// The file's header text (lines end with "\n").
juce::String perfTraceHeader (const juce::String& wrapperName, const juce::String& hostDescription,
                              const juce::String& osName, double sampleRate, int declaredBlock);

// Every "\n" as CR LF; an existing CR LF pair and a lone CR stay as they are.
juce::String toCrLf (const juce::String& text);

// Replaces the file's content through a temporary file beside it (up to `attempts` tries,
// `waitMs` apart). False when every try failed.
bool replaceFileViaTemporary (const juce::File& target, const juce::String& content, int attempts = 5, int waitMs = 100);

// Appends text (already CR LF) to the file; false when it cannot be opened.
bool appendToTraceFile (const juce::File& file, const juce::String& text);

// Adds a line, dropping the oldest beyond kMaxPerfTraceLines.
void keepPerfTraceLine (PerfTraceState& s, const juce::String& line);

// Takes the per-second counters of the block statistics (each by one exchange) into `out`,
// and clears the click count and records.
void takePerfSecondCounters (BlockTimingStats& t, double sampleRate, PerfSecond& out);

// ---- overlay and report -------------------------------------------------------------------------

struct PerfFigures
{
    double audioBlock = 0.0, audioSynth = 0.0, audioFx = 0.0, audioEngine = 0.0, audioExpand = 0.0;
    double paintTotal = 0.0;
    std::array<float, 11> paintPhases {};
    double uiTickPeak = 0.0;
    std::int64_t overruns = 0;
    double overrunActivity = 0.0;
    double sampleRate = 0.0;
    int blockSize = 0;  // the last block's, or the declared one when below 1
    int voices = 0, notes = 0;
    int latency = 0, hostedLatency = 0;
    juce::String wrapperName, hostedName;
    int editorW = 0, editorH = 0;
};

// Budget use in per cent of the block's time budget; 0 without a sample rate.
double perfBudgetUse (const PerfFigures& f);
juce::String buildPerfOverlayText (const PerfFigures& f, float fps, const PerfTraceState& s);
// Red at an overrun activity above 0.5 or a budget use above 90, amber above 50, else green.
juce::Colour perfOverlayOutline (double overrunActivity, double budgetUse);
// The panel: 260 s wide, the text's height plus 16 s, its right edge 10 s inside the roll's,
// its bottom 52 s above the roll's bottom, its top never above 44 s.
juce::Rectangle<int> perfOverlayBounds (juce::Rectangle<int> roll, int numLines, float lineHeight, float scale);
juce::String buildPerfReport (const PerfFigures& f, const PerfTraceState& s, const juce::String& tracePath);

// One paint of the overlay: counts the frame and updates the frame rate every 500 ms.
void countOverlayFrame (PerfTraceState& s, double nowMs);

// The 1-pixel bevelled frame around a w x h window.
void paintEditorFrame (juce::Graphics& g, int w, int h);

// "perf-trace.txt" in the per-user application folder.
juce::File getPerfTraceFile();

} // namespace tq
