// The classic scan at FFT 8K and in "BLEND" reads the same renders as at 4K no worse: no more
// notes, none on a key that does not sound (a key an octave or more down at an attack), and as
// many notes on their key and onset. fluidsynth renders of a piano melody with six
// re-struck pairs and of the piano, flute and clarinet tunes re-struck after 20 to 60 ms.
// Scored as notes (onset within 50 ms, key equal to the truth's).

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

// Seventeen notes, six keys struck again after gaps of 30 to 60 ms.
std::vector<PlayedNote> pianoMelody()
{
    const std::vector<std::pair<int, int>> tune { { 60, 0 }, { 64, 40 }, { 64, 0 }, { 67, 0 }, { 65, 45 }, { 65, 0 }, { 62, 0 },
                                                  { 72, 50 }, { 72, 0 }, { 69, 0 }, { 67, 30 }, { 67, 0 }, { 64, 60 }, { 64, 0 },
                                                  { 62, 40 }, { 62, 0 }, { 60, 0 } };
    return tuneOf (tune);
}

// Five keys struck again after 20, 30, 40, 50 and 60 ms, then a last note.
std::vector<PlayedNote> gapTune()
{
    const std::vector<int> keys { 67, 72, 64, 69, 62 }, gaps { 20, 30, 40, 50, 60 };
    std::vector<PlayedNote> out;
    double on = 0.5;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        out.push_back ({ keys[k], on, 0.4 - gaps[k] / 1000.0 });
        out.push_back ({ keys[k], on + 0.4, 0.4 });
        on += 0.8;
    }
    out.push_back ({ 67, on, 0.8 });
    return out;
}

struct Material
{
    const char* name;
    int program;
    bool melody;
};

const std::vector<Material> kMaterial { { "piano-melody", 0, true }, { "piano", 0, false }, { "flute", 73, false }, { "clarinet", 71, false } };

class ScanLargeFft : public ::testing::TestWithParam<std::tuple<std::string, int>>
{
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<test::TempFolder> ("tq-scanlargefft-");
        for (const auto& m : kMaterial)
        {
            pieces[m.name] = fluidNotes (*dir, m.name, m.program, m.melody ? pianoMelody() : gapTune());
            const auto& p = pieces[m.name];
            if (p.samples.empty())
                continue;
            for (const auto& [detail, label] : { std::pair { kDetail4k, "4K" }, std::pair { kDetail8k, "8K" }, std::pair { kDetailBlend, "BLEND" } })
            {
                sketches[{ m.name, detail }] = classicNotes (p, detail);
                found[{ m.name, detail }] = asNotes (sketches[{ m.name, detail }]);
                std::cout << m.name << ", classic at " << label << ": " << scoreNotes (p.notes, found[{ m.name, detail }]).text() << std::endl;
            }
        }
    }

    static void TearDownTestSuite()
    {
        found.clear();
        sketches.clear();
        pieces.clear();
        dir.reset();
    }

    static inline std::unique_ptr<test::TempFolder> dir;
    static inline std::map<std::string, Piece> pieces;
    static inline std::map<std::pair<std::string, int>, std::vector<notematch::Note>> found;
    static inline std::map<std::pair<std::string, int>, std::vector<SketchNote>> sketches;
};

TEST_P (ScanLargeFft, NoFewerNotesOnTheirKeysAndNoMoreStrayNotesThanAt4K)
{
    const auto& [material, detail] = GetParam();
    const auto& p = pieces.at (material);
    ASSERT_GT (p.samples.size(), static_cast<size_t> (p.rate)) << "fluidsynth or python3-mido missing";
    const auto base = scoreNotes (p.notes, found.at ({ material, kDetail4k }));
    const auto& notes = found.at ({ material, detail });
    const auto here = scoreNotes (p.notes, notes);
    const auto text = "at 4K " + base.text() + "\n  here " + here.text() + "\n  played " + notematch::notesText (p.notes) + "\n  found "
                    + notematch::notesText (notes);
    // no more notes than at 4K, as many on their key and onset and no more that match none (a
    // re-tongued flute note starts where it sounds again, not at the middle of a 46 ms column,
    // and a flute's new key where it rises, also where the key before still outsounds it at the
    // start the blend's longest window reads)
    EXPECT_LE (here.found, base.found) << text;
    EXPECT_GE (here.matched, base.matched) << text;
    EXPECT_LE (here.found - here.matched, base.found - base.matched) << text;
    // no note more than a semitone off every key sounding at its start, and no curve that
    // leaves its key by a fourth or more
    for (const auto& f : notes)
    {
        bool near = false;
        for (const auto& n : p.notes)
            near = near || (std::abs (f.pitch - n.pitch) < 1.5 && f.onset >= n.onset - 0.1 && f.onset < n.onset + n.duration + 0.1);
        EXPECT_TRUE (near) << "a note on key " << f.pitch << " at " << f.onset << " s where no such key sounds\n  " << text;
    }
    for (const auto& n : sketches.at ({ material, detail }))
        for (const auto& pt : n.points)
            EXPECT_LT (std::abs (pt.y), 5.0) << "the curve of the note on key " << n.pitch << " at " << n.start << " s reaches " << pt.y
                                             << " semitones at " << pt.x << "\n  " << text;
}

std::string rowName (const ::testing::TestParamInfo<std::tuple<std::string, int>>& info)
{
    const auto& [material, detail] = info.param;
    auto name = material + (detail == kDetail8k ? "_8K" : "_BLEND");
    for (auto& c : name)
        if (! std::isalnum (static_cast<unsigned char> (c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P (Table, ScanLargeFft,
                          ::testing::Combine (::testing::Values ("piano-melody", "piano", "flute", "clarinet"), ::testing::Values (kDetail8k, kDetailBlend)),
                          rowName);

}  // namespace
}  // namespace tq
