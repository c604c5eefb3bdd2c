// One note on the canvas: the plain body with its glow, shadow, edges and shading strips, or the
// note's curve filled as a round outline.

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/scan/SpectralAnalyzer.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/paint/notes/RollPathFill.h"
#include "pianoroll/paint/notes/RollSpriteThreads.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// White takes on c's own alpha before mixing, so only the colour shifts and the transparency stays
// as it was. An opaque channel of 100 at amount 0.35 becomes about 154.
juce::Colour towardWhite (juce::Colour c, float amount)
{
    return c.interpolatedWith (juce::Colours::white.withAlpha (c.getFloatAlpha()), amount);
}

// Fills the shadow of a rounded box, only inside the strips right of it (unless held) and below it.
void fillBoxShadow (juce::Graphics& g, juce::Rectangle<float> box, float a, bool rightHeld)
{
    // The bottom strip is 8 pixels longer on the right when that side is free, which covers the
    // corner between the two strips. The box itself stays outside the clip, so a translucent body
    // is not darkened by its own shadow. Edges are rounded because the clip list holds whole
    // pixels.
    juce::RectangleList<int> strips (juce::Rectangle<float> (box.getX(), box.getBottom(), box.getWidth() + (rightHeld ? 0.0f : 8.0f), 8.0f)
                                         .toNearestIntEdges());
    if (! rightHeld)
        strips.add (juce::Rectangle<float> (box.getRight(), box.getY(), 8.0f, box.getHeight()).toNearestIntEdges());
    juce::Graphics::ScopedSaveState save (g);
    // An empty clip means no shadow pixel can show. The saved state puts the caller's clip back on
    // either way out, so the body filled afterwards is not cut to the strips.
    if (! g.reduceClipRegion (strips))
        return;
    g.setColour (juce::Colours::black.withAlpha (0.18f * a));
    // Two faint copies at different offsets overlap into a soft edge. The farther one reaches 4
    // pixels past the box, well inside the 8-pixel strips.
    g.fillRoundedRectangle (box.translated (2.5f, 2.5f), 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.08f * a));
    g.fillRoundedRectangle (box.translated (4.0f, 4.0f), 3.0f);
}

// True when a value of the sorted list lies within tol of v, not counting one copy of self.
bool anyWithin (const std::vector<double>& sorted, double v, double tol, double self)
{
    // Both searches need the list in ascending order; together they bracket the closed range from
    // v - tol to v + tol.
    const auto lo = std::lower_bound (sorted.begin(), sorted.end(), v - tol);
    const auto hi = std::upper_bound (sorted.begin(), sorted.end(), v + tol);
    auto count = std::distance (lo, hi);
    // A very short note can find its own other end. With tol 0.02, a note from 1.00 to 1.01 looks
    // for starts near 1.01 and meets its own 1.00, so one entry is taken off. This relies on the
    // note's own value being in the list.
    if (std::abs (self - v) <= tol)
        --count;
    return count > 0;
}
} // namespace

// A side is held when another entry of the same pitch in selectionPitchMap meets the note there.
// Without a map, or without an entry for the pitch, neither side is held. The pair is left first,
// then right.
std::pair<bool, bool> PianoRollEditor::getSelectionHolds (const NoteData& note) const
{
    bool holdRight = false, holdLeft = false;
    if (selectionPitchMap != nullptr)
    {
        // Pitches are matched by the nearest hundredth: 60.004 gives key 6000 and 60.006 gives
        // 6001, so these two do not hold each other.
        const int key = static_cast<int> (std::lround (note.getExactPitch() * 100.0));
        if (const auto it = selectionPitchMap->find (key); it != selectionPitchMap->end())
        {
            // Two pixels expressed in beats, so the tolerance looks the same at each zoom; at 100
            // pixels per beat it is 0.02.
            const double tol = 2.0 / getPixelsPerBeat();
            holdRight = anyWithin (it->second.starts, note.getEnd(), tol, note.start);
            holdLeft = anyWithin (it->second.ends, note.start, tol, note.getEnd());
        }
    }
    return { holdLeft, holdRight };
}

