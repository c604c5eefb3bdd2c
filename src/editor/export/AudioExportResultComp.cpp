/*
 * Paints the panel for a rendered file and turns mouse input into saving, revealing or dragging
 * that file. updateHover() and the press and drag handlers test the same area getters, and the
 * hover state they leave picks the colours in paint(). A drag can start only from the card and
 * once per press: mouseDrag() sets `dragStarted` and mouseUp() clears it. When set, the owner's
 * hooks replace the framework's reveal and file drag.
 */
#include "editor/export/AudioExportResultComp.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

namespace
{
// Two spaces on each side of a middle dot, built from its code point so the source needs no
// character outside ASCII.
const juce::String kSeparator = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00B7) + "  ";
} // namespace

AudioExportResultComp::AudioExportResultComp (juce::File f, juce::String length, juce::String size, juce::String desc,
                                              juce::String stats, juce::String warning)
    : file (std::move (f)), lengthText (std::move (length)), sizeText (std::move (size)), description (std::move (desc)),
      statsText (std::move (stats)), warningText (std::move (warning))
{
    // paint() places its text at fixed heights, so the height matters: the buttons start at 190 -
    // 28 = 162, just below the warning line, which ends at 142 + 14 = 156.
    setSize (380, 190);
}

AudioExportResultComp::~AudioExportResultComp() = default;

juce::String AudioExportResultComp::getInfoLine() const
{
    return lengthText + kSeparator + sizeText + kSeparator + description;
}

void AudioExportResultComp::updateHover (juce::Point<int> p)
{
    const bool card = getCardArea().contains (p);
    // At a width of 380 the buttons cover x 0 to 186 and 194 to 380; the gap of 8 between them
    // counts as neither.
    const int button = getSaveAsArea().contains (p) ? 1 : getShowArea().contains (p) ? 2 : 0;
    // Mouse moves that change nothing end here, without a repaint.
    if (card == hoverCard && button == hoveredButton)
        return;
    hoverCard = card;
    hoveredButton = button;
    setMouseCursor (button != 0 ? juce::MouseCursor::PointingHandCursor
                    : card      ? cardCursor
                                : juce::MouseCursor::NormalCursor);
    repaint();
}

void AudioExportResultComp::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.getPosition());
}

void AudioExportResultComp::mouseEnter (const juce::MouseEvent& e)
{
    updateHover (e.getPosition());
}

void AudioExportResultComp::mouseExit (const juce::MouseEvent&)
{
    if (hoverCard || hoveredButton != 0)
    {
        hoverCard = false;
        hoveredButton = 0;
        repaint();
    }
}

void AudioExportResultComp::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Buttons act on the press, not on the release. Without a hook "SAVE AS..." does nothing,
    // while "SHOW IN FOLDER" falls back to the framework.
    if (getSaveAsArea().contains (p))
    {
        if (onSaveAs)
            onSaveAs();
    }
    else if (getShowArea().contains (p))
    {
        if (onReveal)
            onReveal (file);
        else
            file.revealToUser();
    }
}

void AudioExportResultComp::mouseDrag (const juce::MouseEvent& e)
{
    // The position of the press decides, not the current one, so a drag that merely crosses the
    // card is ignored. The pointer must have moved more than 4 pixels, which keeps a plain click
    // from starting a drag.
    if (dragStarted || ! getCardArea().contains (e.getMouseDownPosition()) || e.getDistanceFromDragStart() <= 4)
        return;
    // Set before the file check, so a missing file ends the attempt for this press instead of
    // being looked up again on each move.
    dragStarted = true;
    if (! file.existsAsFile())
        return;
    // In the fallback, `false` tells the framework that the target may not move the file, only
    // copy it.
    if (onDragOut)
        onDragOut (file);
    else
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this);
}

void AudioExportResultComp::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
}

