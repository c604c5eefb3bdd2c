// The ghost-note and selection note menus: their items, where each answer goes, and what the
// answers built here do to the sequence, the selection, the clipboard and the undo list.

#include "RollNoteMenusFixture.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/ToolRegistry.h"

namespace tq::test
{
namespace
{

// Ids with 0 for separators, and the ids of the disabled items.
std::vector<int> idsOf (const RollMenuItems& items)
{
    std::vector<int> out;
    for (const auto& item : items)
        out.push_back (item.id);
    return out;
}

// Separators are skipped whatever their enabled flag holds, so their id 0 does not turn up in the
// set.
std::set<int> disabledOf (const RollMenuItems& items)
{
    std::set<int> out;
    for (const auto& item : items)
        if (! item.isSeparator() && ! item.enabled)
            out.insert (item.id);
    return out;
}

// A missing id gives a marker text instead of a null dereference, so an equality check fails and
// prints it. A check that some text is absent would pass on the marker and needs a second check
// that the item exists.
juce::String textOf (const RollMenuItems& items, int id)
{
    const auto* item = findRollMenuItem (items, id);
    return item != nullptr ? item->text : juce::String ("<missing>");
}

} // namespace

class RollSelectionMenuTest : public RollNoteMenusTest
{
protected:
    // Two plain notes and one with a pitch curve, all selected; the first is the target.
    void SetUp() override
    {
        RollNoteMenusTest::SetUp();
        a = add (makeNote (60, 1.0, 1.0));
        b = add (makeNote (64, 2.0, 1.0));
        c = add (curve (55, 4.0, 2.0, { pp (0.0, 0.0), pp (1.0, 2.0) }));
        select ({ a, b, c }, a);
    }

    // Every command hook records its name and the ids it got.
    void recordAllHooks()
    {
        // The inner lambda copies `this` and the name pointer, because the hooks are called long
        // after this function and its `rec` have gone. The names are string literals, so the
        // copied pointers stay valid.
        auto& h = roll->commandHooks;
        const auto rec = [this] (const char* name)
        { return [this, name] (const RollCommandHooks::NoteIds& ids) { calls.push_back ({ name, ids }); }; };
        h.showArpDialog = rec ("arp");
        h.showStrumDialog = rec ("strum");
        h.showTuneDialog = rec ("tune");
        h.showUnisonDialog = rec ("unison");
        h.showTimeStretchDialog = rec ("stretch");
        h.joinSelectedNotes = rec ("join");
        h.simplifySelection = rec ("simplify");
        h.invertSelectionPitches = rec ("invert");
        h.reverseSelectionInTime = rec ("reverse");
        h.showPatternNameEditor = rec ("pattern");
        h.startFreeTransform = rec ("transform");
        // The lane number becomes part of the recorded name, so a call for lane 3 is kept as
        // "lane3" and a wrong lane fails the comparison.
        h.simplifyExpression = [this] (const RollCommandHooks::NoteIds& ids, int lane)
        { calls.push_back ({ "lane" + std::to_string (lane), ids }); };
        h.openChopForSegment = [this] (int note, int first, int last)
        { calls.push_back ({ "chop", { note, first, last } }); };
        h.openNoteColourPicker = [this] (const NoteColourPickerStart& s) { calls.push_back ({ "design", { s.targetNoteId } }); };
        h.soloMenuText = [] (int target) { return "Solo " + juce::String (target); };
        h.toggleSoloFromMenu = [this] (int target) { calls.push_back ({ "solo", { target } }); };
    }

    // Opens the menu on note a and answers it at once with the given id. The ASSERT leaves only
    // this helper, not the calling test, so callers still need checks of their own.
    void answer (int id)
    {
        roll->showNoteMenu (a, { 10.0f, 10.0f });
        ASSERT_TRUE (answerMenu != nullptr);
        answerMenu (id);
    }

