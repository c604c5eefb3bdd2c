// The quick action bar phase: fit rule, command buttons, flip pair, gear flyout and chevron.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/settings/RollHelpStripPlacement.h"
#include "pianoroll/paint/notes/RollPaintStart.h"
#include "pianoroll/paint/notes/RollPathFill.h"

#include "app/Theme.h"
#include "ui/CachedDropShadow.h"
#include "ui/RollColours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{

// Draws the column of action buttons at the roll's right edge, with a flip button, two flyouts
// that slide out to the left and a chevron that collapses it. The free height above the corner
// buttons, bottom bars and help strip sets one scale, from which the whole column is laid out.
// Painting also stores each rectangle in quickBar, empty for what is not shown, so those
// rectangles are as fresh as the last paint. The flyouts advance inside the paint too: stepFlyout
// moves their animation, and another repaint is requested until both rest. quickStartStripRight
// applies the same fit rule to decide whether a strip must end left of the column.
float FlyoutAnimation::step (bool open, double now)
{
    const float wanted = open ? 1.0f : 0.0f;
    // A change of direction starts from the current value, so a flyout reversed at 0.6 slides back
    // from 0.6 without a jump.
    if (wanted != target)
    {
        target = wanted;
        startValue = value;
        startTime = now;
    }
    // Times are in milliseconds, and a full move takes 180 of them whatever distance is left.
    const float t = juce::jlimit (0.0f, 1.0f, static_cast<float> ((now - startTime) / 180.0));
    // Cubic ease-out: fast first, then slowing. After 90 ms t is 0.5 and the ease is already
    // 0.875.
    const float ease = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    value = startValue + (target - startValue) * ease;
    // The progress is returned and not the value, so that stepFlyout can tell a finished move in
    // either direction by t reaching 1.
    return t;
}

// The column's smallest: 0.35 of the UI scale, which keeps the whole column (its flip button
// and chevron too) above the corner buttons of a short roll, such as one below the playlist row
// at a large scale; never under 0.55 of its size at 100 %, where it is pressed.
float quickBarSmallest (float s) { return std::max (0.35f * s, 0.55f); }

float quickBarScale (float avail, float s)
{
    // 359 is the column's height at scale 1: nine 33 pixel buttons, eight gaps of 5, 4 more and
    // the 18 pixel chevron. At s = 1, a room of 300 gives 0.84, while 150 would give 0.42 and is
    // raised to 0.55. A room of 120 or less isn't fitted at all and gets s.
    if (avail > 120.0f && avail < 359.0f * s)
        return std::max (avail / 359.0f, quickBarSmallest (s));
    return s;
}

namespace
{
// The lowest the bar reaches on its own: above the corner buttons (the states clock first) at
// the same right edge and above the bottom bars.
float quickBarOwnLimit (const PianoRollEditor& roll)
{
    return std::min ({ roll.getRightToolsBottom() - 4.0f, roll.getBottomBarsTop() - 4.0f, roll.getRollContentArea().getBottom() });
}

// The free height for the bar above `limit`.
float quickBarRoom (const PianoRollEditor& roll, float limit, float s)
{
    // With the content starting at 100, s = 1 and a limit of 500, the room is 500 - 108 - 6 = 386.
    return limit - (roll.getRollContentArea().getY() + 8.0f * s) - 6.0f;
}
} // namespace

float quickStartStripRight (const PianoRollEditor& roll, float right, float top)
{
    // Collapsed, just the chevron at the top remains, so the strip may run its full width.
    if (roll.quickBarCollapsed)
        return right;
    const float s = roll.uiScale();
    // The room if the bar had to end above the strip. At s = 1 the smallest column is 0.55 * 359 =
    // 197 pixels, so 250 lets the strip pass below the bar and 150 does not.
    const float above = quickBarRoom (roll, std::min (quickBarOwnLimit (roll), top), s);
    // (with 120 pixels or less the bar keeps its full size)
    if (above > 120.0f && above >= quickBarSmallest (s) * 359.0f)
        return right;
    // Here the strip ends beside the bar, so the bar is sized without regard to the strip's top.
    // For a roll 1000 wide with both scales at 1, the strip may reach 1000 - 40 - 8 = 952.
    const float b = quickBarScale (quickBarRoom (roll, quickBarOwnLimit (roll), s), s);
    return std::min (right, static_cast<float> (roll.getWidth()) - 40.0f * b - 8.0f * s);
}

