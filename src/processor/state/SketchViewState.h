#pragma once

// How a sketch was being worked on: scale and tuning grid, the roll's view, tools, generator
// settings, saved designs and gradients, per-note-number settings, the video and the tuning
// snap. Plain values that the message thread owns; the processor guards its copy with a
// small lock so that a host thread can save while the editor writes.

#include "model/NoteData.h"
#include "model/ScaleTable.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace tq
{

// Per-pitch-row settings of the Note Settings dialog: a row name and an automatic colour that
// notes placed on the row receive.
struct CustomNoteSetting
{
    juce::String name;
    bool hasColour = false;     // "Auto Color" on
    Argb colour = 0xFF22C55E;
};

// A saved note design of the colour picker.
struct SavedNoteDesign
{
    juce::String name = "Design";
    Argb colourA = 0xFF22C55E;
    Argb colourB = 0xFF16A34A;
    bool gradient = false;  // gradient from A to B
};

// A saved expression gradient.
struct SavedExprGradient
{
    juce::String name = "Gradient";
    std::vector<GradientStop> stops;
};

struct VideoMarker
{
    double time = 0.0;
    juce::String label;
};

struct SketchViewState
{
    // Scale and tuning grid
    bool gridTuningOn = false;
    int gridTuningEdo = 12;
    int gridTuningRoot = 0;
    bool scaleHighlight = false;
    int scaleRoot = 0;
    int scaleMode = 0;  // as stored; lookups clamp it to the scale table
    bool scaleFlats = false;
    bool scaleLock = false;
    bool scaleKeyChosen = false;
    bool scaleFold = false;
    bool scalePredictor = false;

    // Spelling of the scale above, derived on reading; never written.
    ScaleInfo scaleInfo;

    // View and drawing
    float viewScrollX = 0.0f;
    float viewScrollY = 55.0f;
    float viewZoomX = 2.0f;
    float viewZoomY = 5.12f;
    bool exprPanelOpen = false;
    double joinLen = 0.5;
    bool joinRand = false;
    double joinRMin = 0.01;
    double joinRMax = 1.0;
    float noteWidthFactor = 0.35f;
    float pitchPointSize = 10.0f;
    Argb playheadColor = 0xFFFBBF24;
    float playheadOpacity = 1.0f;
    float playheadThickness = 2.0f;
    bool spaceBarDAW = false;

    // Tools, grid and panels
    int uiTool = 0;
    bool uiTriplet = false;
    int uiGridFixed = -1;  // -1: none
    bool uiGridDotted = false;
    bool uiGridVis = true;
    float uiGridOp = 0.5f;
    bool uiClean = false;
    bool uiLinkPanel = false;
    bool uiReveal = false;
    int uiFollow = 0;
    double uiMarker = 0.0;
    int uiExprH = 150;
    int uiExprTab = 0;  // the expression panel's lane: 0 velocity, 1 pressure, 2 slide, 3 pan, 4 a controller lane
    int uiExprCc = -1;  // with tab 4: the controller lane's id
    int uiEDO = 12;  // 1..128
    int uiTab = 0;   // 0..1

    // Generators and note entry
    double uiRampD = 7.0;
    double uiRampT = 0.25;
    bool uiRampExt = false;
    bool uiRampEnd = false;
    double uiStrumAmt = 0.125;
    int uiStrumDir = 0;
    bool uiStrumKeep = true;
    double uiNoteLen = 1.0;
    int uiKbOctave = 3;

    // Colours and expression pitch range
    std::vector<SavedNoteDesign> savedDesigns;
    bool autoColor = true;
    bool exprPitchGlobal = false;
    double exprPitchMin = 0.0;
    double exprPitchMax = 127.0;
    bool exprPitchHz = false;
    std::vector<SavedExprGradient> savedExprGrads;

    // Note number 0..127 -> row settings
    std::map<int, CustomNoteSetting> customNoteSettings;

    // Attached video
    juce::String videoPath;
    double videoAnchorBeat = 0.0;
    double videoAnchorSec = 0.0;
    double videoFps = 0.0;
    double videoTimeOffset = 0.0;
    bool videoOnTop = true;
    std::vector<VideoMarker> videoMarkers;

    // Tuning snap
    bool tuneSnapOn = false;
    int tuneSnapIdx = 0;
    double tuneSnapHz = 440.0;
    int tuneRootSrc = -1;  // -1: the settings' value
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
