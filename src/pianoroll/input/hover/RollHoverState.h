#pragma once

// What the hover, wheel and double-click handlers keep between events, and the rectangles of
// the panels and modals they hit-test that the drawing of those panels records (an empty
// rectangle is never hit, so a panel that is not drawn yet is never claimed).

#include "model/NoteData.h"
#include "pianoroll/seams/RollBrushColour.h"
#include "pianoroll/seams/RollStampChords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <climits>
#include <memory>
#include <vector>

namespace tq
{

// True when a rectangle that is not empty holds the point (edges inclusive on the low side).
inline bool hoverHits (const juce::Rectangle<float>& r, juce::Point<float> p)
{
    return ! r.isEmpty() && r.contains (p);
}

// The index of the first rectangle holding the point, -1 none.
inline int hoverFirstHit (const std::vector<juce::Rectangle<float>>& rects, juce::Point<float> p)
{
    for (size_t i = 0; i < rects.size(); ++i)
        if (hoverHits (rects[i], p))
            return static_cast<int> (i);
    return -1;
}

// The rectangles of regions whose drawing lives in other features.
struct RollHoverRegions
{
    // record chip and the rec-arm panel's rows
    juce::Rectangle<float> recordChip;
    std::vector<juce::Rectangle<float>> recArmRows;
    // MPE record and Set Pitch modals
    juce::Rectangle<float> mpeRecordBox;
    std::vector<juce::Rectangle<float>> mpeRecordButtons, setPitchControls;
    // scan confirm modal: its controls and the waveform box (the section lives in scanWaveform)
    std::vector<juce::Rectangle<float>> scanConfirmButtons;
    juce::Rectangle<float> scanRangeStrip;
    // Tuning Snap, Design, Playback settings, Preferences, Camera, Link swap
    juce::Rectangle<float> tuningSnapBox, tuningList, playbackSettingsBox;
    bool tuningListShown = false;
    std::vector<juce::Rectangle<float>> tuningSnapControls, designControls, playbackControls;
    std::vector<juce::Rectangle<float>> preferencesControls, preferencesSliders, cameraControls, linkSwapButtons;
    bool designEyedropperArmed = false;
    int heldPreferencesSlider = -1;
    juce::Rectangle<float> colourPickerBox, colourPickerSquare, colourPickerHue, colourPickerTitle;
    bool colourPickerMoving = false, colourPickerPickingPitch = false;
    // help overlay
    juce::Rectangle<float> helpOverlay;
    std::array<juce::Rectangle<float>, 2> helpHeaderButtons;
    std::vector<juce::Rectangle<float>> helpControls;
    // the transport's start bar and loop count fields (three parts each)
    std::array<juce::Rectangle<float>, 3> startBarParts, loopCountParts;
    // ruler and canvas buttons
    juce::Rectangle<float> timeSelectionBadge, warpButton, playbackArea;
    juce::Rectangle<float> customizeShortcuts, bottomLeftButton, disabledBanner;
    std::vector<juce::Rectangle<float>> cornerButtons;
    // states panel
    juce::Rectangle<float> statesDawRow;
    std::vector<juce::Rectangle<float>> statesTimingButtons, statesChips;
    // Link panel: header button, each instance's button and box, this instance's name box
    juce::Rectangle<float> linkHeaderButton, linkNameBox;
    std::vector<juce::Rectangle<float>> linkInstanceButtons, linkInstanceBoxes;
    // scan panel: the scrolling viewport, the layer list, one rectangle per tip row
    bool scanSettingsHidden = false;
    juce::Rectangle<float> scanViewport, scanLayerList;
    std::array<juce::Rectangle<float>, 36> scanTipRects;
    std::vector<juce::Rectangle<float>> scanOtherControls;
    bool scanLevelFromLayer = true;  // the level reference is the layer's loudest level
    bool scanClassicEngine = false;  // the extraction page's button runs the classic extractor
    int scanLayerCount = 0;
    float scanPanelMaxScroll = 0.0f;
    // LFO segment buttons of the active segment and the selection's LFO and Chop buttons
    std::array<juce::Rectangle<float>, 2> lfoSpeedLocks, lfoBounds;
    juce::Rectangle<float> lfoPhaseButton, lfoShapeButton, selectionLfoButton, selectionChopButton;
    std::vector<juce::Rectangle<float>> lfoAddBadges;
    // Stamp panel (chord palette or stamp library), save-stamp dialog, brush and perform panels
    bool stampLibraryShown = false;
    juce::Rectangle<float> stampPreviewToggle, stampSearchField, stampSlider, chordBuildButton;
    std::vector<juce::Rectangle<float>> stampControls;
    juce::Rectangle<float> saveStampNameField;
    std::vector<juce::Rectangle<float>> saveStampButtons, brushControls, performButtons;
    // Link rename's owner stores this instance's Link name
    juce::String linkInstanceName;
};

// Scroll offsets of panels and modals the wheel moves (the drawing clamps and reads them).
struct RollHoverScrolls
{
    int scanLayerListFirst = 0;
    float scanPanelScroll = 0.0f;
    float colourPickerScroll = 0.0f, colourPickerMaxScroll = 0.0f;
    float designModalScroll = 0.0f;
    float preferencesScroll = 0.0f, preferencesMaxScroll = 0.0f;
    float modalScroll = 0.0f, tuningListScroll = 0.0f;
    float patternListScroll = 0.0f;  // the Patterns tab's card list
};

// The Stamp tool's wheel and the preview chord that follows the mouse (the choice itself is
// PianoRollEditor::chordSelection).
struct RollStampChordState
{
    float wheelTotal = 0.0f;
    int auditionRow = -1;
    std::vector<int> auditionNotes, auditionChannels;
    std::pair<int, int> auditionBass { -1, -1 };  // (note, channel)
};

struct RollHoverState
{
    juce::uint32 cursorPinnedUntil = 0;  // 0: not pinned
    juce::Point<int> cursorPinPos;
    int hoveredLfoAddBadge = -1;
    int hoveredLfoCurveNote = -1;
    int hoveredSelectionAction = -1;  // 0 the LFO button, 1 the Chop button
    bool exportDragHandleHover = false;
    int hoveredHelpButton = 0;  // 0 none, 1 and 2 the header buttons
    int hoveredPointLabelNote = -1;
    bool brushPanelHover = false;
    juce::Point<float> stampGhostPos;
    int performHoverRow = INT_MIN;
    juce::Point<int> performHoverPos { INT_MIN, INT_MIN };
    bool resizeEdgesTouch = false, resizeAtEnd = false;
    bool wheelZooming = false;
    // The part of a pixel the wheel's row scrolls have asked for and not moved yet.
    float wheelScrollRemainderPx = 0.0f;
    juce::uint32 lastPointAddTime = 0;
    bool pressSelectedNewNote = false;  // set by the press: it landed on an unselected note
    juce::MouseCursor lastCursor;      // what the chain set last (tests read it)
    // The tip the move cleared on leaving its anchor: a control with the same texts takes
    // its show time over, so moving between two such controls keeps the tip's delay.
    juce::String clearedTipTexts;
    double clearedTipShowAt = 0.0;
    RollHoverRegions regions;
    RollHoverScrolls scrolls;
    RollStampChordState stamp;
    std::unique_ptr<juce::TextEditor> linkRenameEditor;
};

} // namespace tq
