#include "analysis/ClassicExtractor.h"

#include "analysis/BetweenPartials.h"
#include "analysis/ClassicGrid.h"
#include "analysis/ClassicInputLevels.h"
#include "analysis/ClassicLowTones.h"
#include "analysis/ClassicNoiseFloor.h"
#include "analysis/ClassicNoteEdits.h"
#include "analysis/ClassicOwnAttacks.h"
#include "analysis/ClassicRebowSwells.h"
#include "analysis/ClassicReleaseStrikes.h"
#include "analysis/ClassicRepeatedAttacks.h"
#include "analysis/ClassicRestrike.h"
#include "analysis/ClassicSungSteps.h"

#include "analysis/ExtractMath.h"
#include "analysis/KeyChangeStarts.h"
#include "analysis/NoiseFloor.h"
#include "analysis/NoiseRiseStarts.h"
#include "analysis/OrganRestrikes.h"
#include "analysis/RestrikeLevels.h"
#include "analysis/SubOctaveStops.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tq
{
namespace
{

using classicgrid::amplitudeAt;
using classicgrid::cell;
using classicgrid::valueAt;

struct Context
{
    double hop = 0.0;
    int maxGapFrames = 1, minNoteFrames = 1, medianFrames = 1, attackFrames = 1;
    std::vector<double> offsets, weights;
    std::vector<float> frameWeights;
    std::vector<int> soundFrom;  // per frame, the first frame of the sounding run it lies in (empty along a trace)
};

// The attack's readings (the window half over silence, the onset's click, the track's first
// jump) lie off the note for a few frames.
constexpr double kAttackMs = 40.0;

int framesOf (double ms, double hop) noexcept
{
    return std::max (1, static_cast<int> (std::lround (ms / 1000.0 / hop)));
}

Context makeContext (const ClassicExtractRequest& q, const ClassicExtractParams& p)
{
    Context c;
    c.hop = q.frames > 0 && q.tempo > 0.0 ? (q.endBeat - q.startBeat) / q.frames * 60.0 / q.tempo : 0.0;
    if (! (c.hop > 0.0))
        c.hop = 1e-3;
    c.maxGapFrames = framesOf (p.maxGapMs, c.hop);
    c.minNoteFrames = framesOf (p.minNoteMs, c.hop);
    c.medianFrames = std::max (1, static_cast<int> (std::lround (p.medianMs / 1000.0 / c.hop)) | 1);
    c.attackFrames = framesOf (kAttackMs, c.hop);
    for (int h = 1; h <= p.harmonics; ++h)
    {
        c.offsets.push_back (12.0 * std::log2 (static_cast<double> (h)) * q.binsPerSemitone);
        c.weights.push_back (1.0 / std::pow (static_cast<double> (h), p.harmonicPower));
    }
    return c;
}

// The weighted mean over all the harmonics: one above the grid counts as absent, so a peak
// near the top cannot outscore a fundamental whose upper harmonics are weak.
float salienceWith (const ClassicExtractRequest& q, const Context& c, int frame, double b)
{
    double sum = 0.0, weight = 0.0;
    for (size_t h = 0; h < c.offsets.size(); ++h)
    {
        const double at = b + c.offsets[h];
        weight += c.weights[h];
        if (at < q.bins)
            sum += c.weights[h] * valueAt (q, frame, at);
    }
    return weight > 0.0 ? static_cast<float> (sum / weight) : 0.0f;
}

bool overtoneWith (const ClassicExtractRequest& q, const ClassicExtractParams& p, const Context& c, int frame, double position,
                   float s)
{
    const double below = position - 12.0 * q.binsPerSemitone;
    if (below < 0.0)
        return false;
    if (! (salienceWith (q, c, frame, below) > s * p.subOctaveRatio))
        return false;
    if (! (valueAt (q, frame, below) > p.peakFloor * 0.5f))
        return false;
    // The octave below's own third harmonic, where the peak's tone has no partial: it sounds as
    // an amplitude, or leakage alone would make every loud peak an overtone.
    const double third = below + 19.02 * q.binsPerSemitone;
    return third >= q.bins || amplitudeAt (q, frame, third) > p.peakFloor * 0.5f;
}

struct Track
{
    int first = 0;
    std::vector<double> pitch;
    std::vector<float> strength;
    int missed = 0, matched = 0;
    bool confirmed = false;
    int ownFrom = 0;  // where the track's own line begins, after a short line it took in
    int clear = 0;    // matches since an older line last matched
};

// The sounding frames before a note's first frame when the note begins within the attack of a
// sound that starts from silence: the attack's off readings begin no line of their own, yet
// they are the note's first frames.
int attackLead (const Context& c, int first)
{
    if (first < 0 || first >= static_cast<int> (c.soundFrom.size()))
        return 0;
    const int lead = first - c.soundFrom[static_cast<size_t> (first)];
    return lead > 0 && lead <= c.attackFrames ? lead : 0;
}

// A line is a note's length with the attack it starts in.
bool finishable (const Track& tr, const Context& c)
{
    return tr.confirmed && static_cast<int> (tr.pitch.size()) + attackLead (c, tr.first) >= c.minNoteFrames;
}

int lastMatchOf (const Track& tr) { return tr.first + static_cast<int> (tr.pitch.size()) - 1; }

// How far a line may move to its next match: `continuityCents`, and twice that after a gap.
// (Growing with every missed frame, at a short hop a line in a 20 ms gap would take a
// candidate 7 semitones away.)
double continuityOf (const Track& tr, const ClassicExtractParams& p)
{
    return p.continuityCents / 100.0 * std::min (tr.missed + 1, 2);
}

// The highest grid value within a quarter tone of a bin: a low tone's partial, read through a
// short window, peaks a bin or two off the line's pitch.
float levelNear (const ClassicExtractRequest& q, int frame, double x) noexcept
{
    float best = 0.0f;
    for (int k = -2; k <= 2; ++k)
        best = std::max (best, valueAt (q, frame, x + k));
    return best;
}

// A candidate on a harmonic of the established line (the most matched) while the line's own
// pitch still sounds (its salience at least half the candidate's, its level near the
// candidate's) is the line read at an overtone: it continues the line at the line's pitch
// instead of starting a line of its own.
void foldOntoLine (const ClassicExtractRequest& q, const ClassicExtractParams& p, const Context& c, int frame, float weight,
                   const std::vector<Track>& tracks, ClassicExtractor::Candidate& cand)
{
    const Track* line = nullptr;
    for (const auto& tr : tracks)
        if (line == nullptr || tr.matched > line->matched)
            line = &tr;
    const double last = line->pitch.back();
    const double tolerance = continuityOf (*line, p);
    if (std::abs (cand.pitch - last) < tolerance)
        return;
    for (size_t h = 1; h < c.offsets.size(); ++h)
    {
        const double below = cand.pitch - c.offsets[h] / q.binsPerSemitone;
        if (std::abs (below - last) >= tolerance)
            continue;
        const double at = (below - q.lowestPitch) * q.binsPerSemitone;
        const double candAt = (cand.pitch - q.lowestPitch) * q.binsPerSemitone;
        const float s = salienceWith (q, c, frame, at) * weight;
        if (s >= 0.5f * cand.salience && s >= p.minSalience && levelNear (q, frame, at) >= 0.7f * valueAt (q, frame, candAt))
            cand = { below, s };
        return;
    }
}

// One frame of the monophonic tracker. The line nearest the candidate chooses first, so a line
// in its gap cannot take the candidate from the line that has replaced it. A candidate no line
// takes starts a new line at once, and once that line is confirmed the lines it replaced (none
// matched since it began) end at their last match: a legato note starts where its pitch does,
// not a gap later, and the tracker still follows one line at a time.
void updateTracks (std::vector<Track>& tracks, std::vector<Track>& finished, const std::vector<ClassicExtractor::Candidate>& cands,
                   int t, const ClassicExtractParams& p, const Context& c)
{
    std::vector<size_t> order (tracks.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    const auto distance = [&] (size_t k) {
        double d = 1e9;
        for (const auto& cand : cands)
            d = std::min (d, std::abs (cand.pitch - tracks[k].pitch.back()));
        return d;
    };
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return distance (a) < distance (b); });
    std::vector<char> used (cands.size(), 0);
    int confirmedNow = -1, matchedNow = -1;
    for (const size_t index : order)
    {
        auto& tr = tracks[index];
        const double last = tr.pitch.back();
        int pick = -1;
        double nearest = 0.0;
        for (size_t k = 0; k < cands.size(); ++k)
        {
            if (used[k])
                continue;
            const double dist = std::abs (cands[k].pitch - last);
            if (pick < 0 || dist < nearest)
            {
                pick = static_cast<int> (k);
                nearest = dist;
            }
        }
        if (pick >= 0 && nearest < continuityOf (tr, p))
        {
            const auto& cand = cands[static_cast<size_t> (pick)];
            used[static_cast<size_t> (pick)] = 1;
            const int g = tr.missed;
            for (int k = 1; k <= g; ++k)
            {
                tr.pitch.push_back (last + (cand.pitch - last) * k / (g + 1));
                tr.strength.push_back (0.0f);
            }
            tr.pitch.push_back (cand.pitch);
            tr.strength.push_back (cand.salience);
            tr.missed = 0;
            ++tr.matched;
            // a line beside an older one has to hold for half a note before it replaces it
            const int needed = index > 0 ? std::max (p.confirmFrames, c.minNoteFrames / 2) : p.confirmFrames;
            if (++tr.clear >= needed && ! tr.confirmed)
            {
                tr.confirmed = true;
                confirmedNow = static_cast<int> (index);
            }
            matchedNow = static_cast<int> (index);
        }
        else
            ++tr.missed;
    }
    // a younger line confirms only on matches of its own: one that an older line's matches
    // interleave is a harmonic flickering beside the line, not the line's next note
    if (matchedNow >= 0)
        for (size_t k = static_cast<size_t> (matchedNow) + 1; k < tracks.size(); ++k)
            tracks[k].clear = 0;
    if (confirmedNow >= 0)
    {
        // The lines the confirmed one replaced end; the latest of them, when its own line is
        // too short for a note or on the same key, is taken in as the new line's start (a fast
        // trill stays one line, and so does a note whose reading wavered off and back).
        auto& line = tracks[static_cast<size_t> (confirmedNow)];
        int latest = -1;
        for (size_t k = 0; k < tracks.size(); ++k)
        {
            auto& tr = tracks[k];
            if (static_cast<int> (k) == confirmedNow || tr.first >= line.first || lastMatchOf (tr) >= line.first)
                continue;
            tr.missed = c.maxGapFrames + 1;
            const auto size = static_cast<int> (tr.pitch.size());
            const auto tail = static_cast<std::ptrdiff_t> (std::max (tr.ownFrom, size - 2 * c.minNoteFrames));
            const bool sameKey = std::lround (upperMedian (std::vector<double> (tr.pitch.begin() + tail, tr.pitch.end())))
                                 == std::lround (upperMedian (line.pitch));
            if (tr.confirmed && (size - tr.ownFrom < c.minNoteFrames || sameKey)
                && (latest < 0 || lastMatchOf (tr) > lastMatchOf (tracks[static_cast<size_t> (latest)])))
                latest = static_cast<int> (k);
        }
        if (latest >= 0)
        {
            auto& old = tracks[static_cast<size_t> (latest)];
            const double from = old.pitch.back(), to = line.pitch.front();
            const int gap = line.first - lastMatchOf (old) - 1;
            for (int k = 1; k <= gap; ++k)
            {
                old.pitch.push_back (from + (to - from) * k / (gap + 1));
                old.strength.push_back (0.0f);
            }
            line.ownFrom = static_cast<int> (old.pitch.size());
            line.pitch.insert (line.pitch.begin(), old.pitch.begin(), old.pitch.end());
            line.strength.insert (line.strength.begin(), old.strength.begin(), old.strength.end());
            line.first = old.first;
            line.matched += old.matched;
            old.pitch.clear();
            old.strength.clear();
            old.confirmed = false;
        }
    }
    for (int k = static_cast<int> (tracks.size()) - 1; k >= 0; --k)
    {
        auto& tr = tracks[static_cast<size_t> (k)];
        if (tr.missed > c.maxGapFrames)
        {
            if (finishable (tr, c))
                finished.push_back (std::move (tr));
            tracks.erase (tracks.begin() + k);
        }
    }
    // a candidate close to a line (a reading wavering by a semitone, a small step) waits for
    // that line to take it after a miss instead of starting a line beside it
    const auto nearLine = [&] (const ClassicExtractor::Candidate& cand) {
        for (const auto& tr : tracks)
            if (std::abs (cand.pitch - tr.pitch.back()) < 2.0 * p.continuityCents / 100.0)
                return true;
        return false;
    };
    for (size_t k = 0; k < cands.size(); ++k)
        if (! used[k] && cands[k].salience >= 1.5f * p.minSalience && ! nearLine (cands[k]))
        {
            Track tr;
            tr.first = t;
            tr.pitch.push_back (cands[k].pitch);
            tr.strength.push_back (cands[k].salience);
            tr.matched = tr.clear = 1;
            tr.confirmed = tr.matched >= p.confirmFrames;
            tracks.push_back (std::move (tr));
        }
}

double spanOf (const std::vector<double>& v, int from, int to)
{
    double lo = v[static_cast<size_t> (from)], hi = lo;
    for (int k = from; k < to; ++k)
    {
        lo = std::min (lo, v[static_cast<size_t> (k)]);
        hi = std::max (hi, v[static_cast<size_t> (k)]);
    }
    return hi - lo;
}

// [begin, end) pieces of a track.
std::vector<std::pair<int, int>> segmentsOf (const std::vector<double>& pitches, const ClassicExtractParams& p, const Context& c)
{
    const int N = static_cast<int> (pitches.size());
    const auto splits = ClassicExtractor::splitPoints (ClassicExtractor::medianFilter (pitches, c.medianFrames), p, c.hop);
    // neighbouring pieces on the same key are one note (the swings of a wide vibrato)
    std::vector<std::pair<int, int>> pieces;
    int from = 0;
    for (size_t k = 0; k <= splits.size(); ++k)
    {
        const int to = k < splits.size() ? splits[k] : N;
        const auto key = [&] (int a, int b) {
            return std::lround (upperMedian (std::vector<double> (pitches.begin() + a, pitches.begin() + b)));
        };
        if (! pieces.empty() && key (pieces.back().first, pieces.back().second) == key (from, to))
            pieces.back().second = to;
        else
            pieces.emplace_back (from, to);
        from = to;
    }
    std::vector<std::pair<int, int>> out;
    for (const auto& piece : pieces)
        if (piece.second - piece.first >= c.minNoteFrames)
            out.push_back (piece);
    if (out.empty())
        out.emplace_back (0, N);
    return out;
}

// A line that sounds only while a longer line does, on one of its harmonics, is that line's
// overtone read as a line of its own (the third harmonic of a square's attack): it goes.
void dropOvertoneLines (std::vector<Track>& lines, const ClassicExtractRequest& q, const Context& c)
{
    const auto endOf = [] (const Track& tr) { return tr.first + static_cast<int> (tr.pitch.size()); };
    const auto medianOver = [] (const Track& tr, int from, int to) {
        return upperMedian (std::vector<double> (tr.pitch.begin() + (from - tr.first), tr.pitch.begin() + (to - tr.first)));
    };
    std::vector<char> drop (lines.size(), 0);
    for (size_t a = 0; a < lines.size(); ++a)
        for (size_t b = 0; b < lines.size() && ! drop[a]; ++b)
        {
            const auto& hi = lines[a];
            const auto& lo = lines[b];
            if (a == b || lo.pitch.size() <= hi.pitch.size())
                continue;
            const int from = std::max (hi.first, lo.first), to = std::min (endOf (hi), endOf (lo));
            if (5 * (to - from) < 4 * static_cast<int> (hi.pitch.size()))
                continue;
            const double above = medianOver (hi, from, to) - medianOver (lo, from, to);
            for (size_t h = 1; h < c.offsets.size() && ! drop[a]; ++h)
                drop[a] = std::abs (above - c.offsets[h] / q.binsPerSemitone) < 0.5 ? 1 : 0;
        }
    std::vector<Track> kept;
    for (size_t k = 0; k < lines.size(); ++k)
        if (! drop[k])
            kept.push_back (std::move (lines[k]));
    lines = std::move (kept);
}

// A tone that takes over from another sounds before it outsounds it: how many frames before
// `first` its partial already stands at half the frame's top, in voiced frames, when it rose
// there within half a transition.
int soundsEarlier (const ClassicExtractRequest& q, const ClassicExtractParams& p, const Context& c, const std::vector<double>& flat,
                   const std::vector<float>& weights, int first, const std::vector<double>& pitch)
{
    const auto head = static_cast<std::ptrdiff_t> (std::min<size_t> (pitch.size(), 5));
    const double bin = (upperMedian (std::vector<double> (pitch.begin(), pitch.begin() + head)) - q.lowestPitch) * q.binsPerSemitone;
    const int reach = std::max (1, static_cast<int> (std::lround (p.maxTransitionMs / 2000.0 / c.hop)));
    for (int n = 0; n <= reach; ++n)
    {
        const int t = first - 1 - n;
        if (t < 0)
            return n;
        const bool voiced = flat[static_cast<size_t> (t)] <= p.maxFlatness
                            && (weights.empty() || weights[static_cast<size_t> (t)] > 0.02f);
        if (! voiced || levelNear (q, t, bin) < 0.5f)
            return n;
    }
    return 0;  // sounding all along beside the line before it, not starting
}

// [begin, end) runs of a track between its leaps across a gap: where the line comes back from
// a gap at least `splitCents` away it is a new note, and the filler frames bridging the gap
// belong to neither (they would draw the leap into the curve and hide the split from the
// stability test). Runs shorter than a note (with the attack a run starts in) are dropped when
// there are several; `first` is the track's first frame.
std::vector<std::pair<int, int>> runsAcrossGaps (const std::vector<double>& pitch, const std::vector<float>& strength,
                                                 const ClassicExtractParams& p, const Context& c, int first)
{
    const int N = static_cast<int> (pitch.size());
    std::vector<std::pair<int, int>> runs;
    int from = 0;
    for (int k = 1; k < N; ++k)
    {
        if (strength[static_cast<size_t> (k)] > 0.0f)
            continue;
        int end = k;
        while (end < N && strength[static_cast<size_t> (end)] <= 0.0f)
            ++end;
        // the levels on both sides: the medians of up to a note's length of frames
        const auto side = [&] (int a, int b) {
            return upperMedian (std::vector<double> (pitch.begin() + std::max (a, 0), pitch.begin() + std::min (b, N)));
        };
        if (end < N && std::abs (side (end, end + c.minNoteFrames) - side (k - c.minNoteFrames, k)) >= p.splitCents / 100.0)
        {
            runs.emplace_back (from, k);
            from = end;
        }
        k = end;
    }
    runs.emplace_back (from, N);
    if (runs.size() > 1)
        runs.erase (std::remove_if (runs.begin(), runs.end(),
                                    [&] (const std::pair<int, int>& r) {
                                        return r.second - r.first + attackLead (c, first + r.first) < c.minNoteFrames;
                                    }),
                    runs.end());
    return runs;
}

// [begin, end) pieces of a run of a track split where the input's levels show its key struck
// again (`RestrikeLevels`) while the line reads on through it: a piano's key played again
// while its tone rings, a flute re-tongued. The pitch on both sides of the split stays on one
// key (a change of key is the segmentation's), each piece is at least a note long, and the new
// piece begins at the frame nearest where the new note starts (its seconds and key added to `starts`).
// A piece is split too where its held tone was bowed again (`rebowedStarts`, or with a slow
// stroke, `swelledRebowStarts`; no strong onset within 200 ms before it or 50 ms after it; `drift`
// read over the input's blocks, null without the input), those starts added to `strokes` as well.
std::vector<std::pair<int, int>> restruckPieces (const InputLevels& in, const std::vector<double>& pitch, const ClassicExtractRequest& q,
                                                 const Context& c, int first, int from, int to,
                                                 std::vector<std::pair<double, int>>& starts, std::vector<std::pair<double, int>>& strokes,
                                                 PartialDrift* drift)
{
    constexpr double kOnsetStrength = 1.5;
    std::vector<std::pair<int, int>> out;
    const double span = (q.endBeat - q.startBeat) / q.frames;
    if (in.db.empty() || ! (span > 0.0) || ! (q.tempo > 0.0))
    {
        out.emplace_back (from, to);
        return out;
    }
    const auto secondsOf = [&] (int frame) { return (q.startBeat + (frame + 0.5) * span - q.inputStartBeat) * 60.0 / q.tempo; };
    const auto frameOf = [&] (double seconds) {
        return static_cast<int> (std::lround ((q.inputStartBeat + seconds * q.tempo / 60.0 - q.startBeat) / span - 0.5));
    };
    const auto blockOf = [&] (double seconds) { return static_cast<int> (std::floor (seconds / in.seconds)); };
    const int N = static_cast<int> (pitch.size());
    // (each side's key read over 120 ms of the piece, or a note: a few columns of a bowed tone's
    // vibrato or of a blown attack's scoop read a fraction of a semitone off)
    const int side = std::max ({ c.minNoteFrames, 2, framesOf (120.0, c.hop) });
    const auto keyOver = [&] (int a, int b) {
        return upperMedian (std::vector<double> (pitch.begin() + std::clamp (a, 0, N), pitch.begin() + std::clamp (b, 0, N)));
    };
    int begin = from;
    for (const auto& o : in.onsets)
    {
        const int firstBlock = std::max (blockOf (secondsOf (first + begin)), 0);
        if (o.rise <= firstBlock)
            continue;
        const RestrikeLevels levels { in.db, in.seconds, firstBlock, o.rise, o.at, &in.bright };
        const int at = frameOf (o.at * in.seconds) - first;
        // (a line that reads on for less than 100 ms, or four columns (a window at the longest
        // hop), after the attack is the note before, read late into the attack of the next one
        // on another key)
        if (at - begin < c.minNoteFrames || to - at < std::max ({ c.minNoteFrames, framesOf (100.0, c.hop), 4 }))
        {
            if (at >= to)
                break;
            continue;
        }
        const double before = keyOver (std::max (at - side, begin), at), after = keyOver (at, std::min (at + side, to));
        if (std::abs (before - after) > 0.5 && std::lround (before) != std::lround (after))
            continue;
        int startBlock = o.begins;
        const auto struck = classicStruckAgain (levels, o.strength > kOnsetStrength, o.begins, &startBlock, in.dipsBetweenNotes (o.at),
                                                in.dipsInsideAttacks (o.at));
        // a wide dip between two tones a fraction of a semitone apart is their beat as they crossfade
        // (a beat that dips as deep again and again is no steady tone's `heldDipTrough`)
        if (struck == RestrikeLevels::Struck::no
            || (struck == RestrikeLevels::Struck::byDip && levels.dipStart() < 0 && levels.heldDipTrough() < 0
                && std::abs (before - after) > 0.3))
            continue;
        const int k = std::clamp (frameOf (startBlock * in.seconds) - first, begin + c.minNoteFrames, to - c.minNoteFrames);
        out.emplace_back (begin, k);
        begin = k;
        starts.emplace_back (startBlock * in.seconds, static_cast<int> (std::lround (after)));
    }
    out.emplace_back (begin, to);
    // a held tone let go and bowed again while it rings, read from its partials
    if (drift == nullptr)
        return out;
    std::vector<std::pair<int, int>> split;
    for (const auto& [a, b] : out)
    {
        int pieceBegin = a;
        const double key = keyOver (a, b);
        const double hz = 440.0 * std::pow (2.0, (key - 69.0) / 12.0);
        const int blockA = blockOf (secondsOf (first + a)), blockB = blockOf (secondsOf (first + b - 1));
        auto strokeStarts = key > 0.0 ? rebowedStarts (in.db, in.seconds, *drift, hz, blockA, blockB) : std::vector<int> {};
        if (key > 0.0)
            // (the last piece's tone read on: the line may break off in a stroke's trough)
            for (const int s : swelledRebowStarts (in.db, in.seconds, q.input, q.inputCount, q.inputRate, hz, blockA, blockB, b == to))
                if (std::none_of (strokeStarts.begin(), strokeStarts.end(), [&] (int r) { return std::abs (r - s) * in.seconds < 0.15; }))
                    strokeStarts.push_back (s);
        std::sort (strokeStarts.begin(), strokeStarts.end());
        for (const int s : strokeStarts)
        {
            const int k = frameOf (s * in.seconds) - first;
            // (an attack 200 ms before it or just after is the stroke, split where it strikes)
            const bool struck = std::any_of (in.onsets.begin(), in.onsets.end(), [&] (const auto& o) {
                return o.strength > kOnsetStrength && std::abs ((o.at - s) * in.seconds + 0.075) <= 0.125;
            });
            // (a stroke the line broke off in: the next line on its key begins the new note)
            const bool brokeOff = b == to && secondsOf (first + b) - s * in.seconds < 0.15;
            if (brokeOff && ! struck && k - pieceBegin >= c.minNoteFrames)
                starts.emplace_back (s * in.seconds, static_cast<int> (std::lround (key)));
            if (struck || brokeOff || k - pieceBegin < c.minNoteFrames || b - k < c.minNoteFrames)
                continue;
            const double before = keyOver (std::max (k - side, pieceBegin), k), after = keyOver (k, std::min (k + side, b));
            if (std::lround (before) != std::lround (after))
                continue;
            split.emplace_back (pieceBegin, k);
            pieceBegin = k;
            starts.emplace_back (s * in.seconds, static_cast<int> (std::lround (after)));
            strokes.push_back (starts.back());
        }
        split.emplace_back (pieceBegin, b);
    }
    return split;
}

// Pieces split where a key is played again after a gap (`replayedPieces`) begin at the frame
// levels' onset, which a long window puts late: each begins instead where the input's strong
// onset nearest before it (within 150 ms) begins, the piece before still a note long.
void startAtTheirAttacks (std::vector<std::pair<int, int>>& pieces, const InputLevels& in, const ClassicExtractRequest& q,
                          const Context& c, int first)
{
    constexpr double kOnsetStrength = 1.5;
    const double span = (q.endBeat - q.startBeat) / q.frames;
    if (in.db.empty() || ! (span > 0.0) || ! (q.tempo > 0.0))
        return;
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        const int k = pieces[i].first;
        const double t = (q.startBeat + (first + k + 0.5) * span - q.inputStartBeat) * 60.0 / q.tempo;
        double rise = -1.0;
        for (const auto& o : in.onsets)
        {
            const double r = o.begins * in.seconds;
            if (r > t)
                break;
            if (r >= t - 0.15 && o.strength > kOnsetStrength)
                rise = r;
        }
        if (rise < 0.0)
            continue;
        const int at = static_cast<int> (std::lround ((q.inputStartBeat + rise * q.tempo / 60.0 - q.startBeat) / span - 0.5)) - first;
        const int moved = std::max (at, pieces[i - 1].first + c.minNoteFrames);
        if (moved < k)
            pieces[i - 1].second = pieces[i].first = moved;
    }
}

