#pragma once

// The recording modal, the record-arm panel and the camera modal: the rectangles each paint
// stores for the mouse handlers (empty while not drawn), what the editor's tick feeds them and
// the notes and pitch-bend arms.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace tq
{

struct RollMpeRecordLayout
{
    juce::Rectangle<float> card, closeRect, doneRect, midiSettingsRect;
    std::array<juce::Rectangle<float>, 4> bendRange, expression;  // expression: Pitch, Pressure, Slide, Pan
    std::array<juce::Rectangle<float>, 2> capture;
    std::array<juce::Rectangle<float>, 3> simplify;               // empty with High sample capture
    std::array<juce::Rectangle<float>, 2> sliderHits, sliderTracks;  // pitch, expression; empty unless shown
    juce::Rectangle<float> lfoRow, fineTuningRow, countInRow, rawRow, minusRect, plusRect, offsetBox;
    juce::StringArray texts;  // the status and caption texts the last paint drew, in order
};

// One clickable row or chip of the record-arm panel.
struct RollRecArmHit
{
    enum Kind
    {
        notes = 0,
        expression = 1,  // id 0 pitch bend, 1 pressure, 2 slide, 3 pan
        lane = 2,        // id: the lane id
        suggestion = 4   // id: the controller number (-1 pitch bend, -2 aftertouch)
    };
    juce::Rectangle<float> rect;
    int kind = notes;
    int id = 0;
    bool clickable = true;
};

// A row of the record-arm panel's list as the last paint built it.
struct RollRecArmRow
{
    juce::String label, subLabel;
    bool armed = false, indented = false, clickable = false, header = false;
    int kind = -1, id = 0;
};

struct RollCameraModalLayout
{
    juce::Rectangle<float> panel, closeButton, rightClickFollowRow, smoothnessHit, smoothnessTrack, shakeHit, shakeTrack;
};

class PianoRollEditor;
struct RollPointer;

// The three panels as one feature of the roll, installed by its constructor and found through
// `of`. The notes and pitch-bend arms live here beside the roll's expression arms.
class RollRecordingPanels
{
public:
    explicit RollRecordingPanels (PianoRollEditor& roll);
    ~RollRecordingPanels();

    // Fills the roll's paint slots and the Escape hook; the feature lives as long as they do.
    static void installInto (PianoRollEditor& roll);
    static RollRecordingPanels* of (const PianoRollEditor& roll);

    void closeMpeRecordModal();
    void drawMpeRecordModal (juce::Graphics& g);
    bool pressMpeRecordModal (const RollPointer& p);
    void drawRecArmPanel (juce::Graphics& g);
    // The panel's rows, then the chip (right button: the recording modal).
    bool pressRecArmPanel (const RollPointer& p);
    void drawCameraModal (juce::Graphics& g);
    bool pressCameraModal (const RollPointer& p);

    bool recordNotes = true, recordPitchBend = true;
    RollMpeRecordLayout mpe;
    float mpeRecordHeight = 0.0f;     // the card height the last paint measured (0: none yet)
    juce::StringArray enabledInputs;  // hardware MIDI inputs switched on (the editor's tick)
    juce::Rectangle<float> recArmCloseBounds;
    std::vector<RollRecArmHit> recArmHits;
    std::vector<RollRecArmRow> recArmRows;
    juce::StringArray recArmSuggestions;  // the chip names the last paint drew
    RollCameraModalLayout camera;
    juce::StringArray cameraTexts;        // the value texts the last camera paint drew
    bool lastRecordArmed = false;         // the processor's armed flag at the previous editor tick

private:
    PianoRollEditor& roll;
};

// The camera modal's value text: the integer part of v x 100 and "%", or "Off" at 0 when asked.
juce::String cameraValueText (float v, bool offAtZero);

} // namespace tq
