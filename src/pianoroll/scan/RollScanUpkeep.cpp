/*
 * Installs two timer hooks on the roll, one that prunes retired layer objects and one that steps
 * the tempo follower. Both hold the roll by reference, so it must outlive them.
 */
#include "pianoroll/scan/RollScanUpkeep.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/ScanTempoFollow.h"

#include <memory>

namespace tq
{

void RollScanUpkeep::installInto (PianoRollEditor& roll)
{
    roll.timerHooks.pruneScanJobs = [&roll]
    {
        if (roll.scanLayers != nullptr)
            roll.scanLayers->pruneRetired();
    };

    // Owned by the hook, so its state lasts between ticks.
    auto follow = std::make_shared<ScanTempoFollow>();
    roll.timerHooks.scanTempoFollowStep = [&roll, follow]
    {
        if (roll.scanLayers == nullptr || roll.scanLayers->layers.empty())
            return;
        double tempo = roll.tempoSource != nullptr ? *roll.tempoSource : 0.0;
        if (roll.tempoSource == nullptr && roll.processor != nullptr)
            tempo = roll.processor->tempoBpm.load();
        // Written this way round so that NaN also becomes 120.
        if (! (tempo > 0.0))
            tempo = 120.0;
        if (follow->step (*roll.scanLayers, tempo, roll.clock->millisecondCounter()) > 0)
            roll.repaint();
    };
}

} // namespace tq
