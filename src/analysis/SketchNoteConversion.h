#pragma once

// Extracted and drawn sketch notes as roll notes: the one conversion for the classic extractor,
// the pitch trace and the brush.

#include "analysis/ClassicExtractor.h"
#include "model/NoteData.h"

#include <vector>

namespace tq
{

// Notes of low confidence (below 0.1) are coloured amber at half alpha.
constexpr Argb kLowConfidenceColourA = 0x80f59e0b, kLowConfidenceColourB = 0x80d97706;

NoteData sketchNoteToNoteData (const SketchNote& note);
std::vector<NoteData> sketchNotesToNoteData (const std::vector<SketchNote>& notes);

} // namespace tq
