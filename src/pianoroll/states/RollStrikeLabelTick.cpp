/*
 * Gives notes a label when the playhead strikes them, moves the labels along with the sounding
 * pitch and takes them away after a fade. A tick first ages the labels already there, then
 * refreshes their pitch, adds labels for newly struck notes and ends in the repaint step with one
 * accumulated dirty rectangle. The labels live in the roll, while this object remembers what one
 * tick must know of the last: playhead, note ids and usual step. The roll's properties own the
 * object, and the feature index finds it.
 */
#include "pianoroll/states/RollStrikeLabelTick.h"

#include "app/AppSettings.h"
#include "model/CurveEval.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/states/RollFeatureIndex.h"
#include "pianoroll/core/RollNaming.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace tq
{

namespace
{
// Semitone offset from the note's own pitch at fraction t of its length; a note without curve
// points is flat and gives 0.
double curveAt (const NoteData& n, double t)
{
    return n.PP.empty() ? 0.0 : evaluatePitchCurve (n.PP, t);
}

void join (juce::Rectangle<float>& dirty, juce::Rectangle<float> r)
{
    if (r.isEmpty())
        return;
    dirty = dirty.isEmpty() ? r : dirty.getUnion (r);
}
}  // namespace

RollStrikeLabelTick::RollStrikeLabelTick (PianoRollEditor& r) : roll (r) { rememberRollFeature (roll, RollFeatureKind::strikeLabelTick, this); }

// Unregisters so that of() can't return a pointer to a destroyed object.
RollStrikeLabelTick::~RollStrikeLabelTick()
{
    forgetRollFeature (roll, RollFeatureKind::strikeLabelTick, this);
}

RollStrikeLabelTick* RollStrikeLabelTick::of (const PianoRollEditor& roll)
{
    return static_cast<RollStrikeLabelTick*> (findRollFeature (roll, RollFeatureKind::strikeLabelTick));
}

namespace
{
// Keeps the tick alive in the roll's properties for as long as the roll lives.
struct TickHolder : juce::ReferenceCountedObject
{
    explicit TickHolder (PianoRollEditor& roll) : tick (roll) {}
    RollStrikeLabelTick tick;
};
}  // namespace

void RollStrikeLabelTick::installInto (PianoRollEditor& roll)
{
    roll.getProperties().set ("strikeLabelTick", juce::var (new TickHolder (roll)));
}

juce::Rectangle<int> RollStrikeLabelTick::repaintNoteStrikes (double now, juce::Rectangle<float> dirty)
{
    // Both the new and the previous rectangle go into dirty: the first shows the label, the second
    // wipes its old image. The new one is stored as the previous one for the next call.
    for (auto& label : roll.noteStrikeLabels)
    {
        const auto placed = roll.noteStrikeLabelBounds (label, now).bounds;
        join (dirty, placed);
        join (dirty, label.bounds);
        label.bounds = placed;
    }
    if (dirty.isEmpty())
        return {};
    const auto area = dirty.expanded (4.0f).getSmallestIntegerContainer();
    roll.repaint (area);
    return area;
}

juce::Rectangle<int> RollStrikeLabelTick::tickStrikeLabels()
{
    auto& labels = roll.noteStrikeLabels;
    const double now = roll.clock->highResolutionMs();
    const bool hadLabels = ! labels.empty();
    juce::Rectangle<float> dirty;
    const bool playing = roll.isPlaying();
    const double playhead = roll.getPlayheadBeat();

    // A fadeStart of 0 or less means not yet fading, so the fade time is set once and later ticks
    // can't restart it. For a note from beat 4 to 5, the fade begins when the playhead reaches 5,
    // jumps back to 3 or the transport stops.
    for (auto& label : labels)
        if (label.fadeStart <= 0.0
            && (! playing || playhead >= label.end || playhead < label.start - 1.0e-6 || now - label.born > kMaxLifeMs))
            label.fadeStart = now;
    labels.erase (std::remove_if (labels.begin(), labels.end(),
                                  [&] (const NoteStrikeLabel& l)
                                  {
                                      const bool gone = l.fadeStart > 0.0 && now - l.fadeStart > kFadeMs;
                                      // The rectangle must be taken before the label is erased, or
                                      // its last image would stay on screen.
                                      if (gone)
                                          join (dirty, l.bounds);
                                      return gone;
                                  }),
                  labels.end());

    // Switched off, the labels vanish without a fade, and the tick memory is reset so that
    // switching on again starts as if playback had just begun.
    if (! AppSettings::getInstance().noteStrikeAnim)
    {
        for (const auto& l : labels)
            join (dirty, l.bounds);
        labels.clear();
        seenIds.clear();
        lastPlayhead = -1.0;
        if (! hadLabels || dirty.isEmpty())
            return {};
        const auto area = dirty.expanded (4.0f).getSmallestIntegerContainer();
        roll.repaint (area);
        return area;
    }

    for (auto& label : labels)
    {
        // Fading labels keep the last pitch they had.
        if (label.fadeStart > 0.0)
            continue;
        if (const auto* n = roll.findCachedNote (label.noteId))
        {
            // Position within the note: start 4, length 2 and playhead 5 give 0.5. A note of
            // almost no length uses 0 to avoid the division.
            const double t = n->len > 1.0e-9 ? juce::jlimit (0.0, 1.0, (playhead - n->start) / n->len) : 0.0;
            label.pitch = n->nn + curveAt (*n, t);
        }
    }

    // When stopped, no label is born, but those present still go through the repaint so that their
    // fade runs to its end.
    if (! playing || playhead < 0.0)
    {
        lastPlayhead = -1.0;
        seenIds.clear();
        return hadLabels ? repaintNoteStrikes (now, dirty) : juce::Rectangle<int>();
    }

    // A note is struck when its start lies after prev and not after the playhead. A forward step
    // under 2 beats uses the real last position and updates the usual step. On the first tick or
    // after a jump, prev is set just behind the playhead instead: landing on beat 0 with a step of
    // 0.05 looks back to about -0.05, so a note at 0 is struck while the notes jumped over are
    // not.
    double prev = lastPlayhead;
    lastPlayhead = playhead;
    if (prev >= 0.0 && playhead > prev && playhead - prev < 2.0)
        typicalStep = juce::jlimit (0.01, 0.5, playhead - prev);
    else
        prev = playhead - typicalStep - 1.0e-6;

    const auto& key = roll.syncScaleSnapToProcessor();
    std::set<int> seen;
    for (const auto& n : roll.noteCache)
    {
        seen.insert (n.id);
        const bool crossed = prev < n.start && n.start <= playhead;
        // Catches a note that was not there at the previous tick and starts within half a beat of
        // the playhead, even if that start has already passed. With no remembered ids every note
        // would look new, so the test is off then.
        const bool appeared = ! seenIds.empty() && seenIds.count (n.id) == 0 && std::abs (n.start - playhead) < 0.5;
        if (! crossed && ! appeared)
            continue;
        NoteStrikeLabel label;
        label.noteId = n.id;
        label.start = n.start;
        label.end = n.start + n.len;
        label.noteNumber = n.nn;
        label.name = noteNameInKey (key, n.nn, 0);
        label.born = now;
        label.pitch = n.nn + curveAt (n, 0.0);
        labels.push_back (std::move (label));
    }
    // Replaced only after the loop, which still compares against the previous tick's ids.
    seenIds = std::move (seen);

    if (labels.size() > static_cast<size_t> (kMaxLabels))
    {
        // New labels are appended, so the oldest are at the front: with 70 labels the first 6 go.
        const auto extra = labels.size() - static_cast<size_t> (kMaxLabels);
        for (size_t i = 0; i < extra; ++i)
            join (dirty, labels[i].bounds);
        labels.erase (labels.begin(), labels.begin() + static_cast<std::ptrdiff_t> (extra));
    }
    return repaintNoteStrikes (now, dirty);
}

} // namespace tq
