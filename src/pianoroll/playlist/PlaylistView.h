#pragma once

// The arrangement above the roll: the pattern column, a bar ruler, one row per track with the
// clips drawn as blocks (loop lines, label, a miniature of the notes) and the song position.
// Every change goes straight into the PatternList and is announced through the callbacks.
// The pattern column follows the UI scale (its width, rows, toggles and fonts); the ruler and the
// track rows keep unscaled pixels, only their fonts follow it. Message thread only.

#include "model/playback/PatternList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tq
{

class PlaylistView : public juce::Component
{
public:
    struct RowHitRect
    {
        int id = -1;
        float x = 0, y = 0, width = 0, height = 0;
        bool contains (juce::Point<float> p) const noexcept
        {
            return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
        }
    };
    struct ClipHitRect
    {
        int clipId = -1;
        int trackId = -1;
        float x = 0, y = 0, width = 0, height = 0;
        float left = 0, right = 0;  // the clip's unclipped edges
        bool contains (juce::Point<float> p) const noexcept
        {
            return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
        }
    };
    enum class DragMode
    {
        none = 0, moveClip, trimClipStart, resizeClipEnd, seek, placePattern, pan
    };

    // Geometry at 100 %; the pattern column's lengths are these times columnScale().
    static constexpr float kColumnWidth = 128.0f;
    static constexpr float kRulerHeight = 18.0f;
    static constexpr float kTrackHeight = 44.0f;
    static constexpr float kRowTop = 20.0f;
    static constexpr float kRowHeight = 24.0f;
    static constexpr float kEdgeGrab = 6.0f;

    PlaylistView();
    ~PlaylistView() override;

    PatternList* patternList = nullptr;
    std::function<void (int patternId, double beat)> onOpenClip;
    std::function<void()> onChanged;
    std::function<int()> getOpenPatternId;
    std::function<void (double beat)> onSeek;
    std::function<void (int patternId)> onOpenPattern;
    std::function<void()> onPatternsChanged;
    // Shows a menu and hands its result (0 dismissed) to the function later; empty: an
    // asynchronous PopupMenu at the mouse. Tests answer it themselves.
    std::function<void (const juce::PopupMenu& menu, std::function<void (int)> done)> menuPresenter;

    std::unique_ptr<juce::TextEditor> renameEditor;
    std::unique_ptr<juce::TextEditor> closedRenameEditor;  // kept until the next rename: it may be closing itself
    int renamePatternId = -1, renameClipId = -1;
    std::vector<RowHitRect> patternRowRects;
    std::vector<RowHitRect> armRects;
    juce::Rectangle<float> newPatternButton { 110.0f, 3.0f, 14.0f, 11.0f };
    bool dropActive = false;
    double dropBeat = 0.0;
    int dragPatternId = -1;
    float panStartX = 0.0f;
    double panStartScroll = 0.0;
    std::vector<ClipHitRect> clipRects;
    double scrollBeat = 0.0;
    double pixelsPerBeat = 24.0;
    double playheadBeat = -1.0;
    int selectedClipId = -1;
    DragMode dragMode = DragMode::none;
    double dragStartBeat = 0.0;
    double dragClipStart = 0.0, dragClipLength = 0.0, dragClipOffset = 0.0;

    void paint (juce::Graphics& g) override;
    void paintPatternColumn (juce::Graphics& g, juce::Colour background, juce::Colour accent, juce::Colour text,
                             juce::Colour grid, bool light);
    void paintClipPreview (juce::Graphics& g, juce::Rectangle<float> area, Pattern& pattern, const PatternClip& clip,
                           juce::Colour clipColour, bool light);

    // The pattern column's scale (the UI scale) and its lengths in view pixels.
    float columnScale() const noexcept;
    float columnWidth() const noexcept { return kColumnWidth * columnScale(); }
    float rowTop() const noexcept { return kRowTop * columnScale(); }
    float rowHeight() const noexcept { return kRowHeight * columnScale(); }

    float beatToX (double beat) const noexcept;
    double xToBeat (float x) const noexcept;
    void clampScroll();
    void setPlayheadBeat (double beat);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override;
    void seekToMouse (const juce::MouseEvent& e);
    int patternIdAt (juce::Point<float> p) const;
    std::optional<ClipHitRect> clipHitAt (juce::Point<float> p) const;
    void beginRename (int patternId, int clipId);
    void endRename (bool commit);

    // The menus and what their results do (ids as in the menus).
    juce::PopupMenu makeNewPatternMenu() const;
    juce::PopupMenu makePatternMenu (int patternId) const;
    juce::PopupMenu makeClipMenu (int clipId) const;
    void applyNewPatternMenu (int result);
    void applyPatternMenu (int patternId, int result);
    void applyClipMenu (int clipId, int result);

private:
    int openPatternId() const;
    PatternClip* findClip (int clipId, TrackEntry** trackOut = nullptr) const;
    bool canDeletePattern (int patternId) const;
    int countClipsOf (int patternId) const;
    void showMenu (const juce::PopupMenu& menu, std::function<void (PlaylistView&, int)> apply);
    void zoomAround (float x, double newZoom);
    void dragClip (const juce::MouseEvent& e);
    void sortAllTracks();
    void markChanged();
    juce::MouseCursor grabCursor();
    std::unique_ptr<juce::MouseCursor> grabCursorMade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistView)
};

} // namespace tq
