/*
 * Runs the measuring side of calibration: a take is started and stopped by the same toggle,
 * collects one input level per tick, and is judged when it stops. Range takes also gather pitch
 * from the tracker and end themselves by countdown. Once a card's progress reaches 1, its values
 * go to the tracker and the profile, the profile is saved and the next unfinished card opens. The
 * shared state tells which card is open and which take is recording, so the open card must not
 * change during a take. Whole profiles can also arrive from the engine's run or the profile box,
 * after which the state is rebuilt from them.
 */
#include "voice/calibration/CalibrationSession.h"

#include "platform/AppFolders.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/engine/VoiceTracker.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// Linear level to dB with a floor of -60: 1.0 gives 0, 0.1 gives -20, and zero or less gives -60,
// so the logarithm never sees a non-positive value.
float levelToDb (float level) { return level > 0.0f ? std::max (-60.0f, 20.0f * std::log10 (level)) : -60.0f; }
// Anything at or below -100 dB becomes exactly 0 rather than a tiny positive level; -20 dB gives
// 0.1.
float dbToLevel (float db) { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }
juce::String wholeDb (float db) { return juce::String (juce::roundToInt (db)); }
} // namespace

// The run and the environment are held by reference, so both must outlive the session.
CalibrationSession::CalibrationSession (VoiceProfileTarget t, VoiceCalibration& r, CalibrationEnvironment& e)
    : target (t), run (r), env (e)
{
}

// ---- takes --------------------------------------------------------------------------------

void CalibrationSession::toggleCalibrationTake (int step)
{
    auto& s = state;
    const int card = s.currentCard;
    // The vowel card has one pass instead of separate steps, recorded as step 0, so the step
    // argument is ignored here.
    if (card == 2)
    {
        if (s.recordingCard == 2 && s.recordingStep == 0)
            stopVowelPass();
        else if (! s.isRecording())
            startVowelPass();
        env.calibrationChanged();
        return;
    }
    if (card < 0 || card > 1)
        return;
    const int steps = calibrationCardInfo (card).steps;
    if (step < 0 || step >= steps)
        return;
    auto& take = s.takes[static_cast<size_t> (card)][static_cast<size_t> (step)];

    // Pressing the step that is recording stops it; pressing a different one during a take falls
    // to the other branch and is refused there.
    if (s.recordingCard == card && s.recordingStep == step)
    {
        s.recordingCard = s.recordingStep = -1;
        // For a pitch take this only means that levels arrived. A refused range take can still be
        // done, which is why the pitch card's progress looks at the picked notes instead.
        take.done = take.count > 0;
        if (card == 1)
        {
            // Must run before describeTake, which reads the refusal and the picked note that this
            // call sets.
            evaluateRangeTake (step);
            if (s.rangeRefusal.isNotEmpty())
                env.showHeaderTip ("Take not usable - " + s.rangeRefusal,
                                   "Nothing was changed. Hold your lowest note for about a second, glide up, then hold "
                                   "your highest - the order does not matter, only that both are held.");
        }
        take.text = describeTake (card, step);
        take.levelDb = takeLevelDb (card, step);
        // Moves on to the following row but stays on the last one: with three steps, stopping step
        // 0 activates 1, and stopping step 2 keeps 2.
        s.activeStep[static_cast<size_t> (card)] = std::min (step + 1, steps - 1);
        s.rangeCountdown = 0;
        stopCalibrationTracker();
        // True means another card, or none, is now open, so the whole tab is laid out again
        // instead of only being refreshed.
        if (completeCalibrationCard())
        {
            env.reselectTab();
            return;
        }
    }
    else
    {
        if (s.isRecording())
            return;
        // Read before the take is emptied, since clearing its done flag can lower the progress.
        // completeCalibrationCard uses it to stay on a card that is merely being measured again.
        s.cardWasComplete = getCalibrationProgress (card) >= 1.0f;
        s.recordingCard = card;
        s.recordingStep = step;
        take.count = 0;
        take.done = false;
        s.activeStep[static_cast<size_t> (card)] = step;
        if (card == 1)
        {
            s.rangeRefusal.clear();
            s.rangeFrames = 0;
            s.pitchSequenceCount = 0;
            // Only the side being recorded is cleared; the other side's histogram and note
            // survive, so low and high can be redone separately.
            s.rangeHistogram[static_cast<size_t> (step)].fill (0);
            s.pickedNote[static_cast<size_t> (step)] = -1;
            s.rangeCountdown = rangeTakeTicks;
            s.rangeBar.store (0.0f, std::memory_order_release);
            // Throws away whatever pitch the tracker noted before the take, so that the first tick
            // does not count it.
            target.tracker.seenLowNote.exchange (0.0f);
            target.tracker.seenHighNote.exchange (0.0f);
        }
        startCalibrationTracker();
    }
    env.calibrationChanged();
}

