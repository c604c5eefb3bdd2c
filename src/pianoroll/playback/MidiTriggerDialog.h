#pragma once

// The MIDI trigger cues' editor as the roll hands it over: the working cues, the three trigger
// switches, the cue waiting for a learned note, the timing the roll supplies, and the calls
// it makes back. The cue editing itself comes with the trigger editor; this holds its state.

#include "processor/trigger/TriggerRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace tq
{

class TonquillAudioProcessor;

class MidiTriggerDialog : public juce::Component
{
public:
    MidiTriggerDialog();

    TriggerCueList cues;
    bool triggerEnabled = false;
    bool triggerLoopWhileHeld = true;
    bool triggerTieAtLoop = false;
    int learnCueIndex = -1;
    TonquillAudioProcessor* processor = nullptr;
    double startBarBeat = 0.0;
    double playbackEndBeat = 0.0;
    bool poppedOut = false;

    std::function<void()> onClose;
    std::function<void()> onPopOutToggle;
    std::function<void()> onCuesChanged;
    // The range a new cue can be fitted to; (-1, -1) none.
    std::function<std::pair<double, double>()> getSelectionRange;

    // Sizes itself for its cues, keeping its width.
    void updateSize();

    void paint (juce::Graphics& g) override;

    static constexpr int kRowHeight = 28;
    static constexpr int kChromeHeight = 96;
};

// The cue a dialog opened on an empty list starts with.
TriggerCue makeDefaultTriggerCue();

} // namespace tq
