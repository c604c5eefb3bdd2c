// The editor timer: the order of one tick and the first-tick cut, the tick rate, banner pacing,
// the tempo display feed and the small header duties.

#include "editor/core/EditorFixture.h"

#include "app/PendingOpenFiles.h"
#include "pianoroll/core/RollClock.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"
#include "support/SkinChoice.h"

#include "editor/fx/FxMixerPanel.h"

namespace tq
{
namespace
{

using test::EditorTest;
using Tab = TonquillAudioProcessorEditor::Tab;

// Drives the editor's timer work by hand and checks what each tick leaves behind. Fixture tests
// open an editor on a stepped clock, set state on the processor, clock, roll or hooks, call
// runTick() and read the editor back. The first tick after opening stops at
// TickItem::firstTickCut, so tests of later steps run a second tick before they look. The
// decisions behind the tick (chooseTickRate, paceBanners, feedTempo, decideWhatsNew) are also
// called directly, without an editor. The queue of pending files, the settings and the skin
// outlive an editor, so a test that changes them affects what runs after it.
std::vector<TickItem> itemsUpTo (TickItem last)
{
    std::vector<TickItem> items;
    // Counting starts at 1 and casts each number back, so the expected list holds only while the
    // TickItem values run from 1 without gaps in the order in which the tick logs them.
    for (int i = 1; i <= static_cast<int> (last); ++i)
        items.push_back (static_cast<TickItem> (i));
    return items;
}

using EditorTimerTest = test::SteppedEditorTest;

TEST_F (EditorTimerTest, FirstTickEndsAfterTheHostedStepLaterTicksRunEveryItem)
{
    // The log and the counters below are locals that the editor reaches through a pointer and
    // reference captures, so it may tick only while this test body runs.
    auto& e = openStepped (juce::AudioProcessor::wrapperType_VST3);
    std::vector<TickItem> log;
    e.timerState.tickLog = &log;
    // Steps of later features run where their items stand, from the second tick only.
    int drained = 0, exchanged = 0, fed = 0;
    e.tickHooks.recordedNoteDrain = [&] { ++drained; };
    e.onSyncNavigationPanels = [&] { ++fed; };
    e.laneOutputs = [&] { ++exchanged; return LaneOutputSource {}; };

    e.runTick();
    EXPECT_EQ (log, itemsUpTo (TickItem::firstTickCut));
    // The counters only go up, so a sum of zero proves that none of the three ran.
    EXPECT_EQ (drained + exchanged + fed, 0) << "no transport, exchange or take work on the first tick";

    // The editor keeps appending to the same vector; without the clear, the second comparison
    // would also see the first tick's items.
    log.clear();
    e.runTick();
    EXPECT_EQ (log, itemsUpTo (TickItem::controllerTakes));
    // Together with the line above, this ties controllerTakes to being the last item: an item
    // added after it raises kTickItemCount and fails here until the test is extended.
    EXPECT_EQ (log.size(), static_cast<size_t> (kTickItemCount));
    EXPECT_EQ (drained, 1);
    EXPECT_EQ (exchanged, 1);
    EXPECT_EQ (fed, 1);
}

// Tab 0 is the roll and tab 1 the synth. The timer restarts only when the current period is more
// than 5 ms from the reference of the chosen rate: at 30 ticks, 38 - 33 = 5 keeps it and 39 - 33 =
// 6 restarts; at 60 ticks, 21 - 16 = 5 keeps it and 22 - 16 = 6 restarts.
TEST (EditorTickRate, SixtyOnlyOnTheRollWhilePlayingOrHeldRestartingBeyondFiveMs)
{
    struct Case
    {
        const char* name;
        bool running, held;
        int tab, period;
        int expectedRate;
        bool restart;
    };
    const Case cases[] = {
        { "stopped, hover only", false, false, 0, 33, 30, false },
        { "button held over the roll", false, true, 0, 33, 60, true },
        { "playing on the roll", true, false, 0, 33, 60, true },
        { "playing on the roll, already fast", true, false, 0, 16, 60, false },
        { "playing on the synth tab", true, true, 1, 16, 30, true },
        { "33 ms against 33", false, false, 0, 33, 30, false },
        { "38 ms is within 5 of 33", false, false, 0, 38, 30, false },
        { "39 ms is beyond 5 of 33", false, false, 0, 39, 30, true },
        { "21 ms against 16", true, false, 0, 21, 60, false },
        { "22 ms against 16", true, false, 0, 22, 60, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = chooseTickRate (c.running, c.held, c.tab, c.period);
        EXPECT_EQ (r.ticksPerSecond, c.expectedRate);
        // The reference is a whole number of milliseconds, 16 for 60 ticks and 33 for 30, and it
        // is the value the 5 ms tolerance is measured from.
        EXPECT_EQ (r.referenceMs, c.expectedRate == 60 ? 16 : 33);
        EXPECT_EQ (r.restart, c.restart);
    }
}

TEST_F (EditorTimerTest, TickRateFollowsTransportMouseAndTab)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    // The rate is picked after the first-tick cut, so the period is settled only once the second
    // tick has run.
    e.runTick();
    e.runTick();
    EXPECT_EQ (e.getTickPeriodMs(), 33);

    processor->ownTransportPlaying.store (true);
    e.runTick();
    EXPECT_EQ (e.getTickPeriodMs(), 16);

    e.setActiveTab (Tab::Synth);
    e.runTick();
    EXPECT_EQ (e.getTickPeriodMs(), 33) << "the synth tab ticks at 30 even while playing";

    // Back on the roll with the transport stopped, the held button is the only thing left that can
    // raise the rate.
    e.setActiveTab (Tab::PianoRoll);
    processor->ownTransportPlaying.store (false);
    clock.buttonDown = true;
    clock.showing = true;
    clock.pointerOver = true;
    e.runTick();
    EXPECT_EQ (e.getTickPeriodMs(), 16) << "a button held over the roll";
    // The button stays down here; only the pointer leaves. A drag that has left the roll therefore
    // does not keep the fast rate.
    clock.pointerOver = false;
    e.runTick();
    EXPECT_EQ (e.getTickPeriodMs(), 33);
}

// Asking for the buttons as they are now or whether a window shows is a round trip to the X
// server; a tick at rest (nothing queued, the pointer away from the roll) asks neither.
struct AskCountingClock : SteppedRollClock
{
    // Counts the question and then answers as the stepped clock would, so the flags set by a test
    // keep working. The counter is mutable because both overrides are const.
    bool isAnyMouseButtonDown() const override { ++asks; return SteppedRollClock::isAnyMouseButtonDown(); }
    bool isShowing (const juce::Component& c) const override { ++asks; return SteppedRollClock::isShowing (c); }
    mutable int asks = 0;
};

TEST_F (EditorTimerTest, ATickAtRestAsksTheWindowSystemNothing)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    AskCountingClock counting;
    counting.showing = true;
    counting.pointerOver = false;
    // The editor and its roll each hold their own clock pointer. Swapping only one would leave the
    // other's questions uncounted.
    e.clock = &counting;
    e.roll.clock = &counting;
    e.runTick();
    e.runTick();
    // Questions asked during the first two ticks, while the editor settles, are not held against
    // the resting state.
    counting.asks = 0;
    for (int i = 0; i < 5; ++i)
        e.runTick();
    EXPECT_EQ (counting.asks, 0);

