/*
 * Draws the transport and toggle buttons of the header as vector icons scaled to their bounds, and
 * passes presses on through callbacks. The buttons hold only display state: the owner pushes in
 * the armed, playing, level or beat values, and painting derives the colours from them and the
 * hover state. Record and metronome also need a regular tick, which advances the pulse or keeps
 * the beat flash repainting. Some buttons act on release inside their bounds, others already on
 * the press. The follow and reveal segments share one background painter, whose returned colour is
 * then used for the icon.
 */
#include "editor/header/TransportButtons.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

const juce::Colour kRed (0xFFEF4444);
const juce::Colour kGrey (0xFFB4B4B4);

// The row buttons' drawing frame: w2, h2 and the icon centre.
struct RowFrame
{
    // The frame leaves one pixel on each side, so for a width of 30 w2 is 28 and cx is 15, the
    // true middle.
    explicit RowFrame (const juce::Component& c)
        : w (static_cast<float> (c.getWidth())), h (static_cast<float> (c.getHeight())),
          w2 (juce::jmax (0.0f, w - 2.0f)), h2 (juce::jmax (0.0f, h - 2.0f)), cx (w2 / 2.0f + 1.0f), cy (h2 / 2.0f + 1.0f)
    {
    }
    // The initialisers run in this declaration order: w and h must come before w2 and h2, and
    // those before cx and cy, which are computed from them.
    float w, h, w2, h2, cx, cy;
};

// Takes an alpha already scaled to 0..255. The limit comes before the cast, since an out-of-range
// value would wrap around in a byte.
juce::uint8 alphaByte (float a)
{
    return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (a)));
}

} // namespace

void TwoCallbackButton::mouseUp (const juce::MouseEvent& e)
{
    // Releasing outside the button cancels the press for both mouse buttons.
    if (! isInside (e))
        return;
    if (e.mods.isPopupMenu())
        callIfSet (onRightClick);
    else
        callIfSet (onClick);
}

// ---- mic -------------------------------------------------------------------------------------

MicButton::MicButton()
{
    setTooltip ("Voice / audio recording - click to enable, right-click for settings");
}

