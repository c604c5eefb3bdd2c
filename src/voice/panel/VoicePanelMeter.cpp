// The voice panel's level displays: the input meter with its gate handles, the level bar, the
// input scope with note events and gate lines, and the file overview strip.

#include "voice/panel/VoiceSettingsComponent.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoicePanelMeterRules.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

using RF = juce::Rectangle<float>;

// Opaque base colours; the painting code dims them through withAlpha. scopeColumnColour declares
// its own green, yellow and red, so a change here does not reach the scope columns.
const juce::Colour green (0xff22c55e), yellow (0xffeab308), red (0xffef4444), sky (0xff38bdf8), slate (0xff64748b);

// Rounds a 0..1 alpha to the nearest of 256 steps, with out-of-range input clamped before the
// narrowing cast: 0.28 gives 71.4 and so 71.
juce::Colour withAlpha (juce::Colour c, float a)
{
    return c.withAlpha (static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (a * 255.0f))));
}

// Floors at -60 dB, the left end of meterX, so zero and any gain up to 0.001 land on the bar's
// left edge instead of at minus infinity.
float toDb (float v) { return juce::Decibels::gainToDecibels (v, -60.0f); }

// Fills with whatever colour the caller has set on g last.
void fillTriangle (juce::Graphics& g, float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path p;
    p.addTriangle (x1, y1, x2, y2, x3, y3);
    g.fillPath (p);
}

} // namespace

// The bands are tested from the loudest down, so each test can rely on the ones above having
// failed. Exactly -3 is red and exactly -6 yellow, but the last test is strict, so exactly -40 is
// already grey.
juce::Colour meterReadoutColour (float peakDb, bool hasPeak)
{
    if (! hasPeak)
        return juce::Colour (0xff94a3b8);
    if (peakDb >= -3.0f)
        return red;
    if (peakDb >= -6.0f)
        return yellow;
    if (peakDb >= -18.0f)
        return green;
    if (peakDb > -40.0f)
        return sky;
    return juce::Colour (0xff94a3b8);
}

juce::String meterReadoutText (float peak)
{
    // The dash limit lies below the floor of toDb: a peak of 0.0005 is no longer "--" but reads
    // "-60.0", while 0.5 reads "-6.0".
    return peak <= 1.0e-5f ? juce::String ("--") : juce::String (toDb (peak), 1);
}

// Values off the scale stick to the bar's ends. -18 dB gives 42 / 60, so 0.7 of the width.
float meterX (RF bar, float db) { return bar.getX() + juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f) * bar.getWidth(); }

int scopeWindowSamples (double sampleRate)
{
    // 48000 Hz gives 16800 samples; 192000 Hz would give 67200 and is capped. paintInputScope
    // sizes its scratch buffer to the same 38400, so the two numbers must change together.
    if (sampleRate > 0.0)
        return std::min (static_cast<int> (sampleRate * 0.35), 38400);
    return 15434;
}

// Three ramps meet at 0.6 and 0.85, and the factor 4 stretches the middle one's width of 0.25 to
// 0..1. A peak of 0.7 is 0.4 of the way from lime to yellow. Peaks over 1 stay red; the caller
// passes an absolute value, so p is not negative.
juce::Colour scopeColumnColour (float p, bool noteOn)
{
    const juce::Colour green (0xff22c55e), lime (0xffa3e635), yellow (0xffeab308), red (0xffef4444);
    juce::Colour c;
    if (p < 0.6f)
        c = green.interpolatedWith (lime, p / 0.6f);
    else if (p < 0.85f)
        c = lime.interpolatedWith (yellow, (p - 0.6f) * 4.0f);
    else
        c = yellow.interpolatedWith (red, juce::jlimit (0.0f, 1.0f, (p - 0.85f) / 0.15f));
    return noteOn ? c : c.interpolatedWith (juce::Colour (0xff8a94a6), 0.55f);
}

