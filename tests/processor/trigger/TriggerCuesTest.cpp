/*
 * Checks the trigger building blocks without a processor: curves shape a route's input, routes
 * write modulation records, a route pass spreads them over slots, and the emitter turns a slot
 * window into note copies whose ids carry slot and pass. Sample voices and the debug trace are
 * covered at the end. Table-driven cases compare against values worked out by hand, while one
 * randomized test compares the indexed and unindexed emitter with each other. State is local to
 * each test except the trace, which is shared by the process and has to be switched on and off
 * within its test.
 */
#include "platform/AppFolders.h"
#include "processor/core/DebugTrace.h"
#include "processor/engine/PlaybackEngine.h"
#include "processor/trigger/TriggerCues.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace tq
{
namespace
{

// Handles are offsets from the point itself, the incoming pair first and the outgoing pair second.
// All zero means no handles, which gives a straight segment.
TriggerCurvePoint point(double t, double p, double hix = 0, double hiy = 0, double hox = 0, double hoy = 0)
{
    TriggerCurvePoint c;
    c.t = t;
    c.p = p;
    c.hix = hix;
    c.hiy = hiy;
    c.hox = hox;
    c.hoy = hoy;
    return c;
}

// ---- curves ----

struct CurveCase
{
    const char* name;
    std::vector<TriggerCurvePoint> curve;
    double x;
    double expected;
};

// Holds no state; it exists so that TEST_P can reach a CurveCase through GetParam. The
// instantiated tests run under the prefix Cases/, apart from the plain TEST that shares the suite
// name.
class TriggerCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(TriggerCurve, Evaluates)
{
    const auto& c = GetParam();
    EXPECT_NEAR(evaluatePointCurveLinear(c.curve, c.x), c.expected, 1e-3) << c.name;
}

// Outside the points the nearest end value holds, and NaN gives 0. The narrow segment is only
// 0.00005 wide, so it returns its start value 0.2 instead of interpolating. The eased segment is a
// cubic Bezier with control x of 0, 0.5, 0.5, 1 and control y of 0, 0, 1, 1: x = 0.2 is reached at
// parameter 0.155 or so, where y = 3 * 0.155^2 - 2 * 0.155^3, about 0.0645.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerCurve,
    ::testing::Values(
        CurveCase{ "empty", {}, 0.4, 0.0 },
        CurveCase{ "one point below", { point(0.5, 0.7) }, 0.1, 0.7 },
        CurveCase{ "one point above", { point(0.5, 0.7) }, 0.9, 0.7 },
        CurveCase{ "linear middle", { point(0, 0.2), point(1, 0.6) }, 0.25, 0.3 },
        CurveCase{ "before first", { point(0.2, 0.3), point(0.8, 0.9) }, 0.0, 0.3 },
        CurveCase{ "after last", { point(0.2, 0.3), point(0.8, 0.9) }, 1.0, 0.9 },
        CurveCase{ "second segment", { point(0, 0), point(0.5, 1), point(1, 0) }, 0.75, 0.5 },
        CurveCase{ "narrow segment takes its start", { point(0, 0), point(0.5, 0.2), point(0.50005, 0.9), point(1, 1) }, 0.50002, 0.2 },
        CurveCase{ "not a number", { point(0, 0), point(1, 1) }, std::nan(""), 0.0 },
        // Handles on the straight line keep the segment straight.
        CurveCase{ "handles on the line", { point(0, 0, 0, 0, 1.0 / 3, 1.0 / 3), point(1, 1, -1.0 / 3, -1.0 / 3) }, 0.3, 0.3 },
        // Flat handles at both ends: an S curve, symmetric around the middle.
        CurveCase{ "ease middle", { point(0, 0, 0, 0, 0.5, 0), point(1, 1, -0.5, 0) }, 0.5, 0.5 },
        CurveCase{ "ease start is slow", { point(0, 0, 0, 0, 0.5, 0), point(1, 1, -0.5, 0) }, 0.2, 0.0645 }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and names
        // must be unique within the suite. A new case may therefore use spaces, but no other
        // punctuation.
        std::string s = info.param.name;
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    });

TEST(TriggerCurve, DefaultCurveOnlyWhenEmpty)
{
    TriggerModRoute r;
    ensureDefaultCurve(r);
    ASSERT_EQ(r.curve.size(), 2u);
    EXPECT_EQ(r.curve[0].t, 0.0);
    EXPECT_EQ(r.curve[0].p, 0.0);
    EXPECT_EQ(r.curve[1].t, 1.0);
    EXPECT_EQ(r.curve[1].p, 1.0);

    // A single point is a valid constant curve, so it must not be replaced by the default line
    // from (0, 0) to (1, 1).
    r.curve = { point(0, 1) };
    ensureDefaultCurve(r);
    EXPECT_EQ(r.curve.size(), 1u);
}

// ---- route evaluation ----

TriggerModRoute route(int source, int target, double outMin, double outMax, bool ovr = false, double anchor = 0.5)
{
    // Fields not set here keep their struct defaults. Tests that need a binding, a bound cue or
    // controller numbers set them on the returned route.
    TriggerModRoute r;
    r.source = source;
    r.target = target;
    r.outMin = outMin;
    r.outMax = outMax;
    r.override = ovr;
    r.anchor = anchor;
    return r;
}

// The raw input is in the source's own scale: up to 16383 for the bend and wheel sources 1 and 4,
// up to 127 for the others.
struct RouteCase
{
    const char* name;
    TriggerModRoute route;
    int raw;
    ExpressionModulation expected;
};

ExpressionModulation mod(float pitch, float pressureOffset = 0, float slideOffset = 0, float velocityOffset = 0)
{
    ExpressionModulation m;
    m.pitchOffset = pitch;
    m.pressureOffset = pressureOffset;
    m.slideOffset = slideOffset;
    m.velocityOffset = velocityOffset;
    return m;
}

// Expected record for an overriding route. Pitch has no override flag, so target 1 is not handled
// here and its override case expects a plain pitchOffset instead.
ExpressionModulation overridden(int target, float value)
{
    ExpressionModulation m;
    if (target == 2)
    {
        m.pressureOverride = true;
        m.pressureValue = value;
    }
    else if (target == 3)
    {
        m.slideOverride = true;
        m.slideValue = value;
    }
    else if (target == 5)
    {
        m.velocityOverride = true;
        m.velocityValue = value;
    }
    return m;
}

TriggerModRoute shaped(TriggerModRoute r, std::vector<TriggerCurvePoint> c)
{
    r.curve = std::move(c);
    return r;
}

class TriggerRoute : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(TriggerRoute, Applies)
{
    const auto& c = GetParam();
    // Starting from a default record makes the offsets equal to what this one route adds. Every
    // field is compared, so a write to the wrong field fails as well.
    ExpressionModulation m;
    applyTriggerModRoute(c.route, c.raw, m);
    const auto& e = c.expected;
    EXPECT_NEAR(m.pitchOffset, e.pitchOffset, 1e-5) << c.name;
    EXPECT_NEAR(m.pressureOffset, e.pressureOffset, 1e-4) << c.name;
    EXPECT_NEAR(m.slideOffset, e.slideOffset, 1e-4) << c.name;
    EXPECT_NEAR(m.velocityOffset, e.velocityOffset, 1e-4) << c.name;
    EXPECT_EQ(m.pressureOverride, e.pressureOverride) << c.name;
    EXPECT_NEAR(m.pressureValue, e.pressureValue, 1e-4) << c.name;
    EXPECT_EQ(m.slideOverride, e.slideOverride) << c.name;
    EXPECT_NEAR(m.slideValue, e.slideValue, 1e-4) << c.name;
    EXPECT_EQ(m.velocityOverride, e.velocityOverride) << c.name;
    EXPECT_NEAR(m.velocityValue, e.velocityValue, 1e-4) << c.name;
}

// An adding route yields (outMax - outMin) * (curve(x) - curve(anchor)), so slide at 127 gives 128
// * (1 - 0.5) = 64. An overriding route ignores the anchor and yields outMin plus the span times
// curve(x): the pitch override gives 12, where adding would give 6. In the shaped anchor case the
// curve is clamped before the subtraction, 10 * (1 - 0) = 10; unclamped it would be 10 * (1.5 +
// 0.5) = 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerRoute,
    ::testing::Values(
        // 8192 / 16383 is just above the anchor 0.5.
        RouteCase{ "wheel centre", route(4, 1, -2, 2), 8192, mod(static_cast<float>(4.0 * (8192.0 / 16383.0 - 0.5))) },
        RouteCase{ "wheel top", route(4, 1, -2, 2), 16383, mod(2.0f) },
        RouteCase{ "wheel bottom", route(4, 1, -2, 2), 0, mod(-2.0f) },
        RouteCase{ "note bend is 14 bit", route(1, 1, -12, 12, false, 0.0), 16383, mod(24.0f) },
        RouteCase{ "pitch override", route(2, 1, 0, 12, true), 127, mod(12.0f) },
        RouteCase{ "pressure adds", route(2, 2, 0, 127, false, 0.0), 64, mod(0, 64.0f) },
        RouteCase{ "slide adds from anchor", route(3, 3, -64, 64), 127, mod(0, 0, 64.0f) },
        RouteCase{ "velocity adds", route(6, 5, -20, 20), 0, mod(0, 0, 0, -20.0f) },
        RouteCase{ "pressure override", route(2, 2, 0, 127, true), 100, overridden(2, 100.0f) },
        RouteCase{ "slide override", route(5, 3, 0, 127, true), 127, overridden(3, 127.0f) },
        RouteCase{ "velocity override", route(6, 5, 0, 100, true), 127, overridden(5, 100.0f) },
        RouteCase{ "controller target changes no record", route(5, 4, 0, 127, true), 127, ExpressionModulation{} },
        // An inverting curve: input 1 gives 0 and the anchor 0.5 stays in the middle.
        RouteCase{ "inverting curve", shaped(route(4, 1, -2, 2), { point(0, 1), point(1, 0) }), 16383, mod(-2.0f) },
        // A curve clamped to 0..1 and a shaped anchor: curve(0.25) = 0, curve(x >= 0.75) = 1.
        RouteCase{ "shaped anchor", shaped(route(2, 1, 0, 10, false, 0.25), { point(0.25, -0.5), point(0.75, 1.5) }), 127, mod(10.0f) }),
    [](const auto& info) {
        std::string s = info.param.name;
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    });

