#include "analysis/NoteBuilder.h"

#include "analysis/BetweenPartials.h"
#include "analysis/ClassicInputLevels.h"
#include "analysis/ClassicRestrike.h"
#include "analysis/ExtractMath.h"
#include "analysis/KeyChangeStarts.h"
#include "analysis/NoiseRiseStarts.h"
#include "analysis/NoteBuilderEdits.h"
#include "analysis/OrganRestrikes.h"
#include "analysis/RestrikeLevels.h"
#include "analysis/SubOctaveStops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{
namespace
{

// Semitones a second: slower pitch changes are glides within one note.
constexpr double kGlideSpeed = 20.0;
// A held pitch's track stays within a fifth of a semitone over 40 ms, moving at most a
// semitone a second.
constexpr double kRestRange = 0.2, kRestSpeed = 1.0;
// Semitones under a tone that a reading at three times its period lies.
constexpr double kTwelfth = 19.0196;
// Seconds a re-tongued tone's dip, 10 dB deep and five times what the tone moved or more, may
// take to come back (`RestrikeLevels::heldDipTrough`): a flute's falls and speaks again alike.
constexpr double kDeepSoon = 0.03;
// Semitones the new tone's pitch moves off the held key over such a dip.
constexpr double kScoop = 0.1;

// Where a legato change an octave up began: every partial of the new key is one of the old
// key's, so the pitch reads the new key only once the old tone has faded under it. The old key's
// own partials (those off the new key's), let go as the new key was bowed, fell from their top
// of the 200 ms before `at`: the change lies where they last lay within 2 dB of it, when they
// reach 6 dB under it within 60 ms and lie there near `at`, and the new key's partials already
// sound there, or by the time the old key's own lie 6 dB under, within 8 dB of their level just
// after `at` (a tone let go before a gap takes the partials the new key shares with it down too;
// an old tone of weak even partials gives the new key little to begin with). NaN when there is
// no such fall 10 ms or more before `at` and after `earliest`.
double octaveUpChange (const float* x, std::int64_t n, double rate, double from, double to, double at, double earliest)
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (x == nullptr || n <= 0 || ! (rate > 0.0))
        return none;
    // a window of about 46 ms, read every eighth of it
    const int window = powerOfTwoBlock (0.064, rate, 256);
    const double hop = window / 8 / rate;
    std::vector<std::pair<double, double>> levels;
    for (double u = std::max (at - 0.2, earliest); u <= at + 0.06; u += hop)
        levels.emplace_back (u, keyLevelDb (x, n, rate, static_cast<std::int64_t> (std::llround (u * rate)), window, from, to));
    // the lowest reading from 100 ms before `at`, and the top before it
    size_t low = levels.size();
    for (size_t k = 0; k < levels.size(); ++k)
        if (levels[k].first >= at - 0.1 && (low == levels.size() || levels[k].second < levels[low].second))
            low = k;
    if (low == levels.size())
        return none;
    double topDb = -120.0;
    for (size_t k = 0; k < low; ++k)
        topDb = std::max (topDb, levels[k].second);
    if (levels[low].second > topDb - 6.0)
        return none;
    size_t fall = low;
    while (fall > 0 && levels[fall - 1].second <= topDb - 2.0)
        --fall;
    if (fall == 0)
        return none;
    size_t under = fall;
    while (levels[under].second > topDb - 6.0)
        ++under;
    const double t = levels[fall].first;
    if (! (t <= at - 0.01 && levels[under].first - t <= 0.06))
        return none;
    // all four partials of the new key (none lies near one of the key a tritone above)
    const auto newKey = [&] (double u) {
        return keyLevelDb (x, n, rate, static_cast<std::int64_t> (std::llround (u * rate)), window, to, to + 6.0);
    };
    const double full = std::max ({ newKey (at), newKey (at + 0.03), newKey (at + 0.06) });
    return std::max (newKey (t), newKey (levels[under].first)) >= full - 8.0 ? t : none;
}

// Whether a sound's attacks die away as a struck or plucked string's do: of its strong attacks
// that climb 6 dB or more within 11 ms and have the next one 250 ms or more after them, three
// in four or more (of four or more) lie 6 dB or more under their peak (the loudest of the 30 ms
// from the steepest step) 150 to 250 ms on. A blown, bowed or sung tone holds its level.
bool attacksDieAway (const std::vector<double>& db, double seconds, const std::vector<std::pair<int, int>>& rises)
{
    const int size = static_cast<int> (db.size());
    const auto blocks = [&] (double s) { return std::max (static_cast<int> (std::lround (s / seconds)), 1); };
    const auto level = [&] (int j) { return db[static_cast<size_t> (std::clamp (j, 0, size - 1))]; };
    int attacks = 0, dying = 0;
    for (size_t r = 0; r < rises.size(); ++r)
    {
        const auto [rise, at] = rises[r];
        if (at + blocks (0.25) >= size || (r + 1 < rises.size() && rises[r + 1].second - at < blocks (0.25)))
            continue;
        double climb = 0.0;
        for (int j = rise; j <= at; ++j)
            climb = std::max (climb, level (j + blocks (0.011)) - level (j));
        if (climb < 6.0)
            continue;
        double peak = -1e9;
        for (int j = at; j <= at + blocks (0.03); ++j)
            peak = std::max (peak, level (j));
        std::vector<double> later;
        for (int j = at + blocks (0.15); j <= at + blocks (0.25); ++j)
            later.push_back (level (j));
        ++attacks;
        dying += upperMedian (later) <= peak - 6.0 ? 1 : 0;
    }
    return attacks >= 4 && dying * 4 >= attacks * 3;
}

int framesFor (double seconds, double hopTime) noexcept
{
    return static_cast<int> (std::lround (seconds / hopTime));
}

// Whether the tone after trough t speaks 1.5 dB darker than it held over blocks [from, to]: the
// input's high partials against its level over the 60 ms from the trough.
bool speaksDarker (const RestrikeLevels& l, int from, int to, int t)
{
    if (l.bright == nullptr || l.bright->size() != l.db.size())
        return false;
    std::vector<double> before, after;
    for (int j = from; j <= to; ++j)
        before.push_back ((*l.bright)[static_cast<size_t> (j)] - l.level (j));
    for (int j = t; j < std::min (t + l.blocks (0.06), l.size()); ++j)
        after.push_back ((*l.bright)[static_cast<size_t> (j)] - l.level (j));
    return ! before.empty() && ! after.empty() && upperMedian (before) - upperMedian (after) >= 1.5;
}

// A blown tone let go and tongued again on its key, the old tone's release under the new one's
// attack: the level keeps within 7 dB (smoothed) from 180 to 80 ms before the trough (after the
// note's first 50 ms), sinks 7 dB or more (three blocks smoothed) under what it held over the last
// 60 ms of that (a short note may still swell there), lies 4 dB or more under it for 45 ms or
// more (or 6 dB under for 40 ms), comes back within 250 ms (a blown note swells slowly) to within
// 6 dB of it and 5 dB or more over the trough, and the new tone speaks 1.5 dB darker than the
// held one (the input's high partials against its level over the 60 ms from the trough): a
// blown note's upper partials come in after its fundamental. A held note's short notch (a V of
// 50 ms) lies that far under for 35 ms or less, a vowel's notch between phonemes keeps its
// balance, and a tone dying away does not come back. Gives the trough (the lowest smoothed block
// from 40 ms before the rise to its steepest step), or -1, and in `speaks` where the new note
// starts: where the level first lay 4 dB under what it held, the old tone's release, which the
// new one follows by no more than the gap the level shows.
int reTonguedTrough (const RestrikeLevels& l, int* speaks = nullptr)
{
    if (! l.valid())
        return -1;
    const int t = l.lowestSmoothed (l.rise - l.blocks (0.04), l.at);
    const int from = std::max (t - l.blocks (0.18), l.first + l.blocks (0.05)), to = t - l.blocks (0.08);
    if (to - from + 1 < l.blocks (0.06))
        return -1;
    const double steady = upperMedian (l.levels (std::max (from, t - l.blocks (0.14)), to));
    if (l.smoothSpread (from, to) > 7.0 || steady - l.smooth (t) < 7.0
        || (l.underFor (t, steady - 4.0) < 0.045 - 1e-9 && l.underFor (t, steady - 6.0) < 0.04 - 1e-9))
        return -1;
    double back = -1e9;
    for (int j = t; j < std::min (t + l.blocks (0.25), l.size()); ++j)
        back = std::max (back, l.smooth (j));
    if (back < steady - 6.0 || back < l.smooth (t) + 5.0 || ! speaksDarker (l, from, to, t))
        return -1;
    if (speaks != nullptr)
    {
        int a = t;
        while (a > from && l.smooth (a - 1) <= steady - 4.0)
            --a;
        *speaks = a;
    }
    return t;
}

