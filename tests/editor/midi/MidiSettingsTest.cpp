// The "MIDI Settings" window from the editor's side: the tab it opens on, the values it loads,
// the loop guards, ports that fail to open, the output settings and MPE configuration, the
// per-note bend switch, closing, and the port-list refresh.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "MidiTestSupport.h"

#include "editor/dialogs/RoutingDialog.h"
#include "editor/midi/MidiSettingsState.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Gives each test an editor whose port access goes to a fake with fixed device names, and whose
// MPE requests are recorded instead of sent. Its own switches in the process-wide settings are put
// back afterwards.
struct MidiSettings : test::EditorTest
{
    // Not owned: the editor's midiSettings holds the fake, so this is valid only while that editor
    // lives. A second open() points it at the new fake.
    test::FakeMidiPorts* ports = nullptr;
    std::vector<int> mpeRequests;
    bool savedChosen = false, savedExpressions = false;

    void SetUp() override
    {
        EditorTest::SetUp();
        // Saved before the editor opens and before a test can change them; TearDown writes them
        // back.
        auto& s = AppSettings::getInstance();
        savedChosen = s.midiInputsChosen;
        savedExpressions = s.clapNoteExpressions;
        open (juce::AudioProcessor::wrapperType_VST3);
    }

    void TearDown() override
    {
        // The editor goes first, together with its window and hooks, and only then is the
        // processor's output port closed. The processor may be null if setup did not get that far.
        editor.reset();
        if (processor != nullptr)
            processor->midiBridge.closePort();
        auto& s = AppSettings::getInstance();
        s.midiInputsChosen = savedChosen;
        s.clapNoteExpressions = savedExpressions;
        EditorTest::TearDown();
    }

    // Can be called again within a test to switch build type; it replaces the processor, the
    // editor and the fake, and references taken before it must not be used after.
    void open (juce::AudioProcessor::WrapperType type, bool managed = false)
    {
        makeProcessor (type);
        auto& e = openEditor();
        // Without the editor's own ticking, the port list refreshes only when a test calls onPoll.
        e.stopTicking();
        auto fake = std::make_unique<test::FakeMidiPorts>();
        fake->managed = managed;
        fake->inputs = { "Keys", "Pads" };
        // "Keys" is both an input and an output, which the loop guards need. "Busy Out" is listed
        // but refuses to open, unlike a name that is not listed at all.
        fake->outputs = { "Synth Out", "Busy Out", "Keys" };
        fake->failingOutputs = { "Busy Out" };
        // Taken before the move below, which leaves the local pointer empty.
        ports = fake.get();
        e.midiSettings->ports = std::move (fake);
        e.midiSettings->sendMpeConfiguration = [this] (int members) { mpeRequests.push_back (members); };
    }

    // Looked up on each call, because closing and reopening makes a new dialog.
    RoutingDialog& dialog()
    {
        auto* d = editor->getRoutingDialog();
        EXPECT_NE (d, nullptr);
        return *d;
    }
    // The editor's tips appear as the banner on the roll's canvas, so the tests read them there.
    juce::String tipTitle() const { return editor->roll.canvas.bannerTitle; }
    juce::String tipText() const { return editor->roll.canvas.bannerText; }
    // Needed before checking that no tip appears, since an earlier one would still be readable.
    void clearTip() { editor->roll.canvas.bannerTitle = editor->roll.canvas.bannerText = {}; }
};

// The steps share one editor and run in order, because each leaves behind the tab that the next
// may fall back on.
TEST_F (MidiSettings, OpensOnTheAskedTabTheLastOneOrTheFirst)
{
    struct Step
    {
        // -1 asks for the tab shown last. A number beyond the last tab is limited to it, so 5
        // opens tab 2.
        int asked;
        int userTab;  // reported by the dialog after opening, -1 none
        int expected;
    };
    // First use, a tab above the last, the one last shown, the one the user switched to.
    const Step steps[] = { { -1, -1, 0 }, { 5, -1, 2 }, { 1, -1, 1 }, { -1, -1, 1 }, { 0, 2, 0 }, { -1, -1, 2 } };
    for (const auto& s : steps)
    {
        editor->showMidiSettings (s.asked);
        EXPECT_EQ (dialog().activeTab, s.expected) << "asked " << s.asked;
        // The fifth step opens on 0 and then the user moves to 2. The sixth asks for nothing and
        // gets 2, so the user's own switch is remembered too.
        if (s.userTab >= 0)
            dialog().onTabChanged (s.userTab);
        dialog().onClose();
        EXPECT_EQ (editor->getRoutingDialog(), nullptr);
    }
}