TEST(TriggerRoute, OverrideAndAddingRouteToPressureBothApply)
{
    ExpressionModulation m;
    applyTriggerModRoute(route(2, 2, 0, 127, true), 127, m);
    applyTriggerModRoute(route(5, 2, -10, 10), 127, m);
    // The override value and the offset live in separate fields, so the second route adds 20 * (1
    // - 0.5) = 10 without disturbing the 127 set by the first.
    EXPECT_TRUE(m.pressureOverride);
    EXPECT_FLOAT_EQ(m.pressureValue, 127.0f);
    EXPECT_FLOAT_EQ(m.pressureOffset, 10.0f);
}

TEST(TriggerRoute, LiveAndSlotSources)
{
    LiveControllerInput live;
    live.liveNoteBend = 1000;
    live.livePressure = 20;
    live.liveSlide = 30;
    live.livePitchWheel = 4000;
    live.liveControllers[0] = 5;
    live.liveControllers[7] = 77;
    live.liveControllers[127] = 99;
    live.liveVelocity = 110;

    // A local type can be passed because readSlotSource relies only on these field names. Each
    // captured value differs from its live counterpart, so reading from the wrong side shows up.
    struct Slot
    {
        int capturedBend = 9000, capturedPressure = 40, capturedSlide = 50, capturedVelocity = 60;
    } slot;

    struct Row
    {
        int source, cc, liveValue, slotValue;
    };
    // Sources 1, 2, 3 and 6 are captured per slot, while the wheel (4) and controllers (5) stay
    // live even when read for a slot. Controller numbers are clamped, so -3 reads controller 0 and
    // 300 reads controller 127. Sources 0 and 9 read as 0.
    for (const auto& row : { Row{ 1, 1, 1000, 9000 }, Row{ 2, 1, 20, 40 }, Row{ 3, 1, 30, 50 }, Row{ 4, 1, 4000, 4000 },
                             Row{ 5, 7, 77, 77 }, Row{ 5, -3, 5, 5 }, Row{ 5, 300, 99, 99 }, Row{ 6, 1, 110, 60 },
                             Row{ 0, 1, 0, 0 }, Row{ 9, 1, 0, 0 } })
    {
        TriggerModRoute r;
        r.source = row.source;
        r.sourceCc = row.cc;
        EXPECT_EQ(readLiveSource(r, live), row.liveValue) << row.source << "/" << row.cc;
        EXPECT_EQ(readSlotSource(r, slot, live), row.slotValue) << row.source << "/" << row.cc;
    }
}

