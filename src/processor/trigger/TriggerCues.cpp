/*
 * Turns live controller input and fired cues into modulation values, placed notes and mixed sample
 * voices, block by block. Route functions scale a raw value, shape it through the route's curve
 * and write it into global or per-slot records. Note placement starts in emitTriggerSlotNotes,
 * which works out the loop geometry, gets the repeat passes near the block from triggerPassRange
 * and hands notes to emitTriggerCue through a shared TriggerEmitContext. The tie tables must be
 * complete before the first note is emitted, because a note's end can depend on another note of
 * the same pitch. Sample voices are a separate path, claimed by allocateTriggerVoice and advanced
 * by renderTriggerSampleVoices.
 */
#include "processor/trigger/TriggerCues.h"

#include "processor/core/DebugTrace.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// ---- curves ----

double evaluatePointCurveLinear(const std::vector<TriggerCurvePoint>& curve, double x) noexcept
{
    // An empty curve yields 0. Outside the points the value stays flat at the first or last p, so
    // a single-point curve is constant.
    if (curve.empty())
        return 0.0;
    if (x <= curve.front().t)
        return curve.front().p;
    if (x >= curve.back().t)
        return curve.back().p;

    for (size_t i = 0; i + 1 < curve.size(); ++i)
    {
        const auto& a = curve[i];
        const auto& b = curve[i + 1];
        if (!(a.t <= x && x <= b.t))
            continue;

        const double w = b.t - a.t;
        // A nearly vertical segment takes its left value, which keeps the divisions by w below
        // from blowing up.
        if (w < 1e-4)
            return a.p;
        const double u = (x - a.t) / w;
        // With all four handle offsets at zero the segment is a plain straight line and needs no
        // solving.
        if (a.hox == 0.0 && a.hoy == 0.0 && b.hix == 0.0 && b.hiy == 0.0)
            return a.p + (b.p - a.p) * u;

        // Handles are offsets from their own points, rescaled to the segment width: with w = 0.5,
        // hox = 0.1 and hix = -0.1 give c1 = 0.2 and c2 = 0.8. Clamping both to 0..1 keeps the
        // curve's x from running backwards, so one x has one height.
        const double c1 = std::clamp(a.hox / w, 0.0, 1.0);
        const double c2 = std::clamp(1.0 + b.hix / w, 0.0, 1.0);
        const double y0 = a.p, y1 = a.p + a.hoy, y2 = b.p + b.hiy, y3 = b.p;
        const auto bezier = [](double s, double p0, double p1, double p2, double p3) {
            const double m = 1.0 - s;
            return m * m * m * p0 + 3.0 * m * m * s * p1 + 3.0 * m * s * s * p2 + s * s * s * p3;
        };
        const auto slope = [](double s, double p0, double p1, double p2, double p3) {
            const double m = 1.0 - s;
            return 3.0 * m * m * (p1 - p0) + 6.0 * m * s * (p2 - p1) + 3.0 * s * s * (p3 - p2);
        };

        // The curve is parametric, so Newton's method first finds the s whose x equals u, starting
        // from u itself. It stops once the error is below 1e-4, after eight steps, or when the
        // slope is too flat to divide by; s is clamped so that a step cannot leave the segment.
        // The height is then read at that s.
        double s = u;
        for (int step = 0; step < 8; ++step)
        {
            const double err = bezier(s, 0.0, c1, c2, 1.0) - u;
            if (std::abs(err) < 1e-4)
                break;
            const double d = slope(s, 0.0, c1, c2, 1.0);
            if (std::abs(d) < 1e-5)
                break;
            s = std::clamp(s - err / d, 0.0, 1.0);
        }
        return bezier(s, y0, y1, y2, y3);
    }
    return 0.0;  // points out of order
}

void ensureDefaultCurve(TriggerModRoute& route)
{
    // Any existing point counts as a curve, so a single-point curve is left alone here, although
    // evaluateTriggerModRoute shapes only from two points up.
    if (!route.curve.empty())
        return;
    TriggerCurvePoint first, last;
    last.t = 1.0;
    last.p = 1.0;
    route.curve = { first, last };
}

// ---- live input ----

