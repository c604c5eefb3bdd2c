// The marquee, the razor line, the selected-notes box with its warp pill, the selected-points
// box and the camera path.

#include "pianoroll/paint/RollSelectionBoxes.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/SelectedIds.h"
#include "ui/RollColours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{

namespace
{
// Also the side of the square close button at the pill's right end.
constexpr float kPillHeight = 24.0f;
const juce::Colour kAmber (0xFFFBBF24u);
const juce::Colour kCameraPurple (179, 107, 255);

// The warp pill's text: the Free Transform shortcut, then " to Warp".
juce::String warpPillText() { return "Ctrl+T to Warp"; }

bool finite (float v) { return std::isfinite (v); }

// The eight handle centres: corners and edge midpoints, clockwise from the top left.
std::array<juce::Point<float>, 8> boxHandles (float x1, float yTop, float x2, float yBottom)
{
    const float mx = (x1 + x2) / 2.0f, my = (yTop + yBottom) / 2.0f;
    return { { { x1, yTop }, { mx, yTop }, { x2, yTop }, { x2, my },
               { x2, yBottom }, { mx, yBottom }, { x1, yBottom }, { x1, my } } };
}

// The four edges are the box's true position and may lie far outside the canvas. Dashes and
// handles are placed from them, and visible only limits what is drawn.
struct BoxGeometry
{
    float x1 = 0.0f, yTop = 0.0f, x2 = 0.0f, yBottom = 0.0f;
    juce::Rectangle<float> visible;
};

// The visible part of a box inside the canvas; empty when nothing of it shows.
juce::Rectangle<float> visiblePart (const BoxCanvas& c, float x1, float yTop, float x2, float yBottom)
{
    const float l = std::max (c.left, x1), r = std::min (c.right, x2);
    const float t = std::max (c.top, yTop), b = std::min (c.bottom, yBottom);
    // A box that merely touches the canvas edge has no visible part.
    if (! (r > l) || ! (b > t))
        return {};
    return { l, t, r - l, b - t };
}

// The four dashed edges of a box, each drawn only while it lies inside the canvas.
void drawDashedBox (juce::Graphics& g, const BoxCanvas& c, const BoxGeometry& box, juce::Colour colour)
{
    g.setColour (colour);
    const auto& v = box.visible;
    const auto horizontal = [&] (float y)
    {
        // The dash pattern is anchored to the box's own corner, not to the visible part, so it
        // moves with the box when the roll scrolls. The y is cut to a whole pixel to keep the line
        // sharp.
        for (const auto& [x, len] : dashedEdgeRuns (box.x1, v.getX(), v.getRight()))
            g.fillRect (x, static_cast<float> (static_cast<int> (y)), len, 1.0f);
    };
    const auto vertical = [&] (float x)
    {
        for (const auto& [y, len] : dashedEdgeRuns (box.yTop, v.getY(), v.getBottom()))
            g.fillRect (static_cast<float> (static_cast<int> (x)), y, 1.0f, len);
    };
    // One comparison per edge is enough because the callers have already left when visible is
    // empty. The top edge is then known to be above the canvas bottom, and likewise for the other
    // three.
    if (box.yTop >= c.top)
        horizontal (box.yTop);
    if (box.yBottom <= c.bottom)
        horizontal (box.yBottom);
    if (box.x1 >= c.left)
        vertical (box.x1);
    if (box.x2 <= c.right)
        vertical (box.x2);
}

void drawBoxHandles (juce::Graphics& g, const BoxCanvas& c, const BoxGeometry& box, float size)
{
    const float reach = size / 2.0f;
    for (const auto p : boxHandles (box.x1, box.yTop, box.x2, box.yBottom))
    {
        // A handle is dropped only when it lies entirely outside: with size 8 its centre may be up
        // to 4 pixels beyond the edge.
        if (p.x < c.left - reach || p.x > c.right + reach || p.y < c.top - reach || p.y > c.bottom + reach)
            continue;
        const juce::Rectangle<float> r (p.x - reach, p.y - reach, size, size);
        g.setColour (juce::Colours::white);
        g.fillRect (r);
        g.setColour (kAmber);
        g.drawRect (r, 1.0f);
    }
}
} // namespace

