// The native extractor on audio of known notes, run as File > Scan Audio runs it with the
// modal's defaults: attacks that swell unevenly, from silence and out of the tail of the note
// before; legato leaps that the pitch leans into before it leaps; legato steps whose tones
// crossfade slowly; a legato oboe whose change reads two octaves down for a moment.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;

struct Swell
{
    double pitch;      // MIDI
    double start;      // seconds
    double attack;     // seconds to full level
    double length;     // seconds of sound, release included
    double release;    // seconds of the exponential fade at the end
    double again = 0.0;  // seconds after the start where the bow swells again, over 80 ms (held at a quarter before)
};

// Harmonic tones (five harmonics at 1/h), each swelling over its attack with a 40 Hz tremor of
// a third of its level (a bowed or blown attack is no smooth ramp), some swelling once more
// just after they speak, mixed into one signal.
std::vector<float> swellingTones (const std::vector<Swell>& tones, double seconds)
{
    std::vector<float> out (static_cast<size_t> (seconds * kRate), 0.0f);
    for (const auto& s : tones)
    {
        double phase = 0.0;
        const double hz = test::midiToHz (s.pitch);
        for (size_t i = static_cast<size_t> (s.start * kRate); i < out.size(); ++i)
        {
            const double t = static_cast<double> (i) / kRate - s.start;
            if (t >= s.length)
                break;
            phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * hz / kRate, 2.0 * juce::MathConstants<double>::pi);
            double v = 0.0;
            for (int h = 1; h <= 5; ++h)
                v += std::sin (h * phase) / h;
            double level = t < s.attack ? (t / s.attack) * (1.0 - 0.33 * (0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 40.0 * t)))
                                        : 1.0;
            if (s.again > 0.0)
                level *= 0.25 + 0.75 * std::pow (std::clamp ((t - s.again) / 0.08, 0.0, 1.0), 3.0);
            const double fadeFrom = s.length - s.release;
            if (t > fadeFrom)
                level *= std::exp (-5.0 * (t - fadeFrom) / s.release);
            out[i] += static_cast<float> (0.15 * level * v);
        }
    }
    return out;
}

TEST (NativeTranscription, SwellingAttacksStartWithTheirSound)
{
    struct Case
    {
        const char* name;
        std::vector<Swell> tones;
    };
    const std::vector<Case> cases {
        { "from silence", { { 57.0, 0.3, 0.09, 0.5, 0.02 } } },
        { "low, from silence", { { 43.0, 0.3, 0.12, 0.6, 0.02 } } },
        { "out of a tail", { { 60.0, 0.2, 0.02, 0.55, 0.2 }, { 57.0, 0.6, 0.09, 0.5, 0.02 } } },
        // a low note out of the tail a step away, whose bow swells again tens of ms after it speaks
        { "swelling again, a step up from 45", { { 45.0, 0.2, 0.02, 0.55, 0.2 }, { 47.0, 0.6, 0.015, 0.5, 0.02, 0.03 } } },
        { "swelling again, a step down from 45", { { 45.0, 0.2, 0.02, 0.55, 0.2 }, { 43.0, 0.6, 0.015, 0.5, 0.02, 0.025 } } },
        { "swelling again, a step down from 47", { { 47.0, 0.2, 0.02, 0.55, 0.2 }, { 45.0, 0.6, 0.015, 0.5, 0.02, 0.02 } } },
        // the same, its second swell steep enough to read as an attack of its own
        { "swelling again, a step up from 50", { { 50.0, 0.2, 0.02, 0.55, 0.2 }, { 52.0, 0.6, 0.015, 0.5, 0.02, 0.04 } } },
        { "swelling again, a step down from 55", { { 55.0, 0.2, 0.02, 0.55, 0.2 }, { 53.0, 0.6, 0.015, 0.5, 0.02, 0.03 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Piece p;
        p.samples = swellingTones (c.tones, c.tones.back().start + c.tones.back().length + 0.3);
        const auto found = nativeNotes (p);
        std::cout << c.name << ":";
        for (const auto& n : found)
            std::cout << " [" << n.startBeat << " s, " << n.pitch << "]";
        std::cout << std::endl;
        EXPECT_EQ (found.size(), c.tones.size());
        for (const auto& s : c.tones)
        {
            const auto hit = std::find_if (found.begin(), found.end(), [&] (const ExtractedNote& n) {
                return n.pitch == static_cast<int> (s.pitch) && std::abs (n.startBeat - s.start) < 0.2;
            });
            ASSERT_NE (hit, found.end()) << s.pitch;
            EXPECT_NEAR (hit->startBeat, s.start, 0.02) << s.pitch;
        }
    }
}

// A harmonic tone held at `from`, leaning by `lean` semitones over the `leanFor` seconds before
// `at`, where it leaps to `to` and holds (legato: the phase runs on).
std::vector<float> leaningLeap (double from, double lean, double leanFor, double at, double to, double seconds)
{
    std::vector<float> out;
    double phase = 0.0;
    const auto n = static_cast<size_t> (seconds * kRate);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / kRate;
        const double pitch = t >= at ? to : from + lean * std::clamp ((t - (at - leanFor)) / leanFor, 0.0, 1.0);
        phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * test::midiToHz (pitch) / kRate,
                           2.0 * juce::MathConstants<double>::pi);
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (h * phase) / h;
        const double fade = std::min ({ 1.0, t / 0.005, (seconds - t) / 0.01 });
        out.push_back (static_cast<float> (0.2 * fade * v));
    }
    return out;
}

TEST (NativeTranscription, LegatoLeapsTheTrackLeansIntoAreNotesOfTheirOwn)
{
    struct Case
    {
        double from, lean, to;
    };
    const std::vector<Case> cases { { 69.0, 0.6, 71.0 }, { 57.0, -0.7, 54.0 }, { 76.0, 0.7, 79.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " to " + std::to_string (c.to));
        Piece p;
        p.samples = leaningLeap (c.from, c.lean, 0.06, 0.5, c.to, 0.9);
        const auto found = nativeNotes (p);
        for (const auto& n : found)
            std::cout << " [" << n.startBeat << " s, " << n.pitch << "]";
        std::cout << std::endl;
        ASSERT_EQ (found.size(), 2u);
        EXPECT_EQ (found[0].pitch, static_cast<int> (c.from));
        EXPECT_EQ (found[1].pitch, static_cast<int> (c.to));
        EXPECT_NEAR (found[1].startBeat, 0.5, 0.05);
    }
}

// Two held harmonic tones, the second fading in over `fade` seconds from `at` while the first
// fades out (a bowed or blown legato change).
std::vector<float> crossfade (double from, double to, double at, double fade, double seconds)
{
    std::vector<float> out;
    double p0 = 0.0, p1 = 0.0;
    const auto n = static_cast<size_t> (seconds * kRate);
    const auto tone = [] (double phase) {
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (h * phase) / h;
        return v;
    };
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / kRate, twoPi = 2.0 * juce::MathConstants<double>::pi;
        p0 = std::fmod (p0 + twoPi * test::midiToHz (from) / kRate, twoPi);
        p1 = std::fmod (p1 + twoPi * test::midiToHz (to) / kRate, twoPi);
        const double x = std::clamp ((t - at) / fade, 0.0, 1.0);
        const double edge = std::min ({ 1.0, t / 0.005, (seconds - t) / 0.01 });
        out.push_back (static_cast<float> (0.2 * edge * ((1.0 - x) * tone (p0) + x * tone (p1))));
    }
    return out;
}

