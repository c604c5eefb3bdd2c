/*
 * Draws the controls of the Design modal at the position held in a shared DesignRows and gives
 * their rectangles back, so that a later press can be tested against them. The running y is the
 * state the rows share: the option and toggle rows move it on, while the other drawing functions
 * leave it to the caller, who can then place several controls on one line. Segments are drawn
 * without a DesignRows, from the area and colours passed in. The value text functions at the end
 * only turn slider values into strings and touch no state.
 */
#include "pianoroll/design/RollDesignRows.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/RollColours.h"
#include "pianoroll/modals/kit/RollModalKit.h"

#include <cmath>

namespace tq
{

using namespace designLook;

void drawDesignHeading (DesignRows& r, const juce::String& text)
{
    r.g.setColour (r.accent);
    r.g.setFont (makeJuraSemiBoldFont (13.0f));
    r.g.drawText (text, juce::Rectangle<float> (r.x, r.y, r.w, 16.0f * r.s), juce::Justification::centredLeft, false);
}

void drawDesignSeparators (DesignRows& r)
{
    r.g.setColour (r.accent.withAlpha (0.2f));
    // Heights and offsets are not multiplied by s, so the lines stay one unit thick at every
    // scale: at y = 100 they fill 100 to 101 and 103 to 104.
    r.g.fillRect (juce::Rectangle<float> (r.x, r.y, r.w, 1.0f));
    r.g.fillRect (juce::Rectangle<float> (r.x, r.y + 3.0f, r.w, 1.0f));
}

juce::Rectangle<float> drawDesignButton (DesignRows& r, juce::Rectangle<float> area, const juce::String& text)
{
    r.g.setColour (juce::Colour (controlFill));
    r.g.fillRoundedRectangle (area, 3.0f * r.s);
    r.g.setColour (juce::Colour (controlOutline));
    // A stroke is centred on its path. Moving the path in by half the line width keeps the outline
    // inside the area.
    r.g.drawRoundedRectangle (area.reduced (0.5f), 3.0f * r.s, 1.0f);
    r.g.setColour (juce::Colour (labelText));
    r.g.setFont (makeJuraSemiBoldFont (11.0f));
    r.g.drawText (text, area, juce::Justification::centred, true);
    return area;
}

juce::Rectangle<float> drawDesignSliderRow (DesignRows& r, float x, float y, float w, const juce::String& label,
                                            float position, const juce::String& valueText)
{
    const float s = r.s;
    const juce::Rectangle<float> line (x, y, w, 14.0f * s);
    r.g.setColour (juce::Colour (labelText));
    r.g.setFont (makeJuraMediumFont (11.0f));
    r.g.drawText (label, line, juce::Justification::centredLeft, true);
    r.g.setColour (r.accent);
    r.g.setFont (makeJuraSemiBoldFont (11.0f));
    r.g.drawText (valueText, line, juce::Justification::centredRight, false);

    // NaN would pass through jlimit unchanged and spoil the track and knob geometry, so anything
    // that is not finite becomes 0. That includes positive infinity, which does not become 1.
    const float p = juce::jlimit (0.0f, 1.0f, std::isfinite (position) ? position : 0.0f);
    const juce::Rectangle<float> track (x, y + 15.0f * s, w, 4.0f);
    r.g.setColour (juce::Colour (0x33ffffff));
    r.g.fillRoundedRectangle (track, 2.0f);
    r.g.setColour (r.accent.withAlpha (0.5f));
    r.g.fillRoundedRectangle (track.withWidth (w * p), 2.0f);
    const float d = 10.0f * s;
    // The knob is centred on the end of the filled part. With x = 10, w = 200, s = 1 and p = 0.25
    // its centre is at 60 and it spans 55 to 65. Vertically it covers y + 12 to y + 22, within the
    // returned height of 24.
    const juce::Rectangle<float> knob (x + w * p - d / 2.0f, track.getCentreY() - d / 2.0f, d, d);
    r.g.setColour (r.accent);
    r.g.fillEllipse (knob);
    r.g.setColour (darkenBy (r.accent, 0.714f));
    r.g.drawEllipse (knob, 1.0f);
    return { x, y, w, 24.0f * s };
}

void drawDesignSegment (juce::Graphics& g, juce::Rectangle<float> area, bool selected, bool roundLeft, bool roundRight,
                        const juce::String& label, juce::Colour accent, const juce::Font& selectedFont,
                        const juce::Font& plainFont)
{
    const auto path = modalSegmentPath (area, 2.5f, roundLeft, roundRight);
    if (selected)
    {
        // Both gradient points have x = 0, so the colour varies only from top to bottom. The label
        // colour below is chosen from the same two shades, so the pairs have to be changed
        // together.
        g.setGradientFill (juce::ColourGradient (darkenBy (accent, 0.909f), 0.0f, area.getY(), darkenBy (accent, 0.714f),
                                                 0.0f, area.getBottom(), false));
        g.fillPath (path);
        g.setColour (darkenBy (accent, 0.667f));
        g.strokePath (path, juce::PathStrokeType (1.0f));
        g.setColour (readableOn (darkenBy (accent, 0.909f), darkenBy (accent, 0.714f), juce::Colours::white));
        g.setFont (selectedFont);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xe0080c14), 0.0f, area.getY(), juce::Colour (0xf0040810), 0.0f,
                                                 area.getBottom(), false));
        g.fillPath (path);
        g.setColour (juce::Colour (0xff475569));
        g.strokePath (path, juce::PathStrokeType (1.0f));
        g.setColour (juce::Colour (mutedText));
        g.setFont (plainFont);
    }
    g.drawText (label, area, juce::Justification::centred, true);
}

