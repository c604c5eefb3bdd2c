// The editor window on a real processor: creation per build, the view it restores and writes
// back, the first-editor claim, tabs and the status feed.

#include "EditorFixture.h"

namespace tq
{
namespace
{

using test::EditorTest;
using Tab = TonquillAudioProcessorEditor::Tab;

// Runs the editor window against a real processor and checks what passes between the two. A test
// makes the processor, puts the stored view and settings in place, and only then opens the editor,
// because the values are restored on opening. Destroying the editor writes most of the view back
// to the processor, where a second editor finds it. Several tests swap callbacks or call the
// periodic updates by hand, so they need neither a host nor a wait for the timer.
struct BuildCase
{
    const char* name;
    juce::AudioProcessor::WrapperType type;
    bool standalone;
};

const BuildCase kBuilds[] = {
    { "standalone", juce::AudioProcessor::wrapperType_Standalone, true },
    { "VST3", juce::AudioProcessor::wrapperType_VST3, false },
};

TEST_F (EditorTest, CreateEditorPerBuild)
{
    for (const auto& b : kBuilds)
    {
        SCOPED_TRACE (b.name);
        makeProcessor (b.type);
        EXPECT_TRUE (processor->hasEditor());
        // Stored for both builds, so a difference in the link panel below can only come from the
        // build type.
        setView ([] (SketchViewState& v) { v.uiLinkPanel = true; });
        auto& e = openEditor();
        EXPECT_EQ (e.getAudioProcessor(), processor.get());
        EXPECT_EQ (e.roll.getSequence(), &processor->mainSequence);
        EXPECT_EQ (e.roll.processor, processor.get());
        EXPECT_TRUE (e.roll.isVisible());
        // The button is a member in both builds; having the editor as its parent is what shows
        // that it was added to the window.
        EXPECT_EQ (e.fullscreenButton.getParentComponent() == &e, b.standalone) << "fullscreen only in the standalone";
        EXPECT_EQ (e.roll.linkPanelOpen, ! b.standalone) << "link panel restored only in the plug-ins";
        // For two bools, != means opposites: locked in the plug-in, free in the standalone.
        EXPECT_TRUE (e.bpmDisplay.lockedToHost != b.standalone);
        EXPECT_GE (e.getWidth(), 600);
        EXPECT_GE (e.getHeight(), 400);
        // Reads the current UI scale instead of assuming 1, since the roll starts right under the
        // scaled header.
        EXPECT_EQ (e.roll.getY(), scaledLength (48, AppSettings::getInstance().getUiScale()));
        EXPECT_EQ (e.synthTabButton.label, "Synth");
    }
}

TEST_F (EditorTest, RestoreClampsAndOpensTheSavedTab)
{
    struct Case
    {
        int exprH, edo, tab;
        int expectedExprH, expectedEdo;
        Tab expectedTab;
    };
    // Out-of-range values are pulled to the nearest limit: a lane height of 90 becomes 150, and
    // divisions of 0 and 300 become 1 and 128. The unknown tab 5 opens the piano roll. The last
    // row's 150 and 19 must come through unchanged.
    const Case cases[] = {
        { 90, 0, 1, 150, 1, Tab::Synth },
        { 300, 300, 0, 300, 128, Tab::PianoRoll },
        { 150, 19, 5, 150, 19, Tab::PianoRoll },
    };
    for (const auto& c : cases)
    {
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        setView ([&c] (SketchViewState& v)
        {
            v.uiExprH = c.exprH;
            v.uiEDO = c.edo;
            v.uiTab = c.tab;
        });
        auto& e = openEditor();
        EXPECT_EQ (e.roll.expressionLaneHeight, c.expectedExprH);
        EXPECT_EQ (e.roll.edoDivisions, c.expectedEdo);
        EXPECT_EQ (e.getActiveTab(), c.expectedTab);
        EXPECT_EQ (e.roll.isVisible(), c.expectedTab == Tab::PianoRoll);
        // The button names the view that a click leads to, not the one being shown.
        EXPECT_EQ (e.synthTabButton.label, c.expectedTab == Tab::Synth ? "Piano Roll" : "Synth");
    }
}

TEST_F (EditorTest, RestoresViewValuesAndTuningRootFromSettings)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    AppSettings::getInstance().jiRootSource = 2;
    setView ([] (SketchViewState& v)
    {
        v.uiTool = 3;
        v.viewZoomX = 3.5f;
        v.scaleHighlight = true;
        v.scaleRoot = 7;
        v.joinLen = 0.75;
        // -1 means the sketch has no choice of its own, so the editor takes the 2 from the
        // settings above.
        v.tuneRootSrc = -1;
        v.savedDesigns.push_back ({ "Mine", 0xFF112233, 0xFF445566, true });
    });
    // The loop start and the trigger note live in atomics on the processor, outside the view
    // state, so they are set there directly.
    processor->block.loopStartBar.store (3.0);
    processor->triggerNote.store (61);
    auto& e = openEditor();
    EXPECT_EQ (e.roll.getTool(), 3);
    EXPECT_FLOAT_EQ (e.roll.getZoomX(), 3.5f);
    EXPECT_TRUE (e.roll.getScaleHighlight());
    EXPECT_EQ (e.roll.getScaleRoot(), 7);
    EXPECT_DOUBLE_EQ (e.roll.joinLen, 0.75);
    EXPECT_EQ (e.roll.tuneRootSrc, 2);
    ASSERT_EQ (e.roll.savedDesigns.size(), 1u);
    EXPECT_EQ (e.roll.savedDesigns[0].name, "Mine");
    EXPECT_DOUBLE_EQ (e.roll.loopStartBar, 3.0);
    EXPECT_EQ (e.roll.triggerNote, 61);
}

TEST_F (EditorTest, DestructorWritesTheViewBackExceptEdoTuningSnapAndGroove)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    setView ([] (SketchViewState& v)
    {
        // Both stored values differ from those given to the roll below (12 against 31, false
        // against true), so an unwanted write on closing would show.
        v.uiEDO = 12;
        v.tuneSnapOn = false;
    });
    auto& e = openEditor();
    e.roll.setTool (5);
    e.roll.setStrumAmount (0.5);
    e.roll.edoDivisions = 31;
    e.roll.tuneSnapOn = true;
    e.roll.grooveSettings.enabled = true;
    e.roll.triggerNote = 72;
    e.roll.savedExprGradients.push_back ({ "Warm", {} });
    // The write-back happens in the destructor, so the processor may only be read after this line.
    editor.reset();

