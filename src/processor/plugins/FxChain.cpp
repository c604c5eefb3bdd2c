/*
 * Runs audio through a row of hosted plug-in slots in series, and loads, clears, swaps, saves and
 * restores them. Instances are created asynchronously and installed on the message thread;
 * processSlotsLocked then feeds each active one the output of the slot before it. slotLock guards
 * the instance pointers: changes to the chain wait for it, while processing only tries it and
 * leaves the slots out when it is busy. restoreMutex guards the saved elements of slots whose
 * restore is unfinished, so that writeState can hand them back unchanged. Callbacks that may
 * arrive late check the shared alive flag before touching the object, and plug-in loads also check
 * a ticket per slot.
 */
#include "processor/plugins/FxChain.h"

#include "hosting/HostedTeardown.h"
#include "hosting/Vst3RunLoop.h"

namespace tq
{

namespace
{

bool validSlot (int slot) noexcept { return slot >= 0 && slot < FxChain::kNumSlots; }

// Covers the buffer's full channel count, while the slots work on the first two channels at most.
void multiplyAll (juce::AudioBuffer<float>& buffer, float gain) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.applyGain (ch, 0, buffer.getNumSamples(), gain);
}

juce::String flagText (bool value) { return value ? "1" : "0"; }

// Uses JUCE's own base64 form, which only MemoryBlock::fromBase64Encoding reads back, as the
// restore callback in readState does.
juce::String instanceStateText (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block.toBase64Encoding();
}

} // namespace

void FxChain::FxLearnGesture::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (code == nullptr)
        return;
    int expected = -1;
    // Packs slot and parameter into one number: slot 2, parameter 37 gives 200037. The exchange
    // succeeds only while the code is still -1, so the first gesture wins and later ones leave it
    // alone.
    code->compare_exchange_strong (expected, slot * 100000 + parameterIndex);
}

// The alive flag is shared because queued callbacks hold their own copy, which stays readable
// after the chain is gone.
FxChain::FxChain()
    : alive (std::make_shared<std::atomic<bool>> (true))
{
    for (int i = 0; i < kNumSlots; ++i)
        learnGestures[static_cast<size_t> (i)].slot = i;
}

FxChain::~FxChain()
{
    // Cleared first, so a load or posted restore that arrives later returns without touching the
    // members being torn down. The learn listeners then come off while their instances still
    // exist.
    alive->store (false);
    for (int i = 0; i < kNumSlots; ++i)
        forgetLearnSource (i);
    // After any of their editors still queued.
    for (auto& s : slots)
        retireHostedInstance (std::move (s.instance));
}

// Has to run before the instance is retired, since learnSource is a plain pointer to it. A
// repeated call does nothing.
void FxChain::forgetLearnSource (int slot)
{
    auto& source = learnSource[static_cast<size_t> (slot)];
    if (source != nullptr)
    {
        source->removeListener (&learnGestures[static_cast<size_t> (slot)]);
        source = nullptr;
    }
}

void FxChain::loadSlot (int slot, const juce::String& path, juce::AudioPluginFormatManager& formatManager,
                        PluginSlotCallback callback)
{
    // A request of the user's replaces whatever a restore still had on its way to this slot.
    if (validSlot (slot))
        finishRestoringSlot (slot);
    // The slot's kept element is gone by now, so writeState saves what the slot itself holds and
    // not the record from the restore.
    requestSlot (slot, path, formatManager, std::move (callback));
}

// Takes restoreMutex itself, and a std::mutex is not recursive, so a caller must not already hold
// it.
void FxChain::finishRestoringSlot (int slot)
{
    const std::lock_guard<std::mutex> guard (restoreMutex);
    restoringSlots[static_cast<size_t> (slot)].reset();
}

bool FxChain::isRestorePending() const
{
    const std::lock_guard<std::mutex> guard (restoreMutex);
    if (postedRead != nullptr)
        return true;
    for (const auto& s : restoringSlots)
        if (s != nullptr)
            return true;
    return false;
}

