// The note context menu: what it captures about the click, its items, how it is shown and
// which command each item runs. The commands live in RollNoteMenuCommands.cpp and
// RollNoteCurveCommands.cpp.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollMenuKeyTexts.h"

#include "app/ToolRegistry.h"

namespace tq
{
namespace
{

// Index i of the first pitch-point pair with point[i].t <= t <= point[i+1].t; -1 when none.
int pointPairAround (const PitchPointList& points, double t)
{
    // Both ends count, so a time exactly on a shared point belongs to the earlier pair: points 0,
    // 0.5 and 1 with t 0.5 give 0. Fewer than two points give -1.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i].t <= t && t <= points[i + 1].t)
            return static_cast<int> (i);
    return -1;
}

juce::String countWord (int n) { return juce::String (n) + (n == 1 ? " note" : " notes"); }

} // namespace

// Takes a snapshot of what lay under the click, because the chosen command runs later and no
// longer knows the position. The result holds indices rather than pointers, so
// onNoteContextMenuResult can check them against the note as it is by then.
RollNoteMenuContext PianoRollEditor::captureNoteMenuContext (int targetNoteId, juce::Point<float> at) const
{
    RollNoteMenuContext c;
    c.targetNoteId = targetNoteId;
    if (const auto* n = findCachedNote (targetNoteId))
    {
        const float left = beatToX (n->start), width = beatToX (n->getEnd()) - left;
        // The click as a fraction of the note: x 150 on a note drawn from 100 to 300 gives 0.25. A
        // click beside the note is clamped to its nearer end, and a note without width gives 0
        // instead of a division by zero.
        const double t = width > 0.0f ? std::clamp (static_cast<double> ((at.x - left) / width), 0.0, 1.0) : 0.0;
        if (n->PP.size() >= 2)
        {
            // The LFO span falls back to the whole curve when no pair surrounds the click. The
            // chop span is left unset in that case, which makes the Chop command open without a
            // segment.
            const int i = pointPairAround (n->PP, t);
            c.lfoSpanFirst = i >= 0 ? i : 0;
            c.lfoSpanLast = i >= 0 ? i + 1 : static_cast<int> (n->PP.size()) - 1;
            if (i >= 0)
            {
                c.chopSpanFirst = i;
                c.chopSpanLast = i + 1;
            }
        }
        else
        {
            // With fewer than two points there is no segment yet. Span 0 to 1 names the two end
            // points that readyLfoGeneratorNote has to provide before the generator opens.
            c.lfoSpanFirst = 0;
            c.lfoSpanLast = 1;
            c.targetHasNoCurve = true;
        }
        // Where regions overlap, the first in the list is the one the menu edits, bakes or
        // deletes.
        for (size_t r = 0; r < n->LFO.size(); ++r)
            if (n->LFO[r].t0 <= t && t <= n->LFO[r].t1)
            {
                c.lfoRegionIndex = static_cast<int> (r);
                break;
            }
    }
    if (noteCommands.hooks.findDuplicateNoteIds)
    {
        const auto duplicates = noteCommands.hooks.findDuplicateNoteIds();
        c.duplicatesFound = ! duplicates.empty();
        // The search stops at the first duplicated note under the click, even if that is the
        // target itself; then there is no note underneath to offer.
        for (const auto& n : noteCache)
            if (duplicates.count (n.id) != 0 && noteContainsPoint (n, at.x, at.y, false))
            {
                if (n.id != targetNoteId)
                    c.underNoteId = n.id;
                break;
            }
    }
    return c;
}

// Builds the list from the captured context and the editor's present selection, and runs nothing
// itself. An item whose command hook is not set is mostly kept but disabled, so the menu keeps its
// shape. The ids chosen here are the ones onNoteContextMenuResult switches on.
RollMenuItems PianoRollEditor::getNoteContextMenuItems (const RollNoteMenuContext& c) const
{
    const auto& keys = getToolRegistry();
    const auto& h = commandHooks;
    const auto sep = RollMenuItem::separator();
    const auto* target = findCachedNote (c.targetNoteId);
    // With nothing selected the texts still speak of one note, the clicked one.
    const int count = std::max (1, static_cast<int> (selectedNoteIds.size()));
    const auto notes = countWord (count);

    // The target is looked at separately because it need not be part of the selection.
    bool anyCurve = target != nullptr && ! target->PP.empty();
    bool anyGhosted = false;
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
        {
            anyCurve = anyCurve || ! n.PP.empty();
            anyGhosted = anyGhosted || n.ghosted;
        }
    const bool chopOn = target != nullptr && target->chop;

    RollMenuItems items;
    if (selectedPoints.size() >= 2)
    {
        items.push_back ({ noteMenuJoinPoints, "Join Points" + keys.keySuffix (quickJoin), h.joinSelectedPoints != nullptr });
        items.push_back (sep);
    }
    if (c.underNoteId >= 0)
        items.push_back ({ noteMenuSelectUnder, "Select note underneath" });
    if (c.duplicatesFound)
        items.push_back ({ noteMenuRemoveDuplicates, count == 1 ? "Remove duplicate notes" : "Remove duplicates in selection",
                           noteCommands.hooks.removeDuplicateNotes != nullptr });
    if (c.underNoteId >= 0 || c.duplicatesFound)
        items.push_back (sep);

    const juce::String place = timeSelectionActive ? "to Ruler Selection" : "After";
    const RollMenuItems edits {
        { noteMenuDelete, "Delete " + notes }, sep,
        { noteMenuCut, "Cut  (Ctrl+X)" },
        { noteMenuCopy, "Copy  (Ctrl+C)" },
        { noteMenuPaste, "Paste  (Ctrl+V)", ! clipboardNotes.empty() },
        { noteMenuDuplicate, "Duplicate " + place },
        { noteMenuDuplicateLinked, "Duplicate " + place + "  (Smart-Linked)" }, sep,
    };
    items.insert (items.end(), edits.begin(), edits.end());

    const bool lfoOpener = h.openLfoGenerator != nullptr;
    // A click inside an LFO region offers commands for that region; elsewhere on the note the menu
    // offers to create one.
    if (c.lfoRegionIndex >= 0)
    {
        items.push_back ({ noteMenuEditLfo, "Edit LFO...", lfoOpener });
        items.push_back ({ noteMenuBakeLfo, "Bake LFO to Points" });
        items.push_back ({ noteMenuDeleteLfo, "Delete LFO" });
        items.push_back (sep);
    }
    else if (target != nullptr)
    {
        items.push_back ({ noteMenuLfo, "LFO..." + keys.ctrlKeySuffix (quickLFO), lfoOpener });
        items.push_back (sep);
    }
    const bool chopOpener = h.openChopForSegment != nullptr;
    if (! chopOn)
        items.push_back ({ noteMenuChop, "Chop..." + keys.ctrlKeySuffix (actionChop), chopOpener });
    else
    {
        items.push_back ({ noteMenuEditChop, "Edit Chop...", chopOpener });
        items.push_back ({ noteMenuBakeChop, "Bake Chop" });
        items.push_back ({ noteMenuDeleteChop, "Delete Chop" });
    }
    items.push_back ({ noteMenuSaveRhythm, "Save as Chop Rhythm..." });
    items.push_back (sep);

    items.push_back ({ noteMenuQuantize, "Quantize...  (Shift+Q)", h.showQuantizeDialog != nullptr });
    items.push_back ({ noteMenuArpeggiate, "Arpeggiate " + notes, h.showArpDialog != nullptr });
    if (count > 1)
        items.push_back ({ noteMenuTune, "Tune " + juce::String (count) + " notes (JI)", h.showTuneDialog != nullptr });
    items.push_back ({ noteMenuUnison, "Detuned Unison..." + keys.keySuffix (actionUnison), h.showUnisonDialog != nullptr });
    items.push_back (sep);
    items.push_back ({ noteMenuSetPitch, "Set Pitch...", h.openSetPitchModal != nullptr });
    items.push_back ({ noteMenuCopyPitch, "Copy Pitch" });
    // A negative pitch clipboard means that nothing has been copied yet.
    items.push_back ({ noteMenuPastePitch, "Paste Pitch", pointActions.pitchClipboard >= 0.0 });
    items.push_back ({ noteMenuSimplify, "Simplify Pitch Points  (Ctrl+Q)", h.simplifySelection != nullptr });
    items.push_back ({ noteMenuVibratoToLfo, "Convert vibrato to LFO", anyCurve });
    items.push_back ({ noteMenuPolishTake, "Polish Take", anyCurve });
    items.push_back ({ noteMenuAlignNoteOn, "Align Note-On  (N)", anyCurve });
    if (anyCurve)
        items.push_back ({ noteMenuStandardMidi, "Convert to Standard MIDI" });
    items.push_back (sep);

    items.push_back ({ noteMenuDesign, count < 2 ? juce::String ("Change Design...") : "Change Design (" + notes + ")...",
                       h.openNoteColourPicker != nullptr });
    if (target != nullptr && target->customCol)
        items.push_back ({ noteMenuResetColour, "Reset Color" });

    const double opacity = target != nullptr ? target->opac : 1.0;
    RollMenuItem opacityMenu { 0, "Opacity" };
    // The position in this list is added to noteMenuOpacity100 to form the id, and
    // onNoteContextMenuResult uses the same offset into its own value table. Both lists must keep
    // the same order and length, with the reset entry following the last level.
    const std::array<std::pair<const char*, double>, 5> levels { { { "100%", 1.0 }, { "75%", 0.75 }, { "50%", 0.5 }, { "25%", 0.25 }, { "10%", 0.1 } } };
    for (size_t i = 0; i < levels.size(); ++i)
        opacityMenu.subItems.push_back ({ noteMenuOpacity100 + static_cast<int> (i), levels[i].first, true,
                                          std::abs (opacity - levels[i].second) <= 0.01 });
    opacityMenu.subItems.push_back (sep);
    opacityMenu.subItems.push_back ({ noteMenuOpacityReset, "Reset to Full", opacity < 0.999 });
    items.push_back (std::move (opacityMenu));

    const int channel = target != nullptr ? target->och : 0;
    RollMenuItem channelMenu { 0, channel == 0 ? juce::String ("Channel") : "Channel  (" + juce::String (channel) + ")" };
    channelMenu.subItems.push_back ({ noteMenuChannelAuto, "Auto", true, channel == 0 });
    channelMenu.subItems.push_back (sep);
    // The id carries the channel number as its distance from noteMenuChannelAuto, so Channel 3 is
    // that id plus 3 and Auto, channel 0, is the id itself. The result handler subtracts it again,
    // which needs these ids to be consecutive.
    for (int k = 1; k <= 15; ++k)
        channelMenu.subItems.push_back ({ noteMenuChannelAuto + k, "Channel " + juce::String (k), true, channel == k });
    items.push_back (std::move (channelMenu));

    items.push_back ({ noteMenuGhost, (anyGhosted ? "Unghost " : "Ghost ") + notes });
    items.push_back (sep);
    const bool following = uiFollow == 3 && camera.followNoteId == c.targetNoteId;
    items.push_back ({ noteMenuFollow, following ? "Stop Following Note" : "Follow Note" });
    items.push_back ({ noteMenuSavePattern, "Save as Pattern...", h.showPatternNameEditor != nullptr });
    items.push_back ({ noteMenuFreeTransform, freeTransformItemText(), h.startFreeTransform != nullptr });
    items.push_back (sep);
    items.push_back ({ noteMenuSolo, getSoloMenuText (c.targetNoteId) });
    return items;
}

void PianoRollEditor::showNoteContextMenu (int targetNoteId, juce::Point<float> at)
{
    // Cleared before the check below, so the pending request ends even when there is no note to
    // show a menu for.
    timerState.noteMenuPending = false;
    if (targetNoteId < 0)
        return;
    const auto context = captureNoteMenuContext (targetNoteId, at);
    // With a presenter installed the place follows from the given point, independent of the real
    // mouse; otherwise the menu opens at the mouse.
    const auto screen = menuPresenter ? localPointToGlobal (at).roundToInt() : juce::Desktop::getMousePosition();
    // The context is captured by value, since this function's local copy may be gone when the
    // choice arrives.
    showRollPopupMenuAtScreen (*this, getNoteContextMenuItems (context), screen,
                               [context] (PianoRollEditor& roll, int id) { roll.onNoteContextMenuResult (context, id); });
}

// A click on a selected note means the whole selection, a click on another note means that note
// alone. With 3 and 5 selected, target 5 gives both and target 7 gives just 7.
std::vector<int> PianoRollEditor::collectMenuTargetIds (int targetNoteId) const
{
    if (selectedNoteIds.count (targetNoteId) != 0)
        return { selectedNoteIds.begin(), selectedNoteIds.end() };
    return { targetNoteId };
}

// Makes an unselected target the whole selection, for commands that read the selection. A
// selection that already contains the target is left alone, so a command still reaches the other
// notes.
void PianoRollEditor::focusMenuTarget (int targetNoteId)
{
    if (selectedNoteIds.count (targetNoteId) != 0)
        return;
    selectedNoteIds = { targetNoteId };
    focusedNoteId = targetNoteId;
}

void PianoRollEditor::onNoteContextMenuResult (const RollNoteMenuContext& c, int id)
{
    if (sequence == nullptr)
        return;
    const int target = c.targetNoteId;
    const auto& h = commandHooks;
    // Two id sets for different commands: with 3 and 5 selected and 7 clicked, selectionAndTarget
    // is 3, 5 and 7, while selectionOrTarget stays 3 and 5 and turns to the target just for an
    // empty selection.
    auto selectionAndTarget = selectedNoteIds;
    selectionAndTarget.insert (target);
    const auto selectionOrTarget = selectedNoteIds.empty() ? std::set<int> { target } : selectedNoteIds;
    // Reads the selection at the moment of the call, so focusMenuTarget has to run before it where
    // a command should include the clicked note.
    const auto onSelection = [this] (const std::function<void (const RollCommandHooks::NoteIds&)>& hook)
    {
        if (hook)
            hook ({ selectedNoteIds.begin(), selectedNoteIds.end() });
    };
    // The segment ranges are emptied first, so the generator opens on the one span passed here and
    // not on ranges set earlier.
    const auto openLfo = [this, target] (int first, int last)
    {
        lfoGen.segmentRanges.clear();
        if (commandHooks.openLfoGenerator)
            commandHooks.openLfoGenerator (target, first, last);
    };

    // The submenu ids form ranges and are handled before the switch, where the offset itself is
    // the channel.
    if (id >= noteMenuChannelAuto && id <= noteMenuChannelLast)
        return setOutputChannelOf (selectionAndTarget, id - noteMenuChannelAuto);
    if (id >= noteMenuOpacity100 && id <= noteMenuOpacityReset)
    {
        // Five levels in menu order, then the reset entry, which is full opacity again.
        static constexpr std::array<double, 6> values { 1.0, 0.75, 0.5, 0.25, 0.1, 1.0 };
        return setOpacityOf (selectionAndTarget, values[static_cast<size_t> (id - noteMenuOpacity100)]);
    }

    switch (id)
    {
        case noteMenuDelete: deleteSelectedNotes(); break;
        case noteMenuCopy: copyNotesToClipboard (selectionOrTarget, 1.0e9); break;
        case noteMenuCut: cutNotes (selectionOrTarget); break;
        case noteMenuPaste: pasteNotes (false); break;
        case noteMenuDuplicate:
        case noteMenuDuplicateLinked: duplicateNotes (selectionOrTarget, id == noteMenuDuplicateLinked); break;
        case noteMenuGhost: toggleGhostOfSelection(); break;
        case noteMenuFollow:
            if (uiFollow == 3 && camera.followNoteId == target)
            {
                uiFollow = 0;
                camera.followNoteId = -1;
            }
            else
            {
                uiFollow = 3;
                camera.followNoteId = target;
            }
            break;
        case noteMenuDesign:
            if (h.openNoteColourPicker)
                h.openNoteColourPicker (getNoteColourPickerStart (target));
            break;
        case noteMenuResetColour:
        {
            auto ids = selectedNoteIds;
            ids.insert (target);
            resetColoursOf (ids);
            break;
        }
        case noteMenuSelectUnder:
            if (c.underNoteId < 0)
                return;
            selectedNoteIds = { c.underNoteId };
            focusedNoteId = c.underNoteId;
            showHint ("Selected the note underneath (it draws on top while selected)", 4000);
            break;
        case noteMenuRemoveDuplicates:
        {
            if (! noteCommands.hooks.removeDuplicateNotes)
                return;
            // With fewer than two notes selected the hook gets an empty set instead of a single
            // id, in line with the menu text that then mentions no selection.
            const int removed = noteCommands.hooks.removeDuplicateNotes (selectedNoteIds.size() < 2 ? std::set<int> {} : selectedNoteIds);
            // The removal may have taken selected notes, so the cache is renewed before the
            // selection is pruned.
            refreshNoteCache();
            pruneStaleSelection();
            showHint (removed == 0 ? juce::String ("No duplicates to remove")
                                   : "Removed " + juce::String (removed) + (removed == 1 ? " duplicate note" : " duplicate notes"),
                      4000);
            break;
        }
        case noteMenuSolo: toggleSoloFromMenu (target); break;
        case noteMenuJoinPoints:
            if (h.joinSelectedPoints)
                h.joinSelectedPoints();
            break;
        case noteMenuArpeggiate: onSelection (h.showArpDialog); break;
        case noteMenuTune: onSelection (h.showTuneDialog); break;
        case noteMenuUnison: onSelection (h.showUnisonDialog); break;
        case noteMenuQuantize: focusMenuTarget (target); onSelection (h.showQuantizeDialog); break;
        case noteMenuSimplify: focusMenuTarget (target); onSelection (h.simplifySelection); break;
        case noteMenuSaveRhythm: focusMenuTarget (target); showSaveChopRhythmDialog (target); break;
        case noteMenuSavePattern: focusMenuTarget (target); onSelection (h.showPatternNameEditor); break;
        case noteMenuFreeTransform: onSelection (h.startFreeTransform); break;
        case noteMenuSetPitch:
            if (h.openSetPitchModal)
                h.openSetPitchModal ({}, { selectionAndTarget.begin(), selectionAndTarget.end() });
            break;
        case noteMenuEditChop:
            // Edits the chop of the clicked note alone, so even a larger selection containing it
            // is replaced.
            selectedNoteIds = { target };
            focusedNoteId = target;
            if (h.openChopForSegment)
                h.openChopForSegment (-1, -1, -1);
            break;
        case noteMenuChop:
            focusMenuTarget (target);
            // The note is passed along with a captured point pair; without a pair -1 takes its
            // place.
            if (h.openChopForSegment)
                h.openChopForSegment (c.chopSpanFirst >= 0 ? target : -1, c.chopSpanFirst, c.chopSpanLast);
            break;
        case noteMenuLfo:
            if (c.lfoSpanFirst < 0 || findCachedNote (target) == nullptr)
                return;
            // A note without a curve gets its ends for the generator, which takes them back
            // on Cancel and leaves them out of its undo step.
            if (c.targetHasNoCurve && ! readyLfoGeneratorNote (target))
                return;
            openLfo (c.lfoSpanFirst, c.lfoSpanLast);
            break;
        case noteMenuEditLfo:
        {
            if (c.lfoRegionIndex < 0)
                return;
            // The region index dates from the opening of the menu, so the note is fetched anew and
            // the index checked against its present regions.
            refreshNoteCache();
            const auto* n = findCachedNote (target);
            if (n == nullptr || c.lfoRegionIndex >= static_cast<int> (n->LFO.size()))
                return;
            const auto& region = n->LFO[static_cast<size_t> (c.lfoRegionIndex)];
            const int count = static_cast<int> (n->PP.size());
            int first = -1, last = -1;
            // Finds the curve points at the region's ends, within 0.005 of the note's length. With
            // points at 0, 0.25, 0.75 and 1, a region from 0.25 to 0.75 opens the generator on
            // points 1 and 2.
            for (int i = 0; i < count; ++i)
            {
                if (std::abs (n->PP[static_cast<size_t> (i)].t - region.t0) <= 0.005)
                    first = i;
                if (std::abs (n->PP[static_cast<size_t> (i)].t - region.t1) <= 0.005)
                    last = i;
            }
            // An end without a matching point falls back to that end of the curve.
            openLfo (first >= 0 ? first : 0, last >= 0 ? last : count - 1);
            break;
        }
        case noteMenuBakeLfo:
        case noteMenuDeleteLfo:
        {
            // Checked before pushUndo, so a choice that no longer applies leaves no empty undo
            // step behind.
            const auto* n = findCachedNote (target);
            if (c.lfoRegionIndex < 0 || n == nullptr || c.lfoRegionIndex >= static_cast<int> (n->LFO.size()))
                return;
            sequence->pushUndo();
            if (id == noteMenuBakeLfo)
                sequence->bakeNoteLfo (target, c.lfoRegionIndex);
            else
                sequence->removeNoteLfo (target, c.lfoRegionIndex);
            refreshNoteCache();
            break;
        }
        case noteMenuDeleteChop:
        {
            const auto* n = findCachedNote (target);
            if (n == nullptr || ! n->chop)
                return;
            // The undo state must be taken before the chop is cleared, or undo would have nothing
            // to bring back.
            sequence->pushUndo();
            sequence->clearNoteChop (target);
            refreshNoteCache();
            break;
        }
        case noteMenuVibratoToLfo: convertVibratoToLfo (target); break;
        case noteMenuPolishTake: polishTake (target); break;
        case noteMenuAlignNoteOn: alignNoteOnOf (selectionAndTarget); break;
        case noteMenuStandardMidi: convertToStandardMidi (selectionAndTarget); break;
        case noteMenuCopyPitch: copyPitchOf (target); break;
        case noteMenuPastePitch: pastePitchOnto (selectionAndTarget); break;
        case noteMenuBakeChop: bakeChopOf (target); break;
        // An id without a case changes nothing, so it also skips the repaint.
        default: return;
    }
    repaint();
}

// Connects the menu and the selection commands to the hook tables. The lambdas hold `this`, so
// they must not be called after the editor is gone. Calling this twice would wrap
// hasRememberedSetting around itself once more.
void PianoRollEditor::installNoteCommands()
{
    timerHooks.showNoteContextMenu = [this] (int id, juce::Point<float> at) { showNoteContextMenu (id, at); };
    auto& h = commandHooks;
    // The ids handed to these hooks are ignored, as the methods behind them take none.
    h.invertSelectionPitches = [this] (const RollCommandHooks::NoteIds&) { invertSelectionPitches(); };
    h.reverseSelectionInTime = [this] (const RollCommandHooks::NoteIds&) { reverseSelectionInTime(); };
    h.showTimeStretchDialog = [this] (const RollCommandHooks::NoteIds&) { showTimeStretchDialog(); };
    h.requantizeSelection = [this] (const RollCommandHooks::NoteIds&) { requantizeSelection(); };
    h.applyLastUnisonToSelection = [this] (const RollCommandHooks::NoteIds&) { applyLastUnisonToSelection(); };
    keyCommands.hooks.chopSelection = [this] (const RollCommandHooks::NoteIds&) { chopSelection(); };
    // Chop (4) and Unison (5) answer here; the other commands keep what was there before.
    h.hasRememberedSetting = [this, earlier = h.hasRememberedSetting] (int command)
    {
        if (command == 4)
            return noteCommands.chopRemembered;
        if (command == 5)
            return noteCommands.unisonRemembered;
        // Without an earlier hook the answer for other commands is false.
        return earlier != nullptr && earlier (command);
    };
}

} // namespace tq
