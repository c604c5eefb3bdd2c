/*
 * Shows note starts as dots on a circle that stands for one beat. tickGroove polls the playhead,
 * asks for the hits since the last poll and keeps the resulting dots in GrooveState, where each is
 * either held or fading. drawGrooveClock only reads that state and works out brightness, radius
 * and arc from it. A dot's timeMs is the start of its fade, so whatever clears held must also set
 * timeMs, and all calls need the same millisecond clock.
 */
#include "pianoroll/visualizer/GrooveView.h"

#include "app/UiStyle.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
constexpr double kTwoPi = 6.28318530717958647692;

// Screen y grows downward, so 0 turns is the bottom, 0.25 the right and 0.5 the top.
void placeAt (GrooveDot& dot, double turns)
{
    const double a = turns * kTwoPi;
    dot.x = static_cast<float> (std::sin (a));
    dot.y = static_cast<float> (std::cos (a));
}
} // namespace

bool tickGroove (GrooveState& st, const std::function<double()>& playheadBeat, const GrooveHitsBetween& hitsBetween, bool sustain,
                 float fadeSeconds, double now)
{
    if (playheadBeat && hitsBetween)
    {
        const double d = playheadBeat();
        // On the first poll, or after a jump back such as a loop, the window restarts just behind
        // the playhead, so a note starting right there can still be found.
        if (st.lastPolledBeat < 0.0 || d < st.lastPolledBeat)
            st.lastPolledBeat = d - 0.02;
        if (d > st.lastPolledBeat)
        {
            for (const auto& hit : hitsBetween (st.lastPolledBeat, d))
            {
                GrooveDot dot;
                placeAt (dot, hit.beatPhase);
                dot.velocity = hit.velocity;
                dot.beatPhase = hit.beatPhase;
                dot.startBeat = hit.startBeat;
                dot.endBeat = hit.endBeat;
                dot.timeMs = now;
                // A note that already ended between two polls starts to fade at once.
                dot.held = sustain && d < hit.endBeat;
                st.dots.push_back (dot);
            }
            st.lastPolledBeat = d;
        }
        if (d != st.lastBeatSeen)
        {
            st.lastBeatSeen = d;
            st.lastBeatChangeMs = now;
        }
        // A stop is inferred from a beat that has not changed for 250 ms, so a few polls that read
        // the same position do not release the dots.
        const bool stopped = now - st.lastBeatChangeMs > 250.0;
        for (auto& dot : st.dots)
        {
            if (! dot.held)
                continue;
            // A released dot stays where it was and fades from now. Otherwise it moves one turn
            // per beat: started at 2.5 with phase 0.5, it is at 1.0 turns, the bottom, when the
            // playhead reaches 3.0.
            if (! sustain || stopped || d < dot.startBeat || d >= dot.endBeat)
            {
                dot.held = false;
                dot.timeMs = now;
            }
            else
                placeAt (dot, (d - dot.startBeat) + dot.beatPhase);
        }
    }
    const double life = fadeSeconds * 1000.0;
    st.dots.erase (std::remove_if (st.dots.begin(), st.dots.end(), [&] (const GrooveDot& dot) { return ! dot.held && now - dot.timeMs > life; }),
                   st.dots.end());
    // New dots are appended, so the surplus at the front is the oldest, held dots included.
    if (st.dots.size() > GrooveState::kMaxDots)
        st.dots.erase (st.dots.begin(), st.dots.end() - static_cast<std::ptrdiff_t> (GrooveState::kMaxDots));
    return ! st.dots.empty();
}

void releaseHeldDots (GrooveState& st, double now)
{
    for (auto& dot : st.dots)
        if (dot.held)
        {
            dot.held = false;
            // timeMs still holds the creation time; without this a dot held longer than the fade
            // would vanish at once.
            dot.timeMs = now;
        }
}

float grooveDotLife (const GrooveDot& dot, double now, float fadeSeconds)
{
    if (dot.held)
        return 1.0f;
    // Falls in a straight line: 500 ms into a 2 second fade leaves 0.75. fadeSeconds must not be
    // 0.
    return static_cast<float> (1.0 - (now - dot.timeMs) / (fadeSeconds * 1000.0));
}

float grooveDotRadius (const GrooveDot& dot, float clockRadius) { return (dot.velocity * 0.78f + 0.22f) * clockRadius; }

float grooveArcSpan (const GrooveDot& dot)
{
    const double a0 = dot.beatPhase * kTwoPi;
    // x is the sine and y the cosine, hence the argument order. Only the angle is known, so whole
    // turns are lost: 1.25 beats after its start a dot has a quarter-turn arc.
    double a = std::atan2 (dot.x, dot.y);
    while (a < a0)
        a += kTwoPi;
    return static_cast<float> (std::min (kTwoPi, a - a0));
}

