/*
 * Keeps the editable notes and controller lanes behind one mutex and hands their contents on as
 * published snapshots. An edit takes the lock, changes the data, then ends in commitEdit for notes
 * or publishLanesLocked for lanes; beginUpdate and endUpdate bracket a group of edits. Helpers
 * whose names end in Locked expect the mutex to be held already, because a std::mutex cannot be
 * taken twice by one thread. Undo works on whole states: a step records the present contents, so
 * it has to be pushed before the edit it should revert. Undo and redo both go through one restore
 * routine that swaps the present state with the newest entry of a stack.
 */
#include "model/NoteSequence.h"

#include "model/playback/PlaybackNotes.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// In beats; scaleTime does not shrink a note below this length.
constexpr double kShortestNote = 1.0 / 64.0;
// In beats; two lane points no further apart than this count as the same point when anchors are
// matched.
constexpr double kSameTime = 1e-6;

}  // namespace

NoteSequence::NoteSequence()
{
    // The shared pointer member keeps the snapshot alive while publishedNotes holds just its raw
    // address, so both have to be set together.
    auto firstNotes = std::make_shared<PublishedNotes>();
    firstNotes->revision = 0;
    firstNotes->playback = playbackBuilder.build(notes.share(), nullptr);
    notes.markPublished();
    currentNotesSnapshot = firstNotes;
    publishedNotes.store(firstNotes.get());

    auto firstLanes = std::make_shared<PublishedCCLanes>();
    firstLanes->ccRevision = 1;
    currentCCSnapshot = firstLanes;
    publishedCCLanes.store(firstLanes.get());

    // Starts as an empty list, not a null pointer, so the first undo step already has a list to
    // share.
    states = std::make_shared<const StateList>();
}

NoteSequence::~NoteSequence() = default;

// ---- Helpers (mutex held) ----

int NoteSequence::findNoteIndexLocked(int id) const noexcept
{
    return notes.find(id);
}

NoteData* NoteSequence::findNoteLocked(int id) noexcept
{
    const int i = findNoteIndexLocked(id);
    // Goes through edit() because the caller gets a pointer it may write through; an unknown id
    // gives null.
    return i >= 0 ? &notes.edit(static_cast<size_t>(i)) : nullptr;
}

CCAutomationLane* NoteSequence::findLaneLocked(int id) noexcept
{
    for (auto& l : ccLanes)
        if (l.id == id)
            return &l;
    return nullptr;
}

void NoteSequence::publishLanesLocked()
{
    // fetch_add returns the old value, so the 1 is added again to publish under the new revision:
    // a counter at 4 becomes 5 and the lanes go out as 5.
    publishCCLanes(ccRevision.fetch_add(1) + 1);
}

void NoteSequence::raiseNoteCountersLocked(NoteView list) noexcept
{
    // Counters are raised and never lowered, so a list brought in with its own ids cannot clash
    // with ids handed out later: with nextNoteId at 5, a note with id 12 moves it to 13.
    for (const auto& n : list)
    {
        if (n.id >= nextNoteId)
            nextNoteId = n.id + 1;
        if (n.sgrp >= nextGroupId)
            nextGroupId = n.sgrp + 1;
    }
}

void NoteSequence::raiseLaneCounterLocked(const CCLaneList& list) noexcept
{
    for (const auto& l : list)
        if (l.id >= nextLaneId)
            nextLaneId = l.id + 1;
}

// ---- Notes ----

int NoteSequence::addNote(int pitch, double start, double len)
{
    std::lock_guard<std::mutex> lock(mutex);
    NoteData n;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    n.id = nextNoteId++;
    n.ensureDefaultPressurePoints();
    n.ensureDefaultSlidePoints();
    n.ensureDefaultPanPoints();
    const int id = n.id;
    notes.push_back(std::move(n));
    commitEdit();
    return id;
}

int NoteSequence::addNoteCopy(NoteData note)
{
    std::lock_guard<std::mutex> lock(mutex);
    note.id = nextNoteId++;
    note.ensureDefaultPressurePoints();
    note.ensureDefaultSlidePoints();
    note.ensureDefaultPanPoints();
    const int id = note.id;
    notes.push_back(std::move(note));
    commitEdit();
    return id;
}

