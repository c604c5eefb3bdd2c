// The editor's playlist view: shown above the roll at the layout's height, a double-clicked
// clip opens its pattern in the roll, the timer's song-mode step and the restored song mode;
// the pattern a new editor opens.

#include "EditorFixture.h"
#include "pianoroll/core/RollMouseEvents.h"

#include "app/AppSettings.h"
#include "editor/core/EditorLayout.h"
#include "model/SketchContainer.h"
#include "pianoroll/playlist/PlaylistView.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

class EditorPlaylistTest : public SteppedEditorTest
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        savedOpen = AppSettings::getInstance().playlistOpen;
    }
    void TearDown() override
    {
        SteppedEditorTest::TearDown();
        AppSettings::getInstance().playlistOpen = savedOpen;
    }
    TonquillAudioProcessorEditor& openWithPlaylist (bool open)
    {
        AppSettings::getInstance().playlistOpen = open;
        auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
        e.setSize (1100, 700);
        return e;
    }
    // A second pattern with a note, and two clips so the playlist is not trivial.
    Pattern& makeSong()
    {
        auto& list = processor->patternList;
        auto& b = list.addPattern ("Chorus", 4.0);
        b.sequence->addNote (72, 0.0, 1.0);
        auto& track = list.tracks.front();
        list.placeClip (track, list.findAdoptedPattern()->id, 0.0, 16.0);
        list.placeClip (track, b.id, 16.0, 4.0).patOff = 1.0;
        return b;
    }
    bool savedOpen = false;
};

TEST_F (EditorPlaylistTest, ShownAboveTheRollAtTheLayoutsHeight)
{
    ForgivingXErrors forgiving;
    auto& e = openWithPlaylist (true);
    e.addToDesktop (0);
    e.setVisible (true);
    ASSERT_NE (e.playlistView, nullptr);
    auto& view = *e.playlistView;
    EXPECT_TRUE (view.isShowing());
    EXPECT_EQ (view.patternList, &processor->patternList);
    EXPECT_EQ (view.getBounds(), e.layout.playlist);
    EXPECT_EQ (view.getBottom(), e.roll.getY());
    EXPECT_EQ (view.getWidth(), e.getWidth());
    const float s = AppSettings::getInstance().getUiScale();
    EXPECT_EQ (view.getHeight(), playlistRowHeight (1, view.getHeight() + e.roll.getHeight(), s));

    // The nav button hides it and gives the roll the room.
    e.togglePlaylist();
    EXPECT_FALSE (view.isVisible());
    EXPECT_TRUE (e.layout.playlist.isEmpty());
    e.removeFromDesktop();
}

TEST_F (EditorPlaylistTest, HiddenWhenTheSettingIsOff)
{
    auto& e = openWithPlaylist (false);
    ASSERT_NE (e.playlistView, nullptr);
    EXPECT_FALSE (e.playlistView->isVisible());
    EXPECT_TRUE (e.layout.playlist.isEmpty());
    EXPECT_EQ (e.playbackSource, 0);
}

TEST_F (EditorPlaylistTest, DoubleClickedClipOpensItsPatternInTheRoll)
{
    auto& e = openWithPlaylist (true);
    auto& b = makeSong();
    auto& view = *e.playlistView;
    view.setSize (1100, 120);
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paint (g);
    }
    const float x = view.beatToX (17.0);
    view.mouseDoubleClick (rollMouseEvent (view, x, 30.0f));
    EXPECT_EQ (e.currentPatternId, b.id);
    EXPECT_EQ (e.roll.getSequence(), b.sequence);
    EXPECT_EQ (processor->selectedPatternId.load(), b.id);
    EXPECT_DOUBLE_EQ (e.services.patternOffset, 15.0);
    EXPECT_EQ (e.roll.hintText, "Editing Chorus");

    // A click on a pattern row opens it with its song position taken from its clips.
    view.onOpenPattern (processor->patternList.findAdoptedPattern()->id);
    EXPECT_EQ (e.roll.getSequence(), &processor->mainSequence);
    EXPECT_EQ (processor->selectedPatternId.load(), processor->patternList.findAdoptedPattern()->id);
}

TEST_F (EditorPlaylistTest, APatternRowClickedShowsThatPatternAndTheNextEditLandsInIt)
{
    auto& e = openWithPlaylist (true);
    auto& roll = e.roll;
    const int middle = static_cast<int> (std::lround (roll.yToPitch (roll.getHeight() * 0.5f)));
    const int shownPitch = middle - 6, otherPitch = middle + 6;
    // Both patterns hold one note made by one edit: their sequences stand at the same revision.
    processor->mainSequence.addNote (shownPitch, 0.0, 2.0);
    auto& b = processor->patternList.addPattern ("Verse", 4.0);
    b.sequence->addNote (otherPitch, 0.0, 2.0);
    ASSERT_EQ (b.sequence->getRevision(), processor->mainSequence.getRevision());
    roll.refreshNoteCache();

    auto& view = *e.playlistView;
    view.setSize (1100, 200);
    juce::Image viewImage (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (viewImage);
        view.paint (g);
    }
    const PlaylistView::RowHitRect* row = nullptr;
    for (const auto& r : view.patternRowRects)
        if (r.id == b.id)
            row = &r;
    ASSERT_NE (row, nullptr);
    const float rowX = row->x + 40.0f, rowY = row->y + row->height * 0.5f;
    view.mouseDown (rollMouseEvent (view, rowX, rowY));
    view.mouseUp (rollMouseEvent (view, rowX, rowY));
    ASSERT_EQ (e.currentPatternId, b.id);

    // The roll's paint draws the pattern clicked, not the one before.
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        roll.paint (g);
    }
    ASSERT_EQ (roll.noteCache.size(), 1u);
    EXPECT_EQ (roll.noteCache[0].nn, otherPitch) << "the roll still draws the previous pattern";

    // A click on the note drawn, then Delete: the note of the pattern shown goes, the other
    // pattern keeps its own.
    const float x = roll.beatToX (1.0), y = roll.pitchToY (otherPitch) + roll.getRowHeight() * 0.5f;
    roll.mouseDown (rollMouseEvent (roll, x, y));
    roll.mouseUp (rollMouseEvent (roll, x, y));
    EXPECT_EQ (roll.focusedNoteId, b.sequence->getNotes().front().id) << "the click missed the note drawn";
    roll.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (b.sequence->getNumNotes(), 0);
    EXPECT_EQ (processor->mainSequence.getNumNotes(), 1);
    ASSERT_EQ (processor->mainSequence.getNotes().front().nn, shownPitch);
}

