// Re-struck keys, key changes and extra notes on material drawn from fixed seeds: 30 GM programs
// in ten families (brass, bowed, plucked, struck, reeds, flutes, keyboards, organs, voices, synth
// leads), each playing melodies made from seeds of its row: keys at random over the program's
// range, velocities 40 to 127, a tempo of 70 to 160, most keys struck twice with the first let go
// 15 to 60 ms before the second, the rest followed by another key; rendered by fluidsynth at a
// user's defaults in one of the two Debian SoundFonts, brought to a level of -30 to -1 dBFS,
// written as a 24-bit WAV and read the way Scan Audio reads it (decodeScanSource). Each program
// plays two melodies of the tuning seeds and two of the scoring seeds (never used to tune a rule).
// A mix of six programs in turn is scanned too, with copies at 10 dB SNR and with +0.2 added.
// Every render is scanned by the native engine and the classic one at every FFT size and in
// "BLEND", aubionotes beside (scored within 50 ms and within 100 ms); the tables are printed per
// seed set, family and engine. What is asserted is what the scans reach today with a margin: a
// floor under the pairs split and the precision, a ceiling on the notes outside the sound.
// To measure: TQ_SCAN_GRID_SHIFT puts that many samples of silence before every render and the
// mix (the tables on another phase of the analysis grid), TQ_SCAN_NATIVE_ONLY scans natively only,
// TQ_SCAN_FAMILY renders that family only (no floor asserted), TQ_SCAN_SNR_DB adds white noise that
// many dB under every render (no floor asserted) and TQ_SCAN_PRINT_NOTES prints every
// render's played and found notes.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::NoteScore;
using notematch::scoreNotes;

struct Program
{
    const char* family;
    const char* name;
    int program;
    int low, high;  // the keys its melodies draw from
};

// (FluidR3's drawbar organs sound an octave under their keys: the organs are pipe and reed ones)
const std::vector<Program> kPrograms {
    { "brass", "trumpet", 56, 55, 82 },         { "brass", "trombone", 57, 40, 72 },        { "brass", "frenchhorn", 60, 41, 77 },
    { "bowed", "violin", 40, 55, 88 },          { "bowed", "viola", 41, 48, 76 },           { "bowed", "cello", 42, 36, 69 },
    { "plucked", "nylonguitar", 24, 40, 76 },   { "plucked", "steelguitar", 25, 40, 76 },   { "plucked", "harp", 46, 40, 84 },
    { "struck", "vibraphone", 11, 53, 89 },     { "struck", "marimba", 12, 48, 84 },        { "struck", "xylophone", 13, 65, 96 },
    { "reeds", "altosax", 65, 49, 81 },         { "reeds", "oboe", 68, 58, 91 },            { "reeds", "clarinet", 71, 50, 89 },
    { "flutes", "flute", 73, 60, 96 },          { "flutes", "recorder", 74, 60, 91 },       { "flutes", "panflute", 75, 60, 91 },
    { "keyboards", "piano", 0, 40, 88 },        { "keyboards", "electricpiano", 4, 40, 88 }, { "keyboards", "harpsichord", 6, 41, 89 },
    { "organs", "churchorgan", 19, 48, 84 },    { "organs", "reedorgan", 20, 48, 84 },      { "organs", "accordion", 21, 53, 89 },
    { "voices", "choiraahs", 52, 48, 79 },      { "voices", "voiceoohs", 53, 48, 79 },      { "voices", "synthvoice", 54, 48, 79 },
    { "synthleads", "squarelead", 80, 48, 84 }, { "synthleads", "sawlead", 81, 48, 84 },    { "synthleads", "voicelead", 85, 48, 84 },
};

const std::vector<const char*> kFamilies { "brass", "bowed", "plucked", "struck", "reeds", "flutes", "keyboards", "organs", "voices", "synthleads" };

// The seed of a program's melody in a set: the tuning seeds and the scoring seeds never meet.
// Each program plays kTakes melodies of each set.
constexpr unsigned kTuningSeed = 17500, kScoringSeed = 27500, kTakes = 2;

// A melody and how it is rendered, from a seed.
struct Draw
{
    std::vector<SeededNote> notes;
    double tempo = 120.0;
    const char* soundFont = kFluidGm;
    double levelDb = -6.0;
};

Draw drawMelody (unsigned seed, const Program& in, double seconds)
{
    std::mt19937 random (seed);
    const auto uniform = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); };
    const auto between = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (random); };
    Draw d;
    d.tempo = uniform (70.0, 160.0);
    d.soundFont = between (0, 1) == 0 ? kFluidGm : kTimGm;
    d.levelDb = uniform (-30.0, -1.0);
    d.notes = drawSeededNotes (random, 60.0 / d.tempo, in.low, in.high, seconds - 1.5);
    return d;
}

// The melody written by python3-mido and rendered by `fluidsynth -F` at its defaults (44.1 kHz,
// gain 0.2); its mono samples at the render's rate.
std::vector<float> renderDraw (const test::TempFolder& dir, const std::string& name, int program, const Draw& d, double& rate)
{
    return renderSeededNotes (dir, name, program, d.notes, d.soundFont, &rate);
}

