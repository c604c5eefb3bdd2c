// PRINT with the OUT tab on "Plain notes - no bends": a phrase sung (here played) legato prints
// note for note, each note at its own key and without a pitch curve, where MPE prints one note
// per breath with the melody in its curve. The OUT choice is made on a real panel, as a user
// makes it; aubionotes on the same files is printed beside ours.

#include "voice/files/PrintMaterial.h"
#include "voice/files/PanelOutChoice.h"
#include "voice/panel/VoicePanelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace tq
{
namespace
{

using namespace testprint;

// Steps and leaps (up to an octave) for the flute, in beats of 0.5 s.
const std::vector<MelodyNote>& stepsAndLeaps()
{
    static const std::vector<MelodyNote> m { { 67, 1 }, { 69, 0.5 }, { 71, 0.5 }, { 72, 1 }, { 76, 2 }, { 74, 1 },
                                             { 72, 1 }, { 67, 1 }, { 69, 1 }, { 71, 1 }, { 79, 2 }, { 77, 1 },
                                             { 76, 1 }, { 74, 1 }, { 69, 1 }, { 71, 1 }, { 72, 1 }, { 64, 1 },
                                             { 76, 2 } };
    return m;
}

// The files: the melody legato and detached in three GM instruments (Voice Oohs, flute,
// clarinet) and the flute's steps and leaps legato and detached.
struct PlainLibrary
{
    test::TempFolder dir { "tq-plainprint-" };
    std::vector<Material> files;

    PlainLibrary()
    {
        for (int program : { 53, 73, 71 })
            for (bool legato : { true, false })
                files.push_back(rendered(dir, program, legato));
        for (bool legato : { true, false })
            files.push_back(rendered(dir, 73, legato, 0.0, stepsAndLeaps(), "steps and leaps"));
        EXPECT_EQ(stepsAndLeaps().size(), 19u);
    }

    static PlainLibrary& get()
    {
        static PlainLibrary library;
        return library;
    }
};

bool anyCurve(const NoteSequence& sequence)
{
    for (const auto& n : sequence.getNotes())
        for (const auto& p : n.PP)
            if (std::abs(p.p) > 1e-6)
                return true;
    return false;
}

std::vector<double> keysOf(const std::vector<Note>& notes)
{
    std::vector<double> keys;
    for (const auto& n : notes)
        keys.push_back(n.pitch);
    return keys;
}

TEST(VoiceFilePlainPrint, PlainNotesPrintTheMelodyNoteForNote)
{
    // Before, a plain print gave one note per breath at the settled pitch and no curve: a legato
    // melody came out as one note (the flute's as one note for 19). Now each note the pitch moves
    // to is a note at its own key. The flute and the clarinet print their melodies' keys in
    // order, and so does Voice Oohs, whose swells (the level down to a quarter on one pitch) stay
    // inside their notes and whose scoop into a low note starts that note. A slow-speaking
    // instrument's pitch changes up to 90 ms after the note-on: its note starts where the level
    // fell into the new note's attack (legato) or left its trough (detached), within the 50 ms
    // the score allows.
    auto& library = PlainLibrary::get();
    const OutChoice plain(true);
    ASSERT_TRUE(plain.host.state.flatNotes);
    ASSERT_EQ(plain.host.tracker.bendPolicy.load(), 1);
    notematch::NoteScore pooled, pooledAubio;
    for (const auto& m : library.files)
    {
        const auto printed = plain.print(m.wav);
        const auto ours = notematch::scoreNotes(m.notes, printed->notes);
        const auto aubio = notematch::scoreNotes(m.notes, aubioNotes(m.wav));
        std::cout << "[ " << m.name << " ] plain notes, ours: " << ours.text() << "\n[ " << m.name
                  << " ] aubionotes: " << aubio.text() << "\n  printed" << notematch::notesText(printed->notes) << std::endl;
        pooled += ours;
        pooledAubio += aubio;
        EXPECT_GE(ours.precision(), 0.9) << m.name << ": " << ours.text() << notematch::notesText(printed->notes);
        EXPECT_GE(ours.recall(), 0.9) << m.name << ": " << ours.text() << notematch::notesText(printed->notes);
        std::vector<double> melody;
        for (const auto& n : m.notes)
            melody.push_back(n.pitch);
        EXPECT_EQ(keysOf(printed->notes), melody) << m.name << notematch::notesText(printed->notes);
        EXPECT_FALSE(anyCurve(printed->sequence)) << m.name << ": plain notes carry no bends";
    }
    std::cout << "plain notes pooled, ours: " << pooled.text() << "\nplain notes pooled, aubionotes: " << pooledAubio.text()
              << std::endl;
    EXPECT_GE(pooled.precision(), 0.95) << pooled.text();
    EXPECT_GE(pooled.recall(), 0.95) << pooled.text();
}

TEST(VoiceFilePlainPrint, MpePrintsAreThoseOfTheTrackerDefaults)
{
    // With OUT on "MPE - bends and curves" the print is what it was: the same notes, keys and
    // curves as the transcription of the same frames at the tracker's defaults.
    auto& library = PlainLibrary::get();
    const OutChoice mpe(false);
    ASSERT_FALSE(mpe.host.state.flatNotes);
    for (const auto& m : library.files)
    {
        const auto printed = mpe.print(m.wav);
        const auto reference = printFile(m.wav);  // the roll's print settings untouched
        const auto a = printed->sequence.getNotes(), b = reference->sequence.getNotes();
        ASSERT_EQ(a.size(), b.size()) << m.name;
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(a[i].nn, b[i].nn) << m.name << " note " << i;
            EXPECT_DOUBLE_EQ(a[i].start, b[i].start) << m.name << " note " << i;
            EXPECT_DOUBLE_EQ(a[i].len, b[i].len) << m.name << " note " << i;
            EXPECT_EQ(a[i].vel, b[i].vel) << m.name << " note " << i;
            ASSERT_EQ(a[i].PP.size(), b[i].PP.size()) << m.name << " note " << i;
            for (size_t k = 0; k < a[i].PP.size(); ++k)
            {
                EXPECT_DOUBLE_EQ(a[i].PP[k].t, b[i].PP[k].t) << m.name << " note " << i;
                EXPECT_DOUBLE_EQ(a[i].PP[k].p, b[i].PP[k].p) << m.name << " note " << i;
            }
        }
        const auto ours = notematch::scoreNotes(m.notes, printed->notes);
        std::cout << "[ " << m.name << " ] MPE, ours: " << ours.text() << std::endl;
    }
}

TEST(VoiceFilePlainPrint, AnMpePrintStartsNotesOnlyWhereNotesWerePlayed)
{
    // In MPE output a breath is one note whose curve carries the melody, and a note starts only
    // where one was played (from 50 ms before its onset to 120 ms after, as a sampled voice
    // speaks): Voice Oohs' swells on one key (the level down to a quarter and up again, as at
    // its first note and in its long last one) stay inside their notes. Before, its legato
    // melody printed as three notes, two of them starting 180 and 690 ms into a played note.
    auto& library = PlainLibrary::get();
    const OutChoice mpe(false);
    for (const auto& m : library.files)
    {
        const auto printed = mpe.print(m.wav);
        for (const auto& p : printed->notes)
        {
            const bool played = std::any_of(m.notes.begin(), m.notes.end(), [&](const Note& n) {
                return p.onset >= n.onset - 0.05 && p.onset <= n.onset + 0.12;
            });
            EXPECT_TRUE(played) << m.name << ": a note at " << p.onset << notematch::notesText(printed->notes);
        }
    }
}

}  // namespace
}  // namespace tq
