#pragma once

// State the note pass and the point markers read besides the note cache: what the mouse
// handlers keep of hovered and dragged points, the stacked-note sets, the LFO-tag hover, the
// resize gesture, the equation preview list and the paint's copy of the live takes.

#include "model/NoteData.h"
#include "pianoroll/input/hover/RollEditFlash.h"
#include "pianoroll/paint/notes/RollNoteStrikes.h"
#include "processor/recording/RecordingSlots.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tq
{

class NoteSequence;

// The in-canvas LFO generator as the markers draw it.
struct RollLfoGeneratorView
{
    bool open = false;
    int noteId = -1;
    int startIndex = -1, endIndex = -1;  // into `points`
    PitchPointList points;               // the preview curve's points
    double rangeStart = 0.0, rangeEnd = 1.0;  // note fractions
    bool dragging = false;
    int dragIndex = -1;
};

struct RollPointMarkState
{
    bool pointsHidden = false;      // "Hide Points": no markers
    bool accent2Colouring = false;  // markers lean to the accent-2 colour
    std::pair<int, int> hoveredPoint { -1, -1 };    // (note id, point index)
    std::pair<int, int> hoveredSegment { -1, -1 };  // (note id, segment index)
    bool segmentDragActive = false;
    std::pair<int, int> draggedSegment { -1, -1 };
    bool pointDragActive = false;  // points of the focused note are dragged
    int pointDragAnchor = -1;
    int lfoHoverNoteId = -1, lfoDragNoteId = -1;
    RollLfoGeneratorView lfoGenerator;
    // The colour of a note's gradient design at a fraction 0..1; unset: colour A toward B.
    std::function<juce::Colour (const NoteData&, double)> gradientColourAt;
    // Ring sprites of the markers of unselected notes, by colour, strength, size and scale.
    std::map<std::int64_t, juce::Image> quietSprites;
};

struct RollNotePassState
{
    std::set<int> stackedUnderIds, stackedOverIds;
    std::int64_t stackedSignature = -1;
    int stackedSearches = 0;  // the times the sets were found anew
    bool lfoTagHover = false;
    int lfoTagHoverNoteId = -1;
    bool resizeActive = false, resizeFromStart = false;
    int resizeNoteId = -1;
    // What the last paint drew of the LFO tags and the quantize outlines (diagnostics).
    int lfoTagsDrawn = 0, quantizeOutlinesDrawn = 0;
    // Quiet LFO tags as images, by colour, size and place within a pixel (a quarter pixel);
    // off: every tag drawn as paths.
    std::unordered_map<std::uint64_t, juce::Image> lfoTagStamps;
    bool lfoTagStampsOn = true;
    // The open equation dialog's preview notes; filled by that dialog.
    std::vector<NoteData> equationPreviewNotes;
    // The hatching of covered notes as one tile, at the pixel scale it was drawn for.
    juce::Image hatchTile;
    float hatchTileScale = 0.0f;
    // The paint's copy of the processor's live take records.
    std::unique_ptr<LiveRecordingTable> liveTakes = std::make_unique<LiveRecordingTable>();
    // The notes the take lands in (the editor sets it); another pattern shown draws no take.
    const NoteSequence* liveTakeTarget = nullptr;
};

// The note pass's pitch map entry: sorted starts and ends of the notes at one pitch.
struct RollNotePitchSpans { std::vector<double> starts, ends; };

} // namespace tq
