// The EXPRESSION panel's lanes: note velocities, the pressure, slide and pan curves of the
// selected notes, and one controller lane. They read the caches and the handlers' interaction
// state; nothing here edits.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "ui/RollColours.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tq
{

namespace
{
// Amber marks selected points and the selection box. The first byte is alpha, so the box fill is
// about 19% opaque and its edge about 56%.
const juce::Colour kAmber (0xfffbbf24u), kAmberRing (0xe6fbbf24u);
const juce::Colour kBoxFill (0x30fbbf24u), kBoxEdge (0x90fbbf24u);

// Colours for the note curve tabs; pan has no case of its own and takes the default.
juce::Colour laneColourOf (int tab)
{
    switch (tab)
    {
        case kExpressionPressure: return juce::Colour (0xfff97316u);
        case kExpressionSlide: return juce::Colour (0xff8b5cf6u);
        default: return juce::Colour (0xff22d3eeu);
    }
}

void drawGuideLabel (juce::Graphics& g, const juce::String& text, float y, float kb)
{
    // The text is right-aligned in the keyboard column, in a 12 px box centred on y. With kb at 60
    // it spans x 2 to 58.
    g.setColour (juce::Colour (0xff8a99adu));
    g.setFont (makeSairaRegularFont (9.0f));
    g.drawText (text, juce::Rectangle<float> (2.0f, std::floor (y - 6.0f), kb - 4.0f, 12.0f), juce::Justification::centredRight,
                false);
}

void drawValueText (juce::Graphics& g, const juce::String& text, juce::Point<float> at, juce::Colour ink)
{
    // The cast selects the 0..255 overload of withAlpha. A float argument is read as 0..1, so the
    // two forms must not be mixed up.
    g.setColour (ink.withAlpha (static_cast<juce::uint8> (230)));
    g.setFont (makeSairaRegularFont (10.0f));
    // The box runs from 16 to 4 px above the point, which leaves the dot itself uncovered.
    g.drawText (text, juce::Rectangle<float> (std::floor (at.x - 15.0f), std::floor (at.y - 16.0f), 30.0f, 12.0f),
                juce::Justification::centred, false);
}

void drawBox (juce::Graphics& g, const ExpressionBoxSelect& box)
{
    if (! box.on)
        return;
    // Built from two opposite corners in either order, so a box dragged up or to the left still
    // has a positive size.
    const juce::Rectangle<float> r (box.a, box.b);
    g.setColour (kBoxFill);
    g.fillRect (r);
    g.setColour (kBoxEdge);
    g.drawRect (r, 1.0f);
}

// The curve sampled n + 1 times across [x0, x1]; `valueAt` takes the sample's fraction 0..1.
template <typename ValueAt>
juce::Path sampleCurve (float x0, float x1, int n, juce::Rectangle<float> L, ValueAt&& valueAt)
{
    juce::Path line;
    for (int i = 0; i <= n; ++i)
    {
        // n must be at least 1 because of this division; the callers pass 2 or more. Samples 0 and
        // n land on the two ends.
        const double f = static_cast<double> (i) / n;
        const juce::Point<float> p (x0 + (x1 - x0) * static_cast<float> (f),
                                    PianoRollEditor::expressionValueToY (valueAt (f), L));
        if (i == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }
    return line;
}

// The sampled curve filled down to fillBottom and stroked 1.5 px wide. A curve that turns
// often (more than one turn per 16 samples) is drawn as whole-pixel columns instead: a path
// of it would cross each scan line hundreds of times.
template <typename ValueAt>
void drawFilledCurve (juce::Graphics& g, float x0, float x1, int n, juce::Rectangle<float> L, ValueAt&& valueAt,
                      float fillBottom, juce::Colour fillColour, juce::Colour strokeColour)
{
    // Heights are worked out once and used by both drawing styles, so valueAt runs n + 1 times
    // whichever is chosen.
    std::vector<float> ys (static_cast<size_t> (n) + 1);
    int turns = 0;
    for (int i = 0; i <= n; ++i)
    {
        ys[static_cast<size_t> (i)] = PianoRollEditor::expressionValueToY (valueAt (static_cast<double> (i) / n), L);
        if (i >= 2)
        {
            // A turn is a change of sign between neighbouring steps. Heights 10, 14, 9 give steps
            // 4 and -5, whose product is negative, so that counts as one. A flat step gives 0 and
            // does not count.
            const float a = ys[static_cast<size_t> (i - 1)] - ys[static_cast<size_t> (i - 2)];
            const float b = ys[static_cast<size_t> (i)] - ys[static_cast<size_t> (i - 1)];
            turns += (a * b < 0.0f) ? 1 : 0;
        }
    }
    const auto xAt = [&] (int i) { return x0 + (x1 - x0) * static_cast<float> (i) / static_cast<float> (n); };
    // With 160 samples, 10 turns still draw as a path and 11 switch to columns.
    if (turns * 16 > n)
    {
        // Whole-pixel rectangles fill without building an edge table.
        const auto span = [] (float a, float b) { return std::make_pair (juce::roundToInt (std::min (a, b)), juce::roundToInt (std::max (a, b))); };
        g.setColour (fillColour);
        for (int i = 0; i < n; ++i)
        {
            // Neighbouring columns round the same xAt value for their shared edge, so they meet
            // without gap or overlap. An overlap would show as a darker stripe in the translucent
            // fill. Where samples are closer than a pixel, a column may have zero width and draw
            // nothing.
            const int xa = juce::roundToInt (xAt (i)), xb = juce::roundToInt (xAt (i + 1));
            const auto [top, bottom] = span (ys[static_cast<size_t> (i)], fillBottom);
            g.fillRect (xa, top, xb - xa, bottom - top);
        }
        g.setColour (strokeColour);
        for (int i = 0; i < n; ++i)
        {
            const int xa = juce::roundToInt (xAt (i)), xb = juce::roundToInt (xAt (i + 1));
            // The stroke column spans the height between two samples, which joins steep steps into
            // an unbroken line. One extra pixel above and below keeps a level stretch 2 px tall
            // instead of vanishing.
            const auto [top, bottom] = span (ys[static_cast<size_t> (i)], ys[static_cast<size_t> (i + 1)]);
            g.fillRect (xa, top - 1, xb - xa, bottom - top + 2);
        }
        return;
    }
    juce::Path line, area;
    for (int i = 0; i <= n; ++i)
    {
        const juce::Point<float> p (xAt (i), ys[static_cast<size_t> (i)]);
        if (i == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }
    // The area is a copy, so the closing edges down to fillBottom are filled but not stroked.
    area = line;
    area.lineTo (x1, fillBottom);
    area.lineTo (x0, fillBottom);
    area.closeSubPath();
    // Fill first, so the translucent area does not tint the line.
    g.setColour (fillColour);
    g.fillPath (area);
    g.setColour (strokeColour);
    g.strokePath (line, juce::PathStrokeType (1.5f));
}

// Strokes in the colour the caller has already set on g.
void strokeDashed (juce::Graphics& g, const juce::Path& path)
{
    juce::Path dashed;
    const float dashes[] = { 4.0f, 3.0f };
    // createDashedStroke produces the outline of the dashes, 4 px on and 3 px off, which is why
    // the result is filled and not stroked again.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, path, dashes, 2);
    g.fillPath (dashed);
}

} // namespace

// Tells whether a point should show its handles because of a drag. Dragging point 4 includes its
// neighbours, so 3, 4 and 5 match; dragging segment 4 matches its two ends, 4 and 5. The owner
// must match as well, since indices repeat between notes and lanes.
bool PianoRollEditor::isLanePointDragged (const ExpressionPointRef& point, const ExpressionPointRef& segment, int owner,
                                          int index)
{
    return (point.on && point.owner == owner && std::abs (point.index - index) <= 1)
           || (segment.on && segment.owner == owner && (index == segment.index || index == segment.index + 1));
}

// Draws one point of a note curve or controller lane, back to front: handles, halo, dot, ring,
// value. The handles go first so that the dot covers where their lines meet.
void PianoRollEditor::drawLanePoint (juce::Graphics& g, const LanePointArgs& a, juce::Rectangle<float> L, juce::Colour colour)
{
    const auto& p = *a.point;
    const bool light = getTheme().isLightSkin();
    const auto ink = juce::Colour (light ? 0xff111111u : 0xfff1f5f9u);
    if ((a.hovered || a.selected || a.dragged) && p.hasHandles())
    {
        const auto handle = [&] (double hx, double hy)
        {
            // A zero offset means the point has no handle on that side.
            if (hx == 0.0 && hy == 0.0)
                return;
            // Handle offsets use the curve's own units, and handleScaleX turns time into pixels:
            // note width for note curves, pixels per beat for controller lanes. An offset of 0.1
            // on a 200 px wide note reaches 20 px. Height is subtracted because y grows downwards.
            const juce::Point<float> end (a.at.x + static_cast<float> (hx) * a.handleScaleX,
                                          a.at.y - expressionValueToHeight (hy, L));
            drawOptionallyDashedLine (g, { a.at, end }, colour.withAlpha (static_cast<juce::uint8> (128)), 1.0f, p.broken, 1.0f);
            fillDiamondMarker (g, end, 3.8f, colour.withAlpha (static_cast<juce::uint8> (204)), 0.85f, 1.0f);
        };
        handle (p.hix, p.hiy);
        handle (p.hox, p.hoy);
    }
    const float r = a.hovered ? 3.0f : 2.25f;
    if (a.controller && a.hovered)
    {
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (76)));
        g.fillEllipse (a.at.x - 6.0f, a.at.y - 6.0f, 12.0f, 12.0f);
    }
    // Selection overrides the lane colour, hovered or not.
    const auto body = a.selected ? kAmber
                      : a.controller ? (a.hovered ? colour : colour.withAlpha (static_cast<juce::uint8> (230)))
                                     : colour.withAlpha (1.0f);
    g.setColour (body);
    g.fillEllipse (a.at.x - r, a.at.y - r, 2.0f * r, 2.0f * r);
    if (a.selected)
    {
        g.setColour (kAmberRing);
        g.drawEllipse (a.at.x - r, a.at.y - r, 2.0f * r, 2.0f * r, 2.0f);
    }
    else
    {
        g.setColour (a.controller ? ink : ink.withAlpha (static_cast<juce::uint8> (204)));
        g.drawEllipse (a.at.x - r, a.at.y - r, 2.0f * r, 2.0f * r, 1.0f);
    }
    // Shown on the 0..127 scale: 0.5 gives 63.5, which rounds to 64. Controller points get the
    // halo as their hover sign instead.
    if (a.hovered && ! a.controller)
        drawValueText (g, juce::String (static_cast<int> (std::lround (p.v * 127.0))), a.at, ink);
}

// Returns the dot for a controller point that is neither hovered, selected nor dragged. One image
// is kept, and a change of lane colour or skin rebuilds it. The reference points into that cache,
// so a call with another colour replaces what it shows.
const juce::Image& PianoRollEditor::getLaneDotSprite (juce::Colour colour)
{
    const auto ink = juce::Colour (getTheme().isLightSkin() ? 0xff111111u : 0xfff1f5f9u);
    auto& cache = expr.dotSprite;
    if (cache.image.isValid() && cache.colour == colour.getARGB() && cache.ink == ink.getARGB())
        return cache.image;
    cache.colour = colour.getARGB();
    cache.ink = ink.getARGB();
    // Cleared on creation, so the pixels around the dot stay transparent. The dot reaches 2.75 px
    // from the centre at 4 (radius 2.25 plus half the ring), which fits in 8 x 8.
    cache.image = juce::Image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    juce::Graphics g (cache.image);
    const float r = 2.25f, c = 4.0f;
    // Radius, alpha and ring must match what drawLanePoint gives a resting controller point, or
    // dots would change look when a handle or a drag sends them down that path.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (230)));
    g.fillEllipse (c - r, c - r, 2.0f * r, 2.0f * r);
    g.setColour (ink);
    g.drawEllipse (c - r, c - r, 2.0f * r, 2.0f * r, 1.0f);
    return cache.image;
}

// Beats between grid lines, coarser as the view zooms out. At 60 pixels per beat the spacing is
// half a beat, which the triplet setting turns into two thirds. A quarter beat becomes one third,
// and wider spacings become one beat.
double PianoRollEditor::getLaneGridSpacing() const
{
    const float ppb = getPixelsPerBeat();
    double spacing = ppb >= 120.0f ? 0.25 : ppb >= 60.0f ? 0.5 : ppb >= 20.0f ? 1.0 : getBeatsPerBar();
    if (uiTriplet)
        spacing = spacing <= 0.25 ? 1.0 / 3.0 : spacing <= 0.5 ? 2.0 / 3.0 : 1.0;
    return spacing;
}

// Draws the vertical lines of the curve and controller lanes. otherAlpha sets the strength of
// lines that fall on neither a bar nor a beat.
void PianoRollEditor::drawLaneTimeGrid (juce::Graphics& g, juce::Rectangle<float> L, float otherAlpha)
{
    const double spacing = getLaneGridSpacing();
    const double barLen = getBeatsPerBar();
    const auto grid = getExpressionGridColour();
    const auto raised = getTheme().getRaisedBackground();
    // Rounds down to a grid multiple: a left edge at beat 5.3 with spacing 0.5 starts at 5.0. That
    // line lies left of the lane and is dropped by the x test below.
    const double first = std::floor (xToBeat (L.getX()) / spacing) * spacing;
    const double last = xToBeat (L.getRight());
    // Positions are k times the spacing and not a running sum, so rounding errors do not build up
    // across a long view.
    for (double k = std::floor (first / spacing); k * spacing <= last; k += 1.0)
    {
        const double beat = k * spacing;
        if (beat < 0.0)
            continue;
        const float x = beatToX (beat);
        if (x < L.getX() || x > L.getRight())
            continue;
        const double bars = (beat + 0.000001) / barLen;
        // Distance to the nearest bar line, measured in beats. With 4 beats per bar, beat 8 is off
        // by about 0.000001 and passes, beat 7 is off by 1 and fails. The tolerance absorbs
        // rounding in spacings such as a third of a beat. Bars are tested before beats because a
        // bar line can also be a whole beat.
        if (std::abs (bars - std::round (bars)) * barLen < 0.0001 + 0.000001)
            g.setColour (grid.withAlpha (0.5f));
        else if (std::abs (beat - std::round (beat)) < 0.001)
            g.setColour (raised.withAlpha (0.3f));
        else
            g.setColour (raised.withAlpha (otherAlpha));
        g.fillRect (std::floor (x), L.getY(), 1.0f, L.getHeight());
    }
}

// Draws a stem and dot per note, or per slice for chopped notes, showing strike or release
// velocity according to the edit mode.
void PianoRollEditor::drawVelocityLane (juce::Graphics& g)
{
    const auto L = getExpressionLaneArea();
    const float W = static_cast<float> (getWidth());
    const float kb = static_cast<float> (keyboardWidth);
    const auto& theme = getTheme();
    const bool light = theme.isLightSkin();
    drawExpressionLaneBackground (g, { 0.0f, L.getY(), W, L.getHeight() });

    const auto raised = theme.getRaisedBackground();
    for (const int pct : { 25, 50, 75, 100 })
    {
        // Integer division, so the guides sit at velocities 31, 63, 95 and 127.
        const int v = pct * 127 / 100;
        const float y = std::floor (velocityToY (v, L));
        g.setColour (raised.withAlpha (static_cast<juce::uint8> (128)));
        g.fillRect (L.getX(), y, L.getWidth(), 1.0f);
        drawGuideLabel (g, juce::String (pct) + "%", y, kb);
    }

    // Clipping starts after the guide labels, which are drawn in the keyboard column.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (L.getSmallestIntegerContainer());
    const bool release = expr.velocityEditMode == 1;
    const auto shade = getPanelShade (theme);
    const auto ink = juce::Colour (light ? 0xff111111u : 0xfff1f5f9u);
    const auto bar = [&] (float x, int v, int noteId, bool selected, bool slice)
    {
        // The 5 px margin keeps a dot whose centre is just out of view but whose edge still shows.
        if (x < kb - 5.0f || x > W + 5.0f)
            return;
        const float y = velocityToY (v, L);
        auto base = selected ? juce::Colour (0xff38bdf8u) : shade;
        if (slice)
            base = base.withAlpha (static_cast<juce::uint8> (selected ? 217 : 178));
        // withAlpha replaces the alpha instead of scaling it, so the stem has 178 whatever the
        // state. The softer slice alpha set above affects just the dot.
        g.setColour (base.withAlpha (static_cast<juce::uint8> (178)));
        g.fillRect (std::floor (x), y, 1.0f, L.getBottom() - y);
        const bool edited = expr.velocityEditActive && noteId == expr.velocityEditNoteId;
        const float r = edited ? 3.0f : slice ? 1.75f : 2.25f;
        g.setColour (base);
        g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        if (selected)
        {
            g.setColour (ink.withAlpha (static_cast<juce::uint8> (204)));
            g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 1.0f);
        }
        if (selected || edited)
            drawValueText (g, juce::String (v), { x, y }, ink);
    };

    // Starts that already have a bar. A chord of three unselected notes at beat 4 draws one bar,
    // for the first in the cache. Selected notes skip this test, so their values stay visible.
    // Starts are compared exactly.
    std::set<double> drawnStarts;
    for (const auto& n : noteCache)
    {
        const bool selected = isNoteSelectedForLane (n);
        if (n.chop)
        {
            const auto& slices = getChopSlices (n);
            // A chopped note without slices, or with zero length, falls through to the single bar
            // below. The length test also protects the division by n.len.
            if (slices.size() >= 1 && n.len > 0.0)
            {
                for (const auto& slice : slices)
                {
                    int v = release ? n.relVel : n.vel;
                    if (! release && ! n.chopSettings.CVP.empty())
                    {
                        // Middle of the slice as a fraction of the note. For a note at beat 4 of
                        // length 2, a slice at 5 of length 0.5 gives (5 + 0.25 - 4) / 2 = 0.625.
                        const double mid = (slice.start + slice.len / 2.0 - n.start) / n.len;
                        const double c = juce::jlimit (0.0, 1.0, evaluateExpressionCurve (n.chopSettings.CVP, mid));
                        // The curve scales the note's velocity: 100 at 0.6 gives 60. The lower
                        // limit is 1, so a curve at zero still shows a slice with velocity 1.
                        v = juce::jlimit (1, 127, static_cast<int> (std::lround (n.vel * c)));
                    }
                    bar (beatToX (slice.start), v, n.id, selected, true);
                }
                continue;
            }
        }
        const float x = beatToX (n.start);
        if (x < kb - 5.0f || x > W + 5.0f)
            continue;
        if (! selected && drawnStarts.count (n.start) > 0)
            continue;
        drawnStarts.insert (n.start);
        bar (x, release ? n.relVel : n.vel, n.id, selected, false);
    }
}

