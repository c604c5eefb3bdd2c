/*
 * Draws the vowel plane from values the tracker publishes as atomics, and turns clicks on the
 * bottom row into changes of its display flags. A timer asks for repaints, and paint does more
 * than draw: with a tracker set it also adds the measured position to the trail ring and stores
 * the toggle rectangles. mouseDown tests those stored rectangles, flips the matching flag and
 * repaints, so the next paint picks the change up from the tracker.
 */
#include "voice/panel/VowelMap.h"

#include "app/UiStyle.h"
#include "voice/panel/PanelColours.h"
#include "voice/engine/VoiceTracker.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Holds a published value on the plane's edge when it leaves the range, so 1.2 draws at 1.0.
float unit (float v)
{
    return std::clamp (v, 0.0f, 1.0f);
}

// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int rounded (float v)
{
    return static_cast<int> (std::nearbyint (v));
}

// p is the centre and size the diameter, not the radius.
void fillCentred (juce::Graphics& g, juce::Point<float> p, float size)
{
    g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (p));
}

} // namespace

VowelMap::VowelMap (VoiceTracker* t) : tracker (t)
{
    // Slots not yet written show as dots in the middle of the plane until enough paints have
    // filled the ring.
    trail.fill ({ 0.5f, 0.5f });
    startTimer (50);
}

VowelMap::~VowelMap()
{
    stopTimer();
}

