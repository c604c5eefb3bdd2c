// The Perform tool's paint phase: the take path with its band, the status pill, the card
// button, the pitch guide under the mouse and the Reduction card.

#include "pianoroll/tools/RollPerformTool.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollNaming.h"
#include "pianoroll/tools/ToolPanelArt.h"

#include <cmath>

namespace tq
{
namespace
{

// Paints the overlay and, in the same pass, rebuilds the rectangles that describe it. paintOverlay
// takes its geometry from layoutCard and keeps it in layout, so what is drawn and what is stored
// come from one calculation. It also refills the roll's hover regions, first with the button and
// at the end with the card if it is open. Take samples and settings are only read here.
const juce::Colour kRed (0xFFEF4444);

// Multiplies the three colour channels and keeps alpha. The result is clamped and its fraction cut
// off: a channel of 200 scaled by 0.909 is 181.8 and becomes 181.
juce::Colour scaled (juce::Colour c, float k)
{
    const auto f = [k] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, static_cast<float> (v) * k)); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

using toolart::drawText;

// The names and help texts share the index of the stored reduction mode, so their order must not
// change.
const char* const kModeNames[] = { "Musical", "Geometric", "Off" };
const char* const kModeHelp[] = { "Keeps holds flat, vibrato peaks and on-beat landmarks",
                                  "Plain shape-preserving reduction (Douglas-Peucker)", "Ships every raw stroke sample" };

} // namespace

// Computes the card geometry from the button position and the roll's width alone, without drawing
// or changing state. All inner positions are offsets from the card's top left corner.
PerformCardLayout RollPerformTool::layoutCard (juce::Rectangle<float> button, int keyboardWidth, int W)
{
    PerformCardLayout L;
    L.button = button;
    const float kb = static_cast<float> (keyboardWidth) + 4.0f;
    const float right = button.getRight() - 300.0f;
    // The card wants to sit 4 pixels from the right edge of the roll, but not reach further right
    // than its button, nor start over the keyboard. With a width of 1000, a keyboard of 80 and a
    // button ending at 560, the candidates are 696 and 260, so it starts at 260. If the button is
    // too far left, the keyboard limit wins.
    const float x = kb > right ? kb : std::min (std::max (static_cast<float> (W) - 304.0f, kb), right);
    L.card = { x, button.getBottom() + 6.0f, 300.0f, 138.0f };
    const float cx = x + 14.0f, cy = L.card.getY();
    // The card is 300 wide with a margin of 14 on both sides, leaving 272 for three equal
    // segments.
    const float w = 272.0f / 3.0f;
    for (size_t i = 0; i < 3; ++i)
        L.modes[i] = { cx + w * static_cast<float> (i), cy + 34.0f, w, 26.0f };
    // Track and slider share x, width and the centre line at 91. The slider is the taller
    // rectangle around the thin track, and only the track is painted.
    L.sliderTrack = { cx + 80.0f, cy + 88.5f, 154.0f, 5.0f };
    L.slider = { cx + 80.0f, cy + 83.0f, 154.0f, 16.0f };
    L.lfoRow = { cx, cy + 107.0f, 272.0f, 20.0f };
    return L;
}

