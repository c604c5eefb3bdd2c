/*
 * Turns panel settings into what the built-in panels draw: a filter's gain at one frequency, pad
 * curves, value texts, envelope segment widths and shared painted controls. The functions keep no
 * state between calls, so a caller passes in everything a picture depends on and may call them in
 * any order. The complex division at the top serves the filter response alone. The two path
 * functions at the end sort dropped or chosen files by name or kind and leave their contents
 * unread.
 */
#include "instruments/panels/PanelDisplay.h"
#include "model/NoteSpelling.h"

#include "app/AppSettings.h"
#include "app/UiStyle.h"

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <complex>

namespace tq
{

namespace
{
using Complex = std::complex<double>;

// Scaled complex division: the larger of the denominator's parts divides first.
Complex divide(Complex a, Complex b)
{
    // Dividing by the larger part first avoids squaring c and d, which could overflow or
    // underflow. For 1 / (3 + 4i) the second branch runs: r = 0.75, den = 6.25, and the result is
    // 0.12 - 0.16i.
    const double c = b.real(), d = b.imag();
    if (std::abs(c) >= std::abs(d))
    {
        // In this branch |d| is at most |c|, so c == 0 means the whole denominator is zero. Zero
        // is returned instead of NaN, and the caller's logarithm later floors it.
        if (c == 0.0)
            return { 0.0, 0.0 };
        const double r = d / c, den = c + d * r;
        return { (a.real() + a.imag() * r) / den, (a.imag() - a.real() * r) / den };
    }
    const double r = c / d, den = c * r + d;
    return { (a.real() * r + a.imag()) / den, (a.imag() * r - a.real()) / den };
}
}  // namespace

double filterResponseDb(int type, double cutoffHz, double resonance, double f, double fs)
{
    // tan(pi * f / fs) runs to infinity at half the sample rate and turns negative beyond it, so
    // those frequencies get a fixed low gain.
    if (f >= fs / 2.0)
        return -120.0;
    const double pi = juce::MathConstants<double>::pi;
    // The upper limit keeps the cutoff's tangent finite and positive. At fs = 48000 the 20000 Hz
    // limit rules, at 32000 it is 15680 Hz. The 20 Hz floor is applied last and wins.
    const double fc = std::max(std::min(cutoffHz, std::min(0.49 * fs, 20000.0)), 20.0);
    // Frequency relative to the cutoff on the tangent-warped axis: g is 1 exactly at fc, below 1
    // under it and above 1 over it.
    const double g = std::tan(pi * f / fs) / std::tan(pi * fc / fs);
    const double r = std::clamp(resonance, 0.0, 1.0);
    // Resonance 0 gives q = 0.5 and resonance 1 about 31.5. At the cutoff d is j / q, so LP 12 has
    // gain q there, from about -6 dB to +30 dB.
    const double q = 0.5 * std::pow(10.0, 1.8 * r);
    const Complex j(0.0, 1.0);
    const Complex d(1.0 - g * g, g / q);
    // The same denominator with q fixed at 0.5. It is the second stage of the 24 dB low and high
    // pass, so resonance sharpens just one of their two stages.
    const Complex e(1.0 - g * g, 2.0 * g);
    const Complex one(1.0, 0.0);
    Complex h;
    switch (type)
    {
        case 0: h = divide(one, d); break;
        case 1: h = divide(one, d * e); break;
        case 2: h = divide(Complex(-g * g, 0.0), d); break;
        case 3: h = divide(j * (g / q), d); break;
        case 5: h = divide(Complex(-g * g, 0.0), d) * divide(Complex(-g * g, 0.0), e); break;
        case 6:
        {
            const Complex b = divide(j * (g / q), d);
            h = b * b;
            break;
        }
        // The scaled band pass equals 2.98 at the cutoff, so the peak is 3.98 there, about 12 dB
        // at any resonance. Resonance only narrows it.
        case 7: h = one + divide(j * (g * 2.98 / q), d); break;
        case 8:
        case 9:
        {
            // Feedback c runs from 0.25 to 0.96. The phase w makes one turn per fc, so type 8
            // peaks at multiples of fc and type 9 halfway between them. The numerator 1 - c holds
            // the peaks at 0 dB; with c = 0.25 the troughs reach 0.75 / 1.25, about -4.4 dB.
            const double c = 0.25 + 0.71 * r;
            const double w = 2.0 * pi * f / fc;
            const Complex z = std::polar(1.0, -w);
            h = divide(Complex(1.0 - c, 0.0), type == 8 ? one - c * z : one + c * z);
            break;
        }
        default: h = divide(Complex(1.0 - g * g, 0.0), d); break;
    }
    // The floor keeps log10 away from zero, which the notch reaches at g = 1, and limits the
    // result to -180 dB.
    return 20.0 * std::log10(std::max(std::abs(h), 1e-9));
}

juce::String filterTypeName(int type)
{
    static const char* const names[] = { "LP 12", "LP 24", "HP 12", "BP 12", "Notch",
                                         "HP 24", "BP 24", "Peak",  "Comb +", "Comb -" };
    return type >= 0 && type < 10 ? juce::String(names[type]) : juce::String("?");
}

std::function<double(double)> makeCutoffPadCurve(double depth, double power)
{
    return [depth, power](double x) { return std::pow(x, power) * depth; };
}

std::function<double(double)> makePanPadCurve(double pan)
{
    // The pan shifts a straight ramp that then flattens at the edge: with pan 0.5 the middle of
    // the pad gives 0.75, and from x = 0.75 on the curve stays at 1.
    return [pan](double x) { return (std::clamp(2.0 * (x - 0.5) + pan, -1.0, 1.0) + 1.0) / 2.0; };
}

std::function<double(double)> makeVelocityPadCurve(double amount, double power)
{
    // Amount is how far low velocities drop below full: 0 gives 1 everywhere, 1 gives the plain
    // power curve. At x = 0.5, power 1 and amount 0.5 the result is 0.75.
    return [amount, power](double x) { return 1.0 - (1.0 - std::pow(x, power)) * amount; };
}

juce::String panelTimeText(double seconds)
{
    if (seconds < 0.001)
        return "0 ms";
    // The cast cuts off the fraction, so 0.9996 s reads "999 ms" and "1000 ms" cannot appear.
    if (seconds < 1.0)
        return juce::String(static_cast<int>(seconds * 1000.0)) + " ms";
    return juce::String(seconds, 2) + " s";
}

juce::String signedNumberText(int value)
{
    return (value >= 0 ? "+" : "") + juce::String(value);
}

juce::String panelNoteName(int note)
{
    return sharpNoteName(std::clamp(note, 0, 127));
}

EnvelopeSegments envelopeSegmentWidths(double a, double h, double d, double r, float gw)
{
    // Sustain has no duration of its own, so it takes part as if it lasted 0.2 s.
    double total = a + h + d + r + 0.2;
    if (total < 0.001)
        total = 1.0;
    const double w = gw;
    EnvelopeSegments s;
    // Attack and hold may vanish when practically zero, while decay, sustain and release keep at
    // least 4 units so that they stay visible.
    s.attack = a <= 0.0001 ? 0.0f : float(std::max(a / total * w, 4.0));
    s.hold = float(std::max(h / total * w, h > 0.0001 ? 4.0 : 0.0));
    s.decay = float(std::max(d / total * w, 4.0));
    s.sustain = float(std::max(0.2 / total * w, 4.0));
    s.release = float(std::max(r / total * w, 4.0));
    // The minimums can push the sum past gw, so all widths are scaled back to fill it exactly.
    // With a = 0.001, h = 0, d = 0.8, r = 0.999 and gw = 200 the attack is raised from 0.1 to 4,
    // the sum is 203.9, and the attack ends at about 3.92.
    const float sum = s.attack + s.hold + s.decay + s.sustain + s.release;
    const float k = sum > 0.0f ? gw / sum : 0.0f;
    s.attack *= k;
    s.hold *= k;
    s.decay *= k;
    s.sustain *= k;
    s.release *= k;
    return s;
}

juce::String firstFileWhere(const juce::StringArray& files, bool (*accepts)(const juce::String&))
{
    for (const auto& f : files)
        if (accepts(f))
            return f;
    return {};
}

juce::Font panelCardTitleFont() { return makeScaledPanelFont(makeSairaSemiBoldFont(11.5f)); }

void drawPanelCard(juce::Graphics& g, const juce::String& title, float x, float y, float w, float h, juce::Colour bar)
{
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0d1322), 0, y, juce::Colour(0xff0a0e18), 0, y + h, false));
    g.fillRoundedRectangle(x, y, w, h, 8.0f);
    g.setColour(juce::Colour(0xff242f47));
    // The half-unit inset keeps the one-unit outline inside the filled card.
    g.drawRoundedRectangle(x + 0.5f, y + 0.5f, std::max(w - 1, 0.0f), std::max(h - 1, 0.0f), 8.0f, 1.0f);
    g.setColour(bar);
    g.fillRoundedRectangle(x + 12, y + 7, 3, 10, 1.5f);
    g.setFont(panelCardTitleFont());
    g.setColour(juce::Colour(0xffa8b8ce));
    g.drawText(title, juce::Rectangle<float>(x + 22, y + 2, w - 30, 20), juce::Justification::centredLeft, true);
}

