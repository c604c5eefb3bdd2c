#pragma once

// Teaching one take into a pad: the similarity to the stored takes, keeping, holding back,
// variants, redoing one take and the summary once the pad holds twelve takes.

#include "voice/panel/PercussiveTrigger.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace tq
{

// One finished hit as the engine publishes it for teaching.
struct TeachHit
{
    std::array<float, PercussiveTrigger::kFeatures> features {};
    float peak = 0.0f, earlyPeak = 0.0f, bright = 0.5f;
};

// What teaching needs from the panel around it.
struct TeachActions
{
    std::function<void (const juce::String& title, const juce::String& text)> showTip;
    std::function<void()> rebuildBank;
    std::function<void()> disarm;           // capture off, and the capture button refreshed
    std::function<void()> refreshControls;  // the pad's controls, after teaching ends
    // Fills the slot's buffer with the newest trigger audio; false when there is none.
    std::function<bool (juce::AudioBuffer<float>&)> captureAudio;
    std::function<void (const juce::String& line)> logTake;  // one teach log line, no line end
};

class TriggerTeacher
{
public:
    // The take that did not match, kept for a variant.
    struct HeldBack
    {
        std::array<float, PercussiveTrigger::kFeatures> features {};
        float db = 0.0f, dbE = 0.0f, bright = 0.0f;
    };

    // Teaches the hit into the pad; `redoTakeIndex` is consumed when it names a stored take.
    void teach (PercussiveTrigger& pad, const TeachHit& hit, int& redoTakeIndex, const TeachActions& actions);

    // The teach log line of a take (without the time stamp).
    static juce::String teachLogLine (const PercussiveTrigger& pad, int slot);

    bool hasHeldBackTake = false;
    HeldBack heldBackTake;

private:
    void finish (PercussiveTrigger& pad, const TeachActions& actions);
    static void captureInto (PercussiveTrigger& pad, int slot, const TeachActions& actions);
};

} // namespace tq
