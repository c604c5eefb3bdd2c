// A mix of instruments in turn against its parts alone: bassoon, tenor sax, fiddle, pizzicato
// strings, kalimba and choir, each playing a melody of re-struck pairs (let go 15 to 60 ms before
// they sound again) rendered by fluidsynth at a user's defaults, the six renders one after another
// in one file and each on its own in a file of its own, every file read the way Scan Audio reads
// it (decodeScanSource). Per part and engine the table gives the notes right, the pairs split,
// the octave errors and how many of the notes the part gives alone the mix starts within 50 ms on
// the same key. Two more readings tell what the parts before change from what the analysis grid
// does: the mix with each part begun on the grid it has alone (the aligned mix), and each part
// alone begun on the grid it has in the mix. The native scan reads every part as it does alone on
// the same grid and, on any grid, with no octave error the part alone does not make; the classic
// scan at 2K reads it as alone on the same grid. (A part a few samples later on the grid can
// still scan otherwise, and the classic scan at 512 and BLEND reads a file longer than its 8192
// columns at a coarser step: there the parts alike are held within two notes.) aubionotes beside.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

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

// A part as the scans read it: the notes it was played with, shifted by `lead` seconds of silence
// before it, and the found notes of the part put back to the part's own time.
std::vector<notematch::Note> shiftedBy (std::vector<notematch::Note> notes, double lead)
{
    for (auto& n : notes)
        n.onset += lead;
    return notes;
}

