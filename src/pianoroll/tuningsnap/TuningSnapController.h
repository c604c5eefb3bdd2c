#pragma once

// Tuning Snap over a NoteSequence: keeps notes on the pitches of the chosen tuning on the
// 12-note grid and on N-EDO grids, RETUNE and RESET, grid conform, the scale-key snap, the
// count of notes left on an older tuning, duplicate removal and following an MTS-ESP master.
// It reads and writes the roll's Tuning Snap values through a binding, so it runs without a
// roll. Message thread only.

#include "model/NoteSequence.h"
#include "pianoroll/chrome/RollKeysColumn.h"
#include "ui/RollTypes.h"
#include "pianoroll/seams/RollTuningSnap.h"
#include "tuning/KeyboardMap.h"
#include "tuning/MtsEspClient.h"
#include "tuning/Tuning.h"
#include "tuning/TuningLibrary.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tq
{

inline constexpr int kFollowMtsEsp = 900000;

enum class TuningRootSource : int
{
    Bass = 0,
    ScaleKey = 1
};

// What a point drag leaves for the snap after it.
struct TuningSnapPointDrag
{
    bool pointTool = false;       // the Pencil or the Point tool
    bool segmentDrag = false;     // a curve segment was dragged
    bool lfoSegmentDrag = false;  // an LFO segment was dragged: no snap
    int noteId = -1, pointIndex = -1;
};

// The roll's values and services the controller works with. Every pointer must be set; an
// unset function is skipped.
struct TuningSnapBinding
{
    NoteSequence* sequence = nullptr;
    // the Tuning Snap values
    bool* snapOn = nullptr;
    int* tuningId = nullptr;
    double* referenceHz = nullptr;
    int* rootSource = nullptr;  // TuningRootSource
    int* edoDivisions = nullptr;
    int* oldTuningCount = nullptr;
    RollTuningView* view = nullptr;   // the active tuning and whether it is ready
    RollTuningState* rows = nullptr;  // kept in step with the view
    // selection and scale key
    std::set<int>* selectedNotes = nullptr;
    int* focusedNote = nullptr;
    std::set<std::pair<int, int>>* selectedPoints = nullptr;
    std::set<std::pair<int, int>>* selectedSegments = nullptr;
    bool* scaleHighlight = nullptr;
    int* scaleRoot = nullptr;
    int* scaleMode = nullptr;
    bool* scaleFlats = nullptr;
    const bool* modalOpen = nullptr;  // the Tuning Snap modal

    std::function<void (const juce::String& text, int durationMs)> showHint {};
    std::function<void()> refreshNoteCache {}, repaint {}, updateKeyboardWidth {};
    std::function<void (const std::set<int>&)> addNoteStrikes {};
    std::function<TuningSnapPointDrag()> pointDrag {};
    // The notes sounding at a beat (as the bass search counts them); empty: read from the sequence.
    std::function<NoteList (double beat, int includedId, bool atEnd)> notesCovering {};
    // Made on first use; empty: the vendor library at its fixed path.
    std::function<std::unique_ptr<MtsEspClient>()> makeMtsClient {};
};

class TuningSnapController : public RollTuningSnap
{
public:
    explicit TuningSnapController (TuningSnapBinding binding);

    // ---- the active tuning ----
    // Rebuilds the active tuning from the tuning id (or from the MTS-ESP master).
    void refreshMtsEspStatus();
    void makeReady();
    bool isTuningGridUsable() const;
    int tuningRootOverride() const;
    // The root row at a beat for a note (-1: none): 0 for a tuning without roots, the key's
    // row with the scale-key root, else the bass row when another note sounds there, else -1.
    int tuningRootRowAt (double beat, int noteId = -1, bool atEnd = false) const;
    const Tuning& activeTuning() const { return b.view->tuning; }
    bool activeTuningReady() const { return b.view->valid; }
    // Built-ins then user tunings, read again only when the tunings folder changed (or after
    // invalidateTuningList).
    const std::vector<Tuning>& tuningList();
    void checkTuningFolder();
    void invalidateTuningList() { listStamp = {}; listRead = false; }

    // ---- note snapping ----
    bool nearestTuningPitch (NoteSequence& seq, int noteId, const NoteList& notes, int rootOverride,
                             const std::set<int>* points) const;
    void snapNote (int noteId) override;
    void snapNotes (const std::set<int>& noteIds) override;
    void snapDraggedNotes() override;
    void snapOverlappingNotes (double start, double end, const std::set<int>& skip) override;
    void snapPitchPoint (int noteId, int pointIndex) override;
    void snapDraggedPoint() override;
    void snapPoints (const std::set<std::pair<int, int>>& points) override;

    // ---- commands ----
    void retuneSelectionToGrid();
    int countNotesOnOldTuning();
    void updateOldTuningNotice();
    double gridPitchOffsetForNote (const NoteData& note) const;
    void conformNotesToGrid();
    // Clamped to 380..480 Hz; false when it was already that value.
    bool setReferencePitch (double hz);
    // The file a chooser returned: a Scala scale or a keyboard map, stored and selected.
    void loadTuningFile (const juce::File& file);
    int countNotesOutsideScale (int root, int row, bool& usedSelection, std::vector<int>* ids) const;
    void snapSelectionToScale (bool deleteNotes);
    // Deletes notes lying on top of a near-identical one (only among `limit` when not empty).
    int removeDuplicateNotes (const std::set<int>& limit);
    std::set<int> findDuplicateNoteIds() const;

    // ---- MTS-ESP ----
    MtsEspClient* getMtsClient();
    // Replaces the client (made again on next use) by what the factory makes.
    void setMtsClientFactory (std::function<std::unique_ptr<MtsEspClient>()> factory);
    bool mtsMasterRuns();
    juce::String mtsScaleName();
    void pollMtsEspRetuning();
    double getMtsSignature() const { return mtsSignature; }

private:
    void syncRows();
    bool isTwelveNoteGrid() const;
    void hint (const juce::String& text, int ms) const;
    void call (const std::function<void()>& f) const;
    std::set<int> targetNotes (bool& usedSelection) const;

    TuningSnapBinding b;
    std::unique_ptr<MtsEspClient> mts;
    bool mtsMade = false;
    double mtsSignature = 0.0;
    std::vector<Tuning> list;
    juce::Time listStamp;
    bool listRead = false;
};

// Ends an edit group on the sequence when it goes out of scope: one published snapshot.
class TuningEditGroup
{
public:
    explicit TuningEditGroup (NoteSequence& s) : seq (s) { seq.beginUpdate(); }
    ~TuningEditGroup() { seq.endUpdate(); }

private:
    NoteSequence& seq;
    JUCE_DECLARE_NON_COPYABLE (TuningEditGroup)
};

} // namespace tq
