#pragma once

// The pitch tags over dragged points and the runner sprite: the tag texts, the merging of
// equal tags, and the runner's frames and animation rate.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

// The three texts of one point's tag.
struct PointLabel
{
    juce::String name, offset, detail;
};

// One tag: a point's, or the merged tag of points with equal texts.
struct LabelItem
{
    float x = 0.0f, y = 0.0f;
    juce::String name, offset, detail;
    juce::String key;  // name, two spaces, offset (and two spaces and detail when it has one)
    int count = 1;

    static LabelItem make (float x, float y, const PointLabel& label);
};

// Merges the items of one note in order: an item whose key equals an earlier group's joins
// it (mean x, highest y).
std::vector<LabelItem> mergeLabelItems (const std::vector<LabelItem>& items);

// The "+1.5st" offset of a point in semitones, one decimal.
juce::String formatSemitoneOffset (double semitones);

// The runner's animation: cycles per beat from the tempo, and the frame at a beat.
constexpr int kRunnerFrames = 36;
constexpr int kRunnerFrameSize = 64;
double runnerCyclesPerBeat (double tempoBpm);
int runnerFrameIndex (double tempoBpm, double playheadBeat);

// A runner frame recoloured: each visible pixel takes the tint scaled by its own brightness.
juce::Image tintRunnerFrame (const juce::Image& frame, juce::Colour tint);

struct RollScrubExclusions
{
    juce::Rectangle<float> stampPanel, brushPanel;
};

struct RollRunnerState
{
    bool loaded = false;  // decoding was tried
    std::vector<juce::Image> frames, tinted;
    juce::uint32 tint = 0;
};

} // namespace tq
