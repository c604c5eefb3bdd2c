// The editor's voice input on real editors of both builds: the mic button, the settings window
// and where its panel's messages show, switching off mid-take, the plug-in take watchdog,
// feedback, first-run MIDI inputs, the route lists in the sketch and the preview messages.

#include "editor/core/EditorFixture.h"
#include "editor/header/HeaderTestSupport.h"
#include "editor/midi/MidiSettingsState.h"
#include "editor/midi/MidiTestSupport.h"
#include "editor/voice/VoiceSettingsWindow.h"
#include "editor/voice/VoiceWindowSupport.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/HostileInput.h"
#include "support/SettleUntil.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/presets/VoicePreset.h"
#include "voice/presets/VoicePresetFlow.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace tq
{
namespace
{

using Wrapper = juce::AudioProcessor::WrapperType;

// Opens real editors on a plug-in or standalone processor, acts on them through clicks, setters
// and tick hooks, and reads the outcome back from flags, the roll's banner, logs and drained MIDI.
// The base fixture supplies the processor, the editor and a stepped clock, so timed behaviour
// moves on when a test advances the clock and calls the step itself. Parts that would need a host
// or devices are replaced after the editor opens, by swapping its hooks or its MIDI ports. The
// application settings are a process-wide singleton, so the one value changed here is put back at
// teardown. Tests that need a desktop window skip themselves, or that part, when there is no
// display.
class EditorVoiceTest : public test::SteppedEditorTest
{
protected:
    // The flag outlives the test because the settings object is shared by the whole process.
    // Without this step the first-run test would decide what later tests see.
    void TearDown() override
    {
        AppSettings::getInstance().midiInputsChosen = savedChosen;
        test::SteppedEditorTest::TearDown();
    }
    // Both helpers read the banner of the current editor, so they need one to be open; after
    // editor.reset() there is nothing to read from.
    juce::String tipTitle() const { return editor->roll.canvas.bannerTitle; }
    juce::String tipText() const { return editor->roll.canvas.bannerText; }
    // Fake ports with a device manager in place of the system's; no saved input names.
    test::FakeMidiPorts& fakePorts (TonquillAudioProcessorEditor& e, const juce::StringArray& inputs)
    {
        // The raw pointer is taken before the move because the editor's MIDI settings own the fake
        // afterwards. The returned reference lasts as long as that owner keeps these ports.
        auto fake = std::make_unique<test::FakeMidiPorts>();
        auto* ports = fake.get();
        ports->managed = true;
        ports->inputs = inputs;
        e.midiSettings->ports = std::move (fake);
        processor->setMidiInputDeviceNames ({});
        return *ports;
    }
    // Read while the fixture is constructed, before a test body can change the setting.
    bool savedChosen = AppSettings::getInstance().midiInputsChosen;
    test::ForgivingXErrors forgiving;
};

// ---- mic button and switching --------------------------------------------------------------------

TEST_F (EditorVoiceTest, MicClickInAPluginStartsTheTrackerAndAsksForASender)
{
    TQ_SKIP_WITHOUT_DISPLAY();  // the click opens the settings window
    auto& e = openStepped (Wrapper::wrapperType_VST3);
    EXPECT_TRUE (e.micButton.isEnabled());
    EXPECT_TRUE (e.micButton.isVisible());
    // The hook answers that no take is in progress for both clicks, so this test stays clear of
    // the path that ends a take before switching off.
    e.voice.take.isRecordingTake = [] { return false; };
    e.micButton.mouseUp (test::mouseAtCentre (e.micButton));
    EXPECT_TRUE (e.voice.voiceInputOn);
    EXPECT_TRUE (e.voice.voiceTakesToNotes);
    EXPECT_TRUE (e.voice.voiceTrackerActive);
    EXPECT_TRUE (e.micButton.active);
    EXPECT_EQ (tipTitle(), "Add Tonquill Audio Send to your mic's track");
    EXPECT_EQ (tipText(), "Voice input reaches the plugin through Tonquill Audio Send - set both to the same Voice bus.");
    // Destroys the window directly instead of through its close button, so the second click starts
    // with no window and no posted close pending.
    e.voiceSettingsWindow.reset();

    // A second click switches everything off.
    e.micButton.mouseUp (test::mouseAtCentre (e.micButton));
    EXPECT_FALSE (e.voice.voiceInputOn);
    EXPECT_FALSE (e.voice.voiceTrackerActive);
    EXPECT_FALSE (e.micButton.active);
}

TEST_F (EditorVoiceTest, StandaloneWithoutInputsShowsTheTipAndDoesNotStartTheTracker)
{
    auto& e = openStepped (Wrapper::wrapperType_Standalone);
    e.setVoiceInputOn (true, true);
    // The switch and the tracker are separate states: with no inputs the switch still goes on
    // while the tracker stays off. Code that needs analysed sound has to look at the tracker flag.
    EXPECT_TRUE (e.voice.voiceInputOn);
    EXPECT_FALSE (e.voice.voiceTrackerActive);
    EXPECT_EQ (tipTitle(), "No audio inputs available on this device");
    EXPECT_EQ (tipText(), "Pick an input device in Audio/MIDI Settings");
    EXPECT_EQ (e.voiceSettingsWindow, nullptr);
}

// "Default.tvp" of the presets folder: the processor's first editor loads it silently, a later
// editor of the same processor leaves the values the user set since.
TEST_F (EditorVoiceTest, TheFirstEditorOfAProcessorLoadsTheDefaultVoicePresetOnce)
{
    // The processor is made without an editor so that the preset file exists before the first
    // editor opens.
    makeProcessor (Wrapper::wrapperType_VST3);
    auto& tracker = processor->getVoiceTracker();
    const auto file = getVoicePresetsFolder().getChildFile ("Default.tvp");
    {
        VoicePanelState state;
        bool trace = true;
        tracker.semitoneShift = 5;
        ASSERT_TRUE (saveVoicePreset ({ tracker, processor->getInputRecorder(), state, trace }, file));
    }
    // Back to 0, so the 5 read after opening can only have come from the file.
    tracker.semitoneShift = 0;

    openSteppedEditor();
    EXPECT_EQ (tracker.semitoneShift.load(), 5);
    EXPECT_TRUE (tipTitle().isEmpty()) << "loaded silently: " << tipTitle();

    // 2 differs from the 5 in the file, so a second load would show. Only the editor is destroyed;
    // the processor lives on, and the load is counted per processor.
    tracker.semitoneShift = 2;
    editor.reset();
    openSteppedEditor();
    EXPECT_EQ (tracker.semitoneShift.load(), 2);
    // Left in the presets folder, the file would be loaded by the first editor of later processors
    // and change their starting values.
    file.deleteFile();
}

// A crafted "Default.tvp" (100,000 nested elements, a processing instruction that hangs the
// framework's parser) leaves the editor's start alone. Each editor opens in a child process.
TEST_F (EditorVoiceTest, ACraftedDefaultVoicePresetLeavesTheEditorsStartAlone)
{
    // The threadsafe style starts the test program anew for each child instead of only forking, so
    // the child does not inherit a process whose other threads are gone.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    for (const auto& text : test::hostileXmlTexts ("TQVoicePreset"))
    {
        // Only texts marked as not readable are tried; for these the expected result is that
        // nothing changes.
        if (text.readable)
            continue;
        // The child sets the shift to 3, opens the editor and exits with 0 if it is still 3, or 2
        // if the file changed it. A crash ends in a signal instead of an exit code and fails too.
        // _exit skips destructors and exit handlers, so the code speaks for the opening alone.
        EXPECT_EXIT (
            {
                test::writeBytes (getVoicePresetsFolder().getChildFile ("Default.tvp"), text.bytes);
                makeProcessor (Wrapper::wrapperType_VST3);
                processor->getVoiceTracker().semitoneShift = 3;
                openSteppedEditor();
                ::_exit (processor->getVoiceTracker().semitoneShift.load() == 3 ? 0 : 2);
            },
            ::testing::ExitedWithCode (0), "")
            << text.name;
    }
}

TEST_F (EditorVoiceTest, SwitchingOffMidTakeAnalysesTheTakeBeforeTheTrackerStops)
{
    for (const auto type : { Wrapper::wrapperType_VST3, Wrapper::wrapperType_Standalone })
    {
        auto& e = openStepped (type);
        e.setVoiceInputOn (true, false);
        // Set by hand because a standalone editor without audio inputs leaves the tracker off, and
        // the order could then not be seen.
        e.voice.voiceTrackerActive = true;
        std::vector<juce::String> order;
        e.voice.take.isRecordingTake = [] { return true; };
        // Records the tracker flag as it is at the moment of the call. Stopping the tracker first
        // would log "analysis late".
        e.voice.take.startTakeAnalysis = [&] { order.push_back (e.voice.voiceTrackerActive ? "analysis, tracker on" : "analysis late"); };
        e.setVoiceInputOn (false, false);
        // Comparing the whole list also proves that the analysis starts exactly once.
        EXPECT_EQ (order, std::vector<juce::String> { "analysis, tracker on" });
        EXPECT_FALSE (e.voice.voiceInputOn);
        // The hook refers to the list declared in this pass of the loop, so the editor has to go
        // before the list does.
        editor.reset();
    }
}

TEST_F (EditorVoiceTest, ArmingATakeSwitchesVoiceInputOnWithoutTheWindow)
{
    auto& e = openStepped (Wrapper::wrapperType_VST3);
    // Arming shows in three places that must agree: voice input goes on, the synth views carry the
    // armed flag, and the mic button draws from its own copy.
    e.setVoiceRecordArmed (true);
    EXPECT_TRUE (e.voice.voiceInputOn);
    EXPECT_TRUE (e.synthViews.voiceRecordArmed);
    EXPECT_TRUE (e.micButton.armed);
    EXPECT_EQ (e.voiceSettingsWindow, nullptr);
    e.setVoiceRecordArmed (false);
    EXPECT_TRUE (e.voice.voiceInputOn);  // disarming leaves voice input as it is
    EXPECT_FALSE (e.micButton.armed);
}

TEST_F (EditorVoiceTest, SettingsWindowOpensOnceWithinItsLimitsAndClosesAfterAPostedCall)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    for (const auto type : { Wrapper::wrapperType_VST3, Wrapper::wrapperType_Standalone })
    {
        auto& e = openStepped (type);
        // The right button goes to the settings window; the left one, as in the first test,
        // switches voice input as well.
        e.micButton.mouseUp (test::mouseAtCentre (e.micButton, test::kRight));
        ASSERT_NE (e.voiceSettingsWindow, nullptr);
        auto* window = dynamic_cast<VoiceSettingsWindow*> (e.voiceSettingsWindow.get());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Voice / Input Settings");
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_NE (e.getVoicePanel(), nullptr);
        auto* limits = window->getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), 440);
        EXPECT_EQ (limits->getMaximumWidth(), 1000);
        EXPECT_EQ (limits->getMinimumHeight(), 520);
        EXPECT_EQ (limits->getMaximumHeight(), 1600);
        EXPECT_GE (window->getWidth(), 440);
        EXPECT_LE (window->getWidth(), 1000);

        // A second open raises the same window.
        e.showVoiceSettingsDialog();
        // Compares addresses, so closing and reopening a window instead of raising the existing
        // one would normally be noticed.
        EXPECT_EQ (e.voiceSettingsWindow.get(), window);

        // Close: still there inside the callback, gone after the posted call.
        window->closeButtonPressed();
        // Destroying the window here would delete the object whose callback is still running,
        // which is why the removal is posted.
        EXPECT_NE (e.voiceSettingsWindow, nullptr);
        EXPECT_TRUE (test::settleUntil ([&] { return e.voiceSettingsWindow == nullptr; }, 2000));

        // A close posted before the editor went finds nothing to do.
        e.showVoiceSettingsDialog();
        e.voiceSettingsWindow->closeButtonPressed();
        // The posted call is still queued when the editor is destroyed. The 30 ms of message loop
        // that follow deliver it, so a call that relied on the editor being alive would fail here.
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }
}