TEST_F (MidiSettings, LoadsTheProcessorsValuesOverTheWholeEditorAndReopensTheSameWindow)
{
    auto& p = *processor;
    // The numbers differ from one another, so a value loaded into the wrong field would show.
    p.midiOutputEnabled = false;
    p.mpePitchBendRange = 24;
    p.block.mpeManagerBendRange = 7;
    p.block.mpeWheelEnabled = true;
    p.midiOutputMode = 1;
    p.monoBendRange = 2;
    p.multiChannelOut = true;
    p.multiChLo = 3;
    p.multiChHi = 9;
    p.midiBridge.rate = 64;
    p.block.midiInIgnoreHost = true;
    // Sized before the window opens, as the window is expected to cover exactly this area.
    editor->setSize (900, 700);
    editor->showMidiSettings (0);
    auto& d = dialog();
    EXPECT_FALSE (d.midiOutputEnabled);
    EXPECT_EQ (d.mpePitchBendRange, 24);
    EXPECT_EQ (d.mpeManagerBendRange, 7);
    EXPECT_TRUE (d.mpeWheelEnabled);
    EXPECT_EQ (d.midiOutputMode, 1);
    EXPECT_EQ (d.monoBendRange, 2);
    EXPECT_TRUE (d.multiChannelOut);
    EXPECT_EQ (d.multiChLo, 3);
    EXPECT_EQ (d.multiChHi, 9);
    EXPECT_EQ (d.midiOutRate, 64);
    EXPECT_TRUE (d.hostMidiMuted);
    EXPECT_TRUE (d.showHostSection) << "a plug-in build";
    EXPECT_FALSE (d.isBitwigClap) << "not the CLAP build";
    EXPECT_EQ (d.getParentComponent(), editor.get());
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
    EXPECT_EQ (d.inputPortNames, juce::StringArray ({ "Keys", "Pads" }));
    EXPECT_EQ (d.outputPortNames, juce::StringArray ({ "Synth Out", "Busy Out", "Keys" }));

    d.mpePitchBendRange = 12;  // shown but not yet copied: a reopen reloads it
    // The window is already open, so this must reload its values and not build a second one; the
    // address check below confirms it is the same object.
    editor->showMidiSettings (-1);
    EXPECT_EQ (&dialog(), &d);
    EXPECT_EQ (d.mpePitchBendRange, 24);

    // The dialog's own switches write through.
    d.onOutRateChanged (128);
    EXPECT_EQ (p.midiBridge.rate.load(), 128);
    // The dialog changes its own flag first and then calls the hook, which carries the new value
    // to the processor.
    d.hostMidiMuted = false;
    d.onHostMuteToggled();
    EXPECT_FALSE (p.block.midiInIgnoreHost.load());
}

TEST_F (MidiSettings, ClosingRemovesTheWindowAndTheNextOpenStartsFromTheDefaults)
{
    editor->showMidiSettings (1);
    // Kept as a pointer because the editor no longer returns this window once it is closed.
    auto* first = editor->getRoutingDialog();
    first->outputCouldNotOpen = true;
    // Closing takes the window out of the editor at once but only posts its deletion. That lets
    // the dialog's own callback finish, and lets the checks below still read it.
    first->onClose();
    EXPECT_EQ (editor->getRoutingDialog(), nullptr);
    EXPECT_EQ (first->getParentComponent(), nullptr);
    EXPECT_FALSE (first->onPoll) << "a closed window no longer refreshes";
    // The condition is never true, so this runs the message loop for its full time. The first
    // pointer must not be used afterwards.
    test::pumpUntil ([] { return false; }, 30);  // the posted deletion runs
    editor->showMidiSettings (-1);
    // The error flag set on the old window is gone, while the last tab survives because it is kept
    // outside the window.
    EXPECT_FALSE (dialog().outputCouldNotOpen);
    EXPECT_EQ (dialog().activeTab, 1);
}

