// The image overlay's panel of sliders at the grid's right edge, and the colour picker's
// bounds.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

// Draws the image overlay's panel and places the colour picker. Each paint works out the panel's
// layout from the UI scale and stores a rectangle per control in the overlay picture, and presses
// are later tested against those rectangles, so what is drawn and what can be hit stay together.
// The sliders turn the picture's values into fractions of their tracks, and the press code holds
// the inverse formulas: a range changed in one place must be changed in the other. The picker's
// bounds are worked out on demand and stored nowhere.
void PianoRollEditor::drawImageOverlayPanel (juce::Graphics& g)
{
    auto& pic = overlayPicture;
    // Emptied before the early return, so a hidden overlay or one without an image leaves no
    // rectangles from an earlier paint behind.
    pic.panelRect = pic.opacityRect = pic.posXRect = pic.posYRect = {};
    pic.scaleXRect = pic.scaleYRect = pic.lockRect = pic.clearRect = {};
    if (! overlayVisible || ! pic.image.isValid())
        return;

    const float s = uiScale();
    const bool light = getTheme().isLightSkin();
    const auto area = getRollContentArea();
    const float w150 = 150.0f * s, h210 = 210.0f * s;
    const float x = area.getRight() - w150 - 8.0f * s;
    // Sits 8 units under the scan panel while that has a size, otherwise halfway down the content
    // area.
    const float y = scanPanelRect.getWidth() > 0.0f && scanPanelRect.getHeight() > 0.0f
                        ? scanPanelRect.getBottom() + 8.0f * s
                        : area.getCentreY() - h210 / 2.0f;
    const juce::Rectangle<float> panel (x, y, w150, h210);
    g.setColour (juce::Colour (0xDD0A1520));
    g.fillRoundedRectangle (panel, 6.0f * s);
    g.setColour (juce::Colour (0x44FFFFFF));
    g.drawRoundedRectangle (panel, 6.0f * s, s);

    const auto titleFont = makeSairaSemiBoldFont (9.0f);
    g.setColour (juce::Colour (0xFFA78BFA));
    g.setFont (titleFont);
    g.drawText ("IMAGE", juce::Rectangle<float> (x + 6.0f * s, y + 4.0f * s, w150 - 12.0f * s,
                                                 std::max (2.0f * s + titleFont.getHeight(), 12.0f * s)),
                juce::Justification::centredLeft, true);

    const float x0 = x + 6.0f * s, w = w150 - 12.0f * s, y1 = y + 20.0f * s;
    const auto labelFont = makeSairaRegularFont (8.0f);
    // Line heights follow the font where it is taller than the design's 12 units, and the gap to
    // the track grows with them, so the label does not run into its slider.
    const float hl = std::max (2.0f * s + labelFont.getHeight(), 12.0f * s);
    const float gap = std::max (hl + s, 13.0f * s);
    // Draws one slider with label and value on a shared line and the track below, then returns the
    // area that takes presses. The caller must store it, or the slider is drawn but cannot be
    // pressed.
    const auto row = [&] (float ry, const juce::String& label, float v, const juce::String& valueText, juce::Colour c)
    {
        g.setFont (labelFont);
        g.setColour (juce::Colour (light ? 0xFF555555 : 0xFFB0BEC5));
        const juce::Rectangle<float> box (x0, ry, w, hl);
        g.drawText (label, box, juce::Justification::centredLeft, true);
        g.drawText (valueText, box, juce::Justification::centredRight, true);
        const float yb = ry + gap;
        g.setColour (juce::Colour (0x33FFFFFF));
        g.fillRoundedRectangle (juce::Rectangle<float> (x0, yb, w, 6.0f * s), 3.0f * s);
        // The value shown as text is not limited, but the fill and knob are: a picture beyond the
        // range keeps its knob at the track's end.
        const float fill = juce::jlimit (0.0f, 1.0f, v) * w;
        g.setColour (c);
        g.fillRoundedRectangle (juce::Rectangle<float> (x0, yb, fill, 6.0f * s), 3.0f * s);
        g.setColour (juce::Colour (light ? 0xFF111111 : 0xFFF1F5F9));
        g.fillEllipse (x0 + fill - 4.0f * s, yb - s, 8.0f * s, 8.0f * s);
        // The track is 6 units high and the press area 14, which gives 4 units of reach above and
        // below it.
        return juce::Rectangle<float> (x0, yb - 4.0f * s, w, 14.0f * s);
    };
    const auto percent = [] (float v) { return juce::String (static_cast<int> (v * 100.0f)) + "%"; };
    // Keeps the division below from meeting a timeline of zero beats.
    const float span = timelineBeats < 2 ? 1.0f : static_cast<float> (timelineBeats);

    pic.opacityRect = row (y1, "Opacity", pic.opacity, percent (pic.opacity), juce::Colour (0xFFA78BFA));
    pic.posXRect = row (y1 + 26.0f * s, "Position X", static_cast<float> (pic.beat) / span,
                        juce::String (pic.beat, 1) + "b", juce::Colour (0xFF38BDF8));
    // Notes run from -20 to 147, so the image can lie partly beyond the MIDI range of 0 to 127;
    // note 63.5 puts the knob in the middle.
    pic.posYRect = row (y1 + 52.0f * s, "Position Y", static_cast<float> ((pic.note + 20.0) / 167.0),
                        juce::String (static_cast<int> (pic.note)), juce::Colour (0xFF38BDF8));
    // Scale runs from 0.1 to 10, linear along the track: the natural size 1.0 lies at 0.9 / 9.9,
    // about 9 % from the left.
    pic.scaleXRect = row (y1 + 78.0f * s, "Scale W", (pic.scaleX - 0.1f) / 9.9f, juce::String (pic.scaleX, 2) + "x",
                          juce::Colour (0xFF22C55E));

    const auto smallFont = makeSairaSemiBoldFont (7.5f);
    pic.lockRect = { x0 + (w - 40.0f * s) / 2.0f, y1 + 100.0f * s, 40.0f * s,
                     std::max (2.0f * s + smallFont.getHeight(), 14.0f * s) };
    g.setColour (juce::Colour (pic.aspectLocked ? 0x66A78BFA : 0x33FFFFFF));
    g.fillRoundedRectangle (pic.lockRect, 3.0f * s);
    g.setColour (juce::Colour (pic.aspectLocked ? 0xFFA78BFA : 0xFF64748B));
    g.drawRoundedRectangle (pic.lockRect, 3.0f * s, 0.5f * s);
    g.setColour (juce::Colour (light ? 0xE6111111 : 0xE6F1F5F9));
    g.setFont (smallFont);
    g.drawText (pic.aspectLocked ? "Locked" : "Free", pic.lockRect, juce::Justification::centred, true);

    // Starts 48 units below the Scale W row instead of the usual 26, which leaves room for the
    // lock button between the two.
    pic.scaleYRect = row (y1 + 126.0f * s, "Scale H", (pic.scaleY - 0.1f) / 9.9f, juce::String (pic.scaleY, 2) + "x",
                          juce::Colour (0xFF22C55E));

    const auto clearFont = makeSairaSemiBoldFont (8.0f);
    const float hc = std::max (4.0f * s + clearFont.getHeight(), 16.0f * s);
    // Measured up from the panel's bottom edge, so a taller font moves the button's top and keeps
    // the 6 unit margin below it.
    pic.clearRect = { x0, y + h210 - hc - 6.0f * s, w, hc };
    g.setColour (juce::Colour (0x33FF6666));
    g.fillRoundedRectangle (pic.clearRect, 3.0f * s);
    g.setColour (juce::Colour (0xFFFF6666));
    g.drawRoundedRectangle (pic.clearRect, 3.0f * s, 0.5f * s);
    g.setColour (juce::Colour (0xFFFF9999));
    g.setFont (clearFont);
    g.drawText ("Clear Image", pic.clearRect, juce::Justification::centred, true);
    pic.panelRect = panel;
}

juce::Rectangle<int> PianoRollEditor::getColorPickerBounds() const
{
    const float s = uiScale();
    const int width = static_cast<int> (420.0f * s);
    const int height = std::min (getHeight() - 20, static_cast<int> (500.0f * s));
    int x = (getWidth() - width) / 2 + colourPickerOffset.x;
    int y = (getHeight() - height) / 2 + colourPickerOffset.y;
    // The inner maximum matters when the roll is narrower than the picker: the left edge then
    // stays at 4. In a roll 1000 wide at 100 %, a drag of 400 asks for x = 690 and gets 576.
    x = x < 4 ? 4 : std::min (x, std::max (getWidth() - width - 4, 4));
    y = y < 4 ? 4 : std::min (y, std::max (getHeight() - height - 4, 4));
    return { x, y, width, height };
}

} // namespace tq
