#pragma once

// The Free Transform mesh: a rectangle of beats by pitches cut into cells by interior
// vertical ("time") and horizontal ("pitch") slices, with one node per grid crossing and
// optional bezier handles per node. Positions inside and outside the rectangle follow the
// nodes through a bilinear map per cell, or a Coons patch once any node is curved.
//
// Spaces: mesh (beat, pitch doubles; a note number sits at its row's centre), normalised
// (u, v over the unwarped bounds) and screen (roll pixels). The mesh never converts to the
// screen itself: the hit tests take a mapping from mesh to screen.
//
// The same object carries the Free Transform tool's interaction state (WarpToolState).
// Message thread only. No window or framework types here.

#include "model/NoteData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace tq
{

struct MeshPoint
{
    double beat = 0.0, pitch = 0.0;

    MeshPoint operator+ (MeshPoint o) const { return { beat + o.beat, pitch + o.pitch }; }
    MeshPoint operator- (MeshPoint o) const { return { beat - o.beat, pitch - o.pitch }; }
    MeshPoint operator* (double k) const { return { beat * k, pitch * k }; }
    bool operator== (const MeshPoint& o) const { return beat == o.beat && pitch == o.pitch; }
    bool operator!= (const MeshPoint& o) const { return ! (*this == o); }
};

struct ScreenPoint
{
    float x = 0.0f, y = 0.0f;
};

// An axis-aligned rectangle in roll pixels; empty when its width or height is not positive.
struct WarpRect
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

    bool isEmpty() const { return ! (w > 0.0f && h > 0.0f); }
    bool contains (float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

using MeshToScreen = std::function<ScreenPoint (double beat, double pitch)>;

// Handle directions: the numbering of the hit test, getHandleEnd and the tool.
enum WarpHandleDir : int { warpRight = 0, warpLeft = 1, warpUp = 2, warpDown = 3 };

struct WarpNodeHandles
{
    bool curved = false;                 // false: every edge at the node uses the default third
    MeshPoint right, left, up, down;     // control-point offsets from the node
    bool brokenLeftRight = false;
    bool brokenUpDown = false;

    MeshPoint& at (int dir);
    const MeshPoint& at (int dir) const;
};

struct WarpMeshStep
{
    std::vector<double> timeSlices, pitchSlices;
    std::vector<MeshPoint> nodes;
    std::vector<WarpNodeHandles> nodeHandles;
    int curveMode = 0;
};

struct WarpMeshHit
{
    int handle = -1;
    int nodeCol = -1, nodeRow = -1;
    int timeLine = -1, pitchLine = -1;
    bool rotate = false;
    bool inside = false;
    int cornerCol = -1, cornerRow = -1;
};

enum class WarpDragMode : int { None = 0, Node, TimeLine, PitchLine, Rotate, MoveAll, Handle };

// The tool's interaction state beside the mesh. reset() restores the fields marked (r).
struct WarpToolState
{
    bool snapTime = true, snapPitch = true;
    WarpDragMode dragMode = WarpDragMode::None;       // (r)
    int pressedCol = -1, pressedRow = -1;              // (r)
    int pressedHandle = -1;
    WarpNodeHandles handlesAtPress;
    bool handleDirPending = false, straightenOnClick = false;
    bool altAtPress = false, shiftAtPress = false;
    int hoverHandle = -1;
    int mirrorAxis = -1;                               // (r) -1 undecided, 0 sideways, 1 up/down
    int mirrorCol = -1, mirrorRow = -1;                // (r)
    ScreenPoint pressPos;
    std::vector<MeshPoint> nodesAtPress;
    ScreenPoint rotateCentre;
    double rotateStartAngle = 0.0;
    double rotateAngleDeg = 0.0;                       // (r)
    int hoverNodeCol = -1, hoverNodeRow = -1;          // (r)
    int hoverTimeLine = -1, hoverPitchLine = -1;       // (r)
    bool hoverRotate = false, hoverInside = false;     // (r)
    bool slicePreview = false;                         // (r)
    double slicePreviewPos = 0.0;
    bool slicePreviewVertical = true;
    bool crossPreview = false;                         // (r)
    double crossPreviewU = 0.5, crossPreviewV = 0.5;
    // written by the overlay each paint (r)
    WarpRect toolbarRect, movePointsRect, refitRect, snapTimeRect, snapPitchRect, applyRect, cancelRect,
        tipRect, tipCloseRect;
};

class WarpMesh
{
public:
    static constexpr int kMaxUndoSteps = 64;

    bool active = false;
    double beatStart = 0.0, beatEnd = 1.0;
    double pitchLow = 59.5, pitchHigh = 60.5;
    std::vector<double> timeSlices, pitchSlices;
    std::vector<MeshPoint> nodes;                 // index col + row x (T + 2)
    std::vector<WarpNodeHandles> nodeHandles;
    int selectedNodeCol = -1, selectedNodeRow = -1;
    int curveMode = 0;                            // 0 move points, 1 refit; survives reset
    std::vector<WarpMeshStep> undoSteps, redoSteps;
    std::map<int, NoteData> savedNotes;
    std::map<int, std::set<int>> selectedPoints;
    WarpToolState tool;

    // ---- model
    void reset();
    int columns() const { return static_cast<int> (timeSlices.size()) + 2; }
    int rows() const { return static_cast<int> (pitchSlices.size()) + 2; }
    bool isValidNode (int col, int row) const;
    int nodeIndex (int col, int row) const { return col + row * columns(); }
    MeshPoint& node (int col, int row) { return nodes[static_cast<size_t> (nodeIndex (col, row))]; }
    const MeshPoint& node (int col, int row) const { return nodes[static_cast<size_t> (nodeIndex (col, row))]; }
    double columnBoundary (int col) const;
    double rowBoundary (int row) const;
    double beatSpan() const;
    double pitchSpan() const;
    // Sizes the nodes and records for the current slices and places every node at the
    // linear image of its grid point, all records uncurved.
    void layOutUndeformed();
    WarpNodeHandles& getNodeHandles (int col, int row);
    const WarpNodeHandles& getNodeHandles (int col, int row) const;
    MeshPoint edgePoint (int col, int row, bool horizontal, double t) const;
    // The four bezier points of an edge (default thirds for uncurved ends).
    void edgeControls (int col, int row, bool horizontal, MeshPoint out[4]) const;
    // The patches: one per cell, numbered column + row x (columns - 1). A point's patch reads
    // only the cell's four corner nodes and their handle records; points outside the bounds
    // fall into the border cells.
    int cellCount() const { return (columns() - 1) * (rows() - 1); }
    int cellIndex (double u, double v) const;
    MeshPoint warpPoint (double u, double v) const;
    // The same with anyCurved() asked once by the caller, for many points of one mesh.
    MeshPoint warpPoint (double u, double v, bool curved) const;
    bool unwarpPoint (double beat, double pitch, double& u, double& v) const;
    // (beat, pitch) to normalised over the unwarped bounds.
    double toU (double beat) const { return (beat - beatStart) / beatSpan(); }
    double toV (double pitch) const { return (pitch - pitchLow) / pitchSpan(); }
    void addSlice (bool isTime, double position);
    void removeSlice (bool isTime, int index);
    void rebuild (const std::vector<double>& newTimeSlices, const std::vector<double>& newPitchSlices);
    MeshPoint getHandleEnd (int col, int row, int dir) const;
    bool anyCurved() const;

    // ---- history
    WarpMeshStep makeStep() const;
    bool equalsStep (const WarpMeshStep& step) const;
    void pushUndoStep();
    void applyStep (const WarpMeshStep& step);

    // ---- hit testing (screen pixels)
    WarpMeshHit hitTest (const MeshToScreen& toScreen, float x, float y) const;
    void hitTestBorders (const MeshToScreen& toScreen, float x, float y, WarpMeshHit& hit) const;
    float edgeDistance (const MeshToScreen& toScreen, int col, int row, bool horizontal, ScreenPoint p) const;
    // The mesh outline on the screen, as a closed polyline (24 chords per curved border edge).
    std::vector<ScreenPoint> outlinePolygon (const MeshToScreen& toScreen) const;

    // ---- notes (WarpNote.cpp)
    // The saved note warped through the mesh; indexMap gets old to new pitch-point indices and
    // `cellsRead`, when given, one flag per cell (cellIndex) set where the warp read the mesh.
    NoteData warpNote (const NoteData& savedNote, std::map<int, int>& indexMap,
                       std::vector<std::uint8_t>* cellsRead = nullptr) const;
};

// Keeps the history lists' own edits in one place.
struct WarpMeshHistory
{
    static void popBack (std::vector<WarpMeshStep>& list) { if (! list.empty()) list.pop_back(); }
    static void clear (std::vector<WarpMeshStep>& list) { list.clear(); }
};

float distanceToSegment (ScreenPoint p, ScreenPoint a, ScreenPoint b);

// Keep mask over warped samples: first, last and forced kept, then a vertical-error split
// until every sample lies within the tolerance of the straight line between kept ones.
void selectRefitSamples (const std::vector<double>& xs, const std::vector<double>& ys,
                         const std::vector<bool>& forced, double tolerance, std::vector<bool>& keep);

bool containsPointIndex (const std::set<int>* set, int index);

// Time warping of one note's attached curves, built once per note by warpNote.
struct NoteWarpContext
{
    const std::set<int>* selection = nullptr;
    const NoteData* saved = nullptr;
    double oldLength = 1.0;
    double newStart = 0.0, newLength = 1.0;
    double shift = 0.0;       // added to every warped beat (a note pushed before beat 0)
    const WarpMesh* mesh = nullptr;
    double basePitch = 60.0;
    bool reversed = false;
    bool curved = false;      // the mesh's anyCurved(), asked once
    std::vector<std::uint8_t>* cellsRead = nullptr;  // flags the cells each warped point reads

    double warpTime (double t) const;
    void warpExpressionCurve (CCPointList& points, bool edited) const;
};

} // namespace tq
