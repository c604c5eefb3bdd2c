/*
 * Holds a grid of nodes in beats and pitch that bends a rectangle of the roll, and maps between it
 * and the flat u, v square of 0..1. Slices are the inner grid lines in that square, so n slices
 * make n + 2 lines with the borders. Straight or Bezier edges join the nodes; warpPoint blends
 * them into a surface and unwarpPoint searches that surface for the way back. Slices, nodes and
 * handles describe one grid and have to change together, which rebuild and applyStep do. Hit
 * testing works in screen pixels through a conversion the caller passes in.
 */
#include "pianoroll/tools/WarpMesh.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

MeshPoint lerp (MeshPoint a, MeshPoint b, double t) { return a + (b - a) * t; }

// The four weights add up to 1; t = 0 gives c[0] and t = 1 gives c[3], so edges meet their nodes
// exactly.
MeshPoint cubic (const MeshPoint c[4], double t)
{
    const double s = 1.0 - t;
    return c[0] * (s * s * s) + c[1] * (3.0 * s * s * t) + c[2] * (3.0 * s * t * t) + c[3] * (t * t * t);
}

double boundaryOf (const std::vector<double>& slices, int index)
{
    if (index <= 0)
        return 0.0;
    if (index > static_cast<int> (slices.size()))
        return 1.0;
    return slices[static_cast<size_t> (index - 1)];
}

// Number of leading slices strictly below the value.
int cellOf (const std::vector<double>& slices, double value)
{
    // Needs an ascending list. A value on a slice belongs to the cell before it: with slices 0.25
    // and 0.6, 0.25 gives cell 0, 0.3 cell 1 and 0.9 cell 2.
    int i = 0;
    while (i < static_cast<int> (slices.size()) && value > slices[static_cast<size_t> (i)])
        ++i;
    return i;
}

float screenDistance (ScreenPoint a, ScreenPoint b) { return std::hypot (a.x - b.x, a.y - b.y); }

// Even-odd test: counts the edges crossed by a ray towards larger x, and an odd count means
// inside. An empty polygon skips the loop and returns false.
bool polygonContains (const std::vector<ScreenPoint>& poly, float x, float y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        const auto& a = poly[i];
        const auto& b = poly[j];
        // The first comparison also guards the division, as an edge with equal y at both ends
        // fails it.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = ! in;
    }
    return in;
}

// One shared default record, so the const lookup can return a reference even for a node outside
// the grid.
const WarpNodeHandles& restRecord()
{
    static const WarpNodeHandles none;
    return none;
}

} // namespace

MeshPoint& WarpNodeHandles::at (int dir)
{
    switch (dir)
    {
        case warpLeft: return left;
        case warpUp: return up;
        case warpDown: return down;
        // Any number other than left, up and down lands on the right handle.
        default: return right;
    }
}

const MeshPoint& WarpNodeHandles::at (int dir) const
{
    // The other overload picks a member and writes nothing, so the cast leaves the record
    // unchanged.
    return const_cast<WarpNodeHandles*> (this)->at (dir);
}

// ---- model -------------------------------------------------------------------------------------

void WarpMesh::reset()
{
    // The beat and pitch range and curveMode keep their values; slices, nodes, selection and both
    // histories go.
    active = false;
    timeSlices.clear();
    pitchSlices.clear();
    nodes.clear();
    nodeHandles.clear();
    savedNotes.clear();
    selectedPoints.clear();
    undoSteps.clear();
    redoSteps.clear();
    // In the selection and hover fields, -1 stands for none.
    selectedNodeCol = selectedNodeRow = -1;
    auto& t = tool;
    t.dragMode = WarpDragMode::None;
    t.pressedCol = t.pressedRow = -1;
    t.mirrorAxis = t.mirrorCol = t.mirrorRow = -1;
    t.rotateAngleDeg = 0.0;
    t.hoverNodeCol = t.hoverNodeRow = t.hoverTimeLine = t.hoverPitchLine = -1;
    t.hoverRotate = t.hoverInside = false;
    t.slicePreview = t.crossPreview = false;
    t.toolbarRect = t.movePointsRect = t.refitRect = t.snapTimeRect = t.snapPitchRect = {};
    t.applyRect = t.cancelRect = t.tipRect = t.tipCloseRect = {};
}

