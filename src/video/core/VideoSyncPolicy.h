#pragma once

// Decides, once per sync tick, whether the video engine should seek, play or pause so that the
// film follows the music's clock. Pure: it sees only the numbers in VideoSyncInput.

namespace tq
{

// A time that was never set (cannot collide with a real time).
constexpr double kVideoUnsetTime = -1.0e300;

struct VideoSyncInput
{
    double target = 0.0;    // film time the clock asks for
    bool playing = false;   // the clock runs
    double enginePos = 0.0;
    bool enginePlaying = false;
    double duration = 0.0;  // 0 when unknown
    double start = 0.0;     // the film's time offset
    double frameDur = 0.0;
    double now = 0.0;
};

struct VideoSyncCommand
{
    enum Reason { none = 0, start = 1, scrub = 2, discontinuity = 3, drift = 4, boundary = 5 };
    enum Edge { inside = 0, beforeStart = 1, pastEnd = 2 };

    bool seek = false;
    double seekTo = 0.0;
    bool play = false;
    bool pause = false;
    int edge = inside;
    int reason = none;
};

class VideoSyncPolicy
{
public:
    double driftTolFrames = 2.5;
    double driftTolMin = 0.06;
    double driftCooldown = 1.0;
    double scrubMinGap = 0.06;
    double discontinuitySlack = 0.2;

    VideoSyncCommand step (const VideoSyncInput& in);
    // Forgets the previous tick and the last seek and scrub targets.
    void reset();

    // Diagnostics of the last step.
    double drift = 0.0, driftTol = 0.0, discResidual = 0.0, discTol = 0.0, cooldownLeft = 0.0;
    bool discontinuity = false;

private:
    bool havePrev = false, prevPlaying = false;
    double prevTarget = 0.0, prevNow = 0.0;
    double lastCommandTime = -1.0e9;
    double lastSeekTarget = kVideoUnsetTime, lastScrubTarget = kVideoUnsetTime;
};

// The frame duration for a frame rate: 1/30 s while the rate is unknown.
inline double videoFrameDuration (double fps)
{
    return fps > 0.0 ? 1.0 / fps : 1.0 / 30.0;
}

} // namespace tq
