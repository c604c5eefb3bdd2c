// Timer item 51: recorded controller values written live into their lanes, the end of the
// controller take and its commit, and a pending lane assignment.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/files/RecordDrainBreadcrumbs.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "voice/engine/RecordSimplify.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr double kSameValue = 1e-9;
constexpr double kHalfSevenBitStep = 0.5 / 127.0;

// Whether a value repeats the lane's last one: the same value, or a change below half a 7-bit
// step within one millisecond after it.
bool repeatsLastValue (const std::pair<double, double>& last, double time, double value, double tempo)
{
    // This rule ignores time, so a controller that keeps sending one value leaves a single point
    // however long it lasts.
    if (std::abs (value - last.second) < kSameValue)
        return true;
    // At 120 BPM this is 120 / 60 * 0.001 = 0.002 beats. The clamp keeps the window usable when
    // the tempo reads as zero or absurdly high.
    const double oneMsBeats = std::clamp (tempo, 20.0, 400.0) / 60.0 * 0.001;
    // An event earlier than the last one, as after a jump back, is not a repeat under this rule,
    // however small its change.
    return time >= last.first && time - last.first < oneMsBeats && std::abs (value - last.second) < kHalfSevenBitStep;
}

} // namespace

void TonquillAudioProcessorEditor::captureControllerValues()
{
    // Each event drained here finds its lane by controller and channel, is kept for the commit,
    // and is collected in ccTakeLivePoints, which goes to the sequence as one append per lane
    // after the loop. The flag is cleared even when the queue is empty, because
    // endControllerTakeIfDone reads it to recognise an idle tick.
    auto& cc = takeDrain.cc;
    cc.wroteThisTick = false;

    RecordedControllerEvent event;
    if (! processor->popRecordedEvent (event))
        return;

    // The take writes into the lanes of the pattern its recording started in.
    if (! cc.ccTakeActive)
        cc.patternId = takeDrain.pass.patternId != 0 ? takeDrain.pass.patternId : shownPatternId();
    auto& target = sequenceOfPattern (cc.patternId);
    // The table is rebuilt when either the revision or the sequence differs; the address is
    // compared too, since two patterns can carry the same revision number. If two lanes share
    // controller and channel, the later one receives the events.
    if (target.getCCRevision() != cc.ccLaneLookupSource || &target != cc.ccLaneLookupSequence)
    {
        cc.ccLaneLookupSource = target.getCCRevision();
        cc.ccLaneLookupSequence = &target;
        cc.ccLaneLookup.clear();
        for (const auto& lane : target.getCCLanes())
            cc.ccLaneLookup[{ lane.cc, lane.ch }] = lane.id;
    }

    const double tempo = processor->tempoBpm.load();
    do
    {
        const auto found = cc.ccLaneLookup.find ({ event.controller, event.channel });
        // In this do-while, continue jumps to the condition, which pops the next event; an event
        // without a lane is dropped.
        if (found == cc.ccLaneLookup.end())
            continue;
        const int laneId = found->second;

        // Only events that are kept update this entry, so a run of tiny steps is measured from the
        // last written point and not from its neighbour.
        if (const auto last = cc.ccTakeLastEvent.find (laneId); last != cc.ccTakeLastEvent.end())
            if (repeatsLastValue (last->second, event.beat, event.value, tempo))
                continue;
        cc.ccTakeLastEvent[laneId] = { event.beat, event.value };

        // The lane's points are copied at its first event, before the append below touches it;
        // commitCcTake takes the material around the take from this copy.
        if (cc.ccTakeBefore.count (laneId) == 0)
        {
            const auto* lane = target.getCCLaneForEdit (laneId);
            cc.ccTakeBefore[laneId] = lane != nullptr ? lane->points : CCPointList {};
        }

        CCPoint point;
        point.t = event.beat;
        point.v = std::clamp (event.value, 0.0, 1.0);
        cc.ccTakeWritten[laneId].push_back (point);
        cc.ccTakeLanes.insert (laneId);
        // The first event inserts the range [beat, beat]; later ones leave it in place and only
        // widen it.
        auto range = cc.ccTakeRanges.try_emplace (laneId, event.beat, event.beat).first;
        range->second.first = std::min (range->second.first, event.beat);
        range->second.second = std::max (range->second.second, event.beat);

        if (! cc.ccTakeActive)
        {
            // Must come before appendCCLanePoints below, while the target is still without the
            // take's points.
            takeRecordPassSnapshot (target);
            cc.ccTakeActive = true;
            roll.showHint ("[diag] CC take started", 4000);
            roll.repaint();
        }

        cc.wroteThisTick = true;
        cc.ccTakeLivePoints[laneId].push_back (point);
    } while (processor->popRecordedEvent (event));

    if (cc.ccTakeLivePoints.empty())
        return;
    for (const auto& [laneId, points] : cc.ccTakeLivePoints)
        target.appendCCLanePoints (laneId, points);
    cc.ccTakeLivePoints.clear();
    // Appending points leaves every lane's controller and channel as they were.
    cc.ccLaneLookupSource = target.getCCRevision();
}

