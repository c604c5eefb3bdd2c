// The chord builder: the single selected note becomes a chord's root; "Add chord" or Enter adds
// the chord's other notes around it as one undo step, Escape dismisses it for that note.

#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/ChordHash.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"


namespace tq
{

// Offers to grow one focused note into a chord and carries the offer out. The sync step picks the
// target from the roll's focus, and getChordBuildNote then decides at each use whether the offer
// still stands. Painting, auditioning and building share the notes cached by chordNotesForBuild,
// so the ghosts match what gets added. The chord hash ties this together: it is part of the key of
// that cache, and it brings a dismissed offer back once the chord settings change. Building edits
// the sequence, then clears the target and refreshes the roll's note cache.
std::uint64_t RollChordFeature::currentChordHash()
{
    const auto& s = roll.chordSelection;
    ChordHash f;
    f.add (s.chordFamilyIndex);
    f.add (s.chordIndex);
    f.add (s.chordInversion);
    // The intervals are hashed as well as the indices because a custom chord can change its notes
    // while keeping its place in the family.
    for (int i : voicing().currentChord().intervals)
        f.add (i);
    f.add (s.chordArpEnabled);
    f.add (s.chordArpRateIndex);
    f.add (s.chordArpRateType);
    f.add (s.chordArpPattern);
    f.add (s.chordArpOctaves);
    f.add (s.chordArpGate);
    f.add (s.chordBassEnabled);
    f.add (s.chordArpIncludesBass);
    f.add (s.chordBassBelow);
    return f.key();
}

// The gate for the whole builder: null means there is no offer now. It tests the live state, so a
// target id left over from an earlier focus does no harm. Callers that go on to work with the note
// copy it first.
const NoteData* RollChordFeature::getChordBuildNote() const
{
    const auto& sel = roll.selectedNoteIds;
    // The target must still be the focused note. The selection may be empty or hold exactly that
    // note; two selected notes, or a different one, end the offer.
    if (roll.tool != kToolStamp || patternsTabActive || chordBuildTargetId < 0 || roll.releaseState.stampPlacementPending
        || roll.bandPress.chordEditor.open || chordBuildTargetId != roll.focusedNoteId || sel.size() > 1
        || (sel.size() == 1 && *sel.begin() != chordBuildTargetId))
        return nullptr;
    // A chord of fewer than two intervals has no other note to add to the root.
    if (chordAt (roll.chordSelection.chordFamilyIndex, roll.chordSelection.chordIndex).intervals.size() < 2)
        return nullptr;
    return roll.findCachedNote (chordBuildTargetId);
}

// Called from the roll's timer step, so the target follows the focus without the selection code
// having to report changes. While the chord editor is open or a stamp placement is pending, target
// and dismissal stay as they are.
void RollChordFeature::syncChordBuildTarget()
{
    if (roll.tool != kToolStamp || patternsTabActive || roll.bandPress.chordEditor.open
        || roll.releaseState.stampPlacementPending)
        return;
    const int p = roll.focusedNoteId;
    const auto& sel = roll.selectedNoteIds;
    // Losing the focus or selecting other notes forgets the dismissal, so coming back to the same
    // note offers the chord again. The old target id may stay, since getChordBuildNote rejects it.
    if (p < 0 || (! sel.empty() && ! (sel.size() == 1 && *sel.begin() == p)))
        dismissedChordBuildId = -1;
    else if (p == dismissedChordBuildId)
    {
        // A dismissed note stays quiet while the chord is the one it was dismissed with. Choosing
        // another chord, inversion or arpeggio setting changes the hash and renews the offer.
        if (currentChordHash() != dismissedChordHash)
        {
            chordBuildTargetId = p;
            dismissedChordBuildId = -1;
        }
    }
    else if (p != chordBuildTargetId)
        chordBuildTargetId = p;
}

// Returns a reference to the cache, which is overwritten when a later call finds a different key;
// copy the notes to keep or change them. The notes here are not yet retuned, which is
// tuneChordNotes' work.
const std::vector<NoteData>& RollChordFeature::chordNotesForBuild (const NoteData& target)
{
    auto v = voicing();
    ChordHash f;
    f.add (currentChordHash());
    f.add (static_cast<std::uint64_t> (roll.cacheVersion));
    f.add (target.id);
    f.addNote (target);
    for (const auto& l : target.LFO)
    {
        f.add (l.t0);
        f.add (l.t1);
        f.add (static_cast<int> (l.GP.size()));
    }
    f.add (target.chop);
    const auto intervals = v.invertedIntervals();
    int root = target.nn, bass = -1;
    v.splitBass (target.nn, static_cast<int> (intervals.size()), root, bass);
    f.add (bass + 1);
    // The snapped pitches are hashed, not just the intervals, so a change of scale that moves a
    // chord note rebuilds the list even if neither the chord nor the target changed.
    for (int i : intervals)
        f.add (v.snap (root + i));
    if (f.key() != chordBuildNotesKey)
    {
        chordBuildNotesCache = v.chordNotesAroundNote (target);
        chordBuildNotesKey = f.key();
        // Zero makes the next paint rebuild the outlines, which were made from the old notes.
        chordBuildPathKey = 0;
    }
    return chordBuildNotesCache;
}

// Gives the chord as it would sound after building: the tuned chord notes plus a retuned copy of
// the target. With the arpeggio on the target is left out, because building removes it from the
// sequence.
std::vector<NoteData> RollChordFeature::collectChordBuildNotes (const NoteData& target, const std::vector<NoteData>& chordNotes)
{
    auto out = tuneChordNotes (chordNotes, &target);
    if (! voicing().isChordArpActive())
    {
        auto t = target;
        retuneTargetCopy (t, target, chordNotes);
        // The copy must not pass for the real note in the sequence, so it gives up its id.
        t.id = -1;
        t.sgrp = 0;
        out.push_back (std::move (t));
    }
    return out;
}

std::vector<NoteData> RollChordFeature::chordNotesForBuild()
{
    const auto* target = getChordBuildNote();
    if (target == nullptr)
        return {};
    const auto copy = *target;
    return collectChordBuildNotes (copy, chordNotesForBuild (copy));
}

void RollChordFeature::paintChordBuilder (juce::Graphics& g)
{
    // Cleared before any early return, so a frame that draws no button leaves no invisible area
    // that would still take presses.
    chordBuildButtonBounds = {};
    roll.hover.regions.chordBuildButton = {};
    const auto* found = getChordBuildNote();
    if (found == nullptr)
        return;
    const auto target = *found;
    const auto& notes = chordNotesForBuild (target);
    // This call also renews tunedChordKey, which the path key below reads when the rows follow the
    // tuning, so it has to come before that key is built.
    const auto& tuned = tuneChordNotes (notes, &target);
    const float s = roll.uiScale();
    const auto grid = roll.getRollContentArea();
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (grid.withBottom (static_cast<float> (roll.getHeight())).toNearestInt());
    auto v = voicing();
    const bool arp = roll.chordSelection.chordArpEnabled && v.currentChord().intervals.size() >= 2;
    const auto colour = arp ? juce::Colour (0xff22c55e) : getTheme().getAccentColour();
    const float rowH = roll.getRowHeight();
    const bool twelveTone = twelveToneCorrection();
    const bool edoRows = ! twelveTone && roll.isEdoGridActive() && roll.rowsFollowTuning();
    const int rootPc = roll.snapNoteToScale (target.nn) % 12;
    const auto* snap = roll.tuningSnapUi.controller.get();
    // The key gathers what the outlines depend on, so they are rebuilt only after a change. The
    // screen positions of beat 0 and pitch 60 stand for the scroll position: moving the view
    // shifts one of them and so changes the key.
    ChordHash k;
    k.add (chordBuildNotesKey);
    k.add (roll.getPixelsPerBeat());
    k.add (rowH);
    k.add (roll.beatToX (0.0));
    k.add (roll.pitchToY (60.0));
    k.add (twelveTone);
    k.add (roll.tuneSnapIdx);
    k.add (roll.tuneSnapHz);
    k.add (grid.getWidth());
    k.add (roll.isEdoGridActive());
    k.add (roll.getEdoStepSemitones());
    k.add (roll.noteWidthFactor);
    k.add (edoRows ? tunedChordKey : std::uint64_t { 0 });
    k.add (snap != nullptr ? snap->tuningRootOverride() : -1);
    k.add (twelveTone ? rootPc : -1);
    if (k.key() != chordBuildPathKey || chordBuildPaths.size() != notes.size())
    {
        chordBuildPaths.clear();
        chordBuildDashPaths.clear();
        const float dashes[] = { 5.0f, 4.0f };
        for (size_t i = 0; i < notes.size(); ++i)
        {
            const auto& n = notes[i];
            float correction = 0.0f;
            // The ghost is moved by pixels while its note data stays untouched. The twelve-tone
            // correction goes by pitch and root; on EDO rows the shift is worked out in pitch
            // first and then turned into pixels.
            if (twelveTone)
                correction = twelveToneCorrectionPx (n.nn, rootPc);
            else if (edoRows)
            {
                double d = tuningOffsetBetween (target, n);
                if (hasFlatPitch (n))
                {
                    const double first = n.PP.empty() ? 0.0 : n.PP.front().p;
                    // A flat note moves by the change in its first pitch point: from 0.0 to a
                    // tuned -0.14 gives d = -0.14. A curved note keeps the offset between the
                    // target and itself, as its curve is shifted as a whole.
                    d = (i < tuned.size() && ! tuned[i].PP.empty() ? tuned[i].PP.front().p : 0.0) - first;
                }
                correction = roll.pitchSpanToPixels (n.nn + n.mp, d);
            }
            chordBuildPaths.push_back (makeGhostNotePath (n, correction));
            juce::Path dashed;
            // createDashedStroke returns the dashes as an outline to be filled, which is why they
            // are painted with fillPath. Doing it here keeps this work out of frames where nothing
            // changed.
            juce::PathStrokeType (1.2f).createDashedStroke (dashed, chordBuildPaths.back(), dashes, 2);
            chordBuildDashPaths.push_back (std::move (dashed));
        }
        chordBuildTargetPath = makeGhostNotePath (target, 0.0f);
        chordBuildPathKey = k.key();
    }
    float topY = roll.noteNumberToY (target.nn);
    // An arpeggio replaces the target, so the note that would go is outlined.
    if (v.isChordArpActive())
    {
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xe6)));
        g.strokePath (chordBuildTargetPath, juce::PathStrokeType (1.6f));
    }
    for (size_t i = 0; i < chordBuildPaths.size(); ++i)
    {
        if (chordBuildPaths[i].isEmpty())
            continue;
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x33)));
        g.fillPath (chordBuildPaths[i]);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xd9)));
        g.fillPath (chordBuildDashPaths[i]);
        // Ends up as the top of the highest ghost, or of the target's row if no ghost is higher,
        // so the button can sit clear above the chord.
        topY = std::min (topY, chordBuildPaths[i].getBounds().getY());
    }
    if (notes.empty())
        return;

    const auto labelFont = makeFont (FontOptions (getJuraSemiBoldTypeface()).withHeight (12.0f * s).withKerningFactor (0.01f));
    const auto keyFont = makeFont (FontOptions (getJuraSemiBoldTypeface()).withHeight (8.5f * s).withKerningFactor (0.01f));
    const float keyW = keyFont.getStringWidthFloat ("ENTER") + 10.0f * s;
    const float w = labelFont.getStringWidthFloat ("Add chord") + 38.0f * s + keyW + 6.0f * s, h = 24.0f * s;
    const float left = grid.getX(), W = static_cast<float> (roll.getWidth());
    float x = roll.beatToX (target.start + target.len) - w;
    // The button ends where the note ends, kept inside the roll. At scale 1 with left 60, W 800
    // and w 150, a note ending at 900 gives 750, cut to 646; one ending at 120 gives -30, raised
    // to 64. If the roll is too narrow for the button, the inner max lets the left edge win.
    x = x < left + 4.0f * s ? left + 4.0f * s : std::min (x, std::max (left + 4.0f * s, W - w - 4.0f * s));
    float y = topY - h - 6.0f * s;
    // Too little room above the chord puts the button under the target's row instead.
    if (y < grid.getY() + 4.0f * s)
        y = roll.noteNumberToY (target.nn) + rowH + 6.0f * s;
    // The palette is drawn over the roll: a button under it moves to its left, or else to the
    // other side of the note.
    if (roll.tool == kToolStamp)
    {
        const auto palette = layoutChordPalette (v, paletteContext()).bounds.expanded (4.0f * s);
        if (palette.intersects (juce::Rectangle<float> (x, y, w, h)))
        {
            if (palette.getX() - w >= left + 4.0f * s)
                x = palette.getX() - w;
            else
            {
                const float below = roll.noteNumberToY (target.nn) + rowH + 6.0f * s, above = topY - h - 6.0f * s;
                // y holds one of these two places and the upper one is always smaller, so y <
                // below means the button was above the note and now goes under it, and the other
                // way round.
                y = y < below ? below : above;
            }
        }
    }
    chordBuildButtonBounds = { x, y, w, h };
    roll.hover.regions.chordBuildButton = chordBuildButtonBounds;
    const bool over = chordBuildButtonBounds.contains (hoverPosition);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillRoundedRectangle ({ x, y + 1.5f * s, w, h }, 4.0f * s);
    g.setColour (juce::Colour (0xee0f172a));
    g.fillRoundedRectangle ({ x, y, w, h }, 4.0f * s);
    g.setColour (juce::Colour (0x15ffffff));
    g.fillRect (x + 4.0f * s, y, w - 8.0f * s, 1.0f);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (over ? 0xff : 0xcc)));
    g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f }, 4.0f * s, over ? 1.6f * s : 1.2f * s);
    juce::Path tick;
    tick.startNewSubPath (x + 10.0f * s, y + h / 2.0f);
    tick.lineTo (x + 14.0f * s, y + h / 2.0f + 4.0f * s);
    tick.lineTo (x + 21.0f * s, y + h / 2.0f - 5.0f * s);
    g.setColour (colour);
    g.strokePath (tick, juce::PathStrokeType (2.2f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xf2)));
    g.setFont (labelFont);
    g.drawText ("Add chord", juce::Rectangle<float> (x + 28.0f * s, y, std::max (0.0f, w - 28.0f * s - 12.0f * s - keyW), h),
                juce::Justification::centredLeft, true);
    const juce::Rectangle<float> key (x + w - keyW - 6.0f * s, y + h / 2.0f - 7.0f * s, keyW, 14.0f * s);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x0f)));
    g.fillRoundedRectangle (key, 2.5f * s);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x47)));
    g.drawRoundedRectangle (key.reduced (0.5f), 2.5f * s, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x99)));
    g.setFont (keyFont);
    g.drawText ("ENTER", key, juce::Justification::centred, false);
}

