#pragma once

// The Join Settings panel: the slide length of the roll's Join, fixed at one of eight stops or a
// random range between two of them with its seed, and Smart or Plain voices. "Join" runs the join
// and keeps the panel open; "Done" closes it. A stop click writes the roll's length at once; the
// other values reach the roll through onJoin and onDone.

#include "ui/RollTypes.h"
#include "ui/RollNoteDialogs.h"
#include "tools/dialogs/GeneratorWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tq
{

struct JoinTransitionStop
{
    double beats;
    const char* label;
};

inline constexpr std::array<JoinTransitionStop, 8> JoinTransitionStops { {
    { 0.01, "Inst" }, { 0.0625, "1/16" }, { 0.125, "1/8" }, { 0.25, "1/4" },
    { 0.5, "1/2" }, { 1.0, "1" }, { 2.0, "2" }, { 4.0, "4" },
} };

// "?" outside 0..7.
juce::String joinStopLabel (int index);
// The stop whose length lies nearest the beats (the lower one on a tie).
int nearestJoinStop (double beats);

class JoinSettingsDialog : public RollJoinSettingsPanel,
                           public FloatingNoteDialog
{
public:
    JoinSettingsDialog();

    // ---- RollJoinSettingsPanel ----
    void setup (const JoinPanelStart& start) override;
    bool isRandomize() const override { return randomize; }
    double getRandomMinBeats() const override { return randomMin; }
    double getRandomMaxBeats() const override { return randomMax; }
    bool isSmartMode() const override { return smart; }
    int getSeed() const override { return seed; }

    void setRandomize (bool on);
    void chooseMin (int index);
    void chooseMax (int index);

    // The transition row's readout and the shortcut hint as painted.
    juce::String readoutText() const;
    juce::String shortcutHintText() const;
    // The stop cell that shows the roll's length (-1: none).
    int selectedStop() const;
    // Stop cell i of the fixed grid, and segment i of the Min or Max row (random mode).
    juce::Rectangle<int> stopCell (int index) const;
    juce::Rectangle<float> rangeSegment (bool maxRow, int index) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    double* transitionBeats = nullptr;
    bool hasSelection = false;
    bool randomize = false;
    int minIndex = 0, maxIndex = 5;
    double randomMin = 0.01, randomMax = 1.0;
    int seed = 0;
    bool smart = true;
    GlowButton joinButton, doneButton;

    // Layout written by resized.
    int gridY = 0, randomizeY = 0, voicesY = 0, minY = 0, maxY = 0, footnoteY = 0, buttonsY = 0;
    juce::Rectangle<int> onRect, offRect, seedRect, smartRect, plainRect;

private:
    juce::ComponentDragger dragger;
    bool dragging = false;

    void paintSegments (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells,
                        const std::vector<juce::String>& labels, int active, juce::Colour colour,
                        const std::vector<float>& labelSizes, bool plainLabels, int dimFrom, int dimTo) const;
};

std::unique_ptr<RollJoinSettingsPanel> makeJoinSettingsDialog();

} // namespace tq
