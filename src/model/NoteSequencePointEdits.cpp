// Edits of single pitch and expression points. Each keeps its list sorted, keeps the regions
// and the chop range on the points they are anchored to, and keeps the automatic end point of
// the pitch curve in step.

#include "model/NoteSequence.h"
#include "model/PointLists.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

constexpr double kShortestNote = 1.0 / 64.0;
constexpr double kNeighbourMargin = 0.001;
constexpr double kDuplicateEnd = 0.0001;
// Up to this fraction the first point counts as sitting at the note's start; beyond kEndThreshold
// the last one counts as sitting at its end.
constexpr double kStartThreshold = 0.01;
constexpr double kEndThreshold = 0.99;
constexpr double kTrimTolerance = 1e-6;
constexpr double kNoTrim = 1e-12;

void sortByTime(CCPointList& points)
{
    std::stable_sort(points.begin(), points.end(), [](const CCPoint& a, const CCPoint& b) { return a.t < b.t; });
}

// Time of a point moved between its neighbours: kept the margin inside them, the lower bound
// winning when the neighbours are too close.
double boundedTime(double t, double lower, double upper) noexcept
{
    // std::clamp is undefined for a lower bound above the upper, which can happen here: neighbours
    // at 0.5 and 0.501 give bounds 0.501 and 0.5, and the result is 0.501.
    return std::max(lower, std::min(t, upper));
}

// The index must be valid. Between neighbours at 0.2 and 0.6 a request for 0.7 gives 0.599; the
// first point may go down to 0 and the last up to 1.
template <typename List>
double boundedTimeAt(const List& list, int index, double t) noexcept
{
    const auto i = static_cast<std::size_t>(index);
    const double lower = i > 0 ? list[i - 1].t + kNeighbourMargin : 0.0;
    const double upper = i + 1 < list.size() ? list[i + 1].t - kNeighbourMargin : 1.0;
    return boundedTime(t, lower, upper);
}

void shiftAnchorUp(std::int32_t& anchor, int from) noexcept
{
    // The first test keeps an unset -1 as it is even when `from` is negative.
    if (anchor >= 0 && anchor >= from)
        ++anchor;
}

// Region bookkeeping after point `index` left a list: regions anchored to it go, anchors above
// it move down. Visited from the last region to the first.
template <typename Regions, typename Applies>
void dropAnchorsOnRemoval(Regions& regions, int index, Applies&& applies)
{
    for (auto i = static_cast<std::ptrdiff_t>(regions.size()) - 1; i >= 0; --i)
    {
        auto& r = regions[static_cast<std::size_t>(i)];
        if (!applies(r))
            continue;
        if (r.ai0 == index || r.ai1 == index)
        {
            regions.erase(regions.begin() + i);
            continue;
        }
        if (r.ai0 > index)
            --r.ai0;
        if (r.ai1 > index)
            --r.ai1;
    }
}

// Expression-LFO regions of list `type` for removal: 0 pressure, 1 slide, 2 or more pan.
bool regionOfListType(const ExprLfo& r, int type) noexcept
{
    return type >= 2 ? r.type >= 2 : r.type == type;
}

bool* editedFlag(NoteData& n, int type) noexcept
{
    return type == 0 ? &n.prEd : (type == 1 ? &n.slEd : &n.paEd);
}

}  // namespace

// ---- Functions on one note ----

void NoteData::remapLfoAnchorIndices(const std::vector<int>& oldToNew)
{
    // Anchors hold positions from before the sort, so the map must be applied once per sort; a
    // second pass would send them to the wrong points. Values outside the map, such as -1, stay.
    const auto remap = [&oldToNew](std::int32_t& anchor) {
        if (anchor >= 0 && static_cast<std::size_t>(anchor) < oldToNew.size())
            anchor = oldToNew[static_cast<std::size_t>(anchor)];
    };
    for (auto& r : LFO)
    {
        remap(r.ai0);
        remap(r.ai1);
    }
    if (chop)
    {
        remap(chopSettings.ra0);
        remap(chopSettings.ra1);
    }
}

void NoteData::fillUnsetPointValues()
{
    // Finds the run of automatic points (org 1) at the tail and gives them time 1.0 and the pitch
    // of the point before the run. With org 0, 0, 1 and pitches 0, 2, 0, last becomes 2 and the
    // third point gets pitch 2. If all points are automatic there is no pitch to copy, and nothing
    // changes.
    auto last = PP.size();
    while (last > 0 && PP[last - 1].org == 1)
        --last;
    if (last == 0 || last == PP.size())
        return;

    const double value = PP[last - 1].p;
    for (auto i = last; i < PP.size(); ++i)
    {
        PP[i].t = 1.0;
        PP[i].p = value;
    }
}

