#pragma once

// The export modal's state: its tab, the hit rectangles its drawing records, and the drag
// to a host. The open flag is the roll's `exportModalOpen`.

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
    int tab = kExportTabMidi;
    bool dragHover = false;
    bool dragStarted = false;
    bool pressInDragArea = false;
    juce::Point<float> pressPoint;
    std::array<juce::Rectangle<float>, kExportControlCount> controls {};

    // The panel's rectangle for the roll's size and tab; empty: centred as the modal's own rule.
    std::function<juce::Rectangle<int> (int width, int height, int tab)> boundsProvider;
    // Whether a synth can render (a hosted instrument loaded or a built-in one selected).
    std::function<bool()> canRenderAudio;
    // The notes of the arrangement, for the "Song" range.
    std::function<NoteList()> arrangementNotes;
    // Starts the external drag of the built file (offered for copying); the default uses the
    // roll's drag-and-drop container.
    std::function<void (const juce::File&)> startExternalDrag;
    // Builds the export file; the default is the roll's own export.
    std::function<juce::File()> buildDragFile;
};

// The panel's rectangle: 520 wide, 560 high on the MIDI tab and 430 on the others, centred
// (the MIDI tab 65 px higher).
juce::Rectangle<int> defaultExportModalBounds (int width, int height, int tab);

// The export file for the roll's current settings, range and notes: the builder behind the
// roll's drag-out and the MIDI export command. Empty when nothing was written.
juce::File makeRollExportFile (PianoRollEditor& roll);

} // namespace tq
