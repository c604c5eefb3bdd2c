/*
 * Pins down the note record: its defaults, copying, default expression points, controller names
 * and palette colours. Most of the tests concern LFO regions and the chop range, which hold their
 * ends twice, as times and as indices (anchors) into a point list. resolveLfoAnchors checks the
 * indices against the times, remapLfoAnchors finds them again after the list changed, and
 * syncAnchoredRegions works the other way and moves the region to its anchored points. The resolve
 * and remap rules are tables of cases run through one test body each, while syncing starts from
 * the note that anchoredNote builds.
 */
#include "model/NoteData.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tq
{
namespace
{

// Table rows print as their name in failure messages.
template <typename Row>
auto operator<<(std::ostream& os, const Row& row) -> decltype(row.name, os)
{
    // The decltype(row.name, os) return type removes this overload for types without a name
    // member, so it takes part only in printing the table rows.
    return os << row.name;
}

TEST(NoteRecords, NewNoteHasDocumentedDefaults)
{
    const NoteData n;
    EXPECT_EQ(n.nn, 60);
    EXPECT_EQ(n.start, 0.0);
    EXPECT_EQ(n.len, 1.0);
    EXPECT_EQ(n.vel, 100);
    EXPECT_EQ(n.relVel, 64);
    EXPECT_EQ(n.colA, 0xff22c55eu);
    EXPECT_EQ(n.colB, 0xff16a34au);
    EXPECT_EQ(n.ptCol, 0xfffbbf24u);
    EXPECT_EQ(n.opac, 1.0f);
    EXPECT_EQ(n.lineW, -1.0f);
    EXPECT_EQ(n.exprCCLane, -1);
    EXPECT_EQ(n.endOverride, -1.0);
    EXPECT_EQ(n.curveOrigin, -1.0);
    EXPECT_FALSE(n.chop);
    EXPECT_EQ(n.chopSettings.mode, 0);
    EXPECT_EQ(n.chopSettings.slices, 4);
    EXPECT_EQ(n.chopSettings.gap, 0.1);
    EXPECT_TRUE(n.chopSettings.curve);
    EXPECT_EQ(n.chopSettings.rs, 0.0);
    EXPECT_EQ(n.chopSettings.re, 1.0);
    EXPECT_EQ(n.chopSettings.ra0, -1);
    EXPECT_EQ(n.chopSettings.ra1, -1);
    // Start 0 plus length 1 gives 1, so an endOverride of -1 does not take the place of the
    // computed end.
    EXPECT_EQ(n.getEnd(), 1.0);
}

// Writes through the copy go to two depths, a pitch point and a point inside a region. Neither may
// reach the source, so the nested lists have to be copied along with the note.
TEST(NoteRecords, CopyIsDeep)
{
    NoteData a;
    a.PP.push_back({0.5, 2.0});
    a.LFO.emplace_back();
    a.LFO[0].GP.push_back({0.1, 1.0});
    NoteData b = a;
    b.PP[0].p = 7.0;
    b.LFO[0].GP[0].v = 9.0;
    EXPECT_EQ(a.PP[0].p, 2.0);
    EXPECT_EQ(a.LFO[0].GP[0].v, 1.0);
}

// A value of 1e-300 lies below any practical tolerance. If hasHandles compared with an epsilon, so
// small a handle would count as none and the last check would fail.
TEST(NoteRecords, HandlesAreDetectedByExactComparison)
{
    PitchPoint p;
    EXPECT_FALSE(p.hasHandles());
    p.hoy = 1e-300;
    EXPECT_TRUE(p.hasHandles());
}


// ---- default expression points -------------------------------------------------------------

struct DefaultPointsCase
{
    const char* name;
    // The member pointers pair an ensure method with the list it fills, so one test body can serve
    // all three expression lists.
    void (NoteData::*ensure)();
    CCPointList NoteData::*list;
    double value;
};

class EnsureDefaultPoints : public ::testing::TestWithParam<DefaultPointsCase>
{
};

TEST_P(EnsureDefaultPoints, EmptyListGetsTwoFlatPoints)
{
    const auto& c = GetParam();
    NoteData n;
    (n.*c.ensure)();
    const CCPointList& list = n.*c.list;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].t, 0.0);
    EXPECT_EQ(list[0].v, c.value);
    EXPECT_EQ(list[1].t, 1.0);
    EXPECT_EQ(list[1].v, c.value);
    EXPECT_FALSE(list[0].hasHandles());
    EXPECT_FALSE(list[1].hasHandles());

    // A second call leaves the two points alone.
    (n.*c.ensure)();
    EXPECT_EQ((n.*c.list).size(), 2u);
}

