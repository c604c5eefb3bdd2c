// The editor's playlist view: shown above the roll at the layout's height, a double-clicked
// clip opens its pattern in the roll, the timer's song-mode step and the restored song mode;
// the pattern a new editor opens; the pattern column at large UI scales.

#include "EditorFixture.h"
#include "pianoroll/core/RollMouseEvents.h"

#include "app/AppSettings.h"
#include "editor/core/EditorLayout.h"
#include "model/SketchContainer.h"
#include "pianoroll/playlist/PlaylistView.h"
#include "platform/PinnedScreen.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// These tests run a real editor over a fixture-owned processor and step its timer by hand through
// runTick, so a change made by the timer shows only after that call. Mouse events are handed
// straight to the view or the roll, and results are read from the editor, the roll and the
// processor. Tests that read row rectangles or pixels first paint the view into an image. The
// playlist setting is process-wide, so the fixture saves it, sets it before the editor opens and
// puts it back at the end.
class EditorPlaylistTest : public SteppedEditorTest
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        savedOpen = AppSettings::getInstance().playlistOpen;
    }
    // The base teardown runs first, still under the test's own setting; the old value is written
    // last, so nothing done while tearing down can replace it.
    void TearDown() override
    {
        SteppedEditorTest::TearDown();
        AppSettings::getInstance().playlistOpen = savedOpen;
    }
    // The setting must be written before the editor is made, as the tests check what the editor
    // shows on opening. The reference returned is to the fixture's editor and dies with
    // editor.reset().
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
        // The processor must exist by now, so openWithPlaylist is called before makeSong.
        auto& list = processor->patternList;
        auto& b = list.addPattern ("Chorus", 4.0);
        b.sequence->addNote (72, 0.0, 1.0);
        auto& track = list.tracks.front();
        list.placeClip (track, list.findAdoptedPattern()->id, 0.0, 16.0);
        // The clips cover song beats 0 to 16 and 16 to 20. With an offset of 1 the second starts
        // at beat 1 of Chorus, so beat 0 of the pattern lies at song beat 16 - 1 = 15, and the
        // note on pattern beats 0 to 1 ends just where the clip begins.
        list.placeClip (track, b.id, 16.0, 4.0).patOff = 1.0;
        return b;
    }
    bool savedOpen = false;
};

TEST_F (EditorPlaylistTest, ShownAboveTheRollAtTheLayoutsHeight)
{
    ForgivingXErrors forgiving;
    auto& e = openWithPlaylist (true);
    // A component counts as showing only when its top-level parent has a native window, so the
    // isShowing check below needs the editor on the desktop.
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
    // The view and the roll share one stretch of height, so their sum is the room from which the
    // layout's own rule works out the playlist's part.
    EXPECT_EQ (view.getHeight(), playlistRowHeight (1, view.getHeight() + e.roll.getHeight(), s));

    // The nav button hides it and gives the roll the room.
    e.togglePlaylist();
    // No tick runs between the toggle and these checks: the toggle itself has to hide the view and
    // lay the editor out again.
    EXPECT_FALSE (view.isVisible());
    EXPECT_TRUE (e.layout.playlist.isEmpty());
    e.removeFromDesktop();
}

TEST_F (EditorPlaylistTest, HiddenWhenTheSettingIsOff)
{
    auto& e = openWithPlaylist (false);
    // The view exists even with the setting off; it is hidden and its layout rectangle is empty,
    // so a pointer test alone does not tell whether the playlist is open.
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
    // The editor has no window here, so the view is painted by hand at its new size before it gets
    // the click.
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paint (g);
    }
    // Beat 17 is one beat into the Chorus clip, which covers beats 16 to 20.
    const float x = view.beatToX (17.0);
    view.mouseDoubleClick (rollMouseEvent (view, x, 30.0f));
    EXPECT_EQ (e.currentPatternId, b.id);
    EXPECT_EQ (e.roll.getSequence(), b.sequence);
    EXPECT_EQ (processor->selectedPatternId.load(), b.id);
    // The clip's start less its offset into the pattern: 16 - 1 = 15, the song beat at which beat
    // 0 of Chorus would lie.
    EXPECT_DOUBLE_EQ (e.services.patternOffset, 15.0);
    EXPECT_EQ (e.roll.hintText, "Editing Chorus");

    // A click on a pattern row opens it with its song position taken from its clips.
    view.onOpenPattern (processor->patternList.findAdoptedPattern()->id);
    // The adopted pattern's sequence is mainSequence itself, not a copy, so the two are compared
    // by address.
    EXPECT_EQ (e.roll.getSequence(), &processor->mainSequence);
    EXPECT_EQ (processor->selectedPatternId.load(), processor->patternList.findAdoptedPattern()->id);
}

