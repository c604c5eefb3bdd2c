/*
 * Maintains the lists inside a note: fills in default expression points, trims storage, and keeps
 * LFO and chop regions tied to the curve points they start and end on. A region holds its times as
 * well as the indices of its anchor points. Resolving and remapping find indices from the region
 * times, while syncing goes the other way and moves regions to where their anchor points now are,
 * so the indices must name the right points when it runs. Warping sends points and regions through
 * one time map so that they stay aligned. Controller names and note colours are plain table
 * lookups.
 */
#include "model/NoteData.h"

#include "model/PointLists.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{

namespace
{

// Gives an empty list a flat curve across the whole note, one point at each end. A list with even
// one point is left as it is.
void ensureTwoPoints(CCPointList& list, double value)
{
    if (!list.empty())
        return;

    CCPoint first;
    first.t = 0.0;
    first.v = value;
    CCPoint last;
    last.t = 1.0;
    last.v = value;
    list.push_back(first);
    list.push_back(last);
}

// Keeps `anchor` when it names a point at `t` (within tol), else takes the first such point, else -1.
std::int32_t resolveAnchor(const PitchPointList& points, std::int32_t anchor, double t, double tol) noexcept
{
    // The existing anchor is tried first because several points can share a time. If points 1 and
    // 2 both sit at 0.25, an anchor of 2 stays 2, where the search below would move it to 1.
    if (isValidIndex(points, anchor) && std::abs(points[static_cast<std::size_t>(anchor)].t - t) < tol)
        return anchor;

    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::abs(points[i].t - t) < tol)
            return static_cast<std::int32_t>(i);

    return -1;
}

// Index of the point nearest to `t` among those strictly closer than `range`; otherwise the old
// anchor when it still names a point, else -1.
std::int32_t nearestAnchor(const PitchPointList& points, std::int32_t oldAnchor, double t, double range) noexcept
{
    std::int32_t best = -1;
    double bestDistance = range;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const double distance = std::abs(points[i].t - t);
        // The strict comparison excludes points at exactly `range` and lets the earlier of two
        // equally near points win. For t = 0.5 and range 0.02, points at 0.49 and 0.505 give the
        // second.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<std::int32_t>(i);
        }
    }

    if (best >= 0)
        return best;
    return isValidIndex(points, oldAnchor) ? oldAnchor : -1;
}

// First point whose time is within tol of `t`; otherwise the old anchor when still valid, else -1.
std::int32_t exactAnchor(const PitchPointList& points, std::int32_t oldAnchor, double t, double tol) noexcept
{
    // The first match replaces the old anchor even if that one matches as well, unlike in
    // resolveAnchor().
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::abs(points[i].t - t) <= tol)
            return static_cast<std::int32_t>(i);

    return isValidIndex(points, oldAnchor) ? oldAnchor : -1;
}

void mapTimes(CCPointList& points, double from0, double from1, double to0, double to1) noexcept
{
    // The source range must not be empty, which callers check first. Mapping 0.2..0.6 to 0.4..0.6
    // gives a scale of 0.5 and moves 0.4 to 0.5.
    const double scale = (to1 - to0) / (from1 - from0);
    for (auto& p : points)
        p.t = to0 + (p.t - from0) * scale;
}

// The list whose points an expression region's anchors index. An unknown type gives null, and
// syncAnchoredRegions() then leaves that region alone.
const CCPointList* anchoringList(const NoteData& note, std::int32_t type) noexcept
{
    switch (type)
    {
        case 0: return &note.PressP;
        case 1: return &note.SlideP;
        case 2: return &note.PanP;
        default: return nullptr;
    }
}

template <typename T>
bool isLoose(const SharedVector<T>& list) noexcept
{
    return list.capacity() > list.size();
}

template <typename T>
void fit(SharedVector<T>& list)
{
    if (isLoose(list))
        list.shrink_to_fit();
}

// The regions with their own lists fitted; a list of regions none of which needs it stays.
template <typename Region, typename Lists>
void fitRegions(SharedVector<Region>& regions, Lists lists)
{
    const auto loose = [&lists](const Region& r) {
        for (const auto* l : lists(r))
            if (isLoose(*l))
                return true;
        return false;
    };
    // The check reads through const iterators, so regions that already fit are neither copied nor
    // replaced.
    if (!isLoose(regions) && std::none_of(regions.cbegin(), regions.cend(), loose))
        return;
    // The inner lists are trimmed in a separate copy, which then replaces the whole region list in
    // one assignment.
    std::vector<Region> fitted(regions.cbegin(), regions.cend());
    for (auto& r : fitted)
        for (auto* l : lists(r))
            fit(*l);
    regions = std::move(fitted);
}

}  // namespace