TEST(TriggerRoute, UsesSource)
{
    TriggerModRouteList routes(3);
    routes[0].source = 5;
    routes[0].sourceCc = 11;
    routes[1].source = 2;
    routes[1].enabled = false;
    routes[2].source = 4;
    // The controller number matters only for source 5, which is why source 4 matches even with 99.
    // A disabled route does not count as using its source.
    EXPECT_TRUE(routeUsesSource(routes, 5, 11));
    EXPECT_FALSE(routeUsesSource(routes, 5, 12));
    EXPECT_FALSE(routeUsesSource(routes, 2, 0));
    EXPECT_TRUE(routeUsesSource(routes, 4, 99));
}

// ---- route pass ----

struct Slot
{
    // The tests fill this by position, so the order of the fields matters. 8192 is the centre of a
    // 14 bit bend.
    bool active = false;
    std::int32_t cueIndex = -1;
    std::int32_t capturedBend = 8192, capturedPressure = 0, capturedSlide = 64, capturedVelocity = 100;
};

// Inputs and outputs of one route pass. The pass writes its results through to these members,
// where the tests read them, and ccCount tells how many entries of cc are filled.
struct PassFixture
{
    std::array<Slot, 8> slots{};
    LiveControllerInput live;
    ExpressionModulation global;
    std::array<ExpressionModulation, 8> perSlot{};
    std::array<CcRoute, 8> cc{};
    std::int32_t ccCount = 0;