void TonquillAudioProcessorEditor::endControllerTakeIfDone()
{
    auto& cc = takeDrain.cc;
    const bool recording = processor->recordingArmed.load() && processor->isRecording.load();
    // The end moves on during recording even when no values arrive, so commitCcTake can hold the
    // last value up to where recording stopped.
    if (recording)
        cc.ccTakeCoverEnd = std::max (cc.ccTakeCoverEnd, processor->getHostPosition());

    if (cc.ccTakeActive)
    {
        // A take never ends while recording runs and ends on the first tick after it stops, even
        // if values were still drained on that tick, since those are already in the take. Without
        // a recording it ends once more than kControllerTakeIdleTicks ticks in a row wrote
        // nothing.
        bool ended = false;
        if (recording)
            cc.ccTakeIdleTicks = 0;
        else if (cc.ccTakeWasRecording)
            ended = true;
        else if (cc.wroteThisTick)
            cc.ccTakeIdleTicks = 0;
        else if (++cc.ccTakeIdleTicks > kControllerTakeIdleTicks)
            ended = true;

        if (ended)
        {
            commitCcTake();
            // Clearing the flag after the commit lets the next captured event choose its pattern
            // afresh and take a new snapshot.
            cc.ccTakeActive = false;
            cc.ccTakeIdleTicks = 0;
        }
    }
    // Updated after the decision above, which needs the state of the previous tick.
    cc.ccTakeWasRecording = recording;
    if (cc.wroteThisTick)
        roll.repaint();
}

void TonquillAudioProcessorEditor::assignPendingLaneLearn()
{
    auto& cc = takeDrain.cc;
    if (cc.pendingLearnLaneId < 0 || ! takeDrain.readLearnedController)
        return;
    const auto learned = takeDrain.readLearnedController();
    // An unchanged count means no controller has arrived since the learn began, so it stays
    // pending.
    if (learned.count == cc.pendingLearnCount)
        return;

    auto& main = processor->mainSequence;
    const auto lanes = main.getCCLanes();
    const bool exists = std::any_of (lanes.begin(), lanes.end(),
                                     [id = cc.pendingLearnLaneId] (const CCAutomationLane& l) { return l.id == id; });
    // If the lane was deleted meanwhile nothing is assigned, but the learn still ends below.
    if (exists)
    {
        if (auto* lane = main.getCCLaneForEdit (cc.pendingLearnLaneId))
        {
            lane->cc = learned.controller;
            lane->ch = learned.channel;
            lane->name = ccControllerName (learned.controller);
        }
    }
    cc.pendingLearnLaneId = -1;
    roll.repaint();
}

void TonquillAudioProcessorEditor::commitControllerTakeIfEnded()
{
    // Capture has to run first: it drains values still queued when recording stops, so they belong
    // to the take that the next call may commit, and it sets the flag that call reads.
    captureControllerValues();
    endControllerTakeIfDone();
    assignPendingLaneLearn();
}

// ---- commit ---------------------------------------------------------------------------------------

