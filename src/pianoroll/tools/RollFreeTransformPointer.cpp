// Free Transform's pointer: hover hints and previews, what a press takes, node, line, handle,
// rotation and whole-mesh drags with snapping and mirroring, and what a release keeps.

#include "pianoroll/tools/RollWarpTools.h"

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

namespace tq
{

namespace
{

// Turns pointer movement, presses, drags and releases into edits of the warp mesh, and re-warps
// the notes after edits. A press hit-tests the mesh, pushes an undo step, snapshots the nodes and
// stores a drag mode in mesh.tool. Each drag then rebuilds the moved nodes from that snapshot
// instead of adding to the last position, so rounding and snapping do not pile up. The release
// settles click gestures, drops the undo step if the mesh still equals it, and resets the drag
// state, on which the next press relies. Hover shares the same hit test but writes only hints and
// previews.
bool holds (const WarpRect& r, juce::Point<float> p) { return ! r.isEmpty() && r.contains (p.x, p.y); }

constexpr double kPi = 3.14159265358979323846;

} // namespace

// The ruler is the lowest rulerH pixels of the header, right of the keyboard. The bottom edge is
// exclusive: with a header of 60 and a ruler of 20, y from 40 up to but not including 60 is ruler,
// and 60 already belongs to the note grid.
bool RollWarpTools::inRuler (juce::Point<float> p) const
{
    return p.x >= static_cast<float> (roll.keyboardWidth) && p.y >= static_cast<float> (roll.headerHeight - roll.rulerH)
           && p.y < static_cast<float> (roll.headerHeight);
}

bool RollWarpTools::inNoteGrid (juce::Point<float> p) const
{
    return p.x >= static_cast<float> (roll.keyboardWidth) && p.y >= static_cast<float> (roll.headerHeight);
}

MeshPoint RollWarpTools::snappedMeshPoint (MeshPoint p, bool ctrl) const
{
    // Ctrl inverts each toggle on its own. With time snapping on and pitch snapping off, holding
    // Ctrl leaves the beat free and rounds the pitch, so 60.4 becomes 60.
    if (mesh.tool.snapTime != ctrl)
        p.beat = roll.snapBeat (p.beat, false);
    if (mesh.tool.snapPitch != ctrl)
        p.pitch = std::round (p.pitch);
    return p;
}

// The Shift snapping of slice positions: the roll's own time and pitch snapping.
MeshPoint RollWarpTools::shiftSnapped (MeshPoint p) const
{
    p.beat = roll.snapBeat (p.beat, false);
    // Time snaps without condition here, but pitch follows the roll's own setting. The transform's
    // two snap toggles play no part in placing slices.
    if (roll.pitchSnapping)
        p.pitch = std::round (p.pitch);
    return p;
}

// ---- hover -------------------------------------------------------------------------------------

bool RollWarpTools::freeTransformHoverHint (const RollPointer& p)
{
    if (! mesh.active)
        return false;
    const auto toScreen = meshToScreen();
    const auto mods = p.modifiers;
    auto hit = mesh.hitTest (toScreen, p.position.x, p.position.y);
    // Borders are tested only with Alt, where they offer new slices. A handle that was hit keeps
    // priority and skips the test.
    if (mods.isAltDown() && hit.handle < 0)
        mesh.hitTestBorders (toScreen, p.position.x, p.position.y, hit);
    auto& t = mesh.tool;
    t.hoverHandle = hit.handle;
    t.hoverNodeCol = hit.nodeCol;
    t.hoverNodeRow = hit.nodeRow;
    t.hoverTimeLine = hit.timeLine;
    t.hoverPitchLine = hit.pitchLine;
    t.hoverRotate = hit.rotate;
    t.hoverInside = hit.inside;
    // Both previews are cleared on each hover and set again by hoverStatus only where a slice
    // would be added, so none lingers after Alt is released or the mouse moves off.
    t.slicePreview = t.crossPreview = false;

    // The toolbar and tip are checked before the ruler and the mesh, the same precedence a press
    // gives them.
    const bool overToolbar = holds (t.toolbarRect, p.position) || holds (t.tipRect, p.position);
    if (overToolbar)
    {
        roll.setHoverCursor (juce::MouseCursor::PointingHandCursor);
        const std::pair<const WarpRect*, const char*> tips[] = {
            { &t.applyRect, "Apply the transform (Enter)" },
            { &t.cancelRect, "Cancel and restore (Esc)" },
            { &t.movePointsRect, "Move points: existing pitch points ride the mesh (exact for scale/rotate)" },
            { &t.refitRect, "Refit: resample the curve through the warp with the fewest points that match" },
            { &t.snapTimeRect, "Snap TIME: nodes and handles land on the beat grid (Ctrl while dragging inverts)" },
            { &t.snapPitchRect, "Snap PITCH: nodes and handles land on pitch centres (Ctrl while dragging inverts)" },
        };
        // The first rectangle that contains the pointer sets the text. Over a gap in the toolbar
        // or over the tip nothing matches, and the previous status stays.
        for (const auto& [rect, text] : tips)
            if (holds (*rect, p.position))
            {
                setStatus (text);
                break;
            }
    }
    else if (inRuler (p.position))
    {
        roll.setHoverCursor (juce::MouseCursor::NormalCursor);
        setStatus ("Ruler: click to move the playhead  |  Enter: apply  |  Esc: cancel");
    }
    else
        hoverStatus (p, hit);
    roll.repaint();
    return true;
}

// Picks cursor and text by the first match: handle, then the Alt gestures, then node, line,
// rotation zone and inside. This order has to agree with freeTransformMouseDown, or the hint would
// promise a different action than the press performs. Alt with nothing sliceable under the mouse
// falls through to the plain hints.
void RollWarpTools::hoverStatus (const RollPointer& p, const WarpMeshHit& hit)
{
    auto& t = mesh.tool;
    const auto mods = p.modifiers;
    const int T = mesh.columns() - 2, P = mesh.rows() - 2;
    const juce::String ctrlPart = t.snapTime || t.snapPitch ? "Ctrl: no snap" : "Ctrl: snap";
    const juce::String shiftPart = mods.isShiftDown() ? "  (snapped)" : "  |  Shift: snap";
    const bool interiorLine = (hit.timeLine >= 1 && hit.timeLine <= T) || (hit.pitchLine >= 1 && hit.pitchLine <= P);
    const bool anyLine = hit.timeLine >= 0 || hit.pitchLine >= 0;
    const auto cutCursor = roll.toolArt.toolCursors[static_cast<size_t> (kToolCut)].get();

    // the previews' normalised position under the mouse
    const auto unwarped = [&] (double& u, double& v)
    {
        auto m = screenToBeatPitch (p.position.x, p.position.y);
        if (mods.isShiftDown())
            m = shiftSnapped (m);
        // The centre is only a starting value. Callers use u and v when the unwarp succeeds and
        // show no preview when it fails.
        u = v = 0.5;
        return mesh.unwarpPoint (m.beat, m.pitch, u, v);
    };

    if (hit.handle >= 0)
    {
        roll.setHoverCursor (juce::MouseCursor::CrosshairCursor);
        setStatus ("Drag handle: its twin mirrors  |  Alt+drag: break the pair  |  Shift+click: re-link  |  "
                   "Shift+drag: rotate/scale all four  |  " + ctrlPart);
        return;
    }
    if (mods.isAltDown())
    {
        if (hit.nodeCol >= 0)
        {
            roll.setHoverCursor (juce::MouseCursor::CrosshairCursor);
            setStatus ("Alt+drag: curve this node (bezier handles)  |  Alt+click: straighten it  |  middle-drag does the same");
            return;
        }
        if (interiorLine)
        {
            roll.setHoverCursor (cutCursor);
            setStatus ("Alt+click: remove this slice");
            return;
        }
        if (anyLine)
        {
            roll.setHoverCursor (cutCursor);
            // Interior lines have already returned, so any line left is a border. A slice starting
            // on a top or bottom border runs vertically and is placed by u; one starting on a side
            // border is horizontal and placed by v. At a corner the pitch line wins, as it does in
            // pressAltSlice.
            const bool horizontalBorder = hit.pitchLine >= 0;
            setStatus (juce::String (horizontalBorder ? "Alt+click: add a vertical slice here"
                                                      : "Alt+click: add a horizontal slice here")
                       + shiftPart);
            double u, v;
            if (unwarped (u, v))
            {
                t.slicePreview = true;
                t.slicePreviewVertical = horizontalBorder;
                t.slicePreviewPos = horizontalBorder ? u : v;
            }
            return;
        }
        if (hit.inside)
        {
            roll.setHoverCursor (cutCursor);
            setStatus ("Alt+click: add a vertical + horizontal slice here" + shiftPart);
            double u, v;
            if (unwarped (u, v))
            {
                t.crossPreview = true;
                t.crossPreviewU = u;
                t.crossPreviewV = v;
            }
            return;
        }
    }
    if (hit.nodeCol >= 0)
    {
        roll.setHoverCursor (juce::MouseCursor::PointingHandCursor);
        // A node on an interior line in either direction has a slice to remove. Only the four
        // corner nodes have none, so they get no removal hint.
        const bool interior = (hit.nodeCol >= 1 && hit.nodeCol <= T) || (hit.nodeRow >= 1 && hit.nodeRow <= P);
        setStatus ("Drag node  |  Shift: mirror (sideways pairs across, up/down pairs above/below)  |  "
                   "Alt+drag: curve, Alt+click: straighten  |  " + ctrlPart
                   + (interior ? "  |  Right-click / Delete: remove its slices" : ""));
    }
    else if (anyLine)
    {
        roll.setHoverCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
        setStatus (juce::String ("Drag line  |  Shift: the line across mirrors  |  Alt+click: slice")
                   + (interiorLine ? "  |  Right-click: remove this slice" : ""));
    }
    else if (hit.rotate)
    {
        roll.setHoverCursor (juce::MouseCursor::CrosshairCursor);
        setStatus ("Drag to rotate  |  Shift: 15 degree steps");
    }
    else if (hit.inside)
    {
        roll.setHoverCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
        setStatus ("Drag to move the whole selection  |  Enter: apply  |  Esc: cancel");
    }
    else
    {
        roll.setHoverCursor (juce::MouseCursor::NormalCursor);
        setStatus ("Free Transform  |  Enter: apply  |  Esc: cancel  |  Tab: move points / refit");
    }
}

// ---- press -------------------------------------------------------------------------------------

bool RollWarpTools::pressToolbar (const RollPointer& p)
{
    // Returns true when the press was used up here and must not reach the mesh. Tests run from the
    // specific buttons to the surfaces around them, so the toolbar's background comes after its
    // buttons and the tip's body after its close button.
    auto& t = mesh.tool;
    auto& settings = AppSettings::getInstance();
    if (holds (t.applyRect, p.position))
        commitFreeTransform();
    else if (holds (t.cancelRect, p.position))
        cancelFreeTransform();
    else if (holds (t.movePointsRect, p.position) || holds (t.refitRect, p.position))
    {
        // The mode is stored before the notes are warped again, so the switch shows at once: 1
        // refits the curve, 0 moves the existing points.
        mesh.curveMode = holds (t.refitRect, p.position) ? 1 : 0;
        applyWarpToNotes();
    }
    else if (holds (t.snapTimeRect, p.position) || holds (t.snapPitchRect, p.position))
    {
        const bool time = holds (t.snapTimeRect, p.position);
        bool& flag = time ? t.snapTime : t.snapPitch;
        flag = ! flag;
        // The toggle is written to the settings as well as to the tool state, so both hold the
        // same value.
        settings.set (time ? &AppSettings::freeTransformSnapX2 : &AppSettings::freeTransformSnapY2, flag);
        roll.repaint();
    }
    else if (holds (t.toolbarRect, p.position))
    {
    }
    else if (holds (t.tipCloseRect, p.position))
    {
        settings.set (&AppSettings::shiftScaleHintDismissed2, true);
        // Emptying both rectangles takes the tip out of hit testing at once, because holds rejects
        // an empty rectangle.
        t.tipRect = t.tipCloseRect = {};
        roll.repaint();
    }
    else if (! holds (t.tipRect, p.position))
        return false;
    // Presses on bare toolbar or on the tip's body also end here. They do nothing, but they are
    // consumed so they cannot grab a node underneath.
    return true;
}

// Gives a node handles that reach a third of the way to each neighbour. On a cubic curve such
// control points lie on the straight line, so the node starts without a visible bend. A neighbour
// 3 beats to the right yields a right handle of 1 beat.
void RollWarpTools::curveNodeWithDefaults (int col, int row)
{
    const int last = mesh.columns() - 1, top = mesh.rows() - 1;
    const auto n = mesh.node (col, row);
    const auto toward = [&] (int c, int r) { return (mesh.node (c, r) - n) * (1.0 / 3.0); };
    WarpNodeHandles h;
    h.curved = true;
    if (col < last)
        h.right = toward (col + 1, row);
    if (col > 0)
        h.left = toward (col - 1, row);
    if (row < top)
        h.up = toward (col, row + 1);
    if (row > 0)
        h.down = toward (col, row - 1);
    // A border node has no neighbour on its outer side, so that handle mirrors the inner one. This
    // must follow the neighbour pass, which fills in the inner handle it copies.
    if (col == 0)
        h.left = h.right * -1.0;
    if (col == last)
        h.right = h.left * -1.0;
    if (row == 0)
        h.down = h.up * -1.0;
    if (row == top)
        h.up = h.down * -1.0;
    mesh.getNodeHandles (col, row) = h;
}

// Removes the interior slice under the pointer or adds a new one. The hit arrives by value, so the
// border test can extend it without touching the caller's copy.
void RollWarpTools::pressAltSlice (const RollPointer& p, WarpMeshHit hit)
{
    mesh.hitTestBorders (meshToScreen(), p.position.x, p.position.y, hit);
    // The step is pushed before the outcome is known. If nothing is added or removed, the release
    // finds the mesh equal to this step and drops it.
    mesh.pushUndoStep();
    const int T = mesh.columns() - 2, P = mesh.rows() - 2;
    bool changed = true;
    if (hit.timeLine >= 1 && hit.timeLine <= T)
        mesh.removeSlice (true, hit.timeLine - 1);
    else if (hit.pitchLine >= 1 && hit.pitchLine <= P)
        mesh.removeSlice (false, hit.pitchLine - 1);
    else
    {
        auto m = screenToBeatPitch (p.position.x, p.position.y);
        if (p.modifiers.isShiftDown())
            m = shiftSnapped (m);
        double u = 0.5, v = 0.5;
        const bool found = mesh.unwarpPoint (m.beat, m.pitch, u, v);
        // A failed unwarp leaves u and v at the centre, so found guards every add; otherwise a
        // slice would appear in the middle of the mesh.
        changed = found;
        if (found && (hit.pitchLine == 0 || hit.pitchLine == P + 1))
            mesh.addSlice (true, u);
        else if (found && (hit.timeLine == 0 || hit.timeLine == T + 1))
            mesh.addSlice (false, v);
        else if (found && hit.inside)
        {
            mesh.addSlice (true, u);
            mesh.addSlice (false, v);
        }
        else
            changed = false;
    }
    if (changed)
        applyWarpToNotes();
}

// Returns true when the press belongs to the transform. The order of the checks is the priority:
// toolbar, ruler, right button, handle, node curving, pan, Alt slicing, and last the plain drags.
bool RollWarpTools::freeTransformMouseDown (const RollPointer& p)
{
    if (! mesh.active)
        return false;
    if (pressToolbar (p))
        return true;
    const auto mods = p.modifiers;
    // Left and middle presses in the ruler are handed back, so the playhead can still be moved
    // while a mesh is active.
    if ((mods.isLeftButtonDown() || mods.isMiddleButtonDown()) && inRuler (p.position))
        return false;

    const auto hit = mesh.hitTest (meshToScreen(), p.position.x, p.position.y);
    auto& t = mesh.tool;
    if (mods.isRightButtonDown())
    {
        // Right presses off the grid are consumed without removing anything.
        if (inNoteGrid (p.position))
            removeWarpSlicesThrough (hit.nodeCol, hit.nodeRow, hit.timeLine, hit.pitchLine);
        return true;
    }
    if (! inNoteGrid (p.position))
        return true;

    // Snapshots the pointer and the nodes as the base of the drag. It must run before any node
    // moves, since the drag methods and the mirror restore read their starting positions from it.
    const auto beginDrag = [&]
    {
        t.pressPos = { p.position.x, p.position.y };
        t.nodesAtPress = mesh.nodes;
    };
    if (hit.handle >= 0)
    {
        mesh.pushUndoStep();
        beginDrag();
        t.dragMode = WarpDragMode::Handle;
        // The hit names a handle but the node comes from the selection, so handles are grabbed on
        // the selected node.
        t.pressedCol = mesh.selectedNodeCol;
        t.pressedRow = mesh.selectedNodeRow;
        t.pressedHandle = hit.handle;
        t.handleDirPending = t.straightenOnClick = false;
        // Modifiers are remembered from the press, because breaking or re-linking a pair depends
        // on how the gesture started and not on keys changed midway.
        t.altAtPress = mods.isAltDown();
        t.shiftAtPress = mods.isShiftDown();
        t.handlesAtPress = mesh.getNodeHandles (t.pressedCol, t.pressedRow);
        return true;
    }
    if (hit.nodeCol >= 0 && (mods.isAltDown() || mods.isMiddleButtonDown()))
    {
        mesh.pushUndoStep();
        // The node is curved before the snapshot of its handles is taken, so a Shift drag that
        // follows scales these default handles.
        curveNodeWithDefaults (hit.nodeCol, hit.nodeRow);
        t.handlesAtPress = mesh.getNodeHandles (hit.nodeCol, hit.nodeRow);
        mesh.selectedNodeCol = hit.nodeCol;
        mesh.selectedNodeRow = hit.nodeRow;
        beginDrag();
        t.dragMode = WarpDragMode::Handle;
        t.pressedCol = hit.nodeCol;
        t.pressedRow = hit.nodeRow;
        // No handle is chosen yet. dragHandle picks one from the first clear movement, and if
        // there is none the release treats the press as a click and straightens the node.
        t.pressedHandle = -1;
        t.handleDirPending = t.straightenOnClick = true;
        applyWarpToNotes();
        return true;
    }
    if (mods.isMiddleButtonDown())
    {
        // A middle press that missed the nodes starts a pan, recording the pointer and the view it
        // began from. It pushes no undo step, and freeTransformMouseDrag steps aside while the pan
        // is active.
        roll.press.pan = { true, p.position, p.position, roll.getViewStartBeat(), roll.getScrollRows() };
        roll.setHoverCursor (juce::MouseCursor::DraggingHandCursor);
        return true;
    }
    if (mods.isAltDown())
    {
        pressAltSlice (p, hit);
        return true;
    }

    // The remaining presses all push a step first, even one that ends in no drag mode; an
    // unchanged mesh loses it again on release.
    mesh.pushUndoStep();
    beginDrag();
    t.mirrorCol = t.mirrorRow = t.mirrorAxis = -1;
    if (hit.nodeCol >= 0)
    {
        t.dragMode = WarpDragMode::Node;
        t.pressedCol = mesh.selectedNodeCol = hit.nodeCol;
        t.pressedRow = mesh.selectedNodeRow = hit.nodeRow;
    }
    else if (hit.timeLine >= 0)
    {
        t.dragMode = WarpDragMode::TimeLine;
        t.pressedCol = hit.timeLine;
        t.pressedRow = -1;
        mesh.selectedNodeCol = mesh.selectedNodeRow = -1;
    }
    else if (hit.pitchLine >= 0)
    {
        t.dragMode = WarpDragMode::PitchLine;
        t.pressedRow = hit.pitchLine;
        t.pressedCol = -1;
    }
    else if (hit.rotate)
    {
        t.dragMode = WarpDragMode::Rotate;
        float cx = 0.0f, cy = 0.0f;
        const int last = mesh.columns() - 1, top = mesh.rows() - 1;
        // The pivot is the mean of the four corner nodes on screen, each adding a quarter. Corners
        // at x 100, 300, 300 and 100 give a centre of 200.
        for (const auto& [c, r] : { std::pair { 0, 0 }, std::pair { last, 0 }, std::pair { last, top }, std::pair { 0, top } })
        {
            const auto s = nodeOnScreen (c, r);
            cx += s.x / 4.0f;
            cy += s.y / 4.0f;
        }
        t.rotateCentre = { cx, cy };
        t.rotateStartAngle = std::atan2 (p.position.y - cy, p.position.x - cx);
        t.rotateAngleDeg = 0.0;
    }
    else
        t.dragMode = hit.inside ? WarpDragMode::MoveAll : WarpDragMode::None;
    return true;
}

// ---- drag --------------------------------------------------------------------------------------

void RollWarpTools::dragNode (const RollPointer& p)
{
    auto& t = mesh.tool;
    const int c = t.pressedCol, r = t.pressedRow;
    // Snapshot and mesh share one index, so a different node count would pair up the wrong nodes.
    if (! mesh.isValidNode (c, r) || t.nodesAtPress.size() != mesh.nodes.size())
        return;
    const auto at = [&t, this] (int col, int row) { return t.nodesAtPress[static_cast<size_t> (mesh.nodeIndex (col, row))]; };
    const auto target = snappedMeshPoint (screenToBeatPitch (p.position.x, p.position.y), p.modifiers.isCtrlDown());
    mesh.node (c, r) = target;

    // Puts the current partner back where it was at the press and forgets it. Without this it
    // would keep its mirrored position after Shift is released.
    const auto restorePartner = [&]
    {
        if (t.mirrorCol >= 0 && t.mirrorRow >= 0)
            mesh.node (t.mirrorCol, t.mirrorRow) = at (t.mirrorCol, t.mirrorRow);
        t.mirrorCol = t.mirrorRow = -1;
    };
    if (! p.modifiers.isShiftDown())
    {
        restorePartner();
        return;
    }
    if (t.mirrorAxis < 0)
    {
        const float dx = p.position.x - t.pressPos.x, dy = p.position.y - t.pressPos.y;
        // Under 6 pixels on both axes the direction is too uncertain to pick a partner, so only
        // the node itself moves.
        if (std::abs (dx) < 6.0f && std::abs (dy) < 6.0f)
            return;
        // Once chosen, the axis stays fixed until the button is released, even if Shift is let go
        // and pressed again. This stops the partner from jumping when the path curves.
        t.mirrorAxis = std::abs (dx) >= std::abs (dy) ? 0 : 1;
    }
    const int pc = t.mirrorAxis == 0 ? mesh.columns() - 1 - c : c;
    const int pr = t.mirrorAxis == 0 ? r : mesh.rows() - 1 - r;
    // On the middle line a node is its own partner. With 5 columns, column 1 pairs with 3 but
    // column 2 with itself, and mirroring it would overwrite the dragged position.
    if (pc == c && pr == r)
    {
        restorePartner();
        return;
    }
    if (pc != t.mirrorCol || pr != t.mirrorRow)
        restorePartner();
    const auto d = target - at (c, r);
    // Only the component along the mirror axis flips. A node dragged by +1 beat and +2 semitones
    // sideways sends its partner by -1 beat and +2 semitones.
    mesh.node (pc, pr) = at (pc, pr) + (t.mirrorAxis == 0 ? MeshPoint { -d.beat, d.pitch } : MeshPoint { d.beat, -d.pitch });
    t.mirrorCol = pc;
    t.mirrorRow = pr;
}

// Moves a line or the entire mesh by one common offset, so the dragged nodes keep their spacing.
void RollWarpTools::dragLines (const RollPointer& p)
{
    auto& t = mesh.tool;
    if (t.nodesAtPress.size() != mesh.nodes.size())
        return;
    const int cols = mesh.columns(), rowCount = mesh.rows();
    const auto dragged = [&] (int c, int r)
    {
        return t.dragMode == WarpDragMode::MoveAll || (t.dragMode == WarpDragMode::TimeLine && c == t.pressedCol)
               || (t.dragMode == WarpDragMode::PitchLine && r == t.pressedRow);
    };
    const auto at = [&] (int c, int r) { return t.nodesAtPress[static_cast<size_t> (mesh.nodeIndex (c, r))]; };
    auto delta = screenToBeatPitch (p.position.x, p.position.y) - screenToBeatPitch (t.pressPos.x, t.pressPos.y);

    // Finds the dragged node nearest to the press point, measured in screen pixels. It stands for
    // the group when snapping, so the spot under the mouse is what lands on the grid.
    int refCol = -1, refRow = -1;
    float best = 1.0e30f;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < cols; ++c)
            if (dragged (c, r))
            {
                const auto s = beatPitchToScreen (at (c, r).beat, at (c, r).pitch);
                const float d = std::hypot (s.x - t.pressPos.x, s.y - t.pressPos.y);
                if (d < best)
                {
                    best = d;
                    refCol = c;
                    refRow = r;
                }
            }
    if (refCol < 0)
        return;
    // The offset is corrected so that the reference node lands on the snapped position. If it sits
    // at beat 2.1 and is dragged by 0.8 to 2.9, a one-beat grid gives 3, and all dragged nodes
    // move by 0.9. Snapping each node separately would deform the shape.
    delta = snappedMeshPoint (at (refCol, refRow) + delta, p.modifiers.isCtrlDown()) - at (refCol, refRow);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < cols; ++c)
            if (dragged (c, r))
                mesh.node (c, r) = at (c, r) + delta;

    if (t.dragMode == WarpDragMode::MoveAll)
        return;
    const bool vertical = t.dragMode == WarpDragMode::TimeLine;
    const int across = vertical ? cols - 1 - t.pressedCol : rowCount - 1 - t.pressedRow;
    // Returns the opposite line to its place at the press. With no mirror active its index is -1,
    // which matches no line, so the call changes nothing.
    const auto restoreMirror = [&]
    {
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < cols; ++c)
                if ((vertical && c == t.mirrorCol) || (! vertical && r == t.mirrorRow))
                    mesh.node (c, r) = at (c, r);
        t.mirrorCol = t.mirrorRow = -1;
    };
    // The middle line lies opposite itself and has nothing to mirror.
    const bool distinct = across != (vertical ? t.pressedCol : t.pressedRow);
    if (! p.modifiers.isShiftDown() || ! distinct)
    {
        restoreMirror();
        return;
    }
    const auto mirrored = vertical ? MeshPoint { -delta.beat, delta.pitch } : MeshPoint { delta.beat, -delta.pitch };
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < cols; ++c)
            if ((vertical && c == across) || (! vertical && r == across))
                mesh.node (c, r) = at (c, r) + mirrored;
    (vertical ? t.mirrorCol : t.mirrorRow) = across;
}

