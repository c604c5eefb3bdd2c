#pragma once

// The release chain of the roll: one object per release, a function per named step. The
// steps live in RollReleaseChain.cpp (order, beginning and end, note-area clicks),
// RollReleaseCommits.cpp (note, pitch-point and selection commits) and RollReleaseTools.cpp
// (lanes, panels and tools).

#include "pianoroll/core/PianoRollEditor.h"

#include <initializer_list>

namespace tq
{

class RollRelease
{
public:
    RollRelease (PianoRollEditor& roll, const RollPointer& pointer);

    // Runs the chain; the end of the release follows unless a step stopped it.
    void run();

    // One named step of the chain.
    struct Step
    {
        const char* name;
        RollReleaseResult (RollRelease::*run)();
    };

    // chain steps (RollReleaseChain.cpp)
    RollReleaseResult scrub();
    RollReleaseResult holdEraseStroke();
    RollReleaseResult modalSliders();
    RollReleaseResult freeTransform();
    RollReleaseResult repeatSpan();
    RollReleaseResult detune();
    RollReleaseResult layerShift();
    RollReleaseResult shortcutScrollbar();
    RollReleaseResult segmentClick();
    RollReleaseResult navigationBar();
    RollReleaseResult scanTrace();
    RollReleaseResult linkDrop();
    RollReleaseResult exportModal();
    RollReleaseResult rememberNotes();
    RollReleaseResult lfoEdits();  // RollLfoRelease.cpp
    // A click on a lane or expression point's existing handle resets it (RollLfoRelease.cpp).
    void resetClickedLaneHandle();
    RollReleaseResult keyColumnAndPanel();
    RollReleaseResult sound();
    RollReleaseResult panelsAndTools();
    RollReleaseResult toolCursor();
    RollReleaseResult brushStroke();
    RollReleaseResult lanes();
    RollReleaseResult selectionMove();
    RollReleaseResult selectionBoxes();
    RollReleaseResult rightPressAndClicks();

    // note-area clicks (RollReleaseCommits.cpp)
    void pendingPointClick();
    bool marqueeEnd();  // true: the release ends here (the view was unchanged)
    void endHandleClick();
    void segmentPress();
    void rulerRelease();
    void handleClick();
    void noteDragEnd();
    void resizeEnd();
    void pointDragEnd();
    void clearNoteGestures();
    void longPressEnd();
    void selectionMoveEnd();
    bool rightPressDecision();  // true: the release is decided (a delete or a menu)

    // tools (RollReleaseTools.cpp)
    void traceCommit();
    void soundRelease();
    void loopMarkerRelease();
    bool cutLine();

    PianoRollEditor& roll;
    const RollPointer& p;
    const float x, y;
    const bool shift, ctrl, alt;
    bool pointAdded = false, segmentClicked = false;
};

// Every pitch point of the cached notes (ghosts left out) inside the box, bounds included,
// joins the point selection.
void selectPointsInBox (PianoRollEditor& roll, juce::Rectangle<float> box);
// The slider values the drags changed are saved: the grid opacity for the theme, the settings.
void saveChangedSliderSettings (PianoRollEditor& roll);

// The trace's sketch notes merged into one (sorted by start; times rebased on the first).
RollTracedNote mergeTracedNotes (std::vector<RollTracedNote> notes);
// Inner points kept where they leave the straight line between their kept neighbours by more
// than the tolerance (first and last always kept).
PitchPointList smoothTracedPoints (const PitchPointList& points, double tolerance);

} // namespace tq
