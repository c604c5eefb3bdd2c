// PRINT of sung syllables drawn at random from a seed (espeak-ng's third female voice and its
// default voice, vowels with and without a consonant or breath before them, pitches over each
// voice's range set by the voice or by sox's pitch shift, 44.1, 48 and 96 kHz): each syllable's
// note is on the key nearest the pitch it holds, in MPE and in plain notes, and a syllable sung
// again on its key is a note of its own; a vowel that swells is one note, and one that wanders
// over the middle between two keys bends as it does.

#include "voice/files/PrintMaterial.h"
#include "voice/files/PanelOutChoice.h"

#include "support/EspeakVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <random>
#include <string>

namespace tq
{
namespace
{

using namespace testprint;

juce::String installedVariant(const juce::String& name)
{
    const auto version = test::runTool({ "espeak-ng", "--version" });
    const auto installed = juce::File(version.fromFirstOccurrenceOf("Data at:", false, false).trim());
    juce::StringArray lines, kept;
    lines.addLines(installed.getChildFile("voices").getChildFile("!v").getChildFile(name).loadFileAsString());
    for (const auto& line : lines)
        if (!line.startsWith("name") && !line.startsWith("pitch") && !line.startsWith("language"))
            kept.add(line);
    return kept.joinIntoString("\n");
}

struct Sung
{
    juce::String text;    // what espeak-ng sang
    bool f3 = false;      // the third female voice, else the default one
    int shiftCents = 0;   // sox's pitch shift after the voice
    double from = 0.0, to = 0.0;  // where it sounds in the file
    double held = kNaN;   // aubiopitch's median over its vowel, the octave nearest the pitch asked
    double spread = kNaN; // how far that pitch moves there (its 10th to 90th percentile)
    double asked = 0.0;   // the pitch asked for
};

struct SungTake
{
    juce::File wav;
    std::vector<Sung> syllables;
    std::size_t pair = 0;  // syllables pair and pair + 1 are one key sung twice
};

// espeak-ng saying `text` into `raw` with a voice whose pitch spreads over [lowHz, highHz]: the
// f3 variant's lines (`f3Lines`), or the default male voice when they are empty.
void sayHeld(const test::TempFolder& dir, const juce::String& f3Lines, int lowHz, int highHz, const juce::File& raw, int speed,
             const juce::String& text)
{
    const auto root = test::monotoneVoiceData(dir, (lowHz + highHz) / 2);
    root.getChildFile("espeak-ng-data/voices/!v/tqheld")
        .replaceWithText("name tqheld\n" + (f3Lines.isNotEmpty() ? f3Lines : juce::String("gender male")) + "\npitch " + juce::String(lowHz)
                         + " " + juce::String(highHz) + "\n");
    test::runTool({ "espeak-ng", "--path=" + root.getFullPathName(), "-v", "en+tqheld", "-w", raw.getFullPathName(), "-s", juce::String(speed),
                    text });
}

// Seventeen syllables drawn from `seed` at `rate`: each a vowel (a, e, i, o, u), alone, after a
// consonant or after a breath, in one of the two voices at a pitch of its range, a quarter of them
// sung a few semitones off and moved there by sox's pitch shift, with 40-150 ms of silence
// between them; one key is sung twice in a row, 40-80 ms apart.
SungTake sungTake(const test::TempFolder& dir, unsigned seed, int rate)
{
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng); };
    const juce::StringArray vowels { "a", "e", "i", "o", "u" };
    const juce::StringArray starts { "", "", "l", "m", "n", "h", "s", "t", "p", "w" };
    const auto f3Lines = installedVariant("f3");
    EXPECT_TRUE(f3Lines.contains("formant")) << "espeak-ng's f3 variant";

