// The loop: its range and switch, the loop button's action and tooltip, the flag menu, and the
// flags and shading drawn over the grid.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/NoteCacheFacts.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/commands/RollMenus.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// Stands in for the end beat while the loop is off.
constexpr double kNoLoopEnd = 999999.0;
constexpr double kLoopEpsilon = 1e-6;
const juce::Colour kOutsideLoopShade (0x50000000u);

juce::String beats1 (double v) { return juce::String (v, 1); }

// getLoopMarkerMenuItems hands these ids out and applyLoopMarkerMenuResult switches on them, so a
// new entry needs a case there too.
enum LoopMenuId
{
    loopToSelection = 1,
    loopOnBar = 2,
    loopFromBarToEnd = 3,
    loopSwitch = 4,
    loopClear = 5,
};
} // namespace

// The two flags give three states: loop on, loop off with its set end kept, and no loop at all.
// This is the last one.
bool PianoRollEditor::isNoLoop() const { return ! loopEndManual && loopMarkerGhosted; }

bool PianoRollEditor::isLoopOn() const { return ! loopMarkerGhosted; }

double PianoRollEditor::getPlaybackEndBeat() const
{
    return isLoopOn() ? getContentLengthBeats() : kNoLoopEnd;
}

// Rounds up to whole bars, at least one: with 4 beats to the bar an end at 9 gives 12, and an end
// at 8 stays 8. An empty roll counts as four bars.
double PianoRollEditor::getContentEndRoundedToBar() const
{
    const double bar = getBeatsPerBar();
    if (noteCache.empty())
        return 4.0 * bar;
    const double end = noteCacheFacts (noteCache).latestEnd;
    return std::max (bar, std::ceil (end / bar) * bar);
}

// The margin rejects an empty or reversed selection.
bool PianoRollEditor::hasTimeSelectionRange() const
{
    return timeSelectionActive && timeSelectionEnd > timeSelectionStart + kLoopEpsilon;
}

// False once the loop already runs on the selected range, so the next press of the loop button
// switches it off instead of setting it again.
bool PianoRollEditor::canLoopTimeSelection() const
{
    if (! hasTimeSelectionRange())
        return false;
    const bool running = isLoopOn() && std::abs (loopWrapStart - timeSelectionStart) < kLoopEpsilon
                         && std::abs (loopEndBeat - timeSelectionEnd) < kLoopEpsilon;
    return ! running;
}

bool PianoRollEditor::isHostLoopInCharge() const
{
    return isPluginBuild() && processor->isHostPlaying();
}

// Also switches the loop on. The start is kept at 0 or later and the length at 1 beat or more: 3
// to 3.2 becomes 3 to 4, and -2 to 0.5 becomes 0 to 1.
void PianoRollEditor::setLoopRange (double start, double end)
{
    const double s = std::max (start, 0.0);
    const double e = std::max (end, s + 1.0);
    loopWrapStart = s;
    loopEndBeat = e;
    loopEndManual = true;
    loopMarkerGhosted = false;
    showHint ("Loop " + juce::String (s, 2) + " - " + juce::String (e, 2) + " b", 4000);
    repaint();
}

// The first case that fits wins: loop the time selection, make a loop up to the last bar, or flip
// the switch of the existing loop.
void PianoRollEditor::toggleLoop()
{
    if (canLoopTimeSelection())
    {
        setLoopRange (timeSelectionStart, timeSelectionEnd);
        return;
    }
    if (isNoLoop())
    {
        setLoopRange (loopWrapStart, getContentEndRoundedToBar());
        return;
    }
    loopMarkerGhosted = ! loopMarkerGhosted;
    if (isLoopOn())
        showHint ("Loop on  " + beats1 (loopWrapStart) + " - " + beats1 (getPlaybackEndBeat()) + " b", 1500);
    else
        showHint ("Loop off", 1500);
    repaint();
}

// Tests the cases in the order toggleLoop does, so the text names what a press would do; change
// both together. The host case comes first.
juce::String PianoRollEditor::getLoopTooltip() const
{
    if (isHostLoopInCharge())
        return "Loop: your DAW's loop is in charge while it plays";
    if (canLoopTimeSelection())
        return "Loop the selection (" + beats1 (timeSelectionStart) + " - " + beats1 (timeSelectionEnd) + " b)";
    if (isNoLoop())
        return "Make a loop (to the last bar - then drag the ruler flags)";
    if (! isLoopOn())
        return "Loop on";
    return "Loop off  (" + beats1 (loopWrapStart) + " - " + beats1 (getPlaybackEndBeat()) + " b)";
}

