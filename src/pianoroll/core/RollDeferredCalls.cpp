// Posted roll calls and the host cursor's narrow repaints.

#include "pianoroll/core/RollDeferredCalls.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/design/RollColourPicker.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

void postRollRepaint (juce::Component::SafePointer<PianoRollEditor> roll)
{
    juce::MessageManager::callAsync ([roll]
    {
        // The roll is looked up when the call runs, not when it is posted, because it may have
        // been deleted in between.
        if (auto* r = roll.getComponent())
            r->repaint (0, 0, r->getWidth(), r->getHeight());
    });
}

// The deletion waits for a later message because the dialog would otherwise be destroyed while its
// own callback is still running.
void postNoteSettingsClose (juce::Component::SafePointer<PianoRollEditor> roll)
{
    juce::MessageManager::callAsync ([roll]
    {
        auto* r = roll.getComponent();
        if (r == nullptr)
            return;
        if (r->colourPickerFeature != nullptr)
            r->colourPickerFeature->deleteNoteSettings();
        r->repaint (0, 0, r->getWidth(), r->getHeight());
    });
}

juce::Rectangle<int> repaintCursorColumn (juce::Component& roll, juce::Rectangle<float> grid, float x)
{
    // Written as a negated "less than" so that NaN, for which each comparison is false, is turned
    // away too. Converting such values to int below would be undefined.
    if (! (std::abs (x) < 1.0e6f))
        return {};  // far off screen (the first step's old beat)
    // For x = 100.7 the left edge is 95.7, cut to 95, so the column covers 95 up to 105.
    const juce::Rectangle<int> column (static_cast<int> (x - 5.0f), static_cast<int> (grid.getY()), 10,
                                       static_cast<int> (grid.getHeight()));
    if (! column.intersects (roll.getLocalBounds()))
        return {};
    roll.repaint (column);
    return column;
}

HostCursorStep stepHostCursor (PianoRollEditor& roll)
{
    HostCursorStep step;
    auto* processor = roll.processor;
    if (processor == nullptr || ! roll.isPluginBuild() || roll.isPlaying()
        || ! processor->block.published.hostReportedPosition.load())
        return step;
    // A reference into the timer's state, so the exchange below also records the new beat for the
    // next step.
    auto& last = roll.timerState.hostBeatDrawn;
    // A host at beat 18 with the bar start at 16 gives beat 2 on the roll's timeline.
    const double beat = processor->block.published.lastHostPosition.load() - roll.getBarStartBeat();
    if (! std::isfinite (beat) || std::abs (beat - last) <= 1.0e-6)
        return step;
    const auto grid = roll.getRollContentArea();
    // The old position has to be worked out before the exchange overwrites the last beat; its
    // column needs repainting to erase the cursor there.
    const float oldX = roll.beatToX (last), newX = roll.beatToX (beat);
    const double oldBeat = std::exchange (last, beat);
    step.moved = true;
    step.beat = beat;
    step.columns = { repaintCursorColumn (roll, grid, oldX), repaintCursorColumn (roll, grid, newX) };
    step.markers = { roll.getNavBarPlayheadRect (oldBeat), roll.getNavBarPlayheadRect (beat) };
    for (const auto& m : step.markers)
        if (! m.isEmpty())
            roll.repaint (m);
    return step;
}

} // namespace tq
