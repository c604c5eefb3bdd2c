// The two renders of the scan render worker: the full-layer image and the viewport's ridges.

#include "processor/scan/SpectralRenderWorker.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// A null flag means the render cannot be aborted. Relaxed order is enough because the flag carries
// no other data with it.
bool aborted (const std::atomic<bool>* abort) noexcept
{
    return abort != nullptr && abort->load (std::memory_order_relaxed);
}

// Uses the per-frame peak maxima when there is one for each frame, otherwise the frame levels. The
// fallback's size is not checked here, so callers compare it with the frame count before indexing.
const std::vector<float>& referenceOf (const SpectralAnalysisSnapshot& a)
{
    return static_cast<int> (a.framePeakMax.size()) == a.frames ? a.framePeakMax : a.frameLevel;
}

// The image starts cleared to transparent, so the renders can simply skip blank pixels.
juce::Image blankImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// Does no bounds check; both renders pass coordinates inside the image.
inline void setPixel (juce::Image::BitmapData& bd, int x, int y, juce::uint32 argb) noexcept
{
    // Opaque colours: premultiplied and plain are the same.
    *reinterpret_cast<juce::uint32*> (bd.getPixelPointer (x, y)) = argb;
}

// Rows 1 .. n - 2 in increasing order, each from the old value of the row below, its own
// value and the row above.
template <typename Step>
void alongRows (float* x, int n, Step step)
{
    if (n < 3)
        return;
    // The row is changed in place, so the old value must be carried along. Reading x[r - 1]
    // instead would feed each result into the next and smear the row upwards.
    float prevOld = x[0];
    for (int r = 1; r < n - 1; ++r)
    {
        const float cur = x[r];
        x[r] = step (prevOld, cur, x[r + 1]);
        prevOld = cur;
    }
}

// A three-tap blur whose weights add up to 1. With u = 0.25, the values 0, 0, 1, 0, 0 become 0,
// 0.25, 0.5, 0.25, 0. The end rows keep their values.
void smoothLine (float* x, int n, float u)
{
    alongRows (x, n, [u] (float below, float cur, float above) { return (1.0f - 2.0f * u) * cur + u * (below + above); });
}

// Time direction: frame f = 1 .. F - 2 from the old frame before and the frame after.
void smoothFrames (float* m, int frames, int rows, float u)
{
    if (frames < 3)
        return;
    // Holds the unsmoothed previous frame, beginning with frame 0, because the matrix is
    // overwritten in place. Swapping the two buffers after each frame hands the old values on
    // without another copy.
    std::vector<float> prevOld (m, m + rows), cur (static_cast<size_t> (rows));
    for (int f = 1; f < frames - 1; ++f)
    {
        float* x = m + static_cast<size_t> (f) * static_cast<size_t> (rows);
        const float* next = x + rows;
        std::copy (x, x + rows, cur.begin());
        for (int r = 0; r < rows; ++r)
            x[r] = (1.0f - 2.0f * u) * cur[static_cast<size_t> (r)] + u * (prevOld[static_cast<size_t> (r)] + next[r]);
        prevOld.swap (cur);
    }
}

// Pulls each value towards the smallest of itself and its two neighbours, which thins out narrow
// speckles and leaves even areas alone. With u = 0.2, a 0.6 between 0.1 and 0.3 drops to 0.5.
void suppressNoise (float* x, int n, float u)
{
    alongRows (x, n, [u] (float below, float cur, float above) { return cur + (std::min ({ below, cur, above }) - cur) * u; });
}

} // namespace