void MicButton::paint (juce::Graphics& g)
{
    const RowFrame f (*this);
    const auto& theme = getTheme();
    juce::Colour colour = kGrey;
    // Armed outranks active, and both outrank hovering, so the state colours don't change under
    // the mouse.
    if (armed)
        colour = kRed;
    else if (active)
        colour = theme.getPlayColour();
    else if (isHovered())
        colour = juce::Colour (theme.isLightSkin() ? 0xE60B1220 : 0xE6FFFFFF);

    // The icon lives on a grid of 24 units that fills 62 % of the shorter side: at 24 pixels one
    // unit is 0.62. The line is two units thick, but not below 1.2 pixels, so it stays visible on
    // small buttons.
    const float u = juce::jmin (f.w2, f.h2) * 0.62f / 24.0f;
    const float t = juce::jmax (2.0f * u, 1.2f);
    g.setColour (colour);
    g.drawRoundedRectangle (f.cx - 3.0f * u, f.cy - 10.0f * u, 6.0f * u, 13.0f * u, 3.0f * u, t);
    juce::Path holder;
    holder.startNewSubPath (f.cx + 7.0f * u, f.cy - 2.0f * u);
    holder.lineTo (f.cx + 7.0f * u, f.cy);
    // JUCE measures arc angles clockwise from the top, so this runs from the right through the
    // bottom to the left. Passing false continues the current line instead of starting a new one.
    holder.addCentredArc (f.cx, f.cy, 7.0f * u, 7.0f * u, 0.0f, juce::MathConstants<float>::halfPi,
                          juce::MathConstants<float>::pi * 1.5f, false);
    holder.lineTo (f.cx - 7.0f * u, f.cy - 2.0f * u);
    g.strokePath (holder, juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine (f.cx, f.cy + 7.0f * u, f.cx, f.cy + 10.0f * u, t);
}

// ---- loop ------------------------------------------------------------------------------------

bool LoopButton::setLoopState (bool on, bool selectionLoopable, bool hostLoop)
{
    // Returns true only if one of the three states changed, so repeated calls with the same values
    // cause no repaint.
    if (on == loopOn && selectionLoopable == canLoopSelection && hostLoop == hostInCharge)
        return false;
    loopOn = on;
    canLoopSelection = selectionLoopable;
    hostInCharge = hostLoop;
    requestRepaint();
    return true;
}

void LoopButton::paint (juce::Graphics& g)
{
    const RowFrame f (*this);
    const float s = getUiScaleFactor();
    const bool hovered = isHovered();
    const juce::Colour grey (hovered ? 0xFFCBD5E1 : 0xFF8FA0B5);
    juce::Colour colour = grey;
    // The host's control outranks the button's own loop state: the icon turns to a faint grey even
    // while loopOn is set.
    if (hostInCharge)
        colour = grey.withAlpha (static_cast<juce::uint8> (140));
    else if (loopOn)
        colour = hovered ? towardWhite (getTheme().getAccentColour(), 0.2307692f) : getTheme().getAccentColour();

    const float n = std::round (1.5f * s);
    const float thick = juce::jmax (1.0f, n);
    // A line of odd thickness needs its centre on a half pixel to have sharp edges. Scale 1 gives
    // thickness 2 and no offset, scale 2 gives 3 and an offset of 0.5. The other measures are
    // rounded to whole pixels for the same reason.
    const float o = static_cast<int> (thick) % 2 == 1 ? 0.5f : 0.0f;
    const float m = std::round (s);
    const float a = std::round (juce::jmin (6.5f * s, f.w2 / 2.0f - 1.0f));
    const float b = std::round (3.5f * s), c = std::round (2.0f * s), r = std::round (2.5f * s);
    const float cx = std::round (f.cx), cy = std::round (f.cy);
    const float R = cx + a - o, B = cy + b - o, L = cx - a + o, Y = cy - b + o;
    // Where the top edge ends and the arrowhead begins, left of the upper right corner.
    const float E = R - c - n;

    juce::Path p;
    // Two open lines leave a gap at the upper right for the arrowhead. At scale 1, with enough
    // width, E lies 4 pixels left of R and the head is 3.6 long, so its tip ends just short of R.
    // The right edge starts 3 pixels below Y, level with the head's lower corner.
    p.startNewSubPath (R - c, B);
    p.lineTo (L + c, B);
    p.lineTo (L, B - c);
    p.lineTo (L, Y + c);
    p.lineTo (L + c, Y);
    p.lineTo (E, Y);
    p.startNewSubPath (R, Y + c + m);
    p.lineTo (R, B - c);
    p.lineTo (R - c, B);
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (thick, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    juce::Path head;
    head.addTriangle (E, Y - r, E + 1.2f * r, Y, E, Y + r);
    g.fillPath (head);

    // The amber dot says that the selection could be looped; it is hidden while the host is in
    // charge.
    if (canLoopSelection && ! hostInCharge)
    {
        g.setColour (juce::Colour (0xFFF59E0B));
        g.fillEllipse (f.w - 7.0f, 2.0f, 5.0f, 5.0f);
    }
}

void LoopButton::mouseDown (const juce::MouseEvent&)
{
    callIfSet (onClick);
}

// ---- record ----------------------------------------------------------------------------------

RecordButton::RecordButton()
{
    setTooltip ("Arm recording. Red ring = armed, filled + pulsing = recording now.");
}

// One pulse takes about 25 ticks. Subtracting the full turn instead of resetting to zero keeps the
// motion smooth: 6.25 goes to 6.5 and on to about 0.217.
float advancePulsePhase (float phase)
{
    phase += 0.25f;
    if (phase > juce::MathConstants<float>::twoPi)
        phase -= juce::MathConstants<float>::twoPi;
    return phase;
}

void RecordButton::tick (bool armedNow, bool playing)
{
    // Has to be worked out before the fields are overwritten below.
    const bool changed = armedNow != armed || (armedNow && playing) != recording;
    armed = armedNow;
    recording = armedNow && playing;
    if (recording)
        pulsePhase = advancePulsePhase (pulsePhase);
    // Recording repaints on every tick for the pulse. Otherwise a repaint follows only a changed
    // state, or a hover state that differs from the one paint last recorded.
    if (recording || changed || isHovered() != lastPaintedHover)
        requestRepaint();
}

void RecordButton::paint (juce::Graphics& g)
{
    const bool hovered = isHovered();
    lastPaintedHover = hovered;
    const RowFrame f (*this);
    const float s = getUiScaleFactor();
    const float d = juce::jmin (14.0f * s, f.h2 - 8.0f * s);
    if (recording)
    {
        // Maps the sine from -1..1 to 0..1. With a dot of 14 pixels the halo's radius then swings
        // between 10 and 12 and its opacity between 0.2 and 0.5.
        const float p = std::sin (pulsePhase) * 0.5f + 0.5f;
        const float radius = juce::jmax (0.0f, d) / 2.0f + 3.0f + 2.0f * p;
        g.setColour (juce::Colour (0xFFEF4444).withAlpha (alphaByte ((0.2f + 0.3f * p) * 255.0f)));
        g.fillEllipse (f.cx - radius, f.cy - radius, radius * 2.0f, radius * 2.0f);
    }
    // On a very low button d is zero or negative; the halo above is still drawn, the dot is not.
    if (d <= 0.0f)
        return;
    const auto dot = juce::Rectangle<float> (d, d).withCentre ({ f.cx, f.cy });
    if (armed)
    {
        g.setColour (kRed);
        g.fillEllipse (dot);
    }
    else
    {
        g.setColour (hovered ? kRed : kGrey);
        g.drawEllipse (dot, hovered ? 2.0f : 1.6f);
    }
}

// ---- play ------------------------------------------------------------------------------------

PlayButton::PlayButton()
{
    setTooltip ("Play / Pause");
}

void PlayButton::paint (juce::Graphics& g)
{
    const RowFrame f (*this);
    const bool hovered = isHovered();
    const auto play = getTheme().getPlayColour();
    const auto shadow = juce::Colours::black.withAlpha (static_cast<juce::uint8> (76));
    if (! playing)
    {
        // The triangle reaches 0.28 F to the left and 0.52 F to the right, which puts its centre
        // of mass almost exactly on the icon centre; centring its box would make it look shifted.
        // A frame height of 30 gives F = 13.8.
        const float F = 0.46f * f.h2;
        juce::Path tri;
        tri.addTriangle (f.cx - 0.28f * F, f.cy - F / 2.0f, f.cx + 0.52f * F, f.cy, f.cx - 0.28f * F, f.cy + F / 2.0f);
        g.setColour (shadow);
        g.fillPath (tri, juce::AffineTransform::translation (0.6f, 0.8f));
        g.setColour (hovered ? towardWhite (play, 1.0f / 3.0f).withAlpha (static_cast<juce::uint8> (0xE6)) : kGrey);
        g.fillPath (tri);
        // 180 is the level of kGrey, so both edges are the fill's base colour darkened by the same
        // factor.
        const auto edge = hovered ? scaledChannels (play, 0.714f) : juce::Colour::greyLevel (0.714f * 180.0f / 255.0f);
        g.setColour (edge.withAlpha (static_cast<juce::uint8> (102)));
        g.strokePath (tri, juce::PathStrokeType (0.7f));
        return;
    }
    const float E = 0.52f * juce::jmax (f.h - 8.0f, 0.0f);
    const float top = f.h / 2.0f - E / 2.0f;
    // Two bars of 3 pixels with a gap of 5 between them, symmetric about the middle: -5.5 to -2.5
    // and 2.5 to 5.5.
    const float lefts[] = { f.w / 2.0f - 5.5f, f.w / 2.0f + 2.5f };
    // Both shadows are drawn before both bars, so no shadow can fall on a bar.
    for (int pass = 0; pass < 2; ++pass)
    {
        const float dx = pass == 0 ? 0.6f : 0.0f, dy = pass == 0 ? 0.8f : 0.0f;
        g.setColour (pass == 0 ? shadow : (hovered ? towardWhite (play, 1.0f / 3.0f) : play));
        for (float x : lefts)
            g.fillRoundedRectangle (x + dx, top + dy, 3.0f, E, 1.0f);
    }
}

void PlayButton::mouseUp (const juce::MouseEvent& e)
{
    if (isInside (e))
        callIfSet (onClick);
}

// ---- sound -----------------------------------------------------------------------------------

SoundButton::SoundButton()
{
    setTooltip ("Toggle audio output");
}

// Uses two thresholds to stop the lamp from flickering around a single one: at a level of 0.002 a
// lit lamp stays lit and a dark one stays dark.
bool nextSounding (bool sounding, float level)
{
    return sounding ? level > 0.0008f : level > 0.004f;
}

void SoundButton::refresh (bool outputEnabled, float level)
{
    // Two separate statements make sure both fields are updated; joined with || the second would
    // be skipped whenever the first returned true.
    const bool a = setField (outputOn, outputEnabled);
    const bool b = setField (sounding, nextSounding (sounding, level));
    juce::ignoreUnused (a, b);
}

void SoundButton::paint (juce::Graphics& g)
{
    const RowFrame f (*this);
    const bool hovered = isHovered();
    const auto play = getTheme().getPlayColour();
    // The speaker is 10 units high, so it takes 45 % of the frame height. Its origin sits 2 pixels
    // left of the middle to make room for the waves or the cross.
    const float u = f.h2 * 0.045f;
    const auto toButton = juce::AffineTransform::scale (u).translated (f.cx - 2.0f, f.cy);
    juce::Path speaker;
    speaker.startNewSubPath (-5.0f, -2.5f);
    speaker.lineTo (-2.0f, -2.5f);
    speaker.lineTo (2.0f, -5.0f);
    speaker.lineTo (2.0f, 5.0f);
    speaker.lineTo (-2.0f, 2.5f);
    speaker.lineTo (-5.0f, 2.5f);
    speaker.closeSubPath();
    // The speaker is converted to pixels here, so the shadow offsets and the edge width below are
    // plain pixels. The waves and the cross are converted while being stroked; that moves their
    // points but doesn't scale the line, hence the widths multiplied by u.
    speaker.applyTransform (toButton);

    // With the output off the level doesn't matter: the icon is red whether or not sounding is
    // set.
    const juce::Colour k = outputOn ? (sounding ? play : kGrey) : (hovered ? kRed : juce::Colour (0xFFDC2626));
    if (outputOn)
    {
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x40)));
        g.fillPath (speaker, juce::AffineTransform::translation (0.8f, 1.0f));
        g.setColour (k);
        g.fillPath (speaker);
        const auto light = towardWhite (play, 0.2857143f);
        g.setColour ((sounding ? light : juce::Colour (0xFFC5C5C5)).withAlpha (static_cast<juce::uint8> (0x66)));
        g.strokePath (speaker, juce::PathStrokeType (0.8f));
        juce::Path waves;
        // Each arc spans 0.6 radians to either side of the direction pointing right. Passing true
        // starts a new line per arc, so the two are not connected.
        for (float radius : { 2.0f, 3.8f })
            waves.addCentredArc (4.0f, 0.0f, radius, radius, 0.0f, juce::MathConstants<float>::halfPi - 0.6f,
                                 juce::MathConstants<float>::halfPi + 0.6f, true);
        g.setColour (sounding ? light.withAlpha (static_cast<juce::uint8> (217)) : juce::Colour (0x73B4B4B4));
        g.strokePath (waves, juce::PathStrokeType (u), toButton);
        return;
    }
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x4C)));
    g.fillPath (speaker, juce::AffineTransform::translation (0.5f, 0.8f));
    g.setColour (k);
    g.fillPath (speaker);
    juce::Path cross;
    cross.startNewSubPath (3.5f, -2.5f);
    cross.lineTo (7.0f, 2.5f);
    cross.startNewSubPath (7.0f, -2.5f);
    cross.lineTo (3.5f, 2.5f);
    g.strokePath (cross, juce::PathStrokeType (1.3f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), toButton);
}

