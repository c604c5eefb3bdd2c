// The Detuned Unison rail: pulling the top or bottom handle of one flat note's box spreads it
// into detuned voices; the wheel, the keys and the panel set the voice count, the rail edits a
// depth envelope along the note. One undo step for the whole operation; cancel leaves none.

#include "pianoroll/tools/RollWarpTools.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "tools/generators/DetunedUnison.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Replaces one note with a set of detuned copies and rebuilds them as the settings change, until
// the user applies or cancels. startQuickDetune() takes the undo snapshot, saves the source note
// and removes it from the sequence; previewDetune() then swaps the old voices for new ones. The
// pointer, wheel and key handlers edit depth, voices or envelope in the shared detune state and
// call it again. commitQuickDetune() keeps the current voices, while cancelQuickDetune() brings
// the source back. drawQuickDetune() also sets the rectangles and point positions the pointer
// handlers test, so hits follow the last paint.
PitchPoint envelopePoint (double t, double v)
{
    PitchPoint p;
    p.t = t;
    p.p = v;
    return p;
}

// Lowest and highest pitch a note's curve reaches.
std::pair<double, double> pitchExtent (const NoteData& n)
{
    const double base = n.nn + n.mp;
    double lo = base, hi = base;
    for (const auto& p : n.PP)
    {
        lo = std::min (lo, base + p.p);
        hi = std::max (hi, base + p.p);
    }
    // The curve may swing beyond its points between them, so it is also read at 21 places, t = 0,
    // 0.05 and so on to 1.
    if (! n.PP.empty())
        for (int i = 0; i <= 20; ++i)
        {
            const double v = base + evaluatePitchCurve (n.PP, i / 20.0);
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
    return { lo, hi };
}

} // namespace

// The centre the pull is measured from. The pitch curve is left out: nn 60 with mp 0.25 gives
// 60.25 whatever PP holds.
double RollWarpTools::sourcePitch() const
{
    return detune.source.nn + detune.source.mp;
}

// Leaves source, sourceId, sourceIndex, undoId, voices and fromTop alone; startQuickDetune() fills
// them after this call. Clearing previewIds only forgets the ids: the notes stay in the sequence,
// which is how a commit keeps them.
void RollWarpTools::resetDetune()
{
    auto& d = detune;
    d.armed = d.pulling = false;
    d.previewIds.clear();
    d.dragPoint = d.hoverPoint = -1;
    d.railRect = d.panelRect = d.minusRect = d.voicesRect = d.plusRect = d.applyRect = d.cancelRect = {};
    d.pointPositions.clear();
    d.depth = d.lastDepth = 0.0;
    d.lastVoices = 0;
    d.envelope = { envelopePoint (0.0, 1.0), envelopePoint (1.0, 1.0) };
}

void RollWarpTools::setDetuneHint (bool withWheel)
{
    roll.status.modeHint = "Detune  " + juce::String (detune.depth, 2) + " st  |  " + juce::String (detune.voices)
                           + (withWheel ? " voices (wheel)  |  Ctrl: free cents" : " voices");
}

