// A church organ's keys let go and played again at once: its release and the hall's ring fill
// the gap, and the new pipe speaks at the old one's level with no attack to show. Melodies drawn
// from fixed seeds (keys over the organ's range, velocities 40 to 127, gaps of 15 to 60 ms,
// tempi 70 to 160, levels of -30 to -1 dBFS) in either Debian SoundFont, written by python3-mido,
// rendered by fluidsynth at its defaults and read the way Scan Audio reads them, scanned by the
// native engine and the classic one at every FFT size and in "BLEND" (aubionotes printed beside);
// the reed organ and the accordion so. None of these seeds was used to tune a rule.

#include "analysis/OrganRestrikes.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;

using OrganNote = SeededNote;

struct OrganMelody
{
    std::vector<OrganNote> notes;
    double levelDb = -6.0;
};

// Most keys played twice (the first let go 15 to 60 ms before the second), the rest followed by
// another key; `held` gives each key once, held 0.8 to 2 s and let go 0.1 to 0.3 s before the next.
OrganMelody drawOrgan (unsigned seed, bool held, double seconds)
{
    std::mt19937 random (seed);
    const auto uniform = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); };
    const auto between = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (random); };
    OrganMelody m;
    const double beat = 60.0 / uniform (70.0, 160.0);
    m.levelDb = uniform (-30.0, -1.0);
    const auto step = [&] { return std::max (0.25, beat * 0.5 * between (1, 3)); };
    double on = 0.5;
    int last = -1;
    while (on < seconds - 1.5)
    {
        int key = between (48, 84);
        if (key == last)
            key = key < 84 ? key + 1 : key - 1;
        last = key;
        if (held)
        {
            const double length = uniform (0.8, 2.0);
            m.notes.push_back ({ key, on, length, between (40, 127) });
            on += length + uniform (0.1, 0.3);
            continue;
        }
        const double first = step();
        if (between (0, 9) < 6)
        {
            const double second = step(), gap = between (15, 60) / 1000.0;
            m.notes.push_back ({ key, on, first - gap, between (40, 127) });
            m.notes.push_back ({ key, on + first, second - 0.01, between (40, 127) });
            on += first + second;
        }
        else
        {
            m.notes.push_back ({ key, on, first - 0.01, between (40, 127) });
            on += first;
        }
    }
    return m;
}

Piece renderOrgan (const test::TempFolder& dir, const std::string& name, const char* font, const OrganMelody& m, int program = 19)
{
    double rate = 44100.0;
    auto samples = renderSeededNotes (dir, name, program, m.notes, font, &rate);
    if (samples.empty())
        return {};
    scaleToDb (samples, m.levelDb);
    return decodedPiece (dir, name, samples, rate, seededTruth (m.notes));
}

struct OrganCase
{
    const char* name;
    const char* soundFont;
    unsigned seed;
    std::vector<int> reached;  // pairs split at least, per scan of everyScan()
    int program = 19;
};

void PrintTo (const OrganCase& c, std::ostream* os) { *os << c.name; }

class ScanOrganRestrikes : public ::testing::TestWithParam<OrganCase>
{
};

// Three melodies of re-played keys: what each scan splits today is asserted (aubionotes, each
// scan's precision and recall and its notes read an octave or two under their keys printed beside).
TEST_P (ScanOrganRestrikes, KeysPlayedAgainAreTwoNotes)
{
    const auto& c = GetParam();
    test::TempFolder dir ("tq-scanorganrestrikes-");
    const auto scans = everyScan();
    ASSERT_EQ (c.reached.size(), scans.size());
    std::vector<RestruckCount> pairs (scans.size());
    std::vector<notematch::NoteScore> scores (scans.size());
    std::vector<std::string> under (scans.size());  // notes read an octave or two under their key
    RestruckCount aubio;
    for (unsigned take = 0; take < 3; ++take)
    {
        const auto piece = renderOrgan (dir, std::string (c.name) + std::to_string (take), c.soundFont, drawOrgan (c.seed + take, false, 8.0), c.program);
        ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
        const auto a = countRestruck (piece.notes, aubioNotes (piece.wav));
        aubio.pairs += a.pairs;
        aubio.split += a.split;
        const auto found = notesOfEachScan (piece, scans);
        for (size_t e = 0; e < scans.size(); ++e)
        {
            const auto got = countRestruck (piece.notes, found[e]);
            pairs[e].pairs += got.pairs;
            pairs[e].split += got.split;
            pairs[e].unsplit += got.unsplit.empty() ? "" : " take " + std::to_string (take) + ":" + got.unsplit;
            scores[e] += notematch::scoreNotes (piece.notes, found[e], 0.05);
            for (const auto& f : found[e])
                if (const auto* p = playedAt (piece.notes, f.onset);
                    p != nullptr && (std::abs (f.pitch + 12.0 - p->pitch) < 0.5 || std::abs (f.pitch + 24.0 - p->pitch) < 0.5))
                    under[e] += " " + std::to_string (f.onset).substr (0, 5) + "/" + std::to_string (static_cast<int> (f.pitch));
        }
    }
    std::cout << c.name << " aubionotes: pairs split " << aubio.split << " of " << aubio.pairs << "\n";
    for (size_t e = 0; e < scans.size(); ++e)
    {
        std::cout << c.name << " " << scans[e].name << ": pairs split " << pairs[e].split << " of " << pairs[e].pairs << " (not at"
                  << pairs[e].unsplit << "), " << scores[e].text() << (under[e].empty() ? "" : ", read an octave or two under at" + under[e]) << "\n";
        EXPECT_GE (pairs[e].split, c.reached[e]) << scans[e].name << ", not at" << pairs[e].unsplit;
    }
}