void SoundButton::mouseUp (const juce::MouseEvent& e)
{
    if (isInside (e))
        callIfSet (onClick);
}

// ---- metronome -------------------------------------------------------------------------------

MetronomeButton::MetronomeButton()
{
    setTooltip (juce::String::fromUTF8 ("Metronome \xe2\x80\x94 click to toggle click track during playback"));
}

void MetronomeButton::noteBeat (double beatMs, int indexInBar)
{
    // The time must come from the same clock that tick and paint read, or the flash's age would be
    // meaningless.
    lastBeatMs = beatMs;
    isDownbeat = indexInBar == 0;
}

void MetronomeButton::tick()
{
    // Repaints only for a while after a beat. The window has to outlast kFlashMs by at least one
    // tick, or the last faint flash would stay on screen.
    if (on && clock->highResolutionMs() - lastBeatMs < kRepaintWindowMs)
        requestRepaint();
}

float MetronomeButton::flashAlphaAt (double nowMs) const
{
    // The flash fades in a straight line: halfway through, a downbeat has 0.275 and another beat
    // 0.14. A beat stamped in the future gives a negative age and no flash yet, while tick already
    // keeps repainting for it.
    const double t = nowMs - lastBeatMs;
    if (! on || t < 0.0 || t >= kFlashMs)
        return 0.0f;
    return static_cast<float> ((1.0 - t / kFlashMs) * (isDownbeat ? 0.55 : 0.28));
}

