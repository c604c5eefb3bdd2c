// Sung voices (GM choir aahs, voice oohs and synth voice) held and sung again. A sampled voice's
// loop swells and its vibrato moves its partials while a key is held: the scans read that as the
// key sung again. A key sung again 15 to 60 ms after it was let go, with a slow attack and the
// release of the note before filling the gap, dips less than the voice's own swells. Melodies
// drawn from seeds of their own (keys 48 to 79, velocities 40 to 127, -30 to -1 dBFS, both Debian
// fonts): held notes of 0.4 to 1.5 s and keys sung twice, rendered by fluidsynth and read the way
// Scan Audio reads a file; every scan and aubionotes beside. What is asserted is what the scans
// reach today with a margin (the goal is every held note whole and nine in ten pairs split).
// TQ_SCAN_PRINT_NOTES prints the notes.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace tq
{
namespace
{

using namespace testscan;

struct Voice
{
    const char* name;
    int program;
    const char* soundFont;
};

const std::vector<Voice> kVoices { { "choiraahs", 52, kFluidGm }, { "choiraahs", 52, kTimGm },  { "voiceoohs", 53, kFluidGm },
                                   { "voiceoohs", 53, kTimGm },   { "synthvoice", 54, kFluidGm }, { "synthvoice", 54, kTimGm } };

struct Sung
{
    int key;
    double onset, length;
    int velocity;
    bool held;  // a held note, not one of a pair
};

// Held notes and pairs sung again in turn, each on a key of its own, from `seed`.
std::vector<Sung> sungMelody (unsigned seed, double seconds)
{
    std::mt19937 random (seed);
    const auto uniform = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); };
    const auto between = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (random); };
    std::vector<Sung> notes;
    double on = 0.5;
    int last = -1;
    for (int k = 0; on < seconds - 1.6; ++k)
    {
        int key = between (48, 79);
        if (key == last)
            key += key < 79 ? 1 : -1;
        last = key;
        if (k % 2 == 0)
        {
            const double length = uniform (0.4, 1.5);
            notes.push_back ({ key, on, length, between (40, 127), true });
            on += length + 0.05;
        }
        else
        {
            const double first = uniform (0.3, 0.7), gap = between (15, 60) / 1000.0, second = uniform (0.4, 1.0);
            notes.push_back ({ key, on, first - gap, between (40, 127), false });
            notes.push_back ({ key, on + first, second, between (40, 127), false });
            on += first + second + 0.05;
        }
    }
    return notes;
}

struct Render
{
    const Voice* voice = nullptr;
    unsigned seed = 0;
    std::vector<Sung> sung;
    Piece piece;
};

Render renderSung (const test::TempFolder& dir, const Voice& v, unsigned seed)
{
    Render r;
    r.voice = &v;
    r.seed = seed;
    r.sung = sungMelody (seed, 12.0);
    const auto python = test::findPythonWith ("mido");
    if (python.isEmpty())
        return r;
    juce::String script;
    script << midoScriptOpening (v.program) << "notes = [";
    for (size_t k = 0; k < r.sung.size(); ++k)
        script << (k > 0 ? "," : "") << "(" << r.sung[k].key << "," << r.sung[k].onset << "," << r.sung[k].length << "," << r.sung[k].velocity << ")";
    script << midoVelocityNotesClosing();
    const std::string name = std::string (v.name) + (v.soundFont == kTimGm ? "-tim-" : "-fluid-") + std::to_string (seed);
    double rate = 44100.0;
    auto samples = renderMidoScript (dir, name + "-render", python, script, "0.2", "44100", v.soundFont, &rate);
    if (samples.empty())
        return r;
    float peak = 0.0f;
    for (float x : samples)
        peak = std::max (peak, std::abs (x));
    std::mt19937 random (seed + 1);
    const double db = std::uniform_real_distribution<double> (-30.0, -1.0) (random);
    if (peak > 0.0f)
        for (auto& x : samples)
            x *= static_cast<float> (std::pow (10.0, db / 20.0) / peak);
    std::vector<notematch::Note> truth;
    for (const auto& n : r.sung)
        truth.push_back ({ n.onset, static_cast<double> (n.key), n.length });
    r.piece = decodedPiece (dir, name, samples, rate, truth);
    return r;
}

std::vector<notematch::Note> foundBy (const Piece& p, int detail)
{
    if (detail == -2)
        return aubioNotes (p.wav);
    return detail == -1 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, detail));
}

// What one scan made of a render's held notes and pairs.
struct Reading
{
    int held = 0, heldWhole = 0, pairs = 0, split = 0;
    notematch::NoteScore score;
    std::string cut;  // the held notes read as more than one, at their onsets
};

