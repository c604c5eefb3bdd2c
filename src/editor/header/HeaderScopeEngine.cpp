/*
 * Turns the newest ring contents into a picture that stands still where it can. tick first unrolls
 * the ring's write index into the running count writePosition, so later positions are absolute
 * sample numbers, then picks a frequency, notes new beats and hands over to tickLocked,
 * tickBeatCapture or tickScrolling, in that order of preference. The chosen step refreshes the
 * shared snapshot and view unless a beat is frozen, feeds the peak into autoGain and decides on
 * repainting. sampleAt reads that same snapshot, so it must follow the tick whose positions it is
 * given.
 */
#include "editor/header/HeaderScopeEngine.h"

#include "app/Intervals.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tq
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Linear peak below which a capture counts as silence, which is -100 dB of full scale.
constexpr float kSilence = 0.00001f;

int ringDistance (int from, int to) { return ScopeCaptureRing::wrap (to - from); }
} // namespace

int chordRepeatCycles (const std::vector<double>& pitches, double lockFrequency)
{
    if (pitches.size() < 2 || lockFrequency <= 0.0)
        return 1;
    // The lock frequency as a fractional MIDI note, so that subtracting it from a pitch gives the
    // interval in semitones.
    const double lockNote = 12.0 * std::log2 (lockFrequency / 440.0) + 69.0;
    long long lcm = 1;
    for (const double p : pitches)
    {
        const auto ratio = approximateRatio (p - lockNote);
        if (! ratio.found || std::abs (ratio.cents) > 16.0)
            return 1;
        // Intervals of 1/1, 5/4 and 3/2 have denominators 1, 4 and 2, so the chord repeats after 4
        // lock periods.
        lcm = std::lcm (lcm, static_cast<long long> (std::max (1, ratio.denominator)));
        if (lcm > 16)
            return 1;
    }
    return static_cast<int> (lcm);
}

int shownScopeCycles (int setting, double frequency, double periodSamples)
{
    int n = setting;
    if (n <= 0)
        n = frequency < 55.0 ? 1 : frequency < 200.0 ? 2 : frequency < 500.0 ? 4 : 8;
    // With 8 cycles of 1000 samples, 8000 is too long and n drops to 4. One cycle is kept however
    // long it is.
    while (n > 1 && n * periodSamples > 7372.8)
        n /= 2;
    return n;
}

std::optional<double> findScopeTrigger (const float* snapshot, int count, double snapshotStart, double lockPosition,
                                        int before, int after, double sampleRate, double frequency)
{
    if (snapshot == nullptr || count < 2 || sampleRate <= 0.0 || frequency <= 0.0)
        return std::nullopt;
    // The search starts `before` samples early so the low-pass can settle and the trigger can arm
    // ahead of the first crossing that may count.
    const int from = std::max (static_cast<int> (std::floor (lockPosition - after - snapshotStart)) - before, 0);
    const int to = std::min (static_cast<int> (std::ceil (lockPosition + after - snapshotStart)), count - 1);
    if (from >= to)
        return std::nullopt;

    const double dt = 1.0 / sampleRate;
    const double rc = 1.0 / (2.0 * kPi * 1.5 * frequency);
    // One-pole low-pass coefficient. Smoothing removes the extra zero crossings that strong
    // overtones would add within a cycle.
    const double a = dt / (rc + dt);
    double y = snapshot[from];
    double peak = std::abs (y);
    // A crossing counts only after the signal has dipped below -5 % of the peak so far, or -0.0001
    // if that is lower, so noise around zero can't trigger.
    bool armed = y < -std::max (0.05 * peak, 0.0001);
    std::optional<double> best;
    for (int i = from + 1; i <= to; ++i)
    {
        const double previous = y;
        y += (snapshot[i] - y) * a;
        peak = std::max (peak, std::abs (y));
        if (armed && previous <= 0.0 && y > 0.0)
        {
            armed = false;
            // Interpolates between the two samples: previous = -0.2 and y = 0.3 put the crossing
            // 0.4 of a sample after i - 1. The divisor is above zero because previous <= 0 < y.
            const double z = (i - 1) + (-previous / (y - previous)) + snapshotStart;
            if (z >= lockPosition - after && (! best || std::abs (z - lockPosition) < std::abs (*best - lockPosition)))
                best = z;
        }
        if (y < -std::max (0.05 * peak, 0.0001))
            armed = true;
    }
    return best;
}