std::vector<notematch::Note> truthOf (const std::vector<SeededNote>& notes, double shift = 0.0)
{
    std::vector<notematch::Note> out;
    for (const auto& n : notes)
        out.push_back ({ n.onset + shift, static_cast<double> (n.key), n.length });
    return out;
}

// The program of that name in the table.
const Program& programNamed (const std::string& name)
{
    return *std::find_if (kPrograms.begin(), kPrograms.end(), [&] (const Program& p) { return name == p.name; });
}

// The tuning-seed melody of 6 s of the program `name`, rendered (`tag` + name) and scaled to its
// level; its draw in `draw`.
std::vector<float> renderTuningMelody (const test::TempFolder& dir, const std::string& tag, const std::string& name, Draw& draw,
                                       double& rate)
{
    const auto& in = programNamed (name);
    draw = drawMelody (kTuningSeed + 100 + static_cast<unsigned> (&in - kPrograms.data()), in, 6.0);
    auto samples = renderDraw (dir, tag + name, in.program, draw, rate);
    scaleToDb (samples, draw.levelDb);
    return samples;
}

// Seeded white noise added `snrDb` under the level of the samples that sound (over 1 % of the peak).
void addNoise (std::vector<float>& s, double snrDb, unsigned seed)
{
    double power = 0.0;
    size_t sounding = 0;
    const float floor = peakOf (s) * 0.01f;
    for (float x : s)
        if (std::abs (x) > floor)
        {
            power += static_cast<double> (x) * x;
            ++sounding;
        }
    const double noiseRms = std::sqrt (power / static_cast<double> (std::max<size_t> (sounding, 1)) * std::pow (10.0, -snrDb / 10.0));
    std::mt19937 random (seed);
    std::normal_distribution<double> gauss (0.0, noiseRms);
    for (auto& x : s)
        x += static_cast<float> (gauss (random));
}

// TQ_SCAN_SNR_DB, when set, adds noise that far under every render's level (the tables under noise).
const char* noiseKnob() { return std::getenv ("TQ_SCAN_SNR_DB"); }

using Engine = ScanEngine;

const std::vector<Engine> kEngines = std::getenv ("TQ_SCAN_NATIVE_ONLY") != nullptr
                                         ? std::vector<Engine> { { "native", -1 } }
                                         : everyScanAnd ({ { "aubionotes", -2 }, { "aubionotes100ms", -2, 0.1 } });

bool isAubio (const Engine& e) { return e.detail == -2; }

std::vector<notematch::Note> notesOf (const Piece& p, int detail)
{
    if (detail == -2)
        return aubioNotes (p.wav);
    return detail == -1 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, detail));
}

// What one engine found in one render.
struct Result
{
    NoteScore score;
    RestruckCount pairs;
    int early = 0, late = 0;  // notes starting before the first sound, after the last release
    std::string outside, notes;
};

Result resultOf (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found, std::pair<double, double> span,
                 double within = 0.05)
{
    Result r;
    r.score = scoreNotes (played, found, within);
    r.pairs = countRestruck (played, found);
    r.notes = notematch::notesText (found);
    for (const auto& f : found)
    {
        if (f.onset < span.first - 0.03)
            ++r.early;
        if (f.onset > span.second)
            ++r.late;
        if (f.onset < span.first - 0.03 || f.onset > span.second)
            r.outside += " " + std::to_string (f.onset).substr (0, 6) + "/" + std::to_string (static_cast<int> (f.pitch));
    }
    return r;
}

struct Total
{
    NoteScore score;
    int pairs = 0, split = 0, early = 0, late = 0;

    void add (const Result& r)
    {
        score += r.score;
        pairs += r.pairs.pairs;
        split += r.pairs.split;
        early += r.early;
        late += r.late;
    }
};

std::string cells (const Total& t)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision (2) << t.split << "/" << t.pairs << " (" << (t.pairs > 0 ? 100 * t.split / t.pairs : 100) << " %) | "
      << t.score.precision() << " | " << t.score.recall() << " | " << t.early << " | " << t.late;
    return s.str();
}

// Runs fn(0) .. fn(n - 1) over a few threads. No tool runs meanwhile: a child forked while other
// threads of a sanitized program allocate can hang on the allocator's lock before it execs.
void parallelFor (size_t n, const std::function<void (size_t)>& fn)
{
    const size_t threads = std::min<size_t> (n, std::max (2u, std::thread::hardware_concurrency() / 2));
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back ([&] {
            for (size_t k = next++; k < n; k = next++)
                fn (k);
        });
    for (auto& t : pool)
        t.join();
}

// A render of one program's melody in one seed set, and what each engine found in it.
struct Row
{
    const Program* in = nullptr;
    bool scoring = false;
    unsigned take = 0;
    Draw draw;
    Piece piece;
    std::pair<double, double> span;
    std::vector<Result> byEngine;
};

// What the scans keep on these seeds, per engine over the 60 melodies of either set: a share of
// the pairs split and a precision 0.07 and 0.05 under the lesser set's, and at most two notes
// more outside the sound than the set with more. (Today a few notes start up to 100 ms before
// the first sound at low levels, and a few in the tails of ringing and reverberant sounds under
// 40 dB of their peak.)
struct Floor
{
    double split, precision;
    int outside;
};

