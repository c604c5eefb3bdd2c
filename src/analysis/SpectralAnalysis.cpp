/*
 * Turns samples into a matrix of levels by pitch and time, with a short list of peaks for each
 * column, using overlapping Fourier transforms whose bins are moved to a refined frequency.
 * analyseContext runs either one analyseSignal pass or several of growing window size that
 * blendPasses joins on one time grid. analyseSignal lays out the columns and windows, lets
 * analyseColumns fill runs of them, then strings the runs' peaks together in column order. Matrix
 * columns and peak lists are scaled to their own loudest entry, so frameLevel and framePeakMax
 * carry the loudness that the scaling takes out.
 */
#include "analysis/SpectralAnalysis.h"

#include "model/ParallelChunks.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace tq
{

// Must stay two to the power that spectralFftOrder gives for the same detail (8192 is 2^13 for
// detail 3): buffers are sized by the one and the transform is built from the other.
int spectralFftSize (int fftDetail) noexcept
{
    switch (fftDetail)
    {
        case 0: return 1024;
        case 2: return 4096;
        case 3: return 8192;
        case 4: return 512;
        case 5: return 4096;
        default: return 2048;
    }
}

int spectralFftOrder (int fftDetail) noexcept
{
    switch (fftDetail)
    {
        case 0: return 10;
        case 2: return 12;
        case 3: return 13;
        case 4: return 9;
        case 5: return 12;
        default: return 11;
    }
}

const char* spectralDetailLabel (int fftDetail) noexcept
{
    switch (fftDetail)
    {
        case 0: return "1024";
        case 2: return "4096";
        case 3: return "8192";
        case 4: return "512";
        case 5: return "BLEND";
        default: return "2048";
    }
}

// The hop is a fraction of the window: 2048 with divisor 3 gives 256, so neighbouring transforms
// share seven eighths of their samples. Unlisted values fall back to a quarter.
int spectralHop (int fftSize, int hopDivisor) noexcept
{
    switch (hopDivisor)
    {
        case 1: return fftSize / 2;
        case 3: return fftSize / 8;
        case 4: return fftSize / 16;
        default: return fftSize / 4;
    }
}

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// exp(-(d - j)^2 x 2.469136) for the offsets j = -2..2 from the nearest row, d in [-0.5, 0.5],
// sampled finely enough that linear interpolation is exact to 1e-6.
class RowSpread
{
public:
    static constexpr int kSteps = 1024;

    // A bin right on a row gives that row 1, the rows beside it about 0.085 and those two away
    // about 0.00005, so five rows are enough.
    RowSpread()
    {
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i <= kSteps; ++i)
            {
                const double d = -0.5 + static_cast<double> (i) / kSteps - (j - 2);
                table[j][i] = static_cast<float> (std::exp (-d * d * 2.469136));
            }
    }

    // Spread weight at offset j (-2..2) of a bin lying d (-0.5..0.5) rows from its nearest row.
    float at (int j, double d) const noexcept
    {
        const double x = (d + 0.5) * kSteps;
        // At d = 0.5, x is 1024; the clamp makes i 1023 and f 1, so t[i + 1] is the table's last
        // entry and not one past it.
        const int i = std::clamp (static_cast<int> (x), 0, kSteps - 1);
        const float f = static_cast<float> (x - i);
        const float* t = table[j + 2];
        return t[i] + (t[i + 1] - t[i]) * f;
    }

private:
    float table[5][kSteps + 1];
};

const RowSpread& rowSpread()
{
    // Built once, on first use; the language guards that first call between threads, and
    // afterwards the runs only read the table.
    static const RowSpread spread;
    return spread;
}

// Keeps the `keep` loudest entries (order otherwise unspecified).
template <typename T, typename Level>
void keepLoudest (std::vector<T>& list, size_t keep, Level level)
{
    if (list.size() <= keep)
        return;
    // Only parts the list at `keep` rather than sorting it, which is cheaper; entries that tie at
    // the boundary may fall either way.
    std::nth_element (list.begin(), list.begin() + static_cast<std::ptrdiff_t> (keep), list.end(),
                      [&] (const T& a, const T& b) { return level (a) > level (b); });
    list.resize (keep);
}

// A column's kept peaks relative to its loudest (kept as the column's peak maximum), by pitch.
void normaliseColumnPeaks (std::vector<SpectralPeak>& kept, SpectralAnalysisOutput& out, int column)
{
    float m = 0.0f;
    for (const auto& p : kept)
        m = std::max (m, p.level);
    out.framePeakMax[static_cast<size_t> (column)] = m;
    if (m > 0.0f)
        for (auto& p : kept)
            p.level /= m;
    // keepLoudest leaves the peaks in no set order, so the order by pitch is made here.
    std::sort (kept.begin(), kept.end(), [] (const SpectralPeak& a, const SpectralPeak& b) { return a.pitch < b.pitch; });
}

