// The trigger dialog's edits: the hand-back, note learning, adding and deleting cues and
// routes, the rest point, the route curve editor and the live inputs the routes read.

#include "pianoroll/playback/MidiTriggerDialog.h"

#include "app/UiStyle.h"
#include "ui/DeferredCalls.h"
#include "ui/RollUtilities.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "tools/dialogs/ModCurveEditor.h"

#include <cmath>

namespace tq
{

namespace
{
// An index into a list that loses entry `removed`: -1 when it was that entry, one less after it.
int indexAfterErase (int index, int removed)
{
    // With index 3, removing 1 gives 2, removing 3 gives -1 and removing 5 leaves 3. An index of
    // -1 stays -1, because the callers pass a removed position of at least 0.
    if (index == removed)
        return -1;
    return index > removed ? index - 1 : index;
}
} // namespace

void MidiTriggerDialog::handBack()
{
    if (onCuesChanged)
        onCuesChanged();
    repaint();
}

// Dialog and processor each hold the learning row, so changes go through here to keep the two in
// step. A row of -1 ends learning.
void MidiTriggerDialog::setLearnRow (int row)
{
    learnCueIndex = row;
    if (processor != nullptr)
        processor->startTriggerLearn (row);
}

void MidiTriggerDialog::addTrigger()
{
    if (cues.size() >= static_cast<size_t> (kMaxCues))
        return;
    // Taken before the push, so it is also the new cue's index, which becomes the selection below.
    const int count = static_cast<int> (cues.size());
    TriggerCue cue;
    // The cap of 16 cues keeps this default between 48 and 63. Colours repeat after eight: the
    // ninth cue gets index 0 again.
    cue.note = 48 + count;
    cue.colorIndex = count % 8;
    cue.name = "Trigger " + juce::String (count + 1);
    cue.beat = 0.0;
    // Negative means unset: the END menu shows it as the global loop end, the LOOP BACK menu as
    // Auto.
    cue.endBeat = -1.0;
    cue.loopDur = -1.0;
    cue.loopBack = -1.0;
    if (getSelectionRange)
    {
        const auto [start, end] = getSelectionRange();
        // The "none" answer of (-1, -1) fails the first test and an empty range the second. A
        // selection from 4 to 8 gives a cue at 4 with a length of 4.
        if (start >= 0.0 && start < end)
        {
            cue.beat = start;
            cue.endBeat = end;
            cue.loopDur = end - start;
        }
    }
    cues.push_back (cue);
    selectedRow = count;
    updateSize();
    handBack();
}

void MidiTriggerDialog::deleteTrigger (int row)
{
    if (row < 0 || row >= static_cast<int> (cues.size()))
        return;
    cues.erase (cues.begin() + row);
    // Learning on an earlier row is left alone. Deleting row 1 while row 3 learns arms row 2 again
    // through setLearnRow, so the processor's row moves too.
    if (learnCueIndex >= 0 && learnCueIndex >= row)
        setLearnRow (indexAfterErase (learnCueIndex, row));
    selectedRow = indexAfterErase (selectedRow, row);
    learnedRow = indexAfterErase (learnedRow, row);
    updateSize();
    handBack();
}

void MidiTriggerDialog::addRoute()
{
    auto* list = routes();
    if (list == nullptr || list->size() >= static_cast<size_t> (kMaxRoutes))
        return;
    TriggerModRoute r;
    r.enabled = true;
    // The source menu lists 6 as the trigger key's velocity.
    r.source = 6;
    ensureDefaultCurve (r);
    list->push_back (std::move (r));
    updateSize();
    handBack();
}

void MidiTriggerDialog::removeRoute (int route)
{
    auto* list = routes();
    if (list == nullptr || route < 0 || route >= static_cast<int> (list->size()))
        return;
    // An editor open on this route closes first; one on a later route follows it up.
    if (curveEditorRoute == route)
        closeCurveEditor();
    list->erase (list->begin() + route);
    // After a close the editor pointer is already null, which gives -1. An editor on route 4 moves
    // to 3 when route 1 goes, and its callbacks follow because they read this index at call time.
    curveEditorRoute = curveEditor != nullptr ? indexAfterErase (curveEditorRoute, route) : -1;
    routeLearnRoute = indexAfterErase (routeLearnRoute, route);
    restDragRoute = -1;
    updateSize();
    handBack();
}

void MidiTriggerDialog::setRestPoint (int route, float x, bool snap)
{
    auto* list = routes();
    if (list == nullptr || route < 0 || route >= static_cast<int> (list->size())
        || route >= static_cast<int> (hits.routes.size()))
        return;
    const auto& area = hits.routes[static_cast<size_t> (route)].rest;
    // An empty area gives no width to divide by.
    if (area.isEmpty())
        return;
    // With the area at x 100 and 80 wide, a pointer at 120 gives 0.25; positions beyond either
    // side stop at 0 or 1.
    double a = std::clamp (static_cast<double> ((x - area.getX()) / area.getWidth()), 0.0, 1.0);
    // Snapping picks an end or the middle: 0.2 becomes 0, 0.8 becomes 1, and exactly 0.25 or 0.75
    // becomes 0.5.
    if (snap)
        a = a < 0.25 ? 0.0 : a > 0.75 ? 1.0 : 0.5;
    (*list)[static_cast<size_t> (route)].anchor = a;
    restDragRoute = route;
    handBack();
}

// The row must exist, as it is used without a check.
double MidiTriggerDialog::loopBackEffectiveEnd (int row) const
{
    const auto& cue = cues[static_cast<size_t> (row)];
    if (cue.endBeat > cue.beat)
        return cue.endBeat;
    const double B = getBarLengthBeats();
    // Starting one bar out means a cue with no later notes still gets a one-bar loop.
    double reach = cue.beat + B;
    if (processor != nullptr)
        for (const auto& n : processor->mainSequence.getNotes())
            if (n.start + n.len > cue.beat)
                reach = std::max (reach, n.start + n.len);
    // For a cue at 2 with 4-beat bars and the last note ending at 11, 9 beats are 2.25 bars,
    // rounded up to 3, so the end is 14.
    return cue.beat + std::ceil ((reach - cue.beat) / B) * B;
}

double MidiTriggerDialog::getRouteLiveInput (int route) const
{
    const auto* list = routes();
    // The curve editor may ask after its route index has gone to -1; it then reads 0.
    if (list == nullptr || route < 0 || route >= static_cast<int> (list->size()))
        return 0.0;
    return processor->publishedLiveInput.readNormalised ((*list)[static_cast<size_t> (route)]);
}

void MidiTriggerDialog::closeCurveEditor()
{
    // Cleared first, so the editor's callbacks find no route to write to while it waits to be
    // deleted.
    curveEditorRoute = -1;
    if (curveEditor == nullptr)
        return;
    // The editor may be inside its own button's handler: it goes once that returns.
    std::unique_ptr<juce::Component> editor (curveEditor.release());
    if (auto* parent = editor->getParentComponent())
        removeAndDeleteChildLater (*parent, editor);
    else
        deleteComponentLater (std::move (editor));
    repaint();
}

void MidiTriggerDialog::openRouteCurveEditor (int route)
{
    auto* list = routes();
    if (list == nullptr || route < 0 || route >= static_cast<int> (list->size()))
        return;
    // Any open editor must leave through the deferred path; assigning a new one over it would
    // delete it on the spot.
    closeCurveEditor();
    auto& r = (*list)[static_cast<size_t> (route)];
    ensureDefaultCurve (r);

    curveEditor = std::make_unique<ModCurveEditor>();
    auto& editor = *curveEditor;
    curveEditorRoute = route;
    editor.loadRoute (r, r.target);
    // Indexed by source number. Entry 5 is blank because controllers build their label from the CC
    // number, and sources outside 1 to 6 read "Input".
    static const char* const inputs[] = { "Input", "MPE Note Bend", "Pressure", "Slide (CC74)", "Pitch Wheel", "", "Velocity" };
    editor.inputLabel = r.source == 5 ? "CC " + juce::String (r.sourceCc) : juce::String (r.source >= 1 && r.source <= 6 ? inputs[r.source] : inputs[0]);
    editor.outputLabel = r.target == 1 ? "Pitch (st)" : r.target == 2 ? "Pressure" : r.target == 3 ? "Slide" : r.target == 5 ? "Velocity" : "Output";
    editor.anchor = r.anchor;
    editor.overrideMode = r.override;
    // The editor usually sits in the parent and is deleted late, so its callbacks must cope with a
    // dialog that has already gone.
    juce::Component::SafePointer<MidiTriggerDialog> safe (this);
    editor.getLiveInput = [safe]
    { return safe != nullptr ? safe->getRouteLiveInput (safe->curveEditorRoute) : 0.0; };
    // Saved after the default curve is ensured, so Cancel puts back what the editor opened with.
    savedCurve = r.curve;
    savedOutMin = r.outMin;
    savedOutMax = r.outMax;

    // Finds the route afresh on each call, since adding or removing routes can move the entries
    // and leave a kept reference dangling.
    const auto edited = [safe]() -> TriggerModRoute*
    {
        if (safe == nullptr || safe->curveEditor == nullptr)
            return nullptr;
        auto* l = safe->routes();
        const int i = safe->curveEditorRoute;
        return l != nullptr && i >= 0 && i < static_cast<int> (l->size()) ? &(*l)[static_cast<size_t> (i)] : nullptr;
    };
    editor.onChange = [safe, edited]
    {
        if (auto* target = edited())
        {
            target->curve = toRouteCurve (safe->curveEditor->canvas.points);
            target->outMin = safe->curveEditor->outMin;
            target->outMax = safe->curveEditor->outMax;
            safe->handBack();
        }
    };
    editor.onApply = [safe]
    {
        // onChange has already written each edit to the route, so applying only has to close.
        if (safe != nullptr)
            safe->closeCurveEditor();
    };
    editor.onCancel = [safe, edited]
    {
        // The restore comes before the close, which resets the route index and would leave nothing
        // to restore into.
        if (auto* target = edited())
        {
            target->curve = safe->savedCurve;
            target->outMin = safe->savedOutMin;
            target->outMax = safe->savedOutMax;
        }
        if (safe != nullptr)
        {
            safe->closeCurveEditor();
            safe->handBack();
        }
    };

    const float s = getUiScaleFactor();
    // The parent is preferred so that the dialog's own bounds don't clip the editor. The position
    // is in the host's coordinates.
    auto* host = getParentComponent() != nullptr ? getParentComponent() : static_cast<juce::Component*> (this);
    const int w = static_cast<int> (370.0f * s), h = static_cast<int> (410.0f * s);
    editor.setBounds (juce::Rectangle<int> (w, h).withCentre (host->getLocalBounds().getCentre()));
    host->addAndMakeVisible (editor);
    editor.toFront (false);
}

} // namespace tq
