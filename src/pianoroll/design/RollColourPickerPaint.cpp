// The note design picker's drawing: frame, title buttons, tabs, the colour area, the scrolled
// content with the Colour tab and the saved lists, the default-design veil and Apply/Cancel.

#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/design/RollColourPickerLook.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>

namespace tq
{

namespace pickerLook
{

// Paints the open picker from the title row down and, in the same pass, fills the rectangles that
// presses and hovers are tested against. drawColorPicker empties those records, sets the panel,
// then runs the colour area, the bottom buttons and one tab of scrolled content. The area, tab and
// list methods take the y to start at and return the y for the next part, and from the tab's
// return value the scroll limit is worked out. They read hits.panel, so they depend on
// drawColorPicker having set it in the same paint. recordBoxes runs last and hands the finished
// rectangles to the roll. The pickerLook helpers at the top only draw or measure and keep no
// state.
juce::ColourGradient litGradient (juce::Colour accent, juce::Rectangle<float> r)
{
    return juce::ColourGradient (accent.withMultipliedBrightness (0.9090909f), 0.0f, r.getY(),
                                 accent.withMultipliedBrightness (0.7142857f), 0.0f, r.getBottom(), false);
}

// The two factors have to stay equal to those in litGradient, because the text colour is chosen
// against both ends of that fill.
juce::Colour litText (juce::Colour accent)
{
    return readableOn (accent.withMultipliedBrightness (0.9090909f), accent.withMultipliedBrightness (0.7142857f), juce::Colours::white);
}

// The font height carries no factor s here while the padding does, so the result follows whichever
// is larger. With s = 1 a 15 px font gives 25 and is raised to 26, while an 18 px font gives 28.
float buttonHeight (float s) { return std::max (makeJuraSemiBoldFont (12.0f).getHeight() + 10.0f * s, 26.0f * s); }

// Draws the fill, then the outline, then the text, since each lies over the one before. Text too
// wide for r is shortened with an ellipsis.
void drawButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool lit, juce::Colour accent,
                 juce::Font font, float s)
{
    if (r.isEmpty())
        return;
    // Half the height would give a full pill, so the cap of 6 x s is what keeps taller buttons
    // merely rounded: at s = 1 a 26 px button gets 6, not 13.
    const float radius = std::min (r.getHeight() * 0.5f, 6.0f * s);
    if (lit)
        g.setGradientFill (litGradient (accent, r));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1E2636), 0.0f, r.getY(), juce::Colour (0xFF141A26), 0.0f,
                                                 r.getBottom(), false));
    g.fillRoundedRectangle (r, radius);
    g.setColour (lit ? accent.withMultipliedBrightness (0.667f) : juce::Colour (0xFF475569));
    // Pulling the rectangle in by half a pixel keeps the 1 px stroke, which is centred on its
    // path, inside r.
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
    g.setColour (lit ? litText (accent) : juce::Colour (0xFF94A3B8));
    g.setFont (font);
    g.drawText (text, r, juce::Justification::centred, true);
}

void drawPair (juce::Graphics& g, juce::Rectangle<float> r, Argb a, Argb b, bool vertical, bool selected, float s)
{
    if (r.isEmpty())
        return;
    // Equal colours take a flat fill, and callers rely on that to show a solid design by passing
    // the same colour twice.
    if (a == b)
        g.setColour (juce::Colour (a));
    else if (vertical)
        g.setGradientFill (juce::ColourGradient (juce::Colour (a), 0.0f, r.getY(), juce::Colour (b), 0.0f, r.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (a), r.getX(), 0.0f, juce::Colour (b), r.getRight(), 0.0f, false));
    g.fillRoundedRectangle (r, 3.0f * s);
    g.setColour (selected ? juce::Colours::white : juce::Colour (0x40FFFFFF));
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f * s, selected ? std::max (1.5f, 1.5f * s) : 1.0f);
}