void CalibrationSession::redoStep (int step)
{
    if (state.currentCard == 2)
    {
        redoVowelHold();
        return;
    }
    if (state.currentCard < 0 || state.isRecording() || step < 0 || step >= numCalibrationSteps)
        return;
    auto& take = state.takes[static_cast<size_t> (state.currentCard)][static_cast<size_t> (step)];
    // Emptying the take first lets the toggle below start it afresh; since nothing is recording at
    // this point, the toggle cannot take its stopping branch.
    take.count = 0;
    take.done = false;
    toggleCalibrationTake (step);
}

void CalibrationSession::appendTakeLevel (float level)
{
    if (state.recordingCard < 0 || state.recordingStep < 0)
        return;
    state.takes[static_cast<size_t> (state.recordingCard)][static_cast<size_t> (state.recordingStep)].append (level);
}

bool CalibrationSession::tick (float level)
{
    auto& s = state;
    // The level is added before the countdown is checked, so the tick that ends a range take still
    // contributes to it.
    appendTakeLevel (level);
    if (s.recordingCard == 2)
        trackVowelHold (level);
    if (s.recordingCard != 1)
        return false;

    const int side = std::clamp (s.recordingStep, 0, 1);
    // Reading and zeroing in one atomic step gives each tick just the notes seen since the
    // previous one. A zero on either side means no pitch, and the tick leaves the histogram alone.
    const float lo = target.tracker.seenLowNote.exchange (0.0f);
    const float hi = target.tracker.seenHighNote.exchange (0.0f);
    if (lo > 0.0f && hi > 0.0f)
    {
        const int a = std::clamp (juce::roundToInt (std::min (lo, hi)), 0, 127);
        const int b = std::clamp (juce::roundToInt (std::max (lo, hi)), 0, 127);
        // Every note between the two extremes gets one count, so a glide leaves no gaps: 50.2 to
        // 52.6 adds one each to 50, 51, 52 and 53.
        for (int n = a; n <= b; ++n)
            ++s.rangeHistogram[static_cast<size_t> (side)][static_cast<size_t> (n)];
        const float extreme = side == 0 ? std::min (lo, hi) : std::max (lo, hi);
        s.rangeBar.store (extreme, std::memory_order_release);
        // Once the sequence is full, further ticks still feed the histogram; only the trace for
        // the log stops growing.
        if (s.pitchSequenceCount < pitchSequenceCapacity)
            s.pitchSequence[static_cast<size_t> (s.pitchSequenceCount++)] = extreme;
    }
    // A take stopped by hand has already set the countdown to 0, so it cannot be toggled a second
    // time from here. On reaching 0 the toggle finds the same step recording and takes its
    // stopping branch.
    if (s.rangeCountdown > 0 && --s.rangeCountdown == 0)
    {
        toggleCalibrationTake (side);
        return true;
    }
    return false;
}

// The room step is averaged, so a single knock does not set the noise floor; the other takes use
// their peak. Averaging is done on linear levels before the conversion: 0.01 and 0.03 give the dB
// value of 0.02. An empty take reports -100.
float CalibrationSession::takeLevelDb (int card, int step) const
{
    const auto& take = state.takes[static_cast<size_t> (std::clamp (card, 0, 2))][static_cast<size_t> (std::clamp (step, 0, 5))];
    if (take.count <= 0)
        return -100.0f;
    float peak = 0.0f, sum = 0.0f;
    for (int i = 0; i < take.count; ++i)
    {
        peak = std::max (peak, take.levels[static_cast<size_t> (i)]);
        sum += take.levels[static_cast<size_t> (i)];
    }
    return card == 0 && step == 0 ? takeDb (sum / static_cast<float> (take.count)) : takeDb (peak);
}