TEST_F (MidiSettings, TheLoopGuardsRefuseBeforeAnyPortIsTouched)
{
    editor->showMidiSettings (2);
    editor->openMidiOutputPort ("Keys");  // "Keys" is also an input device, not enabled yet
    ASSERT_EQ (processor->getMidiOutputDeviceName(), "Keys");

    // Enabling the port that is already the output would feed the editor its own notes. The
    // refusal has to come before the processor is asked, hence no recorded call.
    editor->openMidiInputPort ("Keys", true);
    EXPECT_EQ (tipTitle(), "That port is our MIDI OUTPUT");
    EXPECT_TRUE (ports->processorInputCalls.empty());
    editor->openMidiInputPort ("Keys", false);  // disabling it is allowed
    EXPECT_EQ (ports->processorInputCalls.size(), 1u);

    // An empty name closes the output, so the guard can now be tried from the other side.
    editor->openMidiOutputPort ({});
    editor->openMidiInputPort ("Pads", true);
    ASSERT_TRUE (processor->getMidiInputDeviceNames().contains ("Pads"));
    // Listed as an output so that the refusal can only come from the guard, not from an unknown
    // device name.
    ports->outputs.add ("Pads");
    editor->openMidiOutputPort ("Pads");
    EXPECT_EQ (tipTitle(), "That port is already a MIDI INPUT");
    EXPECT_EQ (processor->getMidiOutputDeviceName(), "");
    EXPECT_EQ (ports->opened.count ("Pads"), 0u);
}

TEST_F (MidiSettings, AFailedOutputSwitchKeepsThePortThatWorks)
{
    editor->showMidiSettings (2);
    auto& d = dialog();
    editor->openMidiOutputPort ("Synth Out");
    EXPECT_EQ (tipTitle(), "MIDI out: Synth Out");
    EXPECT_EQ (d.outputPortName, "Synth Out");
    EXPECT_FALSE (d.outputCouldNotOpen);
    ASSERT_EQ (ports->opened.count ("Synth Out"), 1u);
    // Keeps hold of the fake port's record so that its close count can be read through the failed
    // switches and after the final close.
    const auto working = ports->opened["Synth Out"];

    // Gone from the system, then listed but held elsewhere.
    for (const juce::String name : { "Unplugged", "Busy Out" })
    {
        clearTip();
        editor->openMidiOutputPort (name);
        EXPECT_EQ (tipTitle(), "Could not open " + name);
        EXPECT_EQ (tipText(), "Another program may hold that port. Free it and try again.");
        EXPECT_TRUE (d.outputCouldNotOpen);
        // The dialog shows no port after a failure, although the processor goes on using the old
        // one.
        EXPECT_EQ (d.outputPortName, "");
        EXPECT_EQ (processor->getMidiOutputDeviceName(), "Synth Out") << name;
        EXPECT_TRUE (processor->midiBridge.isOpen());
        // A close count of 0 means the working port was not given up to try the new one.
        EXPECT_EQ (working->closed, 0);
    }

    // "None - host only": closed, no tip, the error flag cleared.
    clearTip();
    // An empty name is a request to close, not a failed open, so this is the one step that closes
    // the working port.
    editor->openMidiOutputPort ({});
    EXPECT_EQ (tipTitle(), "");
    EXPECT_FALSE (d.outputCouldNotOpen);
    EXPECT_FALSE (processor->midiBridge.isOpen());
    EXPECT_EQ (working->closed, 1);
}

