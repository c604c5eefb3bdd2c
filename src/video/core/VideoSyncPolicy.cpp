/*
 * Compares the film time the clock asks for with the engine's position and picks at most one seek
 * per tick, plus play or pause. step first works out the edge, jump, drift and cooldown figures,
 * then chooses by whether the clock runs, and last stores this tick for the next comparison. The
 * caller must pass now from one monotonic clock.
 */
#include "video/core/VideoSyncPolicy.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void VideoSyncPolicy::reset()
{
    // prevPlaying and lastCommandTime survive, so a running cooldown still counts; clearing
    // havePrev keeps the next step from seeing a jump.
    havePrev = false;
    lastSeekTarget = kVideoUnsetTime;
    lastScrubTarget = kVideoUnsetTime;
}

VideoSyncCommand VideoSyncPolicy::step (const VideoSyncInput& in)
{
    drift = driftTol = discResidual = discTol = cooldownLeft = 0.0;
    discontinuity = false;
    VideoSyncCommand cmd;

    const double frameDur = in.frameDur > 0.0 ? in.frameDur : 1.0 / 30.0;
    // A 10 s film at 25 fps is clamped to 9.96, the start of its last frame.
    const double lastFrame = in.duration > 0.0 ? std::max (in.duration - frameDur, in.start) : 1.0e12;
    if (in.start > in.target)
        cmd.edge = VideoSyncCommand::beforeStart;
    else if (in.duration > 0.0 && in.target >= in.duration)
        cmd.edge = VideoSyncCommand::pastEnd;
    const double clamped = std::min (lastFrame, std::max (in.start, in.target));

    discTol = std::max (4.0 * frameDur, discontinuitySlack);
    if (in.playing && prevPlaying && havePrev)
    {
        // While both ticks play, the target should advance by the time elapsed: going from 5.0 to
        // 7.0 within 0.02 s leaves 1.98, past the 0.2 tolerance at 25 fps.
        discResidual = in.target - (prevTarget + std::max (0.0, in.now - prevNow));
        discontinuity = std::abs (discResidual) > discTol;
    }
    drift = in.enginePos - in.target;
    driftTol = std::max (frameDur * driftTolFrames, driftTolMin);
    cooldownLeft = std::max (0.0, driftCooldown - (in.now - lastCommandTime));

    auto seek = [&] (int reason)
    {
        cmd.seek = true;
        cmd.seekTo = clamped;
        cmd.reason = reason;
        lastSeekTarget = clamped;
        lastCommandTime = in.now;
    };

    if (in.playing)
    {
        lastScrubTarget = kVideoUnsetTime;
        if (cmd.edge != VideoSyncCommand::inside)
        {
            cmd.pause = in.enginePlaying;
            // Seeks once to the edge frame, then rests there until the clamped target moves by
            // more than half a frame.
            if (lastSeekTarget == kVideoUnsetTime || std::abs (lastSeekTarget - clamped) > 0.5 * frameDur)
                seek (VideoSyncCommand::boundary);
        }
        else if (! in.enginePlaying)
        {
            seek (VideoSyncCommand::start);
            cmd.play = true;
        }
        else if (discontinuity)
            seek (VideoSyncCommand::discontinuity);
        else if (std::abs (in.enginePos - in.target) > driftTol && in.now - lastCommandTime >= driftCooldown)
            seek (VideoSyncCommand::drift);
    }
    else
    {
        cmd.pause = in.enginePlaying;
        // Clearing the target forces a scrub seek on the first stopped tick, without waiting for
        // scrubMinGap.
        if (prevPlaying)
            lastScrubTarget = kVideoUnsetTime;
        if (lastScrubTarget == kVideoUnsetTime
            || (std::abs (clamped - lastScrubTarget) > 0.25 * frameDur && in.now - lastCommandTime >= scrubMinGap))
        {
            seek (VideoSyncCommand::scrub);
            lastScrubTarget = clamped;
        }
    }

    prevTarget = in.target;
    prevNow = in.now;
    havePrev = true;
    prevPlaying = in.playing;
    return cmd;
}

} // namespace tq
