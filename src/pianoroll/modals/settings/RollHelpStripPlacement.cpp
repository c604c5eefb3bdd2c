// Where the Quick Start strip shows beside the panels over the roll.

#include "pianoroll/modals/settings/RollHelpStripPlacement.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/design/RollColourPicker.h"

#include <algorithm>
#include <functional>

namespace tq
{

namespace
{

using Panels = std::vector<juce::Rectangle<float>>;

bool meetsAny (const Panels& panels, juce::Rectangle<float> r)
{
    return std::any_of (panels.begin(), panels.end(), [r] (const auto& p) { return p.intersects (r); });
}

// The rightmost room in the rows [top, top + height) from `left` to `right` that no panel meets,
// `gap` apart from them, at least `narrowest` and at most `widest` wide.
std::optional<juce::Rectangle<float>> rightmostRoom (const Panels& panels, float left, float right, float top, float height,
                                                     float narrowest, float widest, float gap)
{
    Panels band;
    for (const auto& p : panels)
        if (p.intersects (juce::Rectangle<float> (left, top, right - left, height)))
            band.push_back (p);
    std::vector<float> edges { right };
    for (const auto& p : band)
        edges.push_back (p.getX() - gap);
    std::sort (edges.begin(), edges.end(), std::greater<>());
    for (const float edge : edges)
    {
        if (edge > right || edge - left < narrowest)
            continue;
        float from = left;
        bool inside = false;
        for (const auto& p : band)
            if (p.getX() < edge)
            {
                inside = inside || p.getRight() + gap > edge;
                from = std::max (from, p.getRight() + gap);
            }
        const float w = std::min (widest, edge - from);
        if (! inside && w >= narrowest)
            return juce::Rectangle<float> (edge - w, top, w, height);
    }
    return std::nullopt;
}

// The strip in the free room of `area` (no panel within `gap` of it) where the most of it shows:
// at most its own size, at least `narrowest` wide and `lowest` high, at a corner of the room.
// `over` is a panel the strip may lie over: the less of it the strip covers the better, at the
// narrowest too, and its title bar is left free where any place does.
std::optional<juce::Rectangle<float>> roomyPlace (juce::Rectangle<float> strip, const Panels& panels, juce::Rectangle<float> over,
                                                  juce::Rectangle<float> area, float narrowest, float lowest, float gap, float s,
                                                  const std::function<float (float)>& heightAt)
{
    if (area.getWidth() < narrowest || area.getHeight() < lowest)
        return std::nullopt;
    std::vector<float> lefts { area.getX() }, rights { area.getRight() }, tops { area.getY() }, bottoms { area.getBottom() };
    auto edges = panels;
    if (! over.isEmpty())
        edges.push_back (over);
    for (const auto& p : edges)
    {
        lefts.push_back (p.getRight() + gap);
        rights.push_back (p.getX() - gap);
        tops.push_back (p.getBottom() + gap);
        bottoms.push_back (p.getY() - gap);
    }
    std::optional<juce::Rectangle<float>> best;
    double bestScore = 0.0;
    for (const float l : lefts)
        for (const float r : rights)
        {
            if (l < area.getX() || r > area.getRight() || r - l < narrowest)
                continue;
            std::vector<float> widths { std::min (strip.getWidth(), r - l) };
            if (! over.isEmpty() && narrowest < widths.front())
                widths.push_back (narrowest);  // (over the panel no wider than it needs)
            for (const float t : tops)
                for (const float b : bottoms)
                {
                    if (t < area.getY() || b > area.getBottom() || b - t < lowest)
                        continue;
                    const juce::Rectangle<float> free (l, t, r - l, b - t);
                    if (meetsAny (panels, free))
                        continue;
                    for (const float w : widths)
                    {
                        const float h = std::min (heightAt (w), b - t);
                        for (const bool right : { true, false })
                            for (const bool low : { true, false })
                            {
                                if ((! right || ! low) && over.isEmpty())
                                    continue;  // (nothing to move away from)
                                const juce::Rectangle<float> place (right ? r - w : l, low ? b - h : t, w, h);
                                // The most shown; of places alike, the one nearest the strip's own.
                                const double score = quickStartStripRoomScore (place, over, s);
                                const auto nearer = [&] {
                                    return place.getBottomRight().getDistanceFrom (strip.getBottomRight())
                                           < best->getBottomRight().getDistanceFrom (strip.getBottomRight());
                                };
                                if (! best || score > bestScore + 1.0 || (score > bestScore - 1.0 && nearer()))
                                {
                                    best = place;
                                    bestScore = score;
                                }
                            }
                    }
                }
        }
    return best;
}

} // namespace

std::vector<juce::Rectangle<float>> quickStartStripPanels (const PianoRollEditor& roll, bool withOwners)
{
    Panels panels { withOwners ? getHelpStripOwnerPanel (roll) : juce::Rectangle<float>(), roll.scanPanelRect, roll.stampPaletteRect,
                    roll.playbackCursor.brushPanelRect, roll.overlayPicture.panelRect };
    if (roll.linkPanelOpen && roll.isPluginBuild())
        panels.push_back (roll.linkPanelRect);
    if (roll.colourPickerOpen && roll.colourPickerFeature != nullptr)
        panels.push_back (roll.colourPickerFeature->hits.panel);
    panels.erase (std::remove_if (panels.begin(), panels.end(), [] (const auto& p) { return p.isEmpty(); }), panels.end());
    return panels;
}

std::optional<juce::Rectangle<float>> quickStartStripPlace (juce::Rectangle<float> strip, const Panels& panels, juce::Rectangle<float> over,
                                                            const QuickStartRoom& room, float s,
                                                            const std::function<float (float)>& heightAt)
{
    const float gap = 8.0f * s;
    if (strip.getY() >= room.highestTop && ! meetsAny (panels, strip) && ! strip.intersects (over))
        return strip;
    // Beside the panels at its height, narrowed as far as its footer and tabs keep their row.
    const auto besideFrom = [&] (float left, float bottom)
    {
        const float top = bottom - strip.getHeight();
        if (top < room.highestTop)
            return std::optional<juce::Rectangle<float>>();
        return rightmostRoom (panels, left, strip.getRight(), top, strip.getHeight(), room.narrowest, strip.getWidth(), gap);
    };
    if (over.isEmpty())
    {
        if (const auto beside = besideFrom (room.leftmost, strip.getBottom()))
            return beside;
        if (room.liftedBottom < strip.getBottom())
            if (const auto lifted = besideFrom (room.liftedLeftmost, room.liftedBottom))
                return lifted;
    }
    // Else the free room where the most of it shows, laid out narrower and scrolled.
    const auto inArea = [&] (float left, float bottom) {
        return roomyPlace (strip, panels, over, { left, room.highestTop, strip.getRight() - left, bottom - room.highestTop },
                           room.smallest.x, room.smallest.y, gap, s, heightAt);
    };
    auto place = inArea (room.leftmost, strip.getBottom());
    if (room.liftedBottom < strip.getBottom())
        if (const auto lifted = inArea (room.liftedLeftmost, room.liftedBottom);
            lifted && (! place || lifted->getWidth() * lifted->getHeight() > place->getWidth() * place->getHeight() + 1.0f))
            place = lifted;
    return place;
}

juce::Rectangle<float> quickStartStripGripOf (juce::Rectangle<float> over, float s)
{
    return over.withHeight (std::min (over.getHeight(), 30.0f * s));
}

double quickStartStripRoomScore (juce::Rectangle<float> strip, juce::Rectangle<float> over, float s)
{
    const auto covered = strip.getIntersection (over);
    double score = static_cast<double> (strip.getWidth()) * strip.getHeight() - 2.0 * covered.getWidth() * covered.getHeight();
    if (! over.isEmpty() && strip.intersects (quickStartStripGripOf (over, s)))
        score -= 1.0e9;
    return score;
}

juce::Rectangle<float> quickStartStripUnderTheToolRow (juce::Rectangle<float> strip, const QuickStartRoom& room)
{
    const float top = std::max (strip.getY(), room.highestTop);
    return strip.withTop (top).withBottom (std::max (top, strip.getBottom()));
}

float quickStartStripNarrowest (float s)
{
    // The footer's startup switch and its label, then the scale buttons and Dark/Light; the tabs.
    return std::max (16.0f * s + 14.0f * s + 5.0f + 104.0f * s + 8.0f * s + 334.0f * s, 434.0f * s + 32.0f * s);
}

} // namespace tq