    void run(const TriggerModRouteList& routes) { runTriggerRoutePass(routes, slots, live, { global, perSlot, cc, ccCount }); }
};

TEST(TriggerRoutePass, BindingsPickTheirRecords)
{
    PassFixture f;
    // Slots 1 and 6 both play cue 3, so a route bound to that cue has two candidates and must take
    // the lower slot. Slot 4 has a captured velocity of 0, which must still set the override flag.
    f.slots[1] = { true, 3, 8192, 0, 64, 127 };
    f.slots[4] = { true, 5, 8192, 0, 64, 0 };
    f.slots[6] = { true, 3, 8192, 0, 64, 64 };
    f.live.livePressure = 127;
    f.live.liveVelocity = 127;

    auto global = route(2, 1, 0, 1, false, 0.0);  // live pressure 127 -> +1
    auto perSlot = route(6, 5, 0, 127, true);     // captured velocity -> velocity override
    auto bound = route(2, 2, 0, 10, false, 0.0);  // live pressure -> +10 for cue 3's first slot
    // Binding 1 goes to the first active slot playing boundCue, binding 2 to every active slot,
    // and the default to the global record.
    bound.binding = 1;
    bound.boundCue = 3;
    perSlot.binding = 2;
    auto disabled = route(2, 1, 0, 50, false, 0.0);
    disabled.enabled = false;
    auto noTarget = route(2, 0, 0, 50, false, 0.0);
    auto unbound = route(2, 2, 0, 50, false, 0.0);
    // No slot plays cue 9, so this route must write nothing rather than fall back to another
    // record.
    unbound.binding = 1;
    unbound.boundCue = 9;

    f.run({ global, perSlot, bound, disabled, noTarget, unbound });

    EXPECT_FLOAT_EQ(f.global.pitchOffset, 1.0f);
    EXPECT_FALSE(f.global.velocityOverride);
    for (int i = 0; i < 8; ++i)
    {
        const bool active = f.slots[static_cast<size_t>(i)].active;
        EXPECT_EQ(f.perSlot[static_cast<size_t>(i)].velocityOverride, active) << i;
        if (active)
        {
            EXPECT_FLOAT_EQ(f.perSlot[static_cast<size_t>(i)].velocityValue,
                            static_cast<float>(f.slots[static_cast<size_t>(i)].capturedVelocity)) << i;
        }
        EXPECT_FLOAT_EQ(f.perSlot[static_cast<size_t>(i)].pressureOffset, i == 1 ? 10.0f : 0.0f) << i;
        // The global pitch offset stays in the global record and is not copied into the slots.
        EXPECT_FLOAT_EQ(f.perSlot[static_cast<size_t>(i)].pitchOffset, 0.0f) << i;
    }
    EXPECT_EQ(f.ccCount, 0);
}

TEST(TriggerRoutePass, ControllerRoutesAreGlobalAndCappedAtEight)
{
    PassFixture f;
    f.live.liveControllers[20] = 127;
    TriggerModRouteList routes;
    for (int i = 0; i < 10; ++i)
    {
        auto r = route(5, 4, 0, 200, i % 2 == 0, 0.25);  // out 200 clamps to 127, centre 50
        r.sourceCc = 20;
        r.targetCc = 30 + i;
        routes.push_back(r);
    }
    // This copy shares target controller 30 with the first global route. If it were accepted,
    // entry 1 would hold 30 instead of 31 and the check on c.cc would fail.
    auto perSlot = routes[0];
    perSlot.binding = 2;
    routes.insert(routes.begin(), perSlot);  // not global: makes no controller route
    // With an active slot present, the per-slot route is left out because of its binding and not
    // for lack of a slot to act on.
    f.slots[0].active = true;

    f.run(routes);

    ASSERT_EQ(f.ccCount, 8);
    for (int i = 0; i < 8; ++i)
    {
        const auto& c = f.cc[static_cast<size_t>(i)];
        EXPECT_TRUE(c.active);
        EXPECT_EQ(c.cc, 30 + i);
        // The input 127 maps to 200 * 1 = 200 and is clamped to 127. The centre is the output at
        // the anchor, 200 * 0.25 = 50, and absolute follows the route's override flag.
        EXPECT_EQ(c.value, 127);
        EXPECT_EQ(c.centre, 50);
        EXPECT_EQ(c.absolute, i % 2 == 0);
    }
}

// ---- note ids ----