    SungTake take;
    take.pair = static_cast<std::size_t>(2 + pick(12));
    juce::StringArray join { "sox", "-V1" };
    double t = 0.0;
    for (std::size_t i = 0; i < 17; ++i)
    {
        Sung s;
        s.f3 = pick(3) != 0;
        const bool repeat = i == take.pair + 1;
        if (repeat)
            s = take.syllables.back();
        else
        {
            s.text = "[[" + starts[pick(starts.size())] + vowels[pick(vowels.size())] + juce::String::repeatedString(":", 3 + pick(2)) + "]]";
            // half of them near the middle between two keys, where a key is easily taken amiss
            s.asked = (s.f3 ? uniform(57.0, 81.0) : uniform(43.0, 64.0));
            if (pick(2) == 0)
                s.asked = std::floor(s.asked) + 0.5 + uniform(-0.12, 0.12);
            s.shiftCents = pick(4) == 0 ? static_cast<int>(std::lround(uniform(-400.0, 400.0))) : 0;
        }
        const int spread = repeat ? 0 : 10 * pick(5);
        const int speed = 60 + 10 * pick(4);
        // The variant's pitch F gives a voice near F - 9 Hz.
        const int hz = juce::roundToInt(hzOf(s.asked - s.shiftCents / 100.0) + 9.0);
        const auto raw = dir.child("s" + juce::String(i) + "-raw.wav");
        sayHeld(dir, s.f3 ? f3Lines : juce::String(), hz - spread / 2, hz + spread / 2, raw, speed, s.text);
        const double gap = i == take.pair ? uniform(0.04, 0.08) : uniform(0.04, 0.15);
        // The syllable at the take's rate, and at 48 kHz for the pitch read beside ours (the
        // same at every rate).
        auto made = [&](int r, const juce::String& name) {
            const auto part = dir.child(name);
            juce::StringArray sox { "sox", "-V1", raw.getFullPathName(), "-r", juce::String(r), "-b", "24", "-c", "1",
                                    part.getFullPathName(), "silence", "1", "0.005", "0.3%", "reverse", "silence", "1", "0.005", "0.3%",
                                    "reverse" };
            if (s.shiftCents != 0)
                sox.addArray({ "pitch", juce::String(s.shiftCents) });
            sox.addArray({ "pad", "0", juce::String(gap, 3) });
            bool ok = false;
            test::runTool(sox, &ok);
            EXPECT_TRUE(ok) << sox.joinIntoString(" ");
            return part;
        };
        const auto part = made(rate, "s" + juce::String(i) + ".wav");
        const auto reference = made(48000, "s" + juce::String(i) + "-48k.wav");
        const auto [first, last, n] = soundingSpan(part);
        if (first > last)
            return take;
        const double a = first / static_cast<double>(rate), b = last / static_cast<double>(rate);
        s.from = t + a, s.to = t + b;
        // The held pitch: aubiopitch's yin and yinfft medians over the vowel's middle, where the
        // two agree within 0.3 semitone (each reads some of these vowels a tone or an octave off).
        std::vector<double> fftPitches;
        auto heldBy = [&](const std::vector<Frame>& frames, std::vector<double>& pitches) {
            for (const auto& f : frames)
                if (std::isfinite(f.pitch) && f.time > a + 0.35 * (b - a) && f.time < a + 0.8 * (b - a))
                    pitches.push_back(f.pitch + 12.0 * std::round((s.asked - f.pitch) / 12.0));
            return medianOf(pitches);
        };
        std::vector<double> yinPitches;
        const double yin = heldBy(aubioPitch(reference), yinPitches), fft = heldBy(aubioPitch(reference, "yinfft"), fftPitches);
        s.held = std::abs(yin - fft) < 0.3 ? 0.5 * (yin + fft) : kNaN;
        std::sort(fftPitches.begin(), fftPitches.end());
        if (fftPitches.size() >= 10)
            s.spread = fftPitches[fftPitches.size() * 9 / 10] - fftPitches[fftPitches.size() / 10];
        take.syllables.push_back(s);
        join.add(part.getFullPathName());
        t += n / static_cast<double>(rate);
    }
    take.wav = dir.child("take-" + juce::String(seed) + "-" + juce::String(rate) + ".wav");
    join.add(take.wav.getFullPathName());
    bool ok = false;
    test::runTool(join, &ok);
    EXPECT_TRUE(ok);
    return take;
}

// A held pitch is clear of the middle between two keys by more than half the 0.3 semitone the
// two readings beside ours may differ by.
constexpr double kClear = 0.35;

struct HeldScore
{
    int syllables = 0, unclear = 0, offKey = 0, bentOff = 0, jumps = 0, pairsMerged = 0, pairs = 0, missing = 0;
    int octaveTurns = 0, octaveKeys = 0, byTurns = 0;
    int aubioOff = 0, aubioMissing = 0;  // aubionotes on the same take, beside
};