bool WarpMesh::isValidNode (int col, int row) const
{
    // The list size is checked as well because after a reset the nodes are gone while the column
    // and row counts still include the borders.
    return col >= 0 && row >= 0 && col < columns() && row < rows()
           && nodeIndex (col, row) < static_cast<int> (nodes.size());
}

double WarpMesh::columnBoundary (int col) const { return boundaryOf (timeSlices, col); }
double WarpMesh::rowBoundary (int row) const { return boundaryOf (pitchSlices, row); }
// An empty or reversed range counts as 1e-6, which keeps the span positive.
double WarpMesh::beatSpan() const { return std::max (beatEnd - beatStart, 1.0e-6); }
double WarpMesh::pitchSpan() const { return std::max (pitchHigh - pitchLow, 1.0e-6); }

// Puts each node where its lines cross in the flat grid and drops all handles. With beats 4 to 8,
// a slice at 0.25 lands on beat 5.
void WarpMesh::layOutUndeformed()
{
    const int cols = columns(), rowCount = rows();
    nodes.assign (static_cast<size_t> (cols * rowCount), {});
    nodeHandles.assign (nodes.size(), {});
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < cols; ++c)
            node (c, r) = { beatStart + columnBoundary (c) * beatSpan(), pitchLow + rowBoundary (r) * pitchSpan() };
}

WarpNodeHandles& WarpMesh::getNodeHandles (int col, int row)
{
    const int i = nodeIndex (col, row);
    // The column needs its own check: in a grid of 3 columns, column 3 of row 0 would otherwise
    // reach the first node of row 1. A row too high is caught by the list size.
    if (col < 0 || row < 0 || col >= columns() || i < 0 || i >= static_cast<int> (nodeHandles.size()))
    {
        // Writes through an index outside the lists land in a scratch record that is reset.
        static WarpNodeHandles scratch;
        scratch = {};
        return scratch;
    }
    return nodeHandles[static_cast<size_t> (i)];
}

const WarpNodeHandles& WarpMesh::getNodeHandles (int col, int row) const
{
    const int i = nodeIndex (col, row);
    if (col < 0 || row < 0 || col >= columns() || i < 0 || i >= static_cast<int> (nodeHandles.size()))
        return restRecord();
    return nodeHandles[static_cast<size_t> (i)];
}

bool WarpMesh::anyCurved() const
{
    return std::any_of (nodeHandles.begin(), nodeHandles.end(), [] (const auto& h) { return h.curved; });
}

// Gives the four Bezier points of the edge from a node to its right or upper neighbour. A curved
// end uses its own handle, a straight end a third of the chord; with both ends straight, beats 0
// and 3 get controls at 1 and 2, so the point moves evenly with t. A missing far node collapses
// the edge to its start.
void WarpMesh::edgeControls (int col, int row, bool horizontal, MeshPoint out[4]) const
{
    const int c1 = horizontal ? col + 1 : col, r1 = horizontal ? row : row + 1;
    const MeshPoint p0 = isValidNode (col, row) ? node (col, row) : MeshPoint {};
    const MeshPoint p3 = isValidNode (c1, r1) ? node (c1, r1) : p0;
    const MeshPoint d = (p3 - p0) * (1.0 / 3.0);
    const auto& h0 = getNodeHandles (col, row);
    const auto& h3 = getNodeHandles (c1, r1);
    out[0] = p0;
    out[1] = h0.curved ? p0 + (horizontal ? h0.right : h0.up) : p0 + d;
    out[2] = h3.curved ? p3 + (horizontal ? h3.left : h3.down) : p3 - d;
    out[3] = p3;
}

MeshPoint WarpMesh::edgePoint (int col, int row, bool horizontal, double t) const
{
    MeshPoint c[4];
    edgeControls (col, row, horizontal, c);
    return cubic (c, t);
}

// Cells are numbered row by row, one fewer per row than there are columns: with 4 columns, cell 1
// of row 2 is 1 + 2 * 3 = 7.
int WarpMesh::cellIndex (double u, double v) const
{
    return cellOf (timeSlices, u) + cellOf (pitchSlices, v) * (columns() - 1);
}

MeshPoint WarpMesh::warpPoint (double u, double v) const
{
    // Scans all handles on each call; a caller mapping many points can work out the flag once and
    // use the other overload.
    return warpPoint (u, v, anyCurved());
}