    // A press over the roll still speeds the ticks up, and a queued sketch still opens.
    counting.buttonDown = true;
    // The window counts as showing throughout, so the pointer's return to the roll is what makes
    // the tick ask about the button.
    counting.pointerOver = true;
    e.runTick();
    EXPECT_EQ (e.getTickPeriodMs(), 16);
    // Also proves that the counting clock is really in use; otherwise the zero above would mean
    // nothing.
    EXPECT_GT (counting.asks, 0);
    counting.buttonDown = false;
    counting.pointerOver = false;
    e.runTick();
    EXPECT_EQ (e.getTickPeriodMs(), 33);

    int opened = 0;
    e.onOpenQueuedSketch = [&] (const juce::File&) { ++opened; };
    // The hook only counts, so the queued file need not exist. The pointer is away from the roll
    // again, which leaves the queue as the reason to look.
    getPendingOpenFiles().add (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("queued.tq"));
    e.runTick();
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (getPendingOpenFiles().isEmpty());
    // The counting clock is a local and the editor belongs to the fixture, so both pointers must
    // go back before this body ends. The checks above are EXPECTs, which do not return early, so
    // these lines are reached.
    e.clock = &clock;
    e.roll.clock = &clock;
}

// Every live text editor keeps the framework's 10 Hz pointer poll running (a round trip to the
// X server each time): the resting editor holds none, until the synth browser is drawn or a
// tempo is typed.
TEST_F (EditorTimerTest, NoTextEditorLivesAtRestUntilOneIsShown)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.setBounds (0, 0, 1400, 900);
    e.addToDesktop (0);
    e.setVisible (true);
    // Takes the window off the desktop however the test ends.
    const juce::ScopeGuard offTheDesktop { [&] { e.removeFromDesktop(); } };
    // A std::function with its type spelled out, because the lambda calls itself by name to walk
    // the children. The component passed in is counted too.
    const std::function<int (juce::Component&)> textEditors = [&] (juce::Component& c)
    {
        int n = dynamic_cast<juce::TextEditor*> (&c) != nullptr ? 1 : 0;
        for (auto* child : c.getChildren())
            n += textEditors (*child);
        return n;
    };
    for (int i = 0; i < 3; ++i)
        e.runTick();
    // The condition never holds, so this waits out its full limit and gives a late text editor the
    // chance to appear before the count.
    test::settleUntil ([] { return false; }, 200);
    EXPECT_EQ (textEditors (e), 0);