void AudioExportResultComp::drawButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool hovered) const
{
    const auto& theme = getTheme();
    // The half pixel inset centres the one pixel outline on whole pixels, so it stays sharp.
    const auto r = area.toFloat().reduced (0.5f);
    g.setGradientFill (juce::ColourGradient (theme.getCustomColourOr (juce::Colour (0xFF0A0E18), false), 0.0f, r.getY(),
                                             theme.getDimmedCustomColour (juce::Colour (0xFF050810)), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (theme.getOverlayColour (juce::Colour (0x15FFFFFF)));
    g.fillRect (r.getX() + 6.0f, r.getY(), r.getWidth() - 12.0f, 1.0f);
    g.setColour (hovered ? theme.getAccentColour().withAlpha (0.8f) : theme.getMutedCustomColour (juce::Colour (0xFF475569)));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.setColour (hovered ? juce::Colours::white : juce::Colour (0xFFE2E8F0));
    g.drawText (text, area, juce::Justification::centred, false);
}

void AudioExportResultComp::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto accent = theme.getAccentColour();
    const float w = static_cast<float> (getWidth());

    g.setColour (theme.getPlayColour());
    g.fillEllipse (2.0f, 6.0f, 8.0f, 8.0f);
    g.setFont (makeSairaRegularFont (11.0f));
    g.setColour (juce::Colour (0xFFCBD5E1));
    g.drawText (getInfoLine(), juce::Rectangle<float> (16.0f, 0.0f, w - 16.0f, 20.0f), juce::Justification::centredLeft, true);

    // The card's numbers repeat getCardArea(): top 26, height 92, bottom 118. Change both
    // together, or the drawn card no longer matches the area that reacts to the mouse.
    if (hoverCard)
        g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.06f), 0.0f, 26.0f, accent.withAlpha (0.14f), 0.0f, 118.0f, false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xF0060A12), 0.0f, 26.0f, juce::Colour (0xE0101820), 0.0f, 118.0f, false));
    g.fillRoundedRectangle (0.0f, 26.0f, w, 92.0f, 6.0f);
    g.setColour (hoverCard ? accent : juce::Colour (0xFF334155));
    g.drawRoundedRectangle (0.5f, 26.5f, w - 1.0f, 91.0f, 6.0f, hoverCard ? 1.4f : 1.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (6.0f, 26.0f, w - 12.0f, 1.0f);

    const float c = w / 2.0f;
    juce::Path icon;
    // Three separate strokes in one path: the shaft, the arrow head and the base line. With a
    // width of 380 the centre is 190, so the base runs from 178 to 202.
    icon.startNewSubPath (c, 58.0f);
    icon.lineTo (c, 40.0f);
    icon.startNewSubPath (c - 7.0f, 47.0f);
    icon.lineTo (c, 40.0f);
    icon.lineTo (c + 7.0f, 47.0f);
    icon.startNewSubPath (c - 12.0f, 62.0f);
    icon.lineTo (c + 12.0f, 62.0f);
    g.setColour (hoverCard ? accent : juce::Colour (0xFF94A3B8));
    g.strokePath (icon, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setFont (makeSairaSemiBoldFont (13.0f));
    g.setColour (hoverCard ? juce::Colours::white : juce::Colour (0xFFE2E8F0));
    g.drawText ("Drag to DAW", juce::Rectangle<float> (0.0f, 70.0f, w, 18.0f), juce::Justification::centred, false);
    g.setFont (makeSairaRegularFont (10.0f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText ("Drop it on your DAW's arrangement or sample browser", juce::Rectangle<float> (0.0f, 90.0f, w, 14.0f),
                juce::Justification::centred, false);

    // No colour is set here: the figures keep the grey of the hint above, so a setColour added in
    // between would change them too.
    g.setFont (makeSairaRegularFont (9.5f));
    g.drawText (statsText, juce::Rectangle<float> (0.0f, 126.0f, w, 14.0f), juce::Justification::centredLeft, true);
    if (warningText.isNotEmpty())
    {
        g.setColour (juce::Colour (0xFFFBBF24));
        g.drawText (warningText, juce::Rectangle<float> (0.0f, 142.0f, w, 14.0f), juce::Justification::centredLeft, true);
    }

    // The numbers 1 and 2 are the ones updateHover() stores for these buttons.
    drawButton (g, getSaveAsArea(), "SAVE AS...", hoveredButton == 1);
    drawButton (g, getShowArea(), "SHOW IN FOLDER", hoveredButton == 2);
}

} // namespace tq
