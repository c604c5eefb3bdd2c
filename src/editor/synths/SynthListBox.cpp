/*
 * Draws the rows of one synth column and turns mouse moves and releases into hover state and
 * callbacks. The vertical layout comes from rowTop, and rowAt inverts it, so painting and
 * hit-testing must keep using the same row height and gap. paint also records where each info
 * button landed, because that position depends on the measured width of the name, and mouseUp
 * later tests the click against those rectangles. The free functions derive colours and texts from
 * an entry's note and name alone.
 */
#include "editor/synths/SynthListBox.h"

#include "app/UiStyle.h"
#include "editor/synths/SynthAdvice.h"

namespace tq
{

juce::Colour synthStatusColour (const juce::String& note)
{
    if (note.isEmpty())
        return juce::Colour (0xff64748b);
    // The tests run in order and the first hit wins: "Effect plugin, not supported" comes out sky
    // blue, not red. The refusals come before adviceSaysMpeReady, so a note holding "no mpe" is
    // red whatever that check would answer. A note that matches nothing ends up amber.
    const auto lower = note.toLowerCase();
    if (lower.contains ("effect plugin"))
        return juce::Colour (0xff38bdf8);
    if (lower.contains ("no mpe") || lower.contains ("not supported") || lower.contains ("basic midi only")
        || lower.contains ("crash"))
        return juce::Colour (0xffef4444);
    if (adviceSaysMpeReady (lower))
        return juce::Colour (0xff22c55e);
    return juce::Colour (0xfff59e0b);
}

juce::String synthRowTooltip (const PluginScanner::PluginEntry& entry)
{
    if (entry.note.isEmpty())
        return {};
    return "MPE Guide: " + joinWithSemicolons (entry.note) + "\n\nRight-click: move this synth to another column";
}

juce::String synthInfoText (const PluginScanner::PluginEntry& entry)
{
    return entry.note.isNotEmpty() ? entry.note : defaultMpeAdvice (entry.name);
}

juce::String builtInRowCaption (const juce::String& name)
{
    // This test is case-sensitive while the one for "Synth" is not: "Tonquill synth" gets the long
    // caption, "tonquill synth" gets none.
    if (! name.contains ("Tonquill"))
        return {};
    return name.containsIgnoreCase ("Synth") ? "BASIC SYNTH, SAMPLER, .SF2 LOADER" : "WORK IN PROGRESS";
}

float SynthListBox::getRowHeight() const
{
    return getUiScaleFactor() * rowHeight;
}

float SynthListBox::rowTop (int row) const
{
    // With a scaled height of 28 the step is 30, so rows start at 2, 32 and 62.
    return 2.0f + static_cast<float> (row) * (getRowHeight() + 2.0f);
}

int SynthListBox::rowAt (float y) const
{
    // The gap below a row belongs to that row: at a step of 30, y = 31 gives 29 / 30, which is row
    // 0. The two pixels above the first row also give row 0, since -2 / 30 truncates to 0.
    const int row = static_cast<int> ((y - 2.0f) / (getRowHeight() + 2.0f));  // truncates towards zero
    return row >= 0 && row < static_cast<int> (entries.size()) ? row : -1;
}

void SynthListBox::paint (juce::Graphics& g)
{
    infoRects.clear();
    const float s = getUiScaleFactor();
    const float h = getRowHeight();
    const float w = static_cast<float> (getWidth());
    const auto nameFont = makeSairaSemiBoldFont (fontSize);

    for (int i = 0; i < static_cast<int> (entries.size()); ++i)
    {
        const auto& e = entries[static_cast<size_t> (i)];
        const float y = rowTop (i);
        const bool hovered = i == hoveredRow;
        if (hovered)
        {
            const juce::Rectangle<float> row (2.0f, y, w - 4.0f, h);
            g.setColour (juce::Colour (0xff0f1722));
            g.fillRoundedRectangle (row, 3.0f);
            g.setColour (accentColour.withAlpha (0.35f));
            g.drawRoundedRectangle (row.reduced (0.5f), 3.0f, 1.0f);
        }
        else if (i > 0)
        {
            g.setColour (juce::Colour (0xff141b26));
            g.fillRect (juce::Rectangle<float> (10.0f, y - 1.0f, w - 20.0f, 1.0f));
        }

        g.setColour (accentColour.withAlpha (hovered ? 0.95f : 0.3f));
        g.fillRoundedRectangle (5.0f, y + 0.28f * h, 2.0f, 0.44f * h, 1.0f);

        g.setColour (juce::Colour (0xffe2e8f0));
        g.setFont (nameFont);
        g.drawText (e.name, juce::Rectangle<int> (14, static_cast<int> (y), static_cast<int> (w - 18.0f), static_cast<int> (h)),
                    juce::Justification::centredLeft, true);
        const float x1 = 14.0f + nameFont.getStringWidthFloat (e.name);

        // x2 is the right edge of whatever precedes the info button: the name, or the AU badge
        // when the entry has one.
        float x2 = x1;
        if (e.format == 1)
        {
            const juce::Rectangle<float> badge (x1 + 4.0f, y + (h - 14.0f * s) / 2.0f, 26.0f * s, 14.0f * s);
            g.setColour (juce::Colour (0xff6366f1).withAlpha (0.2f));
            g.fillRoundedRectangle (badge, 3.0f);
            g.setColour (juce::Colour (0xff818cf8));
            g.setFont (makeSairaSemiBoldFont (8.0f));
            g.drawText ("AU", badge, juce::Justification::centred, false);
            x2 = x1 + 4.0f + 26.0f * s;
        }

        const auto c = synthStatusColour (e.note);
        const float d = 18.0f * s;
        const juce::Rectangle<float> info (x2 + 6.0f, y + (h - d) / 2.0f, d, d);
        g.setColour (c.withAlpha (hovered ? 0.7f : 0.25f));
        g.fillEllipse (info);
        g.setColour (c.withAlpha (hovered ? 1.0f : 0.6f));
        g.drawEllipse (info, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (hovered ? 1.0f : 0.7f));
        g.setFont (makeSairaSemiBoldFont (12.0f));
        g.drawText ("?", info, juce::Justification::centred, false);
        // Keyed by row index, so mouseUp can look up the button of the row that rowAt returned.
        infoRects[i] = info;

        const auto caption = builtInRowCaption (e.name);
        if (caption.isNotEmpty())
        {
            const int x3 = static_cast<int> (x1 + 6.0f + d + 6.0f * s);
            g.setColour (juce::Colour (caption.startsWith ("BASIC") ? 0xff94a3b8 : 0xfff59e0b));
            g.setFont (makeSairaSemiBoldFont (9.0f));
            // The jmax keeps the width at 10 or more when a long name has pushed the caption to
            // the right edge.
            g.drawText (caption, juce::Rectangle<int> (x3, static_cast<int> (y), juce::jmax (getWidth() - x3 - 8, 10), static_cast<int> (h)),
                        juce::Justification::centredLeft, false);
        }
    }
}

void SynthListBox::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.position.y);
    // Repainting only when the row changes keeps movement within a row cheap; the cursor and
    // tooltip are set on every move.
    if (row != hoveredRow)
    {
        hoveredRow = row;
        repaint();
    }
    setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (row >= 0 ? synthRowTooltip (entries[static_cast<size_t> (row)]) : juce::String());
}

void SynthListBox::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow >= 0)
    {
        hoveredRow = -1;
        repaint();
    }
    setTooltip ({});
}

void SynthListBox::mouseUp (const juce::MouseEvent& e)
{
    const int row = rowAt (e.position.y);
    if (row < 0)
        return;
    const auto entry = entries[static_cast<size_t> (row)];  // a callback may replace the rows
    // The right button is tested before the info button, so a right-click on the "?" still reports
    // the row to onRightClick.
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick (entry);
        return;
    }
    const auto info = infoRects.find (row);
    // The target is 4 pixels larger on each side than the drawn circle: 18 pixels become 26 at
    // scale 1. A row without a recorded rectangle falls through to onPick.
    if (info != infoRects.end() && info->second.expanded (4.0f).contains (e.position))
    {
        if (onInfo)
            onInfo (entry.name, synthInfoText (entry));
        return;
    }
    if (onPick)
        onPick (entry.file);
}

} // namespace tq
