#pragma once

// Sample lists of a recording voice while its note is held, and the note curves made from
// them when the note ends. Both run on the audio thread.

#include "model/NoteData.h"
#include "processor/recording/RecordingSlots.h"

#include <vector>

namespace tq
{

// A list reaching this many samples is halved (every other sample kept) before it grows.
constexpr size_t kCurveSampleLimit = 24000;
// A sample closer than this to the last one replaces it once the list holds two samples.
constexpr double kCurveReplaceBeats = 0.003;

// Appends one sample with thinning: dropped when it moves less than both minimum steps.
// Allocates only when the list's capacity is exhausted.
void appendCurveSample(std::vector<RecordedSample>& samples, double beat, double value, double minBeatStep,
                       double minValueStep);

// Writes the chosen curves of a finished voice into the note: each point at its fraction of
// the note's length. A curve that never left its resting value is not written.
void buildPitchPointsFromSamples(const RecordingSlot& voice, NoteData& note, double noteLengthInBeats, bool pressure,
                                 bool slide, bool pan, bool pitch);

}  // namespace tq
