/*
 * Runs calibration on real audio objects while the panel side is replaced by a recorder of calls.
 * The session reads and writes one profile, recorder and tracker through the target it is given,
 * and calls back into the environment, where a test reads the last values shown and how often each
 * thing was asked for. Files go to a temporary folder, so the user's own documents and settings
 * stay untouched. The folder part is a separate base, so a fixture with a full panel can share it.
 */
#pragma once

// The calibration code over a real recorder, tracker and engine run, with the user's folders
// redirected into a private folder and the panel side recorded.

#include "platform/AppFolders.h"
#include "support/TestSupport.h"
#include "voice/calibration/CalibrationSession.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/engine/VoiceTracker.h"

#include <gtest/gtest.h>

namespace tq::testcal
{

struct RecordingEnvironment : CalibrationEnvironment
{
    bool gainEnabled = false;
    float gain = 0.0f;
    int gainSets = 0;
    bool linked = false, anchored = false;
    // The gain starts at -1000 so that a shown 0 dB can be told from nothing shown yet.
    float shownOn = 0, shownOff = 0, shownQuiet = 0, shownFull = 0, shownGain = -1000.0f;
    juce::String tipTitle, tipText;
    int tips = 0;
    bool trackerOn = false;
    int trackerStarts = 0, trackerStops = 0, reselects = 0, changes = 0, profileChanges = 0, monitors = 0;
    juce::String guidedCaption;

    bool isGainKnobEnabled() const override { return gainEnabled; }
    float getGainKnobValue() const override { return gain; }
    void setGainKnobValue (float db) override { gain = db; ++gainSets; }
    void showGainKnobQuietly (float db) override { shownGain = db; }
    bool isGateLinked() const override { return linked; }
    bool isQuietAnchored() const override { return anchored; }
    void showLevelKnobs (float on, float off, float quiet, float full) override
    {
        shownOn = on;
        shownOff = off;
        shownQuiet = quiet;
        shownFull = full;
    }
    void showHeaderTip (const juce::String& title, const juce::String& text) override
    {
        tipTitle = title;
        tipText = text;
        ++tips;
    }
    bool isVoiceTrackerActive() const override { return trackerOn; }
    void setVoiceTrackerActive (bool on) override
    {
        trackerOn = on;
        // Counts each call, even one that repeats the current state, so an unneeded second start
        // shows up in the numbers.
        ++(on ? trackerStarts : trackerStops);
    }
    void ensureMonitoring() override { ++monitors; }
    void reselectTab() override { ++reselects; }
    void calibrationChanged() override { ++changes; }
    void profileChanged() override { ++profileChanges; }
    void setGuidedCaption (const juce::String& c) override { guidedCaption = c; }
};

// The order of members matters: root is built first because both overrides take paths from it, and
// is destroyed last, after the overrides have ended.
struct Folders
{
    test::TempFolder root { "tq-voicecal-" };
    platform::ScopedFolderOverride documents { platform::UserFolder::documents, root.child ("Documents") };
    platform::ScopedFolderOverride appData { platform::UserFolder::applicationData, root.child ("config") };

    juce::File library() const { return root.child ("Documents/Tonquill/Voice Profiles"); }
    juce::File currentFile() const { return root.child ("Documents/Tonquill/Voice Presets/VoiceProfile.xml"); }
    juce::File logFile() const { return root.child ("config/Tonquill/pitch_calib.log"); }
};

struct Rig : Folders
{
    InputRecorder recorder;
    VoiceTracker tracker;
    VoiceCalibration run;
    VoiceProfile profile;
    RecordingEnvironment env;
    // Must stay below the members it uses: target() runs during construction and hands out
    // profile, recorder and tracker.
    CalibrationSession session { target(), run, env };

    VoiceProfileTarget target() { return { profile, recorder, tracker }; }

    // RECORD on a card's step (the VOWELS card's pass with step 0).
    void startTake (int card, int step = 0)
    {
        // The toggle receives only the step, so the card has to be chosen before it.
        session.state.currentCard = card;
        session.toggleCalibrationTake (step);
    }
};

// A vowel slot measured at the formants given.
inline void measure (VoiceProfile& p, int vowel, float f1, float f2, float brightness = 0.0f)
{
    // Fills the slot's own values and leaves its registers alone. The index is not checked.
    p.vowels[vowel].f1 = f1;
    p.vowels[vowel].f2 = f2;
    p.vowels[vowel].brightness = brightness;
    p.vowels[vowel].reps = 1;
}

} // namespace tq::testcal