TEST (NativeTranscription, LegatoStepsWhoseTonesCrossfadeSlowlyAreNotesOfTheirOwn)
{
    struct Case
    {
        double from, to, fade;
    };
    // the track moves from one held pitch to the next at glide speed
    const std::vector<Case> cases { { 77.0, 76.0, 0.2 }, { 59.0, 60.0, 0.12 }, { 48.0, 49.0, 0.16 }, { 52.0, 53.0, 0.25 },
                                    { 64.0, 62.0, 0.2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " to " + std::to_string (c.to));
        Piece p;
        p.samples = crossfade (c.from, c.to, 0.5, c.fade, 1.0);
        const auto found = nativeNotes (p);
        for (const auto& n : found)
            std::cout << " [" << n.startBeat << " s, " << n.pitch << "]";
        std::cout << std::endl;
        EXPECT_EQ (found.size(), 2u);
        if (found.size() != 2u)
            continue;
        EXPECT_EQ (found[0].pitch, static_cast<int> (c.from));
        EXPECT_EQ (found[1].pitch, static_cast<int> (c.to));
        // it starts in the first half of the crossfade, before the new tone outsounds the old
        EXPECT_GE (found[1].startBeat, 0.48);
        EXPECT_LE (found[1].startBeat, 0.5 + c.fade / 2.0);
    }

    // a held pitch that moves on its own key stays its note
    Piece p;
    p.samples = crossfade (53.7, 54.3, 0.5, 0.12, 1.0);
    const auto found = nativeNotes (p);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].pitch, 54);
}

TEST (NativeTranscription, LegatoChangesKeepTheNumberOfTheConfirmedPitch)
{
    test::TempFolder d ("tq-native-");
    const auto four = fluidMelody (d, "oboe-four", 68, { 65, 64, 62, 60 }, 0.28, 1.0);
    ASSERT_GT (four.samples.size(), static_cast<size_t> (kRate)) << "fluidsynth or python3-mido missing";
    const auto found = asNotes (nativeNotes (four));
    std::cout << notematch::notesText (found) << std::endl;
    const auto score = notematch::scoreNotes (four.notes, found);
    EXPECT_EQ (score.matched, 4) << score.text();
    EXPECT_EQ (score.found, 4) << score.text();

    // a longer line, whose last change reads two octaves down at first
    const auto line = fluidMelody (d, "oboe-line", 68, { 64, 67, 69, 71, 74, 72, 69, 67, 65, 64, 62, 60 }, 0.28, 1.0);
    for (const auto& n : asNotes (nativeNotes (line)))
        EXPECT_TRUE (std::any_of (line.notes.begin(), line.notes.end(), [&] (const notematch::Note& t) { return t.pitch == n.pitch; }))
            << n.pitch << " at " << n.onset;
}

} // namespace
} // namespace tq
