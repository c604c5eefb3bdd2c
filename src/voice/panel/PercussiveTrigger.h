#pragma once

// One percussive trigger pad as the panel lists it. The trigger model fills in the rest.

#include <juce_core/juce_core.h>

namespace tq
{

struct PercussiveTrigger
{
    enum Kind { autoKind = 0, kick, snare, hiHat, click, reject };

    juce::String name { "Kick" };
    int note = 36;
    int type = autoKind;
    bool vel = true;
};

} // namespace tq
