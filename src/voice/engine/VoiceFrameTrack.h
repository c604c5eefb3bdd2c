#pragma once

// Analysis frames as the transcription and the route printing read them.

#include "voice/engine/PitchTrackTranscription.h"
#include "voice/engine/PitchTrackerFrame.h"

#include <vector>

namespace tq
{

// The frame's features at a position in beats.
inline TrackPoint trackPointFromFrame (const PitchTracker::Frame& f, double beat)
{
    TrackPoint t;
    t.beat = beat;
    t.pitch = f.pitch;
    t.clarity = f.clarity;
    t.rms = f.rms;
    t.peak = f.peak;
    t.brightness = f.brightness;
    t.jaw = f.jaw;
    t.tongue = f.tongue;
    t.growl = f.growl;
    t.reso = f.reso;
    t.punch = f.punch;
    t.clip = f.clip;
    t.noise = f.noise;
    return t;
}

// Frames of a file analysed at `rate`, placed from startBeat at the tempo.
inline std::vector<TrackPoint> trackFromFileFrames (const std::vector<PitchTracker::Frame>& frames, double tempo,
                                                    double rate, double startBeat)
{
    std::vector<TrackPoint> track;
    track.reserve (frames.size());
    const double beatsPerSample = tempo / 60.0 / rate;
    for (const auto& f : frames)
        track.push_back (trackPointFromFrame (f, static_cast<double> (f.samplePos) * beatsPerSample + startBeat));
    return track;
}

} // namespace tq
