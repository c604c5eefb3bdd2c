// Layers with an audio BPM are loaded again at a project tempo that has held for 400 ms.

#include "processor/scan/ScanTempoFollow.h"

#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (ScanTempoFollow, ReloadsLayersWithABpmOnceTheTempoSettles)
{
    test::TempFolder dir ("tq-follow-");
    const auto wav = test::sineWav (dir, "loop.wav", 440.0, 0.5);
    ScanLayerList list (juce::File {});
    auto withBpm = std::make_shared<SpectralAnalyzer>();
    auto stretchOff = std::make_shared<SpectralAnalyzer>();
    auto without = std::make_shared<SpectralAnalyzer>();
    // Only this layer has both an audio BPM and stretching on. The second has a BPM with
    // stretching off and the third has no BPM, so neither depends on the project tempo.
    withBpm->audioBpm = 100.0;
    stretchOff->audioBpm = 100.0;
    stretchOff->stretchToBpm = false;
    int id = 0;
    for (auto& a : { withBpm, stretchOff, without })
    {
        a->loadSource (wav.getFullPathName(), 120.0, 0.0);
        ASSERT_TRUE (test::waitIdle (*a));
        list.layers.push_back ({ ++id, a, wav.getFullPathName(), false });
    }

    ScanTempoFollow follow;
    // `reloads` is what step should return for that tick: the number of layers loaded again.
    struct Tick { double tempo; juce::uint32 ms; int reloads; };
    const Tick ticks[] = {
        { 120.0, 0, 0 },
        { 120.005, 100, 0 },  // within 0.01: no change
        { 130.0, 200, 0 },
        { 130.0, 599, 0 },    // 399 ms
        { 131.0, 600, 0 },    // changed again: the wait starts over
        { 131.0, 999, 0 },
        { 131.0, 1000, 1 },
        { 131.0, 2000, 0 },   // once
    };
    // The ticks must run in order, since follow remembers the tempo and when it changed. 131 is
    // first seen at 600 ms, so 999 is too early and 1000 is exactly 400 ms.
    for (const auto& t : ticks)
        EXPECT_EQ (follow.step (list, t.tempo, t.ms), t.reloads) << t.ms;
    ASSERT_TRUE (test::waitIdle (*withBpm));
    EXPECT_EQ (withBpm->getProjectTempo(), 131.0);
    // One first load and one reload; a reload at 130 as well would have made it 3.
    EXPECT_EQ (withBpm->getAnalysisGeneration(), 2);
    // The other two layers still have the tempo they were loaded with.
    EXPECT_EQ (stretchOff->getProjectTempo(), 120.0);
    EXPECT_EQ (without->getProjectTempo(), 120.0);
    list.clear();
}

} // namespace
} // namespace tq
