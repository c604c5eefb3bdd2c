#pragma once

// Audio files for the scan tests, made on the spot: sox synthesis into any format sox writes,
// files of chosen samples written here, MP3s encoded by lame, and aubiopitch's reading of a file.

#include "support/TestSupport.h"
#include "support/ToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq::test
{

// sox "-n" synthesis into `file` (format from its extension, with `format` options such as
// {"-b", "24"}); `effect` e.g. {"synth", "1", "sine", "440"}.
inline bool soxSynth (const juce::File& file, double rate, int channels, const juce::StringArray& format,
                      const juce::StringArray& effect)
{
    juce::StringArray args { "sox", "-V1", "-n", "-r", juce::String (rate, 0), "-c", juce::String (channels) };
    args.addArray (format);
    args.add (file.getFullPathName());
    args.addArray (effect);
    bool ok = false;
    runTool (args, &ok);
    return ok && file.existsAsFile();
}

// A 16-bit WAV of the given channels.
inline bool writeScanWav (const juce::File& file, double rate, const std::vector<std::vector<float>>& channels, int bits = 16)
{
    file.deleteFile();
    const int n = channels.empty() ? 0 : static_cast<int> (channels[0].size());
    juce::AudioBuffer<float> buffer (static_cast<int> (channels.size()), n);
    for (size_t c = 0; c < channels.size(); ++c)
        std::copy (channels[c].begin(), channels[c].end(), buffer.getWritePointer (static_cast<int> (c)));
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels.size()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, n);
}

// lame's constant-bit-rate MP3 of a WAV.
inline bool lameEncode (const juce::File& wav, const juce::File& mp3)
{
    bool ok = false;
    runTool ({ "lame", "--quiet", "-b", "192", "--cbr", wav.getFullPathName(), mp3.getFullPathName() }, &ok);
    return ok && mp3.existsAsFile();
}

// Pitches (MIDI) that aubiopitch's yinfft reads in a file, frames without pitch left out.
inline std::vector<double> aubioPitches (const juce::File& file)
{
    std::vector<double> out;
    const auto text = runTool ({ "aubiopitch", "-i", file.getFullPathName(), "-u", "midi", "-p", "yinfft" });
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto fields = juce::StringArray::fromTokens (line, " \t", "");
        if (fields.size() >= 2 && fields[1].getDoubleValue() > 20.0)
            out.push_back (fields[1].getDoubleValue());
    }
    return out;
}

inline double medianOf (std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::nth_element (v.begin(), v.begin() + static_cast<std::ptrdiff_t> (v.size() / 2), v.end());
    return v[v.size() / 2];
}

inline std::vector<float> sineSamples (double hz, double rate, int n, float amplitude = 0.5f)
{
    std::vector<float> out (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * 3.141592653589793 * hz * i / rate));
    return out;
}

inline double midiToHz (double pitch) { return 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0); }

} // namespace tq::test
