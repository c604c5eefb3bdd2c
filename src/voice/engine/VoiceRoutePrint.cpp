/*
 * Turns a take's analysed frames into controller points and converts print spacings in
 * milliseconds into points per beat. A route's destination, switch and value curve are read live
 * from the tracker, so these functions follow its current settings. Printing goes route by route:
 * a mapper turns a frame into a value from 0 to 1, the decimator samples the frames through it,
 * and the result is merged with the lane's points outside the take. Mappers remember earlier
 * frames, so the frames have to reach them in time order, and a fresh mapper is needed for each
 * pass.
 */
#include "voice/engine/VoiceRoutePrint.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tq
{

namespace
{
// Infinity and NaN both read as 0. std::clamp alone would hand a NaN on, and it would end up in a
// printed lane.
float clamp01 (float v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
}

int routeIndex (int route) noexcept
{
    return std::clamp (route, 0, kNumVoiceRoutes - 1);
}

// spacingMs must be above 0; the callers see to that. The clamp comes before the cast, so the
// result is a whole number from 4 to 512: at 120 BPM a beat lasts 500 ms, and a spacing of 30 ms
// gives 16.67, cut to 16.
int windowFor (double beatMs, double spacingMs) noexcept
{
    return static_cast<int> (std::clamp (beatMs / spacingMs, 4.0, 512.0));
}

// In beats. A stored point that differs from the take's first or last beat by rounding alone
// counts as inside the take and is replaced.
constexpr double kSpanEdge = 0.000001;
constexpr int kMaxPrintedPoints = 4000;
} // namespace

// ---- order and spacing texts ----------------------------------------------------------------

std::vector<int> parseVoiceRouteOrder (const juce::String& text)
{
    std::vector<int> slots;
    for (const auto& piece : juce::StringArray::fromTokens (text, ",", {}))
    {
        // The text "3,3,12,0" gives 3 and 0: the second 3 is a repeat and 12 is no route.
        const int v = piece.trim().getIntValue();
        if (v < 0 || v >= kNumVoiceRoutes || std::find (slots.begin(), slots.end(), v) != slots.end())
            continue;
        slots.push_back (v);
    }
    return slots;
}

juce::String joinVoiceRouteOrder (const std::vector<int>& slots)
{
    juce::StringArray parts;
    for (const int s : slots)
        parts.add (juce::String (s));
    return parts.joinIntoString (",");
}

juce::String joinVoiceRouteSpacing (const VoiceRouteSpacing& spacing)
{
    juce::StringArray parts;
    for (const int s : spacing)
        parts.add (juce::String (s));
    return parts.joinIntoString (",");
}

void readVoiceRouteSpacing (const juce::String& text, VoiceRouteSpacing& spacing)
{
    if (text.isEmpty())
        return;
    const auto pieces = juce::StringArray::fromTokens (text, ",", {});
    // A text with fewer pieces than routes leaves the remaining entries alone: "20,40" sets routes
    // 0 and 1 only. Values of 0 or less are stored as they are and later count as no spacing of
    // the route's own.
    const int n = std::min (pieces.size(), static_cast<int> (kNumVoiceRoutes));
    for (int i = 0; i < n; ++i)
        spacing[static_cast<size_t> (i)] = pieces[i].trim().getIntValue();
}

juce::String voiceRouteLaneName (int route)
{
    // Indexed by route number, so the order has to follow the route constants. The name also goes
    // into the title of a lane that printVoiceToLanes adds.
    static const char* const names[kNumVoiceRoutes] = { "LOUD", "OPEN", "JAW", "TONGUE", "NOISE", "PITCH",
                                                         "GROWL", "RESO", "BEND", "CLIP", "PUNCH" };
    return juce::String ("Voice ") + names[routeIndex (route)];
}

int getVoiceRouteCc (VoiceTracker& tracker, int route)
{
    return tracker.routeFields (routeIndex (route)).target->load();
}

bool isVoiceRouteOn (VoiceTracker& tracker, int route)
{
    return tracker.routeFields (routeIndex (route)).on->load();
}

// ---- timing windows -------------------------------------------------------------------------------

double voiceTimingTempo (double bpm) noexcept
{
    // NaN and infinity fall back to 120 as well; the result can be used as a divisor without a
    // further check.
    return std::isfinite (bpm) && bpm > 0.0 ? std::clamp (bpm, 20.0, 400.0) : 120.0;
}

int voiceWindowForSpacing (double bpm, int spacingMs) noexcept
{
    return spacingMs > 0 ? windowFor (60000.0 / voiceTimingTempo (bpm), spacingMs) : 0;
}

VoiceTimingWindows computeVoiceTimingWindows (double bpm, const VoiceRouteSpacings& lists, VoiceTracker& tracker)
{
    VoiceTimingWindows w;
    const double beatMs = 60000.0 / voiceTimingTempo (bpm);
    // The global spacing is raised to at least 1 ms, so unlike the per-route densities this one is
    // never 0.
    w.defaultPerBeat = windowFor (beatMs, std::max (lists.exprSpacingMs, 1));
    // Routes 0 and 1 supply the starting densities for pressure and slide. The loop below replaces
    // them once it finds a route that really goes there.
    w.pressurePerBeat = voiceWindowForSpacing (bpm, lists.routeSpacingMs[0]);
    w.slidePerBeat = voiceWindowForSpacing (bpm, lists.routeSpacingMs[1]);
    w.panPerBeat = 0;
    // A later route overrides an earlier one; switches do not matter here.
    for (int r = 0; r < kNumVoiceRoutes; ++r)
    {
        const int cc = getVoiceRouteCc (tracker, r);
        const int window = voiceWindowForSpacing (bpm, lists.routeSpacingMs[static_cast<size_t> (r)]);
        // Destinations other than 74, 10 and the negative ones have no density here;
        // printVoiceToLanes works theirs out itself.
        if (cc == 74)
            w.slidePerBeat = window;
        else if (cc == 10)
            w.panPerBeat = window;
        else if (cc < 0)
            w.pressurePerBeat = window;
    }
    // Two spacings long, in seconds: 30 ms gives 0.06 s. The limits are 5 and 100 ms.
    w.smoothingSeconds = std::clamp (lists.exprSpacingMs * 0.002, 0.005, 0.1);
    return w;
}

void applyVoiceTimingWindows (const VoiceTimingWindows& windows, VoicePrintSettings& print) noexcept
{
    print.voicePrintPointsPerBeat = windows.defaultPerBeat;
    print.voiceLanePointsPerBeat = { windows.pressurePerBeat, windows.slidePerBeat, windows.panPerBeat };
}

// ---- mappers --------------------------------------------------------------------------------------

TrackPointMapper makeRouteMapper (VoiceTracker& tracker, int route, double tempoBpm)
{
    const int r = routeIndex (route);
    // The two values carried between frames. Most routes start at the middle, clip and punch at
    // silence; for punch the second value is the beat of the previous frame, and -1 means there
    // was none. Copies of the mapper share this state through the pointer.
    auto state = std::make_shared<std::array<float, 2>> (std::array<float, 2> {
        r == kRouteClip || r == kRoutePunch ? 0.0f : 0.5f, r == kRoutePunch ? -1.0f : 0.5f });
    VoiceTracker* t = &tracker;
    const double tempo = tempoBpm;

    // The tracker is captured as a plain pointer and must outlive the mapper. Its settings are
    // loaded on every call, so a change during a print affects the frames that follow.
    return [t, r, state, tempo] (const TrackPoint& f) -> float
    {
        float& a = (*state)[0];
        float& b = (*state)[1];
        float v = 0.0f;
        switch (r)
        {
            case kRouteLoud:
            {
                // The mix runs from RMS alone at 0 to peak alone at 1.
                const float m = t->loudPeakMix.load (std::memory_order_relaxed);
                v = t->levelToLoudness ((1.0f - m) * f.rms + m * f.peak);
                break;
            }
            case kRouteMouth: v = clamp01 (f.brightness); break;
            case kRouteJaw:
            case kRouteTongue:
            {
                // A holds this route's own coordinate, B the other one.
                const float own = r == kRouteJaw ? f.jaw : f.tongue;
                // A negative coordinate means the frame has no reading; the last valid one stays
                // in use, so the lane holds through gaps instead of jumping.
                const float other = r == kRouteJaw ? f.tongue : f.jaw;
                if (own >= 0.0f)
                    a = own;
                if (other >= 0.0f)
                    b = other;
                // Put back into jaw and tongue order, because the snap works on the pair even
                // though this route prints one of them.
                float jaw = r == kRouteJaw ? a : b;
                float tongue = r == kRouteJaw ? b : a;
                t->snapToVowel (jaw, tongue);
                v = r == kRouteJaw ? jaw : tongue;
                break;
            }
            case kRouteNoise:
                // The product keeps quiet hiss low: a frame must be both above the floor and noisy
                // to score.
                v = t->loudnessAboveFloor (f.rms) * VoiceTracker::noiseWeight (f.noise, f.clarity);
                break;
            case kRoutePitch:
                if (f.pitch > 20.0f)
                {
                    const int transpose = t->semitoneShift.load() + 12 * t->octaveShift.load();
                    const float low = t->pitchRangeLow.load(), high = t->pitchRangeHigh.load();
                    // With a range of 48 to 72 and no transposition, pitch 60 gives 0.5. The range
                    // counts as at least 1 semitone wide, which avoids dividing by 0. Frames at
                    // pitch 20 or below hold the last value.
                    a = clamp01 ((f.pitch + static_cast<float> (transpose) - low) / std::max (high - low, 1.0f));
                }
                v = a;
                break;
            case kRouteGrowl: v = clamp01 (f.growl); break;
            case kRouteReso:
                if (f.reso >= 0.0f)
                    a = f.reso;
                v = a;
                break;
            case kRouteBend:
                if (f.pitch > 20.0f)
                {
                    const float nearest = std::floor (f.pitch + 0.5f);
                    const float span = std::max (t->bendSpan.load(), 0.25f);
                    // Distance from the nearest semitone with 0.5 as centre: pitch 60.3 with a
                    // span of 0.5 gives 0.3 / 1.0 + 0.5 = 0.8.
                    a = clamp01 ((f.pitch - nearest) / (2.0f * span) + 0.5f);
                }
                v = a;
                break;
            case kRouteClip: v = clamp01 (f.clip); break;
            default:
            {
                double e = 0.0;
                // Milliseconds since the previous mapped frame, so the decay does not depend on
                // how many frames the decimator skips. At 120 BPM a step of 0.02 beats is 10 ms.
                // The first frame has no predecessor and does not decay.
                if (b >= 0.0f)
                    e = std::clamp ((f.beat - static_cast<double> (b)) * 60000.0 / std::max (tempo, 1.0), 1.0, 200.0);
                b = static_cast<float> (f.beat);
                const double d = t->punchSmooth.load();
                // A new punch above the fading value takes over at once; otherwise the old one
                // decays. A smoothing of 0.5 gives a time constant of 210 ms, so 10 ms leave about
                // 95 percent.
                a = std::max (static_cast<float> (a * std::exp (-e / (d * 380.0 + 20.0))), f.punch);
                v = clamp01 (a);
                break;
            }
        }
        // The route's curve comes first; the noise route is inverted after it, so the curve is
        // always drawn for the upright value.
        float out = lookupCurveTable33 (t->routeCurves[static_cast<size_t> (r)], clamp01 (v));
        if (r == kRouteNoise && t->noiseInvert.load())
            out = 1.0f - out;
        return out;
    };
}

TrackPointMapper makeVoiceRouteMapper (VoiceTracker& tracker, int controller, double tempoBpm)
{
    for (int r = 0; r < kNumVoiceRoutes; ++r)
        if (isVoiceRouteOn (tracker, r) && getVoiceRouteCc (tracker, r) == controller)
            return makeRouteMapper (tracker, r, tempoBpm);
    // decimateVoiceRoute answers an empty mapper with no points.
    return {};
}

// ---- printing ---------------------------------------------------------------------------------------

CCPointList decimateVoiceRoute (const std::vector<TrackPoint>& frames, const TrackPointMapper& mapper, int pointsPerBeat)
{
    CCPointList emitted;
    const size_t n = frames.size();
    if (n < 2 || ! mapper)
        return emitted;
    const double span = std::max (frames.back().beat - frames.front().beat, 0.001);
    // For example, 400 frames over 4 beats at 16 points per beat: 400 / 64 is cut to a step of 6.
    // The floors keep the step valid for a take of almost no length.
    const size_t step = std::max<size_t> (1, static_cast<size_t> (static_cast<double> (n) / std::max (pointsPerBeat * span, 2.0)));

    const auto point = [] (double t, float v)
    {
        CCPoint p;
        p.t = t;
        p.v = v;
        return p;
    };
    bool hasPending = false, anyEmitted = false;
    CCPoint pending;
    float lastValue = 0.0f;
    for (size_t i = 0; i < n; i += step)
    {
        const float value = clamp01 (mapper (frames[i]));
        // Compared with the last value emitted, not with the previous frame, so a slow drift adds
        // up until it is printed.
        if (anyEmitted && std::abs (value - lastValue) < 0.004f)
        {
            pending = point (frames[i].beat, value);
            hasPending = true;
            continue;
        }
        // The last point of a flat stretch goes out before the new value. Without it the lane
        // would ramp across the whole stretch instead of changing at its end.
        if (hasPending)
            emitted.push_back (pending);
        emitted.push_back (point (frames[i].beat, value));
        hasPending = false;
        anyEmitted = true;
        lastValue = value;
    }
    if (hasPending)
        emitted.push_back (pending);

    if (emitted.size() > static_cast<size_t> (kMaxPrintedPoints))
    {
        CCPointList kept;
        kept.reserve (kMaxPrintedPoints);
        const auto count = static_cast<long long> (emitted.size());
        // Picks evenly spaced indices and keeps both ends: with 8000 points, i = 0 takes index 0
        // and i = 3999 takes index 7999. The product is formed in 64 bits so that it cannot
        // overflow.
        for (long long i = 0; i < kMaxPrintedPoints; ++i)
            kept.push_back (emitted[static_cast<size_t> (i * (count - 1) / (kMaxPrintedPoints - 1))]);
        emitted = std::move (kept);
    }
    // Added after the cap, so the list may hold one point more than kMaxPrintedPoints. It makes
    // the lane reach the take's last beat whatever the step was.
    emitted.push_back (point (frames.back().beat, clamp01 (mapper (frames.back()))));
    return emitted;
}

int printVoiceToLanes (NoteSequence& sequence, const std::vector<TrackPoint>& frames, VoiceTracker& tracker,
                       const VoiceRouteSpacings& lists, int defaultPerBeat, double tempoBpm)
{
    if (frames.size() < 2)
        return 0;
    const double first = frames.front().beat, last = frames.back().beat;
    const double tempo = std::isfinite (tempoBpm) && tempoBpm > 0.0 ? tempoBpm : 120.0;
    int printed = 0;

    for (int r = 0; r < kNumVoiceRoutes; ++r)
    {
        const int cc = getVoiceRouteCc (tracker, r);
        if (! isVoiceRouteOn (tracker, r) || cc < 0 || cc == 10 || cc == 74)
            continue;
        const auto mapper = makeRouteMapper (tracker, r, tempoBpm);
        if (! mapper)
            continue;

        CCPointList kept;
        int laneId = -1;
        {
            // The iterator points into this local, so the id and the outside points are taken in
            // this block, before the sequence is edited. The lookup is repeated per route: if two
            // routes share a controller, the later one replaces the earlier one's points and both
            // are counted.
            const auto lanes = sequence.getCCLanes();
            const auto it = std::find_if (lanes.begin(), lanes.end(), [cc] (const CCAutomationLane& l) { return l.cc == cc; });
            if (it != lanes.end())
            {
                laneId = it->id;
                for (const auto& p : it->points)
                    if (p.t < first - kSpanEdge || p.t > last + kSpanEdge)
                        kept.push_back (p);
            }
        }
        if (laneId < 0)
            laneId = sequence.addCCLane (cc, (voiceRouteLaneName (r) + " (global CC" + juce::String (cc) + ")").toStdString());
        if (auto* lane = sequence.getCCLaneForEdit (laneId))
            lane->ch = 0;

        const int spacing = lists.routeSpacingMs[static_cast<size_t> (r)];
        // A route without a spacing of its own prints at the caller's density.
        const int window = spacing < 1 ? defaultPerBeat : windowFor (60000.0 / tempo, spacing);
        auto points = decimateVoiceRoute (frames, mapper, window);
        points.insert (points.end(), kept.begin(), kept.end());
        // The kept points may lie on both sides of the take, so appending them breaks the time
        // order. The stable sort leaves points at the same beat in the order they were added, new
        // before kept.
        std::stable_sort (points.begin(), points.end(), [] (const CCPoint& a, const CCPoint& b) { return a.t < b.t; });
        sequence.setCCLanePoints (laneId, points);
        ++printed;
    }
    return printed;
}

} // namespace tq
