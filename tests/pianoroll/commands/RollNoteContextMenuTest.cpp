// The note context menu: its items in the situations that change them, and what each answer
// does to the notes, the selection, the undo list and the hint line.

#include "RollNoteMenusFixture.h"

#include "app/ToolRegistry.h"

namespace tq::test
{
namespace
{

// Returns a reference, so the fallback is a static that outlives the call. An absent id then shows
// up as the text "<missing>" in a failed comparison instead of a null dereference.
const RollMenuItem& item (const RollMenuItems& items, int id)
{
    static const RollMenuItem missing { -1, "<missing>" };
    const auto* found = findRollMenuItem (items, id);
    return found != nullptr ? *found : missing;
}

bool has (const RollMenuItems& items, int id) { return findRollMenuItem (items, id) != nullptr; }

} // namespace

class RollNoteContextMenuTest : public RollNoteMenusTest
{
protected:
    // The hooks are emptied before the note commands are installed. In the other order, anything
    // the install puts into commandHooks would be wiped again.
    void SetUp() override
    {
        RollNoteMenusTest::SetUp();
        roll->commandHooks = {};
        roll->installNoteCommands();
    }

    // Opens the menu on the note at the note fraction t and returns its items.
    const RollMenuItems& open (int id, double t = 0.5)
    {
        // The click is placed from the cached note: t 0.75 on a note at beat 0 with length 4 lands
        // on beat 3, at the row of the note number. The returned reference points into menus, and
        // a later open appends to that vector and can move its elements, so a test has to finish
        // reading the items before it opens the menu again.
        const auto n = cached (id);
        roll->showNoteContextMenu (id, at (n.start + n.len * t, n.nn));
        EXPECT_FALSE (menus.empty());
        return menus.back();
    }