// Returns start and length of each dash, 5 on and 5 off, counted from anchor and cut to the range
// from..to. Anchor 3 with the range 20 to 40 starts at 13, whose dash ends at 18 and is dropped,
// then yields (23, 5) and (33, 5).
std::vector<std::pair<float, float>> dashedEdgeRuns (float anchor, float from, float to)
{
    std::vector<std::pair<float, float>> runs;
    // The loop below advances by adding 10, which would never end with an infinite bound, so such
    // input returns no dashes.
    if (! finite (anchor) || ! finite (from) || ! finite (to) || ! (to > from))
        return runs;
    // The first dash that can reach `from`.
    const float first = anchor + 10.0f * std::floor ((from - anchor) / 10.0f);
    for (float s = first; s < to; s += 10.0f)
    {
        // Cutting a dash that lies wholly before the range leaves b below a, which the next test
        // discards.
        const float a = std::max (s, from), b = std::min (s + 5.0f, to);
        if (b > a)
            runs.emplace_back (a, b - a);
    }
    return runs;
}

// Chooses a place for the pill above the box, or below it when there is no room. An empty
// rectangle means that it fits nowhere, and the caller then draws none.
juce::Rectangle<float> placeWarpPill (const BoxCanvas& c, float x1, float yTop, float yBottom, float width,
                                      bool repeatSpanShown)
{
    // Lined up with the box's left edge but kept 4 pixels inside the canvas. When the canvas is
    // narrower than the pill, the inner max keeps the upper limit from falling below the lower
    // one, and the left side wins.
    const float x = juce::jlimit (c.left + 4.0f, std::max (c.right - width - 4.0f, c.left + 4.0f), x1);
    // With the box top at 100 the pill starts at 100 - 24 - 16 = 60, or at 46 when the repeat span
    // needs its 14 pixels.
    float y = yTop - kPillHeight - 16.0f - (repeatSpanShown ? 14.0f : 0.0f);
    // Below the box the pill keeps the same gap of 16, but is moved up over the box if it would
    // pass the canvas bottom.
    if (y < c.top + 2.0f)
        y = std::min (yBottom + 16.0f, c.bottom - kPillHeight - 2.0f);
    if (! (c.top <= y && y + kPillHeight <= c.bottom) || ! finite (x))
        return {};
    return { x, y, width, kPillHeight };
}

// ---- selection queries ---------------------------------------------------------------------

SelectionExtent PianoRollEditor::getSelectionBounds() const
{
    // Notes edited in place may change without a new generation: worked out each time then.
    auto& memo = boxes.selectionExtent;
    const bool keep = ! noteCache.isPrivateCopy();
    const SelectedIds selected (selectedNoteIds);
    const auto selection = selected.signature();
    // The stored extent holds only while neither the notes nor the selection changed, so both the
    // generation and the signature must match.
    if (keep && memo.valid && memo.generation == noteCache.getGeneration() && memo.selection == selection)
        return memo.extent;
    SelectionExtent e;
    bool any = false;
    // Compares the storage address rather than the contents, which is cheap. It works because the
    // memo keeps its own share of each list, so that storage cannot be reused for another list
    // meanwhile.
    const auto same = [] (const auto& a, const auto& b) { return a.size() == b.size() && (a.empty() || a.data() == b.data()); };
    size_t seen = 0;
    // The cached notes are shared and never written: copies of their lists share them.
    ShallowCopyScope shallow;
    for (const auto& n : noteCache)
    {
        if (selected.empty() || ! selected.contains (n.id))
            continue;
        ++seen;
        const double base = n.getExactPitch();
        auto known = memo.reach.find (n.id);
        // The reach is stored relative to the note's pitch. Moving a note therefore keeps its
        // entry, while replacing its points or LFO list renews it.
        if (known == memo.reach.end() || ! same (known->second.points, n.PP) || ! same (known->second.lfo, n.LFO))
        {
            // Starting at 0 keeps the note's own pitch inside the reach: points at +2 and +5 give
            // 0 to 5.
            SelectionExtentMemo::CurveReach r { n.PP, n.LFO, 0.0, 0.0 };
            for (const auto& p : n.PP)
            {
                r.lo = std::min (r.lo, p.p);
                r.hi = std::max (r.hi, p.p);
            }
            // The 21 samples find where the curve or its LFO goes beyond the points. The points
            // are also taken directly above because one may fall between two samples.
            for (int k = 0; k <= 20; ++k)
            {
                const double v = n.getPitchOffsetAtPhase (k / 20.0);
                r.lo = std::min (r.lo, v);
                r.hi = std::max (r.hi, v);
            }
            known = memo.reach.insert_or_assign (n.id, std::move (r)).first;
        }
        const double lo = base + known->second.lo, hi = base + known->second.hi;
        // The first selected note sets the extent outright, so the default values of e never enter
        // the min and max. With nothing selected those defaults are returned.
        if (! any)
            e = { n.start, n.getEnd(), lo, hi };
        else
            e = { std::min (e.startBeat, n.start), std::max (e.endBeat, n.getEnd()), std::min (e.lowPitch, lo),
                  std::max (e.highPitch, hi) };
        any = true;
    }
    // the reach of notes no longer selected is dropped
    if (memo.reach.size() > seen)
        for (auto it = memo.reach.begin(); it != memo.reach.end();)
            it = selected.contains (it->first) ? std::next (it) : memo.reach.erase (it);
    // A result worked out from a private copy is marked invalid, because its notes can change
    // while the generation stays the same.
    memo.valid = keep;
    memo.generation = noteCache.getGeneration();
    memo.selection = selection;
    memo.extent = e;
    return e;
}