MeshPoint WarpMesh::warpPoint (double u, double v, bool curved) const
{
    // Without nodes the mapping is the plain scaling to the beat and pitch range.
    if (nodes.empty())
        return { beatStart + u * beatSpan(), pitchLow + v * pitchSpan() };

    const int i = cellOf (timeSlices, u), j = cellOf (pitchSlices, v);
    const double uLo = columnBoundary (i), uHi = columnBoundary (i + 1);
    const double vLo = rowBoundary (j), vHi = rowBoundary (j + 1);
    // Position within the cell: u = 0.5 between lines at 0.25 and 0.75 gives 0.5. Outside the
    // square s and t leave 0..1 and the surface extends past its border, which the search in
    // unwarpPoint relies on. The floor guards against coinciding lines.
    const double s = (u - uLo) / std::max (uHi - uLo, 1.0e-9);
    const double t = (v - vLo) / std::max (vHi - vLo, 1.0e-9);

    const MeshPoint b = node (i, j) * ((1 - s) * (1 - t)) + node (i + 1, j) * (s * (1 - t))
                        + node (i, j + 1) * ((1 - s) * t) + node (i + 1, j + 1) * (s * t);
    if (! curved)
        return b;
    // A Coons patch: the blend of the lower and upper edges plus the blend of the left and right
    // ones counts the corners twice, so the bilinear point is taken off once. At s = 0 this leaves
    // exactly the left edge, hence neighbouring cells join without a gap.
    return edgePoint (i, j, true, s) * (1 - t) + edgePoint (i, j + 1, true, s) * t + edgePoint (i, j, false, t) * (1 - s)
           + edgePoint (i + 1, j, false, t) * s - b;
}

// Runs Newton's method from the centre of each cell and keeps the closest result, since a folded
// mesh can cover one point with several cells. When it returns false with nodes present, uOut and
// vOut are left untouched.
bool WarpMesh::unwarpPoint (double beat, double pitch, double& uOut, double& vOut) const
{
    if (nodes.empty())
    {
        uOut = toU (beat);
        vOut = toV (pitch);
        return true;
    }

    bool found = false;
    double bestError = 1.0e300;
    constexpr double h = 1.0e-4;
    for (int j = 0; j < rows() - 1; ++j)
        for (int i = 0; i < columns() - 1; ++i)
        {
            const double uLo = columnBoundary (i), uHi = columnBoundary (i + 1);
            const double vLo = rowBoundary (j), vHi = rowBoundary (j + 1);
            double u = 0.5 * (uLo + uHi), v = 0.5 * (vLo + vHi);
            for (int step = 0; step < 12; ++step)
            {
                const auto f = warpPoint (u, v);
                const auto fu = warpPoint (u + h, v);
                const auto fv = warpPoint (u, v + h);
                // Slopes of the surface by forward differences: a and b are beat along u and v, c
                // and d pitch along u and v.
                const double a = (fu.beat - f.beat) / h, b = (fv.beat - f.beat) / h;
                const double c = (fu.pitch - f.pitch) / h, d = (fv.pitch - f.pitch) / h;
                const double det = a * d - c * b;
                // Where the surface is flattened the slopes cannot be inverted; the search stops
                // and the position reached so far goes on to the checks below.
                if (std::abs (det) < 1.0e-12)
                    break;
                const double eb = f.beat - beat, ep = f.pitch - pitch;
                // Subtracts the inverted slope matrix times the remaining error in beat and pitch.
                u -= (d * eb - b * ep) / det;
                v -= (-c * eb + a * ep) / det;
            }
            // The steps may wander into another cell, so the result counts only near the cell it
            // started from. Written as a negated test, it also rejects NaN.
            if (! (u >= uLo - 0.001 && u <= uHi + 0.001 && v >= vLo - 0.001 && v <= vHi + 0.001))
                continue;
            const auto w = warpPoint (u, v);
            const double error = std::abs (w.pitch - pitch) + std::abs (w.beat - beat);
            if (error < bestError)
            {
                bestError = error;
                uOut = u;
                vOut = v;
                found = true;
            }
        }
    return found;
}

