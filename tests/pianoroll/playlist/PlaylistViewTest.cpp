// The playlist view painted into an image (blocks, loop lines, miniature, song position,
// selection, pattern column, hit rectangles) and driven by synthetic mouse events, its menus
// and its rename field.

#include "pianoroll/core/RollMouseEvents.h"

#include "model/playback/PatternList.h"
#include "model/playback/PlaylistFlatten.h"
#include "pianoroll/playlist/PlaylistView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tq::test
{
namespace
{

using Mods = juce::ModifierKeys;
// The default buttons of the mouse helpers. Mods passed to them replace this value whole, so a
// Ctrl or Shift drag has to name the left button again.
const Mods kLeft (Mods::leftButtonModifier);

struct MenuItemState
{
    int id;
    juce::String text;
    bool enabled;
};

// Separators are left out, so an index counts real items only: in the clip menu index 3 is the
// item with id 4. Items of submenus are not visited, as the iterator does not recurse by default.
std::vector<MenuItemState> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemState> out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            out.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled });
    return out;
}

// An id that is not in the menu records a failure as well as returning false, so a test that
// expects a disabled item cannot pass because the item is absent.
bool enabledItem (const juce::PopupMenu& menu, int id)
{
    for (const auto& i : itemsOf (menu))
        if (i.id == id)
            return i.enabled;
    ADD_FAILURE() << "no item " << id;
    return false;
}

// The fixture joins a list of two patterns, the bound one and "Bass", to a view whose callbacks
// only record their arguments. The view is declared after the list it points to, so it is
// destroyed first.
class PlaylistViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.resetToDefault (4.0);
        list.bindMainSequence (main);
        main.addNote (60, 0.0, 1.0);
        second = &list.addPattern ("Bass", 2.0);
        second->sequence->addNote (48, 0.0, 0.5);
        view.patternList = &list;
        view.setSize (800, 160);
        // Read at each call, so a test can change openId at any time and the next menu or paint
        // sees it. The value -1 stands for no open pattern.
        view.getOpenPatternId = [this] { return openId; };
        view.onChanged = [this] { ++changedCalls; };
        view.onPatternsChanged = [this] { ++patternsChangedCalls; };
        view.onOpenPattern = [this] (int id) { opened.push_back (id); };
        view.onOpenClip = [this] (int id, double beat) { openedClips.emplace_back (id, beat); };
        view.onSeek = [this] (double beat) { seeks.push_back (beat); };
        // Stands in for showing a popup: the menu is kept for inspection and its completion
        // function in `answer`, so a test makes the user's choice by calling answer (id), with 0
        // for a dismissed menu. A later menu overwrites the earlier answer.
        view.menuPresenter = [this] (const juce::PopupMenu& m, std::function<void (int)> done)
        {
            menus.push_back (m);
            answer = std::move (done);
        };
    }

    TrackEntry& track() { return list.tracks.front(); }
    // Needs the bound pattern to be present, as the result is not checked for null.
    int boundId() { return list.findAdoptedPattern()->id; }

    // Painting does more than give an image: it also refreshes clipRects, patternRowRects and
    // armRects. A test paints again after changing the list, the scroll or the zoom, before it
    // reads those rectangles. The view's paint is called directly, so a buffered picture of the
    // component plays no part.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paint (g);
        return image;
    }
    void press (float x, float y, Mods mods = kLeft) { view.mouseDown (rollMouseEvent (view, x, y, mods)); }
    void drag (float x, float y, Mods mods = kLeft) { view.mouseDrag (rollMouseEvent (view, x, y, mods)); }
    void release (float x, float y, Mods mods = kLeft) { view.mouseUp (rollMouseEvent (view, x, y, mods)); }
    // A whole drag at one height, in a single step from x0 to x1. The paint comes first so that
    // the press meets rectangles that match the current clips and scroll position.
    void gesture (float x0, float x1, float y, Mods mods = kLeft)
    {
        paint();
        press (x0, y, mods);
        drag (x1, y, mods);
        release (x1, y, mods);
    }

    PatternList list;
    NoteSequence main;
    // Points into the list, which holds its patterns through pointers.
    Pattern* second = nullptr;
    PlaylistView view;
    int openId = -1;
    int changedCalls = 0, patternsChangedCalls = 0;
    std::vector<int> opened;
    std::vector<std::pair<int, double>> openedClips;
    std::vector<double> seeks;
    std::vector<juce::PopupMenu> menus;
    std::function<void (int)> answer;
};

float brightnessAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness(); }

// ---- drawing --------------------------------------------------------------------------------

TEST_F (PlaylistViewTest, WithoutAListOnlyTheRulerIsDrawn)
{
    view.patternList = nullptr;
    const auto image = paint();
    EXPECT_TRUE (view.clipRects.empty());
    EXPECT_TRUE (view.patternRowRects.empty());
    // x 40 would lie in the pattern column and x 400 in the timeline, which starts at x 128, so
    // equal pixels mean that neither was painted.
    EXPECT_EQ (image.getPixelAt (40, 100), image.getPixelAt (400, 100)) << "no column, no tracks";
    EXPECT_NE (image.getPixelAt (400, 8), image.getPixelAt (400, 100)) << "the ruler band";
}