TEST_F (EditorVoiceTest, ThePanelsMessagesShowWhereTheVoiceWindowDoesNotCoverThem)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& e = openStepped (Wrapper::wrapperType_Standalone);
    auto* window = test::showVoiceWindow (e);
    ASSERT_NE (window, nullptr) << "the voice window shows";
    auto* panel = e.getVoicePanel();
    ASSERT_NE (panel, nullptr);
    // The later checks depend on this: with the roll's middle covered, a message that appears only
    // on the banner counts as unreadable.
    ASSERT_TRUE (window->getScreenBounds().contains (e.roll.getScreenBounds().getCentre())) << "the window opens over the roll";

    // Where a message shows: on the panel's own card, or on the roll's banner (at the roll's
    // middle); the second is readable only where the voice window does not cover it.
    juce::StringArray seen;
    // Keeps the spot in screen coordinates, because the panel and the roll sit in different
    // windows.
    struct Place
    {
        bool onPanel = false;
        juce::Point<int> onScreen;
    };
    // Looks on the panel first, then on the banner, and returns nothing if the title is on
    // neither. Titles met on the way are collected for the failure text. The panel is fetched on
    // each call since a preset load replaces it.
    const auto shown = [&] (const juce::String& title)
    {
        auto* p = e.getVoicePanel();
        if (p != nullptr)
            seen.addIfNotAlreadyThere (p->getShownMessageTitle());
        seen.addIfNotAlreadyThere (e.roll.canvas.bannerTitle);
        // The card's bounds are relative to the panel, so the panel's screen position is added to
        // its centre.
        if (p != nullptr && p->getShownMessageTitle() == title)
            return std::optional<Place> (Place { true, p->getMessageBounds().getCentre() + p->getScreenPosition() });
        if (e.roll.canvas.bannerVisible && e.roll.canvas.bannerTitle == title)
            return std::optional<Place> (Place { false, e.roll.getScreenBounds().getCentre() });
        return std::optional<Place>();
    };
    // The two places have opposite rules: a card must lie inside the panel, a banner must lie
    // outside the voice window.
    const auto readable = [&] (const Place& place)
    {
        auto* p = e.getVoicePanel();
        return place.onPanel ? p != nullptr && p->getScreenBounds().contains (place.onScreen)
                             : ! window->getScreenBounds().contains (place.onScreen);
    };

    // A file dropped on the panel is loaded.
    const auto wav = juce::File::createTempFile (".dir").getChildFile ("a_flute.wav");
    // Only the unique folder name is temporary; the file needs a fixed name because the expected
    // message contains it.
    ASSERT_TRUE (wav.getParentDirectory().createDirectory().wasOk());
    {
        // 24000 samples at 48 kHz are half a second. A step of 0.06 radians per sample gives 0.06
        // * 48000 / 2pi, about 458 Hz, a steady pitch for the range analysis.
        juce::AudioBuffer<float> tone (1, 24000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.3f * std::sin (static_cast<float> (i) * 0.06f));
        std::unique_ptr<juce::OutputStream> out (wav.createOutputStream());
        ASSERT_NE (out, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // A writer that was created owns the stream and deletes it. Releasing before the null
        // check would leak the stream on failure; not releasing would delete it twice.
        out.release();
        // The writer is destroyed at the end of this block, which completes the file before the
        // panel is asked to load it.
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    panel->filesDropped ({ wav.getFullPathName() }, panel->getWidth() / 2, panel->getHeight() / 3);
    std::optional<Place> where;
    // The file's analysis follows with a message of its own, which may come within the same turn.
    ASSERT_TRUE (test::settleUntil ([&] { return (where = shown ("Loaded: a_flute.wav")).has_value()
                                                 || (where = shown ("Range set from file")).has_value(); }, 20000))
        << "shown: " << seen.joinIntoString (" | ");
    EXPECT_TRUE (readable (*where)) << "shown at " << where->onScreen.toString() << (where->onPanel ? " on the panel" : " on the roll")
                                    << ", the window at " << window->getScreenBounds().toString();

    // A preset load rebuilds the panel; its message shows on the new one.
    const auto preset = wav.getSiblingFile ("Breathy.tvp");
    ASSERT_TRUE (saveVoicePresetWithNotice (e, preset));
    loadVoicePreset (e, preset, false);
    where = shown ("Preset loaded: Breathy");
    ASSERT_TRUE (where.has_value());
    EXPECT_TRUE (readable (*where)) << "shown at " << where->onScreen.toString() << (where->onPanel ? " on the panel" : " on the roll");
    // Fetched again because the pointer taken before the load belongs to the panel that was
    // replaced.
    auto* rebuilt = e.getVoicePanel();
    ASSERT_NE (rebuilt, nullptr);
    // Cropped to the card, so bright pixels elsewhere in the panel do not count.
    const auto card = test::paintToImage (*rebuilt).getClippedImage (rebuilt->getMessageBounds());
    int bright = 0;
    for (int y = 0; y < card.getHeight(); ++y)
        for (int x = 0; x < card.getWidth(); ++x)
            bright += card.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    // A stored title alone would satisfy the checks above; more than 20 pixels brighter than 0.8
    // show that something light is really painted there.
    EXPECT_GT (bright, 20) << "the title is drawn on the card";

    e.voiceSettingsWindow.reset();
    // The preset was saved beside the sound file, so removing the folder takes both.
    wav.getParentDirectory().deleteRecursively();
}

TEST_F (EditorVoiceTest, PreviewMessagesGoToChannelSixteen)
{
    auto& e = openStepped (Wrapper::wrapperType_VST3);
    std::vector<juce::MidiMessage> sent;
    const auto drain = [&] { processor->drainUiEventsForTest ([&] (const juce::MidiMessage& m) { sent.push_back (m); }); };
    // Throws away whatever opening the editor has queued, so that the counts below cover only the
    // preview calls.
    drain();
    sent.clear();

    e.stopVoicePreviewNote();  // no sounding note: nothing
    drain();
    EXPECT_TRUE (sent.empty());

    // The sounding note is faked by writing the tracker's field; no sound is analysed here.
    processor->getVoiceTracker().activeNote = 64;
    e.stopVoicePreviewNote();
    drain();
    // The note ends first, then the wheel returns to its centre, 8192, and the pressure to 0, so
    // no bend or pressure is left on the channel for the next note. The value -1 stands for no
    // sounding note.
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_TRUE (sent[0].isNoteOff() && sent[0].getNoteNumber() == 64 && sent[0].getChannel() == 16);
    EXPECT_TRUE (sent[1].isPitchWheel() && sent[1].getPitchWheelValue() == 8192);
    EXPECT_TRUE (sent[2].isChannelPressure() && sent[2].getChannelPressureValue() == 0);
    EXPECT_EQ (processor->getVoiceTracker().activeNote.load(), -1);

    sent.clear();
    EXPECT_TRUE (e.setVoicePreviewTone (true));
    EXPECT_TRUE (e.setVoicePreviewTone (false));
    drain();
    ASSERT_EQ (sent.size(), 3u);
    // The wheel message precedes the note-on, so its value already holds when the tone starts.
    // Note 81 is an octave above A4 (69), that is 880 Hz.
    EXPECT_TRUE (sent[0].isPitchWheel());
    EXPECT_TRUE (sent[1].isNoteOn() && sent[1].getNoteNumber() == 81 && sent[1].getVelocity() == 127);
    EXPECT_TRUE (sent[2].isNoteOff() && sent[2].getNoteNumber() == 81);
}

// ---- plug-in takes --------------------------------------------------------------------------------

struct FakeTake
{
    // Stands in for the whole state of a take: opening and closing change this flag, and the log
    // keeps the order of the calls.
    bool open = false;
    std::vector<juce::String> log;

    // The hooks hold the address of this object, so a copy of it would not receive the calls.
    void install (VoiceTakeHooks& hooks)
    {
        hooks.isTakeOpen = [this] { return open; };
        hooks.resetTakeCapture = [this] (double beat)
        {
            open = true;
            log.push_back ("open at " + juce::String (beat, 2));
        };
        hooks.clearTakeFlag = [this]
        {
            open = false;
            log.push_back ("closed");
        };
        // Ordinary flushes leave no entry, so comparing the log does not depend on how many steps
        // a test runs.
        hooks.flushTakeEvents = [this] (bool final)
        {
            if (final)
                log.push_back ("final flush");
        };
        hooks.resetTakeTempo = [this] { log.push_back ("tempo"); };
    }
};

TEST_F (EditorVoiceTest, HostRecordingOpensATakeAndTheWatchdogClosesItWhenThePlayHeadStops)
{
    auto& e = openStepped (Wrapper::wrapperType_VST3);
    FakeTake take;
    take.install (e.voice.take);
    e.setVoiceInputOn (true, false);
    e.voiceSettingsWindow.reset();
    e.setVoiceRecordArmed (true);
    processor->hostPosition = 4.0;

    // Armed, but the host is not recording; a take needs both.
    e.runPluginVoiceTakes();
    EXPECT_TRUE (take.log.empty());  // the host does not record yet

    processor->isRecording = true;
    e.runPluginVoiceTakes();
    // The tempo is reset before the take opens, and the take starts at the host's position, 4.0,
    // logged with two decimals.
    EXPECT_EQ (take.log, (std::vector<juce::String> { "tempo", "open at 4.00" }));

    // The play head moves: the take stays open.
    for (int i = 1; i <= 10; ++i)
    {
        // Ten steps of 500 ms make 5 seconds, well past the 2-second limit, while the position
        // climbs from 4.5 to 9.0. Only a moving position can keep the take open that long.
        clock.advance (500.0);
        processor->hostPosition = 4.0 + i * 0.5;
        e.runPluginVoiceTakes();
    }
    EXPECT_TRUE (take.open);

    // It stops while the host stays in record: closed after 2 seconds of steps with the tip.
    for (int i = 0; i < 19; ++i)
    {
        // 19 steps of 100 ms reach 1900 ms, just short of the limit; the two steps after them
        // reach 2100 ms and cross it.
        clock.advance (100.0);
        e.runPluginVoiceTakes();
    }
    EXPECT_TRUE (take.open);
    for (int i = 0; i < 2; ++i)
    {
        clock.advance (100.0);
        e.runPluginVoiceTakes();
    }
    EXPECT_FALSE (take.open);
    EXPECT_EQ (tipTitle(), "Voice take closed - transport stopped");
    EXPECT_EQ (tipText(), "The take was still capturing after the transport stopped.");
    EXPECT_EQ (take.log.back(), "closed");

    // Leaving record mode closes an open take at once.
    take.log.clear();
    e.runPluginVoiceTakes();  // armed and closed: a new take opens
    ASSERT_TRUE (take.open);
    processor->isRecording = false;
    e.runPluginVoiceTakes();
    EXPECT_EQ (take.log.back(), "closed");
    // The log was cleared before this second take opened, so the count is its own: closing flushes
    // the remaining events once, not once per step.
    EXPECT_EQ (std::count (take.log.begin(), take.log.end(), juce::String ("final flush")), 1);
}

TEST_F (EditorVoiceTest, NoTakeObjectNoTakes)
{
    auto& e = openStepped (Wrapper::wrapperType_VST3);
    e.setVoiceInputOn (true, false);
    e.setVoiceRecordArmed (true);
    // Armed with the host recording is the state that opened a take in the test before; here no
    // fake hooks are installed.
    processor->isRecording = true;
    e.runPluginVoiceTakes();  // nothing to open: no crash, no tip about takes
    EXPECT_NE (tipTitle(), "Voice take closed - transport stopped");
}

// ---- feedback through the tick ----------------------------------------------------------------------

TEST_F (EditorVoiceTest, OwnOutputOnTheVoiceInputWarnsOnce)
{
    auto& e = openStepped (Wrapper::wrapperType_VST3);
    auto& m = processor->block.meters;
    // The fixed seed gives the same noise on each run. Noise resembles itself only at zero shift,
    // so the delayed copy has one clear match.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> u (-0.1f, 0.1f);
    std::vector<float> out (4096);
    for (auto& v : out)
        v = u (rng);
    // The scopes are rings of 4096 samples and the counter is the next write position. With 90000,
    // the newest sample (i = 0) sits in slot 89999 % 4096 = 3983, and older ones run down to slot
    // 0 and on from 4095. A counter above 4096 keeps the subtraction from going below zero.
    const std::uint32_t counter = 90000;
    for (std::uint32_t i = 0; i < 4096; ++i)
    {
        const auto slot = (counter - i - 1u) % 4096u;
        m.scopeOutput[slot] = out[i];
        // Since i counts back in time, out[i + 12] is 12 samples older: the voice input repeats
        // the output 12 samples late. The 12 oldest slots have no source and stay 0.
        m.scopeVoice[slot] = i + 12 < 4096 ? out[i + 12] : 0.0f;
    }
    m.scopeCounter = counter;
    int warnings = 0;
    for (int t = 0; t < 300; ++t)
    {
        // Cleared before each check, so a title left from an earlier pass is not counted and a
        // repeated warning would be.
        e.roll.canvas.bannerTitle.clear();
        e.tickHooks.feedbackCheck();
        warnings += tipTitle() == "Audio feedback loop detected" ? 1 : 0;
    }
    EXPECT_EQ (warnings, 1);
}

// ---- MIDI inputs --------------------------------------------------------------------------------

TEST_F (EditorVoiceTest, FirstStandaloneRunEnablesFreeInputsAndSavesTheChoice)
{
    auto& e = openStepped (Wrapper::wrapperType_Standalone);
    auto* ports = &fakePorts (e, { "Keys", "Pads" });
    // False is what marks a first run; the fixture restores the earlier value afterwards.
    AppSettings::getInstance().midiInputsChosen = false;

    e.tickHooks.firstRunMidiInputs();
    EXPECT_EQ (processor->getMidiInputDeviceNames(), (juce::StringArray { "Keys", "Pads" }));
    EXPECT_TRUE (AppSettings::getInstance().midiInputsChosen);
    EXPECT_EQ (tipTitle(), "2 MIDI inputs enabled");
    EXPECT_EQ (tipText(), "First run - your controllers are switched on. Change this any time in MIDI Settings.");

    // Once per editor.
    ports->managerEnabled.clear();
    e.tickHooks.firstRunMidiInputs();
    EXPECT_TRUE (ports->managerEnabled.empty());
}

TEST_F (EditorVoiceTest, RecordingModalPollRefreshesTheInputNamesOnceASecond)
{
    auto& e = openStepped (Wrapper::wrapperType_Standalone);
    auto* ports = &fakePorts (e, { "Keys", "Pads" });
    // Both ports exist but one is enabled, which shows that the names follow the enabled inputs,
    // not the present ones.
    ports->managerEnabled = { test::FakeMidiPorts::idOf ("Pads") };

    e.tickHooks.recordingModalInputs();  // modal closed
    EXPECT_TRUE (processor->getMidiInputDeviceNames().isEmpty());
    e.roll.mpeRecordOpen = true;
    clock.advance (1001.0);
    e.tickHooks.recordingModalInputs();
    EXPECT_EQ (processor->getMidiInputDeviceNames(), juce::StringArray { "Pads" });
    ports->managerEnabled.insert (test::FakeMidiPorts::idOf ("Keys"));
    // Only 500 ms after the last refresh, so the newly enabled input is not listed yet; 600 more
    // make 1100 ms and the next poll picks it up.
    clock.advance (500.0);
    e.tickHooks.recordingModalInputs();
    EXPECT_EQ (processor->getMidiInputDeviceNames().size(), 1);
    clock.advance (600.0);
    e.tickHooks.recordingModalInputs();
    EXPECT_EQ (processor->getMidiInputDeviceNames().size(), 2);
}

// ---- route lists ------------------------------------------------------------------------------------

TEST_F (EditorVoiceTest, RouteListsTravelWithTheSketchAndRebuildTheOpenPanel)
{
    auto& e = openStepped (Wrapper::wrapperType_VST3);
    // The repeated 3 is dropped, 12 and -1 are no valid routes, and the remaining order is kept,
    // which leaves "3,0".
    e.setVoiceRouteOrder ("3,3,12,-1,0");
    EXPECT_EQ (e.joinVoiceRouteOrder(), "3,0");
    // The spacing is indexed by route, not by position in the order: entry 1 becomes the second of
    // the eleven numbers, although route 1 is not in the list.
    e.voice.panelState.routeSpacingMs[1] = 30;
    e.storeVoiceRouteLists();
    EXPECT_EQ (processor->getVoiceRoutes().routeSpacing, "0,30,0,0,0,0,0,0,0,0,0");

    // The state is taken from the processor, so the editor's lists have to be stored there first,
    // as the call above does.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    editor.reset();

    // A fresh processor and editor, so the values checked below can only come from the state
    // block.
    makeProcessor (Wrapper::wrapperType_VST3);
    auto& second = openSteppedEditor();
    const bool withWindow = test::missingDisplayReason().empty();
    if (withWindow)
        second.showVoiceSettingsDialog();
    auto* panelBefore = second.getVoicePanel();
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Restoring the state changes the processor; this tick hook brings the lists over to the
    // editor that is already open.
    second.tickHooks.voiceRouteTexts();
    EXPECT_EQ (second.voice.panelState.routeSlots, (std::vector<int> { 3, 0 }));
    EXPECT_EQ (second.voice.panelState.routeSpacingMs[1], 30);
    if (withWindow)
    {
        EXPECT_NE (second.getVoicePanel(), nullptr);
        EXPECT_NE (second.getVoicePanel(), panelBefore);
    }
}

} // namespace
} // namespace tq

