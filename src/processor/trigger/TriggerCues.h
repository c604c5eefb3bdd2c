#pragma once

// The trigger engine's arithmetic: route curves and route evaluation, the modulation route pass
// of a block, the placing of a fired cue's notes (loop passes, tie at the loop point), the ids
// of the notes a slot plays, and the percussive sample voices.
//
// Everything here runs on the audio thread unless noted and allocates nothing except where it
// appends note copies to the caller's list (within its reserved room, nothing either).

#include "model/SharedNotes.h"
#include "model/playback/PlaybackNoteIndex.h"
#include "processor/engine/ExpressionModulation.h"
#include "processor/trigger/TriggerRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tq
{

// ---- curves ----

// Value of a route curve (points sorted by t) at x. Also used by the curve editors.
double evaluatePointCurveLinear(const std::vector<TriggerCurvePoint>& curve, double x) noexcept;

// Installs (0, 0) - (1, 1) when the route has no curve. Message thread.
void ensureDefaultCurve(TriggerModRoute& route);

// Sources 1 (per-note bend) and 4 (pitch wheel) carry 14-bit values.
constexpr bool isFourteenBitSource(std::int32_t source) noexcept { return source == 1 || source == 4; }

// ---- live input ----

// The latest controller values of the incoming MIDI, written by the block processing.
struct LiveControllerInput
{
    std::int32_t liveNoteBend = 8192;
    std::int32_t livePressure = 0;
    std::int32_t liveSlide = 64;
    std::int32_t livePitchWheel = 8192;
    std::array<std::int32_t, 128> liveControllers{};
    std::int32_t liveVelocity = 100;
};

std::int32_t readLiveSource(const TriggerModRoute& route, const LiveControllerInput& live) noexcept;

// The live input as the message thread reads it: the block copies its LiveControllerInput in
// once per block.
struct PublishedLiveInput
{
    std::atomic<std::int32_t> noteBend{ 8192 }, pressure{ 0 }, slide{ 64 }, pitchWheel{ 8192 }, velocity{ 100 };
    std::array<std::atomic<std::int32_t>, 128> controllers{};

    void store(const LiveControllerInput& live) noexcept;
    // The route's source value, raw (as readLiveSource) and normalised to 0..1.
    std::int32_t read(const TriggerModRoute& route) const noexcept;
    double readNormalised(const TriggerModRoute& route) const noexcept;
};

// The trigger key's captured values for sources 1, 2, 3 and 6, the live ones for 4 and 5.
// `Slot` is any record with capturedBend, capturedPressure, capturedSlide, capturedVelocity.
template <typename Slot>
std::int32_t readSlotSource(const TriggerModRoute& route, const Slot& slot, const LiveControllerInput& live) noexcept
{
    switch (route.source)
    {
        case 1: return slot.capturedBend;
        case 2: return slot.capturedPressure;
        case 3: return slot.capturedSlide;
        case 4:
        case 5: return readLiveSource(route, live);
        case 6: return slot.capturedVelocity;
        default: return 0;
    }
}

// ---- route evaluation ----

struct RouteOutput
{
    double out = 0.0;        // the route's output for the input
    double anchorOut = 0.0;  // the output that means "no change"
};

RouteOutput evaluateTriggerModRoute(const TriggerModRoute& route, std::int32_t raw) noexcept;

// Applies one route with this raw input to a modulation record; returns what it computed.
RouteOutput applyTriggerModRoute(const TriggerModRoute& route, std::int32_t raw, ExpressionModulation& m) noexcept;

// Whether an enabled route has this source (and, for source 5, this controller).
bool routeUsesSource(const TriggerModRouteList& routes, std::int32_t source, std::int32_t controller) noexcept;

// Where one block's route pass writes: the engine's global and per-slot records and its
// controller routes.
struct TriggerModulationTargets
{
    ExpressionModulation& global;
    std::array<ExpressionModulation, 8>& slots;
    std::array<CcRoute, 8>& ccRoutes;
    std::int32_t& ccRouteCount;
};

// One route (already known enabled with source and target set) against the slots.
void applyRouteBinding(const TriggerModRoute& route, const bool* slotActive, const std::int32_t* slotCue,
                       const std::int32_t* slotRaw, const LiveControllerInput& live, TriggerModulationTargets& t) noexcept;

// The route pass of a block: every enabled route with a source and a target, by its binding
// (0 global, 1 the first active slot playing the bound cue, 2 every active slot). The caller
// resets the records first. `Slot` as for readSlotSource plus active and cueIndex.
template <typename Slot, size_t N>
void runTriggerRoutePass(const TriggerModRouteList& routes, const std::array<Slot, N>& slots,
                         const LiveControllerInput& live, TriggerModulationTargets targets) noexcept
{
    static_assert(N == 8, "eight trigger slots");
    bool active[N];
    std::int32_t cue[N];
    std::int32_t raw[N];
    for (const auto& route : routes)
    {
        if (!route.enabled || route.source == 0 || route.target == 0)
            continue;
        for (size_t i = 0; i < N; ++i)
        {
            active[i] = slots[i].active;
            cue[i] = slots[i].cueIndex;
            raw[i] = readSlotSource(route, slots[i], live);
        }
        applyRouteBinding(route, active, cue, raw, live, targets);
    }
}

// ---- note ids ----

// Bits 0..19 the source id, 20..22 the slot, 23 and up the pass number.
constexpr std::int32_t makeTriggerNoteId(std::int32_t sourceId, int slot, std::int64_t pass) noexcept
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(sourceId) & 0xFFFFFu)
                                     | ((static_cast<std::uint32_t>(slot) & 7u) << 20)
                                     | (static_cast<std::uint32_t>(pass) << 23));
}