// Serves both user loads and restores. An invalid slot or an unrecognised file calls the callback
// before this returns; otherwise it comes after creation finishes. It is not called at all when a
// newer request has taken the slot or the chain is gone.
void FxChain::requestSlot (int slot, const juce::String& path, juce::AudioPluginFormatManager& formatManager,
                           PluginSlotCallback callback)
{
    if (! validSlot (slot))
    {
        if (callback)
            callback (false, "bad slot");
        return;
    }

    juce::PluginDescription description;
    juce::String error;
    if (! findFirstPluginDescription (formatManager, path, description, error))
    {
        if (callback)
            callback (false, error);
        return;
    }

    // Each request raises the slot's ticket, and its result counts only while that ticket is
    // current. If two loads take tickets 5 and 6, the result of 5 is dropped even when it arrives
    // last.
    const auto ticket = ++loadTicket[static_cast<size_t> (slot)];
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const int block = blockSize >= 1 ? blockSize : 512;

    keepVst3RunLoopForProcess();
    formatManager.createPluginInstanceAsync (
        description, rate, block,
        [this, slot, callback = std::move (callback), path, aliveFlag = alive, ticket] (std::unique_ptr<juce::AudioPluginInstance> instance,
                                                                                        const juce::String& creationError) mutable
        {
            // The flag must be tested first, because loadTicket is a member and can be read only
            // while the chain exists.
            if (! aliveFlag->load() || loadTicket[static_cast<size_t> (slot)].load() != ticket)
                return;  // the instance, if any, is deleted here

            if (instance == nullptr)
            {
                if (callback)
                    callback (false, creationError);
                return;
            }

            // Comes before the callback, so that a restore finds the new instance in the slot and
            // can apply its saved state.
            install (slot, std::move (instance), path);
            if (callback)
                callback (true, {});
        });
}

