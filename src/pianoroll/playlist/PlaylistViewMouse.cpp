// The playlist view's gestures: pan and zoom, moving, trimming, resizing and copying clips,
// placing a pattern from the column, arming, and seeking by the ruler.

#include "pianoroll/playlist/PlaylistView.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Turns mouse input on the playlist into edits of the pattern list and of the view's scroll, zoom
// and playhead. A press picks one drag mode and stores the starting values, drags recompute from
// those values, and the release finishes the edit and puts the mode back to none. Clips are
// remembered by id and looked up again through findClip, because a pointer into a track may not
// outlast a change to it. While a clip is dragged it may overlap others; sorting and clearing wait
// for the release.
constexpr double kMinZoom = 2.0;
constexpr double kMaxZoom = 400.0;
// Resizing and trimming stop at this length in beats, so neither can drag a clip to zero or
// negative length.
constexpr double kMinClipLength = 0.25;

// Ctrl gives the exact position; otherwise the beat is rounded, so 2.4 gives 2 and 2.5 gives 3.
// The result can be negative, so callers clamp it where that matters.
double snapBeat (double v, const juce::ModifierKeys& mods)
{
    return mods.isCtrlDown() ? v : std::round (v);
}

// An id without a pattern counts as 4 beats, so a drop or a resize limit still has a positive
// length to work with.
double playLengthOf (PatternList& list, int patternId)
{
    auto* pattern = list.findPattern (patternId);
    return pattern != nullptr ? pattern->getPlayLength (4.0) : 4.0;
}

} // namespace

// A closed hand drawn here: the framework's own dragging-hand cursor is decoded from a GIF
// whose decoder reads out of bounds.
juce::MouseCursor PlaylistView::grabCursor()
{
    // Made on first use and kept, so later calls hand out the same cursor.
    if (grabCursorMade == nullptr)
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        juce::Path hand;
        hand.addRoundedRectangle (3.0f, 6.0f, 10.0f, 8.0f, 3.0f);
        // Four fingers, each 2.5 wide, start at x = 3, 5.5, 8 and 10.5, so the last one ends at
        // 13, the right edge of the palm.
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRectangle (3.0f + 2.5f * static_cast<float> (i), 3.5f, 2.5f, 5.0f, 1.2f);
        g.setColour (juce::Colours::white);
        g.fillPath (hand);
        g.setColour (juce::Colours::black);
        g.strokePath (hand, juce::PathStrokeType (1.0f));
        grabCursorMade = std::make_unique<juce::MouseCursor> (image, 8, 8);
    }
    return *grabCursorMade;
}

// A negative id, such as the -1 of an empty selection, finds nothing. trackOut is written only on
// a hit, so callers start it at null. The pointer leads to the clip held by the track, so look it
// up again after anything that adds, removes or sorts clips.
PatternClip* PlaylistView::findClip (int clipId, TrackEntry** trackOut) const
{
    if (patternList == nullptr || clipId < 0)
        return nullptr;
    for (auto& track : patternList->tracks)
        for (auto& clip : track.clips)
            if (clip.id == clipId)
            {
                if (trackOut != nullptr)
                    *trackOut = &track;
                return &clip;
            }
    return nullptr;
}

void PlaylistView::markChanged()
{
    if (patternList != nullptr)
        patternList->changed = true;
}

void PlaylistView::sortAllTracks()
{
    if (patternList != nullptr)
        for (auto& track : patternList->tracks)
            track.sortArrangementEntries();
}

int PlaylistView::patternIdAt (juce::Point<float> p) const
{
    if (patternList == nullptr || p.x < 0.0f || p.x >= columnWidth() || p.y < rowTop())
        return -1;
    // The check above keeps the quotient from going negative, which the cast to size_t relies on.
    // With rows 20 px high, a point 45 px below rowTop() gives floor (2.25) = 2, the third
    // pattern; a point past the last row gives -1.
    const auto index = static_cast<size_t> (std::floor ((p.y - rowTop()) / rowHeight()));
    return index < patternList->patterns.size() ? patternList->patterns[index]->id : -1;
}