juce::String quickActionHint (int index)
{
    // One entry for each index up to kQuickActionCount, in the order of the buttons; a new action
    // needs its line at the matching place here and in quickGearHint.
    static const char* const hints[] = {
        "Ramp  |  Click: ramp the selection  |  Gear: settings",
        "LFO  |  Click: add the last LFO  |  Gear: settings",
        "Strum  |  Click: strum with the last settings  |  Gear: settings",
        "Join  |  Click: join the selected notes  |  Gear: settings",
        "Chop  |  Click: chop with the last settings  |  Gear: settings",
        "Detune  |  Click: detuned unison with the last settings  |  Gear: settings",
        "Arpeggiate  |  Generate arpeggiation from selected notes",
        "Quantize  |  Click: quantize with the last settings  |  Gear: settings",
    };
    return index >= 0 && index < kQuickActionCount ? juce::String (hints[index]) : juce::String();
}

juce::String quickGearHint (int index)
{
    // The null entry holds the place of Arpeggiate, which gets no settings hint, so that Quantize
    // keeps its index.
    static const char* const names[] = { "Ramp", "LFO", "Strum", "Join", "Chop", "Detune", nullptr, "Quantize" };
    if (index < 0 || index >= kQuickActionCount || names[index] == nullptr)
        return {};
    return juce::String (names[index]) + " settings";
}

juce::String quickFlipHint (bool vertical)
{
    return vertical ? "Flip Vertical  |  Mirror pitch (up/down)" : "Flip Horizontal  |  Reverse note order";
}

juce::String quickChevronHint (bool collapsed)
{
    return collapsed ? "Expand toolbar  |  Show RAMP / LFO / STRUM / JOIN / CHOP / UNISON"
                     : "Collapse toolbar  |  Hide action buttons";
}

namespace
{
// Each RGB channel divided by k, alpha kept.
juce::Colour dividedBy (juce::Colour c, float k) { return darkenBy (c, 1.0f / k); }

void fillVertical (juce::Graphics& g, const juce::Path& shape, juce::Colour top, juce::Colour bottom)
{
    const auto b = shape.getBounds();
    // Both gradient points share one x, so the colour changes with height alone.
    g.setGradientFill (juce::ColourGradient (top, b.getX(), b.getY(), bottom, b.getX(), b.getBottom(), false));
    fillPathWithinItsBounds (g, shape);
}

// The look of an unlit button of the column, every alpha multiplied by f.
struct IdleLook
{
    // The two ends of the fill gradient, the thin line along the top edge and the border. idleLook
    // fills them by position, so their order matters.
    juce::Colour top, bottom, line, outline;
};

// The skin's button colour, or the light or dark default.
juce::Colour quickButtonColour (const Theme& theme)
{
    // A skin value of 0 means no button colour of its own.
    const auto& skin = theme.getCurrentSkin();
    return juce::Colour (skin.button != 0 ? skin.button : (theme.isLightSkin() ? 0xFFE2E8F0u : 0xFF0A0E18u));
}

IdleLook idleLook (const Theme& theme)
{
    const bool light = theme.isLightSkin();
    const auto top = theme.getCustomColourOr (juce::Colour (light ? 0xFFE2E8F0u : 0xFF0A0E18u), false);
    // The top line is a faint black or white. The button colour is tested as well as the skin,
    // because a dark skin can have a light button, on which a white line would vanish.
    return { top, theme.getDimmedCustomColour (juce::Colour (light ? 0xFFCBD5E1u : 0xFF050810u)),
             juce::Colour (light || isLightColour (quickButtonColour (theme)) ? 0x10000000u : 0x15FFFFFFu),
             theme.getMutedCustomColour (juce::Colour (light ? 0xFF94A3B8u : 0xFF475569u)) };
}

void drawIdleButton (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> r, float b, const IdleLook& look,
                     float f)
{
    // f fades all parts alike, so a dimmed button lets the roll show through evenly.
    fillVertical (g, shape, look.top.withMultipliedAlpha (f), look.bottom.withMultipliedAlpha (f));
    g.setColour (look.line.withMultipliedAlpha (f));
    // The line is inset by 5 * b, the corner radius the caller uses, which keeps it off the
    // rounded corners. Its height stays 1 pixel at each scale.
    g.fillRect (r.getX() + 5.0f * b, r.getY(), r.getWidth() - 10.0f * b, 1.0f);
    g.setColour (look.outline.withMultipliedAlpha (f));
    strokePathWithinItsBounds (g, shape, juce::PathStrokeType (0.8f));
}

// The lit look: a gradient of the colour at 1 / 1.2 to 1 / 1.55, a white top line and an
// outline at 1 / 1.7; the command buttons add a dark bottom line.
void drawLitButton (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> r, float b, juce::Colour c,
                    bool bottomLine)
{
    // Dividing darkens: a channel of 240 becomes 200 at the top and about 155 at the bottom.
    fillVertical (g, shape, dividedBy (c, 1.2f), dividedBy (c, 1.55f));
    const float x = r.getX() + 5.0f * b, w = r.getWidth() - 10.0f * b;
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillRect (x, r.getY(), w, 1.5f);
    if (bottomLine)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (x, r.getBottom() - 1.5f, w, 1.5f);
    }
    g.setColour (dividedBy (c, 1.7f));
    strokePathWithinItsBounds (g, shape, juce::PathStrokeType (0.8f));
}

