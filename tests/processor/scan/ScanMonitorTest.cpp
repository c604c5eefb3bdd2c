// The block mixes the active scan layer's audio: a click sounds at the beat the picture shows
// it (with the audio offset and the MP3 delay), only while playing, and layers can be added,
// replaced and removed while blocks run.

#include "processor/scan/SpectralAnalyzer.h"

#include "processor/block/BlockDriver.h"
#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

constexpr double kRate = test::BlockDriver::kRate;  // 120 bpm: 24000 samples a beat

// Eight equal samples of 0.9 from index `at`, silence elsewhere. The caller must keep at + 8
// within length, because the writes are not range checked.
juce::File clickWav (const test::TempFolder& dir, const juce::String& name, int at, int length = 48000)
{
    std::vector<float> click (static_cast<size_t> (length), 0.0f);
    for (int i = 0; i < 8; ++i)
        click[static_cast<size_t> (at + i)] = 0.9f;
    const auto f = dir.child (name);
    test::writeScanWav (f, kRate, { click });
    return f;
}

// Runs the host from beat 0 for `beats` and returns channel 0 of the output.
std::vector<float> play (test::BlockDriver& d, double beats)
{
    // The output is whole blocks of 512, so it can run past the beats asked for: 6 beats are
    // 144000 samples and come back as 282 blocks, 144384 samples. The position is set to 0 once
    // and then moves on with the blocks; the host is left playing.
    std::vector<float> out;
    d.host.playing = true;
    d.host.ppq = 0.0;
    while (static_cast<double> (out.size()) < beats * 24000.0)
    {
        d.block (512);
        const auto* ch = d.audio.getReadPointer (0);
        out.insert (out.end(), ch, ch + 512);
    }
    return out;
}

long loudest (const std::vector<float>& v)
{
    // Of equal peaks the first wins, so a click gives the index of its first sample. All silence
    // gives index 0.
    return static_cast<long> (std::max_element (v.begin(), v.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - v.begin());
}

// The beat of the snapshot's loudest column.
double shownBeat (const SpectralAnalysisSnapshot& s)
{
    // The half column added below turns the column's left edge into its middle.
    const auto f = std::max_element (s.frameLevel.begin(), s.frameLevel.end()) - s.frameLevel.begin();
    return s.startBeat + (static_cast<double> (f) + 0.5) * s.columnBeats;
}

TEST (ScanMonitor, AClickSoundsAtTheBeatThePictureShowsIt)
{
    test::TempFolder dir ("tq-monitor-");
    const auto wav = clickWav (dir, "click.wav", 24000);  // half a second in
    const auto mp3 = dir.child ("click.mp3");
    ASSERT_TRUE (test::lameEncode (wav, mp3));

    // The WAV and its MP3 encoding have to meet the same expectations, so the decoder's delay may
    // not show in the result.
    for (const auto& file : { wav, mp3 })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        test::BlockDriver d;
        auto a = std::make_shared<SpectralAnalyzer>();
        a->fftDetail = 4;  // 512: columns of 128 samples
        a->monitorGain = 1.0f;
        a->audioOffsetBeats = 0.25;
        a->loadSource (file.getFullPathName(), 120.0, 2.0);
        ASSERT_TRUE (test::waitIdle (*a));
        // The layer's id, 1, is what setActive looks up on the next line, not its position in the
        // list.
        d.p.scanLayers.layers.push_back ({ 1, a, file.getFullPathName(), false });
        ASSERT_TRUE (d.p.scanLayers.setActive (1));

        d.host.playing = false;
        for (int i = 0; i < 8; ++i)
            d.block (512);
        EXPECT_EQ (d.audio.getMagnitude (0, 0, 512), 0.0f) << "silent while stopped";

        const auto out = play (d, 6.0);
        // play starts at beat 0, so a sample index divided by 24000 is the beat itself.
        const double heard = loudest (out) / 24000.0;
        // The click was written at 0.9; the lower limit leaves room for what the MP3 encoding does
        // to its peak.
        EXPECT_GT (std::abs (out[static_cast<size_t> (loudest (out))]), 0.3f);
        EXPECT_EQ (d.audio.getMagnitude (1, 0, 512), d.audio.getMagnitude (0, 0, 512));

        const auto s = a->getAnalysisSnapshot();
        ASSERT_NE (s, nullptr);
        // The picture is no finer than its columns, here 128 samples or about 0.005 beat, so one
        // column is the tolerance.
        EXPECT_NEAR (heard, shownBeat (*s), s->columnBeats) << "heard " << heard;
        // where the picture places the decoded click sample
        const auto& samples = *s->source->samples;
        // A sample index over kRate is seconds, and 120 bpm makes two beats of a second. Against
        // the decoded samples the sound must agree within two samples.
        const double placed = s->audioStartBeat + loudest (samples) / kRate * 2.0;
        EXPECT_NEAR (heard, placed, 2.0 / 24000.0);
        // the MP3 delay takes the decoder's delay back out, to about the click's own place
        EXPECT_NEAR (heard, 3.25, 100.0 / 24000.0);
    }
}