// Draws one column per frame and one pixel row per analysis row, lowest row at the bottom. Levels
// are optionally smoothed and thinned in scratch, then mapped and coloured. Returns a null image
// on abort or when the matrix is smaller than frames times rows. The caller's scratch buffer is
// overwritten, so two renders must not share one at the same time.
juce::Image renderColourImage (const SpectralAnalysisSnapshot& a, const SpectralColourSettings& s,
                               std::vector<float>& scratch, const std::atomic<bool>* abort)
{
    const int F = a.frames, R = a.rows;
    // Multiplying as size_t avoids int overflow on long layers, and the max keeps a negative count
    // from turning into a huge size.
    const size_t cells = static_cast<size_t> (std::max (0, F)) * static_cast<size_t> (std::max (0, R));
    if (F <= 0 || R <= 0 || a.levels.size() < cells)
        return {};

    // Whole-layer reference: levels against the loudest frame.
    const auto& ref = referenceOf (a);
    const bool whole = s.wholeLayerReference && static_cast<int> (a.frameLevel.size()) >= F
                       && static_cast<int> (ref.size()) >= F;
    // o stays at -1 or below, so the divisions by -o further down cannot hit zero.
    float top = 0.0f, o = std::min (s.floorDb, -1.0f);
    std::vector<float> gain;
    if (whole)
    {
        top = *std::max_element (ref.begin(), ref.begin() + F);
        gain.resize (static_cast<size_t> (F));
        for (int f = 0; f < F; ++f)
        {
            // A frame fades linearly from full gain at the loudest frame to 0 at the floor. With a
            // top of 1.0, a frame at 0.8 lies 18 dB below it, and a floor of -74 gives it a gain
            // of 56 / 74, about 0.76.
            const float d = (ref[static_cast<size_t> (f)] - top) * 90.0f;
            gain[static_cast<size_t> (f)] = d <= o ? 0.0f : (d - o) / -o;
        }
    }

    const float* m = a.levels.data();
    if (s.lineWidth > 0.05f || s.noiseSuppression > 0.01f)
    {
        // Works on a copy because the analysis snapshot is shared and const; with neither effect
        // switched on, the copy is saved and m reads the snapshot directly.
        scratch.assign (a.levels.begin(), a.levels.begin() + static_cast<std::ptrdiff_t> (cells));
        float* x = scratch.data();
        if (s.lineWidth > 0.05f)
        {
            // Up to a width of 1 the setting strengthens a single pass; above it a second pass
            // widens the blur. A width of 0.6 gives one pass with u = 0.15, and 1.5 gives two with
            // u = 0.25. The blur along time is half as strong.
            const int passes = s.lineWidth > 1.0f ? 2 : 1;
            const float u = std::min (s.lineWidth, 1.0f) * 0.25f;
            for (int p = 0; p < passes; ++p)
            {
                if (aborted (abort))
                    return {};
                for (int f = 0; f < F; ++f)
                    smoothLine (x + static_cast<size_t> (f) * static_cast<size_t> (R), R, u);
                smoothFrames (x, F, R, u / 2.0f);
            }
        }
        if (s.noiseSuppression > 0.01f)
        {
            if (aborted (abort))
                return {};
            const float u = juce::jlimit (0.0f, 1.0f, s.noiseSuppression);
            for (int f = 0; f < F; ++f)
                suppressNoise (x + static_cast<size_t> (f) * static_cast<size_t> (R), R, u);
        }
        m = x;
    }

    auto image = blankImage (F, R);
    const SpectralColourLookup colourOf (s);
    const SpectralLevelMap mapLevel (s);
    // An octave is 48 rows. With octaveShift = 1, output row 48 shows source row 0, so the picture
    // moves up.
    const int shift = 48 * s.octaveShift;
    {
        juce::Image::BitmapData bd (image, juce::Image::BitmapData::writeOnly);
        // Blocks of 64 columns: the matrix is read frame by frame, the image written row by row.
        for (int f0 = 0; f0 < F; f0 += 64)
        {
            if (aborted (abort))
                return {};
            const int f1 = std::min (F, f0 + 64);
            for (int j = 0; j < R; ++j)
            {
                const int src = j - shift;
                const int y = R - 1 - j;
                for (int f = f0; f < f1; ++f)
                {
                    // Rows shifted in from outside the matrix count as level 0 and still go
                    // through the map, so a level curve that starts above blank colours them too.
                    const float v = src >= 0 && src < R ? m[static_cast<size_t> (f) * static_cast<size_t> (R) + static_cast<size_t> (src)] : 0.0f;
                    const float g = whole ? gain[static_cast<size_t> (f)] : 1.0f;
                    // v * ref puts the cell's level on the layer's scale. Cells that fall below
                    // the floor against the loudest frame are left transparent.
                    if (whole && (g <= 0.0f || (v * ref[static_cast<size_t> (f)] - top) * 90.0f < o))
                        continue;
                    float level = mapLevel (v);
                    if (level <= kBlankLevel)
                        continue;
                    level *= g;
                    setPixel (bd, f, y, colourOf (level));
                }
            }
        }
    }
    return image;
}