void WarpMesh::addSlice (bool isTime, double position)
{
    // Keeps new lines off the borders: 0.995 becomes 0.98. The check below then refuses a line
    // within 0.01 of one of the same kind.
    position = std::clamp (position, 0.02, 0.98);
    const auto& same = isTime ? timeSlices : pitchSlices;
    if (std::any_of (same.begin(), same.end(), [position] (double s) { return std::abs (s - position) < 0.01; }))
        return;
    // Works on copies, because rebuild samples the old shape through the member lists.
    auto t = timeSlices, p = pitchSlices;
    (isTime ? t : p).push_back (position);
    std::sort (t.begin(), t.end());
    std::sort (p.begin(), p.end());
    rebuild (t, p);
}

void WarpMesh::removeSlice (bool isTime, int index)
{
    const auto& same = isTime ? timeSlices : pitchSlices;
    if (index < 0 || index >= static_cast<int> (same.size()))
        return;
    auto t = timeSlices, p = pitchSlices;
    auto& list = isTime ? t : p;
    list.erase (list.begin() + index);
    rebuild (t, p);
}

// Moves the mesh onto new slice lists while keeping its shape as far as the new lines allow.
// Everything is computed from the old members, which are replaced at the end. After a removal all
// remaining lines match old ones, so nothing is split and the surviving handles keep their
// lengths.
void WarpMesh::rebuild (const std::vector<double>& newTime, const std::vector<double>& newPitch)
{
    const int newCols = static_cast<int> (newTime.size()) + 2, newRows = static_cast<int> (newPitch.size()) + 2;
    // Finds the old line at the same position, borders included, or -1 for a new line.
    const auto match = [] (const std::vector<double>& oldSlices, double b)
    {
        for (int k = 0; k < static_cast<int> (oldSlices.size()) + 2; ++k)
            if (std::abs (boundaryOf (oldSlices, k) - b) <= 1.0e-9)
                return k;
        return -1;
    };
    std::vector<int> colMatch (static_cast<size_t> (newCols)), rowMatch (static_cast<size_t> (newRows));
    for (int c = 0; c < newCols; ++c)
        colMatch[static_cast<size_t> (c)] = match (timeSlices, boundaryOf (newTime, c));
    for (int r = 0; r < newRows; ++r)
        rowMatch[static_cast<size_t> (r)] = match (pitchSlices, boundaryOf (newPitch, r));

    std::vector<MeshPoint> newNodes (static_cast<size_t> (newCols * newRows));
    std::vector<WarpNodeHandles> newHandles (newNodes.size());
    const auto at = [newCols] (int c, int r) { return static_cast<size_t> (c + r * newCols); };
    for (int r = 0; r < newRows; ++r)
        for (int c = 0; c < newCols; ++c)
        {
            // Sampling the old surface puts nodes of a new line on the bent shape, not on the flat
            // grid.
            newNodes[at (c, r)] = warpPoint (boundaryOf (newTime, c), boundaryOf (newPitch, r));
            const int oc = colMatch[static_cast<size_t> (c)], orow = rowMatch[static_cast<size_t> (r)];
            // Handles carry over where both lines existed before; other nodes start with a default
            // record.
            if (oc >= 0 && orow >= 0)
                newHandles[at (c, r)] = getNodeHandles (oc, orow);
        }

    // A new line through old cells: split the old edges it crosses at their parameter.
    const auto splitLines = [&] (bool time)
    {
        const int lineCount = time ? newCols : newRows, crossCount = time ? newRows : newCols;
        const auto& newSlices = time ? newTime : newPitch;
        const auto& oldSlices = time ? timeSlices : pitchSlices;
        const auto& lineMatch = time ? colMatch : rowMatch;
        const auto& crossMatch = time ? rowMatch : colMatch;
        for (int l = 0; l < lineCount; ++l)
        {
            if (lineMatch[static_cast<size_t> (l)] >= 0)
                continue;
            const double x = boundaryOf (newSlices, l);
            const int j = cellOf (oldSlices, x);
            const double b0 = boundaryOf (oldSlices, j), b1 = boundaryOf (oldSlices, j + 1);
            // Where the new line cuts the old cell: 0.4 between 0.2 and 0.6 gives 0.5.
            const double tau = (x - b0) / std::max (b1 - b0, 1.0e-9);
            for (int k = 0; k < crossCount; ++k)
            {
                const int oldCross = crossMatch[static_cast<size_t> (k)];
                // Bezier edges run along old lines, so a crossing with a new one has no edge to
                // split.
                if (oldCross < 0)
                    continue;
                const int c0 = time ? j : oldCross, r0 = time ? oldCross : j;
                const int c1 = time ? j + 1 : oldCross, r1 = time ? oldCross : j + 1;
                const auto& h0 = getNodeHandles (c0, r0);
                const auto& h1 = getNodeHandles (c1, r1);
                if (! h0.curved && ! h1.curved)
                    continue;
                MeshPoint e[4];
                edgeControls (c0, r0, time, e);
                // De Casteljau's construction: repeated interpolation at tau yields the cut point
                // s and the control points of both halves, which together trace the old curve.
                const auto q0 = lerp (e[0], e[1], tau), q1 = lerp (e[1], e[2], tau), q2 = lerp (e[2], e[3], tau);
                const auto s0 = lerp (q0, q1, tau), s1 = lerp (q1, q2, tau), s = lerp (s0, s1, tau);
                const int nc = time ? l : k, nr = time ? k : l;
                auto& rec = newHandles[at (nc, nr)];
                rec.curved = true;
                if (time)
                {
                    // Handles are stored as offsets from their node, hence the subtraction of s.
                    rec.left = s0 - s;
                    rec.right = s1 - s;
                    // Across the split edge there is no curve to cut, so these handles are blended
                    // from the two old neighbours.
                    rec.down = lerp (h0.down, h1.down, tau);
                    rec.up = lerp (h0.up, h1.up, tau);
                }
                else
                {
                    rec.down = s0 - s;
                    rec.up = s1 - s;
                    rec.left = lerp (h0.left, h1.left, tau);
                    rec.right = lerp (h0.right, h1.right, tau);
                }
                // A new line is never a border, since 0 and 1 match in both lists, so both
                // neighbours exist.
                const size_t before = time ? at (nc - 1, nr) : at (nc, nr - 1);
                const size_t after = time ? at (nc + 1, nr) : at (nc, nr + 1);
                // The neighbour's handle shrinks to its half of the curve; tau = 0.5 halves it. A
                // straight neighbour is left alone because edgeControls ignores its handles.
                if (newHandles[before].curved)
                    (time ? newHandles[before].right : newHandles[before].up) = q0 - e[0];
                if (newHandles[after].curved)
                    (time ? newHandles[after].left : newHandles[after].down) = q2 - e[3];
            }
        }
    };
    splitLines (true);
    splitLines (false);

    timeSlices = newTime;
    pitchSlices = newPitch;
    nodes = std::move (newNodes);
    nodeHandles = std::move (newHandles);
    // Node and line indices refer to the old grid and would now point at other places.
    selectedNodeCol = selectedNodeRow = -1;
    tool.hoverNodeCol = tool.hoverNodeRow = tool.hoverTimeLine = tool.hoverPitchLine = -1;
}

