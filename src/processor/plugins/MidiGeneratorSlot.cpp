/*
 * Hosts one MIDI plug-in, from asynchronous creation through processing to saving and restoring. A
 * load or release swaps the instance under the spin lock and retires the old one outside it, while
 * process only tries that lock and leaves the MIDI unchanged when it fails. A restore stores the
 * element it read, loads the plug-in, applies the state and then drops the element, so a save in
 * between writes what was read. Callbacks that can run late check the shared alive flag before
 * they touch the slot.
 */
#include "processor/plugins/MidiGeneratorSlot.h"

#include "hosting/HostedTeardown.h"
#include "hosting/Vst3RunLoop.h"

namespace tq
{

MidiGeneratorSlot::MidiGeneratorSlot()
    : alive (std::make_shared<std::atomic<bool>> (true))
{
}

MidiGeneratorSlot::~MidiGeneratorSlot()
{
    // Lowered first, so a pending creation or posted read returns without using the destroyed
    // slot. Those callbacks hold their own reference to the flag, which therefore outlives the
    // slot.
    alive->store (false);
    retireHostedInstance (std::move (instance));  // after its editor if that is still queued
}

void MidiGeneratorSlot::loadPlugin (const juce::String& path, juce::AudioPluginFormatManager& formatManager,
                                    PluginSlotCallback callback)
{
    juce::PluginDescription description;
    juce::String error;
    if (! findFirstPluginDescription (formatManager, path, description, error))
    {
        if (callback)
            callback (false, error);
        return;
    }

    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const int block = blockSize >= 1 ? blockSize : 512;

    keepVst3RunLoopForProcess();
    formatManager.createPluginInstanceAsync (
        description, rate, block,
        [this, callback = std::move (callback), path, aliveFlag = alive] (std::unique_ptr<juce::AudioPluginInstance> created,
                                                                          const juce::String& creationError) mutable
        {
            // Has to come before any use of a member, since `this` may be gone by now.
            if (! aliveFlag->load())
                return;

            if (created == nullptr)
            {
                if (callback)
                    callback (false, creationError);
                return;
            }

            // Uses the current rate and block size rather than those of the request, because
            // prepare may have run while the plug-in was being created.
            created->setPlayConfigDetails (2, 2, sampleRate, blockSize);
            // Prepared before the swap and outside the lock, so process never meets an unprepared
            // instance and is not shut out meanwhile. If the slot is not prepared yet, prepare
            // does this later.
            if (prepared)
            {
                created->setRateAndBufferSizeDetails (sampleRate, blockSize);
                created->prepareToPlay (sampleRate, blockSize);
            }
            // Frees a plug-in and closes its editor: never off the message thread.
            jassert (juce::MessageManager::existsAndIsCurrentThread());
            // Called while the old instance is still installed, so the listener can let go of it.
            if (instance != nullptr && onWillChange)
                onWillChange();

            const auto newName = created->getPluginDescription().name;
            {
                // Held for the pointer swap alone. Afterwards `created` owns the old instance,
                // which is retired once the lock is free.
                const juce::SpinLock::ScopedLockType sl (lock);
                std::swap (instance, created);
            }
            retireHostedInstance (std::move (created));

            name = newName;
            file = path;
            missing = false;
            keptState = {};
            bypass.store (false);
            ++revision;
            if (callback)
                callback (true, {});
        });
}

void MidiGeneratorSlot::release()
{
    // An already empty slot sends no notice and keeps its revision. The bypass flag is left alone
    // in either case.
    if (instance == nullptr && name.isEmpty() && ! missing)
        return;
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (onWillChange)
        onWillChange();
    std::unique_ptr<juce::AudioPluginInstance> old;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (old, instance);
    }
    retireHostedInstance (std::move (old));

    name = {};
    file = {};
    missing = false;
    keptState = {};
    ++revision;
}

void MidiGeneratorSlot::prepare (double rate, int block)
{
    // Held throughout, so process cannot use the instance or scratch while they change; blocks in
    // that time pass through.
    const juce::SpinLock::ScopedLockType sl (lock);
    sampleRate = rate;
    blockSize = juce::jmax (block, 16);
    scratch.setSize (2, blockSize);
    scratch.clear();
    if (instance != nullptr)
    {
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }
    prepared = true;
}

void MidiGeneratorSlot::releaseResources()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (instance != nullptr)
        instance->releaseResources();
    prepared = false;
}

void MidiGeneratorSlot::process (juce::MidiBuffer& midi, juce::AudioPlayHead* playHead, int numSamples) noexcept
{
    if (bypass.load())
        return;

    const juce::SpinLock::ScopedTryLockType sl (lock);
    // The view below points into scratch, so a longer block would run past its end: with 512
    // prepared, a block of 1024 passes through unchanged.
    if (! sl.isLocked() || instance == nullptr || numSamples <= 0 || numSamples > blockSize
        || scratch.getNumSamples() < numSamples)
        return;

    // The plug-in needs somewhere to write audio, but that output is dropped; only its changes to
    // `midi` reach the caller.
    juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), 2, numSamples);
    view.clear();
    instance->setPlayHead (playHead);
    instance->processBlock (view, midi);
    lastProcessMs.store (juce::Time::getMillisecondCounter());
}

