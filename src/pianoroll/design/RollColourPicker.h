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
    // The inline bound entry of the pitch mapping's range (0 low, 1 high).
    void openScanMinMaxEditor (int bound);
    void closeScanMinMaxEditor (bool apply);
    // The range box of the focused note's scan layer under the point (-1: none; none exist yet).
    int hitTestScanMinMaxBox (juce::Point<float> point) const;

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