void FxChain::install (int slot, std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& path)
{
    // Frees a plug-in and closes its editors: never off the message thread.
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    auto& s = slots[static_cast<size_t> (slot)];

    // Two channels in and out, to match the two-channel views processSlotsLocked passes. An
    // unprepared chain skips the next step, and prepare does it later for the installed instances.
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    if (prepared)
    {
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    // Called before the swap, while the slot still holds the old instance, so a listener can let
    // go of it in time.
    if (onSlotWillChange)
        onSlotWillChange (slot);
    // A learn listener on the instance being replaced goes with it.
    forgetLearnSource (slot);

    const auto newName = instance->getPluginDescription().name;
    {
        // Only the pointers change hands under the lock. Processing skips the slots while it is
        // held, so the slow work of preparing the new plug-in and retiring the old one stays
        // outside.
        const juce::SpinLock::ScopedLockType lock (slotLock);
        std::swap (s.instance, instance);
    }
    retireHostedInstance (std::move (instance));  // the old one, outside the lock, after its editors

    // The slot starts with neutral settings. When a restore asked for the load, its callback
    // writes the saved values over these afterwards.
    s.name = newName;
    s.file = path;
    s.missing = false;
    s.keptState = {};
    s.bypass.store (false);
    s.recvMidi.store (false);
    s.mix.store (1.0f);
    s.gain.store (1.0f);
    ++revision;
}

void FxChain::clearSlot (int slot)
{
    if (! validSlot (slot))
        return;
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    auto& s = slots[static_cast<size_t> (slot)];

    forgetLearnSource (slot);
    if (onSlotWillChange)
        onSlotWillChange (slot);

    // Declared outside the locked scope, so the old instance outlives the lock and is retired
    // after it.
    std::unique_ptr<juce::AudioPluginInstance> old;
    {
        const juce::SpinLock::ScopedLockType lock (slotLock);
        std::swap (old, s.instance);
    }
    retireHostedInstance (std::move (old));

    // With no instance and missing set to false, the slot has nothing of its own for writeState to
    // save.
    s.name = {};
    s.file = {};
    s.missing = false;
    s.keptState = {};
    ++revision;
}

void FxChain::swapSlots (int a, int b)
{
    if (! validSlot (a) || ! validSlot (b) || a == b)
        return;
    auto& first = slots[static_cast<size_t> (a)];
    auto& second = slots[static_cast<size_t> (b)];

    // A learn listener reports its position; it does not follow the instance.
    forgetLearnSource (a);
    forgetLearnSource (b);
    {
        // Both pointers move under one lock, so a block sees either the old order or the new one,
        // never a plug-in twice or not at all.
        const juce::SpinLock::ScopedLockType lock (slotLock);
        std::swap (first.instance, second.instance);
    }

    std::swap (first.name, second.name);
    std::swap (first.file, second.file);
    // exchange returns the second slot's old value while storing the first's. With mixes 0.3 and
    // 0.8, the second takes 0.3 and the returned 0.8 goes to the first.
    first.bypass.store (second.bypass.exchange (first.bypass.load()));
    first.mix.store (second.mix.exchange (first.mix.load()));
    first.gain.store (second.gain.exchange (first.gain.load()));
    ++revision;
}

void FxChain::prepare (double rate, int block)
{
    sampleRate = rate;
    // At least 16 samples. processSlotsLocked compares each block with this size and runs the
    // slots only when the block fits.
    blockSize = juce::jmax (block, 16);
    dryBuffer.setSize (2, blockSize);
    dryBuffer.clear();
    monoScratch.setSize (2, blockSize);
    monoScratch.clear();
    // Reserved here so that ordinary blocks can add their events without allocating during
    // processing.
    slotMidi.ensureSize (65536);

    // Waits for the lock, so no block runs through a plug-in while it is being prepared.
    const juce::SpinLock::ScopedLockType lock (slotLock);
    for (auto& s : slots)
        if (s.instance != nullptr)
        {
            s.instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            s.instance->prepareToPlay (sampleRate, blockSize);
        }
    prepared = true;
}

void FxChain::releaseSlots()
{
    const juce::SpinLock::ScopedLockType lock (slotLock);
    for (auto& s : slots)
        if (s.instance != nullptr)
            s.instance->releaseResources();
    // From here on install leaves new instances unprepared, until the next prepare call reaches
    // them.
    prepared = false;
}

// The caller must hold slotLock. Slots run in series, so their latencies add up: 64 and 128
// samples with a third slot bypassed give 192.
int FxChain::getLatencySamplesWhileLocked() const noexcept
{
    int total = 0;
    for (const auto& s : slots)
        if (s.instance != nullptr && ! s.bypass.load())
            total += s.instance->getLatencySamples();
    return total;
}

int FxChain::getLatencySamples()
{
    // juce::SpinLock is not re-entrant, so code already holding slotLock must call the function
    // above instead.
    const juce::SpinLock::ScopedLockType lock (slotLock);
    return getLatencySamplesWhileLocked();
}

// Never waits. False means a busy lock as well as an invalid slot, an empty slot or a parameter
// index out of range, so the caller cannot tell these apart.
bool FxChain::trySetSlotParameter (int slot, int parameterIndex, float value) noexcept
{
    if (! validSlot (slot))
        return false;
    const juce::SpinLock::ScopedTryLockType lock (slotLock);
    if (! lock.isLocked())
        return false;
    auto* instance = slots[static_cast<size_t> (slot)].instance.get();
    if (instance == nullptr)
        return false;
    const auto& params = instance->getParameters();
    if (parameterIndex < 0 || parameterIndex >= params.size())
        return false;
    // setValue changes the plug-in's parameter without notifying the host, unlike
    // setValueNotifyingHost. The value is first limited to the normalised range.
    params.getUnchecked (parameterIndex)->setValue (juce::jlimit (0.0f, 1.0f, value));
    return true;
}

void FxChain::setSlotMix (int slot, float value) noexcept
{
    if (validSlot (slot))
        slots[static_cast<size_t> (slot)].mix.store (juce::jlimit (0.0f, 1.0f, value));
}

float FxChain::getSlotMix (int slot) const noexcept
{
    // An invalid slot reads as fully wet, the same value install gives a fresh slot.
    return validSlot (slot) ? slots[static_cast<size_t> (slot)].mix.load() : 1.0f;
}

// Reads only the atomic flags and takes no lock. It does not check whether a slot holds an
// instance.
bool FxChain::wantsMidi() const noexcept
{
    for (const auto& s : slots)
        if (s.recvMidi.load() && ! s.bypass.load())
            return true;
    return false;
}

// Applies the generator gain, the slots in index order, then the master gain. It tries slotLock
// itself despite its name; if the lock is already held, the slots are left out and both gains
// still apply.
void FxChain::processSlotsLocked (juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead,
                                  const juce::MidiBuffer* midi) noexcept
{
    if (const float g = generatorGain.load(); g != 1.0f)
        multiplyAll (buffer, g);

    {
        const juce::SpinLock::ScopedTryLockType lock (slotLock);
        const int numSamples = buffer.getNumSamples();
        // A block larger than prepared passes the slots unprocessed, because the scratch buffers
        // are not resized here. After prepare with 512, a block of 1024 samples gets only the two
        // gains.
        if (lock.isLocked() && numSamples <= blockSize && buffer.getNumChannels() > 0
            && dryBuffer.getNumSamples() >= numSamples && monoScratch.getNumSamples() >= numSamples)
        {
            const int n = juce::jmin (buffer.getNumChannels(), 2);
            for (auto& s : slots)
            {
                auto* instance = s.instance.get();
                if (instance == nullptr || s.bypass.load())
                    continue;

                // Taken anew for each slot, so the mix below blends this slot's input with its
                // output, not the signal that entered the chain.
                for (int ch = 0; ch < n; ++ch)
                    dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

                instance->setPlayHead (playHead);
                // Cleared for each slot because processBlock may leave the plug-in's own events in
                // the buffer, which must not reach the next slot. Without recvMidi the plug-in
                // gets an empty buffer.
                slotMidi.clear();
                if (midi != nullptr && s.recvMidi.load())
                    for (const auto event : *midi)
                        if (event.samplePosition >= 0)
                            slotMidi.addEvent (event.data, event.numBytes, event.samplePosition);

                if (n == 2)
                {
                    // The view points at the caller's samples without copying, so the plug-in
                    // works in place. It also hides channels beyond the second.
                    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, numSamples);
                    instance->processBlock (view, slotMidi);
                }
                else
                {
                    // The instance plays two channels; a one-channel view would reach it with
                    // its second channel missing. The mono signal goes in on both.
                    monoScratch.copyFrom (0, 0, buffer, 0, 0, numSamples);
                    monoScratch.copyFrom (1, 0, buffer, 0, 0, numSamples);
                    juce::AudioBuffer<float> view (monoScratch.getArrayOfWritePointers(), 2, numSamples);
                    instance->processBlock (view, slotMidi);
                    // The mono buffer takes back the plug-in's first output channel.
                    buffer.copyFrom (0, 0, monoScratch, 0, 0, numSamples);
                }

                // From 0.999 up the slot counts as fully wet and the blend is skipped. With mix
                // 0.25, wet 0.8 and dry 0.4, a sample becomes 0.2 + 0.3 = 0.5.
                if (const float mix = s.mix.load(); mix < 0.999f)
                    for (int ch = 0; ch < n; ++ch)
                    {
                        auto* wet = buffer.getWritePointer (ch);
                        const auto* dry = dryBuffer.getReadPointer (ch);
                        for (int i = 0; i < numSamples; ++i)
                            wet[i] = mix * wet[i] + (1.0f - mix) * dry[i];
                    }

                // Applied after the mix, so it scales the dry share as well as the wet.
                if (const float g = s.gain.load(); g != 1.0f)
                    for (int ch = 0; ch < n; ++ch)
                        buffer.applyGain (ch, 0, numSamples, g);
            }
        }
    }

    if (const float g = masterGain.load(); g != 1.0f)
        multiplyAll (buffer, g);
}

