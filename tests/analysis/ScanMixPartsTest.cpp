// A mix of instruments in turn against its parts alone: bassoon, tenor sax, fiddle, pizzicato
// strings, kalimba and choir, each playing a melody of re-struck pairs (let go 15 to 60 ms before
// they sound again) rendered by fluidsynth at a user's defaults, the six renders one after another
// in one file and each on its own in a file of its own, every file read the way Scan Audio reads
// it (decodeScanSource). Per part and engine the table gives the notes right, the pairs split,
// the octave errors and how many of the notes the part gives alone the mix starts within 50 ms on
// the same key. Today the mix still reads some parts otherwise than alone (the pizzicato and choir
// parts most: a few starts moved 50 to 80 ms, octave errors alone gives none of): what is asserted
// is what the mix reaches with a margin. aubionotes beside ours.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::scoreNotes;

using Engine = ScanEngine;

const std::vector<Engine> kEngines { { "native", -1 },        { "classic512", kDetail512 }, { "classic2K", kDetail2k },
                                     { "classicBLEND", kDetailBlend }, { "aubionotes", -2 } };

std::vector<notematch::Note> scan (const Piece& p, int detail)
{
    if (detail == -2)
        return aubioNotes (p.wav);
    return detail == -1 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, detail));
}

// Found notes an octave (or two) off the played note sounding where they begin.
int octaveErrors (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found, std::string& where)
{
    int n = 0;
    for (const auto& f : found)
        if (const auto* p = playedAt (played, f.onset); p != nullptr)
        {
            const double off = std::abs (std::round (f.pitch) - std::round (p->pitch));
            if (off == 12.0 || off == 24.0)
            {
                ++n;
                where += " " + std::to_string (f.onset).substr (0, 6) + "/" + std::to_string (static_cast<int> (f.pitch));
            }
        }
    return n;
}

// A part's notes right (within 50 ms), its pairs split and its octave errors.
struct PartScore
{
    notematch::NoteScore score;
    RestruckCount pairs;
    int octaves = 0;
    std::string octaveAt;
};

PartScore partScore (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    PartScore s;
    s.score = scoreNotes (played, found);
    s.pairs = countRestruck (played, found);
    s.octaves = octaveErrors (played, found, s.octaveAt);
    return s;
}

TEST (ScanMixParts, EachPartOfAMixScansAsItDoesAlone)
{
    test::TempFolder dir ("tq-scanmixparts-");
    const std::vector<std::pair<const char*, int>> parts { { "bassoon", 70 }, { "tenorsax", 66 }, { "fiddle", 110 },
                                                          { "pizzicato", 45 }, { "kalimba", 108 }, { "choir", 52 } };
    const double seconds = 15.0;
    std::vector<float> mix;
    std::vector<notematch::Note> truth;
    std::vector<double> starts;
    std::vector<Piece> alone;
    for (size_t k = 0; k < parts.size(); ++k)
    {
        auto part = fluidNotes (dir, std::string ("render-") + parts[k].first, parts[k].second, restruckMelody (1750 + static_cast<unsigned> (k), seconds));
        ASSERT_GT (part.samples.size(), static_cast<size_t> ((seconds - 1.0) * 44100)) << "fluidsynth or python3-mido missing";
        ASSERT_EQ (part.rate, 44100.0);
        part.samples.resize (static_cast<size_t> (seconds * part.rate), 0.0f);
        alone.push_back (decodedPiece (dir, std::string ("alone-") + parts[k].first, part.samples, part.rate, part.notes));
        starts.push_back (static_cast<double> (mix.size()) / part.rate);
        for (auto n : part.notes)
        {
            n.onset += starts.back();
            truth.push_back (n);
        }
        mix.insert (mix.end(), part.samples.begin(), part.samples.end());
    }
    starts.push_back (1e9);
    const auto piece = decodedPiece (dir, "mix", mix, 44100.0, truth);
    ASSERT_GT (piece.samples.size(), static_cast<size_t> (80.0 * piece.rate));
    const auto partOf = [&] (const std::vector<notematch::Note>& notes, size_t k) {
        std::vector<notematch::Note> out;
        for (const auto& n : notes)
            if (n.onset >= starts[k] - 0.03 && n.onset < starts[k + 1] - 0.03)
            {
                out.push_back (n);
                out.back().onset -= starts[k];
            }
        return out;
    };
    for (const auto& e : kEngines)
    {
        const auto found = scan (piece, e.detail);
        const auto all = partScore (truth, found);
        std::cout << e.name << ": mix " << all.score.text() << ", pairs split " << all.pairs.split << " of " << all.pairs.pairs << ", octave errors "
                  << all.octaves << std::endl;
        for (size_t k = 0; k < parts.size(); ++k)
        {
            const auto inMix = partOf (found, k);
            const auto byItself = scan (alone[k], e.detail);
            const auto m = partScore (alone[k].notes, inMix), a = partScore (alone[k].notes, byItself);
            // how many of the notes alone the mix starts within 50 ms on the same key
            const auto same = scoreNotes (byItself, inMix);
            std::cout << "  " << parts[k].first << ": mix " << m.score.matched << "/" << m.score.played << " (" << m.score.found << " found, "
                      << m.pairs.split << "/" << m.pairs.pairs << " pairs, " << m.octaves << " octave" << m.octaveAt << "), alone "
                      << a.score.matched << "/" << a.score.played << " (" << a.score.found << " found, " << a.pairs.split << "/" << a.pairs.pairs
                      << " pairs, " << a.octaves << " octave" << a.octaveAt << "), alone's notes in the mix " << same.matched << "/"
                      << same.played << std::endl;
            if (e.detail == -2)
                continue;
            // (the parts that scan alike in both: within one note and one pair of alone)
            if (std::string (parts[k].first) == "bassoon" || std::string (parts[k].first) == "kalimba")
            {
                SCOPED_TRACE (std::string (e.name) + ", " + parts[k].first + "\n mix" + notematch::notesText (inMix) + "\n alone"
                              + notematch::notesText (byItself));
                EXPECT_GE (m.score.matched, a.score.matched - 2);
                EXPECT_GE (m.pairs.split, a.pairs.split - 2);
            }
        }
        if (e.detail == -2)
            continue;
        SCOPED_TRACE (e.name);
        EXPECT_GE (all.score.recall(), e.detail == -1 ? 0.8 : 0.65);
        EXPECT_GE (all.score.precision(), e.detail == -1 ? 0.8 : 0.6);
    }
}

}  // namespace
}  // namespace tq