bool RollWarpTools::startQuickDetune (int handle, juce::Point<float>)
{
    if (detune.armed || detune.pulling || (handle != 1 && handle != 5) || roll.lfoGen.generator != nullptr || mesh.active)
        return false;
    int id = -1;
    if (roll.selectedNoteIds.size() == 1)
        id = *roll.selectedNoteIds.begin();
    else if (roll.selectedNoteIds.empty())
        id = roll.focusedNoteId;
    const auto* note = id >= 0 ? roll.findCachedNote (id) : nullptr;
    if (note == nullptr)
        return false;
    const auto [lo, hi] = pitchExtent (*note);
    // Only a nearly flat note qualifies: a curve spanning one semitone passes, 1.2 is refused. The
    // extra 0.001 absorbs rounding.
    if (hi - lo > 1.001)
        return false;
    settleStateSwitchBeforePreview (roll);
    note = roll.findCachedNote (id);  // (a switch that landed leaves other notes)
    if (note == nullptr)
        return false;

    auto& seq = *roll.getSequence();
    // The snapshot has to be taken before the source is removed, since cancel goes back to it; its
    // id is kept so cancel can tell whether it is still the newest entry.
    seq.pushUndo();
    resetDetune();
    detune.undoId = seq.getNewestUndoId();
    detune.source = *note;
    detune.sourceId = id;
    detune.voices = std::clamp (AppSettings::getInstance().quickDetuneVoices, 2, 9);
    detune.armed = detune.pulling = true;
    detune.fromTop = handle == 1;
    NoteList before;
    seq.copyNotesInto (before);
    detune.sourceIndex = static_cast<int> (std::find_if (before.begin(), before.end(), [id] (const NoteData& n) { return n.id == id; })
                                           - before.begin());
    seq.removeNoteById (id);
    detune.depth = 0.0;
    previewDetune();
    roll.status.modeHint = "Pull for spread  |  wheel: voices  |  Ctrl: free cents";
    roll.repaint();
    return true;
}

// Turns the given sequence back into its state before the preview without touching the tool's own
// state. Mesh notes are replaced by their saved versions; detune voices are removed and the source
// is put back.
void RollWarpTools::restoreNotesBeforePreview (NoteSequence& notes) const
{
    if (mesh.active)
    {
        std::vector<NoteData> saved;
        saved.reserve (mesh.savedNotes.size());
        for (const auto& [id, n] : mesh.savedNotes)
            saved.push_back (n);
        notes.replaceNotesById (saved);
    }
    if (! isDetuneArmed())
        return;
    for (const int id : detune.previewIds)
        notes.removeNoteById (id);
    // The check keeps the source from being inserted twice when the sequence already holds it. The
    // index is clamped since the list may now be shorter: place 5 in a list of 3 becomes 3, the
    // end.
    if (detune.sourceId >= 0 && notes.findNote (detune.sourceId) == nullptr)
    {
        auto list = notes.getNotes();
        list.insert (list.begin() + std::clamp (detune.sourceIndex, 0, static_cast<int> (list.size())), detune.source);
        notes.setNotesKeepingIds (list);
    }
}

void RollWarpTools::removePreviewVoices()
{
    auto& seq = *roll.getSequence();
    seq.beginUpdate();
    for (const int id : detune.previewIds)
        seq.removeNoteById (id);
    seq.endUpdate();
    detune.previewIds.clear();
}

// Rebuilds the whole set instead of adjusting voices in place, so previewIds, selection and focus
// are rewritten from the ids the sequence returns.
void RollWarpTools::previewDetune()
{
    const ToolPreviewStep step (roll);
    removePreviewVoices();
    std::vector<NoteData> voices;
    if (detune.depth > 1.0e-4)
        voices = generateUnisonVoices (detune.source, detune.voices, detune.depth, detune.envelope);
    // At zero depth, or when the generator gives nothing, a plain copy of the source stands in, so
    // the note does not vanish at the start of a pull.
    if (voices.empty())
        voices = { detune.source };
    roll.selectedNoteIds.clear();
    auto& seq = *roll.getSequence();
    for (auto& v : voices)
    {
        const int id = seq.addNoteCopy (v);
        detune.previewIds.push_back (id);
        roll.selectedNoteIds.insert (id);
    }
    roll.focusedNoteId = detune.previewIds.empty() ? -1 : detune.previewIds.front();
    detune.lastDepth = detune.depth;
    detune.lastVoices = detune.voices;
    roll.refreshNoteCache();
    roll.repaint();
}

