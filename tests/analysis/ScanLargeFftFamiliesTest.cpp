// The classic scan at FFT 8K and in "BLEND" reads a nylon guitar and a violin no worse than at
// 512: as many notes on their key and onset, a precision no lower, no note an octave or a
// twelfth under the key that sounds (a long window's low rows read at a strike or as a key gives
// way) and no note twice. fluidsynth renders of two python3-mido tunes with re-struck keys (gaps
// of 15 to 60 ms) at 44.1 and 48 kHz, made as a user makes them; scored as notes (onset within
// 50 ms, key equal to the truth's), aubionotes beside.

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

const std::vector<std::vector<std::pair<int, int>>> kTunes {
    { { 60, 0 }, { 64, 15 }, { 64, 0 }, { 67, 0 }, { 58, 25 }, { 58, 0 }, { 62, 0 }, { 65, 35 }, { 65, 0 }, { 60, 0 },
      { 69, 45 }, { 69, 0 }, { 67, 0 }, { 62, 60 }, { 62, 0 }, { 60, 0 }, { 57, 0 }, { 58, 0 }, { 60, 0 }, { 72, 0 } },
    { { 55, 0 }, { 58, 0 }, { 60, 15 }, { 60, 0 }, { 63, 0 }, { 67, 25 }, { 67, 0 }, { 65, 0 }, { 48, 0 }, { 53, 35 },
      { 53, 0 }, { 57, 0 }, { 60, 45 }, { 60, 0 }, { 62, 0 }, { 70, 60 }, { 70, 0 }, { 58, 0 }, { 60, 0 }, { 64, 0 } },
};

struct Family
{
    const char* name;
    int program;
};

void PrintTo (const Family& f, std::ostream* os) { *os << f.name; }

const std::vector<Family> kFamilies { { "guitar", 24 }, { "violin", 40 } };

class ScanLargeFftFamilies : public ::testing::TestWithParam<Family>
{
protected:
    static void SetUpTestSuite() { dir = std::make_unique<test::TempFolder> ("tq-scanlargefftfamilies-"); }
    static void TearDownTestSuite() { dir.reset(); }
    static inline std::unique_ptr<test::TempFolder> dir;
};

TEST_P (ScanLargeFftFamilies, NoWorseThanAt512AndNoNoteUnderTheKey)
{
    const auto& family = GetParam();
    std::vector<Piece> pieces;
    for (size_t t = 0; t < kTunes.size(); ++t)
        for (const int rate : { 44100, 48000 })
        {
            FluidRender how;
            how.rate = rate;
            pieces.push_back (fluidNotes (*dir, family.name + ("-" + std::to_string (t) + "-" + std::to_string (rate)), family.program,
                                          tuneOf (kTunes[t]), how));
            ASSERT_GT (pieces.back().samples.size(), static_cast<size_t> (pieces.back().rate)) << "fluidsynth or python3-mido missing";
        }
    const std::vector<std::pair<int, const char*>> details { { kDetail512, "512" }, { kDetail8k, "8K" }, { kDetailBlend, "BLEND" } };
    std::map<int, NoteScore> pooled;
    NoteScore aubio;
    for (const auto& p : pieces)
    {
        aubio += scoreNotes (p.notes, aubioNotes (p.wav));
        for (const auto& [detail, label] : details)
        {
            SCOPED_TRACE (p.name + " at " + label);
            const auto found = asNotes (classicNotes (p, detail));
            const auto score = scoreNotes (p.notes, found);
            pooled[detail] += score;
            std::cout << p.name << ", classic at " << label << ": " << score.text() << std::endl;
            if (detail == kDetail512)
                continue;
            const auto text = "\n  played " + notematch::notesText (p.notes) + "\n  found " + notematch::notesText (found);
            for (size_t i = 0; i < found.size(); ++i)
            {
                const auto& f = found[i];
                // a key an octave or a twelfth under a key sounding at its start, where none near it sounds
                bool near = false, under = false;
                for (const auto& n : p.notes)
                    if (f.onset >= n.onset - 0.1 && f.onset < n.onset + n.duration + 0.1)
                    {
                        near = near || std::abs (f.pitch - n.pitch) < 1.5;
                        under = under || std::abs (n.pitch - f.pitch - 12.0) < 0.5 || std::abs (n.pitch - f.pitch - 19.0) < 0.5;
                    }
                EXPECT_FALSE (under && ! near) << "a note on key " << f.pitch << " at " << f.onset << " s under the key that sounds" << text;
                for (size_t j = i + 1; j < found.size(); ++j)
                    EXPECT_FALSE (std::abs (found[j].pitch - f.pitch) < 0.5 && std::abs (found[j].onset - f.onset) < 0.01)
                        << "two notes on key " << f.pitch << " at " << f.onset << " s" << text;
            }
        }
    }
    for (const auto& [detail, label] : details)
        std::cout << family.name << ", classic at " << label << ": " << pooled[detail].text() << std::endl;
    std::cout << family.name << ", aubionotes: " << aubio.text() << std::endl;
    const auto& at512 = pooled[kDetail512];
    for (const auto& [detail, label] : details)
    {
        SCOPED_TRACE (label);
        EXPECT_GE (pooled[detail].matched, at512.matched);
        EXPECT_GE (pooled[detail].precision(), at512.precision());
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ScanLargeFftFamilies, ::testing::ValuesIn (kFamilies),
                          [] (const ::testing::TestParamInfo<Family>& info) { return std::string (info.param.name); });

}  // namespace
}  // namespace tq
