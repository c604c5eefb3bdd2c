#pragma once

// Free helpers of the roll's features: child removal, solo separation, curve-point
// utilities, banner and guide drawing, channel colours, chop rhythms, the nested sequence
// edit, the design modal's colour sliders, the last LFO settings and chop presets.

#include "model/NoteData.h"
#include "model/NoteSequence.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace tq
{

// Moves the child out of the pointer, removes it from the parent and deletes it from a posted
// message, so that it outlives the current call (deleteComponentLater, DeferredCalls.h).
void removeAndDeleteChildLater (juce::Component& parent, std::unique_ptr<juce::Component>& child);

// Moves every soloed note from the list into the output, keeping both orders.
void separateSoloNotes (std::vector<const NoteData*>& notes, std::vector<const NoteData*>& soloed);

// Curve-point utilities shared by the point handlers.
void clampBezierHandles (CCPoint& point);
template <typename It>
It lowerBoundByTime (It first, It last, double t)
{
    return std::lower_bound (first, last, t, [] (const auto& p, double v) { return p.t < v; });
}
template <typename It>
void sortPointsByTime (It first, It last)
{
    std::stable_sort (first, last, [] (const auto& a, const auto& b) { return a.t < b.t; });
}
float brushDetailToTolerance (float detail);

// Text centred in a box of the given width and one font height, over a shadow 2·s right and
// down in black at 0.7 × alpha.
void drawBannerText (juce::Graphics& g, const juce::String& text, const juce::Font& font, float centreX, float width,
                     float top, float alpha, float s);
// An amber line dashed 5 on, 4 off.
void drawDashedGuide (juce::Graphics& g, juce::Line<float> line, float alpha, float thickness);
// An expression value 0..1 as a 7-bit MIDI value (halves away from zero, clamped to 0..127).
int expressionTo7Bit (double value);
// The outline colour of output channel 1..15: hue ((7·ch - 7) mod 15) / 15.
juce::Colour outputChannelColour (int channel);
// Segments of a curved channel outline for a note this many pixels wide (8..256).
int channelOutlineSegments (float widthPixels);

// The slices of a chop rhythm (period in beats, (onset, end) pairs within the period) laid
// over a note from `start`, `length` beats long, shortened by a gap in per cent; each slice
// lasts at least 0.01 beats. The chop dialog's tileRhythm passes its selected rhythm.
std::vector<std::pair<double, double>> tileChopRhythm (double period, const std::vector<std::pair<double, double>>& pairs,
                                                       double gapPercent, double start, double length);
double mapLevelCurve (double level, double floorDb, double knee, double gamma);

// The full-screen state of the component's top-level window; false when that is not a
// resizable window.
bool isTopLevelWindowFullScreen (const juce::Component& component);

// Nests the edits made meanwhile into one update of the sequence, so that they publish once.
class SequenceEditScope
{
public:
    SequenceEditScope() = default;
    explicit SequenceEditScope (NoteSequence& s) { take (s); }
    ~SequenceEditScope() { release(); }
    void take (NoteSequence& s);
    void release();

private:
    NoteSequence* seq = nullptr;
    bool active = false;
    JUCE_DECLARE_NON_COPYABLE (SequenceEditScope)
};

// value x 100 with one decimal below 0.1, else truncated, followed by "%".
juce::String formatPercent (float value);
// The slider position of a scale value 0.02..2.0.
float sliderPositionForScale (float value);
// A stroke never thinner than 1.5 pixels.
inline float minStrokeWidth (float width, float scale) { return std::max (width * scale, 1.5f); }

// One colour slider row of the design modal: the letter, the bar of 1-pixel columns, its
// outline and the value marker. Returns the y of the next row; `bar` receives the bar.
struct ColourSliderRow
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, scale = 1.0f;
};
float drawHueSliderRow (juce::Graphics& g, const ColourSliderRow& row, float value, juce::Colour current,
                        juce::Rectangle<float>* bar = nullptr);
float drawSaturationSliderRow (juce::Graphics& g, const ColourSliderRow& row, float value, juce::Colour current,
                               juce::Rectangle<float>* bar = nullptr);
float drawBrightnessSliderRow (juce::Graphics& g, const ColourSliderRow& row, float value, juce::Colour current,
                               juce::Rectangle<float>* bar = nullptr);

// The confirmed "Replace preset?" question: writes the preset text with CRLF line ends into
// `fileName` inside the chop preset folder. A name that is not a plain legal file name is
// refused. Returns the written file, or a missing file after a refusal or failed write (the
// caller then shows "Couldn't save preset").
juce::File writeChopPreset (const juce::File& presetFolder, const juce::String& fileName, const juce::String& text);
// The completion of the question: 0 writes nothing; otherwise writes and reports the result
// through `done` (the written file, or none) and warns on failure.
void onReplaceChopPresetResult (int result, const juce::File& presetFolder, const juce::String& fileName,
                                const juce::String& text, std::function<void (const juce::File&)> done);

} // namespace tq
