#pragma once

// What the release handler keeps between gestures, the repeat span's handles and drag, and
// the chain's step results. The press and drag handlers arm the gestures in their own records;
// the release reads and clears them.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tq
{

// What a release step did: next runs the following step, end jumps to the end of the
// release (group sync, audition release), stop returns at once.
enum class RollReleaseResult
{
    next,
    end,
    stop
};

// The repeat span's handles (laid out by its paint phase; empty when not drawn) and drag.
struct RollRepeatSpanState
{
    juce::Rectangle<float> duplicateBounds, startBounds, endBounds;
    int hover = 0;   // 0 none, 1 start, 2 end, 3 duplicate
    int drag = 0;    // the handle being dragged, same values
    int copies = 0;  // chosen by the duplicate drag: > 0 after the span, < 0 before it
    float pressX = 0.0f;
};

struct RollReleaseState
{
    // the focused note at the last release whose press was on a note, and at the last one
    // that ended a drag with an edit mode set
    int lastPressedNoteId = -1;
    int lastDraggedNoteId = -1;
    // the sequence revision the group shape sync saw last
    std::int64_t groupSyncRevision = -1;
    // a held press on a note that selects its pitch points (millisecond counter)
    int longPressNoteId = -1;
    juce::uint32 longPressMs = 0;
    // a marquee that scrolled the view asks the release to put it back
    bool restoreViewAfterMarquee = false;
    // the marquee's press asked for pitch points instead of notes
    bool marqueeSelectsPoints = false;
    // the scan panel's trace smoothing and quantize (0..1)
    float traceSmoothing = 0.09f, traceQuantize = 0.22f;
    // a Stamp press waiting for its release: the press beat and pitch; the chord length when none
    // is dragged
    bool stampPlacementPending = false;
    double stampPressBeat = 0.0;
    int stampPressPitch = 60;
    double stampChordLength = 4.0;
    float savedViewStartBeat = 0.0f, savedScrollRows = 0.0f;
    RollRepeatSpanState repeatSpan;
};

// Settings modal sliders and panels the roll draws itself: flags the presses set and the
// rectangles their paint stores (empty: not drawn, the slider ignores the drag).
struct RollPanelSliderState
{
    // theme design modal
    bool designMoving = false;
    juce::Point<float> designGrab, designPosition;
    int designSlider = -1;  // RollDesignSlider
    juce::Rectangle<float> designSliderRect;
    bool gridOpacityChanged = false;
    bool settingsSliderChanged = false;
    // MPE expression defaults (0 pressure, 1 slide, 2 pan), camera (0 smoothing, 1 shake)
    int mpeDefaultsSlider = -1;
    int cameraSlider = -1;
    juce::Rectangle<float> sliderRect;
    // recording modal simplify sliders (0 pitch, 1 expression)
    int recordSimplifySlider = -1;
    juce::Rectangle<float> recordSimplifyRect;
    bool recordModalMoving = false;
    juce::Point<float> recordModalGrab, recordModalPosition;
    // brush panel
    bool brushPanelMoving = false, brushSimplifyDrag = false;
    juce::Point<float> brushPanelLast, brushPanelPosition;
    juce::Rectangle<float> brushSimplifyRect;
};

// The theme design modal's sliders.
enum class RollDesignSlider
{
    gridOpacity = 0,
    shadingDepth,
    gridTone,
    noteThickness,
    pointSize,
    playheadOpacity,
    playheadSize,
    // the colour bars of the selected swatch and the custom playhead's size and anchor
    hue,
    saturation,
    brightness,
    playheadImageSize,
    playheadImageAnchor
};

// The value a design slider takes at fraction u (0..1) of its track; shading depth snaps to 1
// within 0.04 and grid tone to 0 within 0.05.
float designSliderValue (RollDesignSlider slider, float u);

// The fraction of a slider's track under x, 0..1 (a track narrower than 1 counts as 1).
float sliderFraction (const juce::Rectangle<float>& track, float x);

} // namespace tq
