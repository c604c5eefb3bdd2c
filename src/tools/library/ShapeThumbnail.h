#pragma once

// The small picture of a saved shape in the saved-shape menu.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// 56 x 22 ARGB, transparent, the curve sampled at 49 points (a range01 curve mapped to
// -1..1) and stroked 1.6 pixels wide in the skin's accent.
juce::Image renderShapeThumbnail (const CCPointList& points, bool range01);

} // namespace tq
