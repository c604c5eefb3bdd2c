// The Cut tool's line: every note the line crosses is split where the line meets its drawn
// curve (a note with pitch points) or crosses its bar (a plain note); optionally the pieces on
// one side are deleted. One undo step for the whole cut.

#include "pianoroll/core/PianoRollEditor.h"

#include "files/NoteSplit.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

constexpr double kShortestNote = 1.0 / 32.0;

// The part [lo, hi] of the segment's parameter that lies between a and b along one axis; false
// when none. A segment that does not move along the axis counts when it lies between them.
bool clipAxis (float from, float delta, float a, float b, float& lo, float& hi)
{
    if (std::abs (delta) < 0.001f)
    {
        if (from < a || from > b)
            return false;
        return true;
    }
    const float ta = (a - from) / delta, tb = (b - from) / delta;
    lo = std::max (lo, std::max (0.0f, std::min (ta, tb)));
    hi = std::min (hi, std::min (1.0f, std::max (ta, tb)));
    return lo <= hi;
}

// The right piece takes the whole semitones its curve starts at into its note number.
void rebaseRightPiece (NoteSequence& sequence, int id)
{
    const auto* found = sequence.findNote (id);
    if (found == nullptr || found->PP.empty())
        return;
    NoteData note = *found;
    const int k = static_cast<int> (std::lround (note.getPitchOffsetAtTime (note.start)));
    if (k == 0 || note.nn + k < 0 || note.nn + k > 127)
        return;
    note.nn += k;
    for (auto& point : note.PP)
        point.p -= k;
    for (auto& region : note.LFO)
    {
        region.p0 -= k;
        region.p1 -= k;
        for (auto& point : region.GP)
            point.v -= k;
    }
    sequence.replaceNote (id, note);
}

// A group left with exactly one note besides `leaving` dissolves: that note is ungrouped.
void ungroupLastMember (NoteSequence& sequence, int group, int leaving)
{
    int other = -1, others = 0;
    for (const auto& n : sequence.getNotes())
        if (n.id != leaving && n.sgrp == group)
        {
            other = n.id;
            ++others;
        }
    if (others != 1)
        return;
    if (const auto* last = sequence.findNote (other))
    {
        NoteData alone = *last;
        alone.sgrp = 0;
        sequence.replaceNote (other, alone);
    }
}

} // namespace

void PianoRollEditor::cutNotesAlongLine (float x0, float y0, float x1, float y1, int mode)
{
    if (sequence == nullptr)
        return;
    const float dx = x1 - x0, dy = y1 - y0;
    const float lengthSq = dx * dx + dy * dy;
    if (! (std::sqrt (lengthSq) >= 1.0f))
        return;
    const float h = getRowHeight(), ppb = getPixelsPerBeat();
    const float minX = std::min (x0, x1) - 2.0f, maxX = std::max (x0, x1) + 2.0f;

    std::vector<std::pair<int, double>> cuts;
    for (const auto& note : noteCache)
    {
        const float left = beatToX (note.start);
        const float right = left + static_cast<float> (note.len) * ppb;
        if (right < minX || left > maxX)
            continue;
        const float top = pitchToY (note.getExactPitch());
        bool crossed = false;
        float cutX = 0.0f;
        if (! note.PP.empty())
        {
            const auto place = placeNote (note);
            const int n = std::max (16, static_cast<int> ((right - left) / 3.0f));
            float best = 1.0f + h / 2.0f;
            for (int i = 0; i <= n; ++i)
            {
                const float f = static_cast<float> (i) / static_cast<float> (n);
                const float sx = left + (right - left) * f;
                const double c = note.len < 1.0e-4 ? 0.0 : note.getPitchOffsetAtTime (note.start + note.len * f);
                const float sy = curveYAt (place, c);
                const float t = juce::jlimit (0.0f, 1.0f, ((sy - y0) * dy + dx * (sx - x0)) / lengthSq);
                const float nx = x0 + t * dx, ny = y0 + t * dy;
                const float vertical = std::abs (ny - sy);
                if (std::abs (nx - sx) < 3.0f && vertical < h / 2.0f && vertical < best)
                {
                    best = vertical;
                    cutX = nx;
                    crossed = true;
                }
            }
        }
        else
        {
            float lo = 0.0f, hi = 1.0f;
            if (clipAxis (x0, dx, left, right, lo, hi) && clipAxis (y0, dy, top, top + h, lo, hi) && lo <= hi)
            {
                cutX = x0 + dx * (lo + hi) / 2.0f;
                crossed = true;
            }
        }
        if (! crossed)
            continue;
        const double beat = xToBeat (cutX);
        if (beat > note.start + 0.01 && beat < note.start + note.len - 0.01)
            cuts.emplace_back (note.id, beat);
    }
    if (cuts.empty())
        return;

    sequence->pushUndo();
    struct Pieces { int left, right, group; };
    std::vector<Pieces> pieces;
    for (const auto& [id, beat] : cuts)
    {
        const auto* original = sequence->findNote (id);
        const int group = original != nullptr ? original->sgrp : 0;
        const auto [leftId, rightId] = splitNoteAt (*sequence, id, beat);
        if (leftId < 0 || rightId < 0)
            continue;
        pieces.push_back ({ leftId, rightId, group });
        rebaseRightPiece (*sequence, rightId);
        for (const int piece : { leftId, rightId })
        {
            reanchorLfoSegments (piece);
            reanchorExpressionLfoSegments (piece);
        }
    }
    if (! pieces.empty())
        if (const auto* left = sequence->findNote (pieces.back().left))
            newNoteLength = std::max (left->len, kShortestNote);

    if ((mode == 1 || mode == 2) && ! pieces.empty())
    {
        std::vector<int> doomed;
        for (const auto& piece : pieces)
            doomed.push_back (mode == 1 ? piece.left : piece.right);
        refreshNoteCache();
        addNoteStrikes (doomed);
        for (size_t i = 0; i < doomed.size(); ++i)
        {
            const int id = doomed[i];
            const auto* found = sequence->findNote (id);
            if (found == nullptr)
                continue;
            // the piece leaves its group (the split's pieces carry the cut note's group, or none)
            const int group = found->sgrp != 0 ? found->sgrp : pieces[i].group;
            if (found->sgrp != 0)
            {
                NoteData ungrouped = *found;
                ungrouped.sgrp = 0;
                sequence->replaceNote (id, ungrouped);
            }
            if (group != 0)
                ungroupLastMember (*sequence, group, id);
            sequence->removeNoteById (id);
            selectedNoteIds.erase (id);
            if (focusedNoteId == id)
                focusedNoteId = -1;
        }
    }
    refreshNoteCache();
}

} // namespace tq