TEST(TriggerNoteIds, SlotInBitsTwentyToTwentyTwo)
{
    struct Row
    {
        std::int32_t source;
        int slot;
        std::int64_t pass;
    };
    // An id keeps the low 20 bits of the source id, then 3 bits of slot and 9 bits of pass. Source
    // 0x123456 is cut to 0x23456, so sources that differ only above bit 19 share ids. Pass 300
    // sets bit 31 and makes the id negative, hence the unsigned cast before shifting by 23.
    for (const auto& row : { Row{ 1, 0, 0 }, Row{ 0x123456, 5, 3 }, Row{ 0xFFFFF, 7, 1 }, Row{ 42, 3, 255 }, Row{ 42, 6, 300 } })
    {
        const auto id = makeTriggerNoteId(row.source, row.slot, row.pass);
        EXPECT_EQ(id & 0xFFFFF, row.source & 0xFFFFF);
        EXPECT_EQ(triggerSlotOfNoteId(id), row.slot);
        // The engine has its own slot decoder, which has to agree with the one in the trigger code
        // whenever the layout changes.
        EXPECT_EQ(PlaybackEngine::triggerSlotOf(id), row.slot);
        EXPECT_EQ(static_cast<std::uint32_t>(id) >> 23, static_cast<std::uint32_t>(row.pass) & 0x1FFu);
    }
    EXPECT_EQ(makeTriggerNoteId(0x123456, 5, 3), 0x23456 | (5 << 20) | (3 << 23));
}

// ---- placing a cue's notes ----

NoteData note(int id, int nn, double start, double len)
{
    NoteData n;
    n.id = id;
    n.nn = nn;
    n.start = start;
    n.len = len;
    return n;
}

// The start is where the copy begins to sound, and the origin is where its unclipped head would
// lie. They differ for a note already running at the region start: note 5 starts at 100 with
// origin 99.5. The end is the latest beat the gate or a tie allows, not the note's own end.
struct Emitted
{
    int source;
    std::int64_t pass;
    double start, origin, endOverride;
};

// The slot is given by position: beat of the region's placement, beat of the trigger, source beat
// of the region, gate length and loop-back offset. A negative gate length means open ended.
struct EmitCase
{
    const char* name;
    TriggerSlotWindow slot;
    TriggerLoopSettings settings;
    double blockStart, blockEnd;
    std::vector<Emitted> expected;
};

// The region starts at beat 8 and is placed at beat 100; the gate is 4 beats.
const NoteList& region()
{
    // A source beat b lands at 100 + (b - 8), so beat 10 is placed at 102. The list is static so
    // that views of it stay valid.
    static const NoteList notes{
        note(1, 60, 8.0, 1.0),   // first beat
        note(2, 62, 10.0, 1.0),  // inside
        note(3, 64, 13.0, 1.0),  // after the gate
        note(4, 66, 6.0, 1.5),   // ends before the region
        note(5, 67, 7.5, 1.0),   // clipped head
    };
    return notes;
}

// A region whose notes of pitch 65 are tied at the loop point, and a long note of pitch 67.
const NoteList& tiedRegion()
{
    static const NoteList notes{
        note(7, 65, 8.0, 2.0),   // covers the loop-back point
        note(6, 65, 11.0, 1.5),  // crosses the gate end
        note(8, 67, 8.0, 5.0),   // covers the loop-back point and crosses the gate end
    };
    return notes;
}

class TriggerEmit : public ::testing::TestWithParam<EmitCase>
{
};

TEST_P(TriggerEmit, PlacesCopies)
{
    const auto& c = GetParam();
    // The name selects the data: a case whose name begins with "tie" runs on tiedRegion, all
    // others on region.
    const bool tied = std::string(c.name).rfind("tie", 0) == 0;
    const NoteList& notes = tied ? tiedRegion() : region();
    PlaybackNoteIndex index;
    index.rebuild(notes);
    // A null index makes the emitter walk every note. Both ways must give the same copies in the
    // same order, since the expected list is compared by position: by source note, then by pass.
    for (const bool indexed : { false, true })
    {
        NoteList out;
        TriggerTieTables tables;
        emitTriggerSlotNotes(c.slot, 5, NoteView(notes), indexed ? &index : nullptr, c.settings, c.blockStart,
                             c.blockEnd, tables, out);

        ASSERT_EQ(out.size(), c.expected.size()) << c.name << (indexed ? ", indexed" : "");
        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto& e = c.expected[i];
            EXPECT_EQ(out[i].id, makeTriggerNoteId(e.source, 5, e.pass)) << c.name << " #" << i;
            EXPECT_NEAR(out[i].start, e.start, 1e-9) << c.name << " #" << i;
            EXPECT_NEAR(out[i].curveOrigin, e.origin, 1e-9) << c.name << " #" << i;
            EXPECT_NEAR(out[i].endOverride, e.endOverride, 1e-9) << c.name << " #" << i;
            EXPECT_EQ(triggerSlotOfNoteId(out[i].id), 5);
        }
    }
}