std::int32_t readLiveSource(const TriggerModRoute& route, const LiveControllerInput& live) noexcept
{
    // Returns the raw value, 14-bit for sources 1 and 4, and callers scale it. An unknown source
    // reads as 0, and the controller number is clamped because it indexes a 128-entry array.
    switch (route.source)
    {
        case 1: return live.liveNoteBend;
        case 2: return live.livePressure;
        case 3: return live.liveSlide;
        case 4: return live.livePitchWheel;
        case 5: return live.liveControllers[static_cast<size_t>(std::clamp(route.sourceCc, 0, 127))];
        case 6: return live.liveVelocity;
        default: return 0;
    }
}

void PublishedLiveInput::store(const LiveControllerInput& live) noexcept
{
    // Relaxed order makes each single value free of tearing but does not tie the values together:
    // a reader may see the new pressure beside the previous block's slide.
    constexpr auto order = std::memory_order_relaxed;
    noteBend.store(live.liveNoteBend, order);
    pressure.store(live.livePressure, order);
    slide.store(live.liveSlide, order);
    pitchWheel.store(live.livePitchWheel, order);
    velocity.store(live.liveVelocity, order);
    for (size_t i = 0; i < controllers.size(); ++i)
        controllers[i].store(live.liveControllers[i], order);
}

std::int32_t PublishedLiveInput::read(const TriggerModRoute& route) const noexcept
{
    constexpr auto order = std::memory_order_relaxed;
    switch (route.source)
    {
        case 1: return noteBend.load(order);
        case 2: return pressure.load(order);
        case 3: return slide.load(order);
        case 4: return pitchWheel.load(order);
        case 5: return controllers[static_cast<size_t>(std::clamp(route.sourceCc, 0, 127))].load(order);
        case 6: return velocity.load(order);
        default: return 0;
    }
}

double PublishedLiveInput::readNormalised(const TriggerModRoute& route) const noexcept
{
    // The divisor has to match the source's resolution: a pitch wheel at 8192 reads as about 0.5
    // with 16383, but would read as about 64.5 with 127.
    return static_cast<double>(read(route)) / (isFourteenBitSource(route.source) ? 16383.0 : 127.0);
}

// ---- route evaluation ----

RouteOutput evaluateTriggerModRoute(const TriggerModRoute& route, std::int32_t raw) noexcept
{
    // Fewer than two points means no shaping, so the scaled input passes straight through, without
    // the 0..1 clamp that a shaped value gets.
    const bool shaped = route.curve.size() >= 2;
    double x = static_cast<double>(raw) / (isFourteenBitSource(route.source) ? 16383.0 : 127.0);
    if (shaped)
        x = std::clamp(evaluatePointCurveLinear(route.curve, x), 0.0, 1.0);

    const double span = route.outMax - route.outMin;
    // The anchor takes the same path through the curve as the input, so an input resting at the
    // anchor gives out equal to anchorOut and no change. Unshaped example: raw 64 with a range of
    // 0 to 127 and anchor 0.5 gives out = 64 and anchorOut = 63.5, a delta of 0.5.
    const double a = shaped ? std::clamp(evaluatePointCurveLinear(route.curve, route.anchor), 0.0, 1.0) : route.anchor;
    return { route.outMin + span * x, route.outMin + span * a };
}

RouteOutput applyTriggerModRoute(const TriggerModRoute& route, std::int32_t raw, ExpressionModulation& m) noexcept
{
    // Relative routes add their distance from the anchor, so several of them accumulate on one
    // target. Target 4 changes nothing in the record; applyRouteBinding builds its controller
    // route from the returned result.
    const auto r = evaluateTriggerModRoute(route, raw);
    const auto out = static_cast<float>(r.out);
    const auto delta = static_cast<float>(r.out - r.anchorOut);
    switch (route.target)
    {
        case 1:
            // Pitch has no override flag, so route order matters: an override discards what
            // earlier routes added, while later relative routes still add on top of it. The other
            // targets keep override and offset in separate fields.
            if (route.override)
                m.pitchOffset = out;
            else
                m.pitchOffset += delta;
            break;
        case 2:
            if (route.override)
            {
                m.pressureOverride = true;
                m.pressureValue = out;
            }
            else
            {
                m.pressureOffset += delta;
            }
            break;
        case 3:
            if (route.override)
            {
                m.slideOverride = true;
                m.slideValue = out;
            }
            else
            {
                m.slideOffset += delta;
            }
            break;
        case 5:
            if (route.override)
            {
                m.velocityOverride = true;
                m.velocityValue = out;
            }
            else
            {
                m.velocityOffset += delta;
            }
            break;
        default: break;
    }
    return r;
}