TEST_F (EditorPlaylistTest, APatternRowClickedShowsThatPatternAndTheNextEditLandsInIt)
{
    auto& e = openWithPlaylist (true);
    auto& roll = e.roll;
    // The pitch at half the roll's height, rounded to a whole one. Six steps below and above it
    // keep the two notes a full octave apart and near the middle of what is shown.
    const int middle = static_cast<int> (std::lround (roll.yToPitch (roll.getHeight() * 0.5f)));
    const int shownPitch = middle - 6, otherPitch = middle + 6;
    // Both patterns hold one note made by one edit: their sequences stand at the same revision.
    processor->mainSequence.addNote (shownPitch, 0.0, 2.0);
    auto& b = processor->patternList.addPattern ("Verse", 4.0);
    b.sequence->addNote (otherPitch, 0.0, 2.0);
    // Equal revisions make this the hard case: the revision number alone cannot tell the roll that
    // its sequence has been exchanged.
    ASSERT_EQ (b.sequence->getRevision(), processor->mainSequence.getRevision());
    // Fills the cache with the first pattern's note, so there is old content for the switch to
    // replace.
    roll.refreshNoteCache();

    auto& view = *e.playlistView;
    view.setSize (1100, 200);
    juce::Image viewImage (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (viewImage);
        view.paint (g);
    }
    // The pointer leads into the view's own list of rows, so the coordinates are copied out before
    // the click is sent.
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
    // An assertion rather than an expectation, as the next line reads the first element.
    ASSERT_EQ (roll.noteCache.size(), 1u);
    EXPECT_EQ (roll.noteCache[0].nn, otherPitch) << "the roll still draws the previous pattern";

    // A click on the note drawn, then Delete: the note of the pattern shown goes, the other
    // pattern keeps its own.
    const float x = roll.beatToX (1.0), y = roll.pitchToY (otherPitch) + roll.getRowHeight() * 0.5f;
    roll.mouseDown (rollMouseEvent (roll, x, y));
    roll.mouseUp (rollMouseEvent (roll, x, y));
    EXPECT_EQ (roll.focusedNoteId, b.sequence->getNotes().front().id) << "the click missed the note drawn";
    // The key goes straight to the roll, so the test does not depend on which window has the
    // keyboard focus.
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
    // An editor opened with the playlist shown may start in song mode, so the source is set by
    // hand to give the checks a known start.
    e.playbackSource = 0;
    e.runTick();
    EXPECT_FALSE (processor->songMode.load());
    EXPECT_EQ (processor->songModeMemory.load(), 0);

    e.playlistView->onSeek (-3.0);  // the ruler: song mode on, the marker at 0
    EXPECT_EQ (e.playbackSource, 1);
    EXPECT_EQ (e.roll.uiMarker, 0.0);
    // The seek has changed the source and the marker in the editor; the processor's side is
    // checked after a tick has carried the mode over.
    e.runTick();
    EXPECT_EQ (e.playbackSource, 1) << "the seek's own marker move keeps song mode";
    EXPECT_TRUE (processor->songMode.load());
    EXPECT_EQ (processor->songModeMemory.load(), 1);
    EXPECT_TRUE (processor->playlistActive.load());
    EXPECT_EQ (processor->appliedPatternId, -1);
    EXPECT_EQ (processor->playlistSequence.getNumNotes(), 0) << "the bound pattern is empty; Chorus's note lies before the offset";

    // Beat 2 of Chorus falls on song beat 16 + 2 - 1 = 17, inside the clip, so unlike the first
    // note this one enters the song.
    b.sequence->addNote (74, 2.0, 1.0);
    e.runTick();
    EXPECT_EQ (processor->playlistSequence.getNumNotes(), 1) << "an edit in a pattern rebuilds the song";

    AppSettings::getInstance().playlistOpen = false;  // the view is hidden on the tick
    e.runTick();
    EXPECT_FALSE (e.playlistView->isVisible());
    EXPECT_FALSE (processor->songMode.load());

    // No new seek is made: song mode comes back from the choice the editor kept while the view was
    // hidden.
    AppSettings::getInstance().playlistOpen = true;
    e.runTick();
    EXPECT_TRUE (processor->songMode.load());
    // Written to the roll directly and not through onSeek, so the tick meets a marker move that no
    // seek accounts for.
    e.roll.uiMarker = 8.0;  // the marker set elsewhere: back to pattern mode
    e.runTick();
    EXPECT_EQ (e.playbackSource, 0);
    EXPECT_FALSE (processor->songMode.load());
    EXPECT_FALSE (processor->playlistActive.load());
}

