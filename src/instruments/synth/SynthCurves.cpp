#include "instruments/synth/SynthCurves.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

double bezier(double u, double y0, double y1, double y2, double y3) noexcept
{
    const double v = 1.0 - u;
    return v * v * v * y0 + 3.0 * v * v * u * y1 + 3.0 * v * u * u * y2 + u * u * u * y3;
}

// Bezier segment with x controls 0, l, m, 1 and y controls y0..y3 at local position u.
double handleSegment(double u, double l, double m, double y0, double y1, double y2, double y3) noexcept
{
    double s = u;
    for (int it = 0; it < 8; ++it)
    {
        const double X = 3.0 * (1 - s) * (1 - s) * s * l + 3.0 * (1 - s) * s * s * m + s * s * s;
        const double f = X - u;
        if (std::abs(f) < 1e-4)
            break;
        const double d = 6.0 * (1 - s) * s * (m - l) + 3.0 * (1 - s) * (1 - s) * l + 3.0 * s * s * (1 - m);
        if (std::abs(d) < 1e-5)
            break;
        s = std::clamp(s - f / d, 0.0, 1.0);
    }
    return bezier(s, y0, y1, y2, y3);
}

}  // namespace

double evaluateDrawnCurve(const PitchPointList& pts, double x) noexcept
{
    if (pts.empty())
        return 0.0;
    std::size_t n = pts.size();
    while (n > 1 && pts[n - 1].org == 1)
        --n;
    const auto& first = pts[0];
    if (x <= first.t)
    {
        if (first.t < 1e-4)
            return first.p;
        const double u = x / first.t;
        if (first.hix == 0.0 && first.hiy == 0.0)
            return u * first.p;
        const double m = std::clamp(first.hix / first.t + 1.0, 0.0, 1.0);
        return handleSegment(u, 0.0, m, 0.0, 0.0, first.p + first.hiy, first.p);
    }
    const auto& last = pts[n - 1];
    if (x >= last.t)
        return last.p;
    std::size_t lo = 0, hi = n - 1;  // pts[lo].t <= x < pts[hi].t
    while (hi - lo > 1)
    {
        const std::size_t mid = (lo + hi) / 2;
        if (pts[mid].t > x)
            hi = mid;
        else
            lo = mid;
    }
    const auto& L = pts[lo];
    const auto& R = pts[hi];
    const double w = R.t - L.t;
    if (w < 1e-4)
        return L.p;
    const double u = (x - L.t) / w;
    if (L.hox == 0.0 && L.hoy == 0.0 && R.hix == 0.0 && R.hiy == 0.0)
        return L.p + (R.p - L.p) * u;
    const double l = std::clamp(L.hox / w, 0.0, 1.0);
    const double m = std::clamp(R.hix / w + 1.0, 0.0, 1.0);
    return handleSegment(u, l, m, L.p, L.p + L.hoy, R.p + R.hiy, R.p);
}

juce::String formatCurvePoints(const PitchPointList& points)
{
    juce::StringArray parts;
    for (const auto& p : points)
    {
        juce::StringArray f;
        for (double v : { p.t, p.p, p.hix, p.hiy, p.hox, p.hoy })
            f.add(juce::String(v, 5));
        f.add(p.broken ? "1" : "0");
        parts.add(f.joinIntoString(","));
    }
    return parts.joinIntoString(";");
}

PitchPointList parseCurvePoints(const juce::String& text)
{
    PitchPointList out;
    if (text.isEmpty())
        return out;
    const auto pieces = juce::StringArray::fromTokens(text, ";", "");
    for (const auto& piece : pieces)
    {
        const auto f = juce::StringArray::fromTokens(piece, ",", "");
        if (f.size() < 2)
            continue;
        PitchPoint p;
        p.t = f[0].getDoubleValue();
        p.p = f[1].getDoubleValue();
        if (f.size() >= 7)
        {
            p.hix = f[2].getDoubleValue();
            p.hiy = f[3].getDoubleValue();
            p.hox = f[4].getDoubleValue();
            p.hoy = f[5].getDoubleValue();
            p.broken = f[6] == "1";
        }
        out.push_back(p);
    }
    return out;
}

juce::String encodeWaveData(const std::vector<float>& samples)
{
    juce::MemoryBlock block(samples.size() * 2, true);
    auto* bytes = static_cast<unsigned char*>(block.getData());
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const double scaled = std::round(double(samples[i]) * 32767.0);  // halves away from zero
        const auto v = static_cast<std::int16_t>(std::clamp(std::isfinite(scaled) ? scaled : 0.0, -32767.0, 32767.0));
        const auto u = static_cast<std::uint16_t>(v);
        bytes[2 * i] = static_cast<unsigned char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    return block.toBase64Encoding();
}

std::vector<float> decodeWaveData(const juce::String& text)
{
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding(text))
        return {};
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    const std::size_t count = block.getSize() / 2;
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        out[i] = static_cast<float>(v) / 32767.0f;
    }
    return out;
}

}  // namespace tq