const std::map<std::string, Floor> kFloors {
    { "native", { 0.50, 0.71, 5 } },    { "classic512", { 0.41, 0.72, 3 } }, { "classic1K", { 0.49, 0.72, 3 } },
    { "classic2K", { 0.52, 0.74, 4 } }, { "classic4K", { 0.51, 0.73, 6 } },  { "classic8K", { 0.49, 0.75, 6 } },
    { "classicBLEND", { 0.51, 0.73, 9 } },
};

void printTable (const std::string& title, const std::vector<Row>& rows, bool scoring)
{
    std::cout << "\n" << title << "\n| family | engine | pairs split | precision | recall | before the sound | after it |\n|---|---|---|---|---|---|---|\n";
    std::vector<Total> all (kEngines.size());
    for (const auto* family : kFamilies)
        for (size_t e = 0; e < kEngines.size(); ++e)
        {
            Total t;
            for (const auto& r : rows)
                if (r.scoring == scoring && std::string (r.in->family) == family && ! r.byEngine.empty())
                    t.add (r.byEngine[e]);
            for (const auto& r : rows)
                if (r.scoring == scoring && std::string (r.in->family) == family && ! r.byEngine.empty())
                    all[e].add (r.byEngine[e]);
            std::cout << "| " << family << " | " << kEngines[e].name << " | " << cells (t) << " |\n";
        }
    for (size_t e = 0; e < kEngines.size(); ++e)
        std::cout << "| all | " << kEngines[e].name << " | " << cells (all[e]) << " |\n";
    std::cout << std::flush;
}

TEST (ScanSeededFamilies, SeededMelodiesOfThirtyProgramsKeepWhatTheyReach)
{
    test::TempFolder dir ("tq-scanseededfamilies-");
    std::vector<Row> rows;
    for (const bool scoring : { false, true })
        for (unsigned take = 0; take < kTakes; ++take)
            for (size_t k = 0; k < kPrograms.size(); ++k)
            {
                if (const char* only = std::getenv ("TQ_SCAN_FAMILY"); only != nullptr && std::string (only) != kPrograms[k].family)
                    continue;
                Row r;
                r.in = &kPrograms[k];
                r.scoring = scoring;
                r.take = take;
                r.draw = drawMelody ((scoring ? kScoringSeed : kTuningSeed) + 100 * take + static_cast<unsigned> (k), kPrograms[k], 7.0);
                rows.push_back (std::move (r));
            }
    for (size_t k = 0; k < rows.size(); ++k)
    {
        auto& r = rows[k];
        const std::string name = std::string (r.in->name) + (r.scoring ? "-scoring" : "-tuning") + std::to_string (r.take);
        double rate = 44100.0;
        auto samples = renderDraw (dir, name + "-render", r.in->program, r.draw, rate);
        if (samples.empty())
            continue;
        scaleToDb (samples, r.draw.levelDb);
        samples.insert (samples.begin(), gridShift(), 0.0f);
        Piece clean;
        clean.samples = samples;
        clean.rate = rate;
        if (noiseKnob() != nullptr)
            addNoise (samples, std::atof (noiseKnob()), (r.scoring ? kScoringSeed : kTuningSeed) + 100 * r.take + static_cast<unsigned> (k) + 7);
        r.piece = decodedPiece (dir, name, samples, rate, truthOf (r.draw.notes, static_cast<double> (gridShift()) / rate));
        r.span = soundSpan (clean);
        r.byEngine.resize (kEngines.size());
    }
    for (const auto& r : rows)
        ASSERT_GT (r.piece.samples.size(), static_cast<size_t> (r.piece.rate)) << r.in->name << ": fluidsynth or python3-mido missing";
    parallelFor (rows.size() * kEngines.size(), [&] (size_t k) {
        auto& r = rows[k / kEngines.size()];
        const auto e = k % kEngines.size();
        if (! isAubio (kEngines[e]))
            r.byEngine[e] = resultOf (r.piece.notes, notesOf (r.piece, kEngines[e].detail), r.span, kEngines[e].within);
    });
    for (auto& r : rows)
    {
        const auto aubio = aubioNotes (r.piece.wav);
        for (size_t e = 0; e < kEngines.size(); ++e)
            if (isAubio (kEngines[e]))
                r.byEngine[e] = resultOf (r.piece.notes, aubio, r.span, kEngines[e].within);
    }
    for (const auto& r : rows)
    {
        std::ostringstream s;
        s << std::fixed << std::setprecision (2) << (r.scoring ? "scoring " : "tuning ") << r.take << " " << r.in->family << ", " << r.in->name << " ("
          << (std::string (r.draw.soundFont) == kFluidGm ? "FluidR3" : "TimGM6mb") << ", " << r.draw.tempo << " BPM, " << r.draw.levelDb
          << " dBFS, " << r.draw.notes.size() << " notes, sound from " << r.span.first << " to " << r.span.second << " s):";
        std::cout << s.str() << "\n";
        for (size_t e = 0; e < kEngines.size(); ++e)
        {
            const auto& got = r.byEngine[e];
            std::cout << "  " << kEngines[e].name << ": " << got.score.text() << ", pairs split " << got.pairs.split << " of "
                      << got.pairs.pairs << " (not at" << got.pairs.unsplit << "), outside the sound " << got.early + got.late << got.outside << "\n";
            if (got.early + got.late > 0 || std::getenv ("TQ_SCAN_PRINT_NOTES") != nullptr)
                std::cout << "    played" << notematch::notesText (r.piece.notes) << "\n    found" << got.notes << "\n";
        }
    }
    printTable ("Tuning seeds", rows, false);
    printTable ("Scoring seeds", rows, true);
    for (const bool scoring : { false, true })
        for (size_t e = 0; e < kEngines.size(); ++e)
        {
            if (isAubio (kEngines[e]) || std::getenv ("TQ_SCAN_FAMILY") != nullptr || noiseKnob() != nullptr)
                continue;
            Total t;
            for (const auto& r : rows)
                if (r.scoring == scoring)
                    t.add (r.byEngine[e]);
            const auto& floor = kFloors.at (kEngines[e].name);
            SCOPED_TRACE (std::string (scoring ? "scoring, " : "tuning, ") + kEngines[e].name + ": " + cells (t));
            EXPECT_GE (t.split, floor.split * t.pairs);
            EXPECT_GE (t.score.precision(), floor.precision);
            EXPECT_LE (t.early + t.late, floor.outside);
        }
}

