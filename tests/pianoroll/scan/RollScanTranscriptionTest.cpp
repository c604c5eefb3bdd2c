// A user's way from a WAV to notes: File > Scan Audio with the modal's defaults, EXTRACT with
// the native engine and Accept, then with the classic engine, then Export MIDI. Scored against
// the notes that made the audio (onset within 50 ms, pitch within half a semitone); the
// exported bend at each classic note-on stays within half a semitone of the key.

#include "analysis/ScanMaterial.h"
#include "pianoroll/core/RollProcessorFixture.h"
#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace tq::test
{
namespace
{

using namespace testscan;

class RollScanTranscriptionTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        roll->setSize (1600, 1000);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->scanLayers.clear();
        RollProcessorTest::TearDown();
    }

    bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 24000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    }

    double tempo() const { return processor->tempoBpm.load(); }

    // The roll's notes (those not in `before`) in seconds.
    std::vector<notematch::Note> newNotes (const std::set<int>& before) const
    {
        std::vector<notematch::Note> out;
        for (const auto& n : processor->mainSequence.getNotes())
            if (before.count (n.id) == 0)
                out.push_back ({ n.start * 60.0 / tempo(), static_cast<double> (n.nn), n.len * 60.0 / tempo() });
        std::sort (out.begin(), out.end(), [] (const auto& a, const auto& b) { return a.onset < b.onset; });
        return out;
    }

    std::set<int> ids() const
    {
        std::set<int> out;
        for (const auto& n : processor->mainSequence.getNotes())
            out.insert (n.id);
        return out;
    }

    // Scan Audio on the file with the modal's defaults (or another detail); the layer analysed.
    void scan (const juce::File& wav, int detail = -1)
    {
        roll->openInlineNumberEditor (wav.getFullPathName());
        ASSERT_TRUE (pumpUntil ([&] { return roll->scanWaveform.durationSeconds > 0.0 || roll->scanWaveform.readFailed; }));
        if (detail >= 0)
            roll->inlineEntry.scanDetail = detail;
        roll->addSectionAsScanLayer (true);
        auto* analyzer = roll->getActiveSpectralAnalyzer();
        ASSERT_NE (analyzer, nullptr);
        ASSERT_TRUE (waitIdle (*analyzer));
        ASSERT_TRUE (pumpUntil ([&] { return analyzer->getShownOrLatestAnalysis() != nullptr; }));
    }

    // EXTRACT with the native engine and Accept; the inserted notes.
    std::vector<notematch::Note> extractNative()
    {
        const auto before = ids();
        auto& x = roll->scanPreview;
        x.engine = 0;
        roll->startScanAnalysis();
        EXPECT_TRUE (pumpUntil ([&] { return ! x.busy; }));
        roll->acceptExtractionPreview();
        return newNotes (before);
    }

    // EXTRACT with the classic engine (inserted at once).
    std::vector<notematch::Note> extractClassic()
    {
        const auto before = ids();
        const int count = processor->mainSequence.getNumNotes();
        roll->scanPreview.engine = 1;
        roll->startScanAnalysis();
        EXPECT_TRUE (pumpUntil ([&] { return processor->mainSequence.getNumNotes() > count && ! roll->scanExtraction.isClassicRunning(); }));
        return newNotes (before);
    }

    TempFolder dir { "tq-scantranscribe-roll-" };
};

TEST_F (RollScanTranscriptionTest, ScanExtractAcceptAndExportOnSquaresSinesAndALegatoMelody)
{
    struct Case
    {
        Piece piece;
        double nativeAtLeast, classicAtLeast;  // note F1
        bool steady;                           // classic notes start on their key
    };
    std::vector<Case> cases;
    // (the classic engine misses the lowest square: at FFT 512 the grid does not part its
    // harmonics)
    cases.push_back ({ tones (dir, "roll-squares", "square", { 52, 64, 40 }), 0.99, 0.75, true });
    cases.push_back ({ tones (dir, "roll-sines", "sine", { 45, 69 }), 0.99, 0.99, true });
    cases.push_back ({ fluidMelody (dir, "roll-clarinet", 71, { 60, 62, 67, 64, 72, 69, 65, 67 }, 0.3, 1.0), 0.99, 0.9, true });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.piece.name);
        ASSERT_FALSE (c.piece.notes.empty());
        processor->mainSequence.pushUndo();
        for (const auto& old : processor->mainSequence.getNotes())
            processor->mainSequence.removeNoteById (old.id);
        scan (c.piece.wav);
        const auto native = extractNative();
        const auto classicFound = extractClassic();
        const auto n = notematch::scoreNotes (c.piece.notes, native);
        const auto k = notematch::scoreNotes (c.piece.notes, classicFound);
        const auto a = notematch::scoreNotes (c.piece.notes, aubioNotes (c.piece.wav));
        std::cout << c.piece.name << "\n  native     " << n.text() << notematch::notesText (native) << "\n  classic    " << k.text()
                  << notematch::notesText (classicFound) << "\n  aubionotes " << a.text() << std::endl;
        EXPECT_GE (n.f1(), c.nativeAtLeast);
        EXPECT_GE (k.f1(), c.classicAtLeast);

        // Export MIDI: the bend sent with each classic note-on
        NoteList classicNotes;
        const auto all = processor->mainSequence.getNotes();
        for (const auto& note : all)
            if (roll->selectedNoteIds.count (note.id) > 0)
                classicNotes.push_back (note);  // the classic run selects what it inserted
        ASSERT_FALSE (classicNotes.empty());
        auto settings = roll->getMidiExportSettings();
        const auto file = roll->buildMidiExportFile (settings, classicNotes, "scan-transcription");
        ASSERT_TRUE (file.existsAsFile());
        juce::MidiFile midi;
        {
            juce::FileInputStream in (file);
            ASSERT_TRUE (midi.readFrom (in));
        }
        int checked = 0;
        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            const auto& track = *midi.getTrack (t);
            int bend[16];
            std::fill (std::begin (bend), std::end (bend), 8192);
            for (int e = 0; e < track.getNumEvents(); ++e)
            {
                const auto& m = track.getEventPointer (e)->message;
                if (m.isPitchWheel())
                    bend[m.getChannel() - 1] = m.getPitchWheelValue();
                if (! m.isNoteOn())
                    continue;
                // bends at the same tick as the note-on come before it
                int value = bend[m.getChannel() - 1];
                for (int f = e + 1; f < track.getNumEvents(); ++f)
                {
                    const auto& later = track.getEventPointer (f)->message;
                    if (later.getTimeStamp() > m.getTimeStamp())
                        break;
                    if (later.isPitchWheel() && later.getChannel() == m.getChannel())
                        value = later.getPitchWheelValue();
                }
                const double semitones = (value - 8192) / 8192.0 * settings.bendRange;
                if (c.steady)
                {
                    EXPECT_LT (std::abs (semitones), 0.5) << "note " << m.getNoteNumber() << " at tick " << m.getTimeStamp();
                }
                ++checked;
            }
        }
        EXPECT_EQ (checked, static_cast<int> (classicNotes.size()));
        file.deleteFile();
    }
}