float nextScopeAutoGain (float gain, float peak)
{
    // The floor on the peak limits the gain to 12, so near silence isn't blown up. A peak of 0.5
    // gives target 2: gain 3 falls straight to 2, gain 1 creeps to 1.04.
    const float target = 1.0f / std::max (peak, 1.0f / 12.0f);
    return gain > target ? target : gain + (target - gain) * 0.04f;
}

// ---- the tick ---------------------------------------------------------------------------------

void HeaderScopeEngine::resetTracking()
{
    // -1 makes the next tick restart writePosition from the ring index, and the negative lock
    // makes tickLocked anchor afresh.
    lastRingIndex = -1;
    lockPosition = -1.0;
}

int HeaderScopeEngine::copyNewest (const ScopeCaptureRing& ring, int count, int end)
{
    snapshotCount = ring.copyLatest (snapshot.data(), count, end);
    return snapshotCount;
}

void HeaderScopeEngine::measurePeak (double from, int length)
{
    // Clips the stretch to the copied samples. If nothing is left the peak is 0 and the gain
    // drifts up toward its limit.
    const int a = std::max (0, static_cast<int> (std::floor (from - snapshotStart)));
    const int b = std::min (snapshotCount, static_cast<int> (std::floor (from - snapshotStart)) + length);
    float p = 0.0f;
    for (int i = a; i < b; ++i)
        p = std::max (p, std::abs (snapshot[static_cast<size_t> (i)]));
    peak = p;
    autoGain = nextScopeAutoGain (autoGain, peak);
}

bool HeaderScopeEngine::silentGate (bool hovered)
{
    // Silence is painted once, to clear the last trace, and after that only while hovered. An
    // audible repaint clears the flag again.
    const bool paint = ! silentPainted || hovered;
    silentPainted = true;
    return paint;
}

bool HeaderScopeEngine::repaintGate (bool newSamples, bool hovered)
{
    if (peak < kSilence || ! newSamples)
        return silentGate (hovered);
    silentPainted = false;
    return true;
}

bool HeaderScopeEngine::tick (const HeaderScopeFeed& feed, const HeaderScopeSettings& settings, bool hovered)
{
    if (feed.ring == nullptr)
        return false;

    const int c = feed.ring->getWriteIndex();
    const bool moved = c != lastRingIndex;
    if (lastRingIndex < 0)
        writePosition = c;
    else
        writePosition += ringDistance (lastRingIndex, c);
    lastRingIndex = c;

    double f = 0.0;
    if (settings.lock && feed.lowestFrequency > 0.0f)
    {
        f = settings.lockNote == 1 ? feed.highestFrequency : settings.lockNote == 2 ? feed.latestFrequency : feed.lowestFrequency;
        // A chosen note at or below 20 Hz, such as an unset 0, falls back to the lowest one.
        if (f <= 20.0)
            f = feed.lowestFrequency;
    }

    // The hold time restarts on each tick with a usable note, so the lock survives gaps shorter
    // than 600 ms between notes instead of flicking to another mode.
    if (f > 20.0)
    {
        heldSinceMs = feed.nowMs;
        heldFrequency = static_cast<float> (f);
    }
    else if (settings.lock && heldFrequency > 20.0f && feed.nowMs - heldSinceMs < 600.0)
        f = heldFrequency;
    else
        heldFrequency = 0.0f;
    locked = f > 20.0;

    if (feed.beatCounter != lastBeatCounter)
    {
        lastBeatCounter = feed.beatCounter;
        // Turns the beat's ring index into an absolute position: with the beat at index 100, c at
        // 400 and writePosition at 5400, the beat lies at 5100. This needs writePosition already
        // advanced to c.
        beatPosition = static_cast<double> (writePosition - ringDistance (feed.beatRingIndex, c));
        beatPending = true;
    }

    if (locked)
    {
        mode = Mode::locked;
        // Dropping the frozen picture means a later return to beat capture starts empty and waits
        // for a capture.
        frozen = false;
        return tickLocked (feed, settings, f, c, hovered);
    }
    if (lastBeatCounter >= 1 && feed.transportPlaying)
    {
        mode = Mode::beatCapture;
        return tickBeatCapture (feed, settings, c, hovered);
    }
    mode = Mode::scrolling;
    frozen = false;
    return tickScrolling (feed, settings, c, moved, hovered);
}