    juce::String hint() const { return roll->hintText; }
};

TEST_F (RollNoteContextMenuTest, ItemsOfOnePlainNoteWithEmptyHooks)
{
    // With the hooks empty, the items that hand over to a dialog, such as LFO, Chop, Quantize and
    // Arpeggiate, are still listed but disabled. Paste and Paste Pitch are disabled because
    // nothing has been copied yet.
    const int id = add (makeNote (60, 1.0, 2.0));
    select ({ id }, id);
    const auto& items = open (id);
    const auto& keys = getToolRegistry();

    struct Row { int id; juce::String text; bool enabled; };
    // The keys of Chop and Detuned Unison are read from the tool registry, so these two rows
    // follow its bindings, while the other shortcuts are fixed text.
    const std::vector<Row> rows {
        { noteMenuDelete, "Delete 1 note", true },
        { noteMenuCut, "Cut  (Ctrl+X)", true },
        { noteMenuCopy, "Copy  (Ctrl+C)", true },
        { noteMenuPaste, "Paste  (Ctrl+V)", false },
        { noteMenuDuplicate, "Duplicate After", true },
        { noteMenuDuplicateLinked, "Duplicate After  (Smart-Linked)", true },
        { noteMenuLfo, "LFO...  (Ctrl+L)", false },
        { noteMenuChop, "Chop...  (Ctrl+" + keys.getKeyText (actionChop) + ")", false },
        { noteMenuSaveRhythm, "Save as Chop Rhythm...", true },
        { noteMenuQuantize, "Quantize...  (Shift+Q)", false },
        { noteMenuArpeggiate, "Arpeggiate 1 note", false },
        { noteMenuUnison, "Detuned Unison...  (" + keys.getKeyText (actionUnison) + ")", false },
        { noteMenuSetPitch, "Set Pitch...", false },
        { noteMenuCopyPitch, "Copy Pitch", true },
        { noteMenuPastePitch, "Paste Pitch", false },
        { noteMenuSimplify, "Simplify Pitch Points  (Ctrl+Q)", false },
        { noteMenuVibratoToLfo, "Convert vibrato to LFO", false },
        { noteMenuPolishTake, "Polish Take", false },
        { noteMenuAlignNoteOn, "Align Note-On  (N)", false },
        { noteMenuDesign, "Change Design...", false },
        { noteMenuGhost, "Ghost 1 note", true },
        { noteMenuFollow, "Follow Note", true },
        { noteMenuSavePattern, "Save as Pattern...", false },
        { noteMenuFreeTransform, "Free Transform...  (Ctrl+T)", false },
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (item (items, r.id).text, r.text) << r.id;
        EXPECT_EQ (item (items, r.id).enabled, r.enabled) << r.id;
    }
    // These items depend on a state this note lacks, for instance selected points, a duplicate, a
    // custom colour, an LFO region or a chop. They are left out of the menu altogether, not listed
    // as disabled.
    for (const int absent : { noteMenuJoinPoints, noteMenuSelectUnder, noteMenuRemoveDuplicates, noteMenuTune,
                              noteMenuStandardMidi, noteMenuResetColour, noteMenuEditLfo, noteMenuEditChop })
        EXPECT_FALSE (has (items, absent)) << absent;
    // Delete leads the menu only while there are no duplicates to offer; the duplicate items and a
    // separator go in front of it.
    EXPECT_EQ (items.front().id, noteMenuDelete);
    EXPECT_EQ (items.back().id, noteMenuSolo);
}

// One note carries all the states at once (curve, colour, channel, opacity, ghost, LFO region,
// chop), and a second selected note turns the counted texts plural.
TEST_F (RollNoteContextMenuTest, SituationsChangeTheItems)
{
    auto n = curve (60, 0.0, 4.0, { pp (0.0, 0.0), pp (0.5, 1.0), pp (1.0, 0.0) });
    n.customCol = true;
    n.och = 4;
    n.opac = 0.5f;
    n.ghosted = true;
    NoteLfo region;
    region.t0 = 0.5;
    region.t1 = 1.0;
    n.LFO.push_back (region);
    n.chop = true;
    const int a = add (n);
    const int b = add (makeNote (64, 5.0, 1.0));
    select ({ a, b }, a);
    roll->clipboardNotes = { makeNote (60, 0.0, 1.0) };
    roll->pointActions.pitchClipboard = 62.0;
    roll->timeSelectionActive = true;
    // The pairs are note id and point index. Two selected points are what brings up Join Points.
    roll->selectedPoints = { { a, 0 }, { a, 1 } };
    // Both values are needed for "Stop Following Note": the follow mode that the menu itself sets,
    // 3, and this very note as the one followed.
    roll->uiFollow = 3;
    roll->camera.followNoteId = a;

    // The click at 0.75 falls inside the LFO region from 0.5 to 1.0, so Edit, Bake and Delete take
    // the place of the plain LFO item.
    const auto& items = open (a, 0.75);
    EXPECT_EQ (item (items, noteMenuJoinPoints).text, "Join Points  (" + getToolRegistry().getKeyText (quickJoin) + ")");
    EXPECT_EQ (item (items, noteMenuDelete).text, "Delete 2 notes");
    EXPECT_TRUE (item (items, noteMenuPaste).enabled);
    EXPECT_TRUE (item (items, noteMenuPastePitch).enabled);
    EXPECT_EQ (item (items, noteMenuDuplicate).text, "Duplicate to Ruler Selection");
    EXPECT_TRUE (has (items, noteMenuEditLfo) && has (items, noteMenuBakeLfo) && has (items, noteMenuDeleteLfo));
    EXPECT_FALSE (has (items, noteMenuLfo));
    EXPECT_TRUE (has (items, noteMenuEditChop) && has (items, noteMenuBakeChop) && has (items, noteMenuDeleteChop));
    EXPECT_FALSE (has (items, noteMenuChop));
    EXPECT_EQ (item (items, noteMenuTune).text, "Tune 2 notes (JI)");
    EXPECT_TRUE (item (items, noteMenuAlignNoteOn).enabled);
    EXPECT_TRUE (has (items, noteMenuStandardMidi));
    EXPECT_EQ (item (items, noteMenuDesign).text, "Change Design (2 notes)...");
    EXPECT_TRUE (has (items, noteMenuResetColour));
    EXPECT_EQ (item (items, noteMenuGhost).text, "Unghost 2 notes");
    EXPECT_EQ (item (items, noteMenuFollow).text, "Stop Following Note");

    // opacity 0.5 ticks 50 % only; channel 4 names the submenu and ticks "Channel 4"
    for (int id = noteMenuOpacity100; id < noteMenuOpacityReset; ++id)
        EXPECT_EQ (item (items, id).ticked, id == noteMenuOpacity100 + 2) << id;
    // Reset is enabled because 0.5 is below full opacity; a value that counts as full disables it.
    EXPECT_TRUE (item (items, noteMenuOpacityReset).enabled);
    // The submenu's parent item is looked up by its text, which also carries the current channel
    // in brackets.
    const auto channel = std::find_if (items.begin(), items.end(), [] (const RollMenuItem& i) { return i.text.startsWith ("Channel"); });
    ASSERT_NE (channel, items.end());
    EXPECT_EQ (channel->text, "Channel  (4)");
    ASSERT_EQ (channel->subItems.size(), 17u);  // Auto, a separator, channels 1..15
    EXPECT_EQ (channel->subItems.back().id, noteMenuChannelLast);
    EXPECT_EQ (channel->subItems.back().text, "Channel 15");
    // A channel's id is noteMenuChannelAuto plus its number, so channel 4 is Auto + 4. The loop
    // also covers Auto and the separator, neither of which may be ticked.
    for (const auto& sub : channel->subItems)
        EXPECT_EQ (sub.ticked, sub.id == noteMenuChannelAuto + 4) << sub.id;
}

// An opacity a hair below 1 counts as full: 0.9995 ticks the 100 % entry and leaves nothing to
// reset. An exact comparison with 1 would fail here.
TEST_F (RollNoteContextMenuTest, ReadyOpacityDisablesResetToFull)
{
    auto n = makeNote (60, 0.0, 1.0);
    n.opac = 0.9995f;
    const int id = add (n);
    select ({ id }, id);
    const auto& items = open (id);
    EXPECT_FALSE (item (items, noteMenuOpacityReset).enabled);
    EXPECT_TRUE (item (items, noteMenuOpacity100).ticked);
}

// A click between two points gives the span of those two for both LFO and Chop: 0.6 lies between
// the points at 0.5 and 0.8, hence 1 to 2. Before the first point or after the last, the LFO span
// falls back to the whole curve, 0 to 2, while Chop gets -1 for no span. A note without points
// reports the LFO span 0 to 1 and sets targetHasNoCurve.
TEST_F (RollNoteContextMenuTest, SpansOfTheClick)
{
    const int id = add (curve (60, 0.0, 4.0, { pp (0.2, 0.0), pp (0.5, 1.0), pp (0.8, 0.0) }));
    const int plain = add (makeNote (62, 0.0, 4.0));
    struct Case { int note; double t; int lfoFirst, lfoLast, chopFirst, chopLast; bool noCurve; };
    for (const auto& c : { Case { id, 0.6, 1, 2, 1, 2, false }, Case { id, 0.3, 0, 1, 0, 1, false },
                           Case { id, 0.1, 0, 2, -1, -1, false }, Case { id, 0.95, 0, 2, -1, -1, false },
                           Case { plain, 0.5, 0, 1, -1, -1, true } })
    {
        const auto n = cached (c.note);
        const auto ctx = roll->captureNoteMenuContext (c.note, at (n.start + n.len * c.t, n.nn));
        EXPECT_EQ (ctx.lfoSpanFirst, c.lfoFirst) << c.t;
        EXPECT_EQ (ctx.lfoSpanLast, c.lfoLast) << c.t;
        EXPECT_EQ (ctx.chopSpanFirst, c.chopFirst) << c.t;
        EXPECT_EQ (ctx.chopSpanLast, c.chopLast) << c.t;
        EXPECT_EQ (ctx.targetHasNoCurve, c.noCurve) << c.t;
    }
}

// The ends are the generator's to take back on Cancel: no undo step of their own.
TEST_F (RollNoteContextMenuTest, LfoOnANoteWithoutCurveAddsEndsThenOpensOnThem)
{
    // A single point cannot form a span, so ends have to be added before the generator is called
    // with the point indices 0 and 1.
    const int id = add (curve (60, 0.0, 4.0, { pp (0.5, 1.0) }));
    select ({ id }, id);
    std::vector<std::array<int, 3>> opened;
    roll->commandHooks.openLfoGenerator = [&opened] (int n, int a, int b) { opened.push_back ({ n, a, b }); };
    open (id);
    // The depth is read after the menu has opened, so the comparison measures the answer alone.
    const int depth = seq.getUndoDepth();
    answerMenu (noteMenuLfo);
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_GE (cached (id).PP.size(), 2u);
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], (std::array<int, 3> { id, 0, 1 }));
}