void TonquillAudioProcessorEditor::commitCcTake()
{
    auto& cc = takeDrain.cc;
    // The take's state is emptied up front, so the early returns below leave nothing behind for
    // the next take.
    const auto lanes = std::exchange (cc.ccTakeLanes, {});
    const auto before = std::exchange (cc.ccTakeBefore, {});
    const auto written = std::exchange (cc.ccTakeWritten, {});
    const double coverEnd = std::exchange (cc.ccTakeCoverEnd, -1.0);
    cc.ccTakeLastEvent.clear();
    cc.ccTakeRanges.clear();

    const auto fixed3 = [] (double v) { return juce::String (v, 3); };
    const auto fixed2 = [] (double v) { return juce::String (v, 2); };

    appendRecordDrainBreadcrumb ("ccTake: lanes=" + juce::String (static_cast<int> (lanes.size())) + " written="
                                 + juce::String (static_cast<int> (written.size())) + " coverEnd=" + fixed3 (coverEnd));
    if (lanes.empty())
    {
        appendRecordDrainBreadcrumb ("ccTake: ABORT no lanes");
        return;
    }
    const auto& settings = AppSettings::getInstance();
    const int mode = settings.recordSimplifyMode;
    // With simplifying off, the points appended live stay in the lanes as they were played.
    if (mode == kSimplifyOff)
    {
        appendRecordDrainBreadcrumb ("ccTake: ABORT mode=Raw");
        return;
    }

    const double strength = settings.recordSimplifyStrengthExpr;
    // Strength 0 gives 0.15, 0.5 gives 0.375 and 1 gives 0.6.
    const double tol = std::clamp (strength, 0.0, 1.0) * 0.45 + 0.15;
    int totalBefore = 0, totalKept = 0;
    juce::String status;
    auto& target = sequenceOfPattern (cc.patternId);

    for (const int laneId : lanes)
    {
        const auto* lane = target.getCCLaneForEdit (laneId);
        if (lane == nullptr)
            continue;
        const bool laneHasLfo = ! lane->lfos.empty();

        const auto w = written.find (laneId);
        const CCPointList recorded = w != written.end() ? w->second : CCPointList {};
        if (recorded.size() < 2)
        {
            status = "no written pts";
            appendRecordDrainBreadcrumb ("  skip: nothing written");
            continue;
        }

        CCPointList take = recorded;
        // Events may arrive out of time order; the stable sort keeps points at the same time in
        // order of arrival.
        std::stable_sort (take.begin(), take.end(), [] (const CCPoint& a, const CCPoint& b) { return a.t < b.t; });
        const double a = take.front().t;
        const double x = std::max (coverEnd, take.back().t);
        appendRecordDrainBreadcrumb ("ccTake: lane " + juce::String (laneId) + " written="
                                     + juce::String (static_cast<int> (recorded.size())) + " cover " + fixed3 (a) + ".."
                                     + fixed3 (x) + " lfo=" + juce::String (laneHasLfo ? 1 : 0));

        // Extends the last value to the end of the cover: a final point at beat 7.5 with value 0.4
        // and a recording that ran to 8.0 add a point at 8.0 with 0.4. The added point counts in
        // n.
        if (take.back().t + 1e-6 < x)
        {
            CCPoint hold;
            hold.t = x;
            hold.v = take.back().v;
            take.push_back (hold);
        }
        const int n = static_cast<int> (take.size());

        CCPointList head, tail;
        if (const auto b = before.find (laneId); b != before.end())
            for (const auto& p : b->second)
            {
                // Old points inside the cover give way to the take, including those on its ends.
                // For a cover of 4 to 8, an old point at 3.9 goes to head, those at 4 and 8 are
                // dropped, and 8.1 goes to tail.
                if (p.t < a - 1e-9)
                    head.push_back (p);
                else if (p.t > x + 1e-9)
                    tail.push_back (p);
            }
        appendRecordDrainBreadcrumb ("  kept before=" + juce::String (static_cast<int> (head.size()))
                                     + " after=" + juce::String (static_cast<int> (tail.size())));

        simplifyLanePoints (take, mode, strength, 0.0, 1.0, 0.25, laneHasLfo, false, tol, 0.75);
        if (take.size() < 2)
            take = recorded;
        const int kept = static_cast<int> (take.size());
        // This case is only reported. The lane is still rewritten below, because the old points
        // within the cover must go whether or not the take got shorter.
        if (kept >= n)
        {
            status = "reducer kept " + juce::String (kept) + "/" + juce::String (n) + " tol " + fixed2 (tol) + " str "
                     + fixed2 (strength);
            appendRecordDrainBreadcrumb ("  reducer no-op: " + status);
        }
        totalKept += kept;
        appendRecordDrainBreadcrumb ("  REDUCED " + juce::String (n) + " -> " + juce::String (kept) + " (tol "
                                     + fixed2 (tol) + ")");

        CCPointList result;
        result.reserve (head.size() + take.size() + tail.size());
        result.insert (result.end(), head.begin(), head.end());
        result.insert (result.end(), take.begin(), take.end());
        result.insert (result.end(), tail.begin(), tail.end());
        // Replaces the whole lane, including the points captureControllerValues appended live, so
        // they do not remain beside the simplified ones.
        target.setCCLanePoints (laneId, result);
        totalBefore += n;
    }

    juce::String summary;
    // Zero means that no lane reached the rewrite, and this also keeps the division below from a
    // zero divisor. Going from 120 to 30 points shows as -75%.
    if (totalBefore < 1)
        summary = "CC take: no reduction (" + (status.isNotEmpty() ? status : "lanes " + juce::String (static_cast<int> (lanes.size()))) + ")";
    else
        summary = "CC take reduced: " + juce::String (totalBefore) + " -> " + juce::String (totalKept) + " points (-"
                  + juce::String (static_cast<int> (std::round ((1.0 - static_cast<double> (totalKept) / totalBefore) * 100.0)))
                  + "%)";
    roll.showHint (summary, 4000);
    roll.repaint();
}

} // namespace tq
