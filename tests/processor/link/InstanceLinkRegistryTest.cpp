// The Link registry with stand-in instances: default names and palette colours (also after a
// removal), rename, the peer list and its note cache, view sets, and the gone listeners.

#include "processor/link/InstanceLinkRegistry.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tq
{
namespace
{

// A stand-in instance: its notes and revision, and how often its notes were fetched.
struct FakeInstance
{
    NoteList notes;
    std::int64_t revision = 1;
    int fetches = 0;

    // The lambdas hold this, so a FakeInstance must stay where it is while registered. Each fetch
    // returns a copy of the notes and is counted, which is how the tests see whether the cache was
    // used.
    InstanceLinkRegistry::Callbacks callbacks()
    {
        return { [this] { ++fetches; return notes; }, [this] { return revision; } };
    }
    // The first note gets id 1 and start 0, the second id 2 and start 1. Raising the revision is
    // what tells the registry that its cached notes are old.
    void addNote(int pitch)
    {
        NoteData n;
        n.id = static_cast<int>(notes.size()) + 1;
        n.nn = pitch;
        n.start = static_cast<double>(notes.size());
        n.len = 1.0;
        notes.push_back(n);
        ++revision;
    }
};

struct LinkRegistry : ::testing::Test
{
    InstanceLinkRegistry registry;
    FakeInstance a, b, c, d;
    void add(FakeInstance& f) { registry.registerInstance(&f, f.callbacks()); }
};

TEST_F(LinkRegistry, NamesCountUpAndColoursFollowTheEntriesLeft)
{
    add(a);
    add(b);
    add(c);
    registry.unregisterInstance(&b);
    add(d);
    const auto& pal = InstanceLinkRegistry::palette;
    struct Row { FakeInstance* who; const char* name; Argb colour; };
    // The name takes a running number that a removal does not free, so d becomes 4. The colour
    // goes by the number of entries present, two when d arrives, so d gets pal[2], the same as c.
    for (const auto& row : { Row{ &a, "Tonquill 1", pal[0] }, Row{ &c, "Tonquill 3", pal[2] }, Row{ &d, "Tonquill 4", pal[2] } })
    {
        EXPECT_EQ(registry.getInstanceName(row.who), row.name);
        EXPECT_EQ(registry.getInstanceColour(row.who), row.colour) << row.name;
    }
    EXPECT_EQ(registry.getInstanceName(&b), "");
    EXPECT_FALSE(registry.isRegistered(&b));
}

TEST_F(LinkRegistry, ASecondRegistrationKeepsTheFirstEntry)
{
    add(a);
    FakeInstance other;
    // This call changes nothing: b still becomes number 2, and getPeers keeps fetching through the
    // callbacks given first.
    registry.registerInstance(&a, other.callbacks());
    registry.registerInstance(&b, b.callbacks());
    EXPECT_EQ(registry.getInstanceName(&b), "Tonquill 2");
    registry.getPeers(&a);
    EXPECT_EQ(a.fetches, 1);
    EXPECT_EQ(other.fetches, 0);
}

TEST_F(LinkRegistry, RenameTable)
{
    add(a);
    struct Row { const char* to; const char* expected; };
    // An empty name falls back to the default without a number, while spaces are kept as typed.
    for (const auto& row : { Row{ "Lead", "Lead" }, Row{ "", "Tonquill" }, Row{ "  spaced ", "  spaced " } })
    {
        registry.renameInstance(&a, row.to);
        EXPECT_EQ(registry.getInstanceName(&a), row.expected) << row.to;
    }
    registry.renameInstance(&b, "Nobody");
    EXPECT_FALSE(registry.isRegistered(&b));
}

TEST_F(LinkRegistry, AloneThePeersHoldOnlySelf)
{
    add(a);
    const auto peers = registry.getPeers(&a);
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_TRUE(peers[0].isSelf);
    EXPECT_EQ(registry.countOthers(&a), 0);
    EXPECT_EQ(registry.countOthers(&b), 1);  // an unknown instance counts everyone
    EXPECT_TRUE(registry.getPeerNotes(&a, {}).empty());
}

TEST_F(LinkRegistry, NotesAreFetchedAgainOnlyWhenTheRevisionChanged)
{
    add(a);
    add(b);
    b.addNote(60);
    b.addNote(64);
    // The first lookup has to fetch b's notes. Later lookups compare revisions and reuse the
    // cached copy while they match.
    auto notes = registry.getPeerNotes(&a, {});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].note.nn, 64);
    EXPECT_EQ(notes[1].name, "Tonquill 2");
    EXPECT_EQ(notes[1].colour, InstanceLinkRegistry::palette[1]);
    EXPECT_EQ(notes[1].instance, &b);
    EXPECT_EQ(b.fetches, 1);

    registry.getPeers(&a);
    registry.getPeerNotes(&a, {});
    EXPECT_EQ(b.fetches, 1) << "unchanged revision: the cache serves";

    // b's revision goes from 3 to 4, so getPeers fetches a second time and counts 3 notes for b; a
    // has none.
    b.addNote(67);
    const auto peers = registry.getPeers(&a);
    EXPECT_EQ(b.fetches, 2);
    for (const auto& p : peers)
        EXPECT_EQ(p.noteCount, p.instance == &b ? 3 : 0);

    EXPECT_TRUE(registry.getPeerNotes(&a, { &b }).empty()) << "excluded peers give no notes";
}