TEST_F (MidiSettings, APluginInputThatFailsIsMarkedOnceAndExplained)
{
    ports->failingInputs = { "Pads" };
    // Starts as not chosen, so the check after the first switch shows that touching an input
    // records the user's choice.
    AppSettings::getInstance().midiInputsChosen = false;
    editor->showMidiSettings (1);
    auto& d = dialog();
    editor->openMidiInputPort ("Keys", true);
    EXPECT_TRUE (AppSettings::getInstance().midiInputsChosen);
    EXPECT_EQ (d.enabledInputs, juce::StringArray ({ "Keys" }));

    // Tried twice, as the name must appear only once in the list of inputs in use elsewhere.
    editor->openMidiInputPort ("Pads", true);
    editor->openMidiInputPort ("Pads", true);
    EXPECT_EQ (d.inputsInUseElsewhere, juce::StringArray ({ "Pads" }));
    EXPECT_EQ (tipTitle(), "Could not open Pads");
    EXPECT_EQ (tipText(), "Another program holds that port - usually your DAW. Free it there, then enable it here again.");
    EXPECT_EQ (d.enabledInputs, juce::StringArray ({ "Keys" })) << "the other input keeps its state";

    // The port is free again: a successful open must remove the mark as well as enable the input.
    ports->failingInputs.clear();
    editor->openMidiInputPort ("Pads", true);
    EXPECT_TRUE (d.inputsInUseElsewhere.isEmpty());
    EXPECT_EQ (d.enabledInputs, juce::StringArray ({ "Keys", "Pads" }));
}

TEST_F (MidiSettings, StandaloneInputsGoThroughTheDeviceManager)
{
    // Replaces the plug-in editor from SetUp with a standalone one, where inputs are switched
    // through the device manager and not by the processor. The fake's lists start afresh, so the
    // failing input is set after this.
    open (juce::AudioProcessor::wrapperType_Standalone, true);
    ports->failingInputs = { "Pads" };
    editor->showMidiSettings (1);
    auto& d = dialog();
    EXPECT_FALSE (d.showHostSection);

    editor->openMidiInputPort ("Keys", true);
    // The fake's identifiers are the device name with "id:" in front. Enabling must both switch
    // the device on and register the processor's callback for it.
    EXPECT_TRUE (ports->managerEnabled.count ("id:Keys") > 0);
    EXPECT_NE (std::find (ports->callbacksAdded.begin(), ports->callbacksAdded.end(), "id:Keys"), ports->callbacksAdded.end());
    EXPECT_EQ (processor->getMidiInputDeviceNames(), juce::StringArray ({ "Keys" }));
    EXPECT_EQ (d.enabledInputs, juce::StringArray ({ "Keys" }));

    editor->openMidiInputPort ("Pads", true);
    EXPECT_EQ (tipTitle(), "Could not open Pads");
    EXPECT_EQ (tipText(), "Another program holds that port - often a DAW or another standalone instrument. Close it there, then "
                          "enable this port again.");
    EXPECT_TRUE (d.inputsInUseElsewhere.contains ("Pads"));
    EXPECT_TRUE (ports->processorInputCalls.empty()) << "the processor opens no ports of its own here";

    // Turning the input off must clear it both from the processor's list and from the dialog's.
    editor->openMidiInputPort ("Keys", false);
    EXPECT_TRUE (processor->getMidiInputDeviceNames().isEmpty());
    EXPECT_TRUE (d.enabledInputs.isEmpty());
}