// The troughs of a level envelope that pass `reTonguedTrough` (the lowest smoothed block within
// 40 ms either side), each with the block where the level has come back 2.5 dB: a blown note's
// slow return out of a re-tongued trough often has no onset, and its descent is too slow for
// `dipReturns`.
std::vector<std::pair<int, int>> reTonguedReturns (const std::vector<double>& db, const std::vector<double>& bright, double seconds)
{
    if (bright.size() != db.size())
        return {};
    return troughReturns (db, seconds, &bright, [] (const RestrikeLevels& l) { return reTonguedTrough (l) == l.rise; });
}

} // namespace

double NoteBuilder::midiOf (double hz) noexcept
{
    return 12.0 * std::log2 (std::max (hz, 0.001) / 440.0) + 69.0;
}

NoteBuilder::NoteBuilder (const PitchEvidence& evidence, const NoteBuildParams& p, double tempoIn, double startBeatIn,
                          const std::atomic<bool>* cancelIn)
    : ev (evidence), params (p), tempo (tempoIn), startBeat (startBeatIn), cancel (cancelIn)
{
    count = static_cast<int> (ev.frames.size());
    rate = ev.sampleRate;
    if (! (rate > 0.0) || ev.hop < 1)
        return;
    hopTime = ev.hop / rate;
    gapFrames = std::max (framesFor (params.gapMs / 1000.0, hopTime), 1);
    stableFrames = std::max (framesFor (0.03, hopTime), 3);
    splitReach = std::max (framesFor (0.11, hopTime), 2);
    confirmFrames = std::max (framesFor (0.04, hopTime), 3);
    lookAheadFrames = std::max (framesFor (0.25, hopTime), 4);
    trimMargin = std::max (framesFor (0.03, hopTime), 2);
    smoothingRadius = std::max (framesFor (0.0133, hopTime), 1);
    stepLag = std::max (framesFor (0.0107, hopTime), 1);
    stepScale = 0.0107 / (stepLag * hopTime);
    onsetThreshold = 2.6 - 2.2 * std::clamp (params.sensitivity, 0.0, 1.0);
    glideLimit = std::max (params.glideCents / 100.0, 0.5);
    halfWindow = 0.5 * ev.window / rate;
    energyLag = static_cast<int> (std::lround (static_cast<double> (ev.pitchOffset - ev.energyOffset) / ev.hop));
    totalTime = ev.sampleCount >= 1 ? static_cast<double> (ev.sampleCount) / rate : 1e9;
}

bool NoteBuilder::isCancelled() const noexcept
{
    return cancelIsSet (cancel);
}

// An onset frame is the steepest step of the rise, which for a played attack lies tens of
// milliseconds after the sound begins, and a bowed or blown attack swells unevenly: the rise
// begins after the quietest block since the energy started to rise (the run of frames whose
// energy ahead stands above the recent quietest), at most a half window back, and after the
// last block of silence there.
double NoteBuilder::onsetTime (int k) const noexcept
{
    if (k < 0 || k >= count)
        return energyTime (std::clamp (k, 0, std::max (count - 1, 0)));
    const auto level = [&] (int j) { return static_cast<double> (ev.frames[static_cast<size_t> (j)].hopLevel); };
    const int limit = std::max (k - std::max (static_cast<int> (std::lround (halfWindow / hopTime)), 1), 0);
    const int from = std::max (riseFrom.empty() ? k : riseFrom[static_cast<size_t> (k)], limit);
    const double floor = level (std::min (k + 1, count - 1)) - 40.0;
    int quietest = -1;
    for (int j = k; j >= from; --j)
    {
        if (level (j) <= floor)
            return energyTime (std::min (j + 1, k));
        if (quietest < 0 || level (j) < level (quietest))
            quietest = j;
    }
    // the blocks quieter one by one before the step (a clean rise) reach back as far
    int j = k;
    while (j > limit && level (j - 1) < level (j) - 0.5 && level (j - 1) > floor)
        --j;
    return energyTime (std::min (j, std::min (quietest + 1, k)));
}

// The first frame of the run of rising energy each frame lies in (itself outside one): the
// 4-block energy ahead at least 0.3 above the quietest of the 8 before, as the onsets are found.
void NoteBuilder::findRises()
{
    riseFrom.assign (static_cast<size_t> (count), 0);
    std::vector<double> q (static_cast<size_t> (count));
    for (int k = 0; k < count; ++k)
        q[static_cast<size_t> (k)] = std::pow (10.0, ev.frames[static_cast<size_t> (k)].hopLevel / 20.0);
    const auto novelty = energyNovelty (q, count);
    bool before = false;
    for (int k = 0; k < count; ++k)
    {
        const bool rising = novelty[static_cast<size_t> (k)] >= kOnsetNovelty;
        riseFrom[static_cast<size_t> (k)] = rising && before ? riseFrom[static_cast<size_t> (k - 1)] : k;
        before = rising;
    }
}

// A glide passes the half semitone at a glide's speed and keeps to it until the new pitch is
// confirmed; a leap's transition is far faster somewhere (several semitones in a few tens of
// milliseconds, even where the two notes overlap, and after the pitch leant toward the new note).
bool NoteBuilder::glidesInto (int changeAt, int confirmAt, double from, double to) const
{
    const int half = std::max (framesFor (0.01, hopTime), 1);
    const double direction = to > from ? 1.0 : -1.0;
    const auto speed = [&] (int at, double* moved) {
        const int a = std::max (at - half, 0), b = std::min (at + half, count - 1);
        if (b <= a || ! voiced (a) || ! voiced (b))
            return -1.0;
        *moved = (track[static_cast<size_t> (b)] - track[static_cast<size_t> (a)]) * direction;
        return *moved / ((b - a) * hopTime);
    };
    double moved = 0.0;
    const double first = speed (changeAt, &moved);
    if (! (first >= 0.0) || ! (moved > 0.0) || first >= kGlideSpeed)
        return false;
    // A legato step's track may cross most of the way just before it passes the half semitone
    // and creep on after: the steepest pace over 0.3 semitone or more of its approach (the frames
    // before the change that never moved away from the new pitch) up to the first frame near
    // the new pitch is a step's.
    int near = -1;
    for (int k = changeAt; k <= std::min (confirmAt + confirmFrames, count - 1) && voiced (k); ++k)
        if (std::abs (track[static_cast<size_t> (k)] - to) <= 0.25)
        {
            near = k;
            break;
        }
    for (int a = std::min (changeAt, near - 1); a >= 0 && a > std::max (changeAt - splitReach, 0) && voiced (a); --a)
    {
        const double crossed = (track[static_cast<size_t> (near)] - track[static_cast<size_t> (a)]) * direction;
        if (crossed >= 0.3 && crossed / ((near - a) * hopTime) >= kGlideSpeed)
            return false;
        if (! voiced (a - 1) || (track[static_cast<size_t> (a)] - track[static_cast<size_t> (a - 1)]) * direction < 0.0)
            break;
    }
    for (int k = changeAt + 1; k <= confirmAt; ++k)
        if (speed (k, &moved) >= kGlideSpeed)
            return false;
    return true;
}