// Handles are offsets, so this adds the node's position; moving a node carries its handles along.
MeshPoint WarpMesh::getHandleEnd (int col, int row, int dir) const
{
    const MeshPoint n = isValidNode (col, row) ? node (col, row) : MeshPoint {};
    return n + getNodeHandles (col, row).at (dir);
}

// ---- history -----------------------------------------------------------------------------------

WarpMeshStep WarpMesh::makeStep() const { return { timeSlices, pitchSlices, nodes, nodeHandles, curveMode }; }

bool WarpMesh::equalsStep (const WarpMeshStep& s) const
{
    if (s.timeSlices != timeSlices || s.pitchSlices != pitchSlices || s.curveMode != curveMode || s.nodes != nodes
        || s.nodeHandles.size() != nodeHandles.size())
        return false;
    for (size_t i = 0; i < nodeHandles.size(); ++i)
    {
        const auto& a = nodeHandles[i];
        const auto& b = s.nodeHandles[i];
        if (a.curved != b.curved)
            return false;
        // Offsets of a straight node have no effect on the shape, so differences in them do not
        // count.
        if (a.curved
            && (a.right != b.right || a.left != b.left || a.up != b.up || a.down != b.down
                || a.brokenLeftRight != b.brokenLeftRight || a.brokenUpDown != b.brokenUpDown))
            return false;
    }
    return true;
}

// Stores the mesh as it stands, so it has to run before the edit it should bring back. Past the
// limit the oldest step goes; redoSteps is not touched.
void WarpMesh::pushUndoStep()
{
    undoSteps.push_back (makeStep());
    if (undoSteps.size() > static_cast<size_t> (kMaxUndoSteps))
        undoSteps.erase (undoSteps.begin());
}

