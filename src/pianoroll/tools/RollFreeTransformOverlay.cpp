// Free Transform's overlay: mesh edges, previews, nodes, the grabbed node's handles, the
// rotation label, and the toolbar with its tip. Laid out in fixed roll pixels; only the fonts
// follow the UI scale. Records the rectangles the pointer handling hit-tests.

#include "pianoroll/tools/RollWarpTools.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"

#include <cmath>

namespace tq
{

namespace
{

const juce::Colour kAmber (0xFFFBBF24);
const juce::Colour kOrange (0xFFF97316);

// Takes alpha from 0 to 1 and rounds to the nearest byte: 0.45 gives 114.75, stored as 115. Values
// outside that range would not fit the byte.
juce::Colour at (juce::Colour c, float alpha) { return c.withAlpha (static_cast<juce::uint8> (std::lround (alpha * 255.0f))); }

juce::Colour brightened (juce::Colour c, float k)
{
    // The distance to white is divided by 1 + k, so a channel cannot overflow: with k 1, a value
    // of 155 is 100 away from 255 and becomes 205. A k of 0 changes nothing, and alpha is kept.
    const auto ch = [k] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) / (1.0f + k)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::Colour darkened (juce::Colour c, float k)
{
    // The counterpart of brightened(): the channel itself is divided, so with k 1 a value of 200
    // becomes 100. Fractions are cut off, not rounded.
    const auto ch = [k] (juce::uint8 v) { return static_cast<juce::uint8> (v / (1.0f + k)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

WarpRect toWarp (juce::Rectangle<float> r) { return { r.getX(), r.getY(), r.getWidth(), r.getHeight() }; }
juce::Rectangle<float> toJuce (const WarpRect& r) { return { r.x, r.y, r.w, r.h }; }

void verticalGradient (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
{
    // This only sets the fill. The caller has to draw the shape next, before another setColour()
    // replaces the gradient.
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
}

// One string for measuring and drawing, so the one-line or two-line choice in drawWarpToolbar()
// fits the text that is shown.
const char* const kTipText = "Shift+drag a node: its mirror follows  |  Alt+drag a node: curve it, Alt+click: straighten";

void drawModeButton (juce::Graphics& g, juce::Rectangle<float> r, bool selected, const juce::String& label, juce::Colour accent)
{
    if (selected)
    {
        // The highlight sits 1.5 px inside the button on each side: 104 by 24 becomes 101 by 21.
        // The max calls keep a tiny rectangle from going negative.
        const auto in = r.reduced (1.5f).withWidth (std::max (0.0f, r.getWidth() - 3.0f)).withHeight (std::max (0.0f, r.getHeight() - 3.0f));
        // withAlpha() has a byte and a float overload, and a plain int literal would be ambiguous
        // between them; the cast picks the byte one.
        verticalGradient (g, in, accent.withAlpha (static_cast<juce::uint8> (0x8C)), accent.withAlpha (static_cast<juce::uint8> (0x4C)));
        g.fillRoundedRectangle (in, 4.0f);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xE6)));
        g.drawRoundedRectangle (in, 4.0f, 0.8f);
    }
    g.setColour (selected ? juce::Colours::white : juce::Colour (0xFF9FB0C6));
    g.setFont (makeSairaSemiBoldFont (10.5f));
    g.drawText (label, r.toNearestInt(), juce::Justification::centred, true);
}

void drawSnapChip (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool isTime)
{
    if (on)
    {
        verticalGradient (g, r, kAmber.withAlpha (static_cast<juce::uint8> (0x6B)), kAmber.withAlpha (static_cast<juce::uint8> (0x38)));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (kAmber.withAlpha (static_cast<juce::uint8> (0xE6)));
    }
    else
    {
        g.setColour (juce::Colour (0x12FFFFFF));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (juce::Colour (0x22FFFFFF));
    }
    g.drawRoundedRectangle (r, 5.0f, 0.8f);

    const float cx = r.getCentreX(), cy = r.getCentreY();
    const auto icon = on ? juce::Colours::white : juce::Colour (0xFF9FB0C6);
    g.setColour (icon);
    // The padlock's body. Its centre is cx - 9.5 + 4 = cx - 5.5, the same x the shackle uses
    // below, so the two move together.
    g.fillRoundedRectangle ({ cx - 9.5f, cy + 0.5f, 8.0f, 6.5f }, 1.5f);
    // Off is drawn as an open lock: the arc sits 2 px higher and the right leg stops 3 px above
    // the body. When on, both legs reach the body's top edge at cy + 0.5.
    const float lift = on ? 0.0f : 2.0f;
    const float sx = cx - 5.5f, sy = cy - 1.9f - lift, rad = 2.6f;
    juce::Path shackle;
    shackle.startNewSubPath (sx - rad, cy + 0.5f);
    shackle.lineTo (sx - rad, sy);
    // JUCE measures arc angles clockwise from the top, so this runs from the left leg over the top
    // to the right leg and joins the line before it.
    shackle.addCentredArc (sx, sy, rad, rad, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
    shackle.lineTo (sx + rad, on ? cy + 0.5f : cy + 0.5f - 3.0f);
    g.strokePath (shackle, juce::PathStrokeType (1.4f));
    const float ax = cx + 6.0f, ay = cy + 1.5f;
    juce::Path arrow;
    if (isTime)
    {
        // The segments have no thickness of their own; the stroke at the end gives the whole arrow
        // its 1.4 px.
        arrow.addLineSegment ({ ax - 5.0f, ay, ax + 5.0f, ay }, 0.0f);
        // e is the direction of the tip, and the barbs run 2.4 px back towards the centre. For e =
        // 1 the tip is at ax + 5 and both barbs end at ax + 2.6.
        for (const float e : { -1.0f, 1.0f })
        {
            const float tip = ax + e * 5.0f;
            arrow.addLineSegment ({ tip, ay, tip - e * 2.4f, ay - 2.4f }, 0.0f);
            arrow.addLineSegment ({ tip, ay, tip - e * 2.4f, ay + 2.4f }, 0.0f);
        }
    }
    else
    {
        arrow.addLineSegment ({ ax, ay - 5.0f, ax, ay + 5.0f }, 0.0f);
        for (const float e : { -1.0f, 1.0f })
        {
            const float tip = ay + e * 5.0f;
            arrow.addLineSegment ({ ax, tip, ax - 2.4f, tip - e * 2.4f }, 0.0f);
            arrow.addLineSegment ({ ax, tip, ax + 2.4f, tip - e * 2.4f }, 0.0f);
        }
    }
    g.strokePath (arrow, juce::PathStrokeType (1.4f));
}

void drawActionButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, const juce::String& keyHint,
                       bool primary, juce::Colour accent)
{
    const auto shape = makeChamferedPanelPath (r, 4.0f, 5.0f);
    if (primary)
        verticalGradient (g, r, brightened (accent, 0.08f), darkened (accent, 0.3f));
    else
        verticalGradient (g, r, juce::Colour (0xFF1C2534), juce::Colour (0xFF101724));
    g.fillPath (shape);
    g.setColour (primary ? brightened (accent, 0.35f).withAlpha (static_cast<juce::uint8> (0xCC)) : juce::Colour (0xFF475569));
    g.strokePath (shape, juce::PathStrokeType (0.9f));

    const auto labelFont = makeSairaSemiBoldFont (10.5f), keyFont = makeSairaSemiBoldFont (8.5f);
    const float lw = labelFont.getStringWidthFloat (label), kw = keyFont.getStringWidthFloat (keyHint);
    // Label, 5 px gap and key hint are centred as one group. With widths 40 and 25 the group is 70
    // wide and starts 11 px in. The 92 here and the 24 below are the size of the rectangles
    // drawWarpToolbar() passes, so a resized button needs changes in both places.
    const float s = r.getX() + (92.0f - (lw + 5.0f + kw)) / 2.0f;
    // The ink is chosen against the same two colours the primary gradient runs between; keep them
    // equal to those in the fill above.
    const auto ink = readableOn (brightened (accent, 0.08f), darkened (accent, 0.3f), juce::Colours::white);
    g.setFont (labelFont);
    g.setColour (primary ? ink : juce::Colour (0xFFCBD5E1));
    // The 2 extra pixels give the measured text some room once the rectangle is rounded to whole
    // pixels.
    g.drawText (label, juce::Rectangle<float> (s, r.getY(), lw + 2.0f, 24.0f).toNearestInt(),
                juce::Justification::centredLeft, true);
    g.setFont (keyFont);
    g.setColour (primary ? ink.withAlpha (static_cast<juce::uint8> (0xB2)) : juce::Colour (0xFF7C8AA0));
    g.drawText (keyHint, juce::Rectangle<float> (s + lw + 5.0f, r.getY() + 1.0f, kw + 2.0f, 24.0f).toNearestInt(),
                juce::Justification::centredLeft, true);
}

} // namespace

ScreenPoint RollWarpTools::nodeOnScreen (int col, int row) const
{
    // Nodes are kept in beats and pitch and converted at each paint, so they follow scroll and
    // zoom. The indices are not checked here; the caller passes valid ones.
    const auto& n = mesh.node (col, row);
    const auto p = beatPitchToScreen (n.beat, n.pitch);
    return { p.x, p.y };
}

void RollWarpTools::drawWarpEdge (juce::Graphics& g, int col, int row, bool horizontal, bool isBorder, bool isHot) const
{
    const auto accent2 = getTheme().getAccent2Colour();
    const float width = isHot ? 2.6f : isBorder ? 2.0f : 1.2f;
    const auto colour = isHot ? kAmber : at (accent2, isBorder ? 0.95f : 0.7f);
    const int c1 = horizontal ? col + 1 : col, r1 = horizontal ? row : row + 1;
    // One curved end is enough to make the edge a cubic. Only when both ends are straight are the
    // two inner control points ignored.
    const bool curved = mesh.getNodeHandles (col, row).curved || mesh.getNodeHandles (c1, r1).curved;
    juce::Path path;
    MeshPoint c[4];
    mesh.edgeControls (col, row, horizontal, c);
    // With unfolded rows the way to the screen is a plain scale and shift, so converting the four
    // control points gives the same curve as converting each point along it.
    const auto s = [this] (MeshPoint m) { return beatPitchToScreen (m.beat, m.pitch); };
    path.startNewSubPath (s (c[0]));
    if (curved)
        path.cubicTo (s (c[1]), s (c[2]), s (c[3]));
    else
        path.lineTo (s (c[3]));
    const juce::PathStrokeType stroke (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    // The shadow goes first, 1 px lower and 1 px wider, so a dark rim stays visible under the
    // coloured line.
    g.setColour (juce::Colour (0x73000000));
    g.strokePath (path, juce::PathStrokeType (width + 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.strokePath (path, stroke);
}

void RollWarpTools::drawWarpSlicePreview (juce::Graphics& g, bool vertical, double position, float alpha) const
{
    juce::Path path;
    for (int i = 0; i <= 24; ++i)
    {
        // The position is a fraction of the mesh, and the line is sampled at 25 points through
        // warpPoint(), so the preview bends with the deformed mesh instead of being drawn
        // straight.
        const auto m = vertical ? mesh.warpPoint (position, i / 24.0) : mesh.warpPoint (i / 24.0, position);
        const auto s = beatPitchToScreen (m.beat, m.pitch);
        if (i == 0)
            path.startNewSubPath (s);
        else
            path.lineTo (s);
    }
    const float dashes[] = { 5.0f, 4.0f };
    juce::Path dashed;
    // createDashedStroke() already returns the outlines of the dashes, 5 px on and 4 px off, so
    // the result is filled; stroking it would thicken them.
    juce::PathStrokeType (1.6f).createDashedStroke (dashed, path, dashes, 2);
    g.setColour (at (kAmber, alpha));
    g.fillPath (dashed);
}

void RollWarpTools::drawFreeTransform (juce::Graphics& g)
{
    if (! mesh.active || mesh.nodes.empty())
        return;
    const auto grid = roll.getRollContentArea();
    const float gx = grid.getX(), gy = grid.getY(), gw = grid.getWidth(), gh = grid.getHeight();
    const auto accent2 = getTheme().getAccent2Colour();
    const auto& t = mesh.tool;
    const int cols = mesh.columns(), rowCount = mesh.rows();

    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Capped at the roll's height so the clip rectangle is not turned upside down when the
        // grid starts below the visible part.
        const float top = std::min (gy, roll.getHeightF());
        g.reduceClipRegion (juce::Rectangle<float>::leftTopRightBottom (std::round (gx), std::round (top), std::round (gx + gw),
                                                                         std::round (roll.getHeightF()))
                                .toNearestInt());
        // 2. edges
        for (int c = 0; c < cols; ++c)
        {
            // A column lights up when hovered, when dragged, or when it is the mirror of the
            // dragged one. The rows below follow the same rule.
            const bool hot = c == t.hoverTimeLine
                             || (t.dragMode == WarpDragMode::TimeLine && (c == t.pressedCol || c == t.mirrorCol));
            // There is one edge fewer than nodes in each direction. A mesh of 4 columns and 3 rows
            // has 4 * 2 vertical and 3 * 3 horizontal edges, 17 in all.
            for (int r = 0; r + 1 < rowCount; ++r)
                drawWarpEdge (g, c, r, false, c == 0 || c == cols - 1, hot);
        }
        for (int r = 0; r < rowCount; ++r)
        {
            const bool hot = r == t.hoverPitchLine
                             || (t.dragMode == WarpDragMode::PitchLine && (r == t.pressedRow || r == t.mirrorRow));
            for (int c = 0; c + 1 < cols; ++c)
                drawWarpEdge (g, c, r, true, r == 0 || r == rowCount - 1, hot);
        }
        // 3, 4. previews
        if (t.crossPreview)
        {
            // The two previews cross at the point (crossPreviewU, crossPreviewV) of the mesh,
            // showing both slices at once.
            drawWarpSlicePreview (g, true, t.crossPreviewU, 0xE6 / 255.0f);
            drawWarpSlicePreview (g, false, t.crossPreviewV, 0xE6 / 255.0f);
        }
        if (t.slicePreview)
            drawWarpSlicePreview (g, t.slicePreviewVertical, t.slicePreviewPos, 0.9f);
        // 5. mirror link
        if (t.dragMode == WarpDragMode::Node && t.mirrorCol >= 0 && t.mirrorRow >= 0 && mesh.isValidNode (t.pressedCol, t.pressedRow))
        {
            const auto a = nodeOnScreen (t.pressedCol, t.pressedRow), b = nodeOnScreen (t.mirrorCol, t.mirrorRow);
            juce::Path line;
            line.startNewSubPath (a.x, a.y);
            line.lineTo (b.x, b.y);
            const float dashes[] = { 4.0f, 4.0f };
            juce::Path dashed;
            juce::PathStrokeType (1.2f).createDashedStroke (dashed, line, dashes, 2);
            g.setColour (at (kAmber, 0.6f));
            g.fillPath (dashed);
        }
        // 6. nodes
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < cols; ++c)
            {
                const auto s = nodeOnScreen (c, r);
                // The 7 px margin keeps nodes whose centre is just outside the grid, as part of
                // their disc still shows. Written as a negated test, it also skips a position that
                // is not a number, since such comparisons are false.
                if (! (s.x >= gx - 7.0f && s.y >= gy - 7.0f && s.x < gx + gw + 7.0f && s.y < gy + gh + 7.0f))
                    continue;
                const bool corner = (c == 0 || c == cols - 1) && (r == 0 || r == rowCount - 1);
                const bool hot = (c == t.hoverNodeCol && r == t.hoverNodeRow)
                                 || (t.dragMode == WarpDragMode::Node
                                     && ((c == t.pressedCol && r == t.pressedRow) || (c == t.mirrorCol && r == t.mirrorRow)));
                // Radii run from 5 for a plain node to 7.5 for a hot corner. Nodes are painted
                // after the edges, so the lines end beneath the discs.
                const float R = 5.0f + (corner ? 1.0f : 0.0f) + (hot ? 1.5f : 0.0f);
                g.setColour (juce::Colour (0x80000000));
                g.fillEllipse (s.x - R, s.y - R + 1.0f, 2.0f * R, 2.0f * R);
                g.setColour (juce::Colours::white);
                g.fillEllipse (s.x - R, s.y - R, 2.0f * R, 2.0f * R);
                g.setColour (hot ? kAmber : corner ? accent2 : accent2.withAlpha (static_cast<juce::uint8> (0xD9)));
                g.drawEllipse (s.x - R, s.y - R, 2.0f * R, 2.0f * R, corner ? 2.0f : 1.4f);
            }
        // 7. handles of the grabbed curved node
        const int sc = mesh.selectedNodeCol, sr = mesh.selectedNodeRow;
        // The selected node is -1 after a slice removal or a mesh undo, so it must be validated
        // before its handles are read. Straight nodes show no handles.
        if (mesh.isValidNode (sc, sr) && mesh.getNodeHandles (sc, sr).curved)
        {
            const auto& h = mesh.getNodeHandles (sc, sr);
            const auto n = nodeOnScreen (sc, sr);
            for (int d = 0; d < 4; ++d)
            {
                const auto em = mesh.getHandleEnd (sc, sr, d);
                const auto e = beatPitchToScreen (em.beat, em.pitch);
                const bool hot = d == t.hoverHandle || (t.dragMode == WarpDragMode::Handle && d == t.pressedHandle);
                // Directions up to warpLeft form the left-right pair and the rest the up-down
                // pair, so this line depends on the order of the direction constants. Handles of a
                // broken pair get a dashed line.
                const bool broken = d <= warpLeft ? h.brokenLeftRight : h.brokenUpDown;
                g.setColour (at (juce::Colours::black, 0.45f));
                g.drawLine (n.x, n.y + 1.0f, e.x, e.y + 1.0f, 1.6f);
                drawOptionallyDashedLine (g, { n.x, n.y, e.x, e.y }, at (hot ? kAmber : kOrange, 0.7f), 1.0f, broken, 1.0f);
                const float K = (4.0f + (hot ? 1.5f : 0.0f)) * 1.3f;
                g.setColour (at (juce::Colours::black, 0.5f));
                g.fillPath (makeFourPointStarPath ({ e.x, e.y + 1.0f }, K));
                fillDiamondMarker (g, e, K, hot ? kAmber : kOrange, 0.8f, 1.0f);
            }
        }
        // 8. rotation label
        if (t.dragMode == WarpDragMode::Rotate)
        {
            // The suffix is not ASCII, so it has to go through fromUTF8(); the plain char
            // constructor of juce::String expects ASCII.
            const auto text = juce::String (t.rotateAngleDeg, 1) + juce::String::fromUTF8 ("\xc2\xb0");
            const auto font = makeSairaSemiBoldFont (11.0f);
            // The box adds 7 px on each side of the text and is centred on the rotation centre.
            const float W = font.getStringWidthFloat (text) + 14.0f;
            const juce::Rectangle<float> box (t.rotateCentre.x - W / 2.0f, t.rotateCentre.y - 10.0f, W, 20.0f);
            g.setColour (juce::Colour (0xE0101623));
            g.fillRoundedRectangle (box, 5.0f);
            g.setColour (kAmber);
            g.setFont (font);
            g.drawText (text, box, juce::Justification::centred, false);
        }
    }

    // 9. the mesh's extent on the screen
    float L = 1.0e30f, Tp = 1.0e30f;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const auto s = nodeOnScreen (c, r);
            L = std::min (L, s.x);
            Tp = std::min (Tp, s.y);
        }
    drawWarpToolbar (g, L, Tp);
}

void RollWarpTools::drawWarpToolbar (juce::Graphics& g, float L, float Tp)
{
    // The hit rectangles are stored while painting, so the pointer handling sees the layout of the
    // last paint. A control that is moved or resized here takes its clickable area along.
    auto& t = mesh.tool;
    const auto grid = roll.getRollContentArea();
    const float gx = grid.getX(), gy = grid.getY(), gw = grid.getWidth(), gh = grid.getHeight();
    const auto accent = getTheme().getAccentColour();
    const bool dismissed = AppSettings::getInstance().shiftScaleHintDismissed2;

    // 10. tip size
    const auto tipFont = makeSairaSemiBoldFont (11.0f);
    const float tw = tipFont.getStringWidthFloat (kTipText);
    const float Ww = std::max (gw - 12.0f, 120.0f);
    // Besides the text, the tip needs 7 px padding on both sides and 18 px for the close mark. If
    // that is wider than the grid allows, the text wraps to two lines.
    const bool twoLines = tw + 14.0f + 18.0f > Ww;
    // H includes the 4 px gap between bar and tip, so the tip box itself is 22 or 40 px high, and
    // a dismissed tip takes no room.
    const float H = dismissed ? 0.0f : twoLines ? 44.0f : 26.0f;

    // 11. place and frame
    const float left = gx + 6.0f;
    // The bar starts at the mesh's left edge but stays inside the grid, 6 px from its sides. With
    // gx 60 and gw 800, left is 66 and the right limit 403: L 200 gives 200, L 700 gives 403 and L
    // 10 gives 66. In a grid too narrow for the bar the left side wins.
    const float x = left > L ? left : std::min (std::max (gx + gw - 451.0f - 6.0f, left), L);
    // Normally bar and tip sit above the mesh: Tp 300 and H 26 give y 208, the tip ends at 270 and
    // 30 px stay free.
    float y = Tp - 36.0f - H - 30.0f;
    if (y < gy + 4.0f)
        y = std::min (Tp + 16.0f, gy + gh - 36.0f - H - 4.0f);
    const juce::Rectangle<float> bar (x, y, 451.0f, 36.0f);
    t.toolbarRect = toWarp (bar);
    g.setColour (juce::Colour (0x55000000));
    g.fillRoundedRectangle (bar.translated (0.0f, 2.0f), 7.0f);
    verticalGradient (g, bar, juce::Colour (0xF4141C2C), juce::Colour (0xF40B111C));
    g.fillRoundedRectangle (bar, 7.0f);
    g.setColour (juce::Colour (0x2AFFFFFF));
    g.drawRoundedRectangle (bar, 7.0f, 1.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (juce::Rectangle<float> (x + 7.0f, std::floor (y + 1.0f), 451.0f - 14.0f, 1.0f));

    // bx moves right past each control in turn. The steps add up to the fixed width: 8 + 172 + 32
    // + 32 + 4 + 7 + 96 + 92 = 443, plus 8 px at the end is 451. Changing one control means
    // changing the bar's width and the limit used for x.
    float bx = x + 8.0f;
    const float by = y + 6.0f;
    // 12. mode switch
    const juce::Rectangle<float> track (bx, by, 166.0f, 24.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRoundedRectangle (track, 5.0f);
    g.setColour (juce::Colour (0x22FFFFFF));
    g.drawRoundedRectangle (track, 5.0f, 0.8f);
    // The two halves share the track without a gap: 104 + 62 = 166.
    const juce::Rectangle<float> movePoints (bx, by, 104.0f, 24.0f), refit (bx + 104.0f, by, 62.0f, 24.0f);
    t.movePointsRect = toWarp (movePoints);
    t.refitRect = toWarp (refit);
    // Any curveMode other than 1 shows as MOVE POINTS, the same split the Tab key uses when it
    // toggles the mode.
    drawModeButton (g, movePoints, mesh.curveMode != 1, "MOVE POINTS", accent);
    drawModeButton (g, refit, mesh.curveMode == 1, "REFIT", accent);
    bx += 172.0f;
    // 13. snap chips
    const juce::Rectangle<float> snapTime (bx, by, 30.0f, 24.0f);
    t.snapTimeRect = toWarp (snapTime);
    drawSnapChip (g, snapTime, t.snapTime, true);
    bx += 32.0f;
    const juce::Rectangle<float> snapPitch (bx, by, 30.0f, 24.0f);
    t.snapPitchRect = toWarp (snapPitch);
    drawSnapChip (g, snapPitch, t.snapPitch, false);
    bx += 32.0f;
    // 14. separator
    bx += 4.0f;
    g.setColour (juce::Colour (0x22FFFFFF));
    // Rounding down to a whole pixel keeps the 1 px separator sharp when the bar stands at a
    // fractional x.
    g.fillRect (juce::Rectangle<float> (std::floor (bx), by + 1.0f, 1.0f, 22.0f));
    bx += 7.0f;
    // 15. actions
    const juce::Rectangle<float> apply (bx, by, 92.0f, 24.0f);
    t.applyRect = toWarp (apply);
    drawActionButton (g, apply, "APPLY", "Enter", true, accent);
    bx += 96.0f;
    const juce::Rectangle<float> cancel (bx, by, 92.0f, 24.0f);
    t.cancelRect = toWarp (cancel);
    drawActionButton (g, cancel, "CANCEL", "Esc", false, accent);

    // 16. tip
    if (dismissed)
    {
        // Cleared so that the rectangles of an earlier paint cannot still catch clicks after the
        // tip is gone.
        t.tipRect = t.tipCloseRect = {};
        return;
    }
    const float Wt = twoLines ? Ww : std::min (tw + 14.0f + 18.0f, Ww);
    // The same placement rule as for the bar, but anchored to the bar's x, so the tip lines up
    // with it unless it would run past the right side.
    const float tx = left > x ? left : std::min (std::max (gx + gw - Wt - 6.0f, left), x);
    const juce::Rectangle<float> tip (tx, y + 40.0f, Wt, H - 4.0f);
    t.tipRect = toWarp (tip);
    // The clickable area is the last 18 px of the tip at full height, larger than the mark drawn
    // in it. The text below ends 21 px before the right side, which leaves 3 px between them.
    t.tipCloseRect = toWarp ({ tx + Wt - 18.0f, y + 40.0f, 18.0f, H - 4.0f });
    g.setColour (juce::Colour (0xE00B111C));
    g.fillRoundedRectangle (tip, 4.0f);
    g.setColour (juce::Colour (0x1EFFFFFF));
    g.drawRoundedRectangle (tip, 4.0f, 0.8f);
    g.setColour (juce::Colour (0xFFB6C2D4));
    g.setFont (tipFont);
    // The minimum scale of 1 forbids squeezing the letters, so the line count has to match the
    // height picked earlier.
    g.drawFittedText (kTipText, juce::Rectangle<float> (tx + 7.0f, tip.getY(), Wt - 28.0f, H - 4.0f).toNearestInt(),
                      juce::Justification::centredLeft, twoLines ? 2 : 1, 1.0f);
    g.setColour (juce::Colour (0xFF8A98AD));
    g.setFont (makeSairaSemiBoldFont (10.0f));
    g.drawText (juce::String::fromUTF8 ("\xc3\x97"), toJuce (t.tipCloseRect), juce::Justification::centred, false);
}

} // namespace tq
