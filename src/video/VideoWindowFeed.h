#pragma once

// What the editor's playhead step hands the video window. The video feature fills it; until
// then the editor holds none and the feed is skipped.

#include <juce_core/juce_core.h>

namespace tq
{

class VideoWindowFeed
{
public:
    virtual ~VideoWindowFeed() = default;
    virtual juce::String getStatusLabel() const = 0;
    // Stores the label and refreshes the window's status line.
    virtual void setStatusLabel (const juce::String& label) = 0;
    // The tick's start and the moment the position was read (seconds).
    virtual void setTickTimes (double tickStartSeconds, double positionSampledSeconds) = 0;
    virtual void pollPlayerEvents (double beat, bool playing) = 0;
    virtual void stepSyncClock() = 0;
};

} // namespace tq
