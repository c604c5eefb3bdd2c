// The speed lock of a pitch LFO region, whether presses may sound notes while something
// plays, and the full-screen query of a roll's window.

#include "pianoroll/core/PianoRollEditor.h"
#include "app/AppSettings.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{
namespace
{

enum SpeedAnchor
{
    anchorStart = 0,
    anchorEnd = 1,
    anchorBoth = 2
};

// The anchor after toggling one lock; the other lock is set when neither would remain.
int toggledSpeedAnchor (int stored, bool endLock)
{
    const int anchor = std::clamp (stored, 0, 2);
    bool start = anchor != anchorEnd;
    bool end = anchor != anchorStart;
    (endLock ? end : start) = ! (endLock ? end : start);
    if (! start && ! end)
        (endLock ? start : end) = true;
    return start && end ? anchorBoth : (start ? anchorStart : anchorEnd);
}

juce::String speedLockHint (int anchor)
{
    switch (anchor)
    {
        case anchorStart: return "Speed lock: START - the wave leaves the start cleanly";
        case anchorEnd: return "Speed lock: END - the wave arrives cleanly at the end";
        default: return "Speed lock: BOTH - the cycle count is kept (clean at both ends with a whole count)";
    }
}

} // namespace

void PianoRollEditor::toggleSpeedLock (bool endLock)
{
    const auto [noteId, index] = hits.activeLfoSegment;
    if (sequence == nullptr || noteId < 0 || index < 0)
        return;
    const auto* note = findCachedNote (noteId);
    if (note == nullptr || index >= static_cast<int> (note->LFO.size()))
        return;
    const int stored = note->LFO[static_cast<size_t> (index)].sa;
    const int next = toggledSpeedAnchor (stored, endLock);
    if (next == std::clamp (stored, 0, 2))
        return;
    sequence->pushUndo();
    sequence->setNoteLfoSpeedAnchor (noteId, index, next);
    reanchorLfoSegments (noteId);
    refreshNoteCache();
    sequence->copyShapeToGroup (noteId);
    statusText = speedLockHint (next);
    repaint();
}

bool PianoRollEditor::canAuditionWhilePlaying() const
{
    if (AppSettings::getInstance().auditionWhilePlaying)
        return true;
    if (processor == nullptr)
        return true;
    if (processor->isPreviewPlaying())
    {
        // The roll's own auditions play here, whatever the host does.
        const int mode = processor->previewMode.load();
        return mode == 1 || mode == 2;
    }
    return ! processor->isHostPlaying();
}

bool isTopLevelWindowFullScreen (const juce::Component& component)
{
    const auto* window = dynamic_cast<const juce::ResizableWindow*> (component.getTopLevelComponent());
    return window != nullptr && window->isFullScreen();
}

} // namespace tq