juce::String CalibrationSession::describeTake (int card, int step) const
{
    const auto& take = state.takes[static_cast<size_t> (std::clamp (card, 0, 2))][static_cast<size_t> (std::clamp (step, 0, 5))];
    if (take.count <= 0)
        return "no signal";
    const auto db = juce::String (takeLevelDb (card, step), 1);
    if (card == 0)
    {
        static const char* const names[] = { "room ", "quiet ", "loud " };
        return names[std::clamp (step, 0, 2)] + db + " dB";
    }
    if (card == 1)
    {
        // A refusal replaces the note text, so the row itself tells the singer what to do.
        if (state.rangeRefusal.isNotEmpty())
            return state.rangeRefusal;
        const int note = state.pickedNote[static_cast<size_t> (std::clamp (step, 0, 1))];
        if (note < 0)
            return "not captured";
        return calibrationNoteName (note) + "   " + juce::String (juce::roundToInt (noteFrequency (note))) + " Hz";
    }
    return "peak " + db + " dB";
}

// Finds the note held longest, then walks outwards from it, down for the low take and up for the
// high one, to the furthest note that was also held. Each outcome, refusals included, is written
// to the log.
void CalibrationSession::evaluateRangeTake (int take)
{
    auto& s = state;
    const int side = std::clamp (take, 0, 1);
    const auto& h = s.rangeHistogram[static_cast<size_t> (side)];
    int max = 0, total = 0, mode = 0;
    for (int n = 0; n < 128; ++n)
    {
        total += h[static_cast<size_t> (n)];
        // The strict comparison keeps the lowest note when several share the highest count.
        if (h[static_cast<size_t> (n)] > max)
        {
            max = h[static_cast<size_t> (n)];
            mode = n;
        }
    }
    s.rangeFrames = total;
    s.pickedNote[static_cast<size_t> (side)] = -1;
    s.rangeRefusal.clear();

    const auto count = [&h] (int n) { return n >= 0 && n < 128 ? h[static_cast<size_t> (n)] : 0; };
    // Two separate refusals: fewer than 8 counts in all means hardly any pitch, while fewer than
    // 15 on the mode and its two neighbours means no steady note. The neighbours are included
    // because a held note can waver across a semitone boundary.
    if (total < 8)
        s.rangeRefusal = "no pitch heard - sing during the countdown";
    else if (count (mode) + count (mode - 1) + count (mode + 1) < 15)
        s.rangeRefusal = side == 0 ? "hold the low note steadier" : "hold the high note steadier";
    if (s.rangeRefusal.isNotEmpty())
    {
        appendPitchCalibLog();
        return;
    }

    // A note must reach a sixth of the longest hold, but at least 3 counts: a maximum of 60 asks
    // for 10, a maximum of 12 asks for 3.
    const int threshold = std::max (3, max / 6), dir = side == 0 ? -1 : 1;
    int pick = mode, empty = 0;
    // With a low take of 60 counts on 48, 12 on 47, 5 on 46, none on 45 and 11 on 44, the
    // threshold is 10 and the pick ends on 44. Weak notes are passed over, and four empty notes in
    // a row end the walk, so a stray octave error further out is not reached.
    for (int n = mode + dir; n >= 0 && n < 128; n += dir)
    {
        const int c = count (n);
        if (c >= threshold)
            pick = n;
        if (c == 0)
        {
            if (++empty >= 4)
                break;
        }
        else
            empty = 0;
    }
    s.pickedNote[static_cast<size_t> (side)] = pick;
    if (s.pickedNote[0] >= 0 && s.pickedNote[1] >= 0)
    {
        // Sorting the two picks makes the order of singing irrelevant. They must lie at least 3
        // semitones apart to form a range.
        const int lo = std::min (s.pickedNote[0], s.pickedNote[1]), hi = std::max (s.pickedNote[0], s.pickedNote[1]);
        if (hi - lo >= 3)
        {
            s.pickedLow = static_cast<float> (lo);
            s.pickedHigh = static_cast<float> (hi);
        }
        else
        {
            s.rangeRefusal = "both notes were the same - redo the high one";
            s.pickedLow = s.pickedHigh = 0.0f;
        }
    }
    appendPitchCalibLog();
}

// ---- cards --------------------------------------------------------------------------------

