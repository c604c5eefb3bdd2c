#pragma once

// A curve note's outlines for one paint: what drawCurveNoteBody fills, built once when several
// bands of the layer draw the same note, then filled by each band it reaches.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tq
{

class PianoRollEditor;
struct NoteData;
struct RollNoteDrawState;

struct CurveNoteShapes
{
    // A shading band or rim: filled in white or black at `alpha` times the note's alpha.
    struct Shading
    {
        juce::Path path;
        bool white = true;
        float alpha = 0.0f;
    };

    const NoteData* note = nullptr;  // the note they were built for; null: nothing to draw
    float x = 0.0f, y = 0.0f, w = 0.0f;  // and where
    juce::Path body;
    bool polyline = false;           // the body is an offset polyline; `centre` its centre line
    juce::Path centre;
    std::vector<Shading> shading;    // in the order they are filled
    // The tops of the curve over its rendered LFO segments (key as RollNoteDrawState::lfoBandKey).
    std::vector<std::pair<std::int64_t, float>> lfoTops;
};

// Builds the outlines of note's curve at (x, y, w) as drawCurveNoteBody draws them, with st as
// scratch; out.note stays null when nothing is drawn. Only reads the roll.
void buildCurveNoteShapes (const PianoRollEditor& roll, const NoteData& note, float x, float y, float w,
                           RollNoteDrawState& st, CurveNoteShapes& out);

// The same for the note as drawNoteBody would place it, when drawNoteBody draws it as a curve
// without its image (what the bands draw); else out.note stays null.
void buildCurveNoteShapesAsPlaced (const PianoRollEditor& roll, const NoteData& note, RollNoteDrawState& st,
                                   CurveNoteShapes& out);

} // namespace tq