void MetronomeButton::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto& theme = getTheme();
    if (const float flash = flashAlphaAt (clock->highResolutionMs()); flash > 0.0f)
    {
        g.setColour (theme.getAccentColour().withMultipliedAlpha (flash));
        g.fillRoundedRectangle (1.5f, 1.5f, w - 3.0f, h - 3.0f, 3.0f);
    }

    // The click pictogram on a 22 x 15 grid.
    juce::Path p;
    p.addQuadrilateral (6.0f, 2.0f, 15.0f, 2.0f, 13.0f, 8.0f, 8.0f, 8.0f);
    p.addRectangle (10.0f, 0.0f, 2.0f, 2.0f);
    p.addRectangle (10.0f, 8.0f, 2.0f, 7.0f);
    p.startNewSubPath (15.0f, 5.0f);
    p.quadraticTo (19.5f, 5.5f, 22.0f, 10.0f);
    p.quadraticTo (18.5f, 7.5f, 15.0f, 7.0f);
    p.closeSubPath();
    p.startNewSubPath (6.0f, 5.0f);
    p.quadraticTo (2.5f, 5.5f, 0.0f, 10.0f);
    p.quadraticTo (3.5f, 7.5f, 6.0f, 7.0f);
    p.closeSubPath();
    const float k = 0.028f * juce::jmin (w, h);
    // The order matters: the grid's middle moves to the origin, is scaled there and then goes to
    // the button's middle. The 22 units cover about 62 % of the shorter side.
    p.applyTransform (juce::AffineTransform::translation (-11.0f, -7.5f).scaled (k).translated (w / 2.0f, h / 2.0f));
    if (on)
    {
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (128)));
        g.fillPath (p, juce::AffineTransform::translation (0.5f, 1.0f));
        g.setColour (theme.getPlayColour());
        g.fillPath (p);
    }
    else
    {
        g.setColour (juce::Colour (0xFF2A2D3C));
        // The dark outline comes first, so the fill covers its inner half and only a thin rim
        // remains.
        g.strokePath (p, juce::PathStrokeType (1.2f));
        g.setColour (kGrey);
        g.fillPath (p);
    }
}

