// The trigger cues on the ruler: the selected cue's span, loop-back mark and name pill, and
// a numbered diamond flag for every shown cue.

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Paints the trigger cues over the ruler and the note area while the trigger mode query answers
// true. One pass picks a cue list, the open dialog's working copy before the processor's own, then
// draws in layers: the selected cue's span, its loop-back mark, its name pill, and last the flags,
// so they lie on top. Only the dialog supplies a selection, so without it just the flags and their
// dashed lines appear, fainter. The colour and name helpers keep those layers consistent with each
// other.
juce::Colour getTriggerCueColour (int colorIndex)
{
    static constexpr juce::uint32 palette[] = { 0xff22d3ee, 0xfff59e0b, 0xffa78bfa, 0xff34d399,
                                                0xfff472b6, 0xff60a5fa, 0xfffbbf24, 0xfffb923c };
    // The double modulo keeps negative indices inside the table, since % keeps the sign in C++: -1
    // gives -1, then 7, the last entry, and 9 gives 1.
    return juce::Colour (palette[((colorIndex % 8) + 8) % 8]);
}

juce::Colour triggerCueDrawColour (const TriggerCue& cue, bool selected)
{
    // Tested before the palette, so a disabled cue stays the same grey whether or not it is
    // selected.
    if (! cue.enabled)
        return juce::Colour (71, 85, 105);
    const auto c = getTriggerCueColour (cue.colorIndex);
    return selected ? lightenBy (c, 0.7692308f) : c;
}

juce::String triggerCueName (const TriggerCue& cue, int index)
{
    return cue.name.isNotEmpty() ? cue.name : "Trigger " + juce::String (index + 1);
}

