// Ten seconds of a 16-voice chord passage through the SoundFont player, and the same MIDI file
// and font through FluidSynth's fast file render, timed in one run.
//
// Counters of BM_ChordPassageAgainstFluidSynth, all per 10 s of the passage: ours_s (our
// render), fluid_s (FluidSynth rendering the passage ten times over in one run, less its
// start-up and font loading measured on an empty file, divided by ten), ratio =
// fluid_s / ours_s; above 1 means we render faster.

#include "instruments/soundfont/SoundFontPlayer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>

namespace
{

// Measures how long the SoundFont player takes for a fixed passage, alone and next to a fluidsynth
// process. passage() is the one source of the notes: Fixture cuts them into a MIDI buffer per
// audio block, and writeMidi() stores them in a file for fluidsynth. Both benchmarks share one
// Fixture, so each clears peakVoices before its loop. A missing font or program ends a benchmark
// with an error before anything is timed.
const char* const fontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
// Also the spacing of repeats: eight chords at 1.25 s fill it exactly. The last chord is released
// at 9.95 s, so 50 ms remain for its fade.
constexpr double passageSeconds = 10.0;

// Eight chords of 1.2 s, one every 1.25 s (milliseconds as ticks). The piano preset sounds two
// voices a key, so each 8-note chord holds 16 voices (briefly more while the last one fades).
juce::MidiMessageSequence passage(bool empty, int repeats = 1)
{
    juce::MidiMessageSequence track;
    // One million microseconds per quarter note, with the 1000 ticks per quarter set in
    // writeMidi(), makes a tick one millisecond. Fixture reads the timestamps as milliseconds, so
    // changing either number alone would put the two renders out of step.
    track.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 0);
    track.addEvent(juce::MidiMessage::programChange(1, 0), 0);
    if (!empty)
    {
        const int roots[] = {36, 41, 43, 38, 36, 45, 40, 43};
        for (int c = 0; c < 8 * repeats; ++c)
        {
            const double on = c * 1250.0, off = on + 1200.0;
            for (int k = 0; k < 8; ++k)
            {
                // A major seventh chord, repeated an octave higher from k = 4: root 36 with k = 5
                // gives 36 + 12 + 4 = 52.
                const int note = roots[c % 8] + (k / 4) * 12 + (k % 4 == 0 ? 0 : k % 4 == 1 ? 4 : k % 4 == 2 ? 7 : 11);
                track.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), on);
                track.addEvent(juce::MidiMessage::noteOff(1, note), off);
            }
        }
    }
    // Sets the length of the file. Without notes it ends after 1 ms, so that run costs little
    // beyond start-up and font loading.
    track.addEvent(juce::MidiMessage::endOfTrack(), empty ? 1.0 : repeats * passageSeconds * 1000.0);
    track.sort();
    // Pairing looks forward from each note-on for its note-off, so it has to follow the sort.
    track.updateMatchedPairs();
    return track;
}

juce::File writeMidi(bool empty, int repeats)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote(1000);
    file.addTrack(passage(empty, repeats));
    auto f = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(empty ? "tq_sf2_bench_empty.mid" : "tq_sf2_bench.mid");
    // A FileOutputStream appends to an existing file, so a leftover from an earlier run must go
    // first.
    f.deleteFile();
    juce::FileOutputStream os(f);
    file.writeTo(os);
    return f;
}

struct Fixture
{
    tq::SoundFontPlayer player;
    std::vector<juce::MidiBuffer> blocks;
    bool ok = false;
    int peakVoices = 0;

    Fixture()
    {
        juce::String error;
        ok = player.loadFile(fontPath, error);
        player.prepareToPlay(rate, blockSize);
        const int total = static_cast<int>(passageSeconds * rate);
        // Rounded up to whole blocks: 441000 / 512 gives 862 blocks, or 441344 samples.
        blocks.resize(static_cast<std::size_t>((total + blockSize - 1) / blockSize));
        for (const auto* e : passage(false))
        {
            if (e->message.isMetaEvent())
                continue;
            // Milliseconds to samples: the second chord at 1250 ms lands on sample 55125, which is
            // block 107, offset 341.
            const int at = static_cast<int>(std::lround(e->message.getTimeStamp() / 1000.0 * rate));
            if (at < total)
                blocks[static_cast<std::size_t>(at / blockSize)].addEvent(e->message, at % blockSize);
        }
    }

    void render()
    {
        player.resetForRender();
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (const auto& midi : blocks)
        {
            player.renderBlock(buffer, midi);
            // Read between blocks, so a voice that starts and ends within one block is not seen.
            peakVoices = std::max(peakVoices, player.getFont()->activeVoiceCount());
        }
    }
};

// Built on the first call, which both benchmarks make ahead of their loops, so font loading stays
// out of the measured time.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Returns the wall time of the whole process in seconds, or -1 if it cannot start or runs past 120
// s. Reverb and chorus are switched off, and the sample rate matches ours.
double runFluidSynth(const juce::File& midi)
{
    const auto out = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("tq_sf2_bench.raw");
    const juce::StringArray args{"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-r", "44100",
                                 "-T", "raw", "-F", out.getFullPathName(), fontPath, midi.getFullPathName()};
    const auto start = std::chrono::steady_clock::now();
    juce::ChildProcess proc;
    // With stream flags 0 the output is not captured, so the child cannot stall on a pipe that
    // nobody reads.
    if (!proc.start(args, 0) || !proc.waitForProcessToFinish(120000))
        return -1;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.deleteFile();
    return s;
}

void BM_SoundFontPlayerChordPassage(benchmark::State& state)
{
    auto& f = fixture();
    f.peakVoices = 0;
    if (!f.ok)
    {
        state.SkipWithError("TimGM6mb.sf2 missing: run scripts/setup.sh");
        return;
    }
    for (auto _ : state)
        f.render();
    state.counters["peak_voices"] = f.peakVoices;
    // A rate counter is divided by the elapsed time, giving seconds of audio per second: 100 s
    // rendered in 0.5 s shows as 200.
    state.counters["realtime_x"] = benchmark::Counter(passageSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoundFontPlayerChordPassage)->Unit(benchmark::kMillisecond);

void BM_ChordPassageAgainstFluidSynth(benchmark::State& state)
{
    auto& f = fixture();
    if (!f.ok || !juce::File("/usr/bin/fluidsynth").existsAsFile())
    {
        state.SkipWithError("fluidsynth or TimGM6mb.sf2 missing: run scripts/setup.sh");
        return;
    }
    constexpr int repeats = 10;
    const auto midi = writeMidi(false, repeats);
    const auto empty = writeMidi(true, 1);
    double ours = 0, fluid = 0, startup = 0;
    f.peakVoices = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        f.render();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fluid += runFluidSynth(midi);
        startup += runFluidSynth(empty);
    }
    const double n = static_cast<double>(state.iterations());
    // The sums cover all iterations: 5.5 s less 0.5 s of start-up, over 10 repeats and 5
    // iterations, is 0.1 s per passage.
    const double fluidPerPassage = (fluid - startup) / repeats / n;
    state.counters["ours_s"] = ours / n;
    state.counters["fluid_s"] = fluidPerPassage;
    state.counters["fluid_startup_s"] = startup / n;
    state.counters["ratio"] = fluidPerPassage / (ours / n);
    state.counters["peak_voices"] = f.peakVoices;
    midi.deleteFile();
    empty.deleteFile();
}
// The reported wall time spans our render and both fluidsynth runs, so the comparison is in the
// counters.
BENCHMARK(BM_ChordPassageAgainstFluidSynth)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
