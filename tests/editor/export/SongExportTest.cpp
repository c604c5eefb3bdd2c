// A song of two patterns built in the playlist view, exported as it plays: the MIDI export's
// "Song" range (read back by mido) and the audio render of "Song" (heard by aubionotes) hold
// every note of both patterns' clips, in order, as the song mode's playback does; in pattern
// mode each audio range renders what the MIDI export of the same range holds.

#include "editor/core/EditorFixture.h"
#include "pianoroll/core/RollMouseEvents.h"

#include "editor/dialogs/HouseModal.h"
#include "editor/export/AudioExportResultComp.h"
#include "editor/export/AudioExportState.h"
#include "editor/export/ExportSettingsComp.h"
#include "files/AudioRenderFiles.h"
#include "pianoroll/modals/RollExportModal.h"
#include "pianoroll/modals/RollExportTexts.h"
#include "pianoroll/playlist/PlaylistView.h"
#include "support/PythonWith.h"
#include "support/ToolRun.h"
#include "support/SettleUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tq::test
{
namespace
{

struct SongNote
{
    int pitch;
    double beat;
};

// Pattern 1 (the bound pattern, 16 beats) at beat 0 and Pattern 2 (4 beats) at beat 16.
const std::vector<SongNote> kFirst { { 60, 0 }, { 62, 2 }, { 64, 4 }, { 65, 6 }, { 67, 8 }, { 69, 10 }, { 71, 12 }, { 72, 14 } };
const std::vector<SongNote> kSecond { { 74, 0 }, { 76, 1 }, { 77, 2 }, { 79, 3 } };
constexpr double kSecondAt = 16.0;

std::vector<SongNote> wholeSong()
{
    auto all = kFirst;
    for (const auto& n : kSecond)
        all.push_back ({ n.pitch, n.beat + kSecondAt });
    return all;
}

class SongExportTest : public SteppedEditorTest
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedOpen = s.playlistOpen;
        savedRange = s.exportMidiRange;
        savedFormat = s.exportMidiFormat;
        savedBrowse = s.lastBrowseDirectory;
        s.playlistOpen = true;
        s.exportMidiRange = 0;
        s.exportMidiFormat = 0;  // plain notes
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("song-export-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());

        auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
        processor->prepareToPlay (44100.0, 256);
        processor->tempoBpm.store (120.0);
        processor->setBuiltInKind (BuiltInInstrumentType::synth);
        e.setSize (1100, 700);
        e.showWarningBox = [this] (const juce::String& t, const juce::String& x) { warnings.add (t + "|" + x); };
        e.runTick();
    }

    void TearDown() override
    {
        test::settleUntil ([] { return false; }, 20);  // posted deletions
        for (const auto& f : getAudioExportFolder().findChildFiles (juce::File::findFiles, false, "Tonquill_render_*"))
            f.deleteFile();
        folder.deleteRecursively();
        SteppedEditorTest::TearDown();
        auto& s = AppSettings::getInstance();
        s.playlistOpen = savedOpen;
        s.exportMidiRange = savedRange;
        s.exportMidiFormat = savedFormat;
        s.lastBrowseDirectory = savedBrowse;
    }

    PlaylistView& view()
    {
        auto& v = *editor->playlistView;
        v.setSize (1100, 200);
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        juce::Graphics g (image);
        v.paint (g);  // records the rows and clips the presses test
        return v;
    }

    float trackY() { return PlaylistView::kRulerHeight + PlaylistView::kTrackHeight * 0.5f; }

    // Drags the pattern's row from the column onto the track at the beat.
    void placeFromColumn (int patternId, double beat)
    {
        auto& v = view();
        const PlaylistView::RowHitRect* row = nullptr;
        for (const auto& r : v.patternRowRects)
            if (r.id == patternId)
                row = &r;
        ASSERT_NE (row, nullptr) << patternId;
        v.mouseDown (rollMouseEvent (v, row->x + 40.0f, row->y + row->height * 0.5f));
        v.mouseDrag (rollMouseEvent (v, v.beatToX (beat) + 2.0f, trackY()));
        v.mouseUp (rollMouseEvent (v, v.beatToX (beat) + 2.0f, trackY()));
    }

    // The song as a user builds it: notes drawn into the bound pattern, a new pattern from the
    // column's "+", both dragged onto the track, and a click in the ruler for song mode.
    void buildSong()
    {
        auto& e = *editor;
        auto& list = processor->patternList;
        const int first = e.currentPatternId;
        for (const auto& n : kFirst)
            e.roll.getSequence()->addNote (n.pitch, n.beat, 1.5);

        auto& v = view();
        v.menuPresenter = [] (const juce::PopupMenu&, std::function<void (int)> done) { done (1); };
        v.mouseDown (rollMouseEvent (v, v.newPatternButton.getCentreX(), v.newPatternButton.getCentreY()));
        const int second = e.currentPatternId;
        ASSERT_NE (second, first) << "the new pattern opens in the roll";
        ASSERT_EQ (e.roll.getSequence(), list.findPattern (second)->sequence);
        for (const auto& n : kSecond)
            e.roll.getSequence()->addNote (n.pitch, n.beat, 0.75);

        placeFromColumn (first, 0.0);
        placeFromColumn (second, kSecondAt);
        ASSERT_EQ (list.tracks.front().clips.size(), 2u);

        auto& ruler = view();
        ruler.mouseDown (rollMouseEvent (ruler, ruler.beatToX (0.0) + 1.0f, 5.0f));
        ruler.mouseUp (rollMouseEvent (ruler, ruler.beatToX (0.0) + 1.0f, 5.0f));
        e.runTick();
        ASSERT_TRUE (processor->songMode.load());
        ASSERT_TRUE (processor->playlistActive.load());
        secondPatternId = second;
    }

    // The song plays inside Pattern 2, opened in the roll from its clip.
    void playInsideTheSecondPattern()
    {
        auto& v = view();
        v.mouseDoubleClick (rollMouseEvent (v, v.beatToX (kSecondAt + 1.5), trackY()));
        ASSERT_EQ (editor->currentPatternId, secondPatternId);
        processor->ownTransportPlaying.store (true);
        processor->ownTransportPosition.store (kSecondAt + 2.0);
        editor->runTick();
        ASSERT_TRUE (processor->songMode.load());
    }

    // The notes song mode plays, by start.
    std::vector<SongNote> played() const
    {
        std::vector<SongNote> out;
        for (const auto& n : processor->playlistSequence.getNotes())
            out.push_back ({ n.nn, n.start });
        std::stable_sort (out.begin(), out.end(), [] (const SongNote& a, const SongNote& b) { return a.beat < b.beat; });
        return out;
    }

    // Export > MIDI: the "Song" chip, then the file chosen.
    juce::File exportMidiSong (const juce::String& name) { return exportMidiRange (kExportSong, name); }

    // Export > MIDI: the range's chip, then the file chosen.
    juce::File exportMidiRange (int range, const juce::String& name)
    {
        auto& roll = editor->roll;
        roll.exportModalOpen = true;
        roll.exportModalTab = kExportTabMidi;
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            roll.paintSlots[PaintSlot::exportModal](g);
        }
        const auto chip = roll.exportModal.controls[static_cast<size_t> (kExportRangeChip0 + range)].getCentre();
        roll.mouseDown (rollMouseEvent (roll, chip.x, chip.y));
        roll.mouseUp (rollMouseEvent (roll, chip.x, chip.y));
        EXPECT_EQ (AppSettings::getInstance().exportMidiRange, range) << "the chip is lit";
        roll.exportModalOpen = false;
        const auto target = folder.getChildFile (name);
        editor->onExportMidiChosen (target);
        return target;
    }

    // Export > Audio with "Song": the summary line, then the render's file.
    juce::File renderSong (juce::String& summary) { return renderRange (kExportSong, summary); }

    // Export > Audio with the range's chip pressed in the options (the MIDI export's range of
    // the same index and name): the summary line, then the render's file and the card's
    // statistics line.
    juce::File renderRange (int range, juce::String& summary, juce::String* stats = nullptr)
    {
        auto& x = *editor->audioExport;
        x.options.tailSeconds = 0.5;
        x.options.flac = false;
        x.options.bitDepth = 24;
        x.options.sampleRate = 44100.0;
        x.options.normalizePeak = false;
        editor->exportAudioFile();
        auto* modal = dynamic_cast<HouseModal*> (editor->exportSettingsOverlay.get());
        if (modal == nullptr)
        {
            ADD_FAILURE() << "no export settings";
            return {};
        }
        if (auto* panel = dynamic_cast<ExportSettingsComp*> (modal->getContent()))
        {
            const ExportOptionChip* chip = nullptr;
            for (const auto& c : panel->chips)
                if (c.group == 3 && c.label == exportRangeName (range))
                    chip = &c;
            if (chip == nullptr)
            {
                ADD_FAILURE() << "no range chip " << exportRangeName (range);
                return {};
            }
            EXPECT_TRUE (chip->enabled) << chip->label;
            const auto at = chip->bounds.getCentre();
            panel->mouseDown (rollMouseEvent (*panel, at.x, at.y));
            panel->mouseUp (rollMouseEvent (*panel, at.x, at.y));
            EXPECT_EQ (x.options.range, range) << "the chip is lit";
            summary = panel->summaryText;
        }
        modal->onResult (true);
        EXPECT_TRUE (test::settleUntil ([&x] { return ! x.renderRunning; }, 180000));
        auto* result = dynamic_cast<HouseModal*> (editor->headerState.exportResultPanel.get());
        auto* panel = result == nullptr ? nullptr : dynamic_cast<AudioExportResultComp*> (result->getContent());
        if (panel == nullptr)
        {
            ADD_FAILURE() << "no render result: " << warnings.joinIntoString ("\n");
            return {};
        }
        if (stats != nullptr)
            *stats = panel->statsText;
        return panel->file;
    }

    juce::File folder;
    juce::StringArray warnings;
    int secondPatternId = -1;
    bool savedOpen = false;
    int savedRange = 0, savedFormat = -1;
    juce::String savedBrowse;
};