bool HeaderScopeEngine::tickScrolling (const HeaderScopeFeed& feed, const HeaderScopeSettings& settings, int ringIndex,
                                       bool moved, bool hovered)
{
    const double sr = feed.sampleRate > 0.0 ? feed.sampleRate : 44100.0;
    // Giving up the lock position here makes the next locked tick anchor anew rather than step on
    // from an old place.
    lockPosition = -1.0;
    const int len = std::clamp (static_cast<int> (settings.rangeMs * sr / 1000.0), 64, kRing);
    copyNewest (*feed.ring, len, ringIndex);
    snapshotStart = viewStart = static_cast<double> (writePosition - len);
    viewLength = len;
    measurePeak (snapshotStart, snapshotCount);
    return repaintGate (moved, hovered);
}

bool HeaderScopeEngine::tickBeatCapture (const HeaderScopeFeed& feed, const HeaderScopeSettings& settings, int ringIndex,
                                         bool hovered)
{
    const double sr = feed.sampleRate > 0.0 ? feed.sampleRate : 44100.0;
    lockPosition = -1.0;
    const int m = std::clamp (static_cast<int> (settings.rangeMs * sr / 1000.0), 64, 8192);
    if (! frozen)
    {
        snapshotCount = 0;
        viewLength = 0;
    }
    // The window opens an eighth of its length before the beat, so the attack is visible: 60 ms at
    // 44100 Hz is 2646 samples, of which 330 come first.
    const double s = beatPosition - m / 8;
    // Waits until the whole window has been recorded. If its start has by then left the ring, the
    // beat is dropped and an earlier frozen picture stays.
    if (beatPending && static_cast<double> (writePosition) >= m + s)
    {
        beatPending = false;
        const double len = static_cast<double> (writePosition) - s;
        if (len <= kRing)
        {
            copyNewest (*feed.ring, static_cast<int> (len), ringIndex);
            snapshotStart = viewStart = s;
            viewLength = m;
            frozen = true;
            measurePeak (snapshotStart, m);
            silentPainted = false;
            return true;
        }
    }
    if (frozen)
    {
        // The picture stands still but the gain may still be rising, so repaint only on a change
        // above 1 %. From gain 1, target 2 gives 1.04 and repaints, while target 1.2 gives 1.008
        // and doesn't.
        const float before = autoGain;
        measurePeak (viewStart, viewLength);
        return std::abs (autoGain - before) > before * 0.01f;
    }
    return repaintGate (false, hovered);
}