TEST_F(LinkRegistry, NewPeersStartHiddenAndAShownPeerStaysShown)
{
    add(a);
    add(b);
    // syncViewState returns the peers hidden for that instance and remembers which ones it has
    // met. So b stays shown after its eye was opened, and just the newcomer c is hidden.
    EXPECT_EQ(registry.syncViewState(&a), (LinkInstanceSet{ &b }));
    registry.storeHiddenPeers(&a, {});  // the user opens b's eye
    add(c);  // appears after a looks at Link: hidden for a at once
    EXPECT_EQ(registry.syncViewState(&a), (LinkInstanceSet{ &c }));
    EXPECT_EQ(registry.syncViewState(&b), (LinkInstanceSet{ &a, &c })) << "b never looked: everyone is new to it";

    // The stored set may name the instance itself. Removing c takes it out of both views, which
    // leaves a in each.
    registry.storeHiddenPeers(&a, { &a, &c });
    registry.unregisterInstance(&c);
    EXPECT_EQ(registry.syncViewState(&a), (LinkInstanceSet{ &a }));
    EXPECT_EQ(registry.syncViewState(&b), (LinkInstanceSet{ &a }));
}

TEST_F(LinkRegistry, GoneListenersRunBeforeTheEntryIsErasedAndOwnOnesAreDropped)
{
    add(a);
    add(b);
    bool stillRegistered = false;
    int calls = 0;
    registry.addPartnerGoneListener(&a, [&](LinkInstance gone) {
        ++calls;
        // b is still registered while the listeners run, so its callbacks must keep working until
        // unregisterInstance has returned.
        EXPECT_EQ(gone, &b);
        stillRegistered = registry.isRegistered(gone);  // the mutex is not held here
        registry.getPeerNotes(&a, {});
    });
    int bCalls = 0;
    registry.addPartnerGoneListener(&b, [&](LinkInstance) { ++bCalls; });
    registry.unregisterInstance(&b);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(stillRegistered);
    EXPECT_FALSE(registry.isRegistered(&b));
    registry.unregisterInstance(&a);
    EXPECT_EQ(bCalls, 0) << "b's listener left with b";
}

TEST(LinkRegistryModule, OneRegistryPerModule)
{
    // The tests above build a registry of their own, so their numbering starts at 1; this one is
    // shared, and the processors register with it.
    EXPECT_EQ(&InstanceLinkRegistry::getInstance(), &InstanceLinkRegistry::getInstance());
}

}  // namespace
}  // namespace tq
