#pragma once

// Notes drawn directly (without their images) painted on the chunk helpers in horizontal bands of
// the target: each band clips to its rows and draws, in order, every note that may reach them.
// The renderer's pixels do not depend on the clip, so the bytes are those of drawing the notes
// one after another. A note whose drawing writes the roll or draws text (a chopped or labelled
// note) is drawn on the message thread between the bands' runs.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <vector>

namespace tq
{

class PianoRollEditor;
struct NoteData;
struct NoteMarkerMetrics;

// Message thread only; tests compare the bands with the notes drawn one after another.
struct RollNoteBandSettings
{
    bool enabled = true;  // off: every note is drawn on the message thread
    int bands = 0;        // bands of a run; 0: one for each helper thread
    size_t minRun = 48;   // a shorter run of notes is drawn on the message thread
    int runs = 0;         // runs drawn in bands so far
};
inline RollNoteBandSettings noteBandSettings;

// Draws the notes as roll.drawNoteBody (g, *note, selected), in order; in bands when the target is
// a software renderer's pixels under one clip rectangle, for the runs of notes drawn without their
// images (the images off, a scaled display, a note the view cuts, ...).
void drawNoteBodiesInBands (PianoRollEditor& roll, juce::Graphics& g, const std::vector<const NoteData*>& notes,
                            bool selected);

// The dashes along the base pitch of the cached notes with curves, a note at a time.
struct BasePitchDashes
{
    BasePitchDashes (const PianoRollEditor& roll, juce::Rectangle<float> content);
    static juce::Colour colour() { return juce::Colour (0xFF334155).withAlpha (0.65f); }
    float rowOf (const PianoRollEditor& roll, const NoteData& note) const;  // the dashes' row
    void draw (const PianoRollEditor& roll, juce::Graphics& g, const NoteData& note) const;  // in the current colour

    juce::Rectangle<float> content;
    float rowH, ppb;
};

// True when the dashes may be drawn in bands of the target: each dash is one whole row of it. (A
// filled box of several rows cut by a band's edge can get other bytes: the renderer blends a
// one-row box another way.)
bool dashesFitBands (juce::Graphics& g);

// The dashes of every cached note (when given, and they fit the bands) as drawBasePitchDashes, the unselected bodies as
// drawNoteBodiesInBands and then the markers of `marked` as drawPitchPointsInBands, in one run of bands
// when nothing is drawn between them: each band draws its dashes, then its bodies, then its
// markers. False, with nothing drawn, when a note has to be drawn otherwise (on the message
// thread or through its image) or the target has no bands.
bool drawNoteBodiesAndPointsInBands (PianoRollEditor& roll, juce::Graphics& g, const std::vector<const NoteData*>& notes,
                                     const std::vector<const NoteData*>& marked, const NoteMarkerMetrics& metrics, bool soloActive,
                                     const BasePitchDashes* dashes = nullptr);

// The point markers of the notes (cached notes, in the cache's order), as
// drawPitchPointsThroughImage; in bands on the same terms.
void drawPitchPointsInBands (PianoRollEditor& roll, juce::Graphics& g, const std::vector<const NoteData*>& notes,
                             const NoteMarkerMetrics& metrics, bool soloActive);

// Where a note's drawing may land (the roll's coordinates): the rows the bands give it, with
// `marks` of room for its point markers, and, for a note without handles or an LFO, the columns
// of its points with as much room and more; unbounded where it cannot be told from the note.
struct NoteReach
{
    float left, top, right, bottom;
    bool touches (juce::Rectangle<float> area) const
    {
        return bottom >= area.getY() && top <= area.getBottom() && right >= area.getX() && left <= area.getRight();
    }
};
NoteReach noteReach (const PianoRollEditor& roll, const NoteData& note, float rowH, float marks);
// The room noteReach and the bands give the point markers.
float pointMarkReach (const PianoRollEditor& roll, const NoteMarkerMetrics& metrics);

} // namespace tq