bool routeUsesSource(const TriggerModRouteList& routes, std::int32_t source, std::int32_t controller) noexcept
{
    // The controller number is compared for source 5 alone; for other sources the argument is
    // ignored.
    for (const auto& r : routes)
        if (r.enabled && r.source == source && (source != 5 || r.sourceCc == controller))
            return true;
    return false;
}

void applyRouteBinding(const TriggerModRoute& route, const bool* slotActive, const std::int32_t* slotCue,
                       const std::int32_t* slotRaw, const LiveControllerInput& live, TriggerModulationTargets& t) noexcept
{
    // The three slot arrays must each hold this many entries.
    constexpr int kSlots = 8;
    switch (route.binding)
    {
        // Binding 2 uses the per-slot raw values, which runTriggerRoutePass fills with what each
        // slot captured for sources 1, 2, 3 and 6. Bindings 1 and 0 read the live input instead.
        case 2:
            for (int i = 0; i < kSlots; ++i)
                if (slotActive[i])
                    applyTriggerModRoute(route, slotRaw[i], t.slots[static_cast<size_t>(i)]);
            break;
        case 1:
            for (int i = 0; i < kSlots; ++i)
            {
                if (slotActive[i] && slotCue[i] == route.boundCue)
                {
                    applyTriggerModRoute(route, readLiveSource(route, live), t.slots[static_cast<size_t>(i)]);
                    // Stops at the lowest-numbered matching slot, so a cue sounding in two slots
                    // is modulated in one of them.
                    break;
                }
            }
            break;
        case 0:
        {
            const auto r = applyTriggerModRoute(route, readLiveSource(route, live), t.global);
            // Controller output exists only for the global binding. Once the list is full, further
            // routes are dropped, and the max with 0 keeps a negative count from becoming a huge
            // index.
            if (route.target == 4 && t.ccRouteCount < static_cast<std::int32_t>(t.ccRoutes.size()))
            {
                auto& cc = t.ccRoutes[static_cast<size_t>(std::max(0, t.ccRouteCount))];
                cc.active = true;
                cc.cc = route.targetCc;
                cc.value = static_cast<std::int32_t>(std::lround(std::clamp(r.out, 0.0, 127.0)));
                cc.absolute = route.override;
                cc.centre = static_cast<std::int32_t>(std::lround(std::clamp(r.anchorOut, 0.0, 127.0)));
                t.ccRouteCount = std::max(0, t.ccRouteCount) + 1;
            }
            break;
        }
        default: break;
    }
}

// ---- placing a cue's notes ----