// Sustained monotone vowels, whose level sinks and swells from phoneme to phoneme: each is one
// note on its key.
TEST_F (RollScanTranscriptionTest, ScanExtractAndAcceptKeepEachHeldVowelOneNote)
{
    const auto piece = monotoneVowels (dir, "roll-vowels", { { "[[a:a:a:a:]]", 45 }, { "[[i:i:i:i:]]", 48 }, { "[[a:a:a:a:]]", 64 },
                                                             { "[[i:i:i:i:]]", 67 } });
    ASSERT_EQ (piece.notes.size(), 4u) << "espeak-ng or aubiopitch missing";
    scan (piece.wav);
    const auto native = extractNative();
    const auto score = notematch::scoreNotes (piece.notes, native);
    std::cout << "roll-vowels native " << score.text() << notematch::notesText (native) << std::endl;
    EXPECT_EQ (score.matched, 4) << score.text();
    EXPECT_EQ (score.found, 4) << score.text();
}

// "Notes: STRAIGHT" gives notes without bends in both engines, at 2K and in "BLEND": a violin
// melody with vibrato, each note on its key (the one nearest the pitch it holds); with "Keep
// tuning" a note keeps one offset within half a semitone instead, and BENT keeps the classic
// curves. Before, the classic engine bent its notes whatever the row showed.
TEST_F (RollScanTranscriptionTest, StraightNotesHaveNoBendInEitherEngine)
{
    const auto piece = fluidNotes (dir, "roll-violin", 40,
                                   tuneOf ({ { 67, 0 }, { 69, 0 }, { 71, 0 }, { 72, 40 }, { 72, 0 }, { 74, 0 }, { 71, 0 }, { 69, 0 }, { 67, 0 } }));
    ASSERT_FALSE (piece.notes.empty()) << "fluidsynth or python3-mido missing";
    const auto flat = [] (const NoteData& n)
    {
        for (const auto& p : n.PP)
            if (p.p != 0.0 || p.hiy != 0.0 || p.hoy != 0.0)
                return false;
        return true;
    };
    for (const int detail : { kDetail2k, kDetailBlend })
    {
        SCOPED_TRACE (detail == kDetail2k ? "2K" : "BLEND");
        scan (piece.wav, detail);
        ASSERT_NE (roll->getActiveSpectralAnalyzer(), nullptr);
        EXPECT_EQ (roll->getActiveSpectralAnalyzer()->fftDetail, detail);
        for (const int mode : { 0, 1, 2 })
        {
            SCOPED_TRACE ("notes mode " + std::to_string (mode));
            roll->scanPreview.notesMode = mode;
            roll->scanPreview.keepTuning = mode == 1;
            for (const int engine : { 0, 1 })
            {
                const auto before = ids();
                const auto found = engine == 0 ? extractNative() : extractClassic();
                const auto score = notematch::scoreNotes (piece.notes, found);
                std::cout << (engine == 0 ? "native" : "classic") << ", mode " << mode << ": " << score.text() << std::endl;
                int bent = 0, count = 0;
                for (const auto& n : processor->mainSequence.getNotes())
                {
                    if (before.count (n.id) > 0)
                        continue;
                    ++count;
                    bent += flat (n) ? 0 : 1;
                    if (mode < 2)
                    {
                        EXPECT_TRUE (flat (n)) << (engine == 0 ? "native" : "classic") << " note " << n.nn << " at " << n.start;
                        EXPECT_LE (std::abs (n.mp), mode == 1 ? 0.5 : 0.0);
                    }
                }
                ASSERT_GT (count, 0);
                if (mode < 2)
                {
                    EXPECT_GE (score.matched, static_cast<int> (piece.notes.size()) - 2) << score.text();
                }
                if (mode == 2 && engine == 1)
                {
                    EXPECT_GT (bent, 0);
                }
            }
        }
    }
}

} // namespace
} // namespace tq::test