void PianoRollEditor::drawTriggerCues (juce::Graphics& g)
{
    if (! status.triggerMode || ! status.triggerMode() || getWidth() <= 0 || getHeight() <= 0)
        return;

    const TriggerCueList* cues = nullptr;
    int selected = -1;
    bool dialog = false;
    if (triggerDialogCues)
        if (const auto open = triggerDialogCues(); open.cues != nullptr)
        {
            cues = open.cues;
            // A selection outside the list becomes -1, which skips the span block below and its
            // unchecked indexing.
            selected = open.selected >= 0 && open.selected < static_cast<int> (cues->size()) ? open.selected : -1;
            dialog = true;
        }
    if (cues == nullptr && processor != nullptr)
        cues = &processor->triggerCues;
    if (cues == nullptr || cues->empty())
        return;

    const float strength = dialog ? 1.0f : 0.35f;
    const float s = uiScale();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float kw = static_cast<float> (keyboardWidth), hh = static_cast<float> (headerHeight);
    const float rulerTop = hh - static_cast<float> (rulerH);
    const auto inside = [kw, w] (float x) { return x >= kw && x <= w; };

    if (selected >= 0)
    {
        const auto& cue = (*cues)[static_cast<size_t> (selected)];
        const auto c = triggerCueDrawColour (cue, false);
        const float xs = std::max (kw, beatToX (cue.beat));
        // An endBeat of 0 or less means the cue has no end of its own and runs to the end of the
        // content.
        const float xe = std::min (w, beatToX (cue.endBeat > 0.0 ? cue.endBeat : getContentLengthBeats()));
        // std::max (kw, NaN) returns kw, so without the isfinite test a NaN beat could still pass
        // as a span starting at the keyboard edge. The second test drops spans scrolled wholly out
        // of view.
        const bool spanShown = std::isfinite (cue.beat) && xe > xs;
        if (spanShown)
            fillRulerSpan (g, xs, xe, rulerTop, hh, h, { c, 0.18f, 0.04f, 0.6f });

        // A negative loopBack means none is set. The mark is tested by itself, so it can show even
        // when the span is not drawn.
        if (const float xl = beatToX (cue.loopBack); cue.loopBack >= 0.0 && cue.loopBack > cue.beat && xl > kw && xl < w)
        {
            const float dashes[] = { 4.0f, 4.0f };
            g.setColour (c.withAlpha (0.45f));
            g.drawDashedLine ({ xl, rulerTop, xl, h }, dashes, 2, 1.0f);
            const float ph = std::min (static_cast<float> (rulerH) - 4.0f, 11.0f * s);
            const auto font = makeJuraSemiBoldFont (std::min ((ph - 3.0f) / s, 8.0f));
            const juce::String arrow = juce::String::charToString (static_cast<juce::juce_wchar> (0x21A9));
            const float pw = std::max (font.getStringWidthFloat (arrow) + 6.0f * s, 14.0f * s);
            const juce::Rectangle<float> pill (xl - pw / 2.0f, hh - 1.0f - ph, pw, ph);
            g.setColour (c.withAlpha (0.6f));
            g.fillRoundedRectangle (pill, 2.5f);
            g.setColour (juce::Colours::black.withAlpha (0.85f));
            g.setFont (font);
            g.drawText (arrow, pill, juce::Justification::centred, false);
        }

        if (spanShown)
        {
            const auto name = triggerCueName (cue, selected);
            const float ph = std::min (static_cast<float> (rulerH) - 4.0f, 13.0f * s);
            const auto font = makeJuraSemiBoldFont (std::min ((ph - 4.0f) / s, 9.0f));
            const float pw = font.getStringWidthFloat (name) + 8.0f * s;
            // Centred on the visible part of the span, because xs and xe are already clamped: 100
            // to 300 with a 40-pixel pill puts its left edge at 180. The pill is not limited to
            // the span's width.
            const juce::Rectangle<float> pill ((xs + xe) / 2.0f - pw / 2.0f, rulerTop + 2.0f, pw, ph);
            g.setColour (c.withAlpha (0.7f));
            g.fillRoundedRectangle (pill, 3.0f * s);
            g.setColour (juce::Colours::black.withAlpha (0.85f));
            g.setFont (font);
            g.drawText (name, pill, juce::Justification::centred, false);
        }
    }

    for (int i = 0; i < static_cast<int> (cues->size()); ++i)
    {
        const auto& cue = (*cues)[static_cast<size_t> (i)];
        const float x = beatToX (cue.beat);
        // The dialog also shows disabled cues, in grey, so that they can be found and edited;
        // otherwise they are skipped. A NaN x fails both comparisons in inside and is skipped too.
        if ((! dialog && ! cue.enabled) || ! inside (x))
            continue;
        const bool isSelected = i == selected;
        const auto c = triggerCueDrawColour (cue, isSelected);
        const float size = isSelected ? 7.0f : 5.0f;
        // Puts the lower tip one pixel above the header's bottom edge for either size.
        const float cy = hh - size - 1.0f;
        // The selected cue needs no line here, as its span already has edges down the note area.
        if (! isSelected)
        {
            const float dashes[] = { 5.0f, 5.0f };
            g.setColour (c.withAlpha (dialog ? 0.15f : 0.07f));
            g.drawDashedLine ({ x, hh, x, h }, dashes, 2, 1.0f);
        }
        juce::Path diamond;
        diamond.addTriangle (x, cy - size, x - size, cy, x, cy + size);
        diamond.addTriangle (x, cy - size, x + size, cy, x, cy + size);
        g.setColour (c.withAlpha (0.9f * strength));
        g.fillPath (diamond);
        g.setColour (darkenBy (c, 0.7692308f).withAlpha (0.7f * strength));
        g.strokePath (diamond, juce::PathStrokeType (0.8f));

        const auto number = juce::String (i + 1);
        // The number gets the room above the diamond, at least 8 pixels and at most 10 x scale.
        // With a 24-pixel ruler at scale 1, a size 5 flag leaves 12, cut to 10, and a size 7 flag
        // leaves 8.
        const float bh = std::min (std::max (cy - size - 1.0f - rulerTop, 8.0f), 10.0f * s);
        const auto font = makeJuraSemiBoldFont (std::min (bh / s, 8.0f));
        const float bw = std::max (font.getStringWidthFloat (number) + 6.0f, 12.0f);
        g.setColour (c.withAlpha (strength));
        g.setFont (font);
        g.drawText (number, juce::Rectangle<float> (x - bw / 2.0f, cy - size - 1.0f - bh, bw, bh),
                    juce::Justification::centred, false);
    }
}

} // namespace tq
