// The native extractor, run as File > Scan Audio runs it with the modal's defaults, on held
// pitches whose level moves: sustained monotone espeak-ng vowels at two registers (their level
// sinks and swells again from phoneme to phoneme) and fluidsynth melodies of Voice Oohs, a flute
// and an alto sax, legato and detached, the detached ones with repeated keys. A held pitch is
// one note; a repeated key with an attack of its own is a note of its own. Scored as notes
// (onset within 50 ms, key equal to the truth's), aubionotes beside ours.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::NoteScore;
using notematch::scoreNotes;

class ScanHeldNote : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new test::TempFolder ("tq-scanheld-");
        auto& d = *dir;
        pieces = new std::vector<Piece>();
        auto& v = *pieces;
        v.push_back (monotoneVowels (d, "low-monotone-vowels", { { "[[a:a:a:a:]]", 45 }, { "[[i:i:i:i:]]", 48 }, { "[[u:u:u:u:]]", 52 },
                                                                 { "[[E:E:E:E:]]", 55 }, { "[[o:o:o:o:]]", 59 } }));
        v.push_back (monotoneVowels (d, "high-monotone-vowels", { { "[[a:a:a:a:]]", 64 }, { "[[i:i:i:i:]]", 67 }, { "[[u:u:u:u:]]", 71 },
                                                                  { "[[E:E:E:E:]]", 74 }, { "[[o:o:o:o:]]", 77 } }));
        const std::vector<int> legato { 60, 62, 67, 64, 72, 69, 65, 67, 60, 71, 62, 74, 70, 65 };
        const std::vector<int> repeated { 64, 64, 67, 69, 69, 65, 62, 62, 60, 67, 67, 64 };
        // Voice Oohs of both Debian SoundFonts (the larger one's speaks up to 0.11 s after its
        // note-on, beyond the onset tolerance, in legato), a flute and an alto sax
        struct Voice
        {
            const char* name;
            int program;
            const char* soundFont;
        };
        for (const auto& [name, program, font] :
             { Voice { "voice-oohs", 53, kFluidGm }, Voice { "tim-voice-oohs", 53, kTimGm }, Voice { "flute", 73, kFluidGm },
               Voice { "altosax", 65, kFluidGm } })
        {
            v.push_back (fluidMelody (d, std::string (name) + "-legato", program, legato, 0.3, 1.0, font));
            v.push_back (fluidMelody (d, std::string (name) + "-detached", program, repeated, 0.45, 0.6, font));
        }
        // softer: the 60 after the 62s enters through the 62's tail, so the pitch its change
        // confirmed lies a key above it, and swells twice
        v.push_back (fluidMelody (d, "voice-oohs-detached-at-90", 53, repeated, 0.45, 0.6, kFluidGm, 90));
        // a tune of quarters and halves at 0.5 s a beat, legato, whose fall from 67 to 57 reads
        // the 67 an octave down as the 57 enters
        const std::vector<std::pair<int, double>> tune { { 60, 0.5 }, { 64, 0.5 }, { 67, 0.5 }, { 72, 1.0 }, { 69, 0.5 }, { 65, 0.5 },
                                                         { 62, 0.5 }, { 71, 0.5 }, { 67, 0.5 }, { 57, 0.5 }, { 64, 0.5 }, { 60, 1.0 } };
        v.push_back (fluidTune (d, "voice-oohs-tune-legato", 53, tune, 1.0, kFluidGm, 90));
        for (const auto& p : v)
            nativeOf()[p.name] = asNotes (nativeNotes (p));
    }

    static void TearDownTestSuite()
    {
        delete pieces;
        delete dir;
        pieces = nullptr;
        dir = nullptr;
    }

    static test::TempFolder* dir;
    static std::vector<Piece>* pieces;
    // the native notes of each piece
    static std::map<std::string, std::vector<notematch::Note>>& nativeOf()
    {
        static std::map<std::string, std::vector<notematch::Note>> m;
        return m;
    }
};

test::TempFolder* ScanHeldNote::dir = nullptr;
std::vector<Piece>* ScanHeldNote::pieces = nullptr;

TEST_F (ScanHeldNote, MaterialIsMade)
{
    for (const auto& p : *pieces)
    {
        SCOPED_TRACE (p.name);
        ASSERT_GT (p.samples.size(), static_cast<size_t> (kRate)) << "sox, fluidsynth, python3-mido or espeak-ng missing";
        for (const auto& n : p.notes)
        {
            if (p.kind != Kind::vowel)
                continue;
            // the monotone sits on its key, and lasts as long as a held vowel
            EXPECT_LT (std::abs (n.pitch - std::round (n.pitch)), 0.15) << n.pitch;
            EXPECT_GE (n.duration, 0.9);
            EXPECT_LE (n.duration, 1.3);
        }
    }
}

