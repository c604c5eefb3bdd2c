// The TRIG page with eight taught pads (twelve takes each, samples loaded): one paintTriggersTab
// at scale 1 and 2 (target under 2 ms), and one bank rebuild from eight full pads (target
// under 1 ms).

#include "BenchGui.h"
#include "../tests/voice/panel/VoicePanelRig.h"

#include "voice/triggers/TriggerBankBuilder.h"
#include "voice/triggers/TriggersPage.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace tq;

// The values come from fixed formulas, not random numbers, so successive runs work on identical
// pads.
std::vector<PercussiveTrigger> eightFullPads()
{
    std::vector<PercussiveTrigger> pads (8);
    for (int p = 0; p < 8; ++p)
    {
        auto& t = pads[static_cast<size_t> (p)];
        t.name = "Pad " + juce::String (p + 1);
        // Pads 0 to 6 get types 0, 1, 2, 3, 4, 0, 1, and pad 7 is the reject type.
        t.type = p == 7 ? PercussiveTrigger::reject : p % 5;
        // Both counts must match the inner loop below, which fills slots 0 to 11.
        t.takeCount = t.tmplN = 12;
        t.sampleLoaded = true;
        for (int k = 0; k < 48; ++k)
            t.samplePeaks[static_cast<size_t> (k)] = 0.5f + 0.5f * static_cast<float> (std::sin (k * 0.3));
        for (int i = 0; i < 12; ++i)
        {
            const auto s = static_cast<size_t> (i);
            // The phase moves by 1.7 from pad to pad but only 0.05 from take to take, so takes of
            // one pad are close variants while pads differ clearly. Values stay between 0.1 and
            // 0.5.
            for (int d = 0; d < 32; ++d)
                t.bank[s][static_cast<size_t> (d)] = 0.3f + 0.2f * static_cast<float> (std::sin (p * 1.7 + d * 0.4 + i * 0.05));
            t.takeDb[s] = -20.0f + static_cast<float> (i);
            t.takeDbE[s] = t.takeDb[s] - 5.0f;
            t.takeBr[s] = 0.3f + 0.03f * static_cast<float> (p);
        }
    }
    return pads;
}

void BM_PaintTriggersTab (benchmark::State& state)
{
    // Declared first, so it is destroyed last, after the panel and its host.
    bench::GuiBenchEnvironment env ("tq_voice_triggers_bench");
    testpanel::RigHost host;
    host.scale = static_cast<float> (state.range (0));
    VoiceSettingsComponent panel (host);
    panel.setSize (panel.sc (480.0f), panel.sc (850.0f));
    panel.triggers = eightFullPads();
    panel.selectedTrigger = 2;
    // The synchronous notification runs the toggle's listeners before this call returns, which
    // keeps their work out of the timed loop.
    panel.trig.triggersActiveToggle.setToggleState (true, juce::sendNotificationSync);
    panel.setVoiceTab (VoiceSettingsComponent::tabTrig);
    panel.triggersPage->triggerStatusText = "FIRED   score 0.91 / bar 0.80";
    panel.triggersPage->triggerStatusDetail = "";
    panel.triggersPage->firedPad = 2;
    panel.triggersPage->fireFlash = 3;
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    for (auto _ : state)
    {
        // A fresh context per pass starts with default clip and transform; the image itself is not
        // cleared between passes.
        juce::Graphics g (image);
        panel.triggersPage->paintTriggersTab (g);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_PaintTriggersTab)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

void BM_RebuildTriggerBank (benchmark::State& state)
{
    const auto pads = eightFullPads();
    // The bank outlives the iterations, so from the second pass on a rebuild replaces contents
    // that are already filled.
    TriggerBank bank;
    for (auto _ : state)
    {
        publishTriggerBank (bank, pads, 5.8, true);
        benchmark::DoNotOptimize (bank.pads.seq.load());
    }
}
BENCHMARK (BM_RebuildTriggerBank)->Unit (benchmark::kMicrosecond);

} // namespace
