#include "voice/engine/PitchTrackTranscription.h"

#include "tuning/PitchTrackHelpers.h"
#include "voice/engine/CurvePointAccess.h"
#include "voice/engine/CurveReducer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tq
{

namespace
{

constexpr float kConfidence = 0.4f;
constexpr float kSolidClarity = 0.75f;  // below it a fast pitch move is not trusted
constexpr float kClearClarity = 0.9f;   // a held note reads above it
constexpr std::size_t kMaxPitchPoints = 64;
constexpr double kReachedKey = 0.25;         // a pitch this near a key has gone to it
constexpr double kSwellClimbSeconds = 0.04;  // a level climbing out of a dip slower than this swells

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }
double clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }  // NaN gives 0

int clampNote(long long n) { return static_cast<int>(std::clamp<long long>(n, 0, 127)); }

// A count of frames from a duration, held to a range that an int takes.
long long framesFor(double beats, double dt) { return std::llround(std::clamp(beats / dt, 0.0, 1.0e9)); }

struct Segment
{
    int s = 0, e = 0;  // inclusive
};

struct Piece
{
    int first = 0;  // frame index
    int note = 0;   // before transposition
};

class Transcriber
{
public:
    Transcriber(NoteSequence& seq, std::vector<TrackPoint> pts, const PitchTrackParams& p, const VoicePrintSettings& r)
        : sequence(seq), track(std::move(pts)), params(p), print(r)
    {
        start.gateThreshold = params.startPeak;
        hold.gateThreshold = params.holdPeak;
        key.snapToKey = print.voiceNoteSnapKey;
        key.mask = params.scaleMask;
        key.root = params.keyRoot;
        correctionKey = key;
        correctionKey.snapToKey = true;
    }

    std::vector<int> run(const NotePolishCallback& polish);

private:
    const TrackPoint& at(int i) const { return track[static_cast<std::size_t>(i)]; }
    bool startVoiced(int i) const { return isFrameVoicedToStart(start, at(i).pitch, at(i).clarity, at(i).peak); }
    bool holdVoiced(int i) const { return isFrameVoicedToHold(hold, at(i).pitch, at(i).clarity, at(i).peak); }

    std::vector<Segment> findSegments() const;
    std::vector<double> readPitches(const Segment& seg, std::vector<std::uint8_t>& taken) const;
    std::vector<double> framePitches(const Segment& seg, bool correct, int heldKey) const;
    double heldPitch(const Segment& seg, const std::vector<double>& pitch) const;
    void joinPassingPieces(std::vector<Piece>& pieces, const Segment& seg, const std::vector<double>& pitch) const;
    int velocityAt(int first, int last) const;
    void writePitchCurve(int id, const Segment& seg, const std::vector<double>& pitch, double noteStart,
                         double noteLength, double notePitch);
    void writeExpression(int id, int first, int last, double noteStart, double noteLength);

    NoteSequence& sequence;
    std::vector<TrackPoint> track;
    const PitchTrackParams& params;
    const VoicePrintSettings& print;
    FrameVoicing start { kConfidence, 0.0f }, hold { kConfidence, 0.0f };
    VoiceKey key, correctionKey;
    int n = 0;
    double dt = 0.0;   // beats per frame
    double spf = 0.0;  // seconds per frame
    double mpf = 0.0;  // milliseconds per frame
    int gapFrames = 1, minFrames = 2;
};