TEST_F (RollNoteContextMenuTest, ClipboardAndDuplicateResults)
{
    const int a = add (makeNote (60, 2.0, 1.0));
    const int b = add (makeNote (64, 3.0, 1.0));

    // copy of the target alone when nothing is selected
    select ({}, -1);
    // The selection is empty, so the copy falls back to the clicked note. That note starts at beat
    // 3 but its clipboard copy starts at 0, as starts are stored relative to the copied material.
    open (b);
    answerMenu (noteMenuCopy);
    ASSERT_EQ (roll->clipboardNotes.size(), 1u);
    EXPECT_EQ (roll->clipboardNotes[0].start, 0.0);

    // duplicate to a time selection before the notes: copies move left, starts clamp at 0
    select ({ a, b }, a);
    roll->timeSelectionActive = true;
    // The earlier note moves from 2.0 to 0.5 and the other follows by the same -1.5, from 3.0 to
    // 1.5, so the gap between them is kept.
    roll->timeSelectionStart = 0.5;
    int depth = seq.getUndoDepth();
    open (a);
    answerMenu (noteMenuDuplicate);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    // The selection now holds the two copies instead of a and b. It is a set ordered by id, so the
    // starts are collected in id order.
    ASSERT_EQ (roll->selectedNoteIds.size(), 2u);
    std::vector<double> starts;
    for (const int id : roll->selectedNoteIds)
        starts.push_back (cached (id).start);
    EXPECT_EQ (starts, (std::vector<double> { 0.5, 1.5 }));

    // zero-length notes do nothing
    const int z = add (makeNote (70, 8.0, 0.0));
    // With no length there is no distance to move a copy by. Depth and note count are both
    // checked, since an empty undo step would leave the count unchanged and go unnoticed.
    select ({ z }, z);
    depth = seq.getUndoDepth();
    const int count = seq.getNumNotes();
    open (z);
    answerMenu (noteMenuDuplicateLinked);
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_EQ (seq.getNumNotes(), count);

    // cut takes one step and empties the selection
    select ({ a }, a);
    depth = seq.getUndoDepth();
    open (a);
    answerMenu (noteMenuCut);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    // The lookup gives null once the id has left the cache, which shows that the cut removed the
    // note and the roll's cache followed.
    EXPECT_EQ (roll->findCachedNote (a), nullptr);
}

