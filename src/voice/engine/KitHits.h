#pragma once

// Trigger hits away from the live path: the hits a tracker's pads give over analysed frames (a
// printed file), and hits placed in a sequence as short notes (a file's print, a take's end).

#include "voice/engine/PitchTrackerFrame.h"

#include <functional>
#include <vector>

namespace tq
{

class NoteSequence;
class VoiceTracker;

struct KitHit
{
    double beat = 0.0;
    int note = 36, velocity = 100;
};

// The hits the pads of `live` give over the frames, as they would fire live: a tracker of its
// own runs the kit with those pads and kit settings, frame i at beatOf(frame i), the frames
// msPerFrame apart. Nothing is sent and `live` is left alone.
std::vector<KitHit> kitHitsFromFrames (const VoiceTracker& live, const std::vector<PitchTracker::Frame>& frames, double msPerFrame,
                                       const std::function<double (const PitchTracker::Frame&)>& beatOf);

// The hits of the tracker's hit log from the beat on.
std::vector<KitHit> kitHitsSince (const VoiceTracker& tracker, double sinceBeat);

// Hits as notes 0.15 beats long at their beats and velocities, after one undo snapshot (none for
// no hits). Returns the notes added.
int placeKitHits (NoteSequence& sequence, const std::vector<KitHit>& hits);

} // namespace tq