float CalibrationSession::getCalibrationProgress (int card) const
{
    const auto& s = state;
    const auto& p = target.profile;
    if (card == 0)
    {
        // Levels already in the profile complete the card without any takes in this session.
        if (p.haveLevels)
            return 1.0f;
        int done = 0;
        for (int i = 0; i < 3; ++i)
            done += s.takes[0][static_cast<size_t> (i)].done ? 1 : 0;
        return static_cast<float> (done) / 3.0f;
    }
    if (card == 1)
    {
        if (s.hasPickedRange() || p.pitchHiNote > p.pitchLoNote + 1.0f)
            return 1.0f;
        // Two picked notes without a valid range reach only 0.8, so the card cannot complete on
        // notes that lie too close together.
        return 0.4f * static_cast<float> ((s.pickedNote[0] >= 0 ? 1 : 0) + (s.pickedNote[1] >= 0 ? 1 : 0));
    }
    // The larger of the pass's finished holds and the captured shapes counts, out of ten.
    if (card == 2)
        return std::max (static_cast<float> (s.doneHolds()), static_cast<float> (countCapturedVowelShapes())) / 10.0f;
    return 0.0f;
}

int CalibrationSession::countCompleteCards() const
{
    int n = 0;
    for (int c = 0; c < numCalibrationCards; ++c)
        n += getCalibrationProgress (c) >= 1.0f ? 1 : 0;
    return n;
}

void CalibrationSession::applyCalibrationCard (int card)
{
    if (card == 0)
        applyVolumeCard();
    else if (card == 1)
        applyPitchCard();
}

void CalibrationSession::applyVolumeCard()
{
    auto& takes = state.takes[0];
    float room = takes[0].levelDb, quiet = takes[1].levelDb, loud = takes[2].levelDb;
    const bool gainEnabled = env.isGainKnobEnabled();
    if (gainEnabled)
    {
        const float current = env.getGainKnobValue();
        // Aims the loud peak at -6 dB: with the knob at 10 and loud at -20, the wanted gain is 24.
        // The measured levels are then shifted by the same 14 dB, which spares a new recording.
        // Changes of half a dB or less are skipped.
        const float wanted = std::clamp (current - 6.0f - loud, -12.0f, 48.0f);
        if (std::abs (wanted - current) > 0.5f)
        {
            env.setGainKnobValue (wanted);
            const float d = wanted - current;
            room += d;
            quiet += d;
            loud += d;
        }
    }
    // The gate opens 8 dB below the quiet voice unless that is within 10 dB of the room, when the
    // midpoint is used. Quiet -30 and room -50 give -38; quiet -30 and room -40 give -35.
    float on = quiet - 8.0f;
    if (on < room + 10.0f)
        on = (quiet + room) / 2.0f;

    float roomPeak = 0.0f;
    for (int i = 0; i < takes[0].count; ++i)
        roomPeak = std::max (roomPeak, takes[0].levels[static_cast<size_t> (i)]);
    const float roomPeakDb = takeDb (roomPeak);

    float off = on;
    if (! env.isGateLinked())
    {
        float m = std::max (roomPeakDb + 3.0f, room + 4.0f);
        // Together these two limits keep the closing level 2 to 6 dB below the opening one, so a
        // note near the threshold does not flicker. For an opening level of -38, it lies between
        // -44 and -40.
        m = std::max (m, on - 6.0f);
        off = std::min (m, on - 2.0f);
    }
    const float bottom = env.isQuietAnchored() ? on : quiet - 3.0f;

    auto& tr = target.tracker;
    // The gates are stored as linear levels, the loudness limits in dB.
    tr.gateOn.store (dbToLevel (on));
    tr.gateOff.store (dbToLevel (off));
    tr.loudnessFloorDb.store (bottom);
    tr.loudnessCeilingDb.store (0.0f);

    auto& p = target.profile;
    p.noiseFloorDb = room;
    p.quietPeakDb = quiet;
    p.loudPeakDb = loud;
    p.haveLevels = true;
    p.gateOnDb = on;
    p.gateOffDb = off;
    p.loudFloorDb = bottom;
    p.inputGainDb = gainEnabled ? env.getGainKnobValue() : 999.0f;
    p.haveChain = true;

    env.showLevelKnobs (on, off, bottom, 0.0f);
    env.showHeaderTip ("Gates set from your voice", "Note starts at " + wholeDb (on) + " dB, stops at " + wholeDb (off)
                                                        + " dB. Expression spans " + wholeDb (bottom) + " to 0 dB.");
}

