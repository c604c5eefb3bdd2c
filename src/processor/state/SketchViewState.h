#pragma once

// How a sketch was being worked on: scale and tuning grid, the roll's view, tools, generator
// settings, saved designs and gradients, per-note-number settings, the video and the tuning
// snap. Plain values that the message thread owns; the processor guards its copy with a
// small lock so that a host thread can save while the editor writes.

#include <juce_core/juce_core.h>

namespace tq
{

struct SketchViewState
{
};

// Writers, each for one run of the root's attributes (and children) in document order.
// "gridTuningOn" .. "spaceBarDAW"; "assignWidthSrc" comes from the settings store.
void writeScaleViewAttributes(const SketchViewState& v, int assignWidthSource, juce::XmlElement& root);
// "uiTool" .. "uiClean".
void writeToolGridAttributes(const SketchViewState& v, juce::XmlElement& root);
// "uiLinkPanel" .. "uiTab".
void writePanelAttributes(const SketchViewState& v, juce::XmlElement& root);
// "uiRampD" .. "uiKbOctave".
void writeGeneratorAttributes(const SketchViewState& v, juce::XmlElement& root);
// "SavedDesigns", "autoColor" .. "exprPitchHz", the video attributes with "videoMarkers",
// then "SavedExprGrads".
void writeLookVideoAndCollections(const SketchViewState& v, juce::XmlElement& root);
// "CustomNoteSettings".
void writeCustomNoteSettings(const SketchViewState& v, juce::XmlElement& root);
// "tuneSnapOn" .. "tuneRootSrc".
void writeTuneSnapAttributes(const SketchViewState& v, juce::XmlElement& root);

// Readers with the load defaults and clamps. The scale reader also derives the scale
// description the roll uses and returns the "assignWidthSrc" value read (0 when absent),
// which the caller hands to the settings store.
int readScaleViewAttributes(const juce::XmlElement& root, SketchViewState& v);
void readTuneSnapAttributes(const juce::XmlElement& root, SketchViewState& v);
// "SavedDesigns" .. "CustomNoteSettings" (designs, colours, pitch range, video, gradients,
// per-note settings).
void readLookVideoAndCollections(const juce::XmlElement& root, SketchViewState& v);
// "uiTool" .. "uiClean" and "uiLinkPanel" .. "uiTab".
void readToolAndPanelAttributes(const juce::XmlElement& root, SketchViewState& v);
// "uiRampD" .. "uiKbOctave".
void readGeneratorAttributes(const juce::XmlElement& root, SketchViewState& v);

}  // namespace tq
