/*
 * Lays out, paints and operates the popup that sets the metronome's volume, its mode and the note
 * and channel of its MIDI click. layoutMetronomePopup turns the width and UI scale into one set of
 * rectangles held in hitAreas, and both paint and the mouse handlers use it, so what is drawn is
 * what can be hit. Edits store the new value, report it through the matching callback if one is
 * set, and repaint.
 */
#include "editor/header/MetronomePopup.h"
#include "model/NoteSpelling.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

const juce::Colour kDimText (0xFF555568);
const juce::Colour kValueText (0xFFCBD5E1);
const juce::Colour kSoftText (0xFFA0AEC0);

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, juce::Font font, juce::Colour colour,
               juce::Justification just)
{
    g.setFont (font);
    g.setColour (colour);
    // The final false turns off ellipses, so text that is too long is not shortened with dots.
    g.drawText (text, r, just, false);
}

} // namespace

void GlassCallOutLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                        juce::Image&)
{
    // The gradient runs over the full box height, and the path is painted directly without using
    // the image argument.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF0F0F14), 0.0f, juce::Colour (0xFF0A0A10),
                                                       static_cast<float> (box.getHeight())));
    g.fillPath (path);
    g.setColour (juce::Colour (0xFF3A3A48));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

int GlassCallOutLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    // Truncated to whole pixels: a scale of 1.25 gives 11.25 and returns 11.
    return static_cast<int> (9.0f * getUiScaleFactor());
}

// Splits a row into minus, value and plus. When space is short, minus is served first, plus gets
// the rest and the value shrinks to zero: at scale 1, width 72 gives 14, 44 and 14, while width 20
// gives 14, 0 and 6. The value keeps the full row height, but the buttons are inset by 2 at top
// and bottom.
StepperRects layoutStepper (juce::Rectangle<float> r, float s)
{
    StepperRects out;
    const float bw = juce::jmin (14.0f * s, r.getWidth());
    const float top = r.getY() + 2.0f * s, h = juce::jmax (0.0f, r.getHeight() - 4.0f * s);
    out.minus = { r.getX(), top, bw, h };
    const float plusW = juce::jmin (14.0f * s, juce::jmax (0.0f, r.getWidth() - bw));
    out.plus = { r.getRight() - plusW, top, plusW, h };
    out.value = { out.minus.getRight(), r.getY(), juce::jmax (0.0f, out.plus.getX() - out.minus.getRight()), r.getHeight() };
    return out;
}

// Everything is measured in units of the scale s, and only widths depend on W. At s = 1 the upper
// section holds the title at 2 to 13, modes at 13 to 31, the bar at 42 to 48 and the hint at 63 to
// 74.
MetronomePopupLayout layoutMetronomePopup (float W, float H, float s)
{
    MetronomePopupLayout l;
    l.topSectionBottom = 76.0f * s;
    const juce::Rectangle<float> band (2.0f * s, 2.0f * s, W - 4.0f * s, 72.0f * s);
    l.titleRow = band.withHeight (11.0f * s);
    const juce::Rectangle<float> modeRow (band.getX(), l.titleRow.getBottom(), band.getWidth(), 18.0f * s);
    const float slot = modeRow.getWidth() / 3.0f;
    for (int i = 0; i < 3; ++i)
    {
        auto r = juce::Rectangle<float> (modeRow.getX() + slot * static_cast<float> (i), modeRow.getY(), slot, modeRow.getHeight())
                     .reduced (0.0f, 2.0f * s);
        // The first button is trimmed only on its right, so its left edge lines up with the title
        // and the bar. At width 214 and scale 1 each slot is 70 wide, giving buttons of 68, 66 and
        // 66.
        l.modeButtons[static_cast<size_t> (i)] = i == 0 ? r.withTrimmedRight (2.0f * s) : r.reduced (2.0f * s, 0.0f);
    }
    l.volumeBar = { 2.0f * s, 42.0f * s, W - 4.0f * s, 6.0f * s };
    l.hintRow = band.withTrimmedTop (band.getHeight() - 11.0f * s);

    const float left = 2.0f * s, width = W - 4.0f * s;
    float y = l.topSectionBottom + 5.0f * s;
    l.midiTitle = { left, y, width, 14.0f * s };
    y += 14.0f * s + 4.0f * s;
    float x = left;
    // Cuts the next piece off the row from the left and moves x on. Pieces that would pass the
    // right edge are shortened, down to zero width, so the order of the calls is the order on
    // screen.
    const auto take = [&] (float w)
    {
        const float cut = juce::jmax (0.0f, juce::jmin (w, left + width - x));
        juce::Rectangle<float> r (x, y, cut, 18.0f * s);
        x += cut;
        return r;
    };
    l.noteLabel = take (28.0f * s);
    l.note = layoutStepper (take (72.0f * s), s);
    // The result is dropped on purpose: this is the gap between the note and channel groups.
    take (12.0f * s);
    l.channelLabel = take (20.0f * s);
    l.channel = layoutStepper (take (58.0f * s), s);
    y += 18.0f * s + 4.0f * s;
    l.textRow1 = { left, y, width, 11.0f * s };
    l.textRow2 = l.textRow1.translated (0.0f, 11.0f * s);
    // Vertical positions come from s alone. At scale 1 the last text row ends at 143, inside the
    // popup's 148.
    juce::ignoreUnused (H);
    return l;
}