void CalibrationSession::applyPitchCard()
{
    if (! state.hasPickedRange())
        return;
    auto& p = target.profile;
    // Leaves room around the sung notes, 3 semitones below and 5 above: picks of 45 and 64 allow
    // 42 to 69.
    p.pitchLoNote = state.pickedLow - 3.0f;
    p.pitchHiNote = state.pickedHigh + 5.0f;
    target.tracker.pitchRangeLow.store (p.pitchLoNote);
    target.tracker.pitchRangeHigh.store (p.pitchHiNote);
    env.showHeaderTip ("Range set from your voice",
                       "Notes outside " + calibrationNoteName (static_cast<int> (p.pitchLoNote)) + " to "
                           + calibrationNoteName (static_cast<int> (p.pitchHiNote))
                           + " are now treated as octave errors rather than notes.");
}

bool CalibrationSession::completeCalibrationCard()
{
    auto& s = state;
    const int card = s.currentCard;
    if (card < 0 || card > 2 || getCalibrationProgress (card) < 1.0f)
        return false;
    applyCalibrationCard (card);
    saveProfileFile();
    // A repeated measurement is applied and saved like a first one, but the card stays open.
    if (s.cardWasComplete)
        return false;

    int next = -1;
    // Searches onwards from the finished card and wraps round: after card 1 it tries 2, then 0. If
    // nothing is unfinished, next stays -1 and no card is open.
    for (int k = 1; k <= 3 && next < 0; ++k)
        if (getCalibrationProgress ((card + k) % 3) < 1.0f)
            next = (card + k) % 3;
    s.currentCard = next;
    s.recordingCard = s.recordingStep = -1;
    s.vowelPass = false;
    if (next < 0 && s.guided)
    {
        s.guided = false;
        env.setGuidedCaption ("START GUIDED SETUP");
        env.showHeaderTip ("Setup complete", "Everything is applied. SAVE at the bottom keeps it as a profile.");
    }
    return true;
}

void CalibrationSession::syncCalibrationFromProfile()
{
    auto& s = state;
    const auto& p = target.profile;
    const bool have = p.quietPeakDb < -1.0f;
    const float levels[] = { p.noiseFloorDb, p.quietPeakDb, p.loudPeakDb };
    for (int i = 0; i < 3; ++i)
    {
        auto& take = s.takes[0][static_cast<size_t> (i)];
        take.done = have;
        if (have)
        {
            take.levelDb = levels[i];
            take.text = wholeDb (levels[i]) + " dB";
        }
    }
    if (p.pitchHiNote > p.pitchLoNote + 1.0f)
    {
        s.pickedLow = p.pitchLoNote;
        s.pickedHigh = p.pitchHiNote;
        s.pickedNote = { static_cast<int> (p.pitchLoNote), static_cast<int> (p.pitchHiNote) };
        s.takes[1][0].text = calibrationNoteName (s.pickedNote[0]);
        s.takes[1][1].text = calibrationNoteName (s.pickedNote[1]);
    }
    else
    {
        s.pickedLow = s.pickedHigh = 0.0f;
        s.pickedNote = { -1, -1 };
    }
    // The holds are marked all or none: a profile with only some vowels shows none of them as done
    // here.
    const bool allVowels = p.hasAllVowels();
    for (auto& h : s.holds)
        h.done = allVowels;

    s.currentCard = -1;
    for (int c = 0; c < numCalibrationCards && s.currentCard < 0; ++c)
        if (getCalibrationProgress (c) < 1.0f)
            s.currentCard = c;
    if (s.currentCard < 0 && s.guided)
    {
        s.guided = false;
        env.setGuidedCaption ("START GUIDED SETUP");
    }
}

