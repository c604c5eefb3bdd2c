#pragma once

// Parameter learn over the effect slots for the mapping strip, on the chain's learn fields
// (message thread). begin snapshots every loaded slot's parameters and listens for gestures;
// poll returns the taken parameter (its slot in slotOut, its name in nameOut) or -1, counting
// its baseline ticks in baselineTicks; end detaches the listeners and clears the gesture code.

#include "processor/plugins/FxChain.h"

namespace tq
{

void beginFxParameterLearn (FxChain& chain);
int pollFxParameterLearn (FxChain& chain, int& baselineTicks, int& slotOut, juce::String& nameOut);
void endFxParameterLearn (FxChain& chain);

} // namespace tq