// The renders of one family's programs on the tuning seeds, each with what every scan found in it.
// Each row's melody scanned by every engine, all at once.
void scanRows (std::vector<Row>& rows, const std::vector<Engine>& engines)
{
    parallelFor (rows.size() * engines.size(), [&] (size_t k) {
        auto& r = rows[k / engines.size()];
        const auto e = k % engines.size();
        r.byEngine[e] = resultOf (r.piece.notes, notesOf (r.piece, engines[e].detail), r.span, engines[e].within);
    });
}

std::vector<Row> familyRows (const test::TempFolder& dir, const char* family, const std::vector<Engine>& engines)
{
    std::vector<Row> rows;
    for (unsigned take = 0; take < kTakes; ++take)
        for (size_t k = 0; k < kPrograms.size(); ++k)
            if (std::string (kPrograms[k].family) == family)
            {
                Row r;
                r.in = &kPrograms[k];
                r.take = take;
                r.draw = drawMelody (kTuningSeed + 100 * take + static_cast<unsigned> (k), kPrograms[k], 7.0);
                const std::string name = std::string (r.in->name) + "-tuning" + std::to_string (take);
                double rate = 44100.0;
                auto samples = renderDraw (dir, name + "-render", r.in->program, r.draw, rate);
                if (samples.empty())
                    continue;
                scaleToDb (samples, r.draw.levelDb);
                r.piece = decodedPiece (dir, name, samples, rate, truthOf (r.draw.notes));
                r.span = soundSpan (r.piece);
                r.byEngine.resize (engines.size());
                rows.push_back (std::move (r));
            }
    scanRows (rows, engines);
    return rows;
}

// Each scan's pairs over a family's rows, printing the pairs it left one note.
Total familyTotal (const std::vector<Row>& rows, size_t e, const Engine& engine)
{
    Total t;
    for (const auto& r : rows)
    {
        t.add (r.byEngine[e]);
        if (! r.byEngine[e].pairs.unsplit.empty())
            std::cout << "  " << engine.name << " " << r.in->name << " take " << r.take << " ("
                      << (std::string (r.draw.soundFont) == kFluidGm ? "FluidR3" : "TimGM6mb") << ", " << r.draw.levelDb
                      << " dBFS): pairs one note at" << r.byEngine[e].pairs.unsplit << "\n    played" << notematch::notesText (r.piece.notes)
                      << "\n    found" << r.byEngine[e].notes << "\n";
    }
    std::cout << engine.name << ": " << cells (t) << "\n" << std::flush;
    return t;
}

// The found notes with those an octave off the played note sounding at their start moved to its
// key: a pipe organ with a stop an octave under its keys reads so.
std::vector<notematch::Note> octaveBlind (const std::vector<notematch::Note>& played, std::vector<notematch::Note> found)
{
    for (auto& f : found)
        if (const auto* p = playedAt (played, f.onset); p != nullptr && std::abs (std::abs (f.pitch - p->pitch) - 12.0) < 0.5)
            f.pitch = p->pitch;
    return found;
}

