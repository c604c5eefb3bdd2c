#pragma once

// State of the roll's settings modals and the Quick Start panel: the rectangles each paint
// stores for the mouse handlers (empty while not drawn), the text fields they own while open,
// and the hooks the editor sets for what the roll cannot reach itself.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tq
{

// ---- MPE expression defaults ------------------------------------------------------------------

struct RollMpeDefaultsLayout
{
    juce::Rectangle<float> panel, autoRect, manualRect, closeRect;
    std::array<juce::Rectangle<float>, 3> sliderHits, tracks;  // pressure, slide, pan
};

// ---- Playback settings ------------------------------------------------------------------------

struct RollPlaybackSettingsState
{
    std::unique_ptr<juce::TextEditor> barField, loopField;  // "bar", "loop"; absent while closed
    juce::Rectangle<float> panel, closeRect, barBox, loopBox, auditionRow, cancelRect, applyRect;
};

// ---- Stretch MIDI to BPM ----------------------------------------------------------------------

struct RollStretchBpmState
{
    std::unique_ptr<juce::TextEditor> fromField, toField;  // "from", "to"; absent while closed
    // (recorded BPM, performed BPM, set tempo); installed by the editor at every opening
    std::function<void (double, double, bool)> stretch;
    juce::Rectangle<float> panel, closeRect, fromBox, toBox, cancelRect, stretchRect, stretchSetRect;
};

// ---- Preferences ------------------------------------------------------------------------------

// What a row of a preference page does when pressed.
enum class PrefControl
{
    uiScale,            // value: percent
    navBar, statusHints, fullscreen, softwareRenderer, clapNotes, usageData, privacyLink,
    rightClickPoints,   // value 0 / 1
    rightClickNotes,    // value 0 / 1
    speedSlider,        // value: kind 0..2
    holdErase, gamepad,
    shortcuts,          // value 0 view all, 1 edit keys
    autoExpand, freeTransform, lfoRail, viewBeforeBarOne,
    transposeFollow,    // value 0..2
    assignWidth,        // value 0..3
    hideGhosts, stopLine, startLine, noteStrike, chordReadout, deleteAnimation, headerWaveform,
    pitchLabels,        // value 1 cents, 0 semitones
    autosave,
    autosaveEvery,      // value minutes
    autosaveKeep,       // value count
    autosaveWhere,      // value 0 folder, 1 next to the sketch
    openAutosaveFolder
};

struct RollPrefHit
{
    juce::Rectangle<float> rect;
    PrefControl control;
    int value = 0;
};

inline constexpr std::array<int, 6> kPrefUiScales { 75, 100, 125, 150, 175, 200 };

struct RollPreferencesLayout
{
    juce::Rectangle<float> panel, content, close;
    std::array<juce::Rectangle<float>, 6> tabs;  // only the first five are ever filled
    std::vector<RollPrefHit> rows;               // the page on screen
    std::array<int, 6> scaleChoices = kPrefUiScales;
    juce::Rectangle<float> track, thumb;          // the scrollbar (track widened for hits)
    float maxScroll = 0.0f, grab = 0.0f;
    bool dragging = false;
    std::array<juce::Rectangle<float>, 3> speedTracks;  // trackpad, wheel, middle-drag zoom
    juce::StringArray pageTexts;                        // the texts the page drew, in order
};

// ---- what the editor sets ---------------------------------------------------------------------

struct RollSettingsHooks
{
    // Starts (true) or stops the game-controller manager; false when it could not start.
    std::function<bool (bool run)> setGamepadRunning;
    // The header scope's setting changed: show or hide it.
    std::function<void()> headerScopeChanged;
    // Opens a web page; opens a folder in the file manager.
    std::function<bool (const juce::String& url)> openWebPage;
    std::function<bool (const juce::File& folder)> openFolder;
};

// Everything above, as one member of the roll.
struct RollSettingsModals
{
    juce::Point<float> mouse { -1.0e6f, -1.0e6f };  // the last hovered point (hover looks)
    RollMpeDefaultsLayout mpe;
    RollPlaybackSettingsState playback;
    RollStretchBpmState stretch;
    RollPreferencesLayout prefs;
};

} // namespace tq
