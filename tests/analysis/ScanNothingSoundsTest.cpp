// Nothing is printed where nothing sounds: fluidsynth renders made the way a user makes them
// (python3-mido files, `fluidsynth -F` at its defaults: 44.1 kHz, gain 0.2, 16 bits) that sit at
// the render's floor for a second before the first note and ring out after the last.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <random>

namespace tq
{
namespace
{

using namespace testscan;

// Nothing is printed before the first note's attack, where the render sits at its floor (one
// step of 16 bits) for a second, or after the last note is let go, in its release: a piano and a
// clarinet melody, a polyphonic piano piece and a clarinet's last notes, in both engines at
// every FFT size and in "BLEND".
TEST (ScanNothingSounds, NothingIsPrintedBeforeTheFirstAttackOrAfterTheLastRelease)
{
    test::TempFolder dir ("tq-scannothing-");
    std::vector<PlayedNote> melody;
    const std::vector<int> keys { 67, 67, 72, 64, 64, 69, 62, 62, 67 };
    for (size_t k = 0; k < keys.size(); ++k)
        melody.push_back ({ keys[k], 1.0 + 0.4 * static_cast<double> (k), k + 1 < keys.size() && keys[k + 1] == keys[k] ? 0.36 : 0.4 });
    std::vector<PlayedNote> chords;
    const std::vector<std::pair<int, int>> bars { { 48, 64 }, { 53, 65 }, { 55, 67 }, { 48, 64 } };
    for (size_t i = 0; i < bars.size(); ++i)
    {
        const double at = 1.0 + 0.8 * static_cast<double> (i);
        chords.push_back ({ bars[i].first, at, 0.78 });
        chords.push_back ({ bars[i].second, at, 0.38 });
        chords.push_back ({ bars[i].second + 3, at + 0.4, 0.38 });
    }
    // (a clarinet's high last key, whose reverb beats 30 dB down in its tail)
    const std::vector<PlayedNote> ending { { 73, 1.0, 0.27 }, { 73, 1.3, 0.29 }, { 74, 1.6, 0.26 }, { 74, 1.9, 0.39 }, { 76, 2.3, 0.49 } };
    std::vector<Piece> pieces;
    pieces.push_back (fluidNotes (dir, "piano", 0, melody));
    pieces.push_back (fluidNotes (dir, "clarinet", 71, melody));
    pieces.push_back (fluidNotes (dir, "piano-chords", 0, chords));
    pieces.push_back (fluidNotes (dir, "clarinet-ending", 71, ending));
    for (const auto& p : pieces)
    {
        SCOPED_TRACE (p.name);
        ASSERT_GT (p.samples.size(), static_cast<size_t> (p.rate)) << "fluidsynth or python3-mido missing";
        double first = 1e9, last = 0.0;
        for (const auto& n : p.notes)
        {
            first = std::min (first, n.onset);
            last = std::max (last, n.onset + n.duration);
        }
        for (const int detail : { -1, kDetail512, kDetail1k, kDetail2k, kDetail4k, kDetail8k, kDetailBlend })
        {
            SCOPED_TRACE (detail < 0 ? std::string ("native") : "classic at detail " + std::to_string (detail));
            const auto notes = detail < 0 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, detail));
            for (const auto& f : notes)
            {
                EXPECT_GE (f.onset, first - 0.05) << "a note before the first attack\n  found " << notematch::notesText (notes);
                EXPECT_LT (f.onset, last) << "a note after the last release\n  found " << notematch::notesText (notes);
            }
        }
    }
}

// The truth's first onset and last note-off.
std::pair<double, double> soundingSpan (const Piece& p)
{
    double first = 1e9, last = 0.0;
    for (const auto& n : p.notes)
    {
        first = std::min (first, n.onset);
        last = std::max (last, n.onset + n.duration);
    }
    return { first, last };
}

// The piece followed by `tail` seconds of silence, all of it under seeded white noise `snrDb`
// under the music's level while it sounds.
Piece withNoise (const test::TempFolder& dir, Piece p, const std::string& name, double snrDb, double tail)
{
    p.samples.resize (p.samples.size() + static_cast<size_t> (tail * p.rate), 0.0f);
    double power = 0.0;
    size_t n = 0;
    for (const auto& note : p.notes)
        for (auto i = static_cast<size_t> (note.onset * p.rate); i < std::min (p.samples.size(), static_cast<size_t> ((note.onset + note.duration) * p.rate)); ++i)
        {
            power += static_cast<double> (p.samples[i]) * p.samples[i];
            ++n;
        }
    const double level = std::sqrt (power / static_cast<double> (std::max<size_t> (n, 1))) * std::pow (10.0, -snrDb / 20.0);
    std::mt19937 random (5);
    std::normal_distribution<double> white (0.0, 1.0);
    for (auto& x : p.samples)
        x += static_cast<float> (level * white (random));
    p.name = name;
    return finish (dir, std::move (p));
}

