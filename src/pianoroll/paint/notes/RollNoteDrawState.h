#pragma once

// What the note renderer keeps between calls: gradient presets, the chop slice cache, the tops of
// drawn LFO segments and the scratch arrays of the curve renderers.

#include "model/NoteData.h"
#include "pianoroll/paint/notes/NoteGradients.h"
#include "pianoroll/paint/notes/RollCurveRender.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tq
{

struct RollNoteDrawState
{
    // Built once with the roll and never changed; notes index it by `exprGrad`.
    std::vector<GradientPreset> gradientPresets = GradientPreset::builtIns();

    // The notes' pitch range of relative pitch gradients, for one note-cache version.
    std::int64_t pitchRangeVersion = -2;
    double pitchRangeLo = 0.0, pitchRangeHi = 12.0;
    // Built gradients by note id (colours only; the ends are placed at each use), each kept with
    // the hash of every input of its colours, for one note-cache version.
    struct GradientEntry
    {
        std::uint64_t key = 0;
        juce::ColourGradient gradient;
    };
    struct GradientCache
    {
        std::unordered_map<int, GradientEntry> entries;
        std::int64_t version = -2;
        int built = 0;  // gradients built so far
    };
    static constexpr size_t maxGradients = 8192;
    GradientCache bodyGradients;    // sampled over the drawn width
    GradientCache colourGradients;  // the colour at a position along a note (labels, point markers)

    // Chop slices per note id, for one note-cache version and zoom. Each entry remembers the
    // parent's place so a moved copy with the same id (previews, flashes) is rebuilt.
    struct SliceEntry
    {
        double start = 0.0, len = 0.0, pitch = 0.0;
        bool built = false;
        std::vector<NoteData> slices;
    };
    std::unordered_map<int, SliceEntry> slices;
    std::int64_t slicesVersion = -1;
    float slicesPpb = -1.0f;

    // Top of the drawn curve over each pitch-LFO segment, keyed by lfoBandKey (note id, segment).
    std::unordered_map<std::int64_t, float> lfoBandTop;
    static constexpr size_t maxLfoBandTops = 4096;
    static std::int64_t lfoBandKey (int noteId, int segment)
    {
        return (static_cast<std::int64_t> (noteId) << 32) | static_cast<std::uint32_t> (segment);
    }

    // The segment open in the in-canvas LFO generator; its base curve is not overlaid.
    int lfoGeneratorNoteId = -1;
    int lfoGeneratorSegment = -1;

    // The label font and the laid-out names (baseline at 0), remade when the size changes.
    juce::Font labelFont;
    float labelFontSize = -1.0f;
    std::unordered_map<juce::String, juce::GlyphArrangement> labelGlyphs;

    // Scratch of the curve renderers, only resized.
    std::vector<float> xs, ys, values, thickness, smoothing;
    CurveColumns columns;
    EnvelopeEdges edges;
};

} // namespace tq
