#pragma once

// The CAL page's measuring: VOLUME and PITCH takes, their evaluation and what they set, the
// guided flow, RESET, the tracker's engine calibration run, and the vowel pass with its score.
// Message thread only. The panel side (knobs, tips, layout) is reached through the
// environment, the engine through the profile target.

#include "voice/calibration/CalibrationState.h"
#include "voice/calibration/VoiceProfileLibrary.h"

namespace tq
{

class VoiceCalibration;

class CalibrationEnvironment
{
public:
    virtual ~CalibrationEnvironment() = default;

    // The GAIN knob: enabled while Auto-Gain is off; setting it notifies (the recorder follows).
    virtual bool isGainKnobEnabled() const = 0;
    virtual float getGainKnobValue() const = 0;
    virtual void setGainKnobValue (float db) = 0;
    virtual void showGainKnobQuietly (float db) = 0;
    // The NOTE OFF link and the QUIET anchor.
    virtual bool isGateLinked() const = 0;
    virtual bool isQuietAnchored() const = 0;
    // NOTE ON, NOTE OFF, QUIET and FULL shown without notification (dB).
    virtual void showLevelKnobs (float onDb, float offDb, float quietDb, float fullDb) = 0;

    virtual void showHeaderTip (const juce::String& title, const juce::String& text) = 0;
    virtual bool isVoiceTrackerActive() const = 0;
    virtual void setVoiceTrackerActive (bool on) = 0;
    virtual void ensureMonitoring() = 0;

    // Re-runs the tab switch with the current tab (re-lays the page and the step buttons).
    virtual void reselectTab() = 0;
    // Step buttons, layout and repaint after a change.
    virtual void calibrationChanged() = 0;
    // The profile list and the status line after a profile change.
    virtual void profileChanged() = 0;
    // The guided button's caption ("EXIT" / "START GUIDED SETUP").
    virtual void setGuidedCaption (const juce::String&) {}
};

class CalibrationSession
{
public:
    CalibrationSession (VoiceProfileTarget target, VoiceCalibration& run, CalibrationEnvironment& env);

    CalibrationState state;

    // Takes (VOLUME, PITCH and the vowel pass).
    void toggleCalibrationTake (int step);
    void redoStep (int step);
    // One 30 Hz tick with the input level; true when a range take finished and ended the tick.
    bool tick (float level);
    void appendTakeLevel (float level);
    void evaluateRangeTake (int take);
    float takeLevelDb (int card, int step) const;
    juce::String describeTake (int card, int step) const;

    void applyCalibrationCard (int card);
    bool completeCalibrationCard();
    float getCalibrationProgress (int card) const;
    int countCompleteCards() const;
    void syncCalibrationFromProfile();
    void clearCalibration();
    void toggleGuidedSetup();
    void openCard (int card);
    void startCalibrationTracker();
    void stopCalibrationTracker();
    // Leaving the tab or closing the panel: drops the take, ends the pass, stops the run and a
    // tracker that calibration started.
    void leaveCalibration();

    // The engine's own run (CALIBRATE VOICE) and its hand-over once finished.
    void toggleEngineCalibration();
    bool isEngineCalibrationRunning() const;
    // True when a finished run's profile became current.
    bool takeEngineCalibrationResult();

    // A factory voice (1..5) or a library profile (100 + index into names) from the box.
    void chooseProfile (int id, const juce::StringArray& libraryNames);

    // Vowel pass.
    void trackVowelHold (float level);
    void finishVowelHold (int hold);
    void resetVowelHold();
    void evaluateVowelTakes();
    juce::String describeVowelPoint (int hold) const;
    int countCapturedVowelShapes() const;
    void armVowelHold (int hold);
    void resetAllVowels();

    // The range log text of the last evaluation, stamped with the time given.
    juce::String pitchCalibLogEntry (const juce::Time& now) const;
    void appendPitchCalibLog() const;

    VoiceProfile& profile() { return target.profile; }
    const VoiceProfile& profile() const { return target.profile; }
    VoiceProfileTarget getTarget() const { return target; }

private:
    void startVowelPass();
    void stopVowelPass();
    void applyVolumeCard();
    void applyPitchCard();
    void applyAndSave();
    // Writes "VoiceProfile.xml"; a failure shows one tip until a write succeeds again.
    void saveProfileFile();
    void redoVowelHold();

    VoiceProfileTarget target;
    VoiceCalibration& run;
    CalibrationEnvironment& env;
    bool profileWriteFailed = false;
};

// The log of range takes under the application-data folder.
juce::File getPitchCalibLogFile();

} // namespace tq