bool HeaderScopeEngine::tickLocked (const HeaderScopeFeed& feed, const HeaderScopeSettings& settings, double f, int ringIndex,
                                    bool hovered)
{
    const double sr = feed.sampleRate > 0.0 ? feed.sampleRate : 44100.0;
    const auto& pitches = feed.soundingPitches;

    int k = 1;
    if (! pitches.empty() && f > 0.0 && pitches.size() >= 2)
    {
        // The ratio search is skipped while the chord is the same and the lock frequency has moved
        // by less than 0.01 %.
        if (pitches == lastPitches && std::abs (f - lastLockFrequency) < f * 0.0001)
            k = cachedChordCycles;
        else
        {
            lastPitches = pitches;
            lastLockFrequency = f;
            k = chordRepeatCycles (pitches, f);
            cachedChordCycles = k;
        }
    }

    const double period = sr / f;
    const int n = shownScopeCycles (settings.cycles, f, period);
    const int w = std::max (8, static_cast<int> (std::ceil (n * period)));
    // If one repeat plus the window can't fit in the ring, lock to the single note's period
    // instead.
    if (k > 1 && (k + 1) * period + w + 16 > kRing)
        k = 1;
    const double step = k * period;

    // A new anchor is needed without a lock, after a period jump above 6 % since the last tick, or
    // when the repeat length changes. Changes above 0.2 % count only as drift.
    const bool reset = lockPosition < 0.0 || std::abs (period - lastPeriod) > 0.06 * lastPeriod || k != chordCycles;
    const bool drift = driftPeriod > 0.0 && std::abs (period - driftPeriod) > 0.002 * driftPeriod;
    chordCycles = k;
    lastPeriod = driftPeriod = period;

    // The latest start that still leaves w recorded samples to show. The lock advances toward it
    // in whole repeats to keep its phase: from 1000 with step 100 and latest 1350 it goes to 1300.
    const double latest = static_cast<double> (writePosition - w);
    if (reset)
        lockPosition = latest;
    else if (const double steps = std::floor ((latest - lockPosition) / step); steps > 0.0)
        lockPosition += steps * step;
    if (latest < lockPosition)
        lockPosition -= step;

    const int before = std::max (2, static_cast<int> (period / 4.0));
    const int after = std::max (2, static_cast<int> (period / 2.0));
    // Long enough to reach back over one repeat, the window and the trigger's search margins,
    // since the lock lies at most about one step behind latest.
    const int len = std::min (before + static_cast<int> (step) + after + w + 8, kRing);
    copyNewest (*feed.ring, len, ringIndex);
    snapshotStart = static_cast<double> (writePosition - len);
    if (snapshotStart > lockPosition - after - before)
        lockPosition = latest;

    if (const auto z = findScopeTrigger (snapshot.data(), snapshotCount, snapshotStart, lockPosition, before, after, sr, f))
    {
        // After a reset, or a drift with the crossing under half a period away, the lock jumps to
        // it. Otherwise it closes a quarter of the gap, so an offset of 20 samples moves it by 5,
        // and crossings a quarter period or more away are ignored as jumps to another part of the
        // wave.
        const double d = std::abs (*z - lockPosition);
        if (reset || (drift && d < period / 2.0))
            lockPosition = *z;
        else if (d < period / 4.0)
            lockPosition += (*z - lockPosition) * 0.25;
    }

    // The correction may have pushed the window past the newest sample, so go back one repeat, but
    // not before the snapshot begins.
    if (lockPosition > latest)
        lockPosition -= step;
    if (snapshotStart > lockPosition)
        lockPosition = snapshotStart;
    viewStart = lockPosition;
    viewLength = w;

    measurePeak (viewStart, viewLength);
    if (peak < kSilence)
        return silentGate (hovered);
    silentPainted = false;
    return true;
}

float HeaderScopeEngine::sampleAt (double position) const
{
    const double x = position - snapshotStart;
    if (x < 0.0 || snapshotCount < 1)
        return 0.0f;
    const int i = static_cast<int> (x);
    if (i >= snapshotCount)
        return 0.0f;
    const float a = snapshot[static_cast<size_t> (i)];
    // The last sample has no neighbour and holds its own value. Position 3.25 gives three quarters
    // of sample 3 and one quarter of sample 4.
    const float b = i + 1 < snapshotCount ? snapshot[static_cast<size_t> (i + 1)] : a;
    return a + (b - a) * static_cast<float> (x - i);
}

} // namespace tq
