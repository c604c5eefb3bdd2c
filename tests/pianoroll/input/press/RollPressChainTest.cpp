// The press frame: the prelude, the order of the chain and which entry takes a press.

#include "pianoroll/core/RollMouseEvents.h"
#include "RollPressFixture.h"

#include <algorithm>

namespace tq::test
{

namespace
{

// Returns chain.size() for a name that is not in the chain. A caller that uses the result as a
// subscript must therefore pass a name that is known to be there; the order test checks for this
// value first.
size_t indexOf (const std::vector<RollPressEntry>& chain, const std::string& name)
{
    const auto it = std::find_if (chain.begin(), chain.end(), [&] (const RollPressEntry& e) { return e.name == name; });
    return static_cast<size_t> (it - chain.begin());
}

} // namespace

class RollPressChainTest : public RollPressTest
{
protected:
    // The base set-up goes first because the next statements use roll. The chain is then built
    // anew, so the fakes one test puts into it do not decide what the next test starts with.
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->pressChain = PianoRollEditor::makePressChain (*roll);
    }

    // Every entry replaced by a fake that records its name and takes the press when it is the winner.
    void fakeAll (const std::string& winner)
    {
        // Replaces only run; name and stage stay as built, so the press still picks its stages as
        // it would with the real entries. The lambda copies the name and the winner because it
        // outlives this call, which also means a new winner needs a new call of fakeAll. A winner
        // that matches no entry lets each fake pass the press on.
        for (auto& e : roll->pressChain)
            e.run = [this, name = e.name, winner] (const RollPointer&)
            {
                calls.push_back (name);
                return name == winner;
            };
    }

    bool called (const std::string& name) const { return std::find (calls.begin(), calls.end(), name) != calls.end(); }

    // The entries a press reached, in order. The fakes only append, so a test with several presses
    // clears it before each one it wants to judge alone.
    std::vector<std::string> calls;
};

TEST_F (RollPressChainTest, EntriesKeepTheirOrder)
{
    const auto& chain = roll->pressChain;
    // Neighbours are compared in pairs, so the test fixes the relative order of these names and
    // would still pass with a further entry between two of them.
    const std::vector<std::string> order {
        "freeTransform", "detuneRail",   "toolHoldStroke", "warpHintClose",   "warpHintStart",  "repeatSpan",
        "hoveredNote",   "recordArm",    "earlyGestures",  "lfoHandles",      "staleGestureReset",
        "quickActionBar", "savePatternDialog", "navBar",   "chordPillMenu",   "helpStrip",      "setPitchModal",
        "scanSetupModal", "cameraModal", "aiConnectModal", "preferencesModal", "linkSwapConfirm", "linkPanel", "pressedNoteMemo",
        "exportModal",    "designModal",    "computerKeyboardButton", "scanPanel", "imageOverlayPanel", "colourPicker", "shortcutSheet",
        "sideButtons",    "toolbarBand", "bottomPanel",    "expressionHeaderBand", "expressionLanes",
        "middleOrPaintSelect", "toolStrip", "rulerAndKeys", "bottomPanelSecond", "multiClickStop",
        "expressionCurvePress", "beforeToolDispatch", "rightPress", "highlightOrCut", "camera", "brush", "perform",
        "stamp", "pencilPointPress",
    };
    for (size_t i = 0; i + 1 < order.size(); ++i)
    {
        // Presence is checked before order: a missing right-hand name has the index chain.size(),
        // which would pass the comparison below. It is caught here in the next round, when it is
        // the left-hand name, and the last name by the check of chain.back() after the loop.
        ASSERT_LT (indexOf (chain, order[i]), chain.size()) << order[i];
        EXPECT_LT (indexOf (chain, order[i]), indexOf (chain, order[i + 1])) << order[i] << " before " << order[i + 1];
    }
    EXPECT_EQ (chain.back().name, "pencilPointPress");
    for (const auto& e : chain)
        EXPECT_TRUE (e.run) << e.name;
    // the stages rise along the chain
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        EXPECT_LE (chain[i].stage, chain[i + 1].stage) << chain[i].name;
}

