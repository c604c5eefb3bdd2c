#pragma once

// The meeting point of the instrument instances that one loaded copy of the module runs: each
// instance's Link name and colour, a cached copy of its notes (fetched again only when its
// sequence revision changed), which peers each instance hides, and the listeners through which
// an instance learns that another one is being destroyed.
//
// One mutex guards everything. While holding it the registry calls an instance's revision and
// notes callbacks (the notes callback takes that instance's sequence mutex), so the lock order
// is registry first, then a sequence; gone listeners run with the mutex released. Results are
// value copies. The audio thread never touches the registry.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace tq
{

// An instance's identity: the address of its processor.
using LinkInstance = const void*;
using LinkInstanceSet = std::set<LinkInstance>;

struct LinkPeerInfo
{
    LinkInstance instance = nullptr;
    juce::String name;
    Argb colour = 0;
    int noteCount = 0;
    bool isSelf = false;
};

struct LinkPeerNote
{
    NoteData note;
    Argb colour = 0;
    juce::String name;
    LinkInstance instance = nullptr;
};

class InstanceLinkRegistry
{
public:
    struct Callbacks
    {
        std::function<NoteList()> getNotes;
        std::function<std::int64_t()> getRevision;
    };

    using PartnerGoneListener = std::function<void(LinkInstance goneInstance)>;

    static constexpr std::array<Argb, 8> palette{ 0xff6366f1, 0xffec4899, 0xff14b8a6, 0xfff97316,
                                                  0xff8b5cf6, 0xff22d3ee, 0xffa3e635, 0xfffbbf24 };

    // The registry of this loaded module, created on first use.
    static InstanceLinkRegistry& getInstance();

    InstanceLinkRegistry() = default;
    InstanceLinkRegistry(const InstanceLinkRegistry&) = delete;
    InstanceLinkRegistry& operator=(const InstanceLinkRegistry&) = delete;

    // A second registration of the same instance keeps the first entry.
    void registerInstance(LinkInstance instance, Callbacks callbacks);
    void addPartnerGoneListener(LinkInstance owner, PartnerGoneListener listener);
    // Drops the instance's own listeners, calls the others' (mutex released, the instance still
    // registered), then erases the instance and takes it out of every hidden set.
    void unregisterInstance(LinkInstance instance);

    // An empty name becomes "Tonquill"; unknown instances are ignored.
    void renameInstance(LinkInstance instance, const juce::String& newName);
    bool isRegistered(LinkInstance instance) const;
    int countOthers(LinkInstance instance) const;
    juce::String getInstanceName(LinkInstance instance) const;
    // 0 when the instance is not registered.
    Argb getInstanceColour(LinkInstance instance) const;

    // Every registered instance (self flagged), in identity order; note caches refreshed first.
    std::vector<LinkPeerInfo> getPeers(LinkInstance self);
    // The cached notes of every other instance not in `excluded`, entry by entry.
    std::vector<LinkPeerNote> getPeerNotes(LinkInstance self, const LinkInstanceSet& excluded);
    // What getPeerNotes would give, without the notes: each included peer's identity, colour and
    // note generation, caches refreshed first. While it stays equal, so do the notes.
    std::vector<std::uint64_t> getPeerNotesStamp(LinkInstance self, const LinkInstanceSet& excluded);

    // Marks self's view as synchronised; every registered peer self has not seen yet becomes
    // known and hidden. Returns self's hidden set.
    LinkInstanceSet syncViewState(LinkInstance self);
    void storeHiddenPeers(LinkInstance self, const LinkInstanceSet& hidden);

private:
    struct LinkEntry
    {
        juce::String name;
        Argb colour = 0;
        Callbacks callbacks;
        NoteList cachedNotes;
        std::int64_t cachedRevision = 0;
        std::uint64_t generation = 0;  // new with each fetch of the notes
        bool cacheValid = false;
    };

    struct LinkViewState
    {
        bool viewed = false;
        LinkInstanceSet hiddenPeers, knownPeers;
    };

    struct LinkGoneListener
    {
        LinkInstance owner;
        PartnerGoneListener listener;
    };

    void refreshCache(LinkEntry& entry);

    mutable std::mutex mutex;
    std::map<LinkInstance, LinkEntry> entries;
    int instanceCounter = 0;
    std::uint64_t generationCounter = 0;
    std::map<LinkInstance, LinkViewState> viewStates;
    std::vector<LinkGoneListener> goneListeners;
};

}  // namespace tq