// Prints the take as the panel does and counts the syllables whose note is not on the key nearest
// aubiopitch's held pitch (where that lies clear of the middle between two keys), the MPE notes
// whose bend over their middle holds more than half a semitone off a key the voice holds, or
// moves a semitone more than the voice there, and the pair sung twice printed as one note.
HeldScore scoreTake(const SungTake& take, bool plain, int rate, std::string& detail)
{
    HeldScore score;
    const OutChoice out(plain);
    const auto printed = out.print(take.wav, rate);
    const auto notes = printed->sequence.getNotes();
    using N = std::remove_reference_t<decltype(notes.front())>;
    std::vector<const N*> at(take.syllables.size(), nullptr);
    for (std::size_t i = 0; i < take.syllables.size(); ++i)
    {
        const auto& s = take.syllables[i];
        const double middle = s.from + 0.6 * (s.to - s.from);
        for (const auto& n : notes)
            if (secondsOf(n.start) <= middle && secondsOf(n.start + n.len) > middle)
                at[i] = &n;
        ++score.syllables;
        if (at[i] == nullptr)
        {
            ++score.missing;
            detail += " [" + std::to_string(i) + " no note]";
            continue;
        }
        const N& note = *at[i];
        // What the note holds: its key and its bend from a third in to near its end.
        std::vector<double> bend;
        if (!plain)
            for (int k = 0; k <= 40; ++k)
                bend.push_back(evaluatePitchCurve(note.PP, 0.35 + 0.5 * k / 40.0));
        const double held = plain ? 0.0 : medianOf(bend);
        const bool clear = std::isfinite(s.held) && std::abs(s.held - std::round(s.held)) < kClear;
        score.unclear += std::isfinite(s.held) ? 0 : 1;
        // (a key an octave or more off is the analyser reading the voice at its double period
        // over most of the note, counted apart)
        const bool octaveKey = std::isfinite(s.held) && std::abs(note.nn - s.held) >= 6.0;
        const bool off = clear && !octaveKey && note.nn != static_cast<int>(std::lround(s.held));
        score.octaveKeys += octaveKey ? 1 : 0;
        // (a pitch near the middle between two keys may be printed on either, the correction
        // pulling it to that key; a pitch clearly on the key is not bent to another)
        const bool bent = !plain && clear && std::abs(s.held - note.nn) < 0.5 && std::abs(held) > 0.5 && std::abs(held) < 6.0;
        // a bend that moves a semitone more over the middle than a clearly held voice does there;
        // one that moves an octave or more is the analyser reading this voice at its double
        // period by turns, counted apart
        // (a voice near the middle between two keys that drifts over it may be corrected to the
        // other key once; one that wobbles over it is still corrected to either by turns at
        // times, counted apart)
        bool jump = false, octave = false, byTurns = false;
        if (!plain && std::isfinite(s.spread))
        {
            int turns = 0;
            for (std::size_t k = 1; k < bend.size(); ++k)
                turns += std::lround(bend[k]) != std::lround(bend[k - 1]) ? 1 : 0;
            std::sort(bend.begin(), bend.end());
            const double moves = bend[bend.size() * 9 / 10] - bend[bend.size() / 10];
            jump = clear && moves > s.spread + 0.6 && moves < 6.0;
            byTurns = !clear && std::isfinite(s.held) && moves > s.spread + 0.6 && moves < 6.0 && turns > 1;
            octave = moves >= 6.0 || std::abs(held) >= 6.0;
        }
        score.octaveTurns += octave ? 1 : 0;
        score.byTurns += byTurns ? 1 : 0;
        score.offKey += off ? 1 : 0;
        score.bentOff += bent ? 1 : 0;
        score.jumps += jump ? 1 : 0;
        if (off || bent || jump || octave || octaveKey || byTurns)
            detail += " [" + std::to_string(i) + " " + s.text.toStdString() + (s.f3 ? " f3" : " default")
                      + (s.shiftCents != 0 ? " shift " + std::to_string(s.shiftCents) : std::string()) + " held "
                      + juce::String(s.held, 2).toStdString() + " key " + std::to_string(note.nn) + " bend " + juce::String(held, 2).toStdString()
                      + (jump ? " jumps" : "") + (octave ? " octave turns" : "") + (octaveKey ? " key an octave off" : "") + (byTurns ? " by turns" : "") + "]";
    }
    const auto beside = aubioNotes(take.wav);
    for (const auto& s : take.syllables)
    {
        const double middle = s.from + 0.6 * (s.to - s.from);
        const Note* hit = nullptr;
        for (const auto& n : beside)
            if (n.onset <= middle && n.onset + n.duration > middle)
                hit = &n;
        const bool clear = std::isfinite(s.held) && std::abs(s.held - std::round(s.held)) < kClear;
        score.aubioMissing += hit == nullptr ? 1 : 0;
        score.aubioOff += hit != nullptr && clear && std::lround(hit->pitch) != std::lround(s.held) ? 1 : 0;
    }
    ++score.pairs;
    if (at[take.pair] != nullptr && at[take.pair] == at[take.pair + 1])
    {
        ++score.pairsMerged;
        detail += " [pair " + std::to_string(take.pair) + " merged]";
    }
    return score;
}

void printTotal(bool plain, const HeldScore& total)
{
    std::cout << "[ " << (plain ? "plain" : "MPE") << " total ] keys off " << total.offKey << ", bent off " << total.bentOff << ", jumps " << total.jumps << " (octave turns " << total.octaveTurns << ", keys an octave off " << total.octaveKeys << ", near the middle by turns " << total.byTurns << ")"
              << ", missing " << total.missing << " of " << total.syllables << " (" << total.unclear << " unclear); pairs merged " << total.pairsMerged << " of "
              << total.pairs << " (aubionotes: keys off " << total.aubioOff << ", missing " << total.aubioMissing << ")" << std::endl;
}

