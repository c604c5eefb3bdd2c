/*
 * Waits until the project tempo has held still for kSettleMs, then reloads the layers analysed at
 * another tempo. The first valid tempo only sets the reference, and each later change restarts the
 * wait.
 */
#include "processor/scan/ScanTempoFollow.h"

#include "processor/scan/SpectralAnalyzer.h"

#include <cmath>

namespace tq
{

int ScanTempoFollow::step (ScanLayerList& list, double tempo, juce::uint32 nowMs)
{
    if (! (tempo > 0.0))
        return 0;
    if (lastTempo < 0.0)
    {
        lastTempo = tempo;
        return 0;
    }
    if (std::abs (tempo - lastTempo) > 0.01)
    {
        lastTempo = tempo;
        changedAt = nowMs;
        pending = true;
        return 0;
    }
    // The signed difference survives a wrap of the millisecond counter: changed at 0xFFFFFFF0 and
    // now 0x10 gives 32.
    if (! pending || static_cast<juce::int32> (nowMs - changedAt) < static_cast<juce::int32> (kSettleMs))
        return 0;
    pending = false;

    int reloaded = 0;
    for (auto& layer : list.layers)
    {
        auto* analyzer = dynamic_cast<SpectralAnalyzer*> (layer.analyzer.get());
        if (analyzer == nullptr || analyzer->effectiveAudioBpm() <= 0.0 || analyzer->isLoading()
            || std::abs (analyzer->getProjectTempo() - lastTempo) <= 0.01)
            continue;
        analyzer->reloadWithTempo (lastTempo);
        ++reloaded;
    }
    return reloaded;
}

} // namespace tq