float fadeSecondsAt (float x, float sliderX, float width)
{
    // Avoids dividing by a zero width. Otherwise the middle of the slider gives 2.075 seconds.
    if (width <= 0.0f)
        return 0.15f;
    return juce::jlimit (0.15f, 4.0f, (x - sliderX) / width * 3.85f + 0.15f);
}

void drawGrooveClock (juce::Graphics& g, const GrooveState& st, juce::Rectangle<float> area, juce::Colour colour, double now,
                      float fadeSeconds, float s)
{
    const float R = std::min (area.getWidth(), area.getHeight()) * 0.5f - 14.0f * s;
    if (R < 20.0f * s)
        return;
    const float cx = area.getCentreX(), cy = area.getCentreY();

    g.setColour (juce::Colour (0x16FFFFFF));
    // The cosine of 45 degrees, so the diagonals end on the outer ring.
    const float d = 0.7071f * R;
    g.drawLine (cx - d, cy - d, cx + d, cy + d, 1.0f);
    g.drawLine (cx - d, cy + d, cx + d, cy - d, 1.0f);
    g.setColour (juce::Colour (0x0AFFFFFF));
    for (float k : { 0.333f, 0.667f, 1.0f })
        g.drawEllipse (juce::Rectangle<float> (2.0f * R * k, 2.0f * R * k).withCentre ({ cx, cy }), 1.0f);

    const auto font = makeSairaSemiBoldFont (9.0f);
    g.setFont (font);
    g.setColour (juce::Colour (0x38FFFFFF));
    const auto wide = [&] (const char* text, float pad, float least) { return std::max (font.getStringWidthFloat (text) + pad * s, least * s); };
    const float downW = wide ("DOWN", 8.0f, 60.0f), upW = wide ("UP", 8.0f, 60.0f), syncW = wide ("SYNC", 6.0f, 34.0f);
    g.drawText ("DOWN", juce::Rectangle<float> (cx - downW * 0.5f, cy + R - 12.0f * s, downW, 12.0f * s), juce::Justification::centred, false);
    g.drawText ("UP", juce::Rectangle<float> (cx - upW * 0.5f, cy - R + s, upW, 12.0f * s), juce::Justification::centred, false);
    g.drawText ("SYNC", juce::Rectangle<float> (cx - R + 2.0f * s, cy - 6.0f * s, syncW, 12.0f * s), juce::Justification::centredLeft, false);
    g.drawText ("SYNC", juce::Rectangle<float> (cx + R - 2.0f * s - syncW, cy - 6.0f * s, syncW, 12.0f * s), juce::Justification::centredRight,
                false);

    g.setColour (juce::Colour (0x50FFFFFF));
    g.fillEllipse (juce::Rectangle<float> (4.0f * s, 4.0f * s).withCentre ({ cx, cy }));

    for (const auto& dot : st.dots)
    {
        const float q = grooveDotLife (dot, now, fadeSeconds);
        if (q <= 0.0f)
            continue;
        const float r = grooveDotRadius (dot, R);
        const juce::Point<float> at (cx + dot.x * r, cy + dot.y * r);
        if (dot.held)
        {
            const float span = grooveArcSpan (dot);
            if (span > 0.02f)
            {
                // About 12 segments per radian, so a full turn gets 75, and short arcs get 4.
                int n = static_cast<int> (span * 12.0f);
                if (n < 5)
                    n = 4;
                const float a0 = static_cast<float> (dot.beatPhase * kTwoPi);
                juce::Path arc;
                for (int i = 0; i <= n; ++i)
                {
                    // The same mapping as placeAt, so the arc ends at the dot.
                    const float a = a0 + i * span / n;
                    const juce::Point<float> p (cx + std::sin (a) * r, cy + std::cos (a) * r);
                    if (i == 0)
                        arc.startNewSubPath (p);
                    else
                        arc.lineTo (p);
                }
                g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, dot.velocity * 0.22f + 0.18f)));
                g.strokePath (arc, juce::PathStrokeType (std::max (1.0f, 1.5f * s)));
            }
        }
        // Squaring the life makes the dot dim quickly at first: halfway through the fade a quarter
        // of its brightness is left.
        const float b = juce::jlimit (0.0f, 1.0f, (dot.velocity * 0.7f + 0.3f) * q * q);
        const float e = (dot.velocity * 8.0f + 4.0f) * s;
        g.setColour (colour.withAlpha (b * 0.22f));
        // The faint halo, 2.2 times as wide as the core, goes down first so the core lies on top.
        g.fillEllipse (juce::Rectangle<float> (4.4f * e, 4.4f * e).withCentre (at));
        g.setColour (colour.withAlpha (b));
        g.fillEllipse (juce::Rectangle<float> (2.0f * e, 2.0f * e).withCentre (at));
    }
}

} // namespace tq