// Where rectangles overlap, the first in clipRects wins. The result is a copy, so it stays usable
// if the list is rebuilt while a press is being handled.
std::optional<PlaylistView::ClipHitRect> PlaylistView::clipHitAt (juce::Point<float> p) const
{
    for (const auto& r : clipRects)
        if (r.contains (p))
            return r;
    return std::nullopt;
}

void PlaylistView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    juce::MouseCursor cursor = juce::MouseCursor::NormalCursor;
    if (p.x < columnWidth())
        cursor = juce::MouseCursor::PointingHandCursor;
    else if (const auto hit = clipHitAt (p))
        cursor = p.x <= hit->x + kEdgeGrab || p.x >= hit->x + hit->width - kEdgeGrab
                     ? juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor)
                     : grabCursor();
    setMouseCursor (cursor);
    repaint (0, 0, static_cast<int> (columnWidth()) + 1, getHeight());  // hover states of the column
}

void PlaylistView::mouseDown (const juce::MouseEvent& e)
{
    endRename (true);
    if (patternList == nullptr)
        return;
    // Cleared before any early return, so a press that opens a menu or arms a pattern leaves no
    // gesture for mouseDrag and mouseUp to carry on.
    dragMode = DragMode::none;
    const auto p = e.position;

    // Tested before the regions, so panning can start anywhere, the column included.
    if (e.mods.isMiddleButtonDown())
    {
        dragMode = DragMode::pan;
        panStartX = p.x;
        panStartScroll = scrollBeat;
        setMouseCursor (grabCursor());
        return;
    }

    if (p.x < columnWidth())
    {
        if (newPatternButton.contains (p))
        {
            showMenu (makeNewPatternMenu(), [] (PlaylistView& v, int result) { v.applyNewPatternMenu (result); });
            return;
        }
        for (const auto& arm : armRects)
            if (arm.contains (p))
            {
                // Pressing the armed pattern's button again disarms it, with 0 standing for none.
                // The return keeps the press from also opening the pattern in that row.
                patternList->armed = patternList->armed == arm.id ? 0 : arm.id;
                repaint();
                return;
            }
        const int id = patternIdAt (p);
        if (id >= 0)
        {
            if (e.mods.isPopupMenu())
            {
                showMenu (makePatternMenu (id), [id] (PlaylistView& v, int result) { v.applyPatternMenu (id, result); });
                return;
            }
            dragPatternId = id;
            dragMode = DragMode::placePattern;
            // The pattern opens on the press itself; a clip is placed only if the drag then ends
            // outside the column.
            if (onOpenPattern)
                onOpenPattern (id);
            repaint();
        }
        return;
    }

    if (p.y < kRulerHeight)
    {
        dragMode = DragMode::seek;
        seekToMouse (e);
        return;
    }

    if (const auto hit = clipHitAt (p))
    {
        selectedClipId = hit->clipId;
        TrackEntry* track = nullptr;
        auto* clip = findClip (hit->clipId, &track);
        if (clip == nullptr)
            return;
        if (e.mods.isPopupMenu())
        {
            const int id = hit->clipId;
            // The callback holds the id and not the clip pointer, which may be stale by the time a
            // choice comes back.
            showMenu (makeClipMenu (id), [id] (PlaylistView& v, int result) { v.applyClipMenu (id, result); });
            return;
        }
        if (e.mods.isShiftDown())
        {
            // Copied by value, because placeClip adds to the same track and may move the clip that
            // the pointer refers to.
            const auto source = *clip;
            auto& copy = patternList->placeClip (*track, source.pat, source.start, source.len);
            copy.patOff = source.patOff;
            copy.loop = source.loop;
            copy.col = source.col;
            copy.kind = source.kind;
            copy.name = source.name;
            selectedClipId = copy.id;
            clip = &copy;
            markChanged();
            if (onChanged)
                onChanged();
            // The callback may have changed the tracks, so the copy is fetched again by id before
            // the drag starts from it.
            clip = findClip (selectedClipId);
            if (clip == nullptr)
                return;
        }
        dragStartBeat = xToBeat (p.x);
        dragClipStart = clip->start;
        dragClipLength = clip->len;
        dragClipOffset = clip->patOff;
        // The left edge is tested first, so on a clip narrower than two grab zones the trim wins
        // where they overlap.
        if (p.x <= hit->x + kEdgeGrab)
            dragMode = DragMode::trimClipStart;
        else if (p.x >= hit->x + hit->width - kEdgeGrab)
            dragMode = DragMode::resizeClipEnd;
        else
            dragMode = DragMode::moveClip;
        repaint();
        return;
    }

    selectedClipId = -1;
    repaint();
}

