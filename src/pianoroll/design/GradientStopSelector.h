#pragma once

// The colour chooser of one scan layer gradient stop, shown in a call-out box: colour at the
// top, sliders and the colour space, no alpha; every change reaches onColourPicked at once.

#include "pianoroll/lanes/RollLaneColourPick.h"

namespace tq
{

class GradientStopSelector : public LaneColourPick
{
public:
    GradientStopSelector() { setSize (260, 300); }
};

} // namespace tq