// ---- Pitch points ----

int NoteSequence::insertPitchPoint(int id, double t, double p)
{
    int index = -1;
    editNote(id, [&](NoteData& n) {
        // A new point goes in front of one at the same time, and anchors from that position up
        // move with their points: inserting at index 1 turns anchors 0 and 2 into 0 and 3.
        const auto at = std::find_if(n.PP.begin(), n.PP.end(), [t](const PitchPoint& pt) { return pt.t >= t; });
        index = static_cast<int>(at - n.PP.begin());
        PitchPoint pt;
        pt.t = t;
        pt.p = p;
        n.PP.insert(at, pt);

        for (auto& r : n.LFO)
        {
            shiftAnchorUp(r.ai0, index);
            shiftAnchorUp(r.ai1, index);
        }
        if (n.chop)
        {
            shiftAnchorUp(n.chopSettings.ra0, index);
            shiftAnchorUp(n.chopSettings.ra1, index);
        }
        return true;
    });
    return index;
}

int NoteSequence::movePitchPoint(int id, int index, double t, double p)
{
    int result = -1;
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.PP, index))
            return false;

        const auto i = static_cast<std::size_t>(index);
        const double clamped = std::clamp(t, 0.0, 1.0);
        n.PP[i].t = clamped;
        n.PP[i].p = p;
        result = index;

        // Equal times do not count as passing, so a point dragged to 1.0 stays in front of an end
        // point there, and indices and anchors keep their values.
        const bool beforePrevious = i > 0 && clamped < n.PP[i - 1].t;
        const bool afterNext = i + 1 < n.PP.size() && clamped > n.PP[i + 1].t;
        if (beforePrevious || afterNext)
        {
            const auto oldToNew = sortByTimeKeepingIndices(n.PP);
            n.remapLfoAnchorIndices(oldToNew);
            result = oldToNew[i];
        }

        n.fillUnsetPointValues();
        n.syncAnchoredRegions();
        return true;
    });
    return result;
}

void NoteSequence::movePitchPointBounded(int id, int index, double t, double p)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.PP, index))
            return false;
        auto& pt = n.PP[static_cast<std::size_t>(index)];
        pt.t = boundedTimeAt(n.PP, index, t);
        pt.p = p;
        n.fillUnsetPointValues();
        n.syncAnchoredRegions();
        return true;
    });
}

void NoteSequence::applyPitchPointEdit(int id, const std::vector<PitchPointMove>& moves)
{
    editNote(id, [&](NoteData& n) {
        // Marked up front so that the bounds below ignore the whole group, whatever order the
        // moves come in. Indices that name no point are skipped.
        std::vector<bool> moving(n.PP.size(), false);
        for (const auto& m : moves)
            if (isValidIndex(n.PP, m.index))
                moving[static_cast<std::size_t>(m.index)] = true;

        for (const auto& m : moves)
        {
            if (!isValidIndex(n.PP, m.index))
                continue;
            const auto i = static_cast<std::size_t>(m.index);

            double lower = 0.0;
            // The nearest point that stays put sets the bound, so a group does not block itself.
            // With points at 0.1, 0.3, 0.5 and 0.8 and the middle two moving, both are held
            // between 0.101 and 0.799.
            for (std::size_t j = i; j > 0; --j)
            {
                if (!moving[j - 1])
                {
                    lower = n.PP[j - 1].t + kNeighbourMargin;
                    break;
                }
            }
            double upper = 1.0;
            for (std::size_t j = i + 1; j < n.PP.size(); ++j)
            {
                // Automatic points ahead do not limit the move either, as fillUnsetPointValues
                // puts a tail of them back at 1.0 afterwards.
                if (!moving[j] && n.PP[j].org != 1)
                {
                    upper = n.PP[j].t - kNeighbourMargin;
                    break;
                }
            }
            n.PP[i].t = boundedTime(m.t, lower, upper);
            n.PP[i].p = m.p;
        }

        // Points of the group may have crossed each other. Sorting waits until here because the
        // moves name positions in the old order, and the filling comes after it because it looks
        // for automatic points at the tail.
        n.remapLfoAnchorIndices(sortByTimeKeepingIndices(n.PP));
        n.fillUnsetPointValues();
        n.syncAnchoredRegions();
        return true;
    });
}