void CalibrationSession::clearCalibration()
{
    auto& s = state;
    // The pass is stopped while the recording marks are still set; they are wiped just below.
    if (s.vowelPass)
        stopVowelPass();
    s.recordingCard = s.recordingStep = -1;
    s.rangeCountdown = 0;
    stopCalibrationTracker();
    for (int c = 0; c < numCalibrationCards; ++c)
    {
        s.activeStep[static_cast<size_t> (c)] = 0;
        for (auto& take : s.takes[static_cast<size_t> (c)])
            take.clear();
    }
    for (auto& h : s.holds)
        h.done = h.captured = false;
    s.vowelScore = -1;
    s.vowelVerdict.clear();
    s.pickedLow = s.pickedHigh = 0.0f;
    s.rangeFrames = 0;
    s.rangeRefusal.clear();
    for (auto& h : s.rangeHistogram)
        h.fill (0);
    s.pickedNote = { -1, -1 };

    // Progress reads the profile as well as the takes, so both have to be emptied for the cards to
    // count as unfinished.
    VoiceProfile fresh;
    target.profile.moveAssign (fresh);
    applyAndSave();

    s.guided = false;
    env.setGuidedCaption ("START GUIDED SETUP");
    s.currentCard = -1;
    env.profileChanged();
    env.showHeaderTip ("Calibration cleared", "Back to a first-run setup. Saved profiles are still in the list.");
    env.reselectTab();
}

void CalibrationSession::toggleGuidedSetup()
{
    auto& s = state;
    s.guided = ! s.guided;
    if (s.guided)
    {
        s.currentCard = 0;
        // Counting down makes the lowest unfinished card win; with all complete, card 0 stays
        // open.
        for (int c = numCalibrationCards - 1; c >= 0; --c)
            if (getCalibrationProgress (c) < 1.0f)
                s.currentCard = c;
    }
    env.setGuidedCaption (s.guided ? "EXIT" : "START GUIDED SETUP");
    env.reselectTab();
}

void CalibrationSession::openCard (int card)
{
    // Switching cards during a take would break the match between open and recording card that the
    // stop button relies on.
    if (state.isRecording())
        return;
    state.currentCard = state.currentCard == card ? -1 : std::clamp (card, 0, 2);
    env.reselectTab();
}

void CalibrationSession::startCalibrationTracker()
{
    // A tracker that was already on is not marked as ours, so stopCalibrationTracker leaves it
    // running afterwards.
    if (env.isVoiceTrackerActive())
        return;
    env.setVoiceTrackerActive (true);
    state.trackerStartedByCalibration = true;
}

void CalibrationSession::stopCalibrationTracker()
{
    if (! state.trackerStartedByCalibration)
        return;
    state.trackerStartedByCalibration = false;
    env.setVoiceTrackerActive (false);
}

// Drops a running take without judging or applying it. The finished flag is cleared along with the
// run, so takeEngineCalibrationResult finds nothing to hand over.
void CalibrationSession::leaveCalibration()
{
    state.recordingCard = state.recordingStep = -1;
    state.rangeCountdown = 0;
    state.vowelPass = false;
    state.breathCountdown = 0;
    if (isEngineCalibrationRunning())
    {
        run.state.store (0);
        run.finished.store (false);
    }
    stopCalibrationTracker();
}

void CalibrationSession::applyAndSave()
{
    applyVoiceProfile (target);
    saveProfileFile();
}

void CalibrationSession::saveProfileFile()
{
    if (saveCurrentVoiceProfile (target.profile))
    {
        profileWriteFailed = false;
        return;
    }
    // Shows the tip on the first failure of a streak; a successful write clears the flag and arms
    // it again.
    if (! profileWriteFailed)
        env.showHeaderTip ("Profile not written", "Could not write " + getVoiceProfileFile().getFullPathName() + ".");
    profileWriteFailed = true;
}

// ---- the engine's run and the box ---------------------------------------------------------

bool CalibrationSession::isEngineCalibrationRunning() const
{
    const int st = run.state.load();
    return st != 0 && st != 3;
}

void CalibrationSession::toggleEngineCalibration()
{
    if (isEngineCalibrationRunning())
    {
        run.state.store (0);
        run.finished.store (false);
        stopCalibrationTracker();
        env.calibrationChanged();
        return;
    }
    env.ensureMonitoring();
    if (! target.recorder.isTakeRecording())
        startCalibrationTracker();
    run.reset();
    env.calibrationChanged();
}

