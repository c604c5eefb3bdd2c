// Retrograde, inversion and time stretch of the selected notes: copies of the selected notes
// are changed and written back by id in one undo step; the selection stays as it was.

#include "pianoroll/core/PianoRollEditor.h"
#include "model/xml/XmlValues.h"

namespace tq
{
namespace
{

// Times mirrored inside the note (t -> 1 - t), handles swapped and mirrored, then a stable
// sort by time; returns old index -> new index.
template <typename Point>
std::vector<int> mirrorPointListInTime (SharedVector<Point>& points)
{
    std::vector<std::pair<Point, int>> tagged;
    tagged.reserve (points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        // Reversing time turns the outgoing handle into the incoming one and flips its x: a point
        // at 0.2 with hox 0.1 becomes one at 0.8 with hix -0.1.
        auto p = points[i];
        p.t = 1.0 - p.t;
        p.hix = -points[i].hox;
        p.hiy = points[i].hoy;
        p.hox = -points[i].hix;
        p.hoy = points[i].hiy;
        tagged.emplace_back (p, static_cast<int> (i));
    }
    std::stable_sort (tagged.begin(), tagged.end(), [] (const auto& a, const auto& b) { return a.first.t < b.first.t; });
    std::vector<int> map (points.size(), -1);
    // Anchors elsewhere in the note hold indices into these lists and are corrected through this
    // map. Times 0, 0.2 and 1 give the map 2, 1, 0.
    for (size_t k = 0; k < tagged.size(); ++k)
    {
        points[k] = tagged[k].first;
        map[static_cast<size_t> (tagged[k].second)] = static_cast<int> (k);
    }
    return map;
}

int remapIndex (const std::vector<int>& map, int i)
{
    // An index outside the list, including -1, becomes -1.
    return i >= 0 && i < static_cast<int> (map.size()) ? map[static_cast<size_t> (i)] : -1;
}

void reverseNote (NoteData& n, double lo, double hi)
{
    // Mirrors the note about the middle of the selection, so its old end decides its new start. In
    // a span of 4 to 12, a note at 5 with length 2 moves to 16 - 5 - 2 = 9 and ends at 11.
    n.start = std::max (0.0, (hi + lo) - n.start - n.len);
    // The pitch and expression lists are mirrored once, before the regions and chop settings that
    // need their index maps.
    const auto pitchMap = mirrorPointListInTime (n.PP);
    const std::array<std::vector<int>, 3> exprMaps { mirrorPointListInTime (n.PressP), mirrorPointListInTime (n.SlideP),
                                                     mirrorPointListInTime (n.PanP) };
    for (auto& r : n.LFO)
    {
        // The ends trade places as well as being mirrored, which keeps t0 before t1: 0.1 to 0.4
        // becomes 0.6 to 0.9. make_pair copies both old values before either is overwritten.
        std::tie (r.t0, r.t1) = std::make_pair (1.0 - r.t1, 1.0 - r.t0);
        std::swap (r.p0, r.p1);
        std::tie (r.ai0, r.ai1) = std::make_pair (remapIndex (pitchMap, r.ai1), remapIndex (pitchMap, r.ai0));
        for (auto* list : { &r.GP, &r.SP, &r.DP, &r.EP })
            mirrorPointListInTime (*list);
        if (r.sa == 0 || r.sa == 1)
            r.sa = 1 - r.sa;
    }
    for (auto& r : n.ExprLFO)
    {
        // The maps stand in the order PressP, SlideP, PanP; a type other than 1 or 2 uses the
        // first.
        const auto& map = exprMaps[static_cast<size_t> (r.type == 1 || r.type == 2 ? r.type : 0)];
        std::tie (r.t0, r.t1) = std::make_pair (1.0 - r.t1, 1.0 - r.t0);
        std::swap (r.v0, r.v1);
        std::tie (r.ai0, r.ai1) = std::make_pair (remapIndex (map, r.ai1), remapIndex (map, r.ai0));
        for (auto* list : { &r.ESP, &r.EDP, &r.EEP, &r.EAP })
            mirrorPointListInTime (*list);
    }
    if (n.chop)
    {
        auto& c = n.chopSettings;
        std::tie (c.rs, c.re) = std::make_pair (1.0 - c.re, 1.0 - c.rs);
        for (auto& t : c.CSlice)
            t = 1.0 - t;
        // Mirroring turns ascending slices into descending ones, so they are sorted again: 0.25
        // and 0.6 become 0.75 and 0.4, then 0.4 and 0.75.
        std::sort (c.CSlice.begin(), c.CSlice.end());
        for (auto& g : c.CRG)
            g = { 1.0 - g.e, 1.0 - g.s };
        std::stable_sort (c.CRG.begin(), c.CRG.end(), [] (const ChopRange& a, const ChopRange& b) { return a.s < b.s; });
        for (auto* list : { &c.CSP, &c.CVP, &c.CGP })
            mirrorPointListInTime (*list);
        std::tie (c.ra0, c.ra1) = std::make_pair (remapIndex (pitchMap, c.ra1), remapIndex (pitchMap, c.ra0));
    }
}

void invertNote (NoteData& n, double s)
{
    // Here s is the lowest plus the highest pitch of the selection, so a pitch v maps to s - v.
    // The whole part becomes the note number and the rest, f, goes into the offsets. With s 127.5,
    // note 60 becomes 68 with f -0.5; an offset of 2 becomes -2.5, which is 65.5, the mirror of
    // 62. When the note number is clamped to 0 or 127, f takes up the excess.
    const int e = static_cast<int> (std::clamp<long long> (std::llround (s - n.nn), 0, 127));
    const double f = s - n.nn - e;
    const auto mirror = [f] (auto& p, double& value)
    {
        value = f - value;
        p.hiy = -p.hiy;
        p.hoy = -p.hoy;
    };
    for (auto& p : n.PP)
        mirror (p, p.p);
    for (auto& r : n.LFO)
    {
        r.p0 = f - r.p0;
        r.p1 = f - r.p1;
        for (auto& g : r.GP)
            mirror (g, g.v);
    }
    n.nn = e;
}

} // namespace

namespace
{
std::vector<NoteData> selectedCopies (NoteSequence& sequence, const std::set<int>& ids)
{
    std::vector<NoteData> copies;
    if (ids.empty())
        return copies;
    for (const auto& n : sequence.getNotes())
        if (ids.count (n.id) != 0)
            copies.push_back (n);
    return copies;
}
} // namespace

void PianoRollEditor::reverseSelectionInTime()
{
    auto copies = selectedCopies (*sequence, selectedNoteIds);
    if (copies.empty())
        return;
    // Start values beyond real beats, so the first note sets both ends.
    double lo = 1.0e9, hi = -1.0e9;
    for (const auto& n : copies)
    {
        lo = std::min (lo, n.start);
        hi = std::max (hi, n.getEnd());
    }
    sequence->pushUndo();
    // One shared span for all notes reverses their order as a group as well as each note's inside.
    for (auto& n : copies)
        reverseNote (n, lo, hi);
    sequence->replaceNotesById (copies);
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::invertSelectionPitches()
{
    auto copies = selectedCopies (*sequence, selectedNoteIds);
    double lo = 1.0e9, hi = -1.0e9;
    const auto take = [&lo, &hi] (double v)
    {
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    };
    for (const auto& n : copies)
    {
        // The mirrored range covers note numbers, pitch points and the GP values of LFO regions.
        // Two plain notes at 60 and 67 sum to 127 and so swap pitches.
        take (n.nn);
        for (const auto& p : n.PP)
            take (n.nn + p.p);
        for (const auto& r : n.LFO)
            for (const auto& g : r.GP)
                take (n.nn + g.v);
    }
    // With no notes copied, lo is still above hi, and this returns before an undo step is pushed.
    if (lo > hi)
        return;
    sequence->pushUndo();
    for (auto& n : copies)
        invertNote (n, hi + lo);
    sequence->replaceNotesById (copies);
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::stretchSelection (double factor)
{
    auto copies = selectedCopies (*sequence, selectedNoteIds);
    // Written as a negated test so that a NaN factor is refused too.
    if (copies.empty() || ! (factor > 0.0))
        return;
    // The earliest start stays fixed and the rest scales away from it: with anchor 4 and factor 2,
    // a note at 6 with length 1 moves to 8 with length 2.
    double anchor = 1.0e9;
    for (const auto& n : copies)
        anchor = std::min (anchor, n.start);
    sequence->pushUndo();

    const int lane = expressionCcLaneId;
    std::vector<CCPointRef> carried;
    // Lane points must be gathered before the notes move, because the ranges use the old starts
    // and ends.
    if (expr.lockOn && lane >= 0)
        for (const auto& n : copies)
            for (const auto& ref : sequence->getCCPointsInRange (lane, n.start, n.getEnd()))
                carried.push_back (ref);

    for (auto& n : copies)
    {
        n.start = (n.start - anchor) * factor + anchor;
        // However small the factor, a note keeps a length of at least 0.01 beat.
        n.len = std::max (0.01, factor * n.len);
    }
    sequence->replaceNotesById (copies);

    if (! carried.empty())
        for (const auto& l : sequence->getCCLanes())
            if (l.id == lane)
            {
                auto points = l.points;
                for (const auto& ref : carried)
                {
                    const auto it = std::find_if (points.begin(), points.end(),
                                                  [&ref] (const CCPoint& p) { return std::abs (p.t - ref.t) <= 1.0e-9; });
                    if (it != points.end())
                        it->t = std::max (0.0, (ref.t - anchor) * factor + anchor);
                }
                // Scaled points can pass ones that were not carried, so time order is restored
                // before the lane is written back.
                std::stable_sort (points.begin(), points.end(), [] (const CCPoint& a, const CCPoint& b) { return a.t < b.t; });
                sequence->setCCLanePoints (lane, points);
                break;
            }
    refreshNoteCache();
    refreshCCLaneCache();
    repaint();
}

void PianoRollEditor::showTimeStretchDialog()
{
    if (selectedNoteIds.empty())
        return;
    const double tempo = tempoSource != nullptr && *tempoSource > 0.0 ? *tempoSource : 120.0;
    // Both fields open with the project tempo, so accepting them unchanged gives a factor of 1.
    const auto text = juce::String (tempo, 2);
    auto* alert = new juce::AlertWindow (
        "Time-Stretch Selection",
        "Match a take recorded at another tempo to this timeline. Stretches from the selection's start; factor = source / target.",
        juce::MessageBoxIconType::NoIcon, this);
    alert->addTextEditor ("src", text, "Selection's source BPM:");
    alert->addTextEditor ("dst", text, "Target BPM (this project):");
    alert->addButton ("Stretch", 1);
    alert->addButton ("Cancel", 0);
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    // The callback runs later, when the editor or the alert may be gone; both are checked before
    // use.
    juce::Component::SafePointer<juce::AlertWindow> safeAlert (alert);
    // The callback runs before the alert deletes itself.
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([safe, safeAlert] (int result)
                            {
                                if (safe != nullptr && safeAlert != nullptr)
                                    safe->applyTimeStretchAnswer (result, safeAlert->getTextEditorContents ("src"),
                                                                  safeAlert->getTextEditorContents ("dst"));
                            }),
                            true);
}

void PianoRollEditor::applyTimeStretchAnswer (int result, const juce::String& source, const juce::String& target)
{
    if (result != 1)
        return;
    const double src = xmlvalues::parseDouble (source, xmlvalues::NonFinite::kept), dst = xmlvalues::parseDouble (target, xmlvalues::NonFinite::kept);
    // A NaN would get past all four comparisons, but it makes the factor NaN, which
    // stretchSelection refuses.
    if (src < 10.0 || src > 999.0 || dst < 10.0 || dst > 999.0)
        return;
    // A source of 100 and a target of 120 give 0.833, so four beats shrink to about 3.33.
    stretchSelection (src / dst);
}

} // namespace tq