TEST_F (PlaylistViewTest, ClipBlocksHitRectanglesAndClipping)
{
    list.placeClip (track(), second->id, 2.0, 4.0);
    list.placeClip (track(), second->id, 12.0, 2.0);
    auto image = paint();
    ASSERT_EQ (view.clipRects.size(), 2u);
    const auto& r = view.clipRects[0];
    // At 24 pixels a beat and no scroll, beat 2 is at 128 + 2 * 24 = 176 and 4 beats are 96 pixels
    // wide.
    EXPECT_FLOAT_EQ (r.x, 176.0f);
    EXPECT_FLOAT_EQ (r.width, 96.0f);
    EXPECT_FLOAT_EQ (r.y, 22.0f);
    EXPECT_FLOAT_EQ (r.height, 35.0f);
    EXPECT_EQ (r.trackId, track().id);
    // The block is filled: its inside differs from the empty track row.
    EXPECT_NE (image.getPixelAt (200, 30), image.getPixelAt (300, 30));

    // Scrolled: the first clip starts left of the timeline and is drawn from x 128.
    view.scrollBeat = 5.5;
    paint();
    ASSERT_EQ (view.clipRects.size(), 2u);
    // The clip ends at beat 6, so with the timeline starting at 5.5 half a beat, 12 pixels, is
    // left. x and width describe this visible part, while `left` keeps the unclipped start, 3.5
    // beats before the timeline.
    EXPECT_FLOAT_EQ (view.clipRects[0].x, 128.0f);
    EXPECT_FLOAT_EQ (view.clipRects[0].width, 12.0f);
    EXPECT_FLOAT_EQ (view.clipRects[0].left, 128.0f - 3.5f * 24.0f);
    view.scrollBeat = 6.5;  // its right end is left of the timeline: neither drawn nor hit
    paint();
    ASSERT_EQ (view.clipRects.size(), 1u);
    EXPECT_FALSE (view.clipHitAt ({ 130.0f, 30.0f }).has_value());
    view.scrollBeat = 5.9;  // a sliver is still at least 6 pixels wide
    paint();
    // From beat 5.9 to 6 is 0.1 beat or 2.4 pixels, which is widened to the minimum.
    EXPECT_FLOAT_EQ (view.clipRects[0].width, 6.0f);
}

TEST_F (PlaylistViewTest, LoopLinesMiniatureSelectionAndSongPosition)
{
    auto& clip = list.placeClip (track(), second->id, 0.0, 8.0);
    clip.loop = 0;  // passes of 2 beats: lines at beats 2, 4, 6
    view.pixelsPerBeat = 48.0;
    auto image = paint();
    // Beat 2 at 48 pixels a beat, the first of the loop lines.
    const int line = 128 + 96;
    // Row 30 lies above the miniature, which begins at row 36, so the note of the second pass,
    // starting at the same x, cannot cause the difference.
    EXPECT_NE (image.getPixelAt (line, 30), image.getPixelAt (line + 4, 30)) << "a loop line";
    // The miniature: one pitch, so its bar lies in the middle of the miniature area
    // (top 22 + 3 + 11 = 36, height 18): rows 44 and 45, from the note's start.
    EXPECT_GT (brightnessAt (image, 140, 45), brightnessAt (image, 140, 40) + 0.1f);
    // The note lasts half a beat, 24 pixels from x 128, so x 140 is in its middle. One pass later
    // is 2 beats or 96 pixels to the right.
    EXPECT_GT (brightnessAt (image, 140 + 96, 45), brightnessAt (image, 140 + 96, 40) + 0.1f) << "second pass";

    // Taken before the clip is selected, as the outline is only judged against the same pixel
    // without it.
    const auto unselectedEdge = image.getPixelAt (128, 40);
    view.selectedClipId = clip.id;
    view.setPlayheadBeat (3.0);
    image = paint();
    EXPECT_GT (brightnessAt (image, 128, 40), unselectedEdge.getBrightness()) << "white outline";
    // Beat 3 is 144 pixels into the timeline. Row 100 is below the clip, which ends at 57, so the
    // colour is that of the song position line and not of the block.
    const auto red = image.getPixelAt (128 + 144, 100);
    EXPECT_GT (red.getRed(), 200);
    EXPECT_LT (red.getGreen(), 100);
}

TEST_F (PlaylistViewTest, PatternColumnRowsArmsAndOpenPattern)
{
    // The open and the armed pattern are different ones, so each mark can be checked against a row
    // that does not carry it.
    openId = second->id;
    list.armed = boundId();
    auto image = paint();
    ASSERT_EQ (view.patternRowRects.size(), 2u);
    EXPECT_EQ (view.patternRowRects[0].id, boundId());
    EXPECT_FLOAT_EQ (view.patternRowRects[1].y, 44.0f);
    ASSERT_EQ (view.armRects.size(), 2u);
    EXPECT_FLOAT_EQ (view.armRects[1].x, 112.0f);
    EXPECT_FLOAT_EQ (view.armRects[1].y, 51.0f);
    EXPECT_EQ (view.newPatternButton, juce::Rectangle<float> (110.0f, 3.0f, 14.0f, 11.0f));
    // The armed pattern's dot is red; the open pattern's row carries the accent bar.
    const auto armed = image.getPixelAt (117, 32);
    EXPECT_GT (armed.getRed(), 200);
    EXPECT_LT (armed.getGreen(), 120);
    EXPECT_NE (image.getPixelAt (1, 56), image.getPixelAt (1, 32));
    // The four points are the second row, the ruler above the rows, the space below the last row,
    // and the timeline right of the column.
    EXPECT_EQ (view.patternIdAt ({ 50.0f, 50.0f }), second->id);
    EXPECT_EQ (view.patternIdAt ({ 50.0f, 10.0f }), -1);
    EXPECT_EQ (view.patternIdAt ({ 50.0f, 90.0f }), -1);
    EXPECT_EQ (view.patternIdAt ({ 130.0f, 30.0f }), -1);

    view.setSize (800, 50);  // rows stop at the bottom edge
    paint();
    // The second row would start at 44 with only 6 pixels left above the bottom edge, and it gets
    // no rectangle.
    EXPECT_EQ (view.patternRowRects.size(), 1u);
}

