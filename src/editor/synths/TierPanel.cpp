/*
 * Draws a column header itself and leaves the rows to a list inside a viewport below it. New rows
 * enter through setEntries, which runs the layout again because the list's height follows the row
 * count, and the viewport scrolls whatever does not fit. paint checks the scroll bar colours
 * first, so a changed theme accent shows up with the next repaint. The count badge reads the
 * list's entries directly and needs no separate counter.
 */
#include "editor/synths/TierPanel.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

TierPanel::TierPanel()
{
    // The list is a member of this panel, so false keeps the viewport from deleting it.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (6);
    addAndMakeVisible (viewport);
    applyScrollBarTheme();
}

void TierPanel::setEntries (std::vector<PluginScanner::PluginEntry> rows)
{
    list.entries = std::move (rows);
    // A hover index beyond the new rows is dropped; one still in range stays and now marks
    // whichever entry took that place.
    if (list.hoveredRow >= static_cast<int> (list.entries.size()))
        list.hoveredRow = -1;
    // The list holds its own copy of the accent, so a later change of accentColour reaches the
    // rows only with the next setEntries.
    list.accentColour = accentColour;
    // Called directly because the panel's own bounds have not changed, yet the list needs a new
    // height.
    resized();
    list.repaint();
}

void TierPanel::applyScrollBarTheme()
{
    const auto accent = getTheme().getAccentColour();
    // paint comes through here each time, so an unchanged accent returns before any colour is set.
    if (accent == lastThumbColour)
        return;
    lastThumbColour = accent;
    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, accent.withAlpha (static_cast<juce::uint8> (0xa6)));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
}

void TierPanel::resized()
{
    const float s = getUiScaleFactor();
    const int h = static_cast<int> (28.0f * s);
    viewport.setBounds (0, h, getWidth(), juce::jmax (0, getHeight() - h));
    const int rows = static_cast<int> (list.entries.size());
    const int step = static_cast<int> (s * list.rowHeight + 2.0f);
    // The 8 pixels leave room for the 6-pixel scroll bar. At scale 1, five rows of 28 give 5 * 30
    // + 4 = 154 pixels; an empty list still gets 20.
    list.setSize (getWidth() - 8, juce::jmax (20, rows * step + 4));
}

void TierPanel::paint (juce::Graphics& g)
{
    applyScrollBarTheme();
    const float s = getUiScaleFactor();
    const float w = static_cast<float> (getWidth());
    const float hgt = static_cast<float> (getHeight());

    const float t = static_cast<float> (static_cast<int> (26.0f * s));
    // The body starts at 26 scaled pixels and the viewport at 28, so the upper edge of the frame
    // stays visible above the rows.
    const juce::Rectangle<float> body (0.0f, t, w, juce::jmax (0.0f, hgt - t));
    g.setColour (juce::Colour (0xff070b12));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (juce::Colour (0xff1f2937));
    // The half-pixel inset puts the one-pixel outline inside the filled body, and jmax keeps the
    // size from going negative in a tiny panel.
    g.drawRoundedRectangle (body.getX() + 0.5f, body.getY() + 0.5f, juce::jmax (0.0f, body.getWidth() - 1.0f),
                            juce::jmax (0.0f, body.getHeight() - 1.0f), 4.0f, 1.0f);

    const int u = static_cast<int> (24.0f * s);
    const auto headerFont = makeJuraSemiBoldFont (12.5f);
    g.setFont (headerFont);
    // Measured with the trailing space, so the title starts one space after the slashes.
    const float m = headerFont.getStringWidthFloat ("// ");
    const float titleWidth = headerFont.getStringWidthFloat (title);
    g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (0x8c)));
    g.drawText ("//", juce::Rectangle<int> (4, 0, static_cast<int> (m) + 2, u), juce::Justification::centredLeft, false);
    g.setColour (accentColour);
    g.drawText (title, juce::Rectangle<int> (static_cast<int> (m) + 4, 0, static_cast<int> (titleWidth + m + 12.0f), u),
                juce::Justification::centredLeft, false);

    if (warning.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffef4444));
        g.setFont (makeSairaRegularFont (10.0f));
        const int x = static_cast<int> (titleWidth + m + 16.0f);
        // The width stops about 60 scaled pixels short of the right edge to leave room for the
        // count badge; a longer warning ends in an ellipsis.
        g.drawText (warning, juce::Rectangle<int> (x, 0, getWidth() - static_cast<int> (60.0f * s) - static_cast<int> (titleWidth + m + 12.0f), u),
                    juce::Justification::centredLeft, true);
    }

    const auto count = juce::String (static_cast<int> (list.entries.size()));
    const auto badgeFont = makeJuraSemiBoldFont (9.5f);
    const float gw = badgeFont.getStringWidthFloat (count) + 12.0f * s;
    // The badge is anchored 2 pixels from the right edge and grows to the left as the count gains
    // digits.
    const juce::Rectangle<float> badge (w - gw - 2.0f, (24.0f * s - 15.0f * s) / 2.0f, gw, 15.0f * s);
    g.setColour (juce::Colour (0xff0b1018));
    g.fillRoundedRectangle (badge, 3.0f);
    g.setColour (juce::Colour (0xff1f2937));
    g.drawRoundedRectangle (badge.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (juce::Colour (0xff94a3b8));
    g.setFont (badgeFont);
    g.drawText (count, badge, juce::Justification::centred, false);
}

} // namespace tq