TEST_F (EditorPlaylistTest, TheTimerDecidesSongModeAndAppliesTheSwitch)
{
    auto& e = openWithPlaylist (true);
    auto& b = makeSong();
    e.runTick();
    e.playbackSource = 0;
    e.runTick();
    EXPECT_FALSE (processor->songMode.load());
    EXPECT_EQ (processor->songModeMemory.load(), 0);

    e.playlistView->onSeek (-3.0);  // the ruler: song mode on, the marker at 0
    EXPECT_EQ (e.playbackSource, 1);
    EXPECT_EQ (e.roll.uiMarker, 0.0);
    e.runTick();
    EXPECT_EQ (e.playbackSource, 1) << "the seek's own marker move keeps song mode";
    EXPECT_TRUE (processor->songMode.load());
    EXPECT_EQ (processor->songModeMemory.load(), 1);
    EXPECT_TRUE (processor->playlistActive.load());
    EXPECT_EQ (processor->appliedPatternId, -1);
    EXPECT_EQ (processor->playlistSequence.getNumNotes(), 0) << "the bound pattern is empty; Chorus's note lies before the offset";

    b.sequence->addNote (74, 2.0, 1.0);
    e.runTick();
    EXPECT_EQ (processor->playlistSequence.getNumNotes(), 1) << "an edit in a pattern rebuilds the song";

    AppSettings::getInstance().playlistOpen = false;  // the view is hidden on the tick
    e.runTick();
    EXPECT_FALSE (e.playlistView->isVisible());
    EXPECT_FALSE (processor->songMode.load());

    AppSettings::getInstance().playlistOpen = true;
    e.runTick();
    EXPECT_TRUE (processor->songMode.load());
    e.roll.uiMarker = 8.0;  // the marker set elsewhere: back to pattern mode
    e.runTick();
    EXPECT_EQ (e.playbackSource, 0);
    EXPECT_FALSE (processor->songMode.load());
    EXPECT_FALSE (processor->playlistActive.load());
}

TEST_F (EditorPlaylistTest, ANewEditorRestoresSongModeFromTheProcessor)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    const struct
    {
        int memory;
        bool open;
        int source;
    } cases[] = { { 1, false, 1 }, { 0, true, 0 }, { -1, true, 1 }, { -1, false, 0 } };
    for (const auto& c : cases)
    {
        editor.reset();
        processor->songModeMemory.store (c.memory);
        AppSettings::getInstance().playlistOpen = c.open;
        auto& e = openSteppedEditor();
        EXPECT_EQ (e.playbackSource, c.source) << c.memory << " " << c.open;
    }
}

TEST_F (EditorPlaylistTest, AFreshEditorBindsThePatternItShowsAndTheSavedStateNamesIt)
{
    // A processor with no pattern open, or one that names no pattern.
    for (const int open : { 0, 999 })
    {
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->boundPatternId.store (open);
        auto& e = openSteppedEditor();
        const auto* shown = processor->patternList.findAdoptedPattern();
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (e.roll.getSequence(), shown->sequence);
        EXPECT_EQ (e.currentPatternId, shown->id) << open;
        EXPECT_EQ (processor->boundPatternId.load(), shown->id) << open;
        EXPECT_TRUE (e.roll.hintText.isEmpty()) << open;

        processor->mainSequence.addNote (60, 0.0, 1.0);
        processor->mainSequence.addNote (64, 1.0, 1.0);
        processor->mainSequence.addNote (67, 2.0, 2.0);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        const auto doc = readSketchContainerXml (state.getData(), state.getSize(), nullptr);
        ASSERT_NE (doc, nullptr);
        EXPECT_EQ (doc->getIntAttribute ("boundPattern", -1), shown->id) << open;
        EXPECT_EQ (doc->getIntAttribute ("noteCount", -1), 3);
        const auto* listed = doc->getChildByName ("Arrangement")->getChildByAttribute ("id", juce::String (shown->id));
        ASSERT_NE (listed, nullptr);
        EXPECT_EQ (listed->getStringAttribute ("name"), juce::String (shown->name));
        EXPECT_TRUE (listed->getBoolAttribute ("adopt"));
    }
}

TEST_F (EditorPlaylistTest, ANewEditorOpensThePatternTheProcessorHasOpen)
{
    auto& first = openWithPlaylist (false);
    auto& b = makeSong();
    first.selectPatternForEditing (b.id, 15.0);
    editor.reset();

    auto& e = openSteppedEditor();
    EXPECT_EQ (e.currentPatternId, b.id);
    EXPECT_EQ (e.roll.getSequence(), b.sequence);
    EXPECT_DOUBLE_EQ (e.services.patternOffset, 15.0);
    EXPECT_EQ (processor->boundPatternId.load(), b.id);
}

} // namespace
} // namespace tq::test