TEST_F (MidiSettings, MpeConfigurationRulesAfterAnOutputChange)
{
    struct Case
    {
        int oldMode;
        bool oldMulti;
        int newMode;
        bool newMulti;
        int expected;  // -1 none
    };
    // In mode 0, turning multi-channel off asks for 15 member channels, the most one MPE zone can
    // have, and turning it on asks for 0, which switches the zone off. Going from mode 1 to mode 0
    // with multi-channel on also asks for 0. Changing multi-channel within mode 1 asks for
    // nothing, nor does a change that alters neither value.
    const Case cases[] = {
        { 0, false, 1, false, 0 },  { 1, false, 0, false, 15 }, { 1, false, 0, true, 0 }, { 0, false, 0, true, 0 },
        { 0, true, 0, false, 15 },  { 1, false, 1, true, -1 },  { 0, false, 0, false, -1 },
    };
    for (const auto& c : cases)
    {
        // An empty result means no request; it becomes -1 here so that it cannot be mistaken for
        // the valid answer 0.
        const auto got = mpeConfigurationAfterChange (c.oldMode, c.oldMulti, c.newMode, c.newMulti);
        EXPECT_EQ (got.value_or (-1), c.expected) << c.oldMode << c.oldMulti << " -> " << c.newMode << c.newMulti;
    }
}

TEST_F (MidiSettings, SettingsAreCopiedAndTheHostedSynthAskedOnlyWhenOneIsLoaded)
{
    editor->showMidiSettings (0);
    auto& d = dialog();
    d.midiOutputMode = 1;
    d.mpePitchBendRange = 12;
    d.mpeManagerBendRange = 12;
    d.mpeWheelEnabled = true;
    d.monoBendRange = 7;
    d.multiChLo = 2;
    d.multiChHi = 5;
    d.internalAudioEnabled = false;
    bool panelShown = true;
    editor->midiSettings->showBuiltInMidiOutput = [&] (bool on) { panelShown = on; };
    d.midiOutputEnabled = false;
    // One call copies the whole set of fields, so the dialog's values are all filled in first.
    d.onSettingsChanged();
    auto& p = *processor;
    EXPECT_EQ (p.midiOutputMode.load(), 1);
    EXPECT_EQ (p.mpePitchBendRange.load(), 12);
    EXPECT_EQ (p.block.mpeManagerBendRange.load(), 12);
    EXPECT_TRUE (p.block.mpeWheelEnabled.load());
    EXPECT_EQ (p.monoBendRange.load(), 7);
    EXPECT_EQ (p.multiChLo.load(), 2);
    EXPECT_EQ (p.multiChHi.load(), 5);
    EXPECT_FALSE (p.internalAudioEnabled.load());
    EXPECT_FALSE (p.midiOutputEnabled.load());
    EXPECT_FALSE (panelShown);
    // The mode changed, but without a hosted synth there is nothing to send the configuration to.
    EXPECT_TRUE (mpeRequests.empty()) << "no hosted synth";

    ASSERT_FALSE (test::adoptTestSynth (p).isEmpty());
    // Three changes, each compared with the values stored by the one before: back to mode 0 asks
    // for 15, multi-channel on asks for 0, and a new bend range alone asks for nothing. That
    // leaves 15 and 0 in the list.
    d.midiOutputMode = 0;
    d.onSettingsChanged();
    d.multiChannelOut = true;
    d.onSettingsChanged();
    d.monoBendRange = 9;
    d.onSettingsChanged();
    EXPECT_EQ (mpeRequests, (std::vector<int> { 15, 0 }));
}

TEST_F (MidiSettings, PerNoteBendsSwitchInternalAudioOnlyWhenTheyTurnedItOff)
{
    editor->showMidiSettings (0);
    auto& d = dialog();
    auto& p = *processor;

    // Internal audio is on at this point, so the switch turns it off in both the processor and the
    // dialog, and must remember that it did.
    d.onNoteExpressionsChanged (true);
    EXPECT_TRUE (AppSettings::getInstance().clapNoteExpressions);
    EXPECT_FALSE (p.internalAudioEnabled.load());
    EXPECT_FALSE (d.internalAudioEnabled);
    EXPECT_EQ (tipTitle(), "Tonquill's own synth is off");
    // Audio comes back only because this same switch turned it off; the second half below starts
    // with it off already.
    d.onNoteExpressionsChanged (false);
    EXPECT_TRUE (p.internalAudioEnabled.load());
    EXPECT_TRUE (d.internalAudioEnabled);
    EXPECT_EQ (tipTitle(), "Tonquill's own synth is back on");

    // Internal audio already off: no tip either way, and it stays off.
    p.internalAudioEnabled = false;
    clearTip();
    d.onNoteExpressionsChanged (true);
    d.onNoteExpressionsChanged (false);
    EXPECT_EQ (tipTitle(), "");
    EXPECT_FALSE (p.internalAudioEnabled.load());
    EXPECT_FALSE (AppSettings::getInstance().clapNoteExpressions);
}

