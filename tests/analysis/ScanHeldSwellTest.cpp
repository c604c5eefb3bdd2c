// A held note whose level dips and comes back is one note: a square lead (GM 80) playing 22 notes
// of 0.6 s, five keys struck twice (let go 15 to 60 ms before they sound again), each note's
// expression sinking about 4 dB 0.2 s in and coming back over 100 ms, rendered by fluidsynth in
// both Debian SoundFonts and read the way Scan Audio reads a file (decodeScanSource). Both fonts'
// square leads beat besides, their level sinking 10 to 25 dB about 0.3 s into each note and
// climbing back over 100 to 200 ms. Both engines once cut 13 to 18 of the 22 held notes there
// at every FFT size; now the native scan cuts none and the classic one at most 2 at any size
// and in BLEND (the beating voices' partials drift apart there as a string bowed again does, but
// only deep in the trough, which is no stroke; a tone with nothing between its partials that
// shows no stroke's burst there may climb back out of its trough sooner and its line break off
// for longer, as beats do, and where its partials sink one by one, a beat too), and the same
// file with +0.2 added gives the native notes without the offset. A re-struck pair whose
// release dips only 6 dB, less than the beats, is split by the burst its new attack sounds
// between the tone's partials, which no beat sounds: both scans split 3 or more of each font's
// five pairs (the native one 4 of FluidR3's but for its 71 at 11.3 s, begun 0.1 s early where
// the key change from 72 is read). aubionotes on the same file beside ours.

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

const std::vector<Engine> kEngines = everyScanAnd ({ { "aubionotes", -2 } });

// (key, ms let go before the next note-on; 0 is legato), a note every 0.6 s, the last 1.2 s.
std::vector<PlayedNote> swellTune()
{
    return tuneOf ({ { 60, 30 }, { 60, 0 }, { 62, 0 }, { 64, 0 }, { 65, 15 }, { 65, 0 }, { 67, 0 }, { 69, 0 },
                   { 67, 45 }, { 67, 0 }, { 65, 0 }, { 64, 0 }, { 62, 0 }, { 64, 60 }, { 64, 0 }, { 65, 0 },
                   { 67, 0 }, { 72, 0 }, { 71, 25 }, { 71, 0 }, { 69, 0 }, { 67, 0 } }, 0.6);
}

// The tune rendered by fluidsynth at a user's defaults (44.1 kHz, gain 0.2), each note's
// expression (CC 11) stepping from 127 down to `trough` 0.2 s in over 30 ms, held there 40 ms and
// back over 30 ms, `offset` added; read as Scan Audio reads its 24-bit WAV.
Piece swellingLead (const test::TempFolder& dir, const std::string& name, const char* soundFont, int trough, float offset = 0.0f)
{
    Piece p;
    p.name = name;
    p.kind = Kind::melody;
    const auto python = test::findPythonWith ("mido");
    if (python.isEmpty())
        return p;
    const auto tune = swellTune();
    juce::String script;
    script << midoScriptOpening (80) << "notes = [";
    for (size_t k = 0; k < tune.size(); ++k)
        script << (k > 0 ? "," : "") << "(" << tune[k].key << "," << tune[k].onset << "," << tune[k].length << ")";
    script << "]\n"
           << "trough = " << trough << "\n"
           << "events = []\n"
           << "for n, on, length in notes:\n"
           << "    events += [(tick(on), 2, 'note_on', n, 100), (tick(on + length), 0, 'note_off', n, 0)]\n"
           << "    for i in range(7):\n"
           << "        events.append((tick(on + 0.2 + 0.005 * i), 1, 'cc', 11, round(127 - (127 - trough) * i / 6)))\n"
           << "        events.append((tick(on + 0.27 + 0.005 * i), 1, 'cc', 11, round(trough + (127 - trough) * i / 6)))\n"
           << "events.sort()\n"
           << "at = 0\n"
           << "for when, order, kind, a, b in events:\n"
           << "    if kind == 'cc':\n"
           << "        t.append(mido.Message('control_change', control=a, value=b, time=when - at))\n"
           << "    else:\n"
           << "        t.append(mido.Message(kind, note=a, velocity=b, time=when - at))\n"
           << "    at = when\n"
           << "t.append(mido.MetaMessage('end_of_track', time=480))\n"
           << "mid.save(sys.argv[1])\n";
    double rate = 44100.0;
    auto samples = renderMidoScript (dir, name + "-render", python, script, "0.2", "44100", soundFont, &rate);
    if (samples.empty())
        return p;
    for (auto& x : samples)
        x += offset;
    for (const auto& n : tune)
        p.notes.push_back ({ n.onset, static_cast<double> (n.key), n.length });
    p.wav = dir.child (name + ".wav");
    if (test::writeScanWav (p.wav, rate, { samples }, 24))
        readAsScanAudio (p);
    return p;
}