void NoteSequence::setNotes(const NoteList& list)
{
    std::lock_guard<std::mutex> lock(mutex);
    NoteList renumbered(list);
    for (auto& n : renumbered)
    {
        // Incoming ids are dropped for fresh ones, but group numbers stay, which is why the group
        // counter has to be moved past them.
        n.id = nextNoteId++;
        if (n.sgrp >= nextGroupId)
            nextGroupId = n.sgrp + 1;
    }
    notes.assign(renumbered);
    commitEdit();
}

void NoteSequence::setNotesKeepingIds(const NoteList& list)
{
    std::lock_guard<std::mutex> lock(mutex);
    notes.assign(list);
    // Ids come in unchanged here, so the counters must pass the highest one before another note is
    // added.
    raiseNoteCountersLocked(notes.view());
    commitEdit();
}

void NoteSequence::setSharedNotesKeepingIds(const std::vector<const NotePtr*>& list)
{
    std::lock_guard<std::mutex> lock(mutex);
    const bool samePlaces = list.size() == notes.size();
    notes.assignShared(list);
    // With a different count the whole list is scanned; with an equal count only the places
    // flagged as changed are, and an unchanged list skips the scan.
    if (!samePlaces)
        raiseNoteCountersLocked(notes.view());
    else if (notes.changedSincePublish())
    {
        // Only the notes that came in can raise the counters.
        const auto flags = notes.changeFlags();
        // Wraps the single changed note in a one-element view so the same helper can be used. The
        // flags are read before commitEdit runs.
        for (size_t i = 0; i < flags.size(); ++i)
            if (flags[i] != 0)
                raiseNoteCountersLocked(NoteView(&notes.pointer(i), 1));
    }
    commitEdit();
}

void NoteSequence::clearHistory()
{
    std::lock_guard<std::mutex> lock(mutex);
    undoStack.clear();
    redoStack.clear();
}

void NoteSequence::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Lanes, id counters and undo history are left as they are.
    notes.clear();
    commitEdit();
}

NoteList NoteSequence::getNotes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return notes.toList();
}

int NoteSequence::getNumNotes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(notes.size());
}

int NoteSequence::countSoloNotes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(std::count_if(notes.begin(), notes.end(), [](const NoteData& n) { return n.solo; }));
}

NoteData* NoteSequence::findNote(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The lock covers just the search. The caller uses the pointer after it is released, and
    // nothing is committed here for what is written through it.
    return findNoteLocked(id);
}

void NoteSequence::setNoteVelocity(int id, int velocity)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (auto* n = findNoteLocked(id))
    {
        // Velocity 0 is raised to 1, because a MIDI note-on with velocity 0 means note-off.
        n->vel = std::clamp(velocity, 1, 127);
        commitEdit();
    }
}

void NoteSequence::setNotePitchPoints(int id, const PitchPointList& points)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto* n = findNoteLocked(id);
    if (n == nullptr)
        return;
    const auto oldCount = n->PP.size();
    n->PP = points;
    std::sort(n->PP.begin(), n->PP.end(), [](const PitchPoint& a, const PitchPoint& b) { return a.t < b.t; });
    // LFO anchors are indices into PP, so a changed count calls for a remap first; only then can
    // the regions be synced to the points their anchors name. With an equal count the indices are
    // kept and the points are treated as moved.
    if (n->PP.size() != oldCount)
        n->remapLfoAnchors();
    n->syncAnchoredRegions();
    commitEdit();
}

void NoteSequence::raiseGroupCounter()
{
    for (const auto& n : notes)
        if (n.sgrp >= nextGroupId)
            nextGroupId = n.sgrp + 1;
}