// The voices are already in the sequence and covered by the snapshot from the start, so no further
// undo entry is pushed here.
void RollWarpTools::commitQuickDetune()
{
    if (! isDetuneArmed())
        return;
    auto& settings = AppSettings::getInstance();
    settings.set (&AppSettings::quickDetuneVoices, std::clamp (detune.voices, 2, 9));
    settings.set (&AppSettings::quickDetuneSpread, detune.depth);
    // Must come before resetDetune(), which empties previewIds.
    roll.selectedNoteIds = { detune.previewIds.begin(), detune.previewIds.end() };
    roll.focusedNoteId = detune.previewIds.empty() ? -1 : detune.previewIds.front();
    resetDetune();
    roll.status.modeHint = {};
    roll.updateToolCursor();
    roll.refreshNoteCache();
    roll.repaint();
    keepNotesAfterToolClose (roll);
}

void RollWarpTools::cancelQuickDetune()
{
    if (! isDetuneArmed())
        return;
    auto& seq = *roll.getSequence();
    removePreviewVoices();
    // The start's undo entry goes back without a redo entry while it is still the newest;
    // after an unrelated edit the source is written back under its own id and place instead.
    const int sourceId = detune.sourceId;
    if (! seq.revertUndo (detune.undoId))
    {
        NoteList notes;
        seq.copyNotesInto (notes);
        notes.insert (notes.begin() + std::clamp (detune.sourceIndex, 0, static_cast<int> (notes.size())), detune.source);
        seq.setNotesKeepingIds (notes);
    }
    roll.syncGrooveFromSequence();
    roll.refreshNoteCache();
    // The selection still holds the ids of voices that are gone; the source takes their place if
    // it is found again.
    roll.selectedNoteIds.clear();
    if (roll.findCachedNote (sourceId) != nullptr)
    {
        roll.selectedNoteIds.insert (sourceId);
        roll.focusedNoteId = sourceId;
    }
    resetDetune();
    roll.status.modeHint = {};
    roll.updateToolCursor();
    roll.repaint();
    keepNotesAfterToolClose (roll);
}

// ---- pointer, wheel and keys -------------------------------------------------------------------

bool RollWarpTools::detuneMouseDown (const RollPointer& p)
{
    auto& d = detune;
    // Tests run in a fixed order: buttons, panel, envelope points, rail. A press that hits none of
    // them commits the voices.
    if (! d.armed || d.pulling)
        return false;
    const auto pos = p.position;
    if (d.applyRect.contains (pos))
    {
        commitQuickDetune();
        return true;
    }
    if (d.cancelRect.contains (pos))
    {
        cancelQuickDetune();
        return true;
    }
    if (d.minusRect.contains (pos) || d.plusRect.contains (pos))
    {
        d.voices = d.minusRect.contains (pos) ? std::max (d.voices - 1, 2) : std::min (d.voices + 1, 9);
        previewDetune();
        return true;
    }
    // Swallows presses between the buttons, which would otherwise fall through and commit.
    if (d.panelRect.contains (pos))
        return true;
    for (size_t i = 0; i < d.pointPositions.size() && i < d.envelope.size(); ++i)
        if (d.pointPositions[i].getDistanceFrom (pos) <= 8.0f)
        {
            if (! p.modifiers.isAltDown() && ! p.modifiers.isRightButtonDown())
                d.dragPoint = static_cast<int> (i);
            else if (i > 0 && i + 1 < d.envelope.size())
            {
                // Only inner points can be removed; the first and last stay, so the envelope keeps
                // its ends. An Alt or right press on an end is taken without effect.
                d.envelope.erase (d.envelope.begin() + static_cast<std::ptrdiff_t> (i));
                previewDetune();
            }
            return true;
        }
    const auto& r = d.railRect;
    if (r.withY (r.getY() - 6.0f).withHeight (r.getHeight() + 12.0f).contains (pos) && r.getWidth() > 0.0f)
    {
        // With a rail from x 100, 200 wide, a press at x 150 gives t 0.25; 9 px above the bottom
        // of the 18 px rail gives v 0.5. The limits on t keep a new point inside the two ends.
        const double t = std::clamp ((pos.x - r.getX()) / static_cast<double> (r.getWidth()), 0.001, 0.999);
        const double v = std::clamp ((r.getBottom() - pos.y) / static_cast<double> (r.getHeight()), 0.0, 1.0);
        d.envelope.push_back (envelopePoint (t, v));
        std::stable_sort (d.envelope.begin(), d.envelope.end(), [] (const auto& a, const auto& b) { return a.t < b.t; });
        // Sorting may have moved the new point, so it is looked up by value to let the same press
        // go on dragging it.
        for (size_t i = 0; i < d.envelope.size(); ++i)
            if (d.envelope[i].t == t && d.envelope[i].p == v)
                d.dragPoint = static_cast<int> (i);
        previewDetune();
        return true;
    }
    commitQuickDetune();
    return false;  // the press goes on as an ordinary press
}

