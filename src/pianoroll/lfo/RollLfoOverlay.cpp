// The paint phase of the LFO editing furniture on notes: linked-copy badges, the brackets that
// create an LFO, and per segment the depth band, the speed strip with its cycle ticks and
// locks, the shape and phase buttons, the depth read-out, the depth line with its grips, the
// speed handle and the depth-envelope points. It rebuilds the rectangles the presses test.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/notes/RollPaintStart.h"
#include "pianoroll/core/NoteCacheFacts.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "tuning/Tuning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace tq
{

// Draws the LFO controls over the notes and, in the same pass, stores the rectangles and bracket
// spans that hovering and pressing rely on. The painters are put into paint slots, and
// drawLFODepthHandles does nearly all the work: it empties last paint's areas, draws badges and
// brackets, then walks the segments of the active, focused and selected notes. A segment is
// identified by its note id and index, compared with the shared hits and lfoEdit state. The active
// or dragged one gets the band, strip and buttons, while highlighted ones get the depth line and
// speed handle. The free functions at the top evaluate envelopes and find the cycle ticks.
double evaluateLinearEnvelope (const CCPointList& points, double x)
{
    if (points.empty())
        return 0.0;
    if (x <= points.front().t)
        return points.front().v;
    // Points must be sorted by time. With (0, 0), (0.5, 1) and (1, 0), x 0.25 gives 0.5. Where two
    // points share a time, x exactly there takes the first one's value and anything later starts
    // from the second.
    for (size_t i = 1; i < points.size(); ++i)
        if (x <= points[i].t)
        {
            const auto& a = points[i - 1];
            const auto& b = points[i];
            const double span = b.t - a.t;
            return span > 1.0e-12 ? a.v + (b.v - a.v) * (x - a.t) / span : b.v;
        }
    return points.back().v;
}

// Adds up the speed over 96 equal steps, each sampled at its middle, and returns the steps in
// which the running phase reaches a whole cycle. Four cycles at constant speed give 24, 48, 72 and
// 96. The slack of 1e-6 keeps a rounding error from pushing such a tick one step later.
std::vector<int> lfoSpeedTickSteps (double cycles, int anchor, const CCPointList& speed)
{
    std::vector<int> ticks;
    const auto sampleAt = [&speed] (double u) {
        return speed.empty() ? 1.0 : std::clamp (evaluatePointCurveClamped (speed, u), 0.01, 4.0);
    };
    const int n = speedCurveSampleCount (speed);
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        sum += sampleAt ((j + 0.5) / n);
    const double mean = n > 0 ? sum / n : 0.0;
    // Written as a negated test so that a mean that is not a number also ends here. No samples
    // give a mean of 0 and so no ticks.
    if (! (mean >= 0.001) || ! std::isfinite (cycles))
        return ticks;
    double phase = 0.0;
    // Dividing by the mean makes the total come out at the given cycles whatever the speed curve.
    // Four cycles at a constant speed of 2 become 2, and 2 times 2 is 4 again.
    if (anchor >= 2)
        cycles /= mean;
    else if (anchor == 1)
    {
        // Shifts the start so that the end falls on a whole cycle. For 2.5 cycles at mean speed 1
        // the phase is 0.5 and the ticks are 20, 58 and 96, where a phase of 0 would give 39 and
        // 77.
        phase = std::ceil (cycles * mean - 1.0e-6) - cycles * mean;
        // A total within rounding of a whole number would leave a phase just below 0 or just below
        // 1, and the latter would put a false tick on the first step.
        if (phase < 1.0e-6 || phase > 0.999999)
            phase = 0.0;
    }
    double s = 0.0;
    double next = std::floor (phase) + 1.0;
    // Counting stops after 512 cycles.
    for (int i = 1; i <= 96 && next < 513.0; ++i)
    {
        s += sampleAt ((i - 0.5) / 96.0) / 96.0;
        if (cycles * s + phase >= next - 1.0e-6)
        {
            ticks.push_back (i);
            // Several cycles can end within one step, yet the step is listed once. At 200 cycles
            // each step covers about 2.08 of them and gives a single tick.
            while (cycles * s + phase >= next - 1.0e-6 && next < 513.0)
                next += 1.0;
        }
    }
    return ticks;
}

namespace
{

const juce::Colour kAmber (0xFFFBBF24);
const juce::Colour kPanelFill (0xD8060A12);
const juce::Colour kReadoutFill (0xE0080C14);

// Shrinks each channel's distance to white by 1 + a and keeps the alpha. With a at 0.5, a channel
// of 105 becomes 155, and with a at 0 nothing changes.
juce::Colour brighten (juce::Colour c, float a)
{
    const auto ch = [a] (juce::uint8 v) { return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255.0f - v) / (1.0f + a))); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

void strokeDashed (juce::Graphics& g, const juce::Path& path, float thickness)
{
    juce::Path dashed;
    const float dashes[] = { 5.0f, 4.0f };
    // The dashed stroke comes back as an outline, which is why it is filled and not stroked.
    juce::PathStrokeType (thickness).createDashedStroke (dashed, path, dashes, 2);
    g.fillPath (dashed);
}

// The box is the ring's diameter, so 10.4 means a radius of 5.2.
void ring (juce::Graphics& g, juce::Point<float> c, float box, float thickness)
{
    g.drawEllipse (juce::Rectangle<float> (box, box).withCentre (c), thickness);
}

// An envelope point: a dark halo, a ring brighter while it is edited, a white centre.
struct EnvelopePointLook
{
    float halo, inner, dot, width, idleWidth, haloAlpha;
};

void drawEnvelopePoint (juce::Graphics& g, juce::Point<float> q, const EnvelopePointLook& look, juce::Colour colour, bool editing)
{
    g.setColour (juce::Colours::black.withAlpha (look.haloAlpha));
    ring (g, q, look.halo, look.width);
    g.setColour (brighten (colour, editing ? 0.5f : 0.2f));
    ring (g, q, look.inner, editing ? look.width : look.idleWidth);
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (look.dot, look.dot).withCentre (q));
}

