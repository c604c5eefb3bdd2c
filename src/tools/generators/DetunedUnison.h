#pragma once

// Detuned unison: one note in, a stack of copies spread evenly in pitch out.

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

namespace tq
{

// Voice offsets in semitones, lowest first, on an even grid from -detune to +detune; the centre
// voice of an odd count is exactly 0. Empty for fewer than two voices.
std::vector<double> unisonVoiceOffsets(std::int32_t voices, double detune);

// One voice per offset, each a copy of the note (id and group 0) with the offset added to its
// pitch curve, shaped over the note by the depth envelope (values 0..1) when there is one.
// Fewer than two voices or a detune below 0.0001 give one copy with id 0. Never empty.
std::vector<NoteData> generateUnisonVoices(const NoteData& note, std::int32_t voices, double detune,
                                           const PitchPointList& depthEnvelope);

}  // namespace tq
