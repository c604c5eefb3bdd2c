// One full paint of the voice panel: INPUT with the spectrum over a live tone, and ROUTES with
// eleven route rows, at 480 x 850 (scale 1) and at scale 2. Target: under 8 ms each, so 30
// repaints a second leave room for the rest of the message thread.
// One tick of the panel's timer: INPUT with a loaded file playing as the source, and TUNE while
// DETECT listens to a held note. Target: under 0.3 ms each.

#include "BenchGui.h"
#include "../tests/voice/panel/VoicePanelRig.h"
#include "voice/files/VoiceFilePlayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using namespace tq;

using BenchPanelHost = testpanel::RigHost;

void BM_VoicePanelPaint (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_voice_panel_bench");
    BenchPanelHost host;
    host.standalone = false;
    host.scale = static_cast<float> (state.range (1));
    const bool routes = state.range (0) != 0;
    if (routes)
        host.state.routeSlots = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

    host.recorder.startCapture (48000.0, false);
    std::vector<float> block (512);
    for (int done = 0; done < 48000; done += 512)
    {
        for (int i = 0; i < 512; ++i)
            block[static_cast<size_t> (i)] = 0.4f * static_cast<float> (std::sin (2.0 * 3.14159265358979 * 220.0 * (done + i) / 48000.0));
        const float* ch[] = { block.data() };
        host.recorder.pushInput (ch, 1, 512);
    }
    for (int r = 0; r < kNumVoiceRoutes; ++r)
    {
        host.tracker.routeInput[static_cast<size_t> (r)].store (0.1f * static_cast<float> (r % 10));
        host.tracker.routeOutput[static_cast<size_t> (r)].store (0.05f * static_cast<float> (r));
    }
    host.tracker.outputPitchOut.store (57.1f);

    VoiceSettingsComponent panel (host);
    panel.setSize (panel.sc (480.0f), panel.sc (850.0f));
    panel.display.showSpectrum = true;
    panel.display.meterLevel = panel.display.meterPeak = 0.3f;
    panel.setVoiceTab (routes ? VoiceSettingsComponent::tabRoutes : VoiceSettingsComponent::tabInput);
    panel.setSize (panel.sc (480.0f), panel.sc (850.0f));

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}

BENCHMARK (BM_VoicePanelPaint)
    ->ArgNames ({ "routes", "scale" })
    ->Args ({ 0, 1 })
    ->Args ({ 0, 2 })
    ->Args ({ 1, 1 })
    ->Args ({ 1, 2 })
    ->Unit (benchmark::kMillisecond);

struct TickHost : testpanel::RigHost
{
    VoiceFilePlayer player;
    VoiceFilePlayer* getVoiceFilePlayer() override { return &player; }
};

void BM_VoicePanelTick (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_voice_panel_tick_bench");
    TickHost host;
    const bool tune = state.range (0) != 0;
    host.recorder.startCapture (48000.0, false);

    VoiceSettingsComponent panel (host);
    panel.setSize (panel.sc (480.0f), panel.sc (850.0f));
    if (tune)
    {
        panel.setVoiceTab (VoiceSettingsComponent::tabTune);
        panel.toggleKeyListening();
        host.tracker.activeNote.store (57);
        host.tracker.targetPitchOut.store (57.2f);
    }
    else
    {
        // A 30-second file, playing, as the source.
        const auto wav = env.folder.getFile().getChildFile ("tone.wav");
        {
            juce::AudioBuffer<float> b (1, 48000 * 30);
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (0, i, 0.4f * static_cast<float> (std::sin (i * 0.03)));
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
            w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        }
        juce::String message;
        decodeVoiceAudioFile (host.player, wav, 48000.0, message);
        host.setRecorderFileSource (true);
        panel.setVoiceTab (VoiceSettingsComponent::tabInput);
        panel.setSourceIsFile (true);
        host.player.setFilePlaying (true);
        panel.timerCallback();  // the first tick builds the peaks
    }
    std::vector<float> block (512, 0.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        const float* ch[] = { block.data() };
        host.recorder.pushInput (ch, 1, 512);  // the file plays on
        state.ResumeTiming();
        panel.timerCallback();
    }
    host.recorder.setFileSource (nullptr);
}

BENCHMARK (BM_VoicePanelTick)->ArgNames ({ "tuneListening" })->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

} // namespace