// Restores what makeStep saves and nothing else. Selection and hover keep their indices, which may
// not exist in the restored grid; hitTest checks the selected node for that reason.
void WarpMesh::applyStep (const WarpMeshStep& s)
{
    timeSlices = s.timeSlices;
    pitchSlices = s.pitchSlices;
    nodes = s.nodes;
    nodeHandles = s.nodeHandles;
    curveMode = s.curveMode;
}

// ---- hit testing -------------------------------------------------------------------------------

float distanceToSegment (ScreenPoint p, ScreenPoint a, ScreenPoint b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    // The nearest point is the projection clamped to the segment: from (0, 0) to (10, 0), the
    // point (13, 4) projects to 1.3, clamps to 1 and lies 5 away. A segment of almost no length
    // counts as its start point.
    const float t = len2 > 1.0e-6f ? std::clamp (((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot (p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

float WarpMesh::edgeDistance (const MeshToScreen& toScreen, int col, int row, bool horizontal, ScreenPoint p) const
{
    const int c1 = horizontal ? col + 1 : col, r1 = horizontal ? row : row + 1;
    const auto& a = node (col, row);
    // Two straight ends make a straight line, so one segment is enough; otherwise the curve is
    // measured as 24 chords. The edge has to exist, as the nodes are read without a check.
    if (! getNodeHandles (col, row).curved && ! getNodeHandles (c1, r1).curved)
    {
        const auto& b = node (c1, r1);
        return distanceToSegment (p, toScreen (a.beat, a.pitch), toScreen (b.beat, b.pitch));
    }
    MeshPoint c[4];
    edgeControls (col, row, horizontal, c);
    auto prev = toScreen (a.beat, a.pitch);
    float best = 1.0e30f;
    for (int i = 1; i <= 24; ++i)
    {
        const auto q = cubic (c, i / 24.0);
        const auto s = toScreen (q.beat, q.pitch);
        best = std::min (best, distanceToSegment (p, prev, s));
        prev = s;
    }
    return best;
}

// Walks the border once: row 0 forwards, the last column up, the last row backwards and column 0
// down, so the points form one closed ring.
std::vector<ScreenPoint> WarpMesh::outlinePolygon (const MeshToScreen& toScreen) const
{
    std::vector<ScreenPoint> poly;
    const int T1 = columns() - 1, P1 = rows() - 1;
    // One border edge from node a to node b; walking backwards reverses the parameter.
    const auto edge = [&] (int col, int row, bool horizontal, bool backwards)
    {
        MeshPoint c[4];
        edgeControls (col, row, horizontal, c);
        const bool curved = getNodeHandles (col, row).curved
                            || getNodeHandles (horizontal ? col + 1 : col, horizontal ? row : row + 1).curved;
        const int steps = curved ? 24 : 1;
        // Leaves out the edge's end point because the next edge starts there; a straight grid of 3
        // by 2 nodes gives 6 points.
        for (int i = 0; i < steps; ++i)
        {
            const double t = backwards ? 1.0 - i / static_cast<double> (steps) : i / static_cast<double> (steps);
            const auto q = cubic (c, t);
            poly.push_back (toScreen (q.beat, q.pitch));
        }
    };
    for (int c = 0; c < T1; ++c)
        edge (c, 0, true, false);
    for (int r = 0; r < P1; ++r)
        edge (T1, r, false, false);
    for (int c = T1 - 1; c >= 0; --c)
        edge (c, P1, true, true);
    for (int r = P1 - 1; r >= 0; --r)
        edge (0, r, false, true);
    return poly;
}

// Tests targets in order of priority, and a handle or node hit returns before the inside flag is
// set. Handles come first because they can lie over nodes and lines.
WarpMeshHit WarpMesh::hitTest (const MeshToScreen& toScreen, float x, float y) const
{
    WarpMeshHit hit;
    if (nodes.empty())
        return hit;
    const ScreenPoint p { x, y };
    const int cols = columns(), rowCount = rows();

    // 1. handles of the grabbed curved node
    if (isValidNode (selectedNodeCol, selectedNodeRow) && getNodeHandles (selectedNodeCol, selectedNodeRow).curved)
    {
        float best = 8.0f;
        bool any = false;
        for (int d = 0; d < 4; ++d)
        {
            const auto e = getHandleEnd (selectedNodeCol, selectedNodeRow, d);
            const float dist = screenDistance (toScreen (e.beat, e.pitch), p);
            // The any flag lets a distance of exactly 8 count, which the strict comparison alone
            // would refuse.
            if (dist <= 8.0f && (! any || dist < best))
            {
                best = dist;
                hit.handle = d;
                any = true;
            }
        }
        if (any)
            return hit;
    }

    // 2. nodes
    {
        float best = 1.0e30f;
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < cols; ++c)
            {
                const bool corner = (c == 0 || c == cols - 1) && (r == 0 || r == rowCount - 1);
                const auto& n = node (c, r);
                const float dist = screenDistance (toScreen (n.beat, n.pitch), p);
                // Corners get one pixel more reach than other nodes, and at equal distances the
                // first one found stays.
                if (dist <= (corner ? 9.0f : 8.0f) && dist < best)
                {
                    best = dist;
                    hit.nodeCol = c;
                    hit.nodeRow = r;
                }
            }
        if (hit.nodeCol >= 0)
            return hit;
    }

    // 3. outline
    const auto poly = outlinePolygon (toScreen);
    bool inside = polygonContains (poly, x, y);
    // A point within one pixel of the border also counts as inside.
    for (size_t i = 0; ! inside && i < poly.size(); ++i)
        inside = distanceToSegment (p, poly[i], poly[(i + 1) % poly.size()]) <= 1.0f;
    hit.inside = inside;

    // 4. lines, the nearest wins
    float best = 5.0f;
    bool anyLine = false;
    for (int c = 0; c < cols; ++c)
        for (int k = 0; k + 1 < rowCount; ++k)
        {
            const float d = edgeDistance (toScreen, c, k, false, p);
            if (d <= 5.0f && (! anyLine || d < best))
            {
                best = d;
                hit.timeLine = c;
                anyLine = true;
            }
        }
    for (int r = 0; r < rowCount; ++r)
        for (int k = 0; k + 1 < cols; ++k)
        {
            const float d = edgeDistance (toScreen, k, r, true, p);
            // The best distance carries over from the time lines, so a pitch line must be strictly
            // nearer to win; then timeLine is cleared so that one line is reported.
            if (d <= 5.0f && (! anyLine || d < best))
            {
                best = d;
                hit.pitchLine = r;
                hit.timeLine = -1;
                anyLine = true;
            }
        }
    if (anyLine)
        return hit;

    // 5. inside, or a corner's rotate ring outside
    if (inside)
        return hit;
    for (const auto& [c, r] : { std::pair { 0, 0 }, std::pair { cols - 1, 0 }, std::pair { cols - 1, rowCount - 1 },
                               std::pair { 0, rowCount - 1 } })
    {
        const auto& n = node (c, r);
        const float d = screenDistance (toScreen (n.beat, n.pitch), p);
        // The ring starts at 9 pixels, where the corner's own grab area ends. If rings overlap,
        // the first corner in the list wins.
        if (d >= 9.0f && d <= 26.0f)
        {
            hit.rotate = true;
            hit.cornerCol = c;
            hit.cornerRow = r;
            break;
        }
    }
    return hit;
}

// Gives the four border lines a wider reach of 16 pixels when hitTest found no node or line. The
// inside and rotate fields stay as hitTest left them.
void WarpMesh::hitTestBorders (const MeshToScreen& toScreen, float x, float y, WarpMeshHit& hit) const
{
    if (hit.timeLine >= 0 || hit.pitchLine >= 0 || hit.nodeCol >= 0 || nodes.empty())
        return;
    const ScreenPoint p { x, y };
    const int T1 = columns() - 1, P1 = rows() - 1;
    float best = 16.0f;
    for (const int c : { 0, T1 })
        for (int k = 0; k < P1; ++k)
            if (const float d = edgeDistance (toScreen, c, k, false, p); d <= best)
            {
                best = d;
                hit.timeLine = c;
                hit.pitchLine = -1;
            }
    for (const int r : { 0, P1 })
        for (int k = 0; k < T1; ++k)
            if (const float d = edgeDistance (toScreen, k, r, true, p); d <= best)
            {
                best = d;
                hit.pitchLine = r;
                hit.timeLine = -1;
            }
}

} // namespace tq