// A read-out box: its left kept right of the key column and inside the width.
void drawReadout (juce::Graphics& g, const juce::String& text, float anchorX, float top, float pad, float height,
                  float inset, float corner, juce::Font font, juce::Colour colour, float kbw, float width)
{
    const float tw = font.getStringWidthFloat (text) + pad;
    // An anchor left of the key column moves to its edge. Otherwise the box is pulled left to fit:
    // in a width of 800, a 60 wide box anchored at 770 starts at 740.
    const float left = anchorX < kbw ? kbw : std::min (width - tw, anchorX);
    g.setColour (kReadoutFill);
    g.fillRoundedRectangle ({ left - inset, top, tw, height }, corner);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (left, top, tw - inset, height), juce::Justification::centredLeft, true);
}

constexpr const char* kLockedIcon =
    "M5 11h14a2 2 0 0 1 2 2v7a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-7a2 2 0 0 1 2-2z M7 11V7a5 5 0 0 1 10 0v4";
constexpr const char* kUnlockedIcon =
    "M5 11h14a2 2 0 0 1 2 2v7a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-7a2 2 0 0 1 2-2z M7 11V7a5 5 0 0 1 9.9-1";

} // namespace

void PianoRollEditor::installLfoOverlay()
{
    paintSlots.fill (PaintSlot::lfoDepthHandles, [this] (juce::Graphics& g) { drawLFODepthHandles (g); });
    paintSlots.fill (PaintSlot::segmentButtonBar, [this] (juce::Graphics& g) { drawSegmentButtonBar (g); });
}

// Draws nothing. It only empties two press areas, so that no earlier rectangle stays pressable.
void PianoRollEditor::drawSegmentButtonBar (juce::Graphics&)
{
    press.lfoButtonArea = {};
    press.chopButtonArea = {};
}

