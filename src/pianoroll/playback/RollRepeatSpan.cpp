// The repeat span over the selected notes: its three handles' hit test and press, the drag
// that widens the span or chooses how many copies, and placing the copies (one undo step).

#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

constexpr int kMostCopies = 64;
const char* const kDuplicateHint
    = "Duplicate  |  Click: one copy after the span  |  Drag right: more copies  |  Drag left: copies before";

bool grownHolds (const juce::Rectangle<float>& r, float grow, float x, float y)
{
    if (! (r.getWidth() > 0.0f && r.getHeight() > 0.0f))
        return false;
    return rectHolds (r.expanded (grow), x, y);
}

// Three decimals without trailing zeros (and without a trailing point).
juce::String shortBeats (double v)
{
    auto text = juce::String (v, 3);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

} // namespace

int PianoRollEditor::hitTestRepeatSpanHandle (float x, float y) const
{
    const auto& span = releaseState.repeatSpan;
    if (grownHolds (span.duplicateBounds, 2.0f, x, y))
        return 3;
    if (grownHolds (span.endBounds, 3.0f, x, y))
        return 2;
    if (grownHolds (span.startBounds, 3.0f, x, y))
        return 1;
    return 0;
}

bool PianoRollEditor::repeatSpanMouseDown (const RollPointer& p)
{
    if (! p.modifiers.isLeftButtonDown() || p.modifiers.isRightButtonDown())
        return false;
    const int h = hitTestRepeatSpanHandle (p.position.x, p.position.y);
    if (h == 0)
        return false;
    auto& span = releaseState.repeatSpan;
    span.drag = h;
    span.copies = 0;
    span.pressX = p.position.x;
    boxes.repeatSpanDragActive = true;
    status.modeHint = h == 3 ? juce::String (kDuplicateHint) : juce::String ("Repeat span  |  Drag to add a gap or an overlap  |  Alt: no snap");
    repaint();
    return true;
}

int PianoRollEditor::repeatSpanCopyCount() const
{
    const auto& r = hits.repeatSpan;
    const double length = r.end - r.start;
    if (! (length > 0.0) || r.lastStart >= r.lastEnd)
        return 0;
    const double fit = std::floor (r.lastStart / length + 1.0e-9);
    return fit < 0.0 ? 0 : static_cast<int> (std::min (fit, static_cast<double> (kMostCopies)));
}

bool PianoRollEditor::dragRepeatSpan (const RollPointer& p)
{
    auto& span = releaseState.repeatSpan;
    if (span.drag == 0)
        return false;
    auto& r = hits.repeatSpan;
    const float x = p.position.x;
    const bool alt = p.modifiers.isAltDown();
    if (span.drag == 1 || span.drag == 2)
    {
        double step = 1.0 / 16.0;
        if (! alt && timeSnapping)
        {
            const int divisions = gridDivisionsPerBeat();
            step = divisions > 0 ? 1.0 / divisions : timeSigNumerator * 4.0 / timeSigDenominator;
        }
        const double b = std::max (0.0, snapBeat (xToBeat (x), alt));
        if (span.drag == 1)
            r.start = std::min (r.end - step, b);
        else
            r.end = std::max (r.start + step, b);
        const double length = r.end - r.start;
        status.modeHint = "Repeat span: " + shortBeats (length) + (std::abs (length - 1.0) <= 1.0e-9 ? " beat" : " beats");
    }
    else
    {
        const double length = r.end - r.start;
        const float w = std::max (8.0f, getPixelsPerBeat() * static_cast<float> (length));
        const int n = static_cast<int> (std::floor ((x - span.pressX) / w + 0.5f));
        const int fit = repeatSpanCopyCount();
        span.copies = n < -fit ? -fit : std::min (n, kMostCopies);
        if (span.copies != 0)
        {
            const int count = std::abs (span.copies);
            status.modeHint = "Release: " + juce::String (count) + (count == 1 ? " copy" : " copies")
                              + (span.copies < 0 ? " before" : "");
        }
        else if (x < span.pressX - w / 2.0f)
            status.modeHint = "No room before the song start  |  Drag right for copies after";
        else
            status.modeHint = "Drag right: copies after  |  Drag left: copies before  |  Back here: none";
    }
    repaint();
    return true;
}

void PianoRollEditor::placeRepeatSpanCopies (int count)
{
    auto& r = hits.repeatSpan;
    const double length = r.end - r.start;
    if (sequence == nullptr || r.ids.empty() || ! (length > 0.0))
        return;
    if (count < 0)
        count = -std::min (repeatSpanCopyCount(), -count);
    if (count == 0)
        return;
    const double offset = count < 1 ? -length : length;
    const int rounds = std::abs (count);

    std::vector<NoteData> originals;
    for (const auto& note : noteCache)
        if (std::binary_search (r.ids.begin(), r.ids.end(), note.id))
            originals.push_back (note);
    if (originals.empty())
        return;

    sequence->pushUndo();
    std::set<int> all, lastRound;
    for (int i = 1; i <= rounds; ++i)
    {
        lastRound.clear();
        for (const auto& original : originals)
        {
            NoteData copy = original;
            copy.sgrp = 0;
            copy.start = original.start + i * offset;
            const int id = sequence->addNoteCopy (copy);
            all.insert (id);
            lastRound.insert (id);
        }
    }
    selectedNoteIds = lastRound;
    focusedNoteId = lastRound.empty() ? -1 : *lastRound.begin();
    selectedPoints.clear();
    selectedSegments.clear();
    pointBoxRequested = false;
    refreshNoteCache();
    snapNotesToTuning (all);

    const double moved = rounds * offset;
    r.ids.assign (lastRound.begin(), lastRound.end());
    r.start += moved;
    r.end += moved;
    r.lastStart += moved;
    r.lastEnd += moved;
}

} // namespace tq