void MidiGeneratorSlot::setRestoringElement (const juce::XmlElement* element)
{
    const std::lock_guard<std::mutex> guard (restoreMutex);
    // Stores a copy, so the caller's element may go away afterwards; null ends the restore.
    restoringElement = element != nullptr ? std::make_unique<juce::XmlElement> (*element) : nullptr;
}

std::unique_ptr<juce::XmlElement> writeMidiGeneratorState (MidiGeneratorSlot& slot)
{
    {
        const std::lock_guard<std::mutex> guard (slot.restoreMutex);
        if (slot.restoringElement != nullptr)
            return std::make_unique<juce::XmlElement> (*slot.restoringElement);
    }

    auto element = std::make_unique<juce::XmlElement> ("MidiGenerator");
    element->setAttribute ("bypass", slot.bypass.load() ? "1" : "0");

    // Keeps process out of the plug-in while its state is captured.
    const juce::SpinLock::ScopedLockType sl (slot.lock);
    if (slot.instance != nullptr)
    {
        element->setAttribute ("file", slot.file);
        element->setAttribute ("name", slot.name);
        juce::MemoryBlock block;
        slot.instance->getStateInformation (block);
        element->setAttribute ("state", block.toBase64Encoding());
    }
    else if (slot.missing && slot.file.isNotEmpty())
    {
        element->setAttribute ("file", slot.file);
        element->setAttribute ("name", slot.name);
        element->setAttribute ("state", slot.keptState);
    }
    return element;
}

void readMidiGeneratorState (MidiGeneratorSlot& slot, const juce::XmlElement& element,
                             juce::AudioPluginFormatManager& formatManager, std::function<void()> onRestored)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Releasing the generator frees it and closes its editor: message thread only.
        slot.setRestoringElement (&element);
        // The caller's element may be gone when the message runs, so the lambda shares a copy. The
        // format manager is captured by reference and must outlive the message.
        auto copy = std::make_shared<juce::XmlElement> (element);
        juce::MessageManager::callAsync ([&slot, aliveFlag = slot.alive, copy, &formatManager, onRestored]
        {
            if (aliveFlag->load())
                readMidiGeneratorState (slot, *copy, formatManager, onRestored);
        });
        return;
    }
    slot.setRestoringElement (&element);

    const bool bypass = element.getIntAttribute ("bypass", 0) != 0;
    slot.bypass.store (bypass);
    if (slot.name.isNotEmpty() || slot.missing)
        slot.release();

    const auto file = element.getStringAttribute ("file");
    // The absolute-path test comes before juce::File is built from the text, as that class expects
    // a full path. When any test fails the slot stays empty, with no record and no onRestored
    // call.
    if (file.isEmpty() || ! juce::File::isAbsolutePath (file) || ! juce::File (file).exists())
    {
        slot.setRestoringElement (nullptr);
        return;
    }

    const auto name = element.getStringAttribute ("name");
    const auto state = element.getStringAttribute ("state");

    // Kept as a record (and reported) when the file may not be loaded or does not load.
    auto keepRecord = [&slot, file, name, state]
    {
        // From here a save writes the record set below instead of the stored element.
        slot.setRestoringElement (nullptr);
        slot.missing = true;
        slot.file = file;
        slot.name = name;
        slot.keptState = state;
        ++slot.revision;
        if (slot.onMissing)
            slot.onMissing (missingPluginDisplayName (name, file));
    };

    const auto& rule = slot.getPluginFileRule();
    if (! (rule.has_value() ? *rule : PluginFileRule::forCurrentUser()).allows (file))
    {
        keepRecord();
        return;
    }

    // The callback may hold the slot by reference because loadPlugin calls it either at once or
    // after its alive check.
    slot.loadPlugin (file, formatManager,
                     [&slot, state, bypass, onRestored, keepRecord] (bool ok, const juce::String&)
                     {
                         if (! ok)
                         {
                             keepRecord();
                             return;
                         }
                         juce::MemoryBlock block;
                         if (block.fromBase64Encoding (state) && block.getSize() > 0)
                         {
                             // Keeps process from running the plug-in while its state is replaced.
                             const juce::SpinLock::ScopedLockType sl (slot.lock);
                             if (slot.instance != nullptr)
                                 slot.instance->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
                         }
                         // Set again because installing the plug-in reset bypass to false.
                         slot.bypass.store (bypass);
                         ++slot.revision;
                         // Dropped only after the state is applied; any earlier, a save could
                         // write the plug-in's initial state over the saved one.
                         slot.setRestoringElement (nullptr);
                         if (onRestored)
                             onRestored();
                     });
}

} // namespace tq