// Turns all nodes of the snapshot around the fixed pivot. The work is done in pixels because beats
// and semitones have different scales, and turning them directly would shear the picture.
void RollWarpTools::dragRotate (const RollPointer& p)
{
    auto& t = mesh.tool;
    if (t.nodesAtPress.size() != mesh.nodes.size())
        return;
    const float cx = t.rotateCentre.x, cy = t.rotateCentre.y;
    double a = std::atan2 (p.position.y - cy, p.position.x - cx) - t.rotateStartAngle;
    // The constant is a twelfth of pi, or 15 degrees in radians. A turn of 22 degrees is 1.47
    // steps, which rounds to 1 and gives 15.
    if (p.modifiers.isShiftDown())
        a = std::round (a / 0.2617993877991494) * 0.2617993877991494;
    t.rotateAngleDeg = a * 180.0 / kPi;
    const double ca = std::cos (a), sa = std::sin (a);
    for (size_t i = 0; i < mesh.nodes.size(); ++i)
    {
        const auto s = beatPitchToScreen (t.nodesAtPress[i].beat, t.nodesAtPress[i].pitch);
        const double dx = s.x - cx, dy = s.y - cy;
        mesh.nodes[i] = screenToBeatPitch (static_cast<float> (cx + dx * ca - dy * sa), static_cast<float> (cy + dx * sa + dy * ca));
    }
}

