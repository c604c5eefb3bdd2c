/*
 * Decides what happens to each hit played while a pad is being taught: replace one take, hold it
 * back, add it as a variant or add it normally. The decision rests on the hit's best cosine
 * similarity to the takes already stored. Every stored take ends in a bank rebuild so that the
 * engine gets the new data, and the twelfth one also ends the session with a summary. Everything
 * outside the pad is reached through the callbacks in TeachActions.
 */
#include "voice/triggers/TriggerTeaching.h"

#include "voice/triggers/TriggerModel.h"

#include <algorithm>

namespace tq
{
namespace
{
// Calling an empty std::function throws, so an action that was not supplied is skipped.
void call (const std::function<void()>& f)
{
    if (f)
        f();
}

void tip (const TeachActions& a, const juce::String& title, const juce::String& text)
{
    if (a.showTip)
        a.showTip (title, text);
}

void storeTake (PercussiveTrigger& pad, int slot, const std::array<float, PercussiveTrigger::kFeatures>& f, float db,
                float dbE, float bright)
{
    const auto k = static_cast<size_t> (slot);
    pad.bank[k] = f;
    pad.takeDbE[k] = dbE;
    pad.takeBr[k] = bright;
    pad.takeDb[k] = db;
}
} // namespace

void TriggerTeacher::captureInto (PercussiveTrigger& pad, int slot, const TeachActions& actions)
{
    // Without new audio the slot's flag keeps its value, so a caller filling a fresh slot has to
    // clear it first.
    auto& buffer = pad.takeAudio[static_cast<size_t> (slot)];
    if (! actions.captureAudio || ! actions.captureAudio (buffer))
        return;
    trimTakeAudio (buffer);
    pad.takeHasAudio[static_cast<size_t> (slot)] = buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0;
}

juce::String TriggerTeacher::teachLogLine (const PercussiveTrigger& pad, int slot)
{
    // The clamp protects the array reads; the printed number is still slot + 1, so slot 0 reads
    // "take 1".
    const auto k = static_cast<size_t> (juce::jlimit (0, PercussiveTrigger::kMaxTakes - 1, slot));
    return pad.name + " take " + juce::String (slot + 1) + "  " + juce::String (static_cast<int> (pad.takeDb[k]))
           + " dB  br " + juce::String (pad.takeBr[k], 2) + "  bal " + juce::String (triggerTilt (pad.bank[k].data()), 2);
}

// The order of the checks matters: a full pad without a redo just finishes again, a redo bypasses
// the similarity test, and the remaining hits must resemble the pad or come as a matching pair.
void TriggerTeacher::teach (PercussiveTrigger& pad, const TeachHit& hit, int& redoTakeIndex, const TeachActions& actions)
{
    int n = pad.storedTakes();
    if (n >= PercussiveTrigger::kMaxTakes && redoTakeIndex < 0)
    {
        finish (pad, actions);
        return;
    }

    const float* f = hit.features.data();
    double best = 1.0;
    if (n > 0)
    {
        // -1 is the lowest possible cosine, so the first comparison replaces it.
        best = -1.0;
        for (int i = 0; i < n; ++i)
            best = std::max (best, triggerCosine (f, pad.bank[static_cast<size_t> (i)].data(), PercussiveTrigger::kFeatures));
    }

    const float db = triggerDb (hit.peak), dbE = triggerDb (hit.earlyPeak);
    if (redoTakeIndex >= 0 && redoTakeIndex < n)
    {
        // The index is a reference into the caller's state, so it is copied before being reset;
        // the reset makes the redo apply to a single hit.
        const int p = redoTakeIndex;
        redoTakeIndex = -1;
        storeTake (pad, p, hit.features, db, dbE, hit.bright);
        captureInto (pad, p, actions);
        call (actions.disarm);
        call (actions.rebuildBank);
        tip (actions, "Take " + juce::String (p + 1) + " redone", "Replaced just that take. The bank re-learned.");
        return;
    }

    // Maps brightness 0.35..0.65 onto 0..1, which relaxes both limits below for bright sounds. A
    // brightness of 0.5 gives b = 0.5, an accept limit of 0.265 and a pair limit of 0.425.
    const double b = juce::jlimit (0.0, 1.0, (hit.bright - 0.35) / 0.3);
    // The first two takes are accepted unseen because there is too little to compare with, and a
    // reject pad may collect unrelated noises.
    if (! pad.isReject() && n >= 2)
    {
        const double accept = 0.35 - 0.17 * b;
        if (best < accept)
        {
            const double pair = hasHeldBackTake ? triggerCosine (f, heldBackTake.features.data(), PercussiveTrigger::kFeatures) : -1.0;
            // A variant needs two free slots, so with 11 takes stored the hit is held back however
            // well it pairs. With nothing held, pair is -1 and fails. A hit that fails here
            // replaces the one held before.
            if (pair < 0.5 - 0.15 * b || n + 2 > PercussiveTrigger::kMaxTakes)
            {
                heldBackTake = { hit.features, db, dbE, hit.bright };
                hasHeldBackTake = true;
                tip (actions, "Take held back",
                     "Matched the earlier takes at " + juce::String (best, 2) + ", needed " + juce::String (accept, 2)
                         + ". If it IS a variant, do it again now - two in a row teaches it.");
                return;
            }
            // The held take goes in first and the current hit follows in the next slot: with n = 4
            // they land in slots 4 and 5. Only the current hit can still get audio, so the held
            // one's slot is cleared.
            storeTake (pad, n, heldBackTake.features, heldBackTake.db, heldBackTake.dbE, heldBackTake.bright);
            clearTakeAudio (pad.takeAudio[static_cast<size_t> (n)]);
            pad.takeHasAudio[static_cast<size_t> (n)] = false;
            pad.takeCount = ++n;
            hasHeldBackTake = false;
            tip (actions, "New variant learned", "Two matching takes taught this pad a second sound.");
        }
    }

    storeTake (pad, n, hit.features, db, dbE, hit.bright);
    if (actions.logTake)
        actions.logTake (teachLogLine (pad, n));
    pad.takeHasAudio[static_cast<size_t> (n)] = false;
    captureInto (pad, n, actions);
    pad.takeCount = n + 1;
    // simLo tracks the weakest accepted match. A hit that arrived as a variant has best below 0.35
    // and must not drag it down.
    if (pad.takeCount > 1 && best >= 0.35)
        pad.simLo = std::min (pad.simLo, static_cast<float> (best));
    pad.tmplN += 1;
    // Running mean without a stored sum: a mean of 0.4 over three takes and a fourth value of 0.8
    // gives 0.4 + 0.4 / 4 = 0.5. tmplN has to be raised first.
    for (int k = 0; k < PercussiveTrigger::kProfile; ++k)
        pad.tmpl[static_cast<size_t> (k)] += (f[k] - pad.tmpl[static_cast<size_t> (k)]) / static_cast<float> (pad.tmplN);

    finish (pad, actions);
}

// Runs after each added take, but goes past the rebuild only once the pad is full.
void TriggerTeacher::finish (PercussiveTrigger& pad, const TeachActions& actions)
{
    call (actions.rebuildBank);
    if (pad.takeCount < PercussiveTrigger::kMaxTakes)
        return;

    call (actions.disarm);
    int kind = pad.type;
    if (pad.type == PercussiveTrigger::autoKind)
    {
        // The guess serves the guard and the message; the pad's type stays on auto. A guard other
        // than exactly 30 ms is kept.
        kind = pad.guessKind();
        if (pad.guardMs == 30.0f)
            pad.guardMs = guardDefaultForKind (kind);
    }
    call (actions.refreshControls);
    // The guard may have changed since the first rebuild, so the bank is published again.
    call (actions.rebuildBank);

    float high = -120.0f, low = 0.0f;
    for (int i = 0; i < pad.storedTakes(); ++i)
    {
        high = std::max (high, pad.takeDb[static_cast<size_t> (i)]);
        low = std::min (low, pad.takeDb[static_cast<size_t> (i)]);
    }
    const float spread = high - low;
    if (pad.isReject())
    {
        tip (actions, "Noises taught",
             juce::String (pad.takeCount) + " noises learned - when one is heard live, the system stays SILENT.");
        return;
    }
    auto text = juce::String (pad.takeCount) + " takes learned. Sounds like a " + triggerTypeName (kind) + ". Play it!";
    // Takes from -20 to -15 dB spread over 5 dB and get the hint; -31 to -12 dB spread over 19 and
    // do not.
    if (spread < 8.0f)
        text << " Heads-up: every take was about the same loudness - soft and loud hits may miss. Re-teach with a "
                "soft/normal/hard sweep if they do.";
    tip (actions, "Taught - triggers are LIVE", text);
}

} // namespace tq