TEST_F (EditorPlaylistTest, ANewEditorRestoresSongModeFromTheProcessor)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    // A memory of 1 or 0 decides the source even against the playlist setting, as the first two
    // rows show. With -1 the setting decides: open gives 1, closed gives 0.
    const struct
    {
        int memory;
        bool open;
        int source;
    } cases[] = { { 1, false, 1 }, { 0, true, 0 }, { -1, true, 1 }, { -1, false, 0 } };
    for (const auto& c : cases)
    {
        // The old editor goes before the memory is written, so it cannot change the value that the
        // next editor reads on opening.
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
        // Stored before the editor opens, because the binding to the pattern shown is expected
        // from the opening itself.
        processor->boundPatternId.store (open);
        auto& e = openSteppedEditor();
        const auto* shown = processor->patternList.findAdoptedPattern();
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (e.roll.getSequence(), shown->sequence);
        EXPECT_EQ (e.currentPatternId, shown->id) << open;
        EXPECT_EQ (processor->boundPatternId.load(), shown->id) << open;
        // Falling back to the adopted pattern gives no hint, while choosing one by a click does,
        // as with "Editing Chorus".
        EXPECT_TRUE (e.roll.hintText.isEmpty()) << open;

        // These notes go into the adopted pattern, which is the one bound, so the saved note count
        // must be 3.
        processor->mainSequence.addNote (60, 0.0, 1.0);
        processor->mainSequence.addNote (64, 1.0, 1.0);
        processor->mainSequence.addNote (67, 2.0, 2.0);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        const auto doc = readSketchContainerXml (state.getData(), state.getSize(), nullptr);
        ASSERT_NE (doc, nullptr);
        // The default of -1 keeps a missing attribute apart from a stored 0.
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
    // The offset 15 is also what the Chorus clip gives, 16 - 1, so the position passed here agrees
    // with the song.
    first.selectPatternForEditing (b.id, 15.0);
    // Ends the life of the editor that first refers to; from here on the processor alone carries
    // the open pattern over to the next editor.
    editor.reset();

    auto& e = openSteppedEditor();
    EXPECT_EQ (e.currentPatternId, b.id);
    EXPECT_EQ (e.roll.getSequence(), b.sequence);
    EXPECT_DOUBLE_EQ (e.services.patternOffset, 15.0);
    EXPECT_EQ (processor->boundPatternId.load(), b.id);
}

// The size in pixels of the pinned screen and the UI scale in percent, so 175 means a factor of
// 1.75.
struct ColumnScaleCase
{
    int width, height, scalePercent;
};

// The pattern column at 175 % and 200 % in an editor as large as the screen: its rows, toggles
// and names grow with the scale, the names stay inside their rows, and a click where a row is
// drawn opens that row's pattern.
class PlaylistColumnScale : public EditorPlaylistTest, public ::testing::WithParamInterface<ColumnScaleCase>
{
protected:
    // Screen and scale are both in place before the test body opens the editor. The scale settings
    // are process-wide, so their old values are saved first.
    void SetUp() override
    {
        EditorPlaylistTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedScale = s.uiScale;
        savedChosen = s.uiScaleChosen;
        const auto c = GetParam();
        pin.emplace (platform::PinnedScreen { c.width, c.height, 0.0, 0.0 });
        s.uiScale = c.scalePercent;
        s.uiScaleChosen = true;
    }
    // The base teardown runs while the pinned screen and the test's scale still hold; the pin is
    // released next and the scale settings are restored last.
    void TearDown() override
    {
        EditorPlaylistTest::TearDown();
        pin.reset();
        AppSettings::getInstance().uiScale = savedScale;
        AppSettings::getInstance().uiScaleChosen = savedChosen;
    }
    // Optional, so that the pin can be made in SetUp once the parameter is known and released at a
    // chosen point in TearDown.
    std::optional<platform::ScopedPinnedScreen> pin;
    int savedScale = 100;
    bool savedChosen = false;
};

