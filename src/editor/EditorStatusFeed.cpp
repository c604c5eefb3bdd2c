/*
 * Picks the one source that feeds the status line, the first match in a fixed order of priority,
 * and decides whether the bar is visible.
 */
#include "editor/EditorStatusFeed.h"

namespace tq
{

const juce::String& ChordReadoutPacer::tick (const std::function<juce::String()>& computeChord)
{
    --countdown;
    // After a refill to 15 the fourteenth tick brings the count to 1, so the chord is computed on
    // every fourteenth call and the kept text is returned between.
    if (countdown <= 1)
    {
        countdown = 15;
        text = computeChord ? computeChord() : juce::String();
    }
    return text;
}

StatusChoice chooseStatus (const StatusInputs& in, ChordReadoutPacer& pacer,
                           const std::function<juce::String()>& computeChord)
{
    if (in.hoverHelp.isNotEmpty())
        return { StatusSource::hoverHelp, in.hoverHelp };
    if (in.live.isNotEmpty())
        return { StatusSource::liveInput, in.live };
    if (in.activeTab != 0)
        return { StatusSource::cleared, {} };
    if (in.playing)
    {
        // Ticked even with the readout switched off, so the pace does not depend on that setting.
        const auto& chord = pacer.tick (computeChord);
        if (in.showChordReadout && chord.isNotEmpty())
            return { StatusSource::chordReadout, chord };
    }
    return { StatusSource::toolHint, {} };
}

bool isStatusBarVisible (bool showStatusHints, bool rollModalOpen, bool overlayOpen, int activeTab,
                         bool statusAreaEmpty)
{
    return showStatusHints && ! rollModalOpen && ! overlayOpen && activeTab == 0 && ! statusAreaEmpty;
}

} // namespace tq
