/*
 * Derives the shades the roll paints with from the current skin, draws a few small shapes and
 * keeps the resize cursors matched to the skin's accent. The colour getters keep no state: a theme
 * or skin goes in and a colour comes out, and in several of them a light skin picks darkening
 * where a dark one picks lightening. For a skin's note top, navigation bar and lane colours, 0
 * means "not set" and a fallback is used instead. The custom skin is the only part of the theme
 * written here. Cursors are made in two stages: images are redrawn when the accent changes, and
 * the cursor objects are rebuilt from them on the next request.
 */
#include "ui/RollColours.h"

#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

namespace tq
{

namespace
{
juce::Colour shadeBy (const Theme& theme, juce::Colour c, float f)
{
    return theme.isLightSkin() ? darkenBy (c, f) : lightenBy (c, f);
}

juce::Colour background (const Theme& theme) { return juce::Colour (theme.getCurrentSkin().background); }
juce::Colour grid (const Theme& theme) { return juce::Colour (theme.getCurrentSkin().grid); }
} // namespace

juce::Colour skinNoteColour (const Skin& skin)
{
    // The test is on the whole ARGB value, so a skin cannot ask for fully transparent black here:
    // that reads as unset and gives the lightened note colour.
    if (skin.noteTop != 0)
        return juce::Colour (skin.noteTop);
    return lightenBy (juce::Colour (skin.note), 0.8333333f);
}

juce::Colour skinNavBarColour (const Skin& skin)
{
    return juce::Colour (skin.navBar != 0 ? skin.navBar : 0xFF080D18);
}

// The fallback follows the skin's background, which is why setCustomColour stores the lane colour
// before it changes a background.
juce::Colour skinLaneBackground (const Skin& skin)
{
    return skin.laneBg != 0 ? juce::Colour (skin.laneBg) : skin.getShadedBackground();
}

juce::Colour getPanelShade (const Theme& t) { return shadeBy (t, background (t), 0.8474576f); }

juce::Colour getThemeShadeStrong (const Theme& t)
{
    return t.isLightSkin() ? darkenBy (background (t), 0.98039216f) : lightenBy (background (t), 0.9259259f);
}

juce::Colour getThemeShadeLight (const Theme& t)
{
    return t.isLightSkin() ? darkenBy (background (t), 0.9345794f) : lightenBy (background (t), 0.97087383f);
}

juce::Colour getThemeBackgroundShadeC (const Theme& t)
{
    if (t.isLightSkin())
        return darkenBy (background (t), 0.94786733f);
    const auto c = lightenBy (background (t), 0.9433963f);
    // The cap matters for vivid backgrounds: a saturation of 0.5 becomes 0.55, while 0.95 would
    // become 1.045 and is held at 1.
    return c.withSaturation (std::min (1.0f, c.getSaturation() * 1.1f));
}

// Darkens on both kinds of skin, unlike the shades above; only the factor depends on the skin.
juce::Colour getThemeShadeDark (const Theme& t)
{
    return darkenBy (background (t), t.isLightSkin() ? 0.9009009f : 0.98039216f);
}

juce::Colour getThemeLiftedBackground (const Theme& t) { return lightenBy (background (t), 0.89285713f); }

// Blends the colour towards white for a positive gridTone and towards black for a negative one, by
// the tone's size: 0.25 goes a quarter of the way to white. The white or black takes the colour's
// own alpha, so the blend does not change how transparent the colour is. Tones within 0.001 of
// zero leave the colour untouched.
juce::Colour applyLabelTint (const Theme& theme, juce::Colour c)
{
    const float tint = theme.gridTone;
    if (tint > 0.001f)
        return c.interpolatedWith (juce::Colours::white.withAlpha (c.getAlpha()), tint);
    if (tint < -0.001f)
        return c.interpolatedWith (juce::Colours::black.withAlpha (c.getAlpha()), -tint);
    return c;
}

juce::Colour getThemeGridColour (const Theme& t) { return applyLabelTint (t, grid (t)); }
juce::Colour getThemeGridLineColour (const Theme& t) { return applyLabelTint (t, shadeBy (t, grid (t), 0.6896551f)); }
juce::Colour getThemeGridTextColour (const Theme& t) { return applyLabelTint (t, shadeBy (t, grid (t), 0.5714286f)); }

// The tint comes last, after the skin's shading, as in the other grid colours, so one gridTone
// shifts them all together.
juce::Colour getThemeGridTextColourDim (const Theme& t)
{
    const auto c = t.isLightSkin() ? darkenBy (grid (t), 0.71428573f) : lightenBy (grid (t), 0.5263158f);
    return applyLabelTint (t, c);
}

juce::Colour getThemeNoteTint (const Theme& t)
{
    return lightenBy (juce::Colour (t.getCurrentSkin().note), 0.6666667f).withAlpha (0.95f);
}

// Overwrites the colours of the theme's custom skin with those of another skin. Unset colours are
// copied as 0, so they go on using their fallbacks in the copy.
void copySkinToCustom (Theme& theme, int index)
{
    const int custom = theme.getLastSkinIndex();
    // The custom skin is no valid source for itself, and an index beyond it is refused as well; in
    // both cases the theme stays as it was.
    if (index < 0 || index >= custom)
        return;
    const Skin& from = theme.skins[static_cast<size_t> (index)];
    Skin& to = theme.skins[static_cast<size_t> (custom)];
    to.background = from.background;
    to.header = from.header;
    to.accent = from.accent;
    to.accent2 = from.accent2;
    to.note = from.note;
    to.grid = from.grid;
    to.playhead = from.playhead;
    to.play = from.play;
    to.button = from.button;
    to.noteTop = from.noteTop;
    to.navBar = from.navBar;
    to.laneBg = from.laneBg;
    to.rulerBg = from.rulerBg;
    to.toolbarBg = from.toolbarBg;
    to.topBarBg = from.topBarBg;
}

void setCustomColour (Theme& theme, int slot, Argb colour)
{
    // The upper limit is the last index of the table below; the two must change together, or the
    // write at the end leaves the array.
    if (slot < 0 || slot > 14)
        return;
    Skin& s = theme.skins[static_cast<size_t> (theme.getLastSkinIndex())];
    // The position in this table is the meaning of the slot number, so callers depend on its
    // order: 0 is the background, 4 the note, 14 the top bar.
    Argb* const slots[] = { &s.background, &s.header,  &s.accent,  &s.accent2, &s.note,
                            &s.grid,       &s.playhead, &s.play,   &s.button,  &s.noteTop,
                            &s.navBar,     &s.laneBg,  &s.rulerBg, &s.toolbarBg, &s.topBarBg };
    // Changing the background keeps the lanes' colour where it was.
    if (slot == 0 && s.laneBg == 0)
        s.laneBg = s.getShadedBackground().getARGB();
    *slots[slot] = colour;
}

// The radius runs from the centre to each corner: with centre 10, 10 and r = 4 the corners are at
// 10, 6, then 14, 10, then 10, 14 and 6, 10. An outline alpha of 0 or less draws no outline.
void fillDiamondMarker (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour fill, float outlineAlpha,
                        float outlineWidth)
{
    juce::Path p;
    p.startNewSubPath (c.x, c.y - r);
    p.lineTo (c.x + r, c.y);
    p.lineTo (c.x, c.y + r);
    p.lineTo (c.x - r, c.y);
    p.closeSubPath();
    g.setColour (fill);
    g.fillPath (p);
    if (outlineAlpha > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (std::min (1.0f, outlineAlpha)));
        g.strokePath (p, juce::PathStrokeType (outlineWidth));
    }
}