// Each take is sung once and printed in MPE and as plain notes. Over all takes, at most
// `octaveAllowance` syllables a mode are printed with a key an octave off or a bend that turns
// an octave.
void runSeeds(const std::vector<unsigned>& seeds, int octaveAllowance = 0)
{
    test::TempFolder dir("tq-heldkey-");
    const int rates[] = { 44100, 48000, 96000 };
    HeldScore totals[2];
    for (unsigned seed : seeds)
        for (int rate : rates)
        {
            const auto take = sungTake(dir, seed, rate);
            ASSERT_EQ(take.syllables.size(), 17u);
            for (bool plain : { false, true })
            {
                std::string detail;
                const auto s = scoreTake(take, plain, rate, detail);
                std::cout << "[ seed " << seed << ", " << rate << " Hz, " << (plain ? "plain" : "MPE") << " ] keys off " << s.offKey
                          << ", bent off " << s.bentOff << ", jumps " << s.jumps << " (octave turns " << s.octaveTurns << "), missing " << s.missing << " of " << s.syllables << " (" << s.unclear << " unclear); pairs merged "
                          << s.pairsMerged << " of " << s.pairs << " (aubionotes: keys off " << s.aubioOff << ", missing "
                          << s.aubioMissing << ")" << detail << std::endl;
                auto& total = totals[plain ? 1 : 0];
                total.syllables += s.syllables, total.offKey += s.offKey, total.bentOff += s.bentOff, total.jumps += s.jumps;
                total.octaveTurns += s.octaveTurns, total.octaveKeys += s.octaveKeys, total.byTurns += s.byTurns;
                total.unclear += s.unclear, total.missing += s.missing, total.pairs += s.pairs, total.pairsMerged += s.pairsMerged;
                total.aubioOff += s.aubioOff, total.aubioMissing += s.aubioMissing;
                const auto where = "seed " + std::to_string(seed) + ", " + std::to_string(rate) + " Hz, " + (plain ? "plain" : "MPE");
                EXPECT_EQ(s.offKey, 0) << where << detail;
                EXPECT_EQ(s.bentOff, 0) << where << detail;
                EXPECT_EQ(s.jumps, 0) << where << detail;
                EXPECT_EQ(s.byTurns, 0) << where << detail;
                EXPECT_EQ(s.missing, 0) << where << detail;
                EXPECT_EQ(s.pairsMerged, 0) << where << detail;
            }
        }
    printTotal(false, totals[0]);
    printTotal(true, totals[1]);
    for (const auto& total : totals)
        EXPECT_LE(total.octaveKeys + total.octaveTurns, octaveAllowance);
}

// The frames from `from` to `to` (seconds) that are pitched, those read an octave or more under
// `held`, and the longest run of those (seconds).
struct LowFrames
{
    int voiced = 0, low = 0;
    double longest = 0.0;
};

template <typename Frames>
LowFrames framesReadLow(const Frames& frames, double from, double to, double held)
{
    LowFrames r;
    double runFrom = 0.0;
    bool inRun = false;
    for (const auto& f : frames)
        if (f.time > from && f.time < to)
        {
            const bool isLow = f.pitch < held - 6.0;  // (NaN where unpitched: no)
            r.voiced += std::isfinite(f.pitch) ? 1 : 0;
            r.low += isLow ? 1 : 0;
            if (isLow && !inRun)
                runFrom = f.time;
            inRun = isLow;
            if (isLow)
                r.longest = std::max(r.longest, f.time - runFrom);
        }
    return r;
}

// A breathy high vowel in the third female voice near the middle between two keys, as seeds 1,
// 301 and 303 drew them, at 44.1, 48 and 96 kHz: the analyser reads its vowel at its own period
// (its decimated lags are coarse there, and its breath makes every multiple of the period
// correlate about as well as the period), no run of the vowel's frames is read an octave or more
// low for 0.1 s, and every printed note is on the key nearest aubiopitch's held pitch. Before,
// runs of 0.3 to 0.5 s were read an octave or an octave and a fifth low, and notes were keyed
// there. Under one frame in 20 of the vowel is read an octave or more low at any rate. (Before a
// 96 kHz file's pitch path ran at the rate a 48 kHz file's does, a quarter of the "hi"'s frames
// were read an octave low there, in runs of up to 0.07 s.)
TEST(VoiceFileHeldKeyBreathy, HighVowelsAreReadAtTheirOwnPeriod)
{
    test::TempFolder dir("tq-breathy-");
    const auto f3Lines = installedVariant("f3");
    ASSERT_TRUE(f3Lines.contains("formant")) << "espeak-ng's f3 variant";
    struct Case
    {
        const char* text;
        double asked;
        int spreadHz, speed;
    };
    for (const Case c : { Case { "[[pi::::]]", 79.42, 20, 70 }, Case { "[[ni:::]]", 79.43, 30, 60 }, Case { "[[hi:::]]", 75.56, 20, 70 } })
        for (int rate : { 44100, 48000, 96000 })
        {
            const int hz = juce::roundToInt(hzOf(c.asked) + 9.0);
            const auto raw = dir.child("raw.wav"), wav = dir.child(juce::String(rate) + ".wav"), reference = dir.child("48k.wav");
            sayHeld(dir, f3Lines, hz - c.spreadHz / 2, hz + c.spreadHz / 2, raw, c.speed, c.text);
            for (const auto& [r, out] : { std::pair { rate, wav }, std::pair { 48000, reference } })
            {
                bool ok = false;
                test::runTool({ "sox", "-V1", raw.getFullPathName(), "-r", juce::String(r), "-b", "24", "-c", "1", out.getFullPathName(), "pad", "0.1", "0.1" }, &ok);
                ASSERT_TRUE(ok);
            }
            const auto [first, last, n] = soundingSpan(wav);
            ASSERT_LT(first, last);
            const double a = first / static_cast<double>(rate), b = last / static_cast<double>(rate);
            const auto heldBy = [&](const char* method) {
                std::vector<double> pitches;
                for (const auto& f : aubioPitch(reference, method))
                    if (std::isfinite(f.pitch) && f.time > a + 0.35 * (b - a) && f.time < a + 0.8 * (b - a))
                        pitches.push_back(f.pitch + 12.0 * std::round((c.asked - f.pitch) / 12.0));
                return medianOf(pitches);
            };
            const double yin = heldBy("yin"), fft = heldBy("yinfft");
            ASSERT_LT(std::abs(yin - fft), 0.3) << c.text << " at " << rate << " Hz: aubiopitch's two readings";
            const double held = 0.5 * (yin + fft);
            for (bool plain : { false, true })
            {
                const OutChoice out(plain);
                const auto printed = out.print(wav, rate);
                // Over the vowel (its onset's breath aside), the longest run of frames read an
                // octave or more low (the print takes a shorter one for a slip of the analyser).
                const auto [voiced, low, longest] = framesReadLow(printed->frames, a + 0.2 * (b - a), b, held);
                const auto where = std::string(c.text) + " at " + std::to_string(rate) + " Hz" + (plain ? ", plain" : ", MPE");
                std::cout << "[ " << where << " ] held " << held << ", frames read an octave or more low: " << low << " of " << voiced
                          << ", longest run " << longest << " s" << notematch::notesText(printed->notes) << std::endl;
                EXPECT_LT(longest, 0.1) << where;
                EXPECT_LE(low * 20, voiced) << where << ": frames read an octave or more low";
                // Every note on the key nearest the held pitch (a pitch near the middle between
                // two keys may be printed on either, and plain notes may split there).
                ASSERT_FALSE(printed->notes.empty()) << where;
                for (const auto& n : printed->notes)
                    if (std::abs(held - std::round(held)) < kClear)
                        EXPECT_EQ(n.pitch, std::round(held)) << where << notematch::notesText(printed->notes);
                    else
                        EXPECT_LT(std::abs(n.pitch - held), 1.0) << where << notematch::notesText(printed->notes);
            }
        }
}

