#pragma once

// The export modal's state: the hit rectangles its drawing records and the drag to a host.
// The open flag is the roll's `exportModalOpen`, the tab its `exportModalTab`.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

namespace tq
{

class PianoRollEditor;

// Indices of the recorded rectangles.
enum ExportModalControl : int
{
    kExportFormatRow0 = 0,      // five format rows, 0..4
    kExportRangeChip0 = 5,      // four range chips, 5..8
    kExportBendMinus = 9,
    kExportBendPlus = 10,
    kExportCheckPressure = 11,  // four check boxes, 11..14
    kExportDragArea = 15,
    kExportCancel = 16,
    kExportToFile = 17,
    kExportControlCount = 18
};

enum ExportModalTab : int
{
    kExportTabMidi, kExportTabAudio, kExportTabSketch
};

// The cursor over the modal's MIDI tab.
enum ExportModalCursor : int
{
    kExportCursorNormal, kExportCursorPointing, kExportCursorDrag
};

struct RollExportModalState
{
    bool dragHover = false;
    bool dragStarted = false;
    bool pressInDragArea = false;
    juce::Point<float> pressPoint;
    std::array<juce::Rectangle<float>, kExportControlCount> controls {};
    float scroll = 0.0f;  // of the rows between the tabs and the buttons, in design units

    // Whether a synth can render (a hosted instrument loaded or a built-in one selected).
    std::function<bool()> canRenderAudio;
    // Starts the external drag of the built file (offered for copying); the default uses the
    // roll's drag-and-drop container.
    std::function<void (const juce::File&)> startExternalDrag;

    // The roll's panels and dialogs hidden while the modal is open (they would lie over it),
    // shown again when it closes.
    std::vector<juce::Component::SafePointer<juce::Component>> hiddenPanels;
};

struct MidiExportRequest;

// The builder behind the roll's drag-out file (`inputHooks.buildMidiExportFile`): the current
// settings with the request's mode, its notes and the roll's lanes, written into the
// temporary folder. The file's path, or empty when nothing was written.
juce::String buildRollExportFile (PianoRollEditor& roll, const MidiExportRequest& request);

} // namespace tq