namespace
{

// The constants of one viewport render, shared by its coarse and fine pieces. It refers to the
// caller's settings, view and canvas, so it must not outlive the call. renderViewportImage fills
// it by position, so the member order has to match that list.
struct RidgeContext
{
    const SpectralColourSettings& s;
    SpectralLevelMap mapLevel;
    const ViewportRequest& view;
    float* canvas;
    double pxPerBeat, pxPerSemitone;
    float coefficient;
    int radius;
    float lowFloor, unlinkedWeight;
    double octaveOffset;
    bool whole;
    float top, o;
    const std::atomic<bool>* abort;
};

// Draws one column of a ridge: full strength q between lo and hi, with a Gaussian falloff outside.
// At sigma 1 the coefficient is 0.5, so a pixel 2 rows away gets exp(-2), about 0.14 of q.
void stroke (const RidgeContext& c, int x, float q, float lo, float hi)
{
    const int width = c.view.width, height = c.view.height;
    if (q <= kBlankLevel || x < 0 || x >= width || hi < static_cast<float> (-c.radius - 1)
        || lo > static_cast<float> (c.radius + height))
        return;
    const int j0 = std::max (0, static_cast<int> (std::floor (lo)) - c.radius);
    const int j1 = std::min (height - 1, static_cast<int> (std::ceil (hi)) + c.radius);
    for (int j = j0; j <= j1; ++j)
    {
        const float fj = static_cast<float> (j);
        const float d = fj < lo ? lo - fj : (fj > hi ? fj - hi : 0.0f);
        const float v = std::exp (-d * d * c.coefficient) * q;
        if (v > kBlankLevel)
        {
            float& cell = c.canvas[static_cast<size_t> (j) * static_cast<size_t> (width) + static_cast<size_t> (x)];
            // Keeps the stronger value instead of adding, so that segments which meet or overlap
            // leave no bright spots.
            cell = std::max (cell, v);
        }
    }
}

void flatStroke (const RidgeContext& c, double from, double to, float y, float w)
{
    const int x0 = std::max (0, static_cast<int> (std::floor (from)));
    // Covers at least one column, so frames narrower than a pixel still show when zoomed out: 10.2
    // to 10.6 draws column 10.
    const int x1 = std::min (c.view.width, std::max (static_cast<int> (std::ceil (to)), static_cast<int> (std::floor (from)) + 1));
    for (int x = x0; x < x1; ++x)
        stroke (c, x, w, y, y);
}

// Sorts the caller's vector in place and needs at least one value. Even counts, which occur near
// the ends of a chain, give the mean of the two middle values.
float medianOf (std::vector<float>& v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0f;
}

// Returns false when aborted.
bool renderRidges (const RidgeContext& c, const SpectralAnalysisSnapshot& A, double a, double b)
{
    const int F = A.frames;
    if (F <= 0 || static_cast<int> (A.peakIndex.size()) != F + 1)
        return true;
    double d = A.columnBeats;
    if (d <= 0.0)
        d = (A.endBeat - A.startBeat) / std::max (F, 1);
    // Written as a negation so that a NaN column width is turned away as well.
    if (! (d > 0.0))
        return true;
    // Frame centres lie at half columns, hence the 0.5. Rounding outwards includes the frames
    // whose centres enclose the range: with a start of 0 and d = 0.25, beats 1 to 2 give frames 3
    // to 8.
    const int c0 = juce::jlimit (0, F - 1, static_cast<int> (std::floor ((a - A.startBeat) / d - 0.5)));
    const int c1 = juce::jlimit (0, F - 1, static_cast<int> (std::ceil ((b - A.startBeat) / d - 0.5)));
    const int k = juce::jlimit (0, 3, c.s.ridgeSmoothing);
    // Reads k + 1 extra frames on either side. The last drawn segment ends on a peak one frame
    // further on, whose median reaches another k frames, so lines at the view's edge keep their
    // shape while scrolling.
    const int g = std::max (0, c0 - k - 1), h = std::min (F - 1, c1 + k + 1);
    const int first = A.peakIndex[static_cast<size_t> (g)], last = A.peakIndex[static_cast<size_t> (h + 1)];
    if (first < 0 || last > static_cast<int> (A.peaks.size()) || last <= first)
        return true;
    const int n = last - first;
    // The work arrays cover just the peaks first to last - 1; this turns a snapshot peak number
    // into an index for them.
    const auto at = [first] (int peak) { return static_cast<size_t> (peak - first); };

    // Weights.
    const auto& ref = referenceOf (A);
    // A weight of 0 marks a hidden peak, which is neither linked nor drawn.
    std::vector<float> weight (static_cast<size_t> (n), 0.0f);
    for (int f = g; f <= h; ++f)
    {
        float G = 1.0f, r = 0.0f;
        const bool whole = c.whole && f < static_cast<int> (ref.size());
        if (whole)
        {
            r = ref[static_cast<size_t> (f)];
            const float df = (r - c.top) * 90.0f;
            if (df <= c.o)
                continue;
            G = (df - c.o) / -c.o;
        }
        for (int p = A.peakIndex[static_cast<size_t> (f)]; p < A.peakIndex[static_cast<size_t> (f + 1)]; ++p)
        {
            const auto& peak = A.peaks[static_cast<size_t> (p)];
            // The same floor test as in the full-layer image.
            if (whole && (r * peak.level - c.top) * 90.0f < c.o)
                continue;
            const float m = c.mapLevel (peak.level);
            if (m <= kBlankLevel)
                continue;
            // Confidence 0.15 or less counts as 0 and 0.65 or more as 1, with a smoothstep
            // between. At 0.4, conf and smooth are both 0.5; a lowFloor of 0.12 then gives a
            // factor of 0.56, so doubtful peaks are dimmed, not removed.
            const float conf = juce::jlimit (0.0f, 1.0f, (peak.confidence - 0.15f) * 2.0f);
            const float smooth = conf * conf * (3.0f - 2.0f * conf);
            weight[at (p)] = (smooth * (1.0f - c.lowFloor) + c.lowFloor) * m * G;
        }
    }

    // Links to the nearest peak of the next frame within 0.3 semitones.
    std::vector<int> pred (static_cast<size_t> (n), -1), succ (static_cast<size_t> (n), -1);
    // Stops before h because each step looks at the next frame; f + 2 then stays within peakIndex.
    for (int f = g; f < h; ++f)
    {
        if ((f - g) % 64 == 0 && aborted (c.abort))
            return false;
        const int nb = A.peakIndex[static_cast<size_t> (f + 1)], ne = A.peakIndex[static_cast<size_t> (f + 2)];
        for (int p = A.peakIndex[static_cast<size_t> (f)]; p < nb; ++p)
        {
            if (weight[at (p)] <= 0.0f)
                continue;
            const float pitch = A.peaks[static_cast<size_t> (p)].pitch;
            int best = -1;
            float bestD = 0.3f;
            for (int q = nb; q < ne; ++q)
            {
                if (weight[at (q)] <= 0.0f)
                    continue;
                const float dq = std::abs (A.peaks[static_cast<size_t> (q)].pitch - pitch);
                if (dq < bestD)
                {
                    bestD = dq;
                    best = q;
                }
            }
            if (best >= 0)
            {
                succ[at (p)] = best;
                // Two peaks may choose the same successor. Both keep their forward link and so run
                // into it, while the successor's backward chain follows the one handled last.
                pred[at (best)] = p;
            }
        }
    }

    // Pitch smoothed by the median along the chain.
    std::vector<float> smoothed (static_cast<size_t> (n), 0.0f), window;
    for (int p = first; p < last; ++p)
    {
        window.clear();
        window.push_back (A.peaks[static_cast<size_t> (p)].pitch);
        // Takes up to k peaks from each side of the chain. With k = 1, a pitch of 60.2 between
        // 60.0 and 60.05 is drawn at 60.05, so a single jittery frame leaves no kink.
        for (int i = 0, q = pred[at (p)]; i < k && q >= 0; ++i, q = pred[at (q)])
            window.push_back (A.peaks[static_cast<size_t> (q)].pitch);
        for (int i = 0, q = succ[at (p)]; i < k && q >= 0; ++i, q = succ[at (q)])
            window.push_back (A.peaks[static_cast<size_t> (q)].pitch);
        smoothed[at (p)] = medianOf (window);
    }

    const auto rowOf = [&c] (float pitch)
    {
        // Rows grow downwards from topPitch, and the 0.5 measures from pixel centres. At 10 pixels
        // per semitone, pitch 60 under a top of 72 lands on 119.5.
        return static_cast<float> ((c.view.topPitch - (pitch + c.octaveOffset)) * c.pxPerSemitone - 0.5);
    };
    const double step = d * c.pxPerBeat;
    for (int f = c0; f <= c1; ++f)
    {
        if ((f - c0) % 64 == 0 && aborted (c.abort))
            return false;
        const double left = (f * d + A.startBeat - c.view.t0) * c.pxPerBeat;
        const double centre = left + step / 2.0, right = left + step, nextCentre = centre + step;
        for (int p = A.peakIndex[static_cast<size_t> (f)]; p < A.peakIndex[static_cast<size_t> (f + 1)]; ++p)
        {
            float w = weight[at (p)];
            if (w <= 0.0f)
                continue;
            const int before = pred[at (p)], after = succ[at (p)];
            // A peak with no link on either side is more likely noise than part of a line, so it
            // is dimmed.
            if (before < 0 && after < 0)
                w *= c.unlinkedWeight;
            const float y = rowOf (smoothed[at (p)]);
            // Lines run from centre to centre, so a chain's first and last peaks need flat half
            // columns to fill their frames. The segment to the next peak belongs to the earlier
            // one, so each link is drawn once.
            if (before < 0)
                flatStroke (c, left, centre, y, w);
            if (after < 0)
            {
                flatStroke (c, centre, right, y, w);
                continue;
            }
            const float y2 = rowOf (smoothed[at (after)]);
            const float w2 = weight[at (after)];
            const double span = std::max (1.0e-6, nextCentre - centre);
            const int x0 = std::max (0, static_cast<int> (std::floor (centre)));
            const int x1 = std::min (c.view.width, std::max (static_cast<int> (std::ceil (nextCentre)),
                                                             static_cast<int> (std::floor (centre)) + 1));
            for (int x = x0; x < x1; ++x)
            {
                const auto p0 = static_cast<float> (juce::jlimit (0.0, 1.0, (x - centre) / span));
                const auto p1 = static_cast<float> (juce::jlimit (0.0, 1.0, (x + 1 - centre) / span));
                // The strength is taken at the middle of the column, between the two peaks'
                // weights. Over a span of 4 pixels starting on a pixel edge, the first column has
                // p0 = 0 and p1 = 0.25 and so lies an eighth of the way.
                const float q = (p0 + p1) / 2.0f * (w2 - w) + w;
                const float ya = y + (y2 - y) * p0, yb = y + (y2 - y) * p1;
                // The stroke spans all rows the line crosses within this column, so steep glides
                // show no gaps.
                stroke (c, x, q, std::min (ya, yb), std::max (ya, yb));
            }
        }
    }
    return true;
}

bool hasPeaks (const SpectralAnalysisSnapshot& a)
{
    return a.frames > 0 && ! a.peaks.empty() && static_cast<int> (a.peakIndex.size()) == a.frames + 1;
}

} // namespace