float PianoRollEditor::getNoteAlpha (const NoteData& note, bool selected) const
{
    // The finite test comes first because std::clamp would pass a NaN through. The factors below
    // multiply: a fully opaque ghosted note that is also dimmed by the scan ends at 0.3 * 0.45 =
    // 0.135.
    float a = std::clamp (std::isfinite (note.opac) ? note.opac : 1.0f, 0.0f, 1.0f);
    if (note.ghosted)
        a *= 0.3f;
    // "Dim unselected notes" while the active scan layer has an analysis
    if (! selected && note.id != focusedNoteId && AppSettings::getInstance().scanGhostNotes)
        if (const auto* scan = getActiveSpectralAnalyzer(); scan != nullptr && scan->getAnalysisGeneration() > 0)
            a *= 0.45f;
    return a;
}

juce::Colour PianoRollEditor::getNoteSelectionColour (const NoteData& note) const
{
    // Only colA counts here, even when the note's body is a gradient from colA to colB.
    if (note.customCol)
        return towardWhite (juce::Colour (note.colA), 0.35f);
    const auto c = juce::Colour (getTheme().getCurrentSkin().note);
    // Takes away about a third of the distance to 255 in integer arithmetic: 100 becomes 255 - 310
    // / 3 = 152.
    const auto lift = [] (juce::uint8 v) { return static_cast<juce::uint8> (255 - (255 - v) * 2 / 3); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), 0.95f);
}

juce::Path PianoRollEditor::getNoteOutlinePath (const NoteData& note) const
{
    NoteOutlineFrame frame;
    frame.x = beatToX (note.start);
    frame.rowTop = pitchToY (note.getExactPitch());
    frame.width = getPixelsPerBeat() * static_cast<float> (note.len);
    frame.rowH = getRowHeight();
    frame.defaultLineWidth = noteWidthFactor;
    const double pitch = note.getExactPitch();
    // The callback binds the base pitch by value but also holds the editor's pointer, so it must
    // not be called after the editor is gone.
    frame.offsetToPixels = [this, pitch] (double offset) { return pitchSpanToPixels (pitch, offset); };
    return noteOutlinePath (note, frame);
}

