// The processor's Link swaps: taking another instance's notes (and copying edits back), taking
// its synth, and giving the own back when asked or when the partner goes away.

#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
// Also false when no message manager exists, and asking does not create one.
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
}  // namespace

// ---- notes link ------------------------------------------------------------------------------

void TonquillAudioProcessor::linkNotesFrom(TonquillAudioProcessor& source)
{
    auto& registry = InstanceLinkRegistry::getInstance();
    if (&source == this || !registry.isRegistered(&source))
        return;
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    // Refuses the direct reverse of an existing link, in which two instances would keep copying
    // into each other. Only the flag is set; notes and record stay as they were.
    if (source.getLinkNotesSource() == this)
    {
        linkRefused.store(true);
        return;
    }
    if (linkSwapRecord == nullptr)
        linkSwapRecord = std::make_unique<LinkSwapRecord>();
    // Saves the own notes only on the way in from an unlinked state. Going from source B straight
    // to C must not store B's notes as the own ones. The null test covers an own sequence that was
    // empty: savedNotes is then empty too, and that alone would look like nothing saved.
    if (linkSwapRecord->savedNotes.empty() && linkNotesSource.load() == nullptr)
        linkSwapRecord->savedNotes = mainSequence.getNotes();

    const auto copy = source.mainSequence.getNotes();
    mainSequence.clearQueuedState();
    mainSequence.pushUndo();
    mainSequence.setNotes(copy);
    // Both baselines are read after the write, so the copy itself does not count as an edit and
    // isLinkExchangeDue stays false until one side changes again.
    linkPushedVersion = mainSequence.getRevision();
    linkSourceSeenVersion = source.mainSequence.getRevision();
    linkNotesSource.store(&source);
}

// Overwrites the source's main notes with this instance's whole sequence, after an undo step on
// the source. exchangeLinkedNotes and unlinkNotes call it with linkLock already held, which works
// because that mutex is recursive.
void TonquillAudioProcessor::pushNotesToLinkSource()
{
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    auto* source = linkNotesSource.load();
    if (source == nullptr || !InstanceLinkRegistry::getInstance().isRegistered(source))
        return;
    const auto copy = mainSequence.getNotes();
    source->mainSequence.pushUndo();
    source->mainSequence.setNotes(copy);
    linkPushedVersion = mainSequence.getRevision();
    linkSourceSeenVersion = source->mainSequence.getRevision();
}

// Compares revisions only and copies no notes; exchangeLinkedNotes repeats the comparison and does
// the work.
bool TonquillAudioProcessor::isLinkExchangeDue() const
{
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    const auto* source = linkNotesSource.load();
    return source != nullptr
           && (mainSequence.getRevision() != linkPushedVersion || source->mainSequence.getRevision() != linkSourceSeenVersion);
}

// The caller must hold linkLock. Unlike the first copy in linkNotesFrom, this one adds no undo
// step.
void TonquillAudioProcessor::copyLinkedSourceIn(TonquillAudioProcessor& source)
{
    mainSequence.setNotes(source.mainSequence.getNotes());
    linkPushedVersion = mainSequence.getRevision();
    linkSourceSeenVersion = source.mainSequence.getRevision();
}

// Returns true only when this instance's own notes were replaced, so a push to the source gives
// false.
bool TonquillAudioProcessor::exchangeLinkedNotes()
{
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    auto* source = linkNotesSource.load();
    if (source == nullptr || !InstanceLinkRegistry::getInstance().isRegistered(source))
        return false;
    const bool ownChanged = mainSequence.getRevision() != linkPushedVersion;
    const bool sourceChanged = source->mainSequence.getRevision() != linkSourceSeenVersion;
    // Own edits win when both sides changed. With own revision 5 against baseline 4 and source 9
    // against 8, the own notes are pushed, the source's edit is overwritten and both baselines
    // move on, so nothing is copied back.
    if (ownChanged)
    {
        pushNotesToLinkSource();
        return false;
    }
    if (sourceChanged)
    {
        copyLinkedSourceIn(*source);
        return true;
    }
    return false;
}