// An organ has no decay: a key played again falls to its release and the next key's attack
// builds at once, at the level of its own velocity. Its pairs are split in every scan (on their
// key or an octave off it) like any held tone's let go and played again.
TEST (ScanSeededFamilies, OrgansPlayedAgainSplit)
{
    test::TempFolder dir ("tq-scanseededorgans-");
    const auto engines = everyScanAnd ({});
    const auto rows = familyRows (dir, "organs", engines);
    ASSERT_EQ (rows.size(), 3 * kTakes) << "fluidsynth or python3-mido missing";
    for (size_t e = 0; e < engines.size(); ++e)
    {
        familyTotal (rows, e, engines[e]);
        int pairs = 0, split = 0;
        for (const auto& r : rows)
        {
            std::vector<notematch::Note> found;
            for (const auto& n : octaveBlind (r.piece.notes, notesOf (r.piece, engines[e].detail)))
                found.push_back (n);
            const auto c = countRestruck (r.piece.notes, found);
            pairs += c.pairs;
            split += c.split;
            if (! c.unsplit.empty())
                std::cout << "  " << engines[e].name << " " << r.in->name << " take " << r.take << ": one note, an octave off or not, at" << c.unsplit << "\n";
        }
        SCOPED_TRACE (std::string (engines[e].name) + ": " + std::to_string (split) + " of " + std::to_string (pairs) + " split");
        EXPECT_GE (split, 0.8 * pairs);
    }
}

// The tuning-seed melodies of `names` with a second of silence before and after, under white
// noise 10 dB under them (tags `tag` + "-" and "noisy-" + tag), and where each sounds in `spans`.
std::vector<Piece> noisyTuningMelodies (const test::TempFolder& dir, const std::string& tag, const std::vector<const char*>& names,
                                        std::vector<std::pair<double, double>>& spans)
{
    std::vector<Piece> pieces;
    for (size_t k = 0; k < names.size(); ++k)
    {
        Draw draw;
        double rate = 44100.0;
        auto samples = renderTuningMelody (dir, tag + "-", names[k], draw, rate);
        if (samples.size() <= static_cast<size_t> (rate))
            return {};
        const auto lead = static_cast<size_t> (rate);
        samples.insert (samples.begin(), lead, 0.0f);
        samples.resize (samples.size() + lead, 0.0f);
        Piece clean;
        clean.samples = samples;
        clean.rate = rate;
        spans.push_back (soundSpan (clean));
        addNoise (samples, 10.0, kTuningSeed + 11 + static_cast<unsigned> (k));
        pieces.push_back (decodedPiece (dir, tag + "noisy-" + names[k], samples, rate, truthOf (draw.notes, 1.0)));
    }
    return pieces;
}

// Melodies of the tuning seeds under white noise 10 dB under them (10 dB SNR), with a second
// of the noise alone before and after them: the native scan reads the recording's noise from its
// own quiet stretches, finds most of the keys played over it within 50 ms and no note in the
// noise alone.
TEST (ScanSeededFamilies, MelodiesUnderNoiseTenDbDownSeenOverIt)
{
    test::TempFolder dir ("tq-scanseedednoise-");
    const std::vector<const char*> names { "piano", "marimba", "altosax", "trumpet", "flute", "harp" };
    std::vector<std::pair<double, double>> spans;
    const auto pieces = noisyTuningMelodies (dir, "noise", names, spans);
    ASSERT_EQ (pieces.size(), names.size()) << "fluidsynth or python3-mido missing";
    NoteScore total;
    int outside = 0;
    for (size_t k = 0; k < names.size(); ++k)
    {
        const auto& piece = pieces[k];
        const auto& span = spans[k];
        const auto r = resultOf (piece.notes, notesOf (piece, -1), span);
        std::cout << names[k] << ": " << r.score.text() << ", outside the sound " << r.early + r.late << r.outside << "\n    played"
                  << notematch::notesText (piece.notes) << "\n    found" << r.notes << "\n";
        total += r.score;
        outside += r.early + r.late;
    }
    SCOPED_TRACE (total.text());
    EXPECT_GE (total.recall(), 0.6);
    EXPECT_GE (total.precision(), 0.7);
    EXPECT_EQ (outside, 0);
}

// Tuning-seed melodies under white noise 10 dB under them, as the tables under noise add it,
// whose held notes the native scan read as two or more where its pitch frames lost the tone
// while its partials still stood well over the noise (a pan flute's high key, a French horn's
// and a flute's held keys): each note played is read as one note on its key at most, and the pairs of a
// key struck again split as they did.
TEST (ScanSeededFamilies, HeldNotesUnderNoiseReadAsOne)
{
    struct Case
    {
        const char* name;
        unsigned take;
        int split;  // the pairs split while its held notes were cut
    };
    const std::vector<Case> cases { { "panflute", 0, 1 }, { "frenchhorn", 1, 1 }, { "flute", 1, 2 } };
    test::TempFolder dir ("tq-scanseededheldnoise-");
    std::vector<Piece> pieces;
    for (const auto& c : cases)
    {
        const auto& in = programNamed (c.name);
        const auto k = static_cast<unsigned> (&in - kPrograms.data());
        const auto draw = drawMelody (kTuningSeed + 100 * c.take + k, in, 7.0);
        const std::string name = std::string (c.name) + "-tuning" + std::to_string (c.take);
        double rate = 44100.0;
        auto samples = renderDraw (dir, name + "-render", in.program, draw, rate);
        ASSERT_GT (samples.size(), static_cast<size_t> (rate)) << "fluidsynth or python3-mido missing";
        scaleToDb (samples, draw.levelDb);
        // (the noise the table adds to this render, seeded by its row there)
        const auto row = c.take * static_cast<unsigned> (kPrograms.size()) + k;
        addNoise (samples, 10.0, kTuningSeed + 100 * c.take + row + 7);
        pieces.push_back (decodedPiece (dir, name, samples, rate, truthOf (draw.notes)));
    }
    std::vector<std::vector<notematch::Note>> found (pieces.size());
    parallelFor (pieces.size(), [&] (size_t k) { found[k] = notesOf (pieces[k], -1); });
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const auto& played = pieces[k].notes;
        const auto pairs = countRestruck (played, found[k]);
        SCOPED_TRACE (std::string (cases[k].name) + " take " + std::to_string (cases[k].take) + ": " + scoreNotes (played, found[k]).text()
                      + "\n    played" + notematch::notesText (played) + "\n    found" + notematch::notesText (found[k]));
        for (const auto& p : played)
            EXPECT_LE (sameKeyPieces (p, found[k]).size(), 1u) << "the note played at " << p.onset << " s";
        EXPECT_GE (pairs.split, cases[k].split);
    }
}