// A note that can be placed goes first to its slices if chopped, then to drawNoteSprite, and is
// drawn directly only when that returns false. Direct drawing picks one of three shapes: the point
// curve, the ribbon or the plain box. Later steps paint over earlier ones, so their order matters.
void PianoRollEditor::drawNoteBody (juce::Graphics& g, const NoteData& note, bool selected)
{
    const float rowH = getRowHeight();
    const float ppb = getPixelsPerBeat();
    // The comparisons are written negated so that a NaN, which fails each comparison, is rejected
    // along with zero and negative sizes.
    if (! (rowH >= 1.0f) || ! (ppb > 0.0f) || ! (note.len > 0.0) || ! std::isfinite (note.start)
        || ! std::isfinite (note.getExactPitch()))
        return;

    const float x = beatToX (note.start);
    const float w = ppb * static_cast<float> (note.len);
    const auto content = getRollContentArea();
    // Only the columns are tested here; a note whose edge just touches the content area is still
    // drawn.
    if (! std::isfinite (x) || ! (w > 0.0f) || content.getX() > x + w || x > content.getRight())
        return;

    // A chopped note is drawn as its slices, then only its handles.
    if (note.chop)
    {
        noteLayer.blits.flushFor (g);
        for (const auto& slice : getChopSlices (note))
            drawNoteBody (g, slice, selected);
        drawPitchPointHandles (g, note, selected);
        return;
    }

    if (drawNoteSprite (g, note, selected))
        return;
    // Queued images go out before anything is drawn directly, which keeps the notes in painting
    // order.
    noteLayer.blits.flushFor (g);

    const auto& settings = AppSettings::getInstance();
    if (note.ghosted && isPlaying() && settings.hideGhostsDuringPlayback)
        return;

    const float y = pitchToY (note.getExactPitch());
    const float yc = y + rowH * 0.5f;
    const float a = getNoteAlpha (note, selected);
    const auto selColour = getNoteSelectionColour (note);

    // Body fill over an area: gradient design, custom colours or the default gradient, at the note alpha.
    const auto setBodyFill = [&] (juce::Rectangle<float> area) {
        // This lambda only sets the fill and draws nothing, so the caller has to fill its shape
        // before setting another colour.
        if (setNoteGradientFill (g, note, area, a))
            return;
        if (note.customCol && note.colA == note.colB)
            g.setColour (juce::Colour (note.colA).withMultipliedAlpha (a));
        else if (note.customCol)
            g.setGradientFill (juce::ColourGradient (juce::Colour (note.colA).withMultipliedAlpha (a), 0.0f, area.getY(),
                                                     juce::Colour (note.colB).withMultipliedAlpha (a), 0.0f, area.getBottom(), false));
        else
            g.setGradientFill (juce::ColourGradient (getDefaultNoteColour().withMultipliedAlpha (a), 0.0f, area.getY(),
                                                     getThemeSelectionColour().withMultipliedAlpha (a), 0.0f, area.getBottom(), false));
    };

    if (! note.PP.empty())
    {
        // The fill is laid over the note's own row at its base pitch, not over the bounds of the
        // curve, so bends do not stretch the gradient.
        const juce::Rectangle<float> row (x, y, w, rowH);
        drawCurveNoteBody (g, note, selected, x, y, w, a, [&] { setBodyFill (row); });
        drawNoteDecorations (g, note, selected, x, y, w);
        return;
    }

    // Expression ribbon: a plain note whose thickness follows the width source.
    const int widthSource = settings.assignWidthSource;
    if (w > 8.0f && hasWidthSourceCurve (note, widthSource))
    {
        // A helper thread drawing the note's image samples into its own scratch.
        auto* helper = spriteThreadDrawing;
        // ribbonSamples and ribbonSmoothing are the editor's single buffers; helpers writing to
        // them at the same time would overwrite each other's samples.
        auto& samples = helper != nullptr ? helper->scratch->values : ribbonSamples;
        sampleRibbonThickness (note, widthSource, rowH, w, samples, helper != nullptr ? helper->scratch->smoothing : ribbonSmoothing);
        const auto path = ribbonOutlinePath (samples, x, w, yc);
        // An empty outline skips only the body; the decorations are still drawn. Here the gradient
        // spans the ribbon's bounds, unlike the curve's, which spans the row.
        if (! path.isEmpty())
            fillNoteShape (g, path, note, selected, a, [&] { setBodyFill (path.getBounds()); });
        drawNoteDecorations (g, note, selected, x, y, w);
        return;
    }

    // Plain body.
    juce::Rectangle<float> body (x, y + 2.0f, w, rowH - 4.0f);
    if (isEdoGridActive())
    {
        // The body is one grid step high less 2 pixels, but at least 2 and no more than the usual
        // body. With 20-pixel rows a step of 0.5 semitones gives 8 pixels, centred on the row; a
        // whole semitone gives the usual 16.
        const float h = std::min (body.getHeight(), std::max (2.0f, static_cast<float> (getEdoStepSemitones()) * rowH - 2.0f));
        body = body.withSizeKeepingCentre (w, h).withY (yc - h * 0.5f);
    }
    // Rows of 4 pixels or less leave no height after the 2-pixel margins, and such a note gets no
    // decorations either.
    if (! (body.getHeight() > 0.0f))
        return;

    if (selected)
    {
        // The glow reaches 2 pixels past the body, except on a held side, where it is pulled back
        // to the body's edge. Otherwise the translucent glow would spill over the adjoining
        // selected note.
        auto glow = body.expanded (2.0f);
        const auto [holdLeft, holdRight] = getSelectionHolds (note);
        if (holdRight)
            glow.setRight (body.getRight());
        if (holdLeft)
            glow.setLeft (body.getX());
        // Only the right hold matters to the shadow, since it falls to the right and below.
        fillBoxShadow (g, glow, a, holdRight);
        g.setColour (selColour.withMultipliedAlpha (0.3f * a));
        fillRoundedRectangleWithinItsBounds (g, glow, 4.0f);
        // A gradient design survives selection; other notes turn to the flat selection colour.
        if (! setNoteGradientFill (g, note, body, a))
            g.setColour (selColour.withMultipliedAlpha (a));
    }
    else
    {
        fillBoxShadow (g, body, a, false);
        setBodyFill (body);
    }
    // Uses the fill left by whichever branch ran, so no colour may be set between them and this
    // call.
    fillRoundedRectangleWithinItsBounds (g, body, 3.0f);
    if (! linkTint.isTransparent())
    {
        // The tint is a translucent second coat over the finished fill, letting the note's own
        // colours show through. The shading comes later and stays untinted.
        g.setColour (linkTint.withMultipliedAlpha (0.28f * a));
        fillRoundedRectangleWithinItsBounds (g, body, 3.0f);
    }

    drawNoteBodyShading (g, body, a);
    drawNoteDecorations (g, note, selected, x, y, w);
}