PianoRollEditor::LoopBar PianoRollEditor::getLoopBarAt (float x) const
{
    const double length = getBeatsPerBar();
    // The bar of the pressed pixel's right edge: a press on the pixel a bar line is drawn in
    // belongs to the bar that line starts.
    const double n = std::floor (std::max (xToBeat (std::floor (x) + 0.999f), 0.0) / length);
    // The index counts from 0 and the shown number from 1: beat 9.5 with 4 beats to the bar gives
    // index 2, start 8 and bar 3.
    return { n * length, length, static_cast<int> (n) + 1 };
}

RollMenuItems PianoRollEditor::getLoopMarkerMenuItems (float x) const
{
    const auto bar = getLoopBarAt (x);
    // False just in the state isNoLoop describes, where there is nothing to switch or clear.
    const bool switchable = loopEndManual || isLoopOn();
    RollMenuItems items;
    if (hasTimeSelectionRange())
        items.push_back ({ loopToSelection, "Set loop markers to the selection (" + beats1 (timeSelectionStart) + " - "
                                                + beats1 (timeSelectionEnd) + " b)" });
    items.push_back ({ loopOnBar, "Set loop markers on bar " + juce::String (bar.number) });
    items.push_back ({ loopFromBarToEnd, "Loop from bar " + juce::String (bar.number) + " to the end" });
    items.push_back (RollMenuItem::separator());
    items.push_back ({ loopSwitch, isLoopOn() ? "Disable loop" : "Enable loop", switchable });
    items.push_back ({ loopClear, "Clear loop markers", switchable });
    return items;
}

// Works the bar out again from x, so x must be the position the menu was built for. An id without
// a case changes nothing.
void PianoRollEditor::applyLoopMarkerMenuResult (int result, float x)
{
    const auto bar = getLoopBarAt (x);
    switch (result)
    {
        case loopToSelection: setLoopRange (timeSelectionStart, timeSelectionEnd); break;
        case loopOnBar: setLoopRange (bar.start, bar.start + bar.length); break;
        case loopFromBarToEnd: setLoopRange (bar.start, getContentLengthBeats()); break;
        // Flips the switch without a check of its own; the menu greys this entry out while no loop
        // exists.
        case loopSwitch:
            loopMarkerGhosted = ! loopMarkerGhosted;
            repaint();
            break;
        case loopClear:
            // Ghosted and not manual together put the roll back into the state isNoLoop tests for.
            loopWrapStart = 0.0;
            loopEndBeat = -1.0;
            loopEndManual = false;
            loopMarkerGhosted = true;
            showHint ("Loop markers cleared", 4000);
            repaint();
            break;
        default: break;
    }
}

// The callback copies x and receives the roll as an argument, so it does not rely on this call's
// locals when the choice arrives.
void PianoRollEditor::showLoopMarkerMenu (float x, float y)
{
    showRollPopupMenu (*this, getLoopMarkerMenuItems (x), { x, y },
                       [x] (PianoRollEditor& roll, int result) { roll.applyLoopMarkerMenuResult (result, x); });
}