TEST_F (RollPressChainTest, TheFirstEntryThatTakesThePressEndsIt)
{
    struct Case
    {
        const char* name;
        bool PianoRollEditor::*modal;  // opened before the press (null: none)
        bool helpStripHit;
        const char* winner;
        // firstCalled pins the place where the press enters the chain. neverCalled names an entry
        // that has to stay out, either because it comes after the winner or because the press
        // skips its stage altogether.
        const char* firstCalled;
        const char* neverCalled;
    };
    // Example: with the strip open and hit, the calls begin at recordArm, not at freeTransform,
    // and end at helpStrip, so earlyGestures further along is not reached. With the strip open but
    // missed, they begin at freeTransform again and helpStrip is left out.
    const Case cases[] = {
        { "plain press, early winner", nullptr, false, "earlyGestures", "freeTransform", "lfoHandles" },
        { "plain press reaches the canvas", nullptr, false, "highlightOrCut", "freeTransform", "camera" },
        { "modal open: modal chain only", &PianoRollEditor::setPitchOpen, false, "setPitchModal", "setPitchModal",
          "freeTransform" },
        { "modal open, nothing takes it", &PianoRollEditor::preferencesOpen, false, "", "setPitchModal", "helpStrip" },
        { "press in the open help strip", &PianoRollEditor::helpStripOpen, true, "helpStrip", "recordArm",
          "earlyGestures" },
        // the record-arm chip and panel are drawn over the strip
        { "press on the record-arm panel over the help strip", &PianoRollEditor::helpStripOpen, true, "recordArm",
          "recordArm", "navBar" },
        { "help strip open, press elsewhere", &PianoRollEditor::helpStripOpen, false, "navBar", "freeTransform",
          "helpStrip" },
        { "scan set-up open over the help strip", &PianoRollEditor::scanConfirmOpen, true, "scanSetupModal",
          "setPitchModal", "helpStrip" },
        { "scan set-up open over an early overlay", &PianoRollEditor::scanConfirmOpen, false, "scanSetupModal",
          "setPitchModal", "warpHintClose" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        calls.clear();
        // Clears the four flags the table can set. One left over from the case before would send a
        // plain press down the modal path.
        roll->setPitchOpen = roll->preferencesOpen = roll->helpStripOpen = roll->scanConfirmOpen = false;
        if (c.modal != nullptr)
            roll.get()->*(c.modal) = true;
        // A hit in the strip implies an open strip, even when the case opens another modal. That
        // is how the scan set-up case gets both open at once and shows that the modal wins.
        roll->helpStripOpen = roll->helpStripOpen || c.helpStripHit;
        // The large rectangle starts at the origin and is meant to cover any press point used
        // here. An empty rectangle contains no point, so the strip can be open without being hit.
        roll->helpStripRect = c.helpStripHit ? juce::Rectangle<float> (0.0f, 0.0f, 2000.0f, 2000.0f)
                                             : juce::Rectangle<float>();
        fakeAll (c.winner);
        pressAt (emptyCanvas());
        ASSERT_FALSE (calls.empty());
        EXPECT_EQ (calls.front(), c.firstCalled);
        // Without a winner the press must run to the very end of the chain. This holds for an open
        // modal too: with preferencesOpen set and no taker, the calls start at setPitchModal and
        // still end at the last entry.
        const std::string last = *c.winner != 0 ? std::string (c.winner) : roll->pressChain.back().name;
        EXPECT_EQ (calls.back(), last);
        EXPECT_FALSE (called (c.neverCalled));
    }
    roll->scanConfirmOpen = false;
}

// The floating navigator is drawn over the help strip and takes a press there first; the docked
// navigation bar lies under the strip.
TEST_F (RollPressChainTest, OnlyTheFloatingNavigatorTakesPressesOverTheHelpStrip)
{
    roll->helpStripOpen = true;
    roll->helpStripRect = { 0.0f, 0.0f, 2000.0f, 2000.0f };
    // Both rounds name navBar as the winner. Docked, the helpStrip fake declines the press, and
    // yet navBar must not be called: a press on the strip is not handed on to the bar beneath it.
    for (const bool floating : { true, false })
    {
        SCOPED_TRACE (floating ? "floating" : "docked");
        roll->navFloating = floating;
        calls.clear();
        fakeAll ("navBar");
        pressAt (emptyCanvas());
        ASSERT_FALSE (calls.empty());
        EXPECT_EQ (called ("navBar"), floating);
        EXPECT_EQ (called ("helpStrip"), ! floating);
    }
    roll->navFloating = false;
}

TEST_F (RollPressChainTest, TheSynthSwapConfirmationTakesPressesOverTheHelpStrip)
{
    roll->helpStripOpen = true;
    roll->helpStripRect = { 0.0f, 0.0f, 2000.0f, 2000.0f };
    // The strip is open and hit as well, so the confirmation has to win over it. The first call
    // must be setPitchModal, which shows that linkSwap.open alone is enough to select the modal
    // chain.
    roll->linkSwap.open = true;
    fakeAll ("linkSwapConfirm");
    pressAt (emptyCanvas());
    // Closed before the assertions, since a failing ASSERT returns from the test at once and would
    // skip a reset placed after it.
    roll->linkSwap.open = false;
    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls.front(), "setPitchModal") << "the press starts at the modal chain";
    EXPECT_EQ (calls.back(), "linkSwapConfirm");
    EXPECT_FALSE (called ("helpStrip"));
    EXPECT_FALSE (called ("quickActionBar"));
}

