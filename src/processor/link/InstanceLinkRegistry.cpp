/*
 * Keeps one table of registered instances per loaded module and answers questions about peers from
 * cached notes. Registration adds an entry; the peer queries go through refreshCache, which calls
 * back into an instance only to read its revision and, if that changed, its notes. View states are
 * kept apart from the entries and record which peers an instance has seen and which it hides.
 * Every public member function takes the mutex itself and it is not recursive, so none may call
 * another while holding it, and neither may an instance's callbacks.
 */
#include "processor/link/InstanceLinkRegistry.h"

#include <algorithm>

namespace tq
{

namespace
{
// A plain object of this file: each loaded module holds exactly one (an inline or template
// static would be a vague-linkage symbol that the loader may merge across modules).
InstanceLinkRegistry* createdRegistry()
{
    static InstanceLinkRegistry registry;
    return &registry;
}
}  // namespace

InstanceLinkRegistry& InstanceLinkRegistry::getInstance()
{
    return *createdRegistry();
}

void InstanceLinkRegistry::registerInstance(LinkInstance instance, Callbacks callbacks)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // A repeat call returns before the counter moves, so it uses up no number and keeps the
    // existing name, colour and callbacks.
    if (instance == nullptr || entries.count(instance) != 0)
        return;
    ++instanceCounter;
    LinkEntry entry;
    // The number only grows, while the colour follows the current entry count. Register A,
    // unregister it, register B: B is "Tonquill 2" but again gets palette[0]. With eight entries
    // present, 8 % 8 also gives index 0.
    entry.name = "Tonquill " + juce::String(instanceCounter);
    entry.colour = palette[entries.size() % palette.size()];
    entry.callbacks = std::move(callbacks);
    entries.emplace(instance, std::move(entry));
    // unregisterInstance leaves knownPeers alone, so syncViewState would treat a new instance at a
    // reused address as already seen. This insertion is what makes it start hidden in views that
    // have been opened.
    for (auto& [owner, view] : viewStates)
        if (owner != instance && view.viewed)
            view.hiddenPeers.insert(instance);
}

void InstanceLinkRegistry::addPartnerGoneListener(LinkInstance owner, PartnerGoneListener listener)
{
    const std::lock_guard<std::mutex> lock(mutex);
    goneListeners.push_back({ owner, std::move(listener) });
}

void InstanceLinkRegistry::unregisterInstance(LinkInstance instance)
{
    // The listeners are copied out so that they can run unlocked: one that reaches isRegistered or
    // getInstanceName would otherwise block on this mutex.
    std::vector<PartnerGoneListener> others;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        goneListeners.erase(std::remove_if(goneListeners.begin(), goneListeners.end(),
                                           [instance](const LinkGoneListener& l) { return l.owner == instance; }),
                            goneListeners.end());
        others.reserve(goneListeners.size());
        for (const auto& l : goneListeners)
            others.push_back(l.listener);
    }
    for (auto& listener : others)
        if (listener)
            listener(instance);

    // Erasing waits until the listeners have returned, because pushNotesToLinkSource still has to
    // find the leaving instance registered to hand it the last edits.
    const std::lock_guard<std::mutex> lock(mutex);
    entries.erase(instance);
    viewStates.erase(instance);
    for (auto& [owner, view] : viewStates)
        view.hiddenPeers.erase(instance);
}

void InstanceLinkRegistry::renameInstance(LinkInstance instance, const juce::String& newName)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = entries.find(instance); it != entries.end())
        it->second.name = newName.isEmpty() ? juce::String("Tonquill") : newName;
}

bool InstanceLinkRegistry::isRegistered(LinkInstance instance) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return entries.count(instance) != 0;
}

int InstanceLinkRegistry::countOthers(LinkInstance instance) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    // An unregistered caller is not subtracted: with three entries it gets 3, a registered one
    // gets 2.
    return static_cast<int>(entries.size()) - (entries.count(instance) != 0 ? 1 : 0);
}