// What a set of rough high vowels gave: per rate (44.1, 48, 96 kHz), the vowels read an octave
// or more low for 0.1 s over their body and those printed an octave off.
struct RoughScore
{
    int vowels = 0, lowRuns[3] = {}, octaveNotes[3] = {}, aubioOctaves = 0;
};

// High vowels in the third female voice, whose roughness makes alternate glottal cycles differ,
// drawn from `seed` (a vowel alone or after a consonant or breath, 72 to 81, a pitch held or
// spread over up to 30 Hz, at 44.1, 48 and 96 kHz): over each vowel's body (its onset and its
// fading end aside) the longest run of frames read an octave or more low, and whether a note is
// printed an octave off in MPE or in plain notes (its key, or a bend that turns an octave, to the
// vowel's end), against aubiopitch's held pitch, with aubionotes' notes an octave off beside.
void runRoughVowels(unsigned seed, RoughScore& score)
{
    test::TempFolder dir("tq-rough-");
    const auto f3Lines = installedVariant("f3");
    ASSERT_TRUE(f3Lines.contains("formant") && f3Lines.contains("roughness")) << "espeak-ng's f3 variant";
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng); };
    const juce::StringArray vowels { "i", "i", "e", "a", "u", "o" };
    const juce::StringArray starts { "", "", "m", "n", "p", "h", "l", "t" };
    const int rates[] = { 44100, 48000, 96000 };
    RoughScore here;
    for (int v = 0; v < 6; ++v)
    {
        const auto text = "[[" + starts[pick(starts.size())] + vowels[pick(vowels.size())] + juce::String::repeatedString(":", 3 + pick(2)) + "]]";
        const double asked = uniform(72.0, 81.0);
        const int spreadHz = 10 * pick(4), speed = 60 + 10 * pick(4);
        const int hz = juce::roundToInt(hzOf(asked) + 9.0);
        const auto raw = dir.child("raw.wav"), reference = dir.child("48k.wav");
        sayHeld(dir, f3Lines, hz - spreadHz / 2, hz + spreadHz / 2, raw, speed, text);
        const auto made = [&](int r, const juce::File& out) {
            bool ok = false;
            test::runTool({ "sox", "-V1", raw.getFullPathName(), "-r", juce::String(r), "-b", "24", "-c", "1", out.getFullPathName(), "pad", "0.1", "0.1" }, &ok);
            EXPECT_TRUE(ok);
        };
        made(48000, reference);
        const auto [first48, last48, n48] = soundingSpan(reference);
        ASSERT_LT(first48, last48);
        const double a = first48 / 48000.0, b = last48 / 48000.0;
        // (where it fades into its echo, every multiple of its period correlates as weakly as the
        // period: its frames are not counted, its notes are)
        const double body = a + 0.8 * (b - a);
        const auto heldBy = [&](const char* method) {
            std::vector<double> pitches;
            for (const auto& f : aubioPitch(reference, method))
                if (std::isfinite(f.pitch) && f.time > a + 0.35 * (b - a) && f.time < a + 0.8 * (b - a))
                    pitches.push_back(f.pitch + 12.0 * std::round((asked - f.pitch) / 12.0));
            return medianOf(pitches);
        };
        const double yin = heldBy("yin"), fft = heldBy("yinfft");
        const auto what = text.toStdString() + " asked " + juce::String(asked, 2).toStdString();
        if (!(std::abs(yin - fft) < 0.3))
        {
            std::cout << "[ seed " << seed << " " << what << " ] aubiopitch's two readings differ: " << yin << ", " << fft << std::endl;
            continue;
        }
        ++here.vowels;
        const double held = 0.5 * (yin + fft);
        for (const auto& n : aubioNotes(reference))
            if (n.onset < b && n.onset + n.duration > a + 0.5 * (b - a))
                here.aubioOctaves += std::abs(n.pitch - held) >= 6.0 ? 1 : 0;
        for (int r = 0; r < 3; ++r)
        {
            const int rate = rates[r];
            const auto wav = dir.child(juce::String(rate) + ".wav");
            made(rate, wav);
            bool lowRun = false, octaveNote = false;
            for (bool plain : { false, true })
            {
                const OutChoice out(plain);
                const auto printed = out.print(wav, rate);
                const auto [voiced, low, longest] = framesReadLow(printed->frames, a + 0.2 * (b - a), body, held);
                lowRun = lowRun || longest >= 0.1;
                for (const auto& p : printed->curve)
                    if (p.time > a + 0.2 * (b - a) && p.time < b - 0.03 && std::abs(p.pitch - held) >= 6.0)
                        octaveNote = true;
                const auto where = "seed " + std::to_string(seed) + " " + what + " at " + std::to_string(rate) + " Hz" + (plain ? ", plain" : ", MPE");
                std::cout << "[ " << where << " ] held " << held << ", frames an octave or more low: " << low << " of " << voiced
                          << ", longest run " << longest << " s" << notematch::notesText(printed->notes) << std::endl;
                ASSERT_FALSE(printed->notes.empty()) << where;
            }
            here.lowRuns[r] += lowRun ? 1 : 0;
            here.octaveNotes[r] += octaveNote ? 1 : 0;
        }
    }
    std::cout << "[ seed " << seed << " total ] of " << here.vowels << " vowels: read an octave low for 0.1 s at 44.1/48/96 kHz "
              << here.lowRuns[0] << "/" << here.lowRuns[1] << "/" << here.lowRuns[2] << ", printed an octave off " << here.octaveNotes[0] << "/"
              << here.octaveNotes[1] << "/" << here.octaveNotes[2] << " (aubionotes: notes an octave off " << here.aubioOctaves << ")" << std::endl;
    EXPECT_GE(here.vowels, 4);
    score.vowels += here.vowels, score.aubioOctaves += here.aubioOctaves;
    for (int r = 0; r < 3; ++r)
        score.lowRuns[r] += here.lowRuns[r], score.octaveNotes[r] += here.octaveNotes[r];
}