std::vector<NoteEventMark> recentNoteEvents (const VoiceTracker& tracker)
{
    // The head counts the events logged so far and is not wrapped. Acquire ordering makes the
    // entries written before the matching release store visible to the reads below.
    const int head = tracker.noteEventHead.load (std::memory_order_acquire);
    const int count = std::min (head, VoiceTracker::kNoteEvents);
    std::vector<NoteEventMark> events;
    events.reserve (static_cast<size_t> (count));
    for (int i = head - count; i < head; ++i)
    {
        // The mask wraps the running index into the ring, which works only while kNoteEvents is a
        // power of two. With 64 slots and a head of 70, the loop runs from 6 to 69 and index 69
        // reads slot 5.
        const auto slot = static_cast<size_t> (i & (VoiceTracker::kNoteEvents - 1));
        events.push_back ({ tracker.noteEventTime[slot].load(), tracker.noteEventKind[slot].load() });
    }
    // paintInputScope applies the events in this order and the last one at a position decides
    // whether a note sounds, so an off and an on at the same sample must not swap.
    std::stable_sort (events.begin(), events.end(), [] (const NoteEventMark& a, const NoteEventMark& b) { return a.time < b.time; });
    return events;
}

// Draws back to front: field, gate handles, faint zones, lit level, ticks, gate markers, peak
// line, readout, clip bar. It also places the gate handles in the layout state, where mouseDown
// looks for them, so their hit areas are as fresh as the last paint.
void VoiceSettingsComponent::paintInputMeter (juce::Graphics& g)
{
    auto& L = layoutState;
    const auto area = L.meterArea;
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    drawDarkField (g, area.toFloat(), juce::Colour());
    // The right-hand column is kept for the readout; the bar gets what is left, which the jmin
    // keeps from going negative in a narrow meter.
    const int r = sc (52.0f);
    const auto bar = area.withTrimmedRight (juce::jmin (r, area.getWidth())).toFloat().reduced (2.0f, 2.5f);
    g.setColour (juce::Colour (0xff05050a));
    g.fillRoundedRectangle (bar, 1.5f);

    auto& tracker = host.getVoiceTracker();
    const float gateOn = tracker.gateOn.load(), gateOff = tracker.gateOff.load();
    const float on = meterX (bar, toDb (gateOn)), off = meterX (bar, toDb (gateOff));
    // Each handle is centred on its gate's x. Hover here and the press in mouseDown both widen it
    // by the same three units, so a handle that lights up can also be grabbed.
    L.gateOnHandleArea = { static_cast<int> (on) - sc (3.0f), static_cast<int> (bar.getY()), sc (6.0f), static_cast<int> (bar.getHeight()) };
    L.gateOffHandleArea = { static_cast<int> (off) - sc (3.0f), static_cast<int> (bar.getY()), sc (6.0f), static_cast<int> (bar.getHeight()) };
    // A dragged handle stays lit even when the pointer has left it. Handle 1 is Gate On and 2 is
    // Gate Off, as mouseDown sets them.
    const bool onLit = display.draggedGateHandle == 1 || L.gateOnHandleArea.expanded (sc (3.0f), 0).contains (display.mouse);
    const bool offLit = display.draggedGateHandle == 2 || L.gateOffHandleArea.expanded (sc (3.0f), 0).contains (display.mouse);
    g.setColour (withAlpha (green, onLit ? 0.95f : 0.28f));
    // The line sticks out two pixels above and below the bar, so its ends stay visible when the
    // zones and the level are painted over the rest.
    g.fillRect (RF (on - 0.5f, bar.getY() - 2.0f, onLit ? 2.0f : 1.0f, bar.getHeight() + 4.0f));
    g.setColour (withAlpha (yellow, offLit ? 0.95f : 0.28f));
    g.fillRect (RF (off - 0.5f, bar.getY() - 2.0f, offLit ? 2.0f : 1.0f, bar.getHeight() + 4.0f));

    for (const auto& z : meterZones())
    {
        g.setColour (withAlpha (z.colour, 0.16f));
        g.fillRect (RF (meterX (bar, z.from), bar.getY(), meterX (bar, z.to) - meterX (bar, z.from), bar.getHeight()));
    }

    const float level = toDb (display.meterLevel);
    {
        // The clip rounds the ends of the lit level. The saved state ends with this block, since
        // the readout and the clip bar further down reach outside the bar's outline.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path outline;
        outline.addRoundedRectangle (bar, 1.5f);
        g.reduceClipRegion (outline);
        for (const auto& z : meterZones())
        {
            // Each zone is lit up to the level only. At -10 dB the first two are full, the third
            // runs from -18 to -10 and the last two are skipped; at the -60 floor nothing is lit.
            const float end = std::min (z.to, level);
            if (z.from < end)
            {
                g.setColour (z.colour);
                g.fillRect (RF (meterX (bar, z.from), bar.getY(), meterX (bar, end) - meterX (bar, z.from), bar.getHeight()));
            }
        }
    }
    g.setColour (juce::Colour (0x14ffffff));
    g.fillRect (RF (bar.getX(), bar.getY(), bar.getWidth(), 1.0f));

    for (const float tick : { -40.0f, -24.0f, -18.0f, -12.0f, -6.0f })
    {
        const float x = meterX (bar, tick);
        g.setColour (withAlpha (juce::Colours::white, 0.22f));
        g.fillRect (RF (x, bar.getY(), 1.0f, bar.getHeight()));
        // Comparing floats for equality works here because the ticks are the same literals, not
        // computed values.
        if (tick == -18.0f || tick == -6.0f)
        {
            g.setFont (makeSairaRegularFont (8.0f));
            g.setColour (withAlpha (juce::Colours::white, 0.45f));
            g.drawText (juce::String (static_cast<int> (tick)), static_cast<int> (x) + 2, static_cast<int> (bar.getY()), 20,
                        static_cast<int> (bar.getHeight()), juce::Justification::centredLeft, false);
        }
    }

    // Draws a gate's line with a small flag at its top, pointing left for off and right for on so
    // the two can be told apart when close. A gate of zero, or one within half a dB of the floor,
    // gets no marker, as it would only sit on the bar's left edge.
    const auto marker = [&g, bar] (float gate, juce::Colour colour, bool pointsRight) {
        if (! (gate > 0.0f))
            return;
        const float db = toDb (gate);
        if (db <= -59.5f)
            return;
        const float x = meterX (bar, db);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xf2)));
        g.fillRect (RF (x - 0.5f, bar.getY(), 1.0f, bar.getHeight()));
        const float f = std::min (bar.getHeight() * 0.55f, 4.0f);
        fillTriangle (g, x, bar.getY(), pointsRight ? x + f : x - f, bar.getY(), x, bar.getY() + f);
    };
    marker (gateOff, yellow, false);
    marker (gateOn, getTheme().getAccentColour(), true);

    const float peak = toDb (display.meterPeak);
    g.setColour (withAlpha (juce::Colours::white, 0.85f));
    g.fillRect (RF (meterX (bar, peak) - 0.5f, bar.getY(), 1.0f, bar.getHeight()));

    // The same limit as in meterReadoutText, so that "--" is drawn in grey.
    const bool hasPeak = display.meterPeak > 1.0e-5f;
    g.setColour (meterReadoutColour (peak, hasPeak));
    g.setFont (makeSairaSemiBoldFont (9.0f));
    g.drawText (meterReadoutText (display.meterPeak), area.withTrimmedLeft (juce::jmax (0, area.getWidth() - r)).reduced (3, 0),
                juce::Justification::centredRight, false);

    if (display.clipHoldTicks > 0)
    {
        g.setColour (red);
        g.fillRect (RF (bar.getRight() - 3.0f, static_cast<float> (area.getY()), 3.0f, static_cast<float> (area.getHeight())));
    }
}