TEST (ScanMixParts, EachPartOfAMixScansAsItDoesAlone)
{
    test::TempFolder dir ("tq-scanmixparts-");
    const std::vector<std::pair<const char*, int>> parts { { "bassoon", 70 }, { "tenorsax", 66 }, { "fiddle", 110 },
                                                          { "pizzicato", 45 }, { "kalimba", 108 }, { "choir", 52 } };
    const double seconds = 15.0;
    // (the aligned mix holds each part on a length of whole 8192-sample runs, so that each begins
    // on the analysis grid it has alone)
    const size_t grid = 8192, alignedLength = 81 * grid;
    std::vector<float> mix, aligned;
    std::vector<notematch::Note> truth, alignedTruth;
    std::vector<double> starts, alignedStarts, leads;
    std::vector<Piece> alone, shifted;
    for (size_t k = 0; k < parts.size(); ++k)
    {
        auto part = fluidNotes (dir, std::string ("render-") + parts[k].first, parts[k].second, restruckMelody (1750 + static_cast<unsigned> (k), seconds));
        ASSERT_GT (part.samples.size(), static_cast<size_t> ((seconds - 1.0) * 44100)) << "fluidsynth or python3-mido missing";
        ASSERT_EQ (part.rate, 44100.0);
        part.samples.resize (static_cast<size_t> (seconds * part.rate), 0.0f);
        alone.push_back (decodedPiece (dir, std::string ("alone-") + parts[k].first, part.samples, part.rate, part.notes));
        // the part alone, on the grid it has in the mix
        const size_t lead = mix.size() % grid;
        leads.push_back (static_cast<double> (lead) / part.rate);
        std::vector<float> late (lead, 0.0f);
        late.insert (late.end(), part.samples.begin(), part.samples.end());
        shifted.push_back (decodedPiece (dir, std::string ("shifted-") + parts[k].first, late, part.rate, shiftedBy (part.notes, leads.back())));
        starts.push_back (static_cast<double> (mix.size()) / part.rate);
        alignedStarts.push_back (static_cast<double> (aligned.size()) / part.rate);
        for (const auto& n : part.notes)
        {
            truth.push_back (n);
            truth.back().onset += starts.back();
            alignedTruth.push_back (n);
            alignedTruth.back().onset += alignedStarts.back();
        }
        mix.insert (mix.end(), part.samples.begin(), part.samples.end());
        aligned.insert (aligned.end(), part.samples.begin(), part.samples.end());
        aligned.resize ((k + 1) * alignedLength, 0.0f);
    }
    starts.push_back (1e9);
    alignedStarts.push_back (1e9);
    const auto piece = decodedPiece (dir, "mix", mix, 44100.0, truth);
    const auto alignedPiece = decodedPiece (dir, "aligned", aligned, 44100.0, alignedTruth);
    ASSERT_GT (piece.samples.size(), static_cast<size_t> (80.0 * piece.rate));
    ASSERT_GT (alignedPiece.samples.size(), static_cast<size_t> (80.0 * piece.rate));
    const auto partOf = [&] (const std::vector<notematch::Note>& notes, const std::vector<double>& from, size_t k) {
        std::vector<notematch::Note> out;
        for (const auto& n : notes)
            if (n.onset >= from[k] - 0.03 && n.onset < from[k + 1] - 0.03)
            {
                out.push_back (n);
                out.back().onset -= from[k];
            }
        return out;
    };
    const auto line = [] (const PartScore& s) {
        return std::to_string (s.score.matched) + "/" + std::to_string (s.score.played) + " (" + std::to_string (s.score.found) + " found, "
             + std::to_string (s.pairs.split) + "/" + std::to_string (s.pairs.pairs) + " pairs, " + std::to_string (s.octaves) + " octave"
             + s.octaveAt + ")";
    };
    for (const auto& e : kEngines)
    {
        const auto found = scan (piece, e.detail), alignedFound = scan (alignedPiece, e.detail);
        const auto all = partScore (truth, found), allAligned = partScore (alignedTruth, alignedFound);
        std::cout << e.name << ": mix " << all.score.text() << ", pairs split " << all.pairs.split << " of " << all.pairs.pairs << ", octave errors "
                  << all.octaves << "; aligned mix " << allAligned.score.matched << "/" << allAligned.score.played << ", "
                  << allAligned.pairs.split << " pairs, " << allAligned.octaves << " octave errors" << std::endl;
        for (size_t k = 0; k < parts.size(); ++k)
        {
            const auto inMix = partOf (found, starts, k), inAligned = partOf (alignedFound, alignedStarts, k);
            const auto byItself = scan (alone[k], e.detail);
            auto late = scan (shifted[k], e.detail);
            late = shiftedBy (late, -leads[k]);
            const auto m = partScore (alone[k].notes, inMix), a = partScore (alone[k].notes, byItself);
            const auto g = partScore (alone[k].notes, inAligned), l = partScore (alone[k].notes, late);
            // how many of the notes alone (on the same grid) the mix starts within 50 ms on the same key
            const auto same = scoreNotes (byItself, inMix), sameAligned = scoreNotes (byItself, inAligned), sameLate = scoreNotes (late, inMix);
            std::cout << "  " << parts[k].first << ": mix " << line (m) << ", alone " << line (a) << ", alone's notes in the mix " << same.matched
                      << "/" << same.played << "\n    aligned mix " << line (g) << ", alone's notes in it " << sameAligned.matched << "/"
                      << sameAligned.played << "; alone on the mix's grid (" << leads[k] * 44100.0 << " samples later) " << line (l)
                      << ", its notes in the mix " << sameLate.matched << "/" << sameLate.played << std::endl;
            if (e.detail == -2)
                continue;
            const auto within = [&] (const char* what, const PartScore& got, const PartScore& want, const std::vector<notematch::Note>& gotNotes,
                                     const std::vector<notematch::Note>& wantNotes, const notematch::NoteScore& alike, int margin) {
                SCOPED_TRACE (std::string (e.name) + ", " + parts[k].first + ", " + what + "\n got" + notematch::notesText (gotNotes)
                              + "\n want" + notematch::notesText (wantNotes));
                EXPECT_GE (got.score.matched, want.score.matched - margin);
                EXPECT_GE (got.pairs.split, want.pairs.split - margin);
                EXPECT_GE (alike.matched, alike.played - margin);
                if (margin <= 1)
                {
                    EXPECT_LE (got.octaves, want.octaves);
                }
            };
            if (e.detail == -1)
            {
                // nothing of the parts before moves a start or a key: a part reads as it does
                // alone on the same grid
                within ("aligned mix against alone", g, a, inAligned, byItself, sameAligned, 1);
                within ("mix against alone on its grid", m, l, inMix, late, sameLate, 1);
                // nor does where the part falls on the analysis grid give an octave error
                SCOPED_TRACE (std::string ("native, ") + parts[k].first + ", mix against alone");
                EXPECT_LE (m.octaves, a.octaves) << m.octaveAt;
            }
            else if (e.detail == kDetail2k)
                within ("mix against alone on its grid", m, l, inMix, late, sameLate, 2);
            else if (std::string (parts[k].first) == "bassoon" || std::string (parts[k].first) == "kalimba")
                within ("mix against alone", m, a, inMix, byItself, same, 2);
        }
        if (e.detail == -2)
            continue;
        SCOPED_TRACE (e.name);
        EXPECT_GE (all.score.recall(), e.detail == -1 ? 0.8 : 0.65);
        EXPECT_GE (all.score.precision(), e.detail == -1 ? 0.8 : 0.6);
    }
}