TEST (ScanMonitor, TheOffsetMovesTheSoundAtOnceAndTheGainScalesIt)
{
    test::TempFolder dir ("tq-monitor-");
    const auto wav = clickWav (dir, "click.wav", 12000);
    test::BlockDriver d;
    auto a = std::make_shared<SpectralAnalyzer>();
    a->monitorGain = 0.5f;
    a->loadSource (wav.getFullPathName(), 120.0, 1.0);
    ASSERT_TRUE (test::waitIdle (*a));
    d.p.scanLayers.layers.push_back ({ 1, a, wav.getFullPathName(), false });
    d.p.scanLayers.setActive (1);

    auto out = play (d, 3.0);
    // The origin of 1 beat is 24000 samples and the click lies 12000 into the file, so it sounds
    // at sample 36000, beat 1.5.
    EXPECT_NEAR (loudest (out), 24000 + 12000, 2);
    // A click of 0.9 at gain 0.5.
    EXPECT_NEAR (std::abs (out[static_cast<size_t> (loudest (out))]), 0.45f, 0.02f);

    // Half a beat earlier is 12000 samples, which moves the file's start from 24000 to 12000 with
    // no new load.
    a->audioOffsetBeats = -0.5;  // the monitor reads the offset directly
    out = play (d, 3.0);
    EXPECT_NEAR (loudest (out), 12000 + 12000, 2);

    a->monitorOn = false;
    out = play (d, 3.0);
    // When the largest sample is zero, the whole output is silent.
    EXPECT_EQ (std::abs (out[static_cast<size_t> (loudest (out))]), 0.0f);
}

TEST (ScanMonitor, TheScanMonitorFlagPlaysTheLayerInPlaceOfTheInstrument)
{
    test::TempFolder dir ("tq-monitor-");
    // The click is put at sample 40000, far beyond what one measurement below plays, so any sound
    // measured there comes from the instrument.
    const auto wav = clickWav (dir, "click.wav", 40000);
    test::BlockDriver d;
    d.p.setBuiltInKind (BuiltInInstrumentType::synth);
    auto a = std::make_shared<SpectralAnalyzer>();
    a->loadSource (wav.getFullPathName(), 120.0, 0.0);
    ASSERT_TRUE (test::waitIdle (*a));
    d.p.scanLayers.layers.push_back ({ 1, a, wav.getFullPathName(), false });
    d.p.scanLayers.setActive (1);
    d.host.playing = true;

    // One call plays ten blocks, 5120 samples, and takes the peak of the eight between the note-on
    // and note-off blocks.
    const auto peakWithNote = [&] (bool scanMonitor)
    {
        d.p.scanRunning.store (scanMonitor);
        // Back to beat 0 on each call; without it the position would move on towards the click.
        d.host.ppq = 0.0;
        d.block (512, [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOn (1, 50, 0.8f), 0); });
        float peak = 0.0f;
        for (int i = 0; i < 8; ++i)
        {
            d.block (512);
            peak = std::max (peak, d.audio.getMagnitude (0, 0, 512));
        }
        // The note is ended here so that it is not held into the next call.
        d.block (512, [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOff (1, 50), 0); });
        return peak;
    };
    EXPECT_GT (peakWithNote (false), 0.0f) << "the instrument sounds beside the layer";
    EXPECT_EQ (peakWithNote (true), 0.0f) << "only the layer, silent before its click";
    a->monitorOn = false;
    EXPECT_GT (peakWithNote (true), 0.0f) << "a layer that is not monitored leaves the instrument alone";
}

