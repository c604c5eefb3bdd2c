// Export range availability, the loop region and the playlist test behind the "Song" range.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/RollLoopRegion.h"

#include "model/playback/PatternList.h"
#include "model/playback/PlaylistFlatten.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{

// Computes the loop's span in beats and tells which export ranges can be used. The loop's
// availability is tested on the same pair that gives its span, so the two agree on where the loop
// ends.
std::pair<double, double> exportLoopRange (const PianoRollEditor& roll)
{
    const double end = roll.getPlaybackEndBeat();
    // A wrap start less than a beat before the end falls back to 0: with an end of 16, 15 is kept
    // and 15.5 gives 0.
    const double wrap = roll.loopWrapStart <= end - 1.0 ? std::max (0.0, roll.loopWrapStart) : 0.0;
    return { wrap, end };
}

bool PianoRollEditor::isExportRangeAvailable (int range) const
{
    switch (range)
    {
        case kExportLoop:
        {
            const auto [start, end] = exportLoopRange (*this);
            return end < 100000.0 && start < end;
        }
        case kExportSelection:
        {
            double start = 0.0, end = 0.0;
            return getSelectedNotesTimeSpan (start, end) && end > start;
        }
        case kExportSong:
            return processor != nullptr && ! isPlaylistTrivial (processor->patternList);
        default:
            return true;
    }
}

} // namespace tq