    int a = -1, b = -1, c = -1;
    // One entry for each recorded hook call: its name and its integers. The same type holds a list
    // of note ids, the three numbers of chop and the single target of design or solo.
    std::vector<std::pair<std::string, std::vector<int>>> calls;
};

TEST_F (RollSelectionMenuTest, ItemsIdsTextsOrderAndSeparators)
{
    recordAllHooks();
    // The slide lane brings in item 21 and the clipboard note enables item 16. With the hooks set
    // and a curve note selected, the menu is at its fullest and nothing in it is disabled.
    roll->expressionLaneTab = kExpressionSlide;
    roll->clipboardNotes = { makeNote (60, 0.0, 1.0) };
    const auto items = roll->getNoteMenuItems (a);
    const auto& keys = getToolRegistry();
    // Key names come from the registry, so the expected texts follow the current bindings. The
    // Ctrl combinations are written out in the table below.
    const auto key = [&keys] (int action) { return keys.getKeyText (action); };

    // Ids do not follow the order on screen: 14, 15 and 16 come straight after 1. Code that
    // answers the menu must therefore go by id and not by position.
    EXPECT_EQ (idsOf (items), (std::vector<int> { 1, 14, 15, 16, 0, 2, 13, 3, 4, 0, 5, 0, 6, 21, 9, 0, 7, 8, 0, 10, 0, 11, 12,
                                                  26, 28, 20, 0, 25, 0, 27, 0, 70 }));
    // The count of 3 is the size of the selection, while the text of item 70 comes from the
    // soloMenuText hook, called with the target note's id.
    const std::pair<int, juce::String> texts[] = {
        { 1, "Delete 3 notes" },
        { 14, "Copy  (Ctrl+C)" },
        { 15, "Cut  (Ctrl+X)" },
        { 16, "Paste  (Ctrl+V)" },
        { 2, "Arpeggiate 3 notes" },
        { 13, "Strum 3 notes  (Ctrl+" + key (actionStrum) + ")" },
        { 3, "Join 3 notes  (" + key (quickJoin) + ")" },
        { 4, "Tune 3 notes  (" + key (actionTune) + ")" },  // Ctrl+T is Free Transform's
        { 5, "Ghost 3 notes" },
        { 6, "Simplify Pitch Points  (Ctrl+Q)" },
        { 21, "Simplify Slide Points  (Ctrl+Q)" },
        { 9, "Set Pitch..." },
        { 7, "Change Design (3 notes)..." },
        { 8, "Reset Color" },
        { 10, "Detuned Unison...  (" + key (actionUnison) + ")" },
        { 11, "Flip Vertical" },
        { 12, "Flip Horizontal (Reverse)" },
        { 26, "Time-Stretch (BPM match)..." },
        { 28, "Free Transform...  (Ctrl+T)" },
        { 20, "Chop...  (" + key (actionChop) + ")" },
        { 25, "Save as Pattern..." },
        { 27, "Convert to Standard MIDI" },
        { 70, "Solo " + juce::String (a) },
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ (textOf (items, id), text) << id;
    EXPECT_TRUE (disabledOf (items).empty());
    for (const auto& item : items)
        EXPECT_FALSE (item.ticked);
}

// Ctrl+T is listed only beside what it does: Free Transform while its shortcut is on, Tune
// when it is off (the menu of the selection and the grid settings menu alike).
TEST_F (RollSelectionMenuTest, CtrlTIsListedOnlyBesideWhatItDoes)
{
    auto& settings = AppSettings::getInstance();
    const bool saved = settings.freeTransformShortcut;
    recordAllHooks();
    for (const bool shortcut : { true, false })
    {
        settings.freeTransformShortcut = shortcut;
        const auto items = roll->getNoteMenuItems (a);
        const auto grid = roll->getGridSettingsMenuItems();
        calls.clear();
        EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('t', juce::ModifierKeys::ctrlModifier, 't')));
        ASSERT_EQ (calls.size(), 1u) << shortcut;
        // The hook that the real key press reached decides what the texts must say, so labels and
        // key handling cannot drift apart unnoticed. With the shortcut off the press reaches
        // "tune", so items 4 and 24 must show Ctrl+T and item 28 must not.
        const bool ctrlTunes = calls.front().first == "tune";
        EXPECT_EQ (calls.front().first, shortcut ? "transform" : "tune");
        EXPECT_EQ (textOf (items, 4).contains ("Ctrl+T"), ctrlTunes) << textOf (items, 4);
        EXPECT_EQ (textOf (items, 28).contains ("Ctrl+T"), ! ctrlTunes) << textOf (items, 28);
        EXPECT_EQ (textOf (grid, 24).contains ("Ctrl+T"), ctrlTunes) << textOf (grid, 24);
        // Both texts are checked in both rounds, which also proves that the items exist: the
        // marker for a missing one would satisfy the checks for an absent Ctrl+T.
        EXPECT_TRUE (textOf (items, 4).startsWith ("Tune 3 notes  (T"));
        EXPECT_TRUE (textOf (items, 28).startsWith ("Free Transform..."));
    }
    settings.freeTransformShortcut = saved;
}