// A vertical bar fed by the recorder's last RMS rather than by the display's meter values. It
// fills upward over the same -60 to 0 dB scale as the meter.
void VoiceSettingsComponent::paintLevelBar (juce::Graphics& g)
{
    const auto area = layoutState.levelBarArea.toFloat();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    drawDarkField (g, area, juce::Colour());
    const float m = std::max (0.0f, area.getHeight() - 3.0f);
    const RF inner (area.getX() + 1.5f, area.getY() + 1.5f, std::max (0.0f, area.getWidth() - 3.0f), m);
    const float rms = host.getInputRecorder().getLastRms();
    // The test keeps log10 away from zero; silence becomes -100 dB, which the next line clamps to
    // an empty bar.
    const float db = rms > 1.0e-5f ? std::max (-100.0f, 20.0f * std::log10 (rms)) : -100.0f;
    const float u = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
    // The gradient spans the full height, not the filled part, so a low level shows only the
    // accent end and red appears near the top.
    g.setGradientFill (juce::ColourGradient::vertical (red, inner.getY(), getTheme().getAccentColour(), inner.getBottom()));
    g.fillRoundedRectangle (RF (inner.getX(), inner.getY() + (1.0f - u) * m, inner.getWidth(), u * m), 1.5f);
}

// Draws the newest samples as one-pixel columns, oldest at the left, then lays the note events and
// the two gate levels over them. The columns and the gate lines share one gain, so a column that
// reaches a dashed line has reached that gate.
void VoiceSettingsComponent::paintInputScope (juce::Graphics& g, RF area)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    auto& recorder = host.getInputRecorder();
    auto& tracker = host.getVoiceTracker();
    const int columns = juce::jlimit (1, 1600, static_cast<int> (area.getWidth()));
    const int N = scopeWindowSamples (recorder.getSampleRate());
    // A very low positive rate can give a window of 0 or 1 samples, which leaves nothing to draw.
    if (N < 2)
        return;
    // Grows once to the largest window, so later paints do not allocate even if the sample rate
    // changes.
    if (static_cast<int> (scopeScratch.size()) < N)
        scopeScratch.resize (38400);
    float* samples = scopeScratch.data();
    recorder.copyRecentSamples (samples, N);

    const float mid = area.getY() + area.getHeight() / 2.0f;
    const float gain = area.getHeight() * 0.46f;
    const int k = std::max (1, N / columns);

    const auto events = recentNoteEvents (tracker);
    // The position at the scope's right edge, on the same scale as the event times. It is signed
    // because P - N and the ages below can be negative, which would wrap around in unsigned
    // arithmetic.
    const auto P = static_cast<std::int64_t> (recorder.getProcessedSamples());
    // Finds whether a note was sounding at the left edge. The first event inside the window tells:
    // an on (1) means silence before it, while an off (0) or a re-articulation (2) means a note
    // was already held. With no event in the window, the current note decides.
    bool noteOn = tracker.activeNote.load() >= 0;
    for (const auto& e : events)
        if (static_cast<std::int64_t> (e.time) > P - N)
        {
            noteOn = e.kind != 1;
            break;
        }

    size_t next = 0;
    for (int i = 0; i < columns; ++i)
    {
        const int from = i * k, to = std::min (i * k + k, N);
        if (from >= N)
            break;
        // Both start at zero, so a column always touches the centre line, even when its samples
        // all lie on one side.
        float lo = 0.0f, hi = 0.0f;
        for (int j = from; j < to; ++j)
        {
            lo = std::min (lo, samples[j]);
            hi = std::max (hi, samples[j]);
        }
        // Sample index `to` stands at position P - N + to, so each event takes effect in the
        // column that reaches it. Events from before the window are used up at the first column
        // and then replace the state found above. Here kinds 1 and 2 both mean sounding.
        while (next < events.size() && static_cast<std::int64_t> (events[next].time) <= P + to - N)
            noteOn = events[next++].kind != 0;
        const float peak = std::max (std::abs (lo), std::abs (hi));
        const float top = mid - hi * gain;
        // At least one pixel high, so silence still draws a thin line.
        const float height = std::max (1.0f, (mid - lo * gain) - top);
        const auto colour = scopeColumnColour (peak, noteOn);
        const float x = area.getX() + static_cast<float> (i);
        g.setColour (colour.withAlpha (noteOn ? 0.34f : 0.12f));
        g.fillRect (RF (x, top, 1.0f, height));
        // A brighter core of 30 percent of the height is laid over the faint column, centred on
        // it; both are dimmer while no note sounds.
        const float q = std::max (1.0f, height * 0.3f);
        g.setColour (colour.withAlpha (noteOn ? 0.95f : 0.38f));
        g.fillRect (RF (x, top + (height - q) / 2.0f, 1.0f, q));
    }

    g.setColour (juce::Colour (0x99252530));
    g.fillRect (RF (area.getX(), std::floor (mid), area.getWidth(), 1.0f));

    const float d = area.getWidth() / static_cast<float> (std::max (1, N));
    for (const auto& e : events)
    {
        const auto age = P - static_cast<std::int64_t> (e.time);
        // An event can be logged after P was read, which gives it a negative age; it waits for the
        // next paint. Those older than the window have scrolled out.
        if (age < 0 || age > N)
            continue;
        const float ex = area.getRight() - static_cast<float> (age) * d;
        // A re-articulation gets a short white line with a diamond at the centre. An on is a
        // full-height green line flagged at the top, an off a yellow one flagged at the bottom, so
        // shape tells them apart as well as colour.
        if (e.kind == 2)
        {
            g.setColour (withAlpha (juce::Colours::white, 0.75f));
            g.fillRect (RF (ex - 0.5f, mid - area.getHeight() * 0.28f, 1.0f, area.getHeight() * 0.56f));
            juce::Path diamond;
            diamond.startNewSubPath (ex, mid - 4.0f);
            diamond.lineTo (ex + 3.0f, mid);
            diamond.lineTo (ex, mid + 4.0f);
            diamond.lineTo (ex - 3.0f, mid);
            diamond.closeSubPath();
            g.fillPath (diamond);
        }
        else
        {
            g.setColour (e.kind == 1 ? green : yellow);
            g.fillRect (RF (ex - 0.5f, area.getY(), 1.0f, area.getHeight()));
            if (e.kind == 1)
                fillTriangle (g, ex - 3.0f, area.getY(), ex + 3.0f, area.getY(), ex, area.getY() + 4.0f);
            else
                fillTriangle (g, ex - 3.0f, area.getBottom(), ex + 3.0f, area.getBottom(), ex, area.getBottom() - 4.0f);
        }
    }

    // Draws one gate as dashes above the centre line with a fainter mirror below, since the gate
    // is compared here with both halves of the wave.
    const auto threshold = [&] (float level, juce::Colour colour, bool isGateOn, const char* label) {
        const float o = juce::jlimit (0.0f, 1.0f, level) * gain;
        for (float x = area.getX(); x < area.getRight(); x += 6.0f)
        {
            const float m = (x - area.getX()) / std::max (area.getWidth(), 1.0f);
            // Fades the two lines in from opposite sides to keep them apart. Gate On is full over
            // the left fifth and gone from 0.58 of the width; Gate Off begins at 0.42 and is full
            // from 0.8.
            const float t = std::min (1.0f, ((isGateOn ? 1.0f - m : m) - 0.42f) / 0.38f);
            if (t <= 0.0f)
                continue;
            g.setColour (juce::Colour (0xff060809).withAlpha (t * 0.85f));
            g.fillRect (RF (x - 0.5f, mid - o - 1.0f, 4.0f, 3.0f));
            g.setColour (colour.withAlpha (t * 0.95f));
            g.fillRect (RF (x, mid - o, 3.0f, 1.0f));
            g.setColour (colour.withAlpha (t * 0.25f));
            g.fillRect (RF (x, mid + o, 3.0f, 1.0f));
        }
        const float bw = static_cast<float> (sc (24.0f)), bh = static_cast<float> (sc (10.0f));
        // ON sits above its upper line at the left and OFF below its mirror line at the right,
        // each where its dashes are strongest.
        const RF box = isGateOn ? RF (area.getX() + 2.0f, mid - o - static_cast<float> (sc (11.0f)), bw, bh)
                                : RF (area.getRight() - bw - 2.0f, mid + o + static_cast<float> (sc (1.0f)), bw, bh);
        g.setColour (juce::Colour (0xd8060809));
        g.fillRoundedRectangle (box.expanded (1.0f, 0.0f), 2.0f);
        g.setColour (colour);
        g.setFont (makeSairaSemiBoldFont (7.5f));
        g.drawText (label, box, isGateOn ? juce::Justification::centredLeft : juce::Justification::centredRight, false);
    };
    threshold (tracker.gateOn.load(), getTheme().getAccentColour(), true, "ON");
    threshold (tracker.gateOff.load(), yellow, false, "OFF");
}