INSTANTIATE_TEST_SUITE_P (Fonts, ScanOrganRestrikes,
                          ::testing::Values (OrganCase { "fluidr3", kFluidGm, 61900, { 4, 2, 2, 2, 2, 2, 3 } },
                                             OrganCase { "timgm6mb", kTimGm, 62900, { 6, 5, 6, 5, 6, 6, 7 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The reed organ and the accordion so, on seeds of their own.
INSTANTIATE_TEST_SUITE_P (Reeds, ScanOrganRestrikes,
                          ::testing::Values (OrganCase { "reedorgan_fluidr3", kFluidGm, 64900, { 12, 6, 10, 10, 10, 10, 10 }, 20 },
                                             OrganCase { "reedorgan_timgm6mb", kTimGm, 65900, { 12, 10, 10, 10, 10, 11, 10 }, 20 },
                                             OrganCase { "accordion_fluidr3", kFluidGm, 66900, { 9, 7, 10, 9, 11, 11, 9 }, 21 },
                                             OrganCase { "accordion_timgm6mb", kTimGm, 67900, { 10, 8, 10, 11, 10, 10, 10 }, 21 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Keys held once each, loud ones (velocity 110 to 127) and soft ones (40 to 55) in turn, a rest
// of 0.1 to 0.3 s between, the render at -30 to -12 dBFS: a soft key's steady tone, with no
// attack of its own, is read by the native scan from near where it was played, on its key.
TEST (ScanOrganRestrikes, SoftKeysAmongLoudOnesAreRead)
{
    test::TempFolder dir ("tq-scanorgansoft-");
    struct Soft
    {
        const char* name;
        int program;
        const char* soundFont;
        int reached;  // soft keys read, of those played
    };
    int found = 0, played = 0, aubio = 0;
    std::string missed;
    for (const auto& c : { Soft { "church_timgm6mb", 19, kTimGm, 4 }, Soft { "reedorgan_fluidr3", 20, kFluidGm, 4 },
                           Soft { "reedorgan_timgm6mb", 20, kTimGm, 5 }, Soft { "accordion_fluidr3", 21, kFluidGm, 3 },
                           Soft { "accordion_timgm6mb", 21, kTimGm, 2 } })
    {
        std::mt19937 random (68900u + static_cast<unsigned> (c.program) + (c.soundFont == kTimGm ? 100u : 0u));
        const auto uniform = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); };
        OrganMelody m;
        m.levelDb = uniform (-30.0, -12.0);
        double on = 0.5;
        for (int k = 0; on < 8.0; ++k)
        {
            const double length = uniform (0.4, 0.9);
            const int velocity = k % 2 == 0 ? std::uniform_int_distribution<int> (110, 127) (random) : std::uniform_int_distribution<int> (40, 55) (random);
            m.notes.push_back ({ std::uniform_int_distribution<int> (48, 84) (random), on, length, velocity });
            on += length + uniform (0.1, 0.3);
        }
        const auto piece = renderOrgan (dir, c.name, c.soundFont, m, c.program);
        ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
        const auto got = asNotes (nativeNotes (piece));
        const auto byAubio = aubioNotes (piece.wav);
        const auto reads = [] (const std::vector<notematch::Note>& notes, const OrganNote& n) {
            return std::any_of (notes.begin(), notes.end(), [&] (const notematch::Note& f) {
                return std::abs (f.onset - n.onset) <= 0.05 && std::abs (f.pitch - n.key) < 0.5;
            });
        };
        int soft = 0, read = 0, readByAubio = 0;
        for (const auto& n : m.notes)
            if (n.velocity <= 55)
            {
                ++soft;
                read += reads (got, n) ? 1 : 0;
                readByAubio += reads (byAubio, n) ? 1 : 0;
                if (! reads (got, n))
                    missed += " " + std::string (c.name) + " " + std::to_string (n.onset).substr (0, 5) + "/" + std::to_string (n.key);
            }
        std::cout << c.name << " at " << m.levelDb << " dBFS: soft keys read " << read << " of " << soft << ", aubionotes " << readByAubio << "\n";
        EXPECT_GE (read, c.reached) << c.name;
        found += read;
        played += soft;
        aubio += readByAubio;
    }
    std::cout << "soft keys read " << found << " of " << played << " (aubionotes " << aubio << "), not at" << missed << "\n";
}

// A tone of eight partials at 220 Hz crossfaded over 100 ms at 1 s into the same tone shifted by
// `shift` of its period (its voice begun again), or beating with a second voice `beat` Hz above.
std::vector<float> harmonicTone (double shift, double beat)
{
    constexpr double rate = 44100.0, hz = 220.0, pi = 3.14159265358979323846;
    std::vector<float> out (static_cast<size_t> (2.0 * rate));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate, fade = std::clamp ((t - 1.0) / 0.1, 0.0, 1.0);
        double x = 0.0;
        for (int h = 1; h <= 8; ++h)
        {
            const double a = 0.3 / h, p = 0.7 * h * h;
            x += a * ((1.0 - fade) * std::sin (2 * pi * h * hz * t + p) + fade * std::sin (2 * pi * h * hz * (t + shift / hz) + p));
            if (beat > 0.0)
                x += 0.6 * a * std::sin (2 * pi * h * (hz + beat) * t + 2.0 * p);
        }
        out[i] = static_cast<float> (0.2 * x);
    }
    return out;
}

// The partials' course read on known tones: a voice begun again a third or a half period off
// breaks it where the crossfade lies; one begun in phase, a steady tone and two voices beating
// do not.
TEST (ScanOrganRestrikes, PartialsRestartWhereAVoiceBeginsAgain)
{
    struct Case
    {
        double shift, beat;
        bool restarts;
    };
    for (const auto& c : { Case { 1.0 / 3.0, 0.0, true }, Case { 0.5, 0.0, true }, Case { 0.0, 0.0, false }, Case { 0.0, 1.5, false },
                           Case { 0.0, 4.0, false } })
    {
        const auto x = harmonicTone (c.shift, c.beat);
        const auto found = phaseRestarts (x.data(), static_cast<std::int64_t> (x.size()), 44100.0, 220.0, 0.0, 2.0);
        SCOPED_TRACE ("shift " + std::to_string (c.shift) + ", beat " + std::to_string (c.beat));
        ASSERT_EQ (found.size(), c.restarts ? 1u : 0u);
        if (c.restarts)
        {
            EXPECT_NEAR (found.front(), 1.0, 0.06);
        }
    }
    // nothing read outside the input, or from none
    EXPECT_TRUE (phaseRestarts (nullptr, 0, 44100.0, 220.0, 0.0, 2.0).empty());
    const auto x = harmonicTone (0.5, 0.0);
    EXPECT_TRUE (phaseRestarts (x.data(), static_cast<std::int64_t> (x.size()), 44100.0, 220.0, 3.0, 5.0).empty());
    // a note read far past the input's end is read where the input lies
    EXPECT_EQ (phaseRestarts (x.data(), static_cast<std::int64_t> (x.size()), 44100.0, 220.0, 0.0, 1e6).size(), 1u);
    EXPECT_TRUE (phaseRestarts (x.data(), static_cast<std::int64_t> (x.size()), 44100.0, 0.0, 0.0, 2.0).empty());
}

// Keys held 0.8 to 2 s, each once, on the church organ, on leads whose voices beat and on a piano
// whose detuned strings beat as they ring, in either SoundFont: no moment of a held key reads as
// its partials restarting.
TEST (ScanOrganRestrikes, HeldKeysKeepTheirPartialsCourse)
{
    test::TempFolder dir ("tq-scanorganheld-");
    struct Held
    {
        const char* name;
        int program;
        const char* soundFont;
    };
    for (const auto& h : { Held { "organ_fluidr3", 19, kFluidGm }, Held { "organ_timgm6mb", 19, kTimGm }, Held { "squarelead", 80, kFluidGm },
                           Held { "sawlead_timgm6mb", 81, kTimGm }, Held { "voicelead", 85, kFluidGm }, Held { "honkytonk", 3, kFluidGm },
                           Held { "honkytonk_timgm6mb", 3, kTimGm } })
    {
        const auto m = drawOrgan (63900 + static_cast<unsigned> (h.program), true, 12.0);
        const auto piece = renderOrgan (dir, h.name, h.soundFont, m, h.program);
        ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
        std::string restarts;
        for (const auto& n : m.notes)
            for (const double t : phaseRestarts (piece.samples.data(), static_cast<std::int64_t> (piece.samples.size()), piece.rate,
                                                 440.0 * std::pow (2.0, (n.key - 69) / 12.0), n.onset, n.onset + n.length))
                restarts += " " + std::to_string (t).substr (0, 6);
        EXPECT_TRUE (restarts.empty()) << h.name << ": held keys read as played again at" << restarts;
    }
}

} // namespace
} // namespace tq
