/*
 * Draws the header's buttons and turns their mouse events into callbacks; what a click does is
 * left to whoever fills the callback. A paint first fills the panel, then draws an icon or label
 * on top, with the icons sized from the shorter side of the button. Buttons that colour their own
 * outline stroke the path that fillHeaderPanel returns, the others leave it to drawHeaderPanel.
 * The file, settings and fullscreen buttons act on the press, while undo, redo, the synth tab and
 * the navigation buttons wait for a release inside their bounds.
 */
#include "editor/header/HeaderButtons.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

const juce::Colour kIconColour (0xFFD0D8E0);
const juce::Colour kIconHoverColour (0xFFE0E8F0);

// The smaller of the inner width and height, which the icons scale with.
float innerSide (float w, float h)
{
    // One pixel is taken off each side, so a 41 by 29 button gives 28; a side below 1 gives 0,
    // never a negative scale.
    return juce::jmin (juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Font font, juce::Colour colour)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, area, juce::Justification::centred, true);
}

// The minor arc of the radius from a to b, bulging away from the centre when outward.
void appendArc (juce::Path& p, juce::Point<float> a, juce::Point<float> b, float r, bool outward, juce::Point<float> centre)
{
    // The half chord and the radius give the centre's distance from the chord by Pythagoras. For
    // the gear's first edge, half is about 2.33 and r is 2.34, so offset is about 0.22. A chord
    // longer than the diameter has no such circle; the root is then held at 0.
    const auto mid = (a + b) * 0.5f;
    const auto chord = b - a;
    const float half = chord.getDistanceFromOrigin() * 0.5f;
    const float offset = std::sqrt (juce::jmax (0.0f, r * r - half * half));
    juce::Point<float> normal (-chord.y, chord.x);
    // The floor on the length avoids a division by zero when a and b coincide.
    normal /= juce::jmax (1.0e-6f, normal.getDistanceFromOrigin());
    // The arc's centre lies on the other side of the chord from its bulge.
    const bool normalOutward = normal.getDotProduct (mid - centre) > 0.0f;
    const auto c = mid + normal * (normalOutward == outward ? -offset : offset);
    // JUCE measures arc angles clockwise from twelve o'clock with y pointing down, hence x first
    // and y negated.
    const auto angleOf = [c] (juce::Point<float> q) { return std::atan2 (q.x - c.x, -(q.y - c.y)); };
    const float a0 = angleOf (a);
    float a1 = angleOf (b);
    // atan2 jumps at half a turn, so a1 is shifted by whole turns until the sweep is at most pi:
    // 3.0 to -3.0 becomes 3.0 to about 3.28, the short way round.
    while (a1 - a0 > juce::MathConstants<float>::pi)
        a1 -= juce::MathConstants<float>::twoPi;
    while (a0 - a1 > juce::MathConstants<float>::pi)
        a1 += juce::MathConstants<float>::twoPi;
    p.addCentredArc (c.x, c.y, r, r, 0.0f, a0, a1, false);
}

} // namespace

// Moves the 24-unit grid's centre (12, 12) to the origin, scales, then moves it to the button's
// centre; scaling before the first move would push the icon off centre. With w and h 30 and unit
// 0.5, (24, 12) lands on (21, 15).
juce::AffineTransform gridToButton (float w, float h, float unit)
{
    return juce::AffineTransform::translation (-12.0f, -12.0f)
        .scaled (unit)
        .translated ((w - 1.0f) / 2.0f + 0.5f, (h - 1.0f) / 2.0f + 0.5f);
}

juce::Path makeUndoArrowPath (bool redo)
{
    juce::Path p;
    // Two open lines, the head and the hooked shaft, meant for stroking. The redo points mirror
    // these by taking x to 24 - x, so 9 becomes 15 and 14.5 becomes 9.5; a change to one branch
    // needs the same in the other.
    if (! redo)
    {
        p.startNewSubPath (9.0f, 14.0f);
        p.lineTo (4.0f, 9.0f);
        p.lineTo (9.0f, 4.0f);
        p.startNewSubPath (4.0f, 9.0f);
        p.lineTo (14.5f, 9.0f);
        p.cubicTo (17.5f, 9.0f, 20.0f, 11.5f, 20.0f, 14.5f);
        p.cubicTo (20.0f, 17.5f, 17.5f, 20.0f, 14.5f, 20.0f);
        p.lineTo (11.0f, 20.0f);
    }
    else
    {
        p.startNewSubPath (15.0f, 14.0f);
        p.lineTo (20.0f, 9.0f);
        p.lineTo (15.0f, 4.0f);
        p.startNewSubPath (20.0f, 9.0f);
        p.lineTo (9.5f, 9.0f);
        p.cubicTo (6.5f, 9.0f, 4.0f, 11.5f, 4.0f, 14.5f);
        p.cubicTo (4.0f, 17.5f, 6.5f, 20.0f, 9.5f, 20.0f);
        p.lineTo (13.0f, 20.0f);
    }
    return p;
}

