#pragma once

// The media engine the video window steers: it plays a film on its own clock and reports ready,
// errors, seeking, pause and end, event counts and playback statistics. Commands return a
// result code (0 success), kVideoResultNotIssued when they could not be given.

#include "video/core/VideoSyncTrace.h"

#include <juce_core/juce_core.h>

#include <array>

namespace tq
{

class VideoEngine
{
public:
    enum Event { metadata, canPlay, playing, waiting, seeking, seeked, error, rateChange, stalled, ended, numEvents };
    enum Stat { framesRendered, framesDropped, jitter, frameDelay };

    virtual ~VideoEngine() = default;

    // Drops the previous film and starts loading this one; an error text, empty when loading began.
    virtual juce::String load (const juce::File& file) = 0;
    // Stops and releases the film; events that arrive later change nothing.
    virtual void stop() = 0;

    virtual bool hasMedia() const = 0;
    virtual bool isReady() const = 0;
    virtual bool hasMediaError() const = 0;
    virtual int errorCode() const = 0;
    virtual bool isPaused() const = 0;
    virtual bool isEnded() const = 0;
    virtual bool isSeeking() const = 0;
    // -1 without a film, 0 loading, 1 metadata known, 2 a frame decoded.
    virtual int readyState() const = 0;
    bool isPlaying() const { return hasMedia() && isReady() && ! isPaused() && ! isEnded(); }

    virtual int seekTo (double seconds) = 0;
    // Rate 1.0, then play.
    virtual int play() = 0;
    virtual int pause() = 0;
    virtual void setMuted (bool muted) = 0;

    virtual double position() const = 0;
    // 0 when unknown.
    virtual double duration() const = 0;
    virtual bool nativeSize (int& width, int& height) const = 0;
    // NaN when unsupported; the call's result and the value's type when asked.
    virtual double statistic (Stat which, int* resultOut, int* typeOut) const = 0;
    virtual std::array<int, numEvents> eventCounts() const = 0;

    // True once when a new frame is waiting to be drawn.
    virtual bool takeFrameUpdate() = 0;
    // Draws the current frame scaled into 32-bit pixels (blue, green, red, alpha in memory).
    virtual bool renderFrame (void* pixels, int width, int height, int strideBytes) = 0;

    int lastSeekResult = kVideoResultNotIssued, lastPlayResult = kVideoResultNotIssued,
        lastPauseResult = kVideoResultNotIssued;
    juce::String creationError;
};

} // namespace tq