    const auto v = processor->copyViewState();
    EXPECT_EQ (v.uiTool, 5);
    EXPECT_DOUBLE_EQ (v.uiStrumAmt, 0.5);
    ASSERT_EQ (v.savedExprGrads.size(), 1u);
    EXPECT_EQ (v.savedExprGrads[0].name, "Warm");
    EXPECT_EQ (processor->triggerNote.load(), 72);
    EXPECT_EQ (v.uiEDO, 12) << "closing never writes uiEDO";
    EXPECT_FALSE (v.tuneSnapOn) << "closing never writes the tuning snap";
    EXPECT_FALSE (processor->playbackGroove.on.load()) << "closing never writes the groove";

    // The timer's copy back does move them.
    auto& second = openEditor();
    // The second editor restored 12 from the view, so 31 has to be set again before the copy can
    // carry it over.
    second.roll.edoDivisions = 31;
    second.copyViewStateToProcessor (false);
    EXPECT_EQ (processor->copyViewState().uiEDO, 31);
}

TEST_F (EditorTest, SecondEditorKeepsTheViewAndClaimsNoFirstOpenFlag)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    int templateCalls = 0;
    // These hooks are static and shared by every editor. The test's own executable stands in as a
    // file that surely exists; the replaced apply step ignores it and only counts.
    TonquillAudioProcessorEditor::findDefaultTemplate = [] { return juce::File::getSpecialLocation (juce::File::currentExecutableFile); };
    TonquillAudioProcessorEditor::applyDefaultTemplate = [&templateCalls] (TonquillAudioProcessorEditor&, const juce::File&) { ++templateCalls; };

    auto& first = openEditor();
    EXPECT_TRUE (first.firstEditor);
    EXPECT_EQ (templateCalls, 1);
    first.roll.setTool (4);
    first.setActiveTab (Tab::Synth);
    // Closing stores tool 4 and the synth tab, which the second editor must pick up.
    editor.reset();

    auto& second = openEditor();
    // The claim belongs to the processor and outlives the editor that made it, so reopening does
    // not count as a first opening.
    EXPECT_FALSE (second.firstEditor);
    EXPECT_EQ (templateCalls, 1) << "the default template applies once per processor";
    EXPECT_EQ (second.roll.getTool(), 4);
    EXPECT_EQ (second.getActiveTab(), Tab::Synth);

    // A sketch restored before the first editor suppresses the template even without notes.
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    // This is a new processor whose first editor would apply the template again; the flag must be
    // set before opening to hold it back.
    processor->hasRestoredState.store (true);
    openEditor();
    EXPECT_EQ (templateCalls, 1);

    // The counting lambda refers to a local variable, so it must not outlive this test. Only
    // EXPECT checks are used above, because a failed ASSERT would return before this cleanup.
    TonquillAudioProcessorEditor::findDefaultTemplate = nullptr;
    TonquillAudioProcessorEditor::applyDefaultTemplate = nullptr;
}