// The played notes found as more than one note on their key.
int cutNotes (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found, std::string& where)
{
    int cut = 0;
    for (const auto& n : played)
        if (sameKeyPieces (n, found).size() > 1)
        {
            ++cut;
            where += " " + std::to_string (n.onset).substr (0, 5);
        }
    return cut;
}

// The level (dB) of 10 ms blocks from 0.1 to 0.4 s into each note, lowest against the mean of
// its first 80 ms: how deep the swell's dip lies in the render.
double meanDipDb (const Piece& p)
{
    double sum = 0.0;
    for (const auto& n : p.notes)
    {
        const auto blockDb = [&] (double t) {
            const auto a = static_cast<size_t> (t * p.rate), b = std::min (p.samples.size(), a + static_cast<size_t> (0.01 * p.rate));
            double e = 1e-12;
            for (size_t i = a; i < b; ++i)
                e += static_cast<double> (p.samples[i]) * p.samples[i];
            return 10.0 * std::log10 (e / static_cast<double> (std::max<size_t> (1, b - a)));
        };
        double before = 0.0;
        for (int k = 0; k < 8; ++k)
            before += blockDb (n.onset + 0.1 + 0.01 * k) / 8.0;
        double low = 1e9;
        for (double t = n.onset + 0.2; t < n.onset + 0.32; t += 0.01)
            low = std::min (low, blockDb (t));
        sum += before - low;
    }
    return sum / static_cast<double> (std::max<size_t> (1, p.notes.size()));
}

TEST (ScanHeldSwell, AHeldNoteThatDipsAndComesBackIsOneNote)
{
    test::TempFolder dir ("tq-scanheldswell-");
    for (const auto* font : { kFluidGm, kTimGm })
    {
        const std::string fontName = std::string (font) == kFluidGm ? "FluidR3" : "TimGM6mb";
        // expression 100 of 127 is about 4 dB under full
        const auto piece = swellingLead (dir, "squarelead-" + fontName, font, 100);
        ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
        std::cout << fontName << ": dips of " << meanDipDb (piece) << " dB on average\n";
        for (const auto& e : kEngines)
        {
            const auto found = e.detail == -2   ? aubioNotes (piece.wav)
                               : e.detail == -1 ? asNotes (nativeNotes (piece))
                                                : asNotes (classicNotes (piece, e.detail));
            const auto score = scoreNotes (piece.notes, found);
            const auto pairs = countRestruck (piece.notes, found);
            std::string where;
            const int cut = cutNotes (piece.notes, found, where);
            std::cout << "  " << e.name << ": " << score.text() << ", cut " << cut << " (" << where << "), pairs split " << pairs.split
                      << " of " << pairs.pairs << " (not at" << pairs.unsplit << ")" << std::endl;
            if (e.detail == -2)
                continue;
            SCOPED_TRACE (fontName + ", " + e.name + notematch::notesText (found));
            EXPECT_EQ (pairs.pairs, 5);
            EXPECT_LE (cut, e.detail == -1 ? 0 : 2) << where;
            EXPECT_GE (pairs.split, 3) << pairs.unsplit;
            EXPECT_GE (score.matched, 17);
        }
        // (a standing offset changes no note)
        const auto offset = swellingLead (dir, "squarelead-dc-" + fontName, font, 100, 0.2f);
        const auto clean = asNotes (nativeNotes (piece)), withOffset = asNotes (nativeNotes (offset));
        EXPECT_EQ (scoreNotes (clean, withOffset, 0.02).matched, static_cast<int> (clean.size()))
            << "without" << notematch::notesText (clean) << "\n with +0.2" << notematch::notesText (withOffset);
        EXPECT_EQ (withOffset.size(), clean.size());
    }
}

}  // namespace
}  // namespace tq