// Over a seed set, at each rate (44.1, 48, 96 kHz) at most `lowRuns` vowel prints read an
// octave low for 0.1 s and `octaveNotes` printed an octave off.
void runRoughSeeds(const std::vector<unsigned>& seeds, std::array<int, 3> lowRuns, std::array<int, 3> octaveNotes)
{
    RoughScore score;
    for (unsigned seed : seeds)
        runRoughVowels(seed, score);
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_LE(score.lowRuns[r], lowRuns[static_cast<size_t>(r)]) << "rate " << r;
        EXPECT_LE(score.octaveNotes[r], octaveNotes[static_cast<size_t>(r)]) << "rate " << r;
    }
}

// The seeds the period choice was tuned on. (Before each candidate counted with its height
// between whole lags, seed 11's "li" near 72.4 at 48 kHz, whose peak at its period is about a lag
// wide in the decimated window, correlated best near twice its period for 0.13 s and printed a
// note an octave low; before an unclear double gave way to a half within a tenth of it, its "pi"
// near 79.1 at 96 kHz was read an octave low for 0.11 s.)
TEST(VoiceFileHeldKeyRoughTuning, HighVowelsOfARoughVoiceReadAnOctaveLowOnlyWhereKnown)
{
    runRoughSeeds({ 11, 12 }, { 0, 0, 0 }, { 0, 0, 0 });
}

// Seeds never tuned on, but for seed 22's "i" near 79.5, whose frames set the tenth an unclear
// double gives way by. (Before a 96 kHz file's pitch path ran at the rate a 48 kHz file's does,
// seed 21's "nu" near 74.7 had its pitch an octave off for part of the note there; before the
// heights between whole lags, seed 22's "i" printed a note an octave low at its onset at 44.1 kHz;
// before the tenth, at 48 kHz too.)
TEST(VoiceFileHeldKeyRoughScoring, HighVowelsOfARoughVoiceReadAnOctaveLowOnlyWhereKnown)
{
    runRoughSeeds({ 21, 22, 23 }, { 0, 0, 0 }, { 0, 0, 0 });
}

// Seeds first sung after the double held by the continuity bonus alone was made to give way.
// (Before a 96 kHz file's pitch path ran at the rate a 48 kHz file's does, seed 31's "ti" near 79
// was read an octave low for 0.14 s there and printed with a note an octave low; before the
// heights between whole lags, its 48 kHz print was read low too, and seed 32's "hu" near 77.3 at
// 44.1 kHz was read an octave low for 0.4 s with a note there.)
TEST(VoiceFileHeldKeyRoughUnheard, HighVowelsOfARoughVoiceReadAnOctaveLowOnlyWhereKnown)
{
    runRoughSeeds({ 31, 32, 33 }, { 0, 0, 0 }, { 0, 0, 0 });
}