TEST_F (EditorTest, TabsNoticeAndPendingToast)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    AppSettings::getInstance().showSynthQuickStart = true;
    auto& e = openEditor();
    e.pendingToastTitle = "Saved";
    e.pendingToastText = "Sketch saved";

    e.setActiveTab (Tab::Synth);
    // The tab is stored at the moment of switching, without waiting for the editor to close.
    EXPECT_EQ (processor->copyViewState().uiTab, 1);
    EXPECT_TRUE (e.notice.visible);
    EXPECT_FLOAT_EQ (e.notice.fade, 0.3f);
    ASSERT_NE (e.noticeOverlay, nullptr);
    EXPECT_EQ (e.noticeOverlay->getBounds(), e.getLocalBounds());
    EXPECT_EQ (e.pendingToastTitle, "Saved") << "a toast waits for the roll view";

    // Dismissed without the box: a second switch in the same editor shows no notice.
    e.notice.visible = false;
    // Clears by hand what a dismissal would clear, so that a notice appearing later must be a new
    // one.
    e.noticeOverlay.reset();
    e.setActiveTab (Tab::PianoRoll);
    // Returning to the roll delivers the waiting toast: the pending title is emptied and the text
    // moves to the roll's hover tip.
    EXPECT_TRUE (e.pendingToastTitle.isEmpty());
    EXPECT_EQ (e.roll.hoverTip.title, "Saved");
    EXPECT_EQ (processor->copyViewState().uiTab, 0);
    e.setActiveTab (Tab::Synth);
    // The test never turned the quick-start setting off, so it is the editor itself that remembers
    // having shown the notice.
    EXPECT_FALSE (e.notice.visible);
    EXPECT_EQ (e.noticeOverlay, nullptr);

    // The tab button toggles the view.
    e.synthTabButton.onClick();
    EXPECT_EQ (e.getActiveTab(), Tab::PianoRoll);
}

TEST_F (EditorTest, ShowingTheRollViewReleasesComputerKeyboardNotes)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();
    e.roll.canvas.keyboardMidiActive = true;
    ASSERT_TRUE (e.roll.handleComputerKeyboardKey (juce::KeyPress ('z')));
    ASSERT_FALSE (e.roll.computerKeyboard.heldNotes.empty());
    // Throws away the events queued by the key press, so the count below starts from an empty
    // queue.
    processor->drainUiEventsForTest ([] (const juce::MidiMessage&) {});

    // The roll is already the active view. Choosing it again must still release the held notes, so
    // setActiveTab may not return early for an unchanged tab before doing that.
    e.setActiveTab (Tab::PianoRoll);
    int noteOffs = 0;
    processor->drainUiEventsForTest ([&] (const juce::MidiMessage& m) { noteOffs += m.isNoteOff() ? 1 : 0; });
    // One held key gives exactly one note-off; a second one would mean that the note was released
    // twice.
    EXPECT_EQ (noteOffs, 1);
    EXPECT_TRUE (e.roll.computerKeyboard.heldNotes.empty());
}