void drawOptionallyDashedLine (juce::Graphics& g, juce::Line<float> line, juce::Colour colour, float thickness,
                               bool dashed, float dashUnit)
{
    g.setColour (colour);
    if (dashed)
    {
        // Drawn and skipped lengths alternate: a dashUnit of 2 gives dashes of 8 with gaps of 6.
        const float dashes[] = { 4.0f * dashUnit, 3.0f * dashUnit };
        g.drawDashedLine (line, dashes, 2, thickness);
    }
    else
    {
        g.drawLine (line, thickness);
    }
}

void drawBevelPanel (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    const auto b = path.getBounds();
    g.setGradientFill (juce::ColourGradient (lightenBy (colour, 0.952381f), b.getX(), b.getY(),
                                             darkenBy (colour, 0.7692308f), b.getX(), b.getBottom(), false));
    g.fillPath (path);
    {
        // The clip to the panel's shape keeps the square inner frame out of rounded corners. It
        // must end with this scope, or it would cut off the outer half of the edge stroked
        // afterwards.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (path);
        const auto inner = b.reduced (1.0f);
        g.setColour (juce::Colour (static_cast<juce::uint8> (255), 255, 255, static_cast<juce::uint8> (18)));
        g.drawRect (inner, 1.0f);
        g.setColour (juce::Colour (static_cast<juce::uint8> (255), 255, 255, static_cast<juce::uint8> (41)));
        // This strip lies over the frame's top line, so the top edge gets both whites and looks
        // brighter than the sides.
        g.fillRect (inner.withHeight (1.0f));
    }
    g.setColour (darkenBy (colour, 0.64516133f));
    g.strokePath (path, juce::PathStrokeType (0.8f));
}

