#pragma once

// The Stamp tool's chords in the roll: the chord tables and voicing over the roll's
// selection, the palette panel it draws and presses, the ghost chord and its placement, the
// retuning of chords to the Tuning Snap grid, and the custom chords. The roll owns one and
// installs it in its constructor; everything runs on the message thread.

#include "pianoroll/input/drag/RollDragSteps.h"
#include "pianoroll/seams/RollReleaseSeams.h"
#include "pianoroll/seams/RollStampChords.h"
#include "pianoroll/stamps/ChordPalette.h"
#include "pianoroll/stamps/ChordPreviewState.h"
#include "pianoroll/stamps/CustomChordEditor.h"
#include "pianoroll/stamps/CustomChords.h"
#include "pianoroll/stamps/RollPatternStamps.h"
#include "pianoroll/tools/RollChordAudition.h"

#include <cstdint>
#include <memory>

namespace tq
{

class NoteSequence;
class PianoRollEditor;
struct RollPointer;

class RollChordFeature : public RollStampChords, public RollStampSeam, public RollChordSource
{
public:
    explicit RollChordFeature (PianoRollEditor& roll);
    void install();

    // The voicing over the roll's selection, its Custom family and its scale snap.
    ChordVoicing voicing();
    void cycleChordSelection (int what, int step);

    // ---- RollStampChords
    int chordCount (int family) const override;
    std::vector<int> chordIntervals (int family, int chord) const override;
    juce::String familyName (int family) const override { return chordFamilyName (family); }
    juce::String chordName (int family, int chord) const override;
    // ---- RollStampSeam
    std::vector<NoteData> buildChord (int root, double start, double length) override;
    // ---- RollChordSource (the live audition)
    std::vector<NoteData> chordNotesForBuild() override;
    std::vector<int> chordIntervals() override;
    bool arpeggioOn() override;
    std::vector<NoteData> buildChordNotes (int root, double start, double length) override;
    bool splitBass (std::vector<int>& intervals, int& bassInterval) override;
    int snapToScale (int pitch) override;

    // ---- the panel
    ChordPaletteContext paletteContext() const;
    const ChordPaletteLayout& layoutPanel();  // lays out and records the rectangles
    void drawStampPanel (juce::Graphics& g);
    // A left press on the panel; false when the point is outside it.
    bool pressPanel (const RollPointer& p);
    RollDragResult dragPanel (const RollPointer& p);
    void releasePanel();
    bool panelOwnsPoint (juce::Point<float> p) const { return layout.bounds.contains (p); }
    // The right press on a Custom chord's pill: its Edit / Delete menu.
    bool pressCustomChordMenu (const RollPointer& p);
    void customChordMenuResult (int chord, int result);
    bool deleteCustomChord (int index);
    // The custom chord editor: -1 opens it for a new chord.
    void openCustomChordEditor (int index);
    CustomChordEditorLayout customEditorLayout() const;
    void paintCustomChordEditor (juce::Graphics& g);
    // A press while the editor is open; false when it is closed.
    bool customChordEditorClicked (juce::Point<float> pos);
    void commitCustomChord();
    void promptChordName();
    juce::Point<float> customChordPanelOffset, customChordPanelDragAnchor;
    bool customChordPanelDragging = false;
    juce::Rectangle<float> customChordPanelBounds;
    void refreshCustomFamily();

    // ---- the ghost and the placement
    double snappedBeatAt (float x) const;
    // The builder's sync, the ghost chord (none while a build is shown) and the builder.
    void drawStampPreview (juce::Graphics& g);
    void drawGhost (juce::Graphics& g);
    // A left press on the grid that starts a placement; false when it is not one.
    bool pressPlacement (const RollPointer& p);
    // Retuned copies of the notes on the Tuning Snap grid (a plain copy when it does not apply);
    // one cached result, keyed on the notes, the target, the note cache and the tuning settings.
    const std::vector<NoteData>& tuneChordNotes (const std::vector<NoteData>& notes, const NoteData* target = nullptr);
    bool tuningAppliesToChords() const;
    // Semitones by which the tuning moves `to` relative to `from` (0 unless Tuning Snap applies
    // to chords with the roll's own tuning table).
    double tuningOffsetBetween (const NoteData& from, const NoteData& to) const;
    // Tuning Snap with the roll's own table (not following an MTS-ESP master).
    bool customTuningTable() const;
    // On a twelve-tone grid with the own table, ghost rows move by the tuning's cents.
    bool twelveToneCorrection() const;
    float twelveToneCorrectionPx (int pitch, int rootPitchClass) const;
    // The outline of a note as the roll draws it, moved down by yOffset pixels.
    juce::Path makeGhostNotePath (const NoteData& note, float yOffset) const;
    // The builder's hint over a note that a click would make a build; false when not drawn.
    bool drawChordBuildHoverHint (juce::Graphics& g);
    std::vector<NoteData> hoverChordNotes;
    std::uint64_t hoverChordKey = 0;
    juce::Rectangle<float> hintBounds;  // the hint box as last drawn

    // The key press while the audition-key picker is open; always consumed.
    bool auditionKeyPickerKeyPressed (const juce::KeyPress& key);