// Each slot is saved from one source, tried in this order: a restore still waiting for the message
// thread, the kept element of an unfinished load, then the slot itself. The written array stops a
// later source from adding a slot twice.
std::unique_ptr<juce::XmlElement> FxChain::writeState()
{
    auto element = std::make_unique<juce::XmlElement> ("FxChain");
    element->setAttribute ("masterGain", juce::String (masterGain.load()));
    element->setAttribute ("generatorGain", juce::String (generatorGain.load()));

    // Slots a restore has not finished go out as they were read.
    std::array<bool, kNumSlots> written {};
    {
        const std::lock_guard<std::mutex> guard (restoreMutex);
        auto writeAsRead = [&] (const juce::XmlElement& slotElement, int index)
        {
            if (validSlot (index) && ! written[static_cast<size_t> (index)])
            {
                element->addChildElement (new juce::XmlElement (slotElement));
                written[static_cast<size_t> (index)] = true;
            }
        };
        if (postedRead != nullptr)
        {
            for (auto* child : postedRead->getChildWithTagNameIterator ("Slot"))
                writeAsRead (*child, child->getIntAttribute ("index", -1));
            written.fill (true);  // the posted read empties every other slot
        }
        for (int i = 0; i < kNumSlots; ++i)
            if (const auto& kept = restoringSlots[static_cast<size_t> (i)]; kept != nullptr)
                writeAsRead (*kept, i);
    }

    // restoreMutex is released by now, so the two locks are never held together here. This lock
    // keeps each instance in place while it is asked for its state.
    const juce::SpinLock::ScopedLockType lock (slotLock);
    for (int i = 0; i < kNumSlots; ++i)
    {
        auto& s = slots[static_cast<size_t> (i)];
        const bool loaded = s.instance != nullptr;
        // An empty slot is left out, but a missing plug-in with a file is written with its kept
        // state, so it can load again once the file is back.
        if (written[static_cast<size_t> (i)] || (! loaded && ! (s.missing && s.file.isNotEmpty())))
            continue;

        auto* child = element->createNewChildElement ("Slot");
        child->setAttribute ("index", i);
        child->setAttribute ("file", s.file);
        child->setAttribute ("name", s.name);
        child->setAttribute ("bypass", flagText (s.bypass.load()));
        child->setAttribute ("recvMidi", flagText (s.recvMidi.load()));
        child->setAttribute ("mix", juce::String (s.mix.load()));
        child->setAttribute ("gain", juce::String (s.gain.load()));
        child->setAttribute ("state", loaded ? instanceStateText (*s.instance) : s.keptState);
    }
    return element;
}

