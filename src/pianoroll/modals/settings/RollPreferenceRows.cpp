/*
 * Lays out the rows of a settings page from top to bottom and, unless it is only measuring, paints
 * them. A single running position, y, links the methods: a row starts at y, records its pressable
 * areas with a control and a value, draws itself and moves y down to where the next one begins;
 * link() alone leaves y to its caller. Measuring skips the painting but neither the steps of y nor
 * the hit areas, so both passes agree on the layout. The order of the calls is therefore the order
 * of the rows on the page.
 */
#include "pianoroll/modals/settings/RollPreferenceRows.h"

#include "app/ExactBlend.h"
#include "app/ExactText.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/kit/RollModalKit.h"
#include "ui/TextWrap.h"

#include <cmath>

namespace tq
{

namespace
{
const juce::Colour kSlate (0xFF94A3B8);
const juce::Colour kAmber (0xFFF59E0B);

} // namespace

// Turns a speed into a knob position from 0 to 1. Kind 0 is linear from 1 to 5, so 3 sits at 0.5.
// The other kinds are logarithmic from 0.25 to 4, so 1 sits at 0.5 and 2 at 0.75, and each
// doubling moves the knob equally far. The floor of 0.01 keeps log2 away from zero and negative
// values, which end up at position 0.
float speedSliderPosition (int kind, float value)
{
    const float t = kind == 0 ? (value - 1.0f) / 4.0f : (std::log2 (std::max (value, 0.01f)) + 2.0f) / 4.0f;
    return juce::jlimit (0.0f, 1.0f, t);
}

// The hit and text lists belong to the caller, who has to empty them before a pass, since the rows
// only add to them.
RollPreferenceRows::RollPreferenceRows (juce::Graphics& graphics, float scale, juce::Colour accentColour, juce::Point<float> m,
                                        bool measureOnly, float left, float contentWidth, float top,
                                        std::vector<RollPrefHit>& hitList, juce::StringArray& drawnTexts)
    : y (top), g (graphics), s (scale), accent (accentColour), mouse (m), measure (measureOnly), x0 (left), cw (contentWidth),
      hits (hitList), texts (drawnTexts), captionFont (makeJuraSemiBoldFont (13.5f)), labelFont (makeJuraSemiBoldFont (14.0f)),
      helpFont (makeJuraMediumFont (12.0f)), segmentFont (makeJuraSemiBoldFont (13.0f)), valueFont (makeJuraSemiBoldFont (12.5f))
{
    // These sizes take the larger of a font-based height and a scaled minimum, so text still fits
    // when the font is large for the scale. With s = 1 and a help font 12 high, the help line is
    // max(16, 14) = 16 and the knob radius max(7.2, 7) = 7.2.
    captionH = std::max (5.0f * s + captionFont.getHeight(), 18.0f * s);
    rowH = std::max (4.0f * s + labelFont.getHeight(), 16.0f * s);
    helpLine = std::max (4.0f * s + helpFont.getHeight(), 14.0f * s);
    segH = std::max (12.0f * s + segmentFont.getHeight(), 26.0f * s);
    boxSize = std::max (0.85f * labelFont.getHeight(), 13.0f * s);
    knobR = std::max (0.6f * helpFont.getHeight(), 7.0f * s);
}

// Draws with whatever font and colour are set on g, so callers set both first. It also notes the
// text in the caller's list, and for that reason it is called only when painting.
void RollPreferenceRows::put (const juce::String& t, juce::Rectangle<float> r, juce::Justification j)
{
    tq::exactDrawText (g, t, r.toNearestInt(), j, true);
    texts.add (t);
}

void RollPreferenceRows::caption (const juce::String& text)
{
    // Later captions get extra space above them, but the first one starts right at the top. The
    // flag changes in both passes, or the two heights would differ.
    if (! firstCaption)
        y += 12.0f * s;
    firstCaption = false;
    if (! measure)
    {
        g.setFont (captionFont);
        g.setColour (accent);
        put (text, { x0, y, cw, captionH }, juce::Justification::centredLeft);
    }
    y += captionH + 7.0f * s;
}

void RollPreferenceRows::drawBox (juce::Rectangle<float> box, bool on, juce::Colour colour)
{
    const float b = box.getWidth();
    g.setColour (on ? colour : juce::Colour (0xFF334155));
    g.fillRoundedRectangle (box, 2.5f * s);
    g.setColour (juce::Colour (0x25FFFFFF));
    g.drawRoundedRectangle (box, 2.5f * s, std::max (0.6f * s, 0.6f));
    if (! on)
        return;
    // The tick's corners are fractions of the box side, so it scales with the box: in a box 20
    // wide it starts 4.4 from the left and 10.4 from the top.
    juce::Path tick;
    tick.startNewSubPath (box.getX() + 0.22f * b, box.getY() + 0.52f * b);
    tick.lineTo (box.getX() + 0.42f * b, box.getY() + 0.72f * b);
    tick.lineTo (box.getX() + 0.78f * b, box.getY() + 0.30f * b);
    // A bright fill, above 0.6, gets a dark tick and others a white one, so the tick stays visible
    // on any accent colour.
    g.setColour (modalPerceivedBrightness (colour) > 0.6f ? juce::Colour (0xFF0F172A) : juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (std::max (0.14f * b, 1.6f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Lays out the tick box and its label and returns the x of the label, so that text below can line
// up with it. The hit area spans the whole row, which makes the label pressable as well as the
// box.
float RollPreferenceRows::toggleWithoutHelp (const juce::String& label, const juce::String& subLabel, bool on, PrefControl control,
                                             bool amber)
{
    const juce::Rectangle<float> row (x0, y, cw, rowH);
    hits.push_back ({ row, control, 0 });
    const float labelX = x0 + boxSize + 9.0f * s;
    if (! measure)
    {
        drawBox ({ x0, y + (rowH - boxSize) / 2.0f, boxSize, boxSize }, on, amber ? kAmber : accent);
        g.setFont (labelFont);
        g.setColour (juce::Colours::white);
        put (label, { labelX, y, cw - boxSize - 9.0f * s, rowH }, juce::Justification::centredLeft);
        if (subLabel.isNotEmpty())
        {
            // The sub-label follows the measured end of the label after a gap of 6.3 * s. If the
            // label already reaches the right edge, the width is held at 0 instead of turning
            // negative.
            const float after = labelX + labelFont.getStringWidthFloat (label) + 0.7f * 9.0f * s;
            g.setFont (makeJuraMediumFont (11.0f));
            g.setColour (kSlate);
            put (subLabel, { after, y, std::max (0.0f, x0 + cw - after), rowH }, juce::Justification::centredLeft);
        }
    }
    y += rowH + s;
    return labelX;
}

void RollPreferenceRows::toggle (const juce::String& label, const juce::String& subLabel, bool on, PrefControl control,
                                 const juce::String& helpText, bool amber)
{
    const float labelX = toggleWithoutHelp (label, subLabel, on, control, amber);
    help (helpText, labelX, cw - boxSize - 9.0f * s);
}

void RollPreferenceRows::help (const juce::String& text, float x, float width)
{
    if (text.isEmpty())
        return;
    // The text is wrapped when measuring too, because the number of lines decides how far y moves.
    // An empty text has already returned above and takes no space.
    const auto lines = wrapTextToWidth (text, helpFont, width);
    if (! measure)
    {
        g.setFont (helpFont);
        g.setColour (kSlate);
        for (int i = 0; i < lines.size(); ++i)
            put (lines[i], { x, y + static_cast<float> (i) * helpLine, width, helpLine }, juce::Justification::centredLeft);
    }
    y += static_cast<float> (lines.size()) * helpLine;
}

// Only paints; the hit area is recorded by the caller. first and last tell the shape which ends
// are the outer ones of the row.
void RollPreferenceRows::segment (juce::Rectangle<float> r, bool selected, bool first, bool last, const juce::String& label,
                                  const juce::Font& font)
{
    const auto shape = modalSegmentPath (r, 2.5f * s, first, last);
    if (selected)
        g.setGradientFill (juce::ColourGradient (modalScaled (accent, 0.909f), 0.0f, r.getY(), modalScaled (accent, 0.714f), 0.0f,
                                                 r.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f,
                                                 r.getBottom(), false));
    exactFillPath (g, shape, exactRoundedInterior (r, 2.5f * s));
    g.setColour (selected ? modalScaled (accent, 0.667f) : juce::Colour (0xFF475569));
    g.strokePath (shape, juce::PathStrokeType (std::max (0.8f * s, 0.8f)));
    g.setFont (font);
    // The label colour of a selected segment is chosen against the same two shades the gradient
    // above uses, so the two places must change together.
    g.setColour (selected ? readableOn (modalScaled (accent, 0.909f), modalScaled (accent, 0.714f), juce::Colours::white) : kSlate);
    put (label, r, juce::Justification::centred);
}

void RollPreferenceRows::twoWay (const juce::String& label, int value, PrefControl control, const juce::String& helpText)
{
    // A half takes 32% of the width, at most 118 * s. With cw = 448 and s = 1 that is 118, so the
    // pair starts 212 from the left and the label has that much room.
    const float sw = std::min (0.32f * cw, 118.0f * s);
    const float h = std::max (rowH, segH);
    const juce::Rectangle<float> menu (x0 + cw - 2.0f * sw, y + (h - segH) / 2.0f, sw, segH);
    const auto quick = menu.translated (sw, 0.0f);
    hits.push_back ({ menu, control, 0 });
    hits.push_back ({ quick, control, 1 });
    if (! measure)
    {
        g.setFont (labelFont);
        g.setColour (juce::Colours::white);
        put (label, { x0, y, cw - 2.0f * sw, h }, juce::Justification::centredLeft);
        segment (menu, value == 0, true, false, "MENU", segmentFont);
        segment (quick, value == 1, false, true, "QUICK DELETE", segmentFont);
        // The cast picks the overload of withAlpha that takes 0 to 255; a plain int would be
        // ambiguous between that one and the float one. The divider is drawn after both halves so
        // that neither covers it.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x80)));
        g.fillRect (quick.getX() - 0.5f, quick.getY() + 2.0f * s, 1.0f, segH - 4.0f * s);
    }
    y += h + s;
    help (helpText, x0, cw);
}

// values needs an entry for every label. A selected value found in none of them leaves all
// segments unselected, which also suits rows of plain buttons.
void RollPreferenceRows::choice (const juce::String& captionText, const juce::StringArray& labels, const std::vector<int>& values,
                                 int selected, PrefControl control, float segmentWidth, bool smallLabels)
{
    if (captionText.isNotEmpty())
    {
        if (! measure)
        {
            g.setFont (helpFont);
            g.setColour (kSlate);
            put (captionText, { x0, y, cw, helpLine }, juce::Justification::centredLeft);
        }
        y += helpLine;
    }
    const int count = labels.size();
    // Without a given width the segments share the row equally, rounded down to whole pixels: 448
    // over three gives 149 each and leaves 1 free at the right.
    const float sw = segmentWidth > 0.0f ? segmentWidth : std::floor (cw / static_cast<float> (count));
    if (! measure)
    {
        juce::DropShadow (juce::Colour (0x40000000), juce::roundToInt (4.0f * s), { 0, juce::roundToInt (2.0f * s) })
            .drawForRectangle (g, juce::Rectangle<float> (x0, y, sw * static_cast<float> (count), segH).toNearestInt());
    }
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<float> r (x0 + static_cast<float> (i) * sw, y, sw, segH);
        const int v = values[static_cast<size_t> (i)];
        // The hit area is stored before the measuring pass skips the rest of the loop, so it
        // exists after either kind of pass.
        hits.push_back ({ r, control, v });
        if (measure)
            continue;
        const bool on = v == selected;
        const auto font = smallLabels ? (on ? makeJuraSemiBoldFont (11.0f) : makeJuraMediumFont (11.0f)) : segmentFont;
        segment (r, on, i == 0, i == count - 1, labels[i], font);
        if (i > 0)
        {
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x80)));
            g.fillRect (r.getX() - 0.5f, r.getY() + 2.0f * s, 1.0f, segH - 4.0f * s);
        }
    }
    y += segH + s;
}

// Draws its own heading instead of using caption(), so the gap above it is there even at the top
// of a page. The track is stored for the press code, which turns a mouse position into a fraction
// of it; kind must be a valid index into tracks.
void RollPreferenceRows::speedSlider (const juce::String& label, int kind, float value,
                                      std::array<juce::Rectangle<float>, 3>& tracks)
{
    y += 12.0f * s;
    if (! measure)
    {
        g.setFont (captionFont);
        g.setColour (accent);
        put (label, { x0, y, cw, captionH }, juce::Justification::centredLeft);
        g.setFont (valueFont);
        g.setColour (juce::Colours::white);
        put (juce::String (value, kind == 0 ? 1 : 2) + "x", { x0, y, cw, captionH }, juce::Justification::centredRight);
    }
    y += captionH + 7.0f * s;
    const float r = knobR;
    const juce::Rectangle<float> hit (x0, y - 2.0f * s, cw, 4.0f * s + 2.0f * r);
    // The track is inset by the knob radius on both sides, so the knob stays inside the content at
    // either end. With cw = 448 and a radius of 7.2 it is 433.6 wide. The hit area keeps the full
    // width and adds 2 * s above and below.
    const juce::Rectangle<float> track (x0 + r, y, std::max (cw - 2.0f * r, 1.0f), 2.0f * r);
    hits.push_back ({ hit, PrefControl::speedSlider, kind });
    tracks[static_cast<size_t> (kind)] = track;
    if (! measure)
    {
        const float d = std::max (4.0f * s, 4.0f), cy = track.getCentreY();
        const juce::Rectangle<float> bar (track.getX(), cy - d / 2.0f, track.getWidth(), d);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1A2030), 0.0f, bar.getY(), juce::Colour (0xFF0E1220), 0.0f,
                                                 bar.getBottom(), false));
        g.fillRoundedRectangle (bar, d / 2.0f);
        const float pos = speedSliderPosition (kind, value);
        const float gx = track.getX() + pos * track.getWidth();
        // At position 0 the filled part would have no width, so it is left out.
        if (pos > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (modalScaled (accent, 0.833f), bar.getX(), 0.0f, accent, gx, 0.0f, false));
            g.fillRoundedRectangle (bar.withWidth (gx - bar.getX()), d / 2.0f);
        }
        const juce::Rectangle<float> knob (gx - r, cy - r, 2.0f * r, 2.0f * r);
        juce::DropShadow (juce::Colour (0x60000000), juce::roundToInt (3.0f * s), { 0, juce::roundToInt (s) })
            .drawForRectangle (g, knob.toNearestInt());
        g.setGradientFill (juce::ColourGradient (modalLightened (accent), 0.0f, knob.getY(), accent, 0.0f, knob.getBottom(), false));
        g.fillEllipse (knob);
        const float ring = std::max (2.0f * s, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xE6)));
        g.drawEllipse (gx - ring, cy - ring, 2.0f * ring, 2.0f * ring, 1.0f);
    }
    y += 2.0f * r + 2.0f * s;
    if (! measure)
    {
        const float ew = std::max (40.0f * s, 24.0f);
        g.setFont (helpFont);
        g.setColour (juce::Colour (0xFF64748B));
        put ("Slow", { x0, y, ew, helpLine }, juce::Justification::centredLeft);
        put ("Fast", { x0 + cw - ew, y, ew, helpLine }, juce::Justification::centredRight);
    }
    y += helpLine;
}