std::vector<Segment> Transcriber::findSegments() const
{
    std::vector<Segment> segments;
    // A note held through a swell (the level down and slowly up again on one pitch) stays one
    // note. A print with a curve splits at 0.3 where the key changes.
    const double dipDepth = print.scaleSplit ? 0.2 : 0.3;
    const int attackFrames = std::max(2, static_cast<int>(std::lround(0.02 / spf)));
    const int settleFrames = std::max(2, static_cast<int>(std::lround(0.1 / spf)));  // a slow attack's pitch is there by then
    std::vector<double> envelope(static_cast<std::size_t>(n), 0.0);  // E as it stood at each frame
    // The note's level a key struck again rises above: E, but falling by 0.5 % a frame of 128
    // samples at 48 kHz whatever the file's rate (E itself sinks twice as fast at 96 kHz, and a
    // swell would rise above it there).
    std::vector<double> noteLevel(static_cast<std::size_t>(n), 0.0);
    const double decay = std::pow(0.995, spf / (128.0 / 48000.0));
    // Unvoiced frames inside a note are bridged, but not a rest: the level fallen under a tenth
    // of the note's for 30 ms ends it, so a syllable sung after a short breath is a note of its own.
    const int restFrames = std::max(2, static_cast<int>(std::lround(0.03 / spf)));
    bool open = false, dip = false;
    int s = 0, v = 0, u = 0, d = 0, dipFrom = 0, quiet = 0;
    double m = 0.0, E = 0.0, L = 0.0;
    auto emit = [&](int a, int b) {
        if (b - a + 1 >= minFrames)
            segments.push_back({ a, b });
    };
    for (int i = 0; i < n; ++i)
    {
        const double rms = at(i).rms;
        if (!open)
        {
            if (startVoiced(i))
                open = true, s = v = i, u = 0, quiet = 0, dip = false, E = L = rms;
            continue;
        }
        if (holdVoiced(i))
        {
            if (!dip && i - s >= minFrames)
            {
                // The same key struck again while it still sounds: the level, a little down from
                // the note's as the key was let go, rises by 70 % within 20 ms to above it
                // (a swell only comes back), and the pitch 100 ms on is the one held before it.
                int j = i - 1;
                for (int k = std::max(s + 1, i - attackFrames); k < i; ++k)
                    if (at(k).rms < at(j).rms)
                        j = k;
                const double low = at(j).rms;
                const float before = at(std::max(s, j - 2)).pitch, after = at(std::min(n - 1, i + settleFrames)).pitch;
                const float earlier = at(std::max(s, j - settleFrames)).pitch;
                const double held = noteLevel[static_cast<std::size_t>(j)];
                // A shallower let-go (to 85 % of the level) counts when the level more than
                // doubles within those 20 ms: a swell never rises that fast.
                const bool struck = (rms >= 1.7 * low && low < 0.75 * held) || (rms >= 2.2 * low && low < 0.85 * held);
                if (j - s >= minFrames && struck && rms > 1.1 * held && before > 0.0f && after > 0.0f
                    && earlier > 0.0f && std::abs(after - before) < 0.5f && std::abs(after - earlier) < 0.5f)
                {
                    int rise = i;
                    while (rise - 1 > j && at(rise - 1).rms > 1.25 * low)
                        --rise;
                    emit(s, j);
                    s = rise;
                    E = L = rms, v = i, u = 0, quiet = 0;
                    envelope[static_cast<std::size_t>(i)] = E;
                    noteLevel[static_cast<std::size_t>(i)] = L;
                    continue;
                }
            }
            E = std::max(0.995 * E, rms);
            L = std::max(decay * L, rms);
            envelope[static_cast<std::size_t>(i)] = E;
            noteLevel[static_cast<std::size_t>(i)] = L;
            if (!dip)
            {
                if (rms < dipDepth * E)
                    dip = true, d = dipFrom = i, m = rms;
            }
            else
            {
                if (rms < m)
                    m = rms, d = i;
                if (rms > std::max(0.45 * E, 2.5 * m))
                {
                    // Back on the key held before it, not below a fifth (with a curve), or
                    // climbing out of the trough over 40 ms or more however deep it sank: a
                    // swell. An attack climbs faster.
                    int climb = i;
                    while (climb - 1 > d && at(climb - 1).rms > 1.25 * m)
                        --climb;
                    const bool shallow = !print.scaleSplit && m >= 0.2 * envelope[static_cast<std::size_t>(dipFrom)];
                    const bool slow = (i - climb) * spf >= kSwellClimbSeconds;
                    // (the pitch it settles on, or its last where the sound ends sooner)
                    int settled = std::min(n - 1, i + settleFrames);
                    while (settled > i && !(at(settled).pitch > 0.0f))
                        --settled;
                    const float before = at(std::max(s, dipFrom - 2)).pitch, after = at(settled).pitch;
                    if ((shallow || slow) && before > 0.0f && after > 0.0f && std::abs(after - before) < 0.5f)
                        dip = false;
                }
                if (dip && rms > std::max(0.45 * E, 2.5 * m))
                {
                    // The attack began where the level left its trough: a plain note starts
                    // there; a note with a curve starts where the level has risen.
                    int rise = i;
                    if (print.scaleSplit)
                        while (rise - 1 > d && at(rise - 1).rms > 1.25 * m)
                            --rise;
                    emit(s, d);
                    s = rise;
                    E = L = rms, dip = false;
                }
            }
            v = i, u = 0, quiet = 0;
        }
        else
        {
            quiet = rms < 0.1 * E ? quiet + 1 : 0;
            if (++u > gapFrames || quiet >= restFrames)
            {
                emit(s, v);
                open = false;
            }
        }
    }
    if (open)
        emit(s, v);
    return segments;
}