TEST_P (PlaylistColumnScale, RowsTogglesAndNamesFollowTheUiScale)
{
    const auto c = GetParam();
    const float s = static_cast<float> (c.scalePercent) / 100.0f;
    auto& e = openWithPlaylist (true);
    auto& list = processor->patternList;
    auto& chorus = list.addPattern ("Chorus", 4.0);
    chorus.sequence->addNote (72, 0.0, 1.0);
    auto& bridge = list.addPattern ("Bridge", 4.0);
    bridge.sequence->addNote (60, 0.0, 1.0);
    e.setSize (c.width - 2, c.height - 25);
    // setSize lays the editor out only when the size really changes; the direct call makes sure
    // the layout runs at this scale.
    e.resized();

    auto& view = *e.playlistView;
    ASSERT_TRUE (e.getLocalBounds().contains (view.getBounds()));
    // A software image, since its pixels are read back one by one below.
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        view.paint (g);
    }
    // The adopted pattern, Chorus and Bridge. The sizes are asserted because the loop indexes both
    // lists.
    ASSERT_EQ (view.patternRowRects.size(), 3u) << "every row is drawn in the view's height " << view.getHeight();
    ASSERT_EQ (view.armRects.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& row = view.patternRowRects[i];
        // Rows begin 20 units down and are 24 apart: at 175 % the second starts at 44 * 1.75 = 77
        // and is 42 pixels high.
        EXPECT_NEAR (row.y, (20.0f + 24.0f * static_cast<float> (i)) * s, 0.5f) << "row " << i;
        EXPECT_NEAR (row.height, 24.0f * s, 0.5f) << "row " << i;
        EXPECT_NEAR (row.width, 127.0f * s, 0.5f) << "row " << i;
        EXPECT_NEAR (view.armRects[i].width, 10.0f * s, 0.5f) << "toggle " << i;
        EXPECT_LE (row.y + row.height, static_cast<float> (view.getHeight()));
    }
    EXPECT_NEAR (view.newPatternButton.getHeight(), 11.0f * s, 0.5f);

    // The name's ink: tall as the scaled font draws it, inside its row and left of the toggle.
    const auto& row = view.patternRowRects[1];
    // Sampled left of where the scan for the name begins, 4 units in against 6, so it is the row's
    // colour and not a letter. A pixel brighter than it by more than 0.3 counts as ink.
    const auto background = image.getPixelAt (juce::roundToInt (row.x + 4.0f * s), juce::roundToInt (row.y + 2.0f * s));
    // Start values that no ink leaves unchanged: bottom stays at -1, below top, and the assertion
    // after the loop fails.
    int top = image.getHeight(), bottom = -1, right = -1;
    const int x0 = juce::roundToInt (row.x + 6.0f * s), x1 = juce::roundToInt (view.armRects[1].x) - 1;
    // The scan goes 8 pixels beyond the row on both sides, held to the image, so that a name
    // spilling over its row is seen.
    for (int y = juce::jmax (0, juce::roundToInt (row.y) - 8); y < juce::jmin (image.getHeight(), juce::roundToInt (row.y + row.height) + 8); ++y)
        for (int x = x0; x < x1; ++x)
            if (image.getPixelAt (x, y).getBrightness() > background.getBrightness() + 0.3f)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
                right = juce::jmax (right, x);
            }
    ASSERT_GE (bottom, top) << "no name drawn";
    // At 200 % the ink must be at least 11 pixels tall, at 175 % at least 10.
    EXPECT_GE (static_cast<float> (bottom - top + 1), 5.5f * s) << "the name is drawn at 100 %";
    EXPECT_GT (static_cast<float> (top), row.y) << "the name reaches over its row";
    EXPECT_LT (static_cast<float> (bottom), row.y + row.height - 1.0f) << "the name reaches below its row";
    EXPECT_LT (right, x1);
    // Beat 0 is drawn where the pattern column ends, so its x stands for the column's width.
    EXPECT_LT (view.beatToX (0.0), static_cast<float> (view.getWidth()) * 0.5f) << "the column takes most of the view";

    // The user's click on the middle of the third row as drawn.
    const float x = 40.0f * s, y = (20.0f + 24.0f * 2.5f) * s;
    // The point is worked out from the scaled measures, not from the recorded rectangles: at 200 %
    // it is x 80, y 160, in a row from 136 to 184.
    view.mouseDown (rollMouseEvent (view, x, y));
    view.mouseUp (rollMouseEvent (view, x, y));
    EXPECT_EQ (e.currentPatternId, bridge.id);
}

INSTANTIATE_TEST_SUITE_P (Screens, PlaylistColumnScale,
                          ::testing::Values (ColumnScaleCase { 1920, 1080, 175 }, ColumnScaleCase { 1920, 1080, 200 },
                                             ColumnScaleCase { 2560, 1440, 175 }, ColumnScaleCase { 2560, 1440, 200 }),
                          [] (const auto& info) {
                              // Gives names such as 1920x1080at175. GoogleTest allows only
                              // letters, digits and underscores here, and the names must differ.
                              return std::to_string (info.param.width) + "x" + std::to_string (info.param.height) + "at"
                                     + std::to_string (info.param.scalePercent);
                          });

} // namespace
} // namespace tq::test