// Drags one bezier handle of the pressed node. Normally its twin follows mirrored; with Shift all
// four handles turn and scale together.
void RollWarpTools::dragHandle (const RollPointer& p)
{
    auto& t = mesh.tool;
    const int c = t.pressedCol, r = t.pressedRow;
    if (! mesh.isValidNode (c, r))
        return;
    if (t.handleDirPending)
    {
        const float dx = p.position.x - t.pressPos.x, dy = p.position.y - t.pressPos.y;
        if (std::abs (dx) < 4.0f && std::abs (dy) < 4.0f)
            return;
        // The larger movement decides the direction, and screen y grows downwards, so a negative
        // dy means up. Moving 3 right and 9 up picks the up handle.
        t.pressedHandle = std::abs (dx) >= std::abs (dy) ? (dx >= 0.0f ? warpRight : warpLeft)
                                                         : (dy <= 0.0f ? warpUp : warpDown);
        t.handleDirPending = false;
    }
    if (t.pressedHandle < 0)
        return;
    auto& h = mesh.getNodeHandles (c, r);
    h.curved = true;
    const auto n = mesh.node (c, r);
    const auto ns = beatPitchToScreen (n.beat, n.pitch);
    if (p.modifiers.isShiftDown())
    {
        // Handles are offsets in beats and semitones. This converts one to a pixel vector from the
        // node, so angles and lengths match what is on screen.
        const auto vectorOf = [&] (MeshPoint offset)
        {
            const auto e = beatPitchToScreen (n.beat + offset.beat, n.pitch + offset.pitch);
            return juce::Point<double> (e.x - ns.x, e.y - ns.y);
        };
        const auto A = vectorOf (t.handlesAtPress.at (t.pressedHandle));
        const juce::Point<double> B (p.position.x - ns.x, p.position.y - ns.y);
        const double la = A.getDistanceFromOrigin(), lb = B.getDistanceFromOrigin();
        // A vector of almost no length has no usable angle and would make the scale divide by
        // zero, so the handles stay as they are.
        if (la <= 1.0e-6 || lb <= 1.0e-6)
            return;
        // Compares the pressed handle with the pointer. A handle 20 pixels to the right dragged to
        // 40 pixels above the node gives a quarter turn and a scale of 2, applied to the other
        // three as well.
        const double turn = std::atan2 (B.y, B.x) - std::atan2 (A.y, A.x), scale = lb / la;
        const double ca = std::cos (turn), sa = std::sin (turn);
        for (int d = 0; d < 4; ++d)
        {
            // Reads from the handles at the press, not the current ones, or each movement would
            // multiply the scale again.
            const auto v = vectorOf (t.handlesAtPress.at (d));
            const double x = (v.x * ca - v.y * sa) * scale, y = (v.x * sa + v.y * ca) * scale;
            h.at (d) = screenToBeatPitch (static_cast<float> (ns.x + x), static_cast<float> (ns.y + y)) - n;
        }
        return;
    }
    const auto end = snappedMeshPoint (screenToBeatPitch (p.position.x, p.position.y), p.modifiers.isCtrlDown());
    h.at (t.pressedHandle) = end - n;
    const bool leftRight = t.pressedHandle == warpRight || t.pressedHandle == warpLeft;
    bool& broken = leftRight ? h.brokenLeftRight : h.brokenUpDown;
    // Alt breaks the pair only when the press began on a handle. A press that began on a node used
    // Alt to start curving, so its pair stays linked.
    if (t.altAtPress && ! t.straightenOnClick)
        broken = true;
    else if (! broken)
        h.at (t.pressedHandle ^ 1) = h.at (t.pressedHandle) * -1.0;
}

