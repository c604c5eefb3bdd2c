// The MPE Expression Defaults modal: Auto or Manual defaults for the pressure, slide and pan
// curves of new notes, with the three Manual values on sliders.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/kit/RollModalKit.h"

namespace tq
{

namespace
{
// Draws the modal and answers presses on it. Each paint rebuilds the layout in
// `settingsModals.mpe` from empty, working down the panel row by row, and leaves there the
// rectangles of the segments, slider tracks and Close button. The press handler tests the pointer
// against those rectangles, so a press is judged by the last painted layout. It changes the mode,
// a manual value or the open flag, then asks for a repaint that lays out the new state.
const char* const kRowLabels[] = { "Pressure (Z) - AT", "Slide (Y) - CC74", "Pan (X) - CC10" };
const char* const kAutoHint = "Inherits from last edited/selected expression";
const char* const kManualHint = "Fixed values applied to every new note";
} // namespace

void PianoRollEditor::drawMpeDefaultsModal (juce::Graphics& g)
{
    auto& L = settingsModals.mpe;
    // Emptied first, so no rectangle of an earlier paint can still be hit.
    L = {};
    const float s = uiScale();
    const auto titleFont = makeJuraSemiBoldFont (18.0f), captionFont = makeSairaSemiBoldFont (10.0f),
               hintFont = makeJuraMediumFont (10.5f), segmentFont = makeSairaSemiBoldFont (12.0f),
               labelFont = makeSairaSemiBoldFont (11.5f), valueFont = makeJuraSemiBoldFont (11.0f),
               buttonFont = makeJuraSemiBoldFont (14.0f);
    const float titleH = modalRowHeight (titleFont, 24.0f, s), captionH = modalRowHeight (captionFont, 13.0f, s);
    const float hintH = modalRowHeight (hintFont, 14.0f, s);
    // The text height plus 12 s, but at least 30 s: at s = 1 a font 15 high gives 27 and so 30,
    // one 20 high gives 32.
    const float segmentH = std::max (12.0f * s + segmentFont.getHeight(), 30.0f * s);
    const float labelH = modalRowHeight (labelFont, 16.0f, s);
    const float buttonH = std::max (12.0f * s + buttonFont.getHeight(), 30.0f * s);
    const float buttonW = std::max (buttonFont.getStringWidthFloat ("Close") + 34.0f * s, 90.0f * s);

    // Both hints are measured whichever one shows, so the panel keeps its width when the mode
    // changes.
    float widest = std::max ({ titleFont.getStringWidthFloat ("MPE Expression Defaults") + 8.0f * s,
                               hintFont.getStringWidthFloat (kAutoHint), hintFont.getStringWidthFloat (kManualHint) });
    // Label and value share a row, 14 s apart; "100%" is measured in place of the value shown, so
    // the width does not move with the sliders.
    for (const auto* label : kRowLabels)
        widest = std::max (widest, 14.0f * s + labelFont.getStringWidthFloat (label) + valueFont.getStringWidthFloat ("100%"));
    // The 44 s are the margins, 22 s on either side. At s = 1 a widest line of 280 gives 324,
    // raised to 340; one of 310 gives 354.
    const float w = std::max (std::ceil (std::max (2.0f * (segmentFont.getStringWidthFloat ("Manual") + 24.0f * s), widest)) + 44.0f * s,
                              340.0f * s);
    // The sum of the steps `k.y` takes below, the two lone s terms being the dividers. A row or
    // gap changed there must be changed here too, or the panel no longer ends 16 s under the
    // button.
    const float h = 16.0f * s + titleH + 14.0f * s + captionH + 6.0f * s + segmentH + 9.0f * s + hintH + 16.0f * s + s + 12.0f * s
                    + captionH + 10.0f * s + 3.0f * (6.0f * s + labelH + 4.0f * s) + 2.0f * 18.0f * s + 18.0f * s + s + 12.0f * s
                    + buttonH + 16.0f * s;
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    // Centred, with the top left corner kept at least 4 px inside the roll: 340 wide in a roll of
    // 300 would start at -20 and starts at 4.
    const juce::Rectangle<float> panel (std::max ((W - w) / 2.0f, 4.0f), std::max ((H - h) / 2.0f, 4.0f), w, h);
    L.panel = panel;

    const auto accent = getTheme().getAccentColour();
    RollModalKit k { g, s, settingsModals.mouse, accent };
    drawModalBackdropAndPanel (g, getLocalBounds().toFloat(), panel, s, 6.0f * s, ModalFrame::scaled);
    // `k` carries the content column, inset 22 s on both sides; `k.y` is the running position that
    // each row moves down.
    k.x = panel.getX() + 22.0f * s;
    k.w = w - 44.0f * s;
    k.y = panel.getY() + 16.0f * s;

    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("MPE Expression Defaults", juce::Rectangle<float> (k.x, k.y, k.w, titleH).toNearestInt(),
                juce::Justification::centredLeft, true);
    k.y += titleH + 14.0f * s;
    modalCaptionRow (k, "MODE", captionFont, accent, captionH);
    k.y += 6.0f * s;

    // Auto | Manual
    const bool manual = mpeDefaultsMode == 1;
    const float segW = (w - 44.0f * s) / 2.0f;
    L.autoRect = { k.x, k.y, segW, segmentH };
    L.manualRect = { k.x + segW, k.y, segW, segmentH };
    for (int i = 0; i < 2; ++i)
    {
        const auto r = i == 0 ? L.autoRect : L.manualRect;
        // True for exactly one segment: the first when `manual` is false, the second when it is
        // true. A mode other than 1 shows as Auto.
        const bool selected = (i == 1) == manual;
        const auto shape = modalSegmentPath (r, 4.0f * s, i == 0, i == 1);
        if (selected)
        {
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x2E)));
            g.fillPath (shape);
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xD9)));
            g.strokePath (shape, juce::PathStrokeType (s));
            // At the narrowest panel a segment is 148 s wide, 60% of which is 88.8 s, so the bar
            // stops at 52 s.
            const float barW = std::min (0.6f * r.getWidth(), 52.0f * s);
            g.setColour (accent);
            g.fillRoundedRectangle (r.getCentreX() - barW / 2.0f, r.getBottom() - 4.5f * s - s, barW, 2.0f * s, s);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f,
                                                     r.getBottom(), false));
            g.fillPath (shape);
            g.setColour (juce::Colour (0xFF475569));
            g.strokePath (shape, juce::PathStrokeType (0.8f * s));
        }
        g.setFont (segmentFont);
        g.setColour (selected ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.drawText (i == 0 ? "Auto" : "Manual", r.toNearestInt(), juce::Justification::centred, true);
    }
    // The seam between the segments, drawn after both so that neither fill covers it, and before
    // `k.y` leaves their row.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillRect (k.x + segW - 0.5f, k.y + 2.0f * s, 1.0f, segmentH - 4.0f * s);
    k.y += segmentH + 9.0f * s;

    g.setFont (hintFont);
    g.setColour (juce::Colour (0xFF7C8AA0));
    g.drawText (manual ? kManualHint : kAutoHint, juce::Rectangle<float> (k.x, k.y, k.w, hintH).toNearestInt(),
                juce::Justification::centredLeft, true);
    k.y += hintH + 16.0f * s;
    modalDivider (k, s);
    k.y += 12.0f * s;
    modalCaptionRow (k, "DEFAULT VALUES", captionFont, accent, captionH);
    k.y += 10.0f * s;

    // Auto shows the last values in place of the manual ones, which stay stored and return when
    // Manual is chosen again. The order must match `kRowLabels` and the pointers in the press
    // handler.
    const double values[] = { manual ? manualPressure : lastPressure, manual ? manualSlide : lastSlide,
                              manual ? manualPan : lastPan };
    for (size_t i = 0; i < 3; ++i)
    {
        // Taken before the row is drawn, as drawing it moves `k.y` on to the next one. Tracks are
        // recorded in Auto too; the press handler checks the mode itself.
        L.tracks[i] = modalExpressionTrack (k.x, k.y, k.w, labelH, s);
        L.sliderHits[i] = modalExpressionSliderRow (k, kRowLabels[i], values[i], labelH, ! manual);
    }
    modalDivider (k, s);
    k.y += 12.0f * s;

    // Close
    L.closeRect = { panel.getRight() - 22.0f * s - buttonW, k.y, buttonW, buttonH };
    const auto& c = L.closeRect;
    const bool hover = k.hovered (c);
    const auto closeTop = hover ? accent : modalScaled (accent, 0.909f), closeBottom = modalScaled (accent, 0.714f);
    g.setGradientFill (juce::ColourGradient (closeTop, 0.0f, c.getY(), closeBottom, 0.0f, c.getBottom(), false));
    g.fillRoundedRectangle (c, 4.0f * s);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x2E)));
    g.fillRect (c.getX() + 4.0f * s, c.getY() + 1.0f, c.getWidth() - 8.0f * s, 1.0f);
    g.setColour (modalScaled (accent, 0.667f));
    g.drawRoundedRectangle (c, 4.0f * s, 1.0f);
    g.setFont (buttonFont);
    g.setColour (readableOn (closeTop, closeBottom, juce::Colours::white));
    g.drawText ("Close", c.toNearestInt(), juce::Justification::centred, true);
}