PopupText metronomeVolumeText (float volume, int mode)
{
    if (mode == 2)
        return { "no audio", kSoftText };
    // The threshold matches the rounding: anything above 0.005 rounds to at least 1%, so "0%"
    // never appears and lower levels read MUTED.
    if (volume > 0.005f)
        return { juce::String (juce::roundToInt (volume * 100.0f)) + "%", kValueText };
    return { "MUTED", juce::Colour (0xFFF87171) };
}

juce::String midiClickNoteName (int note)
{
    return sharpNoteName (note);
}

// ---- popup -----------------------------------------------------------------------------------

MetronomeVolumePopup::MetronomeVolumePopup (float v, int m, MidiClick click)
    : volume (juce::jlimit (0.0f, 2.0f, v)), mode (m), midiClick (click)
{
    // The design size is 214 x 148 at scale 1, which the fixed row heights of the layout rely on.
    const float s = getUiScaleFactor();
    setSize (static_cast<int> (std::floor (214.0f * s)), static_cast<int> (std::floor (148.0f * s)));
    // Fills the hit areas explicitly, so they are valid before the first paint or click.
    updateHitAreas();
}

void MetronomeVolumePopup::updateHitAreas()
{
    hitAreas = layoutMetronomePopup (static_cast<float> (getWidth()), static_cast<float> (getHeight()), getUiScaleFactor());
}

void MetronomeVolumePopup::resized()
{
    updateHitAreas();
}

void MetronomeVolumePopup::setVolume (float newVolume)
{
    // The volume runs from 0 to 2, where 1 is 100%. The callback gets the limited value and is
    // called even when it hasn't changed.
    volume = juce::jlimit (0.0f, 2.0f, newVolume);
    if (onVolumeChange)
        onVolumeChange (volume);
    repaint();
}

// `which` is 0 for the note and anything else for the channel. Both stop at their ends instead of
// wrapping: note 115 plus 12 gives 120, channel 14 plus 4 gives 16, and channel 1 minus 4 gives 1.
void MetronomeVolumePopup::stepMidiClick (int which, int delta)
{
    if (which == 0)
    {
        midiClick.note = juce::jlimit (0, 120, midiClick.note + delta);
    }
    else
    {
        const int channel = midiClick.channel + delta;
        midiClick.channel = channel <= 0 ? 1 : (channel > 16 ? 16 : channel);
    }
    if (onMidiClickChange)
        onMidiClickChange (midiClick);
    repaint();
}

void MetronomeVolumePopup::setVolumeFromX (float x)
{
    const auto bar = hitAreas.volumeBar;
    // A bar this narrow can't be aimed at, and the check also keeps the division below away from
    // zero.
    if (bar.getWidth() <= 1.0f)
        return;
    // The full bar spans 0 to 200%, so its middle is 100%. With the bar starting at 2 and 210
    // wide, x = 107 gives 2 x 0.5 = 1, and positions beyond either end stick to the limit.
    setVolume (2.0f * juce::jlimit (0.0f, 1.0f, (x - bar.getX()) / bar.getWidth()));
}

