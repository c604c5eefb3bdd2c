#pragma once

// Saved shapes (".tqshape", with "range01") and waveform files (".tqwav", version 1): the
// numbering, the saved-shape menu and its results, and the range conversion.

#include "tools/timing/LfoLibraryTargets.h"
#include "tools/timing/LibraryMenu.h"
#include "tools/timing/LibraryPrompts.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tq
{

inline constexpr const char* shapeExtension = ".tqshape";
inline constexpr const char* waveformExtension = ".tqwav";

// Saved-shape menu ids: 1..N the shapes, then these.
inline constexpr int shapeMenuEmptyId = -1;
inline constexpr int shapeMenuImportId = 9001;
inline constexpr int shapeMenuExportId = 9002;

// documents / "Tonquill" / "Shapes", created when missing.
juce::File getShapesFolder();

// base, a space, the number with at least two digits, ".tqshape": "Shape 01.tqshape".
juce::String makeShapeFileName (const juce::String& base, int number);
// "Shape", "Depth" or "Speed".
juce::String shapeBaseName (LfoCurveTab tab);
// The lowest-numbered free name for the base in the folder (gaps first).
juce::File nextFreeShapeFile (const juce::File& folder, const juce::String& base);

// {"points", "range01"}.
juce::var shapeFileToVar (const CCPointList& points, bool range01);
// {"points", "version" 1}.
juce::var waveformFileToVar (const CCPointList& points);

struct SavedShapeEntry
{
    juce::File file;
    juce::String name;  // the file name up to its last dot
    CCPointList points;
    bool range01 = false;
};

// The shape files of the folder with at least two points, sorted by full path ignoring case.
std::vector<SavedShapeEntry> listSavedShapes (const juce::File& folder);

// A shapeRow per entry (id i + 1) or the disabled "No saved shapes yet" (-1), a separator,
// "Import shape from file..." (9001) and "Export current shape..." (9002).
LibraryMenu buildShapeMenu (const std::vector<SavedShapeEntry>& entries);

// The points made fit for the curve they load into: 0..1 to -1..1 (v 2v - 1, hiy and hoy
// doubled) for a range01 shape on the Shape curve, -1..1 to 0..1 (v 0.5v + 0.5, handles
// halved) for another shape on Depth or Speed; then every v clamped into the range.
CCPointList convertShapeForCurve (CCPointList points, bool range01, LfoCurveTab tab, CurveValueRange range);

// The "+" button: writes the active curve as the next free shape of its base. Warns and
// returns File() when the write fails.
juce::File saveShape (LibraryPrompts& prompts, const LfoActiveCurve& curve);

// A row's delete action: to the trash, else deleted.
bool deleteSavedShape (const SavedShapeEntry& entry);

// The menu's completion. `curve` returns the dialog's active curve, or null once it is closed
// (then nothing happens). With `reopen` set (a row deleted its shape) only `reopenMenu` runs:
// the dialog posts a new showing of the menu through the message queue. 9001 and 9002 open
// the import and export choosers (in the LFO Presets folder); 1..N load that entry's points,
// converted and clamped; anything else does nothing.
void handleShapeMenuResult (int result, const std::vector<SavedShapeEntry>& entries, bool reopen,
                            LibraryPrompts& prompts, std::function<LfoActiveCurve*()> curve,
                            std::function<void()> reopenMenu);

// The export chooser's completion: the active curve under the chosen name with ".tqwav";
// warns when the write fails. Returns the file written, or File().
juce::File writeWaveformFile (LibraryPrompts& prompts, LfoActiveCurve* curve, const juce::File& chosen);
// The import chooser's completion: the file's points as they are into the active curve. False
// when nothing changed (no file, no object, no points, closed dialog).
bool readWaveformFile (LfoActiveCurve* curve, const juce::File& chosen);

} // namespace tq