void TonquillAudioProcessor::unlinkNotes()
{
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    if (linkSwapRecord == nullptr)
        return;
    // The push has to come first: it needs linkNotesSource still set and the linked notes still in
    // mainSequence. After the next lines it would send the restored own notes to the source.
    pushNotesToLinkSource();
    mainSequence.pushUndo();
    mainSequence.setNotes(linkSwapRecord->savedNotes);
    linkSwapRecord->savedNotes.clear();
    linkNotesSource.store(nullptr);
    linkPushedVersion = 0;
    linkSourceSeenVersion = 0;
    // Both swaps share one record, so it is dropped only when the synth swap has ended too;
    // takeOwnSynthLocked makes the matching check.
    if (linkSynthPartner.load() == nullptr)
        linkSwapRecord.reset();
}

bool TonquillAudioProcessor::hasLinkSwapRecord() const
{
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    return linkSwapRecord != nullptr;
}

NoteList TonquillAudioProcessor::getLinkSavedNotes() const
{
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    return linkSwapRecord != nullptr ? linkSwapRecord->savedNotes : NoteList{};
}

// ---- synth swap ------------------------------------------------------------------------------

void TonquillAudioProcessor::linkSynthFrom(TonquillAudioProcessor& partner)
{
    auto& registry = InstanceLinkRegistry::getInstance();
    if (&partner == this || !registry.isRegistered(&partner))
        return;
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    if (partner.getLinkSynthPartner() == this)
    {
        linkRefused.store(true);
        return;
    }
    if (linkSwapRecord == nullptr)
        linkSwapRecord = std::make_unique<LinkSwapRecord>();
    auto& record = *linkSwapRecord;
    // A non-null hostedState marks the own synth as saved. A second swap, from B to C, skips this
    // block, so B's synth is never recorded as the own one.
    if (record.hostedState == nullptr)
    {
        record.hostedState = synthHost.saveState();
        // An empty element stands in when there is no state to save, since a null here would make
        // takeOwnSynthLocked find nothing to give back.
        if (record.hostedState == nullptr)
            record.hostedState = std::make_unique<juce::XmlElement>("HostedPlugin");
        record.savedInstrumentType = static_cast<std::uint8_t>(getBuiltInKind());
        // Every slot starts with target -1, so parameters that were unmapped before the swap are
        // unmapped again by applyOwnSynth.
        record.savedMappings.assign(static_cast<size_t>(kNumMappableParameters), LinkSavedMapping{});
        for (int i = 0; i < kNumMappableParameters; ++i)
            if (const auto* p = getMappableParameter(i); p != nullptr && p->isMapped())
                record.savedMappings[static_cast<size_t>(i)] = { p->getTargetIndex(), p->getTargetName() };
    }

    const auto partnerState = partner.synthHost.saveState();
    const auto partnerType = partner.getBuiltInKind();
    setBuiltInKind(partnerType);
    synthHost.unloadPlugin();
    const auto partnerName = registry.getInstanceName(&partner);
    // Only a partner without a built-in instrument needs hosted state restored; otherwise
    // setBuiltInKind above has already done the switch.
    if (partnerType == BuiltInInstrumentType::none && partnerState != nullptr)
    {
        synthHost.restoringState = true;
        synthHost.restoreState(*partnerState);
        if (synthHost.hasMissingPlugin())
        {
            // The partner's plug-in cannot be loaded here: the own synth goes back at once.
            applyOwnSynth(takeOwnSynthLocked());
            linkNotice = "Couldn't load " + partnerName + "'s synth - your synth was restored";
            return;
        }
    }

    // Each slot is either mapped or cleared, so no mapping from before the swap survives next to
    // the partner's.
    for (int i = 0; i < kNumMappableParameters; ++i)
    {
        const auto* theirs = partner.getMappableParameter(i);
        if (theirs != nullptr && theirs->isMapped())
            mapParameter(i, theirs->getTargetIndex(), theirs->getTargetName(), -1);
        else
            unmapParameter(i);
    }
    linkSynthPartner.store(&partner);
    // Loading may still be running here. pollLinkSynthSwap then judges the result, and the name is
    // kept because the partner may have left the registry by that time.
    linkSynthLoadPending = synthHost.loading.load();
    linkSynthPendingName = partnerName;
}

