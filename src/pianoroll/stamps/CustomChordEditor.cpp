/*
 * Computes the editor's rectangles from a single top left corner, so that the controls and keys
 * move with the panel, and toggles entries of an interval list. Nothing is kept between calls; the
 * caller holds the offset and the intervals.
 */
#include "pianoroll/stamps/CustomChordEditor.h"

#include <algorithm>

namespace tq
{

CustomChordEditorLayout layoutCustomChordEditor (float rollWidth, float rollHeight, juce::Rectangle<float> area,
                                                 juce::Point<float> offset)
{
    float x = rollWidth / 2.0f - 170.0f + offset.x;
    float y = rollHeight / 2.0f - 180.0f + offset.y;
    // The left and top edges win when space is short: in an area narrower than 340 the panel
    // starts at 0 and runs over the right side. With roll width 1000, no offset and an area ending
    // at 600, x goes from 330 to 260.
    x = x < 0.0f ? 0.0f : std::min (std::max (area.getRight() - 340.0f, 0.0f), x);
    y = y < area.getY() ? area.getY() : std::min (std::max (rollHeight - 360.0f, area.getY()), y);
    CustomChordEditorLayout l;
    l.panel = { x, y, 340.0f, 360.0f };
    l.titleStrip = { x, y, 340.0f, 28.0f };
    l.nameField = { x + 20.0f, y + 60.0f, 300.0f, 26.0f };
    l.checkRow = { x + 20.0f, y + 204.0f, 140.0f, 14.0f };
    l.cancel = { x + 128.0f, y + 228.0f, 90.0f, 28.0f };
    l.save = { x + 230.0f, y + 228.0f, 90.0f, 28.0f };
    // An entry of -1 is a place between white keys that has no black key. The places count in
    // white key steps of 20, so interval 1 at 0.7 starts at x + 38, just before the second white
    // key at x + 40.
    static const int black[] = { 1, 3, -1, 6, 8, 10, -1, 13, 15, -1, 18, 20, 22 };
    static const float place[] = { 0.7f, 1.7f, 0, 3.7f, 4.7f, 5.7f, 0, 7.7f, 8.7f, 0, 10.7f, 11.7f, 12.7f };
    static const int white[] = { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24 };
    for (int k = 0; k < 13; ++k)
        if (black[k] >= 0)
            l.keys.push_back ({ { x + 20.0f + 20.0f * place[k] + 4.0f, y + 112.0f, 12.0f, 38.0f }, black[k], true });
    for (int i = 0; i < 15; ++i)
        l.keys.push_back ({ { x + 20.0f + 20.0f * static_cast<float> (i), y + 112.0f, 19.0f, 60.0f }, white[i], false });
    return l;
}

void toggleChordInterval (std::vector<int>& intervals, int v)
{
    const auto it = std::find (intervals.begin(), intervals.end(), v);
    if (it != intervals.end())
        intervals.erase (it);
    else
        intervals.push_back (v);
    std::sort (intervals.begin(), intervals.end());
}

} // namespace tq
