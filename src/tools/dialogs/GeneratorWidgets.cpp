/*
 * Paints the shared panel widgets and turns mouse releases into callbacks. Owners set public
 * fields such as lit, selected, glyph and the callbacks; each paint call reads them afresh,
 * together with hover or drag state. The named setters also ask for a repaint, whereas a direct
 * write to a field shows only at the next one. The two buttons and the menu row act on mouse-up,
 * after comparing the release point with their own bounds. The small colour helpers at the top
 * supply the shading for the buttons and the slider thumb.
 */
#include "tools/dialogs/GeneratorWidgets.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"

#include <algorithm>

namespace tq
{
namespace
{

// Truncates towards zero first and clamps afterwards, so 127.9 gives 127 and 300.7 gives 255.
// Without the clamp the cast to eight bits would wrap a bright channel round to a dark one.
juce::uint8 channel (float v)
{
    return static_cast<juce::uint8> (std::clamp (static_cast<int> (v), 0, 255));
}

juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, float h)
{
    // The half-pixel offsets match the body rectangles in the paint methods, which start at y 0.5
    // and are h high, so the end colours land exactly on the body's edges.
    return juce::ColourGradient (top, 0.5f, 0.5f, bottom, 0.5f, h + 0.5f, false);
}

} // namespace

juce::Colour scaleColourChannels (juce::Colour c, float factor)
{
    // For example, red 34, green 197 and blue 94 at a factor of 0.6666667 become 22, 131 and 62.
    // Factors above 1 saturate at 255, which can shift the hue.
    return juce::Colour (channel (c.getRed() * factor), channel (c.getGreen() * factor), channel (c.getBlue() * factor),
                         c.getAlpha());
}

// ---- GlowButton ---------------------------------------------------------------------------

GlowButton::GlowButton()
{
    // The paint method picks its look from the hover and press state, so entering, leaving,
    // pressing and releasing must each trigger a repaint.
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void GlowButton::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void GlowButton::setAccentColour (juce::Colour colour)
{
    accent = colour;
    repaint();
}

// JUCE sends the release to the component that was pressed, even if the pointer has left it. The
// bounds test therefore lets the user drag off the button to abandon a click. The enabled state is
// read at release, so disabling the button during a press also stops the click.
void GlowButton::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (isEnabled() && p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight() && onClick)
        onClick();
}

void GlowButton::paint (juce::Graphics& g)
{
    // One pixel less than the component, because the body starts at 0.5: a width of 80 gives a
    // body from 0.5 to 79.5. The max keeps a button that has no size yet from producing negative
    // dimensions.
    const float w = static_cast<float> (std::max (0, getWidth() - 1));
    const float h = static_cast<float> (std::max (0, getHeight() - 1));
    const bool hovered = isMouseOver (false);
    const bool pressed = isMouseButtonDown (false);
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);
    const juce::Rectangle<float> outline (1.0f, 1.0f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));

    // The dark look is for a button that is neither lit nor pressed. A press borrows the lit look
    // below even when lit is false, which serves as the click feedback.
    if (! lit && ! pressed)
    {
        g.setGradientFill (hovered ? vertical (juce::Colour (0xE00C1220), juce::Colour (0xF0060C18), h)
                                   : vertical (juce::Colour (0xE0080C14), juce::Colour (0xF0040810), h));
        g.fillRoundedRectangle (body, 2.5f);
        g.setColour (juce::Colour (0x15FFFFFF));
        g.fillRect (3.0f, 0.5f, w - 5.0f, 1.0f);
        // The cast selects the withAlpha overload that takes 0 to 255 instead of the float one
        // that takes 0 to 1; 191 is about 75 percent opacity.
        g.setColour (hovered ? accent.withAlpha (static_cast<juce::uint8> (191)) : juce::Colour (0xFF475569));
        g.drawRoundedRectangle (outline, 2.5f, 0.8f);
        g.setFont (makeJuraMediumFont (12.5f));
        g.setColour (hovered ? juce::Colours::white : juce::Colour (0xFFCBD5E1));
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // A larger u darkens the accent. Hovered, the top factor is 1 (full accent); at rest it is
    // 1/1.1, about 0.91; pressed it is 0.8. The bottom factor always has 0.3 more in its divisor,
    // so the gradient stays darker below. Pressed is tested first because a pressed button is
    // normally hovered too.
    const float u = pressed ? 0.25f : (hovered ? 0.0f : 0.1f);
    g.setGradientFill (vertical (scaleColourChannels (accent, 1.0f / (1.0f + u)), scaleColourChannels (accent, 1.0f / (1.3f + u)), h));
    g.fillRoundedRectangle (body, 2.5f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (46)));
    g.fillRect (3.0f, 0.5f, w - 5.0f, 1.2f);
    g.setColour (scaleColourChannels (accent, 0.6666667f));
    g.drawRoundedRectangle (outline, 2.5f, 0.8f);
    g.setFont (makeJuraSemiBoldFont (12.5f));
    // The shadow text goes one pixel lower and must be drawn before the white text, which then
    // covers all but its lower edge.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (89)));
    g.drawText (text, juce::Rectangle<int> (0, 1, getWidth(), getHeight()), juce::Justification::centred, true);
    g.setColour (juce::Colours::white);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