TEST_F (PlaylistViewTest, MissingPatternsAndDamagedClipsAreDrawnSafely)
{
    auto& missing = list.placeClip (track(), 777, 0.0, 2.0);
    // The id is kept instead of the reference, since placing more clips on the track may move the
    // ones already there.
    const int missingId = missing.id;
    // The length is damaged after placing, so it is the painting that meets the NaN and not
    // placeClip.
    list.placeClip (track(), second->id, 4.0, 2.0).len = std::numeric_limits<double>::quiet_NaN();
    auto& endless = list.placeClip (track(), second->id, 8.0, 1.0e9);  // loop lines only where drawn
    // With loop 0 and passes of 2 beats this clip has 500 million loop lines in theory. Walking
    // through them all would stall the paint.
    endless.loop = 0;
    paint();
    ASSERT_EQ (view.clipRects.size(), 2u) << "the damaged clip is skipped";
    EXPECT_EQ (view.clipRects[0].clipId, missingId);

    // Resizing a clip of a missing pattern stops at 4 beats.
    gesture (128.0f + 46.0f, 128.0f + 400.0f, 30.0f);
    // Fetched again after the gesture. The press was at x 174, 2 pixels inside the right edge at
    // 176, which makes the drag a resize.
    const auto* clip = &track().clips.front();
    EXPECT_EQ (clip->id, missingId);
    EXPECT_DOUBLE_EQ (clip->len, 4.0);
    // A double click still reports the clip's pattern id, although the list has no pattern 777.
    // Coping with that is left to the receiver of onOpenClip.
    view.mouseDoubleClick (rollMouseEvent (view, 140.0f, 30.0f));
    ASSERT_EQ (openedClips.size(), 1u);
    EXPECT_EQ (openedClips[0].first, 777);
}

// ---- gestures -------------------------------------------------------------------------------

TEST_F (PlaylistViewTest, MoveTrimAndResizeWithTheirLimits)
{
    // Pattern "Bass" plays 2 beats; the clip starts at 4 (x 224) and is 2 beats long (48 px).
    struct Case
    {
        // offset and loop prepare the clip, from and to are the x positions of the drag, and the
        // last three values are the clip expected afterwards.
        const char* name;
        double offset;
        int loop;
        float from, to;
        Mods mods;
        double start, len, patOff;
    };
    const Mods ctrl (Mods::leftButtonModifier | Mods::ctrlModifier);
    // The x of the press picks the gesture: 226 and 270 are 2 pixels inside the left and right
    // edges, 248 is the middle. A move of 30 pixels is 1.25 beats, so the start goes from 4 to
    // 5.25, or to 5 when snapped. Trimming the left edge changes patOff by as much as the start:
    // from 4 to 5.75 adds 1.75, and an offset of 1 lets the start go back to 3 at most. With loop
    // 1 the length is limited to the play length less the offset, 2 - 0.5 = 1.5.
    const Case cases[] = {
        { "move snaps to whole beats", 0.0, 1, 248.0f, 248.0f + 30.0f, kLeft, 5.0, 2.0, 0.0 },
        { "move with Ctrl keeps fractions", 0.0, 1, 248.0f, 248.0f + 30.0f, ctrl, 5.25, 2.0, 0.0 },
        { "move stops at 0", 0.0, 1, 248.0f, 130.0f, kLeft, 0.0, 2.0, 0.0 },
        { "trim right stops 0.25 before the end", 0.0, 1, 226.0f, 400.0f, kLeft, 5.75, 0.25, 1.75 },
        { "trim left stops at offset 0", 1.0, 1, 226.0f, 130.0f, kLeft, 3.0, 3.0, 0.0 },
        { "resize with loop 1 stops at the play length", 0.0, 1, 270.0f, 500.0f, kLeft, 4.0, 2.0, 0.0 },
        { "resize with loop 1 minus the offset", 0.5, 1, 270.0f, 500.0f, kLeft, 4.0, 1.5, 0.5 },
        { "resize with loop 0 is unlimited", 0.0, 0, 270.0f, 500.0f, kLeft, 4.0, 12.0, 0.0 },
        { "resize never below 0.25", 0.0, 0, 270.0f, 150.0f, kLeft, 4.0, 0.25, 0.0 },
    };
    for (const auto& c : cases)
    {
        // Every case starts from a fresh clip at beat 4, so no result of an earlier case carries
        // over.
        track().clips.clear();
        auto& clip = list.placeClip (track(), second->id, 4.0, 2.0);
        clip.patOff = c.offset;
        clip.loop = c.loop;
        changedCalls = 0;
        gesture (c.from, c.to, 30.0f, c.mods);
        // Read from the track again instead of through `clip`, which the gesture may have left
        // pointing at an old place.
        const auto& after = track().clips.front();
        EXPECT_DOUBLE_EQ (after.start, c.start) << c.name;
        EXPECT_DOUBLE_EQ (after.len, c.len) << c.name;
        EXPECT_DOUBLE_EQ (after.patOff, c.patOff) << c.name;
        // Press, drag and release together report one change.
        EXPECT_EQ (changedCalls, 1) << c.name;
        EXPECT_EQ (view.dragMode, PlaylistView::DragMode::none) << c.name;
    }
}

