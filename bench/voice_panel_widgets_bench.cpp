// The voice panel's widgets at UI scale 2 with the sizes the panel gives them there: the INPUT
// pad with live input and both gate handles (argument 1; 0 without the handles), and the vowel map with every overlay, each
// repainting every 50 ms (target under 1 ms a paint); and the take row taking in a new
// 10-minute take on the message thread (target under 20 ms).

#include "BenchGui.h"
#include "app/AppSettings.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/CurvePad.h"
#include "voice/panel/TakeDragRow.h"
#include "voice/panel/VowelMap.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace tq;

struct ScaleTwo
{
    ScaleTwo() : saved (AppSettings::getInstance().uiScale) { AppSettings::getInstance().uiScale = 200; }
    ~ScaleTwo() { AppSettings::getInstance().uiScale = saved; }
    int saved;
};

void BM_InputPadPaint (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_voice_widgets_bench");
    ScaleTwo scale;
    CurvePad pad;
    pad.showAxes = true;
    pad.setBounds (0, 0, 504, 504);  // the INPUT page's square pad: 252 layout units
    pad.points = { { 0, 0, 0.4f }, { 0.3f, 0.2f, -0.5f }, { 0.6f, 0.7f, 0 }, { 0.8f, 0.85f, 0.3f }, { 1, 1, 0 } };
    float level = 0.1f;
    pad.getInputLevel = [&] { return level; };
    if (state.range (0) != 0)
    {
        pad.getHandleValue = [] (int k) { return k == 0 ? 0.65f : 0.4f; };
        pad.setHandleValue = [] (int, float) {};
    }
    pad.inputPeak = 0.7f;
    juce::Image image (juce::Image::ARGB, pad.getWidth(), pad.getHeight(), true);
    for (auto _ : state)
    {
        level = level > 0.9f ? 0.1f : level + 0.01f;
        juce::Graphics g (image);
        pad.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_InputPadPaint)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

void BM_VowelMapPaint (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_voice_widgets_bench");
    ScaleTwo scale;
    VoiceTracker tracker;
    for (size_t i = 0; i < 5; ++i)
    {
        tracker.vowelCentreF1[i] = 0.15f + 0.17f * static_cast<float> (i);
        tracker.vowelCentreF2[i] = 0.8f - 0.13f * static_cast<float> (i);
    }
    tracker.vowel = 2;
    tracker.vowelMargin = 0.6f;
    tracker.vowelTune = 0.4f;
    tracker.vowelF1 = 0.7f;
    tracker.vowelF2 = 0.3f;
    tracker.jawRouteOn = true;
    tracker.routeOutput[kRouteJaw] = 0.4f;
    tracker.routeOutput[kRouteTongue] = 0.6f;
    VowelMap map (&tracker);
    map.setBounds (0, 0, 280, 220);
    juce::Image image (juce::Image::ARGB, map.getWidth(), map.getHeight(), true);
    float t = 0.0f;
    for (auto _ : state)
    {
        t = t > 1.0f ? 0.0f : t + 0.013f;
        tracker.routeInput[kRouteJaw] = t;
        tracker.routeInput[kRouteTongue] = 1.0f - t;
        juce::Graphics g (image);
        map.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_VowelMapPaint)->Unit (benchmark::kMicrosecond);

// Each round the take path is spelled another way, which the row reads as a new take.
void BM_TakeRowNewTenMinuteTake (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_voice_widgets_bench");
    const auto folder = env.folder.getFile();
    const auto take = folder.getChildFile ("take_long.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (take), 48000.0, 1, 24, {}, 0));
        if (writer == nullptr)
        {
            state.SkipWithError ("no take file");
            return;
        }
        juce::AudioBuffer<float> block (1, 48000);
        for (int i = 0; i < 48000; ++i)
            block.setSample (0, i, 0.4f * std::sin (static_cast<float> (i) * 0.0576f));
        for (int s = 0; s < 600; ++s)
            writer->writeFromAudioSampleBuffer (block, 0, 48000);
    }
    TakeDragRow row;
    row.setBounds (0, 0, 600, 48);
    juce::String path;
    row.getLastTakePath = [&] { return path; };
    bool other = false;
    for (auto _ : state)
    {
        other = ! other;
        path = other ? take.getFullPathName() : folder.getFullPathName() + "/./take_long.wav";
        row.timerCallback();
        benchmark::DoNotOptimize (row.peaks.data());
    }
    if (row.peaks.size() != static_cast<size_t> (TakeDragRow::kPeakColumns))
        state.SkipWithError ("the take was not read");
    take.deleteFile();
}
BENCHMARK (BM_TakeRowNewTenMinuteTake)->Unit (benchmark::kMillisecond);

} // namespace
