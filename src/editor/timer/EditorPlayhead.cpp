/*
 * Turns one tick's transport values into the beat to show. The running flag and raw position come
 * first, then the bar offset and loop wrapping, then the hold against small backward steps, and
 * last the smoothing towards a prediction made from the previously shown beat. The same prediction
 * can also move the playhead between ticks. State that lasts from call to call sits in the structs
 * the caller passes in, and only holdPosition and computeVideoFeed change it.
 */
#include "editor/timer/EditorPlayhead.h"

#include <algorithm>
#include <cmath>

namespace tq
{

TransportPosition readTransportPosition (const TransportReading& r)
{
    // The internal transport does not count while a preview plays, unless that preview is local.
    const bool internal = r.internalPlays && (! r.previewPlays || r.previewLocal);
    TransportPosition t;
    // In trigger cue mode a playing host alone does not count as running; an active cue does.
    if (r.playbackMode == 1)
        t.running = internal || std::any_of (r.cues.begin(), r.cues.end(), [] (const CueVoice& c) { return c.active; });
    else
        t.running = r.hostPlays || internal;
    t.position = r.hostPlays && r.playbackMode != 1 ? r.hostPosition : r.internalPosition;
    return t;
}

double wrapTransportPosition (const TransportReading& r, double position)
{
    if (r.playbackMode == 1)
        return position;
    // Moves the host's beats so that the loop start bar is beat 0: with bar 5 and 4 beats per bar,
    // 16 is subtracted.
    if (r.hostPlays)
        position -= (r.loopStartBar - 1.0) * r.barLength;
    if (r.loopOn && r.loopStart < r.loopEnd)
    {
        // With a loop from 4 to 12, position 21 becomes 4 + fmod(17, 8) = 5. Positions before the
        // loop start pass unchanged.
        if (position >= r.loopEnd)
            position = r.loopStart + std::fmod (position - r.loopStart, r.loopEnd - r.loopStart);
        return position;
    }
    const double e = r.loopEndEffective;
    // The wrap start is used only if it lies at least one beat before the end; otherwise wrapping
    // goes back to 0.
    const double w = r.loopWrapStart <= e - 1.0 ? std::max (0.0, r.loopWrapStart) : 0.0;
    const double c = r.loopCount;
    // A count of 0 or less wraps for ever, and a count of 1 never wraps. With e 16, w 4 and a
    // count of 3, wrapping ends at 2 * 12 + 16 = 40: position 39 shows as 15, while 40 is returned
    // as it is.
    if (e > 0.0 && e - w > 1.0e-9 && position >= e && (c <= 0.0 || (c > 1.0 && position < (c - 1.0) * (e - w) + e)))
        position = w + std::fmod (position - w, e - w);
    return position;
}

double holdPosition (HoldState& s, bool running, double position, double tempo, bool& justStopped)
{
    justStopped = false;
    if (running && s.wasRunning)
    {
        // The tolerance is 50 ms in beats, at least 0.02. At 120 bpm it is 0.1, so 7.95 after 8.0
        // is held at 8.0, while 7.5 passes as a real jump.
        const double tolerance = std::max (0.02, std::clamp (tempo, 20.0, 400.0) / 60.0 * 0.05);
        if (position < s.held && s.held - position < tolerance)
            position = s.held;
        s.held = position;
    }
    else if (running)
    {
        s.held = position;
    }
    else
    {
        justStopped = s.wasRunning;
        s.held = 0.0;
    }
    s.wasRunning = running;
    return position;
}

double predictPlayhead (const PlayheadPrediction& p, double nowSeconds)
{
    if (p.shownPlayhead < 0.0 || p.shownRate <= 0.0)
        return -1.0;
    // The elapsed time is capped at half a second, so a stalled timer cannot let the playhead run
    // far ahead.
    double predicted = p.shownPlayhead + std::clamp (nowSeconds - p.shownAt, 0.0, 0.5) * p.shownRate;
    if (p.loopEnd > 0.0 && p.loopEnd <= predicted)
        predicted = p.loopEnd - 1.0e-6;
    return predicted;
}

double smoothPlayhead (const PlayheadPrediction& p, double nowSeconds, double position, double rate,
                       double rollPlayhead)
{
    if (rate <= 0.0)
        return position;
    const double predicted = predictPlayhead (p, nowSeconds);
    if (predicted < 0.0)
        return position;
    // More than a quarter beat off is taken as a jump, such as a loop wrap, and shown at once.
    // Smaller errors are closed by 15 per cent per tick: predicted 10.0 and measured 10.1 give
    // 10.015.
    const double error = position - predicted;
    if (std::abs (error) > 0.25)
        return position;
    double shown = predicted + 0.15 * error;
    if (rollPlayhead > shown && rollPlayhead - shown < 0.25)
        shown = rollPlayhead;
    return shown;
}

double predictionLoopEnd (const TransportReading& r)
{
    if (r.loopOn && r.loopStart < r.loopEnd)
        return r.loopEnd;
    return r.loopEndEffective > 0.0 ? r.loopEndEffective : -1.0;
}

juce::Rectangle<int> playheadStrip (int oldX, int newX, int halfWidth, int height)
{
    if (oldX < 0)
        return {};
    const int left = std::min (oldX, newX) - halfWidth;
    const int right = std::max (oldX, newX) + halfWidth;
    return { left, 0, right - left, height };
}

VideoFeed computeVideoFeed (VideoFeedState& s, const VideoFeedInputs& in)
{
    VideoFeed f;
    f.followBeat = true;
    f.playing = in.running;
    f.beat = in.running ? in.position : in.markerBeat;
    juce::String label = in.running ? "roll" : "roll marker";
    // True while only the marker supplies the beat; the host cursor may replace it then, but never
    // a running position or a playing clip.
    bool markerRule = ! in.running;
    if (in.playlistPlay)
    {
        if (in.clipBeat.has_value())
        {
            f.beat = *in.clipBeat;
            f.playing = true;
            label = "playlist";
            markerRule = false;
        }
        else if (in.running)
        {
            f.followBeat = false;
            label = "playlist (pattern silent)";
            markerRule = false;
        }
    }
    if (markerRule && in.pluginBuild)
    {
        // lastHostCursor starts far below any real beat, so the first valid cursor already counts
        // as moved. The flag then stays set.
        if (in.hostCursorValid && std::abs (in.hostCursor - s.lastHostCursor) > 1.0e-6)
        {
            s.lastHostCursor = in.hostCursor;
            s.hostCursorMoved = true;
        }
        if (s.hostCursorMoved)
        {
            const double beat = in.hostCursor - (in.loopStartBar - 1.0) * in.barLength;
            f.beat = beat >= 0.0 ? beat : in.markerBeat;
            label = "DAW cursor";
        }
        else
        {
            label = "roll marker (DAW cursor idle)";
        }
    }
    f.label = ! in.pluginBuild && ! in.playlistPlay ? juce::String() : label;
    return f;
}

} // namespace tq