TEST (ScanMonitorConcurrency, LayersChangeWhileBlocksMixTheMonitor)
{
    test::TempFolder dir ("tq-monitor-");
    const juce::File files[] = { clickWav (dir, "a.wav", 1000, 12000), clickWav (dir, "b.wav", 5000, 24000),
                                 test::sineWav (dir, "c.wav", 440.0, 0.3, kRate) };
    test::BlockDriver d;
    auto& list = d.p.scanLayers;
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    // The audio thread drives the host and the blocks while the test's own thread changes the
    // layer list; the two meet inside the processor.
    std::thread audio ([&]
    {
        d.host.playing = true;
        while (running.load())
        {
            d.block (512);
            // Looping the first beat or so keeps the position where the short files lie, so the
            // blocks have layer audio to mix.
            if (d.host.ppq > 1.0)
                d.host.ppq = 0.0;
            ++blocks;
        }
    });

    // A fixed seed repeats the same series of operations; only its timing against the audio thread
    // differs between runs.
    juce::Random random (11);
    for (int step = 0; step < 60; ++step)
    {
        const int op = random.nextInt (4);
        // Fewer than two layers always leads to an add, so the operations below never pick from an
        // empty list. At the layer limit an add does nothing.
        if (op == 0 || list.layers.size() < 2)
        {
            if (list.layers.size() < ScanLayerList::kMaxLayers)
            {
                auto a = std::make_shared<SpectralAnalyzer>();
                a->fftDetail = 4;
                const auto& f = files[random.nextInt (3)];
                a->loadSource (f.getFullPathName(), 120.0, random.nextDouble() * 0.5);
                list.layers.push_back ({ list.nextId++, a, f.getFullPathName(), false });
                // The new layer is made active without waiting for its load, so blocks run while
                // its audio is still to come.
                list.setActive (list.layers.back().id);
            }
        }
        else if (op == 1)
        {
            auto& layer = list.layers[static_cast<size_t> (random.nextInt (static_cast<int> (list.layers.size())))];
            // The load may replace one that is still running. The cast holds because the layers in
            // this test are all made as SpectralAnalyzer.
            static_cast<SpectralAnalyzer*> (layer.analyzer.get())->loadSource (files[random.nextInt (3)].getFullPathName(), 120.0, 0.0);
        }
        else if (op == 2)
        {
            list.remove (list.layers[static_cast<size_t> (random.nextInt (static_cast<int> (list.layers.size())))].id);
        }
        else
        {
            list.setActive (list.layers[static_cast<size_t> (random.nextInt (static_cast<int> (list.layers.size())))].id);
            // Within the loop only this branch prunes, so removed items can pile up over several
            // steps before they are released.
            list.pruneRetired();
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (20)));
    }
    for (const auto& layer : list.layers)
        ASSERT_TRUE (test::waitIdle (*static_cast<SpectralAnalyzer*> (layer.analyzer.get())));
    // Twenty more blocks after the last load let the audio thread go through the final state
    // before the copies are counted. This has to come before running is cleared, or the count
    // would stop and the wait never end.
    const long before = blocks.load();
    while (blocks.load() < before + 20)
        std::this_thread::yield();
    running = false;
    audio.join();
    // With the audio thread joined, no block can still hold a retired item, so one prune must
    // empty the list.
    list.pruneRetired();
    EXPECT_EQ (list.getNumRetired(), 0u);
    // However many loads an analyzer went through, only its current monitor copy may remain.
    for (const auto& layer : list.layers)
        EXPECT_EQ (static_cast<SpectralAnalyzer*> (layer.analyzer.get())->getNumMonitorCopies(), 1u);
    list.clear();
}

} // namespace
} // namespace tq