    e.bpmDisplay.beginTextEntry();
    EXPECT_EQ (textEditors (e), 1);
    e.bpmDisplay.endTextEntry (false);
    // The editor may go a little after the entry ends, so the count is polled here, while the one
    // after beginTextEntry() is read at once.
    EXPECT_TRUE (test::settleUntil ([&] { return textEditors (e) == 0; }, 2000)) << "the tempo entry lets go of its editor";

    e.setActiveTab (Tab::Synth);
    EXPECT_TRUE (test::settleUntil ([&] { return textEditors (e) == 1; }, 3000)) << "the drawn browser shows its search field";
    e.setActiveTab (Tab::PianoRoll);
}

// The mixer's meter timer rests in silence; the editor's tick starts it with the first level.
TEST_F (EditorTimerTest, TheTickWakesTheRestingMixerWithTheFirstLevel)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    // The nav button's click has to open the panel, so the remembered state is set to closed
    // before the editor is created.
    AppSettings::getInstance().mixerPanelOpen = false;
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.addToDesktop (0);
    e.setVisible (true);
    const juce::ScopeGuard offTheDesktop { [&] { e.removeFromDesktop(); } };
    e.mixerNavButton.onClick();
    auto& mixer = *e.mixerPanel;
    ASSERT_TRUE (mixer.isShowing());
    // Steps the mixer by hand until it rests, three ticks at most. The assertion after the loop
    // tells resting apart from running out of steps.
    for (int i = 0; i < 3 && mixer.isTicking(); ++i)
        mixer.tick();
    ASSERT_FALSE (mixer.isTicking()) << "silence";

    e.runTick();
    e.runTick();
    EXPECT_FALSE (mixer.isTicking()) << "ticks in silence leave it resting";
    auto& meters = processor->block.meters;
    // Only the right channel gets a level, so one side is enough to wake the mixer. It shows up
    // unscaled as level[1].
    meters.rightPeak.store (0.25f);
    e.runTick();
    EXPECT_TRUE (mixer.isTicking());
    EXPECT_FLOAT_EQ (mixer.getState().meter.level[1], 0.25f);
    meters.rightPeak.store (0.0f);
    e.mixerNavButton.onClick();
}