bool CalibrationSession::takeEngineCalibrationResult()
{
    // The finished flag is tested first, so takeDoneFlags is not called while the run is still
    // going.
    if (! run.finished.load() || ! run.takeDoneFlags())
        return false;
    VoiceProfile result = run.profile;
    if (result.name.trim().isEmpty())
        result.name = "My Voice";
    target.profile.moveAssign (result);
    applyAndSave();
    stopCalibrationTracker();
    syncCalibrationFromProfile();
    env.profileChanged();
    return true;
}

// Ids from 1 to 99 go to the factory voices and from 100 to the library list, so 102 means the
// third name. An index past the end loads nothing, and the knobs are simply refreshed.
void CalibrationSession::chooseProfile (int id, const juce::StringArray& libraryNames)
{
    if (id < 1)
        return;
    if (id >= 100)
    {
        if (id - 100 < libraryNames.size())
            loadVoiceProfileFile (target, libraryNames[id - 100]);
    }
    else
    {
        auto factory = makeFactoryVoiceProfile (id);
        target.profile.moveAssign (factory);
        applyAndSave();
    }
    auto& tr = target.tracker;
    // The knobs are filled from the tracker's values, with the linear gates converted to dB; a
    // closed or very low gate shows as -60.
    env.showLevelKnobs (levelToDb (tr.gateOn.load()), levelToDb (tr.gateOff.load()), tr.loudnessFloorDb.load(),
                        tr.loudnessCeilingDb.load());
    if (env.isGainKnobEnabled())
        env.showGainKnobQuietly (target.recorder.gainDb.load());
    syncCalibrationFromProfile();
    env.profileChanged();
}

// ---- the range log ------------------------------------------------------------------------

juce::File getPitchCalibLogFile()
{
    const auto folder = platform::getApplicationDataFolder();
    // An empty file stands for no data folder, and appendPitchCalibLog then skips writing.
    return folder == juce::File() ? juce::File() : folder.getChildFile ("pitch_calib.log");
}

juce::String CalibrationSession::pitchCalibLogEntry (const juce::Time& now) const
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto& s = state;
    juce::String e;
    e << "\n--- glide " << now.getDayOfMonth() << " " << months[std::clamp (now.getMonth(), 0, 11)] << " "
      << now.getYear() << " " << now.getHours() << ":" << juce::String (now.getMinutes()).paddedLeft ('0', 2) << ":"
      << juce::String (now.getSeconds()).paddedLeft ('0', 2) << "   ticks=" << s.pitchSequenceCount
      << "   frames=" << s.rangeFrames << "   picked=" << juce::String (s.pickedLow, 1) << ".."
      << juce::String (s.pickedHigh, 1) << "\n";
    if (s.rangeRefusal.isNotEmpty())
        e << "  REFUSED: " << s.rangeRefusal << "\n";
    e << "  seq:";
    // Thins a long trace to between 40 and 79 values: 200 ticks print every fifth, 79 print them
    // all. The lower bound of 1 keeps the loop advancing on short traces.
    const int k = std::max (1, s.pitchSequenceCount / 40);
    for (int i = 0; i < s.pitchSequenceCount; i += k)
        e << " " << juce::roundToInt (s.pitchSequence[static_cast<size_t> (i)]);
    e << "\n";
    for (int side = 0; side < 2; ++side)
    {
        const auto& h = s.rangeHistogram[static_cast<size_t> (side)];
        // A side without counts is left out. Since the other side's histogram is kept between
        // takes, an entry can list both.
        if (std::all_of (h.begin(), h.end(), [] (int c) { return c == 0; }))
            continue;
        e << (side == 0 ? "  [LOW]\n" : "  [HIGH]\n");
        for (int n = 0; n < 128; ++n)
            if (h[static_cast<size_t> (n)] > 0)
                e << "    " << calibrationNoteName (n) << " (" << juce::roundToInt (noteFrequency (n)) << " Hz)  "
                  << h[static_cast<size_t> (n)] << "\n";
    }
    return e.replace ("\n", "\r\n");
}

void CalibrationSession::appendPitchCalibLog() const
{
    const auto file = getPitchCalibLogFile();
    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return;
    // The stream opens an existing file at its end, so entries accumulate. Failure to open is
    // silent, and the take's result stands without the log.
    juce::FileOutputStream out (file, 16384);
    if (out.openedOk())
        out.writeText (pitchCalibLogEntry (juce::Time::getCurrentTime()), false, false, nullptr);
}

} // namespace tq
