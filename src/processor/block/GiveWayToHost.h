#pragma once

// The window's side of giving a host's thread back (message thread): only a plug-in's window
// runs on a host's thread, which may run the blocks too; the standalone and a program of its
// own run their blocks elsewhere, or drive them themselves.

#include "processor/block/BlockThreadMark.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

inline bool runsInAHost (const TonquillAudioProcessor& p) noexcept
{
    return p.wrapperType != juce::AudioProcessor::wrapperType_Undefined && p.wrapperType != juce::AudioProcessor::wrapperType_Standalone;
}

// The host's one thread is held in our code now (see BlockThreadMark).
inline bool hostThreadHeld (const TonquillAudioProcessor& p) noexcept
{
    return runsInAHost (p) && p.block.threadMark.hostThreadHeldHere (juce::Time::getMillisecondCounter());
}

// Whether a tick with this way of giving the thread back skips its work now.
inline bool skipsForHost (const TonquillAudioProcessor& p, HostThreadGiveWay& way) noexcept
{
    return runsInAHost (p) && way.skips (p.block.threadMark, juce::Time::getMillisecondCounter());
}

} // namespace tq
