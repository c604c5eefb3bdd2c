// The spectral analysis on signals made here and by sox: rows and beats of sines and chords,
// column merging, the "BLEND" modes, the dominant pitch beside aubiopitch, and cancelling.

#include "analysis/SpectralAnalysis.h"

#include "support/ScanAudio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace tq
{
namespace
{

// Size, order and hop are all derived from the one detail value, so they can't disagree.
// `multiResolution` is set for the blend detail alone, which sends the analysis through its
// several passes.
SpectralSourceContext contextFor (int fftDetail, double rate, int hopDivisor = 2)
{
    SpectralSourceContext c;
    c.fftDetail = fftDetail;
    c.fftSize = spectralFftSize (fftDetail);
    c.fftOrder = spectralFftOrder (fftDetail);
    c.hop = spectralHop (c.fftSize, hopDivisor);
    c.multiResolution = fftDetail == kBlendDetail;
    c.sampleRate = rate;
    return c;
}

// Runs without a cancel flag or progress report. A failure is recorded but doesn't stop the
// caller, which then gets whatever `out` holds.
SpectralAnalysisOutput analyse (const std::vector<float>& signal, const SpectralSourceContext& c)
{
    SpectralAnalysisOutput out;
    EXPECT_TRUE (analyseContext (signal.data(), static_cast<int> (signal.size()), c, out, nullptr, nullptr));
    return out;
}

// `levels` is one flat array, `kSpectralRows` values per frame, frame after frame. `frame` isn't
// checked against `out.frames`; of equally loud rows the lowest is returned.
int loudestRow (const SpectralAnalysisOutput& out, int frame)
{
    const float* row = out.levels.data() + static_cast<size_t> (frame) * kSpectralRows;
    return static_cast<int> (std::max_element (row, row + kSpectralRows) - row);
}

TEST (SpectralAnalysis, SinePeaksOnItsRowInEveryFrameAtTheRightBeats)
{
    const double rate = 48000.0;
    auto c = contextFor (1, rate);  // 2048, hop 512
    // The three offsets differ and one is subtracted, so a dropped term or a wrong sign moves the
    // first beat: 4 + 0.5 - 0.125 = 4.375 before the half window is added.
    c.originBeat = 4.0;
    c.audioOffsetBeats = 0.5;
    c.mp3DelayBeats = 0.125;
    const auto out = analyse (test::sineSamples (440.0, rate, 48000), c);

    // Only whole windows count: 45952 / 512 is 89.75, so 89 steps after the first frame make 90
    // frames.
    ASSERT_EQ (out.frames, (48000 - 2048) / 512 + 1);
    // A column's beat is the centre of its window. Half of 2048 samples is 21.3 ms, which at two
    // beats a second adds about 0.043 beats.
    EXPECT_NEAR (out.firstBeat, 4.0 + 0.5 - 0.125 + 1024.0 / 48000.0 * 2.0, 1e-9);
    EXPECT_NEAR (out.columnBeats, 512.0 / 48000.0 * 2.0, 1e-12);
    // Frame f's peaks run from `peakIndex[f]` up to but not including `peakIndex[f + 1]`, so the
    // index needs one entry more than there are frames.
    ASSERT_EQ (out.peakIndex.size(), static_cast<size_t> (out.frames) + 1);
    for (int f = 0; f < out.frames; ++f)
    {
        // Rows are a quarter semitone apart and begin at key 21, so A4 (key 69) sits on row (69 -
        // 21) * 4 = 192.
        EXPECT_EQ (loudestRow (out, f), 192) << f;
        const auto begin = out.peaks.begin() + out.peakIndex[static_cast<size_t> (f)];
        const auto end = out.peaks.begin() + out.peakIndex[static_cast<size_t> (f) + 1];
        ASSERT_NE (begin, end);
        // Peaks are stored by rising pitch, as checked below, so the strongest has to be searched
        // for.
        const auto top = std::max_element (begin, end, [] (const auto& a, const auto& b) { return a.level < b.level; });
        EXPECT_NEAR (top->pitch, 69.0f, 0.02f) << f;
        EXPECT_FLOAT_EQ (top->level, 1.0f);
        EXPECT_GT (top->confidence, 0.95f) << f;
        EXPECT_TRUE (std::is_sorted (begin, end, [] (const auto& a, const auto& b) { return a.pitch < b.pitch; }));
        EXPECT_LE (end - begin, kSpectralMaxPeaks);
    }
    EXPECT_DOUBLE_EQ (dominantPitchOf (out), 69.0);
}

TEST (SpectralAnalysis, ChordNotesAndToneBurstsLandOnTheirRowsAndBeats)
{
    // A C major chord from 1 s to 2 s, silence elsewhere (tempo 120: beats 2 to 4).
    std::vector<float> signal (3 * 44100, 0.0f);
    for (const double pitch : { 60.0, 64.0, 67.0 })
    {
        const auto tone = test::sineSamples (test::midiToHz (pitch), 44100.0, 44100, 0.25f);
        for (size_t i = 0; i < tone.size(); ++i)
            signal[44100 + i] += tone[i];
    }

    const auto c = contextFor (2, 44100.0);  // 4096: a quarter semitone apart at middle C
    const auto out = analyse (signal, c);
    int inside = 0;
    for (int f = 0; f < out.frames; ++f)
    {
        const double beat = out.firstBeat + f * out.columnBeats;
        // Half a window is 2048 samples, 46 ms or about 0.093 beats. A column whose centre is
        // nearer than that to beat 2 or 4 hears both the chord and the silence.
        const double halfWindow = 2048.0 / 44100.0 * 2.0;
        if (beat + halfWindow < 2.0 || beat - halfWindow > 4.0)
        {
            // Two equal neighbouring entries in the index mean that the frame has no peaks.
            EXPECT_EQ (out.peakIndex[static_cast<size_t> (f)], out.peakIndex[static_cast<size_t> (f) + 1]) << "silent frame " << f;
            continue;
        }
        if (beat - halfWindow < 2.0 || beat + halfWindow > 4.0)
            continue;  // window across an edge
        ++inside;
        for (const double pitch : { 60.0, 64.0, 67.0 })
        {
            const auto begin = out.peaks.begin() + out.peakIndex[static_cast<size_t> (f)];
            const auto end = out.peaks.begin() + out.peakIndex[static_cast<size_t> (f) + 1];
            EXPECT_TRUE (std::any_of (begin, end, [&] (const SpectralPeak& p) { return std::abs (p.pitch - pitch) < 0.05 && p.level > 0.5f; }))
                << "pitch " << pitch << " frame " << f;
            const float* row = out.levels.data() + static_cast<size_t> (f) * kSpectralRows;
            // The three notes fall on rows 156, 172 and 184, for example (60 - 21) * 4 = 156.
            EXPECT_GT (row[static_cast<int> ((pitch - 21.0) * 4.0)], 0.8f) << pitch;
        }
    }
    // Without this count the test would also pass if no frame lay wholly inside the chord and the
    // checks above had not run.
    EXPECT_GT (inside, 30);
}

TEST (SpectralAnalysis, LongSignalsMergeFramesIntoAtMost8192Columns)
{
    const double rate = 48000.0;
    const auto c = contextFor (4, rate);  // 512, hop 128
    // The length is one frame more than two to a column could hold: 16384 frames would fill 8192
    // columns in pairs, the 16385th forces three to a column.
    const int n = 8192 * 2 * 128 + 512;   // 16385 FFT frames
    const auto out = analyse (test::sineSamples (1000.0, rate, n), c);
    const int a = (n - 512) / 128;
    // With a = 16384 this is 24576 / 8192 = 3. The column count below is then 16387 / 3, rounded
    // down to 5462, the last column holding fewer than three frames.
    const int U = (a + 8192) / 8192;
    ASSERT_EQ (U, 3);
    EXPECT_EQ (out.frames, (a + U) / U);
    EXPECT_NEAR (out.columnBeats, 3 * 128.0 / rate * 2.0, 1e-12);
    EXPECT_NEAR (out.firstBeat, (256.0 / rate) * 2.0 + out.hopBeats, 1e-9);  // centre of the three merged frames
    EXPECT_EQ (out.peakIndex.size(), static_cast<size_t> (out.frames) + 1);
    // 1000 Hz lies 14.21 semitones above A4, so (14.21 + 48) * 4 = 248.85 rounds to row 249.
    EXPECT_EQ (loudestRow (out, out.frames / 2), static_cast<int> (std::lround ((12.0 * std::log2 (1000.0 / 440.0) + 48.0) * 4.0)));
}

TEST (SpectralAnalysis, BandWeightsGiveBassToTheLongPassAndNothingToTheShortest)
{
    for (int row = 0; row < kSpectralRows; ++row)
    {
        // Pass 0 must weigh exactly nothing on each row, while the weights of all passes together
        // share out the whole of the row, so a blend neither gains nor loses level.
        EXPECT_EQ (blendBandWeight (0, row, 440.0f), 0.0f) << row;
        float sum = 0.0f;
        for (int j = 0; j < kBlendPasses; ++j)
            sum += blendBandWeight (j, row, 440.0f);
        EXPECT_NEAR (sum, 1.0f, 1e-5f) << row;
        // Turns a row back into its frequency, four rows to the semitone. The rows under 128 Hz
        // are 0 to 106; row 106 is key 47.5, about 127 Hz.
        const double hz = test::midiToHz (21.0 + row / 4.0);
        if (hz < 128.0)
        {
            EXPECT_EQ (blendBandWeight (4, row, 440.0f), 1.0f) << row;
        }
    }
}

TEST (SpectralAnalysis, BlendModesPlaceASineAndDifferWhereTheyShould)
{
    const double rate = 44100.0;
    const auto signal = test::sineSamples (220.0, rate, 44100);
    SpectralAnalysisOutput results[3];
    for (int mode = 0; mode < 3; ++mode)
    {
        auto c = contextFor (kBlendDetail, rate);
        c.blendMode = mode;
        results[mode] = analyse (signal, c);
        const auto& out = results[mode];
        ASSERT_GT (out.frames, 0);
        // the grid is the pass with most frames: 512 at hop 128
        EXPECT_EQ (out.frames, (44100 - 512) / blendPassHop (512, c) + 1) << mode;
        // 220 Hz is key 57, so each mode must peak on row 144 whichever passes it draws from.
        EXPECT_EQ (loudestRow (out, out.frames / 2), 4 * (57 - 21)) << mode;
        EXPECT_NEAR (dominantPitchOf (out), 57.0, 0.01) << mode;
        const int f = out.frames / 2;
        const auto begin = out.peaks.begin() + out.peakIndex[static_cast<size_t> (f)];
        const auto end = out.peaks.begin() + out.peakIndex[static_cast<size_t> (f) + 1];
        EXPECT_TRUE (std::any_of (begin, end, [] (const SpectralPeak& p) { return std::abs (p.pitch - 57.0f) < 0.05f && p.level == 1.0f; }));
    }
    // sharp mode keeps only what the resolutions agree on: less spread around the sine than the union
    const auto spread = [] (const SpectralAnalysisOutput& out)
    {
        const float* row = out.levels.data() + static_cast<size_t> (out.frames / 2) * kSpectralRows;
        // Spread is the number of rows over a tenth of full level in the middle frame, far from
        // the signal's ends.
        return std::count_if (row, row + kSpectralRows, [] (float v) { return v > 0.1f; });
    };
    EXPECT_LT (spread (results[0]), spread (results[1]));
}

TEST (SpectralAnalysis, MelodyDominantPitchAgreesWithAubio)
{
    test::TempFolder dir ("tq-spectral-");
    const auto wav = dir.child ("melody.wav");
    // A3 briefly, E4 held longest, C4 briefly
    ASSERT_TRUE (test::soxSynth (wav, 44100.0, 1, { "-b", "16" },
                                 { "synth", "0.4", "sine", "220", ":", "synth", "1.2", "sine", "329.63", ":", "synth", "0.4", "sine", "261.63",
                                   "vol", "0.5" }));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    // The reader is dereferenced next, so a file that can't be opened has to end the test.
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    const std::vector<float> signal (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());

    const double ours = dominantPitchOf (analyse (signal, contextFor (2, 44100.0)));
    // E4 sounds for 1.2 of the 2 seconds, so more than half of evenly spaced readings fall on it
    // and the median does too, whatever is read from the two shorter notes.
    const double aubio = test::medianOf (test::aubioPitches (wav));
    // A row is 0.25 semitones wide, so the tolerance admits an answer one row away and no further.
    EXPECT_NEAR (ours, 64.0, 0.26);
    EXPECT_NEAR (ours, aubio, 0.5);
}

TEST (SpectralAnalysis, SilenceHasNoPeaksAndNoDominantPitch)
{
    const std::vector<float> silence (8192, 0.0f);
    const auto out = analyse (silence, contextFor (0, 44100.0));
    // Silence still gives columns. Their levels must be exactly zero, which also rules out a NaN
    // from scaling by a loudest level of zero, since a NaN equals nothing.
    EXPECT_GT (out.frames, 0);
    EXPECT_TRUE (out.peaks.empty());
    EXPECT_TRUE (std::all_of (out.levels.begin(), out.levels.end(), [] (float v) { return v == 0.0f; }));
    // -1 is the answer for no pitch at all, outside the range of keys.
    EXPECT_EQ (dominantPitchOf (out), -1.0);
}

TEST (SpectralAnalysis, CancellingDuringTheThirdBlendPassEndsWithoutAResult)
{
    const double rate = 44100.0;
    // A minute of signal makes the passes last long enough for the watcher to catch the third one
    // while it runs.
    const auto signal = test::sineSamples (440.0, rate, static_cast<int> (rate * 60));
    const auto c = contextFor (kBlendDetail, rate);
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> failed { false }, cancel { false }, stop { false };
    // A plain float is enough: the watcher alone writes it, and it is read after `join`, which
    // orders the two.
    float seenAtCancel = 0.0f;
    std::thread watcher ([&]
    {
        while (! stop.load())
        {
            const float p = progress.load();
            if (p >= 0.42f)  // the third pass has begun
            {
                seenAtCancel = p;
                cancel.store (true);
                return;
            }
            std::this_thread::yield();
        }
    });
    SpectralAnalysisOutput out;
    const SpectralProgress report { &progress, &failed };
    const bool complete = analyseContext (signal.data(), static_cast<int> (signal.size()), c, out, &cancel, &report);
    // Set once the analysis has returned, so the watcher also ends if the progress never reached
    // 0.42; otherwise `join` would wait for ever.
    stop.store (true);
    watcher.join();
    EXPECT_FALSE (complete);
    // A cancel is kept apart from a failure: the call returns false, yet `failed` stays unset and
    // the output has no frames.
    EXPECT_FALSE (failed.load());
    EXPECT_EQ (out.frames, 0);
    // If the watcher had never cancelled, this would still hold with its starting 0, but the
    // analysis would then have completed and the first check would fail.
    EXPECT_LT (seenAtCancel, 0.57f);
    EXPECT_LT (progress.load(), 0.57f);  // the fourth pass never began
}

// Columns analysed side by side give the very result of one run: levels, peaks and beats.
TEST (SpectralAnalysis, ColumnsSharedAmongThreadsGiveTheSameResultByteForByte)
{
    const double rate = 48000.0;
    // A gliding tone over a chord, so peaks and levels differ from column to column.
    const auto glide = [rate] (int n)
    {
        std::vector<float> x (static_cast<size_t> (n));
        double phase = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // The phase is summed from the frequency at each sample, which climbs from 220 to 880
            // Hz over the signal. The summing keeps the glide free of jumps.
            phase += 6.283185307179586 * (220.0 + 660.0 * i / n) / rate;
            x[static_cast<size_t> (i)] = static_cast<float> (0.3 * std::sin (phase) + 0.1 * std::sin (i * 0.0719)
                                                             + 0.05 * std::sin (i * 0.1301));
        }
        return x;
    };
    struct Case
    {
        const char* what;
        int order, hop, samples;
        bool levels;
    };
    // The cases cover runs with and without the level matrix, columns made of several frames,
    // where the sharing must not cut a column differently, and a signal of 1000 samples that
    // doesn't fill one window of 2048.
    const Case cases[] = {
        { "fine detail, FFT 2048, no levels", 11, 128, 48000 * 4, false },
        { "with the level matrix", 10, 256, 48000 * 4, true },
        { "columns merged three to one", 9, 128, 8192 * 2 * 128 + 512, true },
        { "shorter than one frame", 11, 512, 1000, false },
    };
    SpectralSourceContext context;
    context.sampleRate = rate;
    context.audioOffsetBeats = 0.25;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto signal = glide (c.samples);
        SpectralPassSettings settings;
        settings.sampleRate = rate;
        settings.fftOrder = c.order;
        // Size and order describe the same transform and have to agree: order 11 is 2048.
        settings.fftSize = 1 << c.order;
        settings.hop = c.hop;
        settings.sampleOffset = 4800;
        settings.wantLevels = c.levels;
        SpectralAnalysisOutput one, shared;
        ASSERT_TRUE (analyseSignal (signal.data(), c.samples, settings, one, nullptr, nullptr, context));
        // Nothing but this flag differs between the two runs, so a difference in the results comes
        // from the sharing.
        settings.parallel = true;
        ASSERT_TRUE (analyseSignal (signal.data(), c.samples, settings, shared, nullptr, nullptr, context));

        ASSERT_EQ (one.frames, shared.frames);
        // Comparing bytes is stricter than comparing values: 0.0 and -0.0 would differ. Empty
        // lists are settled first, because their `data()` may be null and must not reach `memcmp`.
        const auto sameBytes = [] (const auto& a, const auto& b)
        {
            return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (a[0])) == 0);
        };
        EXPECT_TRUE (sameBytes (one.levels, shared.levels));
        EXPECT_TRUE (sameBytes (one.frameLevel, shared.frameLevel));
        EXPECT_TRUE (sameBytes (one.framePeakMax, shared.framePeakMax));
        EXPECT_TRUE (sameBytes (one.peakIndex, shared.peakIndex));
        EXPECT_TRUE (sameBytes (one.peaks, shared.peaks));
        EXPECT_EQ (one.firstBeat, shared.firstBeat);
        EXPECT_EQ (one.lastBeat, shared.lastBeat);
        EXPECT_EQ (one.columnBeats, shared.columnBeats);
        // Guards against two empty results passing as equal: the long signals must average more
        // than one peak per frame. The 1000-sample case is left out.
        if (c.samples > 48000)
        {
            EXPECT_GT (one.peaks.size(), static_cast<size_t> (one.frames));
        }
    }
}

// A cancel ends an analysis whose columns are shared among threads without a result.
TEST (SpectralAnalysis, CancellingColumnsSharedAmongThreadsEndsWithoutAResult)
{
    const auto signal = test::sineSamples (440.0, 48000.0, 48000 * 4);
    SpectralPassSettings settings;
    settings.fftOrder = 11;
    settings.fftSize = 2048;
    settings.hop = 128;
    settings.parallel = true;
    // Set before the call, so the outcome doesn't depend on how far the threads get before they
    // look at the flag.
    const std::atomic<bool> cancel { true };
    SpectralAnalysisOutput out;
    EXPECT_FALSE (analyseSignal (signal.data(), static_cast<int> (signal.size()), settings, out, &cancel, nullptr, {}));
    EXPECT_EQ (out.frames, 0);
    EXPECT_TRUE (out.peaks.empty());
}

} // namespace
} // namespace tq