TEST_F (RollNoteContextMenuTest, OpacityChannelColourAndFollowResults)
{
    auto n = makeNote (60, 0.0, 1.0);
    n.customCol = true;
    const int a = add (n);
    const int b = add (makeNote (62, 2.0, 1.0));
    select ({ b }, b);  // the target a is not selected: selection and target are both set

    open (a);
    // The opacity ids run downwards in steps of a quarter: +2 is 50 % and +3 is 25 %. Both the
    // clicked note and the selected one take the value.
    answerMenu (noteMenuOpacity100 + 3);
    EXPECT_FLOAT_EQ (cached (a).opac, 0.25f);
    EXPECT_FLOAT_EQ (cached (b).opac, 0.25f);

    open (a);
    answerMenu (noteMenuChannelAuto + 15);
    EXPECT_EQ (cached (a).och, 15);
    // The chosen channel is also remembered in lastNoteChannel, apart from being written to the
    // note.
    EXPECT_EQ (roll->noteCommands.lastNoteChannel, 15);
    EXPECT_TRUE (hint().startsWith ("Channel 15 set  -  it plays once Multi-channel is on"));

    // Reset Color is one undo step; Undo brings the colour back
    const int depth = seq.getUndoDepth();
    open (a);
    answerMenu (noteMenuResetColour);
    EXPECT_FALSE (cached (a).customCol);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    seq.undo();
    // The undo is made on the sequence directly, so the cache has to be refreshed by hand; without
    // this cached would still return the note as it was before the undo.
    roll->refreshNoteCache();
    EXPECT_TRUE (cached (a).customCol);

    // The same item toggles: the first answer sets mode 3 and the note id, the second puts back 0
    // and -1.
    open (a);
    answerMenu (noteMenuFollow);
    EXPECT_EQ (roll->uiFollow, 3);
    EXPECT_EQ (roll->camera.followNoteId, a);
    open (a);
    answerMenu (noteMenuFollow);
    EXPECT_EQ (roll->uiFollow, 0);
    EXPECT_EQ (roll->camera.followNoteId, -1);
}