    // ---- the chord builder on an existing note
    // The target in the note cache, or null (rules in getChordBuildNote's body).
    const NoteData* getChordBuildNote() const;
    void syncChordBuildTarget();
    std::uint64_t currentChordHash();
    const std::vector<NoteData>& chordNotesForBuild (const NoteData& target);
    void paintChordBuilder (juce::Graphics& g);
    bool buildChordOnFocusedNote();
    // Escape: the target stays dismissed until the chord selection changes.
    void dismissChordBuild();
    // A placement's first note is pre-dismissed, so that the fresh chord is no build.
    void predismiss (int noteId);
    // A left press on a note that starts a build (the press then goes on to drag the note).
    void pressOnNote (int noteId);
    // ---- hearing the chords
    // The chord the Stamp tool would sound now: the build's notes, else the chord under the
    // pointer; false when they span no time.
    bool collectChordPreviewNotes (std::vector<NoteData>& out, double& start, double& length);
    // The chord selection with the pointer's row (a hold audition follows both).
    std::uint64_t chordSelectionHash();
    // The click audition: the chord once through the processor's preview sequence, or as
    // direct notes for 450 ms when the preview cannot start.
    void auditionChordNow();
    // Plays the chord in the processor's preview sequence; hold loops it until stopped.
    bool startChordPreviewPlayback (bool hold, bool force);
    // The hold audition: loops while the audition key stays down, else held direct notes.
    void auditionChordPreview (bool force);
    void stopChordPreview();
    // Direct notes on channels 2 to 9, one per MIDI pitch.
    void sendPreviewNotesToProcessor (const std::vector<NoteData>& notes);
    // Releases the direct notes after the delay unless a newer audition came (token) or a
    // mouse button is still down over the roll (then it asks again every 100 ms).
    void scheduleAuditionRelease (int token, int delayMs);
    void releaseDirectNotes();
    // One timer step of the preview and hold auditions.
    void pollChordPreview();
    // A Space press still down after 300 ms becomes a hold audition (the tap armed the live
    // audition and started the song; the hold stops it).
    void stepSpaceHold();
    // The arrow keys moved the build's note: the chord is heard again. False without a build.
    bool auditionMovedBuild();
    // The timer's change detection of the build: a changed chord is heard again.
    void updateChordBuildSignature();
    // The timer's live voices while the song plays and the live audition is armed.
    void stepLiveAudition();
    // Every timer tick: the Space hold, the previews, the live voices and their clean-up.
    void stepAuditions();
    // Silences the live voices and the pointer's hover preview.
    void sendAuditionNoteOffs();
    RollAuditionOutput& auditionOutput();
    bool mouseDownOverRoll() const;
    // The notes that sound when a build is heard or shown: the retuned chord notes and,
    // unless the arpeggio replaces it, a copy of the target.
    std::vector<NoteData> collectChordBuildNotes (const NoteData& target, const std::vector<NoteData>& chordNotes);
    // The header scope's chord: up to 8 distinct pitches, ascending.
    std::vector<double> getStampChordPitches();
    bool auditionHoldActive = false;
    int auditionKeyCode = juce::KeyPress::spaceKey;
    int auditionToken = 0;
    std::uint64_t chordBuildSignature = 0;
    ChordPreviewState preview;

    // A left press in "Add chord"; false outside it.
    bool pressBuildButton (const RollPointer& p);

    const ChordPaletteLayout& lastLayout() const { return layout; }
    // The build's chord-note outlines as last drawn.
    const std::vector<juce::Path>& builderPaths() const { return chordBuildPaths; }
    int chordBuildTargetId = -1, dismissedChordBuildId = -1;
    std::uint64_t dismissedChordHash = 0;
    juce::Rectangle<float> chordBuildButtonBounds;
    juce::Point<float> hoverPosition { -1.0f, -1.0f };
    bool patternsTabActive = false;
    RollPatternStamps* patterns = nullptr;  // null: the Patterns tab is disabled
    juce::Point<float> stampPanelOffset;
    bool stampPanelDragging = false, chordGateDragging = false;
    juce::Point<float> stampPanelDragAnchor;
    bool stampPressBusy = false;
    juce::String lastSaveError;

private:
    // The table of a family (the Custom family as last read) and an entry, its index clamped.
    const ChordFamily& tableOf (int family) const;
    const ChordDefinition& chordAt (int family, int chord) const;

    void repaintKeyboardStrip();
    // Fills a scratch sequence with the roll's notes overlapping the notes (and alsoSpanning),
    // leaving out skipId, then copies of the notes with fresh ids and default expression
    // curves; returns those ids in order.
    std::vector<int> fillTuningScratch (NoteSequence& scratch, const std::vector<NoteData>& notes, int skipId,
                                        const NoteData* alsoSpanning) const;
    // A plain flat target's copy takes the pitch the tuning gives the target among its chord.
    void retuneTargetCopy (NoteData& copy, const NoteData& target, const std::vector<NoteData>& chordNotes);

    PianoRollEditor& roll;
    ChordFamily customFamily;
    int customRevision = -1;
    ChordPaletteLayout layout;
    std::vector<NoteData> tunedChordNotes;
    std::uint64_t tunedChordKey = 0;
    std::unique_ptr<RollAuditionOutput> auditionOut;
    std::vector<std::pair<int, int>> directNotes;  // pitch, channel
    std::vector<NoteData> chordBuildNotesCache;
    std::uint64_t chordBuildNotesKey = 0;
    std::vector<juce::Path> chordBuildPaths, chordBuildDashPaths;
    juce::Path chordBuildTargetPath;
    std::uint64_t chordBuildPathKey = 0;
};

// Why the picker refuses a key as the audition key; empty when it is accepted.
juce::String auditionKeyRefusal (const juce::KeyPress& key);

// True when a note has no pitch-LFO region and a flat pitch curve.
bool hasFlatPitch (const NoteData& note);

// Adds semitones to a note's pitch points and to its pitch-LFO regions (their two pitches and
// their rendered curve), so that a curved note keeps its shape.
void shiftPitchCurve (NoteData& note, double semitones);

} // namespace tq
