#pragma once

// The roll's Tuning Snap feature: its controller, the import chooser, the inline reference
// editor, the open conform question and the modal's hit rectangles of the last paint.

#include "app/FileChoosers.h"
#include "pianoroll/tuningsnap/TuningSnapController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tq
{

struct TuningSnapModalLayout
{
    juce::Rectangle<float> panel, snapRow, bassAuto, scaleKey, mtsRow, referenceBox, listViewport;
    juce::Rectangle<float> importButton, retuneButton, closeButton;
    std::vector<juce::Rectangle<float>> presetRows;
    std::vector<std::pair<juce::Rectangle<float>, int>> edoChips;
};

struct RollTuningSnapUi
{
    std::unique_ptr<TuningSnapController> controller;
    std::unique_ptr<tq::ScaledFileChooser> tuningFileChooser;
    std::unique_ptr<juce::TextEditor> referenceValueEditor;
    std::unique_ptr<juce::Component> conformDialog;
    TuningSnapModalLayout layout;
    // The modal's scroll owner value.
    static constexpr int modalOwner = 2;
};

// The REFERENCE menu's rows.
struct ReferencePitchPreset
{
    double hz;
    const char* label;
};
inline constexpr ReferencePitchPreset referencePitchPresets[] = {
    { 415.0, "A = 415 Hz  (Baroque)" },   { 430.0, "A = 430 Hz  (Classical)" }, { 432.0, "A = 432 Hz" },
    { 435.0, "A = 435 Hz  (French, 1859)" }, { 440.0, "A = 440 Hz  (standard)" }, { 442.0, "A = 442 Hz  (orchestras)" },
    { 443.0, "A = 443 Hz" },              { 444.0, "A = 444 Hz" },
};

} // namespace tq
