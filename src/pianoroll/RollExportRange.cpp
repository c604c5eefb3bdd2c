// Export range availability and the playlist test behind the "Song" range.

#include "pianoroll/PianoRollEditor.h"

#include "model/PatternList.h"
#include "processor/TonquillAudioProcessor.h"

namespace tq
{

bool isPlaylistTrivial (const PatternList& list)
{
    const PatternClip* only = nullptr;
    for (const auto& track : list.getTracks())
        for (const auto& clip : track.clips)
        {
            // A second clip settles the answer, whatever either clip holds.
            if (only != nullptr)
                return false;
            only = &clip;
        }
    return only == nullptr
           || (! only->muted && only->kind != 1 && only->start == 0.0 && only->patOff == 0.0 && only->loop == 1);
}

bool PianoRollEditor::isExportRangeAvailable (int range) const
{
    switch (range)
    {
        case kExportLoop:
        {
            const double end = getPlaybackEndBeat();
            // Needs an end below 100000 beats that lies after the bar start, so an empty or
            // reversed span is refused.
            return end < 100000.0 && getBarStartBeat() < end;
        }
        case kExportSelection:
        {
            double start = 0.0, end = 0.0;
            // The times are compared only if the call reports a span; a span of no length does not
            // count.
            return getSelectedNotesTimeSpan (start, end) && end > start;
        }
        case kExportSong:
            // Without a processor there is no playlist to test, so the range is unavailable.
            return processor != nullptr && ! isPlaylistTrivial (processor->patternList);
        default:
            return true;
    }
}

} // namespace tq