void emitTriggerCue(const TriggerEmitContext& ctx, std::int64_t k, double b, double c, double d)
{
    const NoteData& note = *ctx.note;
    // The note has nothing to play in this pass if it ends at or before the pass's local start b,
    // or begins at or after the gate's end.
    if (b >= ctx.noteEndRel || ctx.gateLength <= ctx.noteStartRel)
        return;

    const auto pitchIndex = static_cast<size_t>(std::clamp(note.nn, 0, 127));
    const bool crosses = ctx.tieAtLoop && ctx.tie != nullptr && ctx.tie->crossesGateEnd[pitchIndex];
    if (k > 0 && crosses && ctx.noteStartRel <= b + 1e-6)
        return;  // held over from the previous pass

    // appear is where the note becomes audible, origin where its true start would fall in the
    // song. Take a note at 3 with length 3 in a region starting at 4, so the clipped head is 1. A
    // pass with b = 0.5 and c = 10 gives appear = 10 and origin = 10 - (0.5 + 1) = 8.5, so it ends
    // at 11.5 unless d comes first.
    double appear = c + std::max(ctx.noteStartRel - b, 0.0);
    const double origin = appear - (std::max(b - ctx.noteStartRel, 0.0) + ctx.clippedHead);

    double end = 0.0, forcedEnd = 0.0;
    const double gateEdge = ctx.gateLength - 1e-6;
    const double cover = (ctx.tieAtLoop && ctx.tie != nullptr) ? ctx.tie->coverEnd[pitchIndex] : -1.0;
    // A note reaching the gate's end is tied over when some note of its pitch sounds across the
    // loop point. If that cover itself lasts to the gate's end, the pitch never pauses and the end
    // goes to 1e9. Otherwise the note runs on until the cover's end: with loop start 1, cover end
    // 1.5 and d = 4, it stops at 4.5.
    if (ctx.tieAtLoop && ctx.noteStartRel < gateEdge && ctx.noteEndRel >= gateEdge && cover >= 0.0)
    {
        if (gateEdge <= cover)
            end = forcedEnd = 1e9;
        else
            end = forcedEnd = d + std::min(cover - ctx.loopBack, ctx.loopSection);
    }
    else
    {
        end = std::min(d, origin + note.len);
        forcedEnd = d;
    }
    if (end <= ctx.blockStart)
        return;

    // Moved only after origin was computed, so a late trigger shortens the audible part without
    // shifting the note's curve origin.
    appear = std::max(appear, ctx.triggeredAt);
    if (appear >= ctx.blockEnd)
        return;

    // Built from source id, slot and pass, with nothing from the block, so a note spanning several
    // blocks keeps its id.
    const auto id = makeTriggerNoteId(note.id, ctx.slot, k);
    auto& copy = ctx.output->emplace_back(note);
    copy.start = appear;
    copy.curveOrigin = origin;
    copy.endOverride = forcedEnd;
    copy.id = id;

    auto& trace = getDebugTrace();
    if (trace.enabled.load(std::memory_order_relaxed))
        trace.logIfOpen("  TRIG emit slot=" + juce::String(ctx.slot) + " k=" + juce::String(static_cast<juce::int64>(k))
                        + " note=" + juce::String(note.nn) + " appearAt=" + juce::String(appear, 4)
                        + " gateEnd=" + juce::String(d, 4) + " id=" + juce::String(id));
}

TriggerPassRange triggerPassRange(double gateEnd, double loopSection, double blockStart, double blockEnd) noexcept
{
    TriggerPassRange r;
    if (blockEnd <= gateEnd || loopSection <= 1e-6)
        return r;
    // Pass k covers gateEnd + (k - 1) * loopSection to gateEnd + k * loopSection. With gateEnd =
    // 8, loopSection = 2 and block 11 to 11.5, kStart is floor(1.5) + 1 = 2, the pass from 10 to
    // 12. kEnd is ceil(1.75) + 1 = 3, one pass too many, which emitTriggerCue rejects because it
    // appears at 12.
    r.kStart = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor((blockStart - gateEnd) / loopSection)) + 1);
    r.kEnd = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil((blockEnd - gateEnd) / loopSection)) + 1, r.kStart + 4);
    return r;
}

namespace
{

// The notes of a region: all of a list, or the ones an index picked from it.
struct RegionNotes
{
    // picks points into the index's own results, so it stays valid only until the next query on
    // that index.
    NoteView notes;
    const int* picks = nullptr;
    int count = 0;

    size_t size() const noexcept { return picks != nullptr ? static_cast<size_t>(count) : notes.size(); }
    const NoteData& operator[](size_t i) const noexcept
    {
        return picks != nullptr ? notes[static_cast<size_t>(picks[i])] : notes[i];
    }
};

}  // namespace