// Has to be called repeatedly, as a load that ends without a plug-in is noticed only here. The
// pending flag is cleared first, so each load is judged once. Returns an empty string when there
// is nothing to report.
juce::String TonquillAudioProcessor::pollLinkSynthSwap()
{
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    if (linkSynthLoadPending && !synthHost.loading.load())
    {
        linkSynthLoadPending = false;
        if (linkSynthPartner.load() != nullptr && !synthHost.isPluginLoaded())
        {
            applyOwnSynth(takeOwnSynthLocked());
            linkNotice = "Couldn't load " + linkSynthPendingName + "'s synth - your synth was restored";
        }
    }
    return takeLinkNotice();
}

juce::String TonquillAudioProcessor::takeLinkNotice()
{
    const std::lock_guard<std::recursive_mutex> lock(linkLock);
    return std::exchange(linkNotice, {});
}

// The caller holds linkLock. The save is moved out, not copied, so a second call returns an empty
// result that applyOwnSynth ignores, and the own synth is put back at most once per swap.
LinkOwnSynth TonquillAudioProcessor::takeOwnSynthLocked()
{
    LinkOwnSynth own;
    if (linkSwapRecord == nullptr || linkSwapRecord->hostedState == nullptr)
        return own;
    // Shared ownership makes LinkOwnSynth copyable, which the lambda in restoreOwnSynth needs to
    // be posted as a std::function.
    own.hostedState = std::shared_ptr<juce::XmlElement>(linkSwapRecord->hostedState.release());
    own.instrumentType = linkSwapRecord->savedInstrumentType;
    own.mappings = std::move(linkSwapRecord->savedMappings);
    linkSwapRecord->savedMappings.clear();
    linkSynthPartner.store(nullptr);
    linkSynthLoadPending = false;
    // While a notes link is active the record stays, because it still holds savedNotes.
    if (linkNotesSource.load() == nullptr)
        linkSwapRecord.reset();
    return own;
}

void TonquillAudioProcessor::applyOwnSynth(const LinkOwnSynth& own)
{
    if (own.hostedState == nullptr)
        return;
    setBuiltInKind(static_cast<BuiltInInstrumentType>(own.instrumentType));
    synthHost.unloadPlugin();
    // The saved state is loaded only for type 0; for other types the built-in kind set above is
    // enough.
    if (own.instrumentType == 0)
    {
        synthHost.restoringState = true;
        synthHost.restoreState(*own.hostedState);
    }
    for (size_t i = 0; i < own.mappings.size() && i < static_cast<size_t>(kNumMappableParameters); ++i)
    {
        const auto& m = own.mappings[i];
        if (m.target < 0)
            unmapParameter(static_cast<int>(i));
        else
            mapParameter(static_cast<int>(i), m.target, m.name, -1);
    }
}

void TonquillAudioProcessor::restoreOwnSynth()
{
    LinkOwnSynth own;
    {
        // The lock covers only the taking. Applying may happen later on another thread, and by
        // then the record no longer holds the save.
        const std::lock_guard<std::recursive_mutex> lock(linkLock);
        own = takeOwnSynthLocked();
    }
    if (own.hostedState == nullptr)
        return;
    if (onMessageThread())
    {
        applyOwnSynth(own);
        return;
    }
    // Loading and mapping belong to the message thread.
    juce::MessageManager::callAsync([this, token = getLifetimeToken(), own] {
        // The processor may be destroyed before the message thread gets here, so the token is
        // checked before this is used.
        if (!token.expired())
            applyOwnSynth(own);
    });
}

void TonquillAudioProcessor::onLinkInstanceGone(LinkInstance gone)
{
    // Both partner pointers are null when nothing is linked, so a null argument would otherwise
    // match them.
    if (gone == nullptr)
        return;
    // One instance can be partner in both swaps, hence two separate tests. In that case
    // restoreOwnSynth keeps the record because the notes link is still set, and unlinkNotes then
    // restores the notes and drops it.
    if (gone == linkSynthPartner.load())
        restoreOwnSynth();
    if (gone == linkNotesSource.load())
        unlinkNotes();
}

}  // namespace tq