TEST_F (EditorTest, RemembersSizeFromTheRollViewOnly)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();
    e.setSize (1111, 777);
    EXPECT_EQ (processor->editorW, 1111);
    EXPECT_EQ (processor->editorH, 777);
    e.setActiveTab (Tab::Synth);
    // This size is well above the 600 by 400 minimum, so only the synth view can be the reason for
    // not storing it.
    e.setSize (1200, 800);
    EXPECT_EQ (processor->editorW, 1111);
    EXPECT_EQ (processor->editorH, 777);
}

TEST_F (EditorTest, StatusFeedPrefersHoverHelp)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();
    e.hoverHelpText = "Mute/unmute audio output";
    // Called directly, so the test does not depend on the timer.
    e.updateStatusBar();
    EXPECT_EQ (e.statusBar.shownText, "Mute/unmute audio output");
    EXPECT_TRUE (e.statusBar.shownGlyph.isEmpty());

    e.hoverHelpText.clear();
    e.setActiveTab (Tab::Synth);
    e.updateStatusBar();
    EXPECT_TRUE (e.statusBar.targetText.isEmpty()) << "the synth view clears the bar";
    EXPECT_FALSE (e.statusBar.isVisible());
}

TEST_F (EditorTest, HoverHelpFollowsTheMouse)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Builds a mouse event with the given component as both target and origin; positions and click
    // count stay at zero.
    const auto event = [&] (juce::Component& c)
    {
        return juce::MouseEvent (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), {},
                                 juce::Time::getCurrentTime(), 0, false);
    };
    // The listeners in the order of the hover-help table; the sound button's is the eleventh.
    ASSERT_GE (e.hoverHelpListeners.size(), 12u);
    // The index depends on the table's order. A row added before the sound button shifts it and
    // needs a new number here.
    auto& sound = *e.hoverHelpListeners[10];
    sound.mouseEnter (event (e.soundButton));
    EXPECT_EQ (e.hoverHelpText, "Mute/unmute audio output");
    // Entering a second button without leaving the first replaces the text: the latest enter wins.
    e.hoverHelpListeners[0]->mouseEnter (event (e.recordButton));
    EXPECT_EQ (e.hoverHelpText, "Record - capture MIDI input as you play");
    // Leaving the sound button empties the text even though the record button set it last; an exit
    // does not check whose help is showing.
    sound.mouseExit (event (e.soundButton));
    EXPECT_TRUE (e.hoverHelpText.isEmpty());
}

TEST_F (EditorTest, SpaceKeyPerBuild)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        bool spaceBarDaw, outputEnabled, hostPlaying;
        const char* banner;  // empty: none
        bool startsPlayback;
    };
    // In the first case the editor reports Space as used but starts nothing. The same setting has
    // no effect in the standalone, where playback starts.
    const Case cases[] = {
        { "plug-in with Space to the host", juce::AudioProcessor::wrapperType_VST3, true, true, false, "", false },
        { "standalone ignores Space to the host", juce::AudioProcessor::wrapperType_Standalone, true, true, false, "", true },
        { "output disabled", juce::AudioProcessor::wrapperType_Standalone, false, false, false, "Output is disabled", false },
        { "host playing", juce::AudioProcessor::wrapperType_VST3, false, true, true, "Stopped your DAW", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeProcessor (c.type);
        processor->outputEnabled.store (c.outputEnabled);
        processor->hostPlaying.store (c.hostPlaying);
        auto& e = openEditor();
        e.roll.spaceBarDAW = c.spaceBarDaw;
        int toggles = 0;
        // Replaces the roll's callback, so a start is counted and no playback begins.
        e.roll.onTogglePlayback = [&toggles] (double) { ++toggles; };
        const bool used = e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
        // This leaves out only the host-playing case, whose return value is not checked; its
        // banner and toggle count still are.
        if (c.type == juce::AudioProcessor::wrapperType_Standalone || c.spaceBarDaw || ! c.outputEnabled)
        {
            EXPECT_TRUE (used);
        }
        EXPECT_EQ (e.roll.canvas.bannerVisible, juce::String (c.banner).isNotEmpty());
        if (e.roll.canvas.bannerVisible)
        {
            EXPECT_EQ (e.roll.canvas.bannerTitle, c.banner);
        }
        EXPECT_EQ (toggles, c.startsPlayback ? 1 : 0);
        // A key without a function must be refused, which shows that the true result for Space is
        // not given to every key.
        EXPECT_FALSE (e.keyPressed (juce::KeyPress ('q')));
    }
}

