// The synth panel's section displays: waveform, unison spread, envelope graph, filter
// response, the expression pads, and the overlays drawn after the cards.

#include "instruments/panels/SynthPanelPainter.h"

namespace tq
{

// Plots the current wavetable of oscillator 0 across the box, then lays the start-phase marker and
// its label in degrees over it. Curve and marker share the same horizontal span, 3 px in from each
// side, so the marker points at the part of the cycle where a note starts.
void SynthPanelPainter::waveform(juce::Rectangle<float> box)
{
    const float dx = box.getX(), dy = box.getY(), dw = box.getWidth(), dh = box.getHeight();
    // Without a table the curve is skipped, but the centre line, marker and label are still drawn.
    if (const auto* table = s.getCurrentWavetable(0))
    {
        juce::Path line;
        // One point per whole pixel. Dividing by dw - 6 below keeps the table position under 1,
        // and a box 6 px wide or less gives no points at all.
        const int n = int(dw - 6);
        for (int i = 0; i < n; ++i)
        {
            const float v = table->sampleAt(double(i) / (dw - 6), 3);
            // Screen y grows downwards, hence the minus. A sample of 1 in a box 100 px high lands
            // 36 px above the middle, which leaves headroom at both edges.
            const float x = dx + 3 + float(i), y = (dy + dh / 2) - 0.36f * dh * v;
            i == 0 ? line.startNewSubPath(x, y) : line.lineTo(x, y);
        }
        g.setColour(juce::Colour(0xff44dd66));
        g.strokePath(line, juce::PathStrokeType(2.0f));
        // The same path stroked wider and nearly transparent gives the line its glow.
        g.setColour(juce::Colour(0xff22c55e).withAlpha(0.12f));
        g.strokePath(line, juce::PathStrokeType(5.0f));
    }
    g.setColour(juce::Colour(0x20ffffff));
    g.fillRect(dx + 3, float(int(dy + dh / 2)), dw - 6, 1.0f);
    // A phase of 0.25 puts the marker a quarter of the way along the curve, and the label below
    // then reads 90.
    const float mx = dx + 3 + (dw - 6) * float(s.getPhase());
    g.setColour(juce::Colour(0xb2fbbf24));
    g.fillRect(mx, dy + 3, 1.0f, dh - 6);
    juce::Path tri;
    tri.addTriangle(mx - 3, dy + 2, mx + 3, dy + 2, mx, dy + 7);
    g.setColour(juce::Colour(0xfffbbf24));
    g.fillPath(tri);
    const auto font = panelFont(makeJuraMediumFont, 7.0f);
    // The two escaped bytes are the UTF-8 degree sign. The cast truncates, so a phase of 0.999
    // reads 359 rather than 360.
    const auto text = juce::String(int(s.getPhase() * 360.0)) + juce::String::fromUTF8("\xc2\xb0");
    const float bw = std::max(font.getStringWidthFloat(text) + 4, 28.0f);
    g.setFont(font);
    g.setColour(juce::Colour(0x99fbbf24));
    g.drawText(text, juce::Rectangle<float>(float(int(mx - bw / 2)), float(int(dy + dh - 12)), bw, 10),
               juce::Justification::centred, false);
}

// Draws one bar per unison voice: x shows its detune, height its gain under the blend setting. The
// small dots along the top show the same voices by stereo position.
void SynthPanelPainter::unisonDisplay(juce::Rectangle<float> box)
{
    const float dx = box.getX(), dy = box.getY(), dw = box.getWidth(), dh = box.getHeight();
    const auto& a = s.getOscSettings(0);
    // At least one voice is assumed, so the loop draws a bar even if the setting reads 0.
    const int n = std::max(1, a.unisonVoices.load());
    const double c = a.detune, b = a.blend, wd = a.width;
    g.setColour(juce::Colour(0x18ffffff));
    g.fillRect(float(int(dx + dw / 2)), dy + 2, 1.0f, dh - 4);
    // Gains of the centre voices (gc) and side voices (gs) as functions of blend. From blend 0 to
    // 1 the centre falls from about 0.998 to 0.444, while the sides rise from about 0.044 to
    // 0.591.
    const double gc = 0.99785 - 0.55366 * b, gs = 1.2841 * b - 0.73764 * b * b + 0.044372;
    // The larger gain becomes full bar height. The reference counts the side gain even when there
    // are no side voices, so a single voice at blend 1 is drawn at 0.444 / 0.591, about 75% of
    // full height.
    const double ref = std::max({ gc, gs, 0.05 });
    const juce::Colour cyan(0xff22d3ee);
    for (int i = 0; i < n; ++i)
    {
        // Spreads the voices evenly over -1 to 1: five voices give -1, -0.5, 0, 0.5 and 1. A
        // single voice is handled apart because n - 1 would be zero.
        double pos = n == 1 ? 0.0 : double(2 * i - n + 1) / double(n - 1);
        // Voices above the centre are pulled in by 3%, so the outermost pair sits at -1 and 0.97
        // and is not an exact mirror image.
        if (pos > 0)
            pos *= 0.97;
        // An odd count has one centre voice and an even count has two: with four voices, indices 1
        // and 2. With two voices both count as centre, so neither uses the side gain.
        const bool centre = n == 1 || (n % 2 == 1 ? i == n / 2 : (i == n / 2 - 1 || i == n / 2));
        const double gain = centre ? gc : gs;
        // The cast selects the 0 to 255 overload of withAlpha; the float overload expects 0 to 1.
        const auto colour = cyan.withAlpha(juce::uint8(centre ? 255 : 178));
        // At 100 cents the lowest voice sits 45% of the box width left of the middle and the
        // highest 43.65% right of it.
        const float x = dx + dw / 2 + float(c / 100.0 * pos * 0.45 * dw);
        // The 4 px floor keeps quiet voices visible, for example the sides at blend 0, where their
        // gain is about 4% of the reference.
        const float e = std::max(float((dh - 18) * gain / ref), 4.0f);
        g.setColour(colour);
        g.fillRoundedRectangle(x - 1.5f, dy + dh - 7 - e, 3, e, 1.5f);
        g.fillEllipse(x - 3, dy + dh - 7 - e - 3.5f, 6, 6);
        // Stereo place from 0 (left) to 1 (right). Width 0 stacks every dot at 0.5; width 1
        // spreads the outermost pair to 0 and 0.985.
        const double q = n == 1 ? 0.5 : 0.5 + 0.5 * pos * wd;
        g.setColour(juce::Colour(0x5922d3ee));
        g.fillEllipse(dx + 10 + (dw - 20) * float(q) - 1.5f, dy + 5.5f, 3, 3);
    }
    g.setColour(juce::Colour(0xff5b6c84));
    g.setFont(panelFont(makeSairaSemiBoldFont, 8.0f));
    const auto cents = juce::String(int(c)) + "ct";
    g.drawText("-" + cents, juce::Rectangle<int>(int(dx) + 2, int(dy + dh - 12), 40, 10),
               juce::Justification::centredLeft, false);
    g.drawText("+" + cents, juce::Rectangle<int>(int(dx + dw - 42), int(dy + dh - 12), 40, 10),
               juce::Justification::centredRight, false);
}

// Draws the envelope as five consecutive segments, stores the geometry that the release-curve drag
// works from, and places a dot for the displayed voice. The curve formulas here and the dot's
// position formulas further down must agree, or the dot leaves the line.
void SynthPanelPainter::envelopeGraph(juce::Rectangle<float> graph)
{
    const float gx = graph.getX(), gy = graph.getY(), gw = graph.getWidth(), gh = graph.getHeight();
    const double A = s.getAttack(), Hd = s.getHold(), D = s.getDecay(), R = s.getRelease();
    const double S = s.getSustain(), c = s.getReleaseCurve();
    const auto w = envelopeSegmentWidths(A, Hd, D, R, gw);
    const float top = gy + 2, bottom = gy + gh, u = gh - 4;
    // Maps level 0 to the bottom edge and level 1 to u pixels above it.
    auto yOf = [&](double level) { return bottom - u * float(level); };
    const float holdStart = gx + w.attack, decayStart = holdStart + w.hold, sustainStart = decayStart + w.decay;
    const float releaseStart = sustainStart + w.sustain, releaseEnd = releaseStart + w.release;

    juce::Path path;
    path.startNewSubPath(gx, bottom);
    path.lineTo(holdStart, top);
    path.lineTo(decayStart, top);
    // 6.907755 is ln 1000, so by the end of the segment the distance to sustain has shrunk to a
    // thousandth. With sustain 0.5 the halfway point is 0.5 + 0.5 * 0.0316, about 0.516.
    for (int k = 1; k <= 16; ++k)
        path.lineTo(decayStart + float(k) / 16 * w.decay, yOf(std::exp(-6.907755 * k / 16.0) * (1 - S) + S));
    path.lineTo(releaseStart, yOf(S));
    // The release falls as (1 - t) to the power c, scaled by sustain. At the halfway point c = 1
    // leaves half the sustain level and c = 2 a quarter.
    for (int k = 1; k <= 16; ++k)
        path.lineTo(releaseStart + float(k) / 16 * w.release, yOf(std::pow(1.0 - k / 16.0, c) * S));
    // The fill works on a copy, so that closing it along the bottom adds no baseline to the
    // stroked outline.
    auto fill = path;
    fill.lineTo(releaseEnd, bottom);
    fill.lineTo(gx, bottom);
    fill.closeSubPath();
    g.setColour(juce::Colour(0x1af59e0b));
    g.fillPath(fill);
    g.setColour(juce::Colour(0xccfbbf24));
    g.strokePath(path, juce::PathStrokeType(1.8f));

    // Rewritten at each paint, so a drag works from the geometry last drawn.
    p.releaseStartX = releaseStart;
    p.graphTop = top;
    p.releaseWidth = w.release;
    p.graphHeight = bottom - top;
    // With sustain at 0.02 or less the release is almost flat and has no useful handle. The handle
    // is then parked at -100, -100, out of the pointer's reach, instead of keeping its last
    // position.
    if (S > 0.02)
    {
        // The handle sits on the curve at the middle of the release, the same height the loop
        // above gives for k = 8.
        const juce::Point<float> h(releaseStart + w.release / 2, bottom - float(std::pow(0.5, c) * S) * u);
        p.releaseHandle = h;
        // A running drag keeps the handle lit even when the pointer strays more than 9 px from it.
        const bool hot = p.releaseDrag || p.mouse.getDistanceFrom(h) < 9.0f;
        const auto star = makeFourPointStarPath(h, hot ? 6.5f : 5.2f);
        g.setColour(juce::Colour(0xff0d1322));
        g.fillPath(star);
        g.setColour(juce::Colour(0xfffbbf24).withAlpha(hot ? 1.0f : 0.8f));
        g.strokePath(star, juce::PathStrokeType(1.5f));
        g.setColour(juce::Colours::white.withAlpha(hot ? 1.0f : 0.75f));
        g.fillEllipse(h.x - 1.5f, h.y - 1.5f, 3, 3);
    }
    else
        p.releaseHandle = { -100.0f, -100.0f };

    // Stage 0 means there is nothing to show. Stages 1 to 5 are attack, hold, decay, sustain and
    // release, in the order of the segments.
    if (const int stage = s.activeEnvelopeStage(); stage != 0)
    {
        const auto* v = s.displayVoice();
        // The displayed voice may be null; the dot then sits at level 0.
        const double L = v != nullptr ? v->level.load() : 0.0;
        float x = gx;
        switch (stage)
        {
            // The attack is drawn as a straight line from 0 to 1, so the level itself is the
            // fraction of the segment covered.
            case 1: x = gx + float(L) * w.attack; break;
            // Hold and sustain have a constant level that says nothing about elapsed time, so the
            // dot rests in the middle of the segment.
            case 2: x = holdStart + w.hold / 2; break;
            // Inverts the decay formula to get time from level: t = ln((1 - S) / (L - S)) / ln
            // 1000. With S = 0.5, a level of 0.516 gives about 0.5. The 0.0001 floors keep the
            // division and logarithm finite once the level reaches sustain or when sustain is 1.
            case 3:
                x = decayStart
                    + float(std::clamp(std::log(std::max(1 - S, 0.0001) / std::max(L - S, 0.0001)) / 6.907755, 0.0, 1.0))
                          * w.decay;
                break;
            case 4: x = sustainStart + w.sustain / 2; break;
            case 5:
            {
                // The release position comes from the voice's own progress, not from its level. A
                // voice being killed, or a null voice, counts as progress 0 and stays at the start
                // of the segment.
                const double progress = (v != nullptr && ! v->killing) ? v->releaseProgress.load() : 0.0;
                x = releaseStart + float(std::clamp(progress, 0.0, 1.0)) * w.release;
                break;
            }
            default: break;
        }
        x = juce::jlimit(gx, gx + gw, x);
        const float y = yOf(L);
        g.setColour(juce::Colour(0xfffbbf24));
        g.fillEllipse(x - 3, y - 3, 6, 6);
        g.setColour(juce::Colour(0x4cf59e0b));
        g.fillEllipse(x - 6, y - 6, 12, 12);
    }

    const auto font = panelFont(makeSairaSemiBoldFont, 7.5f);
    g.setFont(font);
    g.setColour(juce::Colour(0xff5b6c84));
    const int ly = int(bottom + 1);
    auto letter = [&](const char* t, float x, float width) {
        g.drawText(t, juce::Rectangle<int>(int(x), ly, int(width), 10), juce::Justification::centred, false);
    };
    letter("A", gx, w.attack);
    // The hold segment can be too narrow for its letter, which would then run into its neighbours.
    if (w.hold >= font.getStringWidthFloat("H") + 2)
        letter("H", holdStart, w.hold);
    letter("D", decayStart, w.decay);
    letter("S", sustainStart, w.sustain);
    letter("R", releaseStart, w.release);
}

// Draws the filter response on a logarithmic frequency axis: the set cutoff as a filled curve,
// then a thin curve for each voice whose own cutoff has moved away from it. With the filter off,
// the base curve is dimmed and the voice curves are left out.
void SynthPanelPainter::filterDisplay(juce::Rectangle<float> graph)
{
    const float gx = graph.getX(), gy = graph.getY(), gw = graph.getWidth(), gh = graph.getHeight();
    const double fc = s.getFilterCutoff(), m = std::clamp(s.getFilterMix(), 0.0, 1.0);
    const bool on = s.isFilterOn();
    const float cy = gy + gh / 2;
    const int type = s.getFilterType();
    const double res = s.getFilterResonance();
    // Builds the curve for any cutoff f with the current type, resonance and mix, so the base and
    // voice curves differ in cutoff alone.
    auto response = [&](double f) {
        juce::Path path;
        const int n = int(gw);
        for (int i = 0; i < n; ++i)
        {
            // The axis runs from 20 Hz up to 20 kHz, three decades over the width. The middle
            // pixel stands for 20 * sqrt(1000), about 632 Hz.
            const double fi = 20.0 * std::pow(1000.0, i / double(gw));
            const double gain = std::pow(10.0, filterResponseDb(type, f, res, fi, 48000.0) / 20.0);
            // Dry and wet are mixed as linear amplitudes, which is why the decibels are converted
            // first. At mix 0.5 a fully blocked frequency still shows 0.5, about -6 dB; at mix 0
            // the curve is flat at 0 dB.
            const double mixed = m * gain + (1.0 - m);
            // The 0.001 floor keeps the logarithm finite, and the clamp keeps the curve inside the
            // graph.
            const double level = std::clamp(20.0 * std::log10(std::max(mixed, 0.001)), -24.0, 18.0);
            // 0 dB lies on the centre line; -24 dB is 45% of the height below it and the +18 dB
            // limit 33.75% above.
            const float x = gx + float(i), y = cy - gh * 0.45f * float(level) / 24.0f;
            i == 0 ? path.startNewSubPath(x, y) : path.lineTo(x, y);
        }
        return path;
    };
    const auto base = response(fc);
    auto fill = base;
    fill.lineTo(gx + gw, gy + gh);
    fill.lineTo(gx, gy + gh);
    fill.closeSubPath();
    g.setColour(juce::Colour(0xff3b82f6).withAlpha(on ? 0.1f : 0.04f));
    g.fillPath(fill);
    // Drive tints the line from blue towards amber; a drive of 1 moves it 45% of the way.
    g.setColour(juce::Colour(0xff3b82f6).interpolatedWith(juce::Colour(0xfff59e0b), float(s.getFilterDrive() * 0.45))
                    .withAlpha(on ? 0.7f : 0.25f));
    g.strokePath(base, juce::PathStrokeType(1.5f));
    if (on)
    {
        int count = 0;
        for (int i = 0; i <= BuiltInSynth::numVoices && count < 16; ++i)
        {
            const auto& v = s.getVoice(i);
            if (! v.active)
                continue;
            // Counted before the cutoff test, so the limit of 16 applies to active voices,
            // including those that get no curve of their own.
            ++count;
            const double t = v.smoothedCutoff;
            // Voices within about 2% of the set cutoff are skipped because their curve would cover
            // the base one: for 1000 Hz, roughly 980 to 1020 Hz. The test t > 0 must come first to
            // keep the logarithm valid.
            if (t > 0 && std::abs(std::log(t / std::max(fc, 1.0))) >= 0.02)
            {
                g.setColour(juce::Colour(0x737dd3fc));
                g.strokePath(response(t), juce::PathStrokeType(1.1f));
            }
        }
    }
    g.setColour(juce::Colour(0x15ffffff));
    g.fillRect(gx, float(int(cy)), gw, 1.0f);
    g.setColour(juce::Colour(0x4c3b82f6));
    // The inverse of the axis mapping in response, so the marker meets the curve at the cutoff:
    // 632 Hz gives 0.5 of the width.
    g.fillRect(float(int(gx + gw * float(std::log(fc / 20.0) / std::log(1000.0)))), gy, 1.0f, gh);
}

// Draws one expression pad: frame, response curve, handles, a dot per sounding voice, and the name
// with its drag grip. The curve takes an input from 0 to 1 and is expected to return 0 to 1; line,
// handles and dots all go through point, so they stay on the same curve.
void SynthPanelPainter::pad(int index, juce::Rectangle<float> r, const juce::String& name, juce::Colour colour,
                            const std::function<double(double)>& curve, const juce::String& text)
{
    const float px = r.getX(), py = r.getY(), pw = r.getWidth(), ph = r.getHeight();
    // Input runs left to right and output upwards, inset by 6 px. In a 100 by 96 pad, input 0.5
    // with output 0.5 lands at the centre, 50, 48.
    auto point = [&](double t) {
        return juce::Point<float>(px + 6 + float(t) * (pw - 12), py + 6 + float(1.0 - curve(t)) * (ph - 12));
    };
    g.setColour(juce::Colour(0xff0a0f1a));
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(juce::Colour(0x0dffffff));
    g.fillRect(px + 3, float(int(py + ph / 2)), pw - 6, 1.0f);
    g.fillRect(float(int(px + pw / 2)), py + 3, 1.0f, ph - 6);
    g.setColour(juce::Colour(0xff27324a));
    g.drawRoundedRectangle(r.reduced(0.5f), 6.0f, 1.0f);

    juce::Path line;
    for (int i = 0; i <= 24; ++i)
        i == 0 ? line.startNewSubPath(point(0.0)) : line.lineTo(point(i / 24.0));
    g.setColour(colour.withAlpha(juce::uint8(235)));
    g.strokePath(line, juce::PathStrokeType(2.2f));

    auto endHandle = [&](double t) {
        const auto c = point(t);
        g.setColour(juce::Colour(0xff0d1322));
        g.fillEllipse(c.x - 5.5f, c.y - 5.5f, 11, 11);
        g.setColour(colour);
        g.drawEllipse(c.x - 5.5f, c.y - 5.5f, 11, 11, 1.6f);
        g.setColour(juce::Colours::white);
        g.fillEllipse(c.x - 1.5f, c.y - 1.5f, 3, 3);
    };
    auto bendHandle = [&](double t) {
        const auto c = point(t);
        const auto star = makeFourPointStarPath(c, 5.2f);
        g.setColour(juce::Colour(0xff0d1322));
        g.fillPath(star);
        g.setColour(colour);
        g.strokePath(star, juce::PathStrokeType(1.6f));
        g.setColour(juce::Colours::white);
        g.fillEllipse(c.x - 1.5f, c.y - 1.5f, 3, 3);
    };
    // The end handle sits where each pad's main setting shows: at full input for pressure and
    // slide, in the middle for pan, at zero input for velocity. Pan has no bend handle.
    if (index == 0 || index == 1)
    {
        bendHandle(0.55);
        endHandle(1.0);
    }
    else if (index == 2)
        endHandle(0.5);
    else
    {
        endHandle(0.0);
        bendHandle(0.55);
    }

    // Room for 16 dots. The voice loop stops at that bound, and collectModSourceValues must
    // respect it too, since its return value is taken as the number of filled entries.
    double values[16];
    int n = 0;
    if (index == 0 || index == 1)
        n = s.collectModSourceValues(index == 0 ? modsrc::pressure : modsrc::slide, values);
    else
        for (int i = 0; i <= BuiltInSynth::numVoices && n < 16; ++i)
        {
            const auto& v = s.getVoice(i);
            if (v.active)
                values[n++] = index == 2 ? v.pan.load() : double(v.velocity.load());
        }
    for (int i = 0; i < n; ++i)
    {
        // Clamping the input keeps the dot within the curve's horizontal range.
        const auto c = point(std::clamp(values[i], 0.0, 1.0));
        g.setColour(juce::Colours::white);
        g.fillEllipse(c.x - 2, c.y - 2, 4, 4);
        g.setColour(colour);
        g.drawEllipse(c.x - 2.6f, c.y - 2.6f, 5.2f, 5.2f, 1.0f);
    }

    const auto font = panelFont(makeSairaSemiBoldFont, 9.0f);
    const float tw = font.getStringWidthFloat(name);
    g.setFont(font);
    g.setColour(colour.withAlpha(juce::uint8(230)));
    // The name row has a fixed y just above the pads, whose top is set to 628 in pads(). Moving
    // the pads means moving this and the grip's 613 as well.
    g.drawText(name, juce::Rectangle<int>(int(px), 614, int(tw) + 2, 12), juce::Justification::centredLeft, false);
    // Pan gets no grip. For the others the grip follows the measured width of the name, so its
    // rectangle is stored on the panel at each paint.
    if (index != 2)
    {
        const juce::Rectangle<float> grip(px + tw + 7, 613, 12, 12);
        (index == 0 ? p.pressureGrip : index == 1 ? p.slideGrip : p.velocityGrip) = grip;
        // The hover area extends 3 px beyond the drawn grip on every side, 18 by 18 px in total.
        drawGrip(g, grip, grip.expanded(3.0f).contains(p.mouse), juce::Colour(0x30ffffff));
    }
    g.setColour(juce::Colour(0xff546078));
    g.setFont(smallFont(7.5f, 12.0f));
    g.drawText(text,
               juce::Rectangle<int>(juce::roundToInt(px + 6), juce::roundToInt(py + 4), juce::roundToInt(std::max(pw - 12, 0.0f)),
                                    juce::roundToInt(std::max(ph - 8, 0.0f))),
               juce::Justification::bottomRight, false);
}

// Sets the four pad rectangles on the panel, 100 px wide with 16 px gaps, and draws each with a
// curve built from the synth's current settings. The first argument of pad selects handles, value
// source and grip, so it must match the rectangle passed with it.
void SynthPanelPainter::pads()
{
    p.pressurePad = { 304, 628, 100, 96 };
    p.slidePad = { 420, 628, 100, 96 };
    p.panPad = { 536, 628, 100, 96 };
    p.velocityPad = { 652, 628, 100, 96 };
    pad(0, p.pressurePad, "PRESSURE", juce::Colour(0xfff97316),
        makeCutoffPadCurve(s.getPressureToCutoff(), s.getPressureCurve()), "-> CUTOFF");
    pad(1, p.slidePad, "SLIDE", juce::Colour(0xff8b5cf6), makeCutoffPadCurve(s.getSlideToCutoff(), s.getSlideCurve()),
        "-> CUTOFF");
    pad(2, p.panPad, "PAN", juce::Colour(0xff22d3ee), makePanPadCurve(s.getPan()), "-> VOICE PAN");
    pad(3, p.velocityPad, "VELOCITY", juce::Colour(0xffeab308),
        makeVelocityPadCurve(s.getVelocityAmount(), s.getVelocityCurve()), synthVelocityTargetsText(s));
}

// Rings the knobs that the active source is routed to. It relies on the knob centres stored on the
// panel, so these must be set before it runs. A negative source means no highlight.
void SynthPanelPainter::highlight()
{
    const int active = activeSource();
    if (active < 0)
        return;
    g.setColour(synthSourceColour(active).withAlpha(0.55f));
    for (int i = 0; i < s.getNumModRoutes(); ++i)
    {
        const auto& r = s.getModRoute(i);
        if (r.source != active)
            continue;
        // A route stores a destination, not a knob, so the knobs are searched for the matching
        // one.
        for (int k = 0; k < p.knobCount; ++k)
            if (synthKnobDestination(k) == r.destination)
            {
                const auto c = p.knobCentres[size_t(k)];
                g.drawEllipse(c.x - 29, c.y - 29, 58, 58, 1.6f);
            }
    }
}

// While a source is being dragged, rings the knobs that can take a route, brightens the ring near
// the pointer, and draws the cable from the source's grip to the pointer.
void SynthPanelPainter::cable()
{
    if (p.sourceDrag < 0)
        return;
    const auto colour = synthSourceColour(p.sourceDrag);
    for (int k = 0; k < p.knobCount; ++k)
        if (synthKnobDestination(k) >= 0)
        {
            const auto c = p.knobCentres[size_t(k)];
            // The 30 px reach is just over the ring's 29 px radius, so a ring lights up about when
            // the pointer enters it.
            const bool near = p.cableEnd.getDistanceFrom(c) < 30.0f;
            g.setColour(colour.withAlpha(near ? 0.95f : 0.28f));
            g.drawEllipse(c.x - 29, c.y - 29, 58, 58, near ? 2.4f : 1.2f);
        }
    const auto start = p.getSourceGrip(p.sourceDrag).getCentre();
    const auto end = p.cableEnd;
    juce::Path path;
    path.startNewSubPath(start);
    // The control point lies halfway across and 24 px above the higher end, so the cable arches
    // upwards in whichever direction it is pulled.
    path.quadraticTo((end.x + start.x) / 2, std::min(end.y, start.y) - 24, end.x, end.y);
    g.setColour(colour.withAlpha(0.9f));
    g.strokePath(path, juce::PathStrokeType(2.0f));
    g.setColour(colour);
    g.fillEllipse(end.x - 3.5f, end.y - 3.5f, 7, 7);
}

namespace
{
// Looks up the text for a control id: 0 to 23 follow synthpanel::Knob, and ids from 101 are the
// other controls. For an id without text it returns false and leaves both strings untouched.
bool tooltipText(int id, juce::String& title, juce::String& body)
{
    // Rows are indexed directly by knob id, so their order must follow the Knob enum from wave to
    // mix.
    static const char* const entries[][2] = {
        { "Wave", "Drag to cycle the oscillator shape - Sine, Saw, Triangle, Square, Pulse." },
        { "Octave", "Transpose the oscillator in octaves." },
        { "Semi", "Transpose in semitones, +/-24." },
        { "Level", "Master output level, after the filter. High settings push the soft clipper; use DRIVE to saturate the filter. Double-click resets." },
        { "Phase", "Where each note starts in the waveform cycle." },
        { "Rand", "Phase randomness per note. 0 = every attack identical, 100 = free." },
        { "Voices", "Unison - stacked copies of the oscillator, up to 7." },
        { "Detune", "Spread of the outermost unison pair, in cents. The center voice stays in tune." },
        { "Blend", "Center voice against the sides. Low = focused lead, high = full supersaw wash." },
        { "Width", "Stereo spread of the unison pairs. 0 = mono." },
        { "Attack", "Time to full level after note-on." },
        { "Hold", "Time held at full level before the decay." },
        { "Decay", "Time to fall from full level to sustain." },
        { "Sustain", "Level held while the note is down." },
        { "Release", "Fade-out time after note-off." },
        { "Cutoff", "Filter frequency. Drawn Slide and Pressure curves push it open from here." },
        { "Res", "Resonance - emphasis at the cutoff." },
        { "Drive", "Saturation into the filter. Warmth at low settings, grit at high." },
        { "Mix", "Filter dry/wet. Below 100% the raw oscillator blends back in." },
    };
    // The upper bound is the index of the last row; adding or removing a row means changing it
    // too.
    if (id >= 0 && id <= 18)
    {
        title = entries[id][0];
        body = entries[id][1];
        return true;
    }
    // The four macros share one text with computed numbers: id 19 gives Macro 1 and Param 9, id 22
    // gives Macro 4 and Param 12.
    if (id >= 19 && id <= 22)
    {
        title = "Macro " + juce::String(id - 18);
        body = "Drag the grip onto any knob to map it. Drawable in the expression lane as Param " + juce::String(id - 10)
               + ".";
        return true;
    }
    switch (id)
    {
        case 23: title = "Porta"; body = "Glide between keyboard notes. Drawn pitch curves are never affected."; return true;
        case 101: title = "Filter"; body = "Enable or bypass the filter for every voice."; return true;
        case 102: title = "Filter Type"; body = "Click the arrows: LP 12/24, HP, BP, Notch."; return true;
        case 106:
            title = "Velocity curve";
            body = "Shapes velocity: in (soft-hard) -> out. No target of its own - route it with the grip, or right-click a knob, Modulate by Velocity.";
            return true;
        case 107: title = "Pressure"; body = "Per voice. End handle: depth. Drag mid-curve: bend the response. Dots = each note."; return true;
        case 108: title = "Slide"; body = "Per voice. End handle: depth. Drag mid-curve: bend the response."; return true;
        case 109: title = "Pan"; body = "Where each note's Pan lane lands - auto-wired per voice. Drag: base pan (up = R)."; return true;
        default: return false;
    }
}
}  // namespace

// Shows the help box once the pointer has rested on a control for 450 ms, and hides it during a
// control drag.
void SynthPanelPainter::tooltip()
{
    if (p.tooltipId < 0 || p.dragControl >= 0 || juce::Time::getMillisecondCounter() - p.hoverStart < 450)
        return;
    juce::String title, body;
    if (! tooltipText(p.tooltipId, title, body))
        return;
    const auto bodyFont = panelFont(makeJuraMediumFont, 10.5f);
    // The box has one or two body lines, depending on whether the text fits 212 px. Its height is
    // 45 px for one line and 58 px for two.
    const int lines = bodyFont.getStringWidthFloat(body) > 212.0f ? 2 : 1;
    const float H = float(lines * 13 + 32);
    // Placed 10 px above the pointer, then pushed down to 4 px from the top if there is no room.
    float y = p.mouse.y - H - 10;
    if (y < 4)
        y = 4;
    y = std::min(y, 756 - H - 4);
    // The right limit of 724 plus the box width of 232 keeps the right edge at 956 or less.
    const float x = juce::jlimit(4.0f, 724.0f, p.mouse.x + 14);
    g.setColour(juce::Colour(0xf20d1322));
    g.fillRoundedRectangle(x, y, 232, H, 6.0f);
    g.setColour(juce::Colour(0xff334155));
    // The half-pixel inset puts the 1 px outline on whole pixels, so it stays sharp.
    g.drawRoundedRectangle(x + 0.5f, y + 0.5f, 231, std::max(H - 1, 0.0f), 6.0f, 1.0f);
    g.setColour(juce::Colour(0xffc4d0e2));
    g.setFont(panelFont(makeSairaSemiBoldFont, 10.5f));
    g.drawText(title, juce::Rectangle<float>(x + 10, y + 5, 212, 13), juce::Justification::centredLeft, true);
    g.setColour(juce::Colour(0xff9fb0c8));
    g.setFont(bodyFont);
    // Fitting may narrow the letters to 90% of their width to keep the body within the chosen
    // number of lines.
    g.drawFittedText(body, juce::Rectangle<int>(int(x + 10), int(y + 20), 212, lines * 13), juce::Justification::topLeft,
                     lines, 0.9f);
}

}  // namespace tq
