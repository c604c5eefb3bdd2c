// The cursors painted at run time and the roll operations that rebuild them.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/tools/RollCursors.h"

#include <cmath>

namespace tq
{
namespace
{
const juce::Colour kCursorInk (0xff04140a);
const juce::Colour kCursorLight (0xffe2e8f0);

// An empty image `units` x 2 pixels square with a 2x transform on the context.
struct CursorCanvas
{
    explicit CursorCanvas (int units) : image (juce::Image::ARGB, units * 2, units * 2, true), g (image)
    {
        g.addTransform (juce::AffineTransform::scale (2.0f));
    }
    // Must stay declared before g, which is constructed on it.
    juce::Image image;
    juce::Graphics g;
};

// The hot spot is in units, not pixels. The copied juce::Image shares the canvas's pixels, so
// nothing is drawn twice.
RollImageCursor finish (CursorCanvas& canvas, int hotX, int hotY)
{
    RollImageCursor c;
    c.image = canvas.image;
    c.hotSpot = { hotX, hotY };
    return c;
}

juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    p.closeSubPath();
    return p;
}

const juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
} // namespace

// The triangle's sharp corner at (2.4, 21.6) is the writing point, which is why the hot spot is
// (2, 22). Only this triangle takes the note colour; the body has a fixed light fill.
RollImageCursor makePencilCursor (juce::Colour tip)
{
    CursorCanvas c (24);
    const auto point = polygon ({ { 2.4f, 21.6f }, { 3.41f, 14.51f }, { 9.49f, 20.59f } });
    c.g.setColour (tip);
    c.g.fillPath (point);
    c.g.setColour (kCursorInk);
    c.g.strokePath (point, juce::PathStrokeType (0.9f));
    const auto body = polygon ({ { 4.41f, 13.01f }, { 13.52f, 3.9f }, { 19.6f, 9.98f }, { 10.49f, 19.09f } });
    c.g.setColour (kCursorLight);
    c.g.fillPath (body);
    c.g.setColour (kCursorInk);
    c.g.strokePath (body, juce::PathStrokeType (0.9f));
    return finish (c, 2, 22);
}

// Flood fill with its own stack instead of recursion. There are three outcomes: an empty list when
// there is no image or the seed pixel is opaque, the single marker (-1, -1) for a leak, or the
// pixels found, in the coordinates of `base`.
std::vector<juce::Point<int>> findBrushInterior (const juce::Image& base)
{
    const int w = base.getWidth(), h = base.getHeight();
    if (w <= 0 || h <= 0)
        return {};
    const juce::Image::BitmapData pixels (base, juce::Image::BitmapData::readOnly);
    const auto clear = [&pixels] (int x, int y) { return pixels.getPixelColour (x, y).getAlpha() < 128; };

    // A 48 x 48 image gives the seed (20, 16), the same spot as the brush's hot spot (10, 8) in 24
    // units.
    const juce::Point<int> seed (juce::roundToInt (w * 10.0 / 24.0), juce::roundToInt (h * 8.0 / 24.0));
    if (seed.x >= w || seed.y >= h || ! clear (seed.x, seed.y))
        return {};

    // For 48 x 48 pixels the limit is 576, so the 577th collected pixel turns the result into the
    // leak marker.
    const size_t limit = static_cast<size_t> (w) * static_cast<size_t> (h) / 4;
    std::vector<bool> visited (static_cast<size_t> (w) * static_cast<size_t> (h), false);
    std::vector<juce::Point<int>> interior, stack { seed };
    visited[static_cast<size_t> (seed.y * w + seed.x)] = true;
    while (! stack.empty())
    {
        const auto p = stack.back();
        stack.pop_back();
        interior.push_back (p);
        if (interior.size() > limit)
            return { { -1, -1 } };
        for (auto d : { juce::Point<int> (1, 0), juce::Point<int> (-1, 0), juce::Point<int> (0, 1), juce::Point<int> (0, -1) })
        {
            const auto n = p + d;
            if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h)
                continue;
            const auto index = static_cast<size_t> (n.y * w + n.x);
            if (visited[index] || ! clear (n.x, n.y))
                continue;
            // Marked when pushed, not when popped, so a pixel reached from several neighbours
            // enters the stack only once.
            visited[index] = true;
            stack.push_back (n);
        }
    }
    return interior;
}