// Seeds first sung after an unclear double was made to give way to a half within a tenth of it
// (none of their prints was read an octave low before either).
TEST(VoiceFileHeldKeyRoughFresh, HighVowelsOfARoughVoiceReadAnOctaveLowOnlyWhereKnown)
{
    runRoughSeeds({ 41, 42, 43 }, { 0, 0, 0 }, { 0, 0, 0 });
}

// Seeds first sung after a 96 kHz file's pitch path was made to run at the rate a 48 kHz file's
// does.
TEST(VoiceFileHeldKeyRoughHighRate, HighVowelsOfARoughVoiceReadAnOctaveLowOnlyWhereKnown)
{
    runRoughSeeds({ 51, 52, 53 }, { 0, 0, 0 }, { 0, 0, 0 });
}

// A long vowel that swells (its level sinking to a tenth or less of the note's and climbing back
// over a tenth of a second or more, on one pitch) is one note in MPE and in plain notes, on the key
// nearest the pitch it holds, in both voices and at 44.1 and 96 kHz. Before, every such swell
// below a fifth of the level printed a second note of the same key.
TEST(VoiceFileHeldKeySwell, AVowelWhoseLevelSinksAndComesBackIsOneNote)
{
    test::TempFolder dir("tq-swell-");
    const auto f3Lines = installedVariant("f3");
    ASSERT_TRUE(f3Lines.contains("formant")) << "espeak-ng's f3 variant";
    struct Case
    {
        const char* text;
        bool f3;
        double asked;
        double swellHz;  // sox's tremolo: its speed and depth
        int depth;
    };
    const Case cases[] { { "[[a::::::::]]", false, 50.0, 1.1, 90 }, { "[[o::::::::]]", false, 57.0, 1.6, 85 },
                         { "[[la::::::::]]", true, 69.0, 1.3, 92 }, { "[[u::::::::]]", true, 74.0, 1.6, 85 },
                         { "[[ma::ma::]]", false, 52.0, 0.0, 0 }, { "[[a::?a::]]", false, 55.0, 0.0, 0 } };
    for (const Case& c : cases)
        for (int rate : { 44100, 96000 })
        {
            const int hz = juce::roundToInt(hzOf(c.asked) + 9.0);
            const auto raw = dir.child("raw.wav"), wav = dir.child(juce::String(rate) + ".wav");
            sayHeld(dir, c.f3 ? f3Lines : juce::String(), hz, hz, raw, 80, c.text);
            // A swell: the vowel held twice as long (its pitch kept), its level swung by sox's
            // tremolo. A syllable sung again straight after it (after a consonant or a catch of
            // the breath) is no swell.
            const bool swell = c.swellHz > 0.0;
            juce::StringArray sox { "sox", "-V1", raw.getFullPathName(), "-r", juce::String(rate), "-b", "24", "-c", "1", wav.getFullPathName(),
                                    "silence", "1", "0.005", "0.3%", "reverse", "silence", "1", "0.005", "0.3%", "reverse" };
            if (swell)
                sox.addArray({ "tempo", "-s", "0.45", "tremolo", juce::String(c.swellHz), juce::String(c.depth) });
            sox.addArray({ "pad", "0.1", "0.1" });
            bool ok = false;
            test::runTool(sox, &ok);
            ASSERT_TRUE(ok);
            const auto [first, last, n] = soundingSpan(wav);
            ASSERT_LT(first, last);
            const double a = first / static_cast<double>(rate), b = last / static_cast<double>(rate);
            for (bool plain : { false, true })
            {
                const OutChoice out(plain);
                const auto printed = out.print(wav, rate);
                const auto where = std::string(c.text) + (c.f3 ? " f3" : " default") + " at " + std::to_string(rate) + " Hz"
                                   + (plain ? ", plain" : ", MPE");
                std::cout << "[ " << where << " ] sounds " << a << " to " << b << " s" << notematch::notesText(printed->notes) << std::endl;
                std::vector<Note> inside;
                for (const auto& note : printed->notes)
                    if (note.onset < b && note.onset + note.duration > a)
                        inside.push_back(note);
                EXPECT_EQ(inside.size(), swell ? 1u : 2u) << where << notematch::notesText(printed->notes);
                for (const auto& note : inside)
                    EXPECT_EQ(note.pitch, c.asked) << where;
                if (swell && inside.size() == 1)
                {
                    EXPECT_GT(inside.front().duration, 0.7 * (b - a)) << where;
                }
            }
        }
}