juce::Path makeGearPath()
{
    static const juce::Point<float> points[] = { { 9.671f, 4.136f }, { 14.33f, 4.136f },   { 17.649f, 6.051f },
                                                 { 19.979f, 10.084f }, { 19.979f, 13.915f }, { 17.649f, 17.948f },
                                                 { 14.33f, 19.863f },  { 9.671f, 19.863f },  { 6.351f, 17.948f },
                                                 { 4.021f, 13.915f },  { 4.021f, 10.084f },  { 6.35f, 6.051f } };
    const juce::Point<float> centre (12.0f, 12.0f);
    juce::Path p;
    p.startNewSubPath (points[0]);
    // Even edges bulge outward as the six teeth and odd ones inward as the gaps; the modulo joins
    // the last point to the first.
    for (int i = 0; i < 12; ++i)
        appendArc (p, points[i], points[(i + 1) % 12], 2.34f, i % 2 == 0, centre);
    p.closeSubPath();
    p.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
    return p;
}

// ---- file ------------------------------------------------------------------------------------

FileButton::FileButton()
{
    setTooltip ("File menu");
}

void FileButton::paint (juce::Graphics& g)
{
    drawHeaderPanel (g, static_cast<float> (getWidth()), static_cast<float> (getHeight()), isHovered());
    drawLabel (g, label, getLocalBounds(), makeJuraBoldFont (13.0f), kIconColour);
}

void FileButton::mouseDown (const juce::MouseEvent&)
{
    requestRepaint();
    callIfSet (onClick);
}

// ---- undo / redo -----------------------------------------------------------------------------

void UndoRedoButton::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const bool hovered = isHovered() && enabled;
    const auto outline = fillHeaderPanel (g, w, h, hovered);
    auto muted = headerMutedColour();
    if (! enabled)
        muted = muted.withAlpha (static_cast<juce::uint8> (128));
    g.setColour (muted);
    g.strokePath (outline, juce::PathStrokeType (0.8f));

    const float u = innerSide (w, h) * 0.62f / 24.0f;
    g.setColour (hovered ? juce::Colours::white : (enabled ? kIconColour : juce::Colour (0xFF5B6577)));
    // The transform moves the path's points before the stroke is made and does not widen the line,
    // so the thickness is scaled by u here.
    g.strokePath (makeUndoArrowPath (isRedo),
                  juce::PathStrokeType (2.0f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  gridToButton (w, h, u));
}

void UndoRedoButton::mouseUp (const juce::MouseEvent& e)
{
    requestRepaint();
    if (enabled && isInside (e))
        callIfSet (onClick);
}

// ---- synth tab -------------------------------------------------------------------------------

SynthTabButton::SynthTabButton()
{
    setTooltip ("Switch between Piano Roll and Synth view");
}

void SynthTabButton::setLabel (const juce::String& text)
{
    label = text;
    requestRepaint();
}

void SynthTabButton::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto accent = getTheme().getAccentColour();
    const auto outline = fillHeaderPanel (g, w, h, isHovered());
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xB2)));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
    // The label, two spaces and a small down triangle (the embedded face has no glyph for it).
    const auto font = makeJuraBoldFont (15.0f);
    const auto area = getLocalBounds().reduced (6, 0).toFloat();
    const float mark = font.getHeight() * 0.36f;
    const auto text = label + "  ";
    // The text gives way first: it is cut to leave room for the triangle, and left then centres
    // both as one group. In a 100 wide button the area is 88; with text 60 and mark 5, left is
    // 17.5 and the triangle starts at 77.5.
    const float textWidth = juce::jmin (font.getStringWidthFloat (text), juce::jmax (0.0f, area.getWidth() - mark));
    const float left = area.getX() + juce::jmax (0.0f, (area.getWidth() - textWidth - mark) / 2.0f);
    g.setFont (font);
    g.setColour (accent);
    g.drawText (text, juce::Rectangle<float> (left, area.getY(), textWidth, area.getHeight()), juce::Justification::centredLeft, true);
    juce::Path triangle;
    const float tx = left + textWidth, ty = area.getCentreY() - mark * 0.3f;
    triangle.addTriangle (tx, ty, tx + mark, ty, tx + mark * 0.5f, ty + mark * 0.6f);
    g.fillPath (triangle);
}

void SynthTabButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        callIfSet (onRightClick);
    requestRepaint();
}

void SynthTabButton::mouseUp (const juce::MouseEvent& e)
{
    requestRepaint();
    // The modifier test is repeated so that the release of a right click, already answered on the
    // press, does not run onClick as well.
    if (! e.mods.isPopupMenu() && isInside (e))
        callIfSet (onClick);
}

// ---- settings --------------------------------------------------------------------------------

SettingsButton::SettingsButton()
{
    setTooltip ("Preferences");
}

