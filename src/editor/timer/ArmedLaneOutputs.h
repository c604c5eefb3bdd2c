#pragma once

// The roll's lanes armed for recording as the timer's lane output source.

#include "editor/core/EditorViewExchange.h"

#include <map>

namespace tq
{

// Lane id to armed: the identity changes with the armed set; a lane counts when it is armed.
LaneOutputSource armedLaneOutputs (const std::map<int, bool>& armed);

} // namespace tq
