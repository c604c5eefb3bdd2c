/*
 * Holds the panel's controls as data without behaviour: the captions are set here, while items,
 * ranges and handlers come from the panel. VoiceSettingsComponent::buildControls adds nearly all
 * of them to the panel hidden and disabled, and applyTabVisibility then shows them by tab. The
 * grouping is a guide and not a rule, since a few controls appear on another page than their group
 * suggests. Arrays that belong together share one index, so their sizes and order have to change
 * together.
 */
#pragma once

// The voice panel's child widgets, grouped by the page that shows them. Each group is a plain
// struct of members the panel owns; construction order is declaration order.

#include "app/VoiceKnob.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/CurvePad.h"
#include "voice/panel/GlyphButton.h"
#include "voice/panel/TakeDragRow.h"
#include "voice/panel/VowelMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq
{

// Also the size of the panel's tabNames, whose order gives the tab indices.
constexpr int numVoiceTabs = 7;
// Sizes the route arrays below. routeSmoothKnobs spells out eleven entries, so a change to
// kNumVoiceRoutes needs that list changed as well.
constexpr int numRouteKinds = kNumVoiceRoutes;
constexpr int numCalSteps = 6;


// "LOUD" .. "PUNCH"; below 0 reads "LOUD", above 10 "PUNCH".
juce::String routeKindName (int kind);

// Four of these buttons and the profile delete button borrow a look from the panel, whose
// destructor takes it back. calStepButtons, calRedoButtons and calProfileLabel are not in
// applyTabVisibility's lists, so a tab change neither shows nor hides them there.
struct CalWidgets
{
    juce::TextButton resetButton { "RESET" };  // calResetButton
    // Shown on TRIG while triggers are active, although it sits in this group.
    juce::TextButton triggerClearButton { "CLEAR" };
    // Entry i pairs with calRedoButtons[i]; buildControls captions them RECORD and REDO.
    std::array<juce::TextButton, numCalSteps> calStepButtons;
    std::array<juce::TextButton, numCalSteps> calRedoButtons;
    // Shown on CAL only while currentCalCard is 2.
    juce::TextButton resetVowelsButton { "RESET ALL" };
    juce::TextButton guidedSetupButton { "START GUIDED SETUP" };
    juce::ComboBox calProfileBox;
    juce::TextButton profileSaveAsButton { "SAVE AS" }, profileScanButton { "SCAN" };
    juce::TextButton calibrateVoiceButton { "CALIBRATE VOICE" };
    juce::Label calProfileLabel;
    juce::TextEditor calProfileNameEditor;  // the name SAVE AS proposes
    juce::TextButton calProfileDeleteButton { "DEL" };  // deletes the chosen library profile
};

// triggersActiveToggle and identitySpeedBox show whenever TRIG is open. The rest also need
// isTriggersActive(), so the page shrinks to those two while triggers are off.
struct TrigWidgets
{
    juce::ToggleButton triggersActiveToggle { "Triggers active" };
    juce::ComboBox identitySpeedBox;
    juce::TextButton deleteTriggerButton { "DELETE" };
    juce::TextEditor triggerNameEditor;
    juce::Label trigInputHeaderLabel { {}, "INPUT - how it hears" };
    // Has no caption; buildControls marks it with the "vsGlyph" property instead.
    juce::TextButton captureButton;
    // The panel's destructor removes itself as a mouse listener from this knob and from
    // saveKitButton.
    VoiceKnob guardKnob { "GUARD" };
    juce::ComboBox triggerKindBox;
    juce::Label trigOutputHeaderLabel { {}, "OUTPUT - what it plays" };
    // Item ids are the MIDI note numbers themselves, 24 to 84.
    juce::ComboBox triggerNoteBox;
    juce::TextButton triggerSampleButton { "SMP" };
    juce::ToggleButton velocityFromHitToggle { "Velocity from hit" };
    juce::ToggleButton cutSelfToggle { "Cut self" };
    juce::TextButton saveKitButton { "SAVE KIT" }, loadKitButton { "LOAD KIT" };
    juce::Label kitNameLabel;
    juce::TextButton addTriggerButton { "+ TRIGGER" };
};

struct InputWidgets
{
    // This label and fixGainButton are not in applyTabVisibility's lists. setVoiceTab hides them
    // and empties their bounds when another tab opens, so showing them is up to the INPUT page's
    // own updates.
    juce::Label inputStatusLabel;
    juce::TextButton fixGainButton { "FIX" };
    juce::ToggleButton autoGainToggle { "Auto-Gain (normalize your loudest to -1 dB)" };
    CurvePad inputCurvePad;  // the input dynamics curve, with axes and the gate handles
    juce::ComboBox inputCurvePresetBox;
    VoiceKnob gainKnob { "GAIN" }, lowCutKnob { "LOW CUT" }, highCutKnob { "HIGH CUT" };
    // bindWidgets gives both gate knobs the range -60 to 0 dB, because the handles on
    // inputCurvePad set them on that scale.
    VoiceKnob gateOnKnob { "NOTE ON" }, gateOffKnob { "NOTE OFF" }, averagingKnob { "AVERAGING" };
    juce::ToggleButton linkGateOffToggle;
    VoiceKnob quietKnob { "QUIET" }, fullKnob { "FULL" };
    juce::ToggleButton anchorQuietToGateToggle;
};

// The simplest group: applyTabVisibility shows all of it on TRACK and hides all of it elsewhere.
struct TrackWidgets
{
    juce::Label noteEntryLabel { {}, "Note Entry" };
    juce::ComboBox noteEntryBox;
    juce::Label styleLabel { {}, "Style" };
    juce::ComboBox styleBox;
    VoiceKnob clarityKnob { "CLARITY" }, breathKnob { "BREATH" };
    VoiceKnob velWindowKnob { "VEL WIN" }, splitKnob { "SPLIT" }, releaseKnob { "RELEASE" };
    juce::ToggleButton holdThroughConsonantsToggle { "Hold notes through consonants" };
    juce::ToggleButton voicelessStartsNotesToggle { "Voiceless sounds start notes" };
};

struct TuneWidgets
{
    juce::Label tunePresetLabel { {}, "Preset" };
    // Item order matches correctionPresets(), with ids starting at 1.
    juce::ComboBox tunePresetBox;
    juce::Label keyLabel { {}, "Key" };
    // Root ids run from 1 for C to 12 for B, with "Roll" apart at 100. Scale ids 1 to 8 are the
    // ones scaleMaskForId takes.
    juce::ComboBox keyRootBox, keyScaleBox;
    juce::TextButton detectKeyButton { "DETECT" };
    juce::Label tuneBindLabel { {}, "Tune Bind" };
    juce::ComboBox tuneBindBox;
    juce::TextButton tuneBindLearnButton { "Learn" };
    juce::ToggleButton keepNotesInKeyToggle { "Keep notes in key" };
    VoiceKnob pitchSmoothKnob { "SMOOTH" }, autoTuneKnob { "AUTO-TUNE" }, retuneKnob { "RETUNE" };
    VoiceKnob flexKnob { "FLEX" }, humanizeKnob { "HUMANIZE" };
    VoiceKnob rangeLowKnob { "LOW" }, rangeHighKnob { "HIGH" };
};

// Per route (index = VoiceRouteIndex) or per displayed row, as noted.
struct RouteWidgets
{
    // Arrays marked by kind are indexed with the route constants such as kRouteLoud; those marked
    // by row follow the displayed order. The two indices differ once the routes are reordered, so
    // one must not be used for the other.
    std::array<juce::ToggleButton, numRouteKinds> routeToggles;      // by kind
    std::array<juce::ComboBox, numRouteKinds> routeCcBoxes;          // by kind
    std::array<juce::ComboBox, numRouteKinds> routeSourceBoxes;      // by row
    std::array<juce::TextButton, numRouteKinds> routeLearnButtons;   // by row
    std::array<juce::ComboBox, numRouteKinds> routePrintDetailBoxes; // by row
    // curvePadAt picks from here with routeOfCurvePad; a negative route means the input curve pad
    // instead.
    std::array<CurvePad, numRouteKinds> routeCurvePads;              // by kind
    // The last entry is captioned DECAY because kind 10 is PUNCH, and buildControls gives the
    // matching label the same word.
    std::array<VoiceKnob, numRouteKinds> routeSmoothKnobs { VoiceKnob ("SMOOTH"), VoiceKnob ("SMOOTH"), VoiceKnob ("SMOOTH"),
                                                            VoiceKnob ("SMOOTH"), VoiceKnob ("SMOOTH"), VoiceKnob ("SMOOTH"),
                                                            VoiceKnob ("SMOOTH"), VoiceKnob ("SMOOTH"), VoiceKnob ("SMOOTH"),
                                                            VoiceKnob ("SMOOTH"), VoiceKnob ("DECAY") };
    std::array<juce::Label, numRouteKinds> routeSmoothLabels;        // "Smooth" / "Decay", never shown
    VowelMap vowelMapRoutes;  // the routes' vowel map, not shown on the page
    VoiceKnob dynamicsKnob { "DYNAMICS" }, vowelSnapKnob { "VOWEL" }, vowelLockKnob { "LOCK" };
    juce::Label vowelSnapLabel { {}, "Vowel" }, vowelLockLabel { {}, "Lock" };
    juce::ToggleButton noiseInvertToggle { "Invert CC" };
    juce::TextButton addRouteButton { "+ ADD ROUTE" };
    juce::ComboBox printRateBox;
    juce::Slider routeSendSlider;
    juce::Label routeSendLabel { {}, "Send" };
};

struct OutWidgets
{
    juce::ToggleButton fourteenBitCcToggle { "14-bit CCs (MSB+LSB pairs)" };
    juce::Label octaveLabel { {}, "Octave" }, semitonesLabel { {}, "Semitones" };
    juce::Slider octaveSlider, semitoneSlider;
    juce::Label monitorLabel { {}, "Monitor" }, recordLabel { {}, "Record" };
    // Index i means the same kind of event here and in recordToggles.
    std::array<juce::ToggleButton, 3> monitorToggles { juce::ToggleButton ("Notes"), juce::ToggleButton ("Expression"),
                                                       juce::ToggleButton ("Trigger hits") };
    std::array<juce::ToggleButton, 3> recordToggles { juce::ToggleButton ("Notes"), juce::ToggleButton ("Expression"),
                                                      juce::ToggleButton ("Trigger hits") };
    juce::ToggleButton liveTraceToggle { "Live trace" }, polishPrintedToggle { "Polish printed notes" };
    juce::ToggleButton spectrogramOverlayToggle { "Record spectrogram overlay" };
    juce::Label printDetailLabel { {}, "Print detail" };
    juce::ComboBox printDetailBox;
    juce::Label outNotesLabel { {}, "Notes" }, switchAtLabel { {}, "Switch at" }, timingLabel { {}, "Timing" };
    juce::Label velocityLabel { {}, "Velocity" };
    juce::ComboBox pitchOutputBox;
    juce::Slider switchAtSlider;
    juce::ToggleButton legatoSwitchesToggle { "Legato switches (mono porta)" };
    juce::ComboBox switchTimingBox, velocitySourceBox;
    // setVoiceTab hides this on each tab change, OUT included.
    juce::ToggleButton standardMidiNotesToggle { "Standard MIDI notes (no bends)" };
};

// The header, source strip, card view buttons and foot of the panel.
struct FrameWidgets
{
    juce::ComboBox panelPresetBox;
    juce::TextButton panelPresetSaveButton { "SAVE" };
    juce::TextButton sourceMicButton { "MIC" }, sourceFileButton { "FILE" };
    juce::TextButton inputDeviceButton;
    // Shown with the INPUT page although it is grouped here; an item's id is its bus index plus 1.
    juce::ComboBox voiceBusBox;
    GlyphButton filePlayButton, fileMonitorButton;
    juce::Label fileNameLabel;
    juce::TextButton audioWaveButton { "WAVE" }, audioFreqButton { "FREQ" };
    juce::TextButton pitchRollButton { "ROLL" }, pitchWheelButton { "WHEEL" };
    // Enabled by bindWidgets and made visible in buildControls, so it stays on screen whichever
    // tab is open.
    VowelMap vowelMapCard;
    juce::ToggleButton livePreviewToggle { "Live preview WITHOUT recording" };
    juce::ToggleButton recordOnPlayToggle { "Record takes on Play" };
    juce::ToggleButton previewDuringPlaybackToggle { "Preview during playback" };
    juce::TextButton latencyTestButton { "Measure round-trip (beep)" };
    TakeDragRow takeRow;
    juce::TextButton takeTrashButton { "Trash" };
    juce::TextButton printToNotesButton { "PRINT to notes" };  // in the file row while a file is loaded
    juce::Label calStatusLabel;  // foot label, kept hidden
    juce::Label hintLabel;       // foot label on CAL, INPUT, TRACK and TRIG
};

} // namespace tq