void emitTriggerSlotNotes(const TriggerSlotWindow& slot, int slotNumber, NoteView regionNotesView,
                          const PlaybackNoteIndex* index, TriggerLoopSettings settings, double blockStart,
                          double blockEnd, TriggerTieTables& tables, NoteList& output)
{
    const double keepFrom = slot.sourceStart - 0.001;

    // Every note that can sound starts before the region's end (without a gate: before the
    // block's end in the source) and lasts past keepFrom (and past the block's start); the
    // margins only widen the pick, the tests below decide.
    RegionNotes regionNotes{ regionNotesView };
    if (index != nullptr && index->covers(regionNotesView))
    {
        constexpr double margin = 1e-6;
        // shift converts song positions to source positions: sourceStart 4 and startedAt 10 give
        // -6, so song beat 12 is source beat 6. With a gate the whole region is collected, since
        // repeat passes and the tie tables need notes far from the block.
        const double shift = slot.sourceStart - slot.startedAt;
        const double from = slot.gateLength <= 0.0 ? std::max(keepFrom, blockStart + shift) : keepFrom;
        const double to = slot.gateLength <= 0.0 ? blockEnd + shift : slot.sourceStart + slot.gateLength;
        regionNotes.count = index->collectReaching(from - margin, to + margin);
        regionNotes.picks = index->results();
    }

    // Without a gate the cue plays through once, unclipped and unlooped, under pass number 0.
    if (slot.gateLength <= 0.0)
    {
        for (size_t i = 0; i < regionNotes.size(); ++i)
        {
            const auto& note = regionNotes[i];
            if (note.start + note.len < keepFrom)
                continue;
            const double p = slot.startedAt + (note.start - slot.sourceStart);
            if (blockStart < p + note.len && blockEnd > p)
            {
                auto& copy = output.emplace_back(note);
                copy.start = p;
                copy.id = makeTriggerNoteId(note.id, slotNumber, 0);
            }
        }
        return;
    }

    double loopSection = slot.gateLength - slot.loopBack;
    double loopBack = slot.loopBack;
    // A loop start at or past the gate's end leaves nothing to repeat, so the whole region loops
    // instead: gate 4 with loopBack 4 becomes a section of 4 from 0.
    if (loopSection <= 1e-6)
    {
        loopSection = slot.gateLength;
        loopBack = 0.0;
    }

    // Positions here count from the region's start, with a note that began earlier clipped to 0. A
    // note at 3 with length 3 and sourceStart 4 has relStart 0, head 1 and relEnd 2.
    const auto relStart = [&](const NoteData& n) { return std::max(n.start, slot.sourceStart) - slot.sourceStart; };
    const auto head = [&](const NoteData& n) { return std::max(0.0, slot.sourceStart - n.start); };
    const auto relEnd = [&](const NoteData& n) { return n.len - head(n) + relStart(n); };

    const bool tie = settings.tieAtLoop && settings.loopWhileHeld && slot.gateLength > 0.0;
    if (tie)
    {
        // The tables are reused scratch space, so the previous slot's pitches must be cleared
        // first; -1 marks a pitch with no cover.
        tables.crossesGateEnd.fill(false);
        tables.coverEnd.fill(-1.0);
        const double gateEdge = slot.gateLength - 1e-6;
        for (size_t i = 0; i < regionNotes.size(); ++i)
        {
            const auto& n = regionNotes[i];
            const auto pitch = static_cast<size_t>(std::clamp(n.nn, 0, 127));
            const double s = relStart(n), e = relEnd(n);
            if (s < gateEdge && e >= gateEdge)
                tables.crossesGateEnd[pitch] = true;
            // The tolerance lets a note that starts exactly on the loop point count as covering
            // it. The latest end wins when several notes share a pitch.
            if (s <= loopBack + 1e-6 && loopBack + 1e-6 < e)
                tables.coverEnd[pitch] = std::max(tables.coverEnd[pitch], e);
        }
    }

    TriggerEmitContext ctx;
    ctx.tieAtLoop = tie;
    ctx.tie = tie ? &tables : nullptr;
    ctx.gateLength = slot.gateLength;
    ctx.loopSection = loopSection;
    ctx.loopBack = loopBack;
    ctx.triggeredAt = slot.triggeredAt;
    ctx.blockStart = blockStart;
    ctx.blockEnd = blockEnd;
    ctx.slot = slotNumber;
    ctx.output = &output;

    const double gateEnd = slot.startedAt + slot.gateLength;
    const bool looping = settings.loopWhileHeld && loopSection > 1e-6;
    // A slot that does not loop gets the default range, whose kEnd lies below kStart, so the
    // repeat loop below runs zero times.
    const auto passes = looping ? triggerPassRange(gateEnd, loopSection, blockStart, blockEnd) : TriggerPassRange{};

    auto& trace = getDebugTrace();
    if (looping && trace.enabled.load(std::memory_order_relaxed))
    {
        auto line = "TRIG window slot=" + juce::String(slotNumber) + " kStart=" + juce::String(static_cast<juce::int64>(passes.kStart))
                    + " kEnd=" + juce::String(static_cast<juce::int64>(passes.kEnd)) + " kBase=" + juce::String(gateEnd, 4)
                    + " loopSection=" + juce::String(loopSection, 4) + " lbo=" + juce::String(loopBack, 4) + " block=["
                    + juce::String(blockStart, 4) + "," + juce::String(blockEnd, 4) + ")";
        if (passes.kEnd >= passes.kStart + 4)
            line += "  <<< PASS CAP HIT";
        trace.logIfOpen(line);
    }

    for (size_t i = 0; i < regionNotes.size(); ++i)
    {
        const auto& note = regionNotes[i];
        if (note.start + note.len < keepFrom)
            continue;
        ctx.note = &note;
        ctx.noteStartRel = relStart(note);
        ctx.clippedHead = head(note);
        ctx.noteEndRel = relEnd(note);

        // Pass 0 is tried in every block, even long after the gate's end, because a tied note from
        // it may have an end of 1e9 and must still be emitted. Repeat passes start at loopBack
        // instead of 0.
        emitTriggerCue(ctx, 0, 0.0, slot.startedAt, gateEnd);
        for (auto k = passes.kStart; k <= passes.kEnd; ++k)
            emitTriggerCue(ctx, k, loopBack, gateEnd + static_cast<double>(k - 1) * loopSection,
                           gateEnd + static_cast<double>(k) * loopSection);
    }
}

