// The classic grid passes on grids made here: salience, peaks, the overtone test, tracking,
// octave correction, splitting, curve handles, velocities and the trace; and the conversion of
// their notes into roll notes.

#include "analysis/ClassicExtractor.h"
#include "analysis/SketchNoteConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace tq
{
namespace
{

constexpr int kBins = 348;
constexpr double kHop = 0.01;  // seconds per frame at the grid's tempo

// A grid of frames x 348 quarter-semitone bins, tempo 120 (a frame spans 0.02 beats).
struct Grid
{
    explicit Grid (int framesIn) : frames (framesIn), cells (static_cast<size_t> (framesIn) * kBins, 0.0f) {}

    float& at (int frame, int bin) { return cells[static_cast<size_t> (frame) * kBins + static_cast<size_t> (bin)]; }

    // A harmonic tone: each harmonic a peak with shoulders at the bin nearest its pitch.
    void tone (int from, int to, double pitch, float amplitude = 1.0f, int harmonics = 6)
    {
        for (int t = from; t < to; ++t)
            for (int h = 1; h <= harmonics; ++h)
            {
                const int bin = static_cast<int> (std::lround ((pitch + 12.0 * std::log2 (h) - 21.0) * 4.0));
                if (bin < 0 || bin >= kBins)
                    continue;
                const float v = amplitude / static_cast<float> (std::pow (h, 0.8));
                at (t, bin) = std::max (at (t, bin), v);
                if (bin > 0)
                    at (t, bin - 1) = std::max (at (t, bin - 1), 0.3f * v);
                if (bin + 1 < kBins)
                    at (t, bin + 1) = std::max (at (t, bin + 1), 0.3f * v);
            }
    }

    // Each frame scaled to a maximum of 1, its maximum (an amplitude) kept as its frame level on
    // the analysis' scale, the level in dB mapped to (dB + 90) / 90.
    void normalise()
    {
        levels.assign (static_cast<size_t> (frames), 0.0f);
        for (int t = 0; t < frames; ++t)
        {
            float m = 0.0f;
            for (int b = 0; b < kBins; ++b)
                m = std::max (m, at (t, b));
            levels[static_cast<size_t> (t)] = m > 0.0f ? std::max (0.0f, (20.0f * std::log10 (m) + 90.0f) / 90.0f) : 0.0f;
            if (m > 0.0f)
                for (int b = 0; b < kBins; ++b)
                    at (t, b) /= m;
        }
    }

    // After `normalise`, the cells as the analysis holds them: each amplitude's level in dB mapped
    // to (dB + 90) / 90, divided by its frame's level.
    void toAnalysisScale()
    {
        for (int t = 0; t < frames; ++t)
        {
            const float top = levels[static_cast<size_t> (t)];
            const float m = std::pow (10.0f, (top * 90.0f - 90.0f) / 20.0f);
            for (int b = 0; b < kBins; ++b)
            {
                const float v = at (t, b) * m;
                const float level = v > 0.0f ? std::max (0.0f, (20.0f * std::log10 (v) + 90.0f) / 90.0f) : 0.0f;
                at (t, b) = top > 0.0f ? level / top : 0.0f;
            }
        }
    }

    ClassicExtractRequest request (bool withLevels = true) const
    {
        ClassicExtractRequest q;
        q.grid = cells.data();
        q.frames = frames;
        q.startBeat = 0.0;
        q.endBeat = frames * kHop * 2.0;
        q.tempo = 120.0;
        q.frameLevels = withLevels && ! levels.empty() ? levels.data() : nullptr;
        return q;
    }

    int frames;
    std::vector<float> cells, levels;
};

std::vector<SketchNote> extract (Grid& g, bool withLevels = true)
{
    if (g.levels.empty())
        g.normalise();
    return ClassicExtractor::extractNotes (g.request (withLevels), {}, nullptr);
}

TEST (ClassicExtractor, SalienceIsTheWeightedMeanOverAllTheHarmonics)
{
    Grid g (1);
    g.at (0, 100) = 1.0f;
    g.at (0, 148) = 0.5f;  // octave
    const auto q = g.request();
    ClassicExtractParams p;
    double weights = 0.0;
    int inside = 0;
    for (int h = 1; h <= 8; ++h)
        if (100 + 12.0 * std::log2 (h) * 4.0 < kBins)
        {
            weights += 1.0 / std::pow (h, 0.8);
            ++inside;
        }
    EXPECT_EQ (inside, 8);
    EXPECT_NEAR (ClassicExtractor::salience (q, p, 0, 100.0), (1.0 + 0.5 / std::pow (2.0, 0.8)) / weights, 1e-6);
    // near the top a harmonic above the grid counts as absent: bin 340 has only its fundamental
    g.at (0, 340) = 0.8f;
    EXPECT_NEAR (ClassicExtractor::salience (q, p, 0, 340.0), 0.8 / weights, 1e-6);
    // fractional bins read linearly between neighbours
    EXPECT_NEAR (ClassicExtractor::salience (q, p, 0, 339.5), 0.4 / weights, 1e-6);
}

// A square wave's spectrum as the scan's level grid shows it: odd harmonics only, levels on a
// decibel scale (so upper harmonics stay high), up to the top of the grid.
TEST (ClassicExtractor, AFundamentalWithoutEvenHarmonicsOutscoresItsHighHarmonics)
{
    for (const double pitch : { 40.0, 52.0, 64.0 })
    {
        SCOPED_TRACE (pitch);
        Grid g (1);
        for (int h = 1; h < 64; h += 2)
        {
            const int bin = static_cast<int> (std::lround ((pitch + 12.0 * std::log2 (h) - 21.0) * 4.0));
            if (bin >= kBins)
                break;
            const float v = 1.0f - 0.2f * static_cast<float> (std::log10 (h));  // -6 dB an octave on a 90 dB scale
            g.at (0, bin) = v;
            g.at (0, bin - 1) = std::max (g.at (0, bin - 1), 0.5f * v);
            if (bin + 1 < kBins)
                g.at (0, bin + 1) = std::max (g.at (0, bin + 1), 0.5f * v);
        }
        const auto cand = ClassicExtractor::candidateOf (g.request(), {}, 0, 1.0f);
        ASSERT_EQ (cand.size(), 1u);
        EXPECT_NEAR (cand[0].pitch, pitch, 0.3);
    }
    // a lone peak up high still wins where nothing lies below it
    Grid lone (1);
    lone.at (0, 320) = 1.0f;
    lone.at (0, 319) = lone.at (0, 321) = 0.5f;
    const auto cand = ClassicExtractor::candidateOf (lone.request(), {}, 0, 1.0f);
    ASSERT_EQ (cand.size(), 1u);
    EXPECT_NEAR (cand[0].pitch, 101.0, 0.3);
}

TEST (ClassicExtractor, FlatnessOfEvenAndSparseFrames)
{
    Grid g (3);
    for (int b = 0; b < kBins; ++b)
        g.at (0, b) = 0.5f;
    g.at (1, 200) = 1.0f;
    const auto q = g.request();
    EXPECT_NEAR (ClassicExtractor::flatness (q, 0), 1.0, 1e-9);
    EXPECT_LT (ClassicExtractor::flatness (q, 1), 0.01);
    EXPECT_NEAR (ClassicExtractor::flatness (q, 2), 1.0, 1e-9);  // silent
}

TEST (ClassicExtractor, PeaksAreRefinedSpacedAndSortedByPosition)
{
    Grid g (1);
    // symmetric peak at 50, lopsided at 80 (leans right), a weaker one 2 bins from 80, one at the floor
    g.at (0, 49) = 0.5f, g.at (0, 50) = 1.0f, g.at (0, 51) = 0.5f;
    g.at (0, 79) = 0.2f, g.at (0, 80) = 0.9f, g.at (0, 81) = 0.6f, g.at (0, 82) = 0.1f, g.at (0, 83) = 0.5f;
    g.at (0, 200) = 0.039f;
    const auto peaks = ClassicExtractor::peaks (g.request(), {}, 0);
    ASSERT_EQ (peaks.size(), 2u);
    EXPECT_NEAR (peaks[0].position, 50.0, 1e-9);
    EXPECT_GT (peaks[1].position, 80.0);
    EXPECT_LT (peaks[1].position, 80.5);
    // no more than 24 peaks are kept
    Grid many (1);
    for (int b = 4; b < kBins - 4; b += 5)
        many.at (0, b) = 0.5f + 0.001f * b;
    EXPECT_EQ (ClassicExtractor::peaks (many.request(), {}, 0).size(), 24u);
}

TEST (ClassicExtractor, AnOctavePeakOverAFundamentalLooksLikeAnOvertone)
{
    Grid g (1);
    g.tone (0, 1, 48.0);  // C3 with its harmonics
    g.normalise();
    g.toAnalysisScale();
    const auto q = g.request();
    ClassicExtractParams p;
    const double fundamental = (48.0 - 21.0) * 4.0, octave = fundamental + 48.0;
    EXPECT_TRUE (ClassicExtractor::looksLikeOvertone (q, p, 0, octave, 0.3f));
    EXPECT_FALSE (ClassicExtractor::looksLikeOvertone (q, p, 0, fundamental, 0.3f));
    const auto cand = ClassicExtractor::candidateOf (q, p, 0, 1.0f);
    ASSERT_EQ (cand.size(), 1u);
    EXPECT_NEAR (cand[0].pitch, 48.0, 0.01);
    // below the salience floor there is no candidate
    EXPECT_TRUE (ClassicExtractor::candidateOf (q, p, 0, 0.01f).empty());
}

TEST (ClassicExtractor, OneLineAtATimeIsTracked)
{
    Grid g (200);
    g.tone (10, 110, 60.0);
    g.tone (40, 160, 67.0, 0.9f);  // starts while the first line runs
    auto notes = extract (g, false);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_NEAR (notes[0].start, 10.5 * 0.02, 1e-9);
    EXPECT_NEAR (notes[0].length, 99 * 0.02, 1e-9);
    // the second line is picked up only once the first has ended
    EXPECT_EQ (notes[1].pitch, 67);
    EXPECT_GE (notes[1].start, 110 * 0.02);
}

// A legato note's tone rises beside the note it replaces for a few frames before it outsounds
// it; the note starts there.
TEST (ClassicExtractor, ALegatoNoteStartsWhereItsToneRises)
{
    Grid g (130);
    g.tone (10, 60, 60.0);
    g.tone (57, 60, 67.0, 0.7f);
    g.tone (60, 110, 67.0);
    const auto notes = extract (g);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].pitch, 67);
    EXPECT_NEAR (notes[1].start, 57.5 * 0.02, 1e-9);
    EXPECT_NEAR (notes[1].start + notes[1].length, 109.5 * 0.02, 1e-9);
}