void NoteSequence::scaleTime(double origin, double factor)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // factors.
    if (!(factor > 0.0) || std::abs(factor - 1.0) < 1e-12)
        return;

    // Stretches time about origin and stops at beat 0. With origin 4 and factor 0.5, beat 8 goes
    // to 6; with factor 2, beat 1 would go to -2 and becomes 0.
    const auto map = [origin, factor](double t) { return std::max(0.0, (t - origin) * factor + origin); };
    const auto mapPoint = [&map, factor](CCPoint& p) {
        p.t = map(p.t);
        // Handle times are offsets from their point, so they take the factor but not the origin;
        // value offsets do not change.
        p.hix *= factor;
        p.hox *= factor;
    };

    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes.edit(i);
        n.start = map(n.start);
        const double scaled = factor * n.len;
        // A length of 0.02 halved gives 0.01 and is held at 0.015625. Curves inside the note are
        // fractions of its length and need no scaling.
        n.len = scaled > kShortestNote ? scaled : kShortestNote;
        // A negative origin, the default, means none is set and must stay negative.
        if (n.curveOrigin >= 0.0)
            n.curveOrigin = map(n.curveOrigin);
    }
    for (auto& lane : ccLanes)
    {
        for (auto& p : lane.points)
            mapPoint(p);
        for (auto& region : lane.lfos)
        {
            region.t0 = map(region.t0);
            region.t1 = map(region.t1);
            // The rendered curve is stored in beats, so it has to move with its region.
            for (auto& p : region.CGP)
                mapPoint(p);
        }
    }
    if (!ccLanes.empty())
        publishLanesLocked();
    commitEdit();
}

std::set<int> NoteSequence::splitChoppedNote(int id)
{
    // A copy, because the pieces are built after the lock is released.
    NoteData parent;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto* n = findNoteLocked(id);
        if (n == nullptr || !n->chop)
            return {};
        parent = *n;
    }

    // Built without the lock: only the message thread edits notes, so the parent stays.
    // A chop whose every slice is silent yields no pieces; the note then stays as it is rather
    // than vanishing behind an empty result.
    auto pieces = buildChoppedNotePieces(parent);
    if (!pieces || pieces->empty())
        return {};

    std::set<int> ids;
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& piece : *pieces)
    {
        // Ids are drawn under the second lock, so a split that yields no pieces uses none up.
        piece.id = nextNoteId++;
        ids.insert(piece.id);
    }
    // The parent is replaced by pieces at the end of the list, not at its old place; callers find
    // them by the returned ids.
    notes.removeIf([id](const NoteData& n) { return n.id == id; });
    for (auto& piece : *pieces)
        notes.push_back(std::move(piece));
    commitEdit();
    return ids;
}

int NoteSequence::getNextNoteId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return nextNoteId;
}

int NoteSequence::getNextGroupId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return nextGroupId;
}

int NoteSequence::getNextLaneId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return nextLaneId;
}

// ---- Controller lanes ----

CCLaneList NoteSequence::getCCLanes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return ccLanes;
}

void NoteSequence::setCCLanes(CCLaneList list)
{
    std::lock_guard<std::mutex> lock(mutex);
    ccLanes = std::move(list);
    raiseLaneCounterLocked(ccLanes);
    publishLanesLocked();
}

int NoteSequence::addCCLane(int cc, const std::string& name, int colourIndex)
{
    std::lock_guard<std::mutex> lock(mutex);
    CCAutomationLane lane;
    lane.id = nextLaneId++;
    lane.cc = cc;
    lane.name = name;
    lane.ch = 1;
    lane.defVal = 0.5;
    // A negative index picks the colour by the number of lanes before this one is added: the
    // fourth lane gets entry 3.
    lane.color = defaultNoteColour(colourIndex < 0 ? static_cast<int>(ccLanes.size()) : colourIndex);
    const int id = lane.id;
    ccLanes.push_back(std::move(lane));
    publishLanesLocked();
    return id;
}

CCAutomationLane* NoteSequence::getCCLaneForEdit(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto* lane = findLaneLocked(id);
    if (lane != nullptr)
    {
        // The lane is about to be changed through the returned pointer, so it is marked dirty and
        // the revision moves on, but nothing is published yet.
        ccDirty = true;
        ccRevision.fetch_add(1);
    }
    return lane;
}