// The icon colour, with its alpha, of an unlit button. The button's fill, drawn at f, shows the
// roll beneath it (the background or a shaded row) and the button's own drop shadow. `preferred`
// at `iconAlpha` while that keeps a contrast of 3 on every such fill; else near-black or white,
// whichever reads better, at that alpha or, when neither reaches 3 there and the button is not
// the faint one of no selection (`faint`), opaque.
juce::Colour idleIconOver (const Theme& theme, const IdleLook& look, float f, juce::Colour preferred, float iconAlpha,
                           bool faint)
{
    // The same strength as in dropShadow below, since the contrast is worked out on what that
    // shadow leaves under the button. Change the two together.
    const auto shadow = juce::Colours::black.withAlpha (std::min (1.0f, f * 96.0f / 255.0f));
    // Three backgrounds times two gradient ends; the array size must follow if the loops below
    // change.
    std::array<juce::Colour, 6> fills;
    size_t n = 0;
    // Layers are stacked as they are painted: the roll, the shadow, then the fill at f. With an
    // opaque fill and f at 1 the first two drop out.
    for (const auto under : { theme.getBackgroundColour(), getThemeShadeDark (theme), getThemeShadeStrong (theme) })
        for (const auto fill : { look.top, look.bottom })
            fills[n++] = under.overlaidWith (shadow).overlaidWith (fill.withMultipliedAlpha (f));
    // The lowest contrast over the six fills. The icon colour is first blended into each fill at
    // its alpha, because that mix is what the eye sees.
    const auto worst = [&fills] (juce::Colour c, float alpha)
    {
        // 21 is the contrast of black on white, the highest there can be, so the first fill
        // replaces or equals it.
        float w = 21.0f;
        for (const auto fill : fills)
            w = std::min (w, contrastRatio (fill.interpolatedWith (c, alpha), fill));
        return w;
    };
    if (worst (preferred, iconAlpha) >= 3.0f)
        return preferred.withAlpha (iconAlpha);
    const juce::Colour dark (0xFF111111), light (juce::Colours::white);
    // If near-black and white both fall short of 3 at an alpha of 0.72, the icon turns opaque; the
    // faint button keeps its alpha so that it still looks disabled.
    const float alpha = faint || std::max (worst (dark, iconAlpha), worst (light, iconAlpha)) >= 3.0f ? iconAlpha : 1.0f;
    return (worst (dark, alpha) >= worst (light, alpha) ? dark : light).withAlpha (alpha);
}

