#pragma once

// The "Export Audio" options panel: chips for format, depth, rate and range (the MIDI export's
// "All", "Loop", "Selection" and "Song"), the tail slider with its value box, two check rows
// and a summary line of length and estimated size. It edits the options in place. Fixed pixel
// layout (430 x 266); fonts follow the UI scale.

#include "editor/export/AudioExportState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace tq
{

struct ExportOptionChip
{
    juce::Rectangle<float> bounds;
    int group = 0;  // 0 Format, 1 Depth, 2 Rate, 3 Range
    int index = 0;
    bool selected = false;
    bool enabled = true;
    juce::String label;
    juce::String help;
};

// The summary line: end beat, length m:ss, the estimated size and which notes ("Song", a
// pattern; empty: nothing said).
juce::String makeExportSummary (const AudioExportOptions& options, double startBeat, double endBeat, double bpm,
                                const juce::String& source = {});

class ExportSettingsComp : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Queries
    {
        std::function<std::pair<double, double> (int range)> renderRange;
        std::function<double()> tempo;
        std::function<juce::String (int range)> renderSource;
    };

    // The availabilities are the caller's: a range that is not available and chosen becomes
    // "All".
    ExportSettingsComp (AudioExportOptions& options, Queries queries, bool loopAvailable, bool selectionAvailable,
                        bool songAvailable = false);
    ~ExportSettingsComp() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override { return hoverText; }

    void updateSummary();
    // The slider's hit area: the track grown by 8 px above and below.
    juce::Rectangle<float> getTailHitArea() const { return tailTrack.expanded (0.0f, 8.0f); }

    AudioExportOptions& options;
    Queries queries;
    std::vector<ExportOptionChip> chips;
    juce::Rectangle<float> tailTrack, tailValueBox, normalizeRow, includeEffectsRow, summaryArea;
    juce::String summaryText, hoverText;
    int hoveredChip = -1;
    int hoveredItem = 0;  // 1 normalize row, 2 effects row, 3 tail
    bool draggingTail = false;
    bool loopAvailable = true;
    bool selectionAvailable = false;
    bool songAvailable = false;

private:
    bool rangeAvailable (int range) const;
    int chipAt (juce::Point<float> p) const;
    void setTailFromX (float x);
    void applyChip (const ExportOptionChip& chip);
    void drawChip (juce::Graphics& g, const ExportOptionChip& chip, bool first, bool last, bool hovered) const;
    void drawCheckRow (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& text, bool on, bool hovered) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportSettingsComp)
};

} // namespace tq