TEST (ClassicExtractor, ShortAndUnconfirmedTracksGiveNothing)
{
    struct Case
    {
        int frames;
        size_t notes;
    };
    const Case cases[] = { { 2, 0 }, { 5, 0 }, { 6, 1 }, { 40, 1 } };  // 3 frames confirm, 6 frames make 60 ms
    for (const auto& c : cases)
    {
        Grid g (80);
        g.tone (20, 20 + c.frames, 64.0);
        EXPECT_EQ (extract (g).size(), c.notes) << c.frames;
    }
}

TEST (ClassicExtractor, OctaveOfATrackIsCorrectedTowardsTheStrongerLine)
{
    // The fundamental at MIDI 21 lies on bin 0, where no peak can be found; the track follows
    // its octave and is moved down onto it.
    Grid g (60);
    for (int t = 5; t < 55; ++t)
    {
        g.at (t, 0) = 1.0f;
        g.at (t, 1) = 0.3f;
        g.at (t, 47) = 0.15f, g.at (t, 48) = 0.5f, g.at (t, 49) = 0.15f;
    }
    const auto notes = extract (g, false);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitch, 21);
}

TEST (ClassicExtractor, PitchStepsSplitAndShortPiecesStayWhole)
{
    {
        Grid g (200);
        g.tone (10, 90, 60.0);
        g.tone (90, 170, 62.0);
        const auto notes = extract (g);
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (notes[0].pitch, 60);
        EXPECT_EQ (notes[1].pitch, 62);
        // the split lies inside the longest transition window (90 ms) before the step
        EXPECT_NEAR (notes[1].start, 90.5 * 0.02, 0.1);
        EXPECT_LE (notes[1].start, 90.5 * 0.02);
    }
    {
        // steps 4 frames apart: every piece is shorter than 60 ms, so the track is one note
        Grid g (100);
        for (int k = 0; k < 10; ++k)
            g.tone (10 + 4 * k, 14 + 4 * k, k % 2 ? 62.0 : 60.0);
        const auto notes = extract (g);
        ASSERT_EQ (notes.size(), 1u);
    }
}