// Stores the saved settings without an instance. The index must already be valid, since it is used
// unchecked, and the fields are set before onSlotMissing runs so that the listener sees the
// finished record.
void FxChain::recordMissing (int slot, const juce::String& file, const juce::String& name, const juce::String& state,
                             bool bypass, bool recvMidi, float mix, float gain)
{
    auto& s = slots[static_cast<size_t> (slot)];
    s.missing = true;
    s.file = file;
    s.name = name;
    s.keptState = state;
    s.bypass.store (bypass);
    s.recvMidi.store (recvMidi);
    s.mix.store (mix);
    s.gain.store (gain);
    if (onSlotMissing)
        onSlotMissing (slot, missingPluginDisplayName (name, file));
    ++revision;
}

// The two gains take effect at once on the calling thread, while slots are rebuilt on the message
// thread. onRestored runs once for each slot whose plug-in loads, and not for a missing one.
void FxChain::readState (const juce::XmlElement& element, juce::AudioPluginFormatManager& formatManager,
                         std::function<void()> onRestored)
{
    masterGain.store (static_cast<float> (element.getDoubleAttribute ("masterGain", 1.0)));
    generatorGain.store (static_cast<float> (element.getDoubleAttribute ("generatorGain", 1.0)));

    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // A host restoring on its own thread: emptying slots frees plug-ins and closes their
        // editors, which only the message thread may do.
        std::shared_ptr<juce::XmlElement> copy = std::make_shared<juce::XmlElement> (element);
        {
            // Kept until the posted call runs, so that isRestorePending reports the restore and
            // writeState saves the new state, not the slots about to be emptied.
            const std::lock_guard<std::mutex> guard (restoreMutex);
            postedRead = std::make_unique<juce::XmlElement> (element);
        }
        // The format manager is captured by reference and must outlive the posted call. The
        // element is copied because the caller's may be gone by then.
        juce::MessageManager::callAsync ([this, aliveFlag = alive, copy, &formatManager, onRestored]
        {
            if (aliveFlag->load())
                readState (*copy, formatManager, onRestored);
        });
        return;
    }

    {
        // The posted read is replaced by the per-slot elements under one lock. A save from another
        // thread therefore finds one or the other, never a gap between them.
        const std::lock_guard<std::mutex> guard (restoreMutex);
        postedRead.reset();
        for (auto& kept : restoringSlots)
            kept.reset();
        for (auto* child : element.getChildWithTagNameIterator ("Slot"))
            if (const int index = child->getIntAttribute ("index", -1); validSlot (index))
                restoringSlots[static_cast<size_t> (index)] = std::make_unique<juce::XmlElement> (*child);
    }

    // The new elements are already kept, so a save made while the slots are being emptied still
    // writes the restored setup.
    for (int i = 0; i < kNumSlots; ++i)
        if (slots[static_cast<size_t> (i)].instance != nullptr)
            clearSlot (i);

    const auto rule = fileRule.has_value() ? *fileRule : PluginFileRule::forCurrentUser();

    for (auto* child : element.getChildWithTagNameIterator ("Slot"))
    {
        const int index = child->getIntAttribute ("index", -1);
        if (! validSlot (index))
            continue;

        const auto file = child->getStringAttribute ("file");
        const auto name = child->getStringAttribute ("name");
        const bool bypass = child->getIntAttribute ("bypass", 0) != 0;
        const bool recvMidi = child->getIntAttribute ("recvMidi", 0) != 0;
        const float mix = static_cast<float> (child->getDoubleAttribute ("mix", 1.0));
        const float gain = static_cast<float> (child->getDoubleAttribute ("gain", 1.0));
        const auto state = child->getStringAttribute ("state");

        // A missing file, a file outside the allowed plug-in folders, and a plug-in that
        // does not instantiate all keep their record, so the next save loses nothing.
        if (file.isEmpty() || ! juce::File::isAbsolutePath (file) || ! juce::File (file).exists()
            || ! rule.allows (file))
        {
            // The record is complete before the kept element is released. In the reverse order, a
            // save in between would find neither.
            recordMissing (index, file, name, state, bypass, recvMidi, mix, gain);
            finishRestoringSlot (index);
            continue;
        }

        // An unrecognised file runs this callback at once, a real load runs it later. In both
        // cases requestSlot has made sure that the chain still exists.
        requestSlot (index, file, formatManager,
                  [this, index, file, name, state, bypass, recvMidi, mix, gain, onRestored] (bool ok, const juce::String&)
                  {
                      if (! ok)
                      {
                          recordMissing (index, file, name, state, bypass, recvMidi, mix, gain);
                          finishRestoringSlot (index);
                          return;
                      }

                      auto& s = slots[static_cast<size_t> (index)];
                      juce::MemoryBlock block;
                      // Text that does not decode, or decodes to nothing, leaves the plug-in in
                      // the state it was created with.
                      if (block.fromBase64Encoding (state) && block.getSize() > 0)
                      {
                          // Keeps block processing away from the plug-in while its state changes;
                          // blocks arriving meanwhile leave the slots out.
                          const juce::SpinLock::ScopedLockType lock (slotLock);
                          if (s.instance != nullptr)
                              s.instance->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
                      }
                      // Has to follow install, which resets these four to neutral values.
                      s.bypass.store (bypass);
                      s.recvMidi.store (recvMidi);
                      s.mix.store (mix);
                      s.gain.store (gain);
                      ++revision;
                      // Released only now that state and settings are in place. Until this point a
                      // save writes the element as it was read, not a half-restored slot.
                      finishRestoringSlot (index);
                      if (onRestored)
                          onRestored();
                  });
    }
}

} // namespace tq