void RollPerformTool::paintOverlay (juce::Graphics& g)
{
    if (roll.tool != kToolPerform)
    {
        // With another tool active the stored geometry is emptied too, so no rectangle of the
        // hidden overlay stays behind.
        layout = {};
        roll.hover.regions.performButtons.clear();
        return;
    }
    const auto& take = roll.timerState.take;
    const auto& samples = take.samples;
    const bool performing = take.recording, playing = roll.isPlaying();
    const auto accent = getTheme().getAccentColour();
    const auto content = roll.getRollContentArea();
    const auto mouse = roll.clock->pointerPosition (roll);
    const float rowH = roll.getRowHeight();

    // Maps a fractional pitch to y. The nearest row supplies its centre and the remainder shifts
    // it, upwards for higher pitch. With rows of 20 pixels, 60.25 lies 5 pixels above the centre
    // of row 60.
    const auto yOf = [this, rowH] (double pitch)
    {
        const int row = static_cast<int> (std::lround (pitch));
        return roll.noteNumberToY (row) + rowH / 2.0f - static_cast<float> (pitch - row) * rowH;
    };
    // One sample makes no line, so the band and path wait for the second.
    if (samples.size() > 1)
    {
        double lo = samples.front().pitch, hi = lo;
        for (const auto& s : samples)
        {
            lo = std::min (lo, s.pitch);
            hi = std::max (hi, s.pitch);
        }
        const float x0 = roll.beatToX (samples.front().beat);
        // While recording, the band reaches to the playhead; afterwards it ends at the last
        // sample.
        const float x1 = roll.beatToX (performing ? roll.getPlayheadBeat() : samples.back().beat);
        if (x1 - x0 > 1.0f)
        {
            // The band is one row high at the middle of the pitch range, not its full extent. A
            // take between 60 and 64 marks row 62.
            const int bandRow = static_cast<int> (std::lround ((hi + lo) / 2.0));
            g.setColour (kRed.withAlpha (0.12f));
            g.fillRoundedRectangle (x0, roll.noteNumberToY (bandRow), x1 - x0, rowH, 2.0f);
        }
        juce::Path path;
        path.startNewSubPath (roll.beatToX (samples.front().beat), yOf (samples.front().pitch));
        for (size_t i = 1; i < samples.size(); ++i)
            path.lineTo (roll.beatToX (samples[i].beat), yOf (samples[i].pitch));
        // Joins the last sample to the mouse at the playhead, so the line does not trail behind
        // between samples. This needs both recording and playback, since a stopped playhead has
        // nothing to lead to.
        if (performing && playing)
            path.lineTo (roll.beatToX (roll.getPlayheadBeat()), yOf (roll.yToNoteNumber (mouse.y)));
        g.setColour (kRed.withAlpha (0.8f));
        g.strokePath (path, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved));
    }

    // status pill and card button
    const juce::String status = performing ? "REC - Painting pitch at playhead"
                                : playing  ? "Click+drag to paint pitch at the playhead"
                                           : "Press Space, then click+drag to paint pitch live";
    const juce::Font pillFont (11.0f);
    // Recording adds 18 pixels for the red dot, and the text area is trimmed by the same amount,
    // so a text of 200 gives a pill of 220 or 238 with the label clear of the dot.
    const float pillW = pillFont.getStringWidthFloat (status) + 20.0f + (performing ? 18.0f : 0.0f);
    const juce::Rectangle<float> pill { content.getCentreX() - pillW / 2.0f, content.getY() + 6.0f, pillW, 22.0f };
    const juce::Colour pillFill (performing ? 0xDD7F1D1D : 0xDD0F172A);
    g.setColour (pillFill);
    g.fillRoundedRectangle (pill, 5.0f);
    g.setColour (performing ? kRed.withAlpha (0.7f) : juce::Colour (0xFF334155));
    g.drawRoundedRectangle (pill, 5.0f, 1.0f);
    if (performing)
    {
        g.setColour (kRed);
        g.fillEllipse (pill.getX() + 6.0f, pill.getCentreY() - 4.0f, 8.0f, 8.0f);
    }
    drawText (g, status, pillFont, juce::Colours::white.withAlpha (0.9f), pill.withTrimmedLeft (performing ? 18.0f : 0.0f),
          juce::Justification::centred);

    const juce::Rectangle<float> button { pill.getRight() + 6.0f, pill.getY(), 22.0f, 22.0f };
    layout = layoutCard (button, roll.keyboardWidth, roll.getWidth());
    // The layout is computed even when the card is closed, because the button is needed either
    // way. The card's rectangles are then emptied, so nothing invisible is left to hit.
    if (! cardOpen)
    {
        layout.card = {};
        layout.modes = {};
        layout.slider = layout.sliderTrack = layout.lfoRow = {};
    }
    g.setColour (cardOpen ? accent.withAlpha (0.25f) : pillFill);
    g.fillRoundedRectangle (button, 5.0f);
    g.setColour (cardOpen ? accent : juce::Colour (0xFF334155));
    g.drawRoundedRectangle (button, 5.0f, 1.0f);
    {
        const auto icon = button.reduced (5.5f);
        g.setColour (juce::Colour (0xFFCBD5E1));
        const float rows[] = { 0.15f, 0.5f, 0.85f }, knobs[] = { 0.7f, 0.3f, 0.55f };
        for (int i = 0; i < 3; ++i)
        {
            const float y = icon.getY() + rows[i] * icon.getHeight();
            g.fillRect (icon.getX(), y - 0.6f, icon.getWidth(), 1.2f);
            g.fillRect (icon.getX() + knobs[i] * icon.getWidth() - 2.0f, y - 2.0f, 4.0f, 4.0f);
        }
    }
    auto& regions = roll.hover.regions.performButtons;
    // Assignment replaces the regions of the previous paint, so they do not accumulate.
    regions = { layout.button };

    // pitch guide
    if (mouse.y >= static_cast<float> (roll.headerHeight) && mouse.x >= static_cast<float> (roll.keyboardWidth))
    {
        const int row = roll.yToNoteNumber (mouse.y);
        const float top = roll.noteNumberToY (row);
        g.setColour (performing ? kRed.withAlpha (0.15f) : accent.withAlpha (0.1f));
        g.fillRect (content.getX(), top, content.getWidth(), rowH);
        // The distance from the row's centre in cents, positive above it. With rows of 20 pixels,
        // a mouse 5 pixels above the centre reads +25.
        const double c = (top + rowH / 2.0f - mouse.y) / rowH * 100.0;
        juce::String label = noteNameInKey (roll.keyInfo, juce::jlimit (0, 127, row), 0);
        // Smaller offsets would round to 0, so the label then shows only the note name. The plus
        // is added by hand because a negative number brings its own sign.
        if (std::abs (c) >= 0.5)
            label << (c > 0.0 ? " +" : " ") << static_cast<int> (std::lround (c)) << juce::String (juce::CharPointer_UTF8 ("\xc2\xa2"));
        const auto font = makeJuraSemiBoldFont (13.0f);
        const juce::Rectangle<float> box { mouse.x + 18.0f, mouse.y - 10.0f, font.getStringWidthFloat (label) + 14.0f, 20.0f };
        g.setColour (juce::Colour (performing ? 0xDD3B0A0A : 0xDD0A0F1A));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (performing ? kRed : accent.withAlpha (0.5f));
        g.drawRoundedRectangle (box, 5.0f, 1.0f);
        drawText (g, label, font, juce::Colours::white.withAlpha (0.95f), box, juce::Justification::centred);
    }

    if (! cardOpen)
        return;
    const auto& settings = AppSettings::getInstance();
    const auto& card = layout.card;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, card.getY(), juce::Colour (0xF2060A12), 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (card.reduced (0.5f), 6.0f, 1.0f);
    const float cx = card.getX() + 14.0f, cy = card.getY();
    drawText (g, "Reduction", makeJuraSemiBoldFont (13.0f), juce::Colours::white, { cx, cy + 10.0f, 272.0f, 16.0f });
    drawText (g, "shared with MPE recording", makeJuraMediumFont (9.0f), juce::Colour (0xFF7C8AA0), { cx, cy + 11.0f, 272.0f, 16.0f },
          juce::Justification::centredRight);
    // The stored mode indexes the name and help arrays, so it is clamped before use.
    const int mode = juce::jlimit (0, 2, settings.recordSimplifyMode);
    for (int i = 0; i < 3; ++i)
    {
        const auto& r = layout.modes[static_cast<size_t> (i)];
        const bool on = i == mode;
        juce::Path shape;
        // Only the outer corners are rounded: the left ones on the first segment and the right
        // ones on the last, so the three read as one control.
        shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 3.0f, 3.0f, i == 0, i == 2, i == 0, i == 2);
        if (on)
            g.setGradientFill (juce::ColourGradient (scaled (accent, 0.909f), 0.0f, r.getY(), scaled (accent, 0.714f), 0.0f, r.getBottom(), false));
        else
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f, r.getBottom(), false));
        g.fillPath (shape);
        g.setColour (on ? scaled (accent, 0.667f) : juce::Colour (0xFF475569));
        g.strokePath (shape, juce::PathStrokeType (1.0f));
        drawText (g, kModeNames[i], makeJuraSemiBoldFont (11.0f),
                  on ? readableOn (scaled (accent, 0.909f), scaled (accent, 0.714f), juce::Colours::white) : juce::Colour (0xFF94A3B8), r,
              juce::Justification::centred);
        // The divider follows the first two segments. It is painted after the segment's own fill
        // and text, near its right edge.
        if (i < 2)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (r.getRight() - 0.5f, cy + 36.0f, 1.0f, 22.0f);
        }
    }
    drawText (g, kModeHelp[mode], makeJuraMediumFont (9.0f), juce::Colour (0xFF7C8AA0), { cx, cy + 66.0f, 272.0f, 12.0f });

    // In the Off mode the detail slider is dimmed but still shows its stored value.
    const bool off = mode == 2;
    const float strength = juce::jlimit (0.0f, 1.0f, settings.recordSimplifyStrength);
    drawText (g, "Pitch detail", makeJuraSemiBoldFont (10.0f), juce::Colour (off ? 0xFF475569 : 0xFFCBD5E1), { cx, cy + 83.0f, 76.0f, 16.0f });
    const auto& track = layout.sliderTrack;
    g.setColour (juce::Colour (0x34000000));
    g.fillRoundedRectangle (track, 2.5f);
    g.setColour (accent.withAlpha (off ? 0.2f : 0.5f));
    // The fill is at least 5 pixels wide, equal to the track's height, so its rounded ends keep
    // their shape at zero strength.
    g.fillRoundedRectangle (track.withWidth (std::max (strength * 154.0f, 5.0f)), 2.5f);
    // The knob is centred on the end of the value and uses the same width of 154 as the track. A
    // strength of 0.5 puts its centre 77 pixels from the track's start.
    const juce::Rectangle<float> knob { cx + 80.0f + strength * 154.0f - 5.0f, cy + 91.0f - 5.0f, 10.0f, 10.0f };
    g.setColour (off ? juce::Colour (0xFF64748B) : accent);
    g.fillEllipse (knob);
    g.setColour (scaled (accent, 0.714f));
    g.drawEllipse (knob, 0.8f);
    drawText (g, juce::String (static_cast<int> (std::lround (strength * 100.0f))) + "%", makeJuraSemiBoldFont (10.0f),
          off ? juce::Colour (0xFF475569) : accent, { cx + 240.0f, cy + 83.0f, 32.0f, 16.0f });

    const bool lfo = settings.recordCaptureLFOs;
    drawText (g, "LFO Capture", makeJuraSemiBoldFont (10.0f), juce::Colour (0xFFCBD5E1), { cx, cy + 107.0f, 78.0f, 18.0f });
    drawText (g, "vibrato becomes a real LFO", makeJuraMediumFont (9.0f), juce::Colour (0xFF64748B), { cx + 82.0f, cy + 107.0f, 150.0f, 18.0f });
    const juce::Rectangle<float> sw { cx + 240.0f, cy + 108.0f, 32.0f, 16.0f };
    // The casts select the overload that takes alpha from 0 to 255. 0x66 is 102 of 255, or 40
    // percent, while the float version expects a value from 0 to 1.
    g.setColour (lfo ? accent.withAlpha (static_cast<juce::uint8> (0x66)) : juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x33)));
    g.fillRoundedRectangle (sw, 8.0f);
    g.setColour (lfo ? accent : juce::Colour (0xFF64748B));
    // The switch spans 240 to 272. Its knob of 14 covers 257 to 271 when on and 241 to 255 when
    // off, leaving one pixel of margin at either end.
    g.fillEllipse (lfo ? cx + 257.0f : cx + 241.0f, cy + 109.0f, 14.0f, 14.0f);

    regions.push_back (layout.card);
}

} // namespace tq