TEST_F (RollPressChainTest, FocusAndTimerComeBeforeRecordArmAndOnTheModalPath)
{
    // The timer state is read inside the entries and not after the press, because the test is
    // about order: the timer must already run when recordArm, or on the modal path cameraModal,
    // gets its turn.
    for (const bool modal : { false, true })
    {
        SCOPED_TRACE (modal ? "modal" : "plain");
        roll->stopTimer();
        roll->cameraModalOpen = modal;
        fakeAll ("");
        bool timerAtRecordArm = false;
        bool timerAtModal = false;
        // Puts the real hoveredNote entry back among the fakes. The index found in one chain fits
        // the other because both come from makePressChain, and run is copied out before the
        // temporary chain is destroyed.
        roll->pressChain[indexOf (roll->pressChain, "hoveredNote")].run =
            PianoRollEditor::makePressChain (*roll)[indexOf (roll->pressChain, "hoveredNote")].run;
        // These two lambdas refer to locals of this round, so the press has to happen within it.
        // The next round's fakeAll replaces them before another press is made.
        roll->pressChain[indexOf (roll->pressChain, "recordArm")].run = [&] (const RollPointer&)
        {
            timerAtRecordArm = roll->isTimerRunning();
            return false;
        };
        roll->pressChain[indexOf (roll->pressChain, "cameraModal")].run = [&] (const RollPointer&)
        {
            timerAtModal = roll->isTimerRunning();
            return true;
        };
        pressAt (emptyCanvas());
        EXPECT_TRUE (modal ? timerAtModal : timerAtRecordArm);
    }
}

