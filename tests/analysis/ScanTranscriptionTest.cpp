// Both scan extractors on monophonic audio of known notes (sox squares, sines, glides and
// vibrato, fluidsynth melodies legato and detached in three instruments, espeak-ng vowels),
// scored as notes: a note matches when its onset lies within 50 ms and its pitch within half a
// semitone. aubionotes' score on the same files is printed beside ours.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::NoteScore;
using notematch::scoreNotes;

const std::vector<int> kMelody { 60, 62, 67, 64, 72, 69, 65, 67, 60, 71, 62, 74, 70, 65 };

std::vector<int> shifted (int by)
{
    auto out = kMelody;
    for (auto& p : out)
        p += by;
    return out;
}

class ScanTranscription : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new test::TempFolder ("tq-scantranscribe-");
        auto& d = *dir;
        pieces = new std::vector<Piece>();
        auto& v = *pieces;
        v.push_back (tones (d, "squares", "square", { 40, 52, 64, 76 }));
        v.push_back (tones (d, "sines", "sine", { 45, 57, 69, 81 }));
        v.push_back (glides (d, "glides", "sine", { { 57, 64, 0.0, 0.0 }, { 69, 62, 0.0, 0.0 }, { 50, 52, 0.0, 0.0 },
                                                    { 60, 72, 0.2, 0.3 } }));
        v.push_back (glides (d, "square-glides", "square", { { 52, 59, 0.0, 0.0 }, { 64, 55, 0.2, 0.2 } }));
        v.push_back (vibrato (d, "vibrato", { { 69, 0.4 }, { 62, 0.5 } }));
        v.push_back (harmonicSteps (d, "harmonic-steps", 4.0));
        for (const auto& [name, program, by] : { std::tuple { "flute", 73, 12 }, std::tuple { "clarinet", 71, 0 },
                                                 std::tuple { "bassoon", 70, -12 } })
        {
            v.push_back (fluidMelody (d, std::string (name) + "-legato", program, shifted (by), 0.3, 1.0));
            v.push_back (fluidMelody (d, std::string (name) + "-detached", program, shifted (by), 0.3, 0.6));
        }
        v.push_back (vowels (d, "vowels", { "[[a::::]]", "[[i::::]]", "[[u::::]]", "[[E::::]]", "[[o::::]]" }, 50, "en+f2"));
    }

    static void TearDownTestSuite()
    {
        delete pieces;
        delete dir;
        pieces = nullptr;
        dir = nullptr;
    }

    static const Piece& piece (const std::string& name)
    {
        for (const auto& p : *pieces)
            if (p.name == name)
                return p;
        static const Piece none;
        ADD_FAILURE() << "no piece " << name;
        return none;
    }

    static std::vector<ExtractedNote>& native (const Piece& p)
    {
        auto& slot = nativeCache()[p.name];
        if (! slot.first)
            slot = { true, nativeNotes (p) };
        return slot.second;
    }

    static std::vector<SketchNote>& classic (const Piece& p)
    {
        auto& slot = classicCache()[p.name];
        if (! slot.first)
            slot = { true, classicNotes (p) };
        return slot.second;
    }

    static std::map<std::string, std::pair<bool, std::vector<ExtractedNote>>>& nativeCache()
    {
        static std::map<std::string, std::pair<bool, std::vector<ExtractedNote>>> m;
        return m;
    }
    static std::map<std::string, std::pair<bool, std::vector<SketchNote>>>& classicCache()
    {
        static std::map<std::string, std::pair<bool, std::vector<SketchNote>>> m;
        return m;
    }

    static test::TempFolder* dir;
    static std::vector<Piece>* pieces;
};

test::TempFolder* ScanTranscription::dir = nullptr;
std::vector<Piece>* ScanTranscription::pieces = nullptr;

TEST_F (ScanTranscription, MaterialIsMade)
{
    for (const auto& p : *pieces)
    {
        SCOPED_TRACE (p.name);
        EXPECT_GT (p.samples.size(), static_cast<size_t> (kRate)) << "sox, fluidsynth, python3-mido or espeak-ng missing";
        EXPECT_FALSE (p.notes.empty());
        for (const auto& n : p.notes)
            EXPECT_GT (n.pitch, 20.0) << "no truth pitch";
    }
}

// A classic note a few semitones off its fundamental is a harmonic taken for the note.
TEST_F (ScanTranscription, ClassicNotesOfSquaresAndVowelsSitOnTheirFundamental)
{
    for (const auto* name : { "squares", "square-glides", "vowels" })
    {
        SCOPED_TRACE (name);
        const auto& p = piece (name);
        const auto notes = classic (p);
        EXPECT_FALSE (notes.empty());
        for (const auto& n : notes)
        {
            const auto* truth = playedAt (p.notes, n.start);
            if (truth == nullptr)
                continue;
            const double lowest = p.kind == Kind::glide ? std::min (truth->pitch, p.targets[static_cast<size_t> (truth - p.notes.data())])
                                                        : truth->pitch;
            const double highest = p.kind == Kind::glide ? std::max (truth->pitch, p.targets[static_cast<size_t> (truth - p.notes.data())])
                                                         : truth->pitch;
            EXPECT_GE (n.pitch, lowest - 3.0) << "at " << n.start << " s";
            EXPECT_LE (n.pitch, highest + 3.0) << "at " << n.start << " s";
        }
    }
}