// A reading that wavers off for a frame or two, a fast glide and a vibrato a semitone wide are
// one note each; a step after a short gap is two, the second starting where its pitch does.
TEST (ClassicExtractor, WaversGlidesAndStepsAcrossGaps)
{
    struct Case
    {
        const char* name;
        std::function<double (int)> pitch;  // per frame from 10 to 110; NaN for silence
        std::vector<int> keys;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "waver", [] (int t) { return t == 40 || t == 70 || t == 71 ? 61.0 : 60.0; }, { 60 } },
        { "glide", [] (int t) { return 60.0 + 12.0 * std::clamp ((t - 30) / 100.0, 0.0, 1.0); }, { 60 } },
        { "vibrato", [] (int t) { return 62.0 + 0.45 * std::sin (2.0 * 3.14159265 * 5.5 * t * kHop); }, { 62 } },
        { "gap step", [=] (int t) { return t < 58 ? 60.0 : t < 61 ? nan : 65.0; }, { 60, 65 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Grid g (130);
        for (int t = 10; t < 110; ++t)
            if (! std::isnan (c.pitch (t)))
                g.tone (t, t + 1, c.pitch (t));
        const auto notes = extract (g);
        ASSERT_EQ (notes.size(), c.keys.size());
        for (size_t k = 0; k < notes.size(); ++k)
            EXPECT_EQ (notes[k].pitch, c.keys[k]);
        if (c.keys.size() == 2)
        {
            EXPECT_NEAR (notes[1].start, 61.5 * 0.02, 1e-9);
        }
    }
}

TEST (ClassicExtractor, CurvedPitchGetsHandlesThatFitIt)
{
    Grid g (120);
    for (int t = 10; t < 110; ++t)
        g.tone (t, t + 1, 60.0 + 0.6 * std::sin ((t - 10) / 100.0 * 3.14159));
    const auto notes = extract (g);
    ASSERT_EQ (notes.size(), 1u);
    const auto& pts = notes[0].points;
    ASSERT_GT (pts.size(), 2u);
    EXPECT_EQ (pts.front().x, 0.0);
    EXPECT_EQ (pts.back().x, 1.0);
    bool anyHandle = false;
    for (size_t k = 0; k < pts.size(); ++k)
    {
        EXPECT_TRUE (pts[k].hasHandles);
        EXPECT_LE (pts[k].inDx, 0.0);
        EXPECT_GE (pts[k].outDx, 0.0);
        anyHandle = anyHandle || pts[k].outDx > 0.0;
    }
    EXPECT_TRUE (anyHandle);
    EXPECT_EQ (pts.front().inDx, 0.0);  // no neighbour before the first point
    EXPECT_EQ (pts.back().outDx, 0.0);
}

// The first curve point is the bend a MIDI export sends with the note-on.
TEST (ClassicExtractor, TheCurveStartsWhereTheAttackHasSettled)
{
    struct Case
    {
        int offFrames;     // frames (10 ms each) of the attack read at `offPitch`
        double offPitch;
        double firstY;     // the note's first point, semitones from its key
    };
    const Case cases[] = {
        { 2, 63.25, 0.0 },   // a short misreading at the attack
        { 3, 64.75, 0.0 },   // above the note as well
        { 0, 64.0, 0.0 },    // none
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offFrames);
        Grid g (100);
        g.tone (10, 10 + c.offFrames, c.offPitch);
        g.tone (10 + c.offFrames, 80, 64.0);
        const auto notes = extract (g);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].pitch, 64);
        ASSERT_FALSE (notes[0].points.empty());
        EXPECT_NEAR (notes[0].points.front().y, c.firstY, 0.25);
    }
    // a scoop longer than the attack is the player's and stays in the curve
    Grid g (100);
    for (int t = 10; t < 26; ++t)
        g.tone (t, t + 1, 62.0 + 0.125 * (t - 10));
    g.tone (26, 90, 64.0);
    const auto notes = extract (g);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_LT (notes[0].points.front().y, -1.0);
}

