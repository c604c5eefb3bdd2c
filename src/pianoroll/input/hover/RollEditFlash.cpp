// The long press on a curve handle: arming it, and the ring that fills until it fires.

#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Groups the kinds by what is drawn: 2 for automation lanes, 1 for a note's expression lists, 0
// for its pitch curve. Kind 0 also gives 0, so callers test for it first.
int editFlashLayer (int kind)
{
    if (kind == 5 || kind == 6)
        return 2;
    if (kind == 3 || kind == 4)
        return 1;
    return 0;
}

// Gives the filled part of the ring, or -1 while nothing is to be drawn. After a wait of 120 ms it
// fills over 280 ms: 260 ms gives 0.5 and 400 ms a full ring. A held press is full at once.
float editFlashProgress (juce::uint32 elapsed, bool held)
{
    if (held)
        return 1.0f;
    if (elapsed < 120)
        return -1.0f;
    return std::clamp (static_cast<float> (elapsed - 120) / 280.0f, 0.0f, 1.0f);
}

// The old state is cleared before the checks, so a press that does not qualify also ends an
// earlier one.
void PianoRollEditor::startEditFlash (int kind, int target, int point, bool inHandle, float x, float y,
                                      const juce::MouseEvent& e)
{
    clearEditFlash();
    const auto mods = e.mods;
    const bool plainLeftClick = mods.isLeftButtonDown() && ! mods.isRightButtonDown() && ! mods.isMiddleButtonDown()
                                && ! mods.isAnyModifierKeyDown() && e.getNumberOfClicks() == 1;
    // Only positive odd kinds get through, and only for a single left click without modifiers. The
    // negative indices refused here are not tested again when drawing.
    if (kind == 2 || kind == 4 || kind == 6 || kind <= 0 || (kind % 2) == 0 || ! plainLeftClick || target < 0 || point < 0)
        return;
    editFlashKind = kind;
    editFlash.target = target;
    editFlash.point = point;
    editFlash.inHandle = inHandle;
    editFlash.held = false;
    editFlash.pressX = x;
    editFlash.pressY = y;
    // Drawing subtracts this from the same clock; both must keep using one time source.
    editFlash.startMillis = clock->millisecondCounter();
    // A timer that is already running keeps its interval; otherwise it ticks about 30 times a
    // second.
    if (! isTimerRunning())
        startTimer (33);
}

// Runs once per layer and draws only in the one that matches the kind. The target is looked up by
// id on each call, so a note, lane or point that has gone simply draws nothing.
void PianoRollEditor::drawEditFlash (juce::Graphics& g, int layer)
{
    if (editFlashKind == 0 || editFlashLayer (editFlashKind) != layer)
        return;
    const float e = editFlashProgress (clock->millisecondCounter() - editFlash.startMillis, editFlash.held);
    if (e < 0.0f)
        return;

    // The handle tip.
    juce::Point<float> tip;
    float baseRadius = 3.8f;
    const auto handleOf = [this] (const auto& p) {
        return editFlash.inHandle ? std::make_pair (p.hix, p.hiy) : std::make_pair (p.hox, p.hoy);
    };
    // The plot covers values from -0.1 to 1: with a height of 110, 0.45 lies 55 pixels below the
    // top. The handle offset is added after the clamp, so a tip may leave the plot.
    const auto laneY = [this] (double value, double hy) {
        const float top = editFlash.lanePlotTop, h = editFlash.lanePlotHeight;
        return top + h - static_cast<float> (std::clamp ((value + 0.1) / 1.1, 0.0, 1.0)) * h - h * static_cast<float> (hy / 1.1);
    };
    if (layer == 2)
    {
        const auto lane = std::find_if (ccLaneCache.begin(), ccLaneCache.end(),
                                        [this] (const CCAutomationLane& l) { return l.id == editFlash.target; });
        if (lane == ccLaneCache.end() || editFlash.point >= static_cast<int> (lane->points.size()) || editFlash.lanePlotHeight <= 0.0f)
            return;
        const auto& p = lane->points[static_cast<size_t> (editFlash.point)];
        const auto [hx, hy] = handleOf (p);
        const float ppb = getPixelsPerBeat();
        // Automation points and their handles are measured in beats, unlike those of notes, which
        // are fractions of the note's width.
        tip = { static_cast<float> (keyboardWidth) + static_cast<float> (p.t - viewStartBeat) * ppb + ppb * static_cast<float> (hx),
                laneY (p.v, hy) };
    }
    else
    {
        const auto note = std::find_if (noteCache.begin(), noteCache.end(),
                                        [this] (const NoteData& n) { return n.id == editFlash.target; });
        if (note == noteCache.end())
            return;
        const float x = beatToX (note->start), w = getPixelsPerBeat() * static_cast<float> (note->len);
        if (layer == 0)
        {
            if (editFlash.point >= static_cast<int> (note->PP.size()))
                return;
            const auto& p = note->PP[static_cast<size_t> (editFlash.point)];
            const auto [hx, hy] = handleOf (p);
            const float rowH = getRowHeight();
            const double pitch = note->getExactPitch();
            // With the note at x 100 and 200 wide, a point at 0.5 with a handle of 0.1 puts the
            // tip at 220. The vertical handle part is in rows, and up is positive.
            tip = { x + w * static_cast<float> (p.t) + w * static_cast<float> (hx),
                    pitchToY (pitch) + rowH * 0.5f + pitchSpanToPixels (pitch, p.p) - static_cast<float> (hy) * rowH };
            baseRadius = 5.2f;
        }
        else
        {
            // Tab 1 shows list 0 and tab 2 list 1; other tabs use list 2.
            const int type = expressionLaneTab == 1 ? 0 : expressionLaneTab == 2 ? 1 : 2;
            const auto& list = note->expressionList (type);
            if (editFlash.point >= static_cast<int> (list.size()) || editFlash.lanePlotHeight <= 0.0f)
                return;
            const auto& p = list[static_cast<size_t> (editFlash.point)];
            const auto [hx, hy] = handleOf (p);
            tip = { x + w * static_cast<float> (p.t) + w * static_cast<float> (hx), laneY (p.v, hy) };
        }
    }
    // One non-finite coordinate would spoil the whole path, so the ring is left out.
    if (! std::isfinite (tip.x) || ! std::isfinite (tip.y))
        return;

    const float s = uiScale();
    const float radius = 6.0f * s + baseRadius;
    juce::Path arc;
    // JUCE measures arc angles clockwise from the top, so the ring starts there and a progress of
    // 0.5 fills the right half.
    arc.addCentredArc (tip.x, tip.y, radius, radius, 0.0f, 0.0f, e * juce::MathConstants<float>::twoPi, true);
    g.setColour (juce::Colour (0xFFF97316).withAlpha (editFlash.held ? 0.95f : 0.75f));
    g.strokePath (arc, juce::PathStrokeType (2.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace tq
