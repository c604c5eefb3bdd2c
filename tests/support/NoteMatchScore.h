#pragma once

// Scores a transcription against the notes that made the audio. A found note matches a played
// note when its onset lies within a tolerance (50 ms by default) and its pitch within half a
// semitone; each note matches at most once, closest onset first. Frame scoring compares a pitch
// track in cents and counts octave errors (a frame more than 11.5 semitones off).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tq::notematch
{

struct Note
{
    double onset = 0.0;      // seconds
    double pitch = 0.0;      // MIDI note number, fractional allowed
    double duration = 0.0;   // seconds (not scored; kept for printing)
};

struct NoteScore
{
    int played = 0, found = 0, matched = 0;

    double precision() const { return found > 0 ? static_cast<double> (matched) / found : (played == 0 ? 1.0 : 0.0); }
    double recall() const { return played > 0 ? static_cast<double> (matched) / played : 1.0; }
    double f1() const
    {
        const double p = precision(), r = recall();
        return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
    }

    NoteScore& operator+= (const NoteScore& o)
    {
        played += o.played;
        found += o.found;
        matched += o.matched;
        return *this;
    }

    std::string text() const
    {
        std::ostringstream s;
        s.precision (3);
        s << "matched " << matched << " of " << played << " played, " << found << " found: P " << precision()
          << " R " << recall() << " F1 " << f1();
        return s.str();
    }
};

inline bool pitchMatches (double found, double played) { return std::abs (found - played) < 0.5; }

// Greedy matching: every candidate pair within the tolerances, taken in order of onset distance.
inline NoteScore scoreNotes (const std::vector<Note>& played, const std::vector<Note>& found,
                             double onsetTolerance = 0.05)
{
    struct Pair
    {
        double distance;
        size_t p, f;
    };
    std::vector<Pair> pairs;
    for (size_t p = 0; p < played.size(); ++p)
        for (size_t f = 0; f < found.size(); ++f)
        {
            const double d = std::abs (found[f].onset - played[p].onset);
            if (d <= onsetTolerance && pitchMatches (found[f].pitch, played[p].pitch))
                pairs.push_back ({ d, p, f });
        }
    std::stable_sort (pairs.begin(), pairs.end(), [] (const Pair& a, const Pair& b) { return a.distance < b.distance; });

    std::vector<char> usedP (played.size(), 0), usedF (found.size(), 0);
    NoteScore s;
    s.played = static_cast<int> (played.size());
    s.found = static_cast<int> (found.size());
    for (const auto& pr : pairs)
        if (! usedP[pr.p] && ! usedF[pr.f])
        {
            usedP[pr.p] = usedF[pr.f] = 1;
            ++s.matched;
        }
    return s;
}

// One frame of a pitch track: time in seconds, pitch as a MIDI number, or NaN when unvoiced.
struct Frame
{
    double time = 0.0;
    double pitch = std::numeric_limits<double>::quiet_NaN();
};

struct FrameScore
{
    int voiced = 0;          // frames where both truth and track have a pitch
    int octaveErrors = 0;    // of those, frames 11.5 semitones or more away
    int withinHalf = 0;      // of those, frames within 50 cents
    double medianCents = 0.0;  // median absolute deviation over the voiced frames, in cents
    double p90Cents = 0.0;

    double octaveShare() const { return voiced > 0 ? static_cast<double> (octaveErrors) / voiced : 0.0; }
    double withinHalfShare() const { return voiced > 0 ? static_cast<double> (withinHalf) / voiced : 0.0; }

    std::string text() const
    {
        std::ostringstream s;
        s.precision (4);
        s << voiced << " voiced frames, median " << medianCents << " c, p90 " << p90Cents << " c, within 50 c "
          << 100.0 * withinHalfShare() << " %, octave errors " << 100.0 * octaveShare() << " %";
        return s.str();
    }
};

// Collects absolute deviations from several tracks and reports them pooled.
class FramePool
{
public:
    void add (double trackPitch, double truePitch)
    {
        if (! std::isfinite (trackPitch) || ! std::isfinite (truePitch))
            return;
        cents.push_back (std::abs (trackPitch - truePitch) * 100.0);
    }

    void addAll (const FramePool& o) { cents.insert (cents.end(), o.cents.begin(), o.cents.end()); }

    FrameScore score() const
    {
        FrameScore s;
        s.voiced = static_cast<int> (cents.size());
        if (cents.empty())
            return s;
        for (double c : cents)
        {
            if (c >= 1150.0)
                ++s.octaveErrors;
            if (c <= 50.0)
                ++s.withinHalf;
        }
        auto sorted = cents;
        std::sort (sorted.begin(), sorted.end());
        s.medianCents = sorted[sorted.size() / 2];
        s.p90Cents = sorted[std::min (sorted.size() - 1, sorted.size() * 9 / 10)];
        return s;
    }

private:
    std::vector<double> cents;
};

// The truth at a time: the pitch of the played note sounding then (NaN between notes). Frames
// within `edge` seconds of a note's start or end are left out, where the truth is ambiguous.
inline double truthAt (const std::vector<Note>& played, double t, double edge = 0.03)
{
    for (const auto& n : played)
        if (t >= n.onset + edge && t <= n.onset + n.duration - edge)
            return n.pitch;
    return std::numeric_limits<double>::quiet_NaN();
}

inline FrameScore scoreFrames (const std::vector<Note>& played, const std::vector<Frame>& track, double edge = 0.03)
{
    FramePool pool;
    for (const auto& f : track)
        pool.add (f.pitch, truthAt (played, f.time, edge));
    return pool.score();
}

inline std::string notesText (const std::vector<Note>& notes)
{
    std::ostringstream s;
    s.setf (std::ios::fixed);
    s.precision (3);
    for (const auto& n : notes)
        s << " [" << n.onset << "s " << std::setprecision (2) << n.pitch << std::setprecision (3) << "]";
    return s.str();
}

}  // namespace tq::notematch
