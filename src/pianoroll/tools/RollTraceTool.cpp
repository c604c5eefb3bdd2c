/*
 * Turns a drag over the current scan into a live preview of notes. A press pins the scan's
 * snapshot, each drag step adds to the path and has the extractor work out the preview again, and
 * the paint slot draws it. All points are measured against the pinned snapshot, so the trace is
 * dropped as soon as another one becomes current. The roll reaches the tool only through the hooks
 * set in install().
 */
#include "pianoroll/tools/RollTraceTool.h"

#include "app/Theme.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

namespace tq
{

RollTraceTool::RollTraceTool (PianoRollEditor& r) : roll (r) {}

// Both press routes lead to start(). The callbacks hold a bare pointer to this tool, so it must
// live as long as the roll can call them.
void RollTraceTool::install()
{
    roll.releaseSeams.trace = this;
    roll.commandHooks.spectrogramTracePress = [this] (juce::Point<float> at, juce::ModifierKeys mods) { return start (at, mods); };
    roll.brushTool.tracePress = [this] (const RollPointer& p) { return start (p.position, p.modifiers); };
    roll.panelDrags.serve (RollPanelDrag::scanTrace, [this] (const RollPointer& p) { return drag (p); });
    roll.paintSlots.fill (PaintSlot::tracePreview, [this] (juce::Graphics& g) { paintPreview (g); });
}

// The bare address does not keep the snapshot alive, so it suits comparison rather than reading.
const void* RollTraceTool::currentSnapshot() const
{
    return extractor != nullptr ? extractor->currentSnapshot().get() : nullptr;
}

StrokePoint RollTraceTool::pointToBeatAndPitch (juce::Point<float> at) const
{
    StrokePoint q;
    // The pitch is valid even when a later check returns early; the beat then keeps its default.
    q.pitch = roll.pitchUnderPoint (at.y);
    if (extractor == nullptr)
        return q;
    // Held in a local so that the snapshot stays alive while the bare pointer below is in use. A
    // pinned snapshot goes before the current one.
    const auto current = extractor->currentSnapshot();
    const void* snap = pinned != nullptr ? pinned.get() : current.get();
    if (snap == nullptr)
        return q;
    const auto t = extractor->timing (snap);
    // An empty time range or a scan without frames would make the division below meaningless.
    if (! (t.endBeat > t.startBeat) || t.frameCount <= 0)
        return q;
    const double beat = (at.x - static_cast<float> (roll.keyboardWidth)) / roll.getPixelsPerBeat() + roll.getViewStartBeat();
    // Despite its name, the field holds a frame position within the scan. For a scan from beat 4
    // to 12 with 800 frames, beat 6 gives 2 / 8 * 800 = 200.
    q.beat = (beat - t.startBeat) / (t.endBeat - t.startBeat) * t.frameCount;
    return q;
}

bool RollTraceTool::isInActiveScanRange (juce::Point<float> at) const
{
    if (extractor == nullptr)
        return false;
    const auto snap = extractor->currentSnapshot();
    if (snap == nullptr || ! roll.getRollContentArea().contains (at))
        return false;
    const auto t = extractor->timing (snap.get());
    const double beat = roll.xToBeat (at.x);
    return beat >= t.startBeat && beat <= t.endBeat;
}

bool RollTraceTool::start (juce::Point<float> at, juce::ModifierKeys mods)
{
    // The range check also proves that the extractor and its snapshot exist, which the lines below
    // rely on.
    if (! traceMode || mods.isCtrlDown() || ! mods.isLeftButtonDown() || ! isInActiveScanRange (at))
        return false;
    active = true;
    points.clear();
    // Must precede the first point, which would otherwise be measured against a snapshot left from
    // an earlier trace.
    pinned = extractor->currentSnapshot();
    preview.clear();
    pulsePhase = 0.0f;
    points.push_back (pointToBeatAndPitch (at));
    roll.setMouseCursor (roll.getToolCursor (kToolBrush));
    roll.startTimer (30);
    roll.repaint();
    return true;
}

void RollTraceTool::abandon()
{
    endTrace();
    roll.showHeaderTip ("Scan changed", "Trace again over the new scan");
}

RollDragResult RollTraceTool::drag (const RollPointer& p)
{
    if (! active || extractor == nullptr)
        return RollDragResult::pass;
    // The points are frame positions of the pinned scan and mean nothing in another one. The drag
    // still reports done, so this event is not passed on.
    if (extractor->currentSnapshot().get() != pinned.get())
    {
        abandon();
        roll.repaint();
        return RollDragResult::done;
    }
    const auto q = pointToBeatAndPitch (p.position);
    // Skips jitter: a point is added after more than 0.1 frames or 0.05 in pitch. The preview is
    // still computed from the whole path each time.
    if (points.empty() || std::abs (q.beat - points.back().beat) > 0.1 || std::abs (q.pitch - points.back().pitch) > 0.05)
        points.push_back (q);
    if (points.size() >= 2 && pinned != nullptr)
        preview = extractor->preview (pinned.get(), points, 1.5);
    pulsePhase += 0.15f;
    roll.repaint();
    return RollDragResult::done;
}

void RollTraceTool::endTrace()
{
    active = false;
    preview.clear();
    points.clear();
    pinned.reset();
}

NoteData RollTraceTool::toNoteData (const RollTracedNote& merged) const
{
    return extractor != nullptr ? extractor->toNoteData (merged) : tracedNoteToNoteData (merged);
}

void RollTraceTool::paintPreview (juce::Graphics& g)
{
    if (! active || preview.empty())
        return;
    // Swings between 0 and 1. The phase advances with drag events, so the glow pulses while the
    // pointer moves.
    const float a = 0.5f + 0.5f * std::sin (pulsePhase);
    const auto accent = getTheme().getAccentColour();
    const float rowH = roll.getRowHeight(), ppb = roll.getPixelsPerBeat();
    for (const auto& n : preview)
    {
        const float x0 = roll.beatToX (n.start), w = static_cast<float> (n.length) * ppb;
        if (w < 1.0f || n.points.empty())
            continue;
        // The note's line is placed from the centre of its nearest row, with the remainder added
        // back. A pitch of 60.3 and a point value of 0.2 give row 60 and half a row upwards.
        const int row = static_cast<int> (std::lround (n.pitch));
        const float centre = roll.noteNumberToY (row) + rowH / 2.0f;
        juce::Path path;
        for (size_t i = 0; i < n.points.size(); ++i)
        {
            const auto [t, v] = n.points[i];
            const juce::Point<float> at { x0 + w * static_cast<float> (t), centre - static_cast<float> (n.pitch - row + v) * rowH };
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
        const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
        // Widest and faintest first, so the narrower, stronger strokes lie on top and the line
        // appears to glow.
        g.setColour (accent.withAlpha (0.15f + 0.15f * a));
        g.strokePath (path, juce::PathStrokeType (6.0f, joint, juce::PathStrokeType::rounded));
        g.setColour (accent.withAlpha (0.35f + 0.1f * a));
        g.strokePath (path, juce::PathStrokeType (3.0f, joint, juce::PathStrokeType::rounded));
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xE6)));
        g.strokePath (path, juce::PathStrokeType (1.5f, joint, juce::PathStrokeType::rounded));
    }
}

} // namespace tq