bool RollWarpTools::freeTransformMouseDrag (const RollPointer& p)
{
    if (! mesh.active || roll.press.pan.active)
        return false;
    switch (mesh.tool.dragMode)
    {
        // With nothing grabbed the drag is claimed only in edit mode 0; otherwise the caller may
        // handle it.
        case WarpDragMode::None: return roll.editMode == 0;
        case WarpDragMode::Node: dragNode (p); break;
        case WarpDragMode::TimeLine:
        case WarpDragMode::PitchLine:
        case WarpDragMode::MoveAll: dragLines (p); break;
        case WarpDragMode::Rotate: dragRotate (p); break;
        case WarpDragMode::Handle: dragHandle (p); break;
    }
    // The notes are warped again on each movement, so the result can be heard and seen during the
    // drag.
    applyWarpToNotes();
    return true;
}

// ---- release -----------------------------------------------------------------------------------

void RollWarpTools::freeTransformMouseUp (const RollPointer& p)
{
    if (! mesh.active)
        return;
    auto& t = mesh.tool;
    if (t.dragMode == WarpDragMode::Handle && mesh.isValidNode (t.pressedCol, t.pressedRow))
    {
        const float moved = std::hypot (p.position.x - t.pressPos.x, p.position.y - t.pressPos.y);
        // The two tests differ on purpose: a move of 3.5 by 3.5 pixels is 4.9 long, yet each axis
        // is below the 4 that dragHandle asks for. The pending flag therefore also counts it as a
        // click.
        if (moved < 4.0f || (t.straightenOnClick && t.handleDirPending))
        {
            auto& h = mesh.getNodeHandles (t.pressedCol, t.pressedRow);
            if (t.straightenOnClick)
            {
                // If a direction was chosen and the pointer then came back to its start, the curve
                // is kept, since that was a drag.
                if (t.handleDirPending)
                {
                    h.curved = h.brokenLeftRight = h.brokenUpDown = false;
                    applyWarpToNotes();
                }
            }
            else if (t.shiftAtPress && t.pressedHandle >= 0 && h.curved)
            {
                // Starts again from the handles at the press, discarding the few pixels the mouse
                // may have slipped during the click.
                h = t.handlesAtPress;
                const auto pressed = h.at (t.pressedHandle);
                const double len = std::hypot (pressed.beat, pressed.pitch);
                if (len > 1.0e-9)
                {
                    auto& twin = h.at (t.pressedHandle ^ 1);
                    // The twin is turned to point directly away from the pressed handle but keeps
                    // its own length. With a pressed handle of (3, 4) and a twin of length 10, the
                    // twin becomes (-6, -8).
                    twin = pressed * (-std::hypot (twin.beat, twin.pitch) / len);
                }
                (t.pressedHandle <= warpLeft ? h.brokenLeftRight : h.brokenUpDown) = false;
                applyWarpToNotes();
            }
        }
    }
    if (! mesh.undoSteps.empty())
    {
        // A gesture that left the mesh unchanged loses its undo step and leaves the redo steps
        // alone, so a plain click does not cost the user a redo.
        if (mesh.equalsStep (mesh.undoSteps.back()))
            WarpMeshHistory::popBack (mesh.undoSteps);
        else
            WarpMeshHistory::clear (mesh.redoSteps);
    }
    if (t.dragMode == WarpDragMode::Rotate)
        t.rotateAngleDeg = 0.0;
    t.dragMode = WarpDragMode::None;
    t.mirrorAxis = t.mirrorCol = t.mirrorRow = t.pressedHandle = -1;
    t.handleDirPending = t.straightenOnClick = t.altAtPress = t.shiftAtPress = false;
    // With the snapshot empty, the size checks in the node, line and rotation drags also turn away
    // a movement arriving after the release.
    t.nodesAtPress.clear();
    roll.repaint();
}

} // namespace tq