// ---- follow / reveal -------------------------------------------------------------------------

juce::Path makeFollowSegmentOutline (float w, float h)
{
    // Runs clockwise from the top: square on the right, where the other segment adjoins, cut off
    // at the lower left and rounded at the upper left. The half-pixel inset keeps the thin outline
    // inside the bounds.
    juce::Path p;
    p.startNewSubPath (4.5f, 0.5f);
    p.lineTo (w - 0.5f, 0.5f);
    p.lineTo (w - 0.5f, h - 0.5f);
    p.lineTo (7.5f, h - 0.5f);
    p.lineTo (0.5f, h - 7.5f);
    p.lineTo (0.5f, 4.5f);
    p.quadraticTo (0.5f, 0.5f, 4.5f, 0.5f);
    p.closeSubPath();
    return p;
}

juce::Path makeRevealSegmentOutline (float w, float h)
{
    // The follow outline turned by 180 degrees: the cut corner is now at the upper right, the
    // rounded one at the lower right, and the square side is on the left.
    juce::Path p;
    p.startNewSubPath (0.5f, 0.5f);
    p.lineTo (w - 7.5f, 0.5f);
    p.lineTo (w - 0.5f, 7.5f);
    p.lineTo (w - 0.5f, h - 4.5f);
    p.quadraticTo (w - 0.5f, h - 0.5f, w - 4.5f, h - 0.5f);
    p.lineTo (0.5f, h - 0.5f);
    p.closeSubPath();
    return p;
}