TEST_F (PlaylistViewTest, NarrowClipsTrimFromTheLeftEdge)
{
    list.placeClip (track(), second->id, 4.0, 0.5);  // 12 pixels wide: x 224 to 236
    paint();
    press (230.0f, 30.0f);  // within 6 pixels of both edges
    EXPECT_EQ (view.dragMode, PlaylistView::DragMode::trimClipStart);
    release (230.0f, 30.0f);
    // One pixel further is 7 pixels from the left edge and 5 from the right, so only the right
    // edge is in reach.
    press (231.0f, 30.0f);
    EXPECT_EQ (view.dragMode, PlaylistView::DragMode::resizeClipEnd);
}

TEST_F (PlaylistViewTest, ShiftDragMovesACopyAndLeavesTheClip)
{
    auto& clip = list.placeClip (track(), second->id, 4.0, 2.0);
    clip.loop = 3;
    clip.patOff = 0.5;
    clip.name = "mine";
    // Kept by value, because adding the copy may move the clips and leave `clip` dangling.
    const int original = clip.id;
    // 96 pixels are 4 beats, which takes the copy from beat 4 to beat 8.
    gesture (248.0f, 248.0f + 96.0f, 30.0f, Mods (Mods::leftButtonModifier | Mods::shiftModifier));
    ASSERT_EQ (track().clips.size(), 2u);
    EXPECT_EQ (track().clips[0].id, original);
    EXPECT_DOUBLE_EQ (track().clips[0].start, 4.0);
    const auto& copy = track().clips[1];
    EXPECT_NE (copy.id, original);
    EXPECT_DOUBLE_EQ (copy.start, 8.0);
    EXPECT_EQ (copy.loop, 3);
    EXPECT_DOUBLE_EQ (copy.patOff, 0.5);
    EXPECT_EQ (copy.name, "mine");
    // The selection goes to the copy, the clip that was under the mouse during the drag.
    EXPECT_EQ (view.selectedClipId, copy.id);
}

TEST_F (PlaylistViewTest, PlacingFromTheColumnSeekingAndArming)
{
    second->sequence->addNote (50, 2.0, 1.0);  // starts at its length: plays 4 beats
    paint();
    press (40.0f, 50.0f);
    // The pattern opens on the press itself, before any drag or release.
    EXPECT_EQ (opened, std::vector<int> { second->id });
    // Beat 3.4 snaps to 3, the beat where the clip would land.
    drag (128.0f + 24.0f * 3.4f, 50.0f);
    EXPECT_TRUE (view.dropActive);
    EXPECT_DOUBLE_EQ (view.dropBeat, 3.0);
    drag (60.0f, 50.0f);  // back over the column: nothing would be placed
    EXPECT_FALSE (view.dropActive);
    // x 128 is the first pixel of the timeline, so the drop becomes possible again after the way
    // back over the column.
    drag (100.0f + 28.0f, 50.0f);
    drag (129.0f, 50.0f);
    release (129.0f, 50.0f);
    ASSERT_EQ (track().clips.size(), 1u);
    EXPECT_DOUBLE_EQ (track().clips[0].start, 0.0);
    // The new clip takes the 4 beats that the pattern plays, not its set length of 2.
    EXPECT_DOUBLE_EQ (track().clips[0].len, 4.0);
    EXPECT_EQ (view.selectedClipId, track().clips[0].id);

    press (40.0f, 50.0f);
    release (40.0f, 50.0f);  // released over the column: nothing placed
    EXPECT_EQ (track().clips.size(), 1u);

    // Row 8 is in the ruler, where a press seeks at once and snaps 6.4 to beat 6.
    press (128.0f + 24.0f * 6.4f, 8.0f);
    EXPECT_EQ (seeks, std::vector<double> { 6.0 });
    // x 10 is left of the timeline and would give a negative beat, which is held at 0.
    drag (10.0f, 8.0f);
    EXPECT_DOUBLE_EQ (seeks.back(), 0.0);
    release (10.0f, 8.0f);
    EXPECT_DOUBLE_EQ (view.playheadBeat, 0.0);

    paint();
    // The point lies in the second row's arm rectangle, which starts at (112, 51). The toggle acts
    // on the press, so no release is needed between the two.
    press (117.0f, 56.0f);
    EXPECT_EQ (list.armed, second->id);
    press (117.0f, 56.0f);
    EXPECT_EQ (list.armed, 0) << "the armed pattern's toggle disarms it";
}