// Whether the pitch rests before a change and after it, within the split reach of each other:
// a legato change crossfades from one held pitch to the next and its track moves only while
// the two sound together, however slowly; a glide moves on before or after its confirmed pitch.
bool NoteBuilder::stepsBetweenRests (int changeAt, double from, double to) const
{
    const int span = 2 * confirmFrames;
    const auto restsAround = [&] (int a, double pitch, double speed, double* at) {
        if (a < 0 || a + span > count)
            return false;
        double lo = 1e9, hi = -1e9;
        for (int k = a; k < a + span; ++k)
        {
            if (! voiced (k))
                return false;
            lo = std::min (lo, track[static_cast<size_t> (k)]);
            hi = std::max (hi, track[static_cast<size_t> (k)]);
        }
        const double slope = (track[static_cast<size_t> (a + span - 1)] - track[static_cast<size_t> (a)]) / ((span - 1) * hopTime);
        if (hi - lo > kRestRange || std::abs (slope) > speed || std::abs (0.5 * (lo + hi) - pitch) > 0.5)
            return false;
        *at = 0.5 * (lo + hi);
        return true;
    };
    int left = -1;
    double before = 0.0, after = 0.0;
    for (int d = changeAt; d >= std::max (changeAt - splitReach, span); --d)
        if (restsAround (d - span, from, kRestSpeed, &before))
        {
            left = d;
            break;
        }
    if (left < 0)
        return false;
    // the two held pitches lie on different keys (a held pitch that moves on its key is intonation)
    for (int r = changeAt; r <= left + splitReach; ++r)
        if (restsAround (r, to, 1e9, &after))
            return std::lround (before) != std::lround (after);
    return false;
}

// The first frame of a leap's transition: back from where the pitch left the note by half a
// semitone over the frames already on their way, and over those where the old pitch has lost
// its hold (its candidate takes under 3/4 of the votes, or a short unvoiced run: the new note
// is sounding under it, as in a legato change).
int NoteBuilder::leavesAt (int changeAt, double from, int* departs) const
{
    int s = changeAt;
    const int limit = std::max (changeAt - std::max (framesFor (0.03, hopTime), 2), 0);
    while (s > limit && voiced (s - 1) && std::abs (track[static_cast<size_t> (s - 1)] - from) > 0.25)
        --s;
    if (departs != nullptr)
        *departs = s;
    const int unsureLimit = std::max (changeAt - std::max (framesFor (0.06, hopTime), 2), 0);
    int t = s, unvoicedRun = 0;
    while (t > unsureLimit)
    {
        const int k = t - 1;
        if (! voiced (k))
        {
            if (++unvoicedRun >= gapFrames)
                break;
            --t;
            continue;
        }
        unvoicedRun = 0;
        if (trackWeight (k) >= 0.75)
            break;
        --t;
        s = t;
    }
    return s;
}

// Where a step of a semitone began: the pitch of a legato change a semitone away reads the
// new key only once the new tone outsounds the old, which a bowed or blown attack under the
// old tone's release takes 30 to 90 ms to do, but it is on its way from the start. Back from
// frame s over the frames moving toward the new key by 1.5 semitones a second or more and a
// tenth of the step's steepest move (the old tone's own drift is slower), up to 50 ms.
int NoteBuilder::stepBegins (int s, double step) const
{
    const double toward = step > 0.0 ? 1.0 : -1.0;
    const auto move = [&] (int k) {
        return voiced (k) && voiced (k - 1) ? (track[static_cast<size_t> (k)] - track[static_cast<size_t> (k - 1)]) * toward : 0.0;
    };
    const int limit = std::max (s - std::max (framesFor (0.05, hopTime), 1), 1);
    double steepest = 0.0;
    for (int k = limit; k <= std::min (s + framesFor (0.03, hopTime), count - 1); ++k)
        steepest = std::max (steepest, move (k));
    const double least = std::max (1.5 * hopTime, 0.1 * steepest);
    int b = s;
    while (b > limit && move (b) >= least)
        --b;
    // (the crossfade's track may stand still for up to 16 ms between two stretches of its move)
    int j = b;
    while (j > limit && j > b - std::max (framesFor (0.016, hopTime), 1) && std::abs (move (j)) < least)
        --j;
    if (j < b && j > limit && move (j) >= least)
        for (b = j; b > limit && move (b) >= least;)
            --b;
    return b;
}

// The vote share of the candidate the track follows at frame k (0 when none lies within half a
// semitone).
double NoteBuilder::trackWeight (int k) const noexcept
{
    const auto& f = ev.frames[static_cast<size_t> (k)];
    double w = 0.0;
    for (int c = 0; c < f.candidateCount && c < 4; ++c)
        if (std::abs (midiOf (f.candidateHz[c]) - track[static_cast<size_t> (k)]) < 0.5)
            w = std::max (w, static_cast<double> (f.candidateWeight[c]));
    return w;
}

bool NoteBuilder::isStable (int i, double* median) const
{
    if (i < 0 || i + stableFrames > count)
        return false;
    std::vector<double> v;
    for (int k = i; k < i + stableFrames; ++k)
    {
        if (! voiced (k))
            return false;
        v.push_back (track[static_cast<size_t> (k)]);
    }
    const double m = upperMedian (v);
    if (median != nullptr)
        *median = m;
    for (double x : v)
        if (std::abs (x - m) > 0.5)
            return false;
    return true;
}

NoteBuilder::Jumpiness NoteBuilder::measureJumpiness (int a, int b) const
{
    Jumpiness out;
    for (int u = a; u <= b && u < count; ++u)
        if (! voiced (u))
        {
            if (a + trimMargin < u && u - trimMargin < b)
                b = u - trimMargin;
            break;
        }
    if (b <= a)
        return out;
    std::vector<double> smooth (static_cast<size_t> (b - a), -1.0), v;
    for (int f = a; f < b; ++f)
    {
        if (! voiced (f))
            continue;
        v.clear();
        for (int m = std::max (f - smoothingRadius, 0); m <= std::min (f + smoothingRadius, count - 1); ++m)
            if (voiced (m))
                v.push_back (track[static_cast<size_t> (m)]);
        smooth[static_cast<size_t> (f - a)] = upperMedian (v);
    }
    double lo = 1e9, hi = -1e9, step = 0.0;
    for (size_t k = 0; k < smooth.size(); ++k)
    {
        if (smooth[k] < 0.0)
            continue;
        lo = std::min (lo, smooth[k]);
        hi = std::max (hi, smooth[k]);
        if (k >= static_cast<size_t> (stepLag) && smooth[k - static_cast<size_t> (stepLag)] >= 0.0)
            step = std::max (step, std::abs (smooth[k] - smooth[k - static_cast<size_t> (stepLag)]));
    }
    out.range = hi > lo ? hi - lo : 0.0;
    out.jumpiness = out.range > 1e-6 ? step * stepScale / out.range : 1.0;
    return out;
}

