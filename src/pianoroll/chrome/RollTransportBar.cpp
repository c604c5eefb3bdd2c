// The roll's top bar: the five setting buttons, the playback-mode group with its gear, and the
// plug-in builds' Space target pill. It draws and records the rectangles the mouse handlers
// test; it keeps no state of its own.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/CachedDropShadow.h"
#include "ui/RollColours.h"
#include "pianoroll/core/RollNaming.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

namespace
{
// Paints the toolbar and, while doing so, stores each control's rectangle in transportRects, which
// pressToolbarBand tests later. What can be pressed is therefore what the last toolbar paint laid
// out. The icon helpers only build paths inside a given button; drawPlaybackBar picks the colour
// and strokes or fills them. Lit states come from the editor's own fields and from
// isOutputEnabled, so a change to any of them needs a repaint to show. fillTransportSlots has to
// run first, since it hooks the drawing into the paint slots.
const juce::Colour kSegmentTop (0xe0080c14u), kSegmentBottom (0xf0040810u);
const juce::Colour kSegmentHighlight (0x15ffffffu), kSegmentOutline (0xff475569u);
const juce::Colour kSegmentText (0xff94a3b8u), kOffSelected (0xff5a6577u), kGearColour (0xffcbd5e1u);

// Darkening by k divides each channel by 1 + k.
juce::Colour darkenedBy (juce::Colour c, float k) { return darkenBy (c, 1.0f / (1.0f + k)); }

// The unselected look: gradient, a highlight line of the given width from x + 2.5, outline.
void fillUnselected (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> r, float highlightWidth)
{
    g.setGradientFill (juce::ColourGradient (kSegmentTop, 0.0f, r.getY(), kSegmentBottom, 0.0f, r.getBottom(), false));
    g.fillPath (shape);
    g.setColour (kSegmentHighlight);
    // The start at 2.5 matches the corner radius of the shapes passed in, so the line begins where
    // the rounding ends.
    g.fillRect (r.getX() + 2.5f, r.getY(), highlightWidth, 1.0f);
    g.setColour (kSegmentOutline);
    g.strokePath (shape, juce::PathStrokeType (0.8f));
}

// White, or near-black where white would not read, over drawBevelPanel's fill of `colour`.
juce::Colour readableOnBevel (juce::Colour colour)
{
    // The factors are 1 / 1.05 and 1 / 1.3, the lightest and darkest tone the text has to stand
    // out from. They have to follow the shading of drawBevelPanel.
    return readableOn (lightenBy (colour, 0.952381f), darkenBy (colour, 0.7692308f), juce::Colours::white);
}

// Text first in black at 0.4 one pixel lower, then in its colour.
void drawShadowedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification j,
                       juce::Colour colour)
{
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawText (text, box.translated (0.0f, 1.0f), j, false);
    g.setColour (colour);
    g.drawText (text, box, j, false);
}

void drawGroupDivider (juce::Graphics& g, float x, float T, float s, bool light)
{
    // Rounding x keeps the line on one pixel column instead of blurring it over two. The line is
    // centred in the height T: with T 40 and scale 1 it runs from 12 to 28.
    g.setColour (juce::Colour (light ? 0x59555555u : 0x59b0bec5u));
    g.fillRect (std::round (x), T / 2.0f - 8.0f * s, 1.0f, 16.0f * s);
}

// A U made of two prongs and two curved corners, with a separate stem from the bottom of the bowl.
// The path is open and meant to be stroked. In a button of 17 by 24 the prongs stand 6.12 apart
// and the icon is 14.4 high.
juce::Path tuningForkIcon (juce::Rectangle<float> r)
{
    const auto c = r.getCentre();
    const float h = r.getHeight() * 0.6f, w = r.getWidth() * 0.36f;
    juce::Path p;
    p.startNewSubPath (c.x - w / 2.0f, c.y - h / 2.0f);
    p.lineTo (c.x - w / 2.0f, c.y);
    p.quadraticTo (c.x - w / 2.0f, c.y + w / 2.0f, c.x, c.y + w / 2.0f);
    p.quadraticTo (c.x + w / 2.0f, c.y + w / 2.0f, c.x + w / 2.0f, c.y);
    p.lineTo (c.x + w / 2.0f, c.y - h / 2.0f);
    p.startNewSubPath (c.x, c.y + w / 2.0f);
    p.lineTo (c.x, c.y + h / 2.0f);
    return p;
}