void NoteSequence::appendCCLanePoints(int laneId, const CCPointList& points)
{
    if (points.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    auto* lane = findLaneLocked(laneId);
    if (lane == nullptr)
        return;

    // Keeps the old points, since the anchors index them and lane->points is about to be
    // reordered.
    const CCPointList before = lane->points;
    lane->points.insert(lane->points.end(), points.begin(), points.end());
    // Stability matters: at equal times the old points stay ahead of the appended ones, so an
    // anchored point shifts only by the number of strictly earlier new points.
    std::stable_sort(lane->points.begin(), lane->points.end(),
                     [](const CCPoint& a, const CCPoint& b) { return a.t < b.t; });

    if (!before.empty())
    {
        const int last = static_cast<int>(lane->points.size()) - 1;
        const auto advance = [&](std::int32_t& anchor) {
            if (anchor < 0 || anchor >= static_cast<std::int32_t>(before.size()))
                return;
            const double anchoredTime = before[static_cast<size_t>(anchor)].t;
            // With old times 0, 2, 4 and an anchor at index 1, appending 1 and 2 gives 0, 1, 2, 2,
            // 4. One new point is earlier than 2, so the anchor becomes 2 and still names the old
            // point.
            const auto earlier = std::count_if(points.begin(), points.end(),
                                               [anchoredTime](const CCPoint& p) { return p.t < anchoredTime; });
            anchor = std::min(anchor + static_cast<std::int32_t>(earlier), last);
        };
        for (auto& region : lane->lfos)
        {
            advance(region.ai0);
            advance(region.ai1);
        }
    }
    publishLanesLocked();
}

void NoteSequence::setCCLanePoints(int laneId, const CCPointList& points)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto* lane = findLaneLocked(laneId);
    if (lane == nullptr)
        return;

    // Index in the new list of the point at the anchored point's time, or -1.
    const auto relocate = [&](std::int32_t anchor) -> std::int32_t {
        if (anchor < 0 || anchor >= static_cast<std::int32_t>(lane->points.size()))
            return -1;
        const double t = lane->points[static_cast<size_t>(anchor)].t;
        for (size_t i = 0; i < points.size(); ++i)
            if (std::abs(points[i].t - t) <= kSameTime)
                return static_cast<std::int32_t>(i);
        return -1;
    };

    // Runs backwards so that erasing a region does not shift those still to be visited. A region
    // survives only if both its anchors are found in the new list.
    for (auto i = static_cast<std::ptrdiff_t>(lane->lfos.size()) - 1; i >= 0; --i)
    {
        auto& region = lane->lfos[static_cast<size_t>(i)];
        const auto a0 = relocate(region.ai0);
        const auto a1 = relocate(region.ai1);
        if (a0 < 0 || a1 < 0)
        {
            lane->lfos.erase(lane->lfos.begin() + i);
            continue;
        }
        region.ai0 = a0;
        region.ai1 = a1;
    }
    // Has to come after the loop, because relocate reads the anchored times from the old points.
    lane->points = points;
    publishLanesLocked();
}

// ---- Live groove values ----

NoteSequence::GrooveValues NoteSequence::getGrooveValues() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return { grooveSwing, grooveTighten, grooveDivision, grooveActive };
}

void NoteSequence::setGrooveValues(const GrooveValues& values)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Nothing is committed or published for these values, but undo steps record and restore them.
    grooveSwing = values.swing;
    grooveTighten = values.tighten;
    grooveDivision = values.division;
    grooveActive = values.active;
}

// ---- Edit nesting ----

void NoteSequence::beginUpdate()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++updateDepth;
}

void NoteSequence::endUpdate()
{
    std::lock_guard<std::mutex> lock(mutex);
    // A call without a matching beginUpdate is ignored, so the depth cannot go negative.
    if (updateDepth <= 0)
        return;
    --updateDepth;
    // Only the outermost endUpdate commits, and only if a commit was held back. The depth is
    // already 0 and the flag cleared when commitEdit runs.
    if (updateDepth == 0 && commitPending)
    {
        commitPending = false;
        commitEdit();
    }
}

// ---- Undo and redo ----

NoteSequence::UndoSnapshot NoteSequence::makeUndoSnapshotLocked()
{
    UndoSnapshot e;
    e.notes = shareNotesLocked();
    e.ccLanes = ccLanes;
    e.grooveSwing = grooveSwing;
    e.grooveTighten = grooveTighten;
    e.grooveDivision = grooveDivision;
    e.grooveActive = grooveActive;
    e.states = states;
    e.currentStateId = currentStateId;
    e.nextStateId = nextStateId;
    // Each snapshot gets its own serial, including those made by undo and redo, so a step that was
    // undone and redone no longer answers to its earlier id.
    e.serial = nextUndoSerial++;
    return e;
}

