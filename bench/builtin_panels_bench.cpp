// Paint times of the built-in instrument panels: the synth panel at 1020 x 840 with fourteen
// sounding voices and sixteen routes, and the sampler panel showing a five-minute 48 kHz
// sample in the whole view.

#include "BenchGui.h"

#include "instruments/panels/BuiltInSamplerPanel.h"
#include "instruments/panels/BuiltInSynthPanel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// The environment comes first so that it is destroyed last: the GUI side it starts outlives the
// panel and image, and the panel goes before the synth it was given.
void BM_SynthPanelPaint(benchmark::State& state)
{
    tq::bench::GuiBenchEnvironment env("tq-bench-synth-panel");
    tq::BuiltInSynth synth;
    synth.prepareToPlay(48000.0);
    synth.setFilterOn(true);
    synth.setFilterCutoff(2000.0);
    synth.setPressureToCutoff(1.0);
    const int destinations[] = { 0, 1, 2, 3, 4, 5, 6, 7 };
    // The indices wrap at 12 and 8, so no pair repeats within sixteen routes: i = 13 gives 1 and 5
    // with 0.56.
    for (int i = 0; i < 16; ++i)
        synth.setModRoute(i % 12, destinations[i % 8], 0.3 + 0.02 * i, i % 3 == 0);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // One note per channel, keys 44 to 70 in whole tones. No note-off follows, so the notes stay
    // held.
    for (int ch = 2; ch <= 15; ++ch)
        midi.addEvent(juce::MidiMessage::noteOn(ch, 40 + 2 * ch, 0.8f), 0);
    synth.renderBlock(buffer, midi);
    // The empty buffer keeps the note-ons from being sent again. With the first block this renders
    // 2,560 frames, about 53 ms.
    for (int i = 0; i < 4; ++i)
    {
        juce::MidiBuffer none;
        synth.renderBlock(buffer, none);
    }

    tq::BuiltInSynthPanel panel;
    panel.setProcessor(&synth);
    panel.setSize(1020, 840);
    juce::Image image(juce::Image::ARGB, 1020, 840, true);
    {
        juce::Graphics warmUp(image);  // fonts and typefaces load once
        panel.paint(warmUp);
    }
    // Nothing is rendered in here, so the timing covers the paint and the making of its Graphics.
    for (auto _ : state)
    {
        juce::Graphics g(image);
        panel.paint(g);
    }
}
BENCHMARK(BM_SynthPanelPaint)->Unit(benchmark::kMillisecond);

void BM_SamplerPanelPaintFiveMinutes(benchmark::State& state)
{
    tq::bench::GuiBenchEnvironment env("tq-bench-sampler-panel");
    const auto file = env.folder.getFile().getChildFile("five-minutes.wav");
    {
        constexpr int frames = 48000 * 300;
        juce::AudioBuffer<float> chunk(1, 48000);
        juce::WavAudioFormat format;
        // The writer owns the stream. Destroying it at the end of this block completes the WAV
        // header and closes the file before loadSample reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 16, {}, 0));
        for (int done = 0; done < frames; done += 48000)
        {
            // done + i counts frames from the start of the file, so both sines run on across the
            // one-second chunks without a jump.
            for (int i = 0; i < 48000; ++i)
                chunk.setSample(0, i, float(0.6 * std::sin((done + i) * 0.01) * std::sin((done + i) * 1e-5)));
            writer->writeFromAudioSampleBuffer(chunk, 0, 48000);
        }
    }
    tq::BuiltInSampler sampler;
    sampler.prepareToPlay(48000.0);
    if (! sampler.loadSample(file.getFullPathName()))
    {
        state.SkipWithError("the sample did not load");
        return;
    }
    sampler.setLoopMode(1);
    // In sample frames: from 1:00 to 3:20 of the five minutes.
    sampler.setLoopRange(48000 * 60, 48000 * 200);

    tq::BuiltInSamplerPanel panel;
    panel.setProcessor(&sampler);
    panel.setSize(1020, 640);
    juce::Image image(juce::Image::ARGB, 1020, 640, true);
    {
        juce::Graphics warmUp(image);  // builds the sample's peak summary once
        panel.paint(warmUp);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        panel.paint(g);
    }
}
BENCHMARK(BM_SamplerPanelPaintFiveMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