void VowelMap::paint (juce::Graphics& g)
{
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    // Leaves 6 px on each side and 13 px more at the bottom for the toggle row. A 212 by 125
    // component gives pw 200, ph 100, right 206 and bottom 106; the outer max keeps tiny sizes at
    // zero.
    const float pw = std::max (0.0f, W - 12.0f);
    const float ph = std::max (0.0f, std::max (0.0f, H - 12.0f) - 13.0f);
    const float right = pw + 6.0f, bottom = ph + 6.0f;
    // Screen y grows downwards, so the second axis is subtracted from the bottom: with the sizes
    // above, (0.5, 0.25) lands on (106, 81).
    const auto at = [=] (float x, float y) { return juce::Point<float> (6.0f + pw * x, bottom - ph * y); };

    drawDarkField (g, { 0.0f, 0.0f, W, H }, juce::Colour());

    g.setColour (juce::Colour (0x22334155));
    for (int i = 1; i <= 3; ++i)
    {
        // Lines sit at a quarter, half and three quarters, cut to whole pixels so that a 1 px line
        // does not smear over two.
        const float f = static_cast<float> (i) / 4.0f;
        if (bottom > 6.0f)
            g.fillRect (juce::Rectangle<float> (std::trunc (pw * f + 6.0f), 6.0f, 1.0f, bottom - 6.0f));
        if (right > 6.0f)
            g.fillRect (juce::Rectangle<float> (6.0f, std::trunc (ph * f + 6.0f), right - 6.0f, 1.0f));
    }

    if (tracker == nullptr)
        return;
    const auto& t = *tracker;
    const juce::Colour off (0x73555568);

    g.setFont (makeSairaSemiBoldFont (8.0f));
    g.setColour (t.jawRouteOn.load() ? juce::Colour (0xFFF97316) : off);
    g.drawText ("JAW >", juce::Rectangle<float> (8.0f, std::trunc (bottom) - 10.0f, 40.0f, 10.0f), juce::Justification::centredLeft, true);
    g.setColour (t.tongueRouteOn.load() ? juce::Colour (0xFFA78BFA) : off);
    g.drawText ("TNG ^", juce::Rectangle<float> (std::trunc (right) - 42.0f, 6.0f, 40.0f, 10.0f), juce::Justification::centredRight, true);

    // Centres in the tracker's order; the template names below follow the matcher's order.
    static const char* const centreLabels[] = { "oo", "ee", "eh", "ah", "oh" };
    g.setFont (makeSairaSemiBoldFont (9.0f));
    for (size_t i = 0; i < 5; ++i)
    {
        const auto p = at (t.vowelCentreF1[i].load(), t.vowelCentreF2[i].load());
        g.setColour (juce::Colour (0x8894A3B8));
        fillCentred (g, p, 3.0f);
        // The label goes 14 px above its dot unless that would put it above y 8, then 4 px below:
        // a dot at y 50 is labelled at 36, one at y 20 at 24.
        const float ly = p.y - 14.0f >= 8.0f ? std::trunc (p.y) - 14.0f : std::trunc (p.y) + 4.0f;
        g.setColour (juce::Colour (0x9CE2E8F0));
        g.drawText (centreLabels[i], juce::Rectangle<float> (std::trunc (p.x) - 10.0f, ly, 20.0f, 10.0f), juce::Justification::centred, true);
    }

    const juce::Point<float> measured (unit (t.routeInput[kRouteJaw].load()), unit (t.routeInput[kRouteTongue].load()));
    // Recorded even while MEAS is off, so the trail is current when it is switched on. Its length
    // counts paints, not time.
    trail[static_cast<size_t> (trailCount % kTrailSize)] = measured;
    ++trailCount;
    const auto m = at (measured.x, measured.y);

    const bool showMeas = t.mapShowMeas.load(), showTmpl = t.mapShowTmpl.load(), showOut = t.mapShowOut.load();
    const int vowel = t.vowel.load();
    const juce::Colour cyan (0xFF06B6D4);
    if (showMeas)
    {
        // Starts at 1 because slot 0 back is the newest point, drawn later as the larger dot. The
        // alpha argument falls from about 0.43 to 0.02 with age.
        for (int i = 1; i < kTrailSize; ++i)
        {
            // Adding kTrailSize keeps the index positive early on: with trailCount 1 and i 1, -1 %
            // 24 is -1, which becomes slot 23.
            const int slot = ((trailCount - 1 - i) % kTrailSize + kTrailSize) % kTrailSize;
            const auto& p = trail[static_cast<size_t> (slot)];
            g.setColour (withAlphaOf (cyan, (1.0f - static_cast<float> (i) / static_cast<float> (kTrailSize)) * 0.45f));
            fillCentred (g, at (p.x, p.y), 3.0f);
        }
        const juce::Point<float> raw (unit (t.vowelF1.load()), unit (t.vowelF2.load()));
        if (t.vowelTune.load() > 0.001f
            && (std::abs (raw.x - measured.x) > 0.01f || std::abs (raw.y - measured.y) > 0.01f))
        {
            const auto r = at (raw.x, raw.y);
            g.setColour (juce::Colour (0x8038BDF8));
            g.drawLine ({ r, m }, 1.0f);
            fillCentred (g, r, 5.0f);
        }
    }

    if (vowel >= 0 && showTmpl)
    {
        static const char* const templateNames[] = { "OO", "OH", "AH", "EH", "EE" };
        const auto p = at (unit (t.vowelJaw.load()), unit (t.vowelTongue.load()));
        // The margin moves the opacity between 0.35 and 0.90; a margin of 0.5 gives 0.625.
        g.setColour (withAlphaOf (juce::Colour (0xFFF59E0B), 0.35f + 0.55f * unit (t.vowelMargin.load())));
        g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (p), 1.4f);
        g.setFont (makeSairaSemiBoldFont (8.5f));
        g.drawText (templateNames[std::min (vowel, 4)], juce::Rectangle<float> (std::trunc (p.x) - 14.0f, std::trunc (p.y) + 6.0f, 28.0f, 10.0f),
                    juce::Justification::centred, false);
    }

    if (showMeas)
    {
        g.setColour (cyan.withAlpha (static_cast<juce::uint8> (0x73)));
        fillCentred (g, m, 6.0f);
    }

    if (showOut)
    {
        const auto o = at (unit (t.routeOutput[kRouteJaw].load()), unit (t.routeOutput[kRouteTongue].load()));
        // Largest disc first, since each smaller one covers its middle and leaves a dark rim, a
        // white ring and a green core.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x8C)));
        fillCentred (g, o, 12.0f);
        g.setColour (juce::Colours::white);
        fillCentred (g, o, 9.0f);
        g.setColour (juce::Colour (0xFF22C55E));
        fillCentred (g, o, 6.0f);
    }

    // Three equal cells between 3 px side margins: a width of 212 gives q 68.67 and cells starting
    // at 3, 71.67 and 140.33.
    const float sh = std::min (H, 14.0f), sy = H - sh, q = std::max (0.0f, W - 6.0f) / 3.0f;
    const bool flags[] = { showOut, showMeas, showTmpl };
    const juce::uint32 dots[] = { 0xFF22C55E, 0xFF06B6D4, 0xFFF59E0B };
    g.setFont (makeSairaSemiBoldFont (8.0f));
    for (int k = 0; k < 3; ++k)
    {
        const float x = 3.0f + static_cast<float> (k) * q;
        toggleAreas[static_cast<size_t> (k)] = { rounded (x), rounded (sy), rounded (q), rounded (sh) };
        // Without a recognised vowel the third toggle looks dim and reads "no cal", but its flag
        // keeps its value and can still be clicked.
        const bool lit = flags[k] && ! (k == 2 && vowel < 0);
        g.setColour (withAlphaOf (juce::Colour (dots[k]), lit ? 1.0f : 0.25f));
        g.fillEllipse (x, sy + sh / 2.0f - 2.5f, 5.0f, 5.0f);
        const juce::String label = k == 0 ? "OUT" : k == 1 ? "MEAS" : (vowel < 0 ? "no cal" : "TMPL");
        g.setColour (withAlphaOf (juce::Colours::white, lit ? 0.8f : 0.28f));
        g.drawText (label, juce::Rectangle<int> (rounded (x + 8.0f), rounded (sy), rounded (std::max (0.0f, q - 8.0f)), rounded (sh)),
                    juce::Justification::centredLeft, false);
    }

    // Drawn last and regardless of the flags, so the measured position stays visible on top of the
    // other overlays.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xCC)));
    g.drawEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (m), 1.0f);
}

void VowelMap::mouseDown (const juce::MouseEvent& e)
{
    if (tracker == nullptr)
        return;
    // Same order as flags and dots in paint, because the index of the hit rectangle picks the
    // flag.
    std::atomic<bool>* flags[] = { &tracker->mapShowOut, &tracker->mapShowMeas, &tracker->mapShowTmpl };
    const auto pos = e.getPosition();
    for (size_t k = 0; k < toggleAreas.size(); ++k)
    {
        if (toggleAreas[k].contains (pos))
        {
            flags[k]->exchange (! flags[k]->load());
            repaint();
            return;
        }
    }
}

void VowelMap::timerCallback()
{
    if (isVisible())
        repaint();
}

} // namespace tq