bool RollWarpTools::detuneDragHint (const RollPointer& p)
{
    auto& d = detune;
    if (! isDetuneArmed())
        return false;
    if (d.pulling)
    {
        // Distance only: pulling above or below the source pitch spreads alike, whichever handle
        // was taken.
        double depth = std::abs (screenToBeatPitch (p.position.x, p.position.y).pitch - sourcePitch());
        // Without Ctrl the depth moves in half semitones: 1.3 becomes 1.5 and 1.2 becomes 1.0.
        if (! p.modifiers.isCtrlDown())
            depth = std::round (depth * 2.0) / 2.0;
        depth = std::clamp (depth, 0.0, 12.0);
        if (std::abs (depth - d.lastDepth) > 0.005)
        {
            d.depth = depth;
            previewDetune();
        }
        setDetuneHint (true);
        roll.repaint();
        return true;
    }
    if (d.dragPoint < 0 || d.dragPoint >= static_cast<int> (d.envelope.size()))
        return false;
    const auto& r = d.railRect;
    auto& pt = d.envelope[static_cast<size_t> (d.dragPoint)];
    pt.p = std::clamp ((r.getBottom() - p.position.y) / std::max (1.0, static_cast<double> (r.getHeight())), 0.0, 1.0);
    const auto i = static_cast<size_t> (d.dragPoint);
    // End points move only up and down. An inner point stays 0.005 clear of its neighbours:
    // between 0 and 0.5 it can go from 0.005 to 0.495. That keeps the list sorted and dragPoint on
    // the same point.
    if (i > 0 && i + 1 < d.envelope.size())
        pt.t = std::clamp ((p.position.x - r.getX()) / std::max (1.0, static_cast<double> (r.getWidth())),
                           d.envelope[i - 1].t + 0.005, d.envelope[i + 1].t - 0.005);
    previewDetune();
    return true;
}

void RollWarpTools::detuneMouseUp (const RollPointer&)
{
    auto& d = detune;
    if (d.pulling)
    {
        d.pulling = false;
        // A click without a pull, or a pull taken back to zero, counts as a cancel: the preview
        // goes and the source returns.
        if (d.depth < 0.01)
        {
            cancelQuickDetune();
            return;
        }
        roll.status.modeHint = "Detune armed  |  drag rail points: depth  |  click rail: add  |  wheel: voices  |  "
                               "Enter: apply  |  Esc: cancel";
    }
    d.dragPoint = -1;
    roll.repaint();
}

bool RollWarpTools::detuneHover (const RollPointer& p)
{
    auto& d = detune;
    if (! isDetuneArmed())
        return false;
    d.hoverPoint = -1;
    for (size_t i = 0; i < d.pointPositions.size(); ++i)
        if (d.pointPositions[i].getDistanceFrom (p.position) <= 8.0f)
            d.hoverPoint = static_cast<int> (i);
    const bool over = d.hoverPoint >= 0 || d.railRect.contains (p.position) || d.panelRect.contains (p.position);
    if (over)
        roll.setHoverCursor (juce::MouseCursor::PointingHandCursor);
    else
        roll.updateToolCursor();
    roll.repaint();
    return over;
}

