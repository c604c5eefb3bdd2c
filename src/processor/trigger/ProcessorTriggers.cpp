// The processor's side of the trigger engine: held trigger keys, slot sources, the route pass
// into the playback engine and the placing of a running slot's notes.

#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

// -1 marks a key that is not held. The count rises only on that change, so a repeated press just
// replaces the cue and a single release balances it.
void TonquillAudioProcessor::holdTriggerKey(int note, std::int32_t cue) noexcept
{
    if (note < 0 || note > 127)
        return;
    auto& entry = heldTriggerKeys[static_cast<size_t>(note)];
    if (entry == -1)
        ++heldTriggerKeyCount;
    entry = cue;
}

// Tells whether the key was held, which runTriggerInput uses to decide on consuming the release. A
// second release returns false and leaves the count alone.
bool TonquillAudioProcessor::releaseTriggerKey(int note) noexcept
{
    if (note < 0 || note > 127)
        return false;
    auto& entry = heldTriggerKeys[static_cast<size_t>(note)];
    if (entry == -1)
        return false;
    entry = -1;
    --heldTriggerKeyCount;
    return true;
}

std::int32_t TonquillAudioProcessor::heldTriggerKeyCue(int note) const noexcept
{
    return note >= 0 && note <= 127 ? heldTriggerKeys[static_cast<size_t>(note)] : -1;
}

std::int32_t TonquillAudioProcessor::readSlotSource(const TriggerModRoute& route, int slot) const noexcept
{
    // The mask folds the index into the eight slots, so 8 reads slot 0.
    return tq::readSlotSource(route, triggerSlots[static_cast<size_t>(slot & 7)], liveInput);
}

void TonquillAudioProcessor::runTriggerRoutePass(const TriggerModRouteList& routes) noexcept
{
    // The results go straight into the engine's own fields, which applyTriggerModulation empties
    // just before this call.
    tq::runTriggerRoutePass(routes, triggerSlots, liveInput,
                            { engine.globalModulation, engine.slotModulation, engine.ccRoutes, engine.ccRouteCount });
}

void TonquillAudioProcessor::emitTriggerSlot(int slot, NoteView regionNotes, TriggerLoopSettings settings,
                                             double blockStart, double blockEnd, NoteList& output,
                                             const PlaybackNoteIndex* index)
{
    const auto& s = triggerSlots[static_cast<size_t>(slot & 7)];
    // The slot's timing is copied into a plain window, so the placing code needs no access to the
    // processor's slot state.
    const TriggerSlotWindow window{ s.startedAt, s.triggeredAt, s.sourceStart, s.gateLength, s.loopBack };
    emitTriggerSlotNotes(window, slot & 7, regionNotes, index, settings, blockStart, blockEnd, triggerTieTables,
                         output);
}

}  // namespace tq
