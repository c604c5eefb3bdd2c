/*
 * Turns detected drum-pad hits into notes. Hits come either from replaying recorded pitch frames
 * through a private VoiceTracker or from draining the log of a running one, and both routes yield
 * the same KitHit list, which placeKitHits writes into a sequence.
 */
#include "voice/engine/KitHits.h"

#include "model/NoteSequence.h"
#include "voice/engine/VoiceTracker.h"

#include <memory>

namespace tq
{

std::vector<KitHit> kitHitsFromFrames (const VoiceTracker& live, const std::vector<PitchTracker::Frame>& frames, double msPerFrame,
                                       const std::function<double (const PitchTracker::Frame&)>& beatOf)
{
    std::vector<KitHit> hits;
    TriggerBank::Pads pads;
    if (frames.empty() || ! live.bank.pads.read (pads))
        return hits;
    // The replay gets its own tracker, set up from the live one's pads and settings before the
    // first frame, so the live tracker is only read.
    auto offline = std::make_unique<VoiceTracker>();
    offline->bank.pads.publish (pads);
    offline->bank.triggersLive.store (true);
    offline->kitAltFeatures.store (live.kitAltFeatures.load());
    offline->trigWait.store (live.trigWait.load());
    offline->msPerFrame.store (msPerFrame > 0.0 ? msPerFrame : live.msPerFrame.load());
    offline->muteLiveTriggers.store (true);
    constexpr int logSize = VoiceTracker::kHitLogSize;
    for (const auto& f : frames)
    {
        // The beat is stored before the frame is processed, so that a hit raised by this frame can
        // be logged with it. Without beatOf it is 0 throughout.
        offline->hostBeat.store (beatOf ? beatOf (f) : 0.0);
        const int head = offline->kitHitLogHead.load();
        offline->processFrame (f);
        // At most one hit a frame: the log's newest entry.
        if (offline->kitHitLogHead.load() != head)
        {
            // The entry sits at the head's position from before the frame. The mask wraps it
            // correctly only if logSize is a power of two.
            const auto slot = static_cast<size_t> (head & (logSize - 1));
            hits.push_back ({ offline->kitHitBeat[slot].load(), offline->kitHitNote[slot].load(), offline->kitHitVelocity[slot].load() });
        }
    }
    return hits;
}

std::vector<KitHit> kitHitsSince (const VoiceTracker& tracker, double sinceBeat)
{
    constexpr int logSize = VoiceTracker::kHitLogSize;
    double beats[logSize];
    int notes[logSize], velocities[logSize];
    const int n = tracker.drainKitHits (beats, notes, velocities, sinceBeat);
    std::vector<KitHit> hits;
    for (int i = 0; i < n; ++i)
        hits.push_back ({ beats[i], notes[i], velocities[i] });
    return hits;
}

int placeKitHits (NoteSequence& sequence, const std::vector<KitHit>& hits)
{
    if (hits.empty())
        return 0;
    // Taken once for the whole batch and before the first note, and skipped when there is nothing
    // to add.
    sequence.pushUndo();
    for (const auto& h : hits)
    {
        const int id = sequence.addNote (h.note, h.beat, 0.15);
        sequence.setNoteVelocity (id, h.velocity);
        sequence.setNotePitchPoints (id, {});
    }
    return static_cast<int> (hits.size());
}

} // namespace tq