void dropShadow (juce::Graphics& g, const juce::Path& shape, float alpha)
{
    // The column's shadows stay put while the notes under them move: their masks are kept.
    static CachedDropShadow shadows (32);
    // The cap keeps the conversion to 8 bits in range. An alpha of 1 gives 96 out of 255.
    const auto a = static_cast<juce::uint8> (std::min (255.0f, alpha * 96.0f));
    shadows.draw (g, juce::DropShadow (juce::Colours::black.withAlpha (a), 4, { 0, 3 }), shape);
}

// Icon i of the command column in the box; coordinates in box units, strokes in pixels.
void drawQuickIcon (juce::Graphics& g, int index, juce::Rectangle<float> box, juce::Colour colour)
{
    // Turns fractions of the box into pixels; v grows downwards, so a small v is near the top.
    const auto at = [box] (float u, float v) { return juce::Point<float> (box.getX() + u * box.getWidth(), box.getY() + v * box.getHeight()); };
    // Radii are measured in box widths on both axes, so dots stay round. A radius of 0.09 in a box
    // of 16.5 pixels is about 1.5 pixels.
    const float unit = box.getWidth();
    const auto dot = [&] (float u, float v, float r)
    {
        const auto c = at (u, v);
        juce::Path e;
        e.addEllipse (c.x - r * unit, c.y - r * unit, 2.0f * r * unit, 2.0f * r * unit);
        fillPathWithinItsBounds (g, e);
    };
    const auto line = [&] (juce::Path& p, float u0, float v0, float u1, float v1)
    {
        p.startNewSubPath (at (u0, v0));
        p.lineTo (at (u1, v1));
    };
    const auto stroke = [&] (const juce::Path& p, float width, juce::PathStrokeType::JointStyle joint)
    { strokePathWithinItsBounds (g, p, juce::PathStrokeType (width, joint, juce::PathStrokeType::rounded)); };

    g.setColour (colour);
    juce::Path p;
    switch (index)
    {
        case kQuickRamp:
            p.startNewSubPath (at (0.14f, 0.72f));
            p.lineTo (at (0.5f, 0.28f));
            p.lineTo (at (0.86f, 0.28f));
            stroke (p, 2.3f, juce::PathStrokeType::mitered);
            dot (0.14f, 0.72f, 0.09f);
            dot (0.5f, 0.28f, 0.09f);
            dot (0.86f, 0.28f, 0.09f);
            break;
        case kQuickLfo:
        {
            juce::Path base;
            line (base, 0.1f, 0.5f, 0.9f, 0.5f);
            // The centre line is drawn fainter, then the full colour is set again for the wave and
            // its dots.
            g.setColour (colour.withMultipliedAlpha (0.55f));
            strokePathWithinItsBounds (g, base, juce::PathStrokeType (0.9f));
            g.setColour (colour);
            p.startNewSubPath (at (0.1f, 0.5f));
            // The first curve rises above the middle and the second mirrors it below: the control
            // heights 0.067 and 0.933 are both 0.433 away from 0.5.
            p.cubicTo (at (0.2457f, 0.0670f), at (0.3543f, 0.0670f), at (0.5f, 0.5f));
            p.cubicTo (at (0.6457f, 0.9330f), at (0.7543f, 0.9330f), at (0.9f, 0.5f));
            stroke (p, 2.3f, juce::PathStrokeType::curved);
            dot (0.1f, 0.5f, 0.09f);
            dot (0.9f, 0.5f, 0.09f);
            break;
        }
        case kQuickStrum:
            line (p, 0.625f, 0.208f, 0.875f, 0.208f);
            line (p, 0.375f, 0.5f, 0.875f, 0.5f);
            line (p, 0.125f, 0.792f, 0.875f, 0.792f);
            stroke (p, 3.0f, juce::PathStrokeType::curved);
            break;
        case kQuickJoin:
            p.startNewSubPath (at (0.04f, 0.76f));
            p.lineTo (at (0.3f, 0.76f));
            p.lineTo (at (0.7f, 0.24f));
            p.lineTo (at (0.96f, 0.24f));
            stroke (p, 2.5f, juce::PathStrokeType::curved);
            break;
        case kQuickChop:
        {
            juce::Path rings;
            const float d = unit / 6.0f;
            // The same d is used for width and height, so the rings are circles; x and y are
            // picked from two separate points of the box.
            for (float v : { 0.25f, 0.5833f })
                rings.addEllipse (at (1.0f / 12.0f, v).x, at (0.0f, v).y, d, d);
            strokePathWithinItsBounds (g, rings, juce::PathStrokeType (1.8f));
            line (p, 0.2258f, 0.3925f, 0.3333f, 0.5f);
            line (p, 0.5833f, 0.25f, 0.2258f, 0.6075f);
            line (p, 0.45f, 0.6167f, 0.5833f, 0.75f);
            line (p, 0.5833f, 0.5f, 0.6667f, 0.5f);
            line (p, 0.8333f, 0.5f, 0.9167f, 0.5f);
            stroke (p, 2.0f, juce::PathStrokeType::curved);
            break;
        }
        case kQuickDetune:
            for (float v : { 0.2f, 0.5f, 0.8f })
                line (p, 0.16f, 0.5f, 0.84f, v);
            stroke (p, 2.3f, juce::PathStrokeType::curved);
            // The dots come after the lines so that they cover the line ends.
            for (float v : { 0.2f, 0.5f, 0.8f })
                dot (0.84f, v, 0.085f);
            dot (0.16f, 0.5f, 0.105f);
            break;
        case kQuickArp:
        {
            // The blocks are placed on a grid of 24 units: each is 5 wide and 4 high, and v falls
            // from 15 to 4 so that they climb to the right.
            const float u = unit / 24.0f;
            for (auto corner : { juce::Point<float> (2.0f, 15.0f), { 9.5f, 9.5f }, { 17.0f, 4.0f } })
                fillRoundedRectangleWithinItsBounds (g, { box.getX() + corner.x * u, box.getY() + corner.y * u, 5.0f * u, 4.0f * u }, 1.2f * u);
            break;
        }
        case kQuickQuantize:
            line (p, 0.08f, 0.04f, 0.08f, 0.96f);
            stroke (p, 2.6f, juce::PathStrokeType::curved);
            fillRoundedRectangleWithinItsBounds (g, juce::Rectangle<float> (at (0.26f, 0.12f), at (0.94f, 0.4f)), 2.0f);
            fillRoundedRectangleWithinItsBounds (g, juce::Rectangle<float> (at (0.26f, 0.58f), at (0.7f, 0.86f)), 2.0f);
            break;
        // An index without an icon leaves the button blank.
        default:
            break;
    }
}

