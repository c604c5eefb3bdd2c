#pragma once

// The EXPRESSION panel's state: the lane shown and its switches, the interaction state the
// mouse handlers keep, and the rectangles each paint records for them; plus the pure layout
// rules of its tab row and buttons.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace tq
{

// The lane the panel shows: 0 Velocity, 1 Pressure, 2 Slide, 3 Pan, 4 the controller lane
// whose id the roll keeps beside it.
// The width of the EXPRESSION label tab at the roll's lower left, at UI scale s.
float expressionLabelTabWidth (float s);

enum ExpressionLaneTab
{
    kExpressionVelocity = 0,
    kExpressionPressure = 1,
    kExpressionSlide = 2,
    kExpressionPan = 3,
    kExpressionController = 4,
};

struct ExpressionPointRef
{
    bool on = false;
    int owner = -1;  // note id, or lane id in the controller lane
    int index = -1;
};

struct ExpressionPointSelection
{
    int owner = -1;
    std::set<int> indices;
    bool has (int ownerId, int index) const { return owner == ownerId && indices.count (index) > 0; }
};

// Which the user chose last, lane points or notes: each look compares both selections with
// what the previous look saw.
struct LaneSelectionOrder
{
    ExpressionPointSelection expr, cc;
    std::size_t noteCount = 0;
    std::uint64_t noteMix = 0;
    bool pointsLast = false;

    // True when the lane points were chosen after the notes (a look where both changed counts
    // for the points).
    bool pointsChosenLast (const ExpressionPointSelection& exprPoints, const ExpressionPointSelection& ccPoints,
                           const std::set<int>& notes);
    // Notes were chosen now, also when they are the ones chosen before.
    void notesChosen() { pointsLast = false; }
};

struct ExpressionBoxSelect
{
    bool on = false;
    juce::Point<float> a, b;
};

struct ExpressionNoteRange
{
    bool on = false;
    int noteId = -1;
    double from = 0.0, to = 0.0;  // fractions of the note
};

struct ExpressionNoteCursor
{
    bool on = false;
    int noteId = -1;
    double at = 0.0;
};

struct ControllerLaneRange
{
    bool on = false;
    double from = 0.0, to = 0.0;  // beats
};

struct ControllerLaneCursor
{
    bool on = false;
    double beat = 0.0;
};

enum class ExpressionButton
{
    simp,
    rec,
    lock,
    snap,
};

// The header buttons of a tab, right to left, with their widths in design pixels: tab 0 has
// REC only; tabs 1 to 3 SNAP, REC, SIMP; the controller tab adds LOCK after SNAP.
std::vector<std::pair<ExpressionButton, float>> expressionHeaderButtons (int tab);

// Where the tab row's pieces sit before scrolling, and its viewport.
struct ExpressionTabRow
{
    float viewportX = 0.0f, viewportWidth = 0.0f;
    float ccWidth = 0.0f;   // every controller tab
    float addTabX = 0.0f;   // the "+" tab, 28 s wide
    float strikeX = -1.0f;  // tab 0 only: "Strike" 52 s, then "Release" 66 s
    float releaseX = -1.0f;
    float contentWidth = 0.0f;
    float maxScroll = 0.0f;

    float builtInX (int i, float s) const { return 90.0f * s * static_cast<float> (i); }
    float controllerX (int n, float s) const { return 360.0f * s + (ccWidth + 4.0f * s) * static_cast<float> (n); }
};

ExpressionTabRow layoutExpressionTabRow (float s, float labelTabWidth, float buttonsLeft, float widestCcLabel,
                                         int laneCount, bool velocityTab);

// The scroll after a tab change: the active span [left, right] brought into view.
float scrollTabIntoView (float scroll, float left, float right, float viewportWidth);

// A controller lane's label: its name, else "Pitch Bend", "Aftertouch" or the controller's name.
juce::String controllerLaneLabel (const CCAutomationLane& lane);

// One point of a lane as drawn: where, the point, and its state.
struct LanePointArgs
{
    juce::Point<float> at;
    const CCPoint* point = nullptr;
    float handleScaleX = 0.0f;  // pixels per unit of hix and hox
    bool hovered = false, selected = false, dragged = false;
    bool controller = false;    // the controller lane's halo, fill and outline
};

struct RollExpressionPanelState
{
    juce::uint32 animLastTime = 0;
    int velocityEditMode = 0;  // 0 Strike, 1 Release
    std::array<bool, 4> recArmed { false, true, true, false };
    std::map<int, bool> ccLaneRecArmed;
    bool lockOn = false;
    bool snapOn = true;
    int ccLearnLaneId = -1;
    std::uint32_t ccLearnCounterSnapshot = 0;
    ExpressionNoteRange exprLaneRange;
    ExpressionNoteCursor exprLaneCursor;
    ControllerLaneRange ccLaneRange;
    ControllerLaneCursor ccLaneCursor;

    // Kept by the mouse handlers.
    bool velocityEditActive = false;
    int velocityEditNoteId = -1;
    ExpressionPointRef exprHoverPoint, exprDragPoint, exprDragSegment;
    ExpressionPointSelection exprPointSelection;
    ExpressionBoxSelect exprBoxSelect;
    ExpressionPointRef ccHoverPoint, ccDragPoint, ccDragSegment;
    ExpressionPointSelection ccPointSelection;
    ExpressionBoxSelect ccBoxSelect;
    LaneSelectionOrder selectionOrder;

    // Recorded by every paint of the shown panel; empty while it is hidden.
    juce::Rectangle<float> tabViewport;
    float tabMaxScroll = 0.0f;
    std::array<juce::Rectangle<float>, 4> tabRects;
    std::vector<juce::Rectangle<float>> ccTabRects;
    juce::Rectangle<float> ccAddTabRect, strikeRect, releaseRect;
    juce::Rectangle<float> simpRect, recRect, lockRect, snapRect;
    juce::Rectangle<float> activeTabRect;
    float headerContentRight = 0.0f;
    // Kept between paints.
    float tabScroll = 0.0f;
    int tabScrollKey = -1;

    // Points of the controller lane the last paint drew (the thinning).
    int ccPointsDrawn = 0;
    // The controller lane's plain dot, drawn once per lane colour and skin.
    struct DotSprite
    {
        juce::Image image;
        Argb colour = 0, ink = 0;
    } dotSprite;

    void clearRecorded()
    {
        tabViewport = {};
        tabMaxScroll = 0.0f;
        tabRects = {};
        ccTabRects.clear();
        ccAddTabRect = strikeRect = releaseRect = simpRect = recRect = lockRect = snapRect = activeTabRect = {};
    }
};

} // namespace tq
