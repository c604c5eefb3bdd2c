#pragma once

// The pitch trace over a scan layer: a line drawn over the spectrogram that the scan's
// extractor turns into glowing preview notes, merged into one note at the release. Fills the
// roll's trace seam, the spectrogram trace press, the brush press's trace branch, the trace
// drag and the trace preview's paint slot.

#include "pianoroll/seams/RollTraceExtractor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class PianoRollEditor;
struct RollPointer;
enum class RollDragResult;

class RollTraceTool : public RollTraceSeam
{
public:
    explicit RollTraceTool (PianoRollEditor& roll);

    void install();
    void setExtractor (RollTraceExtractor* e) { extractor = e; }

    // (frame position, pitch) of a roll point, on the pinned snapshot or else the current one.
    StrokePoint pointToBeatAndPitch (juce::Point<float> at) const;
    bool isInActiveScanRange (juce::Point<float> at) const;
    // Starts a trace when trace mode is on, Ctrl is up and the point lies over the layer.
    bool start (juce::Point<float> at, juce::ModifierKeys mods);
    RollDragResult drag (const RollPointer& p);
    void paintPreview (juce::Graphics& g);

    bool isTracing() const override { return active; }
    const void* snapshotAtStart() const override { return pinned.get(); }
    const void* currentSnapshot() const override;
    std::vector<RollTracedNote> previewNotes() const override { return preview; }
    void endTrace() override;
    NoteData toNoteData (const RollTracedNote& merged) const override;

    bool traceMode = false;  // the scan panel's trace switch
    bool active = false;
    std::shared_ptr<const void> pinned;
    StrokePoints points;
    std::vector<RollTracedNote> preview;
    float pulsePhase = 0.0f;

private:
    void abandon();

    PianoRollEditor& roll;
    RollTraceExtractor* extractor = nullptr;
};

} // namespace tq