// A vowel sung at the middle between two keys and wandering over it (espeak-ng's voices and
// sox's pitch bends of 15 to 20 cents either way, never within a quarter of a semitone of either
// key, at 44.1 and 96 kHz) prints in MPE as one note on either key whose bend follows the voice:
// over the vowel it moves no more than the voice does, and never a semitone by turns. Before, the correction pulled each crossing of the middle to
// the other key, and the bend flipped a semitone and back.
TEST(VoiceFileHeldKeyWander, AVoiceWanderingOverTheMiddleBetweenKeysBendsAsItDoes)
{
    test::TempFolder dir("tq-wander-");
    const auto f3Lines = installedVariant("f3");
    ASSERT_TRUE(f3Lines.contains("formant")) << "espeak-ng's f3 variant";
    struct Case
    {
        const char* text;
        bool f3;
        double asked;  // the middle between two keys
        int cents;     // how far either way the voice wanders
        double every;  // seconds from one side to the other
    };
    // (espeak-ng's default voice moves by itself: its longer vowels go on to a key at 96 kHz)
    const Case cases[] { { "[[ne:::]]", false, 44.5, 15, 0.15 }, { "[[a::::::]]", true, 64.5, 20, 0.2 },
                         { "[[e::::::]]", true, 72.5, 15, 0.1 } };
    for (const Case& c : cases)
        for (int rate : { 44100, 96000 })
        {
            const int hz = juce::roundToInt(hzOf(c.asked) + 9.0);
            const auto raw = dir.child("raw.wav"), wav = dir.child(juce::String(rate) + ".wav");
            sayHeld(dir, c.f3 ? f3Lines : juce::String(), hz, hz, raw, 80, c.text);
            juce::StringArray sox { "sox", "-V1", raw.getFullPathName(), "-r", juce::String(rate), "-b", "24", "-c", "1", wav.getFullPathName(),
                                    "silence", "1", "0.005", "0.3%", "reverse", "silence", "1", "0.005", "0.3%", "reverse", "tempo", "-s", "0.6",
                                    "bend", "0.05," + juce::String(c.cents) + "," + juce::String(c.every / 2.0, 3) };
            for (int k = 0; k < 6; ++k)
                sox.add("0," + juce::String((k % 2 == 0 ? -2 : 2) * c.cents) + "," + juce::String(c.every, 3));
            sox.addArray({ "pad", "0.1", "0.1" });
            bool ok = false;
            test::runTool(sox, &ok);
            ASSERT_TRUE(ok) << sox.joinIntoString(" ");
            const auto [first, last, n] = soundingSpan(wav);
            ASSERT_LT(first, last);
            const double a = first / static_cast<double>(rate), b = last / static_cast<double>(rate);
            const OutChoice out(false);
            const auto printed = out.print(wav, rate);
            const auto where = std::string(c.text) + (c.f3 ? " f3" : " default") + " at " + std::to_string(rate) + " Hz";
            const auto notes = printed->sequence.getNotes();
            std::vector<double> bend;
            int key = -1;
            for (const auto& note : notes)
                if (secondsOf(note.start) < b && secondsOf(note.start + note.len) > a)
                {
                    key = note.nn;
                    for (int k = 0; k <= 60; ++k)
                        bend.push_back(evaluatePitchCurve(note.PP, 0.2 + 0.6 * k / 60.0));
                }
            ASSERT_EQ(bend.size(), 61u) << where << ": one note" << notematch::notesText(printed->notes);
            const auto [lo, hi] = std::minmax_element(bend.begin(), bend.end());
            std::cout << "[ " << where << " ] key " << key << ", bend " << *lo << " to " << *hi << notematch::notesText(printed->notes)
                      << std::endl;
            EXPECT_LE(std::abs(key - c.asked), 0.5) << where;
            EXPECT_LT(*hi - *lo, 2.0 * c.cents / 100.0 + 0.3) << where << ": the bend flips a semitone";
        }
}

// The seeds the rules were tuned on and seeds never tuned on are entries of their own, so they
// run side by side.
TEST(VoiceFileHeldKeyTuning, SyllablesOnSeedsTunedOnPrintOnTheKeyTheyHold)
{
    runSeeds({ 1, 2, 101 });
}

// (Before a 96 kHz file's pitch path ran at the rate a 48 kHz file's does, seed 301's rough "hi"
// near 75.6 had its bend turn an octave there and its plain key an octave low; see
// VoiceFileHeldKeyBreathy.)
TEST(VoiceFileHeldKeyScoring, SyllablesOnSeedsNeverTunedOnPrintOnTheKeyTheyHold)
{
    runSeeds({ 301, 302, 303 });
}

// Seeds first sung after the period choice of breathy high vowels was mended. (Before an unclear
// double gave way to a half within a tenth of it, the first syllable of seed 402, a rough "mi" in
// the third female voice near 78.8, was read at its double period for 0.4 s at 48 kHz: its MPE
// bend turned an octave and its plain key was an octave low.)
TEST(VoiceFileHeldKeyFresh, SyllablesOnSeedsNeverTunedOnPrintOnTheKeyTheyHold)
{
    runSeeds({ 401, 402, 403 });
}

// Seeds first sung after a swell's climb and the correction's pull over the middle between two
// keys were mended.
TEST(VoiceFileHeldKeyUnheard, SyllablesOnSeedsNeverTunedOnPrintOnTheKeyTheyHold)
{
    runSeeds({ 501, 502, 503 });
}

} // namespace
} // namespace tq