// The arguments after the counters are the sounding voices, whether the transport plays, and the
// latched notes. All pacing state lives in v, so assigning {} starts each scenario afresh.
TEST (EditorBanners, PolyphonyAndStuckNotesArePacedByTicks)
{
    ProcessTimerValues v;
    std::vector<int> polyphonyTicks, stuckTicks;
    for (int tick = 1; tick <= 200; ++tick)
        if (paceBanners (v, 14, false, 1).polyphony)
            polyphonyTicks.push_back (tick);
    EXPECT_TRUE (polyphonyTicks.empty()) << "14 voices never warn";

    v = {};
    for (int tick = 1; tick <= 400; ++tick)
        if (paceBanners (v, 15, true, 0).polyphony)
            polyphonyTicks.push_back (tick);
    // The polyphony banner comes on the first tick with 15 voices and again every 180 ticks: 1,
    // 181, 361. The next would be 541, past the loop's end.
    EXPECT_EQ (polyphonyTicks, (std::vector<int> { 1, 181, 361 }));

    v = {};
    for (int tick = 1; tick <= 700; ++tick)
        if (paceBanners (v, 3, false, 0).stuckNotes)
            stuckTicks.push_back (tick);
    // Stuck notes need 90 quiet ticks first and then repeat every 300: 91, 391, 691.
    EXPECT_EQ (stuckTicks, (std::vector<int> { 91, 391, 691 }));

    v = {};
    stuckTicks.clear();
    for (int tick = 1; tick <= 200; ++tick)
    {
        // Ticks 90 and 180 play, so the longest quiet run is 89 ticks (1 to 89, 91 to 179) and the
        // banner's 91st is never reached.
        const bool playing = tick % 90 == 0;  // a playing tick resets the count
        if (paceBanners (v, 3, playing, 0).stuckNotes)
            stuckTicks.push_back (tick);
    }
    EXPECT_TRUE (stuckTicks.empty());
    v = {};
    for (int tick = 1; tick <= 200; ++tick)
        EXPECT_FALSE (paceBanners (v, 3, false, 2).stuckNotes) << "latched notes are not stuck";
}

// The tempo goes to the first value while untouched, to the second when touched and not following
// the host, and nowhere otherwise. A changed value repaints; going from 120 to 120.5 also relays
// out, while 120 to 128 stays whole and does not.
TEST (EditorTempoFeed, WritesTheShownValueAndRelaysOutOnWholeFractionalChanges)
{
    struct Case
    {
        const char* name;
        double tempo;
        bool untouched, followsHost;
        double first, second;
        double expectedFirst, expectedSecond;
        bool repaint, relayout;
    };
    const Case cases[] = {
        { "untouched takes the first value", 128.0, true, true, 120.0, 90.0, 128.0, 90.0, true, false },
        { "whole to fractional relays out", 120.5, true, false, 120.0, 90.0, 120.5, 90.0, true, true },
        { "within 0.0005 counts as whole", 120.0004, true, false, 120.0, 90.0, 120.0004, 90.0, true, false },
        { "touched, not following: the second value", 100.25, false, false, 120.0, 90.0, 120.0, 100.25, true, true },
        { "touched and following the host: nothing", 100.0, false, true, 120.0, 90.0, 120.0, 90.0, false, false },
        { "same tempo: nothing", 120.0, true, false, 120.0, 90.0, 120.0, 90.0, false, false },
        { "zero tempo: nothing", 0.0, true, false, 120.0, 90.0, 120.0, 90.0, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double first = c.first, second = c.second;
        const auto r = feedTempo (c.tempo, c.untouched, c.followsHost, first, second);
        // Compared exactly on purpose: 120.0004 counts as whole for the layout but must be stored
        // unrounded.
        EXPECT_EQ (first, c.expectedFirst);
        EXPECT_EQ (second, c.expectedSecond);
        EXPECT_EQ (r.repaint, c.repaint);
        EXPECT_EQ (r.relayout, c.relayout);
    }
}

TEST_F (EditorTimerTest, HeaderMirrorsTheRollAndTheProcessor)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_VST3);
    e.roll.uiFollow = 7;  // an unknown mode shows as off
    e.roll.uiReveal = true;
    processor->outputEnabled.store (false);
    // A level with the output switched off: the button has to show both facts, sounding and not
    // on, independently.
    processor->block.meters.peak.store (0.01f);
    processor->midiOutputMode.store (1);
    processor->monoBendRange.store (24);
    e.runTick();
    e.runTick();
    EXPECT_EQ (e.followButton.followMode, 0);
    EXPECT_TRUE (e.revealButton.revealOn);
    EXPECT_FALSE (e.soundButton.outputOn);
    EXPECT_TRUE (e.soundButton.sounding);
    EXPECT_TRUE (e.outputModePill.values.pitchWheelMode);
    EXPECT_EQ (e.outputModePill.values.bendRange, 24);

    e.roll.uiFollow = 2;
    processor->tempoBpm.store (97.5);
    e.runTick();
    EXPECT_EQ (e.followButton.followMode, 2);
    EXPECT_EQ (e.bpmDisplay.getEffectiveTempo(), 97.5);
}