// Draws a horizontal double arrow, with one half in the accent colour: the right half for side 1,
// the left for -1, neither for 0.
juce::Image drawResizeCursorImage (int side, juce::Colour accent)
{
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    juce::Graphics g (image);
    // The shape is laid out on a 24 by 24 grid and doubled to fill the 48 pixel image;
    // getThemedCursorImage passes the same factor of 2 to the cursor.
    g.addTransform (juce::AffineTransform::scale (2.0f));

    juce::Path arrow;
    const float pts[][2] = { { 1.2f, 12.0f },  { 6.4f, 7.4f },   { 6.4f, 11.1f },  { 17.6f, 11.1f },
                             { 17.6f, 7.4f },  { 22.8f, 12.0f }, { 17.6f, 16.6f }, { 17.6f, 12.9f },
                             { 6.4f, 12.9f },  { 6.4f, 16.6f } };
    arrow.startNewSubPath (pts[0][0], pts[0][1]);
    for (size_t i = 1; i < std::size (pts); ++i)
        arrow.lineTo (pts[i][0], pts[i][1]);
    arrow.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (217)));
    // The dark stroke goes under the fill, so only its outer half stays visible, as a rim that
    // sets the arrow off from light backgrounds.
    g.strokePath (arrow, juce::PathStrokeType (2.2f));
    g.setColour (juce::Colour (0xFFCBD5E1));
    g.fillPath (arrow);

    if (side != 0)
    {
        // The sign mirrors the half about the centre at 12: the tip is at 12 + 10.8 = 22.8 for
        // side 1 and at 12 - 10.8 = 1.2 for side -1, on the full arrow's own tips.
        const float d = static_cast<float> (side);
        juce::Path half;
        half.startNewSubPath (12.0f, 11.1f);
        half.lineTo (12.0f + d * 5.6f, 11.1f);
        half.lineTo (12.0f + d * 5.6f, 7.4f);
        half.lineTo (12.0f + d * 10.8f, 12.0f);
        half.lineTo (12.0f + d * 5.6f, 16.6f);
        half.lineTo (12.0f + d * 5.6f, 12.9f);
        half.lineTo (12.0f, 12.9f);
        half.closeSubPath();
        const float r = accent.getFloatRed(), gr = accent.getFloatGreen(), b = accent.getFloatBlue();
        // A weighted brightness decides whether the accent needs lightening to be seen. Pure blue
        // gives the root of 0.068, about 0.26, and is lightened; pure red gives about 0.49 and is
        // used as it is.
        const float perceived = std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b);
        g.setColour (perceived < 0.45f ? lightenBy (accent, 0.625f) : accent);
        g.fillPath (half);
    }
    return image;
}

// ---- roll members ---------------------------------------------------------------------------

juce::Colour PianoRollEditor::getDefaultNoteColour() const { return skinNoteColour (getTheme().getCurrentSkin()); }

juce::Colour PianoRollEditor::getThemeSelectionColour() const { return juce::Colour (getTheme().getCurrentSkin().note); }

// Redraws the three images when the accent differs from the one they were drawn with, or on the
// first call, when none is stored. Returns whether it redrew.
bool PianoRollEditor::ensureThemedCursorImages()
{
    const Argb accent = getTheme().getCurrentSkin().accent;
    if (themedCursorAccent.has_value() && *themedCursorAccent == accent)
        return false;
    themedCursorImages[0] = drawResizeCursorImage (0, juce::Colour (accent));
    themedCursorImages[1] = drawResizeCursorImage (1, juce::Colour (accent));
    themedCursorImages[2] = drawResizeCursorImage (-1, juce::Colour (accent));
    themedCursorAccent = accent;
    // The cursor objects still hold the old images; this flag makes getThemedCursorImage replace
    // them.
    themedCursorsStale = true;
    ++cursorBuildCount;
    return true;
}

juce::MouseCursor PianoRollEditor::getThemedCursorImage (bool rightEdge, bool withSide)
{
    // This must come before the flag is read, since a changed accent sets the flag here.
    ensureThemedCursorImages();
    if (themedCursorsStale)
    {
        for (size_t i = 0; i < themedCursors.size(); ++i)
            themedCursors[i] = juce::MouseCursor (themedCursorImages[i], 12, 12, 2.0f);
        themedCursorsStale = false;
    }
    if (! withSide)
        return themedCursors[0];
    // The right edge takes the image with its left half tinted, and the left edge the one with its
    // right half tinted.
    return rightEdge ? themedCursors[2] : themedCursors[1];
}

} // namespace tq
