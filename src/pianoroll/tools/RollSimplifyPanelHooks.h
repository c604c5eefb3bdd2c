#pragma once

// The roll's own Simplify panels and pitch-curve reducer, as `setSimplifyPanels` takes them.

#include "pianoroll/seams/RollSimplifyPanels.h"

namespace tq
{

RollSimplifyHooks makeRollSimplifyHooks();

} // namespace tq
