/*
 * Computes the mixer's rectangles, converts between gains, decibels and bar positions, and answers
 * hover and status queries. Hit testing reads the rectangles of a finished layout, so the layout
 * has to be computed first for the current scale and width. Only MixerMeter carries values from
 * one call to the next; the free functions depend on their arguments alone.
 */
#include "editor/fx/FxMixerState.h"

#include <algorithm>
#include <cmath>

namespace tq
{

FxMixerLayout layoutMixerRegions (float s, float width, int shownRows)
{
    FxMixerLayout l;
    l.scale = s;
    l.shownRows = std::clamp (shownRows, 1, kMixerSlots);
    const float W = width;
    const auto r = [s] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * s, y * s, w * s, h * s); };
    // Separators scale in position and length but stay one pixel thick.
    const auto line = [s] (float x, float y, float w) { return juce::Rectangle<float> (x * s, y * s, w * s, 1.0f); };
    const float w = W / s;  // the width in unscaled units

    l.titleBar = r (0, 0, w, 30);
    l.closeButton = r (w - 30, 5, 20, 20);
    l.automationHeader = r (12, 36, 120, 12);
    l.stripArea = r (12, 52, w - 24, 26);
    l.separator = line (12, 84, w - 24);
    l.generatorRow = r (12, 90, w - 24, 26);
    l.generatorBypass = r (w - 74, 94, 34, 18);
    l.generatorRemove = r (w - 34, 95, 16, 16);
    l.instrumentRow = r (12, 122, w - 24, 30);
    l.instrumentName = r (12, 122, w - 98, 30);
    l.instrumentKnob = r (w - 36, 128, 18, 18);
    l.fxHeader = r (12, 158, 100, 12);

    for (int i = 0; i < l.shownRows; ++i)
    {
        const float top = 172.0f + 44.0f * static_cast<float> (i);
        const float c = top + 19.0f;
        const auto k = static_cast<size_t> (i);
        l.rows[k] = r (12, top, w - 24, 38);
        l.removes[k] = r (w - 34, c - 8, 16, 16);
        l.gainBars[k] = r (w - 98, c - 7, 54, 7);
        l.mixKnobs[k] = r (w - 136, c - 15, 24, 24);
    }

    const float A = 172.0f + 44.0f * static_cast<float> (l.shownRows) + 4.0f;
    l.masterSeparator = line (12, A, w - 24);
    l.masterLabel = r (12, A + 12, 60, 22);
    l.masterSlider = r (74, A + 12, w - 86, 22);
    l.meter = r (12, A + 44, w - 24, 24);
    return l;
}

int scaledMixerWidth (float s) { return static_cast<int> (330.0f * s); }

// Must follow the layout's 44-unit row pitch: with one row the meter ends at 288 and the height is
// 321, leaving 33 units below it.
int mixerPreferredHeight (int shownRows, float s) { return static_cast<int> ((44.0f * static_cast<float> (shownRows) + 277.0f) * s); }

int visibleEffectRows (const std::array<bool, kMixerSlots>& loaded)
{
    if (loaded[kMixerSlots - 1])
        return kMixerSlots;
    // Keeps one empty row after the highest loaded slot, gaps included: only slot 0 loaded gives 2
    // rows, slots 0 and 2 give 4.
    for (int i = kMixerSlots - 2; i >= 0; --i)
        if (loaded[static_cast<size_t> (i)])
            return i + 2;
    return 1;
}

float gainToDecibels (float gain, float floorDb)
{
    // Written as a negation so that NaN takes the floor too, along with zero and negative gains.
    if (! (gain > 0.0f))
        return floorDb;
    return std::max (floorDb, 20.0f * std::log10 (gain));
}

float decibelsToGain (float db) { return std::pow (10.0f, db / 20.0f); }

float gainBarGainAt (juce::Rectangle<float> bar, float x)
{
    // One pixel is inset at each end, and the minimum of 1 avoids dividing by zero on a very
    // narrow bar. A 54-pixel bar has 52 usable pixels; t = 0.8 gives 0 dB, a gain of 1.
    const float inner = std::max (1.0f, bar.getWidth() - 2.0f);
    const float t = std::clamp ((x - bar.getX() - 1.0f) / inner, 0.0f, 1.0f);
    return decibelsToGain (30.0f * t - 24.0f);
}

juce::String mixerDecibelText (float db, bool plusSign)
{
    return (plusSign && db >= 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
}

float meterPosition (float level) { return std::clamp ((gainToDecibels (level, -60.0f) + 60.0f) / 66.0f, 0.0f, 1.0f); }

float sweepPosition (float db) { return std::clamp ((db + 24.0f) / 30.0f, 0.0f, 1.0f); }

void MixerMeter::step (float left, float right)
{
    const float peaks[2] = { left, right };
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const float p = peaks[ch];
        // Rises at once and falls gradually: after a peak of 1.0, silence gives 0.86, then about
        // 0.74.
        level[ch] = p > level[ch] ? p : 0.14f * p + 0.86f * level[ch];
        hold[ch] = p > hold[ch] ? p : 0.995f * hold[ch];
        if (p >= 0.999f)
            clip = true;
    }
}

MixerMeter::Look MixerMeter::look() const
{
    Look l;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        l.bar[ch] = meterPosition (level[ch]);
        // A hold at or below 0.001 (-60 dB) would sit at the meter's left end, so it is reported
        // as no mark.
        l.hold[ch] = hold[ch] > 0.001f ? meterPosition (hold[ch]) : -1.0f;
    }
    l.clip = clip;
    return l;
}

MixerHover mixerHoverAt (const FxMixerLayout& l, juce::Point<float> p)
{
    // The close button lies inside the title bar, so it must be tested first.
    if (l.closeButton.contains (p))
        return { 2, -1 };
    if (p.y < l.titleBar.getBottom() && l.titleBar.contains (p))
        return { 1, -1 };
    if (l.generatorRow.contains (p) || l.instrumentName.contains (p))
        return { 5, -1 };
    if (l.masterSlider.contains (p))
        return { 4, -1 };
    for (int i = 0; i < l.shownRows; ++i)
        if (l.rows[static_cast<size_t> (i)].contains (p))
            return { 3, i };
    return {};
}

bool mixerStatusShown (const FxMixerState& state, juce::uint32 nowMs)
{
    // Unsigned subtraction keeps the age right when the millisecond counter wraps: a stamp 256 ms
    // before the wrap, read 256 ms after it, gives 512.
    return state.statusText.isNotEmpty() && nowMs - state.statusMs <= 11999u;
}

} // namespace tq
