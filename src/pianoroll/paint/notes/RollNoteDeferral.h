#pragma once

// Note images built a few at a time: while the note layer is drawn, images whose inputs changed
// (a zoom, a new skin) are drawn until a time budget is spent; the other notes are drawn as a
// plain stand-in and the roll repaints until every image is built.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace tq
{

class PianoRollEditor;
struct NoteData;
struct NoteMarkerMetrics;
class StandInBoxes;

struct RollNoteDeferral
{
    // Off: a note without its image is drawn in full at once, and point markers one by one.
    bool enabled = true;
    // Milliseconds from a paint's first image after which it draws no more; at least one image
    // is drawn each paint, so the layer is complete after a bounded number of paints.
    double budgetMs = 4.0;
    // A paint that goes on with a layer whose last paint stood in for notes spends on images as
    // long as that paint spent on the rest (at most catchUpMaxMs): where blitting the notes that
    // have their images costs far more than the budget, the layer completes in a few paints
    // instead of hundreds that each draw everything for a few images.
    double catchUpMaxMs = 60.0;
    double catchUpMs = 0.0;  // what the last paint that stood in spent beside its images
    double imagesMs = 0.0;   // this paint's time on images, up to its first stand-in
    bool helped = false;     // this paint's images were drawn by the helpers (they keep their own budget)

    // The time from the paint's first image after which it stands in.
    double paintBudgetMs() const
    {
        return budgetMs > 0.0 && lastWaiting > 0 ? std::max (budgetMs, std::min (catchUpMs, catchUpMaxMs)) : budgetMs;
    }
    // Layers of fewer notes in view are drawn whole at once.
    size_t minNotes = 256;

    // Set while the bodies of a layer of many notes are drawn (the view key is then up to date):
    // when the paint drew its first image, the images drawn so far and the cache's drop count at
    // the start.
    bool active = false;
    std::int64_t startTicks = 0;
    int builtThisPaint = 0;
    size_t evictionsAtStart = 0;
    // The cache dropped images for memory: nothing is deferred and the notes are drawn without
    // their images until the images of the notes in view would fit in half its memory.
    bool crowded = false;

    // A paint that finds none of its note images (the first after a zoom) stands in for the rest
    // early enough for the notes to be drawn within 3.5 times the budget of the paint's start:
    // the stand-ins it then had to draw end at imagesEndTicks, and what the last such paint drew
    // beyond them (blends, markers) is taken as what this one will (tailMs).
    std::int64_t paintTicks = 0, imagesEndTicks = 0;
    double tailMs = 0.0;

    // Notes drawn as stand-ins by this paint; their quiet point markers wait for their image.
    std::unordered_set<const NoteData*> waiting;
    // Stand-ins of the last finished paint of the layer (0: the layer is complete).
    int lastWaiting = 0;
    // Counters for tests and benchmarks.
    int standIns = 0;       // stand-ins drawn so far
    int repaintsAsked = 0;  // repaints the roll asked for to complete the layer

    std::vector<juce::Point<float>> points;  // scratch of the stand-in drawing
};

// An upper bound of the memory the images of these notes would take in the sprite cache.
size_t noteImageBytesBound (const PianoRollEditor& roll, const std::vector<const NoteData*>& notes);

// A note whose drawing is not there yet, at its place, in its body colour: the body box, or a
// band of the curve's stroke width through its pitch points (cheap whole-pixel boxes). With
// `boxes`, its boxes are kept there to be blended later.
void drawNoteStandInAt (PianoRollEditor& roll, juce::Graphics& g, const NoteData& note, bool selected,
                        StandInBoxes* boxes = nullptr);

// The note's point markers; when every one is quiet and the note has its image, they are stamped
// from an image of their own, drawn once for the view and the fraction of the note's position.
// A stand-in's quiet markers are left out until its image is drawn.
void drawPitchPointsThroughImage (PianoRollEditor& roll, juce::Graphics& g, const NoteData& note,
                                  const NoteMarkerMetrics& metrics, bool soloActive);

} // namespace tq