// A horseshoe magnet on a 256-unit grid scaled to 0.909 of the button height; `poles` gets the
// two pole tips.
juce::Path magnetIcon (juce::Rectangle<float> r, juce::Path& poles)
{
    const float size = r.getHeight() * 0.909f;
    // One grid unit in pixels. A button 24 high gives a size of about 21.8 and a unit of about
    // 0.085, with grid point 128, 128 on the button's centre.
    const float u = size / 256.0f;
    const float x0 = r.getCentreX() - size / 2.0f, y0 = r.getCentreY() - size / 2.0f;
    const auto at = [&] (float x, float y) { return juce::Point<float> (x0 + x * u, y0 + y * u); };
    juce::Path body;
    body.startNewSubPath (at (64, 48));
    body.lineTo (at (64, 136));
    body.quadraticTo (at (64, 208), at (128, 208));
    body.quadraticTo (at (192, 208), at (192, 136));
    body.lineTo (at (192, 48));
    juce::Path stroked;
    // Turns the centre line into a filled outline. A stroke of 40 around x 64 covers 44 to 84, and
    // around x 192 it covers 172 to 212, which are exactly the sides of the pole rectangles below;
    // change them together.
    juce::PathStrokeType (40.0f * u).createStrokedPath (stroked, body);
    poles.clear();
    poles.addRectangle (juce::Rectangle<float> (at (44, 48), at (84, 88)));
    poles.addRectangle (juce::Rectangle<float> (at (172, 48), at (212, 88)));
    return stroked;
}

// Four upright bars, tall and short in turn, at one to four fifths of the width. In a button 24
// high they are about 10.1 and 5.8 long.
juce::Path grooveIcon (juce::Rectangle<float> r)
{
    juce::Path p;
    const float step = r.getWidth() / 5.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float h = r.getHeight() * (i % 2 == 0 ? 0.42f : 0.24f);
        const float x = r.getX() + step * (static_cast<float> (i) + 1.0f);
        p.startNewSubPath (x, r.getCentreY() - h / 2.0f);
        p.lineTo (x, r.getCentreY() + h / 2.0f);
    }
    return p;
}

// Four level dashes climbing from lower left to upper right, each starting where the one before
// ends. In a button 24 high they lie 3.84 apart, from 5.76 below the centre to 5.76 above it.
juce::Path scaleIcon (juce::Rectangle<float> r)
{
    juce::Path p;
    const float w = r.getWidth() * 0.5f, step = r.getHeight() * 0.1f;
    for (int i = 0; i < 4; ++i)
    {
        const float y = r.getCentreY() + (1.5f - static_cast<float> (i)) * step * 1.6f;
        const float x = r.getCentreX() - w / 2.0f + static_cast<float> (i) * w / 4.0f;
        p.startNewSubPath (x, y);
        p.lineTo (x + w / 4.0f, y);
    }
    return p;
}

juce::Path padlockIcon (juce::Rectangle<float> r)
{
    const auto c = r.getCentre();
    const float s = r.getHeight() * 0.22f;
    juce::Path p;
    p.addRoundedRectangle (c.x - s, c.y - s * 0.2f, 2.0f * s, 1.6f * s, 1.0f);
    juce::Path shackle;
    // JUCE measures arc angles clockwise from the top, so this range is the upper half. The arc is
    // centred on the body's top edge, and so both ends meet the body.
    shackle.addCentredArc (c.x, c.y - s * 0.2f, s * 0.65f, s * 0.9f, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi, true);
    // The arc is turned into an outline so that the caller can fill shackle and body as one path.
    juce::PathStrokeType (1.4f).createStrokedPath (shackle, shackle);
    p.addPath (shackle);
    return p;
}