// The first and last list entries are drawn at the edges of r whatever their p, so the list has to
// be in order of position. Stops at 0.2, 0.5 and 0.9 show the first colour at the left edge, the
// second in the middle and the third at the right edge.
void drawStops (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<GradientStop>& stops, float radius)
{
    if (stops.empty())
        g.setColour (juce::Colour (0xFF64748B));
    else if (stops.size() == 1)
        g.setColour (juce::Colour (static_cast<juce::uint32> (stops.front().c)));
    else
    {
        juce::ColourGradient grad (juce::Colour (static_cast<juce::uint32> (stops.front().c)), r.getX(), 0.0f,
                                   juce::Colour (static_cast<juce::uint32> (stops.back().c)), r.getRight(), 0.0f, false);
        // Only the inner stops are placed by p, since the constructor above already set both ends.
        // The clamp is needed because a gradient position has to lie between 0 and 1.
        for (size_t i = 1; i + 1 < stops.size(); ++i)
            grad.addColour (juce::jlimit (0.0, 1.0, static_cast<double> (stops[i].p)),
                            juce::Colour (static_cast<juce::uint32> (stops[i].c)));
        g.setGradientFill (grad);
    }
    g.fillRoundedRectangle (r, radius);
}

// The returned height lets a caller step y past the label. drawSavedList ignores it, as its row
// also holds the save button and it advances by its own amount.
float sectionLabel (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& text, float s)
{
    g.setColour (juce::Colour (0xFF94A3B8));
    g.setFont (makeJuraSemiBoldFont (10.0f));
    g.drawText (text, row, juce::Justification::centredLeft, true);
    return row.getHeight() + 6.0f * s;
}

// Wraps over at most three lines and squeezes the text if it still does not fit. The rectangle is
// rounded because the fitted text call works in whole pixels.
void hint (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (makeJuraMediumFont (10.0f));
    g.drawFittedText (text, r.toNearestInt(), juce::Justification::centredLeft, 3);
}

} // namespace pickerLook

using namespace pickerLook;