// The extent of the selected pitch points only. With none selected it is the default extent, so
// callers have to check for a selection themselves.
SelectionExtent PianoRollEditor::getSelectedPointsBox() const
{
    SelectionExtent e;
    bool any = false;
    for (const auto& n : noteCache)
    {
        // selectedPoints is ordered by note id and then point index, so lower_bound jumps to this
        // note's first entry and the loop stops at the next id.
        for (auto it = selectedPoints.lower_bound ({ n.id, 0 }); it != selectedPoints.end() && it->first == n.id; ++it)
        {
            // A stored index with no matching point in the note is skipped instead of read.
            if (it->second < 0 || it->second >= static_cast<int> (n.PP.size()))
                continue;
            const auto& p = n.PP[static_cast<size_t> (it->second)];
            // p.t is a fraction of the note's length: start 4, length 2 and t 0.5 give beat 5.
            const double beat = n.start + p.t * n.len;
            const double pitch = n.nn + p.p;
            if (! any)
                e = { beat, beat, pitch, pitch };
            else
                e = { std::min (e.startBeat, beat), std::max (e.endBeat, beat), std::min (e.lowPitch, pitch),
                      std::max (e.highPitch, pitch) };
            any = true;
        }
    }
    return e;
}

bool PianoRollEditor::isFreeTransformActive() const
{
    // An unset hook counts as inactive.
    return status.freeTransformActive && status.freeTransformActive();
}

bool PianoRollEditor::canShowRepeatSpan() const
{
    if (isFreeTransformActive() || selectedNoteIds.empty() || boxes.marquee.active)
        return false;
    if (! (tool == kToolSelect || (tool == kToolPencil && boxes.pencilSelectionBox)))
        return false;
    // Dragging the span itself keeps it on screen, while any other mouse gesture hides it.
    return boxes.repeatSpanDragActive || ! isMouseGestureActive();
}

BoxCanvas PianoRollEditor::getBoxCanvas() const
{
    const auto area = getRollContentArea();
    // The canvas begins right of the keys and below the header, and ends at the bottom of the
    // content area.
    return { static_cast<float> (keyboardWidth), static_cast<float> (getWidth()), static_cast<float> (headerHeight), area.getBottom() };
}

// ---- paint phases ----------------------------------------------------------------------------

void PianoRollEditor::fillSelectionBoxSlots()
{
    // These calls only store the draws. When each one runs is decided by the phase list, not by
    // the order here, and filling a slot again replaces its draw.
    paintSlots.fill (PaintSlot::cameraPath, [this] (juce::Graphics& g) { drawCameraPath (g); });
    paintSlots.fill (PaintSlot::highlightRect, [this] (juce::Graphics& g) { drawHighlightRect (g); });
    paintSlots.fill (PaintSlot::selectionBoundingBox, [this] (juce::Graphics& g) { drawSelectionBoundingBox (g); });
    paintSlots.fill (PaintSlot::pointSelectionBoundingBox,
                     [this] (juce::Graphics& g) { drawPointSelectionBoundingBox (g); });
    paintSlots.fill (PaintSlot::razorLine, [this] (juce::Graphics& g) { drawRazorLine (g); });
}