TEST_F (ScanHeldNote, AHeldPitchIsOneNote)
{
    for (const auto& p : *pieces)
    {
        SCOPED_TRACE (p.name);
        const auto& found = nativeOf().at (p.name);
        for (const auto& played : p.notes)
        {
            const auto cut = sameKeyPieces (played, found);
            EXPECT_LE (cut.size(), 1u) << "the note " << played.pitch << " at " << played.onset << " s is cut into "
                                      << notematch::notesText (cut) << "\n  found " << notematch::notesText (found);
        }
    }
}

TEST_F (ScanHeldNote, NotesOverTheMaterial)
{
    NoteScore nativeAll, aubioAll;
    for (const auto& p : *pieces)
    {
        const auto& found = nativeOf().at (p.name);
        const auto n = scoreNotes (p.notes, found);
        const auto a = scoreNotes (p.notes, aubioNotes (p.wav));
        std::cout << p.name << "\n  native     " << n.text() << "\n  aubionotes " << a.text() << std::endl;
        if (n.f1() < 1.0)
            std::cout << "  played " << notematch::notesText (p.notes) << "\n  native " << notematch::notesText (found) << std::endl;
        nativeAll += n;
        aubioAll += a;
        // the detached repeats are notes of their own
        if (p.name.find ("detached") != std::string::npos)
        {
            EXPECT_GE (n.recall(), 0.9) << p.name;
        }
    }
    std::cout << "all\n  native     " << nativeAll.text() << "\n  aubionotes " << aubioAll.text() << std::endl;
    EXPECT_GE (nativeAll.precision(), 0.9);
    EXPECT_GE (nativeAll.recall(), 0.9);
}

TEST_F (ScanHeldNote, ALegatoChangeOfASlowSpeakingVoiceStartsWhereThePitchMoves)
{
    // Voice Oohs speaks slowly: in legato the old note fades as the new one enters at its pitch,
    // and the new one swells tens of ms later out of the crossfade's notch. The note starts where
    // the pitch moved, within the score's 50 ms of the note-on, not at the swell (which put 8 of
    // the 14 notes of the larger SoundFont's render 55 to 110 ms late).
    for (const auto& p : *pieces)
    {
        if (p.name.find ("voice-oohs-legato") == std::string::npos)
            continue;
        SCOPED_TRACE (p.name);
        const auto& found = nativeOf().at (p.name);
        const auto n = scoreNotes (p.notes, found);
        EXPECT_GE (n.recall(), 0.9) << n.text() << "\n  played " << notematch::notesText (p.notes) << "\n  found "
                                    << notematch::notesText (found);
        EXPECT_GE (n.precision(), 0.9) << n.text();
    }
}

TEST_F (ScanHeldNote, AChangeReadAtAMultipleOfAPeriodIsTheNewNote)
{
    // At a legato change the window can read the new tone at three times its period (the flute's
    // 71 to 62 reads 43 for 45 ms) or the old one at twice its own (Voice Oohs' 67 to 57 reads
    // 55): that stretch is the new note's start, not a note of its own or a late start.
    for (const auto* name : { "flute-legato", "voice-oohs-tune-legato" })
    {
        SCOPED_TRACE (name);
        const auto piece = std::find_if (pieces->begin(), pieces->end(), [&] (const Piece& p) { return p.name == name; });
        ASSERT_NE (piece, pieces->end());
        const auto& found = nativeOf().at (name);
        const auto n = scoreNotes (piece->notes, found);
        EXPECT_GE (n.recall(), 0.9) << n.text() << "\n  played " << notematch::notesText (piece->notes) << "\n  found "
                                    << notematch::notesText (found);
        EXPECT_GE (n.precision(), 0.9) << n.text();
    }
}

TEST_F (ScanHeldNote, ADetachedNoteStartsWithItsAttackNotInTheTailBefore)
{
    // A note begun by a pitch split took its reference pitch from frames still sliding into it
    // (67.5 for a held 67): the reverb tail's 67.0 then read as a change, and the next note (69)
    // was split off 75 ms before its attack. Every detached Voice Oohs note starts within 50 ms.
    for (const auto& p : *pieces)
    {
        if (p.name.find ("voice-oohs-detached") == std::string::npos)
            continue;
        SCOPED_TRACE (p.name);
        const auto& found = nativeOf().at (p.name);
        const auto n = scoreNotes (p.notes, found);
        EXPECT_EQ (n.matched, n.played) << n.text() << "\n  played " << notematch::notesText (p.notes) << "\n  found "
                                        << notematch::notesText (found);
        EXPECT_EQ (n.found, n.played) << n.text();
    }
}