TEST_F (EditorTimerTest, QuickStartFadeRisesToOne)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.notice.visible = true;
    e.notice.fade = 0.3f;
    for (int i = 0; i < 8; ++i)
        e.runTick();
    // Eight equal steps from 0.3 to 0.94 are 0.08 each. The sum gathers rounding error, hence the
    // tolerance; a ninth step would give 1.02, so the fade is capped and can be compared exactly
    // with 1.
    EXPECT_NEAR (e.notice.fade, 0.94f, 1.0e-5f);
    e.runTick();
    EXPECT_EQ (e.notice.fade, 1.0f);
}

TEST_F (EditorTimerTest, ComputerKeyNotesReleasedOnTheSynthTabWithoutRollFocus)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    int released = 0;
    bool held = true, focus = true;
    // The hooks read the locals by reference, so changing held or focus below changes what the
    // next tick sees.
    e.tickHooks.computerKeysHeld = [&] { return held; };
    e.tickHooks.rollHasKeyboardFocus = [&] { return focus; };
    e.tickHooks.releaseComputerKeyboardNotes = [&] { ++released; };
    e.runTick();
    focus = false;
    e.runTick();
    EXPECT_EQ (released, 0) << "only on the synth tab";
    e.setActiveTab (Tab::Synth);
    e.runTick();
    EXPECT_EQ (released, 1);
    // The release hook only counts and does not clear held, so the test lets go itself; otherwise
    // the next tick would still see held keys without focus.
    held = false;
    e.runTick();
    EXPECT_EQ (released, 1);
}

TEST_F (EditorTimerTest, QueuedStartupFilesOpenTheFirstSketchAndDropTheRest)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    std::vector<juce::File> opened;
    e.onOpenQueuedSketch = [&] (const juce::File& f) { opened.push_back (f); };
    auto& queued = getPendingOpenFiles();
    // The .mid file comes first to show that it is passed over: b.tq opens, and a.mid and c.tq are
    // dropped with it.
    queued = { juce::File ("/tmp/a.mid"), juce::File ("/tmp/b.tq"), juce::File ("/tmp/c.tq") };
    // While the editor is not on screen the queue must stay whole, or files given at startup would
    // be lost before they could open.
    clock.showing = false;
    e.runTick();
    EXPECT_TRUE (opened.empty()) << "not on screen yet";
    EXPECT_EQ (queued.size(), 3);

    clock.showing = true;
    e.runTick();
    EXPECT_EQ (opened, (std::vector<juce::File> { juce::File ("/tmp/b.tq") }));
    EXPECT_TRUE (queued.isEmpty());
}