// Over a long list, the notes an index picks give the copies a walk of every note gives.
TEST(TriggerEmit, IndexedRegionPlacesTheCopiesOfAWalk)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    NoteList notes;
    for (int i = 0; i < 3000; ++i)
    {
        // Starts lie on a grid of an eighth beat so that they often hit region edges exactly.
        // Every fiftieth note can last up to 40 beats, so the index must also find notes that
        // begin long before the region they reach into.
        auto n = note(i + 1, 40 + i % 30, std::floor(unit(rng) * 800.0) / 8.0, 0.05 + unit(rng) * (i % 50 == 0 ? 40.0 : 2.0));
        if (i % 40 == 0)
            n.endOverride = n.start + n.len * 0.5;  // ends early by its time
        notes.push_back(n);
    }
    PlaybackNoteIndex index;
    index.rebuild(notes);
    // Reduces a list to its comparable fields. The doubles are compared exactly, without
    // tolerance, and the order of the copies counts too.
    const auto key = [](const NoteList& list) {
        std::vector<std::tuple<int, double, double, double>> out;
        for (const auto& n : list)
            out.emplace_back(n.id, n.start, n.curveOrigin, n.endOverride);
        return out;
    };
    for (int k = 0; k < 400; ++k)
    {
        const double source = std::floor(unit(rng) * 90.0 * 4.0) / 4.0;
        // Every seventh case is open ended; the others have gates from 0.5 to 8 beats.
        const double gate = k % 7 == 0 ? -1.0 : 0.5 + std::floor(unit(rng) * 16.0) / 2.0;
        // Rounding down keeps loopBack below the gate length, so the repeated section, gate minus
        // loopBack, is always longer than zero.
        const double loopBack = gate > 0.0 && k % 3 == 0 ? std::floor(unit(rng) * gate * 4.0) / 4.0 : 0.0;
        const TriggerSlotWindow slot{ 200.0, 200.0 + unit(rng), source, gate, loopBack };
        const TriggerLoopSettings settings{ k % 2 == 0, k % 4 == 0 };
        const double blockStart = 200.0 + unit(rng) * 30.0;
        // Every fifth block spans 3 beats and can cover several passes; the rest are as short as
        // 0.01 beat.
        const double blockEnd = blockStart + (k % 5 == 0 ? 3.0 : 0.01);
        NoteList walked, picked;
        // Both calls share these tables, so what the first call leaves behind must not affect the
        // second.
        TriggerTieTables tables;
        emitTriggerSlotNotes(slot, 3, NoteView(notes), nullptr, settings, blockStart, blockEnd, tables, walked);
        emitTriggerSlotNotes(slot, 3, NoteView(notes), &index, settings, blockStart, blockEnd, tables, picked);
        ASSERT_EQ(key(picked), key(walked)) << "case " << k;
    }
}

// The first flag repeats the gate, the second ties notes across the loop point and has an effect
// only together with the first.
constexpr TriggerLoopSettings kOnce{ false, false };
constexpr TriggerLoopSettings kLoop{ true, false };
constexpr TriggerLoopSettings kTie{ true, true };

// Copies that began before the block but still sound are emitted too, as note 1 in the later
// block. With loop back 1.5 the repeated section is 2.5 beats: pass 1 starts at 104 from source
// beat 9.5, so note 2 lands at 104.5 and ends by 106.5. With ties, note 6 sounds from 103 across
// the gate end at 104 and on through the 2 beats of note 7, to 106; note 7 is therefore not
// restarted. Note 8 ties to itself, so its end is 1e9.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerEmit,
    ::testing::Values(
        EmitCase{ "first block", { 100, 100, 8, 4, 0 }, kOnce, 100, 101, { { 1, 0, 100, 100, 104 }, { 5, 0, 100, 99.5, 104 } } },
        EmitCase{ "later block", { 100, 100, 8, 4, 0 }, kOnce, 100.5, 103, { { 1, 0, 100, 100, 104 }, { 2, 0, 102, 102, 104 } } },
        EmitCase{ "no repeat without loop", { 100, 100, 8, 4, 0 }, kOnce, 104, 106, {} },
        EmitCase{ "first repeat", { 100, 100, 8, 4, 0 }, kLoop, 104, 105, { { 1, 1, 104, 104, 108 }, { 5, 1, 104, 103.5, 108 } } },
        EmitCase{ "repeat from loop back", { 100, 100, 8, 4, 1.5 }, kLoop, 104, 106, { { 2, 1, 104.5, 104.5, 106.5 } } },
        EmitCase{ "trigger later than the region start", { 100, 101, 8, 4, 0 }, kOnce, 100, 101.5,
                  { { 1, 0, 101, 100, 104 }, { 5, 0, 101, 99.5, 104 } } },
        EmitCase{ "open ended", { 100, 100, 8, -1, 0 }, kLoop, 104, 106, { { 3, 0, 105, -1, -1 } } },
        EmitCase{ "tie sustains or cuts at the cover end", { 100, 100, 8, 4, 0 }, kTie, 100, 112,
                  { { 7, 0, 100, 100, 104 },
                    { 6, 0, 103, 103, 106 },
                    { 6, 1, 107, 107, 110 },
                    { 6, 2, 111, 111, 114 },
                    { 8, 0, 100, 100, 1e9 } } },
        EmitCase{ "tie off restarts every pass", { 100, 100, 8, 4, 0 }, kLoop, 100, 109,
                  { { 7, 0, 100, 100, 104 },
                    { 7, 1, 104, 104, 108 },
                    { 7, 2, 108, 108, 112 },
                    { 6, 0, 103, 103, 104 },
                    { 6, 1, 107, 107, 108 },
                    { 8, 0, 100, 100, 104 },
                    { 8, 1, 104, 104, 108 },
                    { 8, 2, 108, 108, 112 } } }),
    [](const auto& info) {
        std::string s = info.param.name;
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    });