TEST_F (RollSelectionMenuTest, ItemsFollowLaneCurvesGhostsClipboardAndHooks)
{
    // Each row states the conditions and what the menu must show. lanePresent is about item 21,
    // listed for the pressure and pan lanes but not for velocity or controller, and convertPresent
    // is about item 27, which needs a note with a curve. Those two items disappear when they do
    // not apply, whereas an empty clipboard or a missing hook leaves the item listed but disabled.
    struct Case
    {
        const char* name;
        int laneTab;
        bool withCurveNote, oneGhosted, clipboard, hooks;
        bool lanePresent, convertPresent;
        const char* ghostText;
        std::set<int> disabled;
    };
    // Items whose work is done by a command hook. Item 21 is not among them because the row
    // without hooks uses the velocity lane, where it is not listed. Delete, copy, cut, ghost,
    // reset colour, set pitch and convert stay enabled without hooks.
    const std::set<int> hookItems { 2, 13, 3, 4, 6, 7, 10, 11, 12, 26, 28, 20, 25, 70 };
    const Case cases[] = {
        { "pressure", kExpressionPressure, true, false, true, true, true, true, "Ghost 3 notes", {} },
        { "pan", kExpressionPan, true, false, true, true, true, true, "Ghost 3 notes", {} },
        { "velocity", kExpressionVelocity, true, false, true, true, false, true, "Ghost 3 notes", {} },
        { "controller", kExpressionController, true, false, true, true, false, true, "Ghost 3 notes", {} },
        { "no curve", kExpressionVelocity, false, false, true, true, false, false, "Ghost 3 notes", {} },
        { "mixed ghosts", kExpressionVelocity, true, true, true, true, false, true, "Unghost 3 notes", {} },
        { "empty clipboard", kExpressionVelocity, true, false, false, true, false, true, "Ghost 3 notes", { 16 } },
        { "no hooks", kExpressionVelocity, true, false, true, false, false, true, "Ghost 3 notes", hookItems },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        // The same roll serves all rows, so hooks from the row before must be dropped first.
        roll->commandHooks = {};
        if (k.hooks)
            recordAllHooks();
        roll->expressionLaneTab = k.laneTab;
        roll->clipboardNotes.clear();
        if (k.clipboard)
            roll->clipboardNotes = { makeNote (60, 0.0, 1.0) };
        auto notes = seq.getNotes();
        for (auto& n : notes)
        {
            // Written for each note in each row, so a flag from an earlier row is cleared again.
            // The ghosted note is b and not the target a: one ghost anywhere in the selection is
            // enough to turn the text into "Unghost".
            n.ghosted = k.oneGhosted && n.id == b;
            if (n.id == c)
                n.PP = k.withCurveNote ? PitchPointList { pp (0.0, 0.0), pp (1.0, 2.0) } : PitchPointList {};
        }
        // Keeping the ids matters, since a, b, c and the roll's selection refer to the notes by
        // id. The refresh then brings the roll's cached notes up to date before the menu is built.
        seq.setNotesKeepingIds (notes);
        roll->refreshNoteCache();

        const auto items = roll->getNoteMenuItems (a);
        EXPECT_EQ (findRollMenuItem (items, 21) != nullptr, k.lanePresent);
        EXPECT_EQ (findRollMenuItem (items, 27) != nullptr, k.convertPresent);
        EXPECT_EQ (textOf (items, 5), k.ghostText);
        EXPECT_EQ (disabledOf (items), k.disabled);
        // Solo stays the last item even in the row without hooks, where it is disabled and no hook
        // supplies its text.
        EXPECT_EQ (items.back().id, 70);
    }
}