float VoiceSettingsComponent::fileFractionToX (double fraction) const
{
    const auto strip = layoutState.waveformArea.toFloat();
    // The inverse of fileFractionAt, but not clamped: a fraction outside the view gives an x
    // outside the strip, which callers must clip. With a view of 0.25 to 0.75, 0.5 falls in the
    // middle. The floor on the span prevents a division by zero.
    const double span = std::max (display.fileViewEnd - display.fileViewStart, 1.0e-9);
    return strip.getX() + static_cast<float> ((fraction - display.fileViewStart) / span) * strip.getWidth();
}

void VoiceSettingsComponent::paintFileStrip (juce::Graphics& g)
{
    const auto strip = layoutState.waveformArea.toFloat();
    if (strip.getWidth() <= 0.0f || strip.getHeight() <= 0.0f)
        return;
    g.setColour (juce::Colour (0xff0b1322));
    g.fillRoundedRectangle (strip, 2.0f);
    const bool hasFile = display.fileLength >= 1;
    if (! hasFile)
    {
        g.setColour (juce::Colour (0xff334155));
        g.drawRoundedRectangle (strip.reduced (0.5f), 2.0f, 1.0f);
        g.setColour (slate);
        g.setFont (makeSairaSemiBoldFont (8.5f));
        g.drawText ("Drop an audio file here, or click to browse", strip, juce::Justification::centred, true);
    }

    const auto& peaks = display.filePeaks;
    const float mid = strip.getCentreY();
    if (! peaks.empty())
    {
        const float maxPeak = *std::max_element (peaks.begin(), peaks.end());
        // Scales the loudest peak to the full height, so quiet files stay readable. At 0.001 or
        // less the scale stays 1, which keeps near silence from being blown up.
        const float norm = maxPeak > 0.001f ? 1.0f / maxPeak : 1.0f;
        const float cw = strip.getWidth() / static_cast<float> (peaks.size());
        g.setColour (juce::Colour (0x6638bdf8));
        for (size_t j = 0; j < peaks.size(); ++j)
        {
            const float half = std::max (0.5f, norm * peaks[j] * (strip.getHeight() * 0.5f - 1.0f));
            g.fillRect (RF (strip.getX() + static_cast<float> (j) * cw, mid - half, std::max (1.0f, cw - 0.5f), 2.0f * half));
        }
    }
    if (hasFile && display.fileLoop)
    {
        const auto len = static_cast<double> (display.fileLength);
        const float x1 = fileFractionToX (static_cast<double> (display.fileLoopStart) / len);
        const float x2 = fileFractionToX (static_cast<double> (display.fileLoopEnd) / len);
        // The loop may lie partly or wholly outside the zoomed view. Clipping keeps the fill in
        // the strip, and an empty result draws nothing. A very short loop is held to one pixel.
        const auto loop = RF (x1, strip.getY(), std::max (1.0f, x2 - x1), strip.getHeight()).getIntersection (strip);
        if (! loop.isEmpty())
        {
            g.setColour (juce::Colour (0x2ceab308));
            g.fillRect (loop);
            g.setColour (yellow);
            g.fillRect (loop.withWidth (1.5f));
            g.fillRect (loop.withLeft (loop.getRight() - 1.5f));
        }
    }
    // The division is reached only with a file of at least one sample.
    const float px = hasFile ? fileFractionToX (static_cast<double> (display.filePlayPos) / static_cast<double> (display.fileLength))
                             : 0.0f;
    // Tints the part already played. When the playhead is beyond the right edge of the view, the
    // whole strip is tinted but the white line below is left out.
    if (px > strip.getX())
    {
        g.setColour (juce::Colour (0x3322c55e));
        g.fillRoundedRectangle (strip.withRight (std::min (px, strip.getRight())), 2.0f);
    }
    if (px >= strip.getX() && px <= strip.getRight())
    {
        g.setColour (withAlpha (juce::Colours::white, 0.9f));
        g.fillRect (RF (px - 0.75f, strip.getY(), 1.5f, strip.getHeight()));
    }
    // While zoomed in, a thin bar along the top shows which part of the whole file is in view;
    // here the strip's width stands for the entire file. The limit of 0.999 absorbs rounding in
    // the view's ends.
    if (display.fileViewEnd - display.fileViewStart < 0.999)
    {
        g.setColour (juce::Colour (0x8838bdf8));
        g.fillRect (RF (strip.getX() + static_cast<float> (display.fileViewStart) * strip.getWidth(), strip.getY(),
                        std::max (2.0f, static_cast<float> (display.fileViewEnd - display.fileViewStart) * strip.getWidth()), 1.5f));
    }
}

} // namespace tq