void drawTabStrip(juce::Graphics& g, float x, float y, int selected, const juce::Font& font,
                  juce::Rectangle<float>* hits)
{
    static const char* const labels[] = { "SYNTH", "SAMPLER", "SF LOADER" };
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<float> seg(x + 90.0f * float(i), y, 90.0f, 24.0f);
        if (hits != nullptr)
            hits[i] = seg;
        // Only the outer corners of the first and last segments are rounded, so the three read as
        // one strip.
        juce::Path p;
        p.addRoundedRectangle(seg.getX(), seg.getY(), seg.getWidth(), seg.getHeight(), 6.0f, 6.0f,
                              i == 0, i == 2, i == 0, i == 2);
        const bool on = i == selected;
        g.setColour(juce::Colour(on ? 0x2e22c55eu : 0x10ffffffu));
        g.fillPath(p);
        g.setColour(juce::Colour(on ? 0xd922c55eu : 0x24ffffffu));
        g.strokePath(p, juce::PathStrokeType(1.0f));
        g.setColour(on ? juce::Colours::white : juce::Colour(0xff8fa0b5));
        g.setFont(font);
        g.drawText(labels[i], seg.toNearestInt(), juce::Justification::centred, false);
    }
}

const char* const panelGearIconPath =
    "M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6z "
    "M10.3 2.5h3.4l.5 2.6 1.9 1.1 2.5-.9 1.7 2.9-2 1.7v2.2l2 1.7-1.7 2.9-2.5-.9-1.9 1.1-.5 2.6h-3.4"
    "l-.5-2.6-1.9-1.1-2.5.9-1.7-2.9 2-1.7v-2.2l-2-1.7 1.7-2.9 2.5.9 1.9-1.1z";