constexpr int triggerSlotOfNoteId(std::int32_t id) noexcept
{
    return static_cast<int>((static_cast<std::uint32_t>(id) >> 20) & 7u);
}

// ---- placing a cue's notes ----

inline bool noteOverlapsWindow(double windowStart, double windowEnd, const NoteData& note) noexcept
{
    return windowStart < note.start + note.len && note.start < windowEnd;
}

// Per-region tables of the tie at the loop point, by note number.
struct TriggerTieTables
{
    std::array<bool, 128> crossesGateEnd{};
    std::array<double, 128> coverEnd{};
};

// What emitTriggerCue needs about one note of the region in one slot.
struct TriggerEmitContext
{
    const NoteData* note = nullptr;
    double noteStartRel = 0.0;
    double clippedHead = 0.0;
    double noteEndRel = 0.0;
    bool tieAtLoop = false;
    const TriggerTieTables* tie = nullptr;  // filled only when tieAtLoop
    double gateLength = -1.0;
    double loopSection = 0.0;
    double loopBack = 0.0;
    double triggeredAt = 0.0;
    double blockStart = 0.0;
    double blockEnd = 0.0;
    int slot = 0;
    NoteList* output = nullptr;
};

// One pass k of one note: local start b within the region, pass from c to d in song beats.
void emitTriggerCue(const TriggerEmitContext& ctx, std::int64_t k, double b, double c, double d);

// The running state of a fired cue as the emission reads it.
struct TriggerSlotWindow
{
    double startedAt = 0.0;
    double triggeredAt = 0.0;
    double sourceStart = 0.0;
    double gateLength = -1.0;
    double loopBack = 0.0;
};

struct TriggerLoopSettings
{
    bool loopWhileHeld = false;  // "triggerLoopWhileHeld"
    bool tieAtLoop = false;      // "triggerTieAtLoop"
};

// The passes of a looping slot that touch the block: kStart..kEnd, at most five.
struct TriggerPassRange
{
    std::int64_t kStart = 1;
    std::int64_t kEnd = 0;  // below kStart: no repeat pass
};
TriggerPassRange triggerPassRange(double gateEnd, double loopSection, double blockStart, double blockEnd) noexcept;

// Appends the copies of the region's notes that one slot plays in [blockStart, blockEnd).
// `tables` is scratch space for the tie tables. With an index over `regionNotes`, only the
// notes it finds around the slot's region are visited (the same copies come out, in the same
// order); the index's results are overwritten.
void emitTriggerSlotNotes(const TriggerSlotWindow& slot, int slotNumber, NoteView regionNotes,
                          const PlaybackNoteIndex* index, TriggerLoopSettings settings, double blockStart,
                          double blockEnd, TriggerTieTables& tables, NoteList& output);
inline void emitTriggerSlotNotes(const TriggerSlotWindow& slot, int slotNumber, NoteView regionNotes,
                                 TriggerLoopSettings settings, double blockStart, double blockEnd,
                                 TriggerTieTables& tables, NoteList& output)
{
    emitTriggerSlotNotes(slot, slotNumber, regionNotes, nullptr, settings, blockStart, blockEnd, tables, output);
}
inline void emitTriggerSlotNotes(const TriggerSlotWindow& slot, int slotNumber, const NoteList& regionNotes,
                                 TriggerLoopSettings settings, double blockStart, double blockEnd,
                                 TriggerTieTables& tables, NoteList& output)
{
    emitTriggerSlotNotes(slot, slotNumber, NoteView(regionNotes), nullptr, settings, blockStart, blockEnd, tables,
                         output);
}

// ---- percussive sample voices ----

struct TriggerSampleVoice
{
    std::int32_t sampleIndex = -1;  // -1 free
    std::int32_t position = 0;      // samples already played
    float gain = 0.0f;
};

using TriggerSampleVoices = std::array<TriggerSampleVoice, 8>;

// Starts a voice for the sample; takes the longest-playing one when all are busy. Returns its
// index.
int allocateTriggerVoice(TriggerSampleVoices& voices, std::int32_t sampleIndex, float gain, bool cutPrevious) noexcept;

// Adds every busy voice's next samples (times its gain) to the block and frees the voices that
// reach their sample's end. `samples[i]` is the buffer of sample index i (null or empty: the
// voice ends); a one-channel sample plays on every channel.
void renderTriggerSampleVoices(TriggerSampleVoices& voices, const juce::AudioBuffer<float>* const* samples,
                               int numSamples, juce::AudioBuffer<float>& block, int startSample, int numBlockSamples) noexcept;

}  // namespace tq
