#pragma once

// The video window the editor owns: it plays a video in step with the transport and reads the
// tempo and the playhead, moves the playhead, writes its settings back into the sketch, closes
// itself, takes its colours and asks for a diagnostic report through eight host hooks. The
// window itself is built elsewhere; the editor makes one through VideoWindow::factory and shows
// nothing while that is empty.

#include "video/VideoWindowFeed.h"
#include "processor/state/SketchViewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tq
{

// The sketch's video settings as the window holds them.
struct VideoSessionState
{
    juce::String videoPath;
    double videoAnchorBeat = 0.0;
    double videoAnchorSec = 0.0;
    double videoFps = 0.0;
    double videoTimeOffset = 0.0;
    bool videoOnTop = true;
    std::vector<VideoMarker> videoMarkers;
};

class VideoWindow : public VideoWindowFeed
{
public:
    struct Palette
    {
        std::array<juce::Colour, 16> colours {};
    };

    // In slot order.
    struct HostCallbacks
    {
        std::function<double()> currentBeat;
        std::function<double()> currentBpm;
        std::function<void (double)> seekToBeat;
        std::function<void()> settingsChanged;
        std::function<void()> closed;
        std::function<Palette()> palette;
        std::function<juce::StringArray()> diagnostics;
        std::function<void (const juce::String&)> showHint;
    };

    // The window's title, background, limits and starting size.
    static constexpr const char* kTitle = "Video - Tonquill";
    static constexpr juce::uint32 kBackground = 0xff0a0e1a;
    static constexpr int kMinWidth = 580, kMinHeight = 300, kMaxSize = 4096, kStartWidth = 640, kStartHeight = 460;

    // Makes the window (on the desktop, visible) with the sketch's settings and the hooks.
    using Factory = std::function<std::unique_ptr<VideoWindow> (const VideoSessionState&, HostCallbacks)>;
    static Factory factory;

    virtual VideoSessionState getSettings() const = 0;
    // Takes new settings as a loaded sketch gives them (path exchanged, anchors, rate, offset,
    // on-top flag, markers; sync state reset; the video cleared when the path changed).
    virtual void applySettings (const VideoSessionState& settings) = 0;
    // Opens the file; an error text, empty on success.
    virtual juce::String openFile (const juce::File& file) = 0;
    // Markers cleared, anchor beat, anchor seconds and frame rate 0 (a new file).
    virtual void resetAnchors() = 0;
    // Unloads the video and empties the path.
    virtual void clearVideo() = 0;
    virtual bool isApplyingSettings() const = 0;
    // Restores a minimised window and brings it to the front.
    virtual void restoreAndFront() = 0;
};

} // namespace tq