// Returns false only while the modal is closed. While open it takes every press, including one
// that changes nothing, so the caller can tell that the press is used up.
bool PianoRollEditor::pressMpeDefaultsModal (const RollPointer& p)
{
    if (! mpeDefaultsOpen)
        return false;
    const auto& L = settingsModals.mpe;
    const auto at = p.position;
    auto& ps = panelSliders;
    if (L.closeRect.contains (at))
        mpeDefaultsOpen = false;
    else if (L.autoRect.contains (at))
        mpeDefaultsMode = 0;
    else if (L.manualRect.contains (at))
        mpeDefaultsMode = 1;
    else
    {
        bool onSlider = false;
        // In Auto the tracks are drawn but take no press.
        if (mpeDefaultsMode == 1)
            for (size_t i = 0; i < 3; ++i)
            {
                const auto& track = L.tracks[i];
                // The track is hit up to 6 s above and below it, but not past its ends. An empty
                // one is skipped before it is expanded, which also keeps the division by its width
                // below from meeting zero.
                if (track.isEmpty() || ! track.expanded (0.0f, 6.0f * uiScale()).contains (at))
                    continue;
                // The grabbed row, 0 to 2, and its track go into the shared slider state; -1 there
                // means that none is held.
                ps.mpeDefaultsSlider = static_cast<int> (i);
                ps.sliderRect = track;
                // Pointers in row order, so the index picks the member to write. A press at x =
                // 150 on a track from 100, 200 wide, sets 0.25.
                double* values[] = { &manualPressure, &manualSlide, &manualPan };
                *values[i] = juce::jlimit (0.0f, 1.0f, (at.x - track.getX()) / track.getWidth());
                onSlider = true;
                break;
            }
        // A press beside the panel closes the modal; one on the panel between the controls leaves
        // it as it is.
        if (! onSlider && ! L.panel.contains (at))
            mpeDefaultsOpen = false;
    }
    // Covers both ways of closing above, so a closed modal never keeps a slider held.
    if (! mpeDefaultsOpen)
        ps.mpeDefaultsSlider = -1;
    repaint();
    return true;
}

} // namespace tq
