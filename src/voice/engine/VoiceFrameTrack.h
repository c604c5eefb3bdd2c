#pragma once

// Analysis frames as the transcription and the route printing read them.

#include "voice/engine/PitchTrackTranscription.h"
#include "voice/engine/PitchTrackerFrame.h"
#include "voice/engine/VoiceAnalyser.h"
#include "voice/engine/VoiceTracker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// Frames of a file analysed at `rate`, placed from startBeat at the tempo. Each point sits at the
// middle of its frame's level window; its pitch, clarity and growl come from the frame whose pitch
// window is centred nearest that time, and are 0 when no frame's lies within a hop of it (the
// last frames of a file, whose pitch windows end before their level windows do).
inline std::vector<TrackPoint> trackFromFileFrames (const std::vector<PitchTracker::Frame>& frames, double tempo,
                                                    double rate, double startBeat, const FrameTiming& timing)
{
    std::vector<TrackPoint> track;
    track.reserve (frames.size());
    const auto count = static_cast<std::ptrdiff_t> (frames.size());
    std::vector<double> pitchAt (frames.size());
    for (std::ptrdiff_t j = 0; j < count; ++j)
        pitchAt[static_cast<size_t> (j)] = VoiceAnalyser::pitchCentreOf (frames[static_cast<size_t> (j)].samplePos, timing.decimation);
    const double hop = count > 1 ? std::max<double> (1.0, static_cast<double> (frames[1].samplePos - frames[0].samplePos)) : 1.0;
    const auto reach = static_cast<std::ptrdiff_t> (std::ceil ((5.0 * VoiceAnalyser::kWindow + 16.0) / hop)) + 1;
    const double beatsPerSample = tempo / 60.0 / rate;
    for (std::ptrdiff_t i = 0; i < count; ++i)
    {
        const auto& f = frames[static_cast<size_t> (i)];
        const double at = VoiceAnalyser::levelCentreOf (f.samplePos, timing.levelWindow);
        auto t = trackPointFromFrame (f, at * beatsPerSample + startBeat);
        std::ptrdiff_t nearest = -1;
        double distance = hop + 0.5;
        for (auto j = std::max<std::ptrdiff_t> (0, i - reach); j < std::min (count, i + reach + 1); ++j)
        {
            const double d = std::abs (pitchAt[static_cast<size_t> (j)] - at);
            if (d < distance)
                distance = d, nearest = j;
        }
        const PitchTracker::Frame none;
        const auto& p = nearest >= 0 ? frames[static_cast<size_t> (nearest)] : none;
        t.pitch = p.pitch;
        t.clarity = p.clarity;
        t.growl = p.growl;
        track.push_back (t);
    }
    return track;
}

// The transcription settings a file print takes from the tracker (the caller adds the curve
// mappers and the flat-notes choice).
inline PitchTrackParams filePrintParams (const VoiceTracker& tracker)
{
    PitchTrackParams params;
    params.startPeak = tracker.gateOn.load();
    params.holdPeak = tracker.gateOff.load();
    params.correctionAmount = tracker.tuneGate.load() ? tracker.autoTuneAmount.load() : 0.0f;
    params.correctionTimeMs = tracker.retuneMs.load();
    params.transpose = tracker.semitoneShift.load() + 12 * tracker.octaveShift.load();
    params.onsetWindowMs = tracker.velLookaheadMs.load();
    params.scaleMask = tracker.tuneScaleMask.load();
    params.keyRoot = tracker.tuneRoot.load();
    params.floorDb = -34.0f;
    params.ceilDb = -8.0f;
    return params;
}

// The roll's print settings with the tracker's notes output: with "Plain notes - no bends" (not
// in the staccato entry, which prints one note per hit) a pitch that moves to another note starts
// a new note at its own key, switched as the tracker switches live.
inline VoicePrintSettings withNotesOutput (VoicePrintSettings print, const VoiceTracker& tracker)
{
    print.scaleSplit = tracker.bendPolicy.load() == 1 && tracker.noteEntryMode.load() != 3;
    print.splitThresholdCents = tracker.renoteCents.load();
    print.splitGridBeats = tracker.renoteStepBeats.load();
    print.voiceNoteSnapKey = tracker.noteSnapKey.load();
    print.voiceRenoteLegato = tracker.renoteLegato.load();
    return print;
}

// The print settings of a file print: the roll's with the tracker's notes output, switching
// freely. A file's notes sit where they were played; a Timing grid would start each note of a
// legato phrase up to a grid step after it (the grid rules what a live take heard).
inline VoicePrintSettings filePrintSettings (const VoicePrintSettings& roll, const VoiceTracker& tracker)
{
    auto print = withNotesOutput (roll, tracker);
    print.splitGridBeats = 0.0;
    return print;
}

} // namespace tq
