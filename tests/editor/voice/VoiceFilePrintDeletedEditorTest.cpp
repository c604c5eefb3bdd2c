// A PRINT of the voice panel's file (a sung phrase made with espeak-ng) in a host that deletes
// the editor as its window closes: the analysis still under way when the editor goes finishes
// without it, and its notes land in the pattern the roll showed, at the play position when it
// ends, as the same PRINT with the window open gives them; the host's saved state holds them.

#include "editor/core/EditorFixture.h"
#include "support/EspeakVoice.h"
#include "support/SettleUntil.h"
#include "voice/files/VoiceFileFixtures.h"

#include "pianoroll/playlist/PlaylistView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

struct Printed
{
    int nn;
    double start;
};

std::vector<Printed> printedOf (const NoteSequence& s)
{
    std::vector<Printed> out;
    for (const auto& n : s.getNotes())
        out.push_back ({ n.nn, n.start });
    std::sort (out.begin(), out.end(), [] (const Printed& a, const Printed& b) { return a.start < b.start; });
    return out;
}

class VoiceFilePrintDeletedEditor : public test::SteppedEditorTest
{
protected:
    // A3 then E4 sung by a monotone espeak-ng voice, with a breath between, as one 44.1 kHz WAV.
    juce::File writePhrase()
    {
        bool ok = false;
        const auto wav = test::writeMonotoneVowels (dir, { { "[[a::::]]", 57 }, { "[[o::::]]", 64 } }, "phrase.wav", &ok);
        EXPECT_TRUE (ok);
        return wav;
    }

    // The panel's file source, as a file dropped on the voice panel leaves it.
    void loadIntoEditor (const juce::File& wav)
    {
        auto* player = editor->getVoiceFilePlayer();
        ASSERT_NE (player, nullptr);
        testvoice::loadInto (*player, wav);
        editor->setRecorderFileSource (true);
        ASSERT_TRUE (processor->getInputRecorder().isSourceFile());
    }

    // A fresh processor and editor, a "Verse" pattern opened in the roll; its id.
    int openVerse()
    {
        editor.reset();
        openStepped (juce::AudioProcessor::wrapperType_VST3);
        processor->mainSequence.addNote (50, 0.0, 1.0);
        auto& verse = processor->patternList.addPattern ("Verse", 16.0);
        editor->playlistView->onOpenPattern (verse.id);
        EXPECT_EQ (editor->roll.getSequence(), verse.sequence);
        return verse.id;
    }

    NoteSequence& verseOf (TonquillAudioProcessor& p, int id)
    {
        auto* pattern = p.patternList.findPattern (id);
        EXPECT_NE (pattern, nullptr);
        return *pattern->sequence;
    }

    test::TempFolder dir;
};

TEST_F (VoiceFilePrintDeletedEditor, APrintUnderWayWhenTheHostDeletesTheEditorLandsInThePatternAimedAt)
{
    const auto wav = writePhrase();
    struct Case
    {
        const char* name;
        bool voiceInputOn;  // the voice session's keeper is there too
    };
    for (const auto& c : { Case { "voice input off", false }, Case { "voice input on", true } })
    {
        SCOPED_TRACE (c.name);
        // The same PRINT with the window open: what the deleted editor's print must give.
        const int referenceVerse = openVerse();
        if (c.voiceInputOn)
            editor->setVoiceInputOn (true, false);
        loadIntoEditor (wav);
        processor->hostPosition = 8.0;
        editor->printNotesFromVoiceFile();
        ASSERT_TRUE (test::settleUntil ([&] { return editor->roll.canvas.bannerTitle.contains ("note(s) printed from"); }, 60000))
            << editor->roll.canvas.bannerTitle;
        const auto reference = printedOf (verseOf (*processor, referenceVerse));
        ASSERT_EQ (reference.size(), 2u);
        EXPECT_EQ (reference[0].nn, 57);
        EXPECT_EQ (reference[1].nn, 64);

        const int verseId = openVerse();
        if (c.voiceInputOn)
            editor->setVoiceInputOn (true, false);
        loadIntoEditor (wav);
        processor->hostPosition = 3.0;
        editor->printNotesFromVoiceFile();
        // The host closes the window while the analysis runs, and plays on before it ends.
        editor.reset();
        processor->hostPosition = 8.0;
        const bool landed = test::settleUntil ([&] { return verseOf (*processor, verseId).getNumNotes() > 0; }, 60000);
        EXPECT_TRUE (landed) << "the print's notes";

        openSteppedEditor();
        const auto printed = printedOf (verseOf (*processor, verseId));
        ASSERT_EQ (printed.size(), reference.size());
        for (size_t i = 0; i < printed.size(); ++i)
        {
            EXPECT_EQ (printed[i].nn, reference[i].nn) << i;
            EXPECT_NEAR (printed[i].start, reference[i].start, 1e-6) << i;
        }
        ASSERT_EQ (processor->mainSequence.getNumNotes(), 1) << "the main pattern keeps its own";
        EXPECT_EQ (processor->countClosedEditorJobs(), 0u) << "the finished print let go of";

        // The state the host saves holds them.
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        auto restored = test::makeProcessorOfType (juce::AudioProcessor::wrapperType_VST3);
        restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        const auto saved = printedOf (verseOf (*restored, verseId));
        ASSERT_EQ (saved.size(), reference.size());
        EXPECT_EQ (saved[0].nn, 57);
        EXPECT_EQ (saved[1].nn, 64);
        if (c.voiceInputOn)
        {
            EXPECT_TRUE (editor->voice.voiceInputOn) << "the reopened window's voice input";
        }
    }
}