void PianoRollEditor::drawHighlightRect (juce::Graphics& g)
{
    const auto& m = boxes.marquee;
    if (! m.active)
        return;
    // The drag can go in any direction from the press point, so the corners are sorted first.
    const auto r = juce::Rectangle<float>::leftTopRightBottom (std::min (m.pressX, m.x), std::min (m.pressY, m.y),
                                                              std::max (m.pressX, m.x), std::max (m.pressY, m.y));
    const juce::uint32 fill = m.byRightButton ? 0x21FBBF24u : 0x2052A0FFu;
    g.setColour (juce::Colour (fill));
    g.fillRect (r);
    // The unsigned subtraction wraps round and changes only the alpha byte: 0x21 becomes 0xAB and
    // 0x20 becomes 0xAA. The border is thus a much stronger version of the same colour.
    g.setColour (juce::Colour (fill - 0x76000000u));
    g.drawRect (r, 1.5f);
}

void PianoRollEditor::drawSelectionBoundingBox (juce::Graphics& g)
{
    // Cleared before any early return, so a pill that is not drawn this time leaves no hit area
    // behind.
    boxes.warpHintRect = {};
    boxes.warpHintCloseRect = {};
    if (isFreeTransformActive() || selectedNoteIds.empty() || boxes.marquee.active)
        return;
    // The stamp tool shows this box too, although canShowRepeatSpan refuses the span for it.
    if (! (tool == kToolSelect || tool == kToolStamp || (tool == kToolPencil && boxes.pencilSelectionBox)))
        return;
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto sel = getSelectionBounds();
    const auto c = getBoxCanvas();
    const float rh = getRowHeight();
    const float hh = static_cast<float> (headerHeight);
    BoxGeometry box;
    box.x1 = beatToX (sel.startBeat);
    box.x2 = beatToX (sel.endBeat);
    // The box starts 15 percent into the row of the highest pitch and ends 85 percent into that of
    // the lowest. A single flat note at a row height of 20 gets a box from 3 to 17 within its row.
    box.yTop = hh + static_cast<float> (pitchToRow (sel.highPitch) - scrollRows) * rh + 0.15f * rh;
    box.yBottom = hh + static_cast<float> (pitchToRow (sel.lowPitch) - scrollRows) * rh + 0.85f * rh;
    box.visible = visiblePart (c, box.x1, box.yTop, box.x2, box.yBottom);
    if (box.visible.isEmpty())
        return;

    drawDashedBox (g, c, box, juce::Colour (0xCC52A0FFu));
    drawBoxHandles (g, c, box, 8.0f);

    // Dismissing the hint removes just the pill; the box and its handles are already drawn.
    if (AppSettings::getInstance().warpHintDismissed)
        return;
    const auto font = makeSairaSemiBoldFont (11.5f);
    const auto text = warpPillText();
    const float tw = font.getStringWidthFloat (text);
    // Room for the text, 9 pixels on either side of it and the close square: a text 90 wide gives
    // 132. The span query must match what is drawn, or the pill would cover the span.
    const auto pill = placeWarpPill (c, box.x1, box.yTop, box.yBottom, tw + 18.0f + kPillHeight, canShowRepeatSpan());
    if (pill.isEmpty())
        return;
    boxes.warpHintRect = pill;
    // The close square lies inside warpHintRect, so a point on it is in both rectangles and a hit
    // test has to try this one first.
    boxes.warpHintCloseRect = { pill.getRight() - kPillHeight, pill.getY(), kPillHeight, kPillHeight };

    g.setColour (juce::Colour (0xEA0F1523u));
    g.fillRoundedRectangle (pill, 5.0f);
    g.setColour (getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (115)));
    g.drawRoundedRectangle (pill, 5.0f, 0.8f);
    g.setColour (juce::Colour (0xFFDBE4F0u));
    g.setFont (font);
    // The 2 extra pixels make up for cutting the text width to an integer, which could otherwise
    // clip the last letter.
    g.drawText (text, juce::Rectangle<int> (static_cast<int> (pill.getX() + 9.0f), static_cast<int> (pill.getY()),
                                            static_cast<int> (tw) + 2, static_cast<int> (kPillHeight)),
                juce::Justification::centredLeft, false);
    const auto& close = boxes.warpHintCloseRect;
    g.setColour (juce::Colour (0x33FFFFFFu));
    g.fillRect (static_cast<float> (static_cast<int> (close.getX())), close.getY() + 5.0f, 1.0f, kPillHeight - 10.0f);
    const auto cc = close.getCentre();
    g.setColour (juce::Colour (0xFFC3CFDDu));
    g.drawLine (cc.x - 4.0f, cc.y - 4.0f, cc.x + 4.0f, cc.y + 4.0f, 1.7f);
    g.drawLine (cc.x + 4.0f, cc.y - 4.0f, cc.x - 4.0f, cc.y + 4.0f, 1.7f);
}