// Whether the note's key outsounds the key of the note before (when that is another key) in a
// short window of the input from `seconds` on: a bowed tone swells inside its note before the
// next key is played, a flute's new key sounds from its weak onset on.
bool keyLeadsAt (const ClassicExtractRequest& q, const SketchNote& n, const SketchNote* before, double seconds)
{
    if (before == nullptr || before->pitch == n.pitch || q.input == nullptr || ! (q.inputRate > 0.0))
        return true;
    const int window = powerOfTwoBlock (0.064, q.inputRate);
    const auto centre = static_cast<std::int64_t> (std::llround (seconds * q.inputRate)) + window / 2;
    const auto [mine, theirs] = keyLevelsDb (q.input, q.inputCount, q.inputRate, centre, window, n.pitch, before->pitch);
    return mine >= theirs;
}

// A note whose start lies 10 to 150 ms (and a frame or more) after a strong onset of the input
// begins where that onset begins, when the note before has ended by then or can end there (on
// its key only when it reads on 50 ms or less past the onset): a long window reads the new
// tone's line only once the tone fills much of it.
// Its curve is held at its first value over the frames it gains. `notes` are in start order.
void startNotesAtAttacks (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    constexpr double kOnsetStrength = 1.0;
    const double span = (q.endBeat - q.startBeat) / q.frames;
    if (in.db.empty() || ! (span > 0.0) || ! (q.tempo > 0.0))
        return;
    const double beatsPerSecond = q.tempo / 60.0;
    size_t next = 0;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const double t = (n.start - q.inputStartBeat) / beatsPerSecond;
        while (next < in.onsets.size() && in.onsets[next].begins * in.seconds < t - 0.15)
            ++next;
        double rise = -1.0;
        const double column = span / beatsPerSecond;
        for (size_t o = next; o < in.onsets.size() && in.onsets[o].begins * in.seconds < t - std::max (0.01, column); ++o)
            if (in.onsets[o].strength > kOnsetStrength)
                rise = in.onsets[o].begins * in.seconds;
        // a weaker onset too when it is the last before the note and the note starts one to
        // three columns (and 25 ms or more) after it: the columns of a long window place a start
        // that late, a flute's new key most of all (farther back, a weak onset is a swell inside
        // the note before), where the note's key already leads the key before
        double last = -1.0;
        for (size_t o = next; o < in.onsets.size() && in.onsets[o].begins * in.seconds < t; ++o)
            last = in.onsets[o].begins * in.seconds;
        // (not one on the key of the note before after which the level sank before the note, or
        // into its slow stroke's trough: that note's own swell before it let go)
        const bool ownSwell = i > 0 && notes[i - 1].pitch == n.pitch && last >= 0.0 && sinksAfter (in.db, in.seconds, last, t + 0.15, 6.0);
        if (last > rise && last <= t - std::max (0.025, 1.0 * column) && last >= t - 3.0 * column && ! ownSwell
            && keyLeadsAt (q, n, i > 0 ? &notes[i - 1] : nullptr, last))
            rise = last;
        if (rise < 0.0)
            continue;
        const double start = q.inputStartBeat + rise * beatsPerSecond;
        if (i > 0 && notes[i - 1].start + notes[i - 1].length > start + 1e-9)
        {
            // the note before on another key reads on over the strike only in the window's
            // smear: it ends there when it keeps a note's length and most of its own; a piece
            // of 120 ms or less of it that begins after the strike is that smear alone and goes
            auto& before = notes[i - 1];
            const double kept = start - before.start;
            // (on its key only by a large FFT's column: a key held on over the onset was not struck there)
            if (before.pitch == n.pitch && before.start + before.length > start + 0.05 * beatsPerSecond)
                continue;
            if (kept <= 0.0 && before.length <= 0.12 * beatsPerSecond)
                before.length = 0.0;
            else if (kept < 0.06 * beatsPerSecond || kept < 0.5 * before.length)
                continue;
            else
                endNoteAt (before, kept);
        }
        startNoteAt (n, start);
    }
    notes.erase (std::remove_if (notes.begin(), notes.end(), [] (const SketchNote& n) { return ! (n.length > 0.0); }), notes.end());
}