std::vector<double> Transcriber::readPitches(const Segment& seg, std::vector<std::uint8_t>& taken) const
{
    const int count = seg.e - seg.s + 1;
    std::vector<double> raw(static_cast<std::size_t>(count), 0.0);
    taken.assign(static_cast<std::size_t>(count), 0);
    for (int k = seg.s; k <= seg.e; ++k)
        raw[static_cast<std::size_t>(k - seg.s)] = holdVoiced(k) ? static_cast<double>(at(k).pitch) : 0.0;

    // Runs of readings that move less than a semitone a frame.
    std::vector<Segment> runs;
    for (int i = 0; i < count; ++i)
    {
        const double p = raw[static_cast<std::size_t>(i)];
        if (!(p > 0.0))
            continue;
        if (!runs.empty() && runs.back().e == i - 1 && std::abs(p - raw[static_cast<std::size_t>(i - 1)]) <= 1.0)
            runs.back().e = i;
        else
            runs.push_back({ i, i });
    }
    auto median = [&](int a, int b) {
        return curvepoint::upperMedian(std::vector<double>(raw.begin() + a, raw.begin() + b + 1));
    };

    // A short unclear run far outside the pitches held before and after it (an attack read an
    // octave or two low, or an undertone of the key let go and the key struck), or an octave or
    // two off the pitch after it, is the attack of the pitch after it (the pitch before it when
    // nothing holds after).
    const std::vector<double> read = raw;
    const int shortRun = std::max(2, static_cast<int>(std::lround(0.1 / spf)));
    auto length = [](const Segment& r) { return r.e - r.s + 1; };
    std::size_t prior = 0;  // one past the last long run before
    int heldEnd = -1;  // the last frame since then read on the pitch that long run held
    const auto onHeld = [&](const Segment& q) {
        return prior > 0 && std::abs(median(q.s, q.e) - median(runs[prior - 1].s, runs[prior - 1].e)) <= 1.0;
    };
    for (std::size_t j = 0; j < runs.size(); ++j)
    {
        const Segment r = runs[j];
        if (length(r) > shortRun)
        {
            prior = j + 1;
            heldEnd = r.e;
            continue;
        }
        // A voice that the analyser reads at a multiple of its period by turns, short runs an
        // octave or two off between short runs back on the pitch held before, holds that pitch
        // throughout: each such run (and one that ends the piece) is that pitch.
        if (onHeld(r))
            heldEnd = r.e;
        else if (prior > 0 && r.s - heldEnd <= shortRun)
        {
            const double held = median(runs[prior - 1].s, runs[prior - 1].e), p = median(r.s, r.e);
            const double octaves = std::abs(p - held) / 12.0;
            bool back = j + 1 == runs.size();
            for (std::size_t k = j + 1; k < runs.size() && runs[k].s - r.e <= shortRun && !back; ++k)
                back = onHeld(runs[k]);
            if (back && octaves > 0.5 && std::abs(octaves - std::round(octaves)) * 12.0 < 1.0)
            {
                for (int i = r.s; i <= r.e; ++i)
                {
                    raw[static_cast<std::size_t>(i)] = held;
                    taken[static_cast<std::size_t>(i)] = 1;
                }
                continue;
            }
        }
        std::size_t next = j + 1;
        while (next < runs.size() && length(runs[next]) <= shortRun && runs[next].s - r.e <= shortRun)
            ++next;
        const bool hasAfter = next < runs.size() && length(runs[next]) > shortRun && runs[next].s - r.e <= shortRun;
        const bool hasBefore = prior > 0 && r.s - runs[prior - 1].e <= shortRun;
        if (!hasAfter && !hasBefore)
            continue;
        const double after = hasAfter ? median(runs[next].s, std::min(runs[next].e, runs[next].s + 7)) : 0.0;
        const double before = hasBefore ? read[static_cast<std::size_t>(runs[prior - 1].e)] : after;
        const double lo = hasAfter ? std::min(before, after) : before, hi = hasAfter ? std::max(before, after) : before;
        const double p = median(r.s, r.e);
        const auto octavesOff = [p](double from) {
            const double octaves = std::abs(p - from) / 12.0;
            return octaves > 0.5 && std::abs(octaves - std::round(octaves)) * 12.0 < 1.0;
        };
        // However clear, a short run an octave or two off the pitch held both before and after it
        // (or at an edge of the piece, the pitch held on its one side) is that pitch read at a
        // multiple of its period: a voice does not leap there and back.
        const bool first = !hasBefore && prior == 0 && j == 0, last = !hasAfter && next == runs.size();
        const bool slip = (hasBefore || first) && (hasAfter || last) && (!hasAfter || !hasBefore || std::abs(before - after) <= 1.0)
                          && octavesOff(before);
        double clarity = 0.0;
        for (int i = r.s; i <= r.e; ++i)
            clarity += at(seg.s + i).clarity;
        if (!slip && clarity / length(r) >= kClearClarity)
            continue;
        const bool octaveOff = hasAfter && octavesOff(after) && std::abs(p - before) > 1.0;
        if (!octaveOff && p > lo - 4.0 && p < hi + 4.0)
            continue;
        for (int i = r.s; i <= r.e; ++i)
        {
            raw[static_cast<std::size_t>(i)] = hasAfter ? after : before;
            taken[static_cast<std::size_t>(i)] = 1;
        }
    }
    return raw;
}

