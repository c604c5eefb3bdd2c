// The classic extractor on audio of known notes, analysed as the scan analyses it at the Scan
// Audio modal's defaults (FFT 512): legato leaps up and down in three registers, tones stepping
// with short gaps, and glides and a wide vibrato that stay one note each.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>

namespace tq
{
namespace
{

using namespace testscan;

// A harmonic tone (five harmonics at 1/h) whose pitch follows `pitches`, a new value every
// `step` seconds with the phase running on: legato, no gap between the notes.
std::vector<float> legatoTone (const std::vector<double>& pitches, double step)
{
    std::vector<float> out;
    double phase = 0.0;
    const auto n = static_cast<size_t> (std::lround (step * kRate * static_cast<double> (pitches.size())));
    const double length = static_cast<double> (n) / kRate;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / kRate;
        const auto k = std::min (pitches.size() - 1, static_cast<size_t> (t / step));
        phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * test::midiToHz (pitches[k]) / kRate,
                           2.0 * juce::MathConstants<double>::pi);
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (h * phase) / h;
        const double fade = std::min ({ 1.0, t / 0.005, (length - t) / 0.01 });
        out.push_back (static_cast<float> (0.2 * fade * v));
    }
    return out;
}

struct Leap
{
    double from, to;
};

// Each leap: 0.4 s on `from`, 0.4 s on `to`, then 0.3 s of silence.
Piece leaps (const test::TempFolder& dir, const std::string& name, const std::vector<Leap>& list)
{
    Piece p;
    p.name = name;
    p.kind = Kind::tone;
    appendSilence (p.samples, 0.2);
    for (const auto& l : list)
    {
        p.notes.push_back ({ now (p.samples), l.from, 0.4 });
        p.notes.push_back ({ now (p.samples) + 0.4, l.to, 0.4 });
        const auto part = legatoTone ({ l.from, l.to }, 0.4);
        p.samples.insert (p.samples.end(), part.begin(), part.end());
        appendSilence (p.samples, 0.3);
    }
    return finish (dir, std::move (p));
}

// The found note that best matches a played one (onset within 50 ms, nearest pitch), or null.
const SketchNote* foundFor (const std::vector<SketchNote>& found, const notematch::Note& played)
{
    const SketchNote* best = nullptr;
    for (const auto& n : found)
        if (std::abs (n.start - played.onset) <= 0.05)
            if (best == nullptr || std::abs (n.pitch - played.pitch) < std::abs (best->pitch - played.pitch))
                best = &n;
    return best;
}

void expectEveryNoteFound (const Piece& p, const std::vector<SketchNote>& found)
{
    std::cout << p.name << " classic:" << notematch::notesText (asNotes (found)) << std::endl;
    for (const auto& played : p.notes)
    {
        SCOPED_TRACE (testing::Message() << "played " << played.pitch << " at " << played.onset << " s");
        const auto* n = foundFor (found, played);
        ASSERT_NE (n, nullptr) << "no note starts within 50 ms";
        EXPECT_NEAR (n->pitch, played.pitch, 0.01);
        ASSERT_FALSE (n->points.empty());
        // the bend a MIDI export sends with the note-on
        EXPECT_LT (std::abs (n->points.front().y), 0.5);
    }
    const auto score = notematch::scoreNotes (p.notes, asNotes (found));
    EXPECT_EQ (score.found, score.played) << "extra notes";
}

TEST (ClassicTranscription, LegatoLeapsStartOnTimeAndOnTheirKey)
{
    test::TempFolder dir ("tq-classic-leaps-");
    std::vector<Leap> list;
    // (below about MIDI 55 the harmonics of a tone lie closer than FFT 512's bins can part)
    for (const double base : { 57.0, 64.0, 72.0 })
        for (const double by : { 2.0, 5.0, 7.0, 12.0 })
        {
            list.push_back ({ base, base + by });
            list.push_back ({ base + by, base });
        }
    const auto p = leaps (dir, "leaps", list);
    expectEveryNoteFound (p, classicNotes (p));
}