void FollowRevealSegment::mouseDown (const juce::MouseEvent&)
{
    requestRepaint();
    callIfSet (onClick);
}

// Paints the whole background and returns the colour for the icon, so a button has to call it
// before drawing anything of its own.
juce::Colour FollowRevealSegment::paintSegment (juce::Graphics& g, bool on)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto& theme = getTheme();
    const auto outline = left ? makeFollowSegmentOutline (w, h) : makeRevealSegmentOutline (w, h);
    if (on)
    {
        const auto play = theme.getPlayColour();
        g.setGradientFill (juce::ColourGradient::vertical (scaledChannels (play, 0.9090909f), 0.5f,
                                                           scaledChannels (play, 0.7142857f), h - 0.5f));
        g.fillPath (outline);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRect (juce::Rectangle<float> (left ? 4.5f : 0.5f, 0.5f, juce::jmax (0.0f, w - 5.0f), 1.5f));
        g.setColour (scaledChannels (play, 0.6666667f));
        g.strokePath (outline, juce::PathStrokeType (0.8f));
    }
    else
    {
        const bool hovered = isHovered();
        fillHoverPanelGradient (g, outline, h, hovered);
        g.setColour (theme.getOverlayColour (juce::Colour (0x15FFFFFF)));
        // The light line keeps clear of the shaped corners: on the left segment it starts after
        // the rounding, on the right one it ends at w - 7.5, where the cut begins.
        g.fillRect (juce::Rectangle<float> (left ? 4.5f : 0.5f, 0.5f, juce::jmax (0.0f, w - (left ? 5.0f : 8.0f)), 1.0f));
        g.setColour (headerMutedColour());
        g.strokePath (outline, juce::PathStrokeType (0.8f));
    }
    if (h - 5.0f > 0.0f)
    {
        g.setColour (headerMutedColour());
        // The divider takes the left segment's last pixel column and the right segment's first,
        // and stops 2.5 pixels short of the top and bottom.
        g.fillRect (juce::Rectangle<float> (left ? std::floor (w - 0.5f) : 0.0f, 2.5f, 1.0f, h - 5.0f));
    }
    if (on)
        return theme.isLightSkin() ? juce::Colour (0xFF0B1220) : juce::Colours::white;
    return kGrey;
}

float FollowRevealSegment::iconSize() const
{
    // At scale 1 a height of 22 gives 14, and from 24 upwards it stays at 16. A button that is too
    // low gives 0, on which the callers skip the icon.
    const float s = getUiScaleFactor();
    return juce::jmax (0.0f, juce::jmin (static_cast<float> (getHeight()) - 8.0f * s, 16.0f * s));
}

juce::AffineTransform FollowRevealSegment::iconTransform() const
{
    return juce::AffineTransform::translation (-12.0f, -12.0f)
        .scaled (iconSize() / 24.0f)
        .translated (static_cast<float> (getWidth()) / 2.0f, static_cast<float> (getHeight()) / 2.0f);
}