TEST_F (MidiSettings, PassthroughOnWarnsAndOffIsQuiet)
{
    editor->showMidiSettings (2);
    // Takes effect on the processor at once, without a call to onSettingsChanged.
    dialog().onPassthroughChanged (true);
    EXPECT_TRUE (processor->midiBridge.passthrough.load());
    EXPECT_EQ (tipTitle(), "Passthrough on - watch for loops");
    clearTip();
    dialog().onPassthroughChanged (false);
    EXPECT_FALSE (processor->midiBridge.passthrough.load());
    EXPECT_EQ (tipTitle(), "");
}

// ---- the port-list refresh ----------------------------------------------------------------

TEST_F (MidiSettings, ScrollRuleShowsTheNewRowAmongFourVisible)
{
    struct Case
    {
        int index, offset, rows, expected;
    };
    // Four rows fit, so a row below the view becomes the lowest one shown: row 9 gives 9 - 3 = 6.
    // A row above the view becomes the top one, as with 2 from 5. Row 5 is already visible from
    // offset 3, so nothing moves, and a list of three rows stays at 0.
    const Case cases[] = { { 9, 0, 12, 6 }, { 2, 5, 12, 2 }, { 5, 3, 12, 3 }, { 11, 0, 12, 8 }, { 1, 0, 3, 0 }, { 7, 2, 8, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (inputScrollOffsetFor (c.index, c.offset, c.rows), c.expected) << c.index << " from " << c.offset;
    EXPECT_EQ (firstNewInput ({}, { "A" }), -1) << "the first fill highlights nothing";
    // Names are compared, not positions: "C" is new although it stands first, and "D" is ignored
    // because only the first new one counts. A list that only lost a name has none.
    EXPECT_EQ (firstNewInput ({ "A", "B" }, { "C", "A", "D", "B" }), 0);
    EXPECT_EQ (firstNewInput ({ "A", "B" }, { "A" }), -1);
}

TEST_F (MidiSettings, APluggedInInputIsScrolledToAndOnlyTheFirstNewOneHighlighted)
{
    ports->inputs = { "In 1", "In 2", "In 3", "In 4", "In 5", "In 6" };
    editor->showMidiSettings (1);
    auto& d = dialog();
    // A fixed clock makes the start time of the highlight exact.
    d.clock = [] { return juce::uint32 (5000); };
    EXPECT_EQ (d.flashRow, -1);
    // Two inputs arrive in one poll, at rows 6 and 7. Row 6 gets the highlight, and with four rows
    // visible the list scrolls to 6 - 3 = 3.
    ports->inputs = { "In 1", "In 2", "In 3", "In 4", "In 5", "In 6", "New A", "New B" };
    d.onPoll();
    EXPECT_EQ (d.inputPortNames.size(), 8);
    EXPECT_EQ (d.flashRow, 6);
    EXPECT_EQ (d.flashStartTime, 5000u);
    EXPECT_EQ (d.firstVisibleInput, 3);
    // Cleared by hand so that a new highlight from the second poll would show.
    d.flashRow = -1;
    d.onPoll();  // unchanged list: no new highlight
    EXPECT_EQ (d.flashRow, -1);
}

TEST_F (MidiSettings, TheProcessorKeepsTheFirstSixteenInputNames)
{
    juce::StringArray many;
    for (int i = 1; i <= 20; ++i)
        many.add ("Port " + juce::String (i));
    ports->inputs = many;
    editor->showMidiSettings (1);
    // The window lists all 20 names, while the processor's table stops at 16, so its last entry,
    // index 15, is "Port 16".
    EXPECT_EQ (dialog().inputPortNames.size(), 20);
    const auto table = processor->midiInputQueue.getPortNames();
    ASSERT_EQ (table.size(), 16);
    EXPECT_EQ (table[15], "Port 16");
}

TEST_F (MidiSettings, StallFlagNeedsAnOpenInputQueuedMidiAndAQuietAudioThread)
{
    struct Case
    {
        bool open;
        juce::uint32 lastAudio;
        int queued;
        juce::uint32 now;
        bool stalled;
    };
    // The audio thread must have been quiet for more than 250 ms: 251 counts and 250 does not. A
    // last audio time of 0 means it has not run yet, which is not a stall, and neither is a closed
    // input or an empty queue.
    const Case cases[] = { { true, 1000, 3, 1251, true },  { true, 1000, 3, 1250, false }, { false, 1000, 3, 9000, false },
                           { true, 0, 3, 9000, false },     { true, 1000, 0, 9000, false } };
    for (const auto& c : cases)
        EXPECT_EQ (isAudioStalled (c.open, c.lastAudio, c.queued, c.now), c.stalled) << c.now;

    // Through the window: audio stopped while a hardware input delivers.
    editor->showMidiSettings (1);
    auto& d = dialog();
    auto& p = *processor;
    d.clock = [] { return juce::uint32 (20000); };
    // With the clock at 20000, the last drain was 1000 ms ago, well past the limit, and the last
    // host note 1500 ms ago.
    p.midiInputQueue.lastDrainMs = 19000;
    p.midiInputQueue.lastHostNoteMs = 18500;
    d.onPoll();
    EXPECT_FALSE (d.hostSuspended) << "no input open";
    // Set directly, without a real port, and cleared again at the end of the test. No audio block
    // runs here, so the pushed note stays queued and meets the last condition.
    p.midiInputOpen = true;
    p.midiInputQueue.push (juce::MidiMessage::noteOn (1, 60, 0.5f));
    d.onPoll();
    EXPECT_TRUE (d.hostSuspended);
    // Counted from the host's last note, 20000 - 18500; the hardware note pushed just now does not
    // reset it.
    EXPECT_EQ (editor->midiSettings->msSinceLastNote, 1500);
    p.midiInputOpen = false;
}

TEST_F (MidiSettings, EnabledInputsComeFromTheProcessorOrTheDeviceManager)
{
    processor->setMidiInputDeviceNames ({ "Pads" });
    editor->showMidiSettings (1);
    EXPECT_EQ (dialog().enabledInputs, juce::StringArray ({ "Pads" })) << "plug-in build: the processor's list";
    dialog().onClose();

    open (juce::AudioProcessor::wrapperType_Standalone, true);
    // The processor's list and the device manager disagree on purpose. In the standalone build the
    // manager wins, and the processor's own list is overwritten to match.
    processor->setMidiInputDeviceNames ({ "Pads" });
    ports->managerEnabled = { "id:Keys" };
    editor->showMidiSettings (1);
    EXPECT_EQ (dialog().enabledInputs, juce::StringArray ({ "Keys" }));
    EXPECT_EQ (processor->getMidiInputDeviceNames(), juce::StringArray ({ "Keys" }));
    // Callbacks are registered for both "Keys" and "Pads" although only "Keys" is enabled.
    EXPECT_EQ (ports->callbacksAdded.size(), 2u) << "the processor listens to every input present";
}

TEST_F (MidiSettings, RefreshWithoutAWindowDoesNothing)
{
    // No window was opened, so the refresh must return before it fills the processor's table of
    // port names.
    editor->refreshMidiPorts();
    EXPECT_TRUE (processor->midiInputQueue.getPortNames().isEmpty());
}

TEST_F (MidiSettings, TheHeaderOpensTheWindow)
{
    // Checked first because calling an empty hook would throw instead of failing with a clear
    // message.
    ASSERT_TRUE (editor->headerActions.showMidiSettings != nullptr);
    editor->headerActions.showMidiSettings (2);
    EXPECT_EQ (dialog().activeTab, 2);
}

} // namespace
} // namespace tq
