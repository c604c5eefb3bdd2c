/*
 * Turns curve points and wave samples into text and back. Each formatter has a parser that accepts
 * its output, and the parsers also take shorter input instead of failing. Curve text keeps five
 * decimals and samples are quantised to 16 bits, so a round trip returns close values, not always
 * identical ones. The functions share no state and may be called in any order.
 */
#include "instruments/synth/SynthCurves.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>

namespace tq
{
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
        // A piece with fewer than two fields is skipped; two to six fields give a point whose
        // handles stay at PitchPoint's defaults.
        if (f.size() < 2)
            continue;
        PitchPoint p;
        p.t = xmlvalues::parseDouble (f[0]);
        p.p = xmlvalues::parseDouble (f[1]);
        if (f.size() >= 7)
        {
            p.hix = xmlvalues::parseDouble (f[2]);
            p.hiy = xmlvalues::parseDouble (f[3]);
            p.hox = xmlvalues::parseDouble (f[4]);
            p.hoy = xmlvalues::parseDouble (f[5]);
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
        // NaN and infinity become 0, and the range is symmetric, so -32768 is never written: 0.5
        // gives 16383.5, rounded to 16384, and 2.0 gives 32767.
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
    // The division drops an odd trailing byte.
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
