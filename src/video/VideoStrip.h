#pragma once

// The video window's timeline strip: ruler, soundtrack peaks, anchor, markers and playhead,
// drawn from a plain description (no window needed).

#include "video/VideoWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <vector>

namespace tq
{

struct VideoStripModel
{
    VideoWindow::Palette palette;
    double duration = 0.0;
    const std::vector<float>* peaks = nullptr;
    double anchorSec = 0.0, anchorBeat = 0.0;
    const std::vector<VideoMarker>* markers = nullptr;
    bool anchorHot = false;
    // NaN: no playhead (no film ready).
    double playhead = std::numeric_limits<double>::quiet_NaN();
};

void drawVideoStrip (juce::Graphics& g, juce::Rectangle<int> strip, const VideoStripModel& model);

} // namespace tq