// Which notes a hook receives depends on the item. Quantize first makes an unselected click target
// the selection and focuses it, whereas Arpeggiate passes on the selection as it stands, even when
// the click was on another note.
TEST_F (RollNoteContextMenuTest, DialogItemsReachTheirHooksWithThePreparedSelection)
{
    const int a = add (makeNote (60, 0.0, 1.0));
    const int b = add (curve (62, 2.0, 2.0, { pp (0.0, 0.0), pp (0.5, 1.0), pp (1.0, 0.0) }));
    std::vector<std::pair<std::string, std::vector<int>>> calls;
    // Builds a hook that logs its name with the ids it was given. The name is captured by value
    // because the hook runs after rec has returned; calls is captured by reference so that all
    // hooks share one log.
    const auto rec = [&calls] (const char* name)
    { return [&calls, name] (const RollCommandHooks::NoteIds& ids) { calls.push_back ({ name, ids }); }; };
    auto& h = roll->commandHooks;
    h.showQuantizeDialog = rec ("quantize");
    h.showArpDialog = rec ("arp");
    std::vector<std::array<int, 3>> chops;
    h.openChopForSegment = [&chops] (int n, int f, int l) { chops.push_back ({ n, f, l }); };

    // focus target: the unselected target becomes the selection
    select ({ a }, a);
    open (b);
    answerMenu (noteMenuQuantize);
    EXPECT_EQ (calls.back(), (std::pair<std::string, std::vector<int>> { "quantize", { b } }));
    EXPECT_EQ (roll->focusedNoteId, b);

    // no preparation: the selection as it is
    select ({ a }, a);
    open (b);
    answerMenu (noteMenuArpeggiate);
    EXPECT_EQ (calls.back(), (std::pair<std::string, std::vector<int>> { "arp", { a } }));

    // Chop on the curve segment under the click
    open (b, 0.75);
    // The click at 0.75 lies between the points at 0.5 and 1.0, so the hook gets the point indices
    // 1 and 2.
    answerMenu (noteMenuChop);
    EXPECT_EQ (chops.back(), (std::array<int, 3> { b, 1, 2 }));
}

// A menu can still be pending when the editor closes. The callback must notice that its roll is
// gone and do nothing; the sequence outlives the roll here, so its notes and undo depth can still
// be checked.
TEST_F (RollNoteContextMenuTest, ResultAfterTheRollIsGoneDoesNothing)
{
    const int id = add (makeNote (60, 0.0, 1.0));
    select ({ id }, id);
    open (id);
    const int depth = seq.getUndoDepth();
    auto answer = answerMenu;
    roll.reset();
    answer (noteMenuDelete);
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_EQ (seq.getUndoDepth(), depth);
}

