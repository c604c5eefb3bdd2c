// Both scan extractors on a second set of monophonic material, apart from the one their rules
// were worked out on: other melodies and GM instruments (oboe, trumpet, violin, cello, alto sax,
// horn; flute, clarinet and bassoon from the other Debian SoundFont), sox sawtooths and squares
// at other pitches, and a low espeak-ng voice. Scored as notes (onset within 50 ms, pitch within
// half a semitone); the figures hold what both engines reach now.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::NoteScore;
using notematch::scoreNotes;

std::vector<int> plus (std::vector<int> pitches, int by)
{
    for (auto& p : pitches)
        p += by;
    return pitches;
}

TEST (ScanTranscriptionMoreMaterial, NotesOverOtherInstrumentsAndMelodies)
{
    test::TempFolder d ("tq-scanmore-");
    const std::vector<int> rising { 64, 67, 69, 71, 74, 72, 69, 67, 65, 64, 62, 60 };
    const std::vector<int> turning { 67, 72, 71, 69, 67, 64, 65, 67, 60, 62, 64, 62 };
    std::vector<Piece> pieces;
    pieces.push_back (fluidMelody (d, "oboe-legato", 68, rising, 0.28, 1.0));
    pieces.push_back (fluidMelody (d, "oboe-detached", 68, rising, 0.28, 0.6));
    pieces.push_back (fluidMelody (d, "trumpet-detached", 56, turning, 0.3, 0.65));
    pieces.push_back (fluidMelody (d, "violin-legato", 40, plus (rising, 12), 0.3, 1.0));
    pieces.push_back (fluidMelody (d, "cello-legato", 42, plus (turning, -12), 0.35, 1.0));
    pieces.push_back (fluidMelody (d, "cello-detached", 42, plus (turning, -12), 0.35, 0.6));
    pieces.push_back (fluidMelody (d, "altosax-legato", 65, plus (turning, -5), 0.3, 1.0));
    pieces.push_back (fluidMelody (d, "horn-detached", 60, plus (rising, -7), 0.32, 0.7));
    pieces.push_back (fluidMelody (d, "tim-flute-detached", 73, plus (turning, 12), 0.3, 0.7, kTimGm));
    pieces.push_back (fluidMelody (d, "tim-clarinet-legato", 71, rising, 0.3, 1.0, kTimGm));
    pieces.push_back (fluidMelody (d, "tim-bassoon-detached", 70, plus (rising, -12), 0.3, 0.7, kTimGm));
    pieces.push_back (tones (d, "sawtooths", "sawtooth", { 45, 50, 55, 62, 70 }));
    pieces.push_back (tones (d, "squares", "square", { 43, 47, 57, 69 }));
    pieces.push_back (vowels (d, "low-vowels", { "[[a::::]]", "[[o::::]]", "[[i::::]]", "[[u::::]]" }, 75, "en+m3"));

    NoteScore nativeAll, classicAll, aubioAll;
    for (const auto& p : pieces)
    {
        SCOPED_TRACE (p.name);
        ASSERT_GT (p.samples.size(), static_cast<size_t> (kRate)) << "sox, fluidsynth, python3-mido or espeak-ng missing";
        const auto classic = classicNotes (p);
        const auto n = scoreNotes (p.notes, asNotes (nativeNotes (p)));
        const auto c = scoreNotes (p.notes, asNotes (classic));
        const auto a = scoreNotes (p.notes, aubioNotes (p.wav));
        std::cout << p.name << "\n  native     " << n.text() << "\n  classic    " << c.text() << "\n  aubionotes " << a.text()
                  << std::endl;
        if (c.f1() < 1.0)
            std::cout << "  played " << notematch::notesText (p.notes) << "\n  classic " << notematch::notesText (asNotes (classic))
                      << std::endl;
        nativeAll += n;
        classicAll += c;
        aubioAll += a;
    }
    std::cout << "all\n  native     " << nativeAll.text() << "\n  classic    " << classicAll.text()
              << "\n  aubionotes " << aubioAll.text() << std::endl;
    // Both start the cello's and the violin's legato notes late (a bowed note speaks up to 0.1 s
    // after its note-on, while the note before it still rings as loud, and its pitch shows in
    // no frame's candidates before the track moves); the classic grid at FFT 512 reads the
    // cello, the low bassoon and the lowest tones poorly.
    EXPECT_GE (nativeAll.precision(), 0.905);
    EXPECT_GE (nativeAll.recall(), 0.905);
    EXPECT_GE (classicAll.precision(), 0.78);
    EXPECT_GE (classicAll.recall(), 0.7);
}

} // namespace
} // namespace tq
