#pragma once

// The rectangles and fit state the voice panel's layout stores: drawing paints into them and
// the mouse handling hit-tests them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace tq
{

struct VoicePanelCaption
{
    juce::Rectangle<int> area;
    juce::String text;
};

struct VoicePanelLayoutState
{
    using R = juce::Rectangle<int>;

    bool firstLayoutDone = false;
    int cardRowExtraHeight = 0;  // pixels
    bool cardRowHeightSetByUser = false;

    R audioCardArea, vowelCardArea, pitchCardArea;
    R audioViewArea, vowelViewArea, pitchViewArea, levelBarArea;
    std::array<R, 2> cardSplitterAreas;
    int cardRowWidth = 0;
    R rowSplitterArea, meterArea, tabPageArea, gateHandleArea;
    R sourceSwitchArea, monitorToggleArea, recordToggleArea, busRowRest, waveformArea;

    std::vector<VoicePanelCaption> captionItems;      // framed sections and small captions
    std::vector<VoicePanelCaption> iconCaptionItems;  // centred group titles

    int contentHeightNeeded = 0;
    int bottomStripHeight = 0;
    int fitTab = -1;
    int fitHeight = 0;
    int fitUserLimit = -1;

    // Pages.
    std::array<R, 3> calCardAreas, calCardHeaderAreas;
    std::array<R, 6> calStepRowAreas, calStepHitAreas, calStepValueAreas;
    R calVowelRowArea, calProfileRowArea;
    R guidedStatusArea, latencyAdviceArea, calibrationHoldsArea;
    R scopeArea;
    R detectedKeyArea;
    std::array<R, 3> detectedKeyChips;
    R pitchLaneArea;
    R routesListArea, routesEmptyNoteArea;
    int routesScroll = 0, routesMaxScroll = 0;
    std::array<R, 11> routeRowAreas, routeMeterAreas, routeFlipAreas, routeGripAreas;
    R trigPadGridArea, trigTeachRowArea, trigTakeStripArea, trigInputArea, trigOutputArea, triggersOffNoteArea;
    std::array<R, 8> trigPadAreas;
    std::array<R, 3> outputBoxAreas;

    // Labels placed by the controls that own them.
    R recordAllLabelArea, bodySizeFieldArea, bodySizeLabelArea;

    // Written by the meter's drawing, read by the gate handle drags.
    R gateOnHandleArea, gateOffHandleArea;
};

} // namespace tq