// These defaults equal what the time getters return for a note with neither points nor expression
// regions: 1 for pressure, 0.5 for slide and pan.
void NoteData::ensureDefaultPressurePoints() { ensureTwoPoints(PressP, 1.0); }
void NoteData::ensureDefaultSlidePoints() { ensureTwoPoints(SlideP, 0.5); }
void NoteData::ensureDefaultPanPoints() { ensureTwoPoints(PanP, 0.5); }

void NoteData::fitListsToSize()
{
    for (auto* l : { &PressP, &SlideP, &PanP, &chopSettings.CSP, &chopSettings.CVP, &chopSettings.CGP })
        fit(*l);
    fit(PP);
    fit(ExprGS);
    fit(chopSettings.CSlice);
    fit(chopSettings.CRG);
    // The pointer type follows the constness of r, so one lambda serves both the read-only check
    // and the trimming in fitRegions().
    fitRegions(LFO, [](auto& r) { return std::array<decltype(&r.SP), 4> { &r.SP, &r.DP, &r.EP, &r.GP }; });
    fitRegions(ExprLFO, [](auto& r) { return std::array<decltype(&r.ESP), 4> { &r.ESP, &r.EDP, &r.EEP, &r.EAP }; });
}

// No reference taken for writing into these lists may still be in use when this is called.
// LiveNoteList::share() calls it just before the note becomes immutable.
void NoteData::forgetListWrites() noexcept
{
    for (auto* l : { &PressP, &SlideP, &PanP, &chopSettings.CSP, &chopSettings.CVP, &chopSettings.CGP })
        l->forgetWrites();
    PP.forgetWrites();
    ExprGS.forgetWrites();
    chopSettings.CSlice.forgetWrites();
    chopSettings.CRG.forgetWrites();
    LFO.forgetWrites();
    ExprLFO.forgetWrites();
}

void NoteData::resolveLfoAnchors()
{
    constexpr double tol = 0.001;

    for (auto& r : LFO)
    {
        // A region with neither anchor set is free-standing and stays so. With one set, both ends
        // are searched, so a missing partner can be found again.
        if (r.ai0 < 0 && r.ai1 < 0)
            continue;

        r.ai0 = resolveAnchor(PP, r.ai0, r.t0, tol);
        r.ai1 = resolveAnchor(PP, r.ai1, r.t1, tol);
        // Anchors count only as a pair in rising order. If the start resolves to 2 and the end to
        // -1, then 2 >= -1 holds and both are cleared; the same happens when both ends land on one
        // point.
        if (r.ai0 < 0 || r.ai0 >= r.ai1)
            r.ai0 = r.ai1 = -1;
    }

    if (chop)
    {
        auto& c = chopSettings;
        if (c.ra0 >= 0 || c.ra1 >= 0)
        {
            c.ra0 = resolveAnchor(PP, c.ra0, c.rs, tol);
            c.ra1 = resolveAnchor(PP, c.ra1, c.re, tol);
        }
        // The same pair rule as for the LFO regions: a start without a later end clears both.
        if (!(c.ra0 >= 0 && c.ra0 < c.ra1))
            c.ra0 = c.ra1 = -1;
    }
}

void NoteData::remapLfoAnchors()
{
    constexpr double range = 0.02;

    for (auto& r : LFO)
    {
        // Every LFO region is searched, so one without anchors can gain them here when a point
        // lies within range of its end. The chop range below only refreshes anchors it already
        // has, and with a much tighter tolerance.
        r.ai0 = nearestAnchor(PP, r.ai0, r.t0, range);
        r.ai1 = nearestAnchor(PP, r.ai1, r.t1, range);
    }

    if (chop)
    {
        auto& c = chopSettings;
        if (c.ra0 >= 0)
            c.ra0 = exactAnchor(PP, c.ra0, c.rs, 1e-6);
        if (c.ra1 >= 0)
            c.ra1 = exactAnchor(PP, c.ra1, c.re, 1e-6);
    }
}

