// A pipe organ whose stop an octave under its keys sounds as loud as the keys' own (TimGM6mb's
// church organ) was read an octave under every key by both scans: a period read over all the
// partials takes the stop's. The key's own partials tell it: the partials of the key an octave
// up sound, the odd partials 3, 5 and 7 of the low reading do not. Tones made on the spot for the
// reading itself, and the organ rendered by fluidsynth in both Debian SoundFonts (FluidR3's has
// no such stop) scanned by every engine, the notes on their keys.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"
#include "analysis/SubOctaveStops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>

namespace tq
{
namespace
{

using namespace testscan;

constexpr double kRate = 44100.0;

// One second of a tone: partial h of `hz` at amplitude `amplitudes[h - 1]`, random phases from a
// fixed seed, dying away by `decayDb` over the second, a little noise under it.
std::vector<float> toneOf (double hz, const std::vector<double>& amplitudes, unsigned seed, double decayDb)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> phase (0.0, 6.283185307179586);
    std::normal_distribution<double> noise (0.0, 1e-4);
    std::vector<double> phases;
    for (size_t h = 0; h < amplitudes.size(); ++h)
        phases.push_back (phase (random));
    std::vector<float> out (static_cast<size_t> (kRate));
    for (size_t i = 0; i < out.size(); ++i)
    {
        double v = 0.0;
        for (size_t h = 0; h < amplitudes.size(); ++h)
            v += 0.05 * amplitudes[h] * std::sin (6.283185307179586 * hz * static_cast<double> (h + 1) * static_cast<double> (i) / kRate + phases[h]);
        out[i] = static_cast<float> (v * std::pow (10.0, -decayDb * static_cast<double> (i) / kRate / 20.0) + noise (random));
    }
    return out;
}

TEST (SubOctaveStops, TheKeysOwnPartialsTellItFromAStopAnOctaveUnder)
{
    // (the reading, the tone's partials from the reading's key down, what the reading gives)
    struct Case
    {
        const char* what;
        int key;
        std::vector<double> amplitudes;
        bool octaveOver;
        int under = 0;  // how far the tone's first partial lies under the reading
        double decayDb = 0.0;
    };
    const std::vector<Case> cases {
        // a key with a stop an octave under it as loud: the odd partials of the low reading are the stop's, weak
        { "a key over a stop an octave under it", 44, { 1.0, 1.0, 0.03, 0.5, 0.02, 0.33, 0.01, 0.25 }, true },
        { "a key over a stop an octave under it, high", 61, { 0.8, 1.0, 0.04, 0.4, 0.02, 0.2 }, true },
        // no stop under the key: the key alone read an octave under it, a key under its octave stops
        { "a key read an octave under it", 50, { 0.0, 1.0, 0.0, 0.5, 0.0, 0.33, 0.0, 0.25 }, false },
        { "a struck key's partials so, dying away", 44, { 1.0, 1.0, 0.03, 0.5, 0.02, 0.33, 0.01, 0.25 }, false, 0, 20.0 },
        { "a key under octave stops louder than it", 56, { 0.3, 1.0, 0.02, 0.8, 0.01, 0.02, 0.01, 0.5 }, false },
        // read on the key's octave, over the key and its stop an octave under: "a tone" at key - 12 sounds
        { "the key's octave over the key and its stop", 68, { 1.0, 1.0, 0.03, 0.5, 0.02, 0.33, 0.01, 0.25, 0.01, 0.2, 0.01, 0.15 }, false, 24 },
        { "a bright tone on its key", 50, { 1.0, 0.5, 0.33, 0.25, 0.2, 0.17, 0.14, 0.12 }, false },
        { "a clarinet's odd partials", 50, { 1.0, 0.05, 0.6, 0.04, 0.4, 0.03, 0.25, 0.02 }, false },
        { "a flute's strong fundamental", 62, { 1.0, 0.3, 0.1, 0.04, 0.02, 0.01 }, false },
        { "a flute's fundamental over its even partials", 62, { 1.0, 0.45, 0.1, 0.4, 0.05, 0.16, 0.06, 0.04 }, false },
        { "a vowel's formant on its second partial", 54, { 0.6, 1.0, 0.1, 0.3, 0.08, 0.1, 0.05, 0.05 }, false },
        { "a tone whose octave outsounds its fundamental", 45, { 0.3, 1.0, 0.5, 0.4, 0.3, 0.2, 0.15, 0.1 }, false },
    };
    for (const auto& c : cases)
    {
        const double hz = 440.0 * std::pow (2.0, (c.key - c.under - 69.0) / 12.0);
        const auto tone = toneOf (hz, c.amplitudes, 11 + static_cast<unsigned> (c.key), c.decayDb);
        EXPECT_EQ (soundsAnOctaveOver (tone.data(), static_cast<std::int64_t> (tone.size()), kRate, 0.0, 1.0, c.key), c.octaveOver) << c.what;
    }
}

// The notes a scan found more than half a semitone off the played note at their start: an
// octave under it, an octave over it, on other keys.
struct OffKey
{
    int under = 0, over = 0, other = 0;
    std::string where;
};

OffKey offKey (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    OffKey o;
    for (const auto& f : found)
        if (const auto* p = playedAt (played, f.onset); p != nullptr && std::abs (f.pitch - p->pitch) > 0.5)
        {
            const double off = f.pitch - p->pitch;
            ++(std::abs (off + 12.0) < 0.5 ? o.under : std::abs (off - 12.0) < 0.5 ? o.over : o.other);
            o.where += " " + std::to_string (f.onset).substr (0, 5) + "/" + std::to_string (static_cast<int> (f.pitch));
        }
    return o;
}

// Every scan reads TimGM6mb's church organ on its keys, all but two (but the classic scan at 512,
// whose window holds too few periods of these low keys and reads their octave stops over them),
// and no scan reads more than one note an octave under its key in either font (the classic scan
// at 1K keeps its last key so). Before, every scan but the one at 512 read 8 to 13 of TimGM6mb's
// 13 keys an octave under. (FluidR3's church organ, which has no such stop, scans poorly for
// other causes: its notes start late or early in its reverberation.)
TEST (ScanSubOctaveStop, AnOrganWithAStopAnOctaveUnderItsKeysReadsItsKeys)
{
    test::TempFolder dir ("tq-scansuboctave-");
    const std::vector<int> keys { 51, 56, 56, 61, 65, 58, 70, 73, 73, 68, 63, 79, 54 };
    for (const auto* font : { kTimGm, kFluidGm })
    {
        const bool stopUnder = std::string (font) == kTimGm;
        const std::string fontName = stopUnder ? "TimGM6mb" : "FluidR3";
        const auto piece = fluidMelody (dir, "churchorgan-" + fontName, 19, keys, 0.45, 0.92, font, 96);
        ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
        for (const auto& e : everyScanAnd ({}))
        {
            const auto found = e.detail == -1 ? asNotes (nativeNotes (piece)) : asNotes (classicNotes (piece, e.detail));
            const auto score = notematch::scoreNotes (piece.notes, found);
            const auto off = offKey (piece.notes, found);
            std::cout << fontName << " " << e.name << ": " << score.text() << ", an octave under " << off.under << ", over " << off.over
                      << ", other keys " << off.other << off.where << "\n  found" << notematch::notesText (found) << "\n";
            SCOPED_TRACE (fontName + " " + e.name + ":" + off.where);
            EXPECT_LE (off.under, 1);
            if (stopUnder && std::string (e.name) != "classic512")
            {
                EXPECT_GE (score.matched, static_cast<int> (keys.size()) - 2);
            }
        }
    }
}

} // namespace
} // namespace tq
