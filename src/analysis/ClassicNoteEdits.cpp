#include "analysis/ClassicNoteEdits.h"
#include "analysis/ClassicReleaseStrikes.h"
#include "analysis/BetweenPartials.h"

#include "analysis/ClassicGrid.h"
#include "analysis/ClassicRestrike.h"
#include "analysis/KeyChangeStarts.h"
#include "analysis/NoiseFloor.h"
#include "analysis/PartialBeats.h"
#include "analysis/PartialDrift.h"
#include "analysis/RestrikeLevels.h"
#include "analysis/SwellJoins.h"
#include "analysis/SwellStarts.h"

#include <algorithm>
#include <cmath>

namespace tq
{

bool onAPartialOf (int key, int base)
{
    for (int h = 2; h <= 8; ++h)
        if (key - base == static_cast<int> (std::lround (12.0 * std::log2 (h))))
            return true;
    return false;
}

// The note begun earlier at `start` (beats), its curve held at its first value over the gain.
void startNoteAt (SketchNote& n, double start)
{
    const double gained = n.start - start, length = n.length + gained;
    for (auto& pt : n.points)
    {
        pt.x = (pt.x * n.length + gained) / length;
        pt.inDx *= n.length / length;
        pt.outDx *= n.length / length;
    }
    if (! n.points.empty())
    {
        auto lead = n.points.front();
        lead.x = 0.0;
        lead.hasHandles = false;
        lead.inDx = lead.inDy = lead.outDx = lead.outDy = 0.0;
        n.points.insert (n.points.begin(), lead);
    }
    n.start = start;
    n.length = length;
}

// The note cut to `length` (shorter than its own), its curve kept where it lies.
void endNoteAt (SketchNote& n, double length)
{
    const double scale = n.length / length;
    std::vector<SketchPoint> kept;
    for (const auto& pt : n.points)
    {
        if (pt.x * scale > 1.0 + 1e-9)
        {
            if (! kept.empty() && kept.back().x < 1.0)
            {
                // the last point at the new end, on the line to the first point past it
                const auto& a = kept.back();
                const double u = (1.0 - a.x) / std::max (1e-12, pt.x * scale - a.x);
                SketchPoint end;
                end.x = 1.0;
                end.y = a.y + (pt.y - a.y) * u;
                kept.back().outDx = kept.back().outDy = 0.0;
                kept.push_back (end);
            }
            break;
        }
        auto moved = pt;
        moved.x = pt.x * scale;
        moved.inDx *= scale;
        moved.outDx *= scale;
        kept.push_back (moved);
    }
    n.points = std::move (kept);
    n.length = length;
}

void joinNoteInto (SketchNote& a, const SketchNote& n)
{
    const double length = n.start + n.length - a.start;
    const double ka = a.length / length, kb = n.length / length, offset = (n.start - a.start) / length;
    for (auto& pt : a.points)
    {
        pt.x *= ka;
        pt.inDx *= ka;
        pt.outDx *= ka;
    }
    for (auto pt : n.points)
    {
        pt.x = offset + pt.x * kb;
        pt.inDx *= kb;
        pt.outDx *= kb;
        if (a.points.empty() || pt.x > a.points.back().x)
            a.points.push_back (pt);
    }
    a.confidence = a.confidence * ka + n.confidence * (1.0 - ka);
    a.length = length;
}

void endNoteLater (SketchNote& n, double length)
{
    const double scale = n.length / length;
    for (auto& pt : n.points)
    {
        pt.x *= scale;
        pt.inDx *= scale;
        pt.outDx *= scale;
    }
    if (! n.points.empty())
    {
        auto tail = n.points.back();
        tail.x = 1.0;
        tail.hasHandles = false;
        tail.inDx = tail.inDy = tail.outDx = tail.outDy = 0.0;
        n.points.back().outDx = n.points.back().outDy = 0.0;
        n.points.push_back (tail);
    }
    n.length = length;
}

// A note of 140 ms or less that the next note follows at once on the key of one of its
// partials 2 to 8 is that note's attack read at a multiple of its period: the next note starts
// where it did. One that follows at once a note on such a key is that note read on as it gives
// way: the note before ends where it did. `notes` are in start order.
void joinMultipleReadings (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (! (q.tempo > 0.0) || notes.size() < 2)
        return;
    const double beatsPerSecond = q.tempo / 60.0;
    const double column = q.frames > 0 ? (q.endBeat - q.startBeat) / q.frames / beatsPerSecond : 0.0;
    const double reach = std::max (0.03, 1.1 * column);
    // (three columns of a large FFT, the strike read inside the reading's last one)
    const double shortest = 0.14, over = std::max (0.05, reach);
    // A note of 300 ms or less on the key of the note before, which ends 60 ms or less before it,
    // whose own key was let go where it starts (in a short window 60 ms after its start its key's
    // partials off the next key's lie 10 dB or more under where they lay 60 ms before, and 6 dB
    // or more under the next key's): the strike of a key on one of its partials read at that
    // partial's fundamental while the key before still fills a long window.
    const int window = powerOfTwoBlock (0.064, q.inputRate);
    const auto levelAt = [&] (double seconds, int pitch, int other) {
        const auto centre = static_cast<std::int64_t> (std::llround (seconds * q.inputRate));
        return keyLevelDb (q.input, q.inputCount, q.inputRate, centre, window, pitch, other);
    };
    const auto nextKeyStruck = [&] (const SketchNote& n, const SketchNote* before, const SketchNote& next) {
        if (q.input == nullptr || ! (q.inputRate > 0.0) || before == nullptr || before->pitch != n.pitch
            || n.length / beatsPerSecond > 0.3 || (n.start - before->start - before->length) / beatsPerSecond > 0.06
            || ! onAPartialOf (next.pitch, n.pitch))
            return false;
        const double t = (n.start - q.inputStartBeat) / beatsPerSecond;
        const double own = levelAt (t + 0.06, n.pitch, next.pitch);
        return own <= levelAt (t - 0.06, n.pitch, next.pitch) - 10.0 && levelAt (t + 0.06, next.pitch, n.pitch) >= own + 6.0;
    };
    // So is one a fifth under the next key (its third partial the next key's second) whose own
    // partials (those off the next key's) lie 12 dB or more under the next key's 60 ms into it:
    // a long window's reading of the next key's strike.
    const auto fifthUnder = [&] (const SketchNote& n, const SketchNote& next) {
        if (q.input == nullptr || ! (q.inputRate > 0.0) || next.pitch - n.pitch != 7)
            return false;
        const double t = (n.start - q.inputStartBeat) / beatsPerSecond + 0.06;
        return levelAt (t, n.pitch, next.pitch) <= levelAt (t, next.pitch, n.pitch) - 12.0;
    };
    std::vector<SketchNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        if (i + 1 < notes.size())
        {
            auto& next = notes[i + 1];
            const double gap = (next.start - (n.start + n.length)) / beatsPerSecond;
            // (the next note may begin anywhere inside a note its key's strike was read as)
            const bool struck = nextKeyStruck (n, i > 0 ? &notes[i - 1] : nullptr, next) && next.start >= n.start && gap <= reach;
            const bool reading = n.length / beatsPerSecond <= shortest && (onAPartialOf (next.pitch, n.pitch) || fifthUnder (n, next))
                                 && gap >= -over;
            if (struck || (reading && gap <= reach))
            {
                startNoteAt (next, n.start);
                continue;
            }
        }
        if (! out.empty())
        {
            // the note before read on at a multiple of its period as it gives way
            auto& before = out.back();
            const double end = before.start + before.length;
            const double gap = (n.start - end) / beatsPerSecond;
            if (n.length / beatsPerSecond <= shortest && onAPartialOf (before.pitch, n.pitch) && gap >= -over && gap <= reach)
            {
                if (n.start + n.length > end)
                    endNoteLater (before, n.start + n.length - before.start);
                continue;
            }
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

// A note of 120 ms or less, on any key, that a note at least twice as long and with well
// over half again its strength overlaps or follows at once (beginning from its start to 30 ms
// after its end) is a reading of that note's attack: a long window's smear before the strike,
// a frame that starts the line twice. It goes. `notes` are in start order.
void dropAttackReadings (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (! (q.tempo > 0.0) || notes.size() < 2)
        return;
    const double beatsPerSecond = q.tempo / 60.0;
    std::vector<char> gone (notes.size(), 0);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes[i];
        if (n.length / beatsPerSecond > 0.12)
            continue;
        const double end = n.start + n.length + 0.03 * beatsPerSecond;
        for (size_t j = 0; j < notes.size() && ! gone[i]; ++j)
        {
            const auto& m = notes[j];
            if (j == i || gone[j] || m.start < n.start - 1e-9 || m.start > end)
                continue;
            gone[i] = m.length >= 2.0 * n.length && n.confidence < 0.6 * m.confidence ? 1 : 0;
        }
    }
    std::vector<SketchNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
        if (! gone[i])
            out.push_back (std::move (notes[i]));
    notes = std::move (out);
}

// The note begun later at `start` (beats, inside it), its curve from there on.
void delayNoteStart (SketchNote& n, double start)
{
    const double cut = start - n.start, length = n.length - cut;
    if (! (cut > 0.0) || ! (length > 0.0))
        return;
    std::vector<SketchPoint> kept;
    for (const auto& pt : n.points)
    {
        auto moved = pt;
        moved.x = (pt.x * n.length - cut) / length;
        moved.inDx *= n.length / length;
        moved.outDx *= n.length / length;
        if (moved.x < 0.0)
        {
            // (the last point before the cut stands at the new start)
            moved.x = 0.0;
            moved.hasHandles = false;
            moved.inDx = moved.inDy = moved.outDx = moved.outDy = 0.0;
            if (! kept.empty())
                kept.back() = moved;
            else
                kept.push_back (moved);
            continue;
        }
        if (! kept.empty() && kept.back().x == 0.0 && moved.x == 0.0)
            kept.back() = moved;
        else
            kept.push_back (moved);
    }
    n.points = std::move (kept);
    n.start = start;
    n.length = length;
}

void startNotesAtLaterAttacks (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    constexpr double kOnsetStrength = 1.5;
    if (in.db.empty() || ! (q.tempo > 0.0))
        return;
    const double beatsPerSecond = q.tempo / 60.0;
    size_t next = 0;
    for (auto& n : notes)
    {
        const double t = (n.start - q.inputStartBeat) / beatsPerSecond, end = t + n.length / beatsPerSecond;
        while (next < in.onsets.size() && in.onsets[next].begins * in.seconds < t - 0.03)
            ++next;
        if (next >= in.onsets.size())
            break;
        const auto& o = in.onsets[next];
        const double at = o.begins * in.seconds;
        // (the note keeps a note's length)
        if (at >= t + 0.015 && at <= t + 0.1 && o.strength > kOnsetStrength && at <= end - 0.06)
            delayNoteStart (n, q.inputStartBeat + at * beatsPerSecond);
    }
}

namespace
{

// How far `key` stands over `other` along beats [from, to] of the grid (dB of their mean
// amplitudes over the columns whose middles lie there), or false when none does or one is silent.
bool keyOver (const ClassicExtractRequest& q, int key, double other, double from, double to, double& db)
{
    const double span = (q.endBeat - q.startBeat) / q.frames;
    const double x = (key - q.lowestPitch) * q.binsPerSemitone, y = (other - q.lowestPitch) * q.binsPerSemitone;
    double a = 0.0, b = 0.0;
    int n = 0;
    for (int f = std::max (static_cast<int> (std::ceil ((from - q.startBeat) / span - 0.5)), 0); f < q.frames; ++f)
    {
        if (q.startBeat + (f + 0.5) * span > to)
            break;
        a += classicgrid::amplitudeAt (q, f, x);
        b += classicgrid::amplitudeAt (q, f, y);
        ++n;
    }
    if (n == 0 || ! (a > 0.0) || ! (b > 0.0))
        return false;
    db = 20.0 * std::log10 (a / b);
    return true;
}

} // namespace

void rekeyOctaveReadings (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (q.grid == nullptr || q.frames <= 0 || ! (q.tempo > 0.0) || ! (q.endBeat > q.startBeat))
        return;
    const double span = (q.endBeat - q.startBeat) / q.frames, beatsPerSecond = q.tempo / 60.0;
    const auto overItsOctave = [&] (int key, double from, double to, double& db) { return keyOver (q, key, key + 12.0, from, to, db); };
    const double settle = 0.06 * beatsPerSecond;
    for (size_t k = 1; k < notes.size(); ++k)
    {
        auto& m = notes[k - 1];
        auto& n = notes[k];
        const double end = m.start + m.length;
        if (n.pitch == m.pitch + 12 && n.start - end <= 0.05 * beatsPerSecond)
        {
            // the note before up to where its key's octave takes over for good
            double early = 0.0, from = -1.0;
            if (! overItsOctave (m.pitch, m.start + settle, m.start + 0.5 * m.length, early))
                continue;
            for (int f = std::max (static_cast<int> (std::ceil ((m.start + settle - q.startBeat) / span - 0.5)), 0); f < q.frames; ++f)
            {
                const double centre = q.startBeat + (f + 0.5) * span;
                if (centre > end)
                    break;
                double db = 0.0;
                const bool over = overItsOctave (m.pitch, centre - 0.25 * span, centre + 0.25 * span, db) && db <= std::min (-6.0, early - 8.0);
                from = over ? (from < 0.0 ? centre : from) : -1.0;
            }
            if (from >= m.start + settle && from < n.start - 0.02 * beatsPerSecond)
            {
                endNoteAt (m, from - m.start);
                startNoteAt (n, from);
            }
            continue;
        }
        if (m.pitch != n.pitch || n.start - (m.start + m.length) > 0.05 * beatsPerSecond || n.pitch + 12 > 127)
            continue;
        double before = 0.0, along = 0.0;
        if (overItsOctave (m.pitch, m.start + settle, m.start + m.length, before) && overItsOctave (n.pitch, n.start + settle, n.start + n.length, along)
            && along <= -6.0 && before - along >= 8.0)
            n.pitch += 12;
    }
}

void joinRingingAttackReadings (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (q.grid == nullptr || q.frames <= 0 || ! (q.tempo > 0.0) || ! (q.endBeat > q.startBeat))
        return;
    const double beatsPerSecond = q.tempo / 60.0;
    std::vector<bool> gone (notes.size(), false);
    for (size_t k = 1; k + 1 < notes.size(); ++k)
    {
        const auto &m = notes[k - 1], &n = notes[k];
        auto& p = notes[k + 1];
        double db = 0.0;
        if (gone[k - 1] || n.pitch != m.pitch || p.pitch == n.pitch || n.length > 0.15 * beatsPerSecond
            || n.start - (m.start + m.length) > 0.15 * beatsPerSecond || p.start - (n.start + n.length) > 0.05 * beatsPerSecond
            || ! keyOver (q, n.pitch, p.pitch, n.start, n.start + n.length, db) || db > -1.5)
            continue;
        gone[k] = true;
        startNoteAt (p, n.start);
    }
    std::vector<SketchNote> kept;
    for (size_t k = 0; k < notes.size(); ++k)
        if (! gone[k])
            kept.push_back (std::move (notes[k]));
    notes = std::move (kept);
}

void dropDecayReadings (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    if (in.db.empty() || in.onsets.empty() || ! (q.tempo > 0.0))
        return;
    const double beatsPerSecond = q.tempo / 60.0;
    const int blocks = static_cast<int> (in.db.size());
    const auto blockAt = [&] (double s) { return std::clamp (static_cast<int> (std::floor (s / in.seconds)), 0, blocks - 1); };
    const auto secondsAt = [&] (double beat) { return (beat - q.inputStartBeat) / beatsPerSecond; };
    // the level over [from, to] seconds without its beats' troughs (the upper median)
    const auto levelOver = [&] (double from, double to) {
        return upperMedian (std::vector<double> (in.db.begin() + blockAt (from), in.db.begin() + blockAt (to) + 1));
    };
    std::vector<bool> gone (notes.size(), false);
    for (size_t k = 0; k < notes.size(); ++k)
    {
        const double t = secondsAt (notes[k].start);
        double last = -1.0;
        bool attack = false;
        for (const auto& o : in.onsets)
        {
            const double at = o.begins * in.seconds;
            attack = attack || std::abs (at - t) <= 0.05 || std::abs (o.at * in.seconds - t) <= 0.05;
            if (at <= t)
                last = at;
        }
        if (attack || last < 0.0 || t - last < 0.15)
            continue;
        // the note the attack began, kept
        int begun = -1;
        for (size_t j = 0; j < k; ++j)
            if (! gone[j] && std::abs (secondsAt (notes[j].start) - last) <= 0.1)
                begun = static_cast<int> (j);
        if (begun < 0)
            continue;
        // (on the key of that note or of the one let go as it began: a string or a bar ringing on)
        bool ringing = notes[static_cast<size_t> (begun)].pitch == notes[k].pitch;
        for (int j = begun - 1; j >= 0 && ! ringing; --j)
            if (! gone[static_cast<size_t> (j)])
            {
                const auto& m = notes[static_cast<size_t> (j)];
                ringing = m.pitch == notes[k].pitch
                          && m.start + m.length >= notes[static_cast<size_t> (begun)].start - 0.15 * beatsPerSecond;
                break;
            }
        // (a struck or plucked sound: loudest within 100 ms of its onset, dying away since)
        double loudest = -1e9;
        int peak = blockAt (last);
        for (int j = blockAt (last); j <= blockAt (t); ++j)
            if (in.db[static_cast<size_t> (j)] > loudest)
            {
                loudest = in.db[static_cast<size_t> (j)];
                peak = j;
            }
        if (! ringing || peak * in.seconds > last + 0.1)
            continue;
        const double level = levelOver (t - 0.03, t + 0.03);
        if (loudest - level < 6.0 || levelOver (t + 0.03, t + 0.12) > level + 1.5)
            continue;
        // (the key struck again under the old stroke's release)
        if (beginsAtReleaseStrike (notes[k], in, q))
            continue;
        gone[k] = true;
        auto& b = notes[static_cast<size_t> (begun)];
        if (b.pitch == notes[k].pitch && b.start + b.length < notes[k].start + notes[k].length)
            endNoteLater (b, notes[k].start + notes[k].length - b.start);
    }
    std::vector<SketchNote> kept;
    for (size_t k = 0; k < notes.size(); ++k)
        if (! gone[k])
            kept.push_back (std::move (notes[k]));
    notes = std::move (kept);
}

namespace
{

// How far under a note's own loudest (over its first half second) its sound is heard from.
constexpr double kHeardUnderOwnDb = 30.0;
// How far under the loudest of the 2 s before it a note that does not rise out of that ring lies
// in its tail.
constexpr double kTailUnderRingDb = 35.0;

} // namespace

void keepNotesToTheSound (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0) || ! (q.tempo > 0.0) || notes.empty())
        return;
    const int block = powerOfTwoBlock (0.0055, q.inputRate);
    const double seconds = block / q.inputRate, beatsPerSecond = q.tempo / 60.0;
    const auto db = blockLevelsDb (q.input, q.inputCount, block);
    const int blocks = static_cast<int> (db.size());
    const int stretch = std::max (static_cast<int> (std::lround (0.2 / seconds)), 1);
    double floor = 1e9, floorPeak = 1e9;
    std::vector<double> window;
    for (int a = 0; a + stretch <= blocks; a += std::max (stretch / 4, 1))
    {
        window.assign (db.begin() + a, db.begin() + a + stretch);
        const auto top = window.begin() + static_cast<std::ptrdiff_t> (window.size() * 4 / 5);
        std::nth_element (window.begin(), top, window.end());
        if (*top < floor)
        {
            floor = *top;
            floorPeak = *std::max_element (window.begin(), window.end());
        }
    }
    // (a piece with no pause or noise bed has no floor: its quietest stretch is music; a sparse
    // sound over a noise bed, its quietest stretches the noise alone, has)
    std::vector<double> sorted (db);
    const auto loud = sorted.begin() + static_cast<std::ptrdiff_t> (sorted.size() * 19 / 20);
    std::nth_element (sorted.begin(), loud, sorted.end());
    if (! (floor < 1e8))
        return;
    if (floor > *loud - 8.0)
    {
        const int window = powerOfTwoBlock (0.093, q.inputRate);
        const auto noise = measureNoiseFloor (q.input, q.inputCount, window, window / 8, 2 * window, q.inputRate);
        if (! noise.present() || noise.betweenPartials)
            return;
    }
    // (a note sounds 3 dB over it and starts 6 dB over it, or 1 dB over the stretch's loudest
    // block when higher: a 16-bit render's floor steps by a bit)
    const double sounds = std::max (floor + 3.0, floorPeak + 1.0), starts = std::max (floor + 6.0, floorPeak + 1.0);
    int firstSound = 0, lastSound = blocks - 1;
    while (firstSound < blocks && db[static_cast<size_t> (firstSound)] <= starts)
        ++firstSound;
    while (lastSound >= 0 && db[static_cast<size_t> (lastSound)] <= starts)
        --lastSound;
    const auto blockAt = [&] (double beat) {
        return std::clamp (static_cast<int> (std::floor ((beat - q.inputStartBeat) / beatsPerSecond / seconds)), 0, blocks);
    };
    const auto loudestOver = [&] (int from, int to) {
        double top = -1e9;
        for (int j = std::max (from, 0); j < std::min (to, blocks); ++j)
            top = std::max (top, db[static_cast<size_t> (j)]);
        return top;
    };
    const int half = static_cast<int> (std::lround (0.5 / seconds)), ring = static_cast<int> (std::lround (2.0 / seconds));
    std::vector<SketchNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const int a = blockAt (n.start), b = std::max (blockAt (n.start + n.length), a + 1);
        const int end = std::min (b, blocks);
        // (the note is heard from where it comes within kHeardUnderOwnDb of its own loudest: a
        // render's or a room's faint bed before it is not yet the note)
        const double own = loudestOver (a, std::min (end, a + half));
        const double heard = std::max (starts, own - kHeardUnderOwnDb);
        int up = a;
        while (up < end && db[static_cast<size_t> (up)] <= heard)
            ++up;
        // (before the input's first sound or after its last none sounds)
        if (end <= firstSound || a > lastSound || std::none_of (db.begin() + a, db.begin() + end, [&] (double v) { return v > sounds; }))
            continue;
        // (a note that never rises out of the ring before it, far under that ring's loudest, is
        // the ring's fading tail)
        if (const double whole = loudestOver (a, end);
            whole < loudestOver (a - ring, a) - kTailUnderRingDb && whole <= loudestOver (a - half, a) + 1.0)
            continue;
        if (up > a && up < end)
        {
            const double start = q.inputStartBeat + up * seconds * beatsPerSecond;
            delayNoteStart (n, start);
            // (the note it now meets on its key is the same sound read again)
            auto next = std::find_if (notes.begin() + static_cast<std::ptrdiff_t> (i + 1), notes.end(), [&] (const SketchNote& m) {
                return m.pitch == n.pitch && m.start <= n.start + 0.06 * beatsPerSecond;
            });
            if (next != notes.end())
            {
                if (next->start > n.start)
                    startNoteAt (*next, n.start);
                continue;
            }
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

void startNotesAtReleases (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    if (in.db.empty() || ! (q.tempo > 0.0) || notes.size() < 2)
        return;
    const double bps = q.tempo / 60.0;
    std::vector<NoteSpan> spans;
    for (const auto& n : notes)
        spans.push_back ({ (n.start - q.inputStartBeat) / bps, (n.start + n.length - q.inputStartBeat) / bps, n.pitch });
    const auto starts = startsAtReleases (spans, in.db, in.seconds);
    for (size_t i = 1; i < notes.size(); ++i)
    {
        if (starts[i] >= spans[i].start)
            continue;
        const double start = q.inputStartBeat + starts[i] * bps;
        startNoteAt (notes[i], start);
        auto& p = notes[i - 1];
        if (p.start + p.length > start)
            endNoteAt (p, start - p.start);
    }
}

void dropReleaseTails (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    if (in.db.empty() || ! (q.tempo > 0.0) || ! (in.seconds > 0.0))
        return;
    const double beatsPerSecond = q.tempo / 60.0;
    const int blocks = static_cast<int> (in.db.size());
    const auto blockAt = [&] (double beat) {
        return std::clamp (static_cast<int> (std::floor ((beat - q.inputStartBeat) / beatsPerSecond / in.seconds)), 0, blocks);
    };
    const auto loudest = [&] (int a, int b) {
        double m = -1e9;
        for (int k = std::max (a, 0); k < std::min (b, blocks); ++k)
            m = std::max (m, in.db[static_cast<size_t> (k)]);
        return m;
    };
    const int before = std::max (static_cast<int> (std::lround (0.3 / in.seconds)), 1);
    const int lead = static_cast<int> (std::lround (0.05 / in.seconds));
    const auto overtoneOfOneLetGo = [&] (size_t i) {
        const auto& n = notes[i];
        // (back over the notes begun up to 10 s before it)
        for (size_t j = i; j-- > 0 && (n.start - notes[j].start) / beatsPerSecond <= 10.0;)
        {
            const auto& m = notes[j];
            const double end = m.start + m.length, gap = (n.start - end) / beatsPerSecond;
            if (onAPartialOf (n.pitch, m.pitch) && m.start < n.start && gap <= 0.3)
                return true;
        }
        return false;
    };
    std::vector<SketchNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const int a = blockAt (n.start), b = std::max (blockAt (n.start + n.length), a + 1);
        bool rises = false;
        for (const auto& o : in.onsets)
            rises = rises || (o.at >= a - lead && o.rise < std::min (b, a + lead) && o.strength >= 1.0);
        const double under = loudest (a - before, a) - loudest (a, b);
        if (under > 30.0 || (under > 10.0 && (! rises || (under > 15.0 && overtoneOfOneLetGo (i))) && ! beginsAtReleaseStrike (n, in, q)))
            continue;
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

void splitNotesAtMoments (std::vector<SketchNote>& notes, const ClassicExtractRequest& q,
                          const std::function<std::vector<double> (const SketchNote& n, double from, double to)>& cuts)
{
    const double bps = q.tempo / 60.0;
    const auto seconds = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    std::vector<SketchNote> out;
    for (auto n : notes)
    {
        for (const double t : cuts (n, seconds (n.start), seconds (n.start + n.length)))
        {
            const double beat = q.inputStartBeat + t * bps;
            auto rest = n;
            delayNoteStart (rest, beat);
            endNoteAt (n, beat - n.start);
            out.push_back (std::move (n));
            n = std::move (rest);
        }
        out.push_back (std::move (n));
    }
    std::stable_sort (out.begin(), out.end(), [] (const SketchNote& a, const SketchNote& b) { return a.start < b.start; });
    notes = std::move (out);
}

void splitAtBetweenPartials (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q, BetweenPartialsTimes read)
{
    if (notes.empty() || q.input == nullptr || in.db.empty() || ! (in.seconds > 0.0) || ! (q.tempo > 0.0))
        return;
    const BetweenPartials between (q.input, q.inputCount, q.inputRate);
    splitNotesAtMoments (notes, q, [&] (const SketchNote& n, double from, double to) {
        const double hz = 440.0 * std::pow (2.0, (n.pitch - 69.0) / 12.0);
        return (between.*read) (in.db, in.seconds, hz, from, to);
    });
}

void splitAtStrokeBursts (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    splitAtBetweenPartials (notes, in, q, &BetweenPartials::strokesAndStrikes);
}

void joinSwells (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q, PartialDrift* drift)
{
    constexpr double kOnsetStrength = 1.5, kBeatReach = 0.05, kOwnAttack = 0.05;
    if (notes.size() < 2 || in.db.empty() || ! (in.seconds > 0.0) || ! (q.tempo > 0.0))
        return;
    const double bps = q.tempo / 60.0;
    const auto seconds = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    // (a long window's line breaks off for up to two columns in the dip; a rise or fall one block
    // over the limit, where the cut read at a column moves the trough a block, is no swell)
    const double column = q.frames > 0 ? (q.endBeat - q.startBeat) / q.frames / bps : 0.0;
    const double reach = std::max (0.03, 2.0 * column);
    std::vector<double> onsets;
    for (const auto& o : in.onsets)
        if (o.strength > kOnsetStrength)
            onsets.push_back (o.begins * in.seconds);
    const auto rises = attackRises (in.db, in.seconds, onsets);
    const auto blockOf = [&] (double t) { return static_cast<int> (std::floor (t / in.seconds)); };
    // (bowed again at the cut, as the native scan splits a held note: no attack there, the partials
    // drifting apart as nowhere else along the held note, and not only deep in the trough, where
    // two voices beating cancel)
    const auto strokeAt = [&] (const SketchNote& a, double cut, double end) {
        if (drift == nullptr)
            return false;
        const double hz = 440.0 * std::pow (2.0, (a.pitch - 69.0) / 12.0);
        const auto strokes = rebowedStarts (in.db, in.seconds, *drift, hz, blockOf (seconds (a.start)), blockOf (end));
        return std::any_of (strokes.begin(), strokes.end(), [&] (int s) {
            const bool struck = std::any_of (in.onsets.begin(), in.onsets.end(), [&] (const auto& o) {
                return o.strength > kOnsetStrength && std::abs ((o.at - s) * in.seconds + 0.075) <= 0.125;
            });
            return ! struck && std::abs (s * in.seconds - cut) <= 0.1 && ! apartOnlyInTheTrough (in.db, in.seconds, *drift, hz, s);
        });
    };
    // (no stroke's burst between the partials at the cut; where one would show and none does, two
    // voices beat: the line may break off for 50 ms and the level climb back up to 20 ms sooner
    // (`beatSooner`), read on the level smoothed over three blocks, which a low tone's period sets
    // swinging; the first note's own attack is no burst)
    const BetweenPartials between (q.input, q.inputCount, q.inputRate);
    const auto smooth = smoothedLevels (in.db), smoothBright = smoothedLevels (in.bright);
    const auto swellsThrough = [&] (const SketchNote& a, double cut, double end) {
        const double gap = cut - seconds (a.start + a.length);
        if (gap > std::max (reach, kBeatReach))
            return false;
        const double hz = 440.0 * std::pow (2.0, (a.pitch - 69.0) / 12.0), attack = attackAround (rises, seconds (a.start));
        const auto comesBack = [&] (const std::vector<double>& db, const std::vector<double>& bright, double margin) {
            return comesBackWithoutAttack (db, bright, in.seconds, attack, cut, end, margin) && ! struckInTheClimb (in.db, in.seconds, onsets, cut, end)
                && ! strokeAt (a, cut, end);
        };
        const double after = seconds (a.start) + kOwnAttack;
        if (gap <= reach && comesBack (in.db, in.bright, in.seconds))
            return ! between.around (hz, cut, after).struck();
        const auto reading = between.around (hz, cut, after);
        if (comesBack (smooth, smoothBright, in.seconds - beatSooner (attack)) && reading.unstruck())
            return true;
        // (two voices beating cancel the partials one by one; a key let go sinks them all at once)
        return beatsAt (q.input, q.inputCount, q.inputRate, hz, cut, onsetNear (onsets, cut), reading);
    };
    std::vector<SketchNote> out;
    for (auto& n : notes)
    {
        const double cut = seconds (n.start), end = seconds (n.start + n.length);
        // the last note kept on its key
        const auto a = std::find_if (out.rbegin(), out.rend(), [&] (const SketchNote& m) { return m.pitch == n.pitch; });
        if (a != out.rend() && n.start > a->start && swellsThrough (*a, cut, end))
        {
            if (n.start + n.length > a->start + a->length)
                joinNoteInto (*a, n);
            continue;
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

} // namespace tq