// A harmonic tone on one key whose level follows `gain` (0 to 1 of 0.2 full scale) over time.
std::vector<float> shapedTone (double pitch, double seconds, const std::function<double (double)>& gain)
{
    std::vector<float> out;
    double phase = 0.0;
    const auto n = static_cast<size_t> (seconds * kRate);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / kRate;
        phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * test::midiToHz (pitch) / kRate, 2.0 * juce::MathConstants<double>::pi);
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (h * phase) / h;
        out.push_back (static_cast<float> (0.2 * gain (t) * v));
    }
    return out;
}

double dB (double db) { return std::pow (10.0, db / 20.0); }

// Level changes on one held key: dips and swells stay in the note (in both engines); a release
// followed by a new attack, or a struck attack out of a fast decay, starts a note of its own.
TEST (ScanHeldNoteShapes, ALevelChangeOnOneKeyIsANewNoteOnlyWhenItIsAnAttack)
{
    struct Case
    {
        const char* name;
        std::function<double (double)> gain;
        std::vector<double> onsets;  // the notes' starts, seconds
    };
    const auto edges = [] (double t, double from, double to) { return std::clamp (std::min ((t - from) / 0.005, (to - t) / 0.01), 0.0, 1.0); };
    // a V of `depth` dB over `width` seconds centred on `at`
    const auto dip = [] (double t, double at, double depth, double width) {
        return dB (-depth * std::max (0.0, 1.0 - std::abs (t - at) / (0.5 * width)));
    };
    const std::vector<Case> cases {
        { "two dips of 12 dB over 50 ms", [&] (double t) { return edges (t, 0.2, 1.4) * dip (t, 0.55, 12.0, 0.05) * dip (t, 0.9, 12.0, 0.05); },
          { 0.2 } },
        { "a swell of 14 dB in 30 ms after a soft start",
          [&] (double t) { return edges (t, 0.2, 1.2) * dB (-14.0 * (1.0 - std::clamp ((t - 0.35) / 0.03, 0.0, 1.0))); }, { 0.2 } },
        { "let go over 150 ms and played again",
          [&] (double t) { return edges (t, 0.2, 1.3) * (t < 0.6 ? dB (-25.0 * std::clamp ((t - 0.45) / 0.15, 0.0, 1.0)) : std::min (1.0, (t - 0.6) / 0.005)); },
          { 0.2, 0.6 } },
        { "struck again out of a fast decay",
          [&] (double t) { return edges (t, 0.2, 1.0) * (t < 0.315 ? std::exp (-(t - 0.2) / 0.025) : std::exp (-(t - 0.315) / 0.3)); }, { 0.2, 0.315 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Piece p;
        p.samples = shapedTone (57.0, 1.6, c.gain);
        const auto found = asNotes (nativeNotes (p));
        ASSERT_EQ (found.size(), c.onsets.size()) << notematch::notesText (found);
        for (size_t k = 0; k < found.size(); ++k)
        {
            EXPECT_EQ (found[k].pitch, 57.0);
            EXPECT_NEAR (found[k].onset, c.onsets[k], 0.03);
        }
        // the classic engine reads the same input levels: a dip or a swell stays one note at
        // each FFT size
        if (c.onsets.size() == 1)
            for (const int detail : { kDetail512, kDetail1k, kDetail2k, kDetail4k })
            {
                const auto classic = asNotes (classicNotes (p, detail));
                EXPECT_EQ (classic.size(), 1u) << "classic at detail " << detail << ": " << notematch::notesText (classic);
            }
    }
}

// A quiet recording (a soft instrument rendered at a low gain) is read as the same recording at
// full level: three detached notes 42 dB down are the notes, on their keys and at their starts.
TEST (ScanHeldNoteShapes, AQuietInputGivesTheNotesOfALoudOne)
{
    const std::vector<double> keys { 57.0, 60.0, 64.0 };
    const auto render = [&] (double gain) {
        Piece p;
        for (const double key : keys)
        {
            const auto tone = shapedTone (key, 0.5, [gain] (double t) { return gain * std::clamp (std::min (t / 0.005, (0.4 - t) / 0.01), 0.0, 1.0); });
            p.samples.insert (p.samples.end(), tone.begin(), tone.end());
        }
        p.samples.insert (p.samples.end(), static_cast<size_t> (0.3 * kRate), 0.0f);
        return asNotes (nativeNotes (p));
    };
    const auto loud = render (1.0), quiet = render (dB (-42.0));
    ASSERT_EQ (loud.size(), keys.size()) << notematch::notesText (loud);
    ASSERT_EQ (quiet.size(), keys.size()) << notematch::notesText (quiet);
    for (size_t k = 0; k < keys.size(); ++k)
    {
        EXPECT_EQ (quiet[k].pitch, keys[k]);
        EXPECT_NEAR (quiet[k].onset, 0.5 * static_cast<double> (k), 0.03);
        EXPECT_NEAR (loud[k].onset, 0.5 * static_cast<double> (k), 0.03);
    }
}

} // namespace
} // namespace tq
