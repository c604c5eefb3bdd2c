#include "analysis/ClassicLowTones.h"

#include "analysis/SpectralAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tq
{

namespace
{

// The window that holds apart the partials of every row's tone down to a fundamental of 43 Hz
// (a long window reads a strike late: no longer than that).
constexpr int kLongWindow = 2048, kLongOrder = 11;

} // namespace

double lowestResolvedPitch (int windowSize, double rate, double tuningA4) noexcept
{
    if (windowSize <= 0 || rate <= 0.0 || tuningA4 <= 0.0)
        return -std::numeric_limits<double>::infinity();
    const double hz = 1.75 * rate / windowSize;
    return 69.0 + 12.0 * std::log2 (hz / tuningA4);
}

ClassicLowToneGrid gridWithLowTones (const ClassicExtractRequest& q, const ClassicExtractParams& p)
{
    ClassicLowToneGrid none;
    if (q.windowSize <= 0 || q.windowSize >= kLongWindow || q.input == nullptr || q.inputRate <= 0.0 || q.frames <= 0 || q.tempo <= 0.0
        || q.inputCount < kLongWindow || q.inputCount > std::numeric_limits<int>::max())
        return none;
    const double limit = lowestResolvedPitch (q.windowSize, q.inputRate, q.tuningA4);
    if (limit <= q.lowestPitch)
        return none;
    const double span = (q.endBeat - q.startBeat) / q.frames;
    const double hopSeconds = span * 60.0 / q.tempo;
    if (! (hopSeconds > 0.0))
        return none;

    SpectralPassSettings settings;
    settings.sampleRate = q.inputRate;
    settings.projectTempo = q.tempo;
    settings.originBeat = q.inputStartBeat;
    settings.fftSize = kLongWindow;
    settings.fftOrder = kLongOrder;
    settings.hop = std::max (1, static_cast<int> (std::lround (hopSeconds * q.inputRate)));
    SpectralSourceContext context;
    context.sampleRate = q.inputRate;
    context.projectTempo = q.tempo;
    context.tuningA4 = static_cast<float> (q.tuningA4);
    SpectralAnalysisOutput longer;
    if (! analyseSignal (q.input, static_cast<int> (q.inputCount), settings, longer, nullptr, nullptr, context) || longer.frames <= 0
        || longer.columnBeats <= 0.0 || longer.levels.size() < static_cast<size_t> (longer.frames) * static_cast<size_t> (q.bins))
        return none;

    ClassicExtractRequest l = q;
    l.grid = longer.levels.data();
    l.frames = longer.frames;
    l.startBeat = longer.firstBeat - longer.columnBeats / 2.0;
    l.endBeat = longer.firstBeat + (longer.frames - 0.5) * longer.columnBeats;
    l.frameLevels = longer.frameLevel.empty() ? nullptr : longer.frameLevel.data();
    l.windowSize = kLongWindow;

    // The long window's reading of each of its frames (0: none), and whether a low tone holds
    // there: over a quarter of the window on either side, most readings lie within a semitone
    // of it or of its octave, twelfth or double octave (the tone read on a partial); noise and
    // a gap's leakage read a low pitch that jumps from frame to frame.
    std::vector<double> pitch (static_cast<size_t> (longer.frames), 0.0);
    for (int j = 0; j < longer.frames; ++j)
        if (const auto c = ClassicExtractor::candidateOf (l, p, j, 1.0f); ! c.empty())
            pitch[static_cast<size_t> (j)] = c.front().pitch;
    const double longHop = longer.columnBeats / q.tempo * 60.0 * q.inputRate;
    const int reach = std::max (1, static_cast<int> (std::lround (kLongWindow / 4.0 / std::max (1.0, longHop))));
    const auto lowToneAt = [&] (int j) {
        const double at = pitch[static_cast<size_t> (j)];
        if (at <= 0.0 || at >= limit)
            return false;
        int near = 0, all = 0;
        for (int k = std::max (0, j - reach); k <= std::min (longer.frames - 1, j + reach); ++k, ++all)
            for (const double interval : { 0.0, 12.0, 19.02, 24.0 })
                if (std::abs (pitch[static_cast<size_t> (k)] - at - interval) < 1.0)
                {
                    ++near;
                    break;
                }
        return 2 * near > all;
    };

    ClassicLowToneGrid out;
    const auto rows = static_cast<size_t> (q.bins);
    bool replaced = false;
    for (int t = 0; t < q.frames; ++t)
    {
        const double beat = q.startBeat + (t + 0.5) * span;
        const auto j = static_cast<int> (std::lround ((beat - longer.firstBeat) / longer.columnBeats));
        if (j < 0 || j >= longer.frames || ! lowToneAt (j))
            continue;
        if (! replaced)
        {
            out.grid.assign (q.grid, q.grid + static_cast<size_t> (q.frames) * rows);
            if (q.frameLevels != nullptr)
                out.frameLevels.assign (q.frameLevels, q.frameLevels + q.frames);
            replaced = true;
        }
        std::copy_n (longer.levels.data() + static_cast<size_t> (j) * rows, rows, out.grid.data() + static_cast<size_t> (t) * rows);
        if (! out.frameLevels.empty() && ! longer.frameLevel.empty())
            out.frameLevels[static_cast<size_t> (t)] = longer.frameLevel[static_cast<size_t> (j)];
    }
    return out;
}

} // namespace tq