void PianoRollEditor::drawPointSelectionBoundingBox (juce::Graphics& g)
{
    if (isFreeTransformActive() || ! canShowPointLabels())
        return;
    // With the pencil's selection box in use, selected notes take precedence and the points get no
    // box of their own.
    if (boxes.pencilSelectionBox && ! selectedNoteIds.empty())
        return;
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto sel = getSelectedPointsBox();
    const auto c = getBoxCanvas();
    const float rh = getRowHeight();
    const float hh = static_cast<float> (headerHeight);
    // The margin is half a point plus 4 pixels: a point size of 10 gives 9. It also gives a single
    // selected point, whose extent is zero, a box 18 pixels wide.
    const float m = pitchPointSize / 2.0f + 4.0f;
    // Points sit on the middle of their row, unlike the note box, whose edges are set at fractions
    // of a row.
    const auto rowMiddle = [&] (double pitch)
    { return hh + static_cast<float> (pitchToRow (pitch) - scrollRows) * rh + rh / 2.0f; };
    BoxGeometry box;
    box.x1 = beatToX (sel.startBeat) - m;
    box.x2 = beatToX (sel.endBeat) + m;
    box.yTop = rowMiddle (sel.highPitch) - m;
    box.yBottom = rowMiddle (sel.lowPitch) + m;
    box.visible = visiblePart (c, box.x1, box.yTop, box.x2, box.yBottom);
    if (box.visible.isEmpty())
        return;

    drawDashedBox (g, c, box, juce::Colour (0xCCFBBF24u));
    g.setColour (juce::Colour (0x0FFBBF24u));
    g.fillRect (box.visible);
    drawBoxHandles (g, c, box, 7.0f);

    const juce::Point<float> centre ((box.x1 + box.x2) / 2.0f, (box.yTop + box.yBottom) / 2.0f);
    // The cross marks the centre of the whole box, so it is left out when scrolling has taken that
    // centre off the canvas, even if part of the box still shows.
    if (! box.visible.contains (centre))
        return;
    g.setColour (juce::Colour (0x40FBBF24u));
    g.fillEllipse (centre.x - 7.0f, centre.y - 7.0f, 14.0f, 14.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (230)));
    g.drawLine (centre.x - 5.0f, centre.y, centre.x + 5.0f, centre.y, 1.5f);
    g.drawLine (centre.x, centre.y - 5.0f, centre.x, centre.y + 5.0f, 1.5f);
    g.setColour (kAmber);
    g.fillEllipse (centre.x - 2.0f, centre.y - 2.0f, 4.0f, 4.0f);
}

void PianoRollEditor::drawRazorLine (juce::Graphics& g)
{
    if (! cutDragActive)
        return;
    const auto& c = boxes.cut;
    const juce::Line<float> line (c.startX, c.startY, c.endX, c.endY);
    // A drag shorter than 3 pixels shows no line yet, and a length that is NaN fails the test as
    // well.
    if (! (line.getLength() >= 3.0f))
        return;
    juce::Path path;
    path.startNewSubPath (line.getStart());
    path.lineTo (line.getEnd());
    juce::Path dashed;
    const float dashes[] = { 6.0f, 4.0f };
    // The result is the outline of the dashes, 6 on and 4 off, so it is filled rather than
    // stroked.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, path, dashes, 2);
    g.setColour (juce::Colour (0x73FF3333u));
    g.fillPath (dashed);
}

