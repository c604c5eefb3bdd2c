/*
 * Covers the list of scan layers, from the lifetime of its analyzers to the sound it auditions.
 * The list publishes one current analyzer, which a reader holds through a ReaderGuard; a replaced
 * analyzer is retired and freed by a later prune once no reader holds it. Fake analyzers log their
 * stop and free calls, so the tests can check order as well as outcome. Other tests cover which
 * render files may be deleted, how renderScanAudition maps beats to signal positions, and how
 * removing, moving, soloing and A/B toggling change the active layer and visibility.
 */
#include "processor/recording/ScanLayers.h"

#include "processor/plugins/PluginSlotTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using namespace tq;

// Stands in for an analyzer and writes its stop and destruction to a log it does not own, so the
// log has to outlive each analyzer that uses it.
struct FakeAnalyzer : public ScanLayerAnalyzer
{
    explicit FakeAnalyzer (std::vector<std::string>* log = nullptr, std::string name = {}) : events (log), id (std::move (name)) {}
    ~FakeAnalyzer() override
    {
        if (events != nullptr)
            events->push_back ("free " + id);
    }
    void stop() override
    {
        if (events != nullptr)
            events->push_back ("stop " + id);
    }
    void pruneRetiredResults() override { ++prunes; }

    std::vector<std::string>* events;
    std::string id;
    int prunes = 0;
};

TEST (ScanLayers, DeletesOnlyOwnedRendersInsideTheTemporaryFolder)
{
    test::TempFolder temp, elsewhere;
    auto make = [] (const juce::File& f) { f.getParentDirectory().createDirectory(); f.replaceWithText ("RIFF"); return f; };

    struct Case { juce::File file; bool owns; bool deleted; };
    const auto linkTarget = make (elsewhere.folder.getChildFile ("precious.wav"));
    const auto link = temp.folder.getChildFile ("scan-render-link.wav");
    ASSERT_TRUE (linkTarget.createSymbolicLink (link, true));
    const auto linkedFolder = temp.folder.getChildFile ("linked");
    ASSERT_TRUE (elsewhere.folder.createSymbolicLink (linkedFolder, true));

    const Case cases[] = {
        { make (temp.folder.getChildFile ("scan-render-1234.wav")), true, true },
        { make (temp.folder.getChildFile ("scan-render-1235.wav")), false, false },   // not owned
        { make (temp.folder.getChildFile ("take.wav")), true, false },                // other name
        { make (temp.folder.getChildFile ("scan-render-1.aiff")), true, false },
        { make (temp.folder.getChildFile ("sub").getChildFile ("scan-render-2.wav")), true, false },  // not directly inside
        { make (elsewhere.folder.getChildFile ("scan-render-3.wav")), true, false },  // another folder
        { linkedFolder.getChildFile ("scan-render-4.wav"), true, false },            // through a folder link
        { link, true, true },                                                       // removes the link only
    };
    // The path through the linked folder must lead to a real file. Without it exists() would be
    // false for that case and the check below would take it for deleted.
    make (elsewhere.folder.getChildFile ("scan-render-4.wav"));

    ScanLayerList list (temp.folder);
    int id = 0;
    for (const auto& c : cases)
        list.layers.push_back ({ ++id, std::make_shared<FakeAnalyzer>(), c.file.getFullPathName(), c.owns });
    list.layers.push_back ({ ++id, nullptr, temp.folder.getFullPathName(), true });  // a folder is never deleted
    list.layers.push_back ({ ++id, nullptr, {}, true });

    list.clear();
    // A symbolic link counts as still present even if its target is gone, so the link case passes
    // only when the link itself was removed.
    for (const auto& c : cases)
        EXPECT_EQ (! c.file.exists() && ! c.file.isSymbolicLink(), c.deleted) << c.file.getFullPathName();
    EXPECT_TRUE (linkTarget.existsAsFile());
    EXPECT_TRUE (elsewhere.folder.getChildFile ("scan-render-4.wav").existsAsFile());
    EXPECT_TRUE (temp.folder.isDirectory());
    EXPECT_TRUE (list.layers.empty());
}