// The same melodies under the same noise, scanned by the classic engine at every FFT size and in
// "BLEND": it reads the noise from the recording's own quiet stretches too, so most keys played
// over it are found within 50 ms (with the noise read as sound, the long windows missed or began
// late more than two in five) and no note lies in the noise alone.
TEST (ScanSeededFamilies, ClassicMelodiesUnderNoiseTenDbDownSeenOverIt)
{
    test::TempFolder dir ("tq-scanseededclassicnoise-");
    const std::vector<const char*> names { "piano", "marimba", "altosax", "trumpet", "flute", "harp" };
    std::vector<std::pair<double, double>> spans;
    const auto pieces = noisyTuningMelodies (dir, "classicnoise", names, spans);
    ASSERT_EQ (pieces.size(), names.size()) << "fluidsynth or python3-mido missing";
    std::vector<ScanEngine> sizes;
    for (const auto& e : everyScan())
        if (e.detail >= 0)
            sizes.push_back (e);
    std::vector<Result> results (sizes.size() * pieces.size());
    parallelFor (results.size(), [&] (size_t k) {
        const auto& piece = pieces[k % pieces.size()];
        results[k] = resultOf (piece.notes, notesOf (piece, sizes[k / pieces.size()].detail), spans[k % pieces.size()]);
    });
    for (size_t e = 0; e < sizes.size(); ++e)
    {
        NoteScore total;
        int outside = 0;
        for (size_t k = 0; k < pieces.size(); ++k)
        {
            const auto& r = results[e * pieces.size() + k];
            std::cout << sizes[e].name << " " << names[k] << ": " << r.score.text() << ", outside the sound " << r.early + r.late
                      << r.outside << "\n    played" << notematch::notesText (pieces[k].notes) << "\n    found" << r.notes << "\n";
            total += r.score;
            outside += r.early + r.late;
        }
        SCOPED_TRACE (std::string (sizes[e].name) + ": " + total.text());
        EXPECT_GE (total.recall(), 0.6);
        EXPECT_GE (total.precision(), 0.7);
        EXPECT_EQ (outside, 0);
    }
}

// Tuning-seed melodies whose first note the classic scan began in the render's faint bed before
// the first sound (4K, 8K, BLEND: the bed 30 dB and more under the note) or whose ringing tail it
// read as a note of its own (a string, a recorder's release, 35 dB and more under the ring), and
// a xylophone's short strokes under white noise 10 dB under them, whose noise alone before and
// after it the classic scan read notes in: in every scan each note begins where the sound is
// heard and none follows the last sound.
TEST (ScanSeededFamilies, NotesLieWhereTheSoundIsHeard)
{
    struct Case
    {
        const char* name;
        unsigned take;
        bool noisy = false;  // white noise 10 dB under it, as the tables under noise add it
    };
    const std::vector<Case> cases { { "steelguitar", 0 }, { "altosax", 0 }, { "altosax", 1 },      { "recorder", 0 },
                                    { "reedorgan", 0 },   { "sawlead", 0 }, { "squarelead", 1 },   { "xylophone", 0, true } };
    test::TempFolder dir ("tq-scanseededends-");
    const auto engines = everyScanAnd ({});
    std::vector<Row> rows;
    for (const auto& c : cases)
    {
        const auto* in = &programNamed (c.name);
        Row r;
        r.in = &*in;
        r.take = c.take;
        r.draw = drawMelody (kTuningSeed + 100 * c.take + static_cast<unsigned> (in - kPrograms.data()), *in, 7.0);
        const std::string name = std::string (c.name) + "-tuning" + std::to_string (c.take);
        double rate = 44100.0;
        auto samples = renderDraw (dir, name + "-render", in->program, r.draw, rate);
        ASSERT_GT (samples.size(), static_cast<size_t> (rate)) << "fluidsynth or python3-mido missing";
        scaleToDb (samples, r.draw.levelDb);
        Piece clean;
        clean.samples = samples;
        clean.rate = rate;
        r.span = soundSpan (clean);
        if (c.noisy)
            addNoise (samples, 10.0, kTuningSeed + 100 * c.take + static_cast<unsigned> (in - kPrograms.data()) + 7);
        r.piece = decodedPiece (dir, name, samples, rate, truthOf (r.draw.notes));
        r.byEngine.resize (engines.size());
        rows.push_back (std::move (r));
    }
    scanRows (rows, engines);
    for (const auto& r : rows)
        for (size_t e = 0; e < engines.size(); ++e)
        {
            const auto& got = r.byEngine[e];
            SCOPED_TRACE (std::string (r.in->name) + " take " + std::to_string (r.take) + ", " + engines[e].name + ", sound from "
                          + std::to_string (r.span.first) + " to " + std::to_string (r.span.second) + " s");
            EXPECT_EQ (got.early + got.late, 0) << "outside the sound:" << got.outside << "\n    played" << notematch::notesText (r.piece.notes)
                                                << "\n    found" << got.notes;
        }
}