// A harmonic tone with a sine an octave below, 14 dB under the tone's fundamental (a hum, a
// reed's undertone), is the tone's note at the modal's 512 and 1K: the octave below sounds but
// its third harmonic does not (the window's leakage there, some 60 dB down, is no partial), so
// the tone's peak is no overtone of it.
TEST (ClassicTranscription, AToneWithASineAnOctaveUnderItKeepsItsNote)
{
    test::TempFolder dir ("tq-classic-under-");
    Piece p;
    p.name = "octave-under";
    p.kind = Kind::tone;
    appendSilence (p.samples, 0.2);
    for (const double pitch : { 62.0, 69.0, 76.0 })
    {
        p.notes.push_back ({ now (p.samples), pitch, 0.5 });
        const auto part = legatoTone ({ pitch }, 0.5);
        const double under = test::midiToHz (pitch - 12.0);
        for (size_t i = 0; i < part.size(); ++i)
            p.samples.push_back (part[i] + static_cast<float> (0.2 * 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * under
                                                                                       * static_cast<double> (i) / kRate)));
        appendSilence (p.samples, 0.3);
    }
    p = finish (dir, std::move (p));
    for (const int detail : { kDetail512, kDetail1k })
    {
        SCOPED_TRACE (testing::Message() << "FFT " << spectralDetailLabel (detail));
        expectEveryNoteFound (p, classicNotes (p, detail));
    }
}

// A tone from silence starts where its sound does: the frames whose window holds the onset read
// off the pitch (the window part over silence, the onset's click) and begin no line of their own.
TEST (ClassicTranscription, TonesFromSilenceStartWithTheirSound)
{
    test::TempFolder dir ("tq-classic-onsets-");
    // (a sawtooth's harmonics below MIDI 55 lie closer than FFT 512's bins can part)
    const std::vector<std::pair<const char*, std::vector<int>>> cases { { "sine", { 50, 52, 57, 62, 64, 69 } },
                                                                        { "square", { 50, 52, 57, 62, 64, 69 } },
                                                                        { "sawtooth", { 57, 62, 64, 69 } } };
    for (const auto& [wave, pitches] : cases)
    {
        const auto p = tones (dir, std::string ("from-silence-") + wave, wave, pitches);
        const auto found = classicNotes (p);
        std::cout << p.name << " classic:" << notematch::notesText (asNotes (found)) << std::endl;
        for (const auto& played : p.notes)
        {
            SCOPED_TRACE (testing::Message() << wave << " " << played.pitch << " at " << played.onset << " s");
            const auto* n = foundFor (found, played);
            ASSERT_NE (n, nullptr);
            EXPECT_EQ (n->pitch, static_cast<int> (played.pitch));
            // a frame is a 10.7 ms window stamped at its middle, 2.7 ms apart
            EXPECT_NEAR (n->start, played.onset, 0.004);
        }
    }
}

// Short tones between silences: one a little over the shortest note (60 ms) is a note whose
// length counts its attack, one well under it is none.
TEST (ClassicTranscription, ShortTonesOverTheShortestNoteAreNotes)
{
    test::TempFolder dir ("tq-classic-short-");
    for (const auto* wave : { "sine", "square" })
    {
        Piece p;
        p.name = std::string ("short-") + wave;
        appendSilence (p.samples, 0.2);
        std::vector<double> starts;
        for (const double length : { 0.04, 0.07, 0.1 })
        {
            starts.push_back (now (p.samples));
            const auto part = soxPart (dir, { "synth", juce::String (length), wave, juce::String (test::midiToHz (64), 4), "vol", "0.3",
                                              "fade", "0.005", juce::String (length), "0.01" });
            p.samples.insert (p.samples.end(), part.begin(), part.end());
            appendSilence (p.samples, 0.25);
        }
        const auto found = classicNotes (p);
        std::cout << p.name << " classic:" << notematch::notesText (asNotes (found)) << std::endl;
        const auto startsNear = [&] (double at) {
            return std::count_if (found.begin(), found.end(), [&] (const SketchNote& n) { return std::abs (n.start - at) < 0.02; });
        };
        EXPECT_EQ (startsNear (starts[0]), 0) << wave << " of 40 ms";
        EXPECT_EQ (startsNear (starts[1]), 1) << wave << " of 70 ms";
        EXPECT_EQ (startsNear (starts[2]), 1) << wave << " of 100 ms";
        EXPECT_EQ (found.size(), 2u);
        for (const auto& n : found)
            EXPECT_EQ (n.pitch, 64);
    }
}