// Goes in through openNoteContextMenu, the entry of the held press, instead of
// showNoteContextMenu. One item of the note menu is enough to tell that this menu came up.
TEST_F (RollNoteContextMenuTest, TheHeldRightPressOpensThisMenu)
{
    const int id = add (makeNote (60, 0.0, 2.0));
    roll->timerState.menuTargetNote = id;
    roll->openNoteContextMenu (id, bodyOf (id));
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_TRUE (has (menus.back(), noteMenuSaveRhythm));
}

// ---- curve commands --------------------------------------------------------------------------

TEST_F (RollNoteContextMenuTest, VibratoHintsFromTheDetectorReport)
{
    // The detector is replaced by a lambda, so the test covers only how a report becomes a hint
    // and when an undo step is taken, not the detection itself.
    const int a = add (curve (60, 0.0, 4.0, { pp (0.0, 0.0), pp (1.0, 0.5) }));
    const int b = add (curve (62, 4.0, 4.0, { pp (0.0, 0.0), pp (1.0, 0.5) }));
    LfoDetectReport fake;
    int captureCount = 0;
    // fake and captureCount are captured by reference, so the loop below changes what the next
    // call reports. The note is modified only when a capture is reported, which is what lets a
    // failed attempt pass without an undo step.
    roll->noteCommands.hooks.detectVibrato = [&] (NoteData& n, const LfoDetectOptions& o, LfoDetectReport* r)
    {
        EXPECT_DOUBLE_EQ (o.minSwing, 0.12);
        EXPECT_DOUBLE_EQ (o.errorPerDepth, 0.55);
        *r = fake;
        if (captureCount > 0)
        {
            NoteLfo region;
            region.t0 = 0.2;
            region.t1 = 0.8;
            n.LFO = { region };
        }
        return captureCount;
    };
    // The hint names the reason the report points to. Errors are in semitones and printed as
    // cents, so 0.25 reads as 25 and 0.125 as 12.5. The longest run counts swings, two to a cycle
    // with the half dropped, so 5 reads as 2 cycles. A negative error means there is no figure to
    // show, and the plain "no steady vibrato" text is used.
    struct Case { int swings, fits; double error, allowed; int irregular, longest; const char* expected; };
    const std::vector<Case> cases {
        { 5, 0, -1.0, 0.0, 0, 0, "No capture: only 5 swings detected" },
        { 9, 2, -1.0, 0.0, 0, 0, "No capture: no steady vibrato found" },
        { 9, 2, 0.25, 0.125, 0, 0, "No capture: fit off by 25 cents (allowed 12.5)" },
        { 9, 0, -1.0, 0.0, 1, 0, "No capture: wobble too irregular (period spread)" },
        { 9, 0, -1.0, 0.0, 0, 5, "No capture: longest steady run 2 cycles (need 3)" },
    };
    select ({ a }, a);
    for (const auto& c : cases)
    {
        // Clears the report first, so that no field of the previous case decides the hint of this
        // one.
        fake = {};
        fake.extremaCount = c.swings;
        fake.candidateCount = c.fits;
        fake.bestError = c.error;
        fake.errorLimit = c.allowed;
        fake.irregularRuns = c.irregular;
        fake.longestRun = c.longest;
        const int depth = seq.getUndoDepth();
        open (a);
        answerMenu (noteMenuVibratoToLfo);
        EXPECT_EQ (hint(), c.expected);
        EXPECT_EQ (seq.getUndoDepth(), depth) << "nothing captured: no undo step";
    }

    // With several notes selected the hint no longer gives one note's reason, although the report
    // still holds the long run of the last case.
    select ({ a, b }, a);
    open (a);
    answerMenu (noteMenuVibratoToLfo);
    EXPECT_EQ (hint(), "No capture: no steady vibrato found on the selected notes");

    // From here on each note gets one region. Both notes are changed under a single undo step, and
    // the hint adds up the regions over the selection.
    captureCount = 1;
    const int depth = seq.getUndoDepth();
    open (a);
    answerMenu (noteMenuVibratoToLfo);
    EXPECT_EQ (hint(), "2 LFOs captured on 2 of 2 notes");
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_EQ (cached (b).LFO.size(), 1u);
}