// Returns false before touching the sequence when there is no offer or nothing to add, so no empty
// undo step is left behind.
bool RollChordFeature::buildChordOnFocusedNote()
{
    const auto* found = getChordBuildNote();
    if (found == nullptr)
        return false;
    const auto target = *found;
    // A copy, unlike in the paint code, because the loop below shifts curves in place and must not
    // alter the cached notes.
    auto notes = chordNotesForBuild (target);
    if (notes.empty())
        return false;
    auto& seq = *roll.sequence;
    // Taken once, ahead of the removal and the additions, so that a single undo brings back the
    // note as it was.
    seq.pushUndo();
    roll.selectedNoteIds.clear();
    roll.focusedNoteId = -1;
    const bool replaces = voicing().isChordArpActive();
    // An arpeggio takes the place of the note, while a plain chord keeps it and selects it along
    // with the new ones.
    if (replaces)
        seq.removeNoteById (target.id);
    else
        roll.selectedNoteIds.insert (target.id);
    if (roll.tuneSnapOn && ! customTuningTable() && roll.tuningSnapUi.controller != nullptr)
        roll.tuningSnapUi.controller->refreshMtsEspStatus();
    const bool rowsTune = roll.rowsFollowTuning();
    // Collects the notes with flat pitch, which are snapped together at the end. Snapping is kept
    // from curved notes so that their shape survives.
    std::set<int> toSnap;
    if (! replaces && hasFlatPitch (target))
        toSnap.insert (target.id);
    for (auto& n : notes)
    {
        // With a custom table a curved note is moved as a whole by the tuning difference from the
        // target, before it enters the sequence.
        if (rowsTune && customTuningTable() && ! hasFlatPitch (n))
            shiftPitchCurve (n, tuningOffsetBetween (target, n));
        const int id = seq.addNoteCopy (n);
        roll.applyRowColourToNote (id, n.nn);
        roll.selectedNoteIds.insert (id);
        if (hasFlatPitch (n))
            toSnap.insert (id);
        // Focuses the first added note, which matters for an arpeggio, where the target is gone. A
        // plain chord gives the focus back to the target after the loop.
        if (roll.focusedNoteId < 0)
            roll.focusedNoteId = id;
    }
    if (! replaces)
        roll.focusedNoteId = target.id;
    // Runs after the loop, when the whole chord is in the sequence and the new notes have their
    // ids.
    if (rowsTune && ! toSnap.empty())
        roll.snapNotesToTuning (toSnap);
    // The chord is now selected, and sync sets no target while several notes are selected, so the
    // offer does not come straight back.
    chordBuildTargetId = -1;
    roll.refreshNoteCache();
    roll.repaint();
    return true;
}