// The order matters: what comes later in the method either needs the y reached so far or has to
// lie over what is already drawn.
void RollColourPicker::drawColorPicker (juce::Graphics& g)
{
    // Cleared before the open test, so a closed picker leaves nothing to press. It also empties
    // the row and delete lists, which drawSavedList only appends to; without this they would grow
    // with each paint.
    hits = {};
    roll.hits.colourPicker.clear();
    if (! roll.colourPickerOpen)
        return;
    const float s = scale();
    const auto acc = accent();
    const auto panel = getColorPickerBounds();
    // The left edge and width shared by the rows of the panel, with a margin of 18 x s on either
    // side. The other drawing methods derive the same pair again and have to use the same numbers
    // to line up.
    const float J = panel.getX() + 18.0f * s, K = panel.getWidth() - 36.0f * s;
    const bool noteMode = ! brushMode;
    hits.panel = panel;

    // 1 the panel
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, panel.getY(), juce::Colour (0xF2060A12), 0.0f,
                                             panel.getBottom(), false));
    g.fillRoundedRectangle (panel, 5.0f * s);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (panel.reduced (0.5f), 5.0f * s, std::max (s, 1.0f));
    // A faint highlight line under the top edge, shortened by the corner radius at both ends so it
    // does not cross the rounded corners.
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (panel.getX() + 5.0f * s, panel.getY() + 1.0f, panel.getWidth() - 10.0f * s, 1.0f);

    // 2 the title row and its buttons
    float y = panel.getY() + 16.0f * s;
    const auto titleFont = makeJuraSemiBoldFont (18.0f);
    const float titleH = std::max (titleFont.getHeight() + 4.0f * s, 24.0f * s);
    const float bh = buttonHeight (s);
    g.setColour (juce::Colours::white);
    g.setFont (titleFont);
    g.drawText (brushMode ? "Brush Colour" : "Note Design", juce::Rectangle<float> (J, y, K, titleH),
                juce::Justification::centredLeft, true);
    if (noteMode)
    {
        const float by = y + (titleH - bh) / 2.0f;
        // The two buttons are laid out from the right edge. With s = 1 and a row 300 wide, "Use
        // Default" starts at 208 and "Set as Default" at 96, which leaves 6 px between them.
        hits.useDefault = { J + K - 92.0f * s, by, 92.0f * s, bh };
        hits.setDefault = { hits.useDefault.getX() - 6.0f * s - 106.0f * s, by, 106.0f * s, bh };
        drawButton (g, hits.useDefault, "Use Default", roll.autoColor, acc, makeJuraSemiBoldFont (12.0f), s);
        drawButton (g, hits.setDefault, "Set as Default", false, acc, makeJuraSemiBoldFont (12.0f), s);
    }
    y += titleH;

    // 3 the subtitle; title and subtitle are the drag handle
    const auto subFont = makeJuraMediumFont (11.0f);
    const float subH = subFont.getHeight() + 4.0f * s;
    // The cases below go by precedence: brush mode first, then the default design, then a selected
    // stop. A selected stop changes the line only while the Expression tab is showing.
    juce::String subtitle = "Custom design for the selected notes";
    if (brushMode)
        subtitle = "The colour of the notes the Brush paints";
    else if (roll.autoColor)
        subtitle = "Using the Default design. Edit anything below to make these notes custom.";
    else if (tab == kPickerTabExpression && selectedStop >= 0)
        subtitle = "Editing the selected gradient stop's colour";
    g.setColour (acc);
    g.setFont (subFont);
    g.drawText (subtitle, juce::Rectangle<float> (J, y, K, subH), juce::Justification::centredLeft, true);
    y += subH;
    // Spans the full panel width and so also encloses the two title buttons. A hit test has to
    // tell those apart before it takes a press here as the start of a drag.
    hits.header = { panel.getX(), panel.getY(), panel.getWidth(), y - panel.getY() };
    y += 8.0f * s;

    // 4 tabs
    const float veilTop = y;
    if (noteMode)
    {
        static const char* names[] = { "Colour", "Style", "Expression" };
        for (int i = 0; i < 3; ++i)
        {
            auto& r = hits.tabs[static_cast<size_t> (i)];
            // The hit areas are exact thirds and touch each other. The button is drawn half a
            // pixel narrower on both sides, so a thin seam shows without leaving a dead gap for
            // presses.
            r = { J + K / 3.0f * static_cast<float> (i), y, K / 3.0f, bh };
            drawButton (g, r.reduced (0.5f, 0.0f), names[i], tab == i, acc, makeJuraSemiBoldFont (12.0f), s);
        }
        y += bh + 10.0f * s;
    }

    // 5 .. 8 the colour area
    y = drawColourArea (g, y);

    // The default-design banner gets a band of its own above the content, so it covers no preset.
    const auto bannerTitleFont = makeJuraSemiBoldFont (12.0f), bannerLineFont = makeJuraMediumFont (10.0f);
    hits.defaultBanner = {};
    if (noteMode && roll.autoColor)
    {
        // Both strings are measured here and drawn again after the veil, so a change of wording
        // has to be made in both places or the plate no longer fits its text.
        const float textW = std::max (bannerTitleFont.getStringWidthFloat ("Using the Default design"),
                                      bannerLineFont.getStringWidthFloat ("Edit anything here to give these notes a custom design."));
        // The 12 x s is the padding of 6 x s above and below the text. With s = 1 and line heights
        // 15 and 12 the band is 43 high: the text starts at 6 and ends at 37, leaving 6 below.
        const float bannerH = bannerTitleFont.getHeight() + 2.0f * s + bannerLineFont.getHeight() + 2.0f + 12.0f * s;
        hits.defaultBanner = juce::Rectangle<float> (panel.getCentreX() - textW / 2.0f - 10.0f * s, y, textW + 20.0f * s, bannerH)
                                 .getIntersection (panel.reduced (1.0f));
        y += bannerH + 8.0f * s;
    }

    // 14 bottom buttons
    const auto bottomFont = makeJuraSemiBoldFont (13.0f);
    const float bottomH = std::max (bottomFont.getHeight() + 14.0f * s, 32.0f * s);
    // The bottom row is placed from the panel's lower edge and before the content, because the
    // content gets the height left between y and this row.
    const float bottomY = panel.getBottom() - 14.0f * s - bottomH;
    const float bw = (K - 8.0f * s) / 2.0f;
    hits.cancel = { J, bottomY, bw, bottomH };
    hits.apply = { J + bw + 8.0f * s, bottomY, bw, bottomH };
    drawButton (g, hits.cancel, "Cancel", false, acc, bottomFont, s);
    drawButton (g, hits.apply, "Apply", true, acc, bottomFont, s);

    // 9 .. 12 the scrolled content
    hits.content = { panel.getX() + 1.0f, y, panel.getWidth() - 2.0f, std::max (0.0f, bottomY - 10.0f * s - y) };
    auto& scroll = roll.hover.scrolls.colourPickerScroll;
    // The limit used here is the one stored by the previous paint, since the height of this
    // content is known only once it is drawn. The clamp after drawing applies the new limit, which
    // the next paint then starts from.
    scroll = juce::jlimit (0.0f, std::max (0.0f, roll.hover.scrolls.colourPickerMaxScroll), scroll);
    {
        // The saved state ends with this block and removes the clip. The veil and its banner lie
        // partly above the content and would be cut off if the clip were still in force.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (hits.content.toNearestInt());
        const float top = y - scroll;
        // Brush mode shows the Colour tab whatever tab holds, since no tab buttons are drawn in
        // that mode to change it.
        const int shown = brushMode ? kPickerTabColour : tab;
        float end = top;
        if (shown == kPickerTabColour)
            end = drawColourTab (g, top);
        else if (shown == kPickerTabStyle)
            end = drawStyleTab (g, top);
        else
            end = drawExpressionTab (g, top);
        // Both ends are shifted by the scroll, so it cancels out and leaves the content's height.
        // A top of 170 and an end of 570 make 400; in a view of 280 the limit is 120.
        const float maxScroll = std::max (0.0f, end - top - hits.content.getHeight());
        roll.hover.scrolls.colourPickerMaxScroll = maxScroll;
        scroll = juce::jlimit (0.0f, maxScroll, scroll);
        const float fade = 18.0f * s;
        // The two fades tell the user that more content lies above or below. The half pixel of
        // tolerance stops one from showing for a rounding remainder at either end of the range.
        if (scroll > 0.5f)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, hits.content.getY(),
                                                     juce::Colour (0x000E1220), 0.0f, hits.content.getY() + fade, false));
            g.fillRect (hits.content.withHeight (fade));
        }
        if (scroll < maxScroll - 0.5f)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x000E1220), 0.0f, hits.content.getBottom() - fade,
                                                     juce::Colour (0xF20E1220), 0.0f, hits.content.getBottom(), false));
            g.fillRect (hits.content.withTop (hits.content.getBottom() - fade));
        }
    }

    // 13 the default-design veil
    if (noteMode && roll.autoColor)
    {
        const juce::Rectangle<float> veil (panel.getX() + 1.0f, veilTop, panel.getWidth() - 2.0f,
                                           hits.content.getBottom() - veilTop);
        g.setColour (juce::Colour (0xA80E1220));
        g.fillRect (veil);
        // the two lines sit on a plate of the panel's colour in their own band
        const auto plate = hits.defaultBanner;
        const auto& f1 = bannerTitleFont;
        const auto& f2 = bannerLineFont;
        // The plate is opaque and comes after the veil, so the banner text is not dimmed along
        // with the controls.
        g.setColour (juce::Colour (0xFF0E1220));
        g.fillRoundedRectangle (plate, 4.0f * s);
        // These offsets have to agree with the band height worked out for the banner above, or the
        // two lines run off the plate.
        const float top = plate.getY() + 6.0f * s;
        g.setColour (juce::Colour (0xFFCBD5E1));
        g.setFont (f1);
        g.drawText ("Using the Default design", veil.withY (top).withHeight (f1.getHeight()), juce::Justification::centred, true);
        g.setColour (juce::Colour (0xFF94A3B8));
        g.setFont (f2);
        g.drawText ("Edit anything here to give these notes a custom design.",
                    veil.withY (top + f1.getHeight() + 2.0f * s).withHeight (f2.getHeight() + 2.0f), juce::Justification::centred,
                    true);
    }
    // Has to come after all the drawing, because it copies rectangles that the steps above fill
    // in.
    recordBoxes();
}