// Columns must be appended in rising order, one call each: the total so far is written as this
// column's end, which is also the next one's start.
void appendColumnPeaks (std::vector<SpectralPeak>& kept, SpectralAnalysisOutput& out, int column)
{
    normaliseColumnPeaks (kept, out, column);
    out.peaks.insert (out.peaks.end(), kept.begin(), kept.end());
    out.peakIndex[static_cast<size_t> (column) + 1] = static_cast<int> (out.peaks.size());
}

void normaliseColumns (SpectralAnalysisOutput& out)
{
    // Without a matrix, frameLevel keeps the levels that analyseColumns worked out by itself. With
    // one, it is taken from the rows here, before they are scaled and the level is lost.
    if (out.levels.empty())
        return;
    for (int f = 0; f < out.frames; ++f)
    {
        float* row = out.levels.data() + static_cast<size_t> (f) * kSpectralRows;
        const float m = *std::max_element (row, row + kSpectralRows);
        out.frameLevel[static_cast<size_t> (f)] = m;
        if (m > 0.0f)
            for (int r = 0; r < kSpectralRows; ++r)
                row[r] /= m;
    }
}

} // namespace

namespace
{

// What every column of one pass shares.
struct PassPlan
{
    const float* samples = nullptr;
    // F samples go into each transform and N is half of F, the index of the last bin. nFFT counts
    // the transforms, and U neighbouring ones share a column.
    int n = 0, F = 0, N = 0, hop = 1, nFFT = 1, U = 1, frames = 1;
    const std::vector<float>* window = nullptr;
    const std::vector<float>* dwindow = nullptr;
    double rate = 48000.0, beatsPerSecond = 2.0, base = 0.0;
    // levelOfF is the window length in dB. A power P has the level (10 log10 (P) - levelOfF + 90)
    // / 90, so 0 dB gives 1 and -90 dB gives 0.
    double minPower = 0.0, tuning = 440.0, binHz = 1.0, reassignScale = 1.0, levelOfF = 0.0;
};

// One run of consecutive columns: their peaks in column order, and the centres it saw.
struct ColumnRun
{
    std::vector<SpectralPeak> peaks;
    std::vector<int> peakEnds;  // after each column of the run, the count of its peaks so far
    double firstCentre = 0.0, lastCentre = 0.0;
    // Each run keeps its own flags, so the runs write them without a lock; analyseSignal reads
    // them once the runs are done.
    bool anyFrame = false, cancelled = false, outOfMemory = false;
};

// Counts peaks from the start of the run, since a run can't know how many the runs before it will
// hold. analyseSignal adds that offset later.
void appendRunPeaks (std::vector<SpectralPeak>& kept, SpectralAnalysisOutput& out, int column, ColumnRun& run)
{
    normaliseColumnPeaks (kept, out, column);
    run.peaks.insert (run.peaks.end(), kept.begin(), kept.end());
    run.peakEnds.push_back (static_cast<int> (run.peaks.size()));
}

// Analyses the columns [c0, c1): their level rows, levels and peak maxima go into `out` in
// place, their peaks into the run. Columns share nothing, so runs may go side by side.
void analyseColumns (const PassPlan& plan, const SpectralPassSettings& settings, int c0, int c1, SpectralAnalysisOutput& out,
                     ColumnRun& run, const std::atomic<bool>* cancel, const SpectralProgress* report)
{
    const int F = plan.F, N = plan.N, hop = plan.hop, U = plan.U, frames = plan.frames;
    const auto& window = *plan.window;
    const auto& dwindow = *plan.dwindow;
    std::vector<float> buf, dbuf, power, reassigned;
    std::vector<SpectralPeak> framePeaks, column;
    try
    {
        // Twice the window length, because JUCE's real-only transform works in place and needs the
        // room for its complex output.
        buf.resize (static_cast<size_t> (2 * F));
        dbuf.resize (static_cast<size_t> (2 * F));
        power.resize (static_cast<size_t> (N + 1));
        reassigned.resize (static_cast<size_t> (N + 1));
        framePeaks.reserve (static_cast<size_t> (N));
        column.reserve (64);
        run.peaks.reserve (static_cast<size_t> (c1 - c0) * 8);
        run.peakEnds.reserve (static_cast<size_t> (c1 - c0));
    }
    catch (const std::bad_alloc&)
    {
        run.outOfMemory = true;
        return;
    }

    juce::dsp::FFT fft (settings.fftOrder);
    const auto& table = rowSpread();
    // A column is closed when a transform of a later column comes up, or after the loop.
    int finished = c0;  // columns before this one are finished
    const auto finishColumn = [&] (int v)
    {
        keepLoudest (column, kSpectralMaxPeaks, [] (const SpectralPeak& p) { return p.level; });
        appendRunPeaks (column, out, v, run);
        column.clear();
    };

    // The last column may hold fewer than U transforms, hence the limit of nFFT.
    const int firstFrame = c0 * U, endFrame = std::min (c1 * U, plan.nFFT);
    for (int Y = firstFrame; Y < endFrame; ++Y)
    {
        const int s = Y * hop;
        // An input shorter than one window still gets one transform in the plan; it stops here,
        // and its single column comes out empty.
        if (s + F > plan.n)
            break;
        if (cancel != nullptr && cancel->load (std::memory_order_relaxed))
        {
            run.cancelled = true;
            return;
        }
        const int Z = std::min (Y / U, frames - 1);
        while (finished < Z)
            finishColumn (finished++);

        // The same samples are weighted once by the window and once by the window's slope.
        // Comparing the two spectra shows how far a partial lies from the centre of its bin.
        for (int i = 0; i < F; ++i)
        {
            const float x = plan.samples[s + i];
            buf[static_cast<size_t> (i)] = x * window[static_cast<size_t> (i)];
            dbuf[static_cast<size_t> (i)] = x * dwindow[static_cast<size_t> (i)];
        }
        fft.performRealOnlyForwardTransform (buf.data(), true);
        fft.performRealOnlyForwardTransform (dbuf.data(), true);

        for (int k = 0; k <= N; ++k)
        {
            const double re = buf[static_cast<size_t> (2 * k)], im = buf[static_cast<size_t> (2 * k + 1)];
            const double dre = dbuf[static_cast<size_t> (2 * k)], dim = dbuf[static_cast<size_t> (2 * k + 1)];
            const double P = re * re + im * im;
            power[static_cast<size_t> (k)] = static_cast<float> (P);
            // The bin moves by the imaginary part of the slope spectrum over the plain one, scaled
            // from radians per sample to bins. Bins too weak to divide by, and the two end bins,
            // get -1000, which fails the range test below and also takes the confidence of a
            // neighbouring peak down to 0.
            reassigned[static_cast<size_t> (k)] = (P >= 1.0e-14 && k > 0 && k < N)
                                                      ? static_cast<float> (k - (re * dim - im * dre) / P * plan.reassignScale)
                                                      : -1000.0f;
        }

        float* levels = settings.wantLevels ? out.levels.data() + static_cast<size_t> (Z) * kSpectralRows : nullptr;
        // The level grows over all the transforms of the column, so it may already be above 0
        // here. Row weights are at most 1, so without a matrix a bin no stronger than columnPower
        // can't raise it, and is skipped before its logarithm unless it is a peak.
        float& columnLevel = out.frameLevel[static_cast<size_t> (Z)];
        // the power whose level is the column's level
        double columnPower = columnLevel > 0.0f ? std::pow (10.0, (columnLevel * 90.0 - 90.0 + plan.levelOfF) / 10.0) : 0.0;
        framePeaks.clear();
        for (int k = 1; k < N; ++k)
        {
            const double P = power[static_cast<size_t> (k)];
            if (P < 1.0e-14 || P <= plan.minPower)
                continue;
            // Strict on one side only, so two equal neighbouring bins make one peak, at the lower
            // bin, and not two or none.
            const bool isPeak = P > power[static_cast<size_t> (k - 1)] && P >= power[static_cast<size_t> (k + 1)];
            if (levels == nullptr && ! isPeak && P <= columnPower)
                continue;  // below the column's level: adds nothing without a matrix
            // (20 log10 (sqrt (P) / F) + 90) / 90; P above minPower keeps it above the floor
            const double L = (10.0 * std::log10 (P) - plan.levelOfF + 90.0) / 90.0;
            if (L <= 0.0)
                continue;
            const double kr = reassigned[static_cast<size_t> (k)];
            // Written as a negated range so that a NaN is dropped along with the -1000 mark.
            if (! (kr >= 1.0 && kr < N))
                continue;
            const double f = plan.binHz * kr;
            if (f < 20.0 || f > 20000.0)
                continue;
            // Pitch in semitones, with the tuning frequency at 69; twice that frequency gives 81.
            const double p = 12.0 * std::log2 (f / plan.tuning) + 69.0;
            if (p < 21.0 || p >= 108.0)
                continue;

            if (isPeak)
            {
                // Around a steady partial the neighbouring bins move to the same place as the
                // peak. The confidence is 1 less the larger disagreement in bins: 0.25 of a bin
                // gives 0.75, a whole bin or more gives 0.
                const double spread = std::max (std::abs (reassigned[static_cast<size_t> (k + 1)] - kr),
                                                std::abs (reassigned[static_cast<size_t> (k - 1)] - kr));
                framePeaks.push_back ({ static_cast<float> (p), static_cast<float> (L),
                                        static_cast<float> (std::clamp (1.0 - spread, 0.0, 1.0)) });
            }

            // Rows are a quarter of a semitone apart. d is what the rounding leaves over, within
            // the half row either side that RowSpread covers.
            const double x = (p - kSpectralLowestPitch) * 4.0;
            const int r0 = static_cast<int> (std::lround (x));
            const double d = x - r0;
            if (levels == nullptr)
            {
                // the column's level is the matrix maximum it would have had
                float best = 0.0f;
                for (int j = -2; j <= 2; ++j)
                    if (r0 + j >= 0 && r0 + j < kSpectralRows)
                        best = std::max (best, table.at (j, d));
                // Both values must move together, as columnPower is the shortcut test for the bins
                // still to come.
                if (best * L > columnLevel)
                {
                    columnLevel = static_cast<float> (best * L);
                    columnPower = std::pow (10.0, (columnLevel * 90.0 - 90.0 + plan.levelOfF) / 10.0);
                }
                continue;
            }
            for (int j = -2; j <= 2; ++j)
            {
                const int r = r0 + j;
                if (r < 0 || r >= kSpectralRows)
                    continue;
                const float v = static_cast<float> (table.at (j, d) * L);
                // The maximum and not the sum, so several bins moved to the same pitch don't pile
                // up into a level that none of them has.
                levels[r] = std::max (levels[r], v);
            }
        }

        keepLoudest (framePeaks, kSpectralMaxPeaks, [] (const SpectralPeak& p) { return p.level; });
        for (const auto& peak : framePeaks)
        {
            // Peaks under a sixteenth of a semitone apart, mostly one partial seen by several
            // transforms of the column, count as one, and the louder stands for it.
            auto near = std::find_if (column.begin(), column.end(),
                                      [&] (const SpectralPeak& c) { return std::abs (c.pitch - peak.pitch) < 0.0625f; });
            if (near == column.end())
                column.push_back (peak);
            else if (peak.level > near->level)
                *near = peak;
        }
        // Trimming early keeps the linear search above short when many transforms share a column.
        if (column.size() > 48)
            keepLoudest (column, kSpectralMaxPeaks, [] (const SpectralPeak& p) { return p.level; });

        // The time of the window's middle, in beats. At 48000 Hz and 120 beats per minute, a
        // window of 2048 that starts at sample 22976 is centred on sample 24000, which is 0.5 s or
        // one beat, before the offsets.
        const double centre = (settings.sampleOffset + s + N) / plan.rate * plan.beatsPerSecond + plan.base;
        if (! run.anyFrame)
            run.firstCentre = run.lastCentre = centre;
        run.firstCentre = std::min (run.firstCentre, centre);
        run.lastCentre = std::max (run.lastCentre, centre);
        run.anyFrame = true;

        if (report != nullptr && report->progress != nullptr && (Y + 1 - firstFrame) % 20 == 0)
            report->progress->store (settings.progressBase
                                     + static_cast<float> (Y + 1 - firstFrame) / static_cast<float> (endFrame - firstFrame)
                                           * settings.progressSpan);
    }

    // Columns that no transform reached must be closed as well: peakEnds needs one entry per
    // column, or the peaks of later runs would land in the wrong columns.
    while (finished < c1)
        finishColumn (finished++);
}

} // namespace