// Ends the offer for the current note and remembers the chord it was refused with. The id has to
// be read before the target is cleared, since getChordBuildNote finds nothing without one.
void RollChordFeature::dismissChordBuild()
{
    if (const auto* target = getChordBuildNote())
        dismissedChordBuildId = target->id;
    dismissedChordHash = currentChordHash();
    chordBuildTargetId = -1;
}

// Marks a note as dismissed before it is ever offered: when it gets the focus, sync passes over it
// until the chord settings change.
void RollChordFeature::predismiss (int noteId)
{
    dismissedChordBuildId = noteId;
    dismissedChordHash = currentChordHash();
}

// Makes the pressed note the target at once instead of waiting for the timer, and lifts an earlier
// dismissal. Selection, focus and target must agree before the audition starts, or
// getChordBuildNote would return null.
void RollChordFeature::pressOnNote (int noteId)
{
    roll.selectedNoteIds = { noteId };
    roll.focusedNoteId = noteId;
    chordBuildTargetId = noteId;
    dismissedChordBuildId = -1;
    chordBuildSignature = 0;
    auditionChordNow();
}

// Tests against the bounds of the last paint and asks again whether the offer stands, as the state
// may have changed since then. True means the press is used up.
bool RollChordFeature::pressBuildButton (const RollPointer& p)
{
    if (chordBuildButtonBounds.isEmpty() || ! chordBuildButtonBounds.contains (p.position) || getChordBuildNote() == nullptr)
        return false;
    buildChordOnFocusedNote();
    return true;
}

} // namespace tq
