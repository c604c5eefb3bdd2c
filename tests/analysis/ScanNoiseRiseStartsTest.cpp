// Notes rising out of a recording's steady noise: seeded phrases of detached notes (each after a
// rest, so each rises out of the noise alone) in programs whose attacks swell (flutes, bowed
// strings, voices, a horn, a sax), rendered by fluidsynth from MIDI written on the spot, brought to
// a level of -30 to -1 dBFS and put under white noise 10 dB down, read the way Scan Audio reads
// them. Both scans, the classic one at every size and in "BLEND", must begin the notes they find
// where they were played and none before the first sound.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
    int program, low, high;
};

const std::vector<Voice> kVoices {
    { "flute", 73, 60, 93 },  { "recorder", 74, 60, 91 }, { "panflute", 75, 60, 91 }, { "cello", 42, 36, 69 },
    { "viola", 41, 48, 76 },  { "choiraahs", 52, 48, 79 }, { "frenchhorn", 60, 41, 77 }, { "altosax", 65, 49, 81 },
};

struct Phrase
{
    std::vector<std::tuple<int, double, double, int>> notes;  // key, onset, length (s), velocity
    const char* soundFont = kFluidGm;
    double levelDb = -6.0;
};

// Seven notes of 0.3 to 0.8 s, each after a rest of 0.25 to 0.5 s, from a second in.
Phrase drawPhrase (unsigned seed, const Voice& v)
{
    std::mt19937 random (seed);
    const auto uniform = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); };
    const auto between = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (random); };
    Phrase p;
    p.soundFont = between (0, 1) == 0 ? kFluidGm : kTimGm;
    p.levelDb = uniform (-30.0, -1.0);
    double on = 1.0;
    for (int k = 0; k < 7; ++k)
    {
        const double length = uniform (0.3, 0.8);
        p.notes.emplace_back (between (v.low, v.high), on, length, between (40, 127));
        on += length + uniform (0.25, 0.5);
    }
    return p;
}

std::vector<float> renderPhrase (const test::TempFolder& dir, const std::string& name, int program, const Phrase& p, double& rate)
{
    const auto python = test::findPythonWith ("mido");
    if (python.isEmpty())
        return {};
    juce::String script;
    script << midoScriptOpening (program) << "notes = [";
    for (size_t k = 0; k < p.notes.size(); ++k)
    {
        const auto& [key, onset, length, velocity] = p.notes[k];
        script << (k > 0 ? "," : "") << "(" << key << "," << onset << "," << length << "," << velocity << ")";
    }
    script << midoVelocityNotesClosing();
    return renderMidoScript (dir, name, python, script, "0.2", "44100", p.soundFont, &rate);
}

void scaleTo (std::vector<float>& s, double db)
{
    float peak = 0.0f;
    for (float x : s)
        peak = std::max (peak, std::abs (x));
    if (peak > 0.0f)
        for (auto& x : s)
            x *= static_cast<float> (std::pow (10.0, db / 20.0) / peak);
}

// Seeded white noise `snrDb` under the level of what sounds (the samples over 1 % of the peak).
void addNoise (std::vector<float>& s, double snrDb, unsigned seed)
{
    float peak = 0.0f;
    for (float x : s)
        peak = std::max (peak, std::abs (x));
    double power = 0.0;
    size_t sounding = 0;
    for (float x : s)
        if (std::abs (x) > 0.01f * peak)
        {
            power += static_cast<double> (x) * x;
            ++sounding;
        }
    std::mt19937 random (seed);
    std::normal_distribution<double> gauss (0.0, std::sqrt (power / static_cast<double> (std::max<size_t> (sounding, 1)) * std::pow (10.0, -snrDb / 10.0)));
    for (auto& x : s)
        x += static_cast<float> (gauss (random));
}

struct Take
{
    std::string name;
    Piece piece;
    double firstSound = 0.0;
};

// How the found notes begin against the played ones: of the played notes found on their key
// (a note on it beginning from 100 ms before to 250 ms after), those begun within 50 ms; and the
// notes begun before the first sound.
struct Starts
{
    int keyed = 0, onTime = 0, early = 0;
    std::string late;

