/*
 * Copies a cue list into the fixed-size snapshot, leaving out each cue's name and learning flag.
 */
#include "processor/trigger/TriggerPublishing.h"

#include <algorithm>

namespace tq
{

PublishedTriggerCues::PublishedTriggerCues(std::uint64_t gen, const TriggerCueList& list) : generation(gen)
{
    // Cues past the sixteenth are dropped, so a list of 20 gives a count of 16.
    count = static_cast<std::int32_t>(std::min<size_t>(kMaxCues, list.size()));
    for (int i = 0; i < count; ++i)
    {
        const auto& c = list[static_cast<size_t>(i)];
        auto& e = cues[static_cast<size_t>(i)];
        e.note = c.note;
        e.beat = c.beat;
        e.endBeat = c.endBeat;
        e.allOctaves = c.allOctaves;
        e.anyKey = c.anyKey;
        e.enabled = c.enabled;
        e.colorIndex = c.colorIndex;
        e.loopDur = c.loopDur;
        e.loopBack = c.loopBack;
        e.sync = c.sync;
    }
}

}  // namespace tq
