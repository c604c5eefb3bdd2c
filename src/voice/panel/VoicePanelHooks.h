#pragma once

// Steps of the voice panel that the routes, calibration and trigger code fill in. The panel calls
// them in its tick and from its page presses; an empty step is skipped (a press that would call
// it is swallowed). Message thread only.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace juce
{
class Graphics;
}

namespace tq
{

// Steps of the 30 Hz tick, in the order the tick runs them.
struct VoicePanelTickHooks
{
    std::function<void()> learnSweep;           // one step of the MIDI-learn sweep
    std::function<void()> calibrationHandOver;  // a finished guided calibration's profile is ready
    std::function<void()> triggerFlash;         // the pads' hit flash
    std::function<void()> routeConflicts;       // route conflict resolution
    std::function<void()> triggerTeachFlags;    // capture flag into the tracker, teach-hit reset
    std::function<void()> triggerDiagnosis;     // capture pulse, GUARD measurement, hit diagnosis
    std::function<void (float meterLevel)> teachTake;  // while the trigger capture is armed
    // The calibration capture; true when a finished range take ends the tick.
    std::function<bool()> calibrationCapture;
};

// What the CAL, TRIG and ROUTES page presses and the children's right-click menus call.
struct VoicePanelPageHooks
{
    // CAL
    std::function<void (int card, int step)> toggleCalibrationStep;
    std::function<juce::String (int hold)> describeVowelPoint;  // empty: not captured
    std::function<void()> refreshCalibrationStepButtons;
    // TRIG
    std::function<void()> refreshTriggerSampleButton;
    std::function<void()> rebuildTriggerBank;
    std::function<void()> refreshCaptureButton;
    std::function<void()> saveKitAs;  // the save-kit button's right-click
    std::function<void (juce::Graphics&)> paintTriggersTab;                  // the TRIG page's drawing
    std::function<void (int pad, const juce::String& path)> assignTriggerSample;  // a file dropped on a pad
    // The take strip: the selected pad's take tile under a point (-1 none), and a take's audio
    // (null: the take holds none).
    std::function<int (juce::Point<int>)> takeTileAt;
    std::function<const juce::AudioBuffer<float>* (int pad, int take)> takeAudio;
    // ROUTES
    std::function<void (int row)> showRouteMenu;
    // Header chips: the monitor (true) or record choice menu at that area.
    std::function<void (bool monitor, juce::Rectangle<int> area)> showRecordFilterMenu;
};

} // namespace tq