// The note-ons of a MIDI file as mido reads them, by tick.
std::vector<SongNote> readNoteOns (const juce::File& midi)
{
    const auto python = findPythonWith ("mido");
    const char* data = std::getenv ("TQ_TEST_DATA");
    if (python.isEmpty() || data == nullptr)
        return {};
    bool ok = false;
    const auto out = runTool ({ python, juce::File (data).getChildFile ("processor/read_midi.py").getFullPathName(), midi.getFullPathName() }, &ok);
    EXPECT_TRUE (ok) << "mido could not read " << midi.getFullPathName();
    std::vector<SongNote> notes;
    for (const auto& line : juce::StringArray::fromLines (out))
    {
        const auto parts = juce::StringArray::fromTokens (line, " ", "");
        if (parts.size() == 5 && parts[1] == "note_on" && parts[4].getIntValue() > 0)
            notes.push_back ({ parts[3].getIntValue(), parts[0].getIntValue() / 480.0 });
    }
    return notes;
}

// The notes aubionotes hears: (onset in seconds, MIDI pitch).
std::vector<std::pair<double, int>> hearNotes (const juce::File& audio)
{
    std::vector<std::pair<double, int>> heard;
    for (const auto& line : juce::StringArray::fromLines (runTool ({ "aubionotes", "-i", audio.getFullPathName() })))
    {
        const auto parts = juce::StringArray::fromTokens (line, "\t ", "");
        if (parts.size() == 3)
            heard.emplace_back (parts[1].getDoubleValue(), static_cast<int> (std::lround (parts[0].getDoubleValue())));
    }
    return heard;
}