void MetronomeVolumePopup::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool shift = e.mods.isShiftDown();
    const StepperRects* steppers[] = { &hitAreas.note, &hitAreas.channel };
    const int bigSteps[] = { 12, 4 };
    // The steppers lie below topSectionBottom, so they must be tested before the early return that
    // ignores the rest of the lower section.
    for (int which = 0; which < 2; ++which)
    {
        // Shift moves the note by an octave or the channel by four.
        const int step = shift ? bigSteps[which] : 1;
        if (steppers[which]->minus.contains (p))
        {
            stepMidiClick (which, -step);
            return;
        }
        if (steppers[which]->plus.contains (p))
        {
            stepMidiClick (which, step);
            return;
        }
    }
    if (p.y >= hitAreas.topSectionBottom)
        return;
    for (int i = 0; i < 3; ++i)
        if (hitAreas.modeButtons[static_cast<size_t> (i)].contains (p))
        {
            if (i != mode)
            {
                mode = i;
                if (onModeChange)
                    onModeChange (mode);
                repaint();
            }
            // Returns even when the mode was already active, so a press on a mode button doesn't
            // fall through and set the volume.
            return;
        }
    // Whatever remains of the upper section acts as the volume bar, so a press needn't hit its
    // thin strip.
    setVolumeFromX (p.x);
}

void MetronomeVolumePopup::mouseDrag (const juce::MouseEvent& e)
{
    // Decided by where the press began, not where the pointer is now. A volume drag can wander
    // below the section and keep working, and one begun on a stepper leaves the volume alone.
    if (e.mouseDownPosition.y < hitAreas.topSectionBottom)
        setVolumeFromX (e.position.x);
}

void MetronomeVolumePopup::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    // Only the sign of the wheel movement is used, so each event is one step however fast the
    // wheel turns. It acts over the value texts, not over the buttons beside them.
    const int direction = wheel.deltaY > 0.0f ? 1 : -1;
    const bool shift = e.mods.isShiftDown();
    if (hitAreas.note.value.contains (e.position))
        stepMidiClick (0, direction * (shift ? 12 : 1));
    else if (hitAreas.channel.value.contains (e.position))
        stepMidiClick (1, direction * (shift ? 4 : 1));
}

void MetronomeVolumePopup::mouseDoubleClick (const juce::MouseEvent&)
{
    setVolume (1.0f);
}

void MetronomeVolumePopup::mouseMove (const juce::MouseEvent&)
{
    repaint();  // hover looks of the mode and stepper buttons
}

void MetronomeVolumePopup::mouseExit (const juce::MouseEvent&)
{
    // Clears the highlight of a button the pointer was on when it left.
    repaint();
}

void MetronomeVolumePopup::paintStepper (juce::Graphics& g, const StepperRects& r, const juce::String& value,
                                         juce::Point<float> mouse, bool hovered)
{
    for (const auto* button : { &r.minus, &r.plus })
    {
        // A button squeezed to nothing by layoutStepper gets neither a frame nor a sign.
        if (button->isEmpty())
            continue;
        drawPanelFrame (g, *button, false, hovered && button->contains (mouse));
        drawText (g, button == &r.minus ? "-" : "+", *button, makeSairaSemiBoldFont (10.0f), kValueText,
                  juce::Justification::centred);
    }
    // The value is brighter in MIDI mode, where the note and channel matter.
    drawText (g, value, r.value, makeSairaSemiBoldFont (9.5f), mode == 2 ? kValueText : kSoftText, juce::Justification::centred);
}