TEST(TriggerEmit, TieNeedsLoopWhileHeld)
{
    NoteList out;
    TriggerTieTables tables;
    // The tie flag is set without the loop flag, so no copy may get the far-off end 1e9 of an
    // endless tie.
    emitTriggerSlotNotes({ 100, 100, 8, 4, 0 }, 5, tiedRegion(), { false, true }, 100, 101, tables, out);
    for (const auto& n : out)
        EXPECT_LT(n.endOverride, 1e8);
}

TEST(TriggerEmit, ShortLoopSectionEmitsAtMostFivePasses)
{
    NoteList out;
    TriggerTieTables tables;
    const NoteList notes{ note(1, 60, 8.0, 0.25) };
    // Repeat k starts at 100.5 + (k - 1) * 0.5, so the block from 102 to 110 would hold passes 4
    // to 19. The limit of five leaves 4 to 8.
    emitTriggerSlotNotes({ 100, 100, 8, 0.5, 0 }, 2, notes, kLoop, 102, 110, tables, out);
    ASSERT_EQ(out.size(), 5u);  // the first pass is over before the block
    const auto first = static_cast<std::uint32_t>(out.front().id) >> 23;
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(static_cast<std::uint32_t>(out[i].id) >> 23, first + i);
    EXPECT_EQ(first, 4u);  // kStart = floor((102 - 100.5) / 0.5) + 1

    const auto r = triggerPassRange(100.5, 0.5, 102, 110);
    EXPECT_EQ(r.kStart, 4);
    EXPECT_EQ(r.kEnd, 8);
    // Repeats are numbered from 1, so an end below 1 means that the block lies wholly before the
    // first repeat.
    EXPECT_LT(triggerPassRange(100.5, 0.5, 100, 100.5).kEnd, 1);
}

// ---- sample voices ----

TEST(TriggerSampleVoices, Allocation)
{
    // A free voice has sampleIndex -1, and the lowest free one is taken. The call returns the
    // index of the voice it filled.
    TriggerSampleVoices v{};
    EXPECT_EQ(allocateTriggerVoice(v, 3, 0.9f, false), 0);
    EXPECT_EQ(allocateTriggerVoice(v, 3, 0.9f, false), 1);
    EXPECT_EQ(v[1].sampleIndex, 3);
    EXPECT_FLOAT_EQ(v[1].gain, 0.9f);

    // Cut previous frees both voices of sample 3, then takes the first.
    v[0].position = 50;
    EXPECT_EQ(allocateTriggerVoice(v, 3, 0.5f, true), 0);
    EXPECT_EQ(v[0].position, 0);
    EXPECT_EQ(v[1].sampleIndex, -1);

    // All busy: the one that has played longest, the lowest index among equals.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = { static_cast<std::int32_t>(i), static_cast<std::int32_t>(i == 2 || i == 5 ? 900 : 10 * i), 1.0f };
    // Voices 2 and 5 tie at position 900 and the lower wins. Taking it resets its position to 0,
    // so the next call finds 5 as the longest playing.
    EXPECT_EQ(allocateTriggerVoice(v, 8, 0.7f, false), 2);
    EXPECT_EQ(v[2].sampleIndex, 8);
    EXPECT_EQ(v[2].position, 0);
    EXPECT_EQ(allocateTriggerVoice(v, 8, 0.7f, false), 5);
}

}  // namespace
}  // namespace tq

