#pragma once

// The CAL tab's behaviour inside the voice panel: owns the calibration session, wires the tab's
// buttons and the profile box, fills the panel's calibration hooks, keeps its state and the
// panel's CAL fields (which the panel's layout and clicks use) in step, and draws the tab (a
// child behind the panel's other children that takes no clicks).

#include "app/FileChoosers.h"
#include "voice/calibration/CalibrationPaint.h"
#include "voice/calibration/CalibrationSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

class VoiceSettingsComponent;
class VoicePanelHost;

// The body size typed in: the leading number, 0 without one, clamped to 0.25..4.
float parseFormantScaleText (const juce::String& text);
// "desc\nLowest: lo\nHighest: hi" plus "\nTIP: tip" when given.
juce::String rangeTooltipText (const juce::String& description, const juce::String& lowest, const juce::String& highest,
                               const char* tip);

class CalibrationPage : public juce::Component, private CalibrationEnvironment
{
public:
    CalibrationPage (VoiceSettingsComponent& panel, VoicePanelHost& host);
    ~CalibrationPage() override;

    CalibrationSession session;
    juce::StringArray calProfileNames;
    juce::TextEditor bodySizeEditor;
    std::array<juce::Rectangle<int>, numVowelHolds> vowelHitRects;

    void rebuildCalibrationList();
    void applyFormantScaleText();
    void installControlTips();
    void refreshCalibrationStepButtons();
    // SAVE AS and its chooser's result (a file, or none when cancelled).
    void saveProfileAs();
    void onProfileSaveChosen (const juce::File& chosen);
    // The name SAVE AS starts from: the name box's text, else the profile's name, else a dated one.
    juce::String proposedProfileName() const;
    // DEL: asks, then deletes the library profile chosen in the calibration box.
    void askToDeleteChosenProfile();
    // The chosen library profile's name; empty when the box shows a typical voice or nothing.
    juce::String chosenLibraryProfile() const;
    // The open delete question, if any (over the panel).
    juce::Component* deleteQuestion() const { return deleteQuestionSlot.get(); }
    void fixGain();
    // Sync, layout, step buttons and repaint after a change.
    void calibrationChanged() override;
    // Mirrors the session into the panel members and display fields the layout reads.
    void syncToPanel();
    LatencyAdvice currentAdvice() const;
    CalibrationPaintInput paintInput() const;

    // Takes over what the panel's clicks changed: the open card, a step row, a vowel circle.
    void adoptPanelEdits();

    void paint (juce::Graphics&) override;

private:
    bool isGainKnobEnabled() const override;
    float getGainKnobValue() const override;
    void setGainKnobValue (float db) override;
    void showGainKnobQuietly (float db) override;
    bool isGateLinked() const override;
    bool isQuietAnchored() const override;
    void showLevelKnobs (float onDb, float offDb, float quietDb, float fullDb) override;
    void showHeaderTip (const juce::String& title, const juce::String& text) override;
    bool isVoiceTrackerActive() const override;
    void setVoiceTrackerActive (bool on) override;
    void ensureMonitoring() override;
    void reselectTab() override;
    void profileChanged() override;
    void setGuidedCaption (const juce::String&) override;

    void wireButtons();
    void installHooks();
    bool tick();
    VoiceProfile& currentProfile();

    VoiceSettingsComponent& panel;
    VoicePanelHost& host;
    std::unique_ptr<tq::ScaledFileChooser> saveChooser;
    std::unique_ptr<juce::Component> deleteQuestionSlot;
    void deleteChosenProfile (const juce::String& name);
    void refreshDeleteButton();
    int lastTab = -1;
    std::array<int, numCalibrationCards> writtenStep {};
    int writtenHold = -1;
};

} // namespace tq