// The whole semitones of the first point's offset move into the note number and come off every
// point, so the sounding pitch stays the same. The first note starts 2.4 above 60: it becomes 62,
// and its points drop by 2 to 0.4 and 1.0. An offset of 0.4 rounds to 0 and changes nothing. 126
// plus 2 would be 128, beyond the highest MIDI note 127, so that note is left alone.
TEST_F (RollNoteContextMenuTest, AlignNoteOnRebasesOnlyWholeSemitoneStartsInRange)
{
    const int up = add (curve (60, 0.0, 1.0, { pp (0.0, 2.4), pp (1.0, 3.0) }));
    const int near = add (curve (60, 2.0, 1.0, { pp (0.0, 0.4), pp (1.0, 3.0) }));
    const int top = add (curve (126, 4.0, 1.0, { pp (0.0, 2.0), pp (1.0, 2.0) }));
    select ({ up, near, top }, up);
    open (up);
    const int depth = seq.getUndoDepth();
    answerMenu (noteMenuAlignNoteOn);
    // One undo step covers the whole selection, even though only one of its three notes changes.
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_EQ (cached (up).nn, 62);
    EXPECT_NEAR (cached (up).PP[0].p, 0.4, 1e-9);
    EXPECT_NEAR (cached (up).PP[1].p, 1.0, 1e-9);
    EXPECT_EQ (cached (near).nn, 60);
    EXPECT_EQ (cached (top).nn, 126);

    select ({ near }, near);
    open (near);
    answerMenu (noteMenuAlignNoteOn);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1) << "nothing to align: no undo step";
}

// The pitch clipboard holds an absolute pitch, not an offset, so it can be pasted onto notes with
// other note numbers.
TEST_F (RollNoteContextMenuTest, CopyAndPastePitch)
{
    const int src = add (curve (60, 0.0, 1.0, { pp (0.0, 3.0), pp (1.0, 0.0) }));
    const int pts = add (curve (50, 2.0, 1.0, { pp (0.0, 0.0), pp (0.5, 1.0), pp (1.0, -1.0) }));
    const int plain = add (makeNote (40, 4.0, 1.0));

    // before any copy: nothing happens
    select ({ pts }, pts);
    const int depth = seq.getUndoDepth();
    // Calls the result handler directly with an item the menu shows as disabled before any copy.
    // The handler therefore has to check for an empty pitch clipboard by itself.
    roll->onNoteContextMenuResult (roll->captureNoteMenuContext (pts, bodyOf (plain)), noteMenuPastePitch);
    EXPECT_EQ (seq.getUndoDepth(), depth);

    open (src);
    answerMenu (noteMenuCopyPitch);
    // 63 is the note number 60 plus the 3 semitones of the first point.
    EXPECT_DOUBLE_EQ (roll->pointActions.pitchClipboard, 63.0);

    select ({ pts, plain }, pts);
    open (pts);
    answerMenu (noteMenuPastePitch);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    // Points are offsets from their note number, so 63 on a note at 50 makes every point 13 and
    // flattens the curve. The note without points takes 63 as its note number instead.
    for (const auto& p : cached (pts).PP)
        EXPECT_DOUBLE_EQ (p.p, 13.0);
    EXPECT_EQ (cached (plain).nn, 63);
}