// The pitch of each frame of a segment; with `correct`, pulled towards `heldKey` (the note's), or
// towards another key the pitch moves clearly nearer.
std::vector<double> Transcriber::framePitches(const Segment& seg, bool correct, int heldKey) const
{
    const int count = seg.e - seg.s + 1;
    std::vector<double> out(static_cast<std::size_t>(count), 0.0);
    std::vector<std::uint8_t> taken;
    const std::vector<double> read = readPitches(seg, taken);
    bool hasHeld = false;
    double P = 0.0, C = 0.0, E2 = 0.0, cPrev = 0.0;
    int N = 0;
    bool firstCorrection = true;
    const double timeMs = std::isfinite(params.correctionTimeMs) ? params.correctionTimeMs : 0.0;
    const double smoothing = 1.0 - std::exp(-mpf / std::max(timeMs, 5.0));
    const bool correcting = correct && std::isfinite(params.correctionAmount) && params.correctionAmount > 0.001f;
    int target = heldKey;

    for (int k = seg.s; k <= seg.e; ++k)
    {
        const double rms = at(k).rms;
        E2 = std::max(0.995 * E2, rms);
        const bool strong = rms >= 0.5 * E2;
        const double pitch = read[static_cast<std::size_t>(k - seg.s)];
        double o;
        if (!holdVoiced(k))
        {
            N = 0;
            o = hasHeld ? P : 0.0;
        }
        else if (!hasHeld)
        {
            P = pitch, hasHeld = true, o = P, N = 0;
        }
        else if (pitch > P + 1.5 && !strong)
        {
            o = P, N = 0;
        }
        else if (std::abs(pitch - P) > 4.0)
        {
            if (N > 0 && std::abs(pitch - C) < 1.0 && strong)
            {
                if (++N >= 3)
                    P = pitch, N = 0, o = pitch;
                else
                    C = pitch, o = P;
            }
            else
            {
                C = pitch, N = strong ? 1 : 0, o = P;
            }
        }
        else
        {
            P = strong ? pitch : std::min(P + 0.05, pitch);
            o = P, N = 0;
        }

        out[static_cast<std::size_t>(k - seg.s)] = o;
    }

    if (correcting)
    {
        // A note with a curve keeps the key it is pulled to until the pitch lies 0.15 semitone
        // nearer another (as the live correction does) and, where that is the key beside it,
        // goes on to come within a quarter of a semitone of it before it turns back: a voice
        // wandering over the middle between two keys is pulled to one of them throughout, while
        // a glide or a step is pulled to each key it reaches from where it crossed the middle.
        // Plain notes split where the pitch moves to another key, so each frame is pulled to
        // the key nearest it.
        // (whether the pitch from frame `from` on reaches `key`, or a semitone or more from
        // `left`, before it comes back nearer `left`; `turned` is where it came back, so the rest
        // of that excursion is not walked again)
        int turned = -1, turnedKey = -1, turnedLeft = -1;
        const auto reaches = [&](int from, int key, int left) {
            if (key == turnedKey && left == turnedLeft && from < turned)
                return false;
            for (int j = from; j < count; ++j)
            {
                const double p = out[static_cast<std::size_t>(j)];
                if (!(p > 0.0))
                    continue;
                if (std::abs(p - key) <= kReachedKey || std::abs(p - left) >= 1.0)
                    return true;
                if (std::abs(p - left) < std::abs(p - key))
                {
                    turned = j, turnedKey = key, turnedLeft = left;
                    return false;
                }
            }
            turned = count, turnedKey = key, turnedLeft = left;
            return false;
        };
        for (int i = 0; i < count; ++i)
        {
            double& o = out[static_cast<std::size_t>(i)];
            if (!(o > 0.0))
                continue;
            const int nearest = snapPitchToKey(correctionKey, o);
            if (target < 0 || (std::abs(o - target) >= std::abs(o - nearest) + (print.scaleSplit ? 0.0 : 0.15)
                               && (print.scaleSplit || std::abs(o - target) >= 1.0 || reaches(i, nearest, target))))
                target = nearest;
            double c = target - o;
            if (!firstCorrection)
                c = cPrev + (c - cPrev) * smoothing;
            firstCorrection = false;
            o += params.correctionAmount * c;
            cPrev = c;
        }
    }

    // Median of three where all three frames have a pitch.
    if (count > 2)
    {
        const std::vector<double> raw = out;
        for (std::size_t i = 1; i + 1 < raw.size(); ++i)
            if (raw[i - 1] > 0.0 && raw[i] > 0.0 && raw[i + 1] > 0.0)
                out[i] = std::max(std::min(raw[i - 1], raw[i]), std::min(std::max(raw[i - 1], raw[i]), raw[i + 1]));
    }

    // Unclear jumps faster than 45 semitones a second hold the last accepted pitch.
    double W = 0.0;
    for (int k = seg.s; k <= seg.e; ++k)
    {
        double& p = out[static_cast<std::size_t>(k - seg.s)];
        if (!(p > 0.0))
            continue;
        if (W > 0.0 && std::abs(p - W) > 45.0 * spf && at(k).clarity < kSolidClarity && taken[static_cast<std::size_t>(k - seg.s)] == 0)
            p = W;
        else
            W = p;
    }

    // The attack takes the pitch it arrives at.
    const int f = std::min(7, count - 1);
    for (int i = 0; i < f; ++i)
        out[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(f)];
    return out;
}

