#pragma once

// The note design picker drawn over the roll: brush mode ("Brush Colour") edits the Brush's
// colour, note mode ("Note Design") the design of the focused note and the selected notes on
// its Colour, Style and Expression tabs. Also owns the Design modal's eyedropper overlay, the
// Note Settings dialog of a keyboard row and the scan layers' stop colour selector.

#include "model/NoteData.h"
#include "pianoroll/input/press/RollRightPressState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tq
{

class PianoRollEditor;
class EyedropperOverlay;
class CustomNoteSettingsDialog;
struct RollPointer;
enum class RollDragResult;

constexpr int kPickerTabColour = 0, kPickerTabStyle = 1, kPickerTabExpression = 2;

struct PickerColourPair
{
    const char* name;
    Argb colourA, colourB;
};
// "Green", "Blue", "Purple", "Amber", "Red", "Cyan".
const std::array<PickerColourPair, 6>& pickerQuickPairs();
// The Style tab's point colour swatches.
const std::array<Argb, 8>& pickerPointColours();
// The Expression tab's source buttons: label and source value.
const std::array<std::pair<const char*, int>, 6>& pickerExpressionSources();

// Line width of a slider position t (0..1) and the slider position of a width.
float pickerLineWidthAt (float t);
float pickerSliderPositionOf (float width);
// The colour a stop list gives at p for a new stop: between the pair around p (white when no
// pair surrounds it).
Argb interpolateStopColour (const std::vector<GradientStop>& stops, float p);

// The rectangles the last paint drew (empty: not drawn, not pressable). Content controls are
// in drawn (scrolled) coordinates and count only inside `content`.
struct RollColourPickerHits
{
    juce::Rectangle<float> panel, header, useDefault, setDefault, content, cancel, apply;
    std::array<juce::Rectangle<float>, 3> tabs {};
    juce::Rectangle<float> square, hue, solid, gradient, top, bottom;
    std::array<juce::Rectangle<float>, 6> quickSwatches {};
    // Colour tab
    std::array<juce::Rectangle<float>, 6> quickCells {};
    // The default-design banner's place (empty while the notes have a design of their own)
    juce::Rectangle<float> defaultBanner;
    juce::Rectangle<float> saveDesign, designNameField, designOk;
    std::vector<juce::Rectangle<float>> designRows, designDeletes;
    // Style tab
    juce::Rectangle<float> widthTrack, widthToggle, pointAuto, pointCustom;
    std::array<juce::Rectangle<float>, 8> pointSwatches {};
    // Expression tab
    juce::Rectangle<float> exprOff, exprOn, relative, global, rangeMin, rangeMax, unitNote, unitHz, laneBox;
    std::array<juce::Rectangle<float>, 6> sources {};
    std::array<juce::Rectangle<float>, 8> presets {};
    juce::Rectangle<float> reset, bar, saveGradient, gradientNameField, gradientOk;
    std::vector<juce::Rectangle<float>> stopMarkers, gradientRows, gradientDeletes;
};

// A typed pitch: a MIDI number, a note name (C5 = 60, any number of "#"/"b" or their signs,
// octave 5 when left out) or a frequency ("Hz" at the end, or any number while `inHz`).
// -1 when the text is none of them or out of range.
double parsePitchOrFrequencyText (const juce::String& text, bool inHz, double referenceA4Hz);

// The y of the middle of a pitch's row.
float pitchRowCentreY (const PianoRollEditor& roll, double pitch);

class RollColourPicker
{
public:
    explicit RollColourPicker (PianoRollEditor& roll);
    ~RollColourPicker();

    // Fills the roll's picker, brush colour, Note Settings, eyedropper, naming and drag seams.
    void install();

    // ---- opening and closing
    void openBrushColourPicker();
    void openNoteColourPicker (const NoteColourPickerStart& start);
    void closeColourPicker();
    juce::Rectangle<float> getColorPickerBounds() const;

    // ---- the colour area
    void applyPickerColour();
    void setPickerHsvFromColour (juce::Colour colour);
    void makeNotesCustom();
    std::pair<Argb, Argb> getDefaultDesignColours() const;
    Argb editedColour() const { return editBottom ? colourB : colourA; }

    // ---- paint, presses, drags
    void drawColorPicker (juce::Graphics& g);
    bool press (const RollPointer& p);  // true while the picker is open
    RollDragResult drag (const RollPointer& p);
    RollDragResult dragStop (const RollPointer& p);
    void endDrags();

    // ---- Style and Expression tabs
    // The focused note's stops, or a copy of its preset's when it has none.
    std::vector<GradientStop> workingStops() const;
    // Writes through `write` to the focused note, then each other selected note; refreshes.
    void applyToTargets (const std::function<void (int id)>& write);
    void handleExprCCLaneChoice (int result);

    // ---- the pitch mapping's shared range (RollColourPitchRange.cpp): while a pitch-coloured
    // note on "Global" is designed, dashed MIN (0) and MAX (1) lines cross the grid; they drag,
    // and the picker's two boxes take typed values
    bool isColourPitchRangeShown() const;
    void drawColourPitchRangeLines (juce::Graphics& g);
    // The line within 6 px (x UI scale) of the point, anywhere across the grid's width
    // (-1: none; MIN when both are as near).
    int hitTestScanMinMaxBox (juce::Point<float> point) const;
    // A press on a line outside the panel starts its drag.
    bool pressColourPitchRange (const RollPointer& p);
    RollDragResult dragColourPitchRange (const RollPointer& p);
    // The value as the lines, boxes and field show it: a note name, or a frequency on "Hz".
    juce::String formatColourPitch (double pitch) const;
    // The inline field over the MIN (0) or MAX (1) box; Return and focus loss apply, Escape not.
    void openScanMinMaxEditor (int bound);
    void closeScanMinMaxEditor (bool apply);

    // ---- eyedropper
    void setEyedropperActive (bool on);
    bool sampleScreenPixel (juce::Point<float> screenPoint, juce::Colour& out) const;
    void applyEyedropperColour (juce::Colour colour);
    // The Design modal's custom slot takes a colour (the hex entry and the eyedropper).
    void applyDesignSlotColour (Argb colour);
    EyedropperOverlay* getEyedropperOverlay() const { return overlay.get(); }

    // ---- Note Settings
    void showCustomNoteSettingsDialog (int noteNumber, float x, float y);
    CustomNoteSettingsDialog* getNoteSettingsDialog() const { return noteSettings.get(); }
    // Removes and deletes the open dialog at once (never from inside its own callbacks).
    void deleteNoteSettings();

    // ---- stop colour selector
    void openStopColourSelector (int layerId, int stopIndex);
    void setLayerStopColour (int layerId, int stopIndex, juce::Colour colour);
    // Shows the selector (tests replace it; empty: a call-out box at the mouse).
    std::function<void (std::unique_ptr<juce::Component>, juce::Rectangle<int> screenArea)> launchStopSelector;
    // Shows the lane menu and calls back with the result (tests replace it).
    std::function<void (const juce::PopupMenu&, std::function<void (int)>)> showLaneMenu;

    // ---- state (the open flag, target, using-default flag, scroll, naming fields, panel
    // offset and pitch mapping flags are the roll's)
    bool brushMode = false;
    bool storedUsingDefault = true;
    int storedTab = kPickerTabColour;
    int tab = kPickerTabColour;
    bool twoColour = false, editBottom = false;
    float hue = 0.33f, saturation = 0.7f, value = 0.75f;
    Argb colourA = 0xFF22C55E, colourB = 0xFF16A34A;
    int selectedStop = -1;
    bool panelDrag = false, squareDrag = false, hueDrag = false, widthDrag = false, stopDrag = false;
    juce::Point<float> grab;
    RollColourPickerHits hits;
    std::unique_ptr<juce::TextEditor> rangeEditor;
    int rangeBound = -1;
    int colourPitchDrag = -1;  // the range line being dragged: 0 MIN, 1 MAX

private:
    PianoRollEditor& roll;
    std::unique_ptr<EyedropperOverlay> overlay;
    std::unique_ptr<CustomNoteSettingsDialog> noteSettings;
    std::vector<std::unique_ptr<juce::Component>> retired;
    juce::Image squareImage, hueImage;
    float squareHue = -1.0f;

    float scale() const;
    juce::Colour accent() const;
    void recordBoxes();
    float drawColourArea (juce::Graphics& g, float top);
    float drawColourTab (juce::Graphics& g, float y);
    float drawStyleTab (juce::Graphics& g, float y);
    float drawExpressionTab (juce::Graphics& g, float y);
    float drawSavedList (juce::Graphics& g, float y, bool gradients);
    bool pressColourArea (const RollPointer& p);
    bool pressColourTab (const RollPointer& p);
    bool pressStyleTab (const RollPointer& p);
    bool pressExpressionTab (const RollPointer& p);
    bool inContent (const juce::Rectangle<float>& r, juce::Point<float> at) const;
    void loadEdited();
    bool takeQuickPair (size_t index);
    // "+ Save" and "OK" of the saved designs or gradients; the save itself.
    bool pressSaving (juce::Point<float> at, bool gradient);
    void saveNamed (bool gradient, const juce::String& name);
    void setLineWidthFromX (float x);
    void retire (std::unique_ptr<juce::Component> component);
    void resizeNoteSettings (bool autoColour);
    void closeNoteSettings();
};

} // namespace tq