// The returned y depends on the square alone. The right column does not push the content down, so
// whatever is added there has to fit within the square's height.
float RollColourPicker::drawColourArea (juce::Graphics& g, float top)
{
    const float s = scale();
    const auto panel = hits.panel;
    const float J = panel.getX() + 18.0f * s, K = panel.getWidth() - 36.0f * s;
    // The square shrinks with a narrow panel: at s = 1 a row of 300 gives 120, and from 350
    // upwards it stays at 140.
    const float R = std::min (140.0f * s, 0.4f * K);
    hits.square = { J, top, R, R };
    hits.hue = { J + R + 8.0f * s, top, 16.0f * s, R };

    // The square and the strip are drawn once per hue and size into images (a drag of the
    // square keeps the hue).
    const int side = std::max (1, juce::roundToInt (R)), strip = std::max (1, juce::roundToInt (hits.hue.getWidth()));
    // The exact comparison of floats is enough here, because squareHue is a plain copy of the hue
    // last drawn and an unchanged hue is the same value.
    if (! squareImage.isValid() || squareImage.getWidth() != side || squareHue != hue)
    {
        squareImage = juce::Image (juce::Image::RGB, side, side, false, juce::SoftwareImageType());
        juce::Graphics ig (squareImage);
        const float r = static_cast<float> (side);
        // Each 2 px column has one saturation and runs from full value down to black. At a fixed
        // hue and saturation the red, green and blue scale evenly with the value, so a plain
        // gradient to black gives the right colours. With an odd side the last column is cut to 1
        // px.
        for (float c = 0.0f; c < r; c += 2.0f)
        {
            ig.setGradientFill (juce::ColourGradient (juce::Colour::fromHSV (hue, c / r, 1.0f, 1.0f), 0.0f, 0.0f,
                                                      juce::Colours::black, 0.0f, r, false));
            ig.fillRect (c, 0.0f, std::min (2.0f, r - c), r);
        }
        squareHue = hue;
    }
    // The strip shows the whole range of hues, so unlike the square it is redrawn only when its
    // size changes.
    if (! hueImage.isValid() || hueImage.getHeight() != side || hueImage.getWidth() != strip)
    {
        hueImage = juce::Image (juce::Image::RGB, strip, side, false, juce::SoftwareImageType());
        juce::Graphics ig (hueImage);
        const float r = static_cast<float> (side);
        for (float row = 0.0f; row < r; row += 2.0f)
        {
            ig.setColour (juce::Colour::fromHSV (row / r, 1.0f, 1.0f, 1.0f));
            ig.fillRect (0.0f, row, static_cast<float> (strip), std::min (2.0f, r - row));
        }
    }
    g.drawImage (squareImage, hits.square);
    g.drawImage (hueImage, hits.hue);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (hits.square.reduced (0.5f), 3.0f * s, 1.0f);
    g.drawRoundedRectangle (hits.hue.reduced (0.5f), 3.0f * s, 1.0f);
    // markers
    const juce::Point<float> m (J + saturation * R, top + (1.0f - value) * R);
    // The dark ring just outside the white one keeps the marker visible over pale colours, and the
    // hue marker below uses a dark bar in the same way.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (m.x - 6.0f, m.y - 6.0f, 12.0f, 12.0f, 1.0f);
    g.setColour (juce::Colours::white);
    g.drawEllipse (m.x - 5.0f, m.y - 5.0f, 10.0f, 10.0f, std::max (1.5f, 1.5f * s));
    const float hy = top + hue * R;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (hits.hue.getX() - 2.0f, hy - 1.5f, hits.hue.getWidth() + 4.0f, 3.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (hits.hue.getX() - 2.0f, hy - std::max (1.0f, s) / 2.0f, hits.hue.getWidth() + 4.0f, std::max (1.0f, s));

    // 6 the right column: preview and the edited colour's code
    const float colX = hits.hue.getRight() + 12.0f * s, colW = J + K - colX;
    float y = top;
    drawPair (g, { colX, y, colW, 34.0f * s }, colourA, twoColour ? colourB : colourA, true, false, s);
    y += 34.0f * s + 2.0f * s;
    const auto codeFont = makeJuraMediumFont (10.0f);
    g.setColour (juce::Colour (0xFFCBD5E1));
    g.setFont (codeFont);
    // The alpha is left out, so 0xFF22C55E reads "#22C55E". In two-colour use the code follows
    // whichever of Top and Bottom is being edited.
    g.drawText ("#" + juce::Colour (editedColour()).toDisplayString (false).toUpperCase(),
                juce::Rectangle<float> (colX, y, colW, codeFont.getHeight() + 2.0f), juce::Justification::centred, false);
    y += codeFont.getHeight() + 6.0f * s;

    // 7 Solid / Gradient and Top / Bottom
    const float accentGap = 4.0f * s;
    // In brush mode these four rectangles stay empty and so cannot be pressed, and the swatches
    // below move up into the free space.
    if (! brushMode)
    {
        const float segH = std::max (makeJuraSemiBoldFont (10.0f).getHeight() + 8.0f * s, 24.0f * s);
        hits.solid = { colX, y, colW / 2.0f, segH };
        hits.gradient = { colX + colW / 2.0f, y, colW / 2.0f, segH };
        drawButton (g, hits.solid, "Solid", ! twoColour, accent(), makeJuraSemiBoldFont (10.0f), s);
        drawButton (g, hits.gradient, "Gradient", twoColour, accent(), makeJuraSemiBoldFont (10.0f), s);
        y += segH + accentGap;
        if (twoColour)
        {
            const float w = colW / 2.0f - accentGap / 2.0f;
            hits.top = { colX, y, w, segH };
            hits.bottom = { colX + w + accentGap, y, w, segH };
            for (const bool bottom : { false, true })
            {
                const auto r = bottom ? hits.bottom : hits.top;
                const juce::Colour c (bottom ? colourB : colourA);
                // The same colour goes in twice for a flat chip, and the white outline marks the
                // end that the square, the strip and the code refer to.
                drawPair (g, r, c.getARGB(), c.getARGB(), true, editBottom == bottom, s);
                // Dark text on bright chips and white on the others, so the word stays readable
                // whatever colour was picked.
                g.setColour (c.getBrightness() > 0.55f ? juce::Colour (0xFF0F172A) : juce::Colours::white);
                g.setFont (makeJuraSemiBoldFont (10.0f));
                g.drawText (bottom ? "Bottom" : "Top", r, juce::Justification::centred, false);
            }
            y += segH + accentGap;
        }
    }
    // 8 quick swatches when they fit beside the square
    if (y + 18.0f * s <= top + R + 0.5f)
    {
        // The 20 x s stands for the five gaps of 4 x s between six swatches.
        const float w = (colW - 20.0f * s) / 6.0f;
        for (size_t i = 0; i < 6; ++i)
        {
            auto& r = hits.quickSwatches[i];
            r = { colX + static_cast<float> (i) * (w + accentGap), y, w, 18.0f * s };
            const auto& pair = pickerQuickPairs()[i];
            drawPair (g, r, pair.colourA, pair.colourB, true, pair.colourA == colourA && pair.colourB == colourB, s);
        }
    }
    return top + R + 10.0f * s;
}

// Draws the quick pairs as a grid of three columns and two rows, then leaves the rest of the tab
// to the saved designs, whose end is also the end of this tab.
float RollColourPicker::drawColourTab (juce::Graphics& g, float y)
{
    const float s = scale();
    const float J = hits.panel.getX() + 18.0f * s, K = hits.panel.getWidth() - 36.0f * s;
    const auto acc = accent();
    const float cellW = (K - 8.0f * s) / 3.0f;
    const float cellH = std::max (makeJuraSemiBoldFont (12.0f).getHeight() + 16.0f * s, 34.0f * s);
    for (size_t i = 0; i < 6; ++i)
    {
        auto& r = hits.quickCells[i];
        // The index gives column i % 3 and row i / 3, so cell 4 lands in the middle of the second
        // row.
        r = { J + static_cast<float> (i % 3) * (cellW + 4.0f * s), y + static_cast<float> (i / 3) * (cellH + 4.0f * s), cellW,
              cellH };
        const auto& pair = pickerQuickPairs()[i];
        const bool selected = pair.colourA == colourA && pair.colourB == colourB;
        g.setColour (selected ? acc.withAlpha (0.2f) : juce::Colour (0xFF1A2030));
        g.fillRoundedRectangle (r, 4.0f * s);
        g.setColour (selected ? acc : juce::Colour (0xFF2A3345));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f * s, selected ? std::max (1.2f, 1.2f * s) : 1.0f);
        g.setColour (selected ? juce::Colours::white : juce::Colour (0xFFB0B8C8));
        g.setFont (selected ? makeJuraSemiBoldFont (12.0f) : makeJuraMediumFont (11.0f));
        g.drawText (pair.name, r.withTrimmedBottom (8.0f * s), juce::Justification::centred, true);
        // The colour strip ends 3 x s above the cell's lower edge. The name above is centred in
        // what is left after trimming 8 x s, so the two stay apart.
        drawPair (g, r.reduced (4.0f * s, 0.0f).withTop (r.getBottom() - 9.0f * s).withHeight (6.0f * s), pair.colourA,
                  pair.colourB, false, false, s);
    }
    // Steps over two rows, which holds for exactly six cells. Another number of pairs needs this
    // factor changed along with the loop.
    y += 2.0f * (cellH + 4.0f * s) + 8.0f * s;
    return drawSavedList (g, y, false);
}