int Transcriber::velocityAt(int first, int last) const
{
    const int length = last - first + 1;
    int w = 1;
    if (params.onsetWindowMs > 0.0f)
        w = static_cast<int>(std::min(std::ceil(params.onsetWindowMs / std::max(mpf, 1.0)), 1.0e9));
    w = std::clamp(w, 1, length);
    double a = 0.0, sum = 0.0;
    for (int k = first; k < first + w; ++k)
        a = std::max(a, static_cast<double>(at(k).rms)), sum += at(k).rms;
    const double p = 0.65 * a + 0.35 * (sum / w);
    const float level = levelToVelocityLoudness(static_cast<float>(p), params.floorDb, params.ceilDb);

    const int before = static_cast<int>(std::max(1.0, std::min(std::ceil(120.0 / std::max(mpf, 1.0)), 1.0e9)));
    double punch = 0.0;
    for (int k = std::max(0, first - before); k < first; ++k)
        punch = std::max(punch, static_cast<double>(at(k).punch));
    const double onset = punch > 0.0 ? 0.65 * punch + 0.35 : 0.0;
    const double v = std::trunc(std::max(static_cast<double>(level), onset) * 102.0 + 25.0);
    return static_cast<int>(std::clamp(v, 25.0, 127.0));
}

void Transcriber::writePitchCurve(int id, const Segment& seg, const std::vector<double>& pitch, double noteStart,
                                  double noteLength, double notePitch)
{
    std::vector<CurveXY> xy;
    const double base = std::round(notePitch);
    double last = 0.0;
    bool hasLast = false;
    for (int k = seg.s; k <= seg.e; ++k)
    {
        double p = pitch[static_cast<std::size_t>(k - seg.s)];
        if (p > 0.0)
            last = p, hasLast = true;
        else if (hasLast)
            p = last;
        else
            continue;
        xy.emplace_back(normalisedFrameTime(at(k).beat, noteStart, noteLength), p - base);
    }
    if (xy.empty())
        return;
    if (xy.back().first < 1.0)
        xy.emplace_back(1.0, xy.back().second);

    std::vector<std::uint8_t> keep;
    markDouglasPeuckerPointsVertical(xy, keep, print.pitchCurveTolerance, 1e-9);
    std::vector<CurveXY> kept;
    for (std::size_t i = 0; i < xy.size(); ++i)
        if (keep[i] != 0)
            kept.push_back(xy[i]);
    if (kept.size() > kMaxPitchPoints)
    {
        std::vector<CurveXY> picked;
        for (std::size_t m = 0; m < kMaxPitchPoints; ++m)
            picked.push_back(kept[m * (kept.size() - 1) / (kMaxPitchPoints - 1)]);
        kept = std::move(picked);
    }

    PitchPointList points;
    for (const auto& [x, y] : kept)
    {
        PitchPoint q;
        q.t = x, q.p = y;
        points.push_back(q);
    }
    sequence.setNotePitchPoints(id, points);
}

void Transcriber::writeExpression(int id, int first, int last, double noteStart, double noteLength)
{
    const int frames = last - first + 1;
    std::array<int, 3> stride {};
    for (int lane = 0; lane < 3; ++lane)
        stride[static_cast<std::size_t>(lane)] = laneFrameStride(print.voicePrintPointsPerBeat,
                                                                 print.voiceLanePointsPerBeat[static_cast<std::size_t>(lane)],
                                                                 noteLength, frames);
    const int step = *std::min_element(stride.begin(), stride.end());

    CCPointList pressure, slide, pan;
    auto add = [](CCPointList& list, double x, double v) {
        CCPoint q;
        q.t = x, q.v = clamp01(v);
        list.push_back(q);
    };
    for (int offset = 0; offset < frames; offset += step)
    {
        const TrackPoint& pt = at(first + offset);
        const double x = normalisedFrameTime(pt.beat, noteStart, noteLength);
        if (offset % stride[0] == 0)
            add(pressure, x, params.pressureMapper ? params.pressureMapper(pt) : levelToPressure(pt.rms));
        if (offset % stride[1] == 0)
            add(slide, x, params.slideMapper ? params.slideMapper(pt) : pt.brightness);
        if (params.panMapper && offset % stride[2] == 0)
            add(pan, x, params.panMapper(pt));
    }
    for (CCPointList* list : { &pressure, &slide, &pan })
        if (!list->empty())
            add(*list, 1.0, list->back().v);

    sequence.setNoteSlidePoints(id, slide);
    sequence.setNotePressurePoints(id, pressure);
    if (params.panMapper)
        sequence.setNotePanPoints(id, pan);
}