bool RollWarpTools::detuneWheel (const RollPointer& p, float deltaY)
{
    auto& d = detune;
    if (! isDetuneArmed() || std::abs (deltaY) < 0.001f)
        return false;
    // During the pull the wheel counts anywhere; later only over the rail or the panel, so
    // elsewhere it is left to the caller.
    if (! (d.pulling || d.railRect.contains (p.position) || d.panelRect.contains (p.position)))
        return false;
    d.voices = std::clamp (d.voices + (deltaY > 0.0f ? 1 : -1), 2, 9);
    previewDetune();
    setDetuneHint (false);
    return true;
}

bool RollWarpTools::detuneKeyPressed (const juce::KeyPress& key)
{
    // armed is set during the pull as well, so Enter, Esc and the arrows already work then.
    if (! detune.armed)
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
        commitQuickDetune();
    else if (code == juce::KeyPress::escapeKey)
        cancelQuickDetune();
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        detune.voices = std::clamp (detune.voices + (code == juce::KeyPress::upKey ? 1 : -1), 2, 9);
        previewDetune();
    }
    else
        return false;
    return true;
}

// ---- drawing -----------------------------------------------------------------------------------

void RollWarpTools::drawQuickDetune (juce::Graphics& g)
{
    auto& d = detune;
    if (! isDetuneArmed())
        return;
    const auto area = roll.getRollContentArea();
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.toNearestInt());

    const auto& n = d.source;
    const float x = roll.beatToX (n.start);
    // At least 40 px, so a very short note still gets a rail with room for its points.
    const float w = std::max (roll.beatToX (n.start + n.len) - x, 40.0f);
    // Measured from the highest pitch plus the full depth, so the rail sits clear of the top
    // voice: 28 px up with an 18 px rail leaves a 10 px gap, unless the clamp below moves it.
    const double top = pitchExtent (n).second + d.depth;
    float y = beatPitchToScreen (n.start, top).y - 28.0f;
    // The upper limit is raised to the lower one when the area is under 22 px high, because
    // std::clamp needs an ordered range.
    y = std::clamp (y, area.getY() + 2.0f, std::max (area.getY() + 2.0f, area.getBottom() - 2.0f - 18.0f));
    d.railRect = { x, y, w, 18.0f };
    const auto& r = d.railRect;

    g.setColour (juce::Colour (0xE00B111C));
    g.fillRect (r);
    juce::Path line, fill;
    d.pointPositions.clear();
    for (const auto& p : d.envelope)
        d.pointPositions.push_back ({ r.getX() + static_cast<float> (p.t) * r.getWidth(),
                                      r.getBottom() - static_cast<float> (p.p) * r.getHeight() });
    for (size_t i = 0; i < d.pointPositions.size(); ++i)
        i == 0 ? line.startNewSubPath (d.pointPositions[i]) : line.lineTo (d.pointPositions[i]);
    fill = line;
    if (! d.pointPositions.empty())
    {
        fill.lineTo (d.pointPositions.back().x, r.getBottom());
        fill.lineTo (d.pointPositions.front().x, r.getBottom());
        fill.closeSubPath();
    }
    g.setColour (juce::Colour (0x2EF59E0B));
    g.fillPath (fill);
    g.setColour (juce::Colour (0xF2F59E0B));
    g.strokePath (line, juce::PathStrokeType (1.6f));
    for (size_t i = 0; i < d.pointPositions.size(); ++i)
    {
        const bool hot = static_cast<int> (i) == d.hoverPoint || static_cast<int> (i) == d.dragPoint;
        const float s = hot ? 4.5f : 3.5f;
        g.setColour (hot ? juce::Colour (0xFFFBBF24) : juce::Colours::white);
        g.fillEllipse (d.pointPositions[i].x - s, d.pointPositions[i].y - s, 2 * s, 2 * s);
    }
    const auto dot = juce::String::fromUTF8 ("\xc2\xb7");
    g.setFont (makeSairaSemiBoldFont (8.5f));
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.drawText ("DETUNE  " + juce::String (d.depth, 2) + " st  " + dot + "  " + juce::String (d.voices) + " voices  " + dot
                    + "  depth",
                r.reduced (4.0f, 0.0f).toNearestInt(), juce::Justification::centredLeft, true);

    // The guide runs from the source pitch toward the pulled handle's side, since the depth itself
    // has no sign.
    if (d.pulling && d.depth > 0.0)
    {
        const float gxLine = r.getX() - 8.0f;
        const float y0 = beatPitchToScreen (n.start, sourcePitch()).y;
        const float y1 = beatPitchToScreen (n.start, sourcePitch() + (d.fromTop ? d.depth : -d.depth)).y;
        g.setColour (juce::Colour (0xF59E0B).withAlpha (0.9f));
        g.drawLine (gxLine, y0, gxLine, y1, 1.5f);
        g.drawLine (gxLine - 3.0f, y0, gxLine + 3.0f, y0, 1.5f);
        g.drawLine (gxLine - 3.0f, y1, gxLine + 3.0f, y1, 1.5f);
    }

    // panel
    float px = r.getRight() - 300.0f;
    px = std::clamp (px, area.getX() + 4.0f, std::max (area.getX() + 4.0f, area.getRight() - 4.0f - 300.0f));
    float py = r.getBottom() + 6.0f;
    // Below the rail if the panel fits, otherwise above it: 32 px is its height of 26 plus the
    // same 6 px gap.
    if (py + 26.0f > area.getBottom())
        py = r.getY() - 32.0f;
    d.panelRect = { px, py, 300.0f, 26.0f };
    g.setColour (juce::Colour (0x55000000));
    g.fillRoundedRectangle (d.panelRect.translated (0.0f, 2.0f), 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF4141C2C), px, py, juce::Colour (0xF40B111C), px, py + 26.0f, false));
    g.fillRoundedRectangle (d.panelRect, 6.0f);
    g.setColour (juce::Colour (0x2AFFFFFF));
    g.drawRoundedRectangle (d.panelRect, 6.0f, 1.0f);

    const auto accent = getTheme().getAccentColour();
    float bx = px + 5.0f;
    // Draws a button and stores its rectangle for the hit tests, then advances bx. The five widths
    // with their gaps end 293 px in, inside the 300 px panel, so another button or a much wider
    // one needs a wider panel.
    const auto button = [&] (juce::Rectangle<float>& slot, float width, const juce::String& text, bool highlighted)
    {
        slot = { bx, py + 3.0f, width, 20.0f };
        bx += width + 5.0f;
        g.setColour (highlighted ? accent.withAlpha (static_cast<juce::uint8> (0x59)) : juce::Colour (0x12FFFFFF));
        g.fillRoundedRectangle (slot, 4.0f);
        g.setColour (highlighted ? accent.withAlpha (static_cast<juce::uint8> (0xE6)) : juce::Colour (0x22FFFFFF));
        g.drawRoundedRectangle (slot, 4.0f, 0.8f);
        g.setColour (juce::Colours::white);
        g.setFont (makeSairaSemiBoldFont (9.5f));
        g.drawText (text, slot.toNearestInt(), juce::Justification::centred, true);
    };
    button (d.minusRect, 22.0f, juce::String::fromUTF8 ("\xe2\x88\x92"), false);
    button (d.voicesRect, 60.0f, juce::String (d.voices) + " VOICES", true);
    button (d.plusRect, 22.0f, "+", false);
    button (d.applyRect, 82.0f, "APPLY  Enter", true);
    button (d.cancelRect, 82.0f, "CANCEL  Esc", false);
}

} // namespace tq
