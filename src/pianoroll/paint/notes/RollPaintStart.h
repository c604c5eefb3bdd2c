#pragma once

// The start of the roll's paint under way (message thread; 0 outside one): within it the note
// layer's deferred images keep to the whole paint's time, the rows under and over the notes
// included, not only to their own row's.

#include <cstdint>

namespace tq
{

struct RollNoteDeferral;

std::int64_t& rollPaintStartTicks();

// Takes what a cold paint cut short drew after its images into the deferral's tailMs: at the end
// of the notes' row outside the roll's paint, at the end of the paint within it.
void noteDeferralTail (RollNoteDeferral& deferral);

} // namespace tq