// The MIDI export writes a note's first curve point as the bend at its note-on.
TEST_F (ScanTranscription, ClassicNotesOfSteadyTonesStartOnTheirKey)
{
    for (const auto* name : { "sines", "squares", "clarinet-detached", "flute-legato" })
    {
        SCOPED_TRACE (name);
        const auto& p = piece (name);
        int steady = 0;
        for (const auto& n : classic (p))
        {
            const auto* truth = playedAt (p.notes, n.start);
            if (truth == nullptr || std::abs (n.pitch - truth->pitch) > 0.5 || n.points.empty())
                continue;
            ++steady;
            EXPECT_LT (std::abs (n.points.front().y), 0.5) << "note " << n.pitch << " at " << n.start << " s";
        }
        EXPECT_GT (steady, 0);
    }
}

TEST_F (ScanTranscription, NativeGlidesAreOneNoteEachEndingOnTheirTarget)
{
    for (const auto* name : { "glides", "square-glides" })
    {
        SCOPED_TRACE (name);
        const auto& p = piece (name);
        const auto& notes = native (p);
        std::cout << name << " native:" << notematch::notesText (asNotes (notes)) << std::endl;
        for (size_t k = 0; k < p.notes.size(); ++k)
        {
            const auto& g = p.notes[k];
            std::vector<const ExtractedNote*> inside;
            for (const auto& n : notes)
                if (n.startBeat < g.onset + g.duration && n.startBeat + n.lengthBeats > g.onset)
                    inside.push_back (&n);
            ASSERT_EQ (inside.size(), 1u) << "glide " << g.pitch << " -> " << p.targets[k];
            const auto& n = *inside.front();
            EXPECT_NEAR (n.startBeat, g.onset, 0.05);
            EXPECT_NEAR (n.pitch, g.pitch, 0.5);
            ASSERT_FALSE (n.bends.empty());
            EXPECT_NEAR (n.pitch + n.bends.back().cents / 100.0, p.targets[k], 0.15) << "the curve ends on the target";
            // the curve glides: halfway through the glide it is halfway there
            const double glideStart = g.onset + (g.duration - 1.0 > 0.0 ? 0.2 : 0.0);
            const double mid = (glideStart + 0.5 - n.startBeat) / n.lengthBeats;
            double at = n.bends.front().cents;
            for (size_t b = 1; b < n.bends.size(); ++b)
                if (mid <= n.bends[b].position)
                {
                    const auto& l = n.bends[b - 1];
                    const auto& r = n.bends[b];
                    at = l.cents + (r.cents - l.cents) * (mid - l.position) / std::max (r.position - l.position, 1e-9);
                    break;
                }
            EXPECT_NEAR (n.pitch + at / 100.0, 0.5 * (g.pitch + p.targets[k]), 0.5);
        }
    }
}

TEST_F (ScanTranscription, NotesOverAllTheMaterial)
{
    NoteScore nativeAll, classicAll, aubioAll;
    for (const auto& p : *pieces)
    {
        const auto n = scoreNotes (p.notes, asNotes (native (p)));
        const auto c = scoreNotes (p.notes, asNotes (classic (p)));
        const auto a = scoreNotes (p.notes, aubioNotes (p.wav));
        std::cout << p.name << "\n  native     " << n.text() << "\n  classic    " << c.text() << "\n  aubionotes " << a.text()
                  << std::endl;
        if (n.f1() < 1.0)
            std::cout << "  played " << notematch::notesText (p.notes) << "\n  native " << notematch::notesText (asNotes (native (p)))
                      << std::endl;
        if (c.f1() < 1.0)
            std::cout << "  classic " << notematch::notesText (asNotes (classic (p))) << std::endl;
        nativeAll += n;
        classicAll += c;
        aubioAll += a;
    }
    std::cout << "all\n  native     " << nativeAll.text() << "\n  classic    " << classicAll.text() << "\n  aubionotes "
              << aubioAll.text() << std::endl;
    // Floors of what both engines reach now: the native engine still reads some low bassoon
    // notes an octave up (their fundamental 22 dB under the second partial, which the ear still
    // hears as the note). The classic grid at FFT 512 cannot part the harmonics of the bassoon
    // or of the lowest square (a window of 10.7 ms holds one or two of their periods), and the
    // flute's legato notes speak up to 0.15 s after their note-on.
    EXPECT_GE (nativeAll.precision(), 0.93);
    EXPECT_GE (nativeAll.recall(), 0.94);
    EXPECT_GE (classicAll.precision(), 0.88);
    EXPECT_GE (classicAll.recall(), 0.76);
}

// Onsets of the matched native notes: late by at most a few milliseconds in the median.
TEST_F (ScanTranscription, NativeOnsetsAreOnTime)
{
    std::vector<double> late;
    for (const auto& p : *pieces)
    {
        if (p.kind == Kind::vowel)
            continue;  // their truth onset is an energy threshold
        for (const auto& n : native (p))
            for (const auto& t : p.notes)
                if (std::abs (n.startBeat - t.onset) <= 0.05 && std::abs (n.pitch - t.pitch) < 0.5)
                    late.push_back (n.startBeat - t.onset);
    }
    ASSERT_FALSE (late.empty());
    const double median = test::medianOf (late);
    std::cout << "native onsets: median " << median * 1000.0 << " ms late over " << late.size() << " notes" << std::endl;
    EXPECT_LT (std::abs (median), 0.010);
}

} // namespace
} // namespace tq