void drawDesignOptionRow (DesignRows& r, const juce::String& title, const juce::StringArray& options, int selected,
                          juce::Rectangle<float>* out)
{
    const float s = r.s, h = 22.0f * s, titleW = 96.0f * s;
    r.g.setColour (juce::Colour (labelText));
    r.g.setFont (makeJuraMediumFont (11.0f));
    r.g.drawText (title, juce::Rectangle<float> (r.x, r.y, titleW, h), juce::Justification::centredLeft, true);
    const int n = options.size();
    // With w = 336 and s = 1, three options share 240 and get 80 each, starting at 96, 176 and 256
    // from the left. The max prevents a division by zero for an empty list, which draws only the
    // title and still advances y.
    const float segW = (r.w - titleW) / static_cast<float> (std::max (1, n));
    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> seg (r.x + titleW + segW * static_cast<float> (i), r.y, segW, h);
        // A selected index outside the list highlights no segment. A single option is rounded at
        // both ends.
        drawDesignSegment (r.g, seg, i == selected, i == 0, i == n - 1, options[i], r.accent, makeJuraSemiBoldFont (11.0f),
                           makeJuraMediumFont (11.0f));
        // The caller's array must have room for one rectangle per option, as no size is passed.
        out[i] = seg;
    }
    r.y += 28.0f * s;
}

juce::Rectangle<float> drawDesignToggleRow (DesignRows& r, const juce::String& title, const juce::String& subtitle, bool on)
{
    const float s = r.s, h = 16.0f * s;
    r.g.setColour (juce::Colour (labelText));
    r.g.setFont (makeJuraSemiBoldFont (11.0f));
    r.g.drawText (title, juce::Rectangle<float> (r.x, r.y, r.w * 0.4f, h), juce::Justification::centredLeft, true);
    r.g.setColour (juce::Colour (secondaryText));
    r.g.setFont (makeJuraMediumFont (9.0f));
    r.g.drawText (subtitle, juce::Rectangle<float> (r.x + r.w * 0.4f, r.y, r.w * 0.4f, h), juce::Justification::centredLeft,
                  true);
    // The title and subtitle take 40 % of the width each, so the switch stays clear of them as
    // long as the row is at least 160 s wide.
    const juce::Rectangle<float> sw (r.x + r.w - 32.0f * s, r.y, 32.0f * s, 16.0f * s);
    r.g.setColour (on ? r.accent.withAlpha (0.4f) : juce::Colour (0x33ffffff));
    r.g.fillRoundedRectangle (sw, sw.getHeight() / 2.0f);
    const float d = sw.getHeight() - 4.0f * s;
    // The knob keeps a margin of 2 s on each side. In a switch from 0 to 32 at s = 1 it spans 18
    // to 30 when on and 2 to 14 when off.
    const float kx = on ? sw.getRight() - 2.0f * s - d : sw.getX() + 2.0f * s;
    r.g.setColour (on ? r.accent : juce::Colour (0xff64748b));
    r.g.fillEllipse (kx, sw.getY() + 2.0f * s, d, d);
    r.y += 22.0f * s;
    // The hit becomes 24 s high while y advances by 22 s, so the hits of two successive rows
    // overlap by 2 s. There the order of the press tests decides.
    return sw.expanded (10.0f * s, 4.0f * s);
}

// ---- value texts ------------------------------------------------------------------------------

juce::String designPercentText (float fraction) { return juce::String (static_cast<int> (fraction * 100.0f)) + "%"; }

// The pixel part never goes below 1.5: a factor of 0.05 in a row 20 high gives "5.0%  (1.50px)",
// while 0.5 gives "50%  (10.00px)". One decimal is shown below 10 %, where whole percents would be
// too coarse.
juce::String designNoteThicknessText (float f, float rowHeight)
{
    const float pct = f * 100.0f;
    const auto percent = f < 0.1f ? juce::String (pct, 1) : juce::String (static_cast<int> (pct));
    return percent + "%  (" + juce::String (std::max (1.5f, f * rowHeight), 2) + "px)";
}

juce::String designPointSizeText (float size)
{
    return size < 0.5f ? juce::String ("Off") : juce::String (static_cast<int> (size)) + "px";
}

// Maps 1 to 5 onto 0 to 100 %: a value of 3 reads "50%".
juce::String designPlayheadSizeText (float t) { return juce::String (static_cast<int> ((t - 1.0f) * 25.0f)) + "%"; }

juce::String designGridToneText (float tone)
{
    // Values this close to zero read "Theme" instead of a signed zero. Otherwise 0.25 gives "+25
    // white" and -0.25 gives "-25 black", where the minus comes from the number itself.
    if (std::abs (tone) < 0.005f)
        return "Theme";
    const int value = juce::roundToInt (tone * 100.0f);
    return (tone > 0.0f ? "+" + juce::String (value) + " white" : juce::String (value) + " black");
}

// Rounds where designPercentText truncates: 0.296 reads "30%" here and "29%" there.
juce::String designShadingDepthText (float depth) { return juce::String (juce::roundToInt (depth * 100.0f)) + "%"; }

} // namespace tq