Reading readingOf (const Render& r, const std::vector<notematch::Note>& found)
{
    Reading out;
    out.score = notematch::scoreNotes (r.piece.notes, found, 0.05);
    for (size_t k = 0; k < r.sung.size(); ++k)
    {
        if (! r.sung[k].held)
            continue;
        ++out.held;
        if (sameKeyPieces (r.piece.notes[k], found).size() <= 1)
            ++out.heldWhole;
        else
            out.cut += " " + std::to_string (r.sung[k].onset).substr (0, 5);
    }
    const auto pairs = countRestruck (r.piece.notes, found);
    out.pairs = pairs.pairs;
    out.split = pairs.split;
    return out;
}

// The renders of the seeds `from` .. `from + takes - 1` of every voice, each scanned by every engine.
struct Table
{
    std::vector<Render> renders;
    std::vector<ScanEngine> engines = everyScanAnd ({ { "aubionotes", -2 } });
    std::vector<std::vector<Reading>> readings;  // per render, per engine
};

Table scanTable (const test::TempFolder& dir, unsigned from, unsigned takes)
{
    Table t;
    for (unsigned take = 0; take < takes; ++take)
        for (size_t v = 0; v < kVoices.size(); ++v)
            t.renders.push_back (renderSung (dir, kVoices[v], from + 10 * take + static_cast<unsigned> (v)));
    t.readings.assign (t.renders.size(), std::vector<Reading> (t.engines.size()));
    std::vector<std::vector<notematch::Note>> found (t.renders.size() * t.engines.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < std::max (2u, std::thread::hardware_concurrency() / 2); ++k)
        pool.emplace_back ([&] {
            for (size_t j = next++; j < found.size(); j = next++)
                if (t.engines[j % t.engines.size()].detail != -2 && ! t.renders[j / t.engines.size()].piece.samples.empty())
                    found[j] = foundBy (t.renders[j / t.engines.size()].piece, t.engines[j % t.engines.size()].detail);
        });
    for (auto& th : pool)
        th.join();
    for (size_t j = 0; j < found.size(); ++j)
    {
        const auto& r = t.renders[j / t.engines.size()];
        const auto& e = t.engines[j % t.engines.size()];
        if (r.piece.samples.empty())
            continue;
        if (e.detail == -2)
            found[j] = foundBy (r.piece, -2);
        auto& reading = t.readings[j / t.engines.size()][j % t.engines.size()];
        reading = readingOf (r, found[j]);
        std::cout << r.voice->name << (r.voice->soundFont == kTimGm ? " TimGM6mb" : " FluidR3") << " seed " << r.seed << " " << e.name
                  << ": held whole " << reading.heldWhole << "/" << reading.held << " (cut at" << reading.cut << "), pairs split "
                  << reading.split << "/" << reading.pairs << ", " << reading.score.text() << "\n";
        if (std::getenv ("TQ_SCAN_PRINT_NOTES") != nullptr)
            std::cout << "    played" << notematch::notesText (r.piece.notes) << "\n    found" << notematch::notesText (found[j]) << "\n";
    }
    return t;
}

Reading totalOf (const Table& t, size_t e)
{
    Reading sum;
    for (const auto& per : t.readings)
    {
        sum.held += per[e].held;
        sum.heldWhole += per[e].heldWhole;
        sum.pairs += per[e].pairs;
        sum.split += per[e].split;
        sum.score += per[e].score;
    }
    return sum;
}

// Over the six renders each scan keeps seven in ten held notes whole, splits more than a third of
// the pairs and finds notes with a precision of 0.4 or more. (Today TimGM6mb's synth voice and
// both fonts' choirs are cut where their loops swell, 0.4 to 0.6 s into a held note, and most of
// their pairs are left one note.)
TEST (ScanVoiceSwells, HeldVoicesAndKeysSungAgainKeepWhatTheyReach)
{
    test::TempFolder dir ("tq-scanvoiceswells-");
    const auto t = scanTable (dir, 17540, 1);
    for (const auto& r : t.renders)
        ASSERT_FALSE (r.piece.samples.empty()) << "fluidsynth or python3-mido missing";
    for (size_t e = 0; e < t.engines.size(); ++e)
    {
        const auto sum = totalOf (t, e);
        std::cout << "| " << t.engines[e].name << " | held whole " << sum.heldWhole << "/" << sum.held << " | pairs split " << sum.split << "/"
                  << sum.pairs << " | " << sum.score.text() << " |\n";
        if (t.engines[e].detail == -2)
            continue;
        SCOPED_TRACE (t.engines[e].name);
        EXPECT_GE (sum.heldWhole, 0.7 * sum.held);
        EXPECT_GT (sum.split, sum.pairs / 3);
        EXPECT_GE (sum.score.precision(), 0.4);
    }
    std::cout << std::flush;
}

} // namespace
} // namespace tq