TEST_F (RollSelectionMenuTest, EachCommandReachesItsHookWithTheSelection)
{
    recordAllHooks();
    // Item 21 needs a lane that offers it; with the pan lane its hook must receive lane 3.
    roll->expressionLaneTab = kExpressionPan;
    const std::vector<int> selection { a, b, c };
    // Most hooks get the whole selection in the order a, b, c. Design and solo get only the target
    // note, and chop gets -1 for its note, first and last.
    const std::pair<int, std::pair<std::string, std::vector<int>>> cases[] = {
        { 2, { "arp", selection } },         { 3, { "join", selection } },       { 4, { "tune", selection } },
        { 6, { "simplify", selection } },    { 7, { "design", { a } } },         { 10, { "unison", selection } },
        { 11, { "invert", selection } },     { 12, { "reverse", selection } },   { 13, { "strum", selection } },
        { 20, { "chop", { -1, -1, -1 } } },  { 21, { "lane3", selection } },     { 25, { "pattern", selection } },
        { 26, { "stretch", selection } },    { 28, { "transform", selection } }, { 70, { "solo", { a } } },
    };
    const int undoBefore = seq.getUndoDepth();
    for (const auto& [id, expected] : cases)
    {
        calls.clear();
        answer (id);
        ASSERT_EQ (calls.size(), 1u) << id;
        EXPECT_EQ (calls[0], expected) << id;
    }
    EXPECT_EQ (seq.getUndoDepth(), undoBefore);  // the hooks push their own steps

    // Without hooks, results for their items, ids no item has and dismissals do nothing.
    roll->commandHooks = {};
    calls.clear();
    for (const int id : { 2, 3, 4, 6, 7, 10, 11, 12, 13, 20, 21, 25, 26, 28, 70, 0, 17, 99, -3 })
        answer (id);
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (seq.getUndoDepth(), undoBefore);
    EXPECT_EQ (seq.getNumNotes(), 3);
}

TEST_F (RollSelectionMenuTest, DeleteGhostAndResetColourEachTakeOneUndoStep)
{
    // This note stays outside the selection. It must keep its state when the others are ghosted,
    // and it is the one note left after the delete.
    const int other = add (makeNote (70, 8.0, 1.0));
    auto coloured = seq.getNotes();
    // Only two of the three selected notes get a colour, so the reset runs over a mixed selection
    // and must still take a single step.
    for (auto& n : coloured)
        if (n.id == a || n.id == b)
        {
            n.customCol = true;
            n.colA = 0xff112233;
        }
    seq.setNotesKeepingIds (coloured);
    roll->refreshNoteCache();
    const int undoBefore = seq.getUndoDepth();

    answer (5);  // none ghosted: all become ghosts
    for (const int id : { a, b, c })
        EXPECT_TRUE (cached (id).ghosted) << id;
    EXPECT_FALSE (cached (other).ghosted);
    answer (5);  // now ghosted: all come back
    for (const int id : { a, b, c })
        EXPECT_FALSE (cached (id).ghosted) << id;

    // The two ghost answers and this reset make three steps, however many notes each of them
    // changed.
    answer (8);
    EXPECT_FALSE (cached (a).customCol);
    EXPECT_FALSE (cached (b).customCol);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore + 3);

    answer (1);
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_EQ (roll->focusedNoteId, -1);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore + 4);
    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), 4);  // one step brings all three back
}