void PlaylistView::seekToMouse (const juce::MouseEvent& e)
{
    double beat = std::max (xToBeat (e.position.x), 0.0);
    if (! e.mods.isCtrlDown())
        beat = std::round (beat);
    playheadBeat = beat;
    if (onSeek)
        onSeek (beat);
    repaint();
}

void PlaylistView::dragClip (const juce::MouseEvent& e)
{
    if (patternList == nullptr || selectedClipId < 0)
        return;
    auto* clip = findClip (selectedClipId);
    if (clip == nullptr)
        return;
    // Measured from the press and applied to the stored values, not to the last drag step, so
    // rounding does not add up and Ctrl can be pressed or released midway.
    const double delta = xToBeat (e.position.x) - dragStartBeat;
    switch (dragMode)
    {
        case DragMode::moveClip:
            clip->start = std::max (snapBeat (dragClipStart + delta, e.mods), 0.0);
            break;
        case DragMode::resizeClipEnd:
        {
            // With loop at 1 the clip may not run past its pattern: a play length of 8 and an
            // offset of 3 leave at most 5 beats. Other loop values get a limit too large to
            // matter.
            const double limit = clip->loop == 1
                                     ? std::max (playLengthOf (*patternList, clip->pat) - clip->patOff, kMinClipLength)
                                     : 1.0e9;
            const double length = snapBeat (dragClipLength + delta, e.mods);
            clip->len = length < kMinClipLength ? kMinClipLength : std::min (limit, length);
            break;
        }
        case DragMode::trimClipStart:
        {
            const double end = dragClipStart + dragClipLength;
            const double t = std::max (snapBeat (dragClipStart + delta, e.mods), 0.0);
            // The end stays fixed. A clip at 4, length 4, offset 1, trimmed by +2 gets start 6,
            // offset 3, length 2. Trimmed by -3, the offset would fall to -2, so the shift stops
            // at -1: start 3, offset 0, length 5. Start minus offset stays 3 throughout, so the
            // notes keep their place in time.
            double shift = std::min (end - kMinClipLength, t) - dragClipStart;
            if (dragClipOffset + shift < 0.0)
                shift = -dragClipOffset;
            clip->start = dragClipStart + shift;
            clip->patOff = dragClipOffset + shift;
            clip->len = end - clip->start;
            break;
        }
        default:
            return;
    }
    markChanged();
    repaint();
}

void PlaylistView::mouseDrag (const juce::MouseEvent& e)
{
    switch (dragMode)
    {
        case DragMode::pan:
            scrollBeat = panStartScroll - (e.position.x - panStartX) / pixelsPerBeat;
            clampScroll();
            repaint();
            break;
        case DragMode::placePattern:
            // Coming back over the column before the release cancels the drop.
            dropActive = e.position.x > columnWidth();
            if (dropActive)
            {
                dropBeat = std::max (std::round (xToBeat (e.position.x)), 0.0);
                setMouseCursor (grabCursor());
            }
            repaint();
            break;
        case DragMode::seek:
            seekToMouse (e);
            break;
        case DragMode::moveClip:
        case DragMode::trimClipStart:
        case DragMode::resizeClipEnd:
            dragClip (e);
            break;
        case DragMode::none:
            break;
    }
}

