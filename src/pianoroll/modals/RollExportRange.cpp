// Export range availability and the playlist test behind the "Song" range.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/playback/PatternList.h"
#include "model/playback/PlaylistFlatten.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

bool PianoRollEditor::isExportRangeAvailable (int range) const
{
    switch (range)
    {
        case kExportLoop:
        {
            const double end = getPlaybackEndBeat();
            return end < 100000.0 && getBarStartBeat() < end;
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