void PianoRollEditor::fillNoteShape (juce::Graphics& g, const juce::Path& path, const NoteData& note, bool selected,
                                     float a, const std::function<void()>& setBodyFill)
{
    g.setColour (juce::Colours::black.withAlpha (0.22f * a));
    // Unlike the box shadow, this one is not clipped away from the shape, so it also lies beneath
    // a translucent body.
    fillPathWithinItsBounds (g, path, juce::AffineTransform::translation (2.5f, 2.5f));
    if (selected)
    {
        const auto selColour = getNoteSelectionColour (note);
        g.setColour (selColour.withMultipliedAlpha (0.2f * a));
        fillPathWithinItsBounds (g, path);
        if (note.exprCol != 0)
            setBodyFill();  // the gradient design over the caller's area
        else
            g.setColour (selColour.withMultipliedAlpha (a));
    }
    else
    {
        setBodyFill();
    }
    fillPathWithinItsBounds (g, path);
    if (! linkTint.isTransparent())
    {
        g.setColour (linkTint.withMultipliedAlpha (0.28f * a));
        fillPathWithinItsBounds (g, path);
    }
}

void PianoRollEditor::drawNoteBodyShading (juce::Graphics& g, juce::Rectangle<float> body, float a)
{
    const float w = body.getWidth(), h = body.getHeight();
    // The radius shrinks with small bodies so that opposite corners never overlap. A body 4 pixels
    // high and 20 wide gets a radius of 2.
    const float r = std::min ({ 3.0f, h * 0.5f, w * 0.5f });
    if (! (r >= 0.75f) || ! (w > 2.0f))
        return;

    const auto& settings = AppSettings::getInstance();
    const bool light = getTheme().isLightSkin();
    const int mode = std::clamp (settings.noteShading, 0, 3);

    if (mode == 2)
    {
        juce::Path ring;
        ring.addRoundedRectangle (body, r);
        const float inset = std::max (0.5f, r - 1.0f);
        ring.addRoundedRectangle (body.reduced (inset), std::max (0.0f, r - inset));
        // Even-odd filling leaves the inner rounded box open; with non-zero winding the two
        // outlines, running the same way, would fill it solid.
        ring.setUsingNonZeroWinding (false);
        g.setColour (juce::Colours::black.withAlpha (a * (light ? 0.12f : 0.28f)));
        fillPathWithinItsBounds (g, ring);
    }
    else if (w > 4.0f)
    {
        float top = body.getY() + r, bottom = body.getBottom() - r;
        if (bottom - top < 2.0f)
        {
            // When the corners leave under 2 pixels of straight side, the lines run on into them
            // as far as the arc allows at the middle of a one-pixel column. For a radius of 3 that
            // is sqrt(9 - 6.25), about 1.66 pixels at each end.
            const float e = std::sqrt (std::max (0.0f, r * r - (r - 0.5f) * (r - 0.5f)));
            top -= e;
            bottom += e;
        }
        if (bottom > top)
        {
            g.setColour (juce::Colours::black.withAlpha (a * (light ? 0.14f : 0.34f)));
            g.fillRect (body.getX(), top, 1.0f, bottom - top);
            g.fillRect (body.getRight() - 1.0f, top, 1.0f, bottom - top);
        }
    }

    const float d = settings.noteShadingDepth;
    // A depth near zero, or NaN, leaves out the strips but keeps the ring or side lines drawn
    // above.
    if (! (d >= 0.01f))
        return;

    const float s = std::max (1.5f, getRowHeight() * noteWidthFactor);
    const float straight = h - 2.0f * r;
    juce::Path outline;
    outline.addRoundedRectangle (body, r);

    // A strip along the top or bottom inner edge, inside the rounded body.
    const auto strip = [&] (bool top, float height) -> juce::Rectangle<float> {
        // With almost no straight side the body is a pill: the strip is shortened by the radius at
        // both ends and takes at most 34% of the height. Otherwise it spans the full width and is
        // no taller than the straight part. A body 16 high with radius 3 allows up to 10 pixels.
        if (straight < 0.5f)
        {
            const float hh = std::min (0.34f * h, height);
            const auto inset = body.reduced (r, 0.0f);
            if (hh < 0.3f || inset.getWidth() < 1.0f)
                return {};
            return top ? inset.withHeight (hh) : inset.withTrimmedTop (h - hh);
        }
        const float hh = std::min (height, straight);
        return top ? body.withHeight (hh) : body.withTrimmedTop (h - hh);
    };

    // The strips are clipped to the rounded body; the box clip first keeps the path clip small.
    juce::Graphics::ScopedSaveState save (g);
    if (! g.reduceClipRegion (body.getSmallestIntegerContainer()))
        return;
    // This clip stays in force for the fills below and cuts their square ends to the rounded
    // corners.
    g.reduceClipRegion (outline);
    const auto fill = [&] (juce::Rectangle<float> area, juce::Colour c) {
        if (! area.isEmpty())
        {
            g.setColour (c);
            g.fillRect (area);
        }
    };

    if (mode == 1 || mode == 2)
    {
        fill (strip (true, 0.42f * s * d), juce::Colours::white.withAlpha (0.2f * a));
        fill (strip (false, 0.3f * s * d), juce::Colours::black.withAlpha (a * (light ? 0.14f : 0.22f)));
        fill (body.withHeight (1.0f), juce::Colours::white.withAlpha (0.1f * a));
        fill (body.withTrimmedTop (h - 1.0f), juce::Colours::white.withAlpha (0.1f * a));
    }
    else if (mode == 3)
    {
        const auto topStrip = strip (true, 0.6f * s * d);
        if (! topStrip.isEmpty())
        {
            // The fade ends one radius beyond the strip, so the strip still has some white at its
            // inner edge. With a strip of 2.4 and a radius of 3, about 0.13 of the initial 0.24
            // remains there.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.24f * a), 0.0f, body.getY(),
                                                     juce::Colours::white.withAlpha (0.0f), 0.0f,
                                                     body.getY() + topStrip.getHeight() + r, false));
            g.fillRect (topStrip);
        }
        const auto bottomStrip = strip (false, 0.45f * s * d);
        if (! bottomStrip.isEmpty())
        {
            const auto dark = juce::Colours::black.withAlpha (a * (light ? 0.16f : 0.26f));
            // Runs upward from the bottom edge. Fading to the same dark colour at zero alpha
            // changes only the strength.
            g.setGradientFill (juce::ColourGradient (dark, 0.0f, body.getBottom(), dark.withAlpha (0.0f), 0.0f,
                                                     body.getBottom() - bottomStrip.getHeight() - r, false));
            g.fillRect (bottomStrip);
        }
    }
    else
    {
        // Below a depth of 1 the strips keep their least thickness and only fade; above it the
        // alpha stops growing and they thicken. Depth 0.5 asks for a 1-pixel top strip at half
        // strength, depth 2 for 2 pixels at full strength.
        const float m = std::min (1.0f, d);
        fill (strip (true, std::max (1.0f, d)), juce::Colours::white.withAlpha (0.3f * a * m));
        fill (strip (false, 1.5f * std::max (1.0f, d)), juce::Colours::black.withAlpha (a * (light ? 0.16f : 0.28f) * m));
    }
}

} // namespace tq
