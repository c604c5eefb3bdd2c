#pragma once

// "MIDI Trigger Setup": the trigger cues (each binds a played note, or any note, to a stretch of
// the pattern that plays while the key is held), the three global switches, and the MOD MATRIX
// of modulation routes with their curve editor. The dialog edits its own copy of the cues and
// hands every edit back through onCuesChanged; routes and MONO / POLY are edited in place in
// the processor. Note and control learning cross through the processor's atomics, polled by a
// 66 ms timer. Message thread only.

#include "app/VoiceStyle.h"
#include "pianoroll/commands/RollMenus.h"
#include "pianoroll/input/press/RollRightPressState.h"
#include "pianoroll/playback/MidiTriggerHitAreas.h"
#include "processor/trigger/TriggerRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

namespace tq
{

class TonquillAudioProcessor;
class ModCurveEditor;

class MidiTriggerDialog : public juce::Component, public juce::TooltipClient, public juce::Timer
{
public:
    MidiTriggerDialog();
    ~MidiTriggerDialog() override;

    TriggerCueList cues;
    bool triggerEnabled = false;
    bool triggerLoopWhileHeld = true;
    bool triggerTieAtLoop = false;
    int learnCueIndex = -1;  // the row waiting for a played note
    int learnedRow = -1;     // the row that last completed a note learn ("Learned")
    int selectedRow = -1;    // the ruler shows and drags this cue's markers
    float listScroll = 0.0f;  // pixels
    TonquillAudioProcessor* processor = nullptr;
    double startBarBeat = 0.0;  // (loop start bar - 1) x bar length: the bar labels' offset
    double playbackEndBeat = 0.0;
    bool poppedOut = false;
    int restDragRoute = -1;
    float routeScroll = 0.0f;  // pixels
    int routeLearnRoute = -1;  // the route that receives the next learned control
    std::unique_ptr<ModCurveEditor> curveEditor;
    int curveEditorRoute = -1;  // the route the open curve editor edits
    bool dragging = false;
    MidiTriggerHitAreas hits;

    std::function<void()> onClose;
    std::function<void()> onPopOutToggle;
    std::function<void()> onCuesChanged;
    // The range a new cue can be fitted to; (-1, -1) none.
    std::function<std::pair<double, double>()> getSelectionRange;

    // Menus and prompts go through these when set (tests answer them); otherwise framework
    // popup menus at the mouse and alert windows.
    std::function<void (const RollMenuItems&, std::function<void (int)>)> menuPresenter;
    RollTextPromptPresenter promptPresenter;

    // Width int(492 x scale); height from the cue count and the MOD MATRIX section.
    void updateSize();
    // The MOD MATRIX section's height in units.
    float modMatrixHeight() const;
    bool isModMatrixOpen() const;
    TriggerModRouteList* routes() const;

    // "bar:beat" with the bar offset; the bar and beat lengths of the time signature.
    juce::String formatBarBeat (double beat) const;
    double getBarLengthBeats() const;
    double getBeatLengthBeats() const;

    // ---- editing (MidiTriggerDialogEdits.cpp) ----
    void handBack();
    void setLearnRow (int row);
    void addTrigger();
    void deleteTrigger (int row);
    void addRoute();
    void removeRoute (int route);
    void setRestPoint (int route, float x, bool snap);
    // Where a held loop's end lies for the LOOP BACK menu: the explicit end, or whole bars past
    // the start covering every note that ends after it.
    double loopBackEffectiveEnd (int row) const;
    double getRouteLiveInput (int route) const;
    void openRouteCurveEditor (int route);
    void closeCurveEditor();

    // ---- menus and prompts (MidiTriggerDialogMenus.cpp) ----
    RollMenuItems learnMenuItems (int row) const;
    RollMenuItems endMenuItems (int row) const;
    RollMenuItems loopBackMenuItems (int row) const;
    RollMenuItems syncMenuItems (int row) const;
    RollMenuItems routeSourceMenuItems (int route) const;
    RollMenuItems targetMenuItems (int route) const;
    void learnMenuResult (int row, int id);
    void endMenuResult (int row, int id);
    void loopBackMenuResult (int row, int id);
    void syncMenuResult (int row, int id);
    void routeSourceMenuResult (int route, int id);
    void targetMenuResult (int route, int id);
    void showLearnMenu (int row);
    void showEndMenu (int row);
    void showLoopBackMenu (int row);
    void showSyncMenu (int row);
    void showRouteSourceMenu (int route);
    void showTargetMenu (int route);
    void showRenamePrompt (int row);
    void showStartPrompt (int row);
    void showEndPrompt (int row);
    void showLoopBackPrompt (int row);

    // ---- framework overrides ----
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;

    static constexpr int kMaxCues = 16;
    static constexpr int kMaxRoutes = 16;

private:
    void showMenu (const RollMenuItems& items, std::function<void (MidiTriggerDialog&, int)> onResult);
    void showPrompt (const RollTextPrompt& prompt, std::function<void (MidiTriggerDialog&, const juce::String&)> onAccepted);
    bool pressCueRow (int row, const TriggerRowHits& h, juce::Point<float> p, bool right);
    bool pressRoute (int route, const TriggerRouteHits& h, juce::Point<float> p, bool shift);
    void completeNoteLearn();
    void completeRouteLearn();
    void updateCursor (juce::Point<float> p);

    void paintHeader (juce::Graphics& g, float s, juce::Point<float> mouse, bool over);
    void paintCueRows (juce::Graphics& g, float s, juce::Point<float> mouse, bool over);
    void paintCueRow (juce::Graphics& g, float s, int i, float top, bool hovered, const std::vector<int>& playing);
    void paintModMatrix (juce::Graphics& g, float s, juce::Point<float> mouse, bool over);
    void paintRoute (juce::Graphics& g, float s, int i, float top, juce::Point<float> mouse, bool over);

    VoiceStyle::TipLnF tipLook;
    juce::TooltipWindow tipWindow { this, 600 };
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer keepInParent;
    std::vector<TriggerCurvePoint> savedCurve;
    double savedOutMin = 0.0, savedOutMax = 0.0;
};

// The cue a dialog opened on an empty list starts with.
TriggerCue makeDefaultTriggerCue();

// The route row's source and target names.
juce::String getRouteSourceName (const TriggerModRoute& route);
juce::String getRouteTargetName (const TriggerModRoute& route);

} // namespace tq