// Walks clockwise around the centre, tooth by tooth. The eight teeth are 45 degrees apart; each
// takes 22.5 at its root and 13.5 at its tip, and an arc of 22.5 at the inner radius leads to the
// next one.
juce::Path gearIcon (juce::Point<float> c, float u)
{
    juce::Path p;
    const int teeth = 8;
    const float outer = 9.0f * u, inner = 7.0f * u;
    const float half = juce::MathConstants<float>::pi / teeth * 0.5f;
    for (int i = 0; i < teeth; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * static_cast<float> (i) / teeth;
        // Angle 0 points up and angles grow clockwise, as y runs downwards.
        const auto polar = [&] (float radius, float angle)
        { return juce::Point<float> (c.x + radius * std::sin (angle), c.y - radius * std::cos (angle)); };
        // Only the first tooth opens the outline. Each later one starts where the arc of the tooth
        // before it ended.
        if (i == 0)
            p.startNewSubPath (polar (inner, a - half));
        p.lineTo (polar (outer, a - half * 0.6f));
        p.lineTo (polar (outer, a + half * 0.6f));
        p.lineTo (polar (inner, a + half));
        // The arc starts at the path's current position, so the line to the tooth's root has to
        // come just before it.
        appendArcSegment (p, polar (inner, a + juce::MathConstants<float>::twoPi / teeth - half), inner, true);
    }
    p.closeSubPath();
    return p;
}
} // namespace

// Appends an arc of radius r from the path's current position to the given point as a single cubic
// curve. With sweep it runs clockwise on screen, otherwise counter-clockwise, and it takes the
// shorter way, half a turn at most. Example: from 0, 0 to 6, 0 with radius 5 and sweep, half the
// chord is 3, the centre lies 4 away at 3, 4, and the arc spans about 73.7 degrees.
void appendArcSegment (juce::Path& path, juce::Point<float> to, float r, bool sweep)
{
    const auto from = path.getCurrentPosition();
    const auto chord = to - from;
    const float length = chord.getDistanceFromOrigin();
    // Without a chord there is no direction, and the normal below would divide by zero. The path
    // is left as it was.
    if (length <= 0.0f)
        return;
    const float h = length / 2.0f;
    // If the points are further apart than 2r, no such circle exists. The max then makes the
    // offset 0 and puts the centre midway, instead of taking the root of a negative number.
    const float offset = std::sqrt (std::max (r * r, h * h) - h * h);
    const juce::Point<float> normal (-chord.y / length, chord.x / length);
    const auto centre = (from + to) / 2.0f + normal * (sweep ? offset : -offset);
    const float a0 = std::atan2 (from.y - centre.y, from.x - centre.x);
    const float a1 = std::atan2 (to.y - centre.y, to.x - centre.x);
    float delta = a1 - a0;
    // atan2 jumps from 180 to -180 degrees, so the difference can have the wrong sign. Going from
    // 170 to -170 gives -340, and a full turn added makes it the 20 that is meant.
    if (sweep && delta < 0.0f)
        delta += juce::MathConstants<float>::twoPi;
    if (! sweep && delta > 0.0f)
        delta -= juce::MathConstants<float>::twoPi;
    // Usual handle length for a cubic that follows a circle, about 0.552 r for a quarter turn. A
    // negative delta makes it negative, which turns both handles round for the counter-clockwise
    // case.
    const float k = 4.0f / 3.0f * std::tan (delta / 4.0f) * r;
    const juce::Point<float> t0 (-std::sin (a0), std::cos (a0)), t1 (-std::sin (a1), std::cos (a1));
    path.cubicTo (from + t0 * k, to - t1 * k, to);
}

// The lambdas hold this editor's pointer, so the slots must not be painted after the editor is
// gone.
void PianoRollEditor::fillTransportSlots()
{
    paintSlots.fill (PaintSlot::playbackBar, [this] (juce::Graphics& g) { drawPlaybackBar (g); });
    paintSlots.fill (PaintSlot::loopMarker, [this] (juce::Graphics& g) { drawLoopMarker (g); });
    fillExpressionSlot();
}

// The flag, when set, takes precedence over the processor. With neither of them the output counts
// as enabled, so the bar shows a mode and not OFF.
bool PianoRollEditor::isOutputEnabled() const
{
    if (outputEnabledFlag != nullptr)
        return *outputEnabledFlag;
    return processor == nullptr || processor->outputEnabled.load();
}

