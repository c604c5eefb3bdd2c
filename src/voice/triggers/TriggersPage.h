#pragma once

// The TRIG page's behaviour: the trigger editor's controls, teaching from the engine's teach
// hits, the classifier bank, kits, pad samples, the hit readouts of the panel's tick and the
// tab's drawing. Installs itself into the panel's hooks. Message thread only.

#include "app/FileChoosers.h"
#include "voice/triggers/TriggerTeaching.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace tq
{

class VoiceSettingsComponent;
class VoicePanelHost;
struct TriggerPads;

class TriggersPage
{
public:
    TriggersPage (VoiceSettingsComponent& panel, VoicePanelHost& host);
    ~TriggersPage();

    // Bank, controls and capture.
    void rebuildTriggerBank();
    void refreshTriggerControls();
    void refreshCaptureButton();
    void refreshKitLabel();
    void setCaptureArmed (bool armed);
    void processTeachTake();

    // Pad list actions.
    void setTriggersActive (bool on);
    void addTrigger();
    void deleteTrigger();
    void clearTakes();
    void setKind (int kind);

    // Kits.
    void saveKitToFile();
    void saveKitAs();
    void finishSaveKitAs (const juce::File& chosen);
    void chooseKitToLoad();
    void loadKit (const juce::File& file);

    // Samples: decoded on a worker, handed to the processor on the message thread.
    void chooseTriggerSample();
    void assignTriggerSample (int pad, const juce::String& path);
    bool hasPendingSamples() const noexcept { return pendingJobs.load() > 0; }

    // Tick steps.
    void flashTick();
    void teachFlagsTick();
    void diagnosisTick();

    void paintTriggersTab (juce::Graphics& g);

    // A yes/no question (replacing a file); tests replace it.
    std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)> askYesNo;

    juce::File kitFile;
    TriggerTeacher teacher;
    std::int32_t lastTeachSequence = 0;
    int lastTriggerFireCount = 0;
    int firedPad = -1;
    int fireFlash = 0;
    float pulsePhase = 0.0f;
    std::int32_t lastDiagSeq = 0;
    juce::String triggerStatusText, triggerStatusDetail;
    std::array<juce::Rectangle<int>, PercussiveTrigger::kMaxTakes> takeSlotBounds;

private:
    VoiceSettingsComponent& panel;
    VoicePanelHost& host;
    std::unique_ptr<tq::ScaledFileChooser> fileChooser;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    juce::ThreadPool decoder { 1 };
    std::atomic<int> pendingJobs { 0 };
    std::array<juce::String, 8> pendingSample;
    bool teachArmedInEngine = false;

    PercussiveTrigger* selected();
    // The processor's pad slots: the host's, else its processor's; null without either.
    TriggerPads* padSlots();
    double takeAudioRate() const;
    void tip (const juce::String& title, const juce::String& text);
    void finishSample (int pad, const juce::String& path, std::shared_ptr<void> decoded);
    void clearSlot (int pad);
    bool writeKit (const juce::File& target);
    // Keeps the chooser and runs `done` with its result unless the page is gone.
    void launchChooser (std::unique_ptr<tq::ScaledFileChooser> chooser, int mode, std::function<void (const juce::File&)> done);
    void buildControls();
    void relayout();

    // Drawing (TriggersPaint.cpp).
    void paintOffMessage (juce::Graphics& g);
    void paintStatusLine (juce::Graphics& g);
    void paintPadTiles (juce::Graphics& g);
    void paintCards (juce::Graphics& g);
    void paintTakeStrip (juce::Graphics& g);
};

} // namespace tq
