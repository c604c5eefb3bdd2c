#pragma once

// The state headers of the tool strip, the cursors, the quick action bar, the mode pills and
// playback cursor, and the export ranges.

#include "pianoroll/tools/RollCursors.h"
#include "pianoroll/modals/RollExportRange.h"
#include "pianoroll/chrome/RollModePills.h"
#include "pianoroll/chrome/RollQuickBar.h"
#include "pianoroll/tools/RollToolStrip.h"