// Two notes on one key, the second beginning before the first's end or within 150 ms of it, where
// the input's levels show no strike from 100 ms before that end to 150 ms after the second's start
// (a strong onset, `RestrikeLevels` read from the first note's start, or a split of `restruckPieces`
// on the second's key there: seconds and key): the tracker broke the line inside one sounding
// note and began it again. They become one note, the curves placed along it. `notes` are in
// start order.
void joinUnstruck (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q,
                   const std::vector<std::pair<double, int>>& restruck)
{
    constexpr double kOnsetStrength = 1.5;
    if (in.db.empty() || ! (q.tempo > 0.0) || notes.size() < 2)
        return;
    const double beatsPerSecond = q.tempo / 60.0;
    const auto secondsAt = [&] (double beat) { return (beat - q.inputStartBeat) / beatsPerSecond; };
    const auto struckNear = [&] (const SketchNote& a, const SketchNote& b) {
        const int firstBlock = std::max (static_cast<int> (std::floor (secondsAt (a.start) / in.seconds)), 0);
        // (the first note's own attack, up to 60 ms into it, is none)
        const double from = std::max (secondsAt (a.start + a.length) - 0.1, secondsAt (a.start) + 0.06);
        const double to = secondsAt (b.start) + 0.15;
        for (const auto& [at, key] : restruck)
            if (key == b.pitch && at >= from && at <= to)
                return true;
        for (const auto& o : in.onsets)
        {
            const double t = o.at * in.seconds;
            if (t < from || t > to || o.rise <= firstBlock)
                continue;
            if (o.strength > kOnsetStrength
                || classicStruckAgain ({ in.db, in.seconds, firstBlock, o.rise, o.at, &in.bright }, false, o.begins, nullptr,
                                       in.dipsBetweenNotes (o.at), in.dipsInsideAttacks (o.at))
                       != RestrikeLevels::Struck::no)
                return true;
        }
        return false;
    };
    std::vector<SketchNote> out;
    for (auto& n : notes)
    {
        // A note of 80 ms or less on another key between two on n's key, reaching from the
        // first's end to the second's start, is a frame or two of the held tone read off its
        // key: it goes when the two join.
        const bool blip = out.size() >= 2 && out.back().pitch != n.pitch && out[out.size() - 2].pitch == n.pitch
                          && out.back().length / beatsPerSecond <= 0.08
                          && secondsAt (out.back().start) - secondsAt (out[out.size() - 2].start + out[out.size() - 2].length) <= 0.03
                          && secondsAt (n.start) <= secondsAt (out.back().start + out.back().length) + 0.03;
        if (! out.empty())
        {
            auto& a = out[out.size() - (blip ? 2 : 1)];
            const double gap = secondsAt (n.start) - secondsAt (a.start + a.length);
            if (a.pitch == n.pitch && n.start > a.start && gap <= 0.15 && ! struckNear (a, n))
            {
                if (blip)
                    out.pop_back();
                // (one inside the other: two lines read one sound)
                if (n.start + n.length <= a.start + a.length)
                    continue;
                joinNoteInto (a, n);
                continue;
            }
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

// The note's curve starts where the pitch has settled after the attack.
void settleAttack (std::vector<double>& r, int pitch, int attackFrames)
{
    const int N = static_cast<int> (r.size());
    const int reach = std::min (attackFrames, N / 4);
    const auto off = [&] (int j) { return std::abs (r[static_cast<size_t> (j)] - pitch) > 0.5; };
    int last = -1;
    for (int j = 0; j < reach; ++j)
        if (off (j))
            last = j;
    if (last < 0 || last + 1 >= N)
        return;
    // only when the note has settled by the end of the attack: a longer scoop is the player's
    for (int j = last + 1; j < std::min (N, reach + 1); ++j)
        if (off (j))
            return;
    std::fill (r.begin(), r.begin() + last + 1, r[static_cast<size_t> (last + 1)]);
}

// A note whose curve opens a fourth or more off its key and then settles on it opened on the
// attack's reading of another line (a window long at the low rows smears the strike down the
// grid): within its first quarter it starts on its key. No scoop a player makes is that wide.
void settleFarAttack (std::vector<double>& r, int pitch)
{
    const int N = static_cast<int> (r.size());
    int settled = 0;
    double widest = 0.0;
    while (settled < N / 4 && std::abs (r[static_cast<size_t> (settled)] - pitch) > 0.5)
        widest = std::max (widest, std::abs (r[static_cast<size_t> (settled++)] - pitch));
    if (settled > 0 && settled < N / 4 && widest >= 5.0)
        std::fill (r.begin(), r.begin() + settled, r[static_cast<size_t> (settled)]);
}

// The pitch a note is keyed on: its median, or where it starts when it glides (each fifth of
// the curve further the same way than the one before, a semitone and a half or more in all):
// a glide's middle is a key it only passes through.
double keyOf (const std::vector<double>& r)
{
    const auto N = static_cast<std::ptrdiff_t> (r.size());
    const auto medianOf = [&] (std::ptrdiff_t from, std::ptrdiff_t to) {
        return upperMedian (std::vector<double> (r.begin() + from, r.begin() + std::max (to, from + 1)));
    };
    if (N < 10)
        return medianOf (0, N);
    double fifths[5];
    for (std::ptrdiff_t k = 0; k < 5; ++k)
        fifths[k] = medianOf (N * k / 5, N * (k + 1) / 5);
    const double way = fifths[4] > fifths[0] ? 1.0 : -1.0;
    bool glides = std::abs (fifths[4] - fifths[0]) >= 1.5;
    for (int k = 0; k < 4 && glides; ++k)
        glides = (fifths[k + 1] - fifths[k]) * way >= 0.2;
    return glides ? medianOf (0, N / 10) : medianOf (0, N);
}

// Cubic bezier of four control values at u.
double bezier (double a, double b, double cc, double d, double u) noexcept
{
    const double v = 1.0 - u;
    return v * v * v * a + 3.0 * v * v * u * b + 3.0 * v * u * u * cc + u * u * u * d;
}

SketchNote noteOf (const ClassicExtractRequest& q, const ClassicExtractParams& p, const Context& c, int firstFrame,
                   std::vector<double> r, const std::vector<float>& strength)
{
    const int N = static_cast<int> (r.size());
    if (N > 4)
    {
        const auto m5 = ClassicExtractor::medianFilter (r, 5);
        for (int j = 0; j < N; ++j)
            if (std::abs (r[static_cast<size_t> (j)] - m5[static_cast<size_t> (j)]) > 0.7)
                r[static_cast<size_t> (j)] = m5[static_cast<size_t> (j)];
        r = ClassicExtractor::medianFilter (r, 3);
        const auto copy = r;
        for (int j = 1; j + 1 < N; ++j)
            r[static_cast<size_t> (j)] = 0.25 * copy[static_cast<size_t> (j - 1)] + 0.5 * copy[static_cast<size_t> (j)]
                                       + 0.25 * copy[static_cast<size_t> (j + 1)];
    }
    SketchNote note;
    note.pitch = std::clamp (static_cast<int> (std::lround (keyOf (r))), 0, 127);
    settleFarAttack (r, note.pitch);
    settleAttack (r, note.pitch, framesOf (kAttackMs, c.hop));
    const double span = (q.endBeat - q.startBeat) / q.frames;
    note.start = q.startBeat + (firstFrame + 0.5) * span;
    note.length = std::max (span, (N - 1) * span);
    double sum = 0.0;
    for (float s : strength)
        sum += s;
    note.confidence = strength.empty() ? 0.0 : sum / static_cast<double> (strength.size());

    std::vector<SketchPoint> raw (static_cast<size_t> (N));
    for (int i = 0; i < N; ++i)
    {
        raw[static_cast<size_t> (i)].x = N > 1 ? static_cast<double> (i) / (N - 1) : 0.0;
        raw[static_cast<size_t> (i)].y = r[static_cast<size_t> (i)] - note.pitch;
    }
    std::vector<char> keep (raw.size(), 0);
    keep.front() = keep.back() = 1;
    const double tolerance = p.curveToleranceCents / 100.0;
    std::vector<std::pair<size_t, size_t>> spans { { 0, raw.size() - 1 } };
    while (! spans.empty())
    {
        const auto [l, rr] = spans.back();
        spans.pop_back();
        if (rr <= l + 1)
            continue;
        double worst = -1.0;
        size_t at = l;
        for (size_t k = l + 1; k < rr; ++k)
        {
            double dist;
            const double dx = raw[rr].x - raw[l].x;
            if (std::abs (dx) <= 1e-12)
                dist = std::abs (raw[k].y - raw[l].y);
            else
                dist = std::abs (raw[k].y - (raw[l].y + (raw[rr].y - raw[l].y) * (raw[k].x - raw[l].x) / dx));
            if (dist > worst)
            {
                worst = dist;
                at = k;
            }
        }
        if (worst > tolerance)
        {
            keep[at] = 1;
            spans.push_back ({ at, rr });
            spans.push_back ({ l, at });
        }
    }
    std::vector<size_t> rawIndex;
    for (size_t k = 0; k < raw.size(); ++k)
        if (keep[k])
        {
            note.points.push_back (raw[k]);
            rawIndex.push_back (k);
        }

    auto& pts = note.points;
    const auto n = static_cast<int> (pts.size());
    if (n > 2)
    {
        for (int k = 0; k < n; ++k)
        {
            const int a = std::max (k - 1, 0), b = std::min (k + 1, n - 1);
            const double dx = pts[static_cast<size_t> (b)].x - pts[static_cast<size_t> (a)].x;
            const double slope = dx > 1e-12 ? (pts[static_cast<size_t> (b)].y - pts[static_cast<size_t> (a)].y) / dx : 0.0;
            const double dxPrev = k > 0 ? pts[static_cast<size_t> (k)].x - pts[static_cast<size_t> (k - 1)].x : 0.0;
            const double dxNext = k + 1 < n ? pts[static_cast<size_t> (k + 1)].x - pts[static_cast<size_t> (k)].x : 0.0;
            auto& pt = pts[static_cast<size_t> (k)];
            pt.hasHandles = true;
            pt.inDx = -dxPrev / 3.0;
            pt.inDy = -dxPrev / 3.0 * slope;
            pt.outDx = dxNext / 3.0;
            pt.outDy = dxNext / 3.0 * slope;
        }
        const double bezierTolerance = p.bezierToleranceCents / 100.0;
        for (int k = 0; k + 1 < n; ++k)
        {
            auto& a = pts[static_cast<size_t> (k)];
            auto& b = pts[static_cast<size_t> (k + 1)];
            const double width = b.x - a.x;
            bool misses = false;
            for (size_t j = rawIndex[static_cast<size_t> (k)]; j <= rawIndex[static_cast<size_t> (k + 1)] && ! misses; ++j)
            {
                const double u = width > 1e-12 ? (raw[j].x - a.x) / width : 0.0;
                misses = std::abs (bezier (a.y, a.y + a.outDy, b.y + b.inDy, b.y, u) - raw[j].y) > bezierTolerance;
            }
            if (misses)
            {
                a.outDx = a.outDy = 0.0;
                b.inDx = b.inDy = 0.0;
            }
        }
    }
    return note;
}

std::vector<ClassicExtractor::Candidate> candidateWith (const ClassicExtractRequest& q, const ClassicExtractParams& p,
                                                        const Context& c, int frame, float weight);

} // namespace

std::vector<double> ClassicExtractor::medianFilter (const std::vector<double>& values, int window)
{
    const int n = static_cast<int> (values.size()), half = window / 2;
    std::vector<double> out (values.size()), v;
    for (int i = 0; i < n; ++i)
    {
        v.assign (values.begin() + std::max (0, i - half), values.begin() + std::min (n, i + half + 1));
        out[static_cast<size_t> (i)] = upperMedian (v);
    }
    return out;
}

std::vector<int> ClassicExtractor::splitPoints (const std::vector<double>& m, const ClassicExtractParams& p, double hop)
{
    const int N = static_cast<int> (m.size());
    const int c = std::max (1, static_cast<int> (std::lround (p.maxTransitionMs / 1000.0 / hop)));
    const int d = std::max (1, static_cast<int> (std::lround (p.stableMs / 1000.0 / hop)));
    const double move = p.splitCents / 100.0, calm = 2.0 * 0.6 * p.splitCents / 100.0;
    std::vector<int> out;
    for (int i = 0; i <= N - 2;)
    {
        const auto at = [&] (int k) { return m[static_cast<size_t> (k)]; };
        int j = i;
        while (std::abs (at (j + 1) - at (i)) < move && j - i < c && j + 2 < N)
            ++j;
        bool split = std::abs (at (std::min (j + 1, N - 1)) - at (i)) >= move && j - i + 1 <= c;
        const int before = std::max (0, i - d);
        if (split && i - before >= 2)
            split = spanOf (m, before, i) < calm;
        const int afterEnd = std::min (N, j + d + 1);
        if (split && afterEnd - (j + 1) >= 2)
            split = spanOf (m, j + 1, afterEnd) < calm;
        // A step, not a glide or a vibrato: the pitch settles at least `splitCents` away (a
        // vibrato's sides lie closer than its swing) and spends at most half the transition
        // between the two sides' ranges (a glide or a scoop moves all the way).
        if (split)
        {
            const int afterFrom = std::min (j + 1, N - 1), afterTo = std::max (afterEnd, afterFrom + 1);
            const auto [beforeLo, beforeHi] = std::minmax_element (m.begin() + before, m.begin() + i + 1);
            const auto [afterLo, afterHi] = std::minmax_element (m.begin() + afterFrom, m.begin() + afterTo);
            const double from = upperMedian (std::vector<double> (m.begin() + before, m.begin() + i + 1));
            const double to = upperMedian (std::vector<double> (m.begin() + afterFrom, m.begin() + afterTo));
            // Between two level sides, near a side's level counts as on it (a tone that creeps
            // up to its pitch as it speaks); a side still moving is a glide's.
            const auto drift = [&] (int a, int b) {
                const int half = (a + b) / 2;
                return a + 1 < b ? std::abs (upperMedian (std::vector<double> (m.begin() + a, m.begin() + half))
                                             - upperMedian (std::vector<double> (m.begin() + half, m.begin() + b)))
                                 : 0.0;
            };
            const double near = drift (before, i) < 0.25 * move && drift (afterFrom, afterEnd) < 0.25 * move ? 0.25 * move : 0.0;
            int between = 0;
            for (int k = i + 1; k < afterFrom; ++k)
            {
                const double x = at (k);
                const bool onBefore = (x >= *beforeLo && x <= *beforeHi) || std::abs (x - from) < near;
                const bool onAfter = (x >= *afterLo && x <= *afterHi) || std::abs (x - to) < near;
                between += onBefore || onAfter ? 0 : 1;
            }
            split = std::abs (to - from) >= move && 2 * between <= afterFrom - i - 1;
        }
        if (split)
        {
            out.push_back (i + (j - i + 1) / 2);
            i = j + 1;
        }
        else
            ++i;
    }
    return out;
}

double ClassicExtractor::flatness (const ClassicExtractRequest& q, int frame)
{
    if (q.bins <= 0 || frame < 0 || frame >= q.frames)
        return 1.0;
    // The sum of logs as logs of products of 16 values (each at least 1e-9, so no underflow).
    const float* row = q.grid + static_cast<size_t> (frame) * static_cast<size_t> (q.bins);
    double logSum = 0.0, sum = 0.0;
    for (int b = 0; b < q.bins;)
    {
        double product = 1.0;
        for (const int end = std::min (b + 16, q.bins); b < end; ++b)
        {
            const double x = std::max (1e-9, static_cast<double> (row[b]));
            product *= x;
            sum += x;
        }
        logSum += std::log (product);
    }
    if (! (sum > 0.0))
        return 1.0;
    return std::exp (logSum / q.bins) / (sum / q.bins);
}

float ClassicExtractor::salience (const ClassicExtractRequest& q, const ClassicExtractParams& p, int frame, double bin)
{
    return salienceWith (q, makeContext (q, p), frame, bin);
}

std::vector<ClassicExtractor::Peak> ClassicExtractor::peaks (const ClassicExtractRequest& q, const ClassicExtractParams& p, int frame)
{
    std::vector<Peak> found;
    for (int i = 1; i <= q.bins - 2; ++i)
    {
        const float v = cell (q, frame, i);
        if (! (v >= p.peakFloor && v >= cell (q, frame, i - 1) && v > cell (q, frame, i + 1)))
            continue;
        const double L = std::log (std::max (1e-9, static_cast<double> (cell (q, frame, i - 1))));
        const double C = std::log (std::max (1e-9, static_cast<double> (v)));
        const double R = std::log (std::max (1e-9, static_cast<double> (cell (q, frame, i + 1))));
        const double den = L - 2.0 * C + R;
        const double delta = std::abs (den) <= 1e-12 ? 0.0 : std::clamp (0.5 * (L - R) / den, -0.5, 0.5);
        found.push_back ({ i + delta, v });
    }
    std::stable_sort (found.begin(), found.end(), [] (const Peak& a, const Peak& b) { return a.value > b.value; });
    const double apart = std::floor (q.binsPerSemitone);
    std::vector<Peak> kept;
    for (const auto& pk : found)
    {
        if (kept.size() >= 24)
            break;
        bool near = false;
        for (const auto& k : kept)
            near = near || std::abs (k.position - pk.position) < apart;
        if (! near)
            kept.push_back (pk);
    }
    std::sort (kept.begin(), kept.end(), [] (const Peak& a, const Peak& b) { return a.position < b.position; });
    return kept;
}

bool ClassicExtractor::looksLikeOvertone (const ClassicExtractRequest& q, const ClassicExtractParams& p, int frame,
                                          double position, float s)
{
    return overtoneWith (q, p, makeContext (q, p), frame, position, s);
}

std::vector<ClassicExtractor::Candidate> ClassicExtractor::candidateOf (const ClassicExtractRequest& q,
                                                                        const ClassicExtractParams& p, int frame, float weight)
{
    return candidateWith (q, p, makeContext (q, p), frame, weight);
}

namespace
{

std::vector<ClassicExtractor::Candidate> candidateWith (const ClassicExtractRequest& q, const ClassicExtractParams& p,
                                                        const Context& c, int frame, float weight)
{
    using Peak = ClassicExtractor::Peak;
    const Peak* bestOvertone = nullptr;
    const Peak* bestPlain = nullptr;
    float overtoneS = 0.0f, plainS = 0.0f;
    const auto found = ClassicExtractor::peaks (q, p, frame);
    for (const auto& pk : found)
    {
        const float s = salienceWith (q, c, frame, pk.position) * weight;
        if (! (s >= p.minSalience))
            continue;
        if (overtoneWith (q, p, c, frame, pk.position, s))
        {
            if (bestOvertone == nullptr || s > overtoneS)
            {
                bestOvertone = &pk;
                overtoneS = s;
            }
        }
        else if (bestPlain == nullptr || s > plainS)
        {
            bestPlain = &pk;
            plainS = s;
        }
    }
    const Peak* chosen = nullptr;
    float s = 0.0f;
    if (bestOvertone != nullptr && bestPlain != nullptr)
    {
        const bool plain = plainS >= 0.4f * overtoneS;
        chosen = plain ? bestPlain : bestOvertone;
        s = plain ? plainS : overtoneS;
    }
    else if (bestOvertone != nullptr)
    {
        chosen = bestOvertone;
        s = overtoneS;
    }
    else if (bestPlain != nullptr)
    {
        chosen = bestPlain;
        s = plainS;
    }
    if (chosen == nullptr)
        return {};
    // The overtone test looks an octave down; a tone with a weak fundamental and strong odd
    // harmonics (a reed in its low register) peaks on its third harmonic, so look a twelfth
    // down as well: a fundamental there with its octave sounding is the tone. Both sound as
    // amplitudes: a long window's low rows hold a strike's leakage well over the floor.
    const double twelfth = chosen->position - 19.02 * q.binsPerSemitone;
    if (twelfth >= 0.0 && valueAt (q, frame, twelfth) > p.peakFloor * 0.5f && amplitudeAt (q, frame, twelfth) > p.peakFloor * 0.5f
        && valueAt (q, frame, twelfth + 12.0 * q.binsPerSemitone) > p.peakFloor * 0.5f
        && amplitudeAt (q, frame, twelfth + 12.0 * q.binsPerSemitone) > p.peakFloor * 0.5f)
    {
        const float below = salienceWith (q, c, frame, twelfth) * weight;
        if (below > s * p.subOctaveRatio && below >= p.minSalience)
            return { { twelfth / q.binsPerSemitone + q.lowestPitch, below } };
    }
    return { { chosen->position / q.binsPerSemitone + q.lowestPitch, s } };
}

} // namespace

namespace
{

std::vector<SketchNote> extractFrom (const ClassicExtractRequest& q, const ClassicExtractParams& p, const std::atomic<bool>* cancel)
{
    using Candidate = ClassicExtractor::Candidate;
    const auto flatness = [] (const ClassicExtractRequest& r, int t) { return ClassicExtractor::flatness (r, t); };
    auto c = makeContext (q, p);
    std::vector<double> flat (static_cast<size_t> (q.frames));
    for (int t = 0; t < q.frames; ++t)
        flat[static_cast<size_t> (t)] = flatness (q, t);

    // A frame level is a level in dB mapped to (dB + 90) / 90: the weights compare amplitudes
    // (P x 0.125 is 18 dB under the loud frames, 0.003 x P 50 dB under), and their onsets tell a
    // key played again after a gap.
    std::vector<double> amplitude, novelty;
    if (q.frameLevels != nullptr)
    {
        amplitude.resize (static_cast<size_t> (q.frames));
        for (int t = 0; t < q.frames; ++t)
            amplitude[static_cast<size_t> (t)] = q.frameLevels[t] > 0.0f ? std::pow (10.0, 4.5 * (q.frameLevels[t] - 1.0)) : 0.0;
        novelty = energyNovelty (amplitude, q.frames);
    }
    std::vector<float> weights;
    if (q.frameLevels != nullptr)
    {
        std::vector<double> sorted (amplitude);
        std::sort (sorted.begin(), sorted.end());
        const double P = sorted[static_cast<size_t> ((q.frames - 1) * 95 / 100)];
        const double r = std::max (1e-12, P * 0.125);
        weights.resize (static_cast<size_t> (q.frames));
        std::vector<char> strong (static_cast<size_t> (q.frames)), voiced (static_cast<size_t> (q.frames));
        for (int t = 0; t < q.frames; ++t)
        {
            const double a = amplitude[static_cast<size_t> (t)];
            const double w = std::min (1.0, a / r);
            weights[static_cast<size_t> (t)] = static_cast<float> (w * w);
            strong[static_cast<size_t> (t)] = flat[static_cast<size_t> (t)] < p.maxFlatness * 0.5 && a > 0.003 * P;
        }
        voiced = strong;
        for (int t = 1; t + 1 < q.frames; ++t)
            voiced[static_cast<size_t> (t)] = strong[static_cast<size_t> (t - 1)] + strong[static_cast<size_t> (t)]
                                                + strong[static_cast<size_t> (t + 1)] >= 2;
        const int run = std::max (3, c.minNoteFrames / 2);
        for (int t = 0; t < q.frames;)
        {
            if (! voiced[static_cast<size_t> (t)])
            {
                ++t;
                continue;
            }
            int end = t;
            while (end < q.frames && voiced[static_cast<size_t> (end)])
                ++end;
            if (end - t >= run)
                for (int k = t; k < end; ++k)
                    weights[static_cast<size_t> (k)] = std::max (weights[static_cast<size_t> (k)], 0.5f);
            t = end;
        }
    }

    const auto sounding = [&] (int t) {
        return (weights.empty() || weights[static_cast<size_t> (t)] > 0.02f) && flat[static_cast<size_t> (t)] <= p.maxFlatness;
    };
    c.soundFrom.resize (static_cast<size_t> (q.frames));
    for (int t = 0; t < q.frames; ++t)
        c.soundFrom[static_cast<size_t> (t)] = ! sounding (t) ? t + 1 : t > 0 ? c.soundFrom[static_cast<size_t> (t - 1)] : 0;

    std::vector<Track> tracks, finished;
    for (int t = 0; t < q.frames; ++t)
    {
        if (cancelIsSet (cancel))
            return {};
        std::vector<Candidate> cands;
        const float w = weights.empty() ? 1.0f : weights[static_cast<size_t> (t)];
        if (sounding (t))
            cands = candidateWith (q, p, c, t, w);
        if (! cands.empty() && ! tracks.empty())
            foldOntoLine (q, p, c, t, w, tracks, cands.front());
        updateTracks (tracks, finished, cands, t, p, c);
    }
    for (auto& tr : tracks)
        if (finishable (tr, c))
            finished.push_back (std::move (tr));
    dropOvertoneLines (finished, q, c);

    const auto meanAlong = [&] (const Track& tr, double offset) {
        double sum = 0.0;
        int n = 0;
        for (size_t j = 0; j < tr.pitch.size(); ++j)
        {
            const double bin = (tr.pitch[j] + offset - q.lowestPitch) * q.binsPerSemitone;
            if (bin < 0.0 || bin >= q.bins)
                continue;
            sum += valueAt (q, tr.first + static_cast<int> (j), bin);
            ++n;
        }
        return n > 0 ? sum / n : 0.0;
    };

    // How a partial `offset` semitones from a track sounds along it: its mean amplitude, each
    // frame's read where it peaks within a half semitone.
    const auto soundsAlong = [&] (const Track& tr, double offset) {
        double sum = 0.0;
        for (size_t j = 0; j < tr.pitch.size(); ++j)
        {
            const int frame = tr.first + static_cast<int> (j);
            const double bin = (tr.pitch[j] + offset - q.lowestPitch) * q.binsPerSemitone;
            float near = 0.0f;
            for (int k = -2; k <= 2; ++k)
                near = std::max (near, amplitudeAt (q, frame, bin + k));
            sum += near;
        }
        return tr.pitch.empty() ? 0.0 : sum / static_cast<double> (tr.pitch.size());
    };

    const auto input = InputLevels::of (q);
    std::unique_ptr<PartialDrift> drift;
    if (q.input != nullptr && ! input.db.empty())
        drift = std::make_unique<PartialDrift> (q.input, q.inputCount, q.inputRate, static_cast<int> (std::lround (input.seconds * q.inputRate)));
    std::vector<SketchNote> notes;
    std::vector<std::pair<double, int>> restruckStarts, rebows;
    for (auto& tr : finished)
    {
        if (cancelIsSet (cancel))
            return {};
        const size_t lineNotes = notes.size();
        const double base = meanAlong (tr, 0.0);
        double chosen = 0.0, best = base;
        for (double o : { -12.0, 12.0 })
        {
            const double m = meanAlong (tr, o);
            if (m > best)
            {
                best = m;
                chosen = o;
            }
        }
        // A tone whose octave outsounds its fundamental (a violin's low notes) keeps its key, or
        // takes it when the line follows that octave: its third and fifth partials sound along
        // it, where a tone an octave up has none (another string ringing on may hold one).
        // (the line on such an octave: the octave below sounds, and its third partial, a fifth
        // over the line, outsounds the line's own third, over 120 ms or more)
        const double least = p.peakFloor;
        if (chosen > 0.0 && soundsAlong (tr, 19.02) > least && soundsAlong (tr, 27.86) > 2.0 * least)
            chosen = 0.0;
        const bool onItsOctave = chosen == 0.0 && static_cast<double> (tr.pitch.size()) * c.hop >= 0.12
                                 && soundsAlong (tr, -12.0) > 0.25 * least
                                 && soundsAlong (tr, 7.02) > std::max (least, 1.5 * soundsAlong (tr, 19.02));
        if (onItsOctave || (chosen != 0.0 && best > 1.6 * base && best > p.peakFloor))
            for (auto& x : tr.pitch)
                x += onItsOctave ? -12.0 : chosen;
        std::vector<std::pair<int, int>> runs;
        for (const auto& [a, b] : runsAcrossGaps (tr.pitch, tr.strength, p, c, tr.first))
        {
            std::vector<std::pair<int, int>> replayed;
            if (novelty.empty())
                replayed.emplace_back (a, b);
            else
            {
                replayed = replayedPieces (novelty, tr.strength, c.hop, c.minNoteFrames, tr.first, a, b);
                startAtTheirAttacks (replayed, input, q, c, tr.first);
            }
            for (const auto& [from, to] : replayed)
                for (const auto& piece : restruckPieces (input, tr.pitch, q, c, tr.first, from, to, restruckStarts, rebows, drift.get()))
                    runs.push_back (piece);
        }
        for (const auto& [runFrom, runTo] : runs)
        {
            const std::vector<double> pitch (tr.pitch.begin() + runFrom, tr.pitch.begin() + runTo);
            const std::vector<float> strength (tr.strength.begin() + runFrom, tr.strength.begin() + runTo);
            for (const auto& [from, to] : segmentsOf (pitch, p, c))
            {
                int strong = 0;
                for (int k = from; k < to; ++k)
                    strong += strength[static_cast<size_t> (k)] > 0.0f ? 1 : 0;
                if (2 * strong < to - from)
                    continue;
                std::vector<double> r (pitch.begin() + from, pitch.begin() + to);
                std::vector<float> e (strength.begin() + from, strength.begin() + to);
                const int first = tr.first + runFrom + from;
                int earlier = soundsEarlier (q, p, c, flat, weights, first, r);
                if (runFrom == runs.front().first && from == 0)
                    earlier += attackLead (c, first - earlier);
                r.insert (r.begin(), static_cast<size_t> (earlier), r.front());
                e.insert (e.begin(), static_cast<size_t> (earlier), e.front());
                auto note = noteOf (q, p, c, first - earlier, std::move (r), e);
                // a piece reaching back over the line's piece before it on its key is that
                // piece's note: the earlier reading goes
                if (notes.size() > lineNotes && notes.back().pitch == note.pitch && note.start <= notes.back().start + 1.0e-9)
                    notes.back() = std::move (note);
                else
                    notes.push_back (std::move (note));
            }
        }
    }

    std::stable_sort (notes.begin(), notes.end(), [] (const SketchNote& a, const SketchNote& b) { return a.start < b.start; });
    joinUnstruck (notes, input, q, restruckStarts);
    joinMultipleReadings (notes, q);
    rekeyOctaveReadings (notes, q);
    // (a tone read an octave under its key, where a stop an octave under it sounds as loud)
    if (q.input != nullptr && q.tempo > 0.0)
        for (auto& n : notes)
        {
            const double from = (n.start - q.inputStartBeat) * 60.0 / q.tempo, to = from + n.length * 60.0 / q.tempo;
            if (n.pitch + 12 <= 127 && soundsAnOctaveOver (q.input, q.inputCount, q.inputRate, from, to, n.pitch))
                n.pitch += 12;
        }
    dropAttackReadings (notes, q);
    startNotesAtAttacks (notes, input, q);
    startNotesAtLaterAttacks (notes, input, q);
    splitSemitoneSteps (notes, q);
    startNotesAtKeyChanges (notes, q);
    {
        std::vector<double> strikes;
        for (const auto& o : input.onsets)
            if (o.strength > 1.5)
                strikes.push_back (o.begins * input.seconds);
        startNotesAtTheirStrikes (notes, strikes, c.hop, q);
    }
    startRestrikesAtTheirSplits (notes, restruckStarts, c.hop, q);
    startRebowsAtTheirStrokes (notes, rebows, c.hop, q);
    startRestrikesAtTheirTroughs (notes, q, &input);
    startSwelledStrokesAtTheirFalls (notes, input, q);
    startNotesAtReleases (notes, input, q);
    joinRingingAttackReadings (notes, q);
    splitAtStrokeBursts (notes, input, q);
    splitAtRepeatedAttacks (notes, input, q);
    joinSwells (notes, input, q, drift.get());
    dropReleaseTails (notes, input, q);
    dropDecayReadings (notes, input, q);
    splitAtReleaseStrikes (notes, input, q);
    splitAtPhaseRestarts (notes, q);
    keepNotesToTheSound (notes, q);
    // (a start read in the tone before's beat, after the other starts, between the notes kept)
    startNotesAtOwnAttacks (notes, q);
    startNotesAtQuietAttacks (notes, q);
    // (over a recording's noise, a note begun where its key's partials rose out of it)
    startNotesOverTheNoise (notes, q);
    if (! notes.empty())
    {
        std::vector<double> conf;
        for (const auto& n : notes)
            conf.push_back (n.confidence);
        std::sort (conf.begin(), conf.end());
        const size_t n = conf.size();
        const double lo = conf[static_cast<size_t> (0.05 * static_cast<double> (n))];
        const double hi = conf[std::min (static_cast<size_t> (0.95 * static_cast<double> (n)), n - 1)];
        for (auto& note : notes)
        {
            const double v = std::clamp ((note.confidence - lo) / (std::max (lo + 1e-6, hi) - lo), 0.0, 1.0);
            note.velocity = static_cast<int> (std::lround ((p.velocityMax - p.velocityMin) * v + p.velocityMin));
        }
    }
    std::stable_sort (notes.begin(), notes.end(), [] (const SketchNote& a, const SketchNote& b) { return a.start < b.start; });
    return notes;
}

} // namespace

std::vector<SketchNote> ClassicExtractor::extractNotes (const ClassicExtractRequest& q, const ClassicExtractParams& p,
                                                        const std::atomic<bool>* cancel)
{
    if (q.grid == nullptr || q.frames <= 0 || q.bins <= 0 || cancelIsSet (cancel))
        return {};
    // (the passes read the same notes' frames between the partials again and again)
    const BetweenPartials::Scope shared (q.input, q.inputCount, q.inputRate);
    // (and the input's noise floor, and the rotations of the keys' partials read)
    const NoiseFloorScope floors (q.input, q.inputCount);
    const RotationsScope rotations;
    // a short window's frames of a low tone read through a window that holds its partials apart
    const auto lowTones = gridWithLowTones (q, p);
    auto read = q;
    if (lowTones.present())
    {
        read.grid = lowTones.grid.data();
        read.frameLevels = lowTones.frameLevels.empty() ? nullptr : lowTones.frameLevels.data();
    }
    // over a recording's steady noise, the grid with that noise taken off
    const auto overNoise = gridOverTheNoise (read);
    if (! overNoise.present())
        return extractFrom (read, p, cancel);
    auto clean = read;
    clean.grid = overNoise.grid.data();
    clean.frameLevels = overNoise.frameLevels.data();
    return extractFrom (clean, p, cancel);
}

std::vector<SketchNote> ClassicExtractor::extractAlongTrace (const ClassicExtractRequest& q, const ClassicExtractParams& p,
                                                             std::vector<TracePathPoint> path, double width)
{
    if (q.grid == nullptr || q.frames <= 0 || q.bins <= 0 || path.size() < 2 || ! (width > 0.0))
        return {};
    std::stable_sort (path.begin(), path.end(), [] (const TracePathPoint& a, const TracePathPoint& b) { return a.first < b.first; });
    if (! std::isfinite (path.front().first) || ! std::isfinite (path.back().first))
        return {};
    const int first = static_cast<int> (std::clamp (std::ceil (path.front().first), 0.0, static_cast<double> (q.frames - 1)));
    const int last = static_cast<int> (std::clamp (std::floor (path.back().first), 0.0, static_cast<double> (q.frames - 1)));
    if (last < first)
        return {};
    const auto c = makeContext (q, p);
    const auto pathAt = [&] (double x) {
        if (x <= path.front().first)
            return path.front().second;
        for (size_t k = 1; k < path.size(); ++k)
            if (x <= path[k].first)
            {
                const auto& a = path[k - 1];
                const auto& b = path[k];
                if (b.first - a.first < 1e-9)
                    return a.second;
                return a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first);
            }
        return path.back().second;
    };

    Track tr;
    tr.first = first;
    tr.confirmed = true;
    bool havePrevious = false;
    double previous = 0.0;
    const double continuity = p.continuityCents / 100.0;
    for (int t = first; t <= last; ++t)
    {
        const double e = pathAt (t);
        double bestScore = 0.0, pitch = 0.0;
        float strength = 0.0f;
        bool chosen = false;
        if (flatness (q, t) <= p.maxFlatness)
            for (const auto& pk : peaks (q, p, t))
            {
                const double D = pk.position / q.binsPerSemitone + q.lowestPitch;
                if (std::abs (D - e) > width)
                    continue;
                const float E = salienceWith (q, c, t, pk.position);
                if (! (E >= 0.3f * p.minSalience))
                    continue;
                double score = std::exp (-2.0 * std::pow ((D - e) / width, 2.0)) * E;
                if (havePrevious)
                    score *= std::exp (-0.5 * std::pow ((D - previous) / continuity, 2.0));
                if (! chosen || score > bestScore)
                {
                    chosen = true;
                    bestScore = score;
                    pitch = D;
                    strength = E;
                }
            }
        if (! chosen)
            pitch = havePrevious ? e - pathAt (std::max (t - 1, first)) + previous : e;
        tr.pitch.push_back (pitch);
        tr.strength.push_back (chosen ? strength : 0.0f);
        previous = pitch;
        havePrevious = true;
    }

    std::vector<SketchNote> notes;
    for (const auto& [from, to] : segmentsOf (tr.pitch, p, c))
    {
        auto note = noteOf (q, p, c, tr.first + from, std::vector<double> (tr.pitch.begin() + from, tr.pitch.begin() + to),
                            std::vector<float> (tr.strength.begin() + from, tr.strength.begin() + to));
        note.velocity = static_cast<int> (std::lround ((p.velocityMax - p.velocityMin) * std::clamp (2.0 * note.confidence, 0.0, 1.0)
                                                       + p.velocityMin));
        notes.push_back (std::move (note));
    }
    return notes;
}

} // namespace tq
