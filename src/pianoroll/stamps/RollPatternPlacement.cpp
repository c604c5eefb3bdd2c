// The chosen pattern stamp in the roll: its ghost under the pointer and its placement as one
// undo step; and the feature's set-up.

#include "pianoroll/stamps/RollPatternFeature.h"

#include "app/Theme.h"
#include "model/CurveEval.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/GhostNotePath.h"

#include <algorithm>

namespace tq
{

// Turns the chosen stamp into notes, or into a translucent preview of them under the pointer.
// install() hooks the feature into the roll by registering with the chord feature, filling two
// paint slots and setting a command hook, all with lambdas that capture this object. A grid press
// goes through placeChosenPattern, which converts the pointer into a snapped beat and a pitch for
// placeStampAt. The ghost makes the same conversion from the hover position, so preview and
// placement agree. Both look the stamp up at the moment of use, because only its file is kept.
RollPatternFeature::RollPatternFeature (PianoRollEditor& r) : roll (r) {}

// The pointer is cleared only while it still names this object, so another feature registered in
// its place is left alone.
RollPatternFeature::~RollPatternFeature()
{
    if (roll.chordFeature != nullptr && roll.chordFeature->patterns == this)
        roll.chordFeature->patterns = nullptr;
}

void RollPatternFeature::install()
{
    // The chord feature has to exist by now: with none, the registration is skipped and nothing
    // here tries again.
    if (roll.chordFeature != nullptr)
        roll.chordFeature->patterns = this;
    roll.paintSlots.fill (PaintSlot::customStampGhost, [this] (juce::Graphics& g) { drawCustomStampGhost (g); });
    roll.paintSlots.fill (PaintSlot::saveStampDialog, [this] (juce::Graphics& g) { drawSaveStampDialog (g); });
    roll.commandHooks.showPatternNameEditor = [this] (const RollCommandHooks::NoteIds&) { showPatternNameEditor(); };
}

int RollPatternFeature::selectedStampIndex() const
{
    return StampLibrary::getInstance().indexOfFile (selectedStampFile);
}

void RollPatternFeature::selectStamp (int index)
{
    const auto& library = StampLibrary::getInstance();
    // Any index outside the library, -1 included, stores an empty file.
    selectedStampFile = index >= 0 && index < library.size() ? library[index].file : juce::File();
}

bool RollPatternFeature::placeChosenPattern (const RollPointer& p)
{
    // False hands the press back to the caller. Past this point the press counts as handled, even
    // if placeStampAt then adds nothing because the stamp has no notes.
    if (selectedStampIndex() < 0)
        return false;
    placeStampAt (roll.snapBeatNonNegative (roll.xToBeat (p.position.x), false), roll.yToNoteNumber (p.position.y));
    return true;
}

bool RollPatternFeature::placeStampAt (double beat, int noteNumber)
{
    const auto& library = StampLibrary::getInstance();
    const int index = selectedStampIndex();
    // Every refusal comes before pushUndo, so a refused placement leaves no empty undo step
    // behind.
    if (index < 0 || roll.sequence == nullptr || library[index].notes.empty())
        return false;
    const auto& stamp = library[index];
    auto& seq = *roll.sequence;
    seq.pushUndo();
    std::set<int> placed;
    for (const auto& n : stamp.notes)
    {
        // Notes pushed past the range stop at its edge instead of being dropped: noteNumber 120
        // with an offset of 12 gives 132, placed at 127.
        const int pitch = juce::jlimit (0, 127, noteNumber + n.pitchOffset);
        // The offset counts from the stamp's start: beat 4 with an offset of 0.5 starts the note
        // at 4.5. The returned id is what all the setters below work on.
        const int id = seq.addNote (pitch, beat + n.beatOffset, n.lengthBeats);
        seq.setNoteVelocity (id, n.velocity);
        if (n.microPitch != 0.0)
            seq.setNoteFinePitch (id, n.microPitch);
        if (! n.pitchPoints.empty())
        {
            // The whole list at once, in time order (file order among equal times), handles and
            // broken flags travelling with their points; origin flags stay off.
            auto points = n.pitchPoints;
            for (auto& pt : points)
                pt.org = 0;
            std::stable_sort (points.begin(), points.end(), [] (const PitchPoint& x, const PitchPoint& y) { return x.t < y.t; });
            seq.setNotePitchPoints (id, points);
        }
        if (! n.pressure.empty())
            seq.setNotePressurePoints (id, n.pressure);
        if (! n.slide.empty())
            seq.setNoteSlidePoints (id, n.slide);
        if (! n.pan.empty())
            seq.setNotePanPoints (id, n.pan);
        roll.applyBrushDesignToNote (id);
        // This takes the clamped pitch, so the colour belongs to the row the note really lies in.
        roll.applyRowColourToNote (id, pitch);
        placed.insert (id);
    }
    // Retuning needs the whole set of new ids, so it waits for the loop to end. The cache is
    // refreshed after this last change and before the repaint.
    roll.snapNotesToTuning (placed);
    roll.refreshNoteCache();
    roll.repaint();
    return true;
}

void RollPatternFeature::drawCustomStampGhost (juce::Graphics& g)
{
    auto* chords = roll.chordFeature.get();
    const auto& library = StampLibrary::getInstance();
    const int index = selectedStampIndex();
    if (roll.tool != kToolStamp || chords == nullptr || ! chords->patternsTabActive || index < 0 || chords->stampPressBusy
        || chords->getChordBuildNote() != nullptr)
        return;
    const auto pos = chords->hoverPosition;
    const auto grid = roll.getRollContentArea();
    const auto panel = chords->lastLayout().bounds;
    if (pos.x < static_cast<float> (roll.keyboardWidth) || pos.x < grid.getX() || pos.y < grid.getY()
        || (panel.getWidth() > 0.0f && panel.getHeight() > 0.0f && panel.contains (pos)))
        return;
    const auto& stamp = library[index];
    if (stamp.notes.empty())
        return;

    juce::Graphics::ScopedSaveState save (g);
    // The clip starts at the grid's top but reaches down to the bottom of the whole roll. It
    // applies to the label too, and ends with the saved state.
    g.reduceClipRegion (grid.withBottom (static_cast<float> (roll.getHeight())).toNearestInt());
    const int base = roll.yToNoteNumber (pos.y);
    const double beat = roll.snapBeatNonNegative (roll.xToBeat (pos.x), false);
    const auto accent = getTheme().getAccentColour();
    const auto fill = accent.withAlpha (static_cast<juce::uint8> (0x40));
    const auto line = accent.withAlpha (static_cast<juce::uint8> (0x80));
    const float rowH = roll.getRowHeight();

    // The notes as a placement would add them, retuned as placed chords are.
    std::vector<NoteData> ghost;
    // Ghost notes are built in stamp order with the same clamp and beat sums as placeStampAt, so
    // index i means the same note in both lists.
    for (const auto& n : stamp.notes)
    {
        NoteData d;
        d.nn = juce::jlimit (0, 127, base + n.pitchOffset);
        d.start = beat + n.beatOffset;
        d.len = n.lengthBeats;
        d.vel = n.velocity;
        d.mp = n.microPitch;
        d.PP = n.pitchPoints;
        ghost.push_back (std::move (d));
    }
    const bool tuned = chords->tuningAppliesToChords();
    const auto& snapped = tuned ? chords->tuneChordNotes (ghost) : ghost;

    for (size_t i = 0; i < ghost.size(); ++i)
    {
        const auto& n = stamp.notes[i];
        const auto& d = ghost[i];
        // Null when tuning is off or the tuned list is shorter; the note is then drawn from the
        // stamp's own values.
        const NoteData* t = tuned && i < snapped.size() ? &snapped[i] : nullptr;
        const float x = roll.beatToX (d.start);
        const float width = static_cast<float> (d.len) * roll.getPixelsPerBeat();
        if (n.pitchPoints.empty())
        {
            // A note without a curve takes its tuned shift from the first tuned point: nn 60 with
            // a point at -0.25 and mp 0 is drawn at 59.75.
            const double offset = t != nullptr && ! t->PP.empty() ? t->PP.front().p + d.mp : 0.0;
            const juce::Rectangle<float> r (x, roll.pitchToY (d.nn + offset), width, rowH);
            g.setColour (fill);
            g.fillRoundedRectangle (r, 2.0f);
            g.setColour (line);
            g.drawRoundedRectangle (r, 2.0f, 1.0f);
            continue;
        }
        const auto& points = t != nullptr && ! t->PP.empty() ? t->PP : n.pitchPoints;
        const double offset = t != nullptr ? d.mp : 0.0;
        const double t0 = points.front().t;
        // Point times are fractions of the note's length. With x 100, width 200 and t0 0.25, the
        // curve runs from 151 to 299, a span of 148 pixels cut into 24 segments.
        const float startX = x + width * static_cast<float> (t0) + 1.0f, endX = x + width - 1.0f;
        const float span = endX - startX;
        if (span < 1.0f)
            continue;
        const int segments = std::max (12, static_cast<int> (span / 6.0f));
        juce::Path curve;
        for (int j = 0; j <= segments; ++j)
        {
            // f runs from t0 to 1 inclusive, so there is one more point than segments. Half a row
            // is added to bring the line from the row's top to its middle.
            const double f = t0 + (1.0 - t0) * j / segments;
            const float y = roll.pitchToY (d.nn + offset + evaluatePitchCurve (points, f)) + rowH / 2.0f;
            const float px = startX + span * static_cast<float> (j) / static_cast<float> (segments);
            if (j == 0)
                curve.startNewSubPath (px, y);
            else
                curve.lineTo (px, y);
        }
        // The body is the curve's stroke outline filled as one path, at least 1.5 pixels thick
        // however low the rows are.
        const juce::PathStrokeType thick (std::max (1.5f, rowH * roll.noteWidthFactor), juce::PathStrokeType::curved,
                                          juce::PathStrokeType::rounded);
        juce::Path body;
        thick.createStrokedPath (body, curve);
        g.setColour (fill);
        g.fillPath (body);
        g.setColour (line);
        g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // the label
    const auto label = stamp.name + " | " + juce::String (stamp.noteCount) + " notes";
    const juce::Font font (12.0f);
    const float bw = font.getStringWidthFloat (label) + 16.0f;
    const auto box = ghostLabelBox (pos, bw, 22.0f, 30.0f, static_cast<float> (roll.getWidth()), grid.getY());
    g.setColour (juce::Colour (0xee0f172a));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (line);
    g.drawRoundedRectangle (box, 5.0f, 0.5f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xe6)));
    g.setFont (font);
    g.drawText (label, box.reduced (4.0f, 0.0f).toNearestInt(), juce::Justification::centred, true);
}

} // namespace tq