void PianoRollEditor::drawLFODepthHandles (juce::Graphics& g)
{
    auto& regions = hover.regions;
    // Emptied before the early return further down, so controls that are not drawn in this paint
    // leave no area behind.
    regions.lfoSpeedLocks = {};
    regions.lfoBounds = {};
    regions.lfoPhaseButton = {};
    regions.lfoShapeButton = {};
    hits.lfoShapeStripBounds = {};
    hits.activeLfoHandleBounds = {};
    lfoEdit.bandDrawn = kNoHit;
    const auto active = hits.activeLfoSegment, dragged = hits.hoveredLfoSegment;
    // The speed strip belongs to the active segment, and it closes as soon as another segment, or
    // none, is active.
    if (active != lfoEdit.shapeStripSegment)
        lfoEdit.shapeStripSegment = kNoHit;

    const float ppb = getPixelsPerBeat(), rowH = getRowHeight();
    const float kbw = static_cast<float> (keyboardWidth), width = static_cast<float> (getWidth());
    const float headerH = static_cast<float> (headerHeight);
    const float s = uiScale();
    const auto mouse = paintMouseXY (*this).toFloat();
    const auto& settings = AppSettings::getInstance();

    // linked-copy badges
    const auto facts = noteCacheFacts (noteCache);
    if (ppb >= 8.0f && facts.anyLinked)
    {
        const double playhead = getPlayheadBeat();
        for (const auto& n : noteCache)
        {
            if (n.ghosted || n.sgrp < 1)
                continue;
            const auto place = placeNote (n);
            const float y0 = n.PP.empty() ? place.centreY : curveYAt (place, n.PP.front().p);
            // The badge is 14 wide and ends 7 pixels before the note's start, level with its first
            // pitch point or, without points, with the row's centre. One that would be cut by the
            // key column, the header or the right edge is left out.
            const juce::Rectangle<float> badge { beatToX (n.start) - 21.0f, y0 - 7.0f, 14.0f, 14.0f };
            if (badge.getX() < kbw || badge.getRight() > width || badge.getY() < headerH)
                continue;
            float opacity = 1.0f;
            if (uiReveal && isPlaying() && playhead >= 0.0)
                opacity = static_cast<float> (std::clamp ((playhead - n.start) / 0.35, 0.0, 1.0));
            if (opacity <= 0.001f)
                continue;
            drawLinkIcon (g, badge.translated (0.6f, 0.9f), juce::Colours::black.withAlpha (opacity * 0.45f));
            drawLinkIcon (g, badge, juce::Colours::white.withAlpha (opacity * 0.75f));
        }
    }
    // Below 8 pixels per beat nothing more is drawn, and the lists are emptied so that brackets
    // from a closer zoom cannot be hit.
    if (! (ppb >= 8.0f))
    {
        lfoGenesisSpans.clear();
        regions.lfoAddBadges.clear();
        return;
    }

    // The clip to the revealed area holds until the method ends. The badges above are drawn
    // outside it.
    juce::Graphics::ScopedSaveState saved (g);
    clipToRevealedArea (g);
    lfoGenesisSpans.clear();

    // brackets that create an LFO
    lfoGenesisHoverIndex = hover.hoveredLfoAddBadge;
    // Brackets appear only while no new depth is being set, no segment is active and no LFO dialog
    // is open.
    if (settings.showLfoGenesis && lfoEdit.newDepth.noteId < 0 && active.first < 0 && lfoGen.generator == nullptr)
    {
        if (! selectedPoints.empty())
        {
            std::map<int, std::pair<int, int>> spans;  // note -> (first, last) selected point
            for (const auto& [id, index] : selectedPoints)
            {
                // Each note keeps its lowest and highest selected point. Points 5, 2 and 3 of a
                // note give the span 2 to 5, and a single point is both ends.
                auto [it, added] = spans.try_emplace (id, index, index);
                if (! added)
                    it->second = { std::min (it->second.first, index), std::max (it->second.second, index) };
            }
            for (const auto& [id, span] : spans)
                if (const auto* n = findCachedNote (id); n != nullptr && ! n->ghosted)
                    drawLfoGenesisBracket (g, *n, span.first, span.second);
        }
        else if (focusedNoteId >= 0 && selectedNoteIds.size() <= 1)
            if (const auto* n = findCachedNote (focusedNoteId); n != nullptr && ! n->ghosted && n->PP.size() <= 2)
            {
                // one point or none: the bracket spans the whole note (the press adds a start point)
                const bool whole = n->PP.size() < 2;
                drawLfoGenesisBracket (g, *n, whole ? -1 : 0, whole ? -1 : static_cast<int> (n->PP.size()) - 1);
            }
    }
    // Filled in the same order as lfoGenesisSpans, so an index into one is an index into the
    // other.
    regions.lfoAddBadges.clear();
    for (const auto& span : lfoGenesisSpans)
        regions.lfoAddBadges.push_back (span.area);

    const auto accent2 = getTheme().getAccent2Colour();
    const bool cents = settings.pitchLabelsCents;

    // When no cached note has an LFO the loop runs over an empty view instead of walking all
    // notes.
    for (const auto& note : facts.anyLfo ? noteCache.get() : NoteView())
    {
        if (note.ghosted || note.LFO.empty()
            || ! (note.id == active.first || note.id == focusedNoteId || selectedNoteIds.count (note.id) > 0))
            continue;
        const auto place = placeNote (note);
        const double pitch = note.getExactPitch();
        const float centre = place.centreY;
        for (int k = 0; k < static_cast<int> (note.LFO.size()); ++k)
        {
            const auto& seg = note.LFO[static_cast<size_t> (k)];
            float ax = 0.0f, ay = 0.0f;
            double at = 0.0;
            if (! getLfoSegmentCurveBounds (note, k, ax, ay, at) || ax < kbw - 1.0f || ax > width || ay < headerH)
                continue;
            const RollHit key { note.id, k };
            // The local names differ from the fields: hovered means the segment in
            // activeLfoSegment, and isDragged the one in hoveredLfoSegment.
            const bool hovered = key == active, isDragged = key == dragged;
            float left = 0.0f, right = 0.0f, segTop = 0.0f;
            const bool ranged = getLfoSegmentXRange (note, k, left, right, segTop);
            const float segW = right - left;
            // While a drag is in scaleState 2, the emphasis and read-out move from the depth line
            // to the speed handle.
            const bool kindTwo = isDragged && lfoEdit.segmentDrag.scaleState == 2;
            float bandTop = segTop;
            if (hovered || isDragged)
            {
                // the depth band
                juce::Path band, lower;
                std::array<juce::Point<float>, 49> lowerPts;
                // Screen y grows downwards, so the band's top is the smallest y and the search
                // starts from the largest float.
                bandTop = std::numeric_limits<float>::max();
                for (int i = 0; i <= 48; ++i)
                {
                    // Here u runs along the segment and f along the note. For a segment from 0.25
                    // to 0.75, u 0.5 is f 0.5. The band lies e times dp on either side of the
                    // pitch curve, so dp 2 with an envelope of 0.5 reaches 1 above and 1 below.
                    // Without envelope points the full depth applies.
                    const double u = i / 48.0, f = seg.t0 + (seg.t1 - seg.t0) * u;
                    const double e = seg.DP.empty() ? 1.0 : std::clamp (evaluatePitchCurve (seg.DP, u), 0.0, 1.0);
                    const double c = evaluatePitchCurve (note.PP, f);
                    const float px = place.x + place.w * static_cast<float> (f);
                    const float up = centre + pitchSpanToPixels (pitch, c + e * seg.dp);
                    lowerPts[static_cast<size_t> (i)] = { px, centre + pitchSpanToPixels (pitch, c - e * seg.dp) };
                    i == 0 ? band.startNewSubPath (px, up) : band.lineTo (px, up);
                    bandTop = std::min (bandTop, up);
                }
                // The lower edge is walked backwards so that the outline closes without crossing
                // itself.
                for (int i = 48; i >= 0; --i)
                    band.lineTo (lowerPts[static_cast<size_t> (i)]);
                band.closeSubPath();
                lower.startNewSubPath (lowerPts[0]);
                for (int i = 1; i <= 48; ++i)
                    lower.lineTo (lowerPts[static_cast<size_t> (i)]);
                g.setColour (kAmber.withAlpha (0.06f));
                g.fillPath (band);
                g.setColour (kAmber.withAlpha (0.3f));
                // Only the lower edge is dashed here, as the upper side gets the depth line later
                // on.
                strokeDashed (g, lower, 1.2f);
                auto& top = noteDraw.lfoBandTop[RollNoteDrawState::lfoBandKey (note.id, k)];
                // A new map entry starts at 0, which therefore counts as not set. After that only
                // a higher position on screen replaces it.
                top = top == 0.0f ? bandTop : std::min (top, bandTop);
                lfoEdit.bandDrawn = key;
                // Asked again now that the band's top and bandDrawn are recorded. Later steps use
                // the fresh left, right and segTop, while ranged and segW keep their earlier
                // values.
                if (ranged)
                    getLfoSegmentXRange (note, k, left, right, segTop);

                // the speed strip
                juce::Rectangle<float> window;
                if (key == lfoEdit.shapeStripSegment && ranged)
                {
                    // The strip's top is 80 pixels above the band: a band top of 200 gives 120,
                    // with the strip ending at 164. Near the header it stops 2 pixels below it and
                    // may then come closer to the band.
                    const float wy = std::max (headerH + 2.0f, std::max (bandTop - 32.0f, headerH + 1.0f) - 48.0f);
                    window = { left, wy, segW, 44.0f };
                    hits.lfoShapeStripBounds = window;
                    g.setColour (kPanelFill);
                    g.fillRoundedRectangle (window.expanded (2.0f), 3.0f);
                    g.setColour (accent2.withAlpha (0.5f));
                    g.drawRoundedRectangle (window.expanded (2.0f), 3.0f, 1.0f);
                    const float wx = window.getX(), ww = window.getWidth(), wh = window.getHeight(), wb = window.getBottom();
                    juce::Path curve, area;
                    for (int i = 0; i <= 64; ++i)
                    {
                        // No speed points draw a flat line at the top, meaning speed 1. Values
                        // above 1 are also drawn at the top, although the ticks count speeds up to
                        // 4.
                        const double v = seg.EP.empty() ? 1.0 : std::clamp (evaluateLinearEnvelope (seg.EP, i / 64.0), 0.0, 1.0);
                        const juce::Point<float> q { wx + ww * i / 64.0f, wb - wh * static_cast<float> (v) };
                        i == 0 ? curve.startNewSubPath (q) : curve.lineTo (q);
                    }
                    area = curve;
                    area.lineTo (wx + ww, wb);
                    area.lineTo (wx, wb);
                    area.closeSubPath();
                    g.setColour (accent2.withAlpha (0.1f));
                    g.fillPath (area);
                    g.setColour (accent2.withAlpha (0.95f));
                    g.strokePath (curve, juce::PathStrokeType (2.0f));
                    g.setColour (accent2.withAlpha (0.85f));
                    for (const int i : lfoSpeedTickSteps (seg.cy, seg.sa, seg.EP))
                        g.drawLine (wx + ww * i / 96.0f, wb - 8.0f, wx + ww * i / 96.0f, wb, 1.6f);
                    // the speed locks
                    const int anchor = std::clamp (seg.sa, 0, 2);
                    // The locks sit 14 pixels outside the strip. If staying in view would shift
                    // one by more than half a pixel, it is skipped and its area stays empty. With
                    // a key column of 80 and a strip starting at 100, the left lock wants 86 but
                    // may not go below 90, so it is not drawn.
                    const float ideal[2] = { wx - 14.0f, wx + ww + 14.0f };
                    const float placed[2] = { std::max (ideal[0], kbw + 10.0f), std::min (ideal[1], width - 10.0f) };
                    for (int i = 0; i < 2; ++i)
                    {
                        if (std::abs (placed[i] - ideal[i]) > 0.5f)
                            continue;
                        // Anchor 0 locks the left end, 1 the right end and 2 both, matching how
                        // lfoSpeedTickSteps treats the anchor.
                        const bool locked = i == 0 ? anchor != 1 : anchor != 0;
                        const auto square = juce::Rectangle<float> (16.0f, 16.0f).withCentre ({ placed[i], wy + 22.0f });
                        regions.lfoSpeedLocks[static_cast<size_t> (i)] = square;
                        const bool lockHovered = square.expanded (3.0f).contains (mouse);
                        g.setColour (kPanelFill);
                        g.fillRoundedRectangle (square.expanded (2.0f), 3.0f);
                        g.setColour (locked ? accent2.withAlpha (0.6f) : juce::Colour (0xFF334155));
                        g.drawRoundedRectangle (square.expanded (2.0f), 3.0f, 1.0f);
                        const auto iconColour = locked ? brighten (accent2, lockHovered ? 0.5f : 0.15f)
                                                       : juce::Colour (lockHovered ? 0xFFCBD5E1 : 0xFF64748B);
                        drawIconPath (g, locked ? kLockedIcon : kUnlockedIcon,
                                      { square.getX() + 1.5f, square.getY() + 1.5f, 13.0f, 13.0f }, iconColour, 2.2f);
                    }
                    // the speed points
                    for (int i = 0; i < static_cast<int> (seg.EP.size()); ++i)
                    {
                        const auto& ep = seg.EP[static_cast<size_t> (i)];
                        const juce::Point<float> q { wx + ww * static_cast<float> (ep.t),
                                                     wb - wh * static_cast<float> (std::clamp (ep.v, 0.0, 1.0)) };
                        const bool editing = i == lfoEdit.shapePointIndex;
                        drawEnvelopePoint (g, q, { 12.0f, 10.4f, 3.6f, 2.4f, 1.8f, 0.65f }, accent2, editing);
                    }
                }

                // the button row
                float cx = 0.0f, yb = 0.0f, hx = 0.0f, hTop = 0.0f, hBottom = 0.0f;
                // The row is centred on the open strip, else on the speed handle, else on the
                // middle of the segment above the band.
                if (! window.isEmpty())
                    cx = window.getCentreX(), yb = window.getY();
                else if (getLfoDepthHandlePos (note, k, hx, hTop, hBottom))
                    cx = hx, yb = hTop;
                else
                    cx = (left + right) / 2.0f, yb = std::max (bandTop - 32.0f, headerH + 1.0f);
                // The shape button is at most 56 wide and never wider than the segment. A width of
                // 0 fails the test below, and both buttons are left out.
                const float m = std::min (56.0f, segW);
                // The buttons are 20 high, so 26 leaves a gap of 6 above whatever the row sits on.
                const float rowTop = std::min (yb - 26.0f, segTop - 24.0f);
                const float l = cx - m / 2.0f < kbw + 4.0f ? kbw + 4.0f : std::min (width - m - 4.0f, cx - m / 2.0f);
                if (m > 0.0f && l + m > kbw + 2.0f && l < width - 2.0f)
                {
                    auto colour = note.customCol ? juce::Colour (note.colA) : juce::Colour (getTheme().getCurrentSkin().note);
                    // A dark note colour is raised to a brightness of at least 0.85 so that the
                    // wave and frame stand out from the dark panel.
                    if (tq::perceivedBrightness (colour) < 0.45f)
                        colour = colour.withBrightness (std::max (colour.getBrightness(), 0.85f));
                    const float by = std::max (headerH + 2.0f, rowTop);
                    const juce::Rectangle<float> shapeButton { l, by, m, 20.0f };
                    // The area is stored even when the button is drawn dimmed.
                    regions.lfoShapeButton = shapeButton;
                    // Without the generator the shape button has nothing to open: drawn dimmed.
                    const bool shapeEnabled = static_cast<bool> (commandHooks.openLfoGenerator);
                    const bool shapeHovered = shapeEnabled && juce::Rectangle<float> (l - 3.0f, by - 3.0f, m + 6.0f, 26.0f).contains (mouse);
                    const auto frame = [&g, &colour] (juce::Rectangle<float> r, bool on) {
                        g.setColour (kPanelFill);
                        g.fillRoundedRectangle (r, 3.0f);
                        g.setColour (colour.withAlpha (on ? 0.95f : 0.45f));
                        g.drawRoundedRectangle (r, 3.0f, on ? 1.6f : 1.0f);
                    };
                    frame (shapeButton, shapeHovered);
                    std::array<double, 41> samples;
                    double lo = 1.0e9, hi = -1.0e9;
                    for (int i = 0; i <= 40; ++i)
                    {
                        const double v = seg.SP.empty() ? std::sin (juce::MathConstants<double>::twoPi * i / 40.0)
                                                        : evaluateLinearEnvelope (seg.SP, i / 40.0);
                        samples[static_cast<size_t> (i)] = v;
                        lo = std::min (lo, v);
                        hi = std::max (hi, v);
                    }
                    // The wave is stretched so that its lowest and highest samples fill the 14
                    // pixels inside the button. From -1 to 1, a sample of 0 lands 7 pixels up. The
                    // minimum range keeps a flat shape from dividing by zero and draws it along
                    // the bottom.
                    const double range = std::max (1.0e-4, hi - lo);
                    juce::Path wave;
                    for (int i = 0; i <= 40; ++i)
                    {
                        const float px = l + 3.0f + (m - 6.0f) * i / 40.0f;
                        const float py = shapeButton.getBottom() - 3.0f
                                         - 14.0f * static_cast<float> ((samples[static_cast<size_t> (i)] - lo) / range);
                        i == 0 ? wave.startNewSubPath (px, py) : wave.lineTo (px, py);
                    }
                    g.setColour (colour.withAlpha (! shapeEnabled ? 0.3f : shapeHovered ? 1.0f : 0.85f));
                    g.strokePath (wave, juce::PathStrokeType (2.3f));
                    const float px = l + m + 4.0f;
                    // The phase button needs 20 pixels and a small margin to the right of the
                    // shape button. Without that room it is not drawn and its area stays empty.
                    if (width - 2.0f > px + 20.0f)
                    {
                        const juce::Rectangle<float> phaseButton { px, by, 20.0f, 20.0f };
                        regions.lfoPhaseButton = phaseButton;
                        const bool phaseHovered = phaseButton.expanded (3.0f).contains (mouse);
                        frame (phaseButton, phaseHovered);
                        const auto c = phaseButton.getCentre();
                        juce::Path arrow;
                        arrow.startNewSubPath (c.x, c.y - 6.0f);
                        arrow.lineTo (c.x, c.y + 6.0f);
                        arrow.startNewSubPath (c.x - 2.55f, c.y - 3.45f);
                        arrow.lineTo (c.x, c.y - 6.0f);
                        arrow.lineTo (c.x + 2.55f, c.y - 3.45f);
                        arrow.startNewSubPath (c.x - 2.55f, c.y + 3.45f);
                        arrow.lineTo (c.x, c.y + 6.0f);
                        arrow.lineTo (c.x + 2.55f, c.y + 3.45f);
                        g.setColour (colour.withAlpha (phaseHovered ? 1.0f : 0.8f));
                        g.strokePath (arrow, juce::PathStrokeType (1.6f));
                    }
                }

                // the depth read-out
                if ((note.id == pointMarks.lfoDragNoteId && ! kindTwo) || lfoEdit.envelopePointIndex >= 0
                    || lfoEdit.shapePointIndex >= 0)
                {
                    // The read-out shows the greatest depth actually reached, not the raw dp. With
                    // dp 2 and an envelope peaking at 0.5 it reads plus or minus 1.00 st, or 100.0
                    // in cents.
                    double largest = seg.DP.empty() ? 1.0 : 0.0;
                    for (const auto& dp : seg.DP)
                        largest = std::max (largest, std::clamp (dp.v, 0.0, 1.0));
                    const double d = seg.dp * largest;
                    const juce::String text = juce::String::fromUTF8 ("\xc2\xb1")
                                              + (cents ? juce::String (d * 100.0, 1) + juce::String::fromUTF8 ("\xc2\xa2")
                                                       : juce::String (d, 2) + " st");
                    drawReadout (g, text, left + 10.0f * s, segTop - 8.0f * s, 10.0f * s, 16.0f * s, 4.0f * s, 3.0f * s,
                                 makeJuraSemiBoldFont (11.0f), kAmber, kbw, width);
                }
            }

            // An active or dragged segment that is not highlighted stops here, with its band and
            // buttons but no depth line or handle.
            if (! isLfoSegmentHighlighted (note, k) || ! ranged)
                continue;

            // the depth line and its grips
            const float L = std::max (kbw + 2.0f, left), R = std::min (width - 2.0f, right);
            // The test is on the note, so its other highlighted segments are emphasised along with
            // the one in use.
            const bool emphasised = (note.id == pointMarks.lfoDragNoteId && ! kindTwo) || note.id == hover.hoveredLfoCurveNote;
            const float J = emphasised ? 2.4f : 1.6f;
            const bool banded = lfoEdit.bandDrawn == key;
            const auto lineColour = juce::Colour (251, banded ? 203 : 191, banded ? 79 : 36).withAlpha (emphasised ? 1.0f : 0.8f);
            // With 2 pixels or less in view there is neither line nor grips, and the grip areas
            // stay empty.
            if (R > L + 2.0f)
            {
                juce::Path line;
                float yStart = segTop, yEnd = segTop;
                if (seg.DP.empty())
                {
                    line.startNewSubPath (L, segTop);
                    line.lineTo (R, segTop);
                }
                else
                {
                    std::array<juce::Point<float>, 49> pts;
                    float highest = std::numeric_limits<float>::max();
                    for (int i = 0; i <= 48; ++i)
                    {
                        const double u = i / 48.0, f = seg.t0 + (seg.t1 - seg.t0) * u;
                        const double e = std::clamp (evaluatePitchCurve (seg.DP, u), 0.0, 1.0);
                        const float py = centre + pitchSpanToPixels (pitch, evaluatePitchCurve (note.PP, f) + e * seg.dp);
                        pts[static_cast<size_t> (i)] = { place.x + place.w * static_cast<float> (f), py };
                        highest = std::min (highest, py);
                    }
                    // The whole line may only move up, until its highest point reaches segTop. A
                    // highest point at 140 with segTop at 132 lifts it by 8, while segTop at 150
                    // leaves it in place. Points outside the view count here too.
                    const float lift = std::min (0.0f, segTop - highest);
                    bool started = false;
                    for (auto& q : pts)
                    {
                        q.y += lift;
                        // Points outside the view are dropped, so yStart and yEnd belong to the
                        // first and last points drawn. The grips hang from these heights.
                        if (q.x < L || q.x > R)
                            continue;
                        if (! started)
                            yStart = q.y;
                        started ? line.lineTo (q) : line.startNewSubPath (q);
                        started = true;
                        yEnd = q.y;
                    }
                }
                // a glow when emphasised, a shadow 1.2 px lower, the line: dashed when flat
                if (emphasised)
                {
                    g.setColour (lineColour.withAlpha (0.22f));
                    g.strokePath (line, juce::PathStrokeType (6.0f));
                }
                const auto stroke = [&g, &seg, J] (const juce::Path& path) {
                    if (seg.DP.empty())
                        strokeDashed (g, path, J);
                    else
                        g.strokePath (path, juce::PathStrokeType (J));
                };
                juce::Path shadow (line);
                shadow.applyTransform (juce::AffineTransform::translation (0.0f, 1.2f));
                g.setColour (juce::Colours::black.withAlpha (0.4f));
                stroke (shadow);
                g.setColour (lineColour);
                stroke (line);
                // grips at both ends
                const auto gripLength = [&] (int point, float lineY) {
                    if (seg.DP.empty())
                        return 6.0f;
                    float px = 0.0f, py = 0.0f;
                    if (getLfoShapePointScreenPos (note, k, point, px, py) && py - lineY > 12.0f)
                        return py - 8.0f - lineY;
                    return 6.0f;
                };
                // Set in by half the stroke so that the grips do not stick out past the visible
                // line.
                const float gx[2] = { L + J / 2.0f, R - J / 2.0f };
                const float gy[2] = { yStart, yEnd };
                const float glen[2] = { gripLength (0, yStart), gripLength (static_cast<int> (seg.DP.size()) - 1, yEnd) };
                g.setColour (lineColour);
                for (int i = 0; i < 2; ++i)
                {
                    g.drawLine (gx[i], gy[i], gx[i], gy[i] + glen[i], J);
                    // There is one pair of areas for all segments, so only the active one may
                    // write it. They are 8 wide and at least 8 high, which keeps short grips easy
                    // to press.
                    if (hovered)
                        regions.lfoBounds[static_cast<size_t> (i)] = { gx[i] - 4.0f, gy[i], 8.0f, std::max (8.0f, glen[i]) };
                }
            }

            // the speed handle
            float hx = 0.0f, hTop = 0.0f, hBottom = 0.0f;
            if (getLfoDepthHandlePos (note, k, hx, hTop, hBottom))
            {
                const bool handleOn = kindTwo || note.id == pointMarks.lfoHoverNoteId;
                const float t = handleOn ? 2.4f : 1.6f;
                if (handleOn)
                {
                    g.setColour (accent2.withAlpha (0.22f));
                    g.drawLine (hx, hTop, hx, hBottom, 6.0f);
                }
                g.setColour (juce::Colours::black.withAlpha (0.4f));
                g.drawLine (hx + 1.2f, hTop, hx + 1.2f, hBottom, t);
                g.setColour (accent2.withAlpha (handleOn ? 1.0f : 0.8f));
                g.drawLine (hx, hTop, hx, hBottom, t);
                // A cap 10 pixels wide, lowered by half its thickness so that it lines up with the
                // stem's top.
                g.drawLine (hx - 5.0f, hTop + t / 2.0f, hx + 5.0f, hTop + t / 2.0f, t);
                if (kindTwo)
                    drawReadout (g, juce::String (seg.cy, 1) + " cyc", hx + 9.0f * s, hTop - 4.0f * s, 14.0f * s, 20.0f * s,
                                 5.0f * s, 4.0f * s, makeJuraSemiBoldFont (13.0f), accent2, kbw, width);
            }

            // the depth-envelope points of the active segment
            if (! hovered)
                continue;
            const float W = segW;
            for (int i = 0; i < static_cast<int> (seg.DP.size()); ++i)
            {
                float px = 0.0f, py = 0.0f;
                if (! getLfoShapePointScreenPos (note, k, i, px, py))
                    continue;
                const auto& dp = seg.DP[static_cast<size_t> (i)];
                const juce::Point<float> q { px, py };
                // Handle offsets are scaled by the segment's width, so a segment of a pixel or
                // less shows none.
                if (dp.hasHandles() && W > 1.0f)
                {
                    const juce::Colour orange (0xFFF97316);
                    // The x offset is a share of the segment's width and the y offset a share of
                    // its depth in rows, upwards. With a width of 200, rows of 20 and dp 2, an
                    // offset of 0.1 and 0.5 lands 20 right and 20 up.
                    const auto handleAt = [&] (double hxv, double hyv) {
                        return juce::Point<float> { px + static_cast<float> (hxv) * W,
                                                    py - rowH * static_cast<float> (seg.dp * hyv) };
                    };
                    std::vector<juce::Point<float>> ends;
                    // The first point has no incoming handle and the last no outgoing one.
                    if (i > 0)
                        ends.push_back (handleAt (dp.hix, dp.hiy));
                    if (i + 1 < static_cast<int> (seg.DP.size()))
                        ends.push_back (handleAt (dp.hox, dp.hoy));
                    for (const auto& e : ends)
                    {
                        juce::Path stem;
                        stem.startNewSubPath (q);
                        stem.lineTo (e);
                        g.setColour (orange.withAlpha (0.6f));
                        // A dashed stem marks a point whose broken flag is set.
                        if (dp.broken)
                        {
                            juce::Path dashed;
                            const float dashes[] = { 4.0f, 3.0f };
                            juce::PathStrokeType (1.2f).createDashedStroke (dashed, stem, dashes, 2);
                            g.fillPath (dashed);
                        }
                        else
                            g.strokePath (stem, juce::PathStrokeType (1.2f));
                        g.setColour (juce::Colours::black.withAlpha (0.45f));
                        juce::Path diamondOuter, diamondInner;
                        // The list holds pointers, because the loop must fill the two paths
                        // declared above and not copies of them. The slightly larger diamond makes
                        // the dark edge.
                        for (const auto& [path, r] : { std::pair<juce::Path*, float> { &diamondOuter, 6.5f }, { &diamondInner, 5.85f } })
                        {
                            path->startNewSubPath (e.x, e.y - r);
                            path->lineTo (e.x + r, e.y);
                            path->lineTo (e.x, e.y + r);
                            path->lineTo (e.x - r, e.y);
                            path->closeSubPath();
                        }
                        g.strokePath (diamondOuter, juce::PathStrokeType (2.6f));
                        g.setColour (orange);
                        g.strokePath (diamondInner, juce::PathStrokeType (1.8f));
                    }
                }
                const bool editing = i == lfoEdit.envelopePointIndex;
                drawEnvelopePoint (g, q, { 10.0f, 8.0f, 3.0f, 2.2f, 1.7f, 0.6f }, kAmber, editing);
                // The value is shown only while envelopeHandleSide is 0. It is the point's share
                // of the depth, so 0.5 at dp 2 reads 1.00 st, and unlike the depth read-out it is
                // not clamped.
                if (editing && lfoEdit.envelopeHandleSide == 0)
                {
                    const double value = dp.v * seg.dp;
                    const juce::String text = cents ? formatCentsOffset (value * 100.0) : juce::String (value, 2) + " st";
                    drawReadout (g, text, px + 10.0f * s, py - 26.0f * s, 14.0f * s, 20.0f * s, 5.0f * s, 4.0f * s,
                                 makeJuraSemiBoldFont (13.0f), brighten (kAmber, 0.4f), kbw, width);
                }
            }
        }
    }
}

} // namespace tq
