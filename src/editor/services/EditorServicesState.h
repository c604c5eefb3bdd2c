#pragma once

// The editor's state for its window and editing services: fullscreen, the video window, the
// What's New dialog maker, the roll's pattern binding and the hooks of features built elsewhere.

#include "app/FileChoosers.h"
#include "video/VideoWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

struct FullscreenState
{
    bool reentry = false;  // set only while fullscreen is re-applied
    juce::Rectangle<int> savedWindowBounds;
    int savedTitleBarHeight = 0;
    bool savedResizable = true;
    // The window manager refused the borderless bounds and the window went fullscreen through
    // its own state instead.
    bool usedWindowManagerState = false;
};

struct EditorServicesState
{
    FullscreenState fullscreen;
    // F11, and Escape while in fullscreen (the keys the editor's own keyPressed leaves).
    std::unique_ptr<juce::KeyListener> fullscreenKeys;
    std::unique_ptr<VideoWindow> videoWindow;
    std::unique_ptr<tq::ScaledFileChooser> videoChooser;

    // The pattern the roll shows, at which beat offset, and its trigger flag.
    double patternOffset = 0.0;
    bool patternTrig = false;
    // Closes what the roll has open on the old notes before it switches pattern (free transform,
    // quick detune, note dialogs, extraction preview, state rename); empty: nothing is open.
    std::function<void()> closeRollEditsForPatternSwitch;

    // The mixer panel and the playlist view (built elsewhere): place and show or hide the
    // panel; the view's visibility. Empty: there is none.
    std::function<void (bool open)> showMixerPanel;
    std::function<bool()> isPlaylistViewVisible;
    std::function<void (bool visible)> setPlaylistViewVisible;
    std::function<void()> repaintPlaylistView;
    bool playlistNavActive = false;  // the processor plays in trigger-cue mode

    // Opens the roll's stretch modal with both tempo fields at `tempo`; the modal calls
    // `stretch` (from, to, set-tempo) on confirm. Empty until the modal exists.
    std::function<void (double tempo, std::function<void (double, double, bool)> stretch)> openRollStretchModal;
};

// The What's New dialog (flag as the caller gives it, the version text, the close function);
// empty until the dialog exists, and then What's New shows nothing.
using WhatsNewMaker = std::function<std::unique_ptr<juce::Component> (bool flag, const juce::String& version,
                                                                       std::function<void()> close)>;

} // namespace tq
