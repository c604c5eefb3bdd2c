// The markers of a note's pitch points (and the in-canvas LFO generator's preview on its
// note), and the Bezier handles of selected points.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ExactBlend.h"
#include "app/Theme.h"
#include "model/CurveEval.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tq
{

namespace
{
// Scales each colour channel to two thirds, rounding down, and keeps the alpha. The product v * 2
// is an int, so 255 * 2 cannot wrap in a byte. The amber 251, 191, 36 becomes 167, 127, 24.
juce::Colour darkShade (juce::Colour c)
{
    const auto f = [] (juce::uint8 v) { return static_cast<juce::uint8> (v * 2 / 3); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

constexpr juce::uint32 kAmber = 0xFFFBBF24;

// The side in physical pixels of a quiet marker's stamp of diameter d.
int quietMarkerSide (float d, float scale) { return std::max (1, static_cast<int> (std::ceil ((d + 5.0f) * scale))); }

// Logical pixels that hold the stamp of a quiet marker centred at (px, py), with room for its
// rounding to whole physical pixels and for a kept stamp of a diameter a little off d.
juce::Rectangle<int> quietMarkerReach (float px, float py, float d, float scale)
{
    // The side is rounded up in physical pixels and then taken back to logical ones. With d = 8
    // and scale 1.5, 13 * 1.5 = 19.5 gives 20 pixels, or 13.33 logical.
    const float side = static_cast<float> (quietMarkerSide (d, scale)) / scale;
    return juce::Rectangle<float> (px - 0.5f * side, py - 0.5f * side, side, side).getSmallestIntegerContainer().expanded (3);
}
} // namespace

NoteMarkerMetrics PianoRollEditor::getNoteMarkerMetrics() const
{
    return makeNoteMarkerMetrics (getRowHeight(), getPixelsPerBeat(), getRollContentArea());
}

// The first rule that applies wins: the note's own point colour, then its expression colours at
// time t, then the midpoint of a custom colour pair, then a half blend from the default note
// colour towards a skin colour. Only the expression case depends on t.
juce::Colour PianoRollEditor::getPointMarkerColour (const NoteData& note, double t) const
{
    if (note.ptColSet)
        return juce::Colour (note.ptCol);
    // clamp would pass a NaN through, so a non-finite time is turned into 0 first.
    const double u = std::clamp (std::isfinite (t) ? t : 0.0, 0.0, 1.0);
    if (note.exprCol != 0)
    {
        // The gradient callback is optional. Without it the colour is a straight blend from colA
        // at u = 0 to colB at u = 1.
        if (pointMarks.gradientColourAt)
            return pointMarks.gradientColourAt (note, u);
        return juce::Colour (note.colA).interpolatedWith (juce::Colour (note.colB), static_cast<float> (u));
    }
    if (note.customCol)
        return juce::Colour (note.colA).interpolatedWith (juce::Colour (note.colB), 0.5f);
    const auto& skin = getTheme().getCurrentSkin();
    const auto toward = pointMarks.accent2Colouring ? juce::Colour (skin.accent2) : juce::Colour (skin.note);
    return getDefaultNoteColour().interpolatedWith (toward, 0.5f);
}

namespace
{
// A marker's stamp by its kind (0 quiet, 1 a selected note's, 2 a selected note's anchored one),
// colour, alpha, diameter and scale, drawn by `draw` (graphics at the scale, the disc centred)
// when it is not kept yet.
template <typename Draw>
const juce::Image& markerStamp (std::map<std::int64_t, juce::Image>& sprites, int kind, juce::Colour c, float q, float d,
                                float scale, Draw&& draw)
{
    // Colour, alpha, size, kind and scale in fields of their own: a stamp of another colour,
    // kind or scale is never taken for this one.
    const auto quantise = [] (float v, std::uint64_t mask) { return static_cast<std::uint64_t> (std::lround (v * 64.0f)) & mask; };
    // Colour takes bits 32 to 63, alpha 25 to 31, scale 16 to 24, kind 14 and 15, diameter 0 to
    // 13. Fractions are kept in 64ths, so alpha 1 is 64 and scale 4 is 256, and both fit their
    // fields. Diameters that round to the same 64th share a stamp: 8.0 and 8.005 both give 512.
    const auto key = static_cast<std::int64_t> ((static_cast<std::uint64_t> (c.getARGB()) << 32) | (quantise (q, 0x7F) << 25)
                                                | (quantise (scale, 0x1FF) << 16) | (static_cast<std::uint64_t> (kind & 3) << 14)
                                                | quantise (d, 0x3FFF));
    if (const auto it = sprites.find (key); it != sprites.end())
        return it->second;
    // The whole map is emptied once it holds more than 256 stamps. References returned earlier
    // then dangle, so a caller must finish with one stamp before asking for the next.
    if (sprites.size() > 256)
        sprites.clear();
    const int side = quietMarkerSide (d, scale);
    juce::Image sprite (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    {
        // The inner block ends the Graphics before the image is moved into the map.
        juce::Graphics sg (sprite);
        sg.addTransform (juce::AffineTransform::scale (scale));
        // The centre is measured in logical units because the transform is already set. For a side
        // of 20 at scale 1.5 it is 6.67, which puts a disc of diameter 8 between 2.67 and 10.67.
        const float centre = 0.5f * static_cast<float> (side) / scale;
        draw (sg, juce::Rectangle<float> (centre - d * 0.5f, centre - d * 0.5f, d, d));
    }
    return sprites.emplace (key, std::move (sprite)).first->second;
}

// A selected note's or point's marker: shadow, disc and outline, a shine on large ones, and a
// second outline; an anchored point's a ring over a faint disc.
void drawSelectedMarker (juce::Graphics& g, juce::Rectangle<float> disc, juce::Colour c, float a, bool anchored)
{
    const auto dark = darkShade (c);
    if (anchored)
    {
        // An anchored point gets no shadow, shine or second outline, and returns before they are
        // drawn.
        g.setColour (dark.withMultipliedAlpha (a));
        g.drawEllipse (disc, 1.8f);
        g.setColour (c.withMultipliedAlpha (0.15f * a));
        g.fillEllipse (disc);
        return;
    }
    const float d = disc.getWidth(), r = 0.5f * d;
    const auto p = disc.getCentre();
    // The shadow goes down first so that the disc covers all but its lower right edge.
    g.setColour (juce::Colours::black.withAlpha (0.35f * a));
    g.fillEllipse (disc.translated (1.0f, 1.5f));
    g.setColour (c.withMultipliedAlpha (a));
    g.fillEllipse (disc);
    g.setColour (dark.withMultipliedAlpha (a));
    g.drawEllipse (disc, 1.2f);
    if (d >= 8.0f)
    {
        // The shine is a white disc that the marker's own colour then covers, moved right and
        // down, which leaves a pale crescent at the upper left. For d = 10, r is 5, the white disc
        // has radius 2.75 and sits 1.1 up and left of the centre, and the cover is shifted by
        // 1.375. Both stay inside the marker.
        const float hr = 0.55f * r;
        const auto shine = juce::Rectangle<float> (p.x - 0.22f * r - hr, p.y - 0.22f * r - hr, 2.0f * hr, 2.0f * hr);
        g.setColour (juce::Colours::white.withAlpha (0.45f * a));
        g.fillEllipse (shine);
        g.setColour (c.withMultipliedAlpha (a));
        g.fillEllipse (shine.translated (0.275f * r, 0.275f * r));
    }
    // This comes after the shine, so it strengthens the rim last.
    g.setColour (dark.withMultipliedAlpha (0.7f * a));
    g.drawEllipse (disc, 1.0f);
}
} // namespace

// Takes the stamp from the map of spriteThreadDrawing when that is set, otherwise from the one in
// pointMarks. The alpha q is part of the stamp and of its key, so the caller must draw the image
// at full opacity.
const juce::Image& PianoRollEditor::quietMarkerSprite (juce::Colour c, float q, float d, float scale)
{
    auto& sprites = spriteThreadDrawing != nullptr ? spriteThreadDrawing->quietSprites : pointMarks.quietSprites;
    // Shadow ring 0.8 px right and down, then the coloured ring, both 1.6 px, centred.
    return markerStamp (sprites, 0, c, q, d, scale, [&] (juce::Graphics& sg, juce::Rectangle<float> disc) {
        sg.setColour (juce::Colours::black.withAlpha (0.35f * q));
        sg.drawEllipse (disc.translated (0.8f, 0.8f), 1.6f);
        sg.setColour (c.withMultipliedAlpha (0.55f * q));
        sg.drawEllipse (disc, 1.6f);
    });
}

// Shares its map with the quiet stamps. The kinds 1 and 2 keep its keys apart from theirs, even at
// equal colour, alpha and size. The alpha a is drawn into the stamp.
const juce::Image& PianoRollEditor::selectedMarkerSprite (juce::Colour c, float a, float d, bool anchored, float scale)
{
    auto& sprites = spriteThreadDrawing != nullptr ? spriteThreadDrawing->quietSprites : pointMarks.quietSprites;
    return markerStamp (sprites, anchored ? 2 : 1, c, a, d, scale,
                        [&] (juce::Graphics& sg, juce::Rectangle<float> disc) { drawSelectedMarker (sg, disc, c, a, anchored); });
}

// Draws the generator's preview if it is open on this note, then walks the stored points. Each
// point passes the tests for thinning, range, position and size before its alpha and colour are
// worked out. It is then stamped from a kept image, or drawn directly if it is selected or if it
// is hovered on a selected note.
void PianoRollEditor::drawPitchPoints (juce::Graphics& g, const NoteData& note, const NoteMarkerMetrics& m, bool soloActive)
{
    // The negated comparisons also turn away a NaN row height or length, which a plain <= 0 test
    // would let through.
    if (note.ghosted || (soloActive && ! note.solo) || note.PP.empty() || ! (m.rowH > 0.0f) || ! (note.len > 0.0))
        return;
    const float x = beatToX (note.start), w = m.ppb * static_cast<float> (note.len);
    if (! std::isfinite (x) || ! std::isfinite (w) || x + w < m.content.getX() || x > m.content.getRight())
        return;
    const double pitch = note.getExactPitch();
    const auto place = NotePlace::at (x, pitchToY (pitch), w, m.rowH, pitch);
    const float yc = place.centreY;
    if (! std::isfinite (yc))
        return;
    noteLayer.blits.flushFor (g);
    // The 12 px margin lets a marker whose centre is just outside the content still show its
    // visible part.
    const float left = m.content.getX() - 12.0f, right = m.content.getRight() + 12.0f;
    const float dot = pitchPointSize;
    const auto& gen = pointMarks.lfoGenerator;
    const bool generatorHere = gen.open && gen.noteId == note.id;

    // The LFO generator's preview curve and control points.
    if (generatorHere && gen.startIndex >= 0 && gen.startIndex < gen.endIndex && gen.endIndex < static_cast<int> (gen.points.size()))
    {
        // The indices were checked to be in order and within the list just above, so both reads
        // are in range.
        const double t0 = gen.points[static_cast<size_t> (gen.startIndex)].t, t1 = gen.points[static_cast<size_t> (gen.endIndex)].t;
        const float span = static_cast<float> (t1 - t0) * w;
        const float sx = x + w * static_cast<float> (t0);
        const auto colour = getPointMarkerColour (note, (t0 + t1) * 0.5);
        if (span > 2.0f && sx + span >= left && sx <= right)
        {
            // One segment for about every 4 px, but at least 16: a span of 400 px gives 100, one
            // of 40 px gives 16. The cap is applied before the cast, so a huge zoom can't overflow
            // the int.
            const int n = std::max (16, static_cast<int> (std::min (span / 4.0f, 100000.0f)));
            juce::Path curve;
            for (int i = 0; i <= n; ++i)
            {
                const double t = t0 + (t1 - t0) * i / n;
                const juce::Point<float> p (x + w * static_cast<float> (t), curveYAt (place, evaluatePitchCurve (gen.points, t)));
                if (i == 0)
                    curve.startNewSubPath (p);
                else
                    curve.lineTo (p);
            }
            juce::Path dashed;
            const float dashes[] = { 5.0f, 3.0f };
            // createDashedStroke yields the outline of the dashes (5 px on, 3 px off), so the
            // result is filled and not stroked.
            juce::PathStrokeType (1.2f).createDashedStroke (dashed, curve, dashes, 2);
            // The cast selects the 0 to 255 overload of withAlpha; 140 is about 0.55.
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (140)));
            g.fillPath (dashed);
        }
        const float s = m.markerScale * dot;
        if (s > 0.5f)
            for (int i = gen.startIndex + 1; i < gen.endIndex; ++i)
            {
                // The loop runs strictly between the two indices, so the points at either end of
                // the span get no disc here.
                const auto& p = gen.points[static_cast<size_t> (i)];
                const float px = x + w * static_cast<float> (p.t);
                if (px < left || px > right)
                    continue;
                const float py = yc + pitchSpanToPixels (pitch, p.p);
                const auto c = (gen.dragging && gen.dragIndex == i ? juce::Colour (kAmber) : getPointMarkerColour (note, p.t))
                                   .withAlpha (static_cast<juce::uint8> (242));
                const juce::Rectangle<float> disc (px - s * 0.5f, py - s * 0.5f, s, s);
                g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (89)));
                g.fillEllipse (disc.translated (0.8f, 0.8f));
                g.setColour (c);
                g.fillEllipse (disc);
                g.setColour (darkShade (c));
                g.drawEllipse (disc, 1.0f);
            }
    }

    const bool noteSelected = note.id == focusedNoteId || selectedNoteIds.count (note.id) > 0;
    const bool pointTool = tool == kToolPoint;
    const bool showPoints = AppSettings::getInstance().showPitchPoints;
    const int count = static_cast<int> (note.PP.size());
    const int step = markerDecimationStep (count);
    // The range may have been set in either direction, so its ends are put in order for the test
    // below.
    const double r0 = std::min (gen.rangeStart, gen.rangeEnd), r1 = std::max (gen.rangeStart, gen.rangeEnd);

    for (int i = 0; i < count; ++i)
    {
        const auto& p = note.PP[static_cast<size_t> (i)];
        // The anchor of a running drag on the focused note counts as selected even if it is not in
        // selectedPoints.
        const bool pointSelected = selectedPoints.count ({ note.id, i }) > 0
                                   || (note.id == focusedNoteId && pointMarks.pointDragActive && pointMarks.pointDragAnchor == i);
        // Thinning keeps indices that are multiples of step: with a step of 3, points 0, 3 and 6
        // stay. Selected points are exempt, so a selection is never thinned away.
        if (i % step != 0 && ! pointSelected)
            continue;
        // While the generator is open on this note, stored points strictly inside its range are
        // hidden. The 1e-4 margin keeps those on the ends: for a range of 0.25 to 0.75 a point at
        // 0.25 stays and one at 0.5 goes.
        if (generatorHere && p.t > r0 + 1e-4 && p.t < r1 - 1e-4)
            continue;
        const float px = x + w * static_cast<float> (p.t);
        // NaN fails both range comparisons, so it has to be tested by itself.
        if (! std::isfinite (px) || px < left || px > right)
            continue;
        const bool anchored = p.org == 1;
        const float py = pitchPointPosition (note, place, i).y;
        if (! std::isfinite (py))
            continue;
        const bool hovered = pointMarks.hoveredPoint == std::make_pair (note.id, i);

        const float s = showPoints ? m.markerScale * dot : 0.0f;
        // With points switched off s is 0, so even selected markers are skipped, while a hovered
        // one still gets 1.5 px and is drawn.
        const float d = hovered ? s + 1.5f : s;
        if (d <= 0.5f)
            continue;
        float a = 1.0f;
        if (! noteSelected && ! pointTool)
        {
            // On an unselected note, outside the point tool, markers fade with markerFade, but a
            // selected point keeps 0.6. At a fade of 0.03 the alpha is 0.018, below the cutoff,
            // and the marker is dropped.
            a = pointSelected ? 0.6f : 0.6f * m.markerFade;
            if (! pointSelected && a <= 0.02f)
                continue;
        }
        // The halving follows the cutoff, so an anchored point vanishes at the same fade as the
        // others.
        if (anchored)
            a *= 0.5f;
        const bool quiet = ! pointSelected && ! noteSelected;
        // Between 1 and 4 the stamp matches the physical pixels. Beyond that the image is scaled
        // when drawn, which bounds its size and keeps the scale within its field of the key.
        const float stampScale = std::clamp (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f, 4.0f);
        // A stamp wholly outside the clip (such as another band's rows) draws nothing.
        if (quiet && ! g.clipRegionIntersects (quietMarkerReach (px, py, d, stampScale)))
            continue;
        auto c = pointSelected ? juce::Colour (kAmber) : getPointMarkerColour (note, p.t);
        // Blending towards white at the colour's own alpha brightens a hovered marker without
        // changing its opacity.
        if (hovered && ! pointSelected)
            c = c.interpolatedWith (juce::Colours::white.withAlpha (c.getFloatAlpha()), 0.38f);
        const juce::Rectangle<float> disc (px - d * 0.5f, py - d * 0.5f, d, d);

        if (noteSelected && ! pointSelected && ! hovered)
        {
            // A selected note's markers are many after a select-all: stamped as the quiet ones.
            const auto& sprite = selectedMarkerSprite (c, a, d, anchored, stampScale);
            // Half the real image width is used, not one worked out from d, because the kept stamp
            // may have been made for a slightly different diameter.
            const float half = 0.5f * static_cast<float> (sprite.getWidth()) / stampScale;
            // The corner is moved to a multiple of 1 / stampScale: at scale 2, 10.3 becomes 20.6,
            // then 21, then 10.5.
            const float sx = std::round ((px - half) * stampScale) / stampScale, sy = std::round ((py - half) * stampScale) / stampScale;
            g.setOpacity (1.0f);
            const auto place = juce::AffineTransform::scale (1.0f / stampScale).translated (sx, sy);
            // The blit reports whether it did the job. If not, the same placement goes through the
            // ordinary image drawing.
            if (! exactTryBlitImage (g, sprite, place))
                g.drawImageTransformed (sprite, place);
        }
        else if (pointSelected || noteSelected)
        {
            // Reached by selected points, and by a hovered point of a selected note.
            drawSelectedMarker (g, disc, c, a, anchored);
        }
        else
        {
            // The many quiet markers are stamped from a sprite at whole physical pixels.
            const float q = (anchored ? 0.45f : 0.75f) * (hovered ? 1.0f : a);
            // With a full markerFade, a plain marker has a = 0.6 and q = 0.45. Hovering puts 1 in
            // place of a, so q rises to 0.75.
            const auto& sprite = quietMarkerSprite (c, q, d, stampScale);
            const float half = 0.5f * static_cast<float> (sprite.getWidth()) / stampScale;
            const float sx = std::round ((px - half) * stampScale) / stampScale, sy = std::round ((py - half) * stampScale) / stampScale;
            // An image is drawn at the alpha of the current colour: stamp it whole.
            g.setOpacity (1.0f);
            const auto place = juce::AffineTransform::scale (1.0f / stampScale).translated (sx, sy);
            if (! exactTryBlitImage (g, sprite, place))
                g.drawImageTransformed (sprite, place);
        }
    }
}

