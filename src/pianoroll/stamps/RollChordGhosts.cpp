// The chord ghosts' outlines and rows: a note's outline as a ghost, the row correction of a
// retuned chord note, the tuning shift between two notes, and the builder's hint over a note.

#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/ChordHash.h"
#include "pianoroll/stamps/GhostNotePath.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tuningsnap/TuningSnapController.h"

#include <cmath>

namespace tq
{

// Places notes in roll pixels and works out how far Tuning Snap moves them, for the ghost chord
// and for the hint over a hovered note. Outlines go through the roll's own beat, pitch and row
// conversions. The tuning methods read the Tuning Snap controller afresh on each call, and
// twelveToneCorrectionPx uses it without a null check, so twelveToneCorrection must have returned
// true first. The hover hint keeps its chord in hoverChordNotes under hoverChordKey and records
// its box in hintBounds.
juce::Path RollChordFeature::makeGhostNotePath (const NoteData& note, float yOffset) const
{
    const auto grid = roll.getRollContentArea();
    GhostNoteFrame f;
    f.x = roll.beatToX (note.start);
    f.width = roll.getPixelsPerBeat() * static_cast<float> (note.len);
    f.gridLeft = grid.getX();
    f.gridRight = grid.getRight();
    f.rowTop = roll.pitchToY (note.nn + note.mp) + yOffset;
    f.rowH = roll.getRowHeight();
    f.rowStepSemitones = roll.getEdoStepSemitones();
    f.defaultLineWidth = roll.noteWidthFactor;
    const double pitch = note.nn + note.mp;
    // Pitch offsets are measured from the note's own sounding pitch, captured by value so that the
    // callback does not refer to a local.
    f.offsetToPixels = [this, pitch] (double offset) { return roll.pitchSpanToPixels (pitch, offset); };
    return tq::makeGhostNotePath (note, f);
}

// Compares only the tuning index, so it can be true while Tuning Snap is off; callers test that
// separately.
bool RollChordFeature::customTuningTable() const
{
    return roll.tuneSnapIdx != kFollowMtsEsp;
}

bool RollChordFeature::twelveToneCorrection() const
{
    const auto* snap = roll.tuningSnapUi.controller.get();
    return roll.tuneSnapOn && customTuningTable() && ! roll.isEdoGridActive() && snap != nullptr
           && snap->activeTuningReady();
}

float RollChordFeature::twelveToneCorrectionPx (int pitch, int rootPitchClass) const
{
    const auto& tuning = roll.tuningSnapUi.controller->activeTuning();
    // The double modulo brings a negative pitch class into 0 to 11: -1 becomes 11, and 13 becomes
    // 1.
    const double cents = tuning.centsOffsetForNote (pitch, ((rootPitchClass % 12) + 12) % 12, roll.tuneSnapHz);
    return roll.pitchSpanToPixels (pitch, cents / 100.0);
}

// Subtracts the correction of `from` from that of `to`, so notes that are corrected equally give
// 0. With `to` at +14 cents and `from` at -2 cents the result is 0.16 semitones.
double RollChordFeature::tuningOffsetBetween (const NoteData& from, const NoteData& to) const
{
    auto* snap = roll.tuningSnapUi.controller.get();
    if (! tuningAppliesToChords() || ! customTuningTable() || snap == nullptr || ! snap->activeTuningReady())
        return 0.0;
    const auto& tuning = snap->activeTuning();
    const int fixedRoot = snap->tuningRootOverride();
    // A fixed tuning root wins; otherwise the scale-snapped pitch of `from` is the root, so
    // swapping the arguments can change more than the sign.
    const int rootPc = ((fixedRoot >= 0 ? fixedRoot : roll.snapNoteToScale (from.nn)) % 12 + 12) % 12;
    const int n = roll.edoDivisions;
    if (! roll.isEdoGridActive())
    {
        const auto correction = [&] (const NoteData& note) { return tuning.centsOffsetForNote (note.nn, rootPc, roll.tuneSnapHz); };
        return (correction (to) - correction (from)) / 100.0;
    }
    const auto cents = tuning.degreeCents (n);
    // The degree table is indexed by the roll's divisions, so a tuning of another size gives no
    // shift.
    if (static_cast<int> (cents.size()) != n)
        return 0.0;
    const EdoGrid grid { n, 60.0 };
    const double step = grid.step(), off = tuning.referenceOffsetSemitones (roll.tuneSnapHz);
    // Rows are counted from pitch 60: with a step of 0.5 semitones, pitch 61 is row 2 and pitch
    // 59.5 is row -1.
    const auto degreeOf = [&] (const NoteData& note) { return static_cast<int> (std::lround ((note.nn + note.mp - 60.0) / step)); };
    int rootRow = fixedRoot >= 0 ? grid.rowForPitchClass (fixedRoot) : degreeOf (from);
    int reference = 0;
    // A mapped middle note takes precedence as the reference. Failing that, a root-dependent
    // tuning uses the root's row folded into 0 to n - 1 (row -1 of 19 becomes 18), and other
    // tunings stay at 0.
    if (tuning.kbmMiddleNote >= 0)
        reference = static_cast<int> (std::lround ((tuning.kbmMiddleNote - 60) / step));
    else if (tuning.rootDependent)
        reference = ((rootRow % n) + n) % n;
    const auto correction = [&] (const NoteData& note)
    { return (Tuning::pitchOfDegree (cents, grid, degreeOf (note), reference, off) - (note.nn + note.mp)) * 100.0; };
    return (correction (to) - correction (from)) / 100.0;
}

void shiftPitchCurve (NoteData& note, double semitones)
{
    if (semitones == 0.0)
        return;
    for (auto& p : note.PP)
        p.p += semitones;
    // The rendered points move along with the region's two pitches; otherwise the drawn curve
    // would part from its region.
    for (auto& l : note.LFO)
    {
        l.p0 += semitones;
        l.p1 += semitones;
        for (auto& g : l.GP)
            g.v += semitones;
    }
}

bool RollChordFeature::drawChordBuildHoverHint (juce::Graphics& g)
{
    const auto pos = hoverPosition;
    if (roll.releaseState.stampPlacementPending || voicing().currentChord().intervals.size() < 2
        || (! chordBuildButtonBounds.isEmpty() && chordBuildButtonBounds.contains (pos)))
        return false;
    const int id = roll.findNoteAt (pos.x, pos.y, false, false);
    // The current build target needs no hint, and a note within a multiple selection gets none.
    if (id < 0 || id == chordBuildTargetId || (roll.selectedNoteIds.size() > 1 && roll.selectedNoteIds.count (id) != 0))
        return false;
    const auto* found = roll.findCachedNote (id);
    if (found == nullptr)
        return false;
    const auto note = *found;
    ChordHash k;
    k.add (currentChordHash());
    k.add (note.id);
    k.add (static_cast<std::uint64_t> (roll.cacheVersion));
    // The cache version catches edits to other notes, and the chord hash catches a changed
    // selection, so the voicing runs again only when one of these inputs differs.
    k.add (note.nn);
    k.add (note.start);
    if (k.key() != hoverChordKey)
    {
        hoverChordNotes = voicing().chordNotesAroundNote (note);
        hoverChordKey = k.key();
    }

    const float s = roll.uiScale();
    const auto grid = roll.getRollContentArea();
    const float W = static_cast<float> (roll.getWidth()), H = static_cast<float> (roll.getHeight());
    const bool arp = roll.chordSelection.chordArpEnabled;
    const auto colour = arp ? juce::Colour (0xff22c55e) : getTheme().getAccentColour();
    {
        juce::Graphics::ScopedSaveState save (g);
        // The clip keeps outlines off the keyboard and the header. It ends with this scope, so the
        // hint box may extend beyond the grid.
        g.reduceClipRegion (grid.withBottom (H).toNearestInt());
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xf2)));
        g.strokePath (makeGhostNotePath (note, 0.0f), juce::PathStrokeType (1.6f * s));
        const float dashes[] = { 5.0f, 4.0f };
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xcc)));
        for (const auto& n : hoverChordNotes)
        {
            juce::Path dashed;
            // The dashed stroke comes back as a closed outline, which is why it is filled and not
            // stroked.
            juce::PathStrokeType (1.2f * s).createDashedStroke (dashed, makeGhostNotePath (n, 0.0f), dashes, 2);
            g.fillPath (dashed);
        }
    }

    const juce::String text ("Click: build chord here");
    const auto font = makeFont (FontOptions (getJuraTypeface()).withHeight (11.0f * s));
    const float pad = 7.0f * s;
    const float width = font.getStringWidthFloat (text) + 2.0f * pad + 2.0f;
    const float height = 2.0f * pad + font.getHeight() - 2.0f * s;
    float x = pos.x + 16.0f * s;
    // Near the right edge the box flips to the pointer's other side. At scale 1, with a width of
    // 150 in an 800 pixel roll and the pointer at 700, 716 + 150 passes 796, so x becomes 540.
    if (x + width > W - 4.0f)
        x = pos.x - width - 10.0f * s;
    float y = pos.y + 18.0f * s;
    if (y + height > H - 4.0f)
        y = pos.y - height - 10.0f * s;
    g.setColour (juce::Colour (0xf20e1220));
    g.fillRoundedRectangle ({ x, y, width, height }, 4.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, width - 1.0f, height - 1.0f }, 4.0f * s, 1.0f);
    g.setColour (juce::Colour (0xffe2e8f0));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (x + pad, y, width - 2.0f * pad, height).toNearestInt(), juce::Justification::centredLeft, false);
    // The early returns leave the previous box here, so only a true result means that it is
    // current.
    hintBounds = { x, y, width, height };
    return true;
}

} // namespace tq
