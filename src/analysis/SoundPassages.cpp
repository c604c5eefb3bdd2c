/*
 * Splits a short-block level envelope into passages: it cuts in the middle of each deep rest, then
 * joins neighbours again where either is short or their tones are alike. A sliding maximum gives
 * each block the level it is held against, and a median of `bright` less `db` gives each stretch
 * its tone. The passages come out in order and without gaps from block 0 to the end, so passageAt
 * needs to look only at where each begins.
 */
#include "analysis/SoundPassages.h"

#include "analysis/ExtractMath.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tq
{
namespace
{

constexpr double kRestSeconds = 0.25, kRestDepth = 35.0, kShortest = 3.0, kBalanceApart = 4.0;

// The loudest block within `reach` blocks either side of each block.
std::vector<double> loudestAround (const std::vector<double>& db, int reach)
{
    const int n = static_cast<int> (db.size());
    std::vector<double> out (db.size());
    std::deque<int> window;  // blocks by falling level
    int added = 0;
    for (int k = 0; k < n; ++k)
    {
        for (; added < n && added <= k + reach; ++added)
        {
            // A block no louder than the newcomer also leaves the window sooner, so it can't be
            // the maximum again. Dropping it keeps the loudest block at the front.
            while (! window.empty() && db[static_cast<size_t> (window.back())] <= db[static_cast<size_t> (added)])
                window.pop_back();
            window.push_back (added);
        }
        while (window.front() < k - reach)
            window.pop_front();
        out[static_cast<size_t> (k)] = db[static_cast<size_t> (window.front())];
    }
    return out;
}

// The median of `bright` over `db` across the blocks of [from, to) within 20 dB of its loudest.
double balanceOf (const std::vector<double>& db, const std::vector<double>& bright, int from, int to)
{
    double top = -1e9;
    for (int k = from; k < to; ++k)
        top = std::max (top, db[static_cast<size_t> (k)]);
    std::vector<double> v;
    for (int k = from; k < to; ++k)
        if (db[static_cast<size_t> (k)] >= top - 20.0 && db[static_cast<size_t> (k)] > -100.0)
            v.push_back (bright[static_cast<size_t> (k)] - db[static_cast<size_t> (k)]);
    return v.empty() ? 0.0 : upperMedian (v);
}

} // namespace

std::vector<SoundPassage> soundPassages (const std::vector<double>& db, const std::vector<double>& bright, double seconds,
                                         const ReadApart& apart)
{
    const int n = static_cast<int> (db.size());
    const std::vector<SoundPassage> whole { { 0, n } };
    // The negated test turns away a NaN block length too. The sizes must match because both
    // envelopes are read by the same index.
    if (! (seconds > 0.0) || bright.size() != db.size() || n * seconds < 2.0 * kShortest)
        return whole;
    const auto around = loudestAround (db, static_cast<int> (std::lround (1.0 / seconds)));
    const int restBlocks = static_cast<int> (std::lround (kRestSeconds / seconds));
    std::vector<int> cuts;
    for (int k = 0; k < n;)
    {
        if (! (db[static_cast<size_t> (k)] < around[static_cast<size_t> (k)] - kRestDepth))
        {
            ++k;
            continue;
        }
        int end = k;
        while (end < n && db[static_cast<size_t> (end)] < around[static_cast<size_t> (end)] - kRestDepth)
            ++end;
        // A rest that touches either end of the input parts nothing, so it makes no cut. With 10
        // ms blocks a rest needs 25 of them.
        if (end - k >= restBlocks && k > 0 && end < n)
            cuts.push_back ((k + end) / 2);
        k = end;
    }
    std::vector<SoundPassage> chunks;
    int from = 0;
    for (const int c : cuts)
    {
        chunks.push_back ({ from, c });
        from = c;
    }
    chunks.push_back ({ from, n });
    // neighbours join where either is short or their tones are alike
    const int shortest = static_cast<int> (std::lround (kShortest / seconds));
    std::vector<SoundPassage> out;
    for (const auto& c : chunks)
    {
        if (! out.empty())
        {
            auto& last = out.back();
            const bool alike = std::abs (balanceOf (db, bright, last.from, last.to) - balanceOf (db, bright, c.from, c.to)) < kBalanceApart;
            // `last` may already be several chunks joined, and its balance is measured anew over
            // all of them. A short stretch joins whatever its tone, and `apart` is asked only when
            // the tones are alike.
            if ((alike && ! (apart && apart (last, c))) || last.to - last.from < shortest || c.to - c.from < shortest)
            {
                last.to = c.to;
                continue;
            }
        }
        out.push_back (c);
    }
    return out;
}

int passageAt (const std::vector<SoundPassage>& passages, int k)
{
    int at = 0;
    for (size_t p = 0; p < passages.size(); ++p)
        if (passages[p].from <= k)
            at = static_cast<int> (p);
    return at;
}

} // namespace tq