// ---- WaveformIconButton -------------------------------------------------------------------

WaveformIconButton::WaveformIconButton()
{
    setRepaintsOnMouseActivity (true);
}

void WaveformIconButton::setIconFromCurve (const CCPointList& curve, bool unipolar)
{
    // The samples are appended below, so the previous icon has to go first or the two curves would
    // be joined into one line.
    icon.clear();
    for (int i = 0; i <= 40; ++i)
    {
        const double x = i / 40.0;
        double y = evaluatePointCurveClamped (curve, x);
        // A unipolar value of 0.25 becomes -0.5, and 0.5 lands on the centre line.
        if (unipolar)
            y = 2.0 * y - 1.0;
        // The clamp holds overshooting values inside the range the paint method scales for, so the
        // line cannot leave the button vertically.
        icon.emplace_back (static_cast<float> (x), static_cast<float> (std::clamp (y, -1.0, 1.0)));
    }
    repaint();
}

// A release outside the bounds is ignored, as in GlowButton, but the enabled state plays no part
// here.
void WaveformIconButton::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight() && onClick)
        onClick();
}

void WaveformIconButton::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (std::max (0, getWidth() - 1));
    const float h = static_cast<float> (std::max (0, getHeight() - 1));
    const bool hovered = isMouseOver (false);
    // Fetched on every paint, so a changed theme accent shows at the next repaint without the
    // button storing a colour.
    const juce::Colour accent = getTheme().getAccentColour();
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);

    // Selection takes priority over hover for the fill and the frame; hovering a selected button
    // changes neither.
    if (selected)
        g.setGradientFill (vertical (accent.withAlpha (static_cast<juce::uint8> (76)), accent.withAlpha (static_cast<juce::uint8> (31)), h));
    else if (hovered)
        g.setGradientFill (vertical (juce::Colour (0xE8101722), juce::Colour (0xF0060D18), h));
    else
        g.setGradientFill (vertical (juce::Colour (0xE0080C14), juce::Colour (0xF0040810), h));
    g.fillRoundedRectangle (body, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (selected ? 34 : 21)));
    g.fillRect (2.5f, 0.5f, w - 4.0f, 1.0f);
    if (selected)
        g.setColour (accent);
    else
        g.setColour (juce::Colour (hovered ? 0xFF64748B : 0xFF475569));
    g.drawRoundedRectangle (body, 2.0f, selected ? 1.2f : 0.8f);

    // A non-zero glyph takes precedence over the curve icon and returns before it. An unknown
    // glyph leaves just the frame.
    if (glyph != 0)
    {
        g.setColour (hovered ? accent : juce::Colour (0xFFCBD5E1));
        // The centre gets the same half-pixel shift as the body, and s is the arrow's half length.
        // For a 30 by 24 button, w is 29 and h is 23, so the centre is 15, 12 and s is 6.44.
        const float cx = w / 2.0f + 0.5f, cy = h / 2.0f + 0.5f, s = 0.28f * std::min (w, h);
        const auto line = [&g] (float x0, float y0, float x1, float y1) { g.drawLine (x0, y0, x1, y1, 1.5f); };
        switch (glyph)
        {
            case 'V':
                // Two arrows point away from the centre, up and down, with a gap of 0.4 s between
                // their shafts. Case 'H' is the same figure turned on its side.
                line (cx, cy - s, cx, cy - 0.2f * s);
                line (cx - 0.5f * s, cy - 0.5f * s, cx, cy - s);
                line (cx + 0.5f * s, cy - 0.5f * s, cx, cy - s);
                line (cx, cy + 0.2f * s, cx, cy + s);
                line (cx - 0.5f * s, cy + 0.5f * s, cx, cy + s);
                line (cx + 0.5f * s, cy + 0.5f * s, cx, cy + s);
                break;
            case 'H':
                line (cx - s, cy, cx - 0.2f * s, cy);
                line (cx - 0.5f * s, cy - 0.5f * s, cx - s, cy);
                line (cx - 0.5f * s, cy + 0.5f * s, cx - s, cy);
                line (cx + 0.2f * s, cy, cx + s, cy);
                line (cx + 0.5f * s, cy - 0.5f * s, cx + s, cy);
                line (cx + 0.5f * s, cy + 0.5f * s, cx + s, cy);
                break;
            case '<':
            case '>':
            {
                // The sign d mirrors the horizontal offsets, so the same three strokes draw both
                // directions with the tip at cx + s * d.
                const float d = glyph == '<' ? -1.0f : 1.0f;
                line (cx - s * d, cy, cx + s * d, cy);
                line (cx + 0.4f * s * d, cy - 0.5f * s, cx + s * d, cy);
                line (cx + 0.4f * s * d, cy + 0.5f * s, cx + s * d, cy);
                break;
            }
            default:
                break;
        }
        return;
    }
    if (icon.empty())
        return;
    juce::Path path;
    for (size_t i = 0; i < icon.size(); ++i)
    {
        // The curve keeps 5 pixels clear of the body at either side: with w at 29, x runs from 5.5
        // to 24.5. Below, y is subtracted because screen coordinates grow downwards; with h at 23,
        // a value of 1 lands at 5.25 and -1 at 18.75, around a centre of 12.
        const float x = (w - 10.0f) * icon[i].x + 5.5f;
        const float y = (h / 2.0f + 0.5f) - 0.45f * (h - 8.0f) * icon[i].y;
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (selected ? accent : juce::Colour (0xFFCBD5E1));
    g.strokePath (path, juce::PathStrokeType (selected ? 2.5f : 1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// ---- PitchPointSliderLookAndFeel ----------------------------------------------------------

void PitchPointSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                    float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const juce::Colour accent = getTheme().getAccentColour();
    const float cy = static_cast<float> (y) + static_cast<float> (height) / 2.0f;
    // JUCE passes the thumb's position in pixels, not the slider's value, so it serves directly as
    // the centre of the thumb.
    const float p = sliderPos;
    const float fx = static_cast<float> (x);
    const bool dragging = slider.isMouseButtonDown();

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (38)));
    g.fillRoundedRectangle (fx, cy - 0.5f, static_cast<float> (width), 1.0f, 0.5f);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (140)));
    // The accent part covers the full-width track drawn just before, from the left end up to the
    // thumb.
    g.fillRoundedRectangle (fx, cy - 0.5f, p - fx, 1.0f, 0.5f);
    if (dragging)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (64)));
        g.fillRoundedRectangle (p - 5.0f, cy - 10.4f, 10.0f, 20.8f, 4.0f);
    }
    // The shadow sits 0.6 pixels right of and 0.9 below the thumb, and is drawn first so that only
    // its edge shows.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (115)));
    g.fillRoundedRectangle (p - 1.9f, cy - 7.1f, 5.0f, 16.0f, 2.0f);

    const float k = dragging ? 0.5f : 0.25f;
    // Divides the distance to white by 1 + k, so the result can never pass 255. A channel of 34
    // becomes 78 at rest and 107 while dragging.
    const auto lighten = [k] (juce::uint8 c) { return channel (255.0f - (255.0f - c) / (1.0f + k)); };
    const juce::Colour top (lighten (accent.getRed()), lighten (accent.getGreen()), lighten (accent.getBlue()), accent.getAlpha());
    g.setGradientFill (juce::ColourGradient (top, p, cy - 8.0f, scaleColourChannels (accent, 0.8f), p, cy + 8.0f, false));
    g.fillRoundedRectangle (p - 2.5f, cy - 8.0f, 5.0f, 16.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (76)));
    g.fillRect (p - 1.5f, cy - 7.0f, 3.0f, 1.2f);
}