std::string describe (const std::vector<SongNote>& notes)
{
    std::string text;
    for (const auto& n : notes)
        text += std::to_string (n.pitch) + "@" + juce::String (n.beat).toStdString() + " ";
    return text;
}

// Every expected note heard at its time (120 bpm: half a second a beat), in order. The pitch may
// be a semitone off: aubionotes reads the attack of the file's very first note a little high.
void expectHeardInOrder (const std::vector<std::pair<double, int>>& heard, const std::vector<SongNote>& expected)
{
    std::string text;
    for (const auto& h : heard)
        text += std::to_string (h.second) + "@" + juce::String (h.first, 3).toStdString() + " ";
    size_t from = 0;
    for (const auto& n : expected)
    {
        const double at = n.beat * 0.5;
        size_t found = heard.size();
        for (size_t i = from; i < heard.size() && found == heard.size(); ++i)
            if (std::abs (heard[i].second - n.pitch) <= 1 && std::abs (heard[i].first - at) < 0.12)
                found = i;
        EXPECT_LT (found, heard.size()) << "note " << n.pitch << " at " << at << " s not heard; aubionotes: " << text;
        if (found < heard.size())
            from = found + 1;
    }
}

TEST_F (SongExportTest, MidiSongRangeHoldsEveryClipOfBothPatterns)
{
    if (findPythonWith ("mido").isEmpty())
        GTEST_SKIP() << "python3-mido is not installed (scripts/setup.sh installs it)";
    buildSong();
    const auto song = wholeSong();
    ASSERT_EQ (describe (played()), describe (song)) << "song mode plays both patterns";

    EXPECT_EQ (describe (readNoteOns (exportMidiSong ("song.mid"))), describe (song));

    playInsideTheSecondPattern();
    EXPECT_EQ (describe (readNoteOns (exportMidiSong ("playing.mid"))), describe (song));

    // Back in pattern mode (the marker set in the roll) the lit Song chip still means the song.
    processor->ownTransportPlaying.store (false);
    editor->roll.uiMarker = 8.0;
    editor->runTick();
    ASSERT_FALSE (processor->songMode.load());
    EXPECT_EQ (describe (readNoteOns (exportMidiSong ("pattern-mode.mid"))), describe (song));
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

TEST_F (SongExportTest, AudioRenderOfTheSongSoundsEveryNoteInOrder)
{
    if (! juce::File ("/usr/bin/aubionotes").existsAsFile())
        GTEST_SKIP() << "aubionotes is not installed (scripts/setup.sh installs aubio-tools)";
    buildSong();
    const auto song = wholeSong();
    const juce::String dot = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00B7) + "  ";

    for (const bool playing : { false, true })
    {
        SCOPED_TRACE (playing ? "while the song plays inside Pattern 2" : "stopped");
        if (playing)
            playInsideTheSecondPattern();
        juce::String summary;
        const auto file = renderSong (summary);
        EXPECT_TRUE (summary.startsWith ("20 beats" + dot + "0:10")) << summary.toStdString();  // five bars and the tail
        ASSERT_TRUE (file.existsAsFile());
        expectHeardInOrder (hearNotes (file), song);
        editor->closeExportResult();
    }
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

// Three patterns arranged in the playlist, Pattern 2 open in the roll and played on its own
// (pattern mode): each range, chosen by its chip in the MIDI tab and by the chip of the same
// name in the audio options, holds the same notes in both, keys and times, and the panel and
// card say which: "All" the roll's pattern, "Loop" its notes in the loop, "Selection" those in
// the selected notes' span, "Song" the whole arrangement.
TEST_F (SongExportTest, AudioRenderHoldsTheNotesOfTheMidiExportOfTheSameRange)
{
    if (findPythonWith ("mido").isEmpty() || ! juce::File ("/usr/bin/aubionotes").existsAsFile())
        GTEST_SKIP() << "python3-mido and aubionotes are needed (scripts/setup.sh installs them)";
    auto& e = *editor;
    auto& list = processor->patternList;
    const int first = e.currentPatternId;
    for (const double beat : { 0.0, 1.0, 2.0 })
        e.roll.getSequence()->addNote (72, beat, 0.75);  // C5
    const auto addPattern = [&] (std::initializer_list<SongNote> notes) {
        auto& v = view();
        v.menuPresenter = [] (const juce::PopupMenu&, std::function<void (int)> done) { done (1); };
        v.mouseDown (rollMouseEvent (v, v.newPatternButton.getCentreX(), v.newPatternButton.getCentreY()));
        for (const auto& n : notes)
            e.roll.getSequence()->addNote (n.pitch, n.beat, 0.75);
        return e.currentPatternId;
    };
    const int second = addPattern ({ { 76, 0.0 }, { 79, 2.0 } });  // E5, G5
    const int third = addPattern ({ { 67, 0.0 }, { 69, 1.0 }, { 71, 2.0 } });
    ASSERT_EQ (list.patterns.size(), 3u);
    placeFromColumn (first, 0.0);
    placeFromColumn (second, 4.0);
    placeFromColumn (third, 8.0);
    ASSERT_GE (list.tracks.front().clips.size(), 3u);  // the first pattern's four bars are cut around the others
    ASSERT_FALSE (processor->isPlaylistTrivial());

    // Pattern 2 opened from its clip, then played on its own from the roll's marker.
    auto& v = view();
    v.mouseDoubleClick (rollMouseEvent (v, v.beatToX (5.0), trackY()));
    ASSERT_EQ (e.currentPatternId, second);
    e.runTick();
    e.roll.uiMarker = 2.5;
    e.runTick();
    ASSERT_FALSE (processor->songMode.load());
    const auto shownName = juce::String (list.findPattern (second)->name);
    const juce::String dot = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00B7) + "  ";

    struct Case
    {
        int range;
        juce::String source;
        size_t notes;  // 0: the song's, not counted here
    };
    for (const auto& c : { Case { kExportAll, shownName, 2 }, Case { kExportLoop, shownName, 1 },
                           Case { kExportSelection, shownName, 2 }, Case { kExportSong, "Song", 0 } })
    {
        SCOPED_TRACE (exportRangeName (c.range).toStdString());
        if (c.range == kExportSelection)
            e.roll.selectAllFromKey();
        if (c.range == kExportLoop)
            e.roll.setLoopRange (1.0, 3.0);  // G5 at beat 2 only
        const auto midiNotes = readNoteOns (exportMidiRange (c.range, juce::String (c.range) + ".mid"));
        ASSERT_FALSE (midiNotes.empty());
        if (c.notes > 0)
        {
            EXPECT_EQ (midiNotes.size(), c.notes) << describe (midiNotes);
        }
        juce::String summary, stats;
        const auto file = renderRange (c.range, summary, &stats);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_TRUE (summary.contains (dot + c.source)) << summary;
        EXPECT_TRUE (stats.startsWith (c.source + dot)) << stats;
        if (c.range == kExportLoop)
            e.roll.loopMarkerGhosted = true;
        const auto heard = hearNotes (file);
        expectHeardInOrder (heard, midiNotes);
        // and nothing else: every heard note is one of the export's
        for (const auto& h : heard)
        {
            bool known = false;
            for (const auto& n : midiNotes)
                known = known || (std::abs (h.second - n.pitch) <= 1 && std::abs (h.first - n.beat * 0.5) < 0.12);
            EXPECT_TRUE (known) << h.second << " at " << h.first << " s: " << describe (midiNotes);
        }
        editor->closeExportResult();
    }
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

} // namespace
} // namespace tq::test