    void add (const Take& t, const std::vector<notematch::Note>& found)
    {
        for (const auto& p : t.piece.notes)
        {
            const notematch::Note* best = nullptr;
            for (const auto& f : found)
                if (notematch::pitchMatches (f.pitch, p.pitch) && f.onset > p.onset - 0.1 && f.onset < p.onset + 0.25
                    && (best == nullptr || std::abs (f.onset - p.onset) < std::abs (best->onset - p.onset)))
                    best = &f;
            if (best == nullptr)
                continue;
            ++keyed;
            if (std::abs (best->onset - p.onset) <= 0.05)
                ++onTime;
            else
                late += " " + t.name + "@" + std::to_string (p.onset).substr (0, 5) + "+" + std::to_string (std::lround (1000.0 * (best->onset - p.onset)));
        }
        for (const auto& f : found)
            early += f.onset < t.firstSound - 0.03 ? 1 : 0;
    }
};

std::vector<notematch::Note> scanned (const Piece& p, int detail)
{
    return detail < 0 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, detail));
}

void eachAtOnce (size_t n, const std::function<void (size_t)>& fn)
{
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> pool;
    for (size_t t = 0; t < std::min<size_t> (n, 6); ++t)
        pool.emplace_back ([&] {
            for (size_t k = next++; k < n; k = next++)
                fn (k);
        });
    for (auto& t : pool)
        t.join();
}

TEST (ScanNoiseRiseStarts, NotesRisingOutOfTheNoiseBeginWhereTheyWerePlayed)
{
    test::TempFolder dir ("tq-scannoiserise-");
    std::vector<Take> takes;
    for (size_t k = 0; k < kVoices.size(); ++k)
    {
        const auto seed = 41700u + static_cast<unsigned> (k);
        const auto phrase = drawPhrase (seed, kVoices[k]);
        double rate = 44100.0;
        auto samples = renderPhrase (dir, std::string (kVoices[k].name) + "-render", kVoices[k].program, phrase, rate);
        ASSERT_GT (samples.size(), static_cast<size_t> (rate)) << kVoices[k].name << ": fluidsynth or python3-mido missing";
        scaleTo (samples, phrase.levelDb);
        Piece clean;
        clean.samples = samples;
        clean.rate = rate;
        addNoise (samples, 10.0, seed + 7);
        std::vector<notematch::Note> truth;
        for (const auto& [key, onset, length, velocity] : phrase.notes)
            truth.push_back ({ onset, static_cast<double> (key), length });
        Take t;
        t.name = kVoices[k].name;
        t.piece = decodedPiece (dir, t.name, samples, rate, truth);
        ASSERT_FALSE (t.piece.samples.empty());
        // (where the render sounds: its first sample 40 dB under its peak, before the noise)
        t.firstSound = soundSpan (clean).first;
        takes.push_back (std::move (t));
    }
    const auto engines = everyScan();
    std::vector<std::vector<notematch::Note>> found (engines.size() * takes.size());
    eachAtOnce (found.size(), [&] (size_t k) { found[k] = scanned (takes[k % takes.size()].piece, engines[k / takes.size()].detail); });
    for (size_t e = 0; e < engines.size(); ++e)
    {
        Starts s;
        for (size_t k = 0; k < takes.size(); ++k)
            s.add (takes[k], found[e * takes.size() + k]);
        std::cout << engines[e].name << ": " << s.onTime << " of " << s.keyed << " within 50 ms, " << s.early << " before the sound;" << s.late << "\n";
        SCOPED_TRACE (std::string (engines[e].name) + ", off by more than 50 ms:" + s.late);
        // (begun where the summed level cleared the noise, 60-75 % were; a choir's slow swell still
        // rises late)
        EXPECT_GE (s.onTime, 0.85 * s.keyed);
        EXPECT_EQ (s.early, 0);
    }
}

} // namespace
} // namespace tq
