// Edits of a note's pitch-LFO and expression-LFO regions: placing (replacing overlapping
// regions), tuning, removing, and baking a region into ordinary pitch points.

#include "model/NoteSequence.h"
#include "model/PointLists.h"

#include <algorithm>

namespace tq
{

namespace
{

// Slack around a baked region: pitch points up to this far outside its ends are dropped too. For a
// region from 0.25 to 0.5, a point at 0.24995 goes and one at 0.2498 stays.
constexpr double kBakeMargin = 0.0001;

// Strict on both sides: regions that only touch at an end do not overlap.
template <typename Region>
bool overlaps(const Region& existing, const Region& added) noexcept
{
    // An existing 0.2 to 0.4 stays when 0.4 to 0.6 is added, as 0.4 > 0.4 fails; with 0.39 as the
    // new start it would be replaced.
    return existing.t0 < added.t1 && existing.t1 > added.t0;
}

}  // namespace

// Overlapped regions go whole rather than being cut back, and the new one is appended, so an index
// kept from before the call may name another region afterwards.
void NoteSequence::setNoteLfo(int id, const NoteLfo& region)
{
    editNote(id, [&](NoteData& n) {
        NoteLfo added = region;  // the argument may name a region of this very note
        n.LFO.erase(std::remove_if(n.LFO.begin(), n.LFO.end(),
                                   [&added](const NoteLfo& r) { return overlaps(r, added); }),
                    n.LFO.end());
        n.LFO.push_back(std::move(added));
        return true;
    });
}

void NoteSequence::removeNoteLfo(int id, int index)
{
    editNote(id, [index](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;
        n.LFO.erase(n.LFO.begin() + index);
        return true;
    });
}

// The region's GP points take over its stretch of the curve: pitch points before it, then GP, then
// pitch points after it. With an empty GP the region is just removed and the curve stays as it is.
void NoteSequence::bakeNoteLfo(int id, int index)
{
    editNote(id, [index](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;

        const NoteLfo& region = n.LFO[static_cast<std::size_t>(index)];
        if (!region.GP.empty())
        {
            PitchPointList baked;
            baked.reserve(n.PP.size() + region.GP.size());
            for (const auto& pt : n.PP)
                if (pt.t < region.t0 - kBakeMargin)
                    baked.push_back(pt);
            for (const auto& g : region.GP)
            {
                PitchPoint pt;
                pt.t = g.t;
                pt.p = g.v;
                pt.hix = g.hix;
                pt.hiy = g.hiy;
                pt.hox = g.hox;
                pt.hoy = g.hoy;
                pt.broken = g.broken;
                baked.push_back(pt);
            }
            for (const auto& pt : n.PP)
                if (pt.t > region.t1 + kBakeMargin)
                    baked.push_back(pt);
            // Nothing here holds GP points inside the region's ends, so they may fall among the
            // others. The stable sort keeps points at equal times in the order they were
            // collected.
            std::stable_sort(baked.begin(), baked.end(),
                             [](const PitchPoint& a, const PitchPoint& b) { return a.t < b.t; });
            n.PP = std::move(baked);
        }

        // `region` refers into n.LFO, so this must be read before the erase.
        const bool pointsChanged = !region.GP.empty();
        n.LFO.erase(n.LFO.begin() + index);
        if (pointsChanged)
        {
            // The curve was rebuilt, so anchors of the remaining regions still hold old positions.
            // The baked region is already gone and takes no part.
            n.remapLfoAnchors();
            n.syncAnchoredRegions();
        }
        return true;
    });
}

// The whole list is replaced as given, without sorting or clamping; the DP, EP and GP setters
// below work the same way.
void NoteSequence::setNoteLfoSPPoints(int id, int index, const CCPointList& points)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;
        n.LFO[static_cast<std::size_t>(index)].SP = points;
        return true;
    });
}

void NoteSequence::setNoteLfoDPPoints(int id, int index, const CCPointList& points)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;
        n.LFO[static_cast<std::size_t>(index)].DP = points;
        return true;
    });
}

void NoteSequence::setNoteLfoEPPoints(int id, int index, const CCPointList& points)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;
        n.LFO[static_cast<std::size_t>(index)].EP = points;
        return true;
    });
}

// GP is what bakeNoteLfo turns into pitch points, so storing an empty list here makes a later bake
// drop the region without touching the curve.
void NoteSequence::setNoteLfoGPPoints(int id, int index, const CCPointList& points)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;
        n.LFO[static_cast<std::size_t>(index)].GP = points;
        return true;
    });
}

void NoteSequence::setNoteLfoCycles(int id, int index, double cycles)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;
        n.LFO[static_cast<std::size_t>(index)].cy = cycles;
        return true;
    });
}

void NoteSequence::setNoteLfoDepth(int id, int index, double depth)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;
        n.LFO[static_cast<std::size_t>(index)].dp = depth;
        return true;
    });
}

void NoteSequence::setNoteLfoSpeedAnchor(int id, int index, int anchor)
{
    editNote(id, [&](NoteData& n) {
        if (!isValidIndex(n.LFO, index))
            return false;
        n.LFO[static_cast<std::size_t>(index)].sa = anchor;
        return true;
    });
}

void NoteSequence::setNoteExprLfo(int id, const ExprLfo& region)
{
    editNote(id, [&](NoteData& n) {
        ExprLfo added = region;
        n.ExprLFO.erase(std::remove_if(n.ExprLFO.begin(), n.ExprLFO.end(),
                                       [&added](const ExprLfo& r) {
                                           // Only regions with the same type number replace each
                                           // other, so a pressure region (0) and a slide region
                                           // (1) may cover the same time.
                                           return r.type == added.type && overlaps(r, added);
                                       }),
                        n.ExprLFO.end());
        n.ExprLFO.push_back(std::move(added));
        return true;
    });
}

void NoteSequence::removeNoteExprLfo(int id, int index)
{
    editNote(id, [index](NoteData& n) {
        if (!isValidIndex(n.ExprLFO, index))
            return false;
        n.ExprLFO.erase(n.ExprLFO.begin() + index);
        return true;
    });
}

}  // namespace tq