// Melodies of held tones under white noise 20 dB under them, cut from their first note's start
// to their last note's end, so the noise never sounds alone and every quiet stretch holds a
// tone (at 10 dB the noise outsounds the tone there): the native scan reads the noise between
// the partials and finds most of the keys.
TEST (ScanSeededFamilies, HeldMelodiesUnderNoiseThatNeverPausesSeenOverIt)
{
    test::TempFolder dir ("tq-scanseedednoisecut-");
    const std::vector<const char*> names { "altosax", "trumpet", "flute", "clarinet", "violin", "oboe" };
    NoteScore total;
    for (size_t k = 0; k < names.size(); ++k)
    {
        Draw draw;
        double rate = 44100.0;
        auto samples = renderTuningMelody (dir, "noisecut-", names[k], draw, rate);
        ASSERT_GT (samples.size(), static_cast<size_t> (rate)) << "fluidsynth or python3-mido missing";
        const double from = draw.notes.front().onset, to = draw.notes.back().onset + draw.notes.back().length;
        samples = std::vector<float> (samples.begin() + static_cast<std::ptrdiff_t> (from * rate),
                                      samples.begin() + std::min (static_cast<std::ptrdiff_t> (to * rate), static_cast<std::ptrdiff_t> (samples.size())));
        addNoise (samples, 20.0, kTuningSeed + 23 + static_cast<unsigned> (k));
        const auto piece = decodedPiece (dir, std::string ("noisycut-") + names[k], samples, rate, truthOf (draw.notes, -from));
        const auto r = resultOf (piece.notes, notesOf (piece, -1), { 0.0, 1e9 });
        std::cout << names[k] << ": " << r.score.text() << "\n    played" << notematch::notesText (piece.notes) << "\n    found" << r.notes << "\n";
        total += r.score;
    }
    SCOPED_TRACE (total.text());
    EXPECT_GE (total.recall(), 0.8);
    EXPECT_GE (total.precision(), 0.85);
}

// A synth lead's voices beat, its level sinking and climbing back inside a held note as a key
// let go and played again does, and its partials sinking one by one there. On the tuning seeds'
// synth leads, each scan keeps the pairs it splits, its precision and its recall over the
// notes (the held notes no longer cut where their voices beat); the goal is 90 % of the pairs
// and 0.9 of both.
TEST (ScanSeededFamilies, SynthLeadsHeldThroughTheirBeats)
{
    struct Reach
    {
        int split;
        double precision, recall;
    };
    const std::map<std::string, Reach> reach { { "native", { 13, 0.84, 0.79 } },     { "classic512", { 9, 0.74, 0.73 } },
                                               { "classic1K", { 7, 0.77, 0.72 } },   { "classic2K", { 10, 0.74, 0.73 } },
                                               { "classic4K", { 11, 0.75, 0.73 } },  { "classic8K", { 10, 0.77, 0.75 } },
                                               { "classicBLEND", { 9, 0.75, 0.71 } } };
    test::TempFolder dir ("tq-scanseededleads-");
    const auto engines = everyScanAnd ({});
    const auto rows = familyRows (dir, "synthleads", engines);
    ASSERT_EQ (rows.size(), 3 * kTakes) << "fluidsynth or python3-mido missing";
    for (size_t e = 0; e < engines.size(); ++e)
    {
        const auto t = familyTotal (rows, e, engines[e]);
        const auto& r = reach.at (engines[e].name);
        SCOPED_TRACE (std::string (engines[e].name) + ": " + cells (t));
        EXPECT_GE (t.split, r.split);
        EXPECT_GE (t.score.precision(), r.precision);
        EXPECT_GE (t.score.recall(), r.recall);
    }
}