TEST (ClassicExtractor, VelocitiesSpanTheRangeFromSoftestToLoudest)
{
    Grid g (300);
    g.tone (10, 90, 60.0, 1.0f);
    g.tone (110, 190, 64.0, 0.05f);
    g.tone (210, 290, 67.0, 0.4f);
    const auto notes = extract (g);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].velocity, 115);
    EXPECT_EQ (notes[1].velocity, 60);
    EXPECT_GT (notes[2].velocity, 60);
    EXPECT_LE (notes[2].velocity, 115);

    Grid one (100);
    one.tone (10, 90, 60.0);
    const auto single = extract (one);
    ASSERT_EQ (single.size(), 1u);
    EXPECT_EQ (single[0].velocity, 60);
}

TEST (ClassicExtractor, BadGridsAndCancellationGiveNoNotes)
{
    Grid g (100);
    g.tone (10, 90, 60.0);
    g.normalise();
    auto q = g.request();
    const std::atomic<bool> cancel { true };
    EXPECT_TRUE (ClassicExtractor::extractNotes (q, {}, &cancel).empty());
    auto none = q;
    none.grid = nullptr;
    EXPECT_TRUE (ClassicExtractor::extractNotes (none, {}, nullptr).empty());
    none = q;
    none.frames = 0;
    EXPECT_TRUE (ClassicExtractor::extractNotes (none, {}, nullptr).empty());
    auto still = q;
    still.tempo = 0.0;  // no timing: still no crash
    ClassicExtractor::extractNotes (still, {}, nullptr);
}