// Draws a triangle 14 pixels high whose upright edge stands at f.x and whose tip lies 13 pixels to
// the side: at x 100 the tip is at 113 pointing right, or 87 pointing left.
void drawLoopFlag (juce::Graphics& g, const LoopFlagLook& f)
{
    auto byte = [] (float a) { return juce::jlimit (0.0f, 1.0f, a); };
    const float d = f.pointsRight ? 1.0f : -1.0f;
    const juce::Point<float> root (f.x, f.top), tip (f.x + 13.0f * d, f.top + 7.0f), foot (f.x, f.top + 14.0f);
    juce::Path path;
    path.addTriangle (root, tip, foot);

    // The shadow is the same triangle shifted by a pixel or so, and is painted first so that the
    // flag covers it.
    g.setColour (juce::Colours::black.withAlpha (byte (0.35f * f.alpha)));
    g.fillPath (path, juce::AffineTransform::translation (1.0f, 1.5f));
    g.setColour (f.fill.withAlpha (byte (f.emphasised ? f.alpha : 0.9f * f.alpha)));
    g.fillPath (path);
    g.setColour (juce::Colours::white.withAlpha (byte (0.55f * f.alpha)));
    g.drawLine ({ root, tip }, 1.2f);
    g.setColour (juce::Colours::black.withAlpha (byte (0.45f * f.alpha)));
    g.drawLine ({ tip, foot }, 1.2f);
    if (f.outlineWidth > 0.0f)
    {
        g.setColour (f.outline);
        g.strokePath (path, juce::PathStrokeType (f.outlineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

// Paints from back to front: the shade outside the loop, the start line and flag, the end or
// no-loop flag, then the flags offered for the time selection.
void PianoRollEditor::drawLoopMarker (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const float kb = static_cast<float> (keyboardWidth);
    const float W = static_cast<float> (getWidth());
    const float H = static_cast<float> (getHeight());
    const float top = static_cast<float> (headerHeight);
    const auto accent = getTheme().getAccentColour();
    const double E = getContentLengthBeats();
    const float endX = beatToX (E);
    // Flooring x keeps the one-pixel line on a whole pixel instead of blurred over two.
    const auto vertical = [&] (float x, float alpha)
    {
        g.setColour (accent.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
        g.fillRect (std::floor (x), top, 1.0f, H - top);
    };

    if (isLoopOn())
    {
        g.setColour (kOutsideLoopShade);
        if (endX < W)
        {
            // With the loop end scrolled off to the left, the shade begins at the keyboard's edge
            // and does not cover the keys.
            const float x0 = std::max (kb, endX);
            g.fillRect (x0, top, W - x0, H - top);
        }
        const float startX = beatToX (loopWrapStart);
        // No shade is needed before a loop that starts at 0, and none is drawn when the start is
        // less than a pixel before the end.
        if (loopWrapStart > 0.001 && startX <= endX - 1.0f)
        {
            const float right = std::min (std::max (startX, kb), W);
            if (right > kb)
                g.fillRect (kb, top, right - kb, H - top);
        }
        if (startX >= kb - 1.0f && startX <= W)
        {
            vertical (startX, loopStartFlagDragging ? 0.8f : 0.5f);
            drawLoopFlag (g, { startX, top, true, 1.0f, loopStartFlagDragging, accent });
        }
    }

    if (isNoLoop())
    {
        // With no loop a single flag is offered, 16 pixels right of the start position, and it
        // brightens under the mouse.
        const float x = beatToX (loopWrapStart) + 16.0f;
        if (x >= kb && x <= W)
        {
            const float a = loopFlagHovered ? 1.0f : 0.62f;
            drawLoopFlag (g, { x, top, false, a, false, accent, juce::Colour (0xff64748bu).withAlpha (a * 0.5f), 1.0f });
        }
    }
    else if (endX >= kb && endX <= W)
    {
        // A loop that is switched off keeps its end flag and line at a fifth of their strength.
        const float ghost = isLoopOn() ? 1.0f : 0.2f;
        vertical (endX, (loopEndFlagDragging ? 0.8f : 0.5f) * ghost);
        // Half strength is used only for a running loop whose end was not set by hand, while its
        // flag is neither hovered nor dragged.
        const float t = (loopEndManual || ! isLoopOn() || loopEndFlagDragging || loopFlagHovered) ? 1.0f : 0.5f;
        LoopFlagLook flag { endX, top, false, t * ghost, loopEndFlagDragging, accent };
        if (! isLoopOn())
        {
            flag.outline = juce::Colour (0x5964748bu);
            flag.outlineWidth = 1.0f;
        }
        else if (! loopEndManual)
        {
            // The white outline marks an end that follows the content; at rest its alpha is 0.85 *
            // 0.5 = 0.425.
            flag.outline = juce::Colours::white.withAlpha ((loopEndFlagDragging ? 1.0f : 0.85f) * t);
            flag.outlineWidth = 1.6f;
        }
        drawLoopFlag (g, flag);

        if (isHostLoopInCharge())
        {
            const float ruler = static_cast<float> (rulerH);
            g.setColour (juce::Colour (0xe694a3b8u));
            g.setFont (makeJuraSemiBoldFont (8.0f));
            g.drawText ("HOST", juce::Rectangle<float> (std::round (endX + 4.0f), top - ruler, 34.0f, ruler),
                        juce::Justification::centredLeft, false);
        }
    }

    // Shows the range a press of the loop button would take; the flags vanish once the loop runs
    // on that range.
    if (canLoopTimeSelection())
    {
        const auto amber = juce::Colour (0x2efbbf24u);
        // The same value picks the edge and the direction, so the start flag points right and the
        // end flag left, both into the selection.
        for (const bool start : { true, false })
        {
            const float x = beatToX (start ? timeSelectionStart : timeSelectionEnd);
            if (x >= kb - 1.0f && x <= W)
                drawLoopFlag (g, { x, top, start, 0.55f, false, amber, juce::Colour (0xe6fbbf24u), 1.2f });
        }
    }
}

} // namespace tq