// The re-struck pairs a scan leaves whole, by the second note's onset.
std::set<std::string> unsplitPairs (const RestruckCount& c)
{
    std::set<std::string> out;
    for (const auto& t : juce::StringArray::fromTokens (c.unsplit, " ", ""))
        if (t.isNotEmpty())
            out.insert (t.toStdString());
    return out;
}

// The notes of `a` with no note of `b` within 50 ms on the same key.
std::vector<notematch::Note> unmatched (const std::vector<notematch::Note>& a, const std::vector<notematch::Note>& b)
{
    std::vector<notematch::Note> out;
    for (const auto& n : a)
        if (std::none_of (b.begin(), b.end(), [&] (const notematch::Note& m) {
                return std::abs (m.onset - n.onset) <= 0.05 && notematch::pitchMatches (m.pitch, n.pitch);
            }))
            out.push_back (n);
    return out;
}

// The found notes that begin 50 to 150 ms before a played note of their key with none of that key
// played within 50 ms of their start: a note begun at what came before the attack.
std::vector<notematch::Note> earlyStarts (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    std::vector<notematch::Note> out;
    const auto sameKey = [] (const notematch::Note& a, const notematch::Note& b) { return notematch::pitchMatches (a.pitch, b.pitch); };
    for (const auto& f : found)
    {
        const bool near = std::any_of (played.begin(), played.end(), [&] (const notematch::Note& p) {
            return sameKey (p, f) && std::abs (p.onset - f.onset) <= 0.05;
        });
        const bool ahead = std::any_of (played.begin(), played.end(), [&] (const notematch::Note& p) {
            return sameKey (p, f) && p.onset - f.onset > 0.05 && p.onset - f.onset <= 0.15;
        });
        if (! near && ahead)
            out.push_back (f);
    }
    return out;
}