// True only for a list of real pixels: an empty list fails, and so does the leak marker with its
// negative x. makeBrushCursor then leaves the artwork untinted.
bool isBrushInteriorUsable (const std::vector<juce::Point<int>>& interior)
{
    return ! interior.empty() && interior.front().x >= 0;
}

RollImageCursor makeBrushCursor (const juce::Image& base, const std::vector<juce::Point<int>>& interior, juce::Colour fill)
{
    RollImageCursor c;
    c.hotSpot = { 10, 8 };
    // Without artwork the result has a hot spot but no image.
    if (! base.isValid() || base.getWidth() <= 0 || base.getHeight() <= 0)
        return c;
    // Painted into a new image because juce::Image copies share their pixels; tinting `base`
    // itself would change the artwork that later colours start from.
    juce::Image tinted (juce::Image::ARGB, base.getWidth(), base.getHeight(), true);
    {
        // The inner scope ends the graphics context before single pixels are written.
        juce::Graphics g (tinted);
        g.drawImageAt (base, 0, 0);
    }
    if (isBrushInteriorUsable (interior))
    {
        // setPixelAt replaces a pixel instead of blending, so full alpha makes the head solid
        // whatever alpha the colour came with.
        const auto solid = fill.withAlpha (static_cast<juce::uint8> (255));
        for (auto p : interior)
            tinted.setPixelAt (p.x, p.y, solid);
    }
    // Rescaled last, since the interior's coordinates only fit the base image's own size.
    c.image = tinted.rescaled (48, 48, juce::Graphics::highResamplingQuality);
    return c;
}

// The bars sit at 2 and 22 and the box spans 6 to 18 between them, so the shape is symmetric about
// (12, 12), the hot spot makePathCursor gives it.
juce::Path makeResizeCursorPath (bool horizontal)
{
    juce::Path p;
    const auto bar = [&p, horizontal] (float at)
    {
        p.startNewSubPath (horizontal ? juce::Point<float> (at, 3.0f) : juce::Point<float> (3.0f, at));
        p.lineTo (horizontal ? juce::Point<float> (at, 21.0f) : juce::Point<float> (21.0f, at));
    };
    bar (2.0f);
    bar (22.0f);
    p.addRoundedRectangle (horizontal ? juce::Rectangle<float> (6.0f, 3.0f, 12.0f, 18.0f)
                                      : juce::Rectangle<float> (3.0f, 6.0f, 18.0f, 12.0f),
                           2.0f);
    return p;
}

RollImageCursor makePathCursor (const juce::Path& path24)
{
    CursorCanvas c (24);
    // Fitted like an icon: the 24-unit box scaled to the 22-unit square and centred in it.
    const float scale = 22.0f / 24.0f;
    auto fitted = path24;
    // Maps 0 to 1, 24 to 23 and 12 to 12, so the centre stays under the hot spot. The transform
    // changes only the path, which is why the stroke widths below are scaled separately.
    fitted.applyTransform (juce::AffineTransform::scale (scale).translated (1.0f, 1.0f));
    c.g.setColour (kCursorInk);
    // The dark line is 3.3 units wide and the light one over it 1.65, which leaves a rim of about
    // 0.8 on each side.
    c.g.strokePath (fitted, roundStroke (3.6f * scale));
    c.g.setColour (kCursorLight);
    c.g.strokePath (fitted, roundStroke (1.8f * scale));
    return finish (c, 12, 12);
}