TEST_F (RollSelectionMenuTest, CopyOriginKeepsPastesFromBeatZero)
{
    // The expected starts are distances from the copy origin, which is the first note's start
    // unless a non-empty range begins earlier. With a range from 6 the origin stays at beat 1,
    // giving 0, 1 and 3; taking 6 would put the first note at 1 - 6 = -5. With a range from 0.5
    // the gap before the notes is kept: 1 - 0.5 = 0.5, then 1.5 and 3.5.
    struct Case
    {
        const char* name;
        bool rangeOn;
        double rangeStart, rangeEnd;
        std::vector<double> pastedStarts;
    };
    // The selection starts at beats 1, 2 and 4.
    const Case cases[] = {
        { "no range", false, 0.0, 0.0, { 0.0, 1.0, 3.0 } },
        { "range after the notes", true, 6.0, 9.0, { 0.0, 1.0, 3.0 } },
        { "range before the notes", true, 0.5, 9.0, { 0.5, 1.5, 3.5 } },
        { "empty range", true, 0.5, 0.5, { 0.0, 1.0, 3.0 } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        // The paste of the previous row made its new notes the selection and the undo removed
        // them, so the original three must be selected again.
        select ({ a, b, c }, a);
        roll->ruler.rangeOn = k.rangeOn;
        roll->ruler.rangeStart = k.rangeStart;
        roll->ruler.rangeEnd = k.rangeEnd;
        // Pasting at beat 0 makes the new starts equal to the distances from the copy origin.
        roll->ruler.pastePosition = 0.0;
        answer (14);
        ASSERT_EQ (roll->clipboardNotes.size(), 3u);

        const int undoBefore = seq.getUndoDepth();
        answer (16);
        EXPECT_EQ (seq.getUndoDepth(), undoBefore + 1);
        // The selection is a std::set, so the starts are read in id order. Matching the rising
        // list in the table also requires the paste to give its notes ids in order of their
        // starts.
        std::vector<double> starts;
        for (const int id : roll->selectedNoteIds)
            starts.push_back (cached (id).start);
        EXPECT_EQ (starts, k.pastedStarts);
        EXPECT_EQ (roll->focusedNoteId, *roll->selectedNoteIds.begin());
        // Takes the pasted notes out again, so the next row copies from the same three notes.
        seq.undo();
        roll->refreshNoteCache();
    }
}

TEST_F (RollSelectionMenuTest, CutCopiesThenRemovesAndPasteNeedsAClipboard)
{
    // A point and a segment of note c are selected too. The cut must clear both, or they would go
    // on naming a note that no longer exists.
    roll->selectedPoints = { { c, 0 } };
    roll->selectedSegments = { { c, 0 } };
    const int undoBefore = seq.getUndoDepth();
    answer (16);  // nothing copied yet: no paste, no step
    EXPECT_EQ (seq.getUndoDepth(), undoBefore);
    EXPECT_EQ (seq.getNumNotes(), 3);

    answer (15);
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_EQ (roll->clipboardNotes.size(), 3u);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_TRUE (roll->selectedPoints.empty());
    EXPECT_TRUE (roll->selectedSegments.empty());
    EXPECT_EQ (roll->focusedNoteId, -1);
    // Copying and removing together cost one step, so a single undo reverts the cut.
    EXPECT_EQ (seq.getUndoDepth(), undoBefore + 1);

    // The clipboard outlives the notes it was copied from. The earliest one, cut from beat 1, must
    // land exactly on the paste position.
    roll->ruler.pastePosition = 10.0;
    answer (16);
    EXPECT_EQ (seq.getNumNotes(), 3);
    EXPECT_DOUBLE_EQ (cached (*roll->selectedNoteIds.begin()).start, 10.0);
}

TEST_F (RollSelectionMenuTest, SetPitchPromptAndBothParsers)
{
    auto notes = seq.getNotes();
    // A fine offset of 0.25 on note 60 is a pitch of 60.25, which the prompt must show as "C5
    // +25". C5 is note 60 here, so C4 is 48 and G#5 is 68.
    for (auto& n : notes)
        if (n.id == a)
            n.mp = 0.25;
    seq.setNotesKeepingIds (notes);
    roll->refreshNoteCache();

    answer (9);
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, "Set Pitch");
    EXPECT_EQ (prompts[0].message, "Enter target pitch for all points in 3 notes:\n(e.g. G#5, C4 +40, Eb3 -20)");
    EXPECT_EQ (prompts[0].fieldName, "pitch");
    EXPECT_EQ (prompts[0].fieldLabel, "Note + Cents");
    EXPECT_EQ (prompts[0].fieldText, "C5 +25");
    EXPECT_EQ (PianoRollEditor::parsePitchText (prompts[0].fieldText), 60.25);  // reads back

    // When the grid parser gives -1 the note-name parser decides: "C4 -20" becomes note 48 with a
    // fine part of -0.2. A grid value of 61.5 is split into the nearest note, with the half
    // rounded up, and the remainder: 62 and -0.5. Text that neither parser can read must leave the
    // notes as they are, and so must a result of 0, even with a valid name.
    struct Case
    {
        const char* name;
        int result;
        juce::String text;
        double gridValue;  // what the grid parser gives (negative: cannot read it)
        bool applied;
        int plainNote;
        double plainFine;
    };
    const Case cases[] = {
        { "note name", 1, "G#5", -1.0, true, 68, 0.0 },
        { "name and cents", 1, "C4 -20", -1.0, true, 48, -0.2 },
        { "grid name", 1, "^E4", 61.5, true, 62, -0.5 },
        { "rejected", 1, "hello", -1.0, false, 0, 0.0 },
        { "cancelled", 0, "G#5", -1.0, false, 0, 0.0 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        roll->commandHooks.parseSetPitchInput = [&k] (const juce::String&) { return k.gridValue; };
        // The revision is compared as well as the undo depth, since a write that pushed no step
        // would show only there.
        const auto revision = seq.getRevision();
        const int undoBefore = seq.getUndoDepth();
        // One prompt was opened before the loop, and its captured answer is run again for each
        // row.
        answerPrompt (k.result, k.text);
        EXPECT_EQ (seq.getUndoDepth(), undoBefore + (k.applied ? 1 : 0));
        if (! k.applied)
        {
            EXPECT_EQ (seq.getRevision(), revision);
            continue;
        }
        EXPECT_EQ (cached (a).nn, k.plainNote);
        EXPECT_NEAR (cached (a).mp, k.plainFine, 1e-9);
        EXPECT_EQ (cached (b).nn, k.plainNote);
        // The curve note keeps its base and times; its whole curve sits on the target.
        const auto curve = cached (c);
        EXPECT_EQ (curve.nn, 55);
        ASSERT_EQ (curve.PP.size(), 2u);
        EXPECT_DOUBLE_EQ (curve.PP[1].t, 1.0);
        // Note 55 keeps its base, so the points carry the whole difference. For target 68 with no
        // fine part, each point's p must be 13, which flattens the old rise from 0 to 2.
        for (const auto& point : curve.PP)
            EXPECT_NEAR (curve.nn + curve.mp + point.p, k.plainNote + k.plainFine, 1e-9);
        // Restores the pitches and the curve, so each row starts from the same notes.
        seq.undo();
        roll->refreshNoteCache();
    }
}

TEST_F (RollSelectionMenuTest, SetPitchHintNamesGridPitchesOnlyOffTwelve)
{
    for (const int divisions : { 0, 1, 12, 19, 24 })
    {
        SCOPED_TRACE (divisions);
        roll->edoDivisions = divisions;
        const auto message = roll->makeSetPitchPrompt().message;
        // Values below 2 and the usual 12 get the plain hint; 19 and 24 get the one with the
        // grid's names. The list includes 0 and 1 to cover the lower edge.
        const bool grid = divisions >= 2 && divisions != 12;
        EXPECT_EQ (message.contains ("(this grid's names, e.g. "), grid);
        EXPECT_EQ (message.endsWith (grid ? ", or C4 +40)" : "(e.g. G#5, C4 +40, Eb3 -20)"), true);
    }
    // With no note selected or focused there is no pitch to show, so the field falls back to a
    // plain "C5".
    select ({}, -1);
    EXPECT_EQ (roll->makeSetPitchPrompt().fieldText, "C5");
}

TEST_F (RollSelectionMenuTest, ConvertToStandardMidiSplitsAtPitchChanges)
{
    // Curve values are semitones above note 60. In the first row the rise to +2 ends at 0.5, and
    // the new note 62 starts there, not at 0.45 where the rise begins. Offsets of 0.4 and -0.4
    // both round to 60, so one note is enough. A length of 0.01 beats gives no notes at all, and
    // 60 - 70 = -10 is held at 0, the lowest MIDI note.
    struct Case
    {
        const char* name;
        double length;
        PitchPointList curve;
        std::vector<std::tuple<int, double, double>> notes;  // pitch, start, length
    };
    const Case cases[] = {
        { "a step up", 1.0, { pp (0.0, 0.0), pp (0.45, 0.0), pp (0.5, 2.0), pp (1.0, 2.0) },
          { { 60, 0.0, 0.5 }, { 62, 0.5, 0.5 } } },
        { "within half a semitone", 1.0, { pp (0.0, 0.0), pp (0.5, 0.4), pp (1.0, -0.4) }, { { 60, 0.0, 1.0 } } },
        { "too short", 0.01, { pp (0.0, 0.0), pp (1.0, 3.0) }, {} },
        { "below the range", 1.0, { pp (0.0, -70.0), pp (1.0, -70.0) }, { { 0, 0.0, 1.0 } } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        seq.clear();
        auto source = curve (60, 0.0, k.length, k.curve);
        // The new notes must come out with velocity 1, because a MIDI note-on with velocity 0
        // counts as a note-off. The colours and och are given distinct values to show that they
        // are carried over to each piece.
        source.vel = 0;
        source.customCol = true;
        source.colA = 0xff102030;
        source.colB = 0xff405060;
        source.och = 5;
        const int id = add (source);
        const int plain = add (makeNote (40, 0.0, 1.0));
        select ({ id, plain }, id);
        const int undoBefore = seq.getUndoDepth();
        answer (27);

        // One step is expected in each row, also where the source is removed and nothing replaces
        // it.
        EXPECT_EQ (seq.getUndoDepth(), undoBefore + 1);
        EXPECT_TRUE (idsStillInSequence (seq, { id }).empty());
        EXPECT_EQ (idsStillInSequence (seq, { plain }), std::set<int> { plain });  // plain notes stay
        std::vector<std::tuple<int, double, double>> made;
        // Only the new notes are selected afterwards: the plain note stays in the sequence but
        // drops out of the selection, or the count below would be one too high.
        for (const int n : roll->selectedNoteIds)
        {
            const auto note = cached (n);
            made.emplace_back (note.nn, note.start, note.len);
            EXPECT_EQ (note.vel, 1);
            EXPECT_TRUE (note.PP.empty());
            EXPECT_EQ (note.colA, 0xff102030u);
            EXPECT_EQ (note.colB, 0xff405060u);
            EXPECT_EQ (note.och, 5);
        }
        // Stops the test on a wrong count, so the loop cannot read past the end of the expected
        // notes. The comparison goes by index, so the pieces' ids must rise with their starts.
        ASSERT_EQ (made.size(), k.notes.size());
        for (size_t i = 0; i < made.size(); ++i)
        {
            EXPECT_EQ (std::get<0> (made[i]), std::get<0> (k.notes[i]));
            EXPECT_NEAR (std::get<1> (made[i]), std::get<1> (k.notes[i]), 1e-9);
            EXPECT_NEAR (std::get<2> (made[i]), std::get<2> (k.notes[i]), 1e-9);
        }
        EXPECT_EQ (roll->focusedNoteId, made.empty() ? -1 : *roll->selectedNoteIds.begin());
    }
}

TEST_F (RollSelectionMenuTest, ChangeDesignStartsFromTheTargetNoteColours)
{
    auto notes = seq.getNotes();
    for (auto& n : notes)
    {
        // Note c has colour values but customCol is off, so the picker must ignore them. Note a
        // has the same colour twice, and b has two different ones plus the desDef flag.
        n.customCol = n.id != c;
        n.colA = 0xff204060;
        n.colB = n.id == a ? 0xff204060 : 0xff806040;
        n.desDef = n.id == b;
    }
    seq.setNotesKeepingIds (notes);
    roll->refreshNoteCache();
    const auto accent = getTheme().getAccentColour();
    // The second colour is the accent with each channel scaled by 10/13 in whole numbers, so 255
    // gives 2550 / 13 = 196. Alpha is passed on unscaled.
    const auto dim = [] (juce::uint8 v) { return static_cast<juce::uint8> (v * 10 / 13); };

    const auto plain = roll->getNoteColourPickerStart (c);  // no colours of its own: the accent
    EXPECT_TRUE (plain.targetFound);
    EXPECT_EQ (plain.colourA, accent);
    EXPECT_EQ (plain.colourB, juce::Colour (dim (accent.getRed()), dim (accent.getGreen()), dim (accent.getBlue()), accent.getAlpha()));
    EXPECT_FALSE (plain.gradient);

    const auto same = roll->getNoteColourPickerStart (a);  // one colour twice: no gradient
    EXPECT_EQ (same.colourA, juce::Colour (0xff204060));
    EXPECT_FALSE (same.gradient);
    EXPECT_FALSE (same.designDefault);

    const auto two = roll->getNoteColourPickerStart (b);
    EXPECT_EQ (two.colourB, juce::Colour (0xff806040));
    EXPECT_TRUE (two.gradient);
    EXPECT_TRUE (two.designDefault);

    // An id that no note has must be reported through targetFound, so callers need to check it
    // before they use the colours.
    EXPECT_FALSE (roll->getNoteColourPickerStart (9999).targetFound);
}

using RollGhostNoteMenuTest = RollNoteMenusTest;

TEST_F (RollGhostNoteMenuTest, UnghostAndDeleteTheTargetNote)
{
    auto ghost = makeNote (62, 0.0, 1.0);
    ghost.ghosted = true;
    const int g = add (ghost);
    const int other = add (makeNote (60, 2.0, 1.0));

    // These ids belong to this menu alone: 1 unghosts here but deletes in the selection menu, so a
    // result must go to the handler of the menu it came from.
    const auto items = roll->getGhostNoteMenuItems();
    EXPECT_EQ (idsOf (items), (std::vector<int> { 1, 2 }));
    EXPECT_EQ (items[0].text, "Unghost Note");
    EXPECT_EQ (items[1].text, "Delete Note");

    // Another note is selected first, so the checks below show that unghosting moves both
    // selection and focus to the target.
    select ({ other }, other);
    const int undoBefore = seq.getUndoDepth();
    roll->handleGhostNoteMenuResult (g, 1);
    EXPECT_FALSE (cached (g).ghosted);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { g });
    EXPECT_EQ (roll->focusedNoteId, g);

    roll->handleGhostNoteMenuResult (g, 2);
    EXPECT_TRUE (idsStillInSequence (seq, { g }).empty());
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_EQ (roll->focusedNoteId, -1);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore + 2);

    for (const int result : { 0, 3, 2, 1 })  // dismissed, unknown, and the note is gone
        roll->handleGhostNoteMenuResult (g, result);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore + 2);
    EXPECT_EQ (seq.getNumNotes(), 1);
}