const char* const panelGripIconPath =
    "M12 2v20 M2 12h20 M5 9l-3 3 3 3 M9 5l3-3 3 3 M15 19l-3 3-3-3 M19 9l3 3-3 3";

void drawPanelSettingsButton(juce::Graphics& g, juce::Rectangle<float> r, bool hot)
{
    g.setColour(juce::Colour(hot ? 0x2effffffu : 0x10ffffffu));
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(juce::Colour(0x24ffffffu));
    g.drawRoundedRectangle(r.reduced(0.5f), 6.0f, 1.0f);
    drawIconPath(g, panelGearIconPath, r.reduced(4.5f), hot ? juce::Colours::white : juce::Colour(0xff8fa0b5), 1.8f);
}

void drawPanelKnobBody(juce::Graphics& g, float cx, float cy, float diameter, float reach, bool hot)
{
    // The gradient spans reach, not the radius. With a reach larger than the radius the circle
    // shows only the inner part of the colour range.
    g.setGradientFill(juce::ColourGradient(juce::Colour(hot ? 0xff232c3e : 0xff1b2232), cx, cy - reach,
                                           juce::Colour(hot ? 0xff141b2a : 0xff111726), cx, cy + reach, false));
    const float r = diameter / 2;
    g.fillEllipse(cx - r, cy - r, diameter, diameter);
    g.setColour(juce::Colour(hot ? 0xff46546e : 0xff2c3750));
    g.drawEllipse(cx - r, cy - r, diameter, diameter, 1.0f);
}

void drawCompactKnob(juce::Graphics& g, float cx, float cy, const juce::String& label, const juce::String& value,
                     float norm, juce::Colour colour, bool hot, juce::Rectangle<int> textArea, juce::Colour labelColour)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // Angles run clockwise from twelve o'clock: 225 to 495 degrees, a 270 degree sweep with the
    // gap at the bottom. A norm of 0.5 gives 360 degrees, straight up.
    constexpr float start = 5.0f * pi / 4.0f, end = 11.0f * pi / 4.0f;
    auto arc = [&](float to) {
        juce::Path p;
        p.addCentredArc(cx, cy, 18.5f, 18.5f, 0.0f, start, to, true);
        g.strokePath(p, juce::PathStrokeType(2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    drawPanelKnobBody(g, cx, cy, 32.0f, 20.0f, hot);
    g.setColour(juce::Colour(0xff10151f));
    arc(end);
    float a = start;
    // A negative norm draws no value arc and leaves the pointer at the start; a norm above 1 stops
    // at the end.
    if (norm >= 0)
    {
        a = start + std::min(norm, 1.0f) * 1.5f * pi;
        if (a - start > 0.001f)
        {
            g.setColour(colour.withAlpha(juce::uint8(hot ? 0xff : 0xd9)));
            arc(a);
        }
    }
    g.setColour(hot ? juce::Colours::white : juce::Colour(0xffdfe7f2));
    g.drawLine(cx + 11.5f * std::sin(a), cy - 11.5f * std::cos(a), cx + 16.5f * std::sin(a), cy - 16.5f * std::cos(a), 1.6f);
    if (hot)
    {
        g.setColour(colour);
        g.setFont(makeScaledPanelFont(makeJuraSemiBoldFont(9.5f)));
        g.drawFittedText(value, textArea, juce::Justification::centred, 1, 0.7f);
    }
    else
    {
        g.setColour(labelColour);
        g.setFont(makeScaledPanelFont(makeSairaSemiBoldFont(8.5f)));
        g.drawFittedText(label, textArea, juce::Justification::centred, 1, 0.7f);
    }
}

bool hasFileExtension(const juce::String& path, const juce::String& ext)
{
    const int dot = path.lastIndexOfChar('.');
    // A dot before the last backslash belongs to a folder name, so the file has no extension. The
    // text compared includes the dot, so ext must too, as in ".wav"; case is ignored.
    if (dot < 0 || dot < path.lastIndexOfChar('\\'))
        return false;
    return path.substring(dot).equalsIgnoreCase(ext);
}

bool isLoadablePath(const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (::stat(path.toRawUTF8(), &info) != 0)
        return errno == ENOENT;  // a missing file is the loader's to report; an unreadable path counts as a directory
    return ! S_ISDIR(info.st_mode);
}

}  // namespace tq