// Where a render starts at once (its first note 0.3 s in, the file silent before it), where it
// is played loud enough to clip, where it rings on after its last key is let go, and where noise
// 10 dB down goes on for seconds after the music: every note starts between the first attack and
// the last note-off, in both engines at every FFT size and in "BLEND".
TEST (ScanNothingSounds, NothingIsPrintedInTheLeadInTheReleaseOrTheNoiseAfter)
{
    test::TempFolder dir ("tq-scannothing-");
    const std::vector<int> keys { 67, 67, 72, 64, 64, 69, 62, 62, 67, 60 };
    std::vector<PlayedNote> melody;
    for (size_t k = 0; k < keys.size(); ++k)
        melody.push_back ({ keys[k], 0.3 + 0.3 * static_cast<double> (k), k + 1 < keys.size() && keys[k + 1] == keys[k] ? 0.27 : (k + 1 == keys.size() ? 0.6 : 0.3) });
    std::vector<Piece> pieces;
    pieces.push_back (fluidNotes (dir, "marimba", 12, melody));
    pieces.push_back (fluidNotes (dir, "trumpet-clipped", 56, melody, { 44100, 2.0, kFluidGm }));
    pieces.push_back (fluidNotes (dir, "piano-release", 0, melody));
    pieces.push_back (fluidNotes (dir, "violin", 40, melody));
    pieces.push_back (withNoise (dir, fluidNotes (dir, "sax", 65, melody), "sax-noise", 10.0, 4.0));
    for (const auto& p : pieces)
    {
        SCOPED_TRACE (p.name);
        ASSERT_GT (p.samples.size(), static_cast<size_t> (p.rate)) << "fluidsynth or python3-mido missing";
        const auto [first, last] = soundingSpan (p);
        for (const int detail : { -1, kDetail512, kDetail1k, kDetail2k, kDetail4k, kDetail8k, kDetailBlend })
        {
            SCOPED_TRACE (detail < 0 ? std::string ("native") : "classic at detail " + std::to_string (detail));
            const auto notes = detail < 0 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, detail));
            for (const auto& f : notes)
            {
                EXPECT_GE (f.onset, first - 0.05) << "a note before the first attack\n  found " << notematch::notesText (notes);
                EXPECT_LT (f.onset, last) << "a note after the last release\n  found " << notematch::notesText (notes);
            }
        }
    }
}

// A piano melody whose last key is held a second, rendered loud (fluidsynth at gain 1): as the
// held note dies away its strings beat, and its pitch is lost for 50 to 250 ms and found again
// with no attack. It is one note on that key, in both engines at every FFT size and in "BLEND"
// (before, the native scan printed a second note on it 0.4 and 0.7 s in, on both fonts).
TEST (ScanNothingSounds, AHeldLastKeyDyingAwayIsOneNote)
{
    test::TempFolder dir ("tq-scannothing-");
    const auto melody = [] (const std::vector<int>& keys) {
        std::vector<PlayedNote> notes;
        for (size_t k = 0; k < keys.size(); ++k)
            notes.push_back ({ keys[k], 0.3 + 0.2 * static_cast<double> (k), k + 1 < keys.size() ? 0.2 : 1.0 });
        return notes;
    };
    std::vector<Piece> pieces;
    pieces.push_back (fluidNotes (dir, "piano-held-79", 0, melody ({ 72, 76, 79, 84, 81, 79 }), { 44100, 1.0, kFluidGm }));
    pieces.push_back (fluidNotes (dir, "tim-piano-held-86", 0, melody ({ 84, 88, 86, 91, 89, 86 }), { 44100, 1.0, kTimGm }));
    for (const auto& p : pieces)
    {
        SCOPED_TRACE (p.name);
        ASSERT_GT (p.samples.size(), static_cast<size_t> (p.rate)) << "fluidsynth or python3-mido missing";
        const auto& held = p.notes.back();
        for (const int detail : { -1, kDetail512, kDetail1k, kDetail2k, kDetail4k, kDetail8k, kDetailBlend })
        {
            SCOPED_TRACE (detail < 0 ? std::string ("native") : "classic at detail " + std::to_string (detail));
            const auto notes = detail < 0 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, detail));
            for (const auto& f : notes)
                EXPECT_FALSE (std::abs (f.pitch - held.pitch) < 0.5 && f.onset > held.onset + 0.05)
                    << "a second note on the held key at " << f.onset << " s\n  found " << notematch::notesText (notes);
        }
    }
}

}  // namespace
}  // namespace tq