juce::String InstanceLinkRegistry::getInstanceName(LinkInstance instance) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    const auto it = entries.find(instance);
    return it != entries.end() ? it->second.name : juce::String();
}

Argb InstanceLinkRegistry::getInstanceColour(LinkInstance instance) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    const auto it = entries.find(instance);
    return it != entries.end() ? it->second.colour : Argb{ 0 };
}

// Expects the mutex to be held. Without a getRevision callback the entry is never filled, so its
// note list stays empty.
void InstanceLinkRegistry::refreshCache(LinkEntry& entry)
{
    if (!entry.callbacks.getRevision)
        return;
    // The revision is read before the notes. An edit landing between the two calls leaves the
    // older revision stored, so the next query fetches again instead of keeping stale notes.
    const auto revision = entry.callbacks.getRevision();
    if (entry.cacheValid && revision == entry.cachedRevision)
        return;
    entry.cachedNotes = entry.callbacks.getNotes ? entry.callbacks.getNotes() : NoteList{};
    entry.cachedRevision = revision;
    // The counter is shared by all entries and never reused, so a new instance at an old address
    // cannot repeat an earlier generation, even if its revision happens to match.
    entry.generation = ++generationCounter;
    entry.cacheValid = true;
}

std::vector<LinkPeerInfo> InstanceLinkRegistry::getPeers(LinkInstance self)
{
    const std::lock_guard<std::mutex> lock(mutex);
    std::vector<LinkPeerInfo> peers;
    peers.reserve(entries.size());
    for (auto& [instance, entry] : entries)
    {
        refreshCache(entry);
        peers.push_back({ instance, entry.name, entry.colour, static_cast<int>(entry.cachedNotes.size()), instance == self });
    }
    return peers;
}

std::vector<LinkPeerNote> InstanceLinkRegistry::getPeerNotes(LinkInstance self, const LinkInstanceSet& excluded)
{
    const std::lock_guard<std::mutex> lock(mutex);
    std::vector<LinkPeerNote> notes;
    for (auto& [instance, entry] : entries)
    {
        if (instance == self || excluded.count(instance) != 0)
            continue;
        refreshCache(entry);
        notes.reserve(notes.size() + entry.cachedNotes.size());
        for (const auto& n : entry.cachedNotes)
            notes.push_back({ n, entry.colour, entry.name, instance });
    }
    return notes;
}

std::vector<std::uint64_t> InstanceLinkRegistry::getPeerNotesStamp(LinkInstance self, const LinkInstanceSet& excluded)
{
    const std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::uint64_t> stamp;
    // Three values per included peer, so two peers give six. The filter must stay the same as in
    // getPeerNotes, or the stamp would describe a different set of notes.
    stamp.reserve(entries.size() * 3);
    for (auto& [instance, entry] : entries)
    {
        if (instance == self || excluded.count(instance) != 0)
            continue;
        refreshCache(entry);
        stamp.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(instance)));
        stamp.push_back(entry.colour);
        stamp.push_back(entry.generation);
    }
    return stamp;
}

LinkInstanceSet InstanceLinkRegistry::syncViewState(LinkInstance self)
{
    const std::lock_guard<std::mutex> lock(mutex);
    auto& view = viewStates[self];
    view.viewed = true;
    // insert().second is true only on first sight, so a peer is hidden here once. If self later
    // stores a set without it, further calls leave it visible.
    for (const auto& [instance, entry] : entries)
        if (instance != self && view.knownPeers.insert(instance).second)
            view.hiddenPeers.insert(instance);
    return view.hiddenPeers;
}

void InstanceLinkRegistry::storeHiddenPeers(LinkInstance self, const LinkInstanceSet& hidden)
{
    const std::lock_guard<std::mutex> lock(mutex);
    auto& view = viewStates[self];
    view.viewed = true;
    // Replaces the whole set but leaves knownPeers untouched, so a peer not yet met by
    // syncViewState is still hidden at the next sync, whatever was stored here.
    view.hiddenPeers = hidden;
}

}  // namespace tq