// Gives false with an empty `out` for unusable settings, a cancel or a lack of memory. Only the
// last of these touches the report, setting `failed` and putting progress back to 0, so a caller
// can tell it from a cancel.
bool analyseSignal (const float* samples, int n, const SpectralPassSettings& settings, SpectralAnalysisOutput& out,
                    const std::atomic<bool>* cancel, const SpectralProgress* report,
                    const SpectralSourceContext& context)
{
    const int F = settings.fftSize;
    const int N = F / 2;
    const int hop = std::max (1, settings.hop);
    out = {};
    if (F < 4 || samples == nullptr || n < 0)
        return false;

    const auto fail = [&]
    {
        if (report != nullptr)
        {
            if (report->progress != nullptr)
                report->progress->store (0.0f);
            if (report->failed != nullptr)
                report->failed->store (true);
        }
        out = {};
        return false;
    };

    const int a = (n - F) / hop;
    const int nFFT = std::max (1, a + 1);
    int U = 1, frames = nFFT;
    if (nFFT > kSpectralMaxColumns)
    {
        // Both divisions round up. With a limit of 1000 columns, 2500 transforms would give U = 3
        // and 834 columns, the last holding a single transform.
        U = (a + kSpectralMaxColumns) / kSpectralMaxColumns;
        frames = (a + U) / U;
    }

    std::vector<float> window, dwindow;
    try
    {
        if (settings.wantLevels)
            out.levels.assign (static_cast<size_t> (frames) * kSpectralRows, 0.0f);
        out.frameLevel.assign (static_cast<size_t> (frames), 0.0f);
        out.framePeakMax.assign (static_cast<size_t> (frames), 0.0f);
        // One entry more than there are columns: the peaks of column c lie in [peakIndex[c],
        // peakIndex[c + 1]).
        out.peakIndex.assign (static_cast<size_t> (frames) + 1, 0);
        window.resize (static_cast<size_t> (F));
        dwindow.assign (static_cast<size_t> (F), 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return fail();
    }
    out.frames = frames;

    // A Hann window, 0 at both ends. The early check that F is at least 4 keeps the divisor above
    // 0.
    for (int i = 0; i < F; ++i)
        window[static_cast<size_t> (i)] = static_cast<float> (0.5 * (1.0 - std::cos (kTwoPi * i / (F - 1))));
    // The slope per sample, from the two neighbours of each point; the end points have only one
    // neighbour and stay 0.
    for (int i = 1; i < F - 1; ++i)
        dwindow[static_cast<size_t> (i)] = (window[static_cast<size_t> (i + 1)] - window[static_cast<size_t> (i - 1)]) * 0.5f;

    PassPlan plan;
    plan.samples = samples;
    plan.n = n;
    plan.F = F;
    plan.N = N;
    plan.hop = hop;
    plan.nFFT = nFFT;
    plan.U = U;
    plan.frames = frames;
    plan.window = &window;
    plan.dwindow = &dwindow;
    plan.rate = settings.sampleRate;
    plan.beatsPerSecond = settings.projectTempo / 60.0;
    plan.base = settings.originBeat + context.audioOffsetBeats - context.mp3DelayBeats;
    // Bins whose level (dB + 90) / 90 is not above 0 are skipped before any logarithm.
    plan.minPower = static_cast<double> (F) * F * 1.0e-9;
    // The pitch formula divides by the tuning, so a missing or negative one falls back to 440.
    plan.tuning = context.tuningA4 > 0.0f ? context.tuningA4 : 440.0;
    plan.binHz = plan.rate / F;
    plan.reassignScale = F / kTwoPi;
    plan.levelOfF = 20.0 * std::log10 (static_cast<double> (F));
    out.hopBeats = hop / plan.rate * plan.beatsPerSecond;

    // Runs of columns, side by side when asked; only the first reports progress.
    std::vector<ColumnRun> runs;
    try
    {
        // Sized before any run starts, so the references that the runs hold to their own entries
        // stay valid.
        runs.resize (settings.parallel ? kMaxChunks : 1);
    }
    catch (const std::bad_alloc&)
    {
        return fail();
    }
    const auto runColumns = [&] (std::size_t index, std::size_t begin, std::size_t end)
    {
        auto& run = runs[index];
        try
        {
            analyseColumns (plan, settings, static_cast<int> (begin), static_cast<int> (end), out, run, cancel,
                            index == 0 ? report : nullptr);
        }
        catch (const std::bad_alloc&)
        {
            run.outOfMemory = true;
        }
    };
    // Without `parallel`, the comma expression handles all the columns as run 0 and yields 1 as
    // the count of runs used.
    const std::size_t used = settings.parallel ? runInChunks (static_cast<std::size_t> (frames), 256, runColumns)
                                               : (runColumns (0, 0, static_cast<std::size_t> (frames)), 1);

    double firstCentre = 0.0, lastCentre = 0.0;
    bool anyFrame = false;
    std::size_t peakCount = 0;
    for (std::size_t i = 0; i < used; ++i)
    {
        const auto& run = runs[i];
        // One cancelled run discards the whole result, since the other runs may have finished
        // columns that would leave gaps between them.
        if (run.cancelled)
        {
            out = {};
            return false;
        }
        if (run.outOfMemory)
            return fail();
        if (run.anyFrame)
        {
            firstCentre = anyFrame ? std::min (firstCentre, run.firstCentre) : run.firstCentre;
            lastCentre = anyFrame ? std::max (lastCentre, run.lastCentre) : run.lastCentre;
            anyFrame = true;
        }
        peakCount += run.peaks.size();
    }
    try
    {
        out.peaks.reserve (peakCount);
    }
    catch (const std::bad_alloc&)
    {
        return fail();
    }
    int column = 0;
    for (std::size_t i = 0; i < used; ++i)
    {
        // Run counts become overall ones here: if the runs before hold 500 peaks, a column ending
        // at 7 within its run ends at 507. Going through the runs in order keeps the columns in
        // order.
        const int offset = static_cast<int> (out.peaks.size());
        out.peaks.insert (out.peaks.end(), runs[i].peaks.begin(), runs[i].peaks.end());
        for (const int e : runs[i].peakEnds)
            out.peakIndex[static_cast<size_t> (++column)] = offset + e;
    }
    // Has to wait for all the runs, because analyseColumns builds the rows up from unscaled
    // levels.
    normaliseColumns (out);

    out.columnBeats = U * out.hopBeats;
    // firstCentre belongs to the first transform, while the middle of a column of U transforms
    // lies (U - 1) / 2 hops later: one hop for U = 3.
    out.firstBeat = firstCentre + (U - 1) * out.hopBeats * 0.5;
    out.lastBeat = lastCentre;
    return true;
}

// Gives each pass the overlap of the context's own window and hop. A context of 2048 and 512
// overlaps four times, so a pass of 512 hops by 128 and one of 8192 by 2048. The floor of 64
// limits the work of the short passes.
int blendPassHop (int passSize, const SpectralSourceContext& context) noexcept
{
    const int o = std::max (1, context.fftSize / std::max (1, context.hop));
    int hop = std::max (64, passSize / o);
    return hop < 3 ? 2 : hop;
}

// The share of one pass in a row, by the row's frequency. The centres are powers of two in Hz,
// from 2^15 for the shortest window down to 2^7, and a pass fades out two octaves from its centre,
// so at most two share a row. At 440 Hz the pass centred on 2^9 gets about 0.985 and the one on
// 2^7 about 0.015.
float blendBandWeight (int pass, int row, float tuningA4) noexcept
{
    static constexpr double centres[kBlendPasses] = { 15.0, 13.0, 11.0, 9.0, 7.0 };
    const double frequency = tuningA4 * std::pow (2.0, (21.0 + row / 4.0 - 69.0) / 12.0);
    // The clamp gives the rows below 128 Hz wholly to the last pass; further down they would
    // otherwise fade out of its reach.
    const double L = std::clamp (std::log2 (frequency), 7.0, 15.0);
    double raw[kBlendPasses], sum = 0.0;
    for (int j = 0; j < kBlendPasses; ++j)
    {
        const double w = std::max (0.0, 1.0 - 0.5 * std::abs (L - centres[j]));
        raw[j] = w * w;
        sum += raw[j];
    }
    return sum > 0.0 ? static_cast<float> (raw[pass] / sum) : 0.0f;
}

SpectralAnalysisOutput blendPasses (const SpectralAnalysisOutput (&passes)[kBlendPasses], int blendMode, float tuningA4)
{
    // The pass with the most columns sets the time grid, and the others are read at its column
    // times. On a tie the earlier pass is kept.
    int grid = 0;
    for (int j = 1; j < kBlendPasses; ++j)
        if (passes[j].frames > passes[grid].frames)
            grid = j;

    std::vector<float> weights (static_cast<size_t> (kBlendPasses) * kSpectralRows, 1.0f);
    for (int k = 0; k < kSpectralRows; ++k)
        for (int j = 0; j < kBlendPasses; ++j)
            weights[static_cast<size_t> (j * kSpectralRows + k)] = blendBandWeight (j, k, tuningA4);

    const auto& g = passes[grid];
    SpectralAnalysisOutput out;
    out.frames = g.frames;
    out.firstBeat = g.firstBeat;
    out.lastBeat = g.lastBeat;
    out.hopBeats = g.hopBeats;
    out.columnBeats = g.columnBeats;
    out.levels.assign (static_cast<size_t> (out.frames) * kSpectralRows, 0.0f);
    out.frameLevel.assign (static_cast<size_t> (out.frames), 0.0f);
    out.framePeakMax.assign (static_cast<size_t> (out.frames), 0.0f);
    out.peakIndex.assign (static_cast<size_t> (out.frames) + 1, 0);

    struct Scored
    {
        // `score` only ranks the peaks and settles duplicates; `absolute` is the level that goes
        // into the output.
        SpectralPeak peak;
        float absolute, score;
    };
    std::vector<Scored> list;
    std::vector<SpectralPeak> kept;

    for (int i = 0; i < out.frames; ++i)
    {
        const double t = g.firstBeat + i * g.columnBeats;
        float passValues[kBlendPasses][kSpectralRows];
        float frameLevel = 0.0f;
        list.clear();

        for (int j = 0; j < kBlendPasses; ++j)
        {
            const auto& p = passes[j];
            // passValues starts uninitialised, so a pass without columns has to write its zeros.
            if (p.frames < 1)
            {
                std::fill (std::begin (passValues[j]), std::end (passValues[j]), 0.0f);
                continue;
            }
            // The place of this time among the pass's columns: 2.25 mixes three quarters of column
            // 2 with a quarter of column 3. Times outside the pass hold its first or last column.
            const double x = std::clamp ((t - p.firstBeat) / std::max (1.0e-9, p.columnBeats), 0.0, p.frames - 1.0);
            const int c = static_cast<int> (std::floor (x));
            const float d = static_cast<float> (x - c);
            const int c1 = std::min (c + 1, p.frames - 1);
            const float* a = p.levels.data() + static_cast<size_t> (c) * kSpectralRows;
            const float* b = p.levels.data() + static_cast<size_t> (c1) * kSpectralRows;
            for (int k = 0; k < kSpectralRows; ++k)
                passValues[j][k] = (1.0f - d) * a[k] + d * b[k];
            frameLevel = std::max (frameLevel, p.frameLevel[static_cast<size_t> (c)]);

            // Peak lists can't be mixed like rows, so they come from the nearest column alone.
            const int pf = std::clamp (static_cast<int> (std::lround ((t - p.firstBeat) / std::max (1.0e-9, p.columnBeats))),
                                       0, p.frames - 1);
            // Peaks are stored relative to their column's loudest; the gain undoes that, or a
            // quiet column's peaks would rank level with a loud one's.
            const float gain = p.framePeakMax.empty() ? 1.0f : p.framePeakMax[static_cast<size_t> (pf)];
            for (int q = p.peakIndex[static_cast<size_t> (pf)]; q < p.peakIndex[static_cast<size_t> (pf) + 1]; ++q)
            {
                const auto& peak = p.peaks[static_cast<size_t> (q)];
                const float absolute = gain * peak.level;
                const int row = std::clamp (static_cast<int> (std::lround ((peak.pitch - 21.0f) * 4.0f)), 0, kSpectralRows - 1);
                const float w = blendMode == 1 ? 1.0f : weights[static_cast<size_t> (j * kSpectralRows + row)];
                // Low confidence takes away up to three quarters of the score and a poor band
                // weight up to half, so a peak with neither still keeps an eighth of its level.
                const float score = (peak.confidence * 0.75f + 0.25f) * absolute * (0.5f * w + 0.5f);
                auto near = std::find_if (list.begin(), list.end(),
                                          [&] (const Scored& s) { return std::abs (s.peak.pitch - peak.pitch) < 0.1f; });
                if (near == list.end())
                    list.push_back ({ peak, absolute, score });
                else if (score > near->score)
                    *near = { peak, absolute, score };
            }
        }

        float* row = out.levels.data() + static_cast<size_t> (i) * kSpectralRows;
        for (int k = 0; k < kSpectralRows; ++k)
        {
            float v = 0.0f;
            // Mode 1 takes the loudest pass, mode 2 the weighted mean, and other modes the
            // weighted geometric mean, which favours what the passes agree on.
            if (blendMode == 1)
            {
                for (int j = 0; j < kBlendPasses; ++j)
                    v = std::max (v, passValues[j][k]);
            }
            else if (blendMode == 2)
            {
                for (int j = 0; j < kBlendPasses; ++j)
                    v += weights[static_cast<size_t> (j * kSpectralRows + k)] * passValues[j][k];
            }
            else
            {
                bool any = false;
                double logSum = 0.0;
                for (int j = 0; j < kBlendPasses; ++j)
                {
                    any = any || passValues[j][k] > 0.02f;
                    // The floor keeps the logarithm finite and lets a silent pass pull a row down
                    // without wiping it out: 0.5 and 0 at equal weights give 0.1, where the plain
                    // mean gives 0.25. A row with all passes at the floor becomes 0.
                    logSum += weights[static_cast<size_t> (j * kSpectralRows + k)] * std::log (std::max (passValues[j][k], 0.02f));
                }
                const double e = any ? std::exp (logSum) : 0.0;
                v = e <= 0.02 ? 0.0f : static_cast<float> (e);
            }
            row[k] = v;
        }
        const float m = *std::max_element (row, row + kSpectralRows);
        if (m > 0.0f)
            for (int k = 0; k < kSpectralRows; ++k)
                row[k] /= m;
        // The loudest level among the passes at this time, not the maximum of the blended row,
        // which the geometric mean can pull well below it.
        out.frameLevel[static_cast<size_t> (i)] = frameLevel;

        keepLoudest (list, kSpectralMaxPeaks, [] (const Scored& s) { return s.score; });
        kept.clear();
        for (const auto& s : list)
            kept.push_back ({ s.peak.pitch, s.absolute, s.peak.confidence });
        appendColumnPeaks (kept, out, i);
    }
    return out;
}

// The median of each column's loudest row, weighted by column level, so a few loud columns at a
// stray pitch don't shift it as they would a mean. It reads the matrix, so `levels` must be
// filled; -1 means there was nothing to measure.
double dominantPitchOf (const SpectralAnalysisOutput& out)
{
    if (out.frameLevel.empty())
        return -1.0;
    const float mx = *std::max_element (out.frameLevel.begin(), out.frameLevel.end());
    if (! (mx > 0.0f))
        return -1.0;

    std::vector<std::pair<int, float>> rows;
    double total = 0.0;
    for (int f = 0; f < out.frames; ++f)
    {
        const float level = out.frameLevel[static_cast<size_t> (f)];
        // Columns under a twentieth of the loudest level are left out, so near silence has no
        // vote.
        if (level < 0.05f * mx)
            continue;
        const float* row = out.levels.data() + static_cast<size_t> (f) * kSpectralRows;
        const int best = static_cast<int> (std::max_element (row, row + kSpectralRows) - row);  // lowest on ties
        rows.emplace_back (best, level);
        total += level;
    }
    if (rows.empty())
        return -1.0;
    std::sort (rows.begin(), rows.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    double running = 0.0;
    for (const auto& [row, weight] : rows)
    {
        running += weight;
        // Rows 100, 100 and 192 with weights 0.2, 0.3 and 0.4 total 0.9; the running sum passes
        // 0.45 at the second, so row 100 wins, 25 semitones above the lowest pitch.
        if (running >= total * 0.5)
            return row / 4.0 + kSpectralLowestPitch;
    }
    return rows.back().first / 4.0 + kSpectralLowestPitch;
}

bool analyseContext (const float* samples, int n, const SpectralSourceContext& context, SpectralAnalysisOutput& out,
                     const std::atomic<bool>* cancel, const SpectralProgress* report)
{
    SpectralPassSettings settings;
    settings.sampleRate = context.sampleRate;
    settings.projectTempo = context.projectTempo;
    settings.originBeat = context.originBeat;

    if (! context.multiResolution)
    {
        settings.fftSize = context.fftSize;
        settings.fftOrder = context.fftOrder;
        settings.hop = context.hop;
        settings.progressBase = 0.15f;
        settings.progressSpan = 0.7f;
        return analyseSignal (samples, n, settings, out, cancel, report, context);
    }

    SpectralAnalysisOutput passes[kBlendPasses];
    for (int j = 0; j < kBlendPasses; ++j)
    {
        // Window sizes double from 512 in pass 0, matching the falling centres in blendBandWeight,
        // so the order of the passes must not change.
        settings.fftOrder = 9 + j;
        settings.fftSize = 1 << settings.fftOrder;
        settings.hop = blendPassHop (settings.fftSize, context);
        // The progress ranges adjoin: pass 0 covers 0.12 to 0.27 and pass 1 goes on from there.
        settings.progressBase = 0.12f + 0.15f * j;
        settings.progressSpan = 0.15f;
        // The pass has already reported a lack of memory by itself. `out` still holds what the
        // caller passed in, since the blend is what writes it.
        if (! analyseSignal (samples, n, settings, passes[j], cancel, report, context))
            return false;
    }
    // blendPasses lets a failed allocation through, so it is caught here and reported just as
    // analyseSignal does.
    try
    {
        out = blendPasses (passes, context.blendMode, context.tuningA4);
    }
    catch (const std::bad_alloc&)
    {
        if (report != nullptr && report->progress != nullptr)
            report->progress->store (0.0f);
        if (report != nullptr && report->failed != nullptr)
            report->failed->store (true);
        return false;
    }
    return true;
}

} // namespace tq
