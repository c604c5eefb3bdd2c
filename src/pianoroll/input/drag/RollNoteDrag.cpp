// The two drags that move notes: the note drag (one note or the selection, with copy-on-drag
// and fractional pitch) and the selection move (with duplicate-on-drag), and the controller
// points that follow moved notes. Every event rewrites the notes from their press origins.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/paint/notes/RollStackedNotes.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tq
{

namespace
{

constexpr double kFractionEpsilon = 1.0e-4;
constexpr float kCopyDistance = 5.0f;

// Writes a note's number, start and (when given) fine pitch, pushing the gesture's undo step
// before the first write that changes something.
struct NotePlacer
{
    PianoRollEditor& roll;
    std::unordered_map<int, const NoteData*> cached {};  // the moved notes in the cache, by id
    const std::set<int>* ids = nullptr;
    int also = -1;
    bool indexed = true;

    // The notes this event moves, looked up in one pass over the cache when first asked for.
    void index (const std::set<int>& moved, int more = -1)
    {
        ids = &moved;
        also = more;
        indexed = false;
    }

    const NoteData* find (int id)
    {
        if (! indexed)
        {
            indexed = true;
            cached.clear();
            for (const auto& n : roll.noteCache)
                if (ids->count (n.id) != 0 || n.id == also)
                    cached[n.id] = &n;
        }
        const auto it = cached.find (id);
        return it != cached.end() ? it->second : nullptr;
    }

    void place (int id, int number, double start, std::optional<double> fine = {})
    {
        if (const auto* n = find (id))
            place (*n, number, start, fine);
        // else gone from the sequence: skipped
    }

    void place (const NoteData& n, int number, double start, std::optional<double> fine = {})
    {
        const bool moves = n.nn != number || std::abs (n.start - start) > 1.0e-12;
        const bool retunes = fine.has_value() && std::abs (n.mp - *fine) > 1.0e-12;
        if (! moves && ! retunes)
            return;
        roll.pushGestureUndoOnce();
        if (moves)
            roll.sequence->setNotePitchAndStartById (n.id, number, start);
        if (retunes)
            roll.sequence->setNoteFinePitch (n.id, *fine);
    }

    // Adds `delta` semitones to the note's pitch points, giving it a start point first.
    void shiftCurve (int id, double delta)
    {
        const auto* n = find (id);
        if (n == nullptr || std::abs (delta) <= 1.0e-12)
            return;
        roll.pushGestureUndoOnce();
        if (n->PP.empty())
            roll.sequence->ensurePitchCurveEnds (id);
        roll.sequence->shiftNotePitchPoints (id, delta);
    }
};

int clampNote (double n) { return static_cast<int> (std::clamp (n, 0.0, 127.0)); }

// The cached lengths of the notes keyed in `ids`, found in one pass over the cache.
template <typename Ids>
std::unordered_map<int, double> lengthsOf (const NoteCache& cache, const Ids& ids)
{
    std::unordered_map<int, double> out;
    for (const auto& n : cache)
        if (ids.count (n.id) != 0)
            out.emplace (n.id, n.len);
    return out;
}

// A note's length, or a beat for a note gone from the cache.
double lengthOr (const std::unordered_map<int, double>& lengths, int id)
{
    const auto it = lengths.find (id);
    return it != lengths.end() ? it->second : 1.0;
}

// True when the moved notes are every cached note, each at its press place shifted by the same
// beats and rows: a clamp at the first beat or a key's end, or a curve kept at its own place,
// changes the notes' shape. With `clamped`, notes held at the first beat are taken too, and the
// longest of them (in beats) is written there (0 when none is held).
bool movesEveryNoteAsOne (const NoteCache& cache, const std::vector<RollMovedNote>& moving, double beatDelta, int rowDelta,
                          double* clamped = nullptr)
{
    if (clamped != nullptr)
        *clamped = 0.0;
    if (moving.size() != cache.size())
        return false;
    for (const auto& mv : moving)
    {
        if (mv.slot >= cache.size())
            return false;
        const auto& n = cache[mv.slot];
        if (n.id != mv.id || n.nn != mv.number + rowDelta || n.curveOrigin >= 0.0)
            return false;
        if (n.start != beatDelta + mv.start)
        {
            if (clamped == nullptr || ! (beatDelta + mv.start < 0.0) || n.start != 0.0)
                return false;
            *clamped = std::max (*clamped, n.len);
        }
    }
    return true;
}


// Where the cache holds mv's note: where it held it last time, else wherever it is now (false
// when it is gone from the sequence).
bool findMovedSlot (const NoteCache& cache, RollMovedNote& mv)
{
    if (mv.slot < cache.size() && cache[mv.slot].id == mv.id)
        return true;
    const int at = cache.position (mv.id);
    if (at < 0)
        return false;
    mv.slot = static_cast<size_t> (at);
    return true;
}

// The step's notes as the paint reads them: every note moved as one, or the layer's image
// shifted by the step's beats and rows (where `plain`: no free pitch, tuning or other rows).
void markMoveShift (RollNotesMoveProgress& progress, const NoteCache& cache, bool plain, double beatDelta, int rows)
{
    const auto& moving = progress.notes;
    progress.asOne = plain && movesEveryNoteAsOne (cache, moving, beatDelta, rows);
    auto& shift = progress.shift;
    shift.valid = plain && (progress.asOne || movesEveryNoteAsOne (cache, moving, beatDelta, rows, &shift.clampedLength));
    if (progress.asOne)
        shift.clampedLength = 0.0;
    shift.beats = beatDelta;
    shift.rows = rows;
    shift.generation = cache.getGeneration();
}

} // namespace

// ---- the note drag ----------------------------------------------------------------------------

RollDragResult PianoRollEditor::dragNote (const RollPointer& p)
{
    auto& d = pencilPress.noteDrag;
    if (! d.active || d.noteId < 0 || sequence == nullptr)
        return RollDragResult::pass;
    auto& progress = drag.noteDrag;
    const auto& mods = p.modifiers;
    const float x = p.position.x, y = p.position.y;
    NotePlacer placer { *this };

    // 1. copy-on-drag: the copies appear once, 5 px from the press
    if (d.shiftPress && ! progress.copied)
    {
        if (p.position.getDistanceFrom ({ d.pressX, d.pressY }) < kCopyDistance)
            return RollDragResult::stop;
        pushGestureUndoOnce();
        progress.copyIds.clear();
        std::vector<NoteData> sources;
        for (const auto& n : noteCache)
            if (selectedNoteIds.count (n.id) != 0)
                sources.push_back (n);
        std::set<int> copies;
        for (const auto& n : sources)
        {
            const int copy = sequence->addNoteCopy (n);
            progress.copyIds[n.id] = copy;
            copies.insert (copy);
            if (n.id == d.shiftNoteId)
            {
                d.noteId = copy;
                focusedNoteId = copy;
            }
        }
        selectedNoteIds = copies;
        progress.copied = true;
        d.shiftPress = false;
        if (pencilPress.pitchPointDrag.fromPoint)
            pencilPress.pitchPointDrag = {};
        refreshNoteCache();
    }

    std::set<int> withCopies;
    if (! progress.copyIds.empty())
    {
        withCopies = selectedNoteIds;
        for (const auto& [source, copy] : progress.copyIds)
            withCopies.insert (copy);
    }
    placer.index (progress.copyIds.empty() ? selectedNoteIds : withCopies, d.noteId);

    // 2. deltas from the press
    double beatDelta = xToBeat (x) - d.pressBeat;
    const double pitchDelta = yToPitch (y) - d.pressPitch;
    const bool alt = mods.isAltDown();
    const bool single = selectedNoteIds.size() < 2;

    // 3. free pitch keeps the fraction on the curves; snapped pitch takes it off again
    const bool freePitch = mods.isCtrlDown() || ! pitchSnapping;
    double whole = 0.0, fraction = 0.0;
    SequenceEditScope scope (*sequence);
    if (freePitch)
    {
        whole = std::floor (pitchDelta + 0.5);
        fraction = pitchDelta - whole;
    }
    else
    {
        whole = std::round (pitchDelta);
        if (std::abs (progress.fractionApplied) > kFractionEpsilon && ! progress.copied)
        {
            if (single)
                placer.shiftCurve (d.noteId, -progress.fractionApplied);
            else
                for (int id : selectedNoteIds)
                    placer.shiftCurve (id, -progress.fractionApplied);
        }
        progress.fractionApplied = 0.0;
    }

    // 4, 5. EDO move, tuning-row move or whole steps
    const bool edoMove = isEdoGridActive() && ! freePitch;
    const bool rowMove = rowsFollowTuning() && ! freePitch;
    const long rowDelta = rowMove ? std::lround (pitchToRow (d.pressPitch) - pitchToRow (yToPitch (y))) : 0;
    const auto numberFor = [&] (int n) {
        double number = n + whole;
        if (rowMove)
        {
            const long r = std::lround (pitchToRow (n)) - rowDelta;
            const long size = static_cast<long> (rowNoteTable.size());
            if (size == 0)
                number = 127.0 - static_cast<double> (r);
            else if (r < 0)
                number = rowNoteTable.front() - static_cast<double> (r);
            else if (r >= size)
                number = static_cast<double> (size + rowNoteTable.back() - r - 1);
            else
                number = rowNoteTable[static_cast<size_t> (r)];
        }
        return snapNoteToScale (clampNote (number));
    };
    // 6. EDO placement of a note whose press pitch was n + f
    const auto placeEdo = [&] (int id, int n, double f, double start) {
        const double pitch = snapPitchToEdoGrid (n + f + pitchDelta);
        const int number = clampNote (std::round (pitch));
        placer.place (id, number, start, pitch - number);
    };
    // 7. the fraction step
    const auto applyFraction = [&] (int id) {
        if (freePitch && std::abs (fraction - progress.fractionApplied) > kFractionEpsilon)
            placer.shiftCurve (id, fraction - progress.fractionApplied);
    };
    // A note moved from the press origin of `source` (its own id, or the source of a copy).
    const auto placeFromOrigin = [&] (int id, int source, const std::map<int, std::pair<int, double>>& origins,
                                      const std::map<int, double>& fines) {
        const auto origin = origins.find (source);
        if (origin == origins.end())
            return false;
        const double start = std::max (0.0, beatDelta + origin->second.second);
        if (edoMove)
        {
            const auto fine = fines.find (source);
            placeEdo (id, origin->second.first, fine != fines.end() ? fine->second : 0.0, start);
        }
        else
        {
            placer.place (id, numberFor (origin->second.first), start);
        }
        return true;
    };
    const auto snapDelta = [&] {
        if (! alt)
            beatDelta = snapBeat (d.anchorStart + beatDelta, false) - d.anchorStart;
    };

    // 8. the copies move; their sources stay
    if (progress.copied && ! progress.copyIds.empty())
    {
        snapDelta();
        for (const auto& [source, copy] : progress.copyIds)
            placeFromOrigin (copy, source, d.shiftOriginNotes, d.shiftOriginFinePitches);
        std::map<int, double> starts;
        for (const auto& [source, copy] : progress.copyIds)
            if (auto origin = d.shiftOriginNotes.find (source); origin != d.shiftOriginNotes.end())
                starts[copy] = origin->second.second;
        carryControllerPoints (beatDelta, starts);
        scope.release();
        refreshNoteCache();
        juce::Point<float> anchor (d.pressX, d.pressY);
        autoScrollKeeping (p, false, { &anchor });
        d.pressX = anchor.x;
        d.pressY = anchor.y;
        return RollDragResult::done;
    }

    // 9. the dragged note's start lands on the grid, the others keep their offsets
    snapDelta();

    const auto versionBefore = cacheVersion;
    const bool stacksKnown = progress.asOne
                             && notePass.stackedSignature == stackedNotesSignature (versionBefore, selectedNoteIds, focusedNoteId);
    const bool carryLane = expr.lockOn && expressionCcLaneId >= 0;
    std::map<int, double> movedStarts;
    if (single || d.originNotes.empty())
    {
        // 10. one note
        const double start = std::max (0.0, d.anchorStart + beatDelta);
        int number = 0;
        if (edoMove)
        {
            const double pitch = snapPitchToEdoGrid (d.anchorNote + d.anchorFinePitch + pitchDelta);
            number = clampNote (std::round (pitch));
            placer.place (d.noteId, number, start, pitch - number);
        }
        else
        {
            number = numberFor (d.anchorNote);
            placer.place (d.noteId, number, start);
        }
        applyFraction (d.noteId);
        movedStarts[d.noteId] = d.anchorStart;
    }
    else if (! edoMove)
    {
        // 11. several notes, one publish, walked in cache order from their press places (as the
        // selection move walks them)
        auto& moving = progress.notes;
        if (moving.empty())
        {
            // the notes' layer where the press found them, shifted by the steps that follow
            keepNoteLayerForShift();
            moving.reserve (d.originNotes.size());
            for (size_t i = 0; i < noteCache.size(); ++i)
            {
                const auto& n = noteCache[i];
                const auto o = d.originNotes.find (n.id);
                if (o != d.originNotes.end() && selectedNoteIds.count (n.id) != 0)
                    moving.push_back ({ n.id, o->second.first, o->second.second, 0.0, i });
            }
        }
        for (auto& mv : moving)
        {
            if (! findMovedSlot (noteCache, mv))
                continue;  // gone from the sequence: skipped
            placer.place (noteCache[mv.slot], numberFor (mv.number), std::max (0.0, beatDelta + mv.start));
            applyFraction (mv.id);
            if (carryLane)
                movedStarts[mv.id] = mv.start;
        }
    }
    else
    {
        // 11. several notes on the EDO grid
        for (int id : selectedNoteIds)
        {
            const auto origin = d.originNotes.find (id);
            if (! placeFromOrigin (id, id, d.originNotes, d.originFinePitches))
                continue;
            applyFraction (id);
            if (carryLane)
                movedStarts[id] = origin->second.second;
        }
    }
    // 12. the fraction now on the curves
    if (freePitch)
        progress.fractionApplied = fraction;
    // 13. controller points follow
    carryControllerPoints (beatDelta, movedStarts);
    scope.release();
    refreshNoteCache();
    noteLayer.deferral.catchUpMs = 0.0;  // as in the selection move

    if (tuningSnapActive())
    {
        const bool pointsSelected = ! selectedPoints.empty() || ! selectedSegments.empty();
        if (pointsSelected)
            snapDraggedNotesToTuning();
        else if (single || d.originNotes.empty())
            snapNoteToTuning (d.noteId);
        else
            snapNotesToTuning (selectedNoteIds);
        refreshNoteCache();
    }
    // Every note moved as one: the paint shifts the layer's image, as for the selection move.
    if (! single && ! d.originNotes.empty())
    {
        const bool plain = ! freePitch && ! edoMove && ! rowMove && ! tuningSnapActive();
        const int rows = static_cast<int> (whole);
        markMoveShift (progress, noteCache, plain, beatDelta, rows);
        if (cacheVersion != versionBefore)
            followStacksOfMove (progress, stacksKnown);
    }
    // the preview follows the one dragged note
    if (single && processor != nullptr && keysInput.previewNote >= 0)
        if (const auto* n = findCachedNote (d.noteId))
        {
            const int sounding = n->nn + (n->PP.empty() ? 0 : static_cast<int> (std::lround (n->PP.front().p)));
            bendPreviewTo (sounding - keysInput.previewNote);
            pencilPress.previewPitch = sounding;
        }

    // 14. edge auto-scroll keeps the press where it was on the content
    juce::Point<float> anchor (d.pressX, d.pressY);
    autoScrollKeeping (p, false, { &anchor });
    d.pressX = anchor.x;
    d.pressY = anchor.y;
    return RollDragResult::done;
}

// ---- the selection move -------------------------------------------------------------------------

RollDragResult PianoRollEditor::dragSelectionMove (const RollPointer& p)
{
    auto& m = press.selectionMove;
    if (! m.active || sequence == nullptr)
        return RollDragResult::pass;
    auto& progress = drag.selectionMove;
    const float x = p.position.x, y = p.position.y;
    const bool alt = p.modifiers.isAltDown();
    const int lane = expressionCcLaneId;
    const bool carryLane = expr.lockOn && lane >= 0;

    // 1. duplicate-on-drag: the duplicates appear once, 5 px from the press
    if (m.shift && ! progress.duplicated)
    {
        if (p.position.getDistanceFrom ({ m.pressX, m.pressY }) < kCopyDistance)
            return RollDragResult::stop;
        pushGestureUndoOnce();
        std::vector<NoteData> sources;
        for (const auto& n : noteCache)
            if (selectedNoteIds.count (n.id) != 0)
                sources.push_back (n);
        std::map<int, std::pair<int, double>> origins;
        std::map<int, double> fines;
        std::set<int> copies;
        int first = -1;
        {
            SequenceEditScope scope (*sequence);
            for (const auto& n : sources)
            {
                const int copy = sequence->addNoteCopy (n);
                progress.copyIds[n.id] = copy;
                copies.insert (copy);
                if (first < 0)
                    first = copy;
                if (auto o = m.origins.find (n.id); o != m.origins.end())
                    origins[copy] = o->second;
                if (auto f = m.finePitch.find (n.id); f != m.finePitch.end())
                    fines[copy] = f->second;
            }
        }
        m.origins = std::move (origins);
        m.finePitch = std::move (fines);
        selectedNoteIds = copies;
        focusedNoteId = first;
        progress.duplicated = true;
        progress.notes.clear();
        m.shift = false;
        refreshNoteCache();
        if (carryLane)
        {
            // the duplicates carry a copy of the automation under them
            drag.carried = {};
            const auto lengths = lengthsOf (noteCache, m.origins);
            std::vector<std::pair<double, double>> spans;
            for (const auto& [id, origin] : m.origins)
                spans.emplace_back (origin.second, origin.second + lengthOr (lengths, id));
            std::sort (spans.begin(), spans.end());
            std::vector<std::pair<double, double>> merged;
            for (const auto& s : spans)
                if (! merged.empty() && s.first <= merged.back().second)
                    merged.back().second = std::max (merged.back().second, s.second);
                else
                    merged.push_back (s);
            for (const auto& [a, b] : merged)
            {
                const auto refs = sequence->duplicateCCPointsInRange (lane, a, b);
                drag.carried.points.insert (drag.carried.points.end(), refs.begin(), refs.end());
            }
            refreshCCLaneCache();
        }
    }

    // 2. the time delta in whole grid steps (also with time snapping off) unless Alt is held
    double beatDelta = xToBeat (x) - m.pressBeat;
    if (! alt)
        beatDelta = snapBeatToGrid (beatDelta);
    const int rowDelta = yToNoteNumber (y) - m.pressRow;

    // the moved notes in cache order, once a gesture
    auto& moving = progress.notes;
    if (moving.empty() && ! m.origins.empty())
    {
        // the notes' layer where the press found them, shifted by the steps that follow
        keepNoteLayerForShift();
        moving.reserve (m.origins.size());
        for (size_t i = 0; i < noteCache.size(); ++i)
        {
            const auto& n = noteCache[i];
            const auto o = m.origins.find (n.id);
            if (o == m.origins.end())
                continue;
            const auto f = m.finePitch.find (n.id);
            moving.push_back ({ n.id, o->second.first, o->second.second, f != m.finePitch.end() ? f->second : 0.0, i });
        }
    }

    // 3. EDO steps, kept so that every moved note stays inside 0..127
    const bool edo = isEdoGridActive();
    const double edoStep = getEdoStepSemitones();
    long steps = 0;
    if (edo && edoStep > 0.0)
    {
        steps = std::lround ((yToPitch (y) - m.pressPitch) / edoStep);
        double lo = 1.0e9, hi = -1.0e9;
        for (const auto& mv : moving)
        {
            lo = std::min (lo, mv.number + mv.fine);
            hi = std::max (hi, mv.number + mv.fine);
        }
        if (lo <= hi)
            steps = std::clamp (steps, static_cast<long> (std::ceil ((0.0 - lo) / edoStep - 1.0e-9)),
                                static_cast<long> (std::floor ((127.0 - hi) / edoStep + 1.0e-9)));
    }

    // 4. every moved note from its origin, one publish
    const auto versionBefore = cacheVersion;
    const bool stacksKnown = progress.asOne
                             && notePass.stackedSignature == stackedNotesSignature (versionBefore, selectedNoteIds, focusedNoteId);
    NotePlacer placer { *this };
    std::map<int, double> starts;
    {
        SequenceEditScope scope (*sequence);
        for (auto& mv : moving)
        {
            if (! findMovedSlot (noteCache, mv))
                continue;  // gone from the sequence: skipped
            const auto& n = noteCache[mv.slot];
            const double start = std::max (0.0, beatDelta + mv.start);
            if (carryLane)
                starts[mv.id] = mv.start;
            if (edo)
            {
                NoteData at = n;
                at.nn = mv.number;
                at.mp = mv.fine;
                const auto moved = transposeNotePitch (at, static_cast<int> (steps));
                placer.place (n, std::clamp (moved.noteNumber, 0, 127), start, moved.fineOffset);
            }
            else
            {
                placer.place (n, std::clamp (mv.number + rowDelta, 0, 127), start);
            }
        }
        // 6. controller points follow
        carryControllerPoints (beatDelta, starts);
    }

    // 5. Tuning Snap
    if (tuningSnapActive() && ! selectedNoteIds.empty())
    {
        if (selectedPoints.empty() && selectedSegments.empty())
            snapNotesToTuning (selectedNoteIds);
        else
            snapDraggedNotesToTuning();
    }

    // 7. the cache, then the sounding previews follow the shift; the paint that shows the step
    // draws note images for its own budget only (the notes move on before a catch-up completes
    // them).
    refreshNoteCache();
    noteLayer.deferral.catchUpMs = 0.0;
    const bool plain = ! edo && ! tuningSnapActive();
    markMoveShift (progress, noteCache, plain, beatDelta, rowDelta);
    if (cacheVersion != versionBefore)
        followStacksOfMove (progress, stacksKnown);
    if (processor != nullptr)
    {
        const double shift = edo ? static_cast<double> (steps) * edoStep : static_cast<double> (rowDelta);
        for (const auto& a : pointActions.auditionNotes)
        {
            const double v = a.bend + std::round (getPitchBendUnitsPerSemitone() * shift);
            sendRollMidi (juce::MidiMessage::pitchWheel (a.channel, static_cast<int> (std::clamp (v, 0.0, 16383.0))));
        }
        if (selectedNoteIds.size() < 2 && keysInput.previewNote >= 0)
            if (const auto* n = findCachedNote (focusedNoteId))
            {
                const int sounding = n->nn + (n->PP.empty() ? 0 : static_cast<int> (std::lround (n->PP.front().p)));
                bendPreviewTo (sounding - keysInput.previewNote);
                pencilPress.previewPitch = sounding;
            }
    }

    // 8. cursor and auto-scroll
    setMouseCursor (toolArt.moveCursor.get());
    juce::Point<float> anchor (m.pressX, m.pressY);
    autoScrollKeeping (p, false, { &anchor });
    m.pressX = anchor.x;
    m.pressY = anchor.y;
    return RollDragResult::done;
}

// ---- controller points carried with the notes ---------------------------------------------------

void PianoRollEditor::carryControllerPoints (double beatDelta, const std::map<int, double>& originStarts)
{
    const int lane = expressionCcLaneId;
    if (! expr.lockOn || lane < 0 || sequence == nullptr || originStarts.empty())
        return;
    auto& carried = drag.carried;
    if (carried.points.empty() && std::abs (beatDelta) > 1.0e-9)
    {
        const auto lengths = lengthsOf (noteCache, originStarts);
        std::set<int> taken;
        for (const auto& [id, start] : originStarts)
        {
            for (const auto& ref : sequence->getCCPointsInRange (lane, start, start + lengthOr (lengths, id)))
                if (taken.insert (ref.index).second)
                    carried.points.push_back (ref);
        }
    }
    if (carried.points.empty())
        return;
    double earliest = 1.0e18;
    for (const auto& [id, start] : originStarts)
        earliest = std::min (earliest, start);
    const double shift = std::max (beatDelta, -earliest);
    if (std::abs (shift - carried.shift) <= 1.0e-12)
        return;
    pushGestureUndoOnce();
    sequence->moveCCPoints (lane, carried.points, carried.shift, shift);
    carried.shift = shift;
    refreshCCLaneCache();
}

} // namespace tq