// With Scan on, the kept print adds the file's layer as the window's print does, and the next
// window says what the print said (at once when it is open as the print lands).
TEST_F (VoiceFilePrintDeletedEditor, AKeptPrintAddsTheScanLayerAndTheNextWindowSaysWhatItPrinted)
{
    const auto wav = writePhrase();
    struct Case
    {
        const char* name;
        bool scan;
        bool reopenAtOnce;  // the next window opens while the analysis may still run
    };
    for (const auto& c : { Case { "scan on, reopened after it landed", true, false },
                           Case { "scan off, reopened after it landed", false, false },
                           Case { "scan on, reopened at once", true, true } })
    {
        SCOPED_TRACE (c.name);
        // The window's own print: its layers and its words.
        const int referenceVerse = openVerse();
        editor->voice.panelState.scan = c.scan;
        loadIntoEditor (wav);
        editor->printNotesFromVoiceFile();
        ASSERT_TRUE (test::settleUntil ([&] { return editor->roll.canvas.bannerTitle.contains ("note(s) printed from"); }, 60000));
        const auto title = editor->roll.canvas.bannerTitle, text = editor->roll.canvas.bannerText;
        const auto layers = processor->scanLayers.layers.size();
        EXPECT_EQ (layers, c.scan ? 1u : 0u);
        EXPECT_EQ (verseOf (*processor, referenceVerse).getNumNotes(), 2);

        const int verseId = openVerse();
        editor->voice.panelState.scan = c.scan;
        loadIntoEditor (wav);
        editor->printNotesFromVoiceFile();
        editor.reset();
        if (c.reopenAtOnce)
            openSteppedEditor();
        ASSERT_TRUE (test::settleUntil ([&] { return verseOf (*processor, verseId).getNumNotes() > 0; }, 60000));
        test::settleUntil ([] { return false; }, 50);
        if (! c.reopenAtOnce)
            openSteppedEditor();
        EXPECT_EQ (verseOf (*processor, verseId).getNumNotes(), 2);
        ASSERT_EQ (processor->scanLayers.layers.size(), layers) << "the file's spectrogram layer";
        if (c.scan)
        {
            EXPECT_EQ (processor->scanLayers.layers[0].filePath, wav.getFullPathName());
            EXPECT_FALSE (processor->scanLayers.layers[0].ownsFile) << "the user's file is never the layer's to delete";
            EXPECT_EQ (editor->roll.scanLayers->activeLayerId, processor->scanLayers.layers[0].id);
        }
        EXPECT_EQ (editor->roll.canvas.bannerTitle, title);
        EXPECT_EQ (editor->roll.canvas.bannerText, text);
    }
}

// The processor deleted with the editor while the analysis runs: nothing is left reading it.
TEST_F (VoiceFilePrintDeletedEditor, AProcessorDeletedWhileTheKeptPrintAnalysesLeavesNothingBehind)
{
    const auto wav = writePhrase();
    openVerse();
    loadIntoEditor (wav);
    editor->printNotesFromVoiceFile();
    editor.reset();
    processor.reset();
    // The analysis's posted result finds no one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}

} // namespace
} // namespace tq