void Transcriber::joinPassingPieces(std::vector<Piece>& pieces, const Segment& seg, const std::vector<double>& pitch) const
{
    // A piece not twice the shortest note whose pitch is mostly unclear lies where the pitch
    // window still holds the note before as the next one's attack sounds: it joins the next.
    for (std::size_t i = 0; i + 1 < pieces.size();)
    {
        const int first = pieces[i].first, end = pieces[i + 1].first;
        int unclear = 0;
        for (int k = first; k < end; ++k)
            unclear += at(k).clarity < kSolidClarity ? 1 : 0;
        if (end - first < 2 * minFrames && 3 * unclear >= 2 * (end - first))
        {
            pieces[i + 1].first = first;
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }

    // A piece shorter than the shortest note is the pitch passing between two notes (a slide
    // through the notes between, a frame or two an octave off at the change): it joins the piece
    // after it, so the next note starts where the pitch left the last one; a short last piece
    // joins the one before. Neighbours left on one note become one.
    std::vector<Piece> kept;
    int joining = -1;  // first frame of the short pieces that join the next
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        Piece piece = pieces[i];
        const bool last = i + 1 == pieces.size();
        const int frames = (last ? seg.e + 1 : pieces[i + 1].first) - piece.first;  // its own length
        if (joining >= 0 && (frames >= minFrames || last))
            piece.first = joining, joining = -1;
        if (frames < minFrames && !last)
        {
            if (joining < 0)
                joining = piece.first;
        }
        else if (kept.empty() || (frames >= minFrames && kept.back().note != piece.note))
            kept.push_back(piece);
    }
    pieces = std::move(kept);

    // A scoop: a piece not much longer than the shortest note, up to a tone from the next, whose
    // pitch slides on into it, is the next note sung from below (or above) and starts it.
    auto pitchAt = [&](int k) { return pitch[static_cast<std::size_t>(k - seg.s)]; };
    for (std::size_t i = 0; i + 1 < pieces.size();)
    {
        const int first = pieces[i].first, last = pieces[i + 1].first - 1;
        const int toward = pieces[i + 1].note > pieces[i].note ? 1 : -1;
        const bool scoop = (last - first + 1) * 2 < minFrames * 3 && std::abs(pieces[i + 1].note - pieces[i].note) <= 2
                           && pitchAt(first) > 0.0 && pitchAt(last) > 0.0
                           && toward * (pitchAt(last) - pitchAt(first)) >= 0.4;
        if (scoop)
        {
            pieces[i + 1].first = first;
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }

    // The unclear frames just before a change were held at the old pitch: the change began
    // there, so the new note starts with them (its piece before keeps its shortest length).
    for (std::size_t i = 1; i < pieces.size(); ++i)
        while (pieces[i].first - 1 >= pieces[i - 1].first + minFrames && at(pieces[i].first - 1).clarity < kSolidClarity)
            --pieces[i].first;

    // A new note whose level fell and rose again at the change (the old note let go, the new
    // one attacked) began where the level started to fall, if that lies shortly before.
    const int lookBack = std::max(1, static_cast<int>(std::lround(0.1 / spf)));
    for (std::size_t i = 1; i < pieces.size(); ++i)
    {
        const int k = pieces[i].first;
        const int lo = std::max(pieces[i - 1].first + minFrames, k - lookBack);
        if (lo >= k)
            continue;
        int top = lo;
        for (int j = lo; j <= k; ++j)
            if (at(j).rms > at(top).rms)
                top = j;
        int low = top;
        for (int j = top; j <= k; ++j)
            if (at(j).rms < at(low).rms)
                low = j;
        const int end = i + 1 < pieces.size() ? pieces[i + 1].first - 1 : seg.e;
        double rise = 0.0;
        for (int j = low; j <= std::min(end, k + lookBack); ++j)
            rise = std::max(rise, static_cast<double>(at(j).rms));
        const double M = at(top).rms;
        if (!(at(low).rms < 0.7 * M && rise > 1.5 * at(low).rms))
            continue;
        int fall = top;
        while (fall + 1 < low && at(fall + 1).rms >= 0.9 * M)
            ++fall;
        // A fall that rests before the rise was the old note's end: the new one starts at the rise.
        const int from = (low - fall) * spf <= 0.06 ? fall + 1 : low;
        pieces[i].first = std::min(k, from);
    }
}

// The pitch a segment holds: the median of its pitch from where it settled to its end, each
// frame counted for its time.
double Transcriber::heldPitch(const Segment& seg, const std::vector<double>& pitch) const
{
    // Note pitch: the median from where the pitch settled.
    std::vector<double> voiced;
    for (int k = seg.s; k <= seg.e; ++k)
        if (holdVoiced(k))
            voiced.push_back(pitch[static_cast<std::size_t>(k - seg.s)]);
    if (voiced.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const int count = static_cast<int>(voiced.size());
    int settle = 0;
    if (count >= 6)
    {
        const double settled = curvepoint::upperMedian(std::vector<double>(voiced.begin() + (2 * count) / 3, voiced.end()));
        const int limit = std::min(count - 3, (count * 45) / 100);
        settle = limit;
        for (int i = 0; i < limit; ++i)
            if (std::abs(voiced[static_cast<std::size_t>(i)] - settled) <= 0.55)
            {
                settle = i;
                break;
            }
        // A start within a semitone of where the pitch ends up is no scoop or step from
        // another key but the sung pitch moving (a singer's contour): it counts, so the key
        // is the one nearest the whole note's pitch and the curve carries the drift around it.
        if (settle > 0 && std::abs(curvepoint::upperMedian(std::vector<double>(voiced.begin(), voiced.begin() + settle)) - settled) < 1.0)
            settle = 0;
    }
    const double settledPitch = curvepoint::upperMedian(std::vector<double>(voiced.begin() + settle, voiced.end()));

    // The key is the one nearest the pitch the note holds: its printed pitch from where it
    // settled to its end, each frame counted for its time (the held reading between voiced
    // frames included), so the bend carries only the rest.
    int settledFrame = seg.s;
    for (int k = seg.s, seen = 0; k <= seg.e; ++k)
        if (holdVoiced(k) && seen++ == settle)
        {
            settledFrame = k;
            break;
        }
    std::vector<double> heldMiddle;
    for (int k = settledFrame; k <= seg.e; ++k)
        if (const double p = pitch[static_cast<std::size_t>(k - seg.s)]; p > 0.0)
            heldMiddle.push_back(p);
    if (heldMiddle.size() < 3)
        return settledPitch;
    // A voice read at its double period by turns over the held part (a breathy vowel) holds the
    // pitch an octave above the median when a third of the readings are there.
    const double middle = curvepoint::upperMedian(heldMiddle);
    std::vector<double> above;
    for (double p : heldMiddle)
        if (std::abs(p - (middle + 12.0)) <= 1.0)
            above.push_back(p);
    return above.size() * 3 >= heldMiddle.size() ? curvepoint::upperMedian(above) : middle;
}

std::vector<int> Transcriber::run(const NotePolishCallback& polish)
{
    n = static_cast<int>(track.size());
    std::vector<int> ids;
    if (n < 4)
        return ids;
    for (int i = 1; i < n && dt <= 0.0; ++i)
        if (at(i).beat > at(i - 1).beat)
            dt = at(i).beat - at(i - 1).beat;
    if (!(dt > 0.0))
        return ids;

    const double tempo = std::isfinite(print.tempoBpm) && print.tempoBpm > 0.0 ? print.tempoBpm : 120.0;
    const double bps = tempo / 60.0;
    spf = dt / bps;
    mpf = 1000.0 * spf;
    gapFrames = static_cast<int>(std::max<long long>(1, framesFor(0.12 * bps, dt)));
    minFrames = static_cast<int>(std::max<long long>(2, std::min<long long>(n / 3, framesFor(0.08 * bps, dt))));

    const std::vector<Segment> segments = findSegments();
    if (segments.empty())
        return ids;

    sequence.pushUndo();
    sequence.beginUpdate();
    for (const Segment& seg : segments)
    {
        // The key the note holds is read from the sung pitch; a correction pulls the pitch
        // towards that key (another only where the pitch moves clearly nearer it), and the key
        // is then the one nearest what the corrected pitch holds.
        const std::vector<double> sung = framePitches(seg, false, -1);
        const double sungPitch = heldPitch(seg, sung);
        if (!std::isfinite(sungPitch))
            continue;
        const bool correcting = std::isfinite(params.correctionAmount) && params.correctionAmount > 0.001f;
        const std::vector<double> pitch = correcting ? framePitches(seg, true, snapPitchToKey(correctionKey, sungPitch)) : sung;
        const double notePitch = correcting ? heldPitch(seg, pitch) : sungPitch;

        const double noteStart = at(seg.s).beat;
        const double noteLength = dt + at(seg.e).beat - noteStart;
        if (!(noteLength >= 0.01))
            continue;

        std::vector<Piece> pieces { { seg.s, snapPitchToKey(key, notePitch) } };
        if (print.scaleSplit)
        {
            const double threshold = print.splitThresholdCents / 100.0;
            const double grid = print.splitGridBeats;
            auto cellOf = [grid](double beat) { return std::floor(beat / grid); };
            double previous = 0.0, lastCell = grid > 0.0 ? cellOf(at(seg.s).beat) : 0.0;
            int lastSplit = seg.s;
            for (int k = seg.s; k <= seg.e; ++k)
            {
                double p = pitch[static_cast<std::size_t>(k - seg.s)];
                if (p > 0.0)
                    previous = p;
                else
                    p = previous;
                bool allowed = true;
                if (grid > 0.0)
                {
                    const double cell = cellOf(at(k).beat);
                    allowed = cell != lastCell;
                    lastCell = cell;
                }
                if (!allowed || !(p > 0.0))
                    continue;
                const int q = pieces.back().note;
                const int b = snapPitchToKey(key, p);
                if (b != q && k - lastSplit >= 4 && std::abs(p - q) > std::abs(p - b) + 0.2 && std::abs(p - q) >= threshold)
                {
                    pieces.push_back({ k, b });
                    lastSplit = k;
                }
            }

            // The segment's note is its settled pitch, which is where a split segment ends up:
            // a first piece that was itself sung on the second piece's note joins it.
            if (pieces.size() > 1)
            {
                std::vector<double> firstPitches;
                for (int k = seg.s; k < pieces[1].first; ++k)
                    if (pitch[static_cast<std::size_t>(k - seg.s)] > 0.0)
                        firstPitches.push_back(pitch[static_cast<std::size_t>(k - seg.s)]);
                if (!firstPitches.empty() && snapPitchToKey(key, curvepoint::upperMedian(firstPitches)) == pieces[1].note)
                {
                    pieces[1].first = seg.s;
                    pieces.erase(pieces.begin());
                }
            }
            joinPassingPieces(pieces, seg, pitch);
        }

        const long long firstNumber = print.scaleSplit ? pieces.front().note : std::llround(notePitch);
        const int id = sequence.addNote(clampNote(params.transpose + firstNumber), noteStart, noteLength);
        ids.push_back(id);
        sequence.setNoteVelocity(id, velocityAt(seg.s, seg.e));

        int firstNoteEnd = seg.e;  // last frame of the first note
        double firstNoteLength = noteLength;
        if (pieces.size() > 1)
        {
            auto pieceLength = [&](std::size_t i) {
                const int end = i + 1 < pieces.size() ? pieces[i + 1].first : seg.e + 1;
                const double endTime = pieceEndTime(print.voiceRenoteLegato, at(end - 1).beat, dt, end, seg.e + 1);
                return std::max(endTime - at(pieces[i].first).beat, 0.01);
            };
            firstNoteEnd = pieces[1].first - 1;
            firstNoteLength = pieceLength(0);
            sequence.setNoteLengthById(id, firstNoteLength);
            for (std::size_t i = 1; i < pieces.size(); ++i)
            {
                const int last = i + 1 < pieces.size() ? pieces[i + 1].first - 1 : seg.e;
                const int pid = sequence.addNote(clampNote(params.transpose + static_cast<long long>(pieces[i].note)),
                                                 at(pieces[i].first).beat, pieceLength(i));
                ids.push_back(pid);
                sequence.setNoteVelocity(pid, velocityAt(pieces[i].first, last));
                sequence.setNotePitchPoints(pid, {});
                sequence.setNotePressurePoints(pid, {});
                sequence.setNoteSlidePoints(pid, {});
            }
        }

        sequence.setNotePitchPoints(id, {});
        if (!params.notesOnly && !print.scaleSplit)
            writePitchCurve(id, seg, pitch, noteStart, noteLength, notePitch);
        writeExpression(id, seg.s, firstNoteEnd, noteStart, firstNoteLength);
    }

    if (polish)
        for (int id : ids)
            polish(id);
    sequence.endUpdate();
    return ids;
}

}  // namespace

std::vector<int> transcribePitchTrack(NoteSequence& sequence, const std::vector<TrackPoint>& track,
                                      const PitchTrackParams& params, const VoicePrintSettings& print,
                                      const NotePolishCallback& polish)
{
    // Frames without a finite beat or level, or earlier than the frame before, are skipped;
    // other readings that are not numbers count as 0.
    std::vector<TrackPoint> usable;
    usable.reserve(track.size());
    for (TrackPoint p : track)
    {
        if (!std::isfinite(p.beat) || !std::isfinite(p.rms) || (!usable.empty() && p.beat < usable.back().beat))
            continue;
        p.brightness = finiteOrZero(p.brightness);
        p.punch = finiteOrZero(p.punch);
        usable.push_back(p);
    }
    Transcriber transcriber(sequence, std::move(usable), params, print);
    return transcriber.run(polish);
}

}  // namespace tq
