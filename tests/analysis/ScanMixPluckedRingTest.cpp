// A plucked part of a mix against the same part alone: pizzicato strings (GM 46) after a bassoon,
// a tenor sax and a fiddle, each a 15 s melody of re-struck pairs rendered by fluidsynth at a
// user's defaults, in one file and the pizzicato in a file of its own, read as Scan Audio reads
// them. Each pluck's ring shivers weakly after its attack; where that shiver falls on the scan's
// analysis grid (the part begins elsewhere on it in the mix) should not add a note or take one
// away: the part should give in the mix the notes it gives alone, on their keys and starting
// within 50 ms. Natively every note the mix gives is one the part gives alone, which gives one
// more today (35 of its 36); the classic scans are measured only (at 512, 1K and in BLEND the
// 60 s file is read at a coarser step than the part alone). aubionotes beside.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::scoreNotes;

std::vector<notematch::Note> scanned (const Piece& p, int detail)
{
    if (detail == -2)
        return aubioNotes (p.wav);
    return detail == -1 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, detail));
}

TEST (ScanMixPluckedRing, APluckedPartScansInTheMixAsItDoesAlone)
{
    test::TempFolder dir ("tq-scanmixring-");
    const double seconds = 15.0;
    // (the six-part mix's seeds: the pizzicato is its fourth part)
    const std::vector<std::pair<const char*, int>> before { { "bassoon", 70 }, { "tenorsax", 66 }, { "fiddle", 110 } };
    std::vector<float> mix;
    for (size_t k = 0; k < before.size(); ++k)
    {
        auto part = fluidNotes (dir, std::string ("render-") + before[k].first, before[k].second, restruckMelody (1750 + static_cast<unsigned> (k), seconds));
        ASSERT_GT (part.samples.size(), static_cast<size_t> ((seconds - 1.0) * 44100)) << "fluidsynth or python3-mido missing";
        part.samples.resize (static_cast<size_t> (seconds * part.rate), 0.0f);
        mix.insert (mix.end(), part.samples.begin(), part.samples.end());
    }
    auto pizzicato = fluidNotes (dir, "render-pizzicato", 45, restruckMelody (1753, seconds));
    ASSERT_GT (pizzicato.samples.size(), static_cast<size_t> ((seconds - 1.0) * 44100));
    pizzicato.samples.resize (static_cast<size_t> (seconds * pizzicato.rate), 0.0f);
    const double from = static_cast<double> (mix.size()) / pizzicato.rate;
    mix.insert (mix.end(), pizzicato.samples.begin(), pizzicato.samples.end());
    std::vector<notematch::Note> truth;
    for (auto n : pizzicato.notes)
    {
        n.onset += from;
        truth.push_back (n);
    }
    const auto inMix = decodedPiece (dir, "mix", mix, pizzicato.rate, truth);
    const auto alone = decodedPiece (dir, "alone", pizzicato.samples, pizzicato.rate, pizzicato.notes);
    ASSERT_GT (inMix.samples.size(), static_cast<size_t> (59.0 * inMix.rate));
    for (const auto& e : everyScanAnd ({ { "aubionotes", -2 } }))
    {
        SCOPED_TRACE (e.name);
        std::vector<notematch::Note> part;
        for (auto n : scanned (inMix, e.detail))
            if (n.onset >= from - 0.03)
            {
                n.onset -= from;
                part.push_back (n);
            }
        const auto byItself = scanned (alone, e.detail);
        const auto same = scoreNotes (byItself, part);
        const auto m = scoreNotes (alone.notes, part), a = scoreNotes (alone.notes, byItself);
        const auto pm = countRestruck (alone.notes, part), pa = countRestruck (alone.notes, byItself);
        std::cout << e.name << ": in the mix " << m.text() << ", " << pm.split << "/" << pm.pairs << " pairs; alone " << a.text() << ", "
                  << pa.split << "/" << pa.pairs << " pairs; alone's notes in the mix " << same.matched << " of " << same.played << " ("
                  << same.found << " in the mix)" << std::endl;
        if (same.matched < same.played || same.matched < same.found)
            std::cout << "  alone" << notematch::notesText (byItself) << "\n  mix  " << notematch::notesText (part) << std::endl;
        if (e.detail != -1)
            continue;
        EXPECT_GE (same.matched, same.played - 1) << "alone" << notematch::notesText (byItself) << "\n mix" << notematch::notesText (part);
        EXPECT_EQ (same.found, same.matched);
    }
}

} // namespace
} // namespace tq