void SettingsButton::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const bool hovered = isHovered();
    drawHeaderPanel (g, w, h, hovered);
    const float u = innerSide (w, h) * 0.58f / 24.0f;
    g.setColour (hovered ? kIconHoverColour : kIconColour);
    g.strokePath (makeGearPath(), juce::PathStrokeType (1.5f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  gridToButton (w, h, u));
}

void SettingsButton::mouseDown (const juce::MouseEvent&)
{
    requestRepaint();
    callIfSet (onClick);
}

// ---- fullscreen ------------------------------------------------------------------------------

FullscreenButton::FullscreenButton()
{
    setTooltip ("Fullscreen (F11)");
}

void FullscreenButton::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const bool hovered = isHovered();
    drawHeaderPanel (g, w, h, hovered);
    const float side = innerSide (w, h) * 0.54f;
    const auto icon = juce::Rectangle<float> (side, side).withCentre ({ w * 0.5f, h * 0.5f });
    drawIconPath (g,
                  queryFullscreen() ? "M14 10 21 3 M20 10 14 10 14 4 M3 21 10 14 M4 14 10 14 10 20"
                                    : "M15 15 21 21 M15 9 21 3 M21 16v5h-5 M21 8V3h-5 M3 16v5h5 M3 21 9 15 M3 8V3h5 M9 9 3 3",
                  icon, hovered ? kIconHoverColour : kIconColour, 2.0f);
}

void FullscreenButton::mouseEnter (const juce::MouseEvent&)
{
    // Fullscreen may have changed since the pointer was last here, so the text is chosen anew as
    // it arrives.
    setTooltip (queryFullscreen() ? "Exit fullscreen (F11)" : "Fullscreen (F11)");
    requestRepaint();
}

void FullscreenButton::mouseDown (const juce::MouseEvent&)
{
    callIfSet (onClick);
}

// ---- mixer / playlist ------------------------------------------------------------------------

void NavButton::mouseUp (const juce::MouseEvent& e)
{
    if (isInside (e))
        callIfSet (onClick);
}

// Draws the shared panel and returns the icon colour, so that both navigation buttons show their
// state alike; the active colour wins over the hover white.
juce::Colour NavButton::paintNavPanel (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const bool hovered = isHovered(), active = queryActive();
    const auto play = getTheme().getPlayColour();
    const auto outline = fillHeaderPanel (g, w, h, hovered);
    if (active)
    {
        g.setColour (play.withAlpha (static_cast<juce::uint8> (0xCC)));
        g.strokePath (outline, juce::PathStrokeType (1.2f));
    }
    else
    {
        g.setColour (headerMutedColour());
        g.strokePath (outline, juce::PathStrokeType (0.8f));
    }
    return active ? play : (hovered ? juce::Colours::white : juce::Colour (0xFFB4B4B4));
}

void MixerNavButton::paint (juce::Graphics& g)
{
    const auto colour = paintNavPanel (g);
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // Rounding to whole pixels keeps the thin tracks and caps sharp. A 29 by 29 button gives a 16,
    // cx 15 and d 8, so the tracks stand at x 7, 15 and 23.
    const float a = std::round (0.56f * innerSide (w, h));
    const float cx = std::round ((w - 1.0f) / 2.0f + 0.5f), cy = std::round ((h - 1.0f) / 2.0f + 0.5f);
    const float d = std::round (a / 2.0f);
    const float j = juce::jmax (1.0f, std::round (0.08f * a));
    const float capW = juce::jmax (3.0f, std::round (0.36f * a));
    const float capH = juce::jmax (2.0f, std::round (0.2f * a));
    const float capCentres[] = { cy + 0.24f * a, cy - 0.24f * a, cy + 0.06f * a };
    for (int i = 0; i < 3; ++i)
    {
        const float x = cx + static_cast<float> (i - 1) * d;
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x73)));
        g.fillRect (juce::Rectangle<float> (x - std::floor (j / 2.0f), cy - d, j, a));
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (std::round (x - capW / 2.0f), std::round (capCentres[i] - capH / 2.0f), capW, capH));
    }
}

void PlaylistNavButton::paint (juce::Graphics& g)
{
    const auto colour = paintNavPanel (g);
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float s = 0.62f * innerSide (w, h);
    const float x0 = (w - 1.0f) / 2.0f + 0.5f - s / 2.0f, cy = (h - 1.0f) / 2.0f + 0.5f;
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x73)));
    g.drawLine (x0, cy - 0.42f * s, x0 + s, cy - 0.42f * s, 1.2f);
    g.setColour (colour);
    // Fractions of s, from the icon's left edge and its vertical centre. The second bar ends at
    // 0.34 + 0.66 = 1.0, flush with the line above, and the lowest reaches 0.34 + 0.17 = 0.51
    // below the centre.
    const float tops[] = { -0.2f, 0.07f, 0.34f }, lefts[] = { 0.0f, 0.34f, 0.14f }, widths[] = { 0.62f, 0.66f, 0.44f };
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle (x0 + lefts[i] * s, cy + tops[i] * s, widths[i] * s, 0.17f * s, 1.4f);
}

} // namespace tq