TEST_F (RollSelectionMenuTest, NotesDeletedSinceTheLastPaintChangeNothing)
{
    roll->clipboardNotes.clear();
    // The cache still shows the notes; the sequence no longer has them.
    for (const int id : { a, b, c })
        seq.removeNoteById (id);
    // Taken after the removals, so only changes made by the answers can alter it.
    const auto revision = seq.getRevision();
    const int undoBefore = seq.getUndoDepth();
    // These commands work on notes themselves, without a hook. Each must find that its ids are
    // gone from the sequence and then neither write nor push an empty undo step.
    for (const int id : { 1, 5, 8, 27, 15 })
        answer (id);
    // Uses the menu left open by the last answer(). The pitch prompt still appears, and it is its
    // answer that must change nothing.
    answerMenu (9);
    ASSERT_FALSE (prompts.empty());
    answerPrompt (1, "G5");
    roll->handleGhostNoteMenuResult (a, 1);
    EXPECT_EQ (seq.getRevision(), revision);
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore);
}

TEST_F (RollSelectionMenuTest, AnswersAfterTheRollIsGoneDoNothing)
{
    const auto where = bodyOf (b);
    ASSERT_TRUE (pressRight (where));  // a selected note of three: the menu opens at once
    ASSERT_EQ (menus.size(), 1u);
    answerMenu (9);
    ASSERT_EQ (prompts.size(), 1u);
    // Copies keep both callbacks callable on their own, apart from the captured members, once the
    // roll is destroyed.
    auto menuAnswer = answerMenu;
    auto promptAnswer = answerPrompt;
    const int undoBefore = seq.getUndoDepth();
    RollTest::roll.reset();
    // With the roll alive this would delete the three selected notes and the prompt would change
    // their pitch. The sequence outlives the roll, so its note count and undo depth can still be
    // checked.
    menuAnswer (1);
    promptAnswer (1, "G5");
    EXPECT_EQ (seq.getNumNotes(), 3);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore);
}

} // namespace tq::test