// Each analyzer is stopped before it is freed, one layer after the other. Since b is also the
// current analyzer, "free b" appears only if the list gives up its current reference as well as
// the layer's.
TEST (ScanLayers, ClearStopsEveryAnalyzerAndResetsTheIds)
{
    std::vector<std::string> events;
    ScanLayerList list (juce::File {});
    list.layers.push_back ({ 1, std::make_shared<FakeAnalyzer> (&events, "a"), {}, false });
    list.layers.push_back ({ 2, std::make_shared<FakeAnalyzer> (&events, "b"), {}, false });
    list.setCurrent (list.layers[1].analyzer);
    list.activeLayerId = 2;
    list.compareIdA = 1;
    list.compareIdB = 2;
    list.changed = true;

    list.clear();
    EXPECT_EQ (events, (std::vector<std::string> { "stop a", "free a", "stop b", "free b" }));
    EXPECT_EQ (list.activeLayerId, -1);
    EXPECT_EQ (list.compareIdA, -1);
    EXPECT_EQ (list.compareIdB, -1);
    EXPECT_FALSE (list.changed);
    EXPECT_EQ (list.getNumRetired(), 0u);
}

// Replacing a while the guard is held must only retire it: nothing is freed, and the guard still
// points to a although b is now current. Once the guard's scope ends, pruneRetired can free a, and
// a new guard sees b.
TEST (ScanLayers, ARetiredAnalyzerLivesWhileTheAudioThreadReadsIt)
{
    std::vector<std::string> events;
    ScanLayerList list (juce::File {});
    list.setCurrent (std::make_shared<FakeAnalyzer> (&events, "a"));
    {
        const ScanLayerList::ReaderGuard reading (list);
        ASSERT_NE (reading.get(), nullptr);
        list.setCurrent (std::make_shared<FakeAnalyzer> (&events, "b"));
        EXPECT_TRUE (events.empty());
        EXPECT_EQ (list.getNumRetired(), 1u);
        EXPECT_EQ (static_cast<FakeAnalyzer*> (reading.get())->id, "a");
    }
    list.pruneRetired();
    EXPECT_EQ (events, std::vector<std::string> { "free a" });
    const ScanLayerList::ReaderGuard next (list);
    EXPECT_EQ (static_cast<FakeAnalyzer*> (next.get())->id, "b");
}

TEST (ScanLayersConcurrency, AudioReaderNeverSeesAFreedAnalyzer)
{
    // Holds 42 while alive and 0 once destroyed, so a reader that finds another value has hold of
    // a dead analyzer. The live count shows whether each one is freed in the end.
    struct Counted : public ScanLayerAnalyzer
    {
        explicit Counted (std::atomic<int>& l) : live (l) { ++live; value = 42; }
        ~Counted() override { value = 0; --live; }
        void stop() override {}
        void pruneRetiredResults() override {}
        std::atomic<int>& live;
        std::atomic<int> value { 0 };
    };

    std::atomic<int> live { 0 };
    std::atomic<bool> running { true };
    std::atomic<int> bad { 0 };
    {
        ScanLayerList list (juce::File {});
        list.setCurrent (std::make_shared<Counted> (live));
        std::thread audio ([&]
        {
            while (running.load())
            {
                const ScanLayerList::ReaderGuard guard (list);
                if (auto* a = static_cast<Counted*> (guard.get()); a != nullptr && a->value.load() != 42)
                    ++bad;
            }
        });
        // Pruning on every seventh swap lets several retired analyzers pile up, so freeing
        // overlaps with the reader in varying states.
        for (int i = 0; i < 20000; ++i)
        {
            list.setCurrent (std::make_shared<Counted> (live));
            if (i % 7 == 0)
                list.pruneRetired();
        }
        running = false;
        // The reader has to be finished before the last prune. With no guard left all retired
        // analyzers can go, and at most the current one stays alive until the list itself is
        // destroyed.
        audio.join();
        list.pruneRetired();
        EXPECT_LE (live.load(), 1);
    }
    EXPECT_EQ (bad.load(), 0);
    EXPECT_EQ (live.load(), 0);
}

// A ramp signal y[k] = k: both interpolations give x itself, so the output shows where
// each output sample reads.
struct AuditionCase
{
    // Also gives the test its name, reduced to its lowercase letters because a test name cannot
    // hold spaces or apostrophes. Two labels must therefore differ in those letters.
    const char* what;
    ScanAuditionSource source;
    double startBeat, beatsPerSample;
    std::vector<float> expected;  // first samples; NAN: untouched
};

class ScanAuditionTest : public ::testing::TestWithParam<AuditionCase> {};