// Measures the label and lets fitToolRow decide where the group starts and whether the Space pill
// has room. The font size is fixed, so the label does not grow with uiScale as the buttons do.
PianoRollEditor::PlaybackGroupLayout PianoRollEditor::getPlaybackGroupLayout() const
{
    PlaybackGroupLayout l;
    l.labelWidth = makeSairaSemiBoldFont (15.0f).getStringWidthFloat ("Playback:") + 8.0f;
    const auto row = fitToolRow (static_cast<float> (getWidth()), uiScale(), l.labelWidth, isPluginBuild());
    l.spaceShown = row.spaceShown;
    l.x0 = row.groupStart;
    return l;
}

// The sections must run in this order, because later positions come from rectangles stored
// earlier: the icons start from gridSettings, the gear from offMode and the Space pill from
// playbackGear.
void PianoRollEditor::drawPlaybackBar (juce::Graphics& g)
{
    // A repaint of the rows below the toolbar keeps its rectangles from the last paint of it.
    if (getWidth() <= 0 || getHeight() <= 0 || ! g.clipRegionIntersects ({ 0, 0, getWidth(), toolbarH }))
        return;
    const auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    const bool light = theme.isLightSkin();
    const float s = uiScale();
    const float W = static_cast<float> (getWidth());
    const float T = static_cast<float> (toolbarH);
    const auto play = theme.getPlayColour();

    // 1. background
    const auto base = juce::Colour (skin.toolbarBg != 0 ? skin.toolbarBg : skin.background);
    const auto slate = juce::Colour (0xff3a4a5cu);
    // A light skin darkens slightly towards the bottom, to 1 / 1.04 of the base colour. A dark
    // skin mixes in slate instead, from 6 percent at the top to 20 at the bottom.
    g.setGradientFill (light ? juce::ColourGradient (base, 0.0f, 0.0f, darkenBy (base, 0.9615385f), 0.0f, T, false)
                             : juce::ColourGradient (base.interpolatedWith (slate, 0.06f), 0.0f, 0.0f,
                                                     base.interpolatedWith (slate, 0.2f), 0.0f, T, false));
    g.fillRect (0.0f, 0.0f, W, T);
    // The cast picks the alpha overload that counts from 0 to 255, so this is white at about 3
    // percent. The float overload expects 0 to 1.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (8)));
    g.fillRect (0.0f, T - 2.0f, W, 1.0f);
    g.setColour (light ? darkenBy (base, 0.8474576f) : base.interpolatedWith (juce::Colour (0xff3a4555u), 0.9f));
    g.fillRect (0.0f, 0.0f, W, 1.0f);
    g.fillRect (0.0f, T - 1.0f, W, 1.0f);

    // 2. grid settings button
    {
        const juce::Rectangle<float> r (6.0f, (T - 18.0f * s) / 2.0f, 27.0f * s, 18.0f * s);
        // A skin value of 0 means the skin sets no button colour, and the built-in one is used.
        const auto button = juce::Colour (skin.button != 0 ? skin.button : 0xff0a0e18u);
        g.setGradientFill (juce::ColourGradient (theme.getDimmedCustomColour (juce::Colour (0xff050810u)), 0.0f, r.getY(),
                                                 button, 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 2.0f);
        // On a bright button the white highlight would hardly show, so a faint dark line takes its
        // place.
        g.setColour (skin.button != 0 && button.getBrightness() > 0.5f ? juce::Colour (0x10000000u) : kSegmentHighlight);
        g.fillRect (r.getX() + 2.0f, r.getY(), r.getWidth() - 4.0f, 1.0f);
        g.setColour (theme.getMutedCustomColour (kSegmentOutline));
        g.drawRoundedRectangle (r, 2.0f, 0.8f);
        const auto c = r.getCentre();
        juce::Path caret;
        caret.addTriangle (c.x - 3.8f, c.y - 2.2f, c.x + 3.8f, c.y - 2.2f, c.x, c.y + 3.0f);
        g.setColour (juce::Colour (0xffd0d8e0u));
        g.fillPath (caret);
        transportRects.gridSettings = r;
    }

    // 3. icon buttons
    const auto unlit = juce::Colour (light ? 0xff2a3444u : 0xffb4b4b4u);
    const auto iconY = (T - 24.0f * s) / 2.0f;
    // The lambda keeps its own running x, which is why it is mutable, and each call hands out the
    // next rectangle. At scale 1 the grid button ends at 33, so tuning takes 39 to 56, snap 58 to
    // 80, groove 82 to 108 and scale 110 to 133. Changing the order of the calls moves the
    // buttons.
    auto nextButton = [&, x = transportRects.gridSettings.getRight() + 6.0f] (float width) mutable
    {
        const juce::Rectangle<float> r (x, iconY, width * s, 24.0f * s);
        x = r.getRight() + 2.0f;
        return r;
    };
    const auto strokeIcon = [&] (const juce::Path& p, juce::Colour c)
    {
        g.setColour (c);
        g.strokePath (p, juce::PathStrokeType (1.5f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    transportRects.tuning = nextButton (17.0f);
    // Lit only when tuning is switched on and one is loaded.
    strokeIcon (tuningForkIcon (transportRects.tuning), tuning.enabled && tuning.loaded ? play : unlit);

    transportRects.snap = nextButton (22.0f);
    {
        const bool lit = timeSnapping || pitchSnapping;
        juce::Path poles;
        const auto magnet = magnetIcon (transportRects.snap, poles);
        // The magnet goes first, as the pole tips are painted over its ends.
        g.setColour (lit ? play : unlit);
        g.fillPath (magnet);
        g.setColour (lit ? darkenBy (play, 0.625f) : juce::Colour (0xff1e293bu));
        g.fillPath (poles);
    }

    transportRects.groove = nextButton (26.0f);
    strokeIcon (grooveIcon (transportRects.groove), grooveSettings.isActive() ? play : unlit);

    transportRects.scale = nextButton (23.0f);
    // The padlock needs both flags; a lock without the highlight shows the plain unlit icon.
    if (scaleHighlight && scaleLock)
    {
        g.setColour (amberColour());
        g.fillPath (padlockIcon (transportRects.scale));
    }
    else
    {
        strokeIcon (scaleIcon (transportRects.scale), scaleHighlight ? play : unlit);
    }
    if (scaleHighlight)
    {
        const auto& key = syncScaleSnapToProcessor();
        // The clamp keeps a scaleMode outside the table from reading past it; such a value shows
        // the first or last name instead.
        const auto text = noteNameInKeyShort (key, scaleRoot) + " "
                          + ScaleTable[static_cast<size_t> (juce::jlimit (0, kNumScaleTypes - 1, scaleMode))].shortName;
        const auto font = makeSairaSemiBoldFont (11.0f);
        g.setFont (font);
        // The text lies beside the button and is not stored in transportRects, so it does not
        // widen the scale button's press area.
        const juce::Rectangle<float> box (transportRects.scale.getRight() + 2.0f, iconY,
                                          font.getStringWidthFloat (text) + 4.0f, 24.0f * s);
        drawShadowedText (g, text, box, juce::Justification::centredLeft, scaleLock ? amberColour() : play);
    }

    // 4. playback group
    const auto group = getPlaybackGroupLayout();
    const auto label = theme.getSecondaryTextColour();
    g.setFont (makeSairaSemiBoldFont (15.0f));
    g.setColour (label);
    g.drawText ("Playback:", juce::Rectangle<float> (group.x0, 0.0f, group.labelWidth, T), juce::Justification::centredLeft,
                false);

    const bool output = isOutputEnabled();
    const float segY = (T - 24.0f * s) / 2.0f, segH = 24.0f * s;
    // One part of the mode switch. rect points at the transportRects member that receives the
    // part's position when it is drawn.
    struct Segment
    {
        const char* text;
        float width;
        bool roundLeft, roundRight, selected;
        juce::Colour fill;
        juce::Rectangle<float>* rect;
    };
    // Exactly one part is selected: OFF when the output is off, otherwise AUTO for mode 0 and
    // TRIGGER for any other mode. At scale 1 the three widths add up to 154.
    const Segment segments[] = {
        { "AUTO", 50.0f * s, true, false, output && playbackMode == 0, darkenedBy (play, 0.1f), &transportRects.autoMode },
        { "TRIGGER", 64.0f * s, false, false, output && playbackMode != 0, darkenedBy (theme.getAccent2Colour(), 0.1f),
          &transportRects.triggerMode },
        { "OFF", 40.0f * s, false, true, ! output, kOffSelected, &transportRects.offMode },
    };
    float x = group.x0 + group.labelWidth;
    const auto segmentFont = makeJuraSemiBoldFont (14.0f);
    for (const auto& seg : segments)
    {
        const juce::Rectangle<float> r (x, segY, seg.width, segH);
        juce::Path shape;
        // The flags go in the order top left, top right, bottom left, bottom right, so the outer
        // ends are rounded and the inner joints stay square.
        shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2.5f, 2.5f, seg.roundLeft,
                                   seg.roundRight, seg.roundLeft, seg.roundRight);
        if (seg.selected)
            drawBevelPanel (g, shape, seg.fill);
        else
            fillUnselected (g, shape, r, r.getWidth() - 2.5f);
        g.setFont (segmentFont);
        drawShadowedText (g, seg.text, r, juce::Justification::centred, seg.selected ? readableOnBevel (seg.fill) : kSegmentText);
        *seg.rect = r;
        // No gap is added, so the three parts touch and read as one switch.
        x = r.getRight();
    }
    // Drawn after the loop, because a part's fill would otherwise cover the line at its edge.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    for (const auto* r : { &transportRects.triggerMode, &transportRects.offMode })
        g.fillRect (r->getX(), segY + 2.0f, 1.0f, segH - 4.0f);

    {
        const float size = 22.0f * s;
        const juce::Rectangle<float> r (transportRects.offMode.getRight() + 10.0f * s, (T - size) / 2.0f, size, size);
        juce::Path shape;
        shape.addRoundedRectangle (r, 2.5f);
        // Static, so the cache lasts from one paint to the next; all editors in the process share
        // this one object.
        static CachedDropShadow shadow (2);
        shadow.draw (g, juce::DropShadow (juce::Colour (0x60000000u), 4, { 0, 3 }), shape);
        fillUnselected (g, shape, r, size - 5.0f);
        // The gear is designed on 24 units scaled to 0.7 of the button. At scale 1 the unit is
        // about 0.64 and the teeth reach about 5.8 pixels from the centre.
        const float u = size * 0.7f / 24.0f;
        auto gear = gearIcon (r.getCentre(), u);
        // The hub joins the same path and is stroked with it, so it shows as a ring.
        gear.addEllipse (r.getCentreX() - 3.0f * u, r.getCentreY() - 3.0f * u, 6.0f * u, 6.0f * u);
        g.setColour (kGearColour);
        g.strokePath (gear, juce::PathStrokeType (1.5f * u));
        transportRects.playbackGear = r;
    }

    // Cleared on each toolbar paint, so a pill that no longer fits does not leave its old
    // rectangle behind for presses.
    transportRects.spaceTarget = {};
    if (group.spaceShown)
    {
        // At scale 1, counted from the gear's right edge, the divider is at 20, the label starts
        // at 31 and the pill runs from 95 to 157.
        const float x1 = transportRects.playbackGear.getRight() + 10.0f * s;
        drawGroupDivider (g, x1 + 10.0f, T, s, light);
        g.setFont (makeSairaSemiBoldFont (15.0f));
        g.setColour (label);
        g.drawText ("Space:", juce::Rectangle<float> (x1 + 21.0f, 0.0f, 62.0f * s, T), juce::Justification::centredLeft,
                    false);
        const juce::Rectangle<float> pill (x1 + 21.0f + 64.0f * s, segY, 62.0f * s, segH);
        juce::Path shape;
        shape.addRoundedRectangle (pill, 2.5f);
        const auto spaceFill = darkenedBy (spaceBarDAW ? theme.getAccent2Colour() : theme.getAccentColour(), 0.1f);
        drawBevelPanel (g, shape, spaceFill);
        g.setFont (segmentFont);
        // The pill names the present target, which a press on it switches to the other.
        drawShadowedText (g, spaceBarDAW ? "DAW" : "PLUGIN", pill, juce::Justification::centred, readableOnBevel (spaceFill));
        transportRects.spaceTarget = pill;
    }
}

} // namespace tq