// ---- percussive sample voices ----

int allocateTriggerVoice(TriggerSampleVoices& voices, std::int32_t sampleIndex, float gain, bool cutPrevious) noexcept
{
    // Cutting comes before the search, so a voice freed here can be picked straight away.
    if (cutPrevious)
        for (auto& v : voices)
            if (v.sampleIndex == sampleIndex)
                v.sampleIndex = -1;

    int chosen = -1;
    for (size_t i = 0; i < voices.size(); ++i)
    {
        if (voices[i].sampleIndex == -1)
        {
            chosen = static_cast<int>(i);
            break;
        }
    }
    // With all voices busy, the one with the most samples played is taken over; equal positions go
    // to the lowest index.
    if (chosen < 0)
    {
        chosen = 0;
        for (size_t i = 1; i < voices.size(); ++i)
            if (voices[i].position > voices[static_cast<size_t>(chosen)].position)
                chosen = static_cast<int>(i);
    }

    auto& v = voices[static_cast<size_t>(chosen)];
    v.sampleIndex = sampleIndex;
    v.position = 0;
    v.gain = gain;
    return chosen;
}

void renderTriggerSampleVoices(TriggerSampleVoices& voices, const juce::AudioBuffer<float>* const* samples,
                               int numSamples, juce::AudioBuffer<float>& block, int startSample, int numBlockSamples) noexcept
{
    const int channels = block.getNumChannels();
    for (auto& v : voices)
    {
        if (v.sampleIndex < 0)
            continue;
        const auto* sample = v.sampleIndex < numSamples ? samples[v.sampleIndex] : nullptr;
        const int length = sample != nullptr ? sample->getNumSamples() : 0;
        const int sampleChannels = sample != nullptr ? sample->getNumChannels() : 0;
        // A voice whose sample is missing or empty, or whose position is out of range, is freed
        // here rather than left holding its place.
        if (length <= 0 || sampleChannels <= 0 || v.position < 0 || v.position >= length)
        {
            v.sampleIndex = -1;
            continue;
        }
        const int n = std::min(numBlockSamples, length - v.position);
        // Output channels beyond the sample's last one repeat that last channel. The position
        // moves on after this loop, so all channels read the same stretch.
        for (int ch = 0; ch < channels; ++ch)
            block.addFrom(ch, startSample, *sample, std::min(ch, sampleChannels - 1), v.position, n, v.gain);
        v.position += n;
        if (v.position >= length)
            v.sampleIndex = -1;
    }
}

}  // namespace tq