TEST_P (ScanAuditionTest, ReadsTheSignalAtTheBlocksBeats)
{
    const auto& c = GetParam();
    std::vector<float> ramp (100);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = static_cast<float> (k);
    auto source = c.source;
    source.signal = ramp.data();
    source.length = static_cast<int> (ramp.size());

    const int n = static_cast<int> (c.expected.size());
    juce::AudioBuffer<float> block (2, n);
    block.clear();
    block.setSample (1, 0, 1000.0f);  // the audio adds to what is there
    renderScanAudition (source, c.startBeat, c.beatsPerSample, block, n);
    for (int i = 0; i < n; ++i)
    {
        // NAN stands for a sample the render must skip, which leaves the cleared block at 0. Both
        // channels get the same signal, and channel 1 also keeps the 1000 it started with.
        const float want = std::isnan (c.expected[static_cast<size_t> (i)]) ? 0.0f : c.expected[static_cast<size_t> (i)];
        EXPECT_NEAR (block.getSample (0, i), want, 1e-3f) << c.what << " sample " << i;
        EXPECT_NEAR (block.getSample (1, i), want + (i == 0 ? 1000.0f : 0.0f), 1e-3f) << c.what << " sample " << i;
    }
}

// Signal rate 60 and tempo 60: one beat is 60 signal samples.
ScanAuditionSource plain (float gain = 1.0f)
{
    ScanAuditionSource s;
    s.signalRate = 60.0;
    s.analyzerTempo = 60.0;
    s.layerTempo = 60.0;
    s.gain = gain;
    return s;
}

// Takes the source by value and returns the changed copy, so cases can be built from plain() in
// one expression.
ScanAuditionSource with (ScanAuditionSource s, double project, bool fixed, double layerTempo, double start = 0.0, double srcOff = 0.0, double secOff = 0.0)
{
    s.projectTempo = project;
    s.fixedTempo = fixed;
    s.layerTempo = layerTempo;
    s.layerStartBeat = start;
    s.sourceOffsetBeats = srcOff;
    s.sectionOffsetBeats = secOff;
    return s;
}

// The expected values are signal positions. At 60 samples a beat, beat 0.5 reads 30; a layer tempo
// of 120 that follows the project makes a beat 30 samples, so it reads 15. With offsets 0.5 and
// 0.25 at the layer's start the position is 0.25 beats, again 15. An unknown project tempo falls
// back to the analyzer's 60 and ignores the layer's 90. Past the end, 98.5 is still read but 99 is
// not, although the ramp has that sample, as it has no right neighbour.
INSTANTIATE_TEST_SUITE_P (Cases, ScanAuditionTest, ::testing::Values (
    AuditionCase { "samples in steps", plain(), 0.5, 0.25 / 60.0, { 30.0f, 30.25f, 30.5f, 30.75f } },
    AuditionCase { "gain", plain (0.5f), 0.5, 1.0 / 60.0, { 15.0f, 15.5f } },
    AuditionCase { "before the signal", plain(), -1.0 / 60.0, 0.5 / 60.0, { NAN, NAN, 0.0f, 0.5f } },
    AuditionCase { "linear at the first sample", plain(), 0.0, 0.5 / 60.0, { 0.0f, 0.5f, 1.0f } },
    AuditionCase { "past the end", plain(), 98.0 / 60.0, 0.5 / 60.0, { 98.0f, 98.5f, NAN, NAN } },
    AuditionCase { "layer start and offsets", with (plain(), 0.0, false, 60.0, 2.0, 0.5, 0.25), 2.0, 1.0 / 60.0, { 15.0f, 16.0f } },
    AuditionCase { "fixed tempo ignores the project", with (plain(), 120.0, true, 60.0), 0.5, 1.0 / 60.0, { 30.0f, 31.0f } },
    AuditionCase { "project tempo equal to the layer's", with (plain(), 120.0, false, 120.0), 0.5, 1.0 / 60.0, { 15.0f, 15.5f } },
    AuditionCase { "project tempo follows the layer", with (plain(), 120.0, false, 60.0), 0.5, 1.0 / 60.0, { 30.0f, 31.0f } },
    AuditionCase { "project tempo unknown", with (plain(), 0.0, false, 90.0), 0.5, 1.0 / 60.0, { 30.0f, 31.0f } }),
    [] (const auto& info) { return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });

// The ramp cannot tell linear from cubic, but these values can: halfway between 1 and 0 a linear
// read gives 0.5 and the cubic one 0.625. One output sample is rendered, so the step per sample
// can be 0.
TEST (ScanAudition, CubicInterpolationBetweenSamples)
{
    const float y[] = { 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 1.0f };
    ScanAuditionSource s = plain();
    s.signal = y;
    s.length = 6;
    juce::AudioBuffer<float> block (1, 1);
    block.clear();
    renderScanAudition (s, 1.5 / 60.0, 0.0, block, 1);  // between y[1] and y[2]
    // ym1 0, y0 1, y1 0, y2 -1: a1 = 0, a2 = -2, a3 = 1, so 0.125 - 0.5 + 0 + 1
    EXPECT_NEAR (block.getSample (0, 0), 0.625f, 1e-6f);
}