namespace tq
{
namespace
{

// A plug-in whose side-chain carries a sung A4: the mic switch starts the tracker on the real
// recorder, and the tracker sounds note 69 from the analysed frames.
TEST_F (EditorVoiceTest, SidechainVoiceReachesTheTrackerThroughTheMicSwitch)
{
    makeProcessor (Wrapper::wrapperType_VST3);
    // The side-chain bus is enabled before prepareToPlay, so the processor is prepared with the
    // layout it will be given.
    processor->getBus (true, 0)->enable (true);
    processor->setVoiceBus (5);
    processor->prepareToPlay (48000.0, 512);
    auto& e = openSteppedEditor();
    e.setVoiceInputOn (true, false);
    ASSERT_TRUE (e.voice.voiceTrackerActive);
    EXPECT_TRUE (processor->getInputRecorder().isAnalysisThreadRunning());

    auto& tracker = processor->getVoiceTracker();
    bool sounded = false;
    double phase = 0.0;
    // At most 400 blocks of 512 samples, about 4.3 seconds of sound at 48 kHz; the loop ends as
    // soon as the note appears.
    for (int block = 0; block < 400 && ! sounded; ++block)
    {
        juce::AudioBuffer<float> b (2, 512);
        for (int i = 0; i < 512; ++i)
        {
            const float v = 0.3f * static_cast<float> (std::sin (phase));
            // The phase runs on across blocks; restarting it in each block would put a jump at
            // every edge and disturb the pitch.
            phase += juce::MathConstants<double>::twoPi * 440.0 / 48000.0;
            b.setSample (0, i, v);
            b.setSample (1, i, v);
        }
        juce::MidiBuffer midi;
        processor->processBlock (b, midi);
        // Frames are analysed on another thread. A block holds about 10.7 ms of sound but is fed
        // every 2 ms or so, and without the pause the loop could end before that thread has had
        // its turn.
        juce::Thread::sleep (2);
        // 440 Hz is A4, MIDI note 69.
        sounded = tracker.activeNote.load() == 69;
    }
    EXPECT_TRUE (sounded);
    e.setVoiceInputOn (false, false);
    // Switching off must also end the note that is sounding, or it would hang.
    EXPECT_EQ (tracker.activeNote.load(), -1);
}

} // namespace
} // namespace tq