TEST (ClassicExtractor, TraceFollowsTheLineNearThePath)
{
    Grid g (100);
    g.tone (20, 80, 60.0);
    g.tone (20, 80, 72.0, 0.8f);  // another line outside the search width
    g.normalise();
    const auto q = g.request();
    const auto notes = ClassicExtractor::extractAlongTrace (q, {}, { { 70.0, 60.4 }, { 15.0, 60.6 } }, 1.5);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_NEAR (notes[0].start, 15.5 * 0.02, 1e-9);
    EXPECT_NEAR (notes[0].length, 55 * 0.02, 1e-9);
    EXPECT_GE (notes[0].velocity, 60);
    EXPECT_LE (notes[0].velocity, 115);
    // fewer than two points, or a path outside the grid, give nothing
    EXPECT_TRUE (ClassicExtractor::extractAlongTrace (q, {}, { { 10.0, 60.0 } }, 1.5).empty());
    EXPECT_TRUE (ClassicExtractor::extractAlongTrace (q, {}, { { -50.0, 60.0 }, { -20.0, 60.0 } }, 1.5).size() <= 1u);
    // a one-frame trace is a one-frame note with one curve point at 0
    const auto dot = ClassicExtractor::extractAlongTrace (q, {}, { { 30.0, 60.0 }, { 30.2, 60.0 } }, 1.5);
    ASSERT_EQ (dot.size(), 1u);
    EXPECT_NEAR (dot[0].length, 0.02, 1e-12);
    ASSERT_EQ (dot[0].points.size(), 1u);
    EXPECT_EQ (dot[0].points[0].x, 0.0);
}

TEST (SketchNoteConversion, NotesBecomeRollNotesWithCurvesAndDefaultLanes)
{
    SketchNote a;
    a.pitch = 62;
    a.start = 1.5;
    a.length = 0.75;
    a.velocity = 90;
    a.confidence = 0.5;
    SketchPoint p0;
    p0.hasHandles = true;
    p0.outDx = 0.1, p0.outDy = 0.2, p0.inDx = -0.3, p0.inDy = -0.4;
    SketchPoint p1;
    p1.x = 1.0, p1.y = 0.25;
    p1.outDx = 0.5;  // without handles: not copied
    a.points = { p0, p1 };
    SketchNote faint = a;
    faint.confidence = 0.05;
    const auto notes = sketchNotesToNoteData ({ a, faint });
    ASSERT_EQ (notes.size(), 2u);
    const auto& n = notes[0];
    EXPECT_EQ (n.nn, 62);
    EXPECT_EQ (n.start, 1.5);
    EXPECT_EQ (n.len, 0.75);
    EXPECT_EQ (n.vel, 90);
    EXPECT_FALSE (n.ghosted);
    EXPECT_FALSE (n.customCol);
    ASSERT_EQ (n.PP.size(), 2u);
    EXPECT_EQ (n.PP[0].hox, 0.1);
    EXPECT_EQ (n.PP[0].hoy, 0.2);
    EXPECT_EQ (n.PP[0].hix, -0.3);
    EXPECT_EQ (n.PP[0].hiy, -0.4);
    EXPECT_EQ (n.PP[1].p, 0.25);
    EXPECT_FALSE (n.PP[1].hasHandles());
    ASSERT_EQ (n.PressP.size(), 2u);
    EXPECT_EQ (n.PressP[0].v, 1.0);
    EXPECT_EQ (n.SlideP[1].v, 0.5);
    EXPECT_EQ (n.PanP[0].v, 0.5);
    EXPECT_TRUE (notes[1].customCol);
    EXPECT_EQ (notes[1].colA, 0x80f59e0bu);
    EXPECT_EQ (notes[1].colB, 0x80d97706u);
}

} // namespace
} // namespace tq
