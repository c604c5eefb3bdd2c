#pragma once

// The store of one pattern: its notes and controller lanes under one mutex, id counters,
// undo and redo, the live groove values, the stored states and the immutable snapshots that
// the audio thread reads without locking.
//
// Threads: every writer takes `mutex` (the message thread, and the host's state save and
// load). The audio thread never locks: it reads the published snapshots through
// acquireSnapshot() and collectCCOutput(), one reader per sequence and per kind.
//
// Adding an edit: lock `mutex`, find the note or lane by id (findNoteLocked,
// findLaneLocked), change it in place, then commitEdit() for notes or publishLanesLocked()
// for lanes before unlocking. Edits take no undo snapshot; callers call pushUndo() first.
//
// Notes are shared between the working list, the published snapshots, the undo entries and
// shareNotes(): an edit copies only the notes it writes (findNoteLocked and notes.edit() give
// a private copy). A snapshot carries its playback list, built at publication from the
// previous one for the notes that changed, so the audio side never builds one.

#include "model/LiveNoteList.h"
#include "model/NoteData.h"
#include "model/playback/PlaybackList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tq
{

// One point of a multi-point pitch move.
struct PitchPointMove
{
    double p = 0.0;  // new value
    double t = 0.0;  // requested time
    int index = -1;  // point to move
};

// A lane point as it was when a selection was taken.
struct CCPointRef
{
    int index = -1;  // position in the lane's list then
    double t = 0.0;  // time then
};

// How many leading and trailing points of each expression list sit on the note's edges.
struct ExpressionEdgeState
{
    int pressureLead = 0, pressureTrail = 0;
    int slideLead = 0, slideTrail = 0;
    int panLead = 0, panTrail = 0;
};

// Functions on one note, for code that holds the sequence mutex.
ExpressionEdgeState captureExpressionEdgeState(const NoteData& note) noexcept;
void restoreExpressionEdgeState(NoteData& note, const ExpressionEdgeState& state) noexcept;
// Maps the chop range x -> clamp((x - offset) * factor, 0, 1) while chopped and unanchored.
void rescaleChopRange(NoteData& note, double offset, double factor) noexcept;

class NoteSequence
{
public:
    static constexpr int kMaxHistory = 100;       // undo and redo entries, each way
    static constexpr int kMaxStates = 8;
    static constexpr int kMaxOutputLanes = 1024;  // lanes the audio side evaluates
    static constexpr int kMaxOutputEvents = 128;  // controller messages per collectCCOutput

    using NoteListPtr = std::shared_ptr<const NoteList>;
    using CCLaneListPtr = std::shared_ptr<const CCLaneList>;

    // One stored state of the pattern.
    struct SequenceState
    {
        std::int32_t id = 0;
        std::string name;
        NoteListPtr notes;
        CCLaneListPtr ccLanes;  // may be null
        bool userCreated = true;
    };

    using StateList = std::vector<SequenceState>;
    using StateListPtr = std::shared_ptr<const StateList>;

    // State kept outside the sequence that one undo step restores with the notes (the owner of
    // that state makes it). Undo and redo put a record of the current outside state on the
    // opposite list, then restore this one after the sequence's mutex is released.
    class UndoCompanion
    {
    public:
        virtual ~UndoCompanion() = default;
        virtual std::shared_ptr<const UndoCompanion> captureCurrent() const = 0;
        virtual void restore() const = 0;
    };

    // One undo or redo entry.
    struct UndoSnapshot
    {
        std::shared_ptr<const UndoCompanion> companion;  // null for most steps
        std::uint64_t serial = 0;  // identity of the entry, unique per sequence
        SharedNoteListPtr notes;
        CCLaneList ccLanes;
        float grooveSwing = 0.0f;
        float grooveTighten = 0.0f;
        std::int32_t grooveDivision = 4;
        bool grooveActive = false;
        StateListPtr states;  // shared with the store, not copied
        std::int32_t currentStateId = 0;
        std::int32_t nextStateId = 1;
    };

    // The live groove values the roll keeps here; the store gives them no meaning.
    struct GrooveValues
    {
        float swing = 0.0f;
        float tighten = 0.0f;
        std::int32_t division = 4;
        bool active = false;
    };

    // Immutable once published.
    struct PublishedNotes
    {
        std::int64_t revision = 0;
        PlaybackListPtr playback;        // the notes and their playback list; never null
        NoteListPtr queuedStateNotes;    // the queued state's notes, null when none
        PlaybackListPtr queuedPlayback;  // their playback list, null when none
    };

    struct PublishedCCLanes
    {
        std::int64_t ccRevision = 0;
        CCLaneList lanes;
    };

    // One controller message for the audio side to send.
    struct CCOutputEvent
    {
        std::int32_t cc = 0;
        std::int32_t ch = 1;
        std::int32_t value = 0;
    };

    // The audio side's handle on a note snapshot. Releasing (or destroying) it tells the
    // writers that the snapshot may be freed. Acquire at most one per sequence at a time.
    class SnapshotGuard
    {
    public:
        SnapshotGuard() noexcept = default;
        SnapshotGuard(SnapshotGuard&& other) noexcept;
        SnapshotGuard& operator=(SnapshotGuard&& other) noexcept;
        SnapshotGuard(const SnapshotGuard&) = delete;
        SnapshotGuard& operator=(const SnapshotGuard&) = delete;
        ~SnapshotGuard() { release(); }

        void release() noexcept;

        bool isValid() const noexcept { return snapshot != nullptr; }
        explicit operator bool() const noexcept { return isValid(); }
        const PublishedNotes* get() const noexcept { return snapshot; }

        // Empty lists and revision -1 for an empty handle.
        const SharedNoteList& notes() const noexcept;
        std::int64_t revision() const noexcept { return snapshot != nullptr ? snapshot->revision : -1; }
        const NoteListPtr& queuedStateNotes() const noexcept;
        const PlaybackList& playback() const noexcept;
        // Null when no state is queued.
        const PlaybackList* queuedPlayback() const noexcept;

    private:
        friend class NoteSequence;
        SnapshotGuard(NoteSequence* seq, const PublishedNotes* snap) noexcept : sequence(seq), snapshot(snap) {}

        NoteSequence* sequence = nullptr;
        const PublishedNotes* snapshot = nullptr;
    };

    NoteSequence();
    ~NoteSequence();
    NoteSequence(const NoteSequence&) = delete;
    NoteSequence& operator=(const NoteSequence&) = delete;

    // The sequence mutex, for the operations marked "mutex held". Not recursive.
    std::mutex& getMutex() noexcept { return mutex; }
    // The notes as shareNotes() gives them, for a caller that holds the mutex.
    SharedNoteListPtr shareNotesHeld() { return shareNotesLocked(); }  // mutex held
    const CCLaneList& ccLanesHeld() const noexcept { return ccLanes; }  // mutex held

    // ---- Notes ----
    int addNote(int pitch, double start, double len);
    int addNoteCopy(NoteData note);
    void setNotes(const NoteList& list);
    void setNotesKeepingIds(const NoteList& list);
    // Installs the shared notes that `list` points at as they are (never written in place),
    // keeping their ids. When the count is unchanged, only the places that now hold another note
    // are published as changed.
    void setSharedNotesKeepingIds(const std::vector<const NotePtr*>& list);
    void clear();
    NoteList getNotes() const;
    // Copies the notes into `out` under the mutex, reusing its storage (no allocation when the
    // notes kept their shape).
    void copyNotesInto(NoteList& out) const;
    // The notes as a shared, immutable list: the published one when it holds the current notes,
    // else the working list shared (no note is copied either way).
    SharedNoteListPtr shareNotes();
    int getNumNotes() const;
    int countSoloNotes() const;
    // A private copy of the note in the working list, for writing in place; valid until the next
    // call into the sequence (a later share would hand the note out); message thread only.
    NoteData* findNote(int id);
    void setNoteVelocity(int id, int velocity);
    void setNotePitchPoints(int id, const PitchPointList& points);
    // Takes no lock: only right after installing notes, with no other writer running.
    void raiseGroupCounter();
    std::int64_t getRevision() const noexcept { return revision.load(std::memory_order_relaxed); }
    void scaleTime(double origin, double factor);
    // Replaces a chopped note by its pieces as real notes; returns their ids (empty when
    // nothing was split). The caller takes the undo snapshot.
    std::set<int> splitChoppedNote(int id);

    int getNextNoteId() const;
    int getNextGroupId() const;
    int getNextLaneId() const;

    // ---- Controller lanes ----
    CCLaneList getCCLanes() const;
    void copyCCLanesInto(CCLaneList& out) const;
    void setCCLanes(CCLaneList list);
    int addCCLane(int cc, const std::string& name, int colourIndex = -1);
    // Lane for editing in place on the message thread; published by the periodic flush.
    CCAutomationLane* getCCLaneForEdit(int id);
    std::int64_t getCCRevision() const noexcept { return ccRevision.load(std::memory_order_relaxed); }
    void appendCCLanePoints(int laneId, const CCPointList& points);
    void setCCLanePoints(int laneId, const CCPointList& points);
    // Removes every lane with the id; publishes only when a lane went.
    void removeCCLane(int laneId);

    // ---- Lane point edits (publish at once, also inside an update bracket) ----
    std::vector<CCPointRef> getCCPointsInRange(int laneId, double t0, double t1) const;
    std::vector<CCPointRef> duplicateCCPointsInRange(int laneId, double t0, double t1);
    void moveCCPoints(int laneId, const std::vector<CCPointRef>& refs, double oldOffset, double newOffset);
    void insertCCPoint(int laneId, double t, double v);
    void removeCCPoint(int laneId, int index);
    void setCCPoint(int laneId, int index, double t, double v);
    void setCCLaneLabel(int laneId, const std::string& label);

    // ---- Live groove values ----
    GrooveValues getGrooveValues() const;
    void setGrooveValues(const GrooveValues& values);

    // ---- Note edits by id (unknown id: no change, no publication) ----
    void setNoteGhostById(int id, bool ghosted);
    void setNoteOutputChannel(int id, int channel);
    void setNoteFinePitch(int id, double semitones);
    void setNoteReleaseVelocity(int id, int velocity);
    void setNoteLength(int id, double beats);  // curves stretch with the note
    void setNoteColours(int id, Argb colA, Argb colB);
    void clearNoteColours(int id);
    void setNoteDesignDefault(int id, bool value);
    void setNoteExprColour(int id, int mode, int gradient);
    void setNoteExprCCLane(int id, int laneId);
    void setNoteGradientStops(int id, const std::vector<GradientStop>& stops);
    void setNoteLineWidth(int id, float width);
    void setNotePointColour(int id, Argb colour);
    void clearNotePointColour(int id);
    void replaceNote(int id, const NoteData& note);  // keeps the id
    // Each note written over the stored note with its id, in one pass and one publication;
    // ids not in the sequence change nothing.
    void replaceNotesById(const std::vector<NoteData>& replacements);
    void removeNoteById(int id);                      // publishes also when none matched
    void setSoloNotes(const std::set<int>& ids);
    // Length and time-range changes that keep points and regions at their absolute times.
    void setNoteLengthById(int id, double beats);
    void setNoteTimeRange(int id, double start, double beats);
    void setNotePitchAndStartById(int id, int pitch, double start);
    bool rebaseNotePitchOnCurveStart(int id);
    void rebaseNotePitchOnFirstPoint(int id);
    int ensureNoteGroup(int id);
    bool dissolveSingleGroups();
    void copyShapeToGroup(int id);
    void clearNoteChop(int id);
    // Removes the notes in `remove` and appends `added` with fresh ids (written back into
    // `added` too); returns the new ids.
    std::set<int> replaceNotes(const std::set<int>& remove, NoteList& added);

    // ---- Pitch-point edits ----
    int insertPitchPoint(int id, double t, double p);
    int movePitchPoint(int id, int index, double t, double p);
    void movePitchPointBounded(int id, int index, double t, double p);
    void applyPitchPointEdit(int id, const std::vector<PitchPointMove>& moves);
    void setPitchPointValue(int id, int index, double p);
    void clearPitchPointOrigin(int id, int index);
    void setPitchPointHandles(int id, int index, double hix, double hiy, double hox, double hoy);
    void setPitchPointHandle(int id, int index, bool inHandle, double x, double y);
    void resetPitchPointHandles(int id, int index);
    void setPitchPointBroken(int id, int index, bool broken);  // does not publish
    void shiftNotePitchPoints(int id, double delta);
    void removePitchPoint(int id, int index);
    void ensurePitchCurveEnds(int id);

    // ---- Expression-point edits ----
    void setNotePressurePoints(int id, const CCPointList& points);
    void setNoteSlidePoints(int id, const CCPointList& points);
    void setNotePanPoints(int id, const CCPointList& points);
    void addPressurePoint(int id, double t, double v);
    void addSlidePoint(int id, double t, double v);
    void addPanPoint(int id, double t, double v);
    void movePressurePoint(int id, int index, double t, double v);
    void moveSlidePoint(int id, int index, double t, double v);
    void movePanPoint(int id, int index, double t, double v);
    void removePressurePoint(int id, int index);
    void removeSlidePoint(int id, int index);
    void removePanPoint(int id, int index);
    void shiftExprLfoIndices(int id, int type, int from);

    // ---- LFO region edits ----
    void setNoteLfo(int id, const NoteLfo& region);
    void removeNoteLfo(int id, int index);
    void bakeNoteLfo(int id, int index);
    void setNoteLfoSPPoints(int id, int index, const CCPointList& points);
    void setNoteLfoDPPoints(int id, int index, const CCPointList& points);
    void setNoteLfoEPPoints(int id, int index, const CCPointList& points);
    void setNoteLfoGPPoints(int id, int index, const CCPointList& points);
    void setNoteLfoCycles(int id, int index, double cycles);
    void setNoteLfoDepth(int id, int index, double depth);
    // The region's speed anchor "sa": 0 start, 1 end, 2 both.
    void setNoteLfoSpeedAnchor(int id, int index, int anchor);
    void setNoteExprLfo(int id, const ExprLfo& region);
    void removeNoteExprLfo(int id, int index);

    // ---- Edit nesting ----
    void beginUpdate();
    void endUpdate();

    // ---- Undo and redo ----
    void pushUndo();
    // An undo step that also restores the companion's outside state.
    void pushUndo(std::shared_ptr<const UndoCompanion> companion);
    void pushUndoLocked();  // mutex held
    // Called on each new undo step before it is kept, with the mutex held: it may change the
    // step, not the sequence. Empty: steps are kept as taken.
    void setUndoStepFilter(std::function<void(UndoSnapshot&)> filter);
    // Called on each publication of the notes with the mutex held, with the revision and the
    // notes published, before either shows to any reader. It may read what is "mutex held" only.
    void setPublishHook(std::function<void(std::int64_t, const SharedNoteListPtr&)> hook);
    bool canUndo() const;
    // Steps on the undo list.
    int getUndoDepth() const;
    bool canRedo() const;
    void undo();
    void redo();
    // Identity of the newest undo entry (a new one for every pushed step); 0 when none.
    std::uint64_t getNewestUndoId() const;
    // Restores the newest undo entry and drops it without a redo entry, but only while it is
    // still `id`; false, and nothing changes, otherwise.
    bool revertUndo(std::uint64_t id);
    // Empties the undo and redo lists.
    void clearHistory();
    void restoreUndoSnapshot(const UndoSnapshot& entry);  // mutex held

    // ---- Stored states ----
    static std::string defaultStateName(int index);
    StateListPtr getStates() const;
    int getCurrentStateId() const;
    int getQueuedStateId() const;
    int getNextStateId() const;
    int getAutoStateId() const;
    bool queueState(int id);
    void clearQueuedState();
    bool applyQueuedState();
    bool switchToState(int id);                        // mutex held
    void storeNotesIntoState(StateList& list, int id);  // mutex held
    void setStatesFromList(StateList list, int currentId, int nextId);
    void copyStatesFrom(NoteSequence& other);
    // Saves the current notes and lanes as a new current state; 0 when the list is full.
    int addState(const std::string& name);
    bool deleteState(int id);    // takes an undo snapshot
    bool keepOnlyState(int id);  // takes an undo snapshot (or switches, which takes one)

    // ---- Publication (writer side, mutex held) ----
    void commitEdit();
    void publishCCLanes(std::int64_t rev);
    void purgeRetiredNotes();
    void purgeRetiredCCLanes();
    // The roll's timer tick: publishes lanes edited in place, then frees what it can. Locks.
    void flushPendingCCLanesAndPurge();
    // Retired snapshots not yet freed (diagnostics). Locks.
    int getNumRetiredNoteSnapshots() const;
    // Notes read to keep the lookup by id current, since construction (diagnostics). Locks.
    std::uint64_t getNoteLookupReads() const;
    int getNumRetiredCCSnapshots() const;

    // ---- Reader side (audio thread; never locks, never allocates) ----
    SnapshotGuard acquireSnapshot() noexcept;
    // Evaluates the published lanes at `count` positions and writes the values that changed;
    // `events` and `eventOffsets` need room for kMaxOutputEvents. Returns the number written.
    int collectCCOutput(const double* beats, const int* sampleOffsets, int count,
                        CCOutputEvent* events, int* eventOffsets) noexcept;
    void resetCCOutputCache() noexcept;

private:
    struct CCOutputEntry
    {
        std::int32_t laneId = -1;
        std::int32_t lastSent = -1;
    };

    // A private copy of the note, writable in place (see LiveNoteList).
    NoteData* findNoteLocked(int id) noexcept;
    int findNoteIndexLocked(int id) const noexcept;
    // The notes for an undo entry or a state: the published list when nothing changed since.
    SharedNoteListPtr shareNotesLocked();
    CCAutomationLane* findLaneLocked(int id) noexcept;
    // Raises the lane revision by one and publishes the lanes.
    void publishLanesLocked();
    UndoSnapshot makeUndoSnapshotLocked();
    // Returns the restored entry's companion (restored by the caller once unlocked).
    std::shared_ptr<const UndoCompanion> restoreFromHistoryLocked(std::deque<UndoSnapshot>& from,
                                                                  std::deque<UndoSnapshot>& to);
    void raiseNoteCountersLocked(NoteView list) noexcept;
    void raiseLaneCounterLocked(const CCLaneList& list) noexcept;
    void clearQueueLocked() noexcept;
    const SequenceState* findStateLocked(const StateList& list, int id) const noexcept;
    void releaseReaderNotes() noexcept { readerNotes.store(nullptr, std::memory_order_release); }
    // type: 0 pressure, 1 slide, 2 pan
    void setExpressionPoints(int id, int type, const CCPointList& points);
    void addExpressionPoint(int id, int type, double t, double v);
    void moveExpressionPoint(int id, int type, int index, double t, double v);
    void removeExpressionPoint(int id, int type, int index);
    // Locks and runs `change` on the first note with the id; false when no note has it.
    template <typename Change>
    bool editNote(int id, Change&& change);

    std::int32_t nextGroupId = 1;
    std::int32_t autoStateId = 0;
    StateListPtr states;
    std::int32_t currentStateId = 0;
    std::int32_t nextStateId = 1;
    NoteListPtr queuedStateNotes;
    std::int32_t queuedStateId = 0;

    mutable std::mutex mutex;

    LiveNoteList notes;
    PlaybackListBuilder playbackBuilder;
    PlaybackListPtr queuedPlayback;
    std::atomic<std::int64_t> revision { 0 };
    std::shared_ptr<const PublishedNotes> currentNotesSnapshot;
    std::vector<std::shared_ptr<const PublishedNotes>> retiredNotesSnapshots;
    std::atomic<const PublishedNotes*> publishedNotes { nullptr };
    std::atomic<const PublishedNotes*> readerNotes { nullptr };
    std::int32_t nextNoteId = 1;
    std::int32_t updateDepth = 0;
    bool commitPending = false;
    float grooveSwing = 0.0f;
    float grooveTighten = 0.0f;
    std::int32_t grooveDivision = 4;
    bool grooveActive = false;
    std::deque<UndoSnapshot> undoStack, redoStack;
    std::function<void(UndoSnapshot&)> undoStepFilter;
    std::function<void(std::int64_t, const SharedNoteListPtr&)> publishHook;
    std::uint64_t nextUndoSerial = 1;

    CCLaneList ccLanes;
    std::atomic<std::int64_t> ccRevision { 1 };
    std::int32_t nextLaneId = 1;
    std::shared_ptr<const PublishedCCLanes> currentCCSnapshot;
    std::vector<std::shared_ptr<const PublishedCCLanes>> retiredCCSnapshots;
    std::atomic<const PublishedCCLanes*> publishedCCLanes { nullptr };
    std::atomic<const PublishedCCLanes*> readerCCLanes { nullptr };
    bool ccDirty = false;

    // Audio thread only.
    std::array<CCOutputEntry, kMaxOutputLanes> ccOutputCache {};
    std::int64_t ccOutputCount = 0;
    std::int64_t ccOutputRevision = 0;
};

// `change` (NoteData&) -> bool: whether to publish.
template <typename Change>
bool NoteSequence::editNote(int id, Change&& change)
{
    std::lock_guard<std::mutex> lock(mutex);
    NoteData* n = findNoteLocked(id);
    if (n == nullptr)
        return false;
    if (change(*n))
        commitEdit();
    return true;
}

using UndoSnapshot = NoteSequence::UndoSnapshot;
using CCOutputEvent = NoteSequence::CCOutputEvent;

}  // namespace tq