namespace tq
{
namespace
{

TEST(TriggerSampleVoices, RenderMixesAndFreesAtTheEnd)
{
    juce::AudioBuffer<float> mono(1, 6), stereo(2, 3);
    for (int i = 0; i < 6; ++i)
        mono.setSample(0, i, static_cast<float>(i + 1));
    for (int i = 0; i < 3; ++i)
    {
        stereo.setSample(0, i, 10.0f);
        stereo.setSample(1, i, 20.0f);
    }
    const juce::AudioBuffer<float>* samples[] = { &mono, &stereo, nullptr };

    TriggerSampleVoices v{};
    allocateTriggerVoice(v, 0, 0.5f, false);
    allocateTriggerVoice(v, 1, 1.0f, false);
    allocateTriggerVoice(v, 2, 1.0f, false);  // no buffer: ends at once
    allocateTriggerVoice(v, 7, 1.0f, false);  // out of range: ends at once

    juce::AudioBuffer<float> block(2, 4);
    block.clear();
    // Rendering adds to the block, so the voices sum: 1 * 0.5 from the mono sample, which feeds
    // both channels, plus 10 on the left or 20 on the right. The 3 is the number of samples, which
    // puts index 7 out of range.
    renderTriggerSampleVoices(v, samples, 3, block, 0, 4);
    EXPECT_FLOAT_EQ(block.getSample(0, 0), 0.5f + 10.0f);
    EXPECT_FLOAT_EQ(block.getSample(1, 0), 0.5f + 20.0f);
    EXPECT_FLOAT_EQ(block.getSample(0, 3), 2.0f);  // the stereo sample has ended
    EXPECT_EQ(v[0].position, 4);
    EXPECT_EQ(v[1].sampleIndex, -1);
    EXPECT_EQ(v[2].sampleIndex, -1);
    EXPECT_EQ(v[3].sampleIndex, -1);

    block.clear();
    // Voice 0 resumes at position 4 and has two frames left, 5 and 6, which land at frames 1 and 2
    // as 2.5 and 3. Frame 0 lies before the start offset, and frame 3 stays silent because the
    // sample has ended and freed its voice.
    renderTriggerSampleVoices(v, samples, 3, block, 1, 3);
    EXPECT_FLOAT_EQ(block.getSample(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(block.getSample(1, 1), 2.5f);
    EXPECT_FLOAT_EQ(block.getSample(0, 2), 3.0f);
    EXPECT_FLOAT_EQ(block.getSample(0, 3), 0.0f);
    EXPECT_EQ(v[0].sampleIndex, -1);
}

}  // namespace
}  // namespace tq


namespace tq
{
namespace
{

TEST(TriggerTrace, WindowAndEmitLines)
{
    tq::test::ScratchTempFile desktopDir, appDataDir;
    const auto desktop = desktopDir.getFile(), appData = appDataDir.getFile();
    ASSERT_TRUE(desktop.createDirectory());
    {
        // The overrides point the desktop and application data at scratch folders, so the marker
        // files and the log stay out of the real ones. They end with this block, before the
        // folders are deleted.
        platform::ScopedFolderOverride desktopOverride{ platform::UserFolder::desktop, desktop };
        platform::ScopedFolderOverride appDataOverride{ platform::UserFolder::applicationData, appData };
        desktop.getChildFile("MPE_RECORD_LOG").create();
        // Marker files take effect only when polled: one turns the trace on, the other turns it
        // off before the log is read.
        getDebugTrace().pollMarkerFiles();
        ASSERT_TRUE(getDebugTrace().enabled.load());

        NoteList out;
        TriggerTieTables tables;
        NoteData n;
        n.id = 9;
        n.nn = 61;
        n.start = 8.0;
        n.len = 0.25;
        emitTriggerSlotNotes({ 100, 100, 8, 0.5, 0 }, 2, { n }, { true, false }, 102, 110, tables, out);

        desktop.getChildFile("MPE_RECORD_STOP").create();
        getDebugTrace().pollMarkerFiles();
        ASSERT_FALSE(getDebugTrace().enabled.load());

        juce::StringArray lines;
        lines.addLines(DebugTrace::logFile().loadFileAsString());
        lines.removeEmptyStrings();
        // One line before the window, the window line, five emitted passes and one closing line.
        ASSERT_EQ(lines.size(), 1 + 1 + 5 + 1) << lines.joinIntoString("\n");
        // Only line endings are compared because each line begins with a varying time. kBase is
        // the end of the first gate, 100 + 0.5, and the cap note appears because the block holds
        // more than five passes.
        EXPECT_TRUE(lines[1].endsWith("ms  TRIG window slot=2 kStart=4 kEnd=8 kBase=100.5000 loopSection=0.5000 lbo=0.0000 "
                                      "block=[102.0000,110.0000)  <<< PASS CAP HIT"))
            << lines[1];
        EXPECT_TRUE(lines[2].endsWith("ms    TRIG emit slot=2 k=4 note=61 appearAt=102.0000 gateEnd=102.5000 id="
                                      + juce::String(makeTriggerNoteId(9, 2, 4))))
            << lines[2];
    }
    desktop.deleteRecursively();
    appData.deleteRecursively();
}

}  // namespace
}  // namespace tq
