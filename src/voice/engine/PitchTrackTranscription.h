#pragma once

// Turns a track of analysed voice frames into notes of a NoteSequence: note segments, cleaned
// and optionally corrected pitch, note numbers, optional splits at scale-note changes,
// velocities, a simplified pitch curve and pressure, slide and pan curves.

#include "model/NoteSequence.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tq
{

// One analysed frame, in time order.
struct TrackPoint
{
    double beat = 0.0;      // position on the roll's timeline
    float pitch = 0.0f;     // fractional MIDI note
    float clarity = 0.0f;   // pitch confidence 0..1
    float rms = 0.0f;       // level, linear
    float peak = 0.0f;      // the level compared with the start and hold gates
    float brightness = 0.0f;
    float jaw = 0.0f;
    float tongue = 0.0f;
    float growl = 0.0f;
    float reso = 0.0f;
    float punch = 0.0f;     // onset strength 0..1
    float clip = 0.0f;
    float noise = 0.0f;
};

using TrackPointMapper = std::function<float(const TrackPoint&)>;

// What the voice input passes for one track.
struct PitchTrackParams
{
    float startPeak = 0.02f;         // gate a frame must reach to open a note
    float holdPeak = 0.01f;          // gate that keeps a note open
    float correctionAmount = 0.0f;   // pull towards the key, 0..1
    float correctionTimeMs = 50.0f;
    bool notesOnly = false;          // no pitch curves
    int transpose = 0;               // semitones
    float onsetWindowMs = 30.0f;     // velocity window
    std::uint16_t scaleMask = 0;     // bit n: pitch class keyRoot + n is in the key
    int keyRoot = 0;
    TrackPointMapper pressureMapper, slideMapper, panMapper;  // empty: the defaults (no pan)
    float floorDb = -34.0f, ceilDb = -8.0f;
};

// The roll's print settings.
struct VoicePrintSettings
{
    double tempoBpm = 120.0;                          // not positive: 120
    int voicePrintPointsPerBeat = 16;                 // expression curve density
    std::array<int, 3> voiceLanePointsPerBeat {};     // pressure, slide, pan; 0 follows the above
    double pitchCurveTolerance = 0.03;                // semitones
    bool scaleSplit = false;                          // a move to another scale note starts a new note
    double splitThresholdCents = 60.0;
    double splitGridBeats = 0.0;                      // splits only at grid cells when above 0
    bool voiceNoteSnapKey = true;                     // keep split notes in the key
    bool voiceRenoteLegato = true;                    // split pieces overlap by one frame
};

// Polishes one created note's curve (by id); called for every created note after all of them
// are in the sequence.
using NotePolishCallback = std::function<void(int noteId)>;

// Adds the track's notes to the sequence as one undo step and one publication; returns the
// new notes' ids (empty for a track of fewer than 4 usable points, without a time step or
// without a qualifying segment, and then nothing changes). Frames without a finite beat or
// level, and frames earlier than the one before, are skipped.
std::vector<int> transcribePitchTrack(NoteSequence& sequence, const std::vector<TrackPoint>& track,
                                      const PitchTrackParams& params, const VoicePrintSettings& print,
                                      const NotePolishCallback& polish = {});

}  // namespace tq