// Six programs of six families in turn, 8 s each, from the scoring seeds, with copies at 10 dB
// SNR (white noise) and with +0.2 added: the clean copy's notes and the offset one's lie inside
// the sound, and every engine finds the same notes with the offset as without it.
TEST (ScanSeededMix, SixFamiliesInTurnWithNoiseAndAnOffset)
{
    test::TempFolder dir ("tq-scanseededmix-");
    const std::vector<const char*> parts { "cello", "altosax", "harp", "marimba", "choiraahs", "squarelead" };
    const double seconds = 8.0;
    std::vector<std::vector<float>> renders (parts.size());
    std::vector<Draw> draws (parts.size());
    std::vector<const Program*> programs;
    for (const auto* name : parts)
        programs.push_back (&programNamed (name));
    std::vector<double> rates (parts.size(), 44100.0);
    for (size_t k = 0; k < parts.size(); ++k)
    {
        draws[k] = drawMelody (kScoringSeed + 100 + static_cast<unsigned> (k), *programs[k], seconds);
        renders[k] = renderDraw (dir, std::string ("mix-") + parts[k], programs[k]->program, draws[k], rates[k]);
        // each part at its own level, within 12 dB
        scaleToDb (renders[k], -6.0 - (draws[k].levelDb + 30.0) / 29.0 * 12.0);
    }
    std::vector<float> mix (gridShift(), 0.0f);
    std::vector<notematch::Note> truth;
    std::vector<double> starts;
    for (size_t k = 0; k < parts.size(); ++k)
    {
        ASSERT_GT (renders[k].size(), static_cast<size_t> (seconds / 2 * 44100)) << "fluidsynth or python3-mido missing";
        ASSERT_EQ (rates[k], 44100.0);
        starts.push_back (static_cast<double> (mix.size()) / 44100.0);
        for (const auto& n : truthOf (draws[k].notes, starts.back()))
            truth.push_back (n);
        renders[k].resize (static_cast<size_t> (seconds * 44100), 0.0f);
        mix.insert (mix.end(), renders[k].begin(), renders[k].end());
    }
    starts.push_back (1e9);
    scaleToDb (mix, -8.0);
    auto noisy = mix, offset = mix;
    addNoise (noisy, 10.0, kScoringSeed + 99);
    for (auto& x : offset)
        x += 0.2f;
    const std::vector<std::pair<const char*, const std::vector<float>*>> copies { { "clean", &mix }, { "snr10", &noisy }, { "dc0.2", &offset } };
    std::vector<Piece> pieces;
    for (const auto& [name, samples] : copies)
        pieces.push_back (decodedPiece (dir, std::string ("mix-") + name, *samples, 44100.0, truth));
    for (const auto& p : pieces)
        ASSERT_GT (p.samples.size(), static_cast<size_t> (40.0 * p.rate));
    const auto span = soundSpan (pieces[0]);
    std::vector<std::vector<notematch::Note>> found (copies.size() * kEngines.size());
    parallelFor (found.size(), [&] (size_t k) {
        if (! isAubio (kEngines[k % kEngines.size()]))
            found[k] = notesOf (pieces[k / kEngines.size()], kEngines[k % kEngines.size()].detail);
    });
    for (size_t k = 0; k < found.size(); ++k)
        if (isAubio (kEngines[k % kEngines.size()]))
            found[k] = notesOf (pieces[k / kEngines.size()], -2);
    const auto partOf = [&] (const std::vector<notematch::Note>& notes, size_t k) {
        std::vector<notematch::Note> out;
        for (const auto& n : notes)
            if (n.onset >= starts[k] - 0.03 && n.onset < starts[k + 1] - 0.03)
                out.push_back (n);
        return out;
    };
    std::cout << "| copy | engine | pairs split | precision | recall | before the sound | after it |\n|---|---|---|---|---|---|---|\n";
    for (size_t c = 0; c < copies.size(); ++c)
        for (size_t e = 0; e < kEngines.size(); ++e)
        {
            const auto& f = found[c * kEngines.size() + e];
            Total t;
            const auto r = resultOf (truth, f, span, kEngines[e].within);
            t.add (r);
            std::cout << "| " << copies[c].first << " | " << kEngines[e].name << " | " << cells (t) << " |";
            for (size_t k = 0; k < parts.size(); ++k)
            {
                const auto rp = resultOf (partOf (truth, k), partOf (f, k), span, kEngines[e].within);
                std::cout << " " << parts[k] << " " << rp.score.matched << "/" << rp.score.played << " (" << rp.score.found << " found, "
                          << rp.pairs.split << "/" << rp.pairs.pairs << ")";
            }
            std::cout << "\n";
            if (std::getenv ("TQ_SCAN_PRINT_NOTES") != nullptr)
                std::cout << "    played" << notematch::notesText (truth) << "\n    found" << notematch::notesText (f) << "\n";
            if (isAubio (kEngines[e]) || c == 1)
                continue;
            // (noise at 10 dB SNR sounds before the first note: its notes there are not counted)
            SCOPED_TRACE (std::string (copies[c].first) + ", " + kEngines[e].name);
            EXPECT_EQ (r.early, 0) << r.outside;
            EXPECT_EQ (r.late, 0) << r.outside;
        }
    std::cout << std::flush;
    for (size_t e = 0; e < kEngines.size(); ++e)
    {
        if (isAubio (kEngines[e]))
            continue;
        SCOPED_TRACE (kEngines[e].name);
        const auto& clean = found[e];
        const auto& offsetCopy = found[2 * kEngines.size() + e];
        const auto same = scoreNotes (clean, offsetCopy, 0.02);
        EXPECT_EQ (same.matched, static_cast<int> (clean.size())) << same.text();
        EXPECT_EQ (offsetCopy.size(), clean.size())
            << "without the offset" << notematch::notesText (clean) << "\n with it" << notematch::notesText (offsetCopy);
    }
}

}  // namespace
}  // namespace tq