// The two triangles of a flip in a 256-unit box.
void drawFlipIcon (juce::Graphics& g, juce::Rectangle<float> box, bool vertical, juce::Colour colour)
{
    const auto at = [box] (float u, float v) { return juce::Point<float> (box.getX() + u / 256.0f * box.getWidth(), box.getY() + v / 256.0f * box.getHeight()); };
    juce::Path p;
    const auto triangle = [&] (float x1, float y1, float x2, float y2, float x3, float y3)
    { p.addTriangle (at (x1, y1), at (x2, y2), at (x3, y3)); };
    if (vertical)
    {
        // The pair mirrors across the middle at 128: 104 faces 152 and 40 faces 216. The
        // horizontal pair below does the same with x.
        triangle (56, 104, 216, 104, 56, 40);
        triangle (56, 152, 216, 152, 56, 216);
    }
    else
    {
        triangle (40, 200, 104, 200, 104, 40);
        triangle (152, 200, 216, 200, 152, 40);
    }
    g.setColour (colour);
    fillPathWithinItsBounds (g, p);
}

// A toothed wheel with a hole, stroked in a square.
void drawGearIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float stroke)
{
    const auto c = area.getCentre();
    // For an area 16 pixels wide the teeth reach 8 from the centre, the gaps 5.76, and the hole is
    // 4.8 across.
    const float outer = area.getWidth() * 0.5f, inner = outer * 0.72f;
    juce::Path gear;
    constexpr int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i)
    {
        // Each tooth: rise, top, fall, gap.
        const float angle = juce::MathConstants<float>::twoPi * (static_cast<float> (i) - 0.5f) / (teeth * 4);
        // Of each four points the middle two lie on the outer circle, which makes the flat top of
        // a tooth; 8 teeth take 32 points.
        const float r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        // Sine for x and minus cosine for y put angle 0 at the top and run clockwise on screen.
        const juce::Point<float> pt (c.x + r * std::sin (angle), c.y - r * std::cos (angle));
        if (i == 0)
            gear.startNewSubPath (pt);
        else
            gear.lineTo (pt);
    }
    // Closes the outline before the hole is added as a separate shape, so no line joins the two.
    gear.closeSubPath();
    gear.addEllipse (juce::Rectangle<float> (outer * 0.6f, outer * 0.6f).withCentre (c));
    g.setColour (colour);
    strokePathWithinItsBounds (g, gear, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The close check and step of a flyout; true while it still moves or a close is pending.
bool stepFlyout (bool& open, bool& closing, double closeTime, FlyoutAnimation& anim, double now)
{
    // A close waits 150 ms. With a close time of 1000 the flyout is still open at 1100; the first
    // paint after 1150 clears both flags, and the slide back starts in that same paint because
    // step runs next.
    if (closing && now - closeTime > 150.0)
        open = closing = false;
    const float t = anim.step (open, now);
    // A pending close counts as moving: without the repaints it brings, no later paint might come
    // to notice that the delay has passed.
    return t < 1.0f || closing;
}
} // namespace

