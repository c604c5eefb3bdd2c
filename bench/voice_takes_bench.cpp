// One editor tick of a voice take that closes an 8-second sung segment: the scan of the new
// frames, the segment's transcription into notes with pitch curves, and its undo step. The
// sequence and the take are reset between runs, untimed.

#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoicePanelState.h"
#include "voice/takes/VoiceTake.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

struct BenchTakeHost : tq::VoiceTakeHost
{
    tq::InputRecorder recorder;
    tq::VoiceTracker tracker;
    tq::VoicePanelState state;
    std::unique_ptr<tq::NoteSequence> sequence = std::make_unique<tq::NoteSequence>();

    tq::InputRecorder& getInputRecorder() override { return recorder; }
    tq::VoiceTracker& getVoiceTracker() override { return tracker; }
    tq::VoicePanelState& getVoicePanelState() override { return state; }
    tq::NoteSequence& getTakeSequence() override { return *sequence; }
    bool isVoiceInputOn() const override { return true; }
    void showHeaderTip (const juce::String&, const juce::String&) override {}
};

// 8 s at a 128-sample hop and 48 kHz: four pitch steps with a vibrato (one MPE note with its
// pitch curve), then three quiet frames that close it.
std::vector<tq::PitchTracker::Frame> sungSegment()
{
    std::vector<tq::PitchTracker::Frame> frames;
    const int voiced = 8 * 48000 / 128;
    for (int i = 0; i < voiced + 3; ++i)
    {
        tq::PitchTracker::Frame f;
        f.samplePos = static_cast<std::int64_t> (i) * 128;
        const bool quiet = i >= voiced;
        const double t = i * 128.0 / 48000.0;
        const double note = 57.0 + 2.0 * std::floor (t / 2.0) + 0.3 * std::sin (6.283185307179586 * 5.5 * t);
        f.pitch = quiet ? 0.0f : static_cast<float> (note);
        f.clarity = quiet ? 0.0f : 0.9f;
        f.peak = quiet ? 0.0f : 0.3f + 0.05f * static_cast<float> (std::sin (t * 3.0));
        f.rms = f.peak * 0.7f;
        f.brightness = 0.5f;
        frames.push_back (f);
    }
    return frames;
}

void BM_TickClosingAnEightSecondSegment (benchmark::State& state)
{
    BenchTakeHost host;
    const auto frames = sungSegment();
    const std::int64_t total = static_cast<std::int64_t> (frames.size());
    std::int64_t published = total - 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        host.sequence = std::make_unique<tq::NoteSequence>();
        tq::VoiceTake take (host);
        take.useFrames (frames.data(), &published, 48000.0);
        take.resetTakeTempo();
        published = total - 1;
        take.flushTakeEvents (false);  // everything but the closing frame, segment open
        published = total;
        state.ResumeTiming();
        take.flushTakeEvents (false);  // the tick that closes it
        benchmark::DoNotOptimize (take.notesPlaced);
    }
    state.counters["notes"] = static_cast<double> (host.sequence->getNumNotes());
}
BENCHMARK (BM_TickClosingAnEightSecondSegment)->Unit (benchmark::kMillisecond);

} // namespace