// ---- the layer list's operations ------------------------------------------------------------

struct ListOf
{
    // Layers 1..count, all visible, the last one active.
    explicit ListOf (int count) : list (juce::File {})
    {
        for (int id = 1; id <= count; ++id)
            list.layers.push_back ({ id, std::make_shared<FakeAnalyzer> (&events, std::to_string (id)), {}, false });
        if (count > 0)
            list.setActive (count);
    }
    ~ListOf() { list.clear(); }

    std::vector<int> order() const
    {
        std::vector<int> ids;
        for (const auto& l : list.layers)
            ids.push_back (l.id);
        return ids;
    }
    std::string current() const
    {
        // The cast holds because ListOf fills the list with FakeAnalyzer objects only; no current
        // analyzer reads as an empty name.
        const auto* a = static_cast<const FakeAnalyzer*> (list.getCurrent());
        return a == nullptr ? "" : a->id;
    }
    std::vector<int> visible() const
    {
        std::vector<int> ids;
        for (const auto& l : list.layers)
            if (l.visible)
                ids.push_back (l.id);
        return ids;
    }

    // Declared before the list so that it is destroyed after it, since the analyzers still write
    // here while the list lets go of them.
    std::vector<std::string> events;
    ScanLayerList list;
};

TEST (ScanLayerListOps, RemovingPicksTheLastRemainingLayerAndStopsTheRemovedOne)
{
    // Removing the active layer activates the last one left, so taking 2 out of 1, 2, 3 makes 3
    // active, and taking out the only layer gives -1 and no analyzer. Removing another layer
    // leaves the active one alone, and an unknown id changes nothing. Any successful removal
    // forgets the A/B pair, even if the removed layer was not part of it.
    struct Case { const char* what; int count, active, removed; bool result; int activeAfter; std::string current; std::vector<int> order; };
    const Case cases[] = {
        { "the active one of three", 3, 2, 2, true, 3, "3", { 1, 3 } },
        { "another one", 3, 2, 1, true, 2, "2", { 2, 3 } },
        { "the only one", 1, 1, 1, true, -1, "", {} },
        { "an unknown id", 2, 1, 9, false, 1, "1", { 1, 2 } },
    };
    for (const auto& c : cases)
    {
        ListOf l (c.count);
        l.list.setActive (c.active);
        l.list.compareIdA = 1;
        l.list.compareIdB = 2;
        l.events.clear();
        EXPECT_EQ (l.list.remove (c.removed), c.result) << c.what;
        EXPECT_EQ (l.list.activeLayerId, c.activeAfter) << c.what;
        EXPECT_EQ (l.current(), c.current) << c.what;
        EXPECT_EQ (l.order(), c.order) << c.what;
        if (c.result)
        {
            EXPECT_EQ (l.list.compareIdA, -1) << c.what;
            EXPECT_NE (std::find (l.events.begin(), l.events.end(), "stop " + std::to_string (c.removed)), l.events.end()) << c.what;
        }
    }
}

// Both layers are marked as owning their file, so users.wav survives by its name alone. A file
// that stays behind does not make remove fail.
TEST (ScanLayerListOps, RemovingDeletesOnlyAnOwnedRender)
{
    test::TempFolder temp;
    const auto render = temp.folder.getChildFile ("scan-render-9.wav");
    const auto users = temp.folder.getChildFile ("users.wav");
    render.replaceWithText ("RIFF");
    users.replaceWithText ("RIFF");
    ScanLayerList list (temp.folder);
    list.layers.push_back ({ 1, std::make_shared<FakeAnalyzer>(), render.getFullPathName(), true });
    list.layers.push_back ({ 2, std::make_shared<FakeAnalyzer>(), users.getFullPathName(), true });
    EXPECT_TRUE (list.remove (1));
    EXPECT_TRUE (list.remove (2));
    EXPECT_FALSE (render.exists());
    EXPECT_TRUE (users.exists());
}