void MetronomeVolumePopup::paint (juce::Graphics& g)
{
    // Recomputed on every paint, so a changed UI scale takes effect even when the size stays the
    // same.
    updateHitAreas();
    const auto& l = hitAreas;
    const float s = getUiScaleFactor();
    const float W = static_cast<float> (getWidth());
    const auto accent = getTheme().getAccentColour();
    const bool hovered = isMouseOver (true);
    const auto mouse = getMouseXYRelative().toFloat();

    drawText (g, "METRONOME", l.titleRow, makeSairaSemiBoldFont (9.0f), kDimText, juce::Justification::centredLeft);
    const auto volumeText = metronomeVolumeText (volume, mode);
    drawText (g, volumeText.text, l.titleRow, makeSairaSemiBoldFont (8.5f), volumeText.colour, juce::Justification::centredRight);

    static const char* const modeNames[] = { "CLICK", "TONE", "MIDI" };
    for (int i = 0; i < 3; ++i)
    {
        const auto& r = l.modeButtons[static_cast<size_t> (i)];
        drawPanelFrame (g, r, i == mode, hovered && r.contains (mouse));
        drawText (g, modeNames[i], r, makeSairaSemiBoldFont (8.5f), i == mode ? juce::Colours::white : kSoftText,
                  juce::Justification::centred);
    }

    const auto bar = l.volumeBar;
    g.setColour (juce::Colour (0xFF16161E));
    g.fillRoundedRectangle (bar, 2.0f);
    g.setColour (juce::Colour (0xFF252530));
    g.drawRoundedRectangle (bar.reduced (0.5f), 2.0f, 0.8f);
    if (volume * 0.5f > 0.001f)
    {
        // The fill is faint in MIDI mode, matching the "no audio" text. Its width is at least 2 x
        // s, so a very low level still shows.
        g.setColour (accent.withMultipliedAlpha (mode == 2 ? 0.25f : 0.85f));
        g.fillRoundedRectangle (bar.withWidth (juce::jmax (bar.getWidth() * volume / 2.0f, 2.0f * s)), 2.0f);
    }
    // The mark at the centre of the bar stands for 100% and is drawn after the fill so it stays
    // visible. The cast selects the byte version of withAlpha, as a plain int would be ambiguous
    // with the float one.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x66)));
    g.fillRect (juce::Rectangle<float> (bar.getCentreX() - 0.5f, bar.getY() - 3.0f * s, 1.0f, bar.getHeight() + 6.0f * s));
    g.setColour (juce::Colours::white);
    // The handle is centred on the value and overhangs the bar by half its width at either end. At
    // scale 1 and volume 0 it covers x = 0 to 4, just within the popup.
    g.fillRoundedRectangle (juce::Rectangle<float> (4.0f * s, bar.getHeight() + 8.0f * s)
                                .withCentre ({ bar.getX() + bar.getWidth() * volume / 2.0f, bar.getCentreY() }),
                            1.5f);
    drawText (g, "drag  -  double-click for 100%", l.hintRow, makeSairaRegularFont (9.0f), kDimText, juce::Justification::centred);

    g.setColour (juce::Colour (0xFF252530));
    g.fillRect (juce::Rectangle<float> (2.0f * s, l.topSectionBottom, W - 4.0f * s, 1.0f));
    // The steppers work in every mode, so outside MIDI mode the title says what must be picked for
    // them to matter.
    drawText (g, mode == 2 ? "MIDI NOTE" : "MIDI NOTE  (pick MIDI above)", l.midiTitle, makeSairaSemiBoldFont (9.0f), kDimText,
              juce::Justification::centredLeft);
    drawText (g, "Note", l.noteLabel, makeSairaRegularFont (9.0f), kDimText, juce::Justification::centredLeft);
    drawText (g, "Ch", l.channelLabel, makeSairaRegularFont (9.0f), kDimText, juce::Justification::centredLeft);
    paintStepper (g, l.note, midiClickNoteName (midiClick.note), mouse, hovered);
    paintStepper (g, l.channel, juce::String (midiClick.channel), mouse, hovered);
    drawText (g, "Beat 1 plays a fifth higher, louder", l.textRow1, makeSairaRegularFont (8.5f), kDimText,
              juce::Justification::centredLeft);
    drawText (g, "Plays through your synth, like your notes", l.textRow2, makeSairaRegularFont (8.5f), kDimText,
              juce::Justification::centredLeft);
}

} // namespace tq