TEST_F (EditorTimerTest, PopupMenuColoursFollowTheSkin)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    using PM = juce::PopupMenu;
    // A light skin gives the menus fixed colours, a dark one takes background and highlight from
    // the theme. Both are set by a tick, so each choice of skin needs one before the colours are
    // read.
    ASSERT_TRUE (test::selectSkinOfLightness (true));
    e.runTick();
    auto& lf = e.getLookAndFeel();
    EXPECT_EQ (lf.findColour (PM::backgroundColourId).getARGB(), 0xFFF0F0F0u);
    EXPECT_EQ (lf.findColour (PM::textColourId).getARGB(), 0xFF111111u);
    EXPECT_EQ (lf.findColour (PM::highlightedBackgroundColourId).getARGB(), 0xFF333333u);

    ASSERT_TRUE (test::selectSkinOfLightness (false));
    e.runTick();
    EXPECT_EQ (lf.findColour (PM::backgroundColourId), getTheme().getPanelColour());
    EXPECT_EQ (lf.findColour (PM::highlightedBackgroundColourId), getTheme().getAccentColour());
    EXPECT_EQ (lf.findColour (PM::highlightedTextColourId), juce::Colours::white);
}

TEST (EditorWhatsNew, DecisionTable)
{
    struct Case
    {
        const char* name;
        juce::uint32 since;
        bool settingOn, firstRun;
        int unseen;
        const char* lastSeen;
        WhatsNewAction action;
    };
    const Case cases[] = {
        { "too early", 1399, true, false, 3, "", WhatsNewAction::wait },
        { "setting off: retried later", 2000, false, false, 3, "", WhatsNewAction::wait },
        { "first run: seen, nothing shown", 2000, true, true, 3, "", WhatsNewAction::markSeen },
        { "unseen news", 1400, true, false, 2, "0.9.10.0", WhatsNewAction::markAndShow },
        { "a new version", 1400, true, false, 0, "0.9.9.0", WhatsNewAction::markAndShow },
        { "nothing new: retried later", 5000, true, false, 0, "0.9.10.0", WhatsNewAction::wait },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WhatsNewInputs in;
        in.sinceOpenMs = c.since;
        in.settingOn = c.settingOn;
        in.firstRun = c.firstRun;
        in.unseenNews = c.unseen;
        in.lastSeenVersion = c.lastSeen;
        EXPECT_EQ (decideWhatsNew (in, "0.9.10.0"), c.action);
    }
}

TEST_F (EditorTimerTest, WhatsNewOpensOnceAndNotBefore1400Ms)
{
    auto& settings = AppSettings::getInstance();
    // The settings are shared by the whole process, so the values changed here are kept and put
    // back at the end.
    const auto savedSeen = settings.lastSeenWhatsNewVersion;
    const bool savedOn = settings.showWhatsNewOnStartup;
    settings.lastSeenWhatsNewVersion = "0.9.9.0";
    settings.showWhatsNewOnStartup = true;

    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    // Counts the opening from the stepped clock's present, so the advances below add up to exactly
    // 1399 and then 1400 ms.
    e.openTimeMs = clock.millisecondCounter();
    int fetches = 0;
    std::vector<bool> shown;
    e.tickHooks.startReleaseNotesFetch = [&] { ++fetches; };
    e.tickHooks.countUnseenNews = [] { return 1; };
    e.tickHooks.isFirstRun = [] { return false; };
    e.tickHooks.showWhatsNew = [&] (bool unseen) { shown.push_back (unseen); };
    e.runTick();
    clock.advance (1399.0);
    e.runTick();
    EXPECT_TRUE (shown.empty());
    clock.advance (1.0);
    e.runTick();
    clock.advance (5000.0);
    e.runTick();
    // The hook still reports one unseen item on the last tick, 6400 ms after opening, so showing
    // it once depends on the editor remembering that it did.
    EXPECT_EQ (shown, std::vector<bool> { true });
    EXPECT_EQ (settings.lastSeenWhatsNewVersion, "0.9.10.0");
    // One call for each of the four ticks, the shortened first one included.
    EXPECT_EQ (fetches, 4) << "the store starts its fetch at most once itself";

    settings.lastSeenWhatsNewVersion = savedSeen;
    settings.showWhatsNewOnStartup = savedOn;
    // Writes the restored values out, so that the version marked as seen during the test does not
    // stay in the stored settings.
    settings.saveSettings();
}

} // namespace
} // namespace tq