// The curve stays at +1 throughout, so it becomes a single note at 61 with the same start and
// length, under a new id. The plain note has no curve to convert and keeps its id, but it drops
// out of the selection, which ends up holding the new note alone.
TEST_F (RollNoteContextMenuTest, StandardMidiFromTheMenuKeepsPlainNotes)
{
    const int flat = add (curve (60, 1.0, 2.0, { pp (0.0, 1.0), pp (1.0, 1.0) }));
    const int plain = add (makeNote (50, 0.0, 1.0));
    select ({ plain }, plain);
    open (flat);
    answerMenu (noteMenuStandardMidi);
    EXPECT_NE (roll->findCachedNote (plain), nullptr);
    EXPECT_EQ (roll->findCachedNote (flat), nullptr);
    ASSERT_EQ (roll->selectedNoteIds.size(), 1u);
    const auto made = cached (*roll->selectedNoteIds.begin());
    EXPECT_EQ (made.nn, 61);
    EXPECT_DOUBLE_EQ (made.start, 1.0);
    EXPECT_NEAR (made.len, 2.0, 1e-9);
}

TEST_F (RollNoteContextMenuTest, BakeChopThinsLongCurvesAndSelectsThePieces)
{
    PitchPointList points;
    // Gives 21 points that alternate between 0 and 0.5 semitones.
    for (int i = 0; i <= 20; ++i)
        points.push_back (pp (i / 20.0, (i % 2) * 0.5));
    auto n = curve (60, 0.0, 4.0, points);
    n.chop = true;
    n.chopSettings.slices = 2;
    n.chopSettings.gap = 0.0;
    // Holds one value more than there are slices: 2 slices, 3 values from 0 to 1.
    n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
    const int id = add (n);
    select ({ id }, id);
    open (id);
    answerMenu (noteMenuBakeChop);
    // The chopped note is replaced by its pieces. These become the selection, and the one with the
    // lowest id, first in the set, takes the focus.
    EXPECT_EQ (roll->findCachedNote (id), nullptr);
    ASSERT_FALSE (roll->selectedNoteIds.empty());
    EXPECT_EQ (roll->focusedNoteId, *roll->selectedNoteIds.begin());
    for (const int piece : roll->selectedNoteIds)
        EXPECT_LE (cached (piece).PP.size(), 12u);
}

} // namespace tq::test

namespace tq::test
{

TEST_F (RollNoteContextMenuTest, DuplicateItemsComeFromTheDuplicateHelpers)
{
    const int under = add (makeNote (60, 0.0, 2.0));
    const int top = add (makeNote (60, 0.0, 2.0));
    select ({ top }, top);
    // Starts with an id no note has, so the empty set expected later proves that the hook was
    // really called.
    std::set<int> removedFrom { -1 };
    auto& h = roll->noteCommands.hooks;
    // Reports both notes as duplicates, which is what makes the two extra items appear in front of
    // the rest.
    h.findDuplicateNoteIds = [under, top] { return std::set<int> { under, top }; };
    h.removeDuplicateNotes = [&removedFrom] (const std::set<int>& ids)
    {
        removedFrom = ids;
        return 1;
    };

    const auto& items = open (top);
    ASSERT_GE (items.size(), 3u);
    EXPECT_EQ (items[0].id, noteMenuSelectUnder);
    EXPECT_EQ (items[0].text, "Select note underneath");
    EXPECT_EQ (items[1].id, noteMenuRemoveDuplicates);
    EXPECT_EQ (items[1].text, "Remove duplicate notes");
    EXPECT_TRUE (items[2].isSeparator());

    // The clicked note is the selected one, so the answer picks the other duplicate and moves the
    // focus along with the selection.
    answerMenu (noteMenuSelectUnder);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { under }));
    EXPECT_EQ (roll->focusedNoteId, under);
    EXPECT_EQ (hint(), "Selected the note underneath (it draws on top while selected)");

    open (top);
    answerMenu (noteMenuRemoveDuplicates);
    EXPECT_TRUE (removedFrom.empty()) << "fewer than two selected: all notes";
    EXPECT_EQ (hint(), "Removed 1 duplicate note");

    // without the helpers neither item is offered
    h = {};
    EXPECT_FALSE (has (open (top), noteMenuRemoveDuplicates));
}

} // namespace tq::test