// Draws the curves of the selected notes for the pressure, slide or pan tab. These tabs start at 1
// while the note's lists and region types start at 0, hence tab - 1 throughout.
void PianoRollEditor::drawExpressionLane (juce::Graphics& g)
{
    const auto L = getExpressionLaneArea();
    const float kb = static_cast<float> (keyboardWidth);
    const auto& theme = getTheme();
    const bool light = theme.isLightSkin();
    const int tab = expressionLaneTab;
    const auto colour = laneColourOf (tab);
    drawExpressionLaneBackground (g, { 0.0f, L.getY(), L.getRight(), L.getHeight() });

    // Value guides and labels.
    const int step = L.getHeight() >= 300.0f ? 5 : L.getHeight() >= 180.0f ? 10 : 25;
    const auto grid = getExpressionGridColour();
    const auto raised = theme.getRaisedBackground();
    // Taller lanes get finer guides. At 200 px the step is 10, and 0, 50 and 100 come out stronger
    // as multiples of 25.
    for (int c = 0; c <= 100; c += step)
    {
        const float y = std::floor (expressionValueToY (c / 100.0, L));
        g.setColour (grid.withAlpha (c % 25 == 0 ? 0.5f : 0.2f));
        g.fillRect (L.getX(), y, L.getWidth(), 1.0f);
        // With a step of 5 just the multiples of 10 get a label, which keeps the text from
        // crowding; the coarser steps label each line.
        if (step < 25 ? c % 10 == 0 : true)
            drawGuideLabel (g, juce::String (c) + "%", y, kb);
    }
    const float zeroY = expressionValueToY (0.0, L);
    g.setColour (raised.withAlpha (0.7f));
    g.fillRect (L.getX(), std::floor (expressionValueToY (0.5, L)), L.getWidth(), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Darkens the space between the zero line and the lane's bottom, marking it as outside the
    // value range.
    g.fillRect (L.getX(), zeroY, L.getWidth(), L.getBottom() - zeroY);
    g.setColour (raised.withAlpha (0.8f));
    g.fillRect (L.getX(), std::floor (zeroY), L.getWidth(), 1.0f);
    drawLaneTimeGrid (g, L, 0.12f);

    {
        // The clip ends with this block, so the selection box and the range below are drawn
        // without it.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (L.getSmallestIntegerContainer());
        const bool stopped = ! isPlaying();
        for (const auto& n : noteCache)
        {
            const auto& points = n.expressionList (tab - 1);
            if (! isNoteSelectedForLane (n) || points.empty())
                continue;
            const float x0 = beatToX (n.start), x1 = beatToX (n.start + n.len);
            const float w = x1 - x0;
            // Skips notes too narrow to show. It also keeps zero-length notes away from the
            // division by n.len in valueAt.
            if (w < 1.0f)
                continue;
            // Notes that are selected but not focused are drawn at 40% strength.
            const float f = n.id == focusedNoteId ? 1.0f : 0.4f;
            // A curveOrigin of zero or more moves the point where the curve's time starts. With
            // start 4, length 2 and origin 3, the note's left edge reads the curve at 0.5 and its
            // middle at 1.0; beyond that the clamp holds the end value.
            const double origin = n.curveOrigin >= 0.0 ? n.curveOrigin : n.start;
            const auto valueAt = [&] (double frac)
            {
                const double beat = n.start + n.len * frac;
                const double u = juce::jlimit (0.0, 1.0, (beat - origin) / n.len);
                // The first region of this type that covers u replaces the note's own curve there.
                // A region with no curve is passed over, so the points show through.
                for (const auto& region : n.ExprLFO)
                    if (region.type == tab - 1 && u >= region.t0 && u <= region.t1 && ! region.EAP.empty())
                        return evaluateExpressionCurve (region.EAP, u);
                return evaluateExpressionCurve (points, u);
            };
            // One sample per 2 px, but at least 2 so a narrow note still gets a line.
            const int samples = std::max (2, static_cast<int> (w / 2.0f));
            drawFilledCurve (g, x0, x1, samples, L, valueAt, L.getBottom(), colour.withAlpha (0.12f * f),
                             colour.withAlpha (0.8f * f));

            // While stopped, the note's own curve is added as a dashed line inside the regions,
            // where the solid line shows the region's curve instead. During playback this extra
            // drawing is left out.
            if (stopped)
                for (const auto& region : n.ExprLFO)
                {
                    if (region.type != tab - 1 || region.EAP.empty())
                        continue;
                    const float rx0 = x0 + w * static_cast<float> (region.t0), rx1 = x0 + w * static_cast<float> (region.t1);
                    if (rx1 - rx0 < 2.0f)
                        continue;
                    const auto own = sampleCurve (rx0, rx1, std::max (2, static_cast<int> ((rx1 - rx0) / 2.0f)), L,
                                                  [&] (double frac)
                                                  {
                                                      return evaluateExpressionCurve (
                                                          points, region.t0 + (region.t1 - region.t0) * frac);
                                                  });
                    g.setColour (colour.withAlpha (0.45f * f));
                    strokeDashed (g, own);
                }

            // Points appear for the focused note alone, and that note must also have passed the
            // selection test above.
            if (n.id == focusedNoteId)
                for (size_t i = 0; i < points.size(); ++i)
                {
                    const int index = static_cast<int> (i);
                    LanePointArgs a;
                    a.point = &points[i];
                    a.at = { x0 + w * static_cast<float> (points[i].t), expressionValueToY (points[i].v, L) };
                    // Point times are fractions of the note, so a handle's time offset scales by
                    // the note's pixel width.
                    a.handleScaleX = w;
                    a.hovered = expr.exprHoverPoint.on && expr.exprHoverPoint.owner == n.id && expr.exprHoverPoint.index == index;
                    a.selected = expr.exprPointSelection.has (n.id, index);
                    a.dragged = isLanePointDragged (expr.exprDragPoint, expr.exprDragSegment, n.id, index);
                    drawLanePoint (g, a, L, colour);
                }
            g.setColour (colour.withAlpha (0.3f * f));
            g.fillRect (std::floor (x0), L.getY(), 1.0f, L.getHeight());
            g.fillRect (std::floor (x1), L.getY(), 1.0f, L.getHeight());
        }
    }

    drawBox (g, expr.exprBoxSelect);
    // The range is stored as fractions of the focused note in drag order, so from may be greater
    // than to; min and max sort that out.
    if (expr.exprLaneRange.on && expr.exprLaneRange.noteId == focusedNoteId)
        for (const auto& n : noteCache)
            if (n.id == focusedNoteId)
            {
                const float x0 = beatToX (n.start), w = beatToX (n.start + n.len) - x0;
                const float a = x0 + w * static_cast<float> (std::min (expr.exprLaneRange.from, expr.exprLaneRange.to));
                const float b = x0 + w * static_cast<float> (std::max (expr.exprLaneRange.from, expr.exprLaneRange.to));
                // Cut to the lane by hand because the clip is no longer active. If right ends up
                // left of left, the range is out of view and nothing is drawn.
                const float left = std::max (a, L.getX()), right = std::min (b, L.getRight());
                if (right >= left)
                {
                    g.setColour (juce::Colour (0x18ff3333u));
                    g.fillRect (left, L.getY(), right - left, L.getHeight());
                    g.setColour (juce::Colour (0x66ff3333u));
                    g.fillRect (std::floor (left), L.getY(), 1.0f, L.getHeight());
                    g.fillRect (std::floor (right), L.getY(), 1.0f, L.getHeight());
                }
            }
    if (selectedNoteIds.empty() && focusedNoteId < 0)
    {
        g.setColour (juce::Colour (light ? 0x80555555u : 0x80b0bec5u));
        g.setFont (makeSairaRegularFont (12.0f));
        g.drawText ("Select a note to edit expression", L, juce::Justification::centred, false);
    }
    // Recorded on each draw, so the values follow a resized panel before drawEditFlash runs.
    editFlash.lanePlotTop = L.getY();
    editFlash.lanePlotHeight = L.getHeight();
    drawEditFlash (g, 1);
}

// Draws one controller lane: guides, curve with its regions, dashed end extensions, then the
// points. Times here are in beats, unlike the note curves with their fractions of a note.
void PianoRollEditor::drawControllerLane (juce::Graphics& g)
{
    // Reset before the early return, so a lane that is missing from the cache leaves the count at
    // 0 and not at the previous paint's value.
    expr.ccPointsDrawn = 0;
    const auto* lane = findCachedLane (expressionCcLaneId);
    if (lane == nullptr)
        return;
    const auto L = getExpressionLaneArea();
    const float kb = static_cast<float> (keyboardWidth);
    const auto& theme = getTheme();
    const auto raised = theme.getRaisedBackground();
    const auto colour = juce::Colour (lane->color);
    drawExpressionLaneBackground (g, { 0.0f, L.getY(), static_cast<float> (getWidth()), getHeightF() - L.getY() });
    drawLaneTimeGrid (g, L, 0.15f);

    for (const double v : { 0.25, 0.5, 0.75, 1.0 })
    {
        const float y = std::floor (expressionValueToY (v, L));
        g.setColour (raised.withAlpha (0.4f));
        g.fillRect (L.getX(), y, L.getWidth(), 1.0f);
        drawGuideLabel (g, juce::String (static_cast<int> (v * 100.0)) + "%", y, kb);
    }
    g.setColour (raised.withAlpha (0.6f));
    g.fillRect (L.getX(), std::floor (expressionValueToY (0.5, L)), L.getWidth(), 1.0f);
    const float zeroY = expressionValueToY (0.0, L);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (64)));
    g.fillRect (L.getX(), zeroY, L.getWidth(), L.getBottom() - zeroY);
    g.setColour (raised.withAlpha (static_cast<juce::uint8> (204)));
    g.fillRect (L.getX(), std::floor (zeroY), L.getWidth(), 1.0f);

    const auto& pts = lane->points;
    // Lasts to the end of the method, so the selection box and the edit flash are clipped to the
    // lane as well.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (L.getSmallestIntegerContainer());
    // A single point has no curve to sample, so its value is drawn as a level line over the full
    // width.
    if (pts.size() == 1)
    {
        g.setColour (colour.withAlpha (0.4f));
        g.fillRect (L.getX(), std::floor (expressionValueToY (pts.front().v, L)), L.getWidth(), 1.0f);
    }
    else if (pts.size() >= 2)
    {
        float x0 = beatToX (pts.front().t), x1 = beatToX (pts.back().t);
        if (x1 >= L.getX() && x0 <= L.getRight())
        {
            // Only the visible stretch is sampled. The cost depends on the lane's width and not on
            // how long the automation is: 800 visible pixels take 400 samples.
            x0 = std::max (x0, L.getX());
            x1 = std::min (x1, L.getRight());
            const double t0 = xToBeat (x0), t1 = xToBeat (x1);
            const int n = std::max (2, static_cast<int> ((x1 - x0) / 2.0f));
            const auto valueAt = [&] (double f)
            {
                const double t = t0 + (t1 - t0) * f;
                // The first region covering t wins, and its curve is read at the same beat
                // position as the lane's points.
                for (const auto& region : lane->lfos)
                    if (t >= region.t0 && t <= region.t1 && ! region.CGP.empty())
                        return evaluateExpressionCurve (region.CGP, t);
                return evaluateExpressionCurve (pts, t);
            };
            // Filled down to the zero line, not to the lane's bottom as in the note lanes.
            drawFilledCurve (g, x0, x1, n, L, valueAt, zeroY, colour.withAlpha (static_cast<juce::uint8> (20)),
                             colour.withAlpha (static_cast<juce::uint8> (204)));
        }
        if (! isPlaying())
            for (const auto& region : lane->lfos)
            {
                if (region.CGP.empty())
                    continue;
                // Both ends are cut to the view. A region fully outside it gets a negative width,
                // which the next test drops.
                const float rx0 = std::max (beatToX (region.t0), L.getX()), rx1 = std::min (beatToX (region.t1), L.getRight());
                if (rx1 - rx0 < 2.0f)
                    continue;
                const double b0 = xToBeat (rx0), b1 = xToBeat (rx1);
                const auto own = sampleCurve (rx0, rx1, std::max (2, static_cast<int> ((rx1 - rx0) / 2.0f)), L,
                                              [&] (double f) { return evaluateExpressionCurve (pts, b0 + (b1 - b0) * f); });
                g.setColour (colour.withAlpha (static_cast<juce::uint8> (115)));
                strokeDashed (g, own);
            }
    }
    // Dashed level lines extend the first and last values to the lane's edges. With a single point
    // both start from that point.
    if (! pts.empty())
    {
        const float dashes[] = { 4.0f, 3.0f };
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (76)));
        const float fx = beatToX (pts.front().t), lx = beatToX (pts.back().t);
        if (fx > L.getX())
        {
            const float y = expressionValueToY (pts.front().v, L);
            g.drawDashedLine ({ L.getX(), y, fx, y }, dashes, 2, 1.0f);
        }
        if (lx < L.getRight())
        {
            const float y = expressionValueToY (pts.back().v, L);
            g.drawDashedLine ({ lx, y, L.getRight(), y }, dashes, 2, 1.0f);
        }
    }

    // Points: the visible range plus 10 px, thinned to one per 4 px of lane width.
    const double from = xToBeat (L.getX() - 10.0f), to = xToBeat (L.getRight() + 10.0f);
    // Both searches need the points sorted by time. Together they give a half-open index range; an
    // empty lane gives count 0 and the loops below draw nothing.
    const auto first = lowerBoundByTime (pts.begin(), pts.end(), from);
    const auto last = std::upper_bound (first, pts.end(), to, [] (double t, const CCPoint& p) { return t < p.t; });
    const int firstIndex = static_cast<int> (first - pts.begin());
    const int count = static_cast<int> (last - first);
    // At least 1, so a very narrow lane does not cause a division by zero in the stride.
    const int maxPoints = std::max (1, static_cast<int> (L.getWidth() / 4.0f));
    // Rounds up so the limit holds. An 800 px lane allows 200 points; 450 in view give (450 + 199)
    // / 200 = 3, so about 150 are drawn.
    const int stride = count > maxPoints ? (count + maxPoints - 1) / maxPoints : 1;
    const float ppb = getPixelsPerBeat();
    // Hovered, selected and dragged points are always drawn; the rest every stride-th.
    std::set<int> special;
    const auto addSpecial = [&] (int j)
    {
        // Drops indices outside the visible range. This also catches the neighbours added below,
        // such as -1 or one past the last point, which must never reach pts.
        if (j >= firstIndex && j < firstIndex + count)
            special.insert (j);
    };
    if (expr.ccHoverPoint.on && expr.ccHoverPoint.owner == lane->id)
        addSpecial (expr.ccHoverPoint.index);
    // Selected indices refer to the owner lane, so a selection made in another lane is ignored
    // here.
    if (expr.ccPointSelection.owner == lane->id)
        for (const int j : expr.ccPointSelection.indices)
            addSpecial (j);
    // The offsets here and in the segment case mirror isLanePointDragged, so the points that show
    // handles during a drag are not thinned away.
    if (expr.ccDragPoint.on && expr.ccDragPoint.owner == lane->id)
        for (int d = -1; d <= 1; ++d)
            addSpecial (expr.ccDragPoint.index + d);
    if (expr.ccDragSegment.on && expr.ccDragSegment.owner == lane->id)
        for (int d = 0; d <= 1; ++d)
            addSpecial (expr.ccDragSegment.index + d);

    const auto drawPoint = [&] (int j)
    {
        LanePointArgs a;
        a.point = &pts[static_cast<size_t> (j)];
        a.hovered = expr.ccHoverPoint.on && expr.ccHoverPoint.owner == lane->id && expr.ccHoverPoint.index == j;
        a.selected = expr.ccPointSelection.has (lane->id, j);
        a.dragged = isLanePointDragged (expr.ccDragPoint, expr.ccDragSegment, lane->id, j);
        a.at = { beatToX (a.point->t), expressionValueToY (a.point->v, L) };
        // Counts both kinds of drawing, the image and the full point.
        ++expr.ccPointsDrawn;
        // Anything with handles or a special state needs drawLanePoint. The scale and controller
        // fields are filled in after this branch because the image does not use them.
        if (! a.hovered && ! a.selected && ! a.dragged && ! a.point->hasHandles())
        {
            // The common dot from an image drawn once per colour.
            const auto& sprite = getLaneDotSprite (colour);
            // Placed on whole pixels, with half the image size taken off to centre it on the
            // point.
            g.drawImageAt (sprite, juce::roundToInt (a.at.x) - sprite.getWidth() / 2,
                           juce::roundToInt (a.at.y) - sprite.getHeight() / 2);
            return;
        }
        a.handleScaleX = ppb;
        a.controller = true;
        drawLanePoint (g, a, L, colour);
    };
    // The first pass thins the ordinary points and leaves out the special ones. Those follow in a
    // second pass, so each is drawn once and lies on top of its neighbours.
    for (int j = firstIndex; j < firstIndex + count; j += stride)
        if (special.count (j) == 0)
            drawPoint (j);
    for (const int j : special)
        drawPoint (j);
    drawBox (g, expr.ccBoxSelect);
    editFlash.lanePlotTop = L.getY();
    editFlash.lanePlotHeight = L.getHeight();
    drawEditFlash (g, 2);
}

} // namespace tq