// One routine serves both lists: the flag picks the naming state, the saved items and the hit
// rectangles together, and these have to belong to the same list.
float RollColourPicker::drawSavedList (juce::Graphics& g, float y, bool gradients)
{
    const float s = scale();
    const float J = hits.panel.getX() + 18.0f * s, K = hits.panel.getWidth() - 36.0f * s;
    const auto acc = accent();
    auto& naming = gradients ? roll.keyCommands.gradientName : roll.keyCommands.designName;
    const float labelH = 24.0f * s;
    auto& save = gradients ? hits.saveGradient : hits.saveDesign;
    save = { J + K - 64.0f * s, y, 64.0f * s, labelH };
    sectionLabel (g, { J, y, K - 70.0f * s, labelH }, gradients ? "SAVED GRADIENTS" : "SAVED DESIGNS", s);
    drawButton (g, save, "+ Save", naming.active, acc, makeJuraSemiBoldFont (11.0f), s);
    y += labelH + 6.0f * s;
    const int count = static_cast<int> (gradients ? roll.savedExprGradients.size() : roll.savedDesigns.size());
    // The naming row is inserted above the saved rows and pushes them down, which the scroll limit
    // picks up through the returned y.
    if (naming.active)
    {
        auto& field = gradients ? hits.gradientNameField : hits.designNameField;
        auto& ok = gradients ? hits.gradientOk : hits.designOk;
        field = { J, y, K - 50.0f * s, 26.0f * s };
        ok = { J + K - 44.0f * s, y, 44.0f * s, 26.0f * s };
        g.setColour (juce::Colour (0xFF1E293B));
        g.fillRoundedRectangle (field, 4.0f * s);
        g.setColour (acc);
        g.drawRoundedRectangle (field.reduced (0.5f), 4.0f * s, 1.0f);
        const bool typed = naming.text.isNotEmpty();
        g.setColour (typed ? juce::Colours::white : juce::Colour (0xFF64748B));
        g.setFont (makeJuraMediumFont (11.0f));
        // The underscore after typed text acts as a caret. With nothing typed, the greyed text
        // counts one past the list, for instance "Design 4" when three are saved.
        g.drawText (typed ? naming.text + "_" : (gradients ? "Gradient " : "Design ") + juce::String (count + 1),
                    field.reduced (8.0f * s, 0.0f), juce::Justification::centredLeft, true);
        drawButton (g, ok, "OK", true, acc, makeJuraSemiBoldFont (11.0f), s);
        y += 26.0f * s + 6.0f * s;
    }
    auto& rows = gradients ? hits.gradientRows : hits.designRows;
    auto& deletes = gradients ? hits.gradientDeletes : hits.designDeletes;
    const auto font = makeJuraMediumFont (11.0f);
    const float rowH = std::max (font.getHeight() + 12.0f * s, (gradients ? 24.0f : 28.0f) * s);
    const float gap = (gradients ? 2.0f : 3.0f) * s, del = (gradients ? 16.0f : 18.0f) * s;
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<float> row (J, y, K, rowH);
        const juce::Rectangle<float> cross (row.getRight() - del - 4.0f * s, row.getCentreY() - del / 2.0f, del, del);
        // Row i and cross i belong to saved item i, so both are added for all items, even those
        // scrolled out of view. The cross lies inside its row and has to be tested first, or a
        // press on it would count as a press on the row.
        rows.push_back (row);
        deletes.push_back (cross);
        juce::String name;
        bool lit = false;
        if (gradients)
        {
            const auto& saved = roll.savedExprGradients[static_cast<size_t> (i)];
            name = saved.name;
            drawStops (g, { J + 4.0f * s, y + 4.0f * s, K * 0.4f, rowH - 8.0f * s }, saved.stops, 3.0f * s);
        }
        else
        {
            const auto& d = roll.savedDesigns[static_cast<size_t> (i)];
            name = d.name;
            // Lit when both colours match the ones being edited; the design's gradient flag plays
            // no part in the comparison.
            lit = d.colourA == colourA && d.colourB == colourB;
            g.setColour (lit ? acc.withAlpha (0.15f) : juce::Colour (0xFF161C28));
            g.fillRoundedRectangle (row, 4.0f * s);
            g.setColour (lit ? acc : juce::Colour (0xFF2A3345));
            g.drawRoundedRectangle (row.reduced (0.5f), 4.0f * s, 1.0f);
            drawPair (g, { J + 6.0f * s, y + 5.0f * s, 36.0f * s, rowH - 10.0f * s }, d.colourA, d.gradient ? d.colourB : d.colourA,
                      true, false, s);
        }
        const float textX = gradients ? J + K * 0.4f + 12.0f * s : J + 50.0f * s;
        g.setColour (lit ? juce::Colours::white : juce::Colour (0xFFC0C8D8));
        g.setFont (font);
        g.drawText (name, juce::Rectangle<float> (textX, y, cross.getX() - textX - 4.0f * s, rowH), juce::Justification::centredLeft,
                    true);
        // The literal has no alpha digits and would be fully transparent by itself, so withAlpha
        // is what makes it visible.
        g.setColour (juce::Colour (0xEF4444).withAlpha (0.27f));
        g.fillRoundedRectangle (cross, 3.0f * s);
        g.setColour (juce::Colour (0xFFEF4444));
        g.setFont (makeJuraSemiBoldFont (12.0f));
        g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (0x00D7)), cross, juce::Justification::centred, false);
        y += rowH + gap;
    }
    // The note is held back while a name is being entered, since the naming row already fills the
    // space of the empty list.
    if (count == 0 && ! naming.active)
    {
        g.setColour (juce::Colour (0xFF4A5568));
        g.setFont (font);
        g.drawText (gradients ? "No saved gradients yet" : "No saved designs yet", juce::Rectangle<float> (J, y, K, 20.0f * s),
                    juce::Justification::centredLeft, true);
        y += 20.0f * s;
    }
    return y + 8.0f * s;
}

