#pragma once

// What the presses around the canvas leave for the drag and release handlers: the ruler, loop
// and cue markers, the keyboard column, the shortcut sheet's scrollbar, the image panel's
// sliders and the expression and controller lanes; plus the pure rules those presses use.

#include "model/NoteData.h"
#include "pianoroll/paint/RollPaintState.h"
#include "processor/trigger/TriggerRecords.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

struct RollRulerPressState
{
    // the loop flag or end marker pressed: the release tells a click from a drag
    struct LoopMarkerPress
    {
        bool active = false;
        bool pressedFlag = false;
        bool loopOffAtPress = false;
        float pressX = 0.0f;
    } loopMarker;
    bool loopStartDrag = false;
    bool pendingLoopToggle = false;  // right press on a marker with Pencil or Point

    // the range being pulled on the ruler (its span is `ruler.rangeOn/rangeStart/rangeEnd`)
    bool rangeDragActive = false;
    double rangeAnchor = 0.0;
    bool rangeDoubleClick = false;
    bool keepPreviousRange = false;
    bool previousRangeOn = false;
    double previousRangeStart = 0.0, previousRangeEnd = 0.0;

    // the ruler cursor is scrubbed (`ruler.pasteDragging` draws it)
    bool cueDragActive = false;
    int cueDragKind = -1;  // 0 start, 1 end, 2 loop-back

    bool keyboardResize = false;
    // the ruler's sound toggle, stored by the drawing that shows it (empty: not shown)
    juce::Rectangle<float> soundToggleRect;
};

// The marker of a trigger cue a ruler press can grab.
enum class CueMarker
{
    start = 0,
    end = 1,
    loopBack = 2,
};

// Moves the cue's marker to the beat: the start never below 0, the end at least one beat after
// the start, the loop-back at least a quarter beat after it. The length follows the end.
void moveCueMarker (TriggerCue& cue, CueMarker marker, double beat);

// The cue marker within `reach` pixels of x (the nearest), given the marker positions; -1 none.
int nearestCueMarker (float x, float startX, float endX, float loopBackX, bool hasLoopBack, float reach);

struct RollLanePressState
{
    double copiedCcValue = -1.0;          // -1: nothing copied
    double copiedExpressionValue = -1.0;

    // a drag of several selected points: the grabbed one and every point's (t, v) at the press
    struct GroupDrag
    {
        bool active = false;
        int owner = -1, index = -1;  // lane id or note id
        double grabbedT = 0.0, grabbedV = 0.0;
        std::vector<std::pair<double, double>> snapshot;
    } ccGroup, exprGroup;
    struct HandleDrag
    {
        bool active = false;
        int owner = -1, index = -1;  // lane id or note id
        bool inHandle = false;
        bool createHandles = false;
        bool altAtPress = false;
        juce::Point<float> pressAt;
    } ccHandle, exprHandle;
    int exprSegmentTab = -1;

    // expression group: the points added to the other selected notes
    std::vector<std::pair<int, int>> exprGroupPoints;
    // a stroke painting a curve, started by a press on its empty space: where it last wrote
    struct PaintStroke
    {
        bool active = false;
        double lastT = 0.0;  // fraction of the note
        float lastX = 0.0f;
    } exprPaint;
    bool velocityChanged = false;
};

struct RollChromePressState
{
    RollRulerPressState ruler;
    RollLanePressState lanes;
    float shortcutScrollGrab = 0.0f;  // the scrollbar thumb's grab offset
    int imageSlider = -1;             // 0 Opacity .. 4 Scale H being dragged
};

// Sets what a slider of the image panel (0 Opacity, 1 Position X, 2 Position Y, 3 Scale W,
// 4 Scale H) controls to the fraction n of its width (clamped 0..1); locked scales move together.
void applyImageOverlaySlider (RollOverlayPicture& picture, int slider, float n, int timelineBeats);

// Of two handle tips near a press: the score of a tip at `tip` of the point at `point` (higher
// wins): 3 x cos(angle at the tip between point and press) - distance(press, tip); the cosine
// counts as 0 when either distance is 0.5 or less.
double handleTipScore (juce::Point<float> point, juce::Point<float> tip, juce::Point<float> press);

// A new lane value snapped to the step for the lane's height: 0.25 under 180 pixels, 0.1 from
// 180, 0.05 from 300; clamped to 0..1.
double snapExpressionValue (double v, float laneHeight);

} // namespace tq
