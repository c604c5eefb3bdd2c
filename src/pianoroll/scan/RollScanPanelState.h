#pragma once

// The roll's state for the scan panel (frame, tabs and their controls' rectangles), the
// "Scan Audio" modal's hit rectangles and the native extraction's preview.

#include "analysis/ExtractJob.h"
#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tq
{

using RollRect = juce::Rectangle<float>;

// Recorded by every paint of the "Scan Audio" modal; empty while closed.
struct RollScanModalHits
{
    RollRect modal, waveform, bpmBox, tempoSwitch, newLayer, replaceActive, scan, cancel;
    std::array<RollRect, 3> channels;
    std::array<RollRect, 6> details;
};

// The detail segments of the modal in screen order and the analyser code each one stores.
inline constexpr std::array<int, 6> kScanModalDetailCodes { 4, 0, 1, 2, 3, 5 };

// One drawn row of the LAYERS tab.
struct RollScanLayerRowHits
{
    RollRect row, visible, swatch, opacity, solo, up, down, remove;
};

// Every control the scan panel drew at its last paint; a control not drawn stays empty.
struct RollScanPanelHits
{
    RollRect body, titleBar, clear, ab, fftPill;
    std::array<RollRect, 5> tabs;
    std::array<RollRect, 3> monitor;  // AUDIO, SYNTH, BOTH
    RollRect gainBar, trace;
    std::array<RollScanLayerRowHits, 4> rows;
    // EXTRACT
    RollRect engineNative, engineClassic, straight, bent, keepTuning, analyze, accept, discard;
    // LOOK
    RollRect levelEach, levelWhole, threshold, brightness, graph, curveArea, strip, curveSimple, curveCustom;
    RollRect fineView, visibleRange, expander, reset, lineWidth, noise, ridge;
    std::vector<RollRect> curvePoints, stops;
    // NOTES
    RollRect behind, above, ghost, traceSmoothing, traceQuantize;
    // ALIGN
    RollRect bpm, stretch, offset, anchorSnap, octaveDown, octaveUp, tuneDown, tuneUp, channel;
};

// The panel's drag kinds; the ones below 100 write one value from the pointer's position.
namespace ScanDrag
{
constexpr int none = -1, threshold = 0, brightness = 2, monitorGain = 4, traceSmoothing = 5, traceQuantize = 6,
              lineWidth = 7, noise = 9, opacity = 10, ridge = 11, curvePoint = 100, stop = 200;
}

namespace ScanTab
{
constexpr int layers = 0, look = 1, notes = 2, align = 3, extract = 4;
}

struct RollScanPanelState
{
    juce::Point<float> offset;      // the user's move away from the home position
    bool grab = false;              // the title bar is dragged
    juce::Point<float> grabFrom;    // pointer minus offset when the drag began
    bool settingsHidden = false;    // only the title bar
    bool locked = false;            // left presses pass through
    bool extractTabShown = false;
    bool advancedOpen = false;
    std::array<int, 8> rowLayerIds {};
    int dragMode = ScanDrag::none;
    int dragLayerId = -1;
    RollRect dragRect;  // the control whose width the drag's fraction is taken across
    juce::Point<float> hoverAt { -1.0e6f, -1.0e6f };  // the pointer over the panel, for its hover looks
    int syncedLayerId = -1;         // the active layer at the last sync
    bool activeScanLoading = false; // the active analyser was loading when it became active
    // a colour strip stop pressed: its index, moved beyond 3 px, its layer, the press x
    int stopIndex = -1;
    bool stopMoved = false;
    int stopLayerId = -1;
    float stopPressX = 0.0f;
    RollScanPanelHits hits;
    // the ALIGN tab's inline BPM field
    std::unique_ptr<juce::TextEditor> bpmField;
};

// The native extractor's job, its generation and the preview of its latest result.
struct RollNativeExtraction
{
    std::unique_ptr<ExtractJob> job;  // made at the first Analyze
    std::uint64_t generation = 1;     // raised by every Discard
    std::uint64_t latestJobId = 0;
    bool busy = false;
    ExtractionResultPtr result;
    std::vector<NoteData> notes;
    std::vector<juce::String> warnings;
    juce::String status;
    int notesMode = 0;  // 0 STRAIGHT, 1 STRAIGHT keeping the tuning, 2 BENT
    bool keepTuning = false;
    int engine = 0;  // 0 NATIVE, 1 CLASSIC
    int bendRange = 48;
    int layerId = -1;
    int snapshotRevision = 0;
};

// Builds the preview notes of a result in `mode` against a receiver's bend range (`bendRange`
// semitones; 0 or less count as 1) and the warnings of bends beyond it, then the result's own.
void buildExtractionPreview (const ExtractionResult& result, int mode, int bendRange, std::vector<NoteData>& notes,
                             std::vector<juce::String>& warnings);

// "bar:beat" of a position in beats, one decimal on the beat ("2:2.5").
juce::String formatBarBeat (double beats, int numerator, int denominator);

// "m:ss.s" of a time in seconds; negative counts as 0.
juce::String formatScanTime (double seconds);

} // namespace tq