TEST_F (PlaylistViewTest, ADroppedClipReplacesWhatLiesUnderItOnItsTrack)
{
    // "Bass" plays 2 beats, the main pattern 4; a beat is 24 pixels from x 128.
    const int main = boundId();
    list.placeClip (track(), main, 0.0, 4.0);
    list.placeClip (track(), main, 8.0, 4.0);
    // Row 50 serves both ends of the drag: in the column it is the row of "Bass", and right of x
    // 128 it is on the first track, whose clips reach from 22 to 57. The extra pixel is 1/24 of a
    // beat, which the snapping takes away again.
    const auto dropBass = [this] (double beat)
    {
        paint();
        press (40.0f, 50.0f);
        drag (128.0f + 24.0f * static_cast<float> (beat) + 1.0f, 50.0f);
        release (128.0f + 24.0f * static_cast<float> (beat) + 1.0f, 50.0f);
    };
    struct Piece
    {
        int pattern;
        double start, len, patOff;
    };
    // Copies of the values, in the order in which the track holds its clips. expectPieces compares
    // by index, so that order is checked too.
    const auto pieces = [this]
    {
        std::vector<Piece> out;
        for (const auto& c : track().clips)
            out.push_back ({ c.pat, c.start, c.len, c.patOff });
        return out;
    };
    const auto expectPieces = [&] (const std::vector<Piece>& expected, const char* when)
    {
        const auto now = pieces();
        // A failed ASSERT leaves only this lambda and the test goes on. It keeps the loop below
        // from reading past the end of `expected`.
        ASSERT_EQ (now.size(), expected.size()) << when;
        for (size_t i = 0; i < now.size(); ++i)
        {
            EXPECT_EQ (now[i].pattern, expected[i].pattern) << when << " " << i;
            EXPECT_DOUBLE_EQ (now[i].start, expected[i].start) << when << " " << i;
            EXPECT_DOUBLE_EQ (now[i].len, expected[i].len) << when << " " << i;
            EXPECT_DOUBLE_EQ (now[i].patOff, expected[i].patOff) << when << " " << i;
        }
        // every clip of the song is drawn, none under another
        paint();
        EXPECT_EQ (view.clipRects.size(), now.size()) << when;
        // Written as i + 1 < size because size - 1 would wrap round for an empty track. Clips may
        // touch, and the small tolerance allows for rounding.
        for (size_t i = 0; i + 1 < now.size(); ++i)
            EXPECT_LE (now[i].start + now[i].len, now[i + 1].start + 1e-9) << when << " " << i;
    };

    dropBass (0.0);
    // The new clip covers beats 0 to 2 of the main clip. What remains starts at 2 with its offset
    // also raised by 2, so its notes stay at the same song beats.
    expectPieces ({ { second->id, 0.0, 2.0, 0.0 }, { main, 2.0, 2.0, 2.0 }, { main, 8.0, 4.0, 0.0 } }, "on the first clip");
    // The clip already there is covered exactly and replaced by an equal one, so the pieces are as
    // before and no second clip piles up.
    dropBass (0.0);  // a drop that looks as if it only chose the clip
    expectPieces ({ { second->id, 0.0, 2.0, 0.0 }, { main, 2.0, 2.0, 2.0 }, { main, 8.0, 4.0, 0.0 } }, "again");
    dropBass (9.0);  // inside a clip: its two ends stay
    // Beats 9 to 11 are cut out of the clip from 8 to 12. The left end keeps offset 0 and length
    // 1; the right end starts 3 beats into the clip, so its offset is 3.
    expectPieces ({ { second->id, 0.0, 2.0, 0.0 }, { main, 2.0, 2.0, 2.0 }, { main, 8.0, 1.0, 0.0 },
                    { second->id, 9.0, 2.0, 0.0 }, { main, 11.0, 1.0, 3.0 } },
                  "inside");

    // moving a clip onto another replaces it too
    gesture (128.0f + 24.0f * 9.5f, 128.0f + 24.0f * 0.5f, 30.0f);
    // The clip from 9 to 11 was held at 9.5, clear of its edges, and moved 9 beats left. It covers
    // the old "Bass" clip at 0 completely, which disappears, and the gap it leaves behind is not
    // filled.
    expectPieces ({ { second->id, 0.0, 2.0, 0.0 }, { main, 2.0, 2.0, 2.0 }, { main, 8.0, 1.0, 0.0 },
                    { main, 11.0, 1.0, 3.0 } },
                  "moved");

    // the song plays what is drawn: the bass note once in the first two beats, no main note
    NoteSequence song;
    PlaylistNoteIds ids;
    flattenPlaylist (ids, list, song, false);
    // The main pattern's note at beat 0 falls in the part that was cut away, so the bass note is
    // the only one expected to start before beat 2.
    int early = 0;
    for (const auto& n : song.getNotes())
        early += n.start < 2.0 ? 1 : 0;
    EXPECT_EQ (early, 1);
}

// Pixels of the block area that differ between two pictures by more than a little.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // The differences of the three colour channels are added up and alpha is ignored. A pixel that
    // is off by 8 in each channel gives 24 and does not count yet.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            n += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue())
                         > 24
                     ? 1
                     : 0;
        }
    return n;
}