// ---- SavedShapeRow ------------------------------------------------------------------------

SavedShapeRow::SavedShapeRow (const juce::String& n, const juce::Image& thumb, std::function<void()> deleteAction)
    : juce::PopupMenu::CustomComponent (false), name (n), thumbnail (thumb), onDelete (std::move (deleteAction))
{
}

void SavedShapeRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    // A fixed size for the menu to lay out; the painting and hit tests use the actual size, which
    // may differ.
    idealWidth = 214;
    idealHeight = 24;
}

bool SavedShapeRow::inDeleteZone (juce::Point<int> p) const
{
    // At the ideal width of 214 the zone spans x 188 to 213. A row of 26 pixels or less is delete
    // zone across its whole width.
    return p.x >= getWidth() - deleteZoneWidth() && p.y >= 0 && p.x < getWidth() && p.y < getHeight();
}

void SavedShapeRow::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // The menu's highlight can come from the keyboard, and the mouse test covers a row shown
    // outside a menu.
    const bool highlighted = isItemHighlighted() || isMouseOver (true);
    const int zone = deleteZoneWidth();
    if (highlighted)
    {
        g.setColour (juce::Colour (0x22FFFFFF));
        g.fillRoundedRectangle (1.0f, 1.0f, static_cast<float> (std::max (0, W - 2)), static_cast<float> (std::max (0, H - 2)), 3.0f);
    }
    if (thumbnail.isValid())
        g.drawImageWithin (thumbnail, 5, 1, 56, H - 2, juce::RectanglePlacement::centred);
    g.setFont (makeJuraMediumFont (12.0f));
    g.setColour (highlighted ? juce::Colours::white : juce::Colour (0xFFCBD5E1));
    // The name starts clear of the thumbnail, which ends at 61, and stops 4 pixels before the
    // delete zone: 214 - 26 - 72 leaves 116 pixels, from 68 to 184.
    g.drawText (name, 68, 0, std::max (10, W - zone - 72), H, juce::Justification::centredLeft, true);
    if (! highlighted)
        return;
    // The cross is inset 9 pixels from the zone's edges. In a 214 by 24 row it runs from 197 to
    // 205 across and from 9 to 15 down.
    const float x0 = static_cast<float> (W - zone + 9), x1 = x0 + static_cast<float> (std::max (0, zone - 18));
    const float y1 = 9.0f + static_cast<float> (std::max (0, H - 18));
    g.setColour (juce::Colour (deleteHover ? 0xFFF87171 : 0xFF64748B));
    g.drawLine (x0, 9.0f, x1, y1, 1.4f);
    g.drawLine (x0, y1, x1, 9.0f, 1.4f);
}

void SavedShapeRow::mouseMove (const juce::MouseEvent& e)
{
    const bool over = inDeleteZone (e.getPosition());
    // Repaints only when the pointer crosses the zone's border, not on every move.
    if (over != deleteHover)
    {
        deleteHover = over;
        repaint();
    }
}

void SavedShapeRow::mouseExit (const juce::MouseEvent&)
{
    // No further move event arrives once the pointer has left, so the red cross has to be cleared
    // here.
    deleteHover = false;
    repaint();
}

// The base class was constructed with false, which tells JUCE not to trigger the item on a click
// by itself; this method has to do it.
void SavedShapeRow::mouseUp (const juce::MouseEvent& e)
{
    if (inDeleteZone (e.getPosition()) && onDelete)
        onDelete();
    if (getParentComponent() != nullptr)  // shown inside a menu item
        triggerMenuItem();
}

} // namespace tq