void NoteData::syncAnchoredRegions()
{
    constexpr double eps = 1e-9;

    for (auto& r : LFO)
    {
        // The old times are kept in d and c because they are the source range for the mapping
        // below; e and f are the new times, equal to the old ones at an end without an anchor.
        const double d = r.t0;
        const double c = r.t1;
        const bool has0 = isValidIndex(PP, r.ai0);
        const bool has1 = isValidIndex(PP, r.ai1);
        const double e = has0 ? PP[static_cast<std::size_t>(r.ai0)].t : d;
        const double f = has1 ? PP[static_cast<std::size_t>(r.ai1)].t : c;

        double b = 0.0;
        double a = 0.0;
        bool movedInValue = false;
        if (has0 && has1)
        {
            // How far each anchor point has moved in pitch since p0 and p1 were recorded. It is
            // worked out only with both anchors valid, as the shift is spread between the two
            // ends.
            b = PP[static_cast<std::size_t>(r.ai0)].p - r.p0;
            a = PP[static_cast<std::size_t>(r.ai1)].p - r.p1;
            movedInValue = std::abs(b) > eps || std::abs(a) > eps;
        }

        if (e != d || f != c)
        {
            // The old width is the divisor in mapTimes(), and squeezing the points into a width
            // near zero would lose their spacing for good.
            if (c - d > eps && f - e > eps)
                mapTimes(r.GP, d, c, e, f);
            r.t0 = e;
            r.t1 = f;
        }

        // Runs after the time mapping because the position of each point is measured against the
        // new t0 and t1.
        if (movedInValue)
        {
            const double width = r.t1 - r.t0;
            for (auto& p : r.GP)
            {
                // A region without width has no position to measure, so its points take the shift
                // of the start.
                if (width <= eps)
                {
                    p.v += b;
                    continue;
                }
                double g = (p.t - r.t0) / width;
                g = g < 0.0 ? 0.0 : (g > 1.0 ? 1.0 : g);
                // Blends the shift from start to end: with b = 1 and a = 3, a point halfway along
                // rises by 2. This tilts the rendered curve along with its anchors and keeps its
                // shape.
                p.v += b + (a - b) * g;
            }
            // Records the new anchor pitches; otherwise the next call would see the same
            // difference and apply it again.
            r.p0 += b;
            r.p1 += a;
        }
    }

    for (auto& r : ExprLFO)
    {
        const CCPointList* list = anchoringList(*this, r.type);
        if (list == nullptr)
            continue;

        // Expression regions follow their anchors in time only; their values are not shifted. An
        // end without a valid anchor keeps its time.
        const double e = isValidIndex(*list, r.ai0) ? (*list)[static_cast<std::size_t>(r.ai0)].t : r.t0;
        const double f = isValidIndex(*list, r.ai1) ? (*list)[static_cast<std::size_t>(r.ai1)].t : r.t1;
        if (e == r.t0 && f == r.t1)
            continue;

        // Must come before t0 and t1 are overwritten, as they are the range being mapped from.
        if (r.t1 - r.t0 > eps && f - e > eps)
            mapTimes(r.EAP, r.t0, r.t1, e, f);
        r.t0 = e;
        r.t1 = f;
    }

    if (chop)
    {
        auto& c = chopSettings;
        if (isValidIndex(PP, c.ra0))
            c.rs = PP[static_cast<std::size_t>(c.ra0)].t;
        if (isValidIndex(PP, c.ra1))
            c.re = PP[static_cast<std::size_t>(c.ra1)].t;
    }
}

namespace
{

// Piecewise linear map through (0, 0), the knots and (1, 1); the knots must be in rising order of
// x. With one knot at x = 0.5, y = 0.25, time 0.25 becomes 0.125 and time 0.75 becomes 0.625.
double warpTime(const std::vector<CurveTimeKnot>& knots, double t) noexcept
{
    double px = 0.0;
    double py = 0.0;
    for (const auto& k : knots)
    {
        if (t <= k.x)
        {
            const double w = k.x - px;
            // Two knots at the same x, or a first knot at 0, leave no width to divide by, so the
            // knot's own y is used.
            return w <= 1e-12 ? k.y : py + (t - px) / w * (k.y - py);
        }
        px = k.x;
        py = k.y;
    }
    // Past the last knot the line runs on to (1, 1). A last knot at 1 leaves no width there.
    const double w = 1.0 - px;
    return w <= 1e-12 ? 1.0 : py + (t - px) / w * (1.0 - py);
}

template <typename List>
void warpPointTimes(const std::vector<CurveTimeKnot>& knots, List& points) noexcept
{
    for (auto& p : points)
        p.t = warpTime(knots, p.t);
}

}  // namespace

void NoteData::warpCurveTimes(const std::vector<CurveTimeKnot>& knots)
{
    if (knots.empty())
        return;

    warpPointTimes(knots, PP);
    warpPointTimes(knots, PressP);
    warpPointTimes(knots, SlideP);
    warpPointTimes(knots, PanP);

    // Region ends go through the same map as the points, so an end that sat exactly on its anchor
    // point still does afterwards, and the anchor indices need no change.
    for (auto& r : LFO)
    {
        r.t0 = warpTime(knots, r.t0);
        r.t1 = warpTime(knots, r.t1);
        warpPointTimes(knots, r.GP);
    }
    for (auto& r : ExprLFO)
    {
        r.t0 = warpTime(knots, r.t0);
        r.t1 = warpTime(knots, r.t1);
        warpPointTimes(knots, r.EAP);
    }

    if (chop)
    {
        auto& c = chopSettings;
        c.rs = warpTime(knots, c.rs);
        c.re = warpTime(knots, c.re);
        for (auto& x : c.CSlice)
            x = warpTime(knots, x);
        for (auto& r : c.CRG)
        {
            r.s = warpTime(knots, r.s);
            r.e = warpTime(knots, r.e);
        }
    }
}

