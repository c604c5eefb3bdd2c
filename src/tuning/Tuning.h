#pragma once

// One microtonal tuning as the whole program understands it, the roll's equal-division grid,
// and the pure arithmetic on both. Values only: no I/O, no locks.
//
// A tuning is described, in this order of precedence, by a 128-entry table of sounding
// pitches (`noteTable`), by a scale of cents repeating at a period (`scaleCents`), or by one
// cents offset per degree (`centOffsets`); with none of them it is plain 12-tone equal
// temperament.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

namespace tq
{

class NoteSequence;
struct ScalaReport;

// The roll's equal division of the octave into N rows; row r lies at the 12-tone pitch
// centreNote + r * 12 / N.
struct EdoGrid
{
    int divisions = 12;
    double centreNote = 60.0;

    double step() const noexcept { return 12.0 / divisions; }
    // The row (0..N-1) nearest to a 12-tone pitch class (any integer).
    int rowForPitchClass (int pitchClass) const noexcept;
};

struct Tuning
{
    juce::String name;
    juce::String category;
    bool rootDependent = true;
    int numIntervals = 12;
    std::vector<double> centOffsets;  // degree i lies at i * 100 + centOffsets[i] cents
    bool isBuiltIn = true;
    juce::String sourcePath;          // the Scala file it was imported from
    std::vector<double> scaleCents;   // starts at 0
    double periodCents = 1200.0;      // 1 or less counts as 1200
    juce::StringArray degreeNames;
    int kbmMiddleNote = -1;           // -1: no keyboard map
    double kbmShiftCents = 0.0;
    juce::String kbmName;
    std::vector<double> noteTable;    // in use only with exactly 128 entries
    // The user file this tuning was read from or last written to; never stored in the file.
    juce::File userFile;

    // ---- Constructors ----
    static Tuning fromRatios (const juce::String& name, const juce::String& category, const juce::StringArray& ratios);
    static Tuning fromDegreeCents (const juce::String& name, const juce::String& category,
                                   const std::vector<double>& cents, const juce::StringArray& names);
    static Tuning equalDivision (int divisions);
    static Tuning fromScale (const juce::String& name, const juce::String& category, std::vector<double> cents,
                             double period, bool rootDependent);

    // Scala scale files (.scl). Always return a tuning; one without pitches has no scale and
    // numIntervals 0. `report`, when given, receives the problem and the skipped pitch lines.
    static Tuning fromScalaFile (const juce::File& file, ScalaReport* report = nullptr);
    static Tuning parseScala (const juce::String& text, const juce::String& fallbackName,
                              const juce::String& path, ScalaReport* report = nullptr);

    // ---- Queries ----
    bool usesNoteTable() const noexcept { return noteTable.size() == 128; }
    double effectivePeriod() const noexcept { return periodCents > 1.0 ? periodCents : 1200.0; }

    double referenceOffsetSemitones (double refHz) const noexcept;
    int rootNote (int root) const noexcept;
    double snapCents (double cents) const noexcept;
    double centsOffsetForNote (int note, int root, double refHz) const noexcept;
    std::vector<double> degreeCents (int divisions) const;
    bool matchesDivisions (int divisions) const;
    int rootRowOnGrid (const EdoGrid& grid, int rootRow) const noexcept;
    // `degrees` must hold grid.divisions entries.
    static double pitchOfDegree (const std::vector<double>& degrees, const EdoGrid& grid, int row, int rootRow,
                                 double offset) noexcept;
    bool canLabelWithRatios() const;

    // ---- Retuning ----
    // Offset in semitones from `nn` of the tuned pitch nearest to the pitch `x`.
    double snapPitchOffset (int nn, double x, int root, double refHz) const noexcept;
    // Retunes one note through its pitch points (all, or only `points` when given); `notes` is
    // the list the automatic bass (root < 0) is searched in. True when anything was written.
    // Takes no undo snapshot; publishes at most once.
    bool retuneNotes (NoteSequence& sequence, int id, const NoteList& notes, double refHz, int root,
                      const std::set<int>* points = nullptr) const;
};

// ---- Free functions ----
juce::String noteNameForPitchClass (int pitchClass);
juce::String noteNameWithOctave (int note);  // note 60 is "C5"
double frequencyToMidiPitch (double hz, double referenceHz) noexcept;
double ratioTextToCents (const juce::String& ratio);
juce::String nearestJustIntervalName (double cents);
juce::String exactRatioNameForCents (double cents);
double nearestCentsInOctaves (const std::vector<double>& cents, double value) noexcept;
juce::String formatCentsOffset (double cents);
juce::String edoGridHint (int divisions);

// The named just intervals, in scan order.
struct JustInterval
{
    double cents;
    const char* ratio;
};
const std::vector<JustInterval>& justIntervals();

// Remainder of a by m in 0..m-1, also for negative a (m > 0).
inline int floorMod (int a, int m) noexcept
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}

// The cent sign as a string.
juce::String centSign();

}  // namespace tq
