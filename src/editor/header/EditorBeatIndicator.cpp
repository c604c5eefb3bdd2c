/*
 * Brings the reader's counter up to the writer's and leaves the last beat taken in the state and
 * the result.
 */
#include "editor/header/EditorBeatIndicator.h"

namespace tq
{

BeatIndicatorResult readBeatRing (BeatIndicatorState& s, const MetronomeState& metronome, double nowMs, bool playing)
{
    BeatIndicatorResult r;
    if (++s.latencyTick >= 60)
    {
        s.latencyTick = 0;
        r.latencyDue = true;
    }

    const std::uint32_t written = metronome.ringCounter.load (std::memory_order_acquire);
    // The signed difference of the unsigned counters survives wraparound. With written at 20 and
    // the reader at 5, reading resumes at 12, the oldest beat the eight slots still hold.
    if (static_cast<std::int32_t> (written - s.beatReadCounter) > 8)
        s.beatReadCounter = written - 8;

    while (s.beatReadCounter != written)
    {
        const auto& entry = metronome.ring[s.beatReadCounter % 8u];
        if (entry.timeMs > nowMs)
            break;
        ++s.beatReadCounter;
        if (! playing)
            continue;
        s.shownBeat = entry.beatInBar;
        s.shownBeatsPerBar = entry.beatsPerBar;
        r.repaintTempo = true;
        r.flashed = true;
        r.flashTimeMs = entry.timeMs;
        r.accent = entry.beatInBar == 0;
    }

    if (! playing && s.shownBeat >= 0)
    {
        s.shownBeat = -1;
        r.repaintTempo = true;
    }
    return r;
}

} // namespace tq
