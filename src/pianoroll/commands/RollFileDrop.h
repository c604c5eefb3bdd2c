#pragma once

// What the roll keeps of files dragged onto it besides the preview the canvas draws
// (RollCanvasOverlayState::fileDrag*), and the hooks a drop hands files to.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace tq
{

struct RollFileDropState
{
    int lowestPitch = 127;  // of the previewed notes

    // The frames of a dropped animated GIF (the overlay shows the first until the animation
    // plays them), each with its display time.
    struct Frame
    {
        juce::Image image;
        int delayMs = 100;
    };
    std::vector<Frame> overlayFrames;
    int overlayFrameIndex = 0;
    double overlayFrameElapsedMs = 0.0;
    juce::uint32 overlayPlaybackStartMs = 0;

    // A dropped ".tqnotes" document (nothing installs a handler yet).
    std::function<void (const juce::String&)> onNotesFileDropped;
    // The Design panel's playhead-image area: whether a point lies inside it, and the drop.
    std::function<bool (juce::Point<int>)> isOverPlayheadImageArea;
    std::function<void (const juce::File&)> onPlayheadImageDropped;
};

} // namespace tq