void PianoRollEditor::drawCameraPath (juce::Graphics& g)
{
    const auto& path = camera.path;
    // The path is hidden during playback and when no camera point exists.
    if (path.empty() || playing.load() || getWidth() <= 0 || getHeight() <= 0)
        return;

    const bool editing = tool == kToolCamera || tool == kToolPoint;
    // Scales the opacity of the curve and the unpicked points, so the path stays faint unless the
    // camera or point tool is chosen.
    const float b = editing ? 0.9f : 0.35f;
    const float rh = getRowHeight();
    const float ppb = getPixelsPerBeat();
    const float cy = getRollContentArea().getCentreY();
    // t: beat, p: rows above the canvas centre, (hox, hoy) out-handle and (hix, hiy) in-handle
    // in beats and rows, broken: the handle lines are dashed.
    const auto at = [&] (const PitchPoint& p)
    { return juce::Point<float> (beatToX (p.t), cy - rh * static_cast<float> (p.p)); };
    // Handle offsets are relative to their point, in beats and rows. The row part is negated
    // because positive means up.
    const auto outEnd = [&] (const PitchPoint& p)
    { return at (p) + juce::Point<float> (ppb * static_cast<float> (p.hox), -rh * static_cast<float> (p.hoy)); };
    const auto inEnd = [&] (const PitchPoint& p)
    { return at (p) + juce::Point<float> (ppb * static_cast<float> (p.hix), -rh * static_cast<float> (p.hiy)); };

    if (path.size() >= 2)
    {
        juce::Path curve;
        curve.startNewSubPath (at (path.front()));
        for (size_t i = 0; i + 1 < path.size(); ++i)
        {
            const auto& a = path[i];
            const auto& n = path[i + 1];
            // A segment is straight only if neither end has handles. Otherwise an end whose
            // offsets are zero uses its own position as the control point.
            if (! a.hasHandles() && ! n.hasHandles())
                curve.lineTo (at (n));
            else
                curve.cubicTo (outEnd (a), inEnd (n), at (n));
        }
        const juce::PathStrokeType stroke5 (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        const juce::PathStrokeType stroke2 (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        // The wide stroke goes first at 30 percent of the strength, as a soft edge under the 2
        // pixel line.
        g.setColour (kCameraPurple.withAlpha (0.3f * b));
        g.strokePath (curve, stroke5);
        g.setColour (kCameraPurple.withAlpha (b));
        g.strokePath (curve, stroke2);
    }

    const auto& drag = boxes.cameraDrag;
    const auto font = makeJuraMediumFont (9.0f).withExtraKerningFactor (0.01f);
    for (size_t i = 0; i < path.size(); ++i)
    {
        const auto& p = path[i];
        const auto pos = at (p);
        // The point being dragged counts as picked even when it is not the selected one.
        const bool picked = static_cast<int> (i) == boxes.selectedCameraPoint || (drag.active && drag.index == static_cast<int> (i));
        const float r = picked ? 7.0f : 5.5f;
        if (editing && p.hasHandles())
        {
            const auto handle = [&] (juce::Point<float> end)
            {
                drawOptionallyDashedLine (g, { pos, end }, juce::Colour (0x80FBBF24u), 1.0f, p.broken, 1.0f);
                fillDiamondMarker (g, end, 4.55f, juce::Colour (0xE6FBBF24u), 0.6f, 1.0f);
            };
            // A handle with both offsets zero would sit exactly on its point, so it is not drawn.
            if (p.hox != 0.0 || p.hoy != 0.0)
                handle (outEnd (p));
            if (p.hix != 0.0 || p.hiy != 0.0)
                handle (inEnd (p));
        }
        if (picked)
        {
            // A picked point gets a halo 3 pixels wider and a solid amber fill that ignores b, so
            // it stands out even when the path is faint.
            g.setColour (juce::Colour (0x66B36BFFu));
            g.fillEllipse (pos.x - r - 3.0f, pos.y - r - 3.0f, 2.0f * (r + 3.0f), 2.0f * (r + 3.0f));
            g.setColour (kAmber);
        }
        else
        {
            g.setColour (kCameraPurple.withAlpha (b));
        }
        g.fillEllipse (pos.x - r, pos.y - r, 2.0f * r, 2.0f * r);
        g.setColour (juce::Colours::white.withAlpha (0.8f * b));
        g.drawEllipse (pos.x - r, pos.y - r, 2.0f * r, 2.0f * r, 1.5f);

        // The camera tool labels every point with its beat, other tools only a picked one. Beat
        // 4.5 reads "4.5b".
        if (picked || tool == kToolCamera)
        {
            g.setColour (juce::Colours::white.withAlpha (0.7f * b));
            g.setFont (font);
            g.drawText (juce::String (p.t, 1) + "b",
                        juce::Rectangle<int> (static_cast<int> (pos.x - 18.0f), static_cast<int> (pos.y - 18.0f), 36, 12),
                        juce::Justification::centred, false);
        }
    }
}

} // namespace tq