void NoteSequence::setPitchPointValue(int id, int index, double p)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.PP, index))
            return false;
        auto& pt = n.PP[static_cast<std::size_t>(index)];
        pt.p = p;
        // The point becomes an ordinary one; left automatic, it could have its new pitch
        // overwritten by the next fillUnsetPointValues.
        pt.org = 0;
        return true;
    });
}

void NoteSequence::clearPitchPointOrigin(int id, int index)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.PP, index) || n.PP[static_cast<std::size_t>(index)].org == 0)
            return false;
        n.PP[static_cast<std::size_t>(index)].org = 0;
        return true;
    });
}

void NoteSequence::setPitchPointHandles(int id, int index, double hix, double hiy, double hox, double hoy)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.PP, index))
            return false;
        auto& pt = n.PP[static_cast<std::size_t>(index)];
        pt.hix = hix;
        pt.hiy = hiy;
        pt.hox = hox;
        pt.hoy = hoy;
        return true;
    });
}

void NoteSequence::setPitchPointHandle(int id, int index, bool inHandle, double x, double y)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.PP, index))
            return false;
        auto& pt = n.PP[static_cast<std::size_t>(index)];
        (inHandle ? pt.hix : pt.hox) = x;
        (inHandle ? pt.hiy : pt.hoy) = y;
        return true;
    });
}

void NoteSequence::resetPitchPointHandles(int id, int index)
{
    setPitchPointHandles(id, index, 0.0, 0.0, 0.0, 0.0);
    setPitchPointBroken(id, index, false);
}

void NoteSequence::setPitchPointBroken(int id, int index, bool broken)
{
    editNote(id, [&](NoteData& n) {
        if (isValidIndex(n.PP, index))
            n.PP[static_cast<std::size_t>(index)].broken = broken;
        return false;  // reaches the audio side with the next publication
    });
}

// Automatic points shift along with the rest, so they stay level with the point they copy and no
// refill is needed.
void NoteSequence::shiftNotePitchPoints(int id, double delta)
{
    editNote(id, [delta](NoteData& n) {
        for (auto& pt : n.PP)
            pt.p += delta;
        return true;
    });
}