float PianoRollEditor::getRightToolsBottom() const
{
    const float s = uiScale();
    // With the panel's top at 600 and a scale of 1 the result is 576, or 548 in a plugin build,
    // which leaves another 28.
    return getExpressionPanelTop() - 24.0f * s - (isPluginBuild() ? 28.0f * s : 0.0f);
}

void PianoRollEditor::drawQuickActionBar (juce::Graphics& g)
{
    auto& q = quickBar;
    // An empty rectangle contains no point, so a hidden button can't be hit at its old place. The
    // chevron is left out because it stays visible when the bar is collapsed.
    const auto emptyAll = [&q]
    {
        q.actionRects.fill ({});
        q.flipRect = q.flipAltRect = q.gearRect = {};
    };
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        // Nothing to draw; the probe still sees every step.
        emptyAll();
        q.chevronRect = {};
        for (const char* step : { "  qab: after fit rule", "  qab: after 8 buttons", "  qab: after flip pair",
                                  "  qab: after join flyout", "  qab: before chevron" })
            paintProbeStamp (step);
        return;
    }

    const auto content = getRollContentArea();
    const float s = uiScale();
    // A first fit that ignores the help strip, needed to know how wide the column is before
    // testing whether the strip reaches into it.
    float b = quickBarScale (quickBarRoom (*this, quickBarOwnLimit (*this), s), s);
    // Above the help strip, unless the strip keeps left of the bar.
    if (helpStripOpen && helpStripRect.getRight() > static_cast<float> (getWidth()) - 40.0f * b)
        b = quickBarScale (quickBarRoom (*this, std::min (quickBarOwnLimit (*this), q.helpStripTop), s), s);
    q.barScale = b;
    paintProbeStamp ("  qab: after fit rule");

    const float width = static_cast<float> (getWidth());
    // Buttons are 36 units wide in a column of 40, which leaves 4 at the roll's right edge. The
    // pitch of 38 is a 33 unit button and a gap of 5.
    const float x = width - 40.0f * b;
    const float y0 = content.getY() + 8.0f * b;
    const float pitch = 38.0f * b, bw = 36.0f * b, bh = 33.0f * b;
    const auto& theme = getTheme();
    const bool light = theme.isLightSkin();
    const auto rounded = [b] (juce::Rectangle<float> r)
    {
        juce::Path p;
        p.addRoundedRectangle (r, 5.0f * b);
        return p;
    };

    if (quickBarCollapsed)
    {
        emptyAll();
    }
    else
    {
        // A focused note counts as a selection even when no note is selected.
        const bool hasSelection = ! selectedNoteIds.empty() || focusedNoteId >= 0;
        const auto look = idleLook (theme);
        const auto accent = theme.getAccentColour();
        const auto idleIcon = juce::Colour (perceivedBrightness (quickButtonColour (theme)) > 0.5f ? 0xFF1E293Bu : 0xFFDBE4F0u);

        for (int i = 0; i < kQuickActionCount; ++i)
        {
            const juce::Rectangle<float> r (x, y0 + pitch * static_cast<float> (i), bw, bh);
            q.actionRects[static_cast<size_t> (i)] = r;
            // The button whose settings flyout is open stays lit after the pointer has left it for
            // the gear.
            const bool pressed = q.gearOpen && i == q.gearTarget;
            const bool lit = i == q.hoverIndex || pressed;
            // With hoverAlpha at 1, an unlit button gets 0.75, and 0.75 * 0.35 = 0.26 without a
            // selection. The button with the open flyout is exempt from that dimming.
            float f = lit ? q.hoverAlpha : q.hoverAlpha * 0.75f;
            if (! hasSelection && ! pressed)
                f *= 0.35f;
            const auto shape = rounded (r);
            dropShadow (g, shape, f);
            // Without a selection a hovered button keeps the idle look, though at a higher alpha.
            if (lit && hasSelection)
                drawLitButton (g, shape, r, b, accent, true);
            else
                drawIdleButton (g, shape, r, b, look, f);
            const float iconAlpha = lit ? 1.0f : (hasSelection ? 0.72f : 0.32f);
            const auto iconColour = lit && hasSelection
                                        ? readableOn (dividedBy (accent, 1.2f), dividedBy (accent, 1.55f), juce::Colours::white)
                                        : idleIconOver (theme, look, f, idleIcon, iconAlpha, ! hasSelection && ! pressed);
            drawQuickIcon (g, i, juce::Rectangle<float> (16.5f * b, 16.5f * b).withCentre (r.getCentre()), iconColour);
        }
        paintProbeStamp ("  qab: after 8 buttons");

        // One time for both flyouts, so they advance by the same step in a paint.
        const double now = clock->highResolutionMs();
        bool moving = stepFlyout (q.flipOpen, q.flipClosing, q.flipCloseTime, q.flipAnim, now);
        // The ninth place of the column, after the eight actions.
        const juce::Rectangle<float> flip (x, y0 + 8.0f * pitch, bw, bh);
        q.flipRect = flip;
        const float f = (hasSelection ? 1.0f : 0.35f) * (q.flipOpen ? q.hoverAlpha : 0.75f * q.hoverAlpha);
        const auto play = theme.getPlayColour();
        if (q.flipOpen && hasSelection)
            drawLitButton (g, rounded (flip), flip, b, play, false);
        else
            drawIdleButton (g, rounded (flip), flip, b, look, f);
        const auto flipIconBox = juce::Rectangle<float> (16.5f * b, 16.5f * b).withCentre (flip.getCentre());
        const auto flipIdle = juce::Colour (light ? 0xFF1E293Bu : 0xFFCBD5E1u);
        const float flipAlpha = q.flipOpen ? 1.0f : (hasSelection ? 0.72f : 0.28f);
        const auto flipIcon = q.flipOpen && hasSelection
                                  ? readableOn (dividedBy (play, 1.2f), dividedBy (play, 1.55f),
                                                juce::Colour (light ? 0xFF0F172Au : 0xFFFFFFFFu))
                                  : idleIconOver (theme, look, f, flipIdle, flipAlpha, ! hasSelection);
        drawFlipIcon (g, flipIconBox, q.flipVerticalFirst, flipIcon);

        const float v = q.flipAnim.value;
        // Below 0.01 the second button is neither drawn nor hittable, which also covers the tail
        // of the slide back.
        if (v > 0.01f)
        {
            // Fully out it has moved 41 units; being 36 wide, it leaves a gap of 5 to the flip
            // button.
            const auto alt = flip.translated (-41.0f * b * v, 0.0f);
            q.flipAltRect = alt;
            const auto shape = rounded (alt);
            dropShadow (g, shape, f * v);
            drawIdleButton (g, shape, alt, b, look, f * v);
            // The second button shows the other flip direction, and its icon is shifted by the
            // same distance as its frame.
            drawFlipIcon (g, flipIconBox.translated (alt.getX() - flip.getX(), 0.0f), ! q.flipVerticalFirst,
                          flipIdle.withAlpha (0.72f * v));
        }
        else
        {
            q.flipAltRect = {};
        }
        paintProbeStamp ("  qab: after flip pair");

        // The call stands before the || on purpose: the other way round, a moving flip flyout
        // would skip it and freeze the gear.
        moving = stepFlyout (q.gearOpen, q.gearClosing, q.gearCloseTime, q.gearAnim, now) || moving;
        // A negative target falls back to the Join row, and the upper bound keeps the gear beside
        // one of the action buttons.
        const int k = std::min (q.gearTarget < 0 ? kQuickJoin : q.gearTarget, kQuickActionCount - 1);
        const float gv = q.gearAnim.value;
        if (gv > 0.01f)
        {
            // A square with sides of 33 units. Fully out its left edge is 38 units left of the
            // column, which leaves a gap of 5.
            const juce::Rectangle<float> gear (x - 38.0f * b * gv, y0 + pitch * static_cast<float> (k), bh, bh);
            q.gearRect = gear;
            const auto shape = rounded (gear);
            dropShadow (g, shape, gv);
            fillVertical (g, shape, look.top.withMultipliedAlpha (gv), look.bottom.withMultipliedAlpha (gv));
            // The hover is tested against the pointer during the paint, because the gear slides
            // and can arrive under a pointer that hasn't moved.
            const bool over = clock->isPointerOver (*this) && gear.contains (paintPointer (*clock, *this));
            g.setColour ((over ? accent : look.outline).withMultipliedAlpha (gv));
            strokePathWithinItsBounds (g, shape, juce::PathStrokeType (over ? 1.2f : 0.8f));
            const auto iconColour = juce::Colour (perceivedBrightness (look.top) > 0.5f ? 0xFF1E293Bu : 0xFFE2E8F0u);
            drawGearIcon (g, gear.reduced (0.24f * bh), iconColour.withAlpha (gv), 1.7f * b);
        }
        else
        {
            q.gearRect = {};
        }
        paintProbeStamp ("  qab: after join flyout");
        // Keeps the animation going one paint at a time, and stops once both flyouts rest.
        if (moving)
            repaint();
    }

    paintProbeStamp ("  qab: before chevron");
    // Nine buttons and eight gaps come to 337 units, then 4 pixels: at b = 1 the chevron sits 341
    // below the first button's top. Collapsed, it moves up to that top.
    const float chevronY = y0 + (quickBarCollapsed ? 0.0f : 8.0f * 5.0f * b + 9.0f * 33.0f * b + 4.0f);
    const juce::Rectangle<float> chevron (width - 38.0f * b, chevronY, 32.0f * b, 18.0f * b);
    q.chevronRect = chevron;
    if (q.chevronHover)
    {
        g.setColour (juce::Colour (0xCC1E293Bu));
        fillRoundedRectangleWithinItsBounds (g, chevron, 3.0f);
        g.setColour (juce::Colour (0xFF334155u));
        juce::Path frame;
        frame.addRoundedRectangle (chevron, 3.0f);
        strokePathWithinItsBounds (g, frame, juce::PathStrokeType (0.7f));
    }
    const auto c = chevron.getCentre();
    // Positive is down, so the mark points down when the bar can expand and up when it can
    // collapse. These sizes are in pixels and don't follow b.
    const float tip = quickBarCollapsed ? 3.6f : -3.6f, ends = quickBarCollapsed ? -2.4f : 2.4f;
    juce::Path mark;
    mark.startNewSubPath (c.x - 9.0f, c.y + ends);
    mark.lineTo (c.x, c.y + tip);
    mark.lineTo (c.x + 9.0f, c.y + ends);
    g.setColour (juce::Colour (0xFFCBD5E1u).withAlpha (q.chevronHover ? 0.85f : 0.22f));
    strokePathWithinItsBounds (g, mark, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace tq