TEST_F (RollPressChainTest, ThePreludeEndsProbeAndScrubPresses)
{
    const int id = addNote (60, 1.0, 4.0);
    struct Case
    {
        const char* name;
        int mods;
        bool modalOpen;
        bool inContent;
        bool chainRuns;
        bool scrubs;
    };
    // Only Alt + right inside the content area with no modal open starts a scrub and keeps the
    // press from the chain. Each of the last two cases changes one of these conditions, and the
    // chain runs again.
    const Case cases[] = {
        { "plain left press", kLeft, false, true, true, false },
        { "Alt + right scrubs", kRight | kAlt, false, true, false, true },
        { "Alt + right outside the content area", kRight | kAlt, false, false, true, false },
        { "Alt + right behind a modal", kRight | kAlt, true, true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        calls.clear();
        roll->press.scrubbing = false;
        roll->tuningSnapOpen = c.modalOpen;
        fakeAll ("");
        // The outside point keeps the row of the note and changes only x, to 10, so nothing but
        // leaving the content area can explain a different result.
        const auto at = c.inContent ? onNote (id) : juce::Point<float> (10.0f, onNote (id).y);
        pressAt (at, c.mods);
        EXPECT_EQ (! calls.empty(), c.chainRuns);
        EXPECT_EQ (roll->press.scrubbing, c.scrubs);
        if (c.scrubs)
        {
            EXPECT_FLOAT_EQ (roll->press.scrubX, at.x);
        }
        // Checked in each case, the scrub included: the held button and the position are recorded
        // even when the press ends before the chain.
        EXPECT_TRUE (roll->press.buttonHeld);
        EXPECT_EQ (roll->press.position, at);
    }
}

TEST_F (RollPressChainTest, PaintProbePressDoesNothingElse)
{
    fakeAll ("");
    // All three modifiers with the left button make the probe press. It must end in the prelude,
    // so not even the first fake is called.
    pressAt (emptyCanvas(), kLeft | kCtrl | kShift | kAlt);
    EXPECT_TRUE (calls.empty());
    EXPECT_TRUE (roll->hintText.startsWith ("Paint probe: copied to clipboard"));
}

TEST_F (RollPressChainTest, PressOutsideTheAuditionKeyPickerClosesItAndGoesOn)
{
    fakeAll ("");
    roll->auditionKeyPickerOpen = true;
    // The picker covers x 100 to 150 and y 100 to 120. The press at 110, 110 is inside and leaves
    // it open; the one on the empty canvas is outside and closes it.
    roll->auditionKeyPickerRect = { 100.0f, 100.0f, 50.0f, 20.0f };
    pressAt ({ 110.0f, 110.0f });
    EXPECT_TRUE (roll->auditionKeyPickerOpen);
    // Drops whatever the first press recorded, so the last check shows that the closing press
    // itself went on into the chain.
    calls.clear();
    pressAt (emptyCanvas());
    EXPECT_FALSE (roll->auditionKeyPickerOpen);
    EXPECT_FALSE (calls.empty());
}

TEST_F (RollPressChainTest, DoubleClicksStopBeforeTheTools)
{
    fakeAll ("");
    // The only real entry among fakes that all decline, so it alone can end the double click. The
    // single click afterwards must pass it and reach the end of the chain.
    roll->pressChain[indexOf (roll->pressChain, "multiClickStop")].run =
        PianoRollEditor::makePressChain (*roll)[indexOf (roll->pressChain, "multiClickStop")].run;
    pressAt (emptyCanvas(), kLeft, 2);
    EXPECT_FALSE (called ("beforeToolDispatch"));
    calls.clear();
    pressAt (emptyCanvas(), kLeft, 1);
    EXPECT_TRUE (called ("pencilPointPress"));
}

TEST_F (RollPressChainTest, OpenModalsNeverLetThePressReachTheCanvas)
{
    // Runs against the real entries, one flag at a time. A modal whose entry declined the press
    // would let it run on to the Highlight tool, as the chain does not stop by itself when a modal
    // is open.
    bool PianoRollEditor::*const modals[] = {
        &PianoRollEditor::setPitchOpen,   &PianoRollEditor::stretchBpmOpen, &PianoRollEditor::playbackSettingsOpen,
        &PianoRollEditor::tuningSnapOpen, &PianoRollEditor::mpeDefaultsOpen, &PianoRollEditor::mpeRecordOpen,
        &PianoRollEditor::aiConnectOpen,  &PianoRollEditor::preferencesOpen, &PianoRollEditor::cameraModalOpen,
        &PianoRollEditor::designModalOpen, &PianoRollEditor::colourPickerOpen, &PianoRollEditor::shortcutOverlayOpen,
    };
    const int id = addNote (60, 1.0, 4.0);
    roll->setTool (kToolHighlight);
    for (const auto flag : modals)
    {
        roll.get()->*flag = true;
        // Set anew in each round, so that a modal which lets the press through fails its own round
        // and not the following ones as well.
        roll->selectedNoteIds = { id };
        pressAt (onNote (id));  // the Highlight tool would clear the selection and start a marquee
        EXPECT_FALSE (roll->boxes.marquee.active);
        EXPECT_EQ (roll->selectedNoteIds.size(), 1u);
        roll.get()->*flag = false;
    }
}

} // namespace tq::test