void NoteSequence::removePitchPoint(int id, int index)
{
    editNote(id, [index](NoteData& n) {
        if (!isValidIndex(n.PP, index))
            return false;

        const auto oldSize = n.PP.size();
        const bool wasFirst = index == 0;
        const bool wasLast = static_cast<std::size_t>(index) == oldSize - 1;
        n.PP.erase(n.PP.begin() + index);

        // Trim: fraction x becomes clamp((x - e) * d, 0, 1).
        double e = 0.0;
        double d = 1.0;
        if (oldSize > 1 && n.len > 0.0)
        {
            const double oldLen = n.len;
            if (wasLast)
            {
                // The note now ends at its new last point: length 4 with that point at 0.75
                // becomes 3, d is 4/3, and 0.75 maps to 1.
                const double f = n.PP.back().t;
                if (f > kTrimTolerance && f < 1.0)
                {
                    n.len = std::max(oldLen * f, kShortestNote);
                    // Taken from the stored length, not from 1 / f, so it also holds when the
                    // floor applies: length 1/32 with f 0.25 becomes 1/64, d is 2, and the point
                    // at 0.25 lands on 0.5.
                    d = oldLen / n.len;
                }
            }
            else if (wasFirst)
            {
                const double first = n.PP.front().t;
                if (first > kTrimTolerance && 1.0 - first > kTrimTolerance)
                {
                    // The start moves up to the new first point: length 4 with that point at 0.25
                    // adds 1 to the start and leaves length 3. A point at 0.5 then maps to (0.5 -
                    // 0.25) * 4/3, about 0.333.
                    e = first;
                    n.start += oldLen * e;
                    n.len = std::max(oldLen * (1.0 - e), kShortestNote);
                    d = oldLen / n.len;
                }
            }
        }

        // Anchors are brought in line with the shortened list before times are mapped, because the
        // region edges below are looked up by anchor.
        dropAnchorsOnRemoval(n.LFO, index, [](const NoteLfo&) { return true; });

        if (n.chop)
        {
            auto& c = n.chopSettings;
            // An end on the removed point falls back to the point before it, while a start on it
            // keeps its number and so names the point after it. A range left without two distinct
            // points switches chop off: 2 to 3 becomes 2 to 2 when point 3 goes.
            if (c.ra1 == index)
                c.ra1 = index - 1;
            else if (c.ra1 > index)
                --c.ra1;
            if (c.ra0 > index)
                --c.ra0;
            if (c.ra0 >= 0 && c.ra1 >= 0 && c.ra0 >= c.ra1)
            {
                n.chop = false;
                c.ra0 = c.ra1 = -1;
            }
        }

        if (std::abs(d - 1.0) >= kNoTrim || std::abs(e) >= kNoTrim)
        {
            // Start and length have changed, so fractions are rewritten to name the same moment as
            // before; what lay in the cut part lands on 0 or 1.
            const auto map = [e, d](double x) { return std::clamp((x - e) * d, 0.0, 1.0); };
            const auto remap = [&map, d](auto& points) {
                for (auto& pt : points)
                {
                    pt.t = map(pt.t);
                    // Handle x values are scaled but not shifted by e, which applies to positions
                    // only.
                    pt.hix *= d;
                    pt.hox *= d;
                }
            };
            remap(n.PP);
            remap(n.PressP);
            remap(n.SlideP);
            remap(n.PanP);

            auto& c = n.chopSettings;
            if (c.ra0 < 0 && c.ra1 < 0)
            {
                c.rs = map(c.rs);
                c.re = map(c.re);
            }

            for (auto& r : n.LFO)
            {
                // n.PP is mapped already, so an anchored edge takes its point's new time as it
                // stands. An edge without a valid anchor has to be mapped itself.
                r.t0 = isValidIndex(n.PP, r.ai0) ? n.PP[static_cast<std::size_t>(r.ai0)].t : map(r.t0);
                r.t1 = isValidIndex(n.PP, r.ai1) ? n.PP[static_cast<std::size_t>(r.ai1)].t : map(r.t1);
                remap(r.GP);
            }
            for (auto& r : n.ExprLFO)
            {
                const CCPointList& list = n.expressionList(r.type);  // 0 pressure, 1 slide, else pan
                r.t0 = isValidIndex(list, r.ai0) ? list[static_cast<std::size_t>(r.ai0)].t : map(r.t0);
                r.t1 = isValidIndex(list, r.ai1) ? list[static_cast<std::size_t>(r.ai1)].t : map(r.t1);
                remap(r.EAP);
            }
            n.syncAnchoredRegions();
        }

        n.fillUnsetPointValues();
        return true;
    });
}

void NoteSequence::ensurePitchCurveEnds(int id)
{
    editNote(id, [](NoteData& n) {
        bool changed = false;

        if (n.PP.empty() || n.PP.front().t > kStartThreshold)
        {
            // The new first point pushes the others up by one, so set anchors must follow.
            n.PP.insert(n.PP.begin(), PitchPoint {});
            for (auto& r : n.LFO)
            {
                shiftAnchorUp(r.ai0, 0);
                shiftAnchorUp(r.ai1, 0);
            }
            if (n.chop)
            {
                shiftAnchorUp(n.chopSettings.ra0, 0);
                shiftAnchorUp(n.chopSettings.ra1, 0);
            }
            changed = true;
        }

        // Drop automatic end points that duplicate the point before them or no longer sit at
        // the end, unless something is anchored to them.
        while (n.PP.size() >= 2 && n.PP.back().org == 1)
        {
            const int last = static_cast<int>(n.PP.size()) - 1;
            const double t = n.PP.back().t;
            // An automatic end stays only if it is both clear of the point before it and near the
            // end. With that point at 0.99995 and the end at 1.0 the gap is 0.00005, so the end
            // goes and the earlier point closes the curve.
            if (std::abs(t - n.PP[n.PP.size() - 2].t) >= kDuplicateEnd && t >= kEndThreshold)
                break;
            const bool anchored =
                std::any_of(n.LFO.begin(), n.LFO.end(), [last](const NoteLfo& r) { return r.ai0 == last || r.ai1 == last; })
                || (n.chop && (n.chopSettings.ra0 == last || n.chopSettings.ra1 == last));
            if (anchored)
                break;
            n.PP.pop_back();
            changed = true;
        }

        if (!n.PP.empty() && n.PP.back().t > kEndThreshold)
            return changed;

        PitchPoint end;
        end.t = 1.0;
        end.org = 1;
        // Searched from the back, so the curve runs level from its last ordinary point; with none,
        // the default pitch stays.
        for (auto it = n.PP.rbegin(); it != n.PP.rend(); ++it)
        {
            if (it->org != 1)
            {
                end.p = it->p;
                break;
            }
        }
        n.PP.push_back(end);
        // Anchors are not renumbered here: with the list already in time order, an end at 1.0
        // stays last and nothing else moves.
        std::stable_sort(n.PP.begin(), n.PP.end(), [](const PitchPoint& a, const PitchPoint& b) { return a.t < b.t; });
        return true;
    });
}

