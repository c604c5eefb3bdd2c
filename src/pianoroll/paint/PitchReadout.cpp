// The controller's note cursor and the overlays drawn around it.

#include "pianoroll/paint/PitchReadout.h"
#include "model/NoteSpelling.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

namespace tq
{

// Draws the controller's cursor from the pad state kept in the roll. drawGamepadOverlay checks
// that the pad is active and the cursor visible, then hands paint the roll's beat and pitch
// mappings as callbacks, so paint needs no roll itself. The hint pill and the box selection are
// added afterwards from the same beat and row, which keeps them attached to the cursor. The pulse
// runs between 0.3 and 1: a phase of 0.25 gives 1.0, one of 0.75 gives 0.3.
float PitchReadout::pulseOpacity (float phase)
{
    return 0.65f + 0.35f * std::sin (juce::MathConstants<float>::twoPi * phase);
}

// A row 20 px high gives a gap of 6 px; rows under 10 px stay at 3 and rows over about 26.7 px
// stay at 8.
float PitchReadout::crosshairGap (float rowHeight)
{
    const float v = rowHeight * 0.3f;
    return v < 3.0f ? 3.0f : std::min (v, 8.0f);
}

juce::String PitchReadout::label (int pitch, double beat)
{
    return sharpNoteName (pitch) + "  " + juce::String (beat, 2) + "b";
}

void PitchReadout::paint (juce::Graphics& g, const GamepadCursor& cursor, const BeatToX& beatToX, const PitchToY& pitchToY,
                          float rowHeight, juce::Colour colour)
{
    if (! cursor.visible)
        return;
    const float x = beatToX (cursor.snappedBeat);
    const float y = pitchToY (cursor.noteNumber);
    // The mapping returns the row's top edge, so half a row is added to put the crosshair on the
    // middle.
    const float cy = y + rowHeight * 0.5f;
    const float o = pulseOpacity (cursor.pulse);
    // Rounded and held to 0..255 before the cast, as a byte would wrap. An opacity of 0.65 becomes
    // 166.
    const auto alpha = static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (std::lround (o * 255.0f))));
    const float v = crosshairGap (rowHeight);

    g.setColour (colour.withAlpha (alpha));
    // Four arms, each 8 px long, start at the gap's distance from the centre and leave the point
    // itself open.
    g.drawLine (x - 8.0f - v, cy, x - v, cy, 1.5f);
    g.drawLine (x + v, cy, x + 8.0f + v, cy, 1.5f);
    g.drawLine (x, cy - 8.0f - v, x, cy - v, 1.5f);
    g.drawLine (x, cy + v, x, cy + 8.0f + v, 1.5f);

    const float x2 = beatToX (cursor.snappedBeat + cursor.noteLength);
    // At least 6 px wide, so a very short note length still shows as a box at low zoom.
    const juce::Rectangle<float> box (x, y + 1.0f, std::max (x2 - x, 6.0f), rowHeight - 2.0f);
    g.setColour (colour.withAlpha (o * 0.12f));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (colour.withAlpha (o * 0.45f));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);

    g.setColour (colour.withAlpha (alpha));
    g.setFont (juce::Font (10.0f));
    g.drawText (label (cursor.noteNumber, cursor.snappedBeat),
                juce::Rectangle<int> (static_cast<int> (x) - 40, static_cast<int> (cy - 8.0f - v - 14.0f), 80, 12),
                juce::Justification::centred, true);
}

namespace
{

void drawPill (juce::Graphics& g, const juce::String& text, float centreX, float top, juce::Colour accent)
{
    const auto font = makeSairaBoldFont (10.0f);
    const float w = font.getStringWidthFloat (text) + 12.0f;
    // The text gets 6 px of room on either side; the caller gives the centre and the top edge.
    const juce::Rectangle<float> pill (centreX - w / 2.0f, top, w, 16.0f);
    g.setColour (juce::Colour (0xDD0A1520));
    g.fillRoundedRectangle (pill, 4.0f);
    g.setColour (accent);
    g.setFont (font);
    g.drawText (text, pill, juce::Justification::centred, true);
}

} // namespace

void drawGamepadOverlay (PianoRollEditor& roll, juce::Graphics& g)
{
    const auto& pad = roll.gamepad;
    const auto& c = pad.cursor;
    if (! pad.active || ! c.visible)
        return;
    const auto accent = getTheme().getAccentColour();
    const float rowHeight = roll.getRowHeight();
    PitchReadout::paint (g, c, [&roll] (double beat) { return roll.beatToX (beat); },
                         [&roll] (int pitch) { return roll.noteNumberToY (pitch); }, rowHeight, accent);

    const float cx = roll.beatToX (c.snappedBeat);
    const float rowTop = roll.noteNumberToY (c.noteNumber);
    if (pad.grabMode != 0)
        drawPill (g, pad.grabMode == 2 ? juce::String ("MOVE  (D-pad)")
                                       : juce::String (juce::CharPointer_UTF8 ("LENGTH  (D-pad \xe2\x86\x90\xe2\x86\x92)")),
                  cx, rowTop + rowHeight + 12.0f, accent);
    if (pad.boxSelecting)
    {
        // The anchor gives its row's top and the cursor its row's bottom. The rectangle sorts the
        // two corners, so the cursor may lie on either side of the anchor.
        const juce::Point<float> anchor (roll.beatToX (pad.boxAnchorBeat),
                                         roll.noteNumberToY (static_cast<int> (pad.boxAnchorPitch)));
        const auto box = juce::Rectangle<float> (anchor, { cx, rowTop + rowHeight });
        g.setColour (accent.withAlpha (0.12f));
        g.fillRect (box);
        g.setColour (accent.withAlpha (0.6f));
        g.drawRect (box, 1.5f);
        if (! roll.selectedNoteIds.empty())
            drawPill (g, juce::String (static_cast<int> (roll.selectedNoteIds.size())) + " selected", box.getCentreX(),
                      box.getY() - 18.0f, accent);
    }
}

} // namespace tq
