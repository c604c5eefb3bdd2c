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
    make (elsewhere.folder.getChildFile ("scan-render-4.wav"));

    ScanLayerList list (temp.folder);
    int id = 0;
    for (const auto& c : cases)
        list.layers.push_back ({ ++id, std::make_shared<FakeAnalyzer>(), c.file.getFullPathName(), c.owns });
    list.layers.push_back ({ ++id, nullptr, temp.folder.getFullPathName(), true });  // a folder is never deleted
    list.layers.push_back ({ ++id, nullptr, {}, true });

    list.clear();
    for (const auto& c : cases)
        EXPECT_EQ (! c.file.exists() && ! c.file.isSymbolicLink(), c.deleted) << c.file.getFullPathName();
    EXPECT_TRUE (linkTarget.existsAsFile());
    EXPECT_TRUE (elsewhere.folder.getChildFile ("scan-render-4.wav").existsAsFile());
    EXPECT_TRUE (temp.folder.isDirectory());
    EXPECT_TRUE (list.layers.empty());
}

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
        for (int i = 0; i < 20000; ++i)
        {
            list.setCurrent (std::make_shared<Counted> (live));
            if (i % 7 == 0)
                list.pruneRetired();
        }
        running = false;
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

} // namespace