// Places a link at the given spot without moving y, so that it can share a line with other text;
// the caller adds the line height. The area is 4 wider than the text, and the underline takes
// those 4 off again.
juce::Rectangle<float> RollPreferenceRows::link (const juce::String& text, float x, float yTop, PrefControl control)
{
    const auto font = makeJuraMediumFont (11.0f);
    const juce::Rectangle<float> r (x, yTop, std::min (font.getStringWidthFloat (text) + 4.0f, cw), helpLine);
    hits.push_back ({ r, control, 0 });
    if (! measure)
    {
        g.setFont (font);
        g.setColour (accent);
        put (text, r, juce::Justification::centredLeft);
        g.fillRect (r.getX(), r.getCentreY() + font.getHeight() / 2.0f - 1.0f, r.getWidth() - 4.0f, 1.0f);
    }
    return r;
}

// Ends the page: y stops at the lower edge of this line, and the page height is worked out from
// there. The separator is at least 1 pixel thick so that it does not fade at small scales.
void RollPreferenceRows::footer (const juce::String& line)
{
    y += 12.0f * s;
    const float sep = std::max (s, 1.0f);
    const auto font = makeJuraMediumFont (10.0f);
    if (! measure)
    {
        g.setColour (juce::Colour (0x18FFFFFF));
        g.fillRect (x0, y, cw, sep);
    }
    y += sep + 9.0f * s;
    const float h = std::max (3.0f * s + font.getHeight(), 12.0f * s);
    if (! measure)
    {
        g.setFont (font);
        g.setColour (juce::Colour (0xFF475569));
        put (line, { x0, y, cw, h }, juce::Justification::centredLeft);
    }
    y += h;
}

} // namespace tq
