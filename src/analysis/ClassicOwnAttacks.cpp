/*
 * Moves the starts of finished notes to where the input shows their own key's attack, one pass
 * moving them later and the other earlier. Both walk the notes in start order, turn beats into
 * seconds of the input, ask a reader of the input for a time, then edit the note and the one
 * before it. With fewer than two notes, or no usable input, rate or tempo, the notes stay as they
 * are.
 */
#include "analysis/ClassicOwnAttacks.h"

#include "analysis/ClassicNoteEdits.h"
#include "analysis/LeadStarts.h"
#include "analysis/OwnAttacks.h"

namespace tq
{

void startNotesAtOwnAttacks (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    constexpr double kGap = 0.15, kKeeps = 0.06;
    if (notes.size() < 2 || q.input == nullptr || q.inputCount <= 0 || ! (q.tempo > 0.0) || ! (q.inputRate > 0.0))
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsOf (n.start), end = secondsOf (n.start + n.length), pEnd = secondsOf (p.start + p.length);
        if (p.pitch == n.pitch || pEnd < t - kGap)
            continue;
        double at = ownAttackStart (q.input, q.inputCount, q.inputRate, t, end, n.pitch, p.pitch);
        // A time at or before the note's start counts as no find, and only then is the second
        // reader asked.
        if (at <= t)
            at = resolvedAttackStart (q.input, q.inputCount, q.inputRate, t, end, n.pitch, p.pitch);
        if (at <= t || at > end - kKeeps)
            continue;
        delayNoteStart (n, q.inputStartBeat + at * bps);
        // These times were read before the edit: a note before that ends at 0.995 s, against a
        // start at 1.00, is held on to an attack at 1.08, while one let go at 0.95 keeps its end.
        if (pEnd >= t - 0.01 && pEnd < at)
            endNoteLater (p, q.inputStartBeat + at * bps - p.start);
    }
}

void startNotesAtQuietAttacks (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    constexpr double kTakesOver = 0.03, kKept = 0.06, kReleaseReading = 0.3;
    if (notes.size() < 2 || q.input == nullptr || q.inputCount <= 0 || ! (q.tempo > 0.0) || ! (q.inputRate > 0.0))
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    std::vector<SketchNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto n = notes[i];
        if (out.empty())
        {
            out.push_back (n);
            continue;
        }
        const auto& p = out.back();
        const double t = secondsOf (n.start), pStart = secondsOf (p.start), pEnd = secondsOf (p.start + p.length);
        if (p.pitch == n.pitch || pEnd < t - kTakesOver)
        {
            out.push_back (n);
            continue;
        }
        // (a short reading of the key before split off its release just before: the release it
        // reads on, read from the note it was split off)
        const bool splitOff = out.size() >= 2 && out[out.size() - 2].pitch == p.pitch && pEnd - pStart <= kReleaseReading
                              && pStart - secondsOf (out[out.size() - 2].start + out[out.size() - 2].length) <= kTakesOver;
        // With key 60 at 0 to 1.0 s, a reading of it at 1.01 to 1.2 and key 64 at 1.2, the search
        // begins at 0.06 instead of 1.07.
        const double from = (splitOff ? secondsOf (out[out.size() - 2].start) : pStart) + kKept;
        const double at = quietAttackStart (q.input, q.inputCount, q.inputRate, from, t, secondsOf (n.start + n.length), n.pitch, p.pitch);
        if (at < t)
        {
            if (splitOff && at <= pStart)
                out.pop_back();
            // Taken afresh, since after the pop `p` refers to a note that is gone. It may already
            // end before `at`, and `endNoteAt` only shortens, hence the test.
            auto& before = out.back();
            if (secondsOf (before.start + before.length) > at)
                endNoteAt (before, q.inputStartBeat + at * bps - before.start);
            startNoteAt (n, q.inputStartBeat + at * bps);
        }
        out.push_back (n);
    }
    notes = std::move (out);
}

} // namespace tq