// ---- Expression points ----

void NoteSequence::setNotePressurePoints(int id, const CCPointList& points) { setExpressionPoints(id, 0, points); }
void NoteSequence::setNoteSlidePoints(int id, const CCPointList& points) { setExpressionPoints(id, 1, points); }
void NoteSequence::setNotePanPoints(int id, const CCPointList& points) { setExpressionPoints(id, 2, points); }
void NoteSequence::addPressurePoint(int id, double t, double v) { addExpressionPoint(id, 0, t, v); }
void NoteSequence::addSlidePoint(int id, double t, double v) { addExpressionPoint(id, 1, t, v); }
void NoteSequence::addPanPoint(int id, double t, double v) { addExpressionPoint(id, 2, t, v); }
void NoteSequence::movePressurePoint(int id, int index, double t, double v) { moveExpressionPoint(id, 0, index, t, v); }
void NoteSequence::moveSlidePoint(int id, int index, double t, double v) { moveExpressionPoint(id, 1, index, t, v); }
void NoteSequence::movePanPoint(int id, int index, double t, double v) { moveExpressionPoint(id, 2, index, t, v); }
void NoteSequence::removePressurePoint(int id, int index) { removeExpressionPoint(id, 0, index); }
void NoteSequence::removeSlidePoint(int id, int index) { removeExpressionPoint(id, 1, index); }
void NoteSequence::removePanPoint(int id, int index) { removeExpressionPoint(id, 2, index); }

void NoteSequence::setExpressionPoints(int id, int type, const CCPointList& points)
{
    editNote(id, [&](NoteData& n) {
        auto& list = n.expressionList(type);
        list = points;
        // boundedTimeAt takes its limits from the neighbours by position, so the list must be in
        // time order.
        sortByTime(list);
        *editedFlag(n, type) = true;
        return true;
    });
}

void NoteSequence::addExpressionPoint(int id, int type, double t, double v)
{
    editNote(id, [&](NoteData& n) {
        auto& list = n.expressionList(type);
        CCPoint pt;
        pt.t = t;
        pt.v = std::clamp(v, 0.0, 1.0);
        list.push_back(pt);
        // The stable sort puts the new point after those at the same time. Regions anchored in
        // this list are not renumbered here; shiftExprLfoIndices does that as an edit of its own.
        sortByTime(list);
        *editedFlag(n, type) = true;
        return true;
    });
}

void NoteSequence::moveExpressionPoint(int id, int type, int index, double t, double v)
{
    editNote(id, [&](NoteData& n) {
        auto& list = n.expressionList(type);
        if (!isValidIndex(list, index))
            return false;
        auto& pt = list[static_cast<std::size_t>(index)];
        pt.t = boundedTimeAt(list, index, t);
        pt.v = std::clamp(v, 0.0, 1.0);
        *editedFlag(n, type) = true;
        return true;
    });
}

void NoteSequence::removeExpressionPoint(int id, int type, int index)
{
    editNote(id, [&](NoteData& n) {
        auto& list = n.expressionList(type);
        if (!isValidIndex(list, index))
            return false;
        list.erase(list.begin() + index);
        *editedFlag(n, type) = true;
        // Regions of the other lists count positions there, so their anchors must not change.
        dropAnchorsOnRemoval(n.ExprLFO, index, [type](const ExprLfo& r) { return regionOfListType(r, type); });
        return true;
    });
}

// Makes room for a point entering the list at `from`: with `from` 1, anchors 0 and 1 become 0 and
// 2. The edit returns false when no anchor moved.
void NoteSequence::shiftExprLfoIndices(int id, int type, int from)
{
    editNote(id, [&](NoteData& n) {
        bool changed = false;
        for (auto& r : n.ExprLFO)
        {
            if (r.type != type)
                continue;
            const auto before0 = r.ai0;
            const auto before1 = r.ai1;
            shiftAnchorUp(r.ai0, from);
            shiftAnchorUp(r.ai1, from);
            changed = changed || r.ai0 != before0 || r.ai1 != before1;
        }
        return changed;
    });
}

}  // namespace tq
