#pragma once

// A note layer whose run of bands is slow (many notes drawn without their images, such as a crowd
// of bent notes) is built into an image of its own over several paints: each paint draws the next
// items of the run for a budget, shows what the image holds, and asks for another paint. The
// finished image is the layer's cached image, with the bytes of the layer drawn at once; until
// then the notes not drawn yet stand in over it.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tq
{

struct NoteData;

struct RollNoteLayerPieces
{
    // Off: a layer is always drawn at once.
    bool enabled = true;
    // Milliseconds a paint gives the items of the run, from the start of the run; at least
    // `minItems` weighed items are drawn each paint. A piece whose other work (the pass's set-up,
    // the stand-ins) took longer gives the run as long as that, up to three budgets, so that a
    // crowd's pieces do not spend most of each paint drawing around a few items.
    double budgetMs = 10.0;
    double minItems = 16.0;
    // A new layer is built in pieces once a run drawn at once took longer than this (a layer
    // that fits one piece is built the same way: a zoom can bring the crowd back at once).
    double slowMs = 20.0;

    // The layer being built (0: none), at its scale, into `image`; the run's items drawn so far
    // and their count.
    std::uint64_t key = 0;
    float scale = 1.0f;
    juce::Image image;
    size_t drawn = 0, items = 0;

    // Set while a paint draws a piece: its start, and whether the run took it up.
    bool inPiece = false;
    std::int64_t pieceTicks = 0;
    bool resumed = false;
    // The bodies of the run a piece left undrawn, shown as stand-ins over its image (valid
    // during the paint).
    std::vector<const NoteData*> waiting;

    // Milliseconds one weighed item of the run takes: measured by the last run drawn at once and
    // by each slice of a piece; and the last run's time.
    double msPerItem = 0.0;
    double lastRunMs = 0.0;
    // The last piece's time in its run, and outside it.
    double runMs = 0.0, overheadMs = 0.0;

    double runBudgetMs() const { return budgetMs > 0.0 ? std::clamp (overheadMs, budgetMs, 3.0 * budgetMs) : 0.0; }

    // Counters for tests and benchmarks.
    int builds = 0;  // layers finished in pieces
    int paints = 0;  // paints that drew a piece and left the layer unfinished

    bool continuing() const { return inPiece && drawn > 0; }
    static double millisecondsSince (std::int64_t ticks)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - ticks) * 1000.0;
    }
};

} // namespace tq