FollowButton::FollowButton() : FollowRevealSegment (true)
{
    setTooltip ("Follow playback");
}

void FollowButton::paint (juce::Graphics& g)
{
    // Any follow mode other than 0 lights the segment; the modes are not told apart here.
    const auto colour = paintSegment (g, followMode != 0);
    const float S = iconSize();
    if (S <= 0.0f)
        return;
    juce::Path arrow;
    static const float pts[][2] = { { 11, 9 }, { 12, 8 }, { 12, 4.707f }, { 13.207f, 4.207f }, { 20.147f, 11.147f },
                                    { 20.147f, 12.854f }, { 13.207f, 19.794f }, { 12, 19.294f }, { 12, 16 }, { 11, 15 },
                                    { 9, 15 }, { 8, 14 }, { 8, 10 }, { 9, 9 } };
    arrow.startNewSubPath (pts[0][0], pts[0][1]);
    for (size_t i = 1; i < std::size (pts); ++i)
        arrow.lineTo (pts[i][0], pts[i][1]);
    arrow.closeSubPath();
    // A second, open line for the bar left of the arrow; without the new start it would be joined
    // to the arrow's outline.
    arrow.startNewSubPath (4.0f, 9.0f);
    arrow.lineTo (4.0f, 15.0f);
    // Two grid units converted to pixels, because the transform given to strokePath moves the
    // points without scaling the thickness.
    const juce::PathStrokeType stroke (2.0f * S / 24.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto t = iconTransform();
    // The shadow one pixel below is left out on light skins.
    if (! getTheme().isLightSkin())
    {
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.strokePath (arrow, stroke, t.translated (0.0f, 1.0f));
    }
    g.setColour (colour);
    g.strokePath (arrow, stroke, t);
}

RevealButton::RevealButton() : FollowRevealSegment (false)
{
    setTooltip (juce::String::fromUTF8 ("Reveal mode \xe2\x80\x94 highlights active notes during playback"));
}

void RevealButton::paint (juce::Graphics& g)
{
    const auto colour = paintSegment (g, revealOn);
    const float S = iconSize();
    if (S <= 0.0f)
        return;
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    juce::Path eye;
    // Four curves mirrored about the grid's middle at 12 form the upper and lower lids.
    eye.startNewSubPath (2.0f, 12.0f);
    eye.quadraticTo (7.0f, 4.6f, 12.0f, 4.6f);
    eye.quadraticTo (17.0f, 4.6f, 22.0f, 12.0f);
    eye.quadraticTo (17.0f, 19.4f, 12.0f, 19.4f);
    eye.quadraticTo (7.0f, 19.4f, 2.0f, 12.0f);
    eye.closeSubPath();
    juce::Path pupil;
    pupil.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
    const juce::PathStrokeType stroke (2.0f * S / 24.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto t = iconTransform();

    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (102)));
    g.strokePath (eye, stroke, t.translated (0.0f, 1.0f));
    // Draws the same eye twice, clipped to one half each time: the left in full colour, the right
    // at 28 %. The saved state must end with each pass, because clip regions only shrink and the
    // second half would otherwise be cut down to almost nothing.
    for (int half = 0; half < 2; ++half)
    {
        juce::Graphics::ScopedSaveState save (g);
        // Rounding outwards leaves no gap for odd widths: at 31 the halves cover 0 to 16 and 15 to
        // 31, sharing one column.
        g.reduceClipRegion (juce::Rectangle<float> (half == 0 ? 0.0f : w / 2.0f, 0.0f, w / 2.0f, h).getSmallestIntegerContainer());
        g.setColour (half == 0 ? colour : colour.withMultipliedAlpha (0.28f));
        g.strokePath (eye, stroke, t);
        g.strokePath (pupil, stroke, t);
    }
    g.setColour (colour.withMultipliedAlpha (0.85f));
    // The line runs along the seam between the halves and covers it; with an icon size of 16 it is
    // about 13.4 pixels long.
    g.drawLine (w / 2.0f, h / 2.0f - 0.42f * S, w / 2.0f, h / 2.0f + 0.42f * S, 1.4f);
}

} // namespace tq
