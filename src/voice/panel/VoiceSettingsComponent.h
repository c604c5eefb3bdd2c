#pragma once

// The "Voice / Input Settings" panel: source strip, the AUDIO / VOWEL / PITCH cards, the input
// meter, seven tab pages and the foot. One per open voice window; message thread only.

#include "app/FileChoosers.h"
#include "ui/DeferredCalls.h"
#include "app/VoiceStyle.h"
#include "voice/panel/VoicePanelHandlers.h"
#include "voice/panel/PercussiveTrigger.h"
#include "voice/panel/VoicePanelBehaviourState.h"
#include "voice/panel/VoiceLnF.h"
#include "voice/panel/VoicePanelDisplay.h"
#include "voice/panel/VoicePanelHooks.h"
#include "voice/panel/VoicePanelHost.h"
#include "voice/panel/VoicePanelLayoutState.h"
#include "voice/panel/VoicePanelWidgets.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace tq
{

struct RoutesPage;
class CalibrationPage;

// 480 x 850 layout units, each capped by the primary display's user area less 40 units.
juce::Point<int> initialVoicePanelSize (float scale, std::optional<juce::Rectangle<int>> userArea);

class TriggersPage;
struct BlockState;
// The tune gate of the Tune Bind choice: the bound MIDI key (held or toggled), or the middle
// mouse button, Ctrl or Alt as `mods` has them. A toggle flips on each press.
bool voiceTuneGate (VoicePanelState& state, const BlockState* block, juce::ModifierKeys mods);
// The singer's range from a file's frames: the 4th and 96th percentile of the clear pitches
// (clarity above 0.6, between notes 24 and 108) widened by 3; none below 30 pitches or a span of 5.
std::optional<std::pair<float, float>> voiceRangeFromFrames (const std::vector<PitchTracker::Frame>& frames);

class VoiceSettingsComponent : public juce::Component,
                               public juce::SettableTooltipClient,
                               public juce::FileDragAndDropTarget,
                               public juce::Timer,
                               public VoiceGainControls
{
public:
    enum Tab
    {
        tabCal = 0,
        tabInput,
        tabTrack,
        tabTune,
        tabRoutes,
        tabTrig,
        tabOut
    };

    explicit VoiceSettingsComponent (VoicePanelHost& host);
    ~VoiceSettingsComponent() override;

    void setVoiceTab (int index) override;
    int getCurrentTab() const noexcept { return currentTab; }

    // Width the layout gives a combo box: widest item + 28, at least minimumWidth.
    static int measureComboWidth (const juce::ComboBox& box, int minimumWidth);
    void setupKnob (juce::Slider& slider, double minimum, double maximum, double step, double value,
                    const juce::String& suffix, const juce::String& tip);
    void setupLabel (juce::Label& label, const juce::String& text);

    // Layout length in pixels: units x scale, halves away from zero.
    int sc (float units) const noexcept;
    float getUiScale() const noexcept { return uiScale; }
    const VoiceLnF& getVoiceLookAndFeel() const noexcept { return lookAndFeel; }

    void paint (juce::Graphics&) override;
    void resized() override;

    // The painted surfaces' mouse handling (VoicePanelMouse.cpp, VoicePanelPresses.cpp).
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paintOverChildren (juce::Graphics&) override;

    // A message shown over the panel's foot for kMessageMs (VoicePanelMessage.cpp): the voice
    // window stands where the roll shows its tips. Empty while none shows.
    static constexpr juce::uint32 kMessageMs = 6000;
    void showMessage (const juce::String& title, const juce::String& text);
    juce::String getShownMessageTitle() const;
    juce::Rectangle<int> getMessageBounds() const;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The 30 Hz tick (VoicePanelTick.cpp).
    void timerCallback() override;

    // A height request delivered: "fit" (growOnly false) applies a change of more than 2 pixels,
    // "grow" only a larger height.
    void applyHeightRequest (int height, bool growOnly);

    // VoiceGainControls (gains in dB).
    bool isAutoGainSwitchOn() const override { return input.autoGainToggle.getToggleState(); }
    void setEngineAutoGain (bool on) override;
    float getAppliedAutoGain() const override;
    void setManualGain (float gainDb) override;
    void setGainKnobEnabled (bool enabled) override { input.gainKnob.setEnabled (enabled); }
    void setGainKnobQuietly (float gainDb) override { input.gainKnob.setValue (gainDb, juce::dontSendNotification); }

    // What paint and layout show; the timer behaviour writes it, tests set it.
    VoicePanelDisplay display;
    VoicePanelLayoutState layoutState;

    // Steps the routes, calibration and trigger code install (empty: skipped).
    VoicePanelTickHooks tickHooks;
    VoicePanelPageHooks pageHooks;

    // Children, public so the pages' later behaviour and the tests reach them.
    std::vector<PercussiveTrigger> triggers;
    CalWidgets cal;
    TrigWidgets trig;

private:
    VoicePanelHost& host;
    float uiScale = 1.0f;

    // Looks first, so they outlive every child that uses them.
    VoiceLnF lookAndFeel;
    VoiceStyle::ModalBtnLF saveLook { juce::Colour (0xff4ade80), true };
    VoiceStyle::ModalBtnLF scanLook { juce::Colour (0xff94a3b8), false };
    VoiceStyle::ModalBtnLF resetLook { juce::Colour (0xffef4444), true };
    VoiceStyle::LinkLnF linkLook;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

public:
    std::array<juce::TextButton, numVoiceTabs> tabButtons;
    FrameWidgets frame;
    InputWidgets input;
    TrackWidgets track;
    TuneWidgets tune;
    RouteWidgets routes;
    OutWidgets out;
    std::array<juce::Label, 16> plainCaptionLabels;  // the knobs draw their own captions

    // Shared between pages; setVoiceTab resets them.
    int recordingCard = -1, recordingStep = -1;
    bool vowelPassOn = false;
    bool captureArmed = false;
    bool trackerStartedByPanel = false;
    int learnRoute = -1;
    int currentCalCard = -1;  // 0 VOLUME, 1 PITCH, 2 VOWELS
    int selectedRoute = -1;   // route kind whose detail the ROUTES page shows

    // ---- voice panel behaviour ----------------------------------------------------------------
    VoicePanelTickState tickState;
    VoicePanelMouseState mouseState;
    KeyDetectState keyDetect;
    LatencyTestState latency;
    FileViewState fileView;
    juce::Label latencyTestLabel;
    // When set, every tick step appends its name (tests read the order).
    juce::StringArray* tickLog = nullptr;
    float manualGainDb = 0.0f;  // the last gain set by hand

    // CAL page (the calibration pages read and write these); the VOWELS card's drawing stores
    // the ten hold circles.
    std::array<juce::Rectangle<int>, 10> vowelHoldAreas {};
    int selectedVowelHold = -1;
    juce::String calStatusText;
    bool vowelCaptureActive = false;
    int vowelSettleTicks = 0;
    // TRIG page: the selected pad, limited to the list by getSelectedTrigger (-1 without pads).
    int selectedTrigger = 0;
    int getSelectedTrigger() const noexcept;
    int redoTakeIndex = -1;
    bool captureTurnedInputOn = false;
    // TUNE page: DETECT is listening.
    bool keyListening = false;

    // Starts the input when nothing runs (standalone device, or the editor's voice switch).
    void ensureMonitoring();
    // The CALIBRATE button and the profile line from the guided calibration and the profile.
    void refreshCalibrationStatus();
    // The tracker's three mute flags from the monitor choices, the voice switch and key listening.
    void applyMonitorToggles();

    // Control actions.
    void applyCurvePreset();
    void applyScaleSelection();
    void setQuietLevelDb (float db);
    void setFullLevelDb (float db);
    static void setComponentsVisible (std::initializer_list<juce::Component*> list, bool visible);
    void refreshNoteEntryTooltip();

    // Key detection: DETECT pressed, the ranking, a candidate's name ("A minor"; empty when invalid).
    void toggleKeyListening();
    void detectKey();
    juce::String keyCandidateName (int index) const;

    // Latency test.
    void startLatencyTest();
    void stepLatencyTest();
    void finishLatencyTest (const juce::String& result, const juce::String& advice);

    // File source.
    void chooseAudioFile();
    void loadDroppedAudioFile (const juce::File& file);
    void setSourceIsFile (bool on);
    void refreshMonitorTooltip();
    void startFileAnalysis (int retry);
    std::unique_ptr<tq::ScaledFileChooser> audioFileChooser;

    // ROUTES and OUT behaviour, the preset row and the take row's actions.
    std::unique_ptr<RoutesPage> routesPage;
    // The TRIG page's behaviour.
    std::unique_ptr<TriggersPage> triggersPage;

    // Binds a pad to one of the kept point lists: an empty list takes the pad's points, a
    // stored one replaces them and is sent to the engine again.
    void attachCurvePad (CurvePad& pad, PadPointList& points) { pad.bindPoints (&points); }
    // The pad whose points are kept at index `padIndex` of VoicePanelState::padPoints.
    CurvePad& curvePadAt (int padIndex);

private:
    int currentTab = tabInput;

    void paintRoutesScrollFades (juce::Graphics&);
    void paintMessage (juce::Graphics&);
    OwnedDelayedCalls messageEnds;  // a paint once a message's time is up

    // Behaviour helpers (VoicePanelControls.cpp, VoicePanelTick.cpp, VoicePanelMouse.cpp,
    // VoicePanelPresses.cpp, VoicePanelFileSource.cpp, VoicePanelKeyDetect.cpp, VoicePanelLatency.cpp).
    void wireInputControls();
    void wirePitchControls();
    void finishControlsAtEnd();
    void onGateOnChanged();
    void onTuneBindChanged();
    void tickDelayReadout();
    void tickInputStatus();
    void tickTuneBind();
    void tickBusFlags();
    void tickMeter();
    void tickTunePresetCheck();
    void tickFileView();
    void tickKeyHistogram();
    void tickCalibration();
    void tickRepaint();
    void postBeepNoteOff();
    bool pressPageChecks (const juce::MouseEvent&, juce::Point<int> p, int stage);
    double fileFractionAt (float x) const;
    void seekFileToSample (std::int64_t sample);
    void setGateFromY (float y);
    void zoomWaveform (juce::Point<int> p, bool zoomIn);
    void showGuardMenu();
    void auditionTriggerTake (const juce::AudioBuffer<float>& audio);
    std::int64_t nowTicks() const;
    double nowMs() const;

    void buildControls();
    void buildFoot();
    // The curve pads, vowel maps and take row wired to the engine and the kept state
    // (VoicePanelWidgetBinding.cpp).
    void bindWidgets();
    void applyTabVisibility (int index);
    void updateRouteDetailVisibility();
    bool isTriggersActive() const { return trig.triggersActiveToggle.getToggleState(); }

    // Layout (VoicePanelLayout.cpp, VoicePanelPages.cpp).
    void layoutFrame (juce::Rectangle<int>& column);
    void layoutCards (juce::Rectangle<int>& column);
    void layoutBottomStrip (juce::Rectangle<int>& content);
    void layoutPage (juce::Rectangle<int> page);
    void layoutCalPage (juce::Rectangle<int> page);
    void layoutInputPage (juce::Rectangle<int> page);
    void layoutTrackPage (juce::Rectangle<int> page);
    void layoutTunePage (juce::Rectangle<int> page);
    void layoutRoutesPage (juce::Rectangle<int> page);
    void layoutTrigPage (juce::Rectangle<int> page);
    void layoutOutPage (juce::Rectangle<int> page);
    void fitHeightToPage();
    void emptyBoundsOutsidePages();

    juce::Rectangle<int> cardInner (juce::Rectangle<int> card) const;
    juce::Rectangle<int> addSection (juce::Rectangle<int>& area, int height, const juce::String& title);
    void addKnobGroup (juce::Rectangle<int>& area, const juce::String& title, juce::Component* a, juce::Component* b,
                       juce::Component* c, juce::Component* linkToggle, juce::Component* underToggle, int G, int K,
                       int C, int g);
    void addKnobRow (juce::Rectangle<int>& titleRow, juce::Rectangle<int>& knobRow, const juce::String& title,
                     std::initializer_list<juce::Component*> knobs);
    void addLabelledSlider (juce::Rectangle<int>& area, juce::Label& label, juce::Slider& slider);
    int buttonWidth (const juce::TextButton& button, float minimumUnits) const;
    // The label (if any) at the row's left, then the box at its measured width, 2 u shorter at top and bottom.
    void placeLabelledCombo (juce::Rectangle<int>& row, juce::Label* label, float labelUnits, juce::ComboBox& box,
                             float minimumUnits);

    // Paint (VoicePanelPaint.cpp).
    void paintSourceStrip (juce::Graphics&);
    void paintCards (juce::Graphics&);
    void drawCardHeader (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title,
                         const juce::String& valueText, bool selected, bool valueLit);
    void paintSplitterGrips (juce::Graphics&, bool cardSplitters);
    void paintOutputBoxes (juce::Graphics&);
    void paintStatusLine (juce::Graphics&);
    void paintSeparators (juce::Graphics&);

    // Level displays (VoicePanelMeter.cpp).
    void paintInputMeter (juce::Graphics&);
    void paintLevelBar (juce::Graphics&);
    void paintInputScope (juce::Graphics&, juce::Rectangle<float> area);
    void paintFileStrip (juce::Graphics&);
    float fileFractionToX (double fraction) const;
    std::vector<float> scopeScratch;

    // Spectrum, pitch lane and dial (VoicePanelPitchViews.cpp).
    void paintSpectrum (juce::Graphics&, juce::Rectangle<float> area);
    void paintPitchLane (juce::Graphics&, juce::Rectangle<float> area, float spanSemitones, float& centre,
                         bool showNoteLabels, bool showCorrectedTrace, bool blankUnvoiced);
    void paintPitchDial (juce::Graphics&, juce::Rectangle<float> area);

    // Tab drawings (VoicePanelTabDrawings.cpp).
    void paintTabLabels (juce::Graphics&);
    void paintCalibrationHolds (juce::Graphics&);
    void paintCalibrationCard (juce::Graphics&);
    void paintTuneTab (juce::Graphics&);
    void paintRouteRows (juce::Graphics&);
    bool isCalibrationRunning() const;

public:
    juce::Rectangle<float> spectrumArea;
    std::array<float, 40> spectrumBandsDb {};
    int hoveredBand = -1;
    juce::Rectangle<int> lowCutHandleArea, highCutHandleArea;
    float cardLaneCentre = -1.0f, laneCentre = -1.0f, dialAngle = -1.0f;

private:
    juce::dsp::FFT spectrumFft { 10 };
    std::vector<float> spectrumScratch = std::vector<float> (2048, 0.0f);
    std::vector<float> laneScratch = std::vector<float> (1024, 0.0f);
    std::array<std::uint8_t, 512> laneNotes {};

public:
    // The CAL tab's behaviour (last, so it goes first while the children still exist).
    std::unique_ptr<CalibrationPage> calibrationPage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSettingsComponent)
};

} // namespace tq
