#include "voice/triggers/TriggerModel.h"

#include <algorithm>
#include <cmath>

namespace tq
{

float triggerDb (float level) noexcept
{
    return std::max (20.0f * std::log10 (std::max (level, 0.00001f)), -60.0f);
}

float guardDefaultForKind (int kind) noexcept
{
    return kind == PercussiveTrigger::kick ? 45.0f : (kind == PercussiveTrigger::snare ? 40.0f : 30.0f);
}

juce::String triggerTypeName (int kind)
{
    switch (kind)
    {
        case PercussiveTrigger::kick: return "Kick";
        case PercussiveTrigger::snare: return "Snare";
        case PercussiveTrigger::hiHat: return "Hi-hat";
        case PercussiveTrigger::click: return "Click";
        case PercussiveTrigger::reject: return "Reject";
        default: return "Auto";
    }
}

double triggerCosine (const float* a, const float* b, int dims) noexcept
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int k = 0; k < dims; ++k)
    {
        ab += static_cast<double> (a[k]) * b[k];
        aa += static_cast<double> (a[k]) * a[k];
        bb += static_cast<double> (b[k]) * b[k];
    }
    return ab / std::max (std::sqrt (aa) * std::sqrt (bb), 1e-9);
}

float triggerTilt (const float* x) noexcept
{
    return ((x[0] + x[1] + x[2] + x[3]) - (x[12] + x[13] + x[14] + x[15])) * 0.25f;
}

int PercussiveTrigger::guessKind() const noexcept
{
    const int n = storedTakes();
    if (n < 2)
        return autoKind;
    double tilt = 0.0, br = 0.0, rise = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        tilt += triggerTilt (bank[k].data());
        br += takeBr[k];
        rise += takeDb[k] - takeDbE[k];
    }
    tilt /= n;
    br /= n;
    rise /= n;
    if (tilt > 0.12)
        return kick;
    if (tilt < -0.1 && br > 0.5)
        return hiHat;
    if (br < 0.4)
        return kick;
    if (br > 0.58)
        return hiHat;
    if (rise > 5.0)
        return snare;
    return click;
}

int PercussiveTrigger::getEffectiveKind() const noexcept
{
    return type == autoKind ? guessKind() : type;
}

PercussiveTrigger initTriggerDefaults()
{
    PercussiveTrigger t;
    t.name = {};
    return t;
}

void trimTakeAudio (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1 || n < 1)
        return;
    const float* x = buffer.getReadPointer (0);
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::abs (x[i]));

    const float startLevel = std::max (0.1f * peak, 0.001f);
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if (std::abs (x[i]) >= startLevel)
            first = i;
    const int start = first >= 481 ? first - 480 : 0;

    const float endLevel = std::max (0.02f * peak, 0.0005f);
    int last = -1;
    for (int i = n - 1; i >= start && last < 0; --i)
        if (std::abs (x[i]) >= endLevel)
            last = i;
    const int end = last < 0 ? n - 1 : std::min (last + 2400, n - 1);

    const int kept = end - start + 1;
    if (start > 0 || kept < n)
    {
        juce::AudioBuffer<float> trimmed (1, kept);
        trimmed.copyFrom (0, 0, buffer, 0, start, kept);
        buffer = std::move (trimmed);
    }
}

namespace
{
constexpr double kTakeRate = 22050.0;

float lerpAt (const float* x, int n, double pos) noexcept
{
    const int i0 = std::clamp (static_cast<int> (std::floor (pos)), 0, n - 1);
    const int i1 = std::min (i0 + 1, n - 1);
    const double frac = pos - std::floor (pos);
    return static_cast<float> (x[i0] + (x[i1] - x[i0]) * frac);
}

// The byte count before the "." of a memory-block text; -1 when it is not a plain number.
long long base64Prefix (const juce::String& text)
{
    const int dot = text.indexOfChar ('.');
    if (dot <= 0 || dot > 12)
        return -1;
    long long v = 0;
    for (int i = 0; i < dot; ++i)
    {
        const auto c = text[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}
} // namespace

juce::String encodeTakeAudio (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1 || n < 1 || sampleRate < 1.0)
        return {};
    const auto count = static_cast<int> (std::floor (static_cast<double> (n) * kTakeRate / sampleRate));
    if (count <= 0)
        return {};
    juce::MemoryBlock bytes (static_cast<size_t> (count) * 2);
    auto* out = static_cast<juce::uint8*> (bytes.getData());
    const float* x = buffer.getReadPointer (0);
    for (int i = 0; i < count; ++i)
    {
        const auto v = std::clamp (juce::roundToInt (lerpAt (x, n, i * sampleRate / kTakeRate) * 32767.0f), -32767, 32767);
        const auto u = static_cast<juce::uint16> (static_cast<juce::int16> (v));
        out[2 * i] = static_cast<juce::uint8> (u & 0xff);
        out[2 * i + 1] = static_cast<juce::uint8> (u >> 8);
    }
    return bytes.toBase64Encoding();
}

bool decodeTakeAudio (const juce::String& text, juce::AudioBuffer<float>& buffer, double sampleRate)
{
    clearTakeAudio (buffer);
    if (text.isEmpty() || sampleRate < 1.0)
        return false;
    const auto prefix = base64Prefix (text);
    if (prefix < 2 || prefix > static_cast<long long> (kMaxTakeAudioBytes))
        return false;
    // Six bits a character: a text too short for its byte count is cut off.
    if (static_cast<long long> (text.length() - text.indexOfChar ('.') - 1) * 6 < prefix * 8)
        return false;
    juce::MemoryBlock bytes;
    if (! bytes.fromBase64Encoding (text) || bytes.getSize() < 2)
        return false;
    const int values = static_cast<int> (bytes.getSize() / 2);
    const auto count = static_cast<int> (std::floor (static_cast<double> (values) * sampleRate / kTakeRate));
    if (count <= 0)
        return false;
    std::vector<float> v (static_cast<size_t> (values));
    const auto* in = static_cast<const juce::uint8*> (bytes.getData());
    for (int i = 0; i < values; ++i)
        v[static_cast<size_t> (i)] = static_cast<juce::int16> (in[2 * i] | (in[2 * i + 1] << 8)) / 32767.0f;
    buffer.setSize (1, count);
    auto* out = buffer.getWritePointer (0);
    for (int i = 0; i < count; ++i)
        out[i] = lerpAt (v.data(), values, i * kTakeRate / sampleRate);
    return true;
}

} // namespace tq