TEST_F (PlaylistViewTest, AClipMovedOntoHalfOfAnotherShowsItsOwnNotesOnceLetGo)
{
    // "Bass" rises 48 -> 60, "Lead" falls 72 -> 48; a beat is 24 pixels from x 128.
    second->sequence->addNote (60, 1.0, 0.5);
    // The two patterns have notes at different heights and places, so their miniatures can be told
    // apart in the pixels.
    auto& lead = list.addPattern ("Lead", 2.0);
    lead.sequence->addNote (72, 0.25, 0.5);
    lead.sequence->addNote (48, 1.0, 0.5);
    // Only the id is kept, because placing the next clip may move this one.
    const int bass = list.placeClip (track(), second->id, 0.0, 2.0).id;
    list.placeClip (track(), lead.id, 4.0, 2.0);

    // The view as the window shows it: its picture is kept and drawn again only where it was
    // marked for a repaint.
    juce::Component window;
    // Same size as the view, which sits at the origin, so pixel positions are the same in both
    // pictures.
    window.setSize (view.getWidth(), view.getHeight());
    window.addAndMakeVisible (view);
    // The buffer is what the test depends on. Without it each drawing of the window would paint
    // the whole view anew, and an area that was never marked for a repaint would not show up.
    view.setBufferedToImage (true);
    const auto onScreen = [&window]
    {
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        window.paintEntireComponent (g, false);
        return image;
    };
    // Fills the buffer with the state before the drag. The view is painted on the way, which also
    // gives the press below its hit rectangles.
    onScreen();

    // "Bass" dragged 3 beats right, over the first half of "Lead", the screen drawn meanwhile.
    press (152.0f, 30.0f);
    // The clip is held in its middle at x 152. This step is 36 pixels or 1.5 beats, the next
    // brings the total to 72 pixels or 3 beats. Drawing after each step puts the overlapping
    // states of the drag into the buffer.
    drag (188.0f, 30.0f);
    onScreen();
    drag (224.0f, 30.0f);
    onScreen();
    release (224.0f, 30.0f);
    ASSERT_EQ (track().clips.size(), 2u);
    EXPECT_EQ (track().clips[0].id, bass);
    EXPECT_DOUBLE_EQ (track().clips[0].start, 3.0);
    // "Bass" now lies from 3 to 5, so "Lead", which lay from 4 to 6, is left with beats 5 to 6.
    EXPECT_DOUBLE_EQ (track().clips[1].start, 5.0) << "Lead keeps its second half";

    // The moved clip's second beat, where "Lead" was drawn over it during the drag.
    const auto shown = onScreen();
    // Painted directly, past the buffer, as the picture that the screen should match.
    const auto fresh = paint();
    // Beat 4 to 5 of the first track, from x 226 to 248 and y 26 to 55, which starts 2 pixels
    // after the beat and stays clear of the block's top and bottom edges.
    const juce::Rectangle<int> overlap (128 + 24 * 4 + 2, 26, 22, 29);
    EXPECT_EQ (differingPixels (shown, fresh, overlap), 0) << "the screen still shows the other pattern's notes";
    EXPECT_EQ (differingPixels (shown, fresh, view.getLocalBounds()), 0);
    // The window does not own the view, which belongs to the fixture and lives on after this local
    // component.
    window.removeChildComponent (&view);
}

TEST_F (PlaylistViewTest, PanWheelAndMagnifyZoomAroundTheMouse)
{
    // The long clip makes room to scroll. An empty playlist 800 pixels wide stops at beat 10, as
    // ScrollLimitWithoutClips shows, so the pan to 12 would be cut short.
    list.placeClip (track(), second->id, 0.0, 200.0);
    paint();
    const Mods middle (Mods::middleButtonModifier);
    view.scrollBeat = 10.0;
    press (400.0f, 80.0f, middle);
    // The content follows the mouse: 48 pixels to the left are 2 beats further into the song.
    drag (352.0f, 80.0f, middle);
    EXPECT_DOUBLE_EQ (view.scrollBeat, 12.0);
    release (352.0f, 80.0f, middle);

    const float x = 128.0f + 240.0f;
    // The beat under the mouse is 12 + 240 / 24 = 22. After the zoom to 30 pixels a beat it can
    // only stay there if the scroll position moves to 22 - 240 / 30 = 14.
    const double under = view.xToBeat (x);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    view.mouseWheelMove (rollMouseEvent (view, x, 80.0f, Mods (Mods::ctrlModifier)), wheel);
    EXPECT_DOUBLE_EQ (view.pixelsPerBeat, 30.0);
    EXPECT_NEAR (view.xToBeat (x), under, 1.0e-9);
    // The factor of 100 would give 3000 pixels a beat and is held at the maximum of 400. The
    // anchor has to be worked out from the limited value, or the beat under the mouse would drift.
    view.mouseMagnify (rollMouseEvent (view, x, 80.0f), 100.0f);
    EXPECT_DOUBLE_EQ (view.pixelsPerBeat, 400.0);
    EXPECT_NEAR (view.xToBeat (x), under, 1.0e-9);

    view.pixelsPerBeat = 24.0;
    view.scrollBeat = 10.0;
    wheel.deltaY = -0.2f;
    view.mouseWheelMove (rollMouseEvent (view, x, 80.0f, Mods()), wheel);
    // Without Ctrl the wheel scrolls by a share of the visible width: 28 beats * 0.2 * 0.15 =
    // 0.84, to the right for a negative delta.
    EXPECT_NEAR (view.scrollBeat, 10.0 + 672.0 / 24.0 * 0.2 * 0.15, 1.0e-6);
    // If it were applied, this delta would move the view by about 0.002 beats, well above the
    // tolerance of the check.
    wheel.deltaY = 0.0005f;
    view.mouseWheelMove (rollMouseEvent (view, x, 80.0f, Mods()), wheel);
    EXPECT_NEAR (view.scrollBeat, 10.0 + 672.0 / 24.0 * 0.2 * 0.15, 1.0e-6) << "tiny deltas are ignored";
}

TEST_F (PlaylistViewTest, ScrollLimitWithoutClips)
{
    view.scrollBeat = 1000.0;
    view.clampScroll();
    // With no clips the song counts as 24 beats long. Half of the 28 visible beats may lie past
    // its end, so the limit is 24 - 14 = 10.
    EXPECT_DOUBLE_EQ (view.scrollBeat, 24.0 - 672.0 / 24.0 * 0.5);
    view.scrollBeat = -3.0;
    view.clampScroll();
    EXPECT_DOUBLE_EQ (view.scrollBeat, 0.0);
}