// Draws handles only for a note that is selected or owns a selected point, and there only for
// points that are selected or border the hovered segment. The last parameter is not used.
void PianoRollEditor::drawPitchPointHandles (juce::Graphics& g, const NoteData& note, bool)
{
    if (note.PP.empty() || ! (note.len > 0.0))
        return;
    if (note.ghosted && isPlaying() && AppSettings::getInstance().hideGhostsDuringPlayback)
        return;
    if (tool != kToolPencil && tool != kToolPoint && tool != kToolBrush && tool != kToolStamp)
        return;
    const auto& gen = pointMarks.lfoGenerator;
    if ((gen.open && gen.noteId == note.id) || pointMarks.lfoHoverNoteId == note.id || pointMarks.lfoDragNoteId == note.id)
        return;
    const bool noteSelected = note.id == focusedNoteId || selectedNoteIds.count (note.id) > 0;
    // The set is ordered by note id, then index, so searching from the smallest int lands on this
    // note's first entry, if it has one. The result can be the end or another note's point, hence
    // both tests on the next line.
    const auto firstPoint = selectedPoints.lower_bound ({ note.id, std::numeric_limits<int>::min() });
    const bool ownsPoint = firstPoint != selectedPoints.end() && firstPoint->first == note.id;
    if (! noteSelected && ! ownsPoint)
        return;

    const float rowH = getRowHeight();
    const float x = beatToX (note.start), w = getPixelsPerBeat() * static_cast<float> (note.len);
    const double pitch = note.getExactPitch();
    const auto place = NotePlace::at (x, pitchToY (pitch), w, rowH, pitch);
    if (! std::isfinite (x) || ! std::isfinite (w) || ! std::isfinite (place.centreY))
        return;
    noteLayer.blits.flushFor (g);
    // -2 means no segment. -1 would not do, because the test i == hoveredSeg + 1 would then match
    // point 0.
    const int hoveredSeg = pointMarks.hoveredSegment.first == note.id ? pointMarks.hoveredSegment.second : -2;
    const int draggedSeg = pointMarks.segmentDragActive && pointMarks.draggedSegment.first == note.id
                               ? pointMarks.draggedSegment.second : -2;
    const juce::Colour orange (0xFFF97316);
    const float dashes[] = { 4.0f, 3.0f };

    for (int i = 0; i < static_cast<int> (note.PP.size()); ++i)
    {
        const auto& p = note.PP[static_cast<size_t> (i)];
        if (! p.hasHandles())
            continue;
        // Segment k joins points k and k + 1, so hovering segment 2 shows the handles of points 2
        // and 3. Dragging it hides them, even if those points are selected.
        const bool shown = (selectedPoints.count ({ note.id, i }) > 0 || i == hoveredSeg || i == hoveredSeg + 1)
                           && ! (i == draggedSeg || i == draggedSeg + 1);
        if (! shown)
            continue;
        const auto at = pitchPointPosition (note, place, i);
        const auto drawHandle = [&] (double hx, double hy) {
            // An offset of zero in both directions means there is no handle to draw on that side.
            if (hx == 0.0 && hy == 0.0)
                return;
            const auto end = pitchHandlePosition (at, place, hx, hy);
            if (! std::isfinite (end.x) || ! std::isfinite (end.y))
                return;
            g.setColour (juce::Colour (0x99F97316));
            // A point marked broken gets dashed arms, any other solid ones.
            if (p.broken)
                g.drawDashedLine ({ at, end }, dashes, 2, 1.0f);
            else
                g.drawLine ({ at, end }, 1.0f);
            juce::Path diamond;
            const float r = 5.2f;
            // The corners lie 5.2 px from the centre, and the diamond is drawn after the arm so
            // that it covers the arm's end.
            diamond.addQuadrilateral (end.x, end.y - r, end.x + r, end.y, end.x, end.y + r, end.x - r, end.y);
            g.setColour (orange);
            g.fillPath (diamond);
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            g.strokePath (diamond, juce::PathStrokeType (1.0f));
        };
        // The two handles are independent: one may be zero while the other is drawn.
        drawHandle (p.hix, p.hiy);
        drawHandle (p.hox, p.hoy);
    }
}

} // namespace tq