TEST (ScanLayerListOps, SetActiveMoveAndSolo)
{
    ListOf l (3);
    EXPECT_FALSE (l.list.setActive (7));
    EXPECT_TRUE (l.list.setActive (1));
    EXPECT_EQ (l.current(), "1");
    const auto retiredBefore = l.list.getNumRetired();
    // Choosing the layer that is already active succeeds without publishing its analyzer again, so
    // nothing is retired.
    EXPECT_TRUE (l.list.setActive (1));  // no change
    EXPECT_EQ (l.list.getNumRetired(), retiredBefore);

    // The moves run on one list, so each order starts from the one before. The target index is
    // limited to the list and the two layers swap places: 1 moved by 5 in 1, 2, 3 goes to the end
    // and gives 3, 2, 1, where shifting would give 2, 3, 1. Only a move that changes the order
    // forgets the A/B pair.
    struct Move { int id, delta; bool result; std::vector<int> order; };
    const Move moves[] = {
        { 1, 5, true, { 3, 2, 1 } },   // the first swaps with the last
        { 1, 1, false, { 3, 2, 1 } },  // already last
        { 2, -1, true, { 2, 3, 1 } },
        { 9, 1, false, { 2, 3, 1 } },
    };
    for (const auto& m : moves)
    {
        l.list.compareIdA = 2;
        l.list.compareIdB = 3;
        EXPECT_EQ (l.list.moveLayer (m.id, m.delta), m.result) << m.id << " " << m.delta;
        EXPECT_EQ (l.order(), m.order) << m.id << " " << m.delta;
        EXPECT_EQ (l.list.compareIdA, m.result ? -1 : 2);
    }

    l.list.setLayerVisible (3, false);
    EXPECT_EQ (l.visible(), (std::vector<int> { 2, 1 }));
    // Soloing a hidden layer also makes it visible, and the other layers keep their own
    // visibility. Ending the solo does not hide it again.
    l.list.soloLayer (3, true);
    for (const auto& layer : l.list.layers)
        EXPECT_EQ (layer.solo, layer.id == 3);
    EXPECT_EQ (l.visible(), (std::vector<int> { 2, 3, 1 }));
    l.list.setLayerVisible (2, false);
    l.list.soloLayer (3, false);
    for (const auto& layer : l.list.layers)
        EXPECT_FALSE (layer.solo);
    EXPECT_EQ (l.visible(), (std::vector<int> { 3, 1 }));  // unchanged
}

TEST (ScanLayerListOps, ABPairsTheTopTwoVisibleLayersAndSwapsThem)
{
    ListOf one (1);
    EXPECT_FALSE (one.list.canToggleAB());
    EXPECT_FALSE (one.list.toggleAB());
    EXPECT_EQ (one.visible(), std::vector<int> { 1 });

    // The top of the stack is the end of the list, so 3 becomes A and 2 becomes B. The toggle
    // shows and activates A, hides B and clears the solo on 2, while layer 1 is in neither role
    // and stays visible. The next toggle turns the pair round.
    ListOf l (3);
    l.list.setActive (1);
    l.list.soloLayer (2, true);
    ASSERT_TRUE (l.list.canToggleAB());
    ASSERT_TRUE (l.list.toggleAB());
    EXPECT_EQ (l.list.compareIdA, 3);
    EXPECT_EQ (l.list.compareIdB, 2);
    EXPECT_EQ (l.visible(), (std::vector<int> { 1, 3 }));
    EXPECT_EQ (l.list.activeLayerId, 3);
    EXPECT_EQ (l.current(), "3");
    for (const auto& layer : l.list.layers)
        EXPECT_FALSE (layer.solo);

    ASSERT_TRUE (l.list.toggleAB());
    EXPECT_EQ (l.visible(), (std::vector<int> { 1, 2 }));
    EXPECT_EQ (l.list.activeLayerId, 2);

    // a pair whose layers are hidden is kept while both exist
    ASSERT_TRUE (l.list.canToggleAB());
    ASSERT_TRUE (l.list.toggleAB());
    EXPECT_EQ (l.list.activeLayerId, 3);

    // visibility changes forget the pair; the next toggle forms it from what is visible
    l.list.setLayerVisible (2, true);
    EXPECT_EQ (l.list.compareIdA, -1);
    // With 3 hidden, the top two visible layers are 2 and 1, so the new pair starts with 2 active.
    l.list.setLayerVisible (3, false);
    ASSERT_TRUE (l.list.toggleAB());
    EXPECT_EQ (l.list.compareIdA, 2);
    EXPECT_EQ (l.list.compareIdB, 1);
    EXPECT_EQ (l.list.activeLayerId, 2);
}

} // namespace