TEST_F (PlaylistViewTest, DoubleClicksOpenAClipOrRenameAPattern)
{
    auto& clip = list.placeClip (track(), second->id, 4.0, 2.0);
    clip.patOff = 1.0;
    paint();
    view.mouseDoubleClick (rollMouseEvent (view, 250.0f, 30.0f));
    ASSERT_EQ (openedClips.size(), 1u);
    EXPECT_EQ (openedClips[0].first, second->id);
    // The second value is the clip's start less its offset, 4 - 1 = 3, the song beat where the
    // pattern's own beat 0 would lie. The clicked position, about beat 5.1, does not enter into
    // it.
    EXPECT_DOUBLE_EQ (openedClips[0].second, 3.0);

    view.mouseDoubleClick (rollMouseEvent (view, 40.0f, 50.0f));
    ASSERT_NE (view.renameEditor, nullptr);
    EXPECT_EQ (view.renamePatternId, second->id);
    EXPECT_EQ (view.renameEditor->getName(), "playlistRename");
    // The field lies within the second row, which starts at 44, and ends at x 105, short of the
    // arm toggle at 112.
    EXPECT_EQ (view.renameEditor->getBounds(), juce::Rectangle<int> (6, 46, 99, 20));
}

// ---- menus ----------------------------------------------------------------------------------

TEST_F (PlaylistViewTest, NewPatternMenu)
{
    paint();
    // Inside the new pattern button, which spans x 110 to 124 and y 3 to 14.
    press (115.0f, 8.0f);
    ASSERT_EQ (menus.size(), 1u);
    answer (2);
    const auto& made = *list.patterns.back();
    EXPECT_EQ (made.name, "Triggers");
    EXPECT_TRUE (made.trig);
    EXPECT_EQ (opened.back(), made.id);
    EXPECT_EQ (patternsChangedCalls, 1);
    // Called directly, with the same effect as choosing item 1. The default name is built from the
    // new pattern's id.
    view.applyNewPatternMenu (1);
    EXPECT_EQ (list.patterns.back()->name, "Pattern " + std::to_string (list.patterns.back()->id));
    answer (0);  // dismissed: nothing
    // The two patterns of the fixture and the two made here; the dismissed menu added none.
    EXPECT_EQ (list.patterns.size(), 4u);
}

TEST_F (PlaylistViewTest, PatternMenuDeleteRules)
{
    auto& third = list.addPattern ("Lead", 4.0);
    // Kept by value, as the pattern itself is deleted further down.
    const int thirdId = third.id;
    struct Case
    {
        const char* name;
        // Run after the common reset in the loop, so a case starts with no open pattern and no
        // clips and adds just its own condition.
        std::function<void()> setup;
        int pattern;
        bool enabled;
    };
    // Item 3, the delete item, is expected to be enabled for the first case only. Each of the
    // others has a single reason that must be enough to block it.
    const Case cases[] = {
        { "unused pattern", [] {}, thirdId, true },
        { "the bound pattern", [] {}, boundId(), false },
        { "open in the roll", [this, thirdId] { openId = thirdId; }, thirdId, false },
        { "used by a clip", [this, thirdId] { list.placeClip (track(), thirdId, 0.0, 4.0); }, thirdId, false },
        { "missing", [] {}, 999, false },
    };
    for (const auto& c : cases)
    {
        openId = -1;
        track().clips.clear();
        c.setup();
        EXPECT_EQ (enabledItem (view.makePatternMenu (c.pattern), 3), c.enabled) << c.name;
    }
    openId = -1;
    track().clips.clear();
    // Armed on purpose: deleting the pattern has to reset `armed` to 0, or it would hold the id of
    // a pattern that is gone.
    list.armed = thirdId;
    view.applyPatternMenu (thirdId, 3);
    EXPECT_EQ (list.findPattern (thirdId), nullptr);
    EXPECT_EQ (list.armed, 0);
    // The rule is applied when the result arrives too, not just by greying out the item.
    view.applyPatternMenu (boundId(), 3);  // refused
    EXPECT_NE (list.findAdoptedPattern(), nullptr);

    // Only one pattern left: never deleted.
    PatternList single;
    // This pattern is not bound, not open and not used by a clip, so being the last one is the
    // only reason left to refuse.
    single.addPattern ("Only", 4.0);
    view.patternList = &single;
    EXPECT_FALSE (enabledItem (view.makePatternMenu (single.patterns[0]->id), 3));
}

TEST_F (PlaylistViewTest, PatternMenuDuplicateCopiesNotesWithNewIds)
{
    // The colour and the controller lane are set to show what a duplicate does not take over: it
    // has colour 0 and no lanes, only the notes.
    second->col = 0xff112233;
    second->sequence->addCCLane (11, "Expr");
    view.applyPatternMenu (second->id, 2);
    const auto& copy = *list.patterns.back();
    EXPECT_EQ (copy.name, "Bass copy");
    EXPECT_EQ (copy.col, 0u);
    EXPECT_TRUE (copy.sequence->getCCLanes().empty());
    const auto a = second->sequence->getNotes(), b = copy.sequence->getNotes();
    ASSERT_EQ (b.size(), a.size());
    EXPECT_EQ (b[0].nn, a[0].nn);
    EXPECT_EQ (opened.back(), copy.id);
    EXPECT_TRUE (list.changed);
}