// The hot spot (3, 2) is the arrow's first corner. The badge sits to the lower right, clear of
// that tip, and needs the larger 32-unit canvas.
RollImageCursor makeArrowBadgeCursor (juce::Colour fill, juce::Colour outline, bool ghost)
{
    CursorCanvas c (32);
    auto& g = c.g;
    const auto arrow = polygon ({ { 3.0f, 2.0f }, { 3.0f, 17.0f }, { 7.4f, 12.8f }, { 13.6f, 12.6f } });
    g.setColour (fill);
    g.fillPath (arrow);
    g.setColour (outline);
    g.strokePath (arrow, juce::PathStrokeType (1.1f));

    if (ghost)
    {
        juce::Path body;
        body.startNewSubPath (16.0f, 27.0f);
        body.lineTo (16.0f, 20.0f);
        // JUCE measures arc angles clockwise from the top, so this runs from the left over the top
        // to the right, (16, 20) to (27, 20). The final false continues the current outline
        // instead of starting a new one.
        body.addCentredArc (21.5f, 20.0f, 5.5f, 5.5f, 0.0f, -juce::MathConstants<float>::halfPi,
                            juce::MathConstants<float>::halfPi, false);
        body.lineTo (27.0f, 27.0f);
        for (auto pt : { juce::Point<float> (24.7f, 25.0f), { 22.6f, 27.0f }, { 20.4f, 25.0f }, { 18.3f, 27.0f } })
            body.lineTo (pt);
        body.closeSubPath();
        // The wide dark stroke goes first, so that after the 1.4 line is drawn over it 0.8 of it
        // still shows on each side.
        g.setColour (outline);
        g.strokePath (body, juce::PathStrokeType (3.0f));
        // The cast picks the overload that takes alpha as a byte: 89 of 255 is about 35 percent.
        g.setColour (fill.withAlpha (static_cast<juce::uint8> (89)));
        g.fillPath (body);
        g.setColour (fill);
        g.strokePath (body, juce::PathStrokeType (1.4f));
        g.fillEllipse (18.9f, 19.4f, 1.4f, 2.1f);
        g.fillEllipse (22.7f, 19.4f, 1.4f, 2.1f);
    }
    else
    {
        juce::Path sign;
        sign.addEllipse (15.0f, 15.0f, 12.0f, 12.0f);
        // The slash reaches 4.2 units each way from the ring's centre (21, 21), about 5.9 along
        // the diagonal, so it ends on the ring of radius 6.
        sign.startNewSubPath (16.8f, 25.2f);
        sign.lineTo (25.2f, 16.8f);
        g.setColour (outline);
        g.strokePath (sign, juce::PathStrokeType (3.4f));
        g.setColour (fill);
        g.strokePath (sign, juce::PathStrokeType (1.8f));
    }
    return finish (c, 3, 2);
}

// The accent shows only in the sound arcs, so the silent cursor looks the same for any accent.
RollImageCursor makeScrubCursor (juce::Colour accent, bool sounding)
{
    CursorCanvas c (24);
    auto& g = c.g;
    const auto speaker = polygon ({ { 2.0f, 8.5f }, { 5.5f, 8.5f }, { 11.0f, 4.0f }, { 11.0f, 20.0f }, { 5.5f, 15.5f }, { 2.0f, 15.5f } });
    g.setColour (kCursorInk);
    // Stroked before the fill, which covers the inner half and leaves a rim of 1.3 units outside
    // the shape.
    g.strokePath (speaker, juce::PathStrokeType (2.6f));
    g.setColour (juce::Colour (sounding ? 0xfff1f5f9u : 0xff94a3b8u));
    g.fillPath (speaker);
    if (sounding)
    {
        juce::Path waves;
        // Both arcs are centred on about 1.57 radians, a quarter turn clockwise from the top, so
        // they open to the right of the speaker. Passing true starts each arc as its own sub-path;
        // otherwise a line would join them.
        waves.addCentredArc (11.5f, 12.0f, 5.0f, 5.0f, 0.0f, 0.5f, 2.64f, true);
        waves.addCentredArc (11.5f, 12.0f, 9.0f, 9.0f, 0.0f, 0.55f, 2.59f, true);
        g.setColour (kCursorInk);
        g.strokePath (waves, roundStroke (3.6f));
        g.setColour (accent);
        g.strokePath (waves, roundStroke (1.9f));
    }
    return finish (c, 3, 12);
}

// ---- the roll's cursor operations ------------------------------------------------------------

void PianoRollEditor::rebuildPencilCursor()
{
    const auto colour = getDefaultNoteColour();
    cursors.pencil = makePencilCursor (colour);
    // Remembered so that the tint step set up in initToolChrome can tell when the default note
    // colour has changed.
    cursors.pencilColour = colour.getARGB();
    // The system cursor is made on first use: only a shown roll puts it up.
    if (isShowing() && (tool == kToolPencil || tool == kToolCamera))
        setMouseCursor (cursors.pencil.get());
}

juce::Colour PianoRollEditor::getNoteColour (int noteNumber) const
{
    // An entry may exist for a note without setting a colour, so finding one is not enough.
    const auto it = customNoteSettings.find (noteNumber);
    if (it != customNoteSettings.end() && it->second.hasColour)
        return juce::Colour (it->second.colour);
    return getDefaultNoteColour();
}