// Where a part falls on the native scan's 128-sample analysis grid: each part alone, begun 0 to
// 127 samples later, against the notes it gives on the grid's own start (within 50 ms on the same
// key), the re-struck pairs it splits there and the notes it begins 50 to 150 ms before their key
// sounds. The kalimba and tenor sax read alike on every shift; the pizzicato's plucks, whose level
// shivers after each attack and rises a little where a string is let go, still move a few notes
// and pairs (33 notes, 15 pairs and 30 early starts over the table when the first of two attacks
// close together began the note or anchored it, whichever was stronger). The choir, whose pitch track moves its
// soft starts, is read only when asked for: TQ_GRID_PART=choir (any part by name;
// TQ_GRID_SHIFTS=0,64 for other shifts).
TEST (ScanGridPhase, APartScansAlikeWhereverItFallsOnTheGrid)
{
    test::TempFolder dir ("tq-scangridphase-");
    struct Part
    {
        const char* name;
        int program;
        unsigned seed;
        // the most notes moved, pairs flipped and notes begun before their key sounds over the
        // table (-1: measured only, when asked for)
        int moves, flips, early;
    };
    const std::vector<Part> parts { { "pizzicato", 45, 1753, 24, 12, 8 }, { "choir", 52, 1755, -1, -1, -1 },
                                    { "kalimba", 108, 1754, 0, 0, 0 }, { "tenorsax", 66, 1751, 0, 0, 0 } };
    std::vector<size_t> shifts { 0, 9, 27, 43, 64, 85, 101, 127 };
    if (const char* s = std::getenv ("TQ_GRID_SHIFTS"))
    {
        shifts.clear();
        for (const auto& t : juce::StringArray::fromTokens (s, ",", ""))
            shifts.push_back (static_cast<size_t> (t.getIntValue()));
    }
    const char* only = std::getenv ("TQ_GRID_PART");
    for (const auto& part : parts)
    {
        if (only != nullptr ? std::string (only) != part.name : part.moves < 0)
            continue;
        auto render = fluidNotes (dir, std::string ("render-") + part.name, part.program, restruckMelody (part.seed, 15.0));
        ASSERT_GT (render.samples.size(), static_cast<size_t> (14.0 * 44100)) << "fluidsynth or python3-mido missing";
        render.samples.resize (static_cast<size_t> (15.0 * render.rate), 0.0f);
        std::cout << part.name << " played" << notematch::notesText (render.notes) << std::endl;
        std::vector<notematch::Note> first;
        std::set<std::string> firstUnsplit;
        int moved = 0, flips = 0, early = 0;
        for (const auto shift : shifts)
        {
            const double lead = static_cast<double> (shift) / render.rate;
            std::vector<float> late (shift, 0.0f);
            late.insert (late.end(), render.samples.begin(), render.samples.end());
            const auto piece = decodedPiece (dir, std::string (part.name) + "-" + std::to_string (shift), late, render.rate,
                                             shiftedBy (render.notes, lead));
            const auto found = shiftedBy (scan (piece, -1), -lead);
            const auto s = partScore (render.notes, found);
            const auto unsplit = unsplitPairs (s.pairs);
            if (shift == shifts.front())
            {
                first = found;
                firstUnsplit = unsplit;
            }
            const auto alike = scoreNotes (first, found);
            int flipped = 0;
            for (const auto& t : unsplit)
                flipped += firstUnsplit.count (t) == 0 ? 1 : 0;
            for (const auto& t : firstUnsplit)
                flipped += unsplit.count (t) == 0 ? 1 : 0;
            moved += (alike.played - alike.matched) + (alike.found - alike.matched);
            flips += flipped;
            const auto soon = earlyStarts (render.notes, found);
            early += static_cast<int> (soon.size());
            std::cout << part.name << ", " << shift << " samples later: " << s.score.matched << "/" << s.score.played << " (" << s.score.found
                      << " found, " << s.pairs.split << "/" << s.pairs.pairs << " pairs); against the first: " << alike.matched << " of "
                      << alike.played << " alike, " << alike.found << " found, " << flipped << " pairs flipped" << std::endl;
            if (alike.matched < alike.played || alike.matched < alike.found)
                std::cout << "  moved: gone" << notematch::notesText (unmatched (first, found)) << ", new" << notematch::notesText (unmatched (found, first))
                          << std::endl;
            if (! soon.empty())
                std::cout << "  begun before the pluck:" << notematch::notesText (soon) << std::endl;
            if (part.moves == 0 && shift != shifts.front())
            {
                SCOPED_TRACE (std::string (part.name) + ", " + std::to_string (shift) + " samples later\n got" + notematch::notesText (found)
                              + "\n want" + notematch::notesText (first));
                EXPECT_EQ (alike.matched, alike.played);
                EXPECT_EQ (alike.found, alike.matched);
                EXPECT_EQ (flipped, 0);
            }
        }
        std::cout << part.name << ": " << moved << " notes moved, " << flips << " pairs flipped, " << early
                  << " notes begun 50 to 150 ms before their key sounds over the shifts" << std::endl;
        if (part.moves >= 0)
        {
            SCOPED_TRACE (part.name);
            EXPECT_LE (moved, part.moves);
            EXPECT_LE (flips, part.flips);
            EXPECT_LE (early, part.early);
        }
    }
}

}  // namespace
}  // namespace tq