// The condition for filling is an empty list, not a list of fewer than two points: a single point
// gets no partner and keeps its time and value.
TEST_P(EnsureDefaultPoints, NonEmptyListIsLeftAlone)
{
    const auto& c = GetParam();
    NoteData n;
    CCPoint only;
    only.t = 0.4;
    only.v = 0.2;
    (n.*c.list).push_back(only);
    (n.*c.ensure)();
    const CCPointList& list = n.*c.list;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].t, 0.4);
    EXPECT_EQ(list[0].v, 0.2);
}

// Pressure defaults to 1.0, while slide and pan default to 0.5. The lambda makes the row name part
// of the test name, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    NoteRecords, EnsureDefaultPoints,
    ::testing::Values(DefaultPointsCase{"Pressure", &NoteData::ensureDefaultPressurePoints, &NoteData::PressP, 1.0},
                      DefaultPointsCase{"Slide", &NoteData::ensureDefaultSlidePoints, &NoteData::SlideP, 0.5},
                      DefaultPointsCase{"Pan", &NoteData::ensureDefaultPanPoints, &NoteData::PanP, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- anchor resolution after reading --------------------------------------------------------

PitchPointList pitchPointsAt(std::initializer_list<double> times)
{
    // Sets the times alone; the other fields of the points keep their defaults, since matching
    // anchors depends on time.
    PitchPointList points;
    for (double t : times)
    {
        PitchPoint p;
        p.t = t;
        points.push_back(p);
    }
    return points;
}

// Fills in the two end times and the two indices. Values and region points stay at their defaults,
// so a test that checks them has to set them itself.
NoteLfo regionBetween(double t0, double t1, int ai0, int ai1)
{
    NoteLfo r;
    r.t0 = t0;
    r.t1 = t1;
    r.ai0 = ai0;
    r.ai1 = ai1;
    return r;
}

// ai0 and ai1 are the indices stored before the call, wantAi0 and wantAi1 those expected after it.
// An index of -1 means that the end has no anchor.
struct ResolveCase
{
    const char* name;
    std::vector<double> pointTimes;
    double t0, t1;
    int ai0, ai1;
    int wantAi0, wantAi1;
};

class ResolveLfoAnchors : public ::testing::TestWithParam<ResolveCase>
{
};

// The two ends succeed or fail together: when either finds no point at its time, both become -1. A
// region with both ends at -1 is left out altogether, even if points lie at its times, but a
// single -1 is searched for like a stale index.
TEST_P(ResolveLfoAnchors, RegionAnchors)
{
    const auto& c = GetParam();
    NoteData n;
    for (double t : c.pointTimes)
        n.PP.push_back(pitchPointsAt({t})[0]);
    n.LFO.push_back(regionBetween(c.t0, c.t1, c.ai0, c.ai1));

    n.resolveLfoAnchors();

    EXPECT_EQ(n.LFO[0].ai0, c.wantAi0);
    EXPECT_EQ(n.LFO[0].ai1, c.wantAi1);
}

// An index is kept while its point is close enough in time: 0.2005 passes for 0.2, but 0.25 does
// not. Otherwise the list is searched from the front. In StaleIndexIsFoundBySearch, index 2 names
// the point at 0.5 and 9 is past the end, so the search gives 1 and 3. With 0.2 and 0.2004 both
// near 0.2002, the first one wins. A result must also have ai0 below ai1, which is why the
// reversed pair 1, 0 and the shared point 0, 0 are dropped although their times match.
INSTANTIATE_TEST_SUITE_P(
    NoteRecords, ResolveLfoAnchors,
    ::testing::Values(
        ResolveCase{"PointsWithinToleranceKeepAnchors", {0.0, 0.2005, 0.8, 1.0}, 0.2, 0.8, 1, 2, 1, 2},
        ResolveCase{"FirstPointMovedAwayDropsBoth", {0.0, 0.25, 0.8, 1.0}, 0.2, 0.8, 1, 2, -1, -1},
        ResolveCase{"StaleIndexIsFoundBySearch", {0.0, 0.2, 0.5, 0.8}, 0.2, 0.8, 2, 9, 1, 3},
        ResolveCase{"SearchTakesFirstMatch", {0.2, 0.2004, 0.8}, 0.2002, 0.8, 7, 2, 0, 2},
        ResolveCase{"UnanchoredRegionIsSkipped", {0.2, 0.8}, 0.2, 0.8, -1, -1, -1, -1},
        ResolveCase{"OneUnanchoredEndIsSearchedToo", {0.2, 0.8}, 0.2, 0.8, -1, 1, 0, 1},
        ResolveCase{"ReversedAnchorsAreDropped", {0.2, 0.8}, 0.8, 0.2, 1, 0, -1, -1},
        ResolveCase{"BothEndsOnOnePointAreDropped", {0.5}, 0.5, 0.5, 0, 0, -1, -1},
        ResolveCase{"NoPointsDropsBoth", {}, 0.2, 0.8, 0, 1, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteRecords, ResolveChopRangeAnchorsOnlyWhenChopIsOn)
{
    NoteData n;
    n.PP = pitchPointsAt({0.0, 0.3, 0.7, 1.0});
    n.chopSettings.rs = 0.3;
    n.chopSettings.re = 0.7;
    n.chopSettings.ra0 = 5;  // stale
    n.chopSettings.ra1 = 2;

    // The copy is taken while chop is still off, and its out-of-range index 5 must survive the
    // call untouched.
    NoteData off = n;
    off.resolveLfoAnchors();
    EXPECT_EQ(off.chopSettings.ra0, 5);
    EXPECT_EQ(off.chopSettings.ra1, 2);

    n.chop = true;
    // Index 5 is past the four points, so the search for 0.3 gives 1. Index 2 already names the
    // point at 0.7 and stays.
    n.resolveLfoAnchors();
    EXPECT_EQ(n.chopSettings.ra0, 1);
    EXPECT_EQ(n.chopSettings.ra1, 2);

    // A range whose start no longer sits on a point loses both anchors.
    n.chopSettings.rs = 0.35;
    // The nearest point to 0.35 is 0.3, which is 0.05 away and too far to match. The end still
    // sits on index 2, but a range anchored at one end is not kept.
    n.resolveLfoAnchors();
    EXPECT_EQ(n.chopSettings.ra0, -1);
    EXPECT_EQ(n.chopSettings.ra1, -1);
}

// ---- anchor remapping after the point list changed size -------------------------------------

struct RemapCase
{
    const char* name;
    std::vector<double> pointTimes;
    double t0, t1;
    int ai0, ai1;
    int wantAi0, wantAi1;
};

class RemapLfoAnchors : public ::testing::TestWithParam<RemapCase>
{
};

// Unlike resolving, remapping treats each end on its own: one may be dropped while the other keeps
// its anchor, and their order is not checked.
TEST_P(RemapLfoAnchors, RegionAnchors)
{
    const auto& c = GetParam();
    NoteData n;
    for (double t : c.pointTimes)
        n.PP.push_back(pitchPointsAt({t})[0]);
    n.LFO.push_back(regionBetween(c.t0, c.t1, c.ai0, c.ai1));

    n.remapLfoAnchors();

    EXPECT_EQ(n.LFO[0].ai0, c.wantAi0);
    EXPECT_EQ(n.LFO[0].ai1, c.wantAi1);
}

// The nearest point wins if it is close enough, whatever index was stored. For 0.5, the point at
// 0.49 is 0.01 away and beats 0.52 at 0.02, giving index 1; in the second row 0.505 beats 0.47,
// giving 2. A point at 0.53 is too far, so the stored index decides: 1 still fits a list of three
// and stays, 7 does not and becomes -1.
INSTANTIATE_TEST_SUITE_P(
    NoteRecords, RemapLfoAnchors,
    ::testing::Values(
        RemapCase{"NearerOfTwoPointsWins", {0.0, 0.49, 0.52, 1.0}, 0.5, 1.0, 0, 1, 1, 3},
        RemapCase{"NearerOfTwoPointsWinsFromAfter", {0.0, 0.47, 0.505, 1.0}, 0.5, 1.0, 0, 1, 2, 3},
        RemapCase{"FarPointKeepsValidOldIndex", {0.0, 0.53, 1.0}, 0.5, 1.0, 1, 2, 1, 2},
        RemapCase{"FarPointDropsInvalidOldIndex", {0.0, 0.53, 1.0}, 0.5, 1.0, 7, 2, -1, 2},
        RemapCase{"NoOrderingRuleIsApplied", {0.2, 0.8}, 0.8, 0.2, 1, 0, 1, 0},
        RemapCase{"EmptyListDropsBoth", {}, 0.2, 0.8, 0, 1, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteRecords, RemapChopRangeFollowsExactPointTimes)
{
    NoteData n;
    n.chop = true;
    n.PP = pitchPointsAt({0.0, 0.1, 0.3, 0.6, 1.0});
    n.chopSettings.rs = 0.3;
    // Half a millionth away from the point at 0.6 still counts as being on it. With the extra
    // point at 0.1 in the list, the anchors move from 1 and 2 to 2 and 3.
    n.chopSettings.re = 0.6 + 5e-7;
    n.chopSettings.ra0 = 1;
    n.chopSettings.ra1 = 2;
    n.remapLfoAnchors();
    EXPECT_EQ(n.chopSettings.ra0, 2);
    EXPECT_EQ(n.chopSettings.ra1, 3);

    // No point at the end: a still-valid index stays, an unanchored end stays unanchored.
    n.chopSettings.re = 0.65;
    // The start time 0.3 still has a point at index 2, yet an end that was -1 before the call is
    // not given an anchor here.
    n.chopSettings.ra0 = -1;
    n.remapLfoAnchors();
    EXPECT_EQ(n.chopSettings.ra0, -1);
    EXPECT_EQ(n.chopSettings.ra1, 3);

    // The points at 0.0 and 0.1 remain. The end at 0.65 matches neither, and its old index 3 no
    // longer fits the list, so there is nothing to fall back on.
    n.PP.resize(2);
    n.remapLfoAnchors();
    EXPECT_EQ(n.chopSettings.ra1, -1);
}

// ---- regions following their anchors --------------------------------------------------------

CCPoint ccPoint(double t, double v)
{
    CCPoint p;
    p.t = t;
    p.v = v;
    return p;
}

PitchPoint pitchPoint(double t, double p)
{
    PitchPoint pp;
    pp.t = t;
    pp.p = p;
    return pp;
}

// A note with pitch points at 0.2 (value 1) and 0.8 (value 3) and a region anchored to them.
NoteData anchoredNote()
{
    NoteData n;
    n.PP = {pitchPoint(0.0, 0.0), pitchPoint(0.2, 1.0), pitchPoint(0.8, 3.0), pitchPoint(1.0, 3.0)};
    NoteLfo r = regionBetween(0.2, 0.8, 1, 2);
    // p0 and p1 equal the values of the anchored points, so the region starts in step with them
    // and whatever sync changes comes from the edit a test makes.
    r.p0 = 1.0;
    r.p1 = 3.0;
    r.GP = {ccPoint(0.2, 1.0), ccPoint(0.5, 2.5), ccPoint(0.8, 3.0)};
    n.LFO.push_back(r);
    return n;
}

TEST(NoteRecords, RegionFollowsAnchorsMovedUp)
{
    NoteData n = anchoredNote();
    // Both anchors rise by 2, so the points between them rise by the same amount: the middle one
    // goes from 2.5 to 4.5. Times do not change.
    n.PP[1].p += 2.0;
    n.PP[2].p += 2.0;
    n.syncAnchoredRegions();

    const NoteLfo& r = n.LFO[0];
    EXPECT_DOUBLE_EQ(r.GP[0].v, 3.0);
    EXPECT_DOUBLE_EQ(r.GP[1].v, 4.5);
    EXPECT_DOUBLE_EQ(r.GP[2].v, 5.0);
    EXPECT_DOUBLE_EQ(r.p0, 3.0);
    EXPECT_DOUBLE_EQ(r.p1, 5.0);
    EXPECT_EQ(r.t0, 0.2);
    EXPECT_EQ(r.t1, 0.8);
    EXPECT_EQ(r.GP[1].t, 0.5);

    // Running again changes nothing: the region now matches its anchors.
    const NoteLfo before = r;
    // r refers into n.LFO and would change with this call, so the comparison needs the copy. A
    // shift applied twice would show here as 6.5 instead of 4.5.
    n.syncAnchoredRegions();
    EXPECT_EQ(n.LFO[0].GP[1].v, before.GP[1].v);
    EXPECT_EQ(n.LFO[0].p0, before.p0);
}

TEST(NoteRecords, RegionTiltsWhenOneAnchorMovesInValue)
{
    NoteData n = anchoredNote();
    n.PP[2].p += 2.0;  // only the end
    n.syncAnchoredRegions();

    // The shift is spread linearly over the region, 0 at the start and 2 at the end. The middle
    // point lies at (0.5 - 0.2) / (0.8 - 0.2) = 0.5 of the way, so it gets 1 and becomes 3.5.
    const NoteLfo& r = n.LFO[0];
    EXPECT_DOUBLE_EQ(r.GP[0].v, 1.0);
    EXPECT_DOUBLE_EQ(r.GP[1].v, 3.5);  // halfway: raised by 1
    EXPECT_DOUBLE_EQ(r.GP[2].v, 5.0);
    EXPECT_DOUBLE_EQ(r.p0, 1.0);
    EXPECT_DOUBLE_EQ(r.p1, 5.0);
}

TEST(NoteRecords, RegionFollowsAnchorsMovedInTime)
{
    NoteData n = anchoredNote();
    n.PP[1].t = 0.1;
    n.PP[2].t = 0.9;
    n.syncAnchoredRegions();

    // Point times are mapped linearly from the old span to the new one. The middle point is
    // halfway through 0.2 to 0.8 and so lands halfway through 0.1 to 0.9, which is 0.5 again.
    const NoteLfo& r = n.LFO[0];
    EXPECT_DOUBLE_EQ(r.t0, 0.1);
    EXPECT_DOUBLE_EQ(r.t1, 0.9);
    EXPECT_DOUBLE_EQ(r.GP[0].t, 0.1);
    EXPECT_DOUBLE_EQ(r.GP[1].t, 0.5);
    EXPECT_DOUBLE_EQ(r.GP[2].t, 0.9);
    EXPECT_DOUBLE_EQ(r.GP[1].v, 2.5);  // values untouched
}

// Mapping onto a span of zero width would put all region points at 0.2 and lose their spacing for
// good. The region takes the new ends, but its points keep their old times.
TEST(NoteRecords, CollapsedRegionTakesNewTimesWithoutMappingPoints)
{
    NoteData n = anchoredNote();
    n.PP[2].t = 0.2;  // both anchors at one time
    n.syncAnchoredRegions();
    const NoteLfo& r = n.LFO[0];
    EXPECT_EQ(r.t0, 0.2);
    EXPECT_EQ(r.t1, 0.2);
    EXPECT_EQ(r.GP[1].t, 0.5);
}

TEST(NoteRecords, RegionWithStaleAnchorsIsNotMoved)
{
    NoteData n = anchoredNote();
    // Both indices are past the four points. The value at index 1, where the region used to be
    // anchored, is changed as well, so a region still following it would be noticed.
    n.LFO[0].ai0 = 7;
    n.LFO[0].ai1 = 9;
    n.PP[1].p = 10.0;
    const NoteLfo before = n.LFO[0];
    n.syncAnchoredRegions();
    EXPECT_EQ(n.LFO[0].t0, before.t0);
    EXPECT_EQ(n.LFO[0].t1, before.t1);
    EXPECT_EQ(n.LFO[0].p0, before.p0);
    EXPECT_EQ(n.LFO[0].GP[1].v, before.GP[1].v);
}

TEST(NoteRecords, ExpressionRegionFollowsItsListInTimeOnly)
{
    NoteData n;
    n.SlideP = {ccPoint(0.0, 0.5), ccPoint(0.25, 0.9), ccPoint(0.75, 0.1), ccPoint(1.0, 0.5)};
    ExprLfo r;
    // The type selects the list that the anchors index: 1 uses SlideP and 0 uses PressP.
    r.type = 1;
    r.t0 = 0.2;
    r.t1 = 0.6;
    r.ai0 = 1;
    r.ai1 = 2;
    r.EAP = {ccPoint(0.2, 0.3), ccPoint(0.4, 0.7), ccPoint(0.6, 0.3)};
    n.ExprLFO.push_back(r);
    // A pressure region with the same indices must not follow the slide points.
    ExprLfo other = r;
    other.type = 0;
    n.ExprLFO.push_back(other);

    n.syncAnchoredRegions();

    // The span 0.2 to 0.6 becomes 0.25 to 0.75, so the middle point moves from 0.4 to 0.5. Its
    // value stays 0.7 although the slide points have other values: expression regions do not
    // follow in value.
    const ExprLfo& s = n.ExprLFO[0];
    EXPECT_DOUBLE_EQ(s.t0, 0.25);
    EXPECT_DOUBLE_EQ(s.t1, 0.75);
    EXPECT_DOUBLE_EQ(s.EAP[0].t, 0.25);
    EXPECT_DOUBLE_EQ(s.EAP[1].t, 0.5);
    EXPECT_DOUBLE_EQ(s.EAP[2].t, 0.75);
    EXPECT_EQ(s.EAP[1].v, 0.7);

    const ExprLfo& p = n.ExprLFO[1];  // PressP is empty: its anchors name nothing
    EXPECT_EQ(p.t0, 0.2);
    EXPECT_EQ(p.t1, 0.6);
    EXPECT_EQ(p.EAP[1].t, 0.4);
}

// The ends of the chop range follow independently, unlike in resolving: the start moves to the
// point at 0.3 while the end, whose index is past the list, keeps 0.9. With chop off neither
// moves.
TEST(NoteRecords, ChopRangeFollowsItsAnchors)
{
    NoteData n;
    n.PP = pitchPointsAt({0.0, 0.3, 0.7, 1.0});
    n.chopSettings.ra0 = 1;
    n.chopSettings.ra1 = 9;  // stale: the end stays
    n.chopSettings.rs = 0.1;
    n.chopSettings.re = 0.9;

    NoteData off = n;
    off.syncAnchoredRegions();
    EXPECT_EQ(off.chopSettings.rs, 0.1);

    n.chop = true;
    n.syncAnchoredRegions();
    EXPECT_EQ(n.chopSettings.rs, 0.3);
    EXPECT_EQ(n.chopSettings.re, 0.9);
}

// ---- controller names and default colours ---------------------------------------------------

TEST(NoteRecords, ControllerNamesMatchTheTable)
{
    const std::map<int, std::string> named = {
        {0, "Bank Select"}, {1, "Modulation Wheel"}, {2, "Breath Controller"}, {4, "Foot Pedal"},
        {5, "Portamento Time"}, {6, "Data Entry"}, {7, "Volume"}, {8, "Balance"}, {10, "Pan Position"},
        {11, "Expression"}, {12, "Effect Control 1"}, {13, "Effect Control 2"}, {16, "Gen Purpose 1"},
        {17, "Gen Purpose 2"}, {18, "Gen Purpose 3"}, {19, "Gen Purpose 4"}, {32, "Bank Select LSB"},
        {33, "Mod Wheel LSB"}, {34, "Breath LSB"}, {36, "Foot Pedal LSB"}, {37, "Portamento LSB"},
        {38, "Data Entry LSB"}, {39, "Volume LSB"}, {40, "Balance LSB"}, {42, "Pan LSB"},
        {43, "Expression LSB"}, {44, "Effect 1 LSB"}, {45, "Effect 2 LSB"}, {48, "GP 1 LSB"},
        {49, "GP 2 LSB"}, {50, "GP 3 LSB"}, {51, "GP 4 LSB"}, {64, "Sustain Pedal"},
        {65, "Portamento On/Off"}, {66, "Sostenuto"}, {67, "Soft Pedal"}, {68, "Legato Footswitch"},
        {69, "Hold 2"}, {70, "Sound Variation"}, {71, "Resonance"}, {72, "Release Time"},
        {73, "Attack Time"}, {74, "Brightness"}, {75, "Decay Time"}, {76, "Vibrato Rate"},
        {77, "Vibrato Depth"}, {78, "Vibrato Delay"}, {79, "Sound Ctrl 10"}, {80, "GP 5"}, {81, "GP 6"},
        {82, "GP 7"}, {83, "GP 8"}, {84, "Portamento Ctrl"}, {91, "Reverb Depth"},
        {92, "Tremolo Depth"}, {93, "Chorus Depth"}, {94, "Detune Depth"}, {95, "Phaser Depth"},
        {96, "Data Increment"}, {97, "Data Decrement"}, {98, "NRPN LSB"}, {99, "NRPN MSB"},
        {100, "RPN LSB"}, {101, "RPN MSB"}, {126, "All Sound Off"}, {127, "Reset All Ctrl"},
    };
    // Going through all 128 numbers checks the gaps too: 9 is not in the map, so it must come out
    // as CC9.
    for (int cc = 0; cc < 128; ++cc)
    {
        const auto it = named.find(cc);
        const std::string want = it != named.end() ? it->second : "CC" + std::to_string(cc);
        EXPECT_EQ(ccControllerName(cc), want) << "controller " << cc;
    }
}

// Numbers below 0 or above 127 must not be used to index a table of names; they give CC followed
// by the signed number.
TEST(NoteRecords, ControllerNamesOutsideTheTable)
{
    const std::pair<int, const char*> cases[] = {
        {3, "CC3"}, {7, "Volume"}, {128, "CC128"}, {200, "CC200"}, {-1, "CC-1"}, {-1000, "CC-1000"},
    };
    for (const auto& [number, want] : cases)
        EXPECT_EQ(ccControllerName(number), want) << number;
}

TEST(NoteRecords, DefaultColoursWrapAroundThePalette)
{
    const Argb palette[8] = {0xff22c55e, 0xfff59e0b, 0xff8b5cf6, 0xffec4899,
                             0xff06b6d4, 0xffef4444, 0xff3b82f6, 0xffa3e635};
    // Three rounds of the eight colours, so the wrap from 7 to 8 is crossed twice.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(defaultNoteColour(i), palette[i % 8]) << i;
    EXPECT_EQ(defaultNoteColour(9), 0xfff59e0bu);
    // In C++ -1 % 8 is -1, so a plain remainder would point before the first colour. The index has
    // to wrap to 7.
    EXPECT_EQ(defaultNoteColour(-1), palette[7]);  // negative indices stay inside the palette
}

}  // namespace
}  // namespace tq