void PianoRollEditor::setBrushCursorColour (Argb colour)
{
    // Stored before the artwork check, so without artwork updateBrushCursorForY does not come back
    // here for the same colour.
    cursors.brushFill = colour;
    const auto& base = cursors.brushBase;
    if (! base.isValid() || base.getWidth() <= 0 || base.getHeight() <= 0)
        return;
    // The interior depends only on the artwork, so a new colour reuses it. A leak marker is kept
    // as well, being a non-empty list.
    if (cursors.brushInterior.empty())
        cursors.brushInterior = findBrushInterior (base);
    cursors.brush = makeBrushCursor (base, cursors.brushInterior, juce::Colour (colour));
}

void PianoRollEditor::updateBrushCursorForY (float y)
{
    // Called with a y position, this rebuilds the brush only when the row's colour differs from
    // the current fill, because each rebuild copies, tints and rescales the image. It does not put
    // the cursor up itself.
    const auto colour = getNoteColour (yToNoteNumber (y)).getARGB();
    if (colour != cursors.brushFill)
        setBrushCursorColour (colour);
}

void PianoRollEditor::buildResizeCursors()
{
    cursors.resizeHorizontal = makePathCursor (makeResizeCursorPath (true));
    cursors.resizeVertical = makePathCursor (makeResizeCursorPath (false));
}

void PianoRollEditor::setResizeCursor (bool horizontal)
{
    if (isShowing())
        setMouseCursor ((horizontal ? cursors.resizeHorizontal : cursors.resizeVertical).get());
    cursors.resizeMouse = clock->pointerPosition (*this);
    // Holds for 450 ms. Zero means no hold, so a sum that wraps round to 0 (a counter of
    // 4294966846) is stored as 1.
    cursors.resizeHoldUntil = std::max<juce::uint32> (1, clock->millisecondCounter() + 450);
    // A timer that already runs keeps its own interval.
    if (! isTimerRunning())
        startTimer (33);
}

void PianoRollEditor::buildArrowBadgeCursors()
{
    // Fixed colours, so unlike the pencil and scrub cursors these need no rebuild when the theme
    // or note colour changes.
    const juce::Colour fill (0xffff7a1a), outline (0xff0b0e14);
    cursors.ghost = makeArrowBadgeCursor (fill, outline, true);
    cursors.noEntry = makeArrowBadgeCursor (fill, outline, false);
}

// Builds both cursors together, so switching between sounding and silent costs nothing. The
// reference is to a member whose content is replaced when the accent changes.
const RollImageCursor& PianoRollEditor::getScrubCursor (bool sounding)
{
    const Argb accent = getTheme().getCurrentSkin().accent;
    // The flag is needed because scrubAccent starts at 0, a value that could not be told apart
    // from a real accent of 0.
    if (! cursors.scrubBuilt || accent != cursors.scrubAccent)
    {
        cursors.scrubSounding = makeScrubCursor (juce::Colour (accent), true);
        cursors.scrubSilent = makeScrubCursor (juce::Colour (accent), false);
        cursors.scrubAccent = accent;
        cursors.scrubBuilt = true;
    }
    return sounding ? cursors.scrubSounding : cursors.scrubSilent;
}

void PianoRollEditor::initToolChrome()
{
    rebuildPencilCursor();
    // Has to come before setBrushCursorColour, which makes no cursor without artwork.
    cursors.brushBase = toolArt.brushCursorImage;
    // Note 60 only supplies a first colour; updateBrushCursorForY replaces it with that of the row
    // at the y it is given.
    setBrushCursorColour (getNoteColour (60).getARGB());
    buildResizeCursors();
    buildArrowBadgeCursors();
    // Called for its side effect of building both speaker cursors; the result is dropped.
    getScrubCursor (false);
    // The hook compares colours at each call, so the code that changes the default note colour
    // need not know about the cursor. It captures this, as the paint slots below do, so none of
    // them may be run after the roll is gone.
    timerHooks.cursorTintStep = [this]
    {
        if (getDefaultNoteColour().getARGB() != cursors.pencilColour)
            rebuildPencilCursor();
    };

    paintSlots.fill (PaintSlot::toolIcons, [this] (juce::Graphics& g) { drawToolIcons (g); });
    paintSlots.fill (PaintSlot::quickActionBar, [this] (juce::Graphics& g) { drawQuickActionBar (g); });
    paintSlots.fill (PaintSlot::modePills, [this] (juce::Graphics& g) { drawModePills (g); });
    paintSlots.fill (PaintSlot::playbackCursor, [this] (juce::Graphics& g) { drawPlaybackCursor (g); });
}

} // namespace tq