void PlaylistView::mouseUp (const juce::MouseEvent&)
{
    switch (dragMode)
    {
        case DragMode::pan:
            setMouseCursor (juce::MouseCursor::NormalCursor);
            break;
        case DragMode::placePattern:
            if (dropActive && patternList != nullptr && ! patternList->tracks.empty())
            {
                const double len = playLengthOf (*patternList, dragPatternId);
                auto& track = patternList->tracks.front();
                // Only the id is kept, since clearUnderClip edits the same track and could leave a
                // reference to the new clip dangling.
                selectedClipId = patternList->placeClip (track, dragPatternId, dropBeat, len).id;
                patternList->clearUnderClip (track, selectedClipId);
                markChanged();
                if (onChanged)
                    onChanged();
            }
            dragPatternId = -1;
            dropActive = false;
            setMouseCursor (juce::MouseCursor::NormalCursor);
            repaint();
            break;
        case DragMode::moveClip:
        case DragMode::trimClipStart:
        case DragMode::resizeClipEnd:
        case DragMode::seek:
            sortAllTracks();
            if (dragMode != DragMode::seek)
            {
                // The clip where it was let go replaces what lies under it.
                TrackEntry* track = nullptr;
                // Looked up after the sort, which may have put the clip in another place.
                if (findClip (selectedClipId, &track) != nullptr && track != nullptr && patternList != nullptr)
                    patternList->clearUnderClip (*track, selectedClipId);
            }
            markChanged();
            if (onChanged)
                onChanged();
            repaint();  // the clips under it were cut or removed
            break;
        case DragMode::none:
            break;
    }
    dragMode = DragMode::none;
}

void PlaylistView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (patternList == nullptr)
        return;
    const auto p = e.position;
    if (p.x < columnWidth())
    {
        const int id = patternIdAt (p);
        if (id >= 0 && ! newPatternButton.contains (p))
            beginRename (id, -1);
        return;
    }
    // The second value is the beat where the pattern's own beat 0 falls: a clip at 6 with offset 2
    // passes 4.
    if (const auto hit = clipHitAt (p))
        if (const auto* clip = findClip (hit->clipId))
            if (onOpenClip)
                onOpenClip (clip->pat, clip->start - clip->patOff);
}

void PlaylistView::zoomAround (float x, double newZoom)
{
    newZoom = std::clamp (newZoom, kMinZoom, kMaxZoom);
    if (newZoom != pixelsPerBeat)
    {
        const double old = pixelsPerBeat;
        pixelsPerBeat = newZoom;
        // Keeps the beat under the pointer in place. At 200 px from the column, going from 50 to
        // 100 px per beat moves the scroll by 200 / 50 - 200 / 100 = 2 beats. It uses the clamped
        // zoom, and callers run clampScroll() afterwards.
        scrollBeat += (x - columnWidth()) / old - (x - columnWidth()) / newZoom;
    }
}

void PlaylistView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (std::abs (wheel.deltaX) < 0.001f && std::abs (wheel.deltaY) < 0.001f)
        return;
    if (e.mods.isCtrlDown())
        zoomAround (e.position.x, wheel.deltaY > 0.0f ? pixelsPerBeat * 1.25 : pixelsPerBeat / 1.25);
    else
    {
        const float d = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
        // A full wheel unit scrolls 15 % of the visible beats: 1000 px at 50 px per beat show 20
        // beats, so a delta of 0.5 moves 1.5.
        scrollBeat -= std::max (getWidth() - static_cast<double> (columnWidth()), 1.0) / pixelsPerBeat * d * 0.15;
    }
    clampScroll();
    repaint();
}

void PlaylistView::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    // A NaN would pass through the clamp in zoomAround and spoil both zoom and scroll.
    if (! std::isfinite (scaleFactor) || scaleFactor <= 0.0f)
        return;
    zoomAround (e.position.x, scaleFactor * pixelsPerBeat);
    clampScroll();
    repaint();
}

} // namespace tq