namespace
{

// Display names of MIDI controllers, indexed by controller number; empty where unnamed.
constexpr const char* CcNameTable[] = {
    "Bank Select",          // 0
    "Modulation Wheel",     // 1
    "Breath Controller",    // 2
    "",                     // 3
    "Foot Pedal",           // 4
    "Portamento Time",      // 5
    "Data Entry",           // 6
    "Volume",               // 7
    "Balance",              // 8
    "",                     // 9
    "Pan Position",         // 10
    "Expression",           // 11
    "Effect Control 1",     // 12
    "Effect Control 2",     // 13
    "", "",                 // 14, 15
    "Gen Purpose 1",        // 16
    "Gen Purpose 2",        // 17
    "Gen Purpose 3",        // 18
    "Gen Purpose 4",        // 19
    "", "", "", "", "", "", "", "", "", "", "", "",  // 20..31
    "Bank Select LSB",      // 32
    "Mod Wheel LSB",        // 33
    "Breath LSB",           // 34
    "",                     // 35
    "Foot Pedal LSB",       // 36
    "Portamento LSB",       // 37
    "Data Entry LSB",       // 38
    "Volume LSB",           // 39
    "Balance LSB",          // 40
    "",                     // 41
    "Pan LSB",              // 42
    "Expression LSB",       // 43
    "Effect 1 LSB",         // 44
    "Effect 2 LSB",         // 45
    "", "",                 // 46, 47
    "GP 1 LSB",             // 48
    "GP 2 LSB",             // 49
    "GP 3 LSB",             // 50
    "GP 4 LSB",             // 51
    "", "", "", "", "", "", "", "", "", "", "", "",  // 52..63
    "Sustain Pedal",        // 64
    "Portamento On/Off",    // 65
    "Sostenuto",            // 66
    "Soft Pedal",           // 67
    "Legato Footswitch",    // 68
    "Hold 2",               // 69
    "Sound Variation",      // 70
    "Resonance",            // 71
    "Release Time",         // 72
    "Attack Time",          // 73
    "Brightness",           // 74
    "Decay Time",           // 75
    "Vibrato Rate",         // 76
    "Vibrato Depth",        // 77
    "Vibrato Delay",        // 78
    "Sound Ctrl 10",        // 79
    "GP 5",                 // 80
    "GP 6",                 // 81
    "GP 7",                 // 82
    "GP 8",                 // 83
    "Portamento Ctrl",      // 84
    "", "", "", "", "", "",  // 85..90
    "Reverb Depth",         // 91
    "Tremolo Depth",        // 92
    "Chorus Depth",         // 93
    "Detune Depth",         // 94
    "Phaser Depth",         // 95
    "Data Increment",       // 96
    "Data Decrement",       // 97
    "NRPN LSB",             // 98
    "NRPN MSB",             // 99
    "RPN LSB",              // 100
    "RPN MSB",              // 101
    "", "", "", "", "", "", "", "", "", "", "", "",  // 102..113
    "", "", "", "", "", "", "", "", "", "", "", "",  // 114..125
    "All Sound Off",        // 126
    "Reset All Ctrl",       // 127
};
// A missing or extra entry would shift the names after it, and ccControllerName() relies on 128
// entries for its range check.
static_assert(sizeof(CcNameTable) / sizeof(CcNameTable[0]) == 128, "one name per controller number");

}  // namespace

std::string ccControllerName(int number)
{
    if (number >= 0 && number < 128)
    {
        const char* name = CcNameTable[number];
        // Unnamed controllers and numbers out of range fall through to a generated name: 3 gives
        // "CC3" and 200 gives "CC200".
        if (name[0] != '\0')
            return name;
    }
    return "CC" + std::to_string(number);
}

Argb defaultNoteColour(int index) noexcept
{
    static constexpr std::array<Argb, 8> NoteColourPalette = {
        0xff22c55e, 0xfff59e0b, 0xff8b5cf6, 0xffec4899,
        0xff06b6d4, 0xffef4444, 0xff3b82f6, 0xffa3e635,
    };
    // An int, so that the remainder stays signed; with an unsigned size a negative index would
    // first turn into a huge number. Index -1 gives -1, then 7, the last colour, and index 8
    // starts over at 0.
    const int n = static_cast<int>(NoteColourPalette.size());
    // Negative indices wrap too, so no index can read outside the table.
    return NoteColourPalette[static_cast<std::size_t>(((index % n) + n) % n)];
}

}  // namespace tq
