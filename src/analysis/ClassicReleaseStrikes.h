#pragma once

// The classic scan's notes split where their key is struck again quietly as it is let go.

#include "analysis/ClassicExtractor.h"
#include "analysis/ClassicInputLevels.h"

#include <vector>

namespace tq
{

// Each note split where its key is struck again under its release
// (`BetweenPartials::strikesInRelease`), the second begun there. It runs after the passes that
// drop a decay's or a release's readings: the new stroke lies under the old one's release and
// climbs out of it only later, as those readings do not.
void splitAtReleaseStrikes (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

// Whether the note begins (within 20 ms) where its key is struck again under its release.
bool beginsAtReleaseStrike (const SketchNote& n, const InputLevels& in, const ClassicExtractRequest& q);

} // namespace tq
