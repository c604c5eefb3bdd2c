// Parameter learn over the effect slots: a gesture reported by a slot's plug-in wins; without
// one, after eight ticks that mark the parameters drifting on their own, the first other
// parameter that moved from its baseline is taken.

#include "processor/plugins/FxChainLearn.h"

#include <cmath>

namespace tq
{

// Detaches through learnSource, the instance begin registered with, since the slot itself may hold
// another plug-in by now. Repeated calls do nothing more, as each source is nulled once its
// listener is gone. learnArmed is not touched here.
void endFxParameterLearn (FxChain& chain)
{
    for (size_t i = 0; i < static_cast<size_t> (FxChain::kNumSlots); ++i)
        if (auto*& source = chain.learnSource[i]; source != nullptr)
        {
            source->removeListener (&chain.learnGestures[i]);
            source = nullptr;
        }
    chain.learnCode.store (-1);
}

void beginFxParameterLearn (FxChain& chain)
{
    endFxParameterLearn (chain);
    chain.learnArmed = true;
    for (size_t i = 0; i < static_cast<size_t> (FxChain::kNumSlots); ++i)
    {
        auto& values = chain.learnValues[i];
        // Cleared before the null test, so an empty slot keeps a zero-length baseline and poll
        // compares nothing for a plug-in that arrives there later.
        values.clear();
        chain.learnMoved[i].clear();
        auto* instance = chain.slots[i].instance.get();
        if (instance == nullptr)
            continue;
        const auto& params = instance->getParameters();
        values.reserve (static_cast<size_t> (params.size()));
        for (auto* p : params)
            values.push_back (p->getValue());
        // Set before addListener, because a gesture can arrive as soon as the listener is
        // registered.
        chain.learnGestures[i].code = &chain.learnCode;
        instance->addListener (&chain.learnGestures[i]);
        chain.learnSource[i] = instance;
    }
}

int pollFxParameterLearn (FxChain& chain, int& baselineTicks, int& slotOut, juce::String& nameOut)
{
    auto& slots = chain.slots;
    auto& learnValues = chain.learnValues;
    auto& learnMoved = chain.learnMoved;
    constexpr int kNumSlots = FxChain::kNumSlots;
    slotOut = -1;
    if (! chain.learnArmed)
        return -1;
    // Needs a loaded slot and a valid index. Disarms and detaches, so the next poll returns -1.
    const auto take = [&] (int slot, int index)
    {
        auto* instance = slots[static_cast<size_t> (slot)].instance.get();
        nameOut = instance->getParameters()[index]->getName (128);
        slotOut = slot;
        chain.learnArmed = false;
        endFxParameterLearn (chain);
        return index;
    };

    // The exchange consumes the gesture even when the checks below reject it.
    const int code = chain.learnCode.exchange (-1);
    if (code >= 0)
    {
        // For example, code 200017 gives slot 2 and parameter 17.
        const int s = code / 100000;
        const int p = code - s * 100000;
        if (s <= 3)
            if (auto* instance = slots[static_cast<size_t> (s)].instance.get(); instance != nullptr && p < instance->getParameters().size())
                return take (s, p);
    }

    // The caller owns the counter and must start it at 0 for each learn; the ninth poll is then
    // the first that can take a moved parameter.
    const bool baselineTick = baselineTicks < 8;
    if (baselineTick)
        ++baselineTicks;
    for (int s = 0; s < kNumSlots; ++s)
    {
        const auto us = static_cast<size_t> (s);
        auto* instance = slots[us].instance.get();
        if (instance == nullptr)
            continue;
        const auto& params = instance->getParameters();
        auto& base = learnValues[us];
        auto& noisy = learnMoved[us];
        const int n = juce::jmin (params.size(), static_cast<int> (base.size()));
        for (int i = 0; i < n; ++i)
        {
            const auto ui = static_cast<size_t> (i);
            const float value = params[i]->getValue();
            const float moved = std::abs (value - base[ui]);
            if (baselineTick)
            {
                if (moved > 0.0005f)
                    noisy.setBit (i);
                // The baseline follows each tick, so drift is measured from one tick to the next.
                base[ui] = value;
            }
            else if (noisy[i])
            {
                base[ui] = value;
            }
            else if (moved > 0.02f)
            {
                // The baseline of a quiet parameter stays fixed after the baseline ticks, so small
                // steps add up: from 0.50, a poll at 0.51 takes nothing and one at 0.525 does.
                return take (s, i);
            }
        }
    }
    return -1;
}

} // namespace tq