// Gathers the ridge strengths of both analyses on a float canvas and colours it in one pass at the
// end. The coarse analysis must have peaks even where a fine one covers the view. Returns a null
// image on abort; scratch is resized and overwritten.
juce::Image renderViewportImage (const SpectralAnalysisSnapshot& coarse, const SpectralAnalysisSnapshot* fine,
                                 const SpectralColourSettings& s, const ViewportRequest& view,
                                 std::vector<float>& scratch, const std::atomic<bool>* abort)
{
    if (view.isEmpty() || ! hasPeaks (coarse))
        return {};
    const auto w = static_cast<size_t> (view.width), h = static_cast<size_t> (view.height);
    scratch.assign (w * h, 0.0f);

    // The lower limit keeps thin lines from slipping between pixel rows. With a view line width of
    // 1, a setting of 0 gives sigma 1 and a setting of 2 gives 2.5.
    const float sigma = std::max (0.35f, (juce::jlimit (0.0f, 2.0f, s.lineWidth) * 0.75f + 1.0f) * view.lineWidth);
    const float n = juce::jlimit (0.0f, 1.0f, s.noiseSuppression);
    const auto& ref = referenceOf (coarse);
    const bool whole = s.wholeLayerReference && static_cast<int> (ref.size()) >= coarse.frames;
    RidgeContext c { s, SpectralLevelMap (s), view, scratch.data(),
                     view.width / (view.t1 - view.t0), view.height / (view.topPitch - view.bottomPitch),
                     1.0f / (2.0f * sigma * sigma), static_cast<int> (std::ceil (3.0f * sigma)),
                     (1.0f - n) * 0.15f, juce::jlimit (0.1f, 1.0f, 1.0f - 2.5f * n), 12.0 * s.octaveShift,
                     whole, whole ? *std::max_element (ref.begin(), ref.begin() + coarse.frames) : 0.0f,
                     std::min (s.floorDb, -1.0f), abort };

    const auto draw = [&c] (const SpectralAnalysisSnapshot& a, double from, double to)
    {
        // An empty interval counts as done, which covers a fine range that starts before the view
        // or ends after it.
        return ! (from < to) || renderRidges (c, a, from, to);
    };
    bool ok = true;
    if (fine != nullptr && hasPeaks (*fine) && fine->endBeat > fine->startBeat)
    {
        // The fine analysis replaces the coarse one where it exists: a view of 0 to 16 with fine
        // data from 4 to 12 is drawn coarse, fine, coarse. The && skips the remaining pieces after
        // an abort.
        ok = draw (coarse, view.t0, std::min (view.t1, fine->startBeat))
             && draw (*fine, std::max (view.t0, fine->startBeat), std::min (fine->endBeat, view.t1))
             && draw (coarse, std::max (fine->endBeat, view.t0), view.t1);
    }
    else
    {
        ok = draw (coarse, view.t0, view.t1);
    }
    // Asked once more because the ridge loops check the flag only every 64 frames.
    if (! ok || aborted (abort))
        return {};

    auto image = blankImage (view.width, view.height);
    const SpectralColourLookup colourOf (s);
    juce::Image::BitmapData bd (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < view.height; ++y)
    {
        if (y % 64 == 0 && aborted (abort))
            return {};
        const float* row = scratch.data() + static_cast<size_t> (y) * w;
        for (int x = 0; x < view.width; ++x)
            if (row[x] > kBlankLevel)
                setPixel (bd, x, y, colourOf (row[x]));
    }
    return image;
}

} // namespace tq
