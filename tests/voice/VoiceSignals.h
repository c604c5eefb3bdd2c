#pragma once

// Test signals for the voice analyser: made by sox or espeak-ng in a private folder and read
// back as mono floats, or built here (pulse trains through resonators), and runs of the
// analyser over them.

#include "voice/engine/VoiceAnalyser.h"

#include "support/TestSupport.h"
#include "support/ToolRun.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace tq::testvoice
{

using test::runTool;

inline std::vector<float> readRawFloats(const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData(data);
    std::vector<float> out(data.getSize() / sizeof(float));
    std::memcpy(out.data(), data.getData(), out.size() * sizeof(float));
    return out;
}

// sox "-n" synthesis at the rate: e.g. {"synth", "1", "sine", "220"}.
inline std::vector<float> soxSignal(const test::TempFolder& dir, double rate, const juce::StringArray& effect)
{
    const juce::File raw = dir.child("sox-" + juce::String(juce::Random::getSystemRandom().nextInt64()) + ".f32");
    juce::StringArray args { "sox", "-V1", "-n", "-r", juce::String(rate, 0), "-c", "1", "-b", "32",
                             "-e", "floating-point", "-t", "raw", raw.getFullPathName() };
    args.addArray(effect);
    runTool(args);
    return readRawFloats(raw);
}

// Any sound file converted by sox to mono floats at the rate.
inline std::vector<float> soxConvert(const test::TempFolder& dir, const juce::File& in, double rate)
{
    const juce::File raw = dir.child(in.getFileNameWithoutExtension() + ".f32");
    runTool({ "sox", "-V1", in.getFullPathName(), "-r", juce::String(rate, 0), "-c", "1", "-b", "32",
              "-e", "floating-point", "-t", "raw", raw.getFullPathName() });
    return readRawFloats(raw);
}

// The file resampled by sox to the rate, as a WAV beside it.
inline juce::File soxResampled(const test::TempFolder& dir, const juce::File& in, double rate)
{
    const juce::File out = dir.child(in.getFileNameWithoutExtension() + "-" + juce::String(rate, 0) + ".wav");
    runTool({ "sox", "-V1", in.getFullPathName(), "-r", juce::String(rate, 0), out.getFullPathName() });
    return out;
}

// espeak-ng speaking phonemes (e.g. "[[i::::]]") slowly at an espeak pitch 0..99 in a voice, as a WAV.
inline juce::File espeakWav(const test::TempFolder& dir, const juce::String& name, const juce::String& phonemes, int pitch,
                            const juce::String& voice = "en")
{
    const juce::File wav = dir.child(name + ".wav");
    runTool({ "espeak-ng", "-v", voice, "-w", wav.getFullPathName(), "-s", "60", "-p", juce::String(pitch), phonemes });
    return wav;
}

// A pulse train at f0, falling 6 dB an octave above 150 Hz as a voice's source does, through
// two-pole resonators at the formants (Hz, bandwidth Hz).
inline std::vector<float> resonatorVowel(double rate, double f0, const std::vector<std::pair<double, double>>& formants,
                                         double seconds, float level = 0.3f)
{
    const int n = static_cast<int>(seconds * rate);
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    double phase = 1.0;
    for (int i = 0; i < n; ++i)
    {
        phase += f0 / rate;
        if (phase >= 1.0)
        {
            phase -= 1.0;
            x[static_cast<size_t>(i)] = 1.0;
        }
    }
    const double pole = std::exp(-2.0 * juce::MathConstants<double>::pi * 150.0 / rate);
    double held = 0.0;
    for (auto& v : x)
        v = held = v + pole * held;
    for (const auto& [fc, bw] : formants)
    {
        const double r = std::exp(-juce::MathConstants<double>::pi * bw / rate);
        const double a1 = 2.0 * r * std::cos(2.0 * juce::MathConstants<double>::pi * fc / rate), a2 = -r * r;
        double y1 = 0.0, y2 = 0.0;
        for (auto& v : x)
        {
            const double y = (1.0 - r) * v + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double peak = 1e-12;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<float>(level * x[i] / peak);
    return out;
}

inline std::vector<PitchTracker::Frame> analyse(VoiceAnalyser& a, const std::vector<float>& s, double rate, int hop = 256)
{
    a.prepare(rate, hop);
    std::vector<PitchTracker::Frame> frames;
    a.pushSamples(s.data(), static_cast<int>(s.size()), frames);
    return frames;
}

// aubiopitch's yinfft pitches of a file: (time of the hop's start, MIDI note) per hop of 256,
// confidence above 0.8.
inline std::vector<std::pair<double, double>> aubioPitches(const juce::File& wav, bool& ok)
{
    const auto lines = juce::StringArray::fromLines(runTool({ "aubiopitch", "-i", wav.getFullPathName(), "-p", "yinfft", "-H", "256",
                                                             "-B", "2048", "-u", "midi", "-l", "0.8" }, &ok));
    std::vector<std::pair<double, double>> reference;
    for (const auto& line : lines)
    {
        const auto parts = juce::StringArray::fromTokens(line, " ", "");
        if (parts.size() >= 2 && parts[1].getDoubleValue() > 20.0)
            reference.push_back({ parts[0].getDoubleValue(), parts[1].getDoubleValue() });
    }
    return reference;
}

// Confident frames beside the nearest aubio pitch: octave errors counted, other differences
// (semitones) kept.
struct AubioComparison
{
    int compared = 0, octaveErrors = 0;
    std::vector<double> differences;

    // Frames of a signal beside aubiopitch on the file of it at the rate; false when aubio failed.
    bool addAgainst(const std::vector<PitchTracker::Frame>& frames, const juce::File& wavAtRate, double rate)
    {
        bool ok = false;
        const auto reference = aubioPitches(wavAtRate, ok);
        add(frames, reference, rate);
        return ok;
    }

    void add(const std::vector<PitchTracker::Frame>& frames, const std::vector<std::pair<double, double>>& reference, double rate)
    {
        for (const auto& f : frames)
        {
            if (f.pitch <= 0.0f || f.clarity < 0.8f)
                continue;
            // aubio stamps a hop by its start; compare with the reference nearest the window's centre.
            const double t = (static_cast<double>(f.samplePos) + 512.0) / rate;
            const auto near = std::min_element(reference.begin(), reference.end(), [t](const auto& x, const auto& y) {
                return std::abs(x.first - t) < std::abs(y.first - t);
            });
            if (near == reference.end() || std::abs(near->first - t) > 0.01)
                continue;
            const double d = f.pitch - near->second;
            ++compared;
            if (std::abs(std::abs(d) - 12.0) < 1.5)
                ++octaveErrors;
            else
                differences.push_back(std::abs(d));
        }
    }
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double hzToMidi(double hz)
{
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

}  // namespace tq::testvoice