TEST_F (PlaylistViewTest, ClipMenuItemsAndActions)
{
    auto& clip = list.placeClip (track(), second->id, 4.0, 2.0);
    clip.patOff = 0.5;
    clip.loop = 0;
    // The clip is addressed by id from here on, because duplicating it may move the clips and
    // leave the reference dangling.
    const int id = clip.id;
    paint();
    press (250.0f, 30.0f, Mods (Mods::rightButtonModifier));
    ASSERT_EQ (menus.size(), 1u);
    const auto items = itemsOf (menus[0]);
    // The items have ids from 1 on, so items[2] is id 3 and items[3] is id 4.
    ASSERT_EQ (items.size(), 6u);
    EXPECT_EQ (items[3].text, "Mute");
    EXPECT_FALSE (items[2].enabled) << "Make Unique needs a second clip of the pattern";

    answer (2);  // Duplicate
    ASSERT_EQ (track().clips.size(), 2u);
    const auto& dup = track().clips[1];
    // The duplicate starts where the original ends, at 4 + 2 = 6.
    EXPECT_DOUBLE_EQ (dup.start, 6.0);
    EXPECT_DOUBLE_EQ (dup.patOff, 0.5);
    EXPECT_EQ (dup.loop, 0);
    EXPECT_EQ (view.selectedClipId, dup.id);
    // Two clips now share the pattern, so there is something to separate.
    EXPECT_TRUE (enabledItem (view.makeClipMenu (id), 3));

    view.applyClipMenu (id, 3);  // Make Unique
    const auto& unique = *list.patterns.back();
    EXPECT_EQ (unique.name, "Bass copy");
    // The clip chosen in the menu is the one that gets the new pattern.
    EXPECT_EQ (track().clips[0].pat, unique.id);
    EXPECT_EQ (opened.back(), unique.id);

    view.applyClipMenu (id, 4);
    EXPECT_TRUE (track().clips[0].muted);
    // Item 4 is a toggle and its text follows the state of the clip.
    EXPECT_EQ (itemsOf (view.makeClipMenu (id))[3].text, "Unmute");

    // Both are cleared so that the checks below see only what the following menu results cause.
    changedCalls = 0;
    list.changed = false;
    view.applyClipMenu (id, 1);
    EXPECT_EQ (opened.back(), unique.id);
    EXPECT_EQ (changedCalls, 1);
    EXPECT_TRUE (list.changed);

    view.applyClipMenu (id, 5);
    EXPECT_EQ (track().clips.size(), 1u);
    // Nothing is selected after a delete, even though the duplicate is still on the track.
    EXPECT_EQ (view.selectedClipId, -1);
    view.applyClipMenu (id, 4);  // gone: nothing, no crash
    EXPECT_EQ (changedCalls, 3);
}

TEST_F (PlaylistViewTest, MenuResultsAfterTheViewIsGoneDoNothing)
{
    // A view of its own on the heap, so that it can be destroyed while its menu is still waiting
    // for an answer.
    auto owned = std::make_unique<PlaylistView>();
    owned->patternList = &list;
    owned->setSize (400, 100);
    std::function<void (int)> late;
    // The completion function is moved out of the view's reach, as with a real popup that is
    // closed later.
    owned->menuPresenter = [&late] (const juce::PopupMenu&, std::function<void (int)> done) { late = std::move (done); };
    juce::Image image (juce::Image::ARGB, 400, 100, true);
    juce::Graphics g (image);
    owned->paint (g);
    owned->mouseDown (rollMouseEvent (*owned, 115.0f, 8.0f));
    // Calling an empty std::function would throw, so the test stops here if the press opened no
    // menu.
    ASSERT_TRUE (late);
    owned.reset();
    const auto before = list.patterns.size();
    // With the view alive, result 1 would add a pattern. The unchanged count shows that the
    // function notices the view's end before it touches anything.
    late (1);
    EXPECT_EQ (list.patterns.size(), before);
}

// ---- rename ---------------------------------------------------------------------------------

TEST_F (PlaylistViewTest, RenameWithReturnEscapeAndFocusLoss)
{
    auto& own = list.placeClip (track(), second->id, 0.0, 2.0);
    own.name = "Own name";
    list.placeClip (track(), second->id, 4.0, 2.0);  // shows the pattern's name
    paint();

    // One of the two ids says what is renamed, the pattern here, and -1 stands for the other.
    view.beginRename (second->id, -1);
    ASSERT_NE (view.renameEditor, nullptr);
    EXPECT_EQ (view.renameEditor->getText(), "Bass");
    view.renameEditor->setText ("  Low end  ");
    // The handlers of the field are called directly, so no keyboard focus or real key event is
    // needed.
    view.renameEditor->onReturnKey();
    EXPECT_EQ (view.renameEditor, nullptr);
    // White space at both ends is removed before the name is stored.
    EXPECT_EQ (second->name, "Low end");
    EXPECT_EQ (track().clips[0].name, "Own name");
    // This clip had the pattern's name and follows the change, while the one with a name of its
    // own keeps it.
    EXPECT_EQ (track().clips[1].name, "Low end");
    EXPECT_EQ (patternsChangedCalls, 1);

    view.beginRename (-1, track().clips[0].id);
    ASSERT_NE (view.renameEditor, nullptr);
    view.renameEditor->setText ("Discarded");
    view.renameEditor->onEscapeKey();
    EXPECT_EQ (track().clips[0].name, "Own name");
    EXPECT_EQ (view.renameClipId, -1);

    view.beginRename (-1, track().clips[0].id);
    view.renameEditor->setText ("Verse");
    // Losing the focus stores the text as Return does; only Escape drops it.
    view.renameEditor->onFocusLost();
    EXPECT_EQ (track().clips[0].name, "Verse");
    // Counted from the start of the test, so the pattern's rename and the escaped edit together
    // with this one make a single call.
    EXPECT_EQ (changedCalls, 1);

    view.beginRename (second->id, -1);
    view.renameEditor->setText ("   ");
    // True asks for the text to be stored, but it is empty once trimmed and so is ignored.
    view.endRename (true);
    EXPECT_EQ (second->name, "Low end") << "white space changes nothing";

    view.beginRename (-1, 999);  // no such clip
    EXPECT_EQ (view.renameEditor, nullptr);
}

}  // namespace
}  // namespace tq::test