void NoteBuilder::emitNote (int a, int b, double t0, double t1, bool hardStart, bool hardEnd)
{
    if (a >= b || stopped)
        return;
    if (isCancelled())
    {
        stopped = true;
        return;
    }
    const double minNote = params.minNoteMs / 1000.0;
    const auto hopLevel = [&] (int k) { return static_cast<double> (ev.frames[static_cast<size_t> (k)].hopLevel); };

    if (! hardStart || ! hardEnd)
    {
        std::vector<double> levels;
        for (int f = a; f < b; ++f)
            if (voiced (f) && f + energyLag >= 0 && f + energyLag < count)
                levels.push_back (hopLevel (f + energyLag));
        if (! levels.empty())
        {
            const double h = upperMedian (levels);
            const int e0 = std::clamp (a + energyLag, 0, count), e1 = std::clamp (b + energyLag, 0, count);
            const int r = std::max (static_cast<int> (std::lround (halfWindow / hopTime)), 1);
            if (! hardEnd && e0 < count)
            {
                int L = e0;
                for (int k = e0; k < std::min (e1 + r, count); ++k)
                    if (hopLevel (k) >= h - 12.0)
                        L = k;
                const double C = energyTime (L) + hopTime;
                if (C > t0 + 0.01)
                    t1 = std::min (std::max (t0 + minNote, C), t1);
            }
            if (! hardStart && e0 < count)
            {
                int J = e0;
                while (J > std::max (e0 - r, 0) && hopLevel (J - 1) >= h - 12.0)
                    --J;
                const double begins = std::min (energyTime (J), onsetTime (J));
                if (begins < t1 - 0.01)
                    t0 = std::max (begins, t0);
            }
        }
    }
    t0 = std::max (t0, 0.0);
    t1 = std::min (t1, totalTime);
    if (t1 - t0 < minNote)
        return;

    const double shortGuard = ev.shortWindow > 0 ? 0.6 * ev.shortWindow / rate : halfWindow;
    std::vector<int> guarded;
    // frames of a start read at two, three or four times a period (of the note, or of the one
    // before it at a legato change) take no part in the note
    const auto multipleBelow = [] (double below) {
        return std::abs (below - 12.0) <= 0.5 || std::abs (below - kTwelfth) <= 0.5 || std::abs (below - 24.0) <= 0.5;
    };
    const auto misread = [&] (int f) {
        const double p = track[static_cast<size_t> (f)];
        return f < misreadUntil && (multipleBelow (misreadOf - p) || (misreadBefore > 0.0 && multipleBelow (misreadBefore - p)));
    };
    for (int f = a; f < b; ++f)
    {
        if (! voiced (f) || misread (f))
            continue;
        const double p = frameTime (f);
        const double g = ev.frames[static_cast<size_t> (f)].usedShortWindow ? shortGuard : halfWindow;
        if (! ((hardStart && p < t0 + g) || (hardEnd && p > t1 - g)))
            guarded.push_back (f);
    }
    if (guarded.empty())
        for (int f = a; f < b; ++f)
            if (voiced (f) && ! misread (f))
                guarded.push_back (f);
    if (guarded.empty())
        return;

    const size_t head = static_cast<size_t> (std::max (static_cast<int> (std::lround (0.05 / hopTime)), 3));
    // the number from its first frames at the pitch the note was begun with (a change's
    // transition may still read the pitch it left)
    std::vector<double> v;
    for (size_t k = 0; k < guarded.size() && v.size() < head; ++k)
        if (std::abs (track[static_cast<size_t> (guarded[k])] - beginPitch) <= 0.5)
            v.push_back (track[static_cast<size_t> (guarded[k])]);
    for (size_t k = 0; v.empty() && k < guarded.size() && k < head; ++k)
        v.push_back (track[static_cast<size_t> (guarded[k])]);
    const double first = upperMedian (v);
    ExtractedNote note;
    note.pitch = static_cast<int> (std::lround (first));
    note.centsOffset = (first - note.pitch) * 100.0;
    const double span = std::max (t1 - t0, 1e-6);
    v.clear();
    for (int f : guarded)
    {
        const double rel = (frameTime (f) - t0) / span;
        if (rel >= 0.2 && rel <= 0.8)
            v.push_back (track[static_cast<size_t> (f)]);
    }
    if (! v.empty())
    {
        const double middle = upperMedian (v);
        note.centsOffset = (middle - note.pitch) * 100.0;
        // An attack that scoops into a held pitch gives the note the pitch it holds: a middle
        // more than half a semitone from the start and steady within a semitone (a glide's
        // middle moves, and its note keeps the pitch it starts on).
        const auto [lo, hi] = std::minmax_element (v.begin(), v.end());
        if (std::abs (note.centsOffset) > 50.0 && *hi - *lo <= 1.0)
        {
            note.pitch = static_cast<int> (std::lround (middle));
            note.centsOffset = (middle - note.pitch) * 100.0;
        }
    }

    // Frames the window smears past the refined note times would all pile up at positions 0
    // and 1 with the pitch of the fading tail: they give no bend points unless nothing else does.
    std::vector<int> inside;
    for (int f : guarded)
        if (frameTime (f) >= t0 - 1e-9 && frameTime (f) <= t1 + 1e-9)
            inside.push_back (f);
    if (inside.empty())
        inside = guarded;
    std::vector<ExtractedBendPoint> points;
    double confidenceSum = 0.0;
    for (int f : inside)
    {
        ExtractedBendPoint bp;
        bp.position = std::clamp ((frameTime (f) - t0) / span, 0.0, 1.0);
        bp.cents = (track[static_cast<size_t> (f)] - note.pitch) * 100.0;
        bp.confidence = ev.frames[static_cast<size_t> (f)].confidence;
        confidenceSum += bp.confidence;
        points.push_back (bp);
    }
    note.confidence = confidenceSum / static_cast<double> (points.size());
    std::stable_sort (points.begin(), points.end(),
                      [] (const ExtractedBendPoint& x, const ExtractedBendPoint& y) { return x.position < y.position; });
    if (! hardEnd)
        endOnTheTrend (inside, points, t0, span, t1, note.pitch);
    if (points.front().position > 0.0)
    {
        auto copy = points.front();
        copy.position = 0.0;
        points.insert (points.begin(), copy);
    }
    if (points.back().position < 1.0)
    {
        auto copy = points.back();
        copy.position = 1.0;
        points.push_back (copy);
    }

    // Ramer-Douglas-Peucker at 4 cents.
    std::vector<char> keep (points.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> spans { { 0, points.size() - 1 } };
    int pairs = 0;
    while (! spans.empty())
    {
        if ((++pairs & 255) == 0 && isCancelled())
        {
            stopped = true;
            return;
        }
        const auto [l, r] = spans.back();
        spans.pop_back();
        if (r <= l + 1)
            continue;
        const double width = std::max (points[r].position - points[l].position, 1e-9);
        double worst = -1.0;
        size_t at = l;
        for (size_t k = l + 1; k < r; ++k)
        {
            const double line = points[l].cents + (points[r].cents - points[l].cents) * (points[k].position - points[l].position) / width;
            const double dev = std::abs (points[k].cents - line);
            if (dev > worst)
            {
                worst = dev;
                at = k;
            }
        }
        if (worst > 4.0)
        {
            keep[at] = 1;
            spans.push_back ({ at, r });
            spans.push_back ({ l, at });
        }
    }
    for (size_t k = 0; k < points.size(); ++k)
        if (keep[k])
            note.bends.push_back (points[k]);

    double loud = -120.0;
    const int velEnd = std::min (a + std::max (static_cast<int> (std::lround (0.06 / hopTime)), 2), b);
    for (int f = a; f < velEnd; ++f)
        loud = std::max (loud, static_cast<double> (ev.frames[static_cast<size_t> (f)].level));
    note.velocity = velocityOfAttackDb (loud);

    note.startBeat = t0 * tempo / 60.0 + startBeat;
    note.lengthBeats = std::max ((t1 - t0) * tempo / 60.0, 0.001);
    notes.push_back (std::move (note));
}

// Where the sound ends, the last frames' windows reach past it and read sharp (a lag of the
// emptying window weighs its shorter lags more), and the last full windows still describe the
// pitch half a window back: on a glide the curve would stop short of where it went. Those
// frames give way to a point at the note's end on the line through the last 40 ms of full
// windows (held flat when those scatter or are too few).
void NoteBuilder::endOnTheTrend (const std::vector<int>& inside, std::vector<ExtractedBendPoint>& points, double t0,
                                 double span, double t1, int pitch) const
{
    const auto windowHalf = [&] (int f) {
        return ev.frames[static_cast<size_t> (f)].usedShortWindow && ev.shortWindow > 0 ? 0.5 * ev.shortWindow / rate : halfWindow;
    };
    int lastFull = -1;
    for (int f : inside)
        if (frameTime (f) + windowHalf (f) <= t1 + 1e-9)
            lastFull = f;
    if (lastFull < 0 || lastFull == inside.back())
        return;
    const double tEnd = frameTime (lastFull);
    double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int f : inside)
    {
        const double x = frameTime (f) - tEnd;
        if (f > lastFull || x < -0.04)
            continue;
        const double y = (track[static_cast<size_t> (f)] - pitch) * 100.0;
        n += 1.0;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double lastCents = (track[static_cast<size_t> (lastFull)] - pitch) * 100.0;
    double endCents = lastCents;
    const double den = n * sxx - sx * sx;
    if (n >= 4.0 && den > 1e-12 && t1 - tEnd <= 0.03)
    {
        const double slope = (n * sxy - sx * sy) / den, at = (sy - slope * sx) / n;
        double residual = 0.0;
        for (int f : inside)
        {
            const double x = frameTime (f) - tEnd;
            if (f <= lastFull && x >= -0.04)
                residual += std::pow ((track[static_cast<size_t> (f)] - pitch) * 100.0 - (at + slope * x), 2.0);
        }
        if (std::sqrt (residual / n) <= 8.0)
            endCents = at + slope * (t1 - tEnd);
    }
    const double lastPosition = std::clamp ((tEnd - t0) / span, 0.0, 1.0);
    while (! points.empty() && points.back().position > lastPosition + 1e-12)
        points.pop_back();
    if (points.empty())
        return;
    auto end = points.back();
    end.position = 1.0;
    end.cents = endCents;
    points.push_back (end);
}

// Whether a piece with hard edges at t0 and t1 has a voiced frame whose window lies clear of both.
bool NoteBuilder::hasOwnFrame (int a, int b, double t0, double t1) const
{
    const double shortGuard = ev.shortWindow > 0 ? 0.6 * ev.shortWindow / rate : halfWindow;
    for (int f = a; f < b; ++f)
    {
        const double g = ev.frames[static_cast<size_t> (f)].usedShortWindow ? shortGuard : halfWindow;
        if (voiced (f) && frameTime (f) >= t0 + g && frameTime (f) <= t1 - g)
            return true;
    }
    return false;
}

// After a pitch split at frame s, whether the rise at `rise` is the new note's start: the sound
// was let go before it (its last 30 ms lie 10 dB or more under the loudest of the 100 ms up to
// the split), so the split lay in the old note's fading tail, and no frame whose window lies
// clear of the rise read `pitch`, as a tone that speaks softly before it swells does. The notch
// where two tones crossfade is shallower. A `struck` rise needs no such notch: the frames before
// it read the new key from their windows' edge over the attack.
bool NoteBuilder::startsAtRise (int s, double rise, double pitch, bool struck) const
{
    const auto level = [&] (int k) { return static_cast<double> (ev.frames[static_cast<size_t> (k)].hopLevel); };
    const int a = std::clamp (s + energyLag, 0, count - 1);
    double loudest = -200.0;
    for (int k = std::max (a - framesFor (0.1, hopTime), 0); k <= a; ++k)
        loudest = std::max (loudest, level (k));
    double power = 0.0;
    int blocks = 0;
    for (int k = a; k < count && energyTime (k) < rise - 1e-9; ++k)
        if (energyTime (k) >= rise - 0.03 - 1e-9)
        {
            power += std::pow (10.0, level (k) / 10.0);
            ++blocks;
        }
    if (! struck && (blocks == 0 || 10.0 * std::log10 (power / blocks + 1e-30) > loudest - 10.0))
        return false;
    const double shortGuard = ev.shortWindow > 0 ? 0.6 * ev.shortWindow / rate : halfWindow;
    for (int f = s; f < count; ++f)
    {
        if (frameTime (f) + (ev.frames[static_cast<size_t> (f)].usedShortWindow ? shortGuard : halfWindow) > rise)
            break;
        if (voiced (f) && std::abs (track[static_cast<size_t> (f)] - pitch) <= 0.5)
            return false;
    }
    return true;
}

// Whether a struck or plucked note begun at frame `from` rings on `pitch` over frames [a, b)
// while its pitch reads a multiple of its period under it: no onset from 50 ms before a, every
// frame still holds a reading on the key (a tenth of the votes or more), and the level there lies
// 6 dB or more under the note's loudest and does not climb. A legato change down an octave
// swells into its new tone.
bool NoteBuilder::ringsOnItsKey (int from, int a, int b, double pitch) const
{
    if (b > count || a < from)
        return false;
    for (int k = std::max (a - framesFor (0.05, hopTime), from); k < b; ++k)
        if (ev.frames[static_cast<size_t> (k)].onsetStrength > 0.0f || dipMark[static_cast<size_t> (k)] != 0)
            return false;
    for (int k = a; k < b; ++k)
    {
        const auto& f = ev.frames[static_cast<size_t> (k)];
        bool holds = false;
        for (int c = 0; c < f.candidateCount && ! holds; ++c)
            holds = f.candidateWeight[c] >= 0.1f && std::abs (midiOf (f.candidateHz[c]) - pitch) <= 1.5;
        if (! holds)
            return false;
    }
    const auto level = [&] (int k) { return hopDb[static_cast<size_t> (std::clamp (k + energyLag, 0, count - 1))]; };
    double loudest = -200.0, before = -200.0, during = -200.0;
    for (int k = from; k < a; ++k)
        loudest = std::max (loudest, level (k));
    for (int k = std::max (a - framesFor (0.03, hopTime), from); k < a; ++k)
        before = std::max (before, level (k));
    for (int k = a; k < b; ++k)
        during = std::max (during, level (k));
    return during <= loudest - 6.0 && during <= before + 1.5;
}

// Whether the sound went on from frame a to frame b: no hop block of theirs (at the pitch times)
// 12 dB or more under the quieter of the two ends.
bool NoteBuilder::soundsThrough (int a, int b) const noexcept
{
    const auto level = [&] (int f) {
        return static_cast<double> (ev.frames[static_cast<size_t> (std::clamp (f + energyLag, 0, count - 1))].hopLevel);
    };
    const double floor = std::min (level (a - 1), level (b)) - 12.0;
    for (int f = a; f <= b; ++f)
        if (level (f) < floor)
            return false;
    return floor > -100.0;
}

// Whether frame k's onset starts a note of its own in the note that began at frame `from` on
// `pitch`: a strong onset after which the pitch lies on another key than both that pitch and
// the note's last frames, or a rise that is the key struck again (`RestrikeLevels`).
bool NoteBuilder::attacksAgain (int from, int k, double pitch, bool strongOnset, double* start) const
{
    if (start != nullptr)
        *start = onsetTime (k);
    // the pitch over the split reach after the onset, which a misread lasting a few frames at the
    // dip does not move
    std::vector<double> v;
    for (int j = k; j < std::min (k + splitReach, count) && voiced (j); ++j)
        v.push_back (track[static_cast<size_t> (j)]);
    const double at = v.empty() ? track[static_cast<size_t> (k)] : upperMedian (v);
    // the key the note holds over the half second before, which a reference pitch confirmed in a
    // slide into it can miss by a semitone
    std::vector<double> held;
    for (int j = std::max ({ from, k - framesFor (0.5, hopTime), 0 }); j < k; ++j)
        if (voiced (j))
            held.push_back (track[static_cast<size_t> (j)]);
    const auto otherKey = [at] (double p) { return std::abs (at - p) > 0.5 && std::lround (at) != std::lround (p); };
    if (otherKey (pitch) && (held.empty() || otherKey (upperMedian (held))))
        return strongOnset;
    // the note's hop blocks begin at its start frame's energy instant; a rise there is its own
    const int first = std::clamp (from + energyLag, 0, count - 1);
    if (k <= first)
        return false;
    const int rise = std::clamp (riseFrom.empty() ? k : riseFrom[static_cast<size_t> (k)], first, k);
    const RestrikeLevels levels { hopDb, hopTime, first, rise, k, brightDb.empty() ? nullptr : &brightDb };
    // (in a sound whose attacks dip inside themselves, the dip before an attack's own is where it was tongued)
    if (const int dip = dipsInsideAttacks (k) ? reattackDip (levels) : -1; dip >= 0 && (held.empty() || std::abs (at - upperMedian (held)) <= 0.3))
    {
        if (start != nullptr)
            *start = energyTime (dip);
        return true;
    }
    const auto struck = levels.struckAgain (strongOnset);
    if (struck == RestrikeLevels::Struck::no)
    {
        // (on the note's pitch: a dip between two tones a fraction of a semitone apart is their beat)
        int speaks = -1;
        int t = reTonguedTrough (levels, &speaks);
        // (a blown or bowed tone let go while it still swelled: not in the swell of its first
        // quarter second, where a voice's soft start rises unevenly)
        if (t < 0 && (rise - first) * hopTime >= 0.25)
            speaks = t = reblownTrough (levels);
        if (t < 0)
            speaks = t = otherLevelTrough (levels);
        // (a held tone let go and tongued again whose dip falls and comes back alike, a flute's,
        // when the new tone's pitch scoops into the key from 10 ms before the trough to 50 ms
        // after it: a held tone's notch keeps its pitch)
        if (t < 0 && ! held.empty())
        {
            const int deep = levels.heldDipTrough (kDeepSoon);
            double scoop = 0.0;
            for (int f = deep - energyLag - framesFor (0.01, hopTime); deep >= 0 && f <= deep - energyLag + framesFor (0.05, hopTime); ++f)
                if (f >= 0 && f < count && voiced (f))
                    scoop = std::max (scoop, std::abs (track[static_cast<size_t> (f)] - upperMedian (held)));
            if (scoop >= kScoop)
                speaks = t = deep;
        }
        if (t < 0 || (! held.empty() && std::abs (at - upperMedian (held)) > 0.3))
            return false;
        if (start != nullptr)
            *start = energyTime (speaks);
        return true;
    }
    // a wide dip between two tones a fraction of a semitone apart is their beat as they crossfade
    // (a beat that dips as deep again and again is no steady tone's `heldDipTrough`)
    if (struck == RestrikeLevels::Struck::byDip && levels.dipStart() < 0 && levels.heldDipTrough() < 0
        && (held.empty() || std::abs (at - upperMedian (held)) > 0.3))
        return false;
    // (out of a gap of near silence the new note starts where the level comes back: the dip's
    // start is the old tone's release)
    if (struck == RestrikeLevels::Struck::byDip && start != nullptr)
        *start = levels.sankBefore() ? onsetTime (k) : energyTime (levels.dipNoteStart());
    return struck != RestrikeLevels::Struck::no;
}

std::vector<ExtractedNote> NoteBuilder::build (const PitchEvidence& evidence, const NoteBuildParams& params, double tempo,
                                               double startBeat, const std::atomic<bool>* cancel)
{
    NoteBuilder builder (evidence, params, tempo, startBeat, cancel);
    return builder.run();
}

std::vector<ExtractedNote> NoteBuilder::run()
{
    notes.clear();
    stopped = false;
    if (count == 0 || ! (rate > 0.0) || ev.hop < 1 || ev.hop / rate > 0.012000001)
        return {};
    track = trackPitch (ev, cancel);
    if (isCancelled())
        return {};
    voiceSteadyTones();
    findRises();
    hopDb.resize (static_cast<size_t> (count));
    for (int k = 0; k < count; ++k)
        hopDb[static_cast<size_t> (k)] = ev.frames[static_cast<size_t> (k)].hopLevel;
    brightDb.clear();
    if (params.input != nullptr && params.inputCount > 0)
        for (int k = 0; k < count; ++k)
            brightDb.push_back (brightLevelDb (params.input, params.inputCount,
                                               static_cast<std::int64_t> (k) * ev.hop - ev.window / 2, ev.hop));
    // (the input's short-block levels and onsets, as the classic extractor reads them)
    ClassicExtractRequest q;
    q.input = params.input;
    q.inputCount = params.inputCount;
    q.inputRate = rate;
    const auto in = InputLevels::of (q);
    // (the passes read the same notes' frames between the partials again and again)
    const BetweenPartials::Scope shared (params.input, params.inputCount, rate);
    // how each passage's attacks out of silence shape themselves, read over the passages these
    // measures tell apart
    const auto frameAt = [&] (int block) { return std::clamp (static_cast<int> (std::lround (block * in.seconds / hopTime)), 0, count); };
    const auto framesOf = [&] (const SoundPassage& p) {
        return SoundPassage { p.from <= 0 ? 0 : frameAt (p.from), p.to >= static_cast<int> (in.db.size()) ? count : frameAt (p.to) };
    };
    const auto strongIn = [&] (const SoundPassage& p) {
        std::vector<std::pair<int, int>> strong;
        for (int k = p.from; k < p.to; ++k)
            if (ev.frames[static_cast<size_t> (k)].onsetStrength > onsetThreshold)
                strong.emplace_back (std::clamp (riseFrom[static_cast<size_t> (k)], 0, k), k);
        return strong;
    };
    const auto dipsIn = [&] (const SoundPassage& p) { return attacksDipInside (hopDb, hopTime, strongIn (framesOf (p))); };
    const auto decaysIn = [&] (const SoundPassage& p) { return attacksDieAway (hopDb, hopTime, strongIn (framesOf (p))); };
    std::vector<SoundPassage> inputPassages;
    if (! in.db.empty())
        inputPassages = soundPassages (in.db, in.bright, in.seconds, [&] (const SoundPassage& a, const SoundPassage& b) {
            return dipsIn (a) != dipsIn (b) || decaysIn (a) != decaysIn (b);
        });
    passages.clear();
    passageDipsInside.clear();
    passageDecays.clear();
    for (const auto& p : inputPassages)
    {
        passages.push_back (framesOf (p));
        passageDipsInside.push_back (dipsIn (p) ? 1 : 0);
        passageDecays.push_back (decaysIn (p) ? 1 : 0);
    }
    if (passages.empty())
    {
        std::vector<std::pair<int, int>> strong = strongIn ({ 0, count });
        passages.push_back ({ 0, count });
        passageDipsInside.push_back (attacksDipInside (hopDb, hopTime, strong) ? 1 : 0);
        passageDecays.push_back (attacksDieAway (hopDb, hopTime, strong) ? 1 : 0);
    }
    // a slow return out of a dip, which the onset detector can miss, is asked about as a weak onset
    dipMark.assign (static_cast<size_t> (count), 0);
    // (an onset in the return takes the rise from the trough instead)
    const int near = std::max (framesFor (0.03, hopTime), 1);
    auto returns = dipReturns (hopDb, hopTime);
    for (const auto& r : reTonguedReturns (hopDb, brightDb, hopTime))
        if (std::none_of (returns.begin(), returns.end(), [&] (const auto& d) { return std::abs (d.first - r.first) <= near; }))
            returns.push_back (r);
    for (const auto& r : troughReturns (hopDb, hopTime, nullptr, [] (const RestrikeLevels& l) { return l.heldDipTrough (kDeepSoon) == l.rise; }))
        if (std::none_of (returns.begin(), returns.end(), [&] (const auto& d) { return std::abs (d.first - r.first) <= near; }))
            returns.push_back (r);
    for (const auto& r : reblownReturns (hopDb, hopTime))
        if (std::none_of (returns.begin(), returns.end(), [&] (const auto& d) { return std::abs (d.first - r.first) <= near; }))
            returns.push_back (r);
    for (const auto& [trough, back] : returns)
    {
        bool taken = false;
        for (int k = trough; k <= std::min (back + 3 * near, count - 1); ++k)
        {
            const auto strength = static_cast<double> (ev.frames[static_cast<size_t> (k)].onsetStrength);
            if (strength > 0.0 && k <= back + near)
            {
                riseFrom[static_cast<size_t> (k)] = std::min (riseFrom[static_cast<size_t> (k)], trough);
                taken = true;
            }
            // a strong onset soon after the trough is the new note's attack, read as it is
            taken = taken || strength > onsetThreshold;
        }
        if (! taken)
        {
            dipMark[static_cast<size_t> (back)] = 1;
            riseFrom[static_cast<size_t> (back)] = std::min (riseFrom[static_cast<size_t> (back)], trough);
        }
    }

    const double minNote = params.minNoteMs / 1000.0;
    const int back = std::max (static_cast<int> (std::lround ((2.0 * halfWindow + 0.03) / hopTime)), 20);
    const int quiet = std::max (static_cast<int> (std::lround (0.025 / hopTime)), 2);
    const auto onset = [&] (int k) { return static_cast<double> (ev.frames[static_cast<size_t> (k)].onsetStrength); };

    bool inNote = false, splitStart = false, pitchSplit = false, pending = false, throughStart = false, attackBegun = false;
    int startFrame = 0, anchor = 0, run = 0, changeFrame = 0, timeFrame = 0, gapEnd = -1;
    int awaitAttack = -1;  // the stronger attack a weaker one gave way to (`strongerAttackAhead`)
    double startTime = 0.0, notePitch = 0.0;
    // the key of the note the last gap ended and its loudest level (none when it was too short to
    // be a note); and the frame a tail of it taken up again began at (-1: none)
    int endedKey = -1;
    double endedPeak = -120.0;
    int tailFrom = -1;
    const auto hardStart = [&] { return splitStart || anchor != startFrame; };
    const auto begin = [&] (int at, double time, double pitch, bool bySplit) {
        inNote = true;
        startFrame = anchor = changeFrame = timeFrame = at;
        startTime = time;
        notePitch = pitch;
        splitStart = bySplit;
        pitchSplit = false;
        throughStart = false;
        beginPitch = pitch;
        misreadUntil = -1;
        misreadBefore = 0.0;
        run = 0;
        pending = false;
        awaitAttack = -1;
    };

    for (int i = 0; i < count && ! stopped; ++i)
    {
        if ((i & 255) == 0 && isCancelled())
            return {};
        if (! inNote)
        {
            // (a tail taken up again goes on while it keeps to the key, without an attack)
            if (tailFrom >= 0 && voiced (i) && std::abs (track[static_cast<size_t> (i)] - endedKey) <= 0.5 && onset (i) <= onsetThreshold)
                continue;
            tailFrom = -1;
            double median = 0.0;
            if (voiced (i) && isStable (i, &median))
            {
                double time = frameTime (i);
                bool attack = false;
                // (the attack that began the note before is not this one's, nor one its voiced
                // frames went on through)
                for (int j = std::max (i - back, 0); j <= i; ++j)
                    if (onset (j) > onsetThreshold && (gapEnd < 0 || (j >= gapEnd && onsetTime (j) > startTime + 0.03)))
                    {
                        time = onsetTime (j);
                        attack = true;
                        break;
                    }
                // Where the pitch was lost for just over the gap at a legato change while the sound
                // went on, the new note starts where the note before it ended.
                const bool through = ! attack && gapEnd >= 0 && i - gapEnd <= 2 * gapFrames && soundsThrough (gapEnd, i);
                if (through)
                    time = frameTime (gapEnd);
                // A held tone dying away whose pitch was lost and is found again on its key within
                // half a second, without an attack, 15 dB or more under the note's loudest, the
                // sound going on through the gap (its level never 12 dB under where it is found
                // again: a piano's strings beating in its decay), is that note's tail: no note.
                if (! attack && gapEnd >= 0 && i - gapEnd <= framesFor (0.5, hopTime) && std::abs (median - endedKey) <= 0.5
                    && ev.frames[static_cast<size_t> (i)].level <= endedPeak - 15.0)
                {
                    bool goesOn = true;
                    for (int k = gapEnd; k < i && goesOn; ++k)
                        goesOn = ev.frames[static_cast<size_t> (k)].level >= ev.frames[static_cast<size_t> (i)].level - 12.0;
                    if (goesOn)
                    {
                        tailFrom = i;
                        continue;
                    }
                }
                begin (i, time, median, false);
                // The sound that went on may be the tone let go and a key struck: an attack
                // that follows at once is this note's start.
                throughStart = through;
                attackBegun = attack;
            }
            continue;
        }

        // A note takes the attack that follows at once as its anchor, and as its start by the rules
        // below (not one a stronger onset follows within a pitch window: that one is the attack).
        if (onset (i) > onsetThreshold && anchor == startFrame && (! splitStart || pitchSplit) && strongerOnsetAhead (i) < 0
            && energyTime (i) - startTime <= halfWindow + 0.02 && (startTime >= frameTime (timeFrame) - 1e-9 || throughStart))
        {
            const double rise = onsetTime (i);
            // After a pitch split the rise is the new note's start when it comes first or when the
            // split lay in the old note's fading tail; a later rise out of a crossfade, or a soft
            // start, is the new note swelling again.
            if (pitchSplit)
            {
                // a struck attack (its noise brightens the input, or in a sound whose attacks
                // die away it comes back louder out of a string still dying away slowly, within
                // 4.5 dB over the 50 ms before it) is the new note's start too
                const int first = std::max (i - framesFor (0.3, hopTime), 0);
                const RestrikeLevels levels { hopDb, hopTime, first, std::clamp (riseFrom[static_cast<size_t> (i)], first + 1, i), i,
                                              brightDb.empty() ? nullptr : &brightDb };
                double tail = -200.0;
                for (int j = std::max (levels.rise - framesFor (0.05, hopTime), 0); j < levels.rise; ++j)
                    tail = std::max (tail, levels.level (j));
                const bool struck = levels.brighterAttack() || (attacksDecay (i) && tail <= levels.level (levels.rise) + 4.5 && levels.louderAgain());
                startTime = rise <= startTime || startsAtRise (timeFrame, rise, notePitch, struck) ? rise : startTime;
            }
            else
                // (a note begun without an attack whose steepest step came before its first
                // steady pitch, a struck bar's pitch settling, starts at the rise, after the note
                // before it)
                startTime = ! splitStart && ! attackBegun && ! throughStart && energyTime (i) < startTime
                                    && (gapEnd < 0 || rise >= frameTime (gapEnd))
                                ? rise
                                : std::max (rise, startTime);
            anchor = i;
            if (! voiced (i))
                continue;
        }
        else if (! voiced (i))
        {
            if (++run >= gapFrames)
            {
                const int end = i - run + 1;
                const auto before = notes.size();
                emitNote (startFrame, end, startTime, frameTime (end), hardStart(), false);
                inNote = false;
                gapEnd = end;
                endedKey = notes.size() > before ? notes.back().pitch : -1;
                endedPeak = -120.0;
                for (int k = startFrame; k < end && endedKey >= 0; ++k)
                    endedPeak = std::max (endedPeak, static_cast<double> (ev.frames[static_cast<size_t> (k)].level));
            }
            continue;
        }

        run = 0;
        // (the frames up to the stronger attack a weaker one gave way to change nothing)
        if (i < awaitAttack)
            continue;
        bool confirm = false;
        double struckAt = 0.0;
        if ((onset (i) <= 0.0 && dipMark[static_cast<size_t> (i)] == 0) || (i - anchor) * hopTime < minNote
            || ! attacksAgain (startFrame, i, notePitch, onset (i) > onsetThreshold, &struckAt))
        {
            if (pending)
                confirm = true;
            else if (std::abs (track[static_cast<size_t> (i)] - notePitch) > 0.5)
            {
                pending = true;
                changeFrame = i;
            }
        }
        // (and whether a key change waits to be confirmed or not, the stronger attack is the start)
        else if (const int stronger = strongerAttackAhead (startFrame, i, notePitch); stronger > i)
        {
            awaitAttack = stronger;
            pending = false;
        }
        else if (pending)
            confirm = true;
        // An attack that follows a pitch split before the piece has a frame clear of its window
        // is the new note's own: it keeps the start the split gave it.
        else if (pitchSplit && anchor == startFrame && ! hasOwnFrame (startFrame, i, startTime, onsetTime (i)))
            anchor = i;
        else
        {
            const double at = struckAt;
            emitNote (startFrame, i, startTime, at, hardStart(), true);
            double median = track[static_cast<size_t> (i)];
            bool all = i + stableFrames <= count;
            std::vector<double> v;
            for (int k = i; all && k < i + stableFrames; ++k)
            {
                all = voiced (k);
                v.push_back (track[static_cast<size_t> (k)]);
            }
            if (all)
                median = upperMedian (v);
            begin (i, at, median, true);
            continue;
        }
        if (! confirm)
            continue;

        const int c = confirmFrames;
        if (i + c > count)
            continue;
        std::vector<double> v;
        bool ok = true;
        for (int k = i; k < i + c && ok; ++k)
        {
            ok = voiced (k);
            v.push_back (track[static_cast<size_t> (k)]);
        }
        if (! ok)
            continue;
        const double m = upperMedian (v);
        for (double x : v)
            ok = ok && std::abs (x - m) <= 0.5;
        ok = ok && std::abs (track[static_cast<size_t> (i + c - 1)] - track[static_cast<size_t> (i)]) <= 0.25;
        for (int k = i; ok && k < std::min (i + c + quiet, count); ++k)
            ok = voiced (k);
        if (! ok)
            continue;

        const int aheadEnd = std::min (i + lookAheadFrames, count);
        bool ends = i + lookAheadFrames >= count, returns = false;
        for (int k = i; k < aheadEnd; ++k)
        {
            if (! voiced (k))
            {
                ends = true;
                break;
            }
            if (std::abs (track[static_cast<size_t> (k)] - notePitch) < 0.25)
            {
                returns = true;
                break;
            }
        }
        const int from = i <= lookAheadFrames ? startFrame : std::max (startFrame, i - lookAheadFrames);
        const auto jump = measureJumpiness (from, aheadEnd);
        // The confirmed pitch itself beyond the glide limit is no excursion, whatever the stretch
        // measured (it ends at an unvoiced frame, which may lie before the change).
        const bool real = (! returns && ! ends) || 0.5 * jump.range > glideLimit || jump.jumpiness >= 0.45
                       || std::abs (m - notePitch) > glideLimit;
        pending = false;
        if (! real)
            continue;
        const int lag = i - changeFrame;
        const bool moved = std::abs (m - notePitch) > 0.5;
        // A note split off at a legato change that rises an octave, a twelfth or two octaves
        // before anything else happens was the new tone's start read at a multiple of its
        // period, and one that lay that far under the note before it and moves on within 100 ms
        // was the change read at a multiple of the old tone's: it is the new tone. So is one
        // begun out of a gap with no attack, whose windows reached into a plucked attack.
        const auto multiple = [] (double d) {
            return std::abs (d - 12.0) <= 0.5 || std::abs (d - kTwelfth) <= 0.5 || std::abs (d - 24.0) <= 0.5;
        };
        const bool fromGap = ! pitchSplit && ! splitStart && ! attackBegun;
        if (moved && (pitchSplit || fromGap) && anchor == startFrame && i - startFrame <= lookAheadFrames
            && (multiple (m - notePitch)
                || (pitchSplit && multiple (splitFrom - notePitch) && std::abs (m - splitFrom) > 0.5
                    && changeFrame - startFrame <= framesFor (0.1, hopTime))))
        {
            // (one that comes back to the note's pitch within the look-ahead was the note read
            // at a fraction of its period for a while: the same note)
            if (returns && multiple (m - notePitch))
                continue;
            misreadUntil = i;
            misreadBefore = multiple (m - notePitch) ? 0.0 : splitFrom;
            misreadOf = beginPitch = m;
            notePitch = m;
            pitchSplit = false;
            continue;
        }
        // A plucked string dying away on its key, read for a while at a multiple of its period
        // with no attack, is the same note (the readings under it are not refined: they lie up
        // to 3/4 of a semitone off).
        const auto roughMultiple = [] (double d) {
            return std::abs (d - 12.0) <= 0.75 || std::abs (d - kTwelfth) <= 0.75 || std::abs (d - 24.0) <= 0.75;
        };
        if (moved && attacksDecay (i) && roughMultiple (notePitch - m) && ringsOnItsKey (startFrame, changeFrame, i + c, notePitch))
        {
            misreadUntil = i + c;
            misreadOf = notePitch;
            misreadBefore = 0.0;
            continue;
        }
        // (a pitch drifting within its key, as a plucked string's does as it dies away, splits nothing)
        const bool otherKey = std::lround (m) != std::lround (notePitch);
        if (moved && otherKey && lag <= splitReach && (! glidesInto (changeFrame, i, notePitch, m) || stepsBetweenRests (changeFrame, notePitch, m)))
        {
            // the new note's pitch frames begin where the pitch has left the old one
            int departs = 0;
            const int s = leavesAt (changeFrame, notePitch, &departs);
            int timeFrom = s;
            if (std::abs (m - notePitch) <= 1.5)
                timeFrom = stepBegins (s, m - notePitch);
            double at = frameTime (timeFrom);
            if (std::abs (m - notePitch - 12.0) <= 0.5)
            {
                // not when the new key was struck after that fall, or the sound sank 20 dB or
                // more under its level of the 100 ms before it (a tone let go before a gap)
                const double fell = octaveUpChange (params.input, params.inputCount, rate, notePitch, m, at, startTime + 0.06);
                bool apart = std::isnan (fell);
                double before = -1e9, between = 1e9;
                for (int k = 0; k < count && ! apart; ++k)
                {
                    const double e = energyTime (k), level = ev.frames[static_cast<size_t> (k)].hopLevel;
                    if (e > fell - 0.1 && e <= fell)
                        before = std::max (before, level);
                    if (e > fell && e <= at)
                    {
                        between = std::min (between, level);
                        apart = onset (k) > onsetThreshold;
                    }
                }
                at = apart || between < before - 20.0 ? at : fell;
            }
            emitNote (startFrame, s, startTime, at, hardStart(), true);
            splitFrom = notePitch;
            begin (departs, at, m, true);
            timeFrame = timeFrom;
            pitchSplit = true;
            misreadUntil = i;
            misreadOf = m;
        }
        // A note begun by a split took its pitch from frames that may still have been arriving:
        // where it settles within half a semitone of that is its pitch.
        else if (lag > splitReach || moved || splitStart)
            notePitch = m;
    }
    if (inNote && ! stopped)
    {
        const int end = count - run;
        emitNote (startFrame, end, startTime, frameTime (end), hardStart(), false);
    }
    if (stopped || isCancelled())
        return {};
    joinPartialReadings();
    joinHeldOverNoise();
    // (a tone read an octave under its key, where a stop an octave under it sounds as loud)
    if (params.input != nullptr && tempo > 0.0)
        for (auto& n : notes)
        {
            const double from = (n.startBeat - startBeat) * 60.0 / tempo, to = from + n.lengthBeats * 60.0 / tempo;
            if (n.pitch + 12 <= 127 && soundsAnOctaveOver (params.input, params.inputCount, rate, from, to, n.pitch))
                n.pitch += 12;
        }
    startAtKeyChanges();
    startAtKeyRises();
    joinUpperPartialStarts();
    startAtReleases (in);
    // (a swell joined first, so that a stroke again inside it is read over the whole held note)
    joinSwells (in);
    splitRebowed (in);
    splitRepeatedAttacks (in);
    splitAtStrokeBursts (in);
    joinSwells (in);
    splitSemitoneSteps();
    // (after the joins and splits, which read a note's level from its start)
    startAtKeyClimbs();
    // (a start read in the tone before's beat, or at an attack's second rise, after the others)
    startAtOwnAttacks();
    startAtFirstRises();
    // (a quiet note under the release of the note before, after the starts read at attacks)
    startAtUnsureFrames();
    startAtQuietAttacks();
    // (after the joins and splits, which read a note's level from where the pitch frames began it)
    joinMisreadFundamentals();
    keyByHeldPitch();
    // (after the starts read at attacks and keys, which read the note before a start as the tone
    // it takes over from)
    splitAtReleaseStrikes (in);
    splitAtPhaseRestarts (notes, params.input, params.inputCount, rate, startBeat, tempo);
    // (over a recording's noise, a note begun where its key's partials rose out of it)
    startNotesOverTheNoise (notes, params.input, params.inputCount, rate, tempo, startBeat);
    return std::move (notes);
}

} // namespace tq