TEST (ClassicTranscription, TonesSteppingWithShortGapsAreANoteEach)
{
    test::TempFolder dir ("tq-classic-steps-");
    const auto p = harmonicSteps (dir, "harmonic-steps", 4.0);
    expectEveryNoteFound (p, classicNotes (p));
}

// The same sox square at levels from -6 to -70 dBFS, one after another: the loudest note takes the
// highest velocity and one 24 dB softer the lowest, while a tone 60 dB or more under the loudest
// (a hum, a tail far under the music) is no note.
TEST (ClassicTranscription, VelocitiesFollowTheLevelAndTonesFarUnderTheLoudestAreNoNote)
{
    test::TempFolder dir ("tq-classic-levels-");
    struct Case
    {
        double dbfs;
        int velocity;  // 0: no note
    };
    const Case cases[] { { -6.0, 115 }, { -30.0, 60 }, { -66.0, 0 }, { -6.0, 115 }, { -76.0, 0 } };
    Piece p;
    p.name = "levels";
    appendSilence (p.samples, 0.2);
    std::vector<double> onsets;
    for (const auto& c : cases)
    {
        onsets.push_back (now (p.samples));
        const auto part = soxPart (dir, { "synth", "0.5", "square", juce::String (test::midiToHz (64.0), 4), "vol",
                                          juce::String (std::pow (10.0, c.dbfs / 20.0), 8), "fade", "0.005", "0.5", "0.01" });
        p.samples.insert (p.samples.end(), part.begin(), part.end());
        appendSilence (p.samples, 0.25);
    }
    const auto found = classicNotes (p);
    std::cout << "levels classic:" << notematch::notesText (asNotes (found)) << std::endl;
    for (size_t k = 0; k < std::size (cases); ++k)
    {
        SCOPED_TRACE (testing::Message() << cases[k].dbfs << " dBFS at " << onsets[k] << " s");
        const SketchNote* at = nullptr;
        for (const auto& n : found)
            if (n.start > onsets[k] - 0.05 && n.start < onsets[k] + 0.5)
                at = &n;
        if (cases[k].velocity == 0)
        {
            EXPECT_EQ (at, nullptr) << "a note at " << (at != nullptr ? at->start : 0.0) << " s";
            continue;
        }
        ASSERT_NE (at, nullptr);
        EXPECT_EQ (at->pitch, 64);
        EXPECT_EQ (at->velocity, cases[k].velocity);
    }
}

// A glide or a vibrato a semitone wide is one note whose curve moves, not a staircase.
TEST (ClassicTranscription, GlidesAndAWideVibratoStayOneNoteEach)
{
    test::TempFolder dir ("tq-classic-glides-");
    for (const auto& p : { glides (dir, "glides", "sine", { { 57, 64, 0.0, 0.0 }, { 60, 72, 0.2, 0.3 }, { 69, 62, 0.0, 0.0 } }),
                           glides (dir, "square-glide", "square", { { 64, 55, 0.2, 0.2 } }),
                           vibrato (dir, "vibrato", { { 62, 0.5 }, { 69, 0.4 } }) })
    {
        SCOPED_TRACE (p.name);
        const auto found = classicNotes (p);
        std::cout << p.name << " classic:" << notematch::notesText (asNotes (found)) << std::endl;
        ASSERT_EQ (found.size(), p.notes.size());
        for (size_t k = 0; k < found.size(); ++k)
        {
            EXPECT_NEAR (found[k].start, p.notes[k].onset, 0.05);
            EXPECT_GT (found[k].length, 0.8 * p.notes[k].duration);
            if (p.kind != Kind::glide)
                continue;
            // the curve runs from the glide's start to its target (within the first and last
            // frames' readings, whose windows reach into the silence)
            const auto& pts = found[k].points;
            ASSERT_GE (pts.size(), 2u);
            EXPECT_NEAR (found[k].pitch + pts.front().y, p.notes[k].pitch, 1.0);
            EXPECT_NEAR (found[k].pitch + pts.back().y, p.targets[k], 1.0);
        }
    }
}

} // namespace
} // namespace tq