// The roll's record of the picker's controls, for its hover, wheel and floating-panel tests.
void RollColourPicker::recordBoxes()
{
    auto& boxes = roll.hits.colourPicker;
    boxes.clear();
    auto& fixed = boxes.fixed;
    for (const auto& r : { hits.useDefault, hits.setDefault, hits.square, hits.hue, hits.solid, hits.gradient, hits.top,
                           hits.bottom, hits.cancel, hits.apply })
        if (! r.isEmpty())
            fixed.push_back (r);
    for (const auto& r : hits.tabs)
        if (! r.isEmpty())
            fixed.push_back (r);
    for (const auto& r : hits.quickSwatches)
        if (! r.isEmpty())
            fixed.push_back (r);
    boxes.visibleContent = hits.content;
    auto& content = boxes.content;
    const auto add = [&content] (const juce::Rectangle<float>& r)
    {
        if (! r.isEmpty())
            content.push_back (r);
    };
    for (const auto& r : hits.quickCells)
        add (r);
    for (const auto& r : { hits.saveDesign, hits.designOk, hits.widthTrack, hits.widthToggle, hits.pointAuto, hits.pointCustom,
                           hits.exprOff, hits.exprOn, hits.relative, hits.global, hits.rangeMin, hits.rangeMax, hits.unitNote,
                           hits.unitHz, hits.laneBox, hits.reset, hits.bar, hits.saveGradient, hits.gradientOk })
        add (r);
    for (const auto* list : { &hits.pointSwatches })
        for (const auto& r : *list)
            add (r);
    for (const auto& r : hits.sources)
        add (r);
    for (const auto& r : hits.presets)
        add (r);
    // The delete crosses need no entries of their own, as they lie within the rows added here.
    // Looping over pointers avoids copying the lists.
    for (const auto* list : { &hits.designRows, &hits.stopMarkers, &hits.gradientRows })
        for (const auto& r : *list)
            add (r);
    auto& region = roll.hover.regions;
    // These four are written by a paint of the open picker only, as drawColorPicker returns before
    // this point when it is closed.
    region.colourPickerBox = hits.panel;
    region.colourPickerSquare = hits.square;
    region.colourPickerHue = hits.hue;
    region.colourPickerTitle = hits.header;
}

} // namespace tq
