#pragma once

// Signals for the note-extraction tests: sox tones and glides read back as floats, tones with
// a chosen pitch curve built here, and runs of the native analysis and note builder.

#include "analysis/NativeYinAnalyser.h"
#include "analysis/NoteBuilder.h"

#include "voice/VoiceSignals.h"

#include <cmath>
#include <vector>

namespace tq::testextract
{

constexpr double kTwoPi = 6.283185307179586;

inline void append (std::vector<float>& to, const std::vector<float>& part)
{
    to.insert (to.end(), part.begin(), part.end());
}

inline std::vector<float> silence (double rate, double seconds)
{
    return std::vector<float> (static_cast<size_t> (std::lround (rate * seconds)), 0.0f);
}

// A sine whose pitch (MIDI, fractional) follows `pitchAt` (seconds -> pitch), phase continuous.
template <typename PitchAt>
std::vector<float> curveTone (double rate, double seconds, PitchAt pitchAt, float amplitude = 0.4f)
{
    std::vector<float> out (static_cast<size_t> (std::lround (rate * seconds)));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double hz = 440.0 * std::pow (2.0, (pitchAt (static_cast<double> (i) / rate) - 69.0) / 12.0);
        out[i] = amplitude * static_cast<float> (std::sin (phase));
        phase = std::fmod (phase + kTwoPi * hz / rate, kTwoPi);
    }
    return out;
}

inline std::vector<ExtractedNote> notesOf (const std::vector<float>& samples, double rate, NoteBuildParams params = {},
                                           double tempo = 60.0)
{
    NativeYinSettings settings;
    const auto ev = NativeYinAnalyser::analyse (samples.data(), static_cast<std::int64_t> (samples.size()), rate, settings, nullptr);
    return NoteBuilder::build (ev, params, tempo, 0.0, nullptr);
}

// Pitch of a note at a bend position (semitones above its note number).
inline double bendAt (const ExtractedNote& n, double position)
{
    if (n.bends.empty())
        return 0.0;
    for (size_t k = 1; k < n.bends.size(); ++k)
        if (position <= n.bends[k].position)
        {
            const auto& a = n.bends[k - 1];
            const auto& b = n.bends[k];
            const double w = b.position - a.position;
            const double f = w > 1e-12 ? (position - a.position) / w : 0.0;
            return (a.cents + (b.cents - a.cents) * f) / 100.0;
        }
    return n.bends.back().cents / 100.0;
}

} // namespace tq::testextract