TEST_F (EditorTest, HostScaleHistoryAndPostedRelayoutAfterClosing)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& e = openEditor();
    // Two equal calls must both be recorded: a repeated factor is passed on, not filtered out.
    e.setScaleFactor (1.5f);
    e.setScaleFactor (1.5f);
    EXPECT_EQ (e.hostScaleCalls, "1.500 1.500 ");

    // A relayout posted by the roll and the one-shots still pending when the editor closes
    // find nothing to do.
    e.roll.onOwnerRelayout();
    // The editor is destroyed while its posted callbacks are still queued. The loop below then
    // runs them, and one that still used the editor would touch freed memory. Reaching the end is
    // the whole check.
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    SUCCEED();
}

TEST_F (EditorTest, StatusAreaFromTheRollPlacesOrHidesTheBar)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    AppSettings::getInstance().showStatusHints = true;
    auto& e = openEditor();
    // The area is given in the roll's coordinates, hence the roll's x is added to 40 below.
    e.setStatusArea ({ 40, 300, 500, 30 });
    e.updateStatusBar();
    EXPECT_EQ (e.statusBar.getX(), e.roll.getX() + 40);
    EXPECT_EQ (e.statusBar.getWidth(), 500);
    EXPECT_TRUE (e.statusBar.isVisible());
    e.setStatusArea ({});
    e.updateStatusBar();
    EXPECT_FALSE (e.statusBar.isVisible());
}

// A bar cut short by the mode pills is placed once: later ticks at rest neither move nor show
// and hide it (each would repaint the roll's notes under it).
TEST_F (EditorTest, TheBarCutShortByThePillsStaysPutAtRest)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    AppSettings::getInstance().showStatusHints = true;
    auto& e = openEditor();
    e.setStatusArea ({ 40, 300, 500, 30 });
    // a pill over the bar's right half
    const auto pillsBefore = e.roll.pills.rects;
    // The bar would run from 40 to 540 in the roll's coordinates; a pill starting at 400 must cut
    // it short there.
    e.roll.pills.rects[0] = juce::Rectangle<float> (400.0f, 300.0f, 60.0f, 30.0f);
    e.updateStatusBar();
    ASSERT_TRUE (e.statusBar.isVisible());
    const auto placed = e.statusBar.getBounds();
    EXPECT_LT (placed.getRight(), e.roll.getX() + 400) << "the bar yields to the pill";

    // Counts visibility changes as well as moves: hiding and showing again within one tick would
    // leave the bounds equal and go unnoticed otherwise.
    struct Moves : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component&, bool, bool) override { ++count; }
        void componentVisibilityChanged (juce::Component&) override { ++count; }
        int count = 0;
    } moves;
    // Added after the first placement, which is allowed to move the bar and must not be counted.
    e.statusBar.addComponentListener (&moves);
    for (int i = 0; i < 3; ++i)
        e.updateStatusBar();
    // The listener is a local object while the bar lives on with the editor, so it must be removed
    // before the test returns.
    e.statusBar.removeComponentListener (&moves);
    EXPECT_EQ (moves.count, 0);
    EXPECT_EQ (e.statusBar.getBounds(), placed);
    e.roll.pills.rects = pillsBefore;
}

} // namespace
} // namespace tq
