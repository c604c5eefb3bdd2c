// Edits of controller-lane points: range selection, duplication, drags, single-point edits.
// Lane edits publish the lanes at once, also inside an update bracket.

#include "model/NoteSequence.h"
#include "model/PointLists.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Times closer than this count as the same point in moveCCPoints. Duplicates are spaced a hundred
// times wider, so a copy and its source do not match the same reference.
constexpr double kTimeMatch = 1e-9;
constexpr double kNoOffsetChange = 1e-12;
constexpr double kDuplicateSpacing = 1e-7;

// A negative or too large index answers false, so an unset anchor counts as not moved.
bool isIn(const std::vector<bool>& flags, std::int32_t index) noexcept
{
    return index >= 0 && static_cast<std::size_t>(index) < flags.size() && flags[static_cast<std::size_t>(index)];
}

}  // namespace

// Both ends of the range are included, and t0 above t1 yields an empty result. An index in a
// reference goes stale once the list is reordered; moveCCPoints matches by the time and ignores
// the index.
std::vector<CCPointRef> NoteSequence::getCCPointsInRange(int laneId, double t0, double t1) const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<CCPointRef> refs;
    for (const auto& lane : ccLanes)
    {
        if (lane.id != laneId)
            continue;
        for (std::size_t i = 0; i < lane.points.size(); ++i)
            if (t0 <= lane.points[i].t && lane.points[i].t <= t1)
                refs.push_back({ static_cast<int>(i), lane.points[i].t });
        break;
    }
    return refs;
}

std::vector<CCPointRef> NoteSequence::duplicateCCPointsInRange(int laneId, double t0, double t1)
{
    // The lock is held through the publish call. std::mutex is not recursive, so nothing in here
    // may call a method that locks it again.
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<CCPointRef> refs;
    auto* lane = findLaneLocked(laneId);
    if (lane == nullptr)
        return refs;

    // Each copy sits a tiny, growing distance after its source, so a drag tells them apart.
    const std::size_t existing = lane->points.size();
    int copies = 0;
    // The bound is the size before the loop, so copies appended on the way are not copied again.
    // Appending leaves the existing indices, and with them the region anchors, as they were.
    for (std::size_t i = 0; i < existing; ++i)
    {
        const CCPoint source = lane->points[i];
        if (!(t0 <= source.t && source.t <= t1))
            continue;
        ++copies;
        CCPoint copy = source;
        // The factor counts copies made so far, so even two sources at the same time 1.0 get
        // copies apart, at 1.0000001 and 1.0000002.
        copy.t = source.t + copies * kDuplicateSpacing;
        lane->points.push_back(copy);
        refs.push_back({ static_cast<int>(lane->points.size()) - 1, copy.t });
    }

    if (copies > 0)
        publishLanesLocked();
    return refs;
}

void NoteSequence::moveCCPoints(int laneId, const std::vector<CCPointRef>& refs, double oldOffset, double newOffset)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto* lane = findLaneLocked(laneId);
    if (lane == nullptr)
        return;
    auto& points = lane->points;

    // Every reference is matched against the times before this call, and each point moves at
    // most once: a point already moved onto another reference's time is not taken again.
    std::vector<bool> moved(points.size(), false);
    std::vector<std::pair<std::size_t, double>> targets;
    for (const auto& ref : refs)
    {
        // Both offsets count from the time in the reference: t 1.0 with offsets 0.25 and 0.5 looks
        // for the point at 1.25 and sends it to 1.5.
        const double at = ref.t + oldOffset;
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            if (!moved[i] && std::abs(points[i].t - at) <= kTimeMatch)
            {
                moved[i] = true;
                targets.emplace_back(i, std::max(0.0, ref.t + newOffset));
                break;
            }
        }
    }
    for (const auto& [index, t] : targets)
        points[index].t = t;

    // Regions anchored to a moved point travel with the drag; anchors are still the indices
    // before the sort here.
    const double d = newOffset - oldOffset;
    if (std::abs(d) > kNoOffsetChange)
    {
        for (auto& region : lane->lfos)
        {
            const bool start = isIn(moved, region.ai0);
            const bool end = isIn(moved, region.ai1);
            if (start)
                region.t0 = std::max(0.0, region.t0 + d);
            if (end)
                region.t1 = std::max(0.0, region.t1 + d);
            if (start || end)
                for (auto& p : region.CGP)
                    p.t = std::max(0.0, p.t + d);
        }
    }

    // Sort, then keep every anchor on the point it named.
    const auto oldToNew = sortByTimeKeepingIndices(points);
    for (auto& region : lane->lfos)
    {
        // oldToNew is indexed by the position before the sort. An anchor outside the list, such as
        // -1, is left alone; without the check it would read outside the map.
        if (isValidIndex(points, region.ai0))
            region.ai0 = oldToNew[static_cast<std::size_t>(region.ai0)];
        if (isValidIndex(points, region.ai1))
            region.ai1 = oldToNew[static_cast<std::size_t>(region.ai1)];
    }

    publishLanesLocked();
}

void NoteSequence::insertCCPoint(int laneId, double t, double v)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto* lane = findLaneLocked(laneId);
    if (lane == nullptr)
        return;

    auto& points = lane->points;
    const auto at = std::find_if(points.begin(), points.end(), [t](const CCPoint& p) { return p.t >= t; });
    // Taken before the insert, which invalidates the iterator. A point goes in front of one at the
    // same time: with points at 0, 1 and 2, inserting 1 gives index 1, and an anchor on 1 becomes
    // 2.
    const auto index = static_cast<std::int32_t>(at - points.begin());
    CCPoint p;
    p.t = t;
    p.v = std::clamp(v, 0.0, 1.0);
    points.insert(at, p);

    for (auto& region : lane->lfos)
    {
        if (region.ai0 >= index)
            ++region.ai0;
        if (region.ai1 >= index)
            ++region.ai1;
    }
    publishLanesLocked();
}

void NoteSequence::removeCCPoint(int laneId, int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto* lane = findLaneLocked(laneId);
    if (lane == nullptr || !isValidIndex(lane->points, index))
        return;

    lane->points.erase(lane->points.begin() + index);
    // Backwards, because an erase then shifts only regions already visited. With index 2, a region
    // anchored to 3 and 5 ends on 2 and 4, while one anchored to 2 and 4 is deleted.
    for (auto i = static_cast<std::ptrdiff_t>(lane->lfos.size()) - 1; i >= 0; --i)
    {
        auto& region = lane->lfos[static_cast<std::size_t>(i)];
        if (region.ai0 == index || region.ai1 == index)
        {
            lane->lfos.erase(lane->lfos.begin() + i);
            continue;
        }
        if (region.ai0 > index)
            --region.ai0;
        if (region.ai1 > index)
            --region.ai1;
    }
    publishLanesLocked();
}

void NoteSequence::setCCPoint(int laneId, int index, double t, double v)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto* lane = findLaneLocked(laneId);
    if (lane == nullptr || !isValidIndex(lane->points, index))
        return;

    auto& p = lane->points[static_cast<std::size_t>(index)];
    p.t = t;
    p.v = std::clamp(v, 0.0, 1.0);
    publishLanesLocked();
}

void NoteSequence::setCCLaneLabel(int laneId, const std::string& label)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto* lane = findLaneLocked(laneId);
    if (lane == nullptr)
        return;
    lane->label = label;
    publishLanesLocked();
}

}  // namespace tq
