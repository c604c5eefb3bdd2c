#pragma once

// State of the roll's small shared paint helpers: the overlay scrollbar of the shortcut sheet
// and the paint-time meter.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace tq
{

class RollClock;

// The scrollbar drawn over a scrolling sheet. The mouse handlers set dragging and hovered and
// test the two rectangles; the drawing clamps the offset.
struct OverlayScrollbarState
{
    float offset = 0.0f;
    float maxScroll = 0.0f;
    juce::Rectangle<float> track;
    juce::Rectangle<float> thumb;
    bool dragging = false;
    bool hovered = false;
};

// The two paint figures a processor keeps for its performance trace.
struct PaintTimeFigures
{
    std::atomic<double>* smoothedMs = nullptr;  // decaying peak of one whole paint
    std::atomic<double>* peakMs = nullptr;      // worst paint since the trace last took it
};

// Times one paint from construction to destruction into the figures, when armed.
class PaintTimeMeter
{
public:
    PaintTimeMeter (const RollClock& clock, PaintTimeFigures figures, bool armed);
    ~PaintTimeMeter();

    bool isArmed() const { return armed; }

    // The update of the figures for one elapsed time (also used directly by tests).
    static void record (PaintTimeFigures figures, double elapsedMs);

private:
    const RollClock& clock;
    PaintTimeFigures figures;
    bool armed;
    double startMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (PaintTimeMeter)
};

} // namespace tq