namespace tq::test
{

// Controls drawn over the canvas whose own presses come later still keep the press from the
// tool below: with the Highlight tool, a press that reached the canvas would start a marquee.
TEST_F (RollPressTest, DrawnControlsKeepThePressFromTheCanvas)
{
    roll->setTool (kToolHighlight);
    const auto canvasPoint = emptyCanvas();
    // A square of 10 by 10 pixels centred on the press point. Cases that use it place a control
    // exactly where the marquee would otherwise start.
    const juce::Rectangle<float> around (canvasPoint.x - 5.0f, canvasPoint.y - 5.0f, 10.0f, 10.0f);
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        juce::Point<float> at;
    };
    const Case cases[] = {
        { "quick bar button", [&] { roll->quickBar.actionRects[2] = around; }, canvasPoint },
        { "help side button", [&] { roll->canvas.helpButtonRect = around; }, canvasPoint },
        { "image overlay panel", [&] { roll->overlayVisible = true; roll->overlayPicture.panelRect = around; }, canvasPoint },
        { "toolbar band", [] {}, { 300.0f, 5.0f } },
        { "ruler", [&] {}, { canvasPoint.x, static_cast<float> (roll->headerHeight) - 3.0f } },
        { "keyboard column", [] {}, { 10.0f, canvasPoint.y } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reset runs before arrange, so each case sees only its own control, and a marquee
        // from an earlier case is not mistaken for one of this press.
        roll->boxes.marquee = {};
        roll->quickBar.actionRects[2] = {};
        roll->canvas.helpButtonRect = {};
        roll->overlayVisible = false;
        c.arrange();
        pressAt (c.at);
        EXPECT_FALSE (roll->boxes.marquee.active);
    }
    roll->quickBar.actionRects[2] = {};
    roll->canvas.helpButtonRect = {};
    roll->overlayVisible = false;
    // The counter-check: the same point with the controls gone does start a marquee. Without it,
    // the loop would also pass if no press here could ever start one.
    pressAt (canvasPoint);
    EXPECT_TRUE (roll->boxes.marquee.active);
}

TEST_F (RollPressTest, WarpPillStartsFreeTransformThroughItsHook)
{
    roll->setTool (kToolHighlight);
    const auto at = emptyCanvas();
    roll->boxes.warpHintRect = { at.x - 20.0f, at.y - 6.0f, 40.0f, 12.0f };
    pressAt (at);  // the roll's own Free Transform takes it and, with nothing selected, refuses
    EXPECT_FALSE (roll->boxes.marquee.active);
    EXPECT_EQ (roll->statusText, "Select notes first - Free Transform works on a selection");

    int started = 0;
    // The rectangle set above is still in place, so the second press hits the same pill. With the
    // hook set it must be called exactly once, and the press still must not reach the canvas.
    roll->commandHooks.startFreeTransform = [&] (const RollCommandHooks::NoteIds&) { ++started; };
    roll->boxes.marquee = {};
    pressAt (at);
    EXPECT_EQ (started, 1);
    EXPECT_FALSE (roll->boxes.marquee.active);
}

TEST_F (RollPressTest, ANewPressClearsGesturesALostReleaseLeftSet)
{
    roll->pencilPress.segmentDrag.active = true;
    roll->pencilPress.pitchPointDrag.active = true;
    roll->pencilPress.noteDrag.active = true;
    roll->noteDragging = true;
    roll->loopEndFlagDragging = true;
    roll->pencilPress.noteResize.active = true;
    roll->pencilPress.expressionPointDrag[1].active = true;
    // The press lands on empty canvas so that it does not itself grab a note, a point or a
    // segment. A drag started afresh would set its flag again and hide whether the old one had
    // been cleared.
    pressAt (emptyCanvas());
    EXPECT_FALSE (roll->pencilPress.segmentDrag.active);
    EXPECT_FALSE (roll->pencilPress.pitchPointDrag.active);
    EXPECT_FALSE (roll->pencilPress.noteDrag.active);
    EXPECT_FALSE (roll->noteDragging);
    EXPECT_FALSE (roll->loopEndFlagDragging);
    EXPECT_FALSE (roll->pencilPress.noteResize.active);
    EXPECT_FALSE (roll->pencilPress.expressionPointDrag[1].active);
}

TEST_F (RollPressTest, FrameworkPressGoesThroughTheChain)
{
    roll->setTool (kToolHighlight);
    const auto at = emptyCanvas();
    // Goes in through the component's own mouseDown with a built event and must end in the same
    // place: a marquee from the Highlight tool and the recorded position.
    roll->mouseDown (rollMouseEvent (*roll, at.x, at.y));
    EXPECT_TRUE (roll->boxes.marquee.active);
    EXPECT_EQ (roll->press.position, at);
    EXPECT_EQ (roll->pressEvent, nullptr);  // only while the press runs
}

} // namespace tq::test
