#include "pianoroll/core/RollTimelineFit.h"

#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>

namespace tq
{

void fitTimelineToReplacedNotes (PianoRollEditor& roll)
{
    const float visible = roll.timelineBeats > 0 ? static_cast<float> (roll.timelineBeats) / roll.zoomX : 64.0f;
    roll.refreshNoteCache();
    roll.contentLengthFloor = 64;
    roll.timelineBeats = 64;
    // The length of the notes alone, not of a view scrolled far along the old ones.
    const float start = roll.viewStartBeat;
    roll.viewStartBeat = 0.0f;
    const int length = std::max (1, roll.getTimelineLengthBeats());
    roll.viewStartBeat = start;
    roll.timelineBeats = length;
    const float beats = static_cast<float> (length);
    roll.zoomX = std::clamp (beats / std::max (visible, 1.0f), 1.0f, std::max (beats, 128.0f));
    roll.clampViewAfterZoom();
    roll.repaint();
}

} // namespace tq