void NoteSequence::pushUndo()
{
    std::lock_guard<std::mutex> lock(mutex);
    pushUndoLocked();
}

void NoteSequence::pushUndo(std::shared_ptr<const UndoCompanion> companion)
{
    std::lock_guard<std::mutex> lock(mutex);
    pushUndoLocked();
    // The companion is attached after the filter has run, so the filter does not see it.
    undoStack.back().companion = std::move(companion);
}

void NoteSequence::setUndoStepFilter(std::function<void(UndoSnapshot&)> filter)
{
    std::lock_guard<std::mutex> lock(mutex);
    undoStepFilter = std::move(filter);
}

void NoteSequence::setPublishHook(std::function<void(std::int64_t, const SharedNoteListPtr&)> hook)
{
    std::lock_guard<std::mutex> lock(mutex);
    publishHook = std::move(hook);
}

void NoteSequence::pushUndoLocked()
{
    auto step = makeUndoSnapshotLocked();
    if (undoStepFilter)
        undoStepFilter(step);
    undoStack.push_back(std::move(step));
    // Drops the oldest steps first.
    while (undoStack.size() > static_cast<size_t>(kMaxHistory))
        undoStack.pop_front();
    // A new step starts a new branch, so the undone states can no longer be redone.
    redoStack.clear();
}

bool NoteSequence::canUndo() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return !undoStack.empty();
}

int NoteSequence::getUndoDepth() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(undoStack.size());
}

bool NoteSequence::canRedo() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return !redoStack.empty();
}

void NoteSequence::undo()
{
    std::shared_ptr<const UndoCompanion> companion;
    {
        std::lock_guard<std::mutex> lock(mutex);
        companion = restoreFromHistoryLocked(undoStack, redoStack);
    }
    // Called after the lock is released, so a companion may call back into the sequence without
    // deadlock.
    if (companion != nullptr)
        companion->restore();
}

void NoteSequence::redo()
{
    std::shared_ptr<const UndoCompanion> companion;
    {
        std::lock_guard<std::mutex> lock(mutex);
        companion = restoreFromHistoryLocked(redoStack, undoStack);
    }
    if (companion != nullptr)
        companion->restore();
}

std::uint64_t NoteSequence::getNewestUndoId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // 0 stands for no step, which is why revertUndo refuses that id.
    return undoStack.empty() ? 0 : undoStack.back().serial;
}

bool NoteSequence::revertUndo(std::uint64_t id)
{
    std::shared_ptr<const UndoCompanion> companion;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the newest step can be reverted; if another was pushed since, or this one was
        // already undone, nothing changes and false is returned.
        if (id == 0 || undoStack.empty() || undoStack.back().serial != id)
            return false;
        // The state being left goes into a local queue and is lost on return, so unlike undo()
        // this gives redo nothing to bring back.
        std::deque<UndoSnapshot> discard;
        companion = restoreFromHistoryLocked(undoStack, discard);
    }
    if (companion != nullptr)
        companion->restore();
    return true;
}

// Moves the current contents onto `to` and installs the newest entry of `from`. The id
// counters stay, so ids handed out after the entry was taken are never handed out again.
std::shared_ptr<const NoteSequence::UndoCompanion>
NoteSequence::restoreFromHistoryLocked(std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to)
{
    if (from.empty())
        return nullptr;

    auto companion = std::move(from.back().companion);
    // The present state must be saved before anything below overwrites it.
    to.push_back(makeUndoSnapshotLocked());
    if (companion != nullptr)
        to.back().companion = companion->captureCurrent();
    while (to.size() > static_cast<size_t>(kMaxHistory))
        to.pop_front();

    UndoSnapshot& entry = from.back();
    notes.assign(entry.notes);
    // Can be moved out because the entry is popped a few lines later; the reference must not be
    // used after that.
    ccLanes = std::move(entry.ccLanes);
    grooveSwing = entry.grooveSwing;
    grooveTighten = entry.grooveTighten;
    grooveDivision = entry.grooveDivision;
    grooveActive = entry.grooveActive;
    restoreUndoSnapshot(entry);
    from.pop_back();

    // The restored lanes go out under a new, higher revision rather than their old one, so a
    // reader comparing revisions sees a change.
    publishLanesLocked();
    commitEdit();
    return companion;
}

}  // namespace tq
